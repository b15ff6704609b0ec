#pragma once
// The rules of the report commands without widgets: which definitions a table or view
// window offers, the folder a file-per-object run writes into, and what the user is told
// when a run ends (the objects that could not be written listed after the completion).
#include "datatools/qvxls_model.h"
#include "objects/common/report_model.h"

#include <QList>
#include <QString>

// Whether the definition's first XLSDEF is of the kind (rtTable, rtView). A definition that
// cannot be read, or whose version is refused, is of no kind: the menus pass over it quietly.
[[nodiscard]] bool isReportDefinitionOf(const QString& definition, TqvRepData kind);

// The chosen folder trimmed, with one "/" at its end.
[[nodiscard]] QString reportOutputFolder(const QString& chosen);

// The objects a run failed on, one line each (name and the first line of the reason), at
// most kListed lines and then "ほか N 件".
[[nodiscard]] QString reportFailureList(const QList<ReportObjectResult>& results);

struct ReportRunEnd {
    QString text;
    bool warning = false;   // some object could not be written
};
// "<definition> の出力が完了しました。", followed by the failure list when there is one.
[[nodiscard]] ReportRunEnd reportRunEnd(const QString& definition, const QList<ReportObjectResult>& results);

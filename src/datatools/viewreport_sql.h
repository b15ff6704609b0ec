#pragma once
// The view definition report: the view's names, comment, dependency trees and script, and
// one record per column of the view as its window's grid shows them. Body 2 is not read.
#include "datatools/tablereport_sql.h"
#include "objects/tables/fview_model.h"

#include <QString>

#include <optional>

class Connection;
struct ViewReportSubject;

struct ViewReportSource {
    ViewDef view;
    CrossTexts cross;
    CachedText ddl;   // the stored text, then the comment statements; CR LF after every line
};

// The view's script as a DDL item shows it: the stored text line by line, then the
// statements that set the comments of the view and its named columns.
[[nodiscard]] QString viewReportDdl(Connection& db, const ScriptEnv& env, const ViewDef& view);

// The source of a view loaded for a report (the trees and the script read when first asked).
[[nodiscard]] ViewReportSource viewReportSourceFrom(const ViewReportSubject& subject);

class ViewReportRecords final : public ReportRecords {
public:
    explicit ViewReportRecords(ViewReportSource& source) : m_source(source) {}

    int recordCount() override;
    std::optional<CellValue> headerValue(const QString& key) override;
    std::optional<CellValue> bodyValue(ReportSection section, const QString& key, int record) override;

private:
    ViewReportSource& m_source;
};

// Fills sheet with the view report of def (header before the body, body 1 only).
void fillViewReportSheet(Worksheet& sheet, const ReportDefinition& def, ViewReportSource& source);

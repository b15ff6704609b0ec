#pragma once
// The view's definition report for a command that writes the reports of many objects and
// counts the ones that failed: the entry points beside TfrmView::GetExcelFile and
// GetExcelSheet that give the writer's result instead of ending every object with an
// exception. A view that is gone is told to the user here, once.
#include "objects/common/report_model.h"

#include <QString>

class TfrmObject;
class Worksheet;

// The report of the view into a file of its own in folder (named after the view, never
// replacing a file). A SilentAbort of the writer (a definition it could not read, after its
// message) passes through: the run it belongs to ends.
[[nodiscard]] ReportObjectResult reportViewToFile(TfrmObject& owner, const QString& definition,
                                                  const QString& database, const QString& schema,
                                                  const QString& name, const QString& folder);
// The report of the view into the caller's sheet.
[[nodiscard]] ReportObjectResult reportViewToSheet(TfrmObject& owner, const QString& definition,
                                                   const QString& database, const QString& schema,
                                                   const QString& name, Worksheet& sheet);

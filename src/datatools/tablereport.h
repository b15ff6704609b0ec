#pragma once
// The table definition report for the object list's report run and the table window's own
// report items: the table read without a window on the list's connection (or the open
// window's current state), the file named after it and never replacing another, and each
// object's result for a run that counts failures. A table that is gone is told once here.
#include "datatools/tablereport_sql.h"
#include "objects/common/report_model.h"

#include <QString>

class TfrmObject;
class TfrmTable;
class Worksheet;

// A malformed definition is told and ends in SilentAbort; a refused version is raised; other
// failures come back as Failed with their text.
[[nodiscard]] ReportObjectResult tableReportFile(TfrmObject& owner, const QString& definition,
                                                 const QString& database, const QString& schema,
                                                 const QString& name, const QString& folder);
[[nodiscard]] ReportObjectResult tableReportSheet(TfrmObject& owner, const QString& definition,
                                                  const QString& database, const QString& schema,
                                                  const QString& name, Worksheet& sheet);

// The open window's table as the user sees it now (edits not compiled included), its storage
// box and its dependency page's settings.
[[nodiscard]] TableReportSource tableReportSourceOf(TfrmTable& window);
// Writes the source's report into file; false when the form could not be read (told).
bool writeTableReportFile(const QString& definition, TableReportSource& source, const QString& file);

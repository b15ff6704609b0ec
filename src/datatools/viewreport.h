#pragma once
// The view definition report as the program runs it: the writer the view report
// constructors hand a loaded view to, and the open view window's own report.
#include "datatools/viewreport_sql.h"

#include <QString>

class TfrmView;

// Registers the view report writer with the view window's report constructors.
void InstallViewReportWriter();

// The open window's view as the user sees it now (an edited comment included), read further
// on its connection when the report asks for the trees or the script.
[[nodiscard]] ViewReportSource viewReportSourceOf(TfrmView& window);
// Writes the source's report into file; false when the form could not be read (told).
bool writeViewReportFile(const QString& definition, ViewReportSource& source, const QString& file);

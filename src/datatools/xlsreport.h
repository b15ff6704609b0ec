#pragma once
// The report workbook of one object as the user meets it: the wait cursor for the call, a
// definition that is no XML told and ended quietly, a form the workbook layer cannot read
// told as a warning, and the status line's own text back at the end.
#include <QString>

#include <functional>

class Worksheet;

// Returns whether the file was written: false after the warning about the form. Throws
// SilentAbort after the message about a malformed definition; a refused version and every
// other failure propagate, and nothing is saved then.
bool writeReportFile(const QString& definitionName, const QString& outputFile,
                     const std::function<void(Worksheet&)>& fill);

// The definition as a sheet is filled from it; a malformed one is told and ends in
// SilentAbort, a refused version is raised.
struct ReportDefinition;
[[nodiscard]] ReportDefinition sheetDefinitionOrStop(const QString& definitionName);

// Tells a malformed definition (error icon) and ends with SilentAbort; rethrows anything
// else. For a command that reads definitions itself: call from its catch block.
[[noreturn]] void tellReportDefinitionError();

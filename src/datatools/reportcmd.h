#pragma once
// The report commands of the connection, table and view windows: a report definition chosen
// from a window's report items is run for the selected objects (one workbook of the object
// list, a file per table and view in a folder, or a sheet per table and view in one
// workbook) or for the table or view window itself. Each command asks for its file or
// folder, shows what failed, and remembers the folder for the next report.
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TfrmObject;
class TfrmTable;
class TfrmView;

// Registers the connection windows' report command and the report items of the table and
// view windows.
void InstallReportCommands();

// The report of the definition for the window's selected objects; tag 0 the object list,
// 1 a file per table and view, 2 a sheet per table and view (any other asks for a folder and
// writes nothing). Errors are shown here.
void reportForSelection(TfrmObject& window, const QString& definition, int tag);
// The report of the definition for what the window shows now, into a file the user chooses.
void reportForTable(TfrmTable& window, const QString& definition);
void reportForView(TfrmView& window, const QString& definition);

// The folder dialog of a file-per-object run, starting at `start`; nullopt is Cancel. A test
// installs its own answer; an empty function shows the program's dialog.
using ReportFolderAsker = std::function<std::optional<QString>(QWidget* parent, const QString& start)>;
void SetReportFolderAsker(ReportFolderAsker asker);

#pragma once
// The main window's commands that open windows of the SQL editor library.
class TfrmMain;

// Registers the openers of the SQL window, the script runner, the user-command dialog and
// the SQL reference.
void RegisterSQLEditorOpeners(TfrmMain& main);

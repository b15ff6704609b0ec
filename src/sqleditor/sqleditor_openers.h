#pragma once
// The main window's commands that open windows of the SQL editor library.
class TfrmMain;

// Registers the openers of the user-command dialog and of the SQL reference.
void RegisterSQLEditorOpeners(TfrmMain& main);

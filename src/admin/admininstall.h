#pragma once
// What the administration windows register at program start: the main window's openers
// ("actAdminDatabase", "actAdminStorage", "actAdminBackup", "actAdminRestore",
// "actAdminAttach"), the object list's tree commands ("actDatabase", "actStorage",
// "actBackUp", "actRestore"), the open dispatcher's codes 1, 116, 118 and 69 and the script
// writers of 1, 116, 118, 69 and 71. Called once by the program's main and by tests.
class TfrmMain;

void InstallAdminWindows(TfrmMain& main);

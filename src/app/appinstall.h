#pragma once
// What the program registers with the main window and the object list windows at start: the
// logon, the windows of the libraries above the shell and their openers and commands. The
// program's main and the tests that walk the program's commands install the same set.
class TfrmMain;

void InstallProgramWindows(TfrmMain& main);

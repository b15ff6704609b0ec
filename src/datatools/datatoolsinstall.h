#pragma once
// What the data tools register at program start: the table and view windows' data
// generator (SetDataGenerator) and the reports. Called once by the program's main and by
// tests.
class TfrmMain;

void InstallDataTools(TfrmMain& main);

// The reports' part: the main window tags its report items by the definitions' kinds.
void InstallReports(TfrmMain& main);

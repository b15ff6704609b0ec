#pragma once
// What the data tools register at program start: the table and view windows' data
// generator (SetDataGenerator) and the report constructors. Called once by the program's
// main and by tests.
void InstallDataTools();

#pragma once
// Moving a formula with the cells it sits in: its relative references follow.
#include <QString>

// References without "$" move by (rows, columns): A1, A1:B2, A:C, 1:3, Sheet!B2. Text in
// string literals, quoted sheet names and structured (table) references stays as it is;
// a reference moved off the sheet becomes #REF!, as the spreadsheet program writes it.
QString shiftFormula(const QString& formula, int rows, int columns);

#pragma once
// The data frame's texts that depend on nothing but their arguments: the statement with the
// sort clause, and the name of a table's column-width file.
#include <QString>

// sql sorted by the select-list position `sort` (decimal text; "" for no sort). A statement
// holding "ORDER BY" anywhere (in any case, also in a comment or a subquery) stays as it is;
// otherwise its trailing semicolons and the blanks around them go, and the clause follows on
// a line of its own (a trailing line comment must not swallow it).
[[nodiscard]] QString SortedSQL(const QString& sql, const QString& sort, bool desc);

// folder + ValidFileName(dbName + "." + tableName) + ".ini", cut to a file name's length.
[[nodiscard]] QString ColumnWidthFileName(const QString& folder, const QString& dbName, const QString& tableName);

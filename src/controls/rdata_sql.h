#pragma once
// The data frame's texts that depend on nothing but their arguments: the statement with the
// sort clause, and the name of a table's column-width file.
#include <QString>

// sql sorted by the select-list position `sort` (decimal text; "" for no sort). A statement
// that cannot take the clause at its end (CanAppendOrderBy: its own ORDER BY, OPTION, FOR XML
// and the like, a TOP) stays as it is, and the frame orders its rows itself; otherwise the
// semicolons that end it go, with the comments and blank lines after them, and the clause
// follows on a line of its own (a trailing line comment must not swallow it).
[[nodiscard]] QString SortedSQL(const QString& sql, const QString& sort, bool desc);

// folder + ValidFileName(dbName + "." + tableName) + ".ini", cut to a file name's length.
[[nodiscard]] QString ColumnWidthFileName(const QString& folder, const QString& dbName, const QString& tableName);

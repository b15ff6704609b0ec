#pragma once
// The table window's column grid without widgets: which cell takes text for which type,
// the pick lists, what a picked type keeps, the period-column candidates and the compile's
// column and temporal checks. Type tests compare whole names, upper-cased; a name outside
// every list (a user-defined type, a misspelling, an empty cell) takes the last branch.
#include "objects/tables/ftable_model.h"

#include <QString>
#include <QStringList>

#include <optional>

// The grid's columns, in order.
enum TableGridColumn {
    tgPrimary = 0,   // 主キー (check box)
    tgName,          // 項目名
    tgType,          // 型
    tgLength,        // 長さ
    tgNotNull,       // 必須 (check box)
    tgDefault,       // 省略時値
    tgCollation,     // 照合順序
    tgMask,          // 動的データマスク
    tgComment,       // コメント
    tgColumnCount
};

[[nodiscard]] bool TypeTakesLength(const QString& type);
[[nodiscard]] bool TypeTakesCollation(const QString& type);
// Whether the default cell offers a pick list (else it is plain text).
[[nodiscard]] bool TypeHasDefaultPickList(const QString& type);
// "getdate()" for the date and time types, "IDENTITY(1, 1)" for the integer-like ones.
[[nodiscard]] QStringList DefaultPickList(const QString& type);
// The masking functions offered for the type, in the list's order.
[[nodiscard]] QStringList MaskPickList(const QString& type);
// The mask a row keeps when this type is picked: the mask, or empty when it does not fit.
[[nodiscard]] QString MaskAfterTypePick(const QString& type, const QString& mask);

// Whether a cell may take text. Check cells never do (their boxes still toggle); the type
// waits for a name; the comment is read-only on Azure SQL Database. A computed column's
// type, length, default, collation and mask are the server's: only its name and comment
// take text.
[[nodiscard]] bool ColumnCellEditable(int col, const QString& name, const QString& type, bool azure,
                                      bool computed = false);

// The type cell: a computed column shows its definition, "AS ([qty]*[price])", followed by
// " PERSISTED" when it is.
[[nodiscard]] QString ColumnTypeCell(const TableColumn& c);
// The length cell: none for a computed column, whose definition stands for its type.
[[nodiscard]] QString ColumnLengthCell(const TableColumn& c);
// A row read back from its cells, given the column it was loaded as: what no cell shows
// (SPARSE, ROWGUIDCOL, a computed column's definition, ...) comes back with it, and a
// computed column's type and length cells read as its type and length while they show what
// the load put there.
void RestoreColumnProperties(TableColumn& row, const TableColumn& loaded);

// The period-column candidates: named rows typed exactly "datetime2" (as the type list
// spells it) with NOT NULL ticked, in grid order.
[[nodiscard]] QStringList PeriodColumnCandidates(const QList<TableColumn>& rows);

// A failed compile check: the message, and where the user is sent.
enum class TableCheckTarget { None, Grid, DefinePage, HistoryTable, StartColumn, EndColumn };
struct TableCheckProblem {
    QString message;
    TableCheckTarget target = TableCheckTarget::Grid;
    int row = -1;   // an index into the rows checked (grid row - 1), or -1
    int col = -1;   // the grid column to select
};

// The column checks over every grid row below the header (the trailing row included).
[[nodiscard]] std::optional<TableCheckProblem> CheckColumnRows(const QList<TableColumn>& rows);
// The temporal checks for a table to be created or made system-versioned. otherPage: an
// existing table compiled from a page other than the temporal and permission pages.
[[nodiscard]] std::optional<TableCheckProblem> CheckTemporalSettings(bool existing, bool otherPage,
                                                                     const QString& schema, const QString& name,
                                                                     const TableTemporal& temporal,
                                                                     const QList<TableColumn>& rows);

#pragma once
// The SELECT of an object's data page and the upkeep of its condition grid: which columns are
// fetched, the per-column conditions and sort positions, the free condition, the record
// limit and, for a system-versioned table, the history period. Pure functions: the window
// copies its controls into a DataSelectSpec and copies the results back.
#include "objects/common/scriptenv_sql.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// A column as the data page knows it: its name and its type as the catalog names it.
struct DataColumn {
    QString name;
    QString type;
    QString length = {};   // as the table window's grid holds it: "20", "10,2", a scale, or empty
};

// The cells of a condition-grid row after the name, in grid order (grid columns 1 to 6).
enum WhereCell { wcEqual = 0, wcNotEqual, wcLower, wcUpper, wcLike, wcSort, wcCount };

struct WhereRow {
    QString name;
    std::array<QString, wcCount> cells;

    bool operator==(const WhereRow&) const = default;
};

// "履歴の表示方法", in the order of its list.
enum class HistoryMode { AsOf = 0, FromTo, BetweenAnd, ContainedIn, All };

// The history row of a system-versioned table.
struct DataHistory {
    bool history = false;   // "履歴" chosen (else "現状": the current rows)
    int mode = -1;          // a HistoryMode, or -1 when none is selected
    QDateTime start;
    QDateTime end;
};

// Whose data the page shows. A table's SELECT casts the types the data layer cannot show
// as stored and treats text columns' equality as a pattern match; a view's lists its columns
// as they are, compares every column alike and has no history period.
enum class DataSelectObject { Table, View };

struct DataSelectSpec {
    DataSelectObject object = DataSelectObject::Table;
    QString database;   // the window's boxes, as typed
    QString schema;
    QString name;
    // The columns in the column grid's order: row i of `where` has the type of column i.
    QList<DataColumn> columns;
    QStringList showFields;     // the fetched columns, in order
    QList<WhereRow> where;      // the condition grid below its header
    QString limit;              // the record-limit box; empty fetches every row
    bool incNull = false;       // "’’(空)にNULLを含める"
    QString freeCondition;      // the free condition, as typed
    DataHistory history;
};

struct DataSelect {
    // The limit box holds something other than a whole number of at least 1: nothing is
    // built and the sort cells stay as they were.
    bool limitRejected = false;
    QString sql;
    // The sort cells after the build, one per condition row: renumbered 1, 2, ... in the
    // order of the ORDER BY (with " desc" where descending), emptied where not used.
    QStringList sortCells;
};

inline const QString kRecordLimitMessage = QStringLiteral("表示件数には1以上の整数を入力して下さい。");

// The statement, without a terminator.
[[nodiscard]] DataSelect dataSelect(const DataSelectSpec& request, const ScriptEnv& env);

// A table's column of this type (as the catalog names it) is read as varchar text, which the
// data layer shows as the server writes it (datetime2, time, datetimeoffset; sql_variant in
// a text that keeps its base type's family and digits: binary "0x...", a float with an
// exponent).
[[nodiscard]] bool DataSelectReadsAsText(const QString& type);

// How the SELECT reads a sql_variant column (`column`, a bracketed reference, possibly
// qualified: "inserted.[v]"), without an alias: a CASE on its base type that writes a text of
// its family with every digit.
[[nodiscard]] QString DataSelectVariantRead(const QString& column, const ServerKind& server);

// The condition rows after a load: one per column in column order; a row keeps the cells of
// the old row of the same name (letter case ignored), a new column starts empty, a dropped
// column's conditions go. With autoQuote, value cells of character columns and LIKE cells
// of every column that do not start with a quote become literals (a LIKE without "%" and
// "_" is wrapped in "%" first).
[[nodiscard]] QList<WhereRow> rebuildWhereRows(const QList<WhereRow>& old, const QList<DataColumn>& columns,
                                               bool autoQuote);

// The shown columns without those that are gone (letter case ignored); every column in order
// when none is left.
[[nodiscard]] QStringList pruneShowFields(const QStringList& shown, const QList<DataColumn>& columns);

// The free-condition history after text was used: text at the top, an equal entry (letter
// case ignored) removed.
[[nodiscard]] QStringList whereHistoryAfter(QStringList history, const QString& text);


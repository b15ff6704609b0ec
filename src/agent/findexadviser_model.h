#pragma once
// What the index adviser reads out of a statement and its plan, apart from the window and
// the server: the name cleaners, the index operators' object parts, the plan cost as text,
// the statement text a capture sends, and the records the analysis and the proposals share.
#include "core/qvsub_parser.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// An index a plan operator names (database, owner, index; the table is not kept).
struct PlanIndex {
    QString database;
    QString owner;
    QString index;
    bool operator==(const PlanIndex&) const = default;
};

// One token of the statement's condition: the table it may belong to, its OR group, the
// column, and whether a table claimed it.
struct WhereItem {
    QString tableName;
    int group = 0;
    QString columnName;
    bool found = false;
    bool operator==(const WhereItem&) const = default;
};

// One entry of the statement's FROM list (the UPDATE or DELETE target included), as written.
struct FromEntry {
    QString objectName;
    QString alias;
    bool operator==(const FromEntry&) const = default;
};

// What one adviser window keeps between a capture, the analysis and the proposals.
struct PlanCapture {
    QList<PlanIndex> PlanIndexList;
    QString PlanCost;
    QList<FromEntry> FromList;
    QList<WhereItem> WhereItemList;
    int OrGroupCount = 0;
};

// A name part as the statement wrote it, cleaned: one trailing ";" dropped, enclosing double
// quotes removed (ExtractDQuote), then every "[" and "]" removed.
[[nodiscard]] QString EraseStr(const QString& s);
// The text inside a leading double quote up to its matching close, doubled quotes made one
// and the rest dropped; s unchanged without a leading double quote.
[[nodiscard]] QString ExtractDQuote(const QString& s);
[[nodiscard]] int CountDots(const QString& s);

// The bracketed parts of an index operator's Argument, up to four: cut at each "]" while it
// lies before the first ")" (after the first part when there is none).
[[nodiscard]] QStringList planArgumentParts(const QString& argument);
// The record of an index operator row: four parts give (part 1, part 2, part 4); any other
// count gives none (which part would name the index is not certain then).
[[nodiscard]] std::optional<PlanIndex> planIndexOf(const QString& physicalOp, const QString& argument);

// A plan cost rounded to six decimals (halves to even) as text: "0.003283", "12",
// "0.000002"; no exponent below 1e15.
[[nodiscard]] QString planCostText(double cost);

// The statement a capture sends: the selection's lines (split at CR LF) when usePartial is on
// and something is selected, else all lines; up to the first batch separator line; comments
// stripped and cut at the first ";". Lines joined by CR LF; blank when nothing is left.
[[nodiscard]] QString planStatementText(const QStringList& lines, const QString& selection, bool usePartial);

// A FROM entry as the analysis and the proposals address it: its database, schema and table
// from the name's dots (two: all three; one: schema and table; none or more than two: the
// whole name is the table), each part cleaned by EraseStr; the rest from the chosen
// database and its default schema.
struct AdviserTable {
    QString objectName;   // as the statement wrote it
    QString alias;        // cleaned; empty when none
    QString database;
    QString schema;
    QString table;
    int dots = 0;
    // "db.schema.table" for two dots or more, "schema.table" for one, the table alone else.
    [[nodiscard]] QString nodeText() const;
};
// defaultSchema is asked only when the name does not give the schema.
[[nodiscard]] AdviserTable adviserTableOf(const QString& objectName, const QString& alias, const QString& database,
                                          const std::function<QString()>& defaultSchema);

// The condition tokens as records: a qualifier and a column from the token's dots (one: before
// and after it; two: the last two parts; three: the third and fourth), parts through EraseStr.
// Each "OR" (any case) opens the next group before its own record; orGroupCount ends as the
// last group's number.
[[nodiscard]] QList<WhereItem> adviserWhereItems(const QStringList& tokens, int& orGroupCount);

// What the analysis reads of a statement: its kind, its FROM list (up to the first ON of a
// join) and its condition tokens (from that ON or WHERE on). Comments are stripped and the
// text cut at the first ";". The database is not put in front as a use line: the parser
// takes a statement word inside any name for one, so a database named "UpdateLog" would turn
// every statement into an UPDATE. sqltNone when nothing is left; throws ESQLParseError with
// "この SQL を解析することは出来ません。" when the statement cannot be read.
struct AdviserStatement {
    TqvSQLType type = sqltNone;
    QList<FromEntry> from;
    QStringList conditions;
};
[[nodiscard]] AdviserStatement parseAdviserStatement(const QString& text);

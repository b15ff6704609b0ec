#pragma once
// What the index adviser reads out of a statement and its plan, apart from the window and
// the server: the name cleaners, the index operators' object parts, the plan cost as text,
// the statement text a capture sends, and the records the analysis and the proposals share.
#include <QList>
#include <QString>
#include <QStringList>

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

// What one adviser window keeps between a capture, the analysis and the proposals.
struct PlanCapture {
    QList<PlanIndex> PlanIndexList;
    QString PlanCost;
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

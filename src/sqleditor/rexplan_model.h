#pragma once
// The execution plan as the plan frame shows it, apart from its widgets: the plan rows read
// from the server's tabular plan, the tree they become (text, object, rows, row size, cost
// and share of each node), and the lines of its clipboard text and workbook. Also the check
// every plan capture (this frame, the table-access matrix, the index adviser) makes before it
// sends a statement of the user's: whether the server really answers with plans.
#include "platform/db/dbresults.h"

#include <QString>
#include <QStringList>

#include <vector>

class Connection;
class Query;

// ---- whether the server answers with plans ------------------------------------------------

// Whether a result is a SHOWPLAN_ALL plan: the columns a capture reads stand where the server
// publishes them (PhysicalOp 4, Argument 6, TotalSubtreeCost 12), names compared case aside.
// A server that ignored the plan mode answers with the statement's own columns instead.
[[nodiscard]] bool isPlanResult(const QStringList& columnNames);
// The names of an open query's result columns, in order.
[[nodiscard]] QStringList resultColumnNames(const Query& q);

// Sends the probe "select 1" on the connection (a batch of its own, unprepared) after "set
// showplan_all on", and tells whether it came back as a plan. Where the mode did not take,
// a statement of the user's would run for real (an UPDATE would change rows), while the probe
// is harmless. Throws DbError.
[[nodiscard]] bool planModeHolds(Connection& connection);

// What the user is told when the probe came back as rows (nothing of theirs was sent), and
// when a statement's own answer was no plan.
[[nodiscard]] QString planModeNotOnText();
[[nodiscard]] QString notAPlanText();

// One statement or operator of a plan, in the columns of the classic tabular plan.
struct PlanRow {
    QString stmtText;
    QString nodeId;
    QString parent;             // "0" for a statement
    QString physicalOp;         // empty for a statement
    QString argument;           // "OBJECT:([db].[dbo].[t].[ix])", "VALUES:((1),(2))", ...
    QString estimateRows;
    QString avgRowSize;
    QString totalSubtreeCost;
    QString type;               // the statement's kind ("SELECT", "USE DATABASE"), else "PLAN_ROW"
};

// The rows of one tabular plan result (the answer to "set showplan_all on"). Throws DbError
// when a row has fewer columns than a plan's.
[[nodiscard]] std::vector<PlanRow> PlanRowsFromResult(const ResultRows& result);

// The cost column: "0" for an empty value; otherwise the value rounded to 6 decimals, written
// without exponent and without trailing zeros, except that a cost below 0.00001 always shows
// six decimals ("0.000003").
[[nodiscard]] QString PlanCostText(const QString& totalSubtreeCost);
// The rounded cost the text shows, which the share is computed from.
[[nodiscard]] double PlanCostValue(const QString& totalSubtreeCost);
// cost / base as a percentage to one decimal ("0.1%"); "0%" when base is 0.
[[nodiscard]] QString PlanShareText(double cost, double base);
// The object an operator works on: for a Scan or Seek operator the argument after "OBJECT:"
// (from its start when there is none) up to the next ",", else empty.
[[nodiscard]] QString PlanObjectText(const QString& physicalOp, const QString& argument);

// A node of the plan tree, in the order nodes were made (a parent before its children).
struct PlanNode {
    int parent = -1;            // index of the parent node; -1 for the root
    QString text;
    QStringList subItems;       // object, estimated rows, row size, cost, share, node id
    [[nodiscard]] bool isTableScan() const { return text.contains(QStringLiteral("Table Scan")); }
};
inline constexpr int kPlanNodeIdItem = 5;

// The tree of a plan: the first accepted row becomes the root "<Type> STATEMENT" and sets the
// base of the shares; a row hangs under the last node whose id is its parent, else under the
// root. Rows of a parent-less line without cost, rows and size, and "USE DATABASE" rows make
// no node.
[[nodiscard]] std::vector<PlanNode> BuildPlanNodes(const std::vector<PlanRow>& rows);

// The six column captions of the plan.
[[nodiscard]] QStringList PlanCaptions();

// Clipboard text: the header line (captions each followed by a tab, whatever the separator),
// and one line per node: two blanks per level and "┗" before a non-root node's text, then the
// five shown sub-items after `separator`. Line breaks and tabs inside values become blanks;
// nothing is quoted. Lines end with CR LF.
[[nodiscard]] QString PlanHeaderLine(const QStringList& captions);
[[nodiscard]] QString PlanCopyLine(const QString& text, int level, const QStringList& subItems, QChar separator);
// The node text with its level prefix, as the copy and the workbook's first column show it.
[[nodiscard]] QString PlanIndentedText(const QString& text, int level);
// A value with CR LF, CR, LF and tabs made blanks, so that it stays on its line and cell.
[[nodiscard]] QString PlanFlatText(const QString& value);

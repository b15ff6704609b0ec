// The plan frame's rules without widgets: the tabular plan into plan rows, rows into the tree
// with its cost texts and shares, the copy lines, and the text plan mode explains.
#include "platform/db/dberror.h"
#include "sqleditor/fsql_plan_model.h"
#include "sqleditor/rexplan_model.h"
#include "support/qvtest.h"

namespace rexplan_model_test {

using namespace Qt::StringLiterals;

namespace {

// Checks the plan model without widgets, as plain values in and plain values out. Rows pass
// through PlanRowsFromResult, which reads cells by position, and then BuildPlanNodes, which drops
// rows that carry no plan, links the rest by node id and fills in cost texts and shares. The cost,
// object, copy line and statement text helpers are also tested on their own. The small builders
// here make a statement row or an operator row, and a test overrides what matters to it.
PlanRow statementRow(const QString& type, const QString& cost, const QString& text = u"select 1"_s)
{
    PlanRow r;
    r.stmtText = text;
    r.nodeId = u"1"_s;
    r.parent = u"0"_s;
    r.estimateRows = u"1"_s;
    r.totalSubtreeCost = cost;
    r.type = type;
    return r;
}

// The row estimate is fixed at 1 and the row size at 11, so a test that needs them empty has to
// clear them afterwards.
PlanRow opRow(const QString& id, const QString& parent, const QString& op, const QString& cost,
              const QString& argument = QString())
{
    PlanRow r;
    r.stmtText = u"  |--"_s + op;
    r.nodeId = id;
    r.parent = parent;
    r.physicalOp = op;
    r.argument = argument;
    r.estimateRows = u"1"_s;
    r.avgRowSize = u"11"_s;
    r.totalSubtreeCost = cost;
    r.type = u"PLAN_ROW"_s;
    return r;
}

struct TextCase {
    const char* why;
    QString in;
    QString out;
};

} // namespace

TEST(PlanCost, TextIsRoundedToSixDecimalsWithoutExponent)
{
    // Both sides of the rounding are covered: 0.0000032 is 3.2 millionths and becomes 0.000003,
    // while 1.57E-06 is 1.57 millionths and becomes 0.000002. Below half a millionth the text is a
    // bare 0. Trailing zeros and exponents do not appear, even for 1.5E+17.
    const TextCase cases[] = {
        {"empty is zero", u""_s, u"0"_s},
        {"zero", u"0"_s, u"0"_s},
        {"rounded to six decimals", u"0.0032831"_s, u"0.003283"_s},
        {"small cost keeps six decimals", u"0.0000032"_s, u"0.000003"_s},
        {"exponent input", u"1.57E-06"_s, u"0.000002"_s},
        {"at the small limit", u"0.00001"_s, u"0.00001"_s},
        {"rounds away below a millionth", u"0.0000004"_s, u"0"_s},
        {"whole number", u"3"_s, u"3"_s},
        {"large cost stays fixed", u"123456.7891234"_s, u"123456.789123"_s},
        {"large exponent input", u"1.5E+17"_s, u"150000000000000000"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PlanCostText(c.in), c.out);
    }
}

TEST(PlanCost, ShareToOneDecimal)
{
    // 0.0000032 / 0.0032831 is about 0.00097, or 0.097 percent, which rounds to 0.1%. A whole
    // share is written without a decimal, and a total of zero gives 0% instead of a division.
    EXPECT_EQ(PlanShareText(PlanCostValue(u"0.0000032"_s), PlanCostValue(u"0.0032831"_s)), u"0.1%"_s);
    EXPECT_EQ(PlanShareText(0.5, 0.5), u"100%"_s);
    EXPECT_EQ(PlanShareText(1, 3), u"33.3%"_s);
    EXPECT_EQ(PlanShareText(1, 0), u"0%"_s);
}

TEST(PlanObject, TextAfterObjectUpToComma)
{
    struct Case {
        const char* why;
        QString op, argument, object;
    };
    // The text runs from after OBJECT: to the first comma, even when that comma sits inside
    // parentheses, as in the VALUES case. The operator name decides first whether there is a text
    // to show, and it is compared with case.
    const Case cases[] = {
        {"table scan", u"Table Scan"_s, u"OBJECT:([db].[dbo].[t] AS [a])"_s, u"([db].[dbo].[t] AS [a])"_s},
        {"seek stops at the comma", u"Index Seek"_s, u"OBJECT:([db].[dbo].[t].[ix]), SEEK:([id]=(1)) ORDERED"_s,
         u"([db].[dbo].[t].[ix])"_s},
        {"no OBJECT: starts at the first character", u"Constant Scan"_s, u"VALUES:((1),(2))"_s, u"VALUES:((1)"_s},
        {"other operators show none", u"Nested Loops"_s, u"OBJECT:([x])"_s, u""_s},
        {"case matters", u"table scan"_s, u"OBJECT:([x])"_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PlanObjectText(c.op, c.argument), c.object);
    }
}

TEST(PlanTree, RootCostsSharesAndSkippedRows)
{
    // An operator row without estimate, size and cost. It has a valid parent, so its absence from
    // the tree comes from the empty values.
    PlanRow empty = opRow(u"9"_s, u"2"_s, u"Compute Scalar"_s, QString());
    empty.estimateRows.clear();
    empty.avgRowSize.clear();
    const std::vector<PlanNode> nodes = BuildPlanNodes({
        statementRow(u"USE DATABASE"_s, QString(), u"use [Sales]"_s),
        statementRow(u"SELECT"_s, u"0.0032831"_s),
        opRow(u"2"_s, u"1"_s, u"Table Scan"_s, u"0.0000032"_s, u"OBJECT:([Sales].[dbo].[t])"_s),
        empty,
    });
    // Four rows in, two nodes out: the USE DATABASE row and the empty operator are skipped, and
    // the root is the first row that remains.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].text, u"SELECT STATEMENT"_s);
    EXPECT_EQ(nodes[0].parent, -1);
    // The order of the sub items is object, estimated rows, row size, cost, share and node id. A
    // statement row has no object and no row size.
    EXPECT_EQ(nodes[0].subItems, (QStringList{u""_s, u"1"_s, u""_s, u"0.003283"_s, u"100%"_s, u"1"_s}));
    EXPECT_EQ(nodes[1].text, u"Table Scan"_s);
    EXPECT_EQ(nodes[1].parent, 0);
    EXPECT_TRUE(nodes[1].isTableScan());
    EXPECT_EQ(nodes[1].subItems,
              (QStringList{u"([Sales].[dbo].[t])"_s, u"1"_s, u"11"_s, u"0.000003"_s, u"0.1%"_s, u"2"_s}));
}

TEST(PlanTree, SecondStatementHangsUnderLastNodeZeroElseTheRoot)
{
    {
        SCOPED_TRACE("no node has id 0: under the root");
        const std::vector<PlanNode> nodes = BuildPlanNodes({
            statementRow(u"SELECT"_s, u"1"_s),
            opRow(u"2"_s, u"1"_s, u"Table Scan"_s, u"1"_s),
            statementRow(u"SELECT"_s, u"2"_s, u"select 2"_s),
            opRow(u"2"_s, u"1"_s, u"Constant Scan"_s, u"1"_s),
        });
        ASSERT_EQ(nodes.size(), 4u);
        EXPECT_EQ(nodes[2].parent, 0);
        EXPECT_EQ(nodes[2].text, u"select 2"_s);
        // Shares are measured against the root, so a second statement costing 2 under a root
        // costing 1 shows 200%.
        EXPECT_EQ(nodes[2].subItems.at(4), u"200%"_s);
        EXPECT_EQ(nodes[3].parent, 2);   // the later of two nodes with id 1
    }
    {
        SCOPED_TRACE("under the last node with id 0");
        const std::vector<PlanNode> nodes = BuildPlanNodes({
            statementRow(u"SELECT"_s, u"1"_s),
            opRow(u"0"_s, u"1"_s, u"Sort"_s, u"1"_s),
            opRow(u"0"_s, u"1"_s, u"Filter"_s, u"1"_s),
            statementRow(u"SELECT"_s, u"1"_s, u"select 2"_s),
        });
        ASSERT_EQ(nodes.size(), 4u);
        // Sort and Filter both have id 0 and sit at indexes 1 and 2. The later one becomes the
        // parent.
        EXPECT_EQ(nodes[3].parent, 2);
    }
}

namespace {

// A tabular plan row: the 18 columns the server sends, NULL where it leaves a cell empty.
std::vector<std::optional<QString>> tabular(std::initializer_list<std::pair<int, const char16_t*>> cells)
{
    // Cells start out as NULL, and the caller fills in those it names. An index must stay below
    // 18, as it is not checked.
    std::vector<std::optional<QString>> row(18);
    for (const auto& [at, text] : cells)
        row[size_t(at)] = QString::fromUtf16(text);
    return row;
}

} // namespace

TEST(PlanResult, ColumnsAreReadByPositionAndMakeTheTree)
{
    // The positions in use are 0 for the statement text, 2 for the node id, 3 for the parent, 6
    // for the argument, 8 for the estimated rows, 11 for the row size, 12 for the cost and 15 for
    // the type.
    const ResultRows result{
        tabular({{0, u"use [Sales]"}, {2, u"1"}, {3, u"0"}, {15, u"USE DATABASE"}}),
        tabular({{0, u"select * from (values (1),(2)) v(a)"}, {2, u"2"}, {3, u"0"}, {8, u"2"}, {12, u"2.2E-06"},
                 {15, u"SELECT"}}),
        tabular({{0, u"  |--Constant Scan(VALUES:((1),(2)))"}, {2, u"3"}, {3, u"2"}, {4, u"Constant Scan"},
                 {5, u"Constant Scan"}, {6, u"VALUES:((1),(2))"}, {8, u"2"}, {11, u"11"}, {12, u"2.2E-06"},
                 {15, u"PLAN_ROW"}}),
    };
    const std::vector<PlanRow> rows = PlanRowsFromResult(result);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].type, u"USE DATABASE"_s);
    // A NULL cell is read as an empty string, not as an error.
    EXPECT_TRUE(rows[1].physicalOp.isEmpty());
    EXPECT_TRUE(rows[1].avgRowSize.isEmpty());
    EXPECT_EQ(rows[2].nodeId, u"3"_s);
    EXPECT_EQ(rows[2].parent, u"2"_s);
    EXPECT_EQ(rows[2].argument, u"VALUES:((1),(2))"_s);
    EXPECT_EQ(rows[2].avgRowSize, u"11"_s);

    const std::vector<PlanNode> nodes = BuildPlanNodes(rows);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].text, u"SELECT STATEMENT"_s);
    // Node ids need not start at 1. The USE row takes id 1 here, the statement has 2, and the scan
    // finds it through its parent cell.
    EXPECT_EQ(nodes[1].parent, 0);
    EXPECT_EQ(nodes[1].subItems.mid(0, 5),
              (QStringList{u"VALUES:((1)"_s, u"2"_s, u"11"_s, u"0.000002"_s, u"100%"_s}));

    // Fifteen cells end at position 14, so the type at 15 is out of reach and the result is
    // rejected as a whole.
    ResultRows shortRow{std::vector<std::optional<QString>>(15, QString())};
    EXPECT_THROW((void)PlanRowsFromResult(shortRow), DbError);
}

TEST(PlanCopy, HeaderAlwaysTabsAndLinesIndentByLevel)
{
    EXPECT_EQ(PlanHeaderLine({u"操作"_s, u"CO\r\nST"_s}), u"操作\tCO ST\t\r\n"_s);
    const QStringList items{u"([t]), x"_s, u"1"_s, u"1\t1"_s, u"0.5"_s, u"50%"_s, u"7"_s};
    // Level 2 gives four blanks before the mark and level 0 gives neither. The sixth item, the
    // node id, is left out. A tab inside a value turns into a blank, since it would otherwise
    // split the cell.
    EXPECT_EQ(PlanCopyLine(u"Sort"_s, 2, items, u','), u"    ┗Sort,([t]), x,1,1 1,0.5,50%\r\n"_s);
    EXPECT_EQ(PlanCopyLine(u"select\r\n1\n2"_s, 0, items, u'\t'), u"select 1 2\t([t]), x\t1\t1 1\t0.5\t50%\r\n"_s);
}

TEST(PlanText, UpToSlashLineAndFirstSemicolon)
{
    // A slash counts with blanks around it. What follows it is dropped, and the semicolon cut
    // applies to what is left. A comment is removed but its line break stays, so a comment on the
    // first line leaves an empty line there.
    const struct {
        const char* why;
        QStringList lines;
        QString text;
    } cases[] = {
        {"a slash line ends the text", {u"select a from t"_s, u" / "_s, u"select b from u"_s}, u"select a from t"_s},
        {"cut at the first semicolon", {u"select a from t; select 2"_s, u"/"_s, u"select 3"_s}, u"select a from t"_s},
        {"comments leave blanks, go stays", {u"-- head"_s, u"select 1 /* x */"_s, u"go"_s}, u"\r\nselect 1 \r\ngo"_s},
        {"no slash line: every line", {u"select 1"_s, u"from t"_s}, u"select 1\r\nfrom t"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PlanStatementText(c.lines), c.text);
    }
}

} // namespace rexplan_model_test

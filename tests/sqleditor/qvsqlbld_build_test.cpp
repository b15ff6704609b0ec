// The builder's statement writer and reader as pure functions: golden formatter inputs and
// the rows and joins read back from statements.
#include "core/qvsub_options.h"
#include "sqleditor/qvsqlbld_build.h"
#include "support/qvtest.h"

namespace qvsqlbld_build_test {

using namespace Qt::StringLiterals;

namespace {

// The caller supplies this text to ParseDesignText, and it comes back as the message of the
// ESQLParseError.
const QString kRefusal = u"この SQL は、SQLビルダ上に表示する事は出来ません。"_s;

// Builds a grid row from its leading cells and pads the rest with empty strings up to gcCount. The
// cells stand in this order: column, alias or assigned value, "1" for selected, sort direction,
// sort position, aggregate, condition.
TqvDesignRow row(std::initializer_list<QString> cells)
{
    TqvDesignRow r(cells);
    while (r.size() < gcCount)
        r.append(QString());
    return r;
}

// Orders the arguments as the struct needs them and derives the last field, the text put before
// column names: alias a gives "a.".
TqvDesignTable table(const QString& name, const QString& alias, const QString& prefix = QString())
{
    return {prefix, name, alias, alias + u'.'};
}

// Option is shared by the whole program. Its value is copied when the fixture is created and put
// back after each test, so a test may change it freely.
class DesignBuild : public ::testing::Test {
protected:
    void SetUp() override { Option.UseLowerName = true; }
    void TearDown() override { Option = m_saved; }

    TqvOption m_saved = Option;
};

} // namespace

TEST_F(DesignBuild, SelectWithJoinConditionAndSort)
{
    TqvDesign d;
    d.tables = {table(u"orders"_s, u"a"_s), table(u"customers"_s, u"b"_s)};
    // The first two numbers are positions in d.tables, so this joins orders, a, with customers, b,
    // on a.[cust_id] = b.[id].
    d.joins = {{0, 1, u"cust_id"_s, u"id"_s, ctEQ}};
    QList<TqvDesignRow> rows = {
        row({u"a.[id]"_s, {}, u"1"_s, {}, u"1"_s}),
        row({u"b.[name]"_s, u"cname"_s, u"1"_s, {}, {}, {}, u"like 'A%'"_s}),
    };
    // With UseLowerName on, even the simple name orders is bracketed. The join is written first in
    // WHERE, ahead of the condition of the row, and each AND ends its line followed by a blank.
    EXPECT_EQ(DesignStatement(d, rows), u"SELECT\r\n  a.[id],\r\n  b.[name] cname\r\nFROM\r\n  [orders] a,\r\n"
                                        u"  [customers] b\r\nWHERE\r\n  a.[cust_id] = b.[id] AND \r\n"
                                        u"  b.[name] like 'A%'\r\nORDER BY a.[id]"_s);
    // The rows are written back to: the first had a position but no direction, and now shows the
    // ascending direction that the plain ORDER BY stands for.
    EXPECT_EQ(rows[0][gcSort], u"昇順"_s);
    EXPECT_EQ(rows[0][gcSortOrder], u"1"_s);
}

// One table of cases for the clauses each statement kind writes.
TEST_F(DesignBuild, ClausesByKind)
{
    Option.UseLowerName = false;
    struct Case {
        const char* why;
        TqvSQLType type;
        QList<TqvDesignTable> tables;
        QList<TqvDesignRow> rows;
        QString out;
    };
    // Name and alias are equal here, so FROM holds a single t and not "t t". noAlias also has no
    // column prefix, as the INSERT, UPDATE and DELETE cases use bare column names.
    const TqvDesignTable t = table(u"t"_s, u"t"_s);
    const TqvDesignTable noAlias = {QString(), u"t"_s, u"t"_s, QString()};
    // A row may feed several clauses. In the UPDATE case b has a value and a condition and appears
    // in SET and in WHERE; in the INSERT case the row without a value is left out. A condition on
    // a SUM row goes to WHERE with the bare column, while one on a GROUP BY row goes to HAVING.
    const Case cases[] = {
        {"an aggregate with its alias; its condition stays in WHERE", sqltSelect, {table(u"t"_s, u"a"_s)},
         {row({u"a.qty"_s, u"total"_s, u"1"_s, {}, {}, u"SUM"_s, u"> 0"_s})},
         u"SELECT\r\n  SUM(a.qty) total\r\nFROM\r\n  t a\r\nWHERE\r\n  a.qty > 0"_s},
        {"a grouped column with a condition gives HAVING", sqltSelect, {table(u"t"_s, u"a"_s)},
         {row({u"a.k"_s, {}, u"1"_s, {}, {}, u"GROUP BY"_s, u"> 1"_s}),
          row({u"a.v"_s, {}, u"1"_s, {}, {}, u"COUNT"_s})},
         u"SELECT\r\n  a.k,\r\n  COUNT(a.v)\r\nFROM\r\n  t a\r\nGROUP BY a.k\r\nHAVING\r\n  a.k > 1"_s},
        {"hidden rows are not selected; a box without items keeps SELECT whole", sqltSelect, {t},
         {row({u"t.x"_s, {}, {}, {}, {}, {}, u"= 1"_s})}, u"SELECT\r\nFROM\r\n  t\r\nWHERE\r\n  t.x = 1"_s},
        {"INSERT: column and value lines", sqltInsert, {noAlias},
         {row({u"id"_s, u"1"_s}), row({u"name"_s, u"'x'"_s}), row({u"skipped"_s})},
         u"INSERT INTO t\r\n  (id, name)\r\n  VALUES(1, 'x')"_s},
        {"INSERT without a box", sqltInsert, {}, {}, u"INSERT INTO "_s},
        {"UPDATE: SET lines and conditions", sqltUpdate, {noAlias},
         {row({u"a"_s, u"1"_s}), row({u"b"_s, u"c + 2"_s, {}, {}, {}, {}, u"is null"_s})},
         u"UPDATE t SET\r\n  a = 1,\r\n  b = c + 2\r\nWHERE\r\n  b is null"_s},
        {"UPDATE without a box: only SET rows and conditions", sqltUpdate, {},
         {row({u"a"_s, u"1"_s, {}, {}, {}, {}, u"= 0"_s})}, u"  a = 1\r\nWHERE\r\n  a = 0"_s},
        {"DELETE with a condition", sqltDelete, {noAlias}, {row({u"k"_s, {}, {}, {}, {}, {}, u"= 3"_s})},
         u"DELETE FROM t\r\nWHERE\r\n  k = 3"_s},
        {"DELETE without a box: only the conditions", sqltDelete, {}, {row({u"k"_s, {}, {}, {}, {}, {}, u"= 3"_s})},
         u"WHERE\r\n  k = 3"_s},
        {"CREATE VIEW heads the SELECT", sqltCreateView, {t}, {row({u"t.*"_s, {}, u"1"_s})},
         u"CREATE VIEW v1 AS \r\nSELECT\r\n  t.*\r\nFROM\r\n  t"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TqvDesign d;
        d.type = c.type;
        // Set for each case, but the CREATE VIEW text is the one that shows it.
        d.viewName = u"v1"_s;
        d.tables = c.tables;
        // A copy, because DesignStatement may change the rows it is given and the case is const.
        QList<TqvDesignRow> rows = c.rows;
        EXPECT_EQ(DesignStatement(d, rows), c.out);
    }
}

TEST_F(DesignBuild, SortPositionsOrderAndRenumber)
{
    TqvDesign d;
    d.tables = {table(u"t"_s, u"a"_s)};
    // Positions 10 and 20 put a.y before a.x, and a.z, with a direction alone, follows. a.y has an
    // alias, so ORDER BY names it yy.
    QList<TqvDesignRow> rows = {
        row({u"a.x"_s, {}, u"1"_s, u"降順"_s, u"20"_s}),
        row({u"a.y"_s, u"yy"_s, u"1"_s, {}, u"10"_s}),
        row({u"a.z"_s, {}, u"1"_s, u"昇順"_s, {}}),   // a direction alone sorts last
        row({u"a.w"_s, {}, u"1"_s, {}, u"x"_s}),       // no digits, no direction: not sorted
    };
    const QString text = DesignStatement(d, rows);
    EXPECT_TRUE(text.endsWith(u"\r\nORDER BY yy,a.x DESC,a.z"_s)) << text.toStdString();
    // The positions are renumbered without gaps in the order of sorting: 20 becomes 2, 10 becomes
    // 1 and the empty one 3.
    const QStringList positions = {rows[0][gcSortOrder], rows[1][gcSortOrder], rows[2][gcSortOrder]};
    EXPECT_EQ(positions, (QStringList{u"2"_s, u"1"_s, u"3"_s}));
    EXPECT_EQ(rows[1][gcSort], u"昇順"_s);
    // A row that takes no part in the sorting keeps its cell as typed.
    EXPECT_EQ(rows[3][gcSortOrder], u"x"_s);
}

TEST_F(DesignBuild, NamesAreBracketedOnce)
{
    // With the option off, brackets appear where a name needs them: t stays bare, while a]b and
    // the name with a blank are bracketed.
    Option.UseLowerName = false;
    struct Case {
        const char* why;
        TqvDesignTable table;
        QString out;
    };
    const Case cases[] = {
        {"inner ] doubled", {QString(), u"a]b"_s, u"a]b"_s, {}}, u"[a]]b]"_s},
        {"Japanese name and alias", {QString(), u"受注 明細"_s, u"a"_s, {}}, u"[受注 明細] a"_s},
        {"other database's prefix", {u"[db2].[dbo]."_s, u"t"_s, u"t"_s, {}}, u"[db2].[dbo].t"_s},
        {"derived table as written", {QString(), u"(select 1 x)"_s, u"d"_s, {}}, u"(select 1 x) d"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DesignTableText(c.table), c.out);
    }
    TqvDesign d;
    d.type = sqltCreateView;
    d.viewName = u"v]1"_s;
    QList<TqvDesignRow> rows;
    // Without tables and rows nothing but the head is written, including the blank after AS. The ]
    // in the view name is doubled as in a table name.
    EXPECT_EQ(DesignStatement(d, rows), u"CREATE VIEW [v]]1] AS "_s);
}

TEST(DesignParse, TablesJoinsAndBatches)
{
    struct Case {
        const char* why;
        QString text;
        QList<TqvParseItem> tables;
    };
    // Bracketed names come back with their brackets, quoted ones without their quotes, so
    // FObjectName is not a bare name in each case.
    const Case cases[] = {
        {"plain", u"select * from t1 a, t2 b where a.id = b.id"_s, {{u"t1"_s, u"a"_s}, {u"t2"_s, u"b"_s}}},
        {"bracketed", u"select * from [t1] a, [t2] b where a.[id] = b.[id]"_s, {{u"[t1]"_s, u"a"_s}, {u"[t2]"_s, u"b"_s}}},
        {"double-quoted names lose their quotes", u"select * from \"t 1\" a"_s, {{u"t 1"_s, u"a"_s}}},
        {"only the last go batch; comments and the text after ; go",
         u"select * from old\r\ngo\r\n-- note\r\nselect * from t1 a; select 2\r\nGO"_s, {{u"t1"_s, u"a"_s}}},
        {"a go with a repeat count ends a batch", u"select * from old\r\ngo 2\r\nselect * from t1 a"_s,
         {{u"t1"_s, u"a"_s}}},
        {"an indented go stays in its batch as text", u"select * from t1 a\r\n go"_s, {{u"t1 a"_s, u"go"_s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<TqvParsedDesign> d = ParseDesignText(c.text, kRefusal);
        // A missing result has to stop the test here, since the lines below read through the
        // optional.
        ASSERT_TRUE(d);
        ASSERT_EQ(d->tables.size(), c.tables.size());
        for (int i = 0; i < c.tables.size(); ++i) {
            EXPECT_EQ(d->tables[i].FObjectName, c.tables[i].FObjectName);
            EXPECT_EQ(d->tables[i].FAlias, c.tables[i].FAlias);
        }
    }
    // A comment and a go leave no statement at all. That gives an empty result and not an
    // exception, unlike the UNION in the next test.
    EXPECT_FALSE(ParseDesignText(u"-- nothing\r\ngo\r\n"_s, kRefusal));
}

TEST(DesignParse, RefusedStatementCarriesTheMessage)
{
    // Caught by hand, because the message of the exception is checked as well as its type.
    try {
        (void)ParseDesignText(u"select a from t union select b from u"_s, kRefusal);
        FAIL() << "a UNION was read";
    } catch (const ESQLParseError& e) {
        EXPECT_EQ(e.message(), kRefusal);
    }
}

namespace {

// Reads a statement and places it on the given boxes in one step. Text without a statement gives
// an empty design, which the size checks in the tests then report; a refused statement still
// throws.
TqvDesignRead readBack(const QString& text, const QList<TqvDesignBox>& boxes)
{
    const std::optional<TqvParsedDesign> d = ParseDesignText(text, kRefusal);
    return d ? DesignFromParse(*d, boxes) : TqvDesignRead();
}

} // namespace

TEST(DesignParse, JoinsFromConditionsBetweenBoxColumns)
{
    // Each box is an alias with its column list, and joins refer to boxes by position. The first
    // box spells its column ID while the statements write id.
    const QList<TqvDesignBox> boxes = {{u"a"_s, {u"*"_s, u"ID"_s, u"x"_s}}, {u"b"_s, {u"*"_s, u"id"_s}}};
    struct Case {
        const char* why;
        QString text;
        TqvSQLBuildConnectType type;
        TqvSQLBuildJoinType join;
    };
    const Case cases[] = {
        {"plain equality", u"select * from t1 a, t2 b where a.id = b.id"_s, ctEQ, jtInner},
        {"bracketed columns", u"select * from t1 a, t2 b where a.[id] = b.[id]"_s, ctEQ, jtInner},
        {"<> reads as !=", u"select * from t1 a, t2 b where a.id <> b.id"_s, ctNE, jtInner},
        {">= kept", u"select * from t1 a, t2 b where a.id >= b.id"_s, ctGE, jtInner},
        {"(+) after the right side: left outer", u"select * from t1 a, t2 b where a.id = b.id (+)"_s, ctEQ, jtLeftOuter},
        {"(+) before the operator: right outer", u"select * from t1 a, t2 b where a.id (+) = b.id"_s, ctEQ, jtRightOuter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const TqvDesignRead r = readBack(c.text, boxes);
        // A comparison between columns of two boxes turns into a join and leaves no condition row
        // behind.
        ASSERT_EQ(r.joins.size(), 1);
        const TqvDesignJoinRead& j = r.joins[0];
        EXPECT_EQ(j.from, 0);
        EXPECT_EQ(j.to, 1);
        EXPECT_EQ(j.fromColumn, u"ID"_s);   // as the box lists it
        EXPECT_EQ(j.toColumn, u"id"_s);
        EXPECT_EQ(j.type, c.type);
        EXPECT_EQ(j.join, c.join);
        ASSERT_EQ(r.rows.size(), 1);   // the "*" item only
    }
}

TEST(DesignParse, ADotInsideABracketedAliasBelongsToIt)
{
    const QList<TqvDesignBox> boxes = {{u"a.b"_s, {u"*"_s, u"id"_s}}, {u"c"_s, {u"*"_s, u"id"_s}}};
    // Cutting at the first dot would look for a box named a and find none, so the join would be
    // lost.
    const TqvDesignRead r = readBack(u"select * from t1 [a.b], t2 c where [a.b].id = c.id"_s, boxes);
    ASSERT_EQ(r.joins.size(), 1);
    EXPECT_EQ(r.joins[0].from, 0);
    EXPECT_EQ(r.joins[0].to, 1);
    EXPECT_EQ(r.joins[0].fromColumn, u"id"_s);
}

TEST(DesignParse, RowsFromItemsConditionsGroupsAndOrder)
{
    // With a single box there is nothing to join, so conditions stay in rows.
    const QList<TqvDesignBox> boxes = {{u"a"_s, {u"*"_s, u"x"_s, u"y"_s, u"qty"_s, u"k"_s}}};
    struct Case {
        const char* why;
        QString text;
        QList<TqvDesignRow> rows;
    };
    // In the SUM case, "order by total" finds the first row by its alias and marks it descending
    // at position 1, and the condition on a.k lands on the row that already selects it. HAVING
    // over count(*) belongs to no column, so it gets a row with an empty column cell. Its text
    // returns as "count (*) > 2", because the reader sets the blanks itself.
    const Case cases[] = {
        {"BETWEEN keeps its AND; two condition rows",
         u"select * from t a where x between 1 and 5 and y = 2"_s,
         {row({u"*"_s, {}, u"1"_s}), row({u"x"_s, {}, {}, {}, {}, {}, u"between 1 and 5"_s}),
          row({u"y"_s, {}, {}, {}, {}, {}, u"= 2"_s})}},
        {"aggregate by the pick-list order, condition on the item's row",
         u"select sum(a.qty) total, a.k from t a where a.k = 1 group by a.k having count(*) > 2 order by total desc"_s,
         {row({u"a.qty"_s, u"total"_s, u"1"_s, u"降順"_s, u"1"_s, u"SUM"_s}),
          row({u"a.k"_s, {}, u"1"_s, {}, {}, u"GROUP BY"_s, u"= 1"_s}),
          row({{}, {}, {}, {}, {}, u"HAVING"_s, u"count (*) > 2"_s})}},
        {"a grouped column not selected gets a row; HAVING on it",
         u"select count(*) from t a group by a.k having a.k > 1"_s,
         {row({u"*"_s, {}, u"1"_s, {}, {}, u"COUNT"_s}), row({u"a.k"_s, {}, {}, {}, {}, u"GROUP BY"_s, u"> 1"_s})}},
        {"OR stays in one cell; an order item not selected gets a row",
         u"select a.x from t a where a.x = 1 or a.y = 2 order by a.y"_s,
         {row({u"a.x"_s, {}, u"1"_s, {}, {}, {}, u"= 1 or a.y = 2"_s}), row({u"a.y"_s, {}, {}, u"昇順"_s, u"1"_s})}},
        {"UPDATE assignments", u"update t set x = 1, y = x + 2 where k = 3"_s,
         {row({u"x"_s, u"1"_s}), row({u"y"_s, u"x + 2"_s}), row({u"k"_s, {}, {}, {}, {}, {}, u"= 3"_s})}},
        {"INSERT values", u"insert into t (x, y) values (1, 'a b')"_s, {row({u"x"_s, u"1"_s}), row({u"y"_s, u"'a b'"_s})}},
        {"Japanese names", u"select 受.[数量] 量 from 受注 受 where 受.[数量] > 0"_s,
         {row({u"受.[数量]"_s, u"量"_s, u"1"_s, {}, {}, {}, u"> 0"_s})}},
    };
    for (const Case& c : cases) {
        // The case text names the failing case; the message below adds the row number and its
        // cells joined by a bar.
        SCOPED_TRACE(c.why);
        const TqvDesignRead r = readBack(c.text, boxes);
        EXPECT_TRUE(r.joins.isEmpty());
        // Has to stop on a wrong count, as the loop reads r.rows by the expected index.
        ASSERT_EQ(r.rows.size(), c.rows.size());
        for (int i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(r.rows[i], c.rows[i]) << "row " << i << ": " << r.rows[i].join(u'|').toStdString();
    }
}

// A design written, formatted away and read back gives the same boxes, joins and rows.
TEST_F(DesignBuild, RoundTrip)
{
    // With the option off, 受注 is written bare and read back bare, while x]y needs its brackets.
    Option.UseLowerName = false;
    TqvDesign d;
    d.tables = {table(u"受注"_s, u"a"_s), table(u"x]y"_s, u"b"_s)};
    d.joins = {{0, 1, u"客_id"_s, u"id"_s, ctGT}};
    // The sort cells already hold the form DesignStatement writes back, a direction and position
    // 1. The final comparison with rows therefore tests the reading and not the filling in.
    QList<TqvDesignRow> rows = {
        row({u"a.[数量]"_s, u"q"_s, u"1"_s, u"降順"_s, u"1"_s}),
        row({u"b.[name]"_s, {}, u"1"_s, {}, {}, {}, u"like 'A%'"_s}),
    };
    const QString text = DesignStatement(d, rows);
    // The boxes list the bare column names, while the rows write them in brackets; the reader has
    // to bring the two together to find the join.
    const QList<TqvDesignBox> boxes = {{u"a"_s, {u"*"_s, u"客_id"_s, u"数量"_s}}, {u"b"_s, {u"*"_s, u"id"_s, u"name"_s}}};
    const std::optional<TqvParsedDesign> parsed = ParseDesignText(text, kRefusal);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->tables.size(), 2);
    EXPECT_EQ(parsed->tables[0].FObjectName, u"受注"_s);
    // The name returns as the statement spelled it, in brackets and with the ] doubled, not as the
    // x]y the design started from.
    EXPECT_EQ(parsed->tables[1].FObjectName, u"[x]]y]"_s);
    const TqvDesignRead r = DesignFromParse(*parsed, boxes);
    ASSERT_EQ(r.joins.size(), 1);
    EXPECT_EQ(r.joins[0].fromColumn, u"客_id"_s);
    // The join was a "greater than", so this also shows that the operator survives and is not read
    // as equality.
    EXPECT_EQ(r.joins[0].type, ctGT);
    EXPECT_EQ(r.rows, rows);
}

} // namespace qvsqlbld_build_test

// The index adviser's readings of names, plan rows, costs and statement texts.
#include "agent/findexadviser_model.h"

#include "support/qvtest.h"

namespace findexadviser_model_test {

using namespace Qt::StringLiterals;

TEST(IndexAdviserNames, EraseStrAndExtractDQuote)
{
    struct Case {
        const char* why;
        QString in;
        QString out;
    };
    // In "a""b" the outer quotes go and the doubled inner one becomes single; reading ends at the
    // first quote that is not doubled, which drops the y of "x"y. One semicolon at the end goes,
    // so T;; keeps the other.
    const Case cases[] = {
        {"brackets go", u"[dbo]"_s, u"dbo"_s},
        {"inner doubled quote", u"\"a\"\"b\""_s, u"a\"b"_s},
        {"trailing semicolon", u"T;"_s, u"T"_s},
        {"text after the closing quote dropped", u"\"x\"y"_s, u"x"_s},
        {"only one semicolon", u"T;;"_s, u"T;"_s},
        {"unclosed quote keeps the rest", u"\"abc"_s, u"abc"_s},
        {"brackets inside a quoted name go too", u"\"[a]\""_s, u"a"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(EraseStr(c.in), c.out);
    }
    // Without a quote as the first character the text comes back unchanged, quotes further in
    // included.
    EXPECT_EQ(ExtractDQuote(u"plain\"x\""_s), u"plain\"x\""_s);
    EXPECT_EQ(CountDots(u"a.b.c"_s), 2);
}

TEST(IndexAdviserPlan, ArgumentParts)
{
    struct Case {
        const char* why;
        QString argument;
        QStringList parts;
    };
    // The parts are the bracketed names up to the end of the OBJECT clause; an alias after AS and
    // the names in SEEK or WHERE are not counted. Without the parenthesis, reading ends after the
    // first part.
    const Case cases[] = {
        {"four parts", u"OBJECT:([db].[dbo].[T].[IX_T_A])"_s, {u"db"_s, u"dbo"_s, u"T"_s, u"IX_T_A"_s}},
        {"alias and seek after it", u"OBJECT:([db].[dbo].[T].[IX] AS [a]), SEEK:([a].[x]=(1)) ORDERED FORWARD"_s,
         {u"db"_s, u"dbo"_s, u"T"_s, u"IX"_s}},
        {"no parenthesis: the first part only", u"OBJECT:[db].[dbo].[T].[IX]"_s, {u"db"_s}},
        {"three parts, then another clause", u"OBJECT:([dbo].[T].[IX]), WHERE:([x]>(1))"_s,
         {u"dbo"_s, u"T"_s, u"IX"_s}},
        {"no bracket", u"OBJECT:(T)"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(planArgumentParts(c.argument), c.parts);
    }
    // Of the four parts the record keeps the first, second and fourth; the table name in third
    // place is left out.
    EXPECT_EQ(planIndexOf(u"Index Seek"_s, u"OBJECT:([db].[dbo].[T].[IX_T_A])"_s),
              (PlanIndex{u"db"_s, u"dbo"_s, u"IX_T_A"_s}));
    EXPECT_EQ(planIndexOf(u"Clustered Index Scan"_s, u"OBJECT:([db].[dbo].[T].[PK])"_s)->index, u"PK"_s);
    EXPECT_FALSE(planIndexOf(u"Table Scan"_s, u"OBJECT:([db].[dbo].[T])"_s)) << "no index operator";
    EXPECT_FALSE(planIndexOf(u"index seek"_s, u"OBJECT:([db].[dbo].[T].[IX])"_s)) << "case-sensitive";
    EXPECT_FALSE(planIndexOf(u"Index Seek"_s, u"OBJECT:([dbo].[T].[IX])"_s)) << "three parts: no record";
}

TEST(IndexAdviserPlan, CostText)
{
    struct Case {
        double cost;
        QString text;
    };
    // At most six decimals, with trailing zeros and a bare point cut: 1234.56789012 becomes
    // 1234.567890 and then 1234.56789. A half in the seventh place goes to the even digit, so 2.5
    // millionths give 2 and 3.5 give 4.
    const Case cases[] = {
        {0.0032831234, u"0.003283"_s}, {12, u"12"_s},          {2.5e-6, u"0.000002"_s},
        {3.5e-6, u"0.000004"_s},       {0.1, u"0.1"_s},        {0, u"0"_s},
        {1234.56789012, u"1234.56789"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planCostText(c.cost), c.text) << c.cost;
}

TEST(IndexAdviserPlan, StatementText)
{
    const QStringList lines{u"select * from T"_s, u"where a = 1 -- note"_s, u"go"_s, u"select 2"_s};
    // A line comment is cut from its dashes on, so the blank before it stays at the end. The go
    // line ends the statement, and select 2 is no part of it.
    EXPECT_EQ(planStatementText(lines, QString(), false), u"select * from T\r\nwhere a = 1 "_s);
    // A go line is recognised with blanks before it and in capitals.
    EXPECT_TRUE(planStatementText({u"  GO"_s, u"select 1"_s}, QString(), false).isEmpty()) << "starts with go";
    EXPECT_EQ(planStatementText(lines, u"select 2"_s, true), u"select 2"_s) << "the selection";
    EXPECT_EQ(planStatementText(lines, u"select 2"_s, false), u"select * from T\r\nwhere a = 1 "_s)
        << "UsePartial off: the whole text";
    EXPECT_EQ(planStatementText({u"select 1; select 2"_s}, QString(), false), u"select 1"_s);
}

TEST(IndexAdviserAnalysis, FromNamesResolveToTheirParts)
{
    struct Case {
        const char* why;
        QString name;
        QString database, schema, table, node;
    };
    // The node text shows the parts the name spelled out, so T stays T and dbo.T gets no database.
    // With four parts nothing is split, and the node text puts Sales and guest before the whole
    // name.
    const Case cases[] = {
        {"bare name: chosen database, default schema", u"T"_s, u"Sales"_s, u"guest"_s, u"T"_s, u"T"_s},
        {"schema.table plain", u"dbo.T"_s, u"Sales"_s, u"dbo"_s, u"T"_s, u"dbo.T"_s},
        {"in brackets", u"[dbo].[T]"_s, u"Sales"_s, u"dbo"_s, u"T"_s, u"dbo.T"_s},
        {"in double quotes", u"\"dbo\".\"T\""_s, u"Sales"_s, u"dbo"_s, u"T"_s, u"dbo.T"_s},
        {"three parts", u"Arch.[s 1].T;"_s, u"Arch"_s, u"s 1"_s, u"T"_s, u"Arch.s 1.T"_s},
        {"four parts: the whole name is the table", u"srv.db.dbo.T"_s, u"Sales"_s, u"guest"_s, u"srv.db.dbo.T"_s,
         u"Sales.guest.srv.db.dbo.T"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int asked = 0;
        const AdviserTable t = adviserTableOf(c.name, u"[x]"_s, u"Sales"_s, [&asked] {
            ++asked;
            return u"guest"_s;
        });
        EXPECT_EQ(t.database, c.database);
        EXPECT_EQ(t.schema, c.schema);
        EXPECT_EQ(t.table, c.table);
        EXPECT_EQ(t.nodeText(), c.node);
        EXPECT_EQ(t.alias, u"x"_s);
        EXPECT_EQ(asked, c.schema == u"guest"_s ? 1 : 0) << "the default schema only when the name lacks one";
    }
}

TEST(IndexAdviserAnalysis, ConditionTokensByDotsAndOrGroups)
{
    // Starts at -1, so the 2 checked below must have been written by the call.
    int groups = -1;
    const QList<WhereItem> items = adviserWhereItems(
        {u"T.a"_s, u"="_s, u"1"_s, u"or"_s, u"db.[dbo].[T].[b]"_s, u"OR"_s, u"dbo.T.c"_s, u"x.y.z.w.v"_s}, groups);
    // Each item holds the table qualifier, the OR group, the text and a flag. An OR token already
    // belongs to the group it opens: the first one is in group 1. A name of five parts is not
    // split and gets no table.
    const QList<WhereItem> want{
        {u"T"_s, 0, u"a"_s, false},       {QString(), 0, u"="_s, false}, {QString(), 0, u"1"_s, false},
        {QString(), 1, u"or"_s, false},   {u"T"_s, 1, u"b"_s, false},    {QString(), 2, u"OR"_s, false},
        {u"T"_s, 2, u"c"_s, false},       {QString(), 2, u"x.y.z.w.v"_s, false},
    };
    EXPECT_EQ(items, want);
    // This is the number of the last group, not how many there are: two ORs give groups 0, 1 and
    // 2.
    EXPECT_EQ(groups, 2);
}

TEST(IndexAdviserAnalysis, StatementsParseIntoFromListAndConditions)
{
    // The note ends at the line break, so the second join on the next line stays part of the
    // statement.
    const AdviserStatement join = parseAdviserStatement(
        u"select * from dbo.T x join U on x.id = U.tid -- note\r\njoin V on U.a = V.a where x.b = 1; select 2"_s);
    EXPECT_EQ(join.type, sqltSelect);
    // The FROM list stops after the first join; what follows, starting with its ON terms, goes to
    // the conditions.
    EXPECT_EQ(join.from, (QList<FromEntry>{{u"dbo.T"_s, u"x"_s}, {u"U"_s, QString()}}));
    EXPECT_EQ(join.conditions.value(0), u"x.id"_s);
    EXPECT_TRUE(join.conditions.contains(u"V"_s)) << "the second join among the conditions";
    EXPECT_FALSE(join.conditions.contains(u"2"_s)) << "cut at the first ;";

    // Table names holding statement words read as names.
    const AdviserStatement update = parseAdviserStatement(u"update UpdateLog set a = 1 where SelectedBy = 2"_s);
    EXPECT_EQ(update.type, sqltUpdate);
    EXPECT_EQ(update.from, (QList<FromEntry>{{u"UpdateLog"_s, QString()}}));

    EXPECT_EQ(parseAdviserStatement(u"insert into T values (1)"_s).type, sqltInsert);
    EXPECT_EQ(parseAdviserStatement(u"-- nothing but a note"_s).type, sqltNone);
    // A select without FROM throws instead of giving an empty list, so a caller has to be ready to
    // catch. The cast to void drops the unused result.
    EXPECT_THROW((void)parseAdviserStatement(u"SELECT a WHERE b = 1"_s), ESQLParseError);
}

} // namespace findexadviser_model_test

/*
 * Checks the SQL parser, its list type, the comment stripper and three yes-or-no questions about a
 * statement, mostly through tables of texts and expected results. ParseSQL fills lists that the
 * caller passes in and reads strictly or leniently, which the tests choose by passing an error
 * message or an empty one. A failed parse throws, but what was read before stays in the lists, so
 * the tables state partial results too. Where both are used on one text, StripSQLComments runs
 * first and the parser reads the joined lines.
 */
#include "core/qvsub_parser.h"
#include "support/qvtest.h"

namespace qvsub_parser_test {

using namespace Qt::StringLiterals;

namespace {

// A parse list as "name|alias" texts, so a whole list compares in one line.
QStringList pairs(const TqvParseList& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.ObjectName(i) + u'|' + list.Alias(i);
    return out;
}

// Holds the outputs of one call. kind stays sqltNone when the call throws, because the assignment
// is then not reached.
struct Parsed {
    TqvSQLType kind = sqltNone;
    bool failed = false;
    QStringList items, tables, orderBy, where, groupBy, having;
    QString viewName;
};

// Passed as the error message, this makes a parse strict; parse() also checks that the exception
// carries it.
const QString kStrict = u"InternalError"_s;

// Runs ParseSQL and turns a parse error into a flag, so that a failing case can still compare its
// lists. They are converted after the catch, on both paths. An exception of another type passes
// through and fails the test.
Parsed parse(const QString& sql, const QString& errorMessage)
{
    Parsed p;
    TqvParseList items, tables, orderBy;
    try {
        p.kind = ParseSQL(sql, items, tables, orderBy, p.where, p.groupBy, p.having, errorMessage, p.viewName);
    } catch (const ESQLParseError& e) {
        p.failed = true;
        EXPECT_EQ(e.message(), errorMessage);
    }
    p.items = pairs(items);
    p.tables = pairs(tables);
    p.orderBy = pairs(orderBy);
    return p;
}

// The mode a case is parsed in; most statements read the same in both.
enum Mode { Strict, Lenient, BothModes };

// The members with defaults come last, so a row can stop after where. In a row that fails, kind is
// not compared, since sqltNone is expected then, but the lists are compared as far as they were
// filled.
struct ParseCase {
    const char* why;
    QString sql;
    Mode mode;
    TqvSQLType kind;
    bool fails;
    QStringList items, tables, where;
    QStringList orderBy = {};
    QStringList groupBy = {};
    QStringList having = {};
    QString viewName = {};
};

// An entry reads name|alias, and the second half carries what belongs to the name: the alias of a
// column or table, the direction of a sort item as in n|DESC, or the value in an insert or update
// as in a|1. Conditions of joins and of WHERE go into one list in the order of the text, so the
// worked example has six where entries, three from ON and three from WHERE. An insert with too
// many values fails before any value is assigned, which leaves a| and b|.
const ParseCase kCases[] = {
    {"worked example",
     u"SELECT a.id, b.name n FROM orders a INNER JOIN buyers b ON a.bid = b.id WHERE a.state = 'open' ORDER BY n DESC"_s,
     BothModes, sqltSelect, false, {u"a.id|"_s, u"b.name|n"_s}, {u"orders|a"_s, u"buyers|b"_s},
     {u"a.bid"_s, u"="_s, u"b.id"_s, u"a.state"_s, u"="_s, u"'open'"_s}, {u"n|DESC"_s}},
    {"star from one table", u"select * from t"_s, BothModes, sqltSelect, false, {u"*|"_s}, {u"t|"_s}, {}},
    {"expression with alias, group and having",
     u"SELECT a + b total, count(*) FROM t GROUP BY a, b HAVING count(*) > 1"_s, BothModes, sqltSelect, false,
     {u"a + b|total"_s, u"count(*)|"_s}, {u"t|"_s}, {}, {}, {u"a"_s, u"b"_s}, {u"count"_s, u"(*)"_s, u">"_s, u"1"_s}},
    {"left outer join", u"SELECT x FROM t1 a LEFT OUTER JOIN t2 b ON a.k=b.k"_s, BothModes, sqltSelect, false,
     {u"x|"_s}, {u"t1|a"_s, u"t2|b"_s}, {u"a.k"_s, u"="_s, u"b.k"_s}},
    {"insert with columns", u"INSERT INTO t (a, b) VALUES (1, 'x')"_s, BothModes, sqltInsert, false,
     {u"a|1"_s, u"b|'x'"_s}, {u"t|"_s}, {}},
    {"insert with too many values", u"INSERT INTO t (a, b) VALUES (1, 'x', 3)"_s, BothModes, sqltInsert, true,
     {u"a|"_s, u"b|"_s}, {u"t|"_s}, {}},
    {"insert without columns", u"INSERT t VALUES (1, 2)"_s, BothModes, sqltInsert, false, {u"|1"_s, u"|2"_s},
     {u"t|"_s}, {}},
    {"insert with column list touching the name", u"INSERT INTO t(a) VALUES(5)"_s, BothModes, sqltInsert, false,
     {u"a|5"_s}, {u"t|"_s}, {}},
    {"update", u"UPDATE t SET a = 1, b = c + 2 WHERE k = 3"_s, BothModes, sqltUpdate, false,
     {u"a|1"_s, u"b|c + 2"_s}, {u"t|"_s}, {u"k"_s, u"="_s, u"3"_s}},
    {"delete", u"DELETE FROM t WHERE x = 1"_s, BothModes, sqltDelete, false, {}, {u"t|"_s}, {u"x"_s, u"="_s, u"1"_s}},
    {"create view", u"CREATE VIEW v AS SELECT a FROM t"_s, BothModes, sqltCreateView, false, {u"a|"_s},
     {u"t|"_s}, {}, {}, {}, {}, u"v"_s},
    {"union strict", u"SELECT a FROM t UNION SELECT b FROM u"_s, Strict, sqltSelect, true, {u"a|"_s}, {}, {}},
    {"union lenient", u"SELECT a FROM t UNION SELECT b FROM u"_s, Lenient, sqltSelect, true, {u"a|"_s}, {}, {}},
    {"two statements lenient", u"SELECT a FROM t x\nSELECT b FROM u y"_s, Lenient, sqltSelect, false,
     {u"a|"_s, u"b|"_s}, {u"t|x"_s, u"u|y"_s}, {}},
    {"two statements strict", u"SELECT a FROM t x\nSELECT b FROM u y"_s, Strict, sqltSelect, false,
     {u"a|"_s}, {u"u|y"_s}, {}},
    {"insert after a select, lenient", u"SELECT a FROM t\nINSERT INTO u (x) VALUES (1)"_s, Lenient, sqltSelect,
     false, {u"a|"_s, u"x|1"_s}, {u"t|"_s, u"u|"_s}, {}},
    {"semicolon stays in the alias", u"SELECT a FROM t x;"_s, BothModes, sqltSelect, false, {u"a|"_s},
     {u"t|x;"_s}, {}},
    {"comma in parentheses of a condition, lenient", u"SELECT a FROM t WHERE k IN (1, 2)"_s, Lenient, sqltSelect,
     true, {u"a|"_s}, {u"t|"_s}, {u"k"_s, u"IN"_s}},
    {"open parenthesis strict", u"SELECT x FROM t WHERE (a = 1"_s, Strict, sqltSelect, true, {u"x|"_s}, {u"t|"_s}, {}},
    {"open parenthesis lenient", u"SELECT x FROM t WHERE (a = 1"_s, Lenient, sqltSelect, false, {u"x|"_s},
     {u"t|"_s}, {u"(a"_s, u"="_s, u"1"_s}},
    {"closing parenthesis without opening", u"SELECT a) FROM t"_s, BothModes, sqltSelect, true, {}, {}, {}},
    {"literal left open", u"SELECT 'a FROM t"_s, BothModes, sqltSelect, true, {u"'a FROM t|"_s}, {}, {}},
    {"where right after the select list", u"SELECT a WHERE b = 1"_s, BothModes, sqltSelect, true, {}, {}, {}},
    {"having after order by", u"SELECT a FROM t ORDER BY a HAVING a > 1"_s, BothModes, sqltSelect, true,
     {u"a|"_s}, {u"t|"_s}, {}},
    {"for browse", u"SELECT a FROM t FOR BROWSE"_s, BothModes, sqltSelect, true, {u"a|"_s}, {}, {}},
    {"exec reads as update", u"EXEC sp_updatestats"_s, BothModes, sqltUpdate, false, {}, {u"stats|"_s}, {}},
    {"no statement word", u"DROP TABLE t"_s, BothModes, sqltNone, false, {}, {}, {}},
    {"sub-query stays whole in strict mode", u"SELECT a FROM (SELECT b FROM u) q"_s, Strict, sqltSelect, false,
     {u"a|"_s}, {u"(SELECT b FROM u)|q"_s}, {}},
    // Names in brackets and double quotes keep their blanks, dots, commas and doubled "]]".
    {"bracketed schema with a blank", u"select * from [my schema].t1"_s, BothModes, sqltSelect, false, {u"*|"_s},
     {u"[my schema].t1|"_s}, {}},
    {"bracketed names with blanks, an alias and a condition",
     u"SELECT x.[a b] FROM [my schema].[t 1] x WHERE x.[a b] = 1"_s, BothModes, sqltSelect, false, {u"x.[a b]|"_s},
     {u"[my schema].[t 1]|x"_s}, {u"x.[a b]"_s, u"="_s, u"1"_s}},
    {"doubled bracket and a dot inside", u"select * from [a]] b].[c.d] z"_s, BothModes, sqltSelect, false, {u"*|"_s},
     {u"[a]] b].[c.d]|z"_s}, {}},
    {"double-quoted name with a blank and no alias", u"select * from \"my t\""_s, BothModes, sqltSelect, false,
     {u"*|"_s}, {u"\"my t\"|"_s}, {}},
    {"comma and blank in a bracketed column", u"SELECT [a,b], [first name] fn FROM t"_s, BothModes, sqltSelect, false,
     {u"[a,b]|"_s, u"[first name]|fn"_s}, {u"t|"_s}, {}},
    {"operator inside a bracketed name", u"SELECT a FROM t WHERE [a<b] = 1"_s, BothModes, sqltSelect, false,
     {u"a|"_s}, {u"t|"_s}, {u"[a<b]"_s, u"="_s, u"1"_s}},
    {"bracketed view name with a blank", u"CREATE VIEW [my view] AS SELECT a FROM t"_s, BothModes, sqltCreateView,
     false, {u"a|"_s}, {u"t|"_s}, {}, {}, {}, {}, u"[my view]"_s},
    {"a bracket left open ends with the text", u"SELECT a FROM [my t"_s, Lenient, sqltSelect, false, {u"a|"_s},
     {u"[my t|"_s}, {}},
};

} // namespace

TEST(ParseSQL, CasesInBothModes)
{
    for (const ParseCase& c : kCases) {
        SCOPED_TRACE(c.why);
        for (const Mode mode : {Strict, Lenient}) {
            // A row for one mode is skipped in the other, where the result can differ: two
            // statements in one text list the tables t and u when lenient, but only u when strict.
            if (c.mode != BothModes && c.mode != mode)
                continue;
            SCOPED_TRACE(mode == Strict ? "strict" : "lenient");
            const Parsed p = parse(c.sql, mode == Strict ? kStrict : QString());
            EXPECT_EQ(p.failed, c.fails);
            // After a throw there is no kind, whatever statement the row names.
            EXPECT_EQ(p.kind, c.fails ? sqltNone : c.kind);
            EXPECT_EQ(p.items, c.items);
            EXPECT_EQ(p.tables, c.tables);
            EXPECT_EQ(p.where, c.where);
            EXPECT_EQ(p.orderBy, c.orderBy);
            EXPECT_EQ(p.groupBy, c.groupBy);
            EXPECT_EQ(p.having, c.having);
            EXPECT_EQ(p.viewName, c.viewName);
        }
    }
}

TEST(ParseSQL, AppendsToListsAndEmptiesTheViewName)
{
    TqvParseList items, tables, orderBy;
    QStringList where, groupBy, having;
    QString viewName = u"old"_s;
    // An entry that is already in a list has to stay: ParseSQL appends, so a caller that reuses
    // its lists must clear them first. The view name is emptied instead, even by a statement that
    // has none.
    tables.Add(u"kept"_s, QString());
    EXPECT_EQ(ParseSQL(u"delete t"_s, items, tables, orderBy, where, groupBy, having, kStrict, viewName), sqltDelete);
    EXPECT_EQ(pairs(tables), (QStringList{u"kept|"_s, u"t|"_s}));
    EXPECT_TRUE(viewName.isEmpty());
}

TEST(ParseSQL, LenientParseOfAHugeScriptListsEveryTable)
{
    // One statement after another is read in a loop: a deep script must not exhaust the stack.
    constexpr int kStatements = 200000;
    QString script;
    // The longest line, the one for 199999, has 38 characters with its line feed, so 40 for each
    // statement is enough and the text grows without being moved.
    script.reserve(kStatements * 40);
    // One arg() call fills all three marks, so statement 7 reads SELECT c7 FROM tab7 t7.
    for (int i = 0; i < kStatements; ++i)
        script += u"SELECT c%1 FROM tab%1 t%1\n"_s.arg(i);
    TqvParseList items, tables, orderBy;
    QStringList where, groupBy, having;
    QString viewName;
    // The empty message selects the lenient mode, which goes on to the next statement and collects
    // the tables of all of them in the same list.
    EXPECT_EQ(ParseSQL(script, items, tables, orderBy, where, groupBy, having, QString(), viewName), sqltSelect);
    // Stop here if the count is wrong, because the index checks below would throw on a shorter
    // list.
    ASSERT_EQ(tables.Count(), kStatements);
    EXPECT_EQ(tables.ObjectName(0), u"tab0"_s);
    EXPECT_EQ(tables.Alias(kStatements - 1), u"t%1"_s.arg(kStatements - 1));
    EXPECT_EQ(items.Count(), kStatements);
}

TEST(TqvParseList, GrowsInStepsAndChecksIndexes)
{
    TqvParseList list;
    EXPECT_EQ(list.Capacity(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < 100; ++i) {
        list.Add(u"t%1"_s.arg(i), QString());
        // Note a capacity only when it has changed, so the vector holds the steps and not a
        // hundred values.
        if (capacities.empty() || capacities.back() != list.Capacity())
            capacities.push_back(list.Capacity());
    }
    // The steps are 4 up to a capacity of 12, then 16 up to 76, then a quarter of the capacity
    // rounded down: 76 + 19 = 95 and 95 + 23 = 118, which is enough for the 100 entries.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
    list.Insert(0, u"first"_s, u"f"_s);
    // IndexOf compares the alias along with the name and minds case: "F" does not find the entry
    // stored with "f".
    EXPECT_EQ(list.IndexOf(u"first"_s, u"f"_s), 0);
    EXPECT_EQ(list.IndexOf(u"first"_s, u"F"_s), -1);
    list.Delete(0);
    EXPECT_EQ(list.ObjectName(0), u"t0"_s);
    // After the insert and the delete there are 100 entries again, so the valid indexes are 0 to
    // 99 and 100 is the first one refused.
    EXPECT_THROW((void)list.ObjectName(100), std::out_of_range);
    EXPECT_THROW(list.Delete(-1), std::out_of_range);
    EXPECT_THROW(list.SetAlias(100, u"x"_s), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear drops the storage as well as the entries.
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(StripSQLComments, RemovesRemarksAndComments)
{
    struct Case { const char* why; QStringList in; bool cut; QStringList out; };
    const Case cases[] = {
        {"remark and blank lines at the ends",
         {u"REM header"_s, u""_s, u"  select a -- note"_s, u"from t"_s, u"   "_s, u"remark tail"_s}, true,
         {u"select a "_s, u"from t"_s}},
        {"remark in the middle stays", {u"select 1"_s, u"REM x"_s, u"from t"_s}, true,
         {u"select 1"_s, u"REM x"_s, u"from t"_s}},
        {"REMOVE is not a remark", {u"REMOVE"_s}, true, {u"REMOVE"_s}},
        {"semicolon cuts the text", {u"SELECT 1; SELECT 2"_s, u"SELECT 3"_s}, true, {u"SELECT 1"_s}},
        {"semicolon kept for code assist", {u"SELECT 1; SELECT 2"_s}, false, {u"SELECT 1; SELECT 2"_s}},
        {"block comment over two lines", {u"select a /* one"_s, u"two */ from t"_s}, true,
         {u"select a "_s, u" from t"_s}},
        {"line wholly inside a comment", {u"a /*"_s, u"middle"_s, u"*/ b"_s}, true, {u"a "_s, u""_s, u" b"_s}},
        {"marks inside literals and names", {u"select '--;/*', \"a--b\" from t"_s}, true,
         {u"select '--;/*', \"a--b\" from t"_s}},
        {"literal over two lines", {u"select 'a"_s, u"-- b' from t"_s}, true, {u"select 'a"_s, u"-- b' from t"_s}},
        {"a removed comment leaves a blank", {u"a -/* x */- b/**/c"_s}, true, {u"a - - b c"_s}},
        {"comments nest", {u"a /* /* x */ b */ c /*/ d */ e"_s}, true, {u"a  c  e"_s}},
        {"marks inside brackets", {u"select [a--b], [c/*]]d], e -- f"_s}, true, {u"select [a--b], [c/*]]d], e "_s}},
        {"bracket over two lines", {u"select [a"_s, u"--b] from t"_s}, true, {u"select [a"_s, u"--b] from t"_s}},
        {"quote before a comment on a continued literal", {u"'x"_s, u"y' /* c */ 'z' -- end"_s}, true,
         {u"'x"_s, u"y'  'z' "_s}},
        {"only remarks", {u"rem"_s, u" "_s}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QStringList lines = c.in;
        StripSQLComments(lines, c.cut);
        EXPECT_EQ(lines, c.out);
    }
}

// The parser sees the statement the server sees: comment marks inside a bracketed name
// are part of the name, and a comment between two words keeps them apart.
TEST(StripSQLComments, ParserSeesTheServersStatement)
{
    // The text becomes select [a--b], c from t u, so t is the table and u its alias. Without the
    // blank left by the comment the parser would read a single table tu.
    QStringList lines{u"select [a--b], c from t/*x*/u -- tail"_s};
    StripSQLComments(lines, true);
    TqvParseList items, tables, orderBy;
    QStringList where, groupBy, having;
    QString viewName;
    EXPECT_EQ(ParseSQL(lines.join(u'\n'), items, tables, orderBy, where, groupBy, having, QString(), viewName),
              sqltSelect);
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.ObjectName(0), u"[a--b]"_s);
    ASSERT_EQ(tables.Count(), 1);
    EXPECT_EQ(tables.ObjectName(0), u"t"_s);
    EXPECT_EQ(tables.Alias(0), u"u"_s);
}

TEST(StripSQLComments, LongLineFullOfBlockCommentsStaysLinear)
{
    // This makes one line of 1,200,000 characters. No time is measured, but removing each comment
    // by moving the rest of the line would cost time that grows with the square of the length, and
    // the test would run very long.
    QString line;
    for (int i = 0; i < 200000; ++i)
        line += u"a/*c*/"_s;
    QStringList lines{line};
    StripSQLComments(lines, true);
    // Each comment directly follows a letter and so leaves a blank, the last one too, which
    // explains the blank at the end.
    EXPECT_EQ(lines, QStringList{QStringList(200000, u"a"_s).join(u' ') + u' '});
}

TEST(ParseSQL, AnyTextEitherParsesOrRaisesTheParseError)
{
    // Random texts over the characters the scanners treat specially: no other exception,
    // no read past the text.
    const QString alphabet = u"SELECT INSERT UPDATE DELETE CREATE VIEW FROM WHERE JOIN ON AS SET VALUES "
                             u"GROUP ORDER HAVING BY ( ) , ' \" = < > ! ; -- /* */ \t\r\n t x 1 [ ] 表"_s;
    // The split is at single blanks, so tab, carriage return and line feed stay together as one
    // word.
    const QStringList words = alphabet.split(u' ');
    // A fixed seed lets a failing round be repeated. The generator relies on unsigned overflow,
    // which wraps at 32 bits and is well defined.
    quint32 seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 3000; ++round) {
        QString sql;
        const int length = int(next() % 24);
        // About two words in three are followed by a blank; the others are joined to the next one,
        // so that neighbours can form new words and marks.
        for (int i = 0; i < length; ++i)
            sql += words[int(next() % words.size())] + (next() % 3 ? u" "_s : QString());
        for (const QString& message : {QString(), kStrict}) {
            TqvParseList items, tables, orderBy;
            QStringList where, groupBy, having;
            QString viewName;
            // Only the parse error is expected and swallowed. Another exception leaves the test
            // body, and the framework reports it as a failure.
            try {
                (void)ParseSQL(sql, items, tables, orderBy, where, groupBy, having, message, viewName);
            } catch (const ESQLParseError&) {
            }
        }
        // The same text goes through the stripper, with and without the cut at a semicolon as the
        // generator decides. There is no result to compare; the call only has to return.
        QStringList lines = sql.split(u'\n');
        StripSQLComments(lines, next() % 2);
    }
}

// A statement and whether it has the quality a test asks about.
struct StatementCase {
    const char* why;
    QString sql;
    // The expected answer, whose meaning depends on the function that the table is for.
    bool holds;
};

TEST(IsSingleReadingSelect, OnlyOneSelectThatReads)
{
    // A yes needs exactly one statement, a SELECT or a WITH that leads to one, that does nothing
    // but read. SELECT INTO creates a table, NEXT VALUE FOR moves a sequence on even in a
    // subquery, and a text handed to openquery runs elsewhere, so these get a no. Words count only
    // outside literals, quoted names and comments: [update;] is just a name. A second SELECT is a
    // second statement even without a semicolon, unless a UNION or parentheses tie it to the
    // first.
    const StatementCase cases[] = {
        {"a plain select", u"select id, v from dbo.t"_s, true},
        {"trailing semicolons and a comment", u"select 1 as x; ; -- done\r\n"_s, true},
        {"a subquery and a union", u"select a from t where a in (select b from u) union all select c from v"_s, true},
        {"a common table expression", u"with c (n) as (select 1), d as (select n from c) select * from d"_s, true},
        {"statement words in literals, names and comments", u"select 'insert; exec' as [update;], /* delete */ 1"_s, true},
        {"nested block comments", u"select 1 /* a /* b */ exec p */ as x"_s, true},
        {"an insert before the select", u"insert into dbo.t (v) values (N'x'); select id, v from dbo.t"_s, false},
        {"a select before a write", u"select 1 as x; delete from t"_s, false},
        {"two selects without a semicolon", u"select 1 as x select 2 as y"_s, false},
        {"two selects", u"select 1 as x; select * from dbo.t"_s, false},
        {"a procedure", u"exec dbo.usp_shop_summary"_s, false},
        {"a procedure named like a select", u"exec dbo.usp_select_orders"_s, false},
        {"select into", u"select * into #t from dbo.t"_s, false},
        {"a common table expression that deletes", u"with c as (select id from t) delete from c"_s, false},
        {"an update of a variable after it", u"select 1 as x set @n = 2"_s, false},
        {"a leading use line", u"use Sales\r\nselect 1"_s, false},
        {"an update", u"update t set n = n + 1"_s, false},
        {"unbalanced parentheses", u"select (1"_s, false},
        {"nothing", u" -- only a comment"_s, false},
        {"a sequence's next value", u"SELECT NEXT VALUE FOR s"_s, false},
        {"a sequence's next value in a subquery", u"select v, (select next value for dbo.s) as n from dbo.t"_s, false},
        {"a query handed to a linked server", u"select * from openquery(L, 'exec p')"_s, false},
        {"next value as names", u"select [next], value, [for] from dbo.t"_s, true},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(IsSingleReadingSelect(c.sql), c.holds);
    }
}

TEST(OnlyCommits, NothingButCommitStatementsCanOnlyHaveCommitted)
{
    // A yes needs at least one commit and no other kind of statement, so a text of comments gets a
    // no. The commit may stand in a block and under a guard such as @@trancount > 0 or
    // XACT_STATE() = 1; another condition, an ELSE, an open block or a BEGIN TRAN gives a no. A
    // text or procedure that is executed does too, as 'roll' + 'back' becomes a statement only
    // when it runs. In commit tran commit tran the second COMMIT is a statement, not a transaction
    // name.
    const StatementCase cases[] = {
        {"a commit", u"commit"_s, true},
        {"a conditional commit with its transaction word", u"if @@trancount > 0 COMMIT TRANSACTION;"_s, true},
        {"a rollback in a comment", u"commit -- not rollback\n/* rollback */"_s, true},
        {"named commits and a work commit", u"commit tran t1;\ncommit transaction @name\ncommit work"_s, true},
        {"two bare commits, the second no name of the first", u"commit tran commit tran"_s, true},
        {"a rollback", u"rollback"_s, false},
        {"a commit and a rollback", u"commit\nrollback tran"_s, false},
        {"a text run", u"commit; execute ('roll' + 'back')"_s, false},
        {"a procedure that may end it", u"commit; exec dbo.usp_close_day"_s, false},
        {"a rollback in a literal", u"commit; select 'rollback' as r"_s, false},
        {"a rollback in a quoted text", u"commit; select \"rollback\""_s, false},
        {"commit only in a literal", u"select 'commit' as c"_s, false},
        {"commit only in a comment", u"-- commit\nselect 1"_s, false},
        {"a write before the commit", u"update dbo.t set a = 1 where id = 3\ncommit"_s, false},
        {"a caught error before the commit",
         u"begin try update dbo.t set a = N'z' where id = 3 end try begin catch print error_message() end catch "
         u"if @@trancount > 0 commit"_s,
         false},
        {"a commit in parentheses' guard", u"IF (@@TRANCOUNT > 0) COMMIT"_s, true},
        {"a commit in a block", u"IF @@TRANCOUNT > 0 BEGIN COMMIT END"_s, true},
        {"a block of named commits", u"if @@trancount > 0 begin commit tran t1; commit work end;"_s, true},
        {"commits while levels are open", u"WHILE @@TRANCOUNT > 0 COMMIT"_s, true},
        {"commits while levels are open, in a block", u"while (@@trancount > 0) begin commit transaction end"_s, true},
        {"a commit of a committable transaction", u"IF XACT_STATE() = 1 COMMIT"_s, true},
        {"a commit of a committable transaction, parenthesised", u"if (xact_state() = 1) commit tran"_s, true},
        {"a guard with an else", u"if @@trancount > 0 commit else rollback"_s, false},
        {"a guard over a rollback", u"if xact_state() = -1 rollback"_s, false},
        {"a guard of another value", u"if xact_state() <> 0 commit"_s, false},
        {"a block with a write", u"if @@trancount > 0 begin update dbo.t set a = 1 commit end"_s, false},
        {"a block left open", u"if @@trancount > 0 begin commit"_s, false},
        {"a begin tran in a block", u"begin begin tran commit end"_s, false},
        {"a guard with nothing under it", u"if @@trancount > 0"_s, false},
        {"a commit with options", u"commit transaction with (delayed_durability = on)"_s, false},
        {"nothing at all", u"-- nothing\n;"_s, false},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(OnlyCommits(c.sql), c.holds);
    }
}

TEST(CanAppendOrderBy, OnlyWhereNothingAtTheTopLevelMustFollowIt)
{
    // Only the top level counts, so ORDER BY, TOP or FOR XML inside parentheses do no harm.
    // Clauses such as OPTION or FOR JSON must follow an ORDER BY, so one added at the end would
    // come too late; FOR SYSTEM_TIME belongs to the table and gives a yes. TOP gives a no because
    // a new order would change which rows are picked: top 3 ordered by id returns the three lowest
    // ids. After a union the added clause sorts the combined result.
    const StatementCase cases[] = {
        {"a plain select", u"select id, v from dbo.t"_s, true},
        {"trailing semicolons", u"select id from dbo.t;; "_s, true},
        {"order by in a literal", u"select * from dbo.t where note = 'order by id'"_s, true},
        {"order by in a line comment", u"select * from dbo.t -- order by id\r\n"_s, true},
        {"order by in a block comment", u"select * from dbo.t /* ORDER BY id */"_s, true},
        {"order by as a quoted name", u"select 1 as [order by], 2 as \"ORDER BY\""_s, true},
        {"order by in a subquery", u"select * from (select top 5 id from dbo.t order by id) x"_s, true},
        {"order by in over()", u"select id, row_number() over (order by v) as n from dbo.t"_s, true},
        {"order by in a common table expression", u"with c as (select top 3 id from dbo.t order by id) select * from c"_s, true},
        {"top in a subquery", u"select * from dbo.t where id in (select top 2 id from dbo.u order by id)"_s, true},
        {"for xml in a subquery", u"select stuff((select ',' + v from dbo.t for xml path('')), 1, 1, '') as s"_s, true},
        {"for system_time is a table clause", u"select * from dbo.t for system_time as of '2024-01-01'"_s, true},
        {"a union", u"select a from t union all select b from u"_s, true},
        {"except and intersect", u"select a from t except select b from u intersect select c from v"_s, true},
        {"a table hint", u"select * from dbo.t with (nolock) where id > 1"_s, true},
        {"top-level order by", u"select * from dbo.t order by id"_s, false},
        {"top-level order by in upper case after a union", u"select a from t union select b from u ORDER BY 1"_s, false},
        {"order by with offset", u"select * from dbo.t order by id offset 5 rows"_s, false},
        {"option", u"select * from dbo.t option (maxdop 1)"_s, false},
        {"for xml path", u"select id from dbo.t for xml path('r'), root('t')"_s, false},
        {"for json", u"select id from dbo.t for json auto"_s, false},
        {"for browse", u"select id from dbo.t for browse"_s, false},
        {"compute", u"select id from dbo.t compute count(id)"_s, false},
        {"next value for in the select list", u"select next value for dbo.seq as n"_s, false},
        {"its own top picks the rows", u"select top 3 v, id from dbo.p"_s, false},
        {"top with percent after distinct", u"SELECT DISTINCT TOP (10) PERCENT v FROM dbo.p"_s, false},
        {"a union's branch takes top", u"select a from t union all select top 1 b from u"_s, false},
        {"a second statement", u"select 1 as x; select 2 as y"_s, false},
        {"unbalanced parentheses", u"select (1"_s, false},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CanAppendOrderBy(c.sql), c.holds);
    }
}

} // namespace qvsub_parser_test

// The data page's SELECT, the condition grid's upkeep across loads, the free-condition
// history and the clustered-index read.
#include "objects/tables/ftable_dataselect_build.h"
#include "objects/tables/ftable_dataselect_load.h"
#include "platform/db/dbscripted.h"
#include "support/fixturejson.h"
#include "support/qvtest.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace ftable_dataselect_build_test {

using namespace Qt::StringLiterals;

namespace {

// Sales.dbo.Orders with a character, an integer and a text column, two of them shown.
DataSelectSpec orders()
{
    // The three columns sit at fixed positions that the cases rely on: a is where[0], b is
    // where[1] and t is where[2]. Adding or reordering a column here shifts the cells those cases
    // fill in.
    DataSelectSpec s;
    s.database = u"Sales"_s;
    s.schema = u"dbo"_s;
    s.name = u"Orders"_s;
    s.columns = {{u"a"_s, u"varchar"_s}, {u"b"_s, u"int"_s}, {u"t"_s, u"text"_s}};
    s.showFields = {u"a"_s, u"b"_s};
    s.limit = u"1000"_s;
    // Each column gets a condition row with all cells empty, so a case can set one cell without
    // adding a row first. Empty rows must leave no trace in the SQL, which the "nothing set" case
    // checks.
    for (const DataColumn& c : s.columns)
        s.where.append({c.name, {}});
    return s;
}

// Expected statements are compared character for character, so the spaces a case appends to this
// head count too. A grid condition ends in one space, or in two after an inequality's bracket.
const QString kHead = u"select top 1000 [a], [b] from [Sales].[dbo].[Orders]"_s;

// Column v of type sql_variant as the page reads it from SQL Server 2016 on: unicode text, a
// string whole (a varchar of 8,000 characters included), and a binary longer than that text
// holds cut with a mark.
const QString kVariantRead =
    u"case when SQL_VARIANT_PROPERTY([v], 'BaseType') in ('binary', 'varbinary') and datalength([v]) > 1999 "
    u"then convert(NVarChar(4000), convert(varbinary(1998), [v]), 1) + nchar(8230) "
    u"when SQL_VARIANT_PROPERTY([v], 'BaseType') in ('binary', 'varbinary') "
    u"then convert(NVarChar(4000), convert(varbinary(1999), [v]), 1) "
    u"when SQL_VARIANT_PROPERTY([v], 'BaseType') = 'float' then convert(NVarChar(4000), convert(float, [v]), 3) "
    u"when SQL_VARIANT_PROPERTY([v], 'BaseType') = 'real' then convert(NVarChar(4000), convert(real, [v]), 3) "
    u"when SQL_VARIANT_PROPERTY([v], 'BaseType') in ('money', 'smallmoney') "
    u"then convert(NVarChar(4000), convert(money, [v]), 2) "
    u"when SQL_VARIANT_PROPERTY([v], 'BaseType') in ('datetime', 'smalldatetime') "
    u"then convert(NVarChar(4000), convert(datetime, [v]), 121) "
    u"else cast([v] as NVarChar(max)) end"_s;
// The alias gives the computed column its own name back in the result. It is kept apart from
// kVariantRead because the read-back checks expect the bare expression without it.
const QString kVariantText = kVariantRead + u" as [v]"_s;

QDateTime at(int y, int m, int d, int h = 0, int min = 0, int sec = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, sec));
}

} // namespace

// Each case changes one aspect of the spec from orders() and states the whole statement it must
// give, so a change in spacing or in clause order fails here as well.
TEST(DataSelect, Statements)
{
    struct Case {
        const char* why;
        std::function<void(DataSelectSpec&)> set;
        QString sql;
    };
    // For the text column, equality and inequality are written as LIKE with % as the escape
    // character, which then has to escape itself too. So x%y becomes x%%y, and a_[b] becomes
    // a%_%[b], with the underscore and the opening bracket each escaped and the closing one left
    // alone.
    const Case cases[] = {
        {"nothing set: nothing after the table", [](DataSelectSpec&) {}, kHead},
        {"a name ending in and stays whole", [](DataSelectSpec& s) { s.name = u"Brand"_s; },
         u"select top 1000 [a], [b] from [Sales].[dbo].[Brand]"_s},
        {"an empty limit fetches every row", [](DataSelectSpec& s) { s.limit.clear(); },
         u"select [a], [b] from [Sales].[dbo].[Orders]"_s},
        {"the limit is written as a number", [](DataSelectSpec& s) { s.limit = u" 0050 "_s; },
         u"select top 50 [a], [b] from [Sales].[dbo].[Orders]"_s},
        {"empty literal with NULLs", [](DataSelectSpec& s) {
             // incNull matters here only together with the empty literal '': equality then takes
             // in the NULL rows as well. The next case has the same cell without the flag and gets
             // the plain comparison.
             s.incNull = true;
             s.where[0].cells[wcEqual] = u"''"_s;
         },
         kHead + u" where ([a] = '' OR [a] is NULL) "_s},
        {"empty literal without NULLs", [](DataSelectSpec& s) { s.where[0].cells[wcEqual] = u"''"_s; },
         kHead + u" where [a] = '' "_s},
        {"inequality lets NULL rows through", [](DataSelectSpec& s) { s.where[1].cells[wcNotEqual] = u"5"_s; },
         kHead + u" where ([b] <> 5 OR [b] IS NULL)  "_s},
        {"inequality to the empty literal with NULLs keeps them out", [](DataSelectSpec& s) {
             // With incNull set, NULL counts as empty, so "not empty" has to shut NULL rows out.
             // Without the flag an inequality does the opposite and adds OR ... IS NULL, as the
             // case before shows.
             s.incNull = true;
             s.where[0].cells[wcNotEqual] = u"''"_s;
         },
         kHead + u" where ([a] <> '' AND [a] IS NOT NULL)  "_s},
        {"text equality is a pattern of the value itself", [](DataSelectSpec& s) { s.where[2].cells[wcEqual] = u"'x%y'"_s; },
         kHead + u" where [t] like 'x%%y' escape '%' "_s},
        {"text inequality escapes every wildcard", [](DataSelectSpec& s) { s.where[2].cells[wcNotEqual] = u"'a_[b]'"_s; },
         kHead + u" where [t] not like 'a%_%[b]' escape '%' "_s},
        {"LIKE as typed", [](DataSelectSpec& s) { s.where[0].cells[wcLike] = u"'x%'"_s; },
         kHead + u" where [a] like 'x%' "_s},
        {"lower bound only", [](DataSelectSpec& s) { s.where[1].cells[wcLower] = u"1"_s; },
         kHead + u" where [b] >= 1 "_s},
        {"upper bound only", [](DataSelectSpec& s) { s.where[1].cells[wcUpper] = u"9"_s; },
         kHead + u" where [b] <= 9 "_s},
        {"both bounds", [](DataSelectSpec& s) {
             s.where[1].cells[wcLower] = u"1"_s;
             s.where[1].cells[wcUpper] = u"9"_s;
         },
         kHead + u" where [b] between 1 AND 9 "_s},
        {"cells of one row in order, rows in order", [](DataSelectSpec& s) {
             // The LIKE cell is filled before the equality cell on purpose. The SQL still has
             // equality first, so the order comes from the cell positions and not from the order
             // in which they were set.
             s.where[0].cells[wcLike] = u"'%z'"_s;
             s.where[0].cells[wcEqual] = u"'x'"_s;
             s.where[1].cells[wcLower] = u"1"_s;
         },
         kHead + u" where [a] = 'x' AND [a] like '%z' AND [b] >= 1 "_s},
        {"a blank cell is no condition", [](DataSelectSpec& s) { s.where[0].cells[wcEqual] = u"  "_s; }, kHead},
        {"free condition alone", [](DataSelectSpec& s) { s.freeCondition = u"b > 1"_s; }, kHead + u" where b > 1"_s},
        {"free condition after the grid's", [](DataSelectSpec& s) {
             // The two spaces before "and" in the expected text come from joining: the grid's part
             // ends in a space and the free condition is added with " and " in front. With no grid
             // condition it follows " where " directly.
             s.where[0].cells[wcEqual] = u"'x'"_s;
             s.freeCondition = u"b > 1"_s;
         },
         kHead + u" where [a] = 'x'  and b > 1"_s},
        {"types the data layer cannot show are cast, found by name in any case", [](DataSelectSpec& s) {
             // The types are spelled in mixed case and the shown field D differs in case from
             // column d, so both lookups must ignore case. The SQL uses the spelling from
             // showFields, hence [D] in the cast and in its alias.
             s.columns = {{u"d"_s, u"datetime2"_s}, {u"tm"_s, u"time"_s}, {u"o"_s, u"DateTimeOffset"_s},
                          {u"v"_s, u"sql_variant"_s}, {u"n"_s, u"int"_s}};
             s.showFields = {u"D"_s, u"tm"_s, u"o"_s, u"v"_s, u"n"_s};
             // The rows made by orders() belong to columns a, b and t, which this case has just
             // replaced.
             s.where.clear();
         },
         u"select top 1000 cast([D] as VarChar(30)) as [D], cast([tm] as VarChar(18)) as [tm], "
         u"cast([o] as VarChar(40)) as [o], "_s
             + kVariantText + u", [n] from [Sales].[dbo].[Orders]"_s},
        {"names are bracketed with their closing bracket doubled", [](DataSelectSpec& s) {
             s.columns = {{u"x]y"_s, u"int"_s}};
             s.showFields = {u"x]y"_s};
             // A row's first cell is the equality cell, so the single value 1 turns into "= 1".
             // The name x]y must come out as [x]]y] in the condition as well as in the select
             // list.
             s.where = {{u"x]y"_s, {u"1"_s}}};
             s.name = u"My Orders"_s;
         },
         u"select top 1000 [x]]y] from [Sales].[dbo].[My Orders] where [x]]y] = 1 "_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new spec for each case keeps one case's cells from leaking into the next.
        DataSelectSpec request = orders();
        c.set(request);
        const DataSelect built = dataSelect(request, ScriptEnv{});
        EXPECT_FALSE(built.limitRejected);
        EXPECT_EQ(built.sql, c.sql);
    }
}

// A sql_variant column keeps its base type's family and every digit in the text it is read
// as, in what each server accepts: float style 3 from SQL Server 2016 and on Azure (style 2
// before it), binary style 1 from SQL Server 2008 (the system function before it), a string
// whole as nvarchar(max) from SQL Server 2005, and on SQL Server 2000, which has no max type,
// one of more than 4,000 bytes cut with a mark.
TEST(DataSelect, SqlVariantIsReadInATextEachServerAccepts)
{
    struct Case {
        const char* why;
        int serverVer;
        bool azure;
        QString sql;
    };
    // The expected texts are derived from the newest form step by step, each older server adding
    // one difference to the one before. This step changes only the float and real branches, since
    // they alone end in style 3.
    QString style2 = kVariantText;
    style2.replace(u"[v]), 3)"_s, u"[v]), 2)"_s);
    QString hexFunction = style2;
    // Both binary branches change, the cut one with 1998 bytes and the whole one with 1999. Those
    // sizes fit NVarChar(4000): 0x and two digits a byte make 2 + 2 * 1999 = 4000 characters,
    // while 1998 bytes make 3998 and leave room for the mark.
    for (const QString bytes : {u"1998"_s, u"1999"_s})
        hexFunction.replace(u"convert(NVarChar(4000), convert(varbinary(%1), [v]), 1)"_s.arg(bytes),
                            u"convert(NVarChar(4000), master.dbo.fn_varbintohexstr(convert(varbinary(%1), [v])))"_s.arg(bytes));
    // Only the final else branch differs here. A long char or varchar is cut to 3999 characters so
    // that the mark still fits within 4000.
    QString noMaxType = hexFunction;
    noMaxType.replace(u"else cast([v] as NVarChar(max)) end"_s,
                      u"when SQL_VARIANT_PROPERTY([v], 'BaseType') in ('char', 'varchar') and datalength([v]) > 4000 "
                      u"then cast([v] as NVarChar(3999)) + nchar(8230) else cast([v] as NVarChar(4000)) end"_s);
    // Version 12 appears twice with different results: Azure reports 12 but takes the newest form,
    // while SQL Server 2014 needs float style 2. The version number alone therefore can't decide
    // the style.
    const Case cases[] = {
        {"SQL Server 2016", 13, false, kVariantText},
        {"Azure SQL Database", 12, true, kVariantText},
        {"SQL Server 2014", 12, false, style2},
        {"SQL Server 2008", 10, false, style2},
        {"SQL Server 2005", 9, false, hexFunction},
        {"SQL Server 2000", 8, false, noMaxType},
    };
    // QString::replace leaves the text as it is when nothing matches. Without these checks, a
    // change to kVariantRead could turn a replacement into a no-op, and the expected texts of two
    // server generations would quietly become the same.
    ASSERT_NE(style2, kVariantText);
    ASSERT_NE(noMaxType, hexFunction);
    ASSERT_NE(hexFunction, style2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DataSelectSpec request = orders();
        request.columns = {{u"v"_s, u"sql_variant"_s}};
        request.showFields = {u"v"_s};
        request.where.clear();
        ScriptEnv env;
        env.server.serverVer = c.serverVer;
        env.server.version = c.serverVer;
        env.server.azure = c.azure;
        EXPECT_EQ(dataSelect(request, env).sql, u"select top 1000 "_s + c.sql + u" from [Sales].[dbo].[Orders]"_s);
    }
    EXPECT_TRUE(DataSelectReadsAsText(u"SQL_Variant"_s));
    // A write's read-back reads the column the same way, also as OUTPUT names it.
    EXPECT_EQ(DataSelectVariantRead(u"[v]"_s, ScriptEnv{}.server), kVariantRead);
    // The caller's column expression must appear in every place where [v] stood, so a single [v]
    // left over in the built text fails the comparison.
    QString inserted = kVariantRead;
    inserted.replace(u"[v]"_s, u"inserted.[v]"_s);
    EXPECT_EQ(DataSelectVariantRead(u"inserted.[v]"_s, ScriptEnv{}.server), inserted);
}

// A view: db.dbo.v with a character, an integer, a text and a datetime2 column.
TEST(DataSelect, ViewStatements)
{
    // A view's spec is built by a lambda so that each case, and the sort and limit checks below,
    // start from an unchanged copy. Row positions are a = 0, b = 1, t = 2 and d = 3.
    const auto view = [] {
        DataSelectSpec s;
        s.object = DataSelectObject::View;
        s.database = u"db"_s;
        s.schema = u"dbo"_s;
        s.name = u"v"_s;
        s.columns = {{u"a"_s, u"varchar"_s}, {u"b"_s, u"int"_s}, {u"t"_s, u"text"_s}, {u"d"_s, u"datetime2"_s}};
        s.showFields = {u"a"_s, u"b"_s};
        s.limit = u"1000"_s;
        for (const DataColumn& c : s.columns)
            s.where.append({c.name, {}});
        return s;
    };
    const QString head = u"select top 1000 [a], [b] from [db].[dbo].[v]"_s;
    struct Case {
        const char* why;
        std::function<void(DataSelectSpec&)> set;
        QString sql;
    };
    const Case cases[] = {
        {"nothing set: nothing after the view", [](DataSelectSpec&) {}, head},
        {"a name ending in and stays whole", [](DataSelectSpec& s) { s.name = u"vand"_s; },
         u"select top 1000 [a], [b] from [db].[dbo].[vand]"_s},
        {"an empty limit fetches every row", [](DataSelectSpec& s) { s.limit.clear(); },
         u"select [a], [b] from [db].[dbo].[v]"_s},
        {"empty literal with NULLs", [](DataSelectSpec& s) {
             s.incNull = true;
             s.where[0].cells[wcEqual] = u"''"_s;
         },
         head + u" where ([a] = '' OR [a] is NULL) "_s},
        {"empty literal without NULLs", [](DataSelectSpec& s) { s.where[0].cells[wcEqual] = u"''"_s; },
         head + u" where [a] = '' "_s},
        {"inequality lets NULL rows through", [](DataSelectSpec& s) { s.where[0].cells[wcNotEqual] = u"''"_s; },
         head + u" where ([a] <> '' OR [a] IS NULL)  "_s},
        {"inequality to the empty literal with NULLs keeps them out", [](DataSelectSpec& s) {
             s.incNull = true;
             s.where[0].cells[wcNotEqual] = u"''"_s;
         },
         head + u" where ([a] <> '' AND [a] IS NOT NULL)  "_s},
        {"both bounds with the inner and in lower case", [](DataSelectSpec& s) {
             // Row b is filled before row a, yet a's condition comes first in the SQL, because
             // rows are written in their own order. The inner "and" of the range is lower case for
             // a view and upper case for a table.
             s.where[1].cells[wcLower] = u"1"_s;
             s.where[1].cells[wcUpper] = u"9"_s;
             s.where[0].cells[wcLike] = u"'%x%'"_s;
         },
         head + u" where [a] like '%x%' AND [b] between 1 and 9 "_s},
        {"a text column is compared as typed", [](DataSelectSpec& s) { s.where[2].cells[wcEqual] = u"'x%y'"_s; },
         head + u" where [t] = 'x%y' "_s},
        {"no casts and no history period", [](DataSelectSpec& s) {
             // The datetime2 column would be cast for a table, and the enabled history would add
             // FOR SYSTEM_TIME ALL. For a view the statement has neither.
             s.showFields = {u"d"_s};
             s.history = {true, int(HistoryMode::All), {}, {}};
         },
         u"select top 1000 [d] from [db].[dbo].[v]"_s},
        {"free condition after the grid's", [](DataSelectSpec& s) {
             s.where[1].cells[wcEqual] = u"2"_s;
             s.freeCondition = u"a like 'x%'"_s;
         },
         head + u" where [b] = 2  and a like 'x%'"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DataSelectSpec request = view();
        c.set(request);
        const DataSelect built = dataSelect(request, ScriptEnv{});
        EXPECT_FALSE(built.limitRejected);
        EXPECT_EQ(built.sql, c.sql);
    }

    // The view goes through the same sort handling as a table. Rank 1 on b comes before rank 2 on
    // a, and the letter x is no rank, so it adds nothing to the order and its cell comes back
    // empty.
    DataSelectSpec sorted = view();
    sorted.where[0].cells[wcSort] = u"2"_s;
    sorted.where[1].cells[wcSort] = u"1 desc"_s;
    sorted.where[2].cells[wcSort] = u"x"_s;
    const DataSelect built = dataSelect(sorted, ScriptEnv{});
    EXPECT_EQ(built.sql, head + u" order by [b] desc,[a]"_s);
    // There is one sort cell for each condition row, in row order, so the fourth entry stands for
    // column d, which had no sort.
    EXPECT_EQ(built.sortCells, (QStringList{u"2"_s, u"1 desc"_s, QString(), QString()}));

    for (const QString& limit : {u"0"_s, u"x"_s}) {
        DataSelectSpec rejected = view();
        rejected.limit = limit;
        EXPECT_TRUE(dataSelect(rejected, ScriptEnv{}).limitRejected) << limit.toStdString();
    }
}

TEST(DataSelect, HistoryPeriodsAreWrittenInIso8601)
{
    struct Case {
        int mode;
        QString clause;
    };
    // Each clause uses the date and time with a T between them and no fraction. ALL ignores both
    // times, and AS OF uses just the first. Mode -1 stands for no chosen period and adds no clause
    // even though history is switched on.
    const Case cases[] = {
        {int(HistoryMode::AsOf), u" FOR SYSTEM_TIME AS OF '2024-01-31T08:05:09'"_s},
        {int(HistoryMode::FromTo), u" FOR SYSTEM_TIME FROM '2024-01-31T08:05:09' TO '2024-02-01T23:59:59'"_s},
        {int(HistoryMode::BetweenAnd), u" FOR SYSTEM_TIME BETWEEN '2024-01-31T08:05:09' AND '2024-02-01T23:59:59'"_s},
        {int(HistoryMode::ContainedIn),
         u" FOR SYSTEM_TIME CONTAINED IN ('2024-01-31T08:05:09' , '2024-02-01T23:59:59')"_s},
        {int(HistoryMode::All), u" FOR SYSTEM_TIME ALL"_s},
        {-1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DataSelectSpec request = orders();
        request.history = {true, c.mode, at(2024, 1, 31, 8, 5, 9), at(2024, 2, 1, 23, 59, 59)};
        // The condition is there to pin the clause's place: right after the table name and before
        // WHERE.
        request.where[1].cells[wcEqual] = u"1"_s;
        EXPECT_EQ(dataSelect(request, ScriptEnv{}).sql, kHead + c.clause + u" where [b] = 1 "_s);
    }
    DataSelectSpec current = orders();
    // The mode and both times are filled in, so it is the false flag alone that keeps the clause
    // out.
    current.history = {false, int(HistoryMode::AsOf), at(2024, 1, 31), at(2024, 1, 31)};
    EXPECT_EQ(dataSelect(current, ScriptEnv{}).sql, kHead) << "the current rows need no clause";
}

TEST(DataSelect, SortCellsBecomeTheOrderAndAreRenumbered)
{
    struct Case {
        const char* why;
        QStringList cells;
        QString orderBy;
        QStringList after;
    };
    // " 7 " comes before "30", so short ranks compare by value after trimming. With six digits the
    // comparison is by text, where "100000" precedes "99999" because 1 sorts before 9. Afterwards
    // the ranks are renumbered from 1 without gaps, so 30 and 7 become 2 and 1, and a bare DESC
    // becomes "1 desc".
    const Case cases[] = {
        {"numbers, desc, a letter", {u"2"_s, u"1 desc"_s, u"x"_s}, u" order by [b] desc,[a]"_s,
         {u"2"_s, u"1 desc"_s, QString()}},
        {"desc alone sorts first", {u"1"_s, u"DESC"_s, QString()}, u" order by [b] desc,[a]"_s,
         {u"2"_s, u"1 desc"_s, QString()}},
        {"six digits compare as text", {u"99999"_s, u"100000"_s, QString()}, u" order by [b],[a]"_s,
         {u"2"_s, u"1"_s, QString()}},
        {"gaps close up", {u"30"_s, QString(), u" 7 "_s}, u" order by [t],[a]"_s, {u"2"_s, QString(), u"1"_s}},
        {"a blank cell stays as it is", {u"  "_s, QString(), QString()}, QString(), {u"  "_s, QString(), QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DataSelectSpec request = orders();
        // Cell i belongs to row i, so the three entries are the sorts of a, b and t.
        for (int i = 0; i < c.cells.size(); ++i)
            request.where[i].cells[wcSort] = c.cells[i];
        const DataSelect built = dataSelect(request, ScriptEnv{});
        EXPECT_EQ(built.sql, kHead + c.orderBy);
        // These are the texts to put back into the grid. A rank that can't be read is emptied,
        // while a cell of blanks is returned untouched.
        EXPECT_EQ(built.sortCells, c.after);
    }
    // With all three parts present, the order is the grid's conditions, then the free condition,
    // then ORDER BY. The sort cell of a row must not be taken for a condition.
    DataSelectSpec both = orders();
    both.where[0].cells[wcEqual] = u"'x'"_s;
    both.where[0].cells[wcSort] = u"1"_s;
    both.freeCondition = u"b > 1"_s;
    EXPECT_EQ(dataSelect(both, ScriptEnv{}).sql, kHead + u" where [a] = 'x'  and b > 1 order by [a]"_s);
}

TEST(DataSelect, ALimitOtherThanAWholeNumberAboveZeroBuildsNothing)
{
    // The last value has twenty nines, which is more than a 64-bit integer holds, so an overflow
    // must be refused and not wrapped or clipped. An empty limit isn't in this list because it
    // means no limit at all.
    for (const QString& limit : {u"0"_s, u"abc"_s, u"-5"_s, u"1.5"_s, u"$10"_s, u"99999999999999999999"_s}) {
        SCOPED_TRACE(limit.toStdString());
        DataSelectSpec request = orders();
        request.limit = limit;
        // A sort cell is set so that the empty sortCells below can come only from the refusal, not
        // from a grid with nothing to sort.
        request.where[0].cells[wcSort] = u"1"_s;
        const DataSelect built = dataSelect(request, ScriptEnv{});
        EXPECT_TRUE(built.limitRejected);
        EXPECT_TRUE(built.sql.isEmpty());
        EXPECT_TRUE(built.sortCells.isEmpty()) << "the caller keeps its cells";
    }
}

TEST(WhereRows, FollowTheirColumnsByNameAndAreQuotedAtTheLoad)
{
    // Cells that a row leaves out at the end are empty strings, so {u"1"_s} sets the equality cell
    // alone.
    auto row = [](const QString& name, std::array<QString, wcCount> cells) { return WhereRow{name, cells}; };
    // The old rows cover a name that differs only in case (A), a column that no longer exists
    // (gone), a column that isn't a string (n) and a string type written in capitals (w).
    const QList<WhereRow> old = {
        row(u"A"_s, {u"x"_s, u"'y'"_s, {}, {}, u"abc"_s, u"1"_s}),
        row(u"gone"_s, {u"1"_s}),
        row(u"n"_s, {u"5"_s, {}, {}, {}, u"a_c"_s}),
        row(u"w"_s, {u"x"_s, u"x"_s, u"a"_s, u"z"_s, u"50%"_s}),
    };
    const QList<DataColumn> columns = {
        {u"a"_s, u"varchar"_s}, {u"new"_s, u"int"_s}, {u"n"_s, u"int"_s}, {u"w"_s, u"NVARCHAR"_s}};
    const QList<WhereRow> quoted = rebuildWhereRows(old, columns, true);
    // The result follows the new columns: same order, their spelling of the name, an empty row for
    // new, and nothing for gone. Plain values are quoted for string types only, so x becomes 'x'
    // while n keeps 5. A pattern is quoted for either type and gets % on both sides only if it has
    // no wildcard yet: abc becomes '%abc%', but a_c and 50% are just quoted. The last cell of row
    // a stays a bare 1.
    const QList<WhereRow> expected = {
        row(u"a"_s, {u"'x'"_s, u"'y'"_s, {}, {}, u"'%abc%'"_s, u"1"_s}),
        row(u"new"_s, {}),
        row(u"n"_s, {u"5"_s, {}, {}, {}, u"'a_c'"_s}),
        row(u"w"_s, {u"'x'"_s, u"'x'"_s, u"'a'"_s, u"'z'"_s, u"'50%'"_s}),
    };
    EXPECT_EQ(quoted, expected);

    // With the flag off, rows are still matched to the columns and renamed, but the cell texts are
    // carried over exactly as typed.
    const QList<WhereRow> asTyped = rebuildWhereRows(old, columns, false);
    ASSERT_EQ(asTyped.size(), 4);
    EXPECT_EQ(asTyped[0], row(u"a"_s, {u"x"_s, u"'y'"_s, {}, {}, u"abc"_s, u"1"_s}));
    EXPECT_EQ(asTyped[2], row(u"n"_s, {u"5"_s, {}, {}, {}, u"a_c"_s}));

    EXPECT_EQ(rebuildWhereRows(quoted, columns, true), quoted) << "quoting twice changes nothing";
}

TEST(ShowFields, LoseWhatIsGoneAndFallBackToEveryColumn)
{
    const QList<DataColumn> columns = {{u"a"_s, u"int"_s}, {u"b"_s, u"int"_s}, {u"c"_s, u"int"_s}};
    // Fields that survive keep their own order and spelling, so C stays ahead of a although the
    // table lists a first. The full column list steps in only when nothing is left or nothing was
    // chosen.
    EXPECT_EQ(pruneShowFields({u"C"_s, u"gone"_s, u"a"_s}, columns), (QStringList{u"C"_s, u"a"_s}));
    EXPECT_EQ(pruneShowFields({u"gone"_s}, columns), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(pruneShowFields({}, columns), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

TEST(WhereHistory, TheLatestConditionIsListedOnceAtTheTop)
{
    // "B = 2" counts as the same condition as "b = 2", since the comparison ignores case. The old
    // entry goes, the new spelling takes the top, and the others keep their order.
    EXPECT_EQ(whereHistoryAfter({u"x = 1"_s, u"B = 2"_s, u"y"_s}, u"b = 2"_s),
              (QStringList{u"b = 2"_s, u"x = 1"_s, u"y"_s}));
    EXPECT_EQ(whereHistoryAfter({}, u"x"_s), QStringList{u"x"_s});
}

TEST(ClusteredIndex, ReadWithEveryPartBracketed)
{
    // The table name contains a dot. Without brackets around each part, object_id would read My as
    // a separate part of the name and look for another object.
    const CatalogQuery q = clusteredIndexQuery(u"dbo"_s, u"My.Orders"_s);
    EXPECT_EQ(q.sql, u"select type from sys.indexes where object_id = object_id(N'[dbo].[My.Orders]')"_s);

    struct Case {
        QJsonArray rows;
        bool clustered;
    };
    // In sys.indexes, type 0 is a heap, 1 a clustered index and 2 a nonclustered one. The second
    // case has the 1 in its second row, so every row must be looked at and not just the first. No
    // rows at all means no clustered index.
    const Case cases[] = {
        {QJsonArray{QJsonArray{0}, QJsonArray{2}}, false},
        {QJsonArray{QJsonArray{2}, QJsonArray{1}}, true},
        {QJsonArray{}, false},
    };
    for (const Case& c : cases) {
        // The scripted session answers the statement named table.clusteredIndex with this case's
        // rows in one column called type, so the read is tested without a server.
        const QJsonObject fixture{
            {u"statements"_s, QJsonArray{fixtureEntryRows(u"table.clusteredIndex"_s, {}, {u"type"_s}, c.rows)}}};
        ScriptedSession db(fixture, u"clustered"_s);
        EXPECT_EQ(tableHasClusteredIndex(db, u"dbo"_s, u"My.Orders"_s), c.clustered);
    }
}

} // namespace ftable_dataselect_build_test

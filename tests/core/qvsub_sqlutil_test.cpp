/*
 * Tests the helpers that work on SQL text: unquoting names, removing or adding USE lines, telling
 * real keywords from those in comments and literals, shifting UTC dates, marking an error and
 * recognising GO lines. Most tests are tables of input and expected output, with the source text
 * or a reason printed on failure. The tests are independent of one another, but two change
 * process-wide state, the quoting option and the TZ variable, and restore it before they end.
 */
#include "core/qvsub_sqlutil.h"

#include "core/qvsub_options.h"

#include "support/qvtest.h"

#include <QScopeGuard>

#include <utility>

namespace qvsub_sqlutil_test {

using namespace Qt::StringLiterals;

// Only a double quote in first position starts a quoted name; brackets, or a blank before the
// quote, leave the text as it is. A doubled quote stands for one, the first single quote ends the
// name and drops what follows, so "a"b gives a. A name that is never closed runs to the end of the
// text.
TEST(DequoteName, RemovesDoubleQuotesOnly)
{
    const struct { QString in, out; } cases[] = {
        {u"\"My\"\"Db\""_s, u"My\"Db"_s},   {u"master"_s, u"master"_s},
        {u"[my db]"_s, u"[my db]"_s},        {u"\"a\"b"_s, u"a"_s},
        {u"\"open"_s, u"open"_s},            {u"\"\""_s, QString()},
        {QString(), QString()},              {u"\"x\"\""_s, u"x\""_s},
        {u" \"a\""_s, u" \"a\""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DequoteName(c.in), c.out) << c.in.toStdString();
}

// A USE line equal to the last one kept is removed together with a GO line behind it and one empty
// line after that. In the first case the second USE [a], its go and the blank all vanish, so
// CREATE y follows the blank after the first batch. In the second case USE [b] comes between, so
// the later USE [a] must stay, or CREATE y would run in the wrong database.
TEST(RemoveRepeatedUse, KeepsTheFirstUseUntilAnotherDatabase)
{
    const struct { QStringList in, out; } cases[] = {
        {{u"USE [a]"_s, u"go"_s, u""_s, u"CREATE x"_s, u"go"_s, u""_s, u"USE [a]"_s, u"go"_s, u""_s, u"CREATE y"_s},
         {u"USE [a]"_s, u"go"_s, u""_s, u"CREATE x"_s, u"go"_s, u""_s, u"CREATE y"_s}},
        {{u"USE [a]"_s, u"go"_s, u"CREATE x"_s, u"USE [b]"_s, u"go"_s, u"USE [a]"_s, u"GO"_s, u""_s, u"CREATE y"_s},
         {u"USE [a]"_s, u"go"_s, u"CREATE x"_s, u"USE [b]"_s, u"go"_s, u"USE [a]"_s, u"GO"_s, u""_s, u"CREATE y"_s}},
        {{u"USE [b]"_s, u"x"_s, u"USE [b]"_s, u"USE [a]"_s, u"USE [a]"_s, u""_s, u"y"_s, u"USE [b]"_s},
         {u"USE [b]"_s, u"x"_s, u"USE [a]"_s, u"y"_s, u"USE [b]"_s}},
        // exact comparison: another case is another database
        {{u"USE [a]"_s, u"use [a]"_s, u"go"_s}, {u"USE [a]"_s, u"use [a]"_s, u"go"_s}},
        // the line after GO goes only when it is empty; "USE" without a blank is no USE line
        {{u"use a"_s, u"x"_s, u"use a"_s, u"Go"_s, u"z"_s, u"USEa"_s, u"use a"_s},
         {u"use a"_s, u"x"_s, u"z"_s, u"USEa"_s}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // The function edits the list in place, so it works on a copy and c.in stays available for
        // the failure message.
        QStringList lines = c.in;
        RemoveRepeatedUse(lines);
        EXPECT_EQ(lines, c.out) << c.in.join(u'|').toStdString();
    }
}

TEST(PrependUse, PutsTheDatabasesUseOnTopUnlessTheScriptStartsThere)
{
    // Plain names unbracketed, as the use line writes them with the option off.
    const bool lowerName = std::exchange(Option.UseLowerName, false);
    // The option is global, so the guard puts it back however the test is left.
    const auto restore = qScopeGuard([lowerName] { Option.UseLowerName = lowerName; });
    const struct {
        const char* why;
        QString database;
        QStringList in, out;
    } cases[] = {
        {"no database: as given", QString(), {u"GRANT x"_s}, {u"GRANT x"_s}},
        {"a plain script", u"Sales"_s, {u"GRANT x"_s, u"go"_s}, {u"use Sales"_s, u"go"_s, u"GRANT x"_s, u"go"_s}},
        {"a name that needs brackets", u"a]b c"_s, {u"GRANT x"_s}, {u"use [a]]b c]"_s, u"go"_s, u"GRANT x"_s}},
        {"its own use of the database, bracketed", u"Sales"_s, {u"use [Sales]"_s, u"go"_s, u"x"_s},
         {u"use [Sales]"_s, u"go"_s, u"x"_s}},
        {"its own use in a statement's first line, after blanks", u"a]b"_s,
         {QString(), u"  USE [a]]b]\r\nDROP x"_s}, {QString(), u"  USE [a]]b]\r\nDROP x"_s}},
        {"a use of another database", u"Sales"_s, {u"use [master]"_s, u"x"_s},
         {u"use Sales"_s, u"go"_s, u"use [master]"_s, u"x"_s}},
        {"a use of a database whose name only starts alike", u"Sales"_s, {u"use SalesOld"_s},
         {u"use Sales"_s, u"go"_s, u"use SalesOld"_s}},
        {"an empty script", u"Sales"_s, {}, {u"use Sales"_s, u"go"_s}},
    };
    // The first line that isn't blank decides. Its name is compared unquoted and as a whole:
    // [a]]b] matches a]b, while SalesOld does not match Sales. A list entry may hold several
    // lines, of which only the first counts. An empty script still receives the use and go lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QStringList lines = c.in;
        PrependUse(lines, c.database);
        EXPECT_EQ(lines, c.out);
    }
}

namespace {

// Finds the keyword by its zero-based occurrence, counting those in comments and literals too. The
// keyword must be given in capitals, because only the source is upper-cased for the search, and it
// must occur often enough.
bool keywordAt(const QString& source, const QString& keyword, int occurrence = 0)
{
    const QString upper = source.toUpper();
    qsizetype pos = -1;
    for (int i = 0; i <= occurrence; ++i)
        pos = upper.indexOf(keyword, pos + 1);
    EXPECT_GE(pos, 0) << source.toStdString();
    // Passes the source in its own case, not the upper-cased copy, because the word bound test
    // depends on capitals.
    return IsKeywordAt(source, keyword, pos);
}

struct KeywordCase {
    QString source;
    QString keyword;
    int occurrence;   // which occurrence of the keyword in the upper-cased source
    bool real;
};

void expectKeywordCases(std::initializer_list<KeywordCase> cases)
{
    for (const KeywordCase& c : cases)
        EXPECT_EQ(keywordAt(c.source, c.keyword, c.occurrence), c.real) << c.source.toStdString();
}

} // namespace

// Comments nest: in the row with two openings the first closing mark ends only the inner level, so
// occurrence 1 is still inside and occurrence 2 is real. A comment or literal that is never closed
// hides everything to the end. A single minus or slash starts no comment.
TEST(IsKeywordAt, IgnoresCommentsLiteralsAndQuotedNames)
{
    expectKeywordCases({
        {u"/* create table */\r\nCREATE PROCEDURE p AS SELECT 1"_s, u"CREATE"_s, 0, false},
        {u"/* create table */\r\nCREATE PROCEDURE p AS SELECT 1"_s, u"CREATE"_s, 1, true},
        {u"-- create it\r\ncreate procedure p"_s, u"CREATE"_s, 0, false},
        {u"-- create it\r\ncreate procedure p"_s, u"CREATE"_s, 1, true},
        {u"-- create it\ncreate procedure p"_s, u"CREATE"_s, 1, true},
        {u"select 'create' x; create view v"_s, u"CREATE"_s, 0, false},
        {u"select 'create' x; create view v"_s, u"CREATE"_s, 1, true},
        {u"select [on x], \"on\" ON t"_s, u"ON"_s, 0, false},
        {u"select [on x], \"on\" ON t"_s, u"ON"_s, 1, false},
        {u"select [on x], \"on\" ON t"_s, u"ON"_s, 2, true},
        {u"/* a /* create */ create */ create"_s, u"CREATE"_s, 1, false},
        {u"/* a /* create */ create */ create"_s, u"CREATE"_s, 2, true},
        {u"/* never closed create"_s, u"CREATE"_s, 0, false},
        {u"'never closed create"_s, u"CREATE"_s, 0, false},
        {u"x = -1 / 2 - 3 create"_s, u"CREATE"_s, 0, true},
        {u"select '2020/1/1' - x create"_s, u"CREATE"_s, 0, true},
    });
}

// Capital AS and RETURNS need a bound on both sides. Line breaks, closing quotes or brackets and
// comment marks count as bounds, as do the start and end of the text. In the small-letter row
// occurrence 0 is the "as" inside "cast", and it is still accepted.
TEST(IsKeywordAt, TestsWordBoundsOfCapitalAsAndReturns)
{
    expectKeywordCases({
        {u"CREATE VIEW V AS SELECT CAST(X AS INT)"_s, u"AS"_s, 0, true},
        {u"SELECT CAST(X AS INT) AS Y"_s, u"AS"_s, 0, false},          // inside CAST
        {u"ORDER BY X ASC"_s, u"AS"_s, 0, false},                       // start of ASC
        {u"CREATE VIEW V AS\r\nSELECT 1"_s, u"AS"_s, 0, true},
        {u"CREATE VIEW V AS\nSELECT 1"_s, u"AS"_s, 0, true},
        {u"CREATE VIEW [V]AS--x\r\n"_s, u"AS"_s, 0, true},
        {u"CREATE VIEW \"V\"AS/* x */"_s, u"AS"_s, 0, true},
        {u"CREATE VIEW V/* x */AS[y]"_s, u"AS"_s, 0, true},
        {u"CREATE FUNCTION F() RETURNSINT"_s, u"RETURNS"_s, 0, false},
        {u"CREATE FUNCTION F()\tRETURNS INT"_s, u"RETURNS"_s, 0, true},
        // small letters: no bound test, only the scan decides
        {u"select cast(x as int)"_s, u"AS"_s, 0, true},
        {u"AS x"_s, u"AS"_s, 0, true},
        {u"x AS"_s, u"AS"_s, 0, true},
    });
    // Position 5 lies past the end of the two-character source and must give false.
    EXPECT_FALSE(IsKeywordAt(u"AS"_s, u"AS"_s, 5));
}

TEST(UtcToLocalExpr, AddsNineHours)
{
    EXPECT_EQ(UtcToLocalExpr(u"d.create_date"_s), u"dateadd(HOUR, 9, d.create_date)"_s);
}

// The offset is local time minus UTC, so zones west of UTC are negative. Minutes instead of hours
// let a half-hour zone such as 330 be expressed exactly.
TEST(UtcToLocalExpr, ShiftsByTheGivenMinutes)
{
    const struct { const char* why; int minutes; QString out; } cases[] = {
        {"Japan", 540, u"dateadd(MINUTE, 540, u.create_date)"_s},
        {"UTC itself", 0, u"dateadd(MINUTE, 0, u.create_date)"_s},
        {"west of UTC", -300, u"dateadd(MINUTE, -300, u.create_date)"_s},
        {"half-hour zone", 330, u"dateadd(MINUTE, 330, u.create_date)"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(UtcToLocalExpr(u"u.create_date"_s, c.minutes), c.out);
    }
}

TEST(ClientUtcOffsetMinutes, FollowsTheProcessZone)
{
    const QByteArray saved = qgetenv("TZ");
    // qgetenv returns an empty array both for an unset and for an empty variable, so this flag
    // decides between restoring and removing TZ.
    const bool had = qEnvironmentVariableIsSet("TZ");
    const struct { const char* tz; int minutes; } cases[] = {
        {"UTC0", 0}, {"JST-9", 540}, {"<-03>3", -180}, {"<+0530>-5:30", 330},
    };
    // A POSIX TZ string counts its offset westwards, the opposite sign to the result: JST-9 is
    // nine hours ahead of UTC and gives 540, <-03>3 gives -180.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        qputenv("TZ", c.tz);
        EXPECT_EQ(ClientUtcOffsetMinutes(), c.minutes);
    }
    if (had)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
}

namespace {

// Records the last selection asked for; from and to stay at -1 until MultiLineSelect is called.
struct FakeMemo : MemoSelection {
    bool selected = false;
    int from = -1, to = -1;
    bool hasSelectedText() const override { return selected; }
    void MultiLineSelect(int SP, int EP) override { from = SP; to = EP; selected = true; }
};

} // namespace

TEST(SelectErrorToken, MarksTheBatchOnlyWithoutASelection)
{
    FakeMemo memo;
    SelectErrorToken(memo, u"dbo"_s, 3, 7, u"Incorrect syntax"_s);
    EXPECT_EQ(memo.from, 3);
    EXPECT_EQ(memo.to, 7);

    FakeMemo selected;
    selected.selected = true;
    SelectErrorToken(selected, u"dbo"_s, 3, 7, u"Incorrect syntax"_s);
    // Still -1, so an existing selection was not replaced.
    EXPECT_EQ(selected.from, -1);
}

// One rule for every batch splitter and the formatter: "go" alone on its line, with blanks,
// a repeat count and a line comment allowed behind it.
TEST(IsBatchSeparator, GoAloneWithCountAndComment)
{
    const struct { QString line; bool separator; int count; } cases[] = {
        {u"go"_s, true, 1},
        {u"GO"_s, true, 1},
        {u"  Go  "_s, true, 1},
        {u"go 5"_s, true, 5},
        {u"go\t12  "_s, true, 12},
        {u"go -- done"_s, true, 1},
        {u"go--done"_s, true, 1},
        {u"go 3 -- three times"_s, true, 3},
        {u"go\r"_s, true, 1},
        {u"go5"_s, false, 0},
        {u"go 0"_s, false, 0},
        {u"go 99999999999"_s, false, 0},
        {u"go x"_s, false, 0},
        {u"go 5 x"_s, false, 0},
        {u"go /* c */"_s, false, 0},
        {u"gone"_s, false, 0},
        {u"select 1 go"_s, false, 0},
        {u""_s, false, 0},
    };
    // The count has to be at least 1 and fit an int, so "go 0" and "go 99999999999" are no
    // separators. Digits need a blank before them, but a line comment does not: "go5" fails and
    // "go--done" passes. A block comment is not accepted.
    for (const auto& c : cases) {
        int count = 0;
        EXPECT_EQ(IsBatchSeparator(c.line, &count), c.separator) << c.line.toStdString();
        // The count is compared only for separators; the zeros in the other rows are fillers and
        // are not checked.
        if (c.separator) {
            EXPECT_EQ(count, c.count) << c.line.toStdString();
        }
    }
}

} // namespace qvsub_sqlutil_test

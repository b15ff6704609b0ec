/*
 * Checks FormatSQL in three ways: against expected texts, by formatting its output again, which
 * must change nothing, and by comparing the tokens of input and output. The token check rests on
 * sqlTokens, a small scanner kept in this file that ignores blanks and line breaks but not
 * comments or literals. It is applied to written cases, a script file and random statements from
 * StatementMaker, across the combinations made by allSettings. The last test covers
 * ExtractExecuteSQL, which takes the statement out of an sp_executesql call.
 */
#include "core/qvsub_format.h"
#include "core/qvsub_sqlutil.h"

#include "support/qvtest.h"

#include <QFile>

#include <limits>

namespace qvsub_format_test {

using namespace Qt::StringLiterals;

namespace {

// Golden lines joined with CR LF, the formatter's line break.
QString lines(std::initializer_list<QString> l)
{
    // The break stands between the lines and not after the last one. A text that must end in a
    // line break therefore has an empty string as its last item.
    return QStringList(l).join(u"\r\n"_s);
}

// Has a select list, two conditions and an ordering, so each of the layout settings changes
// something in its result.
const QString kSelect = u"select a, b, c from t1 where a = 1 and b = 2 order by a, c"_s;

} // namespace

TEST(FormatSQL, EmptyTextGivesEmptyResult)
{
    EXPECT_EQ(FormatSQL(QString(), TFormatOption{}), QString());
}

TEST(FormatSQL, SelectUnderEachSetting)
{
    struct Case {
        const char* name;
        TFormatOption settings;
        QString expected;
    };
    // Each variant starts from the default options and changes one setting, or for the letter case
    // the two that belong together, so a difference points to its cause.
    TFormatOption commaEnd;
    commaEnd.CommaPos = 1;
    TFormatOption andEnd;
    andEnd.AndPos = 1;
    TFormatOption oneLine;
    oneLine.ItemReturn = 1;
    TFormatOption left;
    left.ReservePos = 1;
    TFormatOption lower;
    lower.ReserveTrans = 1;
    lower.ItemTrans = 1;
    TFormatOption unchanged;
    unchanged.ReserveTrans = 2;
    unchanged.ItemTrans = 2;
    // By default the clause words end in the same column and the comma stands before the item.
    // SELECT fills columns 1 to 6, so a comma in column 7 puts B in column 8, under A. After ORDER
    // BY the items start three columns further right, and so does the comma.
    const Case cases[] = {
        {"defaults", TFormatOption{},
         lines({u"SELECT A"_s, u"      ,B"_s, u"      ,C"_s, u"  FROM T1"_s, u" WHERE A = 1"_s,
                u"   AND B = 2"_s, u" ORDER BY A"_s, u"         ,C"_s})},
        {"CommaPos 1", commaEnd,
         lines({u"SELECT A,"_s, u"       B,"_s, u"       C"_s, u"  FROM T1"_s, u" WHERE A = 1"_s,
                u"   AND B = 2"_s, u" ORDER BY A,"_s, u"          C"_s})},
        {"AndPos 1", andEnd,
         lines({u"SELECT A"_s, u"      ,B"_s, u"      ,C"_s, u"  FROM T1"_s, u" WHERE A = 1 AND"_s,
                u"       B = 2"_s, u" ORDER BY A"_s, u"         ,C"_s})},
        {"ItemReturn 1", oneLine,
         lines({u"SELECT A, B, C"_s, u"  FROM T1"_s, u" WHERE A = 1 AND B = 2"_s, u" ORDER BY A, C"_s})},
        {"ReservePos 1", left,
         lines({u"SELECT A"_s, u"      ,B"_s, u"      ,C"_s, u"FROM   T1"_s, u"WHERE  A = 1"_s,
                u"AND    B = 2"_s, u"ORDER BY A"_s, u"        ,C"_s})},
        {"lower case", lower,
         lines({u"select a"_s, u"      ,b"_s, u"      ,c"_s, u"  from t1"_s, u" where a = 1"_s,
                u"   and b = 2"_s, u" order by a"_s, u"         ,c"_s})},
        {"case unchanged", unchanged,
         lines({u"select a"_s, u"      ,b"_s, u"      ,c"_s, u"  from t1"_s, u" where a = 1"_s,
                u"   and b = 2"_s, u" order by a"_s, u"         ,c"_s})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSQL(kSelect, c.settings), c.expected) << c.name;
}

TEST(FormatSQL, StatementsOfEveryKind)
{
    // Texts are compared to the last blank, so the blank after DELETE and the carriage return
    // after SP_WHO are part of the expectation. Note the two uses of LEFT: in an outer join it
    // starts a line of its own, and before a parenthesis it is a function within the select list.
    // The batch separator go keeps its case while the keywords around it change.
    const struct { QString in, out; } cases[] = {
        {u"insert into t1 (a, b, c) values (1, 'x', 3)"_s,
         lines({u"INSERT INTO T1"_s, u"       (A"_s, u"       ,B"_s, u"       ,C)"_s, u"VALUES (1"_s,
                u"       ,'x'"_s, u"       ,3)"_s})},
        {u"update t1 set a = 1, b = 'x' where c = 2"_s,
         lines({u"UPDATE T1"_s, u"   SET A = 1"_s, u"      ,B ='x'"_s, u" WHERE C = 2"_s})},
        {u"delete from t1 where a in (1, 2) and d like 'x%'"_s,
         lines({u"DELETE "_s, u"  FROM T1"_s, u" WHERE A IN(1 , 2)"_s, u"   AND D LIKE'x%'"_s})},
        {u"select a.id, count(*) from t1 a inner join t2 b on a.id = b.id left outer join t3 c on c.id = a.id"_s,
         lines({u"SELECT A.ID"_s, u"      ,COUNT(*) "_s, u"  FROM T1 A"_s, u" INNER JOIN T2 B ON A.ID = B.ID"_s,
                u"  LEFT OUTER"_s, u"  JOIN T3 C ON C.ID = A.ID"_s})},
        {u"select left(name, 3) from t where b in (select c from u)"_s,
         lines({u"SELECT "_s, u"  LEFT (NAME, 3) "_s, u"  FROM T"_s, u" WHERE B IN("_s, u"SELECT C"_s,
                u"  FROM U)"_s})},
        {lines({u"/* Head */"_s, u"select a -- Note"_s, u", b from t where x = 1 -- Cond"_s, u"and y = 2"_s,
                u"go"_s, u"select b from u"_s}),
         lines({u"/* Head */"_s, u"SELECT A -- Note"_s, u"      ,B"_s, u"  FROM T"_s, u" WHERE X = 1 -- Cond"_s,
                u"   AND Y = 2"_s, u"go"_s, u"SELECT B"_s, u"  FROM U"_s})},
        {u"exec sp_who"_s, u"EXEC SP_WHO\r"_s},
        {u"update t set a = N'x' where b = N'y'"_s,
         lines({u"UPDATE T"_s, u"   SET A = N'x'"_s, u" WHERE B = N'y'"_s})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSQL(c.in, TFormatOption{}), c.out) << c.in.toStdString();
}

TEST(FormatSQL, ReadsTheOptionsAtEveryCall)
{
    // The call without options reads the global FormatOption, so the old value is kept here and
    // put back before the first check.
    const TFormatOption saved = FormatOption;
    FormatOption.CommaPos = 1;
    const QString commaEnd = FormatSQL(u"select a, b from t"_s);
    FormatOption = saved;
    EXPECT_EQ(commaEnd, lines({u"SELECT A,"_s, u"       B"_s, u"  FROM T"_s}));
    // This second call proves that nothing of the earlier setting was kept between calls. It
    // expects the saved options to be the defaults.
    EXPECT_EQ(FormatSQL(u"select a, b from t"_s), lines({u"SELECT A"_s, u"      ,B"_s, u"  FROM T"_s}));
}

TEST(FormatSQL, BlocksIndentTheirStatements)
{
    // The whole statement moves by the default step of four blanks, its inner alignment kept: FROM
    // has two blanks of its own and so stands after six. END returns to the column of BEGIN.
    EXPECT_EQ(FormatSQL(lines({u"begin"_s, u"select a from t;"_s, u"end;"_s}), TFormatOption{}),
              lines({u"BEGIN"_s, u"    SELECT A"_s, u"      FROM T;"_s, u"END;"_s}));
    // the DECLAREs of a body line up instead of moving further right one by one
    EXPECT_EQ(FormatSQL(lines({u"create procedure p"_s, u"as"_s, u"begin"_s, u"declare @a int;"_s,
                               u"declare @b int;"_s, u"declare @c int;"_s, u"select @a = 1;"_s, u"end"_s, u""_s}),
                        TFormatOption{}),
              lines({u"CREATE PROCEDURE P"_s, u"AS"_s, u"BEGIN"_s, u"    DECLARE @A INT;"_s, u"    DECLARE @B INT;"_s,
                     u"    DECLARE @C INT;"_s, u"    SELECT @A = 1;"_s, u"END"_s, u""_s}));
}

TEST(FormatSQL, IndentStepStaysWithinTwoDigits)
{
    const QString block = lines({u"begin"_s, u"select a from t;"_s, u"end;"_s});
    // Builds default options that differ in the indent step alone.
    const auto withStep = [](int step) {
        TFormatOption o;
        o.Indent = step;
        return o;
    };
    // The step is held between 0 and 99. The largest int gives 99 blanks, and -4 gives the same
    // text as 0.
    EXPECT_EQ(FormatSQL(block, withStep(std::numeric_limits<int>::max())),
              lines({u"BEGIN"_s, QString(99, u' ') + u"SELECT A"_s, QString(99, u' ') + u"  FROM T;"_s, u"END;"_s}));
    EXPECT_EQ(FormatSQL(block, withStep(-4)), FormatSQL(block, withStep(0)));
    EXPECT_EQ(FormatSQL(block, withStep(0)), lines({u"BEGIN"_s, u"SELECT A"_s, u"  FROM T;"_s, u"END;"_s}));
}

// Unbalanced quotes, brackets and comments never throw and keep their text to the end.
TEST(FormatSQL, KeepsTheTextOfLiteralsAndCommentsEvenUnclosed)
{
    // What counts as unclosed differs by mark. An open quote or block comment takes the rest of
    // the text, which stays as typed, so its from is neither upper-cased nor moved to a new line.
    // An open bracket takes nothing, so FROM still starts its clause.
    const struct { QString in, out; } cases[] = {
        {u"select 'abc from t"_s, u"SELECT 'abc from t"_s},
        {u"select a /* open from t"_s, u"SELECT A /* open from t"_s},
        {u"select a from t where b = 1 -- last"_s, lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE B = 1 -- last"_s})},
        {u"select \"a b from t"_s, u"SELECT \"a b from t"_s},
        {u"select [a from t"_s, u"SELECT [A"_s + u"\r\n  FROM T"_s},
        // an unclosed parenthesis keeps the rest of the statement inside it, on its line
        {u"select (a from t"_s, u"SELECT (A FROM T"_s},
        {u"select 'it''s' from t"_s, u"SELECT 'it''s'"_s + u"\r\n  FROM T"_s},
        // a literal keeps its line breaks, its tabs and its blanks
        {u"insert into t (a) values ('x\r\n  y\tz')"_s,
         lines({u"INSERT INTO T"_s, u"       (A)"_s, u"VALUES ('x"_s, u"  y\tz')"_s})},
        {u"print 'a\r\n  b'"_s, u"PRINT 'a\r\n  b'"_s},
        {u"print 'a\r\n  b"_s, u"PRINT 'a\r\n  b"_s},
        // a quote inside a comment opens no literal
        {u"select a -- don't\r\nfrom t"_s, lines({u"SELECT A -- don't"_s, u"  FROM T"_s})},
        // a comment end without its start is text, kept apart from any comment start
        {u"select a, b */ from t"_s, lines({u"SELECT A"_s, u"      ,B * /"_s, u"  FROM T"_s})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSQL(c.in, TFormatOption{}), c.out) << c.in.toStdString();
}

// Conditions and assigned values keep operators and words that belong together joined.
TEST(FormatSQL, ConditionsKeepTheStatementValid)
{
    // An AND starts a new line when it joins two conditions, but not when it belongs to BETWEEN or
    // stands inside parentheses. So in "b between 1 and 2 and c <= 3" the first AND stays and the
    // second breaks the line. An operator such as !< must not be split by a blank, and two minus
    // signs must not be pushed together, because they would start a comment.
    const struct { QString in, out; } cases[] = {
        {u"select a from t where b != 1 and c !< 2"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE B != 1"_s, u"   AND C !< 2"_s})},
        {u"select a from t where (b between @x and @y)"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE (B BETWEEN @X AND @Y)"_s})},
        {u"select a from t where b between 1 and 2 and c <= 3"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE B BETWEEN 1 AND 2"_s, u"   AND C <= 3"_s})},
        {u"select a from t where b = 1 and(c = 2 or d = 3)"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE B = 1"_s, u"   AND (C = 2 OR D = 3)"_s})},
        // signs kept apart never meet as a comment start, and a number keeps its exponent and
        // its letters as written
        {u"select a from t where b = - -5 and c = 1e-5 and d = 0x1f"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE B = - -5"_s, u"   AND C = 1e-5"_s, u"   AND D = 0x1f"_s})},
        {u"update t set a = 2.5e-3 where b = c - -d"_s,
         lines({u"UPDATE T"_s, u"   SET A = 2.5e-3"_s, u" WHERE B = C - -D"_s})},
        // comparisons inside an assigned value and compound assignments stay one operator
        {u"update t set a += 1, b = case when c <= 1 then 0 when c <> 2 then 1 end, e -= 1 where d >= 3"_s,
         lines({u"UPDATE T"_s, u"   SET A += 1"_s, u"      ,B = CASE WHEN C <= 1 THEN 0 WHEN C <> 2 THEN 1 END"_s,
                u"      ,E -= 1"_s, u" WHERE D >= 3"_s})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSQL(c.in, TFormatOption{}), c.out) << c.in.toStdString();
}

// A minus or slash is an operator unless it starts a comment: one before a comment, or alone
// on its line, stays in the statement.
TEST(FormatSQL, OperatorsBeforeCommentsAndOnTheirOwnLineStay)
{
    // After the line comment B has to go on a new line, yet it still belongs to the same item, so
    // it gets no comma and stands under A. In the second case the three lines of the assignment
    // come back as the one expression B - C.
    const struct { QString in, out; } cases[] = {
        {u"select a / -- half\r\nb, c - /* less */ d from t"_s,
         lines({u"SELECT A / -- half"_s, u"       B"_s, u"      ,C - /* less */ D"_s, u"  FROM T"_s})},
        {u"update t set a = b\r\n-\r\nc where d = 1"_s, lines({u"UPDATE T"_s, u"   SET A = B - C"_s, u" WHERE D = 1"_s})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSQL(c.in, TFormatOption{}), c.out) << c.in.toStdString();
}

// A statement word that a statement does not take (SET after a query) starts the next
// statement on its own line: it neither runs into the word before it nor lands inside a
// line comment.
TEST(FormatSQL, WordsNeverRunTogetherOrIntoComments)
{
    // The case with lone line feeds shows that output lines end in CR LF whatever the input used,
    // and that go and the word after it each get their own line.
    const struct { QString in, out; } cases[] = {
        {lines({u"select a from t where x = 1 -- c"_s, u"set @a = 1"_s}),
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE X = 1 -- c"_s, u"SET @A = 1\r"_s})},
        {lines({u"select b from u"_s, u"set @b = 2"_s}), lines({u"SELECT B"_s, u"  FROM U"_s, u"SET @B = 2\r"_s})},
        {lines({u"select a -- c"_s, u"set @b = 2"_s}), lines({u"SELECT A -- c"_s, u"SET @B = 2\r"_s})},
        {u"insert into t (a) values (1)\ngo\nset nocount on"_s,
         lines({u"INSERT INTO T"_s, u"       (A)"_s, u"VALUES (1) "_s, u"go"_s, u"SET NOCOUNT ON\r"_s})},
        {lines({u"select a from t"_s, u"go"_s, u"exec p"_s}),
         lines({u"SELECT A"_s, u"  FROM T "_s, u"go"_s, u"EXEC P\r"_s})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSQL(c.in, TFormatOption{}), c.out) << c.in.toStdString();
}

// Texts whose first formatting must already be final: a literal behind the AND of BETWEEN,
// and the WHERE of a filtered index or statistics, which stands outside any statement.
TEST(FormatSQL, BetweenLiteralsAndFilterClausesFormatOnce)
{
    const struct { QString in, out; } cases[] = {
        {u"select a from t where d between '2020-01-01' and '2020-12-31' and e <> 0"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE D BETWEEN'2020-01-01' AND'2020-12-31'"_s, u"   AND E <> 0"_s})},
        {u"create statistics st on t (a) where b = 1 and c = 'x'\r\ngo\r\nselect a from t"_s,
         lines({u"CREATE STATISTICS ST ON T (A) WHERE B = 1 AND C = 'x'"_s, u"go"_s, u"SELECT A"_s, u"  FROM T"_s})},
        {u"where a = 1 and b = 2"_s, u"WHERE A = 1 AND B = 2\r"_s},
    };
    // Formatting the result again catches layouts that settle on the second pass. The last row is
    // a strict one: its output ends in a carriage return, and the second pass must not add
    // another.
    for (const auto& c : cases) {
        const QString once = FormatSQL(c.in, TFormatOption{});
        EXPECT_EQ(once, c.out) << c.in.toStdString();
        EXPECT_EQ(FormatSQL(once, TFormatOption{}), once) << c.in.toStdString();
    }
}

// A bracketed name stays the same name whatever it holds, its case included.
TEST(FormatSQL, BracketedNamesAreOneWord)
{
    // The contents are chosen to mislead a scanner: a comma that would split the list, two hyphens
    // that would start a comment, a quote that would open a literal, and a double blank that would
    // be reduced.
    EXPECT_EQ(FormatSQL(u"select [a,b], [c--d] , [it's], [x  (y)] from t where [p q] = 'abc def' and [ z] = 1"_s,
                        TFormatOption{}),
              lines({u"SELECT [a,b]"_s, u"      ,[c--d]"_s, u"      ,[it's]"_s, u"      ,[x  (y)]"_s, u"  FROM T"_s,
                     u" WHERE [p q] ='abc def'"_s, u"   AND [ z] = 1"_s}));
    // an unclosed bracket takes nothing with it
    EXPECT_EQ(FormatSQL(u"select [a from t where x = 'abc'"_s, TFormatOption{}),
              lines({u"SELECT [A"_s, u"  FROM T"_s, u" WHERE X ='abc'"_s}));
}

TEST(FormatSQL, LineFeedsAloneEndLinesLikeCrLf)
{
    // The line comments make this more than a matter of blanks: if a lone line feed did not end
    // them, the rest of the statement would become comment.
    const QString crlf = lines({u"select a -- Note"_s, u", b from t where x = 1 -- Cond"_s, u"and y = 2"_s});
    QString lf = crlf;
    lf.replace(u"\r\n"_s, u"\n"_s);
    EXPECT_EQ(FormatSQL(lf, TFormatOption{}), FormatSQL(crlf, TFormatOption{}));
}

namespace {

// Every combination of the settings that change the layout or the case.
std::vector<TFormatOption> allSettings()
{
    std::vector<TFormatOption> all;
    // Counts through 144 combinations. The low four bits of m are the four layout switches, and
    // the rest chooses one of three values for each case setting. For m = 100 the low bits are 4,
    // so CommaPos is 1; 100 / 16 is 6, so ReserveTrans is 0; and 100 / 48 is 2, so ItemTrans is 2.
    for (int m = 0; m < 16 * 9; ++m) {
        TFormatOption o;
        o.ItemReturn = m & 1;
        o.ReservePos = (m >> 1) & 1;
        o.CommaPos = (m >> 2) & 1;
        o.AndPos = (m >> 3) & 1;
        o.ReserveTrans = (m / 16) % 3;
        o.ItemTrans = (m / 48) % 3;
        all.push_back(o);
    }
    return all;
}

QString readSample()
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR "/data/format_sample.sql"));
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. If the file cannot be opened, the failure is recorded and an empty text is returned.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(FormatSQL, FormattingItsOwnOutputChangesNothing)
{
    // Mostly statements whose default layout is checked above, here repeated under settings for
    // which no expected text is written down.
    const QStringList texts = {
        readSample(),
        kSelect,
        u"insert into t1 (a, b, c) values (1, 'x', 3)"_s,
        u"update t1 set a = 1, b = 'x' where c = 2"_s,
        u"delete from t1 where a in (1, 2) and d like 'x%'"_s,
        u"select a.id, count(*) from t1 a inner join t2 b on a.id = b.id left outer join t3 c on c.id = a.id"_s,
        u"select left(name, 3) from t where b in (select c from u)"_s,
        lines({u"/* Head */"_s, u"select a -- Note"_s, u", b from t where x = 1 -- Cond"_s, u"and y = 2"_s,
               u"go"_s, u"select b from u"_s}),
    };
    for (const TFormatOption& o : allSettings()) {
        for (const QString& text : texts) {
            const QString once = FormatSQL(text, o);
            // Stops at the first failure and names the settings and the start of the text, which
            // is enough to repeat the case alone.
            ASSERT_EQ(FormatSQL(once, o), once)
                << "ItemReturn " << o.ItemReturn << " ReservePos " << o.ReservePos << " CommaPos " << o.CommaPos
                << " AndPos " << o.AndPos << " ReserveTrans " << o.ReserveTrans << " ItemTrans " << o.ItemTrans
                << "\n" << text.left(60).toStdString();
        }
    }
}

namespace {

// The tokens the server reads: words and numbers (case folded unless exactCase), literals,
// comments (nested), bracketed and quoted names exactly, batch separator lines whole, and
// operators, so that a changed statement shows whatever blanks moved.
QStringList sqlTokens(const QString& s, bool exactCase = false)
{
    // The dot belongs to a word, so t.b is one token and a blank put beside its dot would show as
    // a difference. Characters above 127 count as word characters whatever their class.
    const auto isWordChar = [](QChar c) {
        return c.isLetterOrNumber() || QStringView(u"_@#$.").contains(c) || c.unicode() > 127;
    };
    // Listed so that a pair split by a blank becomes two tokens: <= is one token, but < = is two,
    // and the comparison fails.
    const QStringList twoCharOperators = {u"<="_s, u">="_s, u"<>"_s, u"!="_s, u"!<"_s, u"!>"_s, u"+="_s,
                                          u"-="_s, u"*="_s, u"/="_s, u"%="_s, u"&="_s, u"|="_s, u"^="_s,
                                          u"||"_s, u"::"_s};
    // Folding applies to plain words. Literals, comments and quoted or bracketed names are added
    // exactly as they stand in either mode.
    const auto word = [exactCase](const QString& w) { return exactCase ? w : w.toUpper(); };
    QStringList tokens;
    qsizetype i = 0;
    const qsizetype n = s.size();
    // True until the first visible character of a line has been seen, because a batch separator
    // counts only at the start of a line. Line breaks inside a comment or literal do not set it,
    // since such tokens are read in one go.
    bool lineStart = true;
    while (i < n) {
        const QChar c = s[i];
        const QStringView two = QStringView(s).mid(i, 2);
        qsizetype j = i + 1;
        if (c.isSpace()) {
            if (c == u'\n' || c == u'\r')
                lineStart = true;
            ++i;
            continue;
        }
        // Looks ahead to the end of the line without moving i. If the line is no separator,
        // scanning goes on from its first character as usual.
        if (lineStart) {
            lineStart = false;
            qsizetype end = i;
            while (end < n && s[end] != u'\r' && s[end] != u'\n')
                ++end;
            if (IsBatchSeparator(QStringView(s).mid(i, end - i))) {
                // The line is kept whole with a mark in front, so the count of "go 5" is compared
                // too, and a go that lost its own line becomes an ordinary word and shows as a
                // difference.
                tokens << u"GO-LINE "_s + s.mid(i, end - i);
                i = end;
                continue;
            }
        }
        if (two == u"--") {
            // Stops before the line break, which is no part of the token, so a change from LF to
            // CR LF after a comment is allowed.
            while (j < n && s[j] != u'\r' && s[j] != u'\n')
                ++j;
            tokens << s.mid(i, j - i);
        } else if (two == u"/*") {
            int depth = 1;
            for (j = i + 2; j < n && depth > 0;) {
                const QStringView m = QStringView(s).mid(j, 2);
                depth += m == u"/*" ? 1 : m == u"*/" ? -1 : 0;
                j += m == u"/*" || m == u"*/" ? 2 : 1;
            }
            tokens << s.mid(i, j - i);
        } else if (c == u'\'' || c == u'"') {
            // A doubled quote is stepped over as a pair, so 'it''s' is one token. The same loop
            // serves single and double quotes.
            while (j < n && !(s[j] == c && !(j + 1 < n && s[j + 1] == c)))
                j += s[j] == c ? 2 : 1;
            // Takes in the closing mark, or stops at the end of the text when there is none.
            j = qMin(j + 1, n);
            tokens << s.mid(i, j - i);
        } else if (c == u'[' && s.indexOf(u']', i) > 0) {
            // Reached when a closing bracket follows somewhere; otherwise the opening bracket is a
            // token of its own and the words behind it are read as words. A doubled closing
            // bracket belongs to the name.
            while (j < n && !(s[j] == u']' && !(j + 1 < n && s[j + 1] == u']')))
                j += s[j] == u']' ? 2 : 1;
            j = qMin(j + 1, n);
            tokens << s.mid(i, j - i);
        } else if (c.isDigit()) {
            // a number's exponent sign is part of it: 1e-5
            while (j < n && (isWordChar(s[j]) || (QStringView(u"+-").contains(s[j]) && (s[j - 1] == u'e' || s[j - 1] == u'E'))))
                ++j;
            // Numbers are folded in both modes, so the letters in 0x1f or 1e-5 are left to the
            // cases with written-out results.
            tokens << s.mid(i, j - i).toUpper();
        } else if (isWordChar(c)) {
            while (j < n && isWordChar(s[j]))
                ++j;
            tokens << word(s.mid(i, j - i));
        } else {
            j = twoCharOperators.contains(two.toString()) ? i + 2 : i + 1;
            tokens << s.mid(i, j - i);
        }
        i = j;
    }
    return tokens;
}

// Statements of every kind built from expressions with operators, literals, numbers,
// comments and line breaks in random places.
class StatementMaker {
public:
    // The kind of statement is drawn first and the parts after it. How the draws within one
    // expression are ordered is up to the compiler, so the same seed can give other statements
    // elsewhere; the failure message therefore prints the SQL itself.
    QString next()
    {
        switch (pick(5)) {
        case 0: return u"select "_s + expr(0) + u" x, "_s + expr(0) + u" from t where "_s + conditions()
                       + u" order by "_s + expr(0) + u" desc"_s;
        // The operator and the equals sign form a compound assignment such as += or ^=, and all
        // eight that can arise are known to sqlTokens as one token.
        case 1: return u"update t set a = "_s + expr(0) + u", b "_s + kOperators[pick(8)] + u"= "_s + expr(0)
                       + u" where "_s + conditions();
        case 2: return u"insert into t (a, b) values ("_s + expr(0) + u", "_s + expr(0) + u")"_s;
        case 3: return u"delete from t where "_s + conditions();
        default: return u"select a from t join u on "_s + conditions() + u" group by a having "_s + conditions();
        }
    }

private:
    // The order matters: entries 8 to 10 are the three string literals, and the LIKE condition
    // picks from them by index. A new entry belongs at the end.
    inline static const QStringList kAtoms = {u"a"_s, u"t.b"_s, u"[c d]"_s, u"@v"_s, u"1"_s, u"2.5"_s,
                                              u"1e-5"_s, u"0x1F"_s, u"'x'"_s, u"N'y'"_s, u"'it''s'"_s,
                                              u"NULL"_s, u"getdate()"_s, u"isnull(a, 0)"_s, u"-1"_s, u"(a + 1)"_s};
    // The counts 8 here and 9 for the comparisons are written as numbers where a value is drawn,
    // so a longer list needs those calls changed too.
    inline static const QStringList kOperators = {u"+"_s, u"-"_s, u"*"_s, u"/"_s, u"%"_s, u"&"_s, u"|"_s, u"^"_s};
    inline static const QStringList kComparisons = {u"="_s, u"<>"_s, u"!="_s, u"<"_s, u">"_s,
                                                    u"<="_s, u">="_s, u"!<"_s, u"!>"_s};
    // The line comment brings its own line break, so the operand that follows stays outside it.
    // The empty gap can join a minus to the atom -1, as in a--1, which starts a comment; the
    // formatter has to keep the tokens of such a text as well.
    inline static const QStringList kGaps = {u" "_s, u""_s, u"\r\n"_s, u" /* c */ "_s, u" -- c\r\n"_s, u"  "_s};

    int pick(int n)
    {
        // The unsigned product wraps around, which is well defined. The low eight bits are dropped
        // because they repeat after short periods in this kind of generator. The result lies
        // between 0 and n - 1, so n must be above zero. From the seed 4242 the first state is
        // 3892296291, shifted it is 15204282, and modulo 5 that is 2, so the first statement is an
        // INSERT.
        m_seed = m_seed * 1103515245u + 12345u;
        return int((m_seed >> 8) % quint32(n));
    }
    // Half of the draws give a plain blank at once, which keeps the unusual gaps from filling the
    // whole statement.
    QString gap() { return pick(2) ? u" "_s : kGaps[pick(kGaps.size())]; }
    QString expr(int depth)
    {
        // Beyond depth 2 the draw is limited to 0 and 1, both of which give an atom, so the
        // recursion ends at depth 3 at the latest. Above that, two of the five outcomes are atoms.
        switch (pick(depth > 2 ? 2 : 5)) {
        case 0:
        case 1: return kAtoms[pick(kAtoms.size())];
        case 2: return expr(depth + 1) + gap() + kOperators[pick(8)] + gap() + expr(depth + 1);
        case 3: return u"case when "_s + expr(depth + 1) + gap() + kComparisons[pick(9)] + gap() + expr(depth + 1)
                       + u" then "_s + expr(depth + 1) + u" else "_s + expr(depth + 1) + u" end"_s;
        default: return u"coalesce("_s + expr(depth + 1) + u","_s + gap() + expr(depth + 1) + u")"_s;
        }
    }
    QString condition()
    {
        switch (pick(5)) {
        // The bounds start at depth 1 and so stay smaller. The AND of this BETWEEN may be followed
        // by one that joins conditions, and the formatter has to tell the two apart.
        case 0: return expr(0) + u" between "_s + expr(1) + u" and "_s + expr(1);
        case 1: return expr(0) + u" in ("_s + expr(1) + u", "_s + expr(1) + u")"_s;
        case 2: return expr(0) + u" like "_s + kAtoms[8 + pick(3)];
        case 3: return expr(0) + u" is not null"_s;
        default: return expr(0) + gap() + kComparisons[pick(9)] + gap() + expr(0);
        }
    }
    QString conditions()
    {
        QString s = condition();
        // Adds up to two more conditions, so a clause holds one to three, joined by and or or
        // without parentheses.
        for (int i = pick(3); i > 0; --i)
            s += (pick(2) ? u" and "_s : u" or "_s) + condition();
        return s;
    }

    // A fixed start value makes the sequence repeatable from run to run.
    quint32 m_seed = 4242;
};

} // namespace

// Blanks, line breaks and case may change; what the server reads may not.
TEST(FormatSQL, StatementsKeepEveryTokenUnderEverySetting)
{
    const std::vector<TFormatOption> settings = allSettings();
    StatementMaker maker;
    for (int round = 0; round < 1500; ++round) {
        const QString sql = maker.next();
        // Goes through the settings in turn. 1500 rounds over 144 combinations give each of them
        // ten statements, and the first 60 an eleventh.
        const TFormatOption& o = settings[size_t(round) % settings.size()];
        const QString once = FormatSQL(sql, o);
        // Words are compared with their case folded here, because most of the settings may change
        // it.
        ASSERT_EQ(sqlTokens(once), sqlTokens(sql)) << sql.toStdString() << "\n" << once.toStdString();
        ASSERT_EQ(FormatSQL(once, o), once) << sql.toStdString();
    }
}

namespace {

std::string settingsName(const TFormatOption& o)
{
    return "ItemReturn " + std::to_string(o.ItemReturn) + " ReservePos " + std::to_string(o.ReservePos)
        + " CommaPos " + std::to_string(o.CommaPos) + " AndPos " + std::to_string(o.AndPos) + " ReserveTrans "
        + std::to_string(o.ReserveTrans) + " ItemTrans " + std::to_string(o.ItemTrans);
}

// Takes the bare file name and adds the folder for test data. A file that cannot be opened is
// recorded as a failure and read as empty text.
QString readData(const char* name)
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR "/data/") + QLatin1StringView(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

// Tokens kept (words exactly when neither case option changes them), and a second
// formatting changes nothing.
void expectMeaningKept(const QString& sql, const TFormatOption& o, const QString& once)
{
    // The value 2 leaves the case as written. With both settings at 2, even a changed capital
    // letter is an error.
    const bool exact = o.ReserveTrans == 2 && o.ItemTrans == 2;
    // A failed assertion leaves this helper but not the loop that calls it, so the remaining
    // settings are still tried and reported.
    ASSERT_EQ(sqlTokens(once, exact), sqlTokens(sql, exact)) << settingsName(o) << "\n" << once.toStdString();
    ASSERT_EQ(FormatSQL(once, o), once) << settingsName(o) << "\n" << once.toStdString();
}

} // namespace

// Scripts as they are written, without semicolons: each case once changed what the
// statement meant. Every token stays, and the layout is the one a reader expects.
TEST(FormatSQL, RealWorldScriptsKeepTheirMeaning)
{
    TFormatOption unchanged;
    unchanged.ReserveTrans = 2;
    unchanged.ItemTrans = 2;
    // Rows without their own settings use the defaults. Inputs use lone line feeds where several
    // lines are given; in the results these become CR LF, except inside block comments, whose
    // breaks and blanks stay untouched.
    const struct { const char* why; QString in; QString out; TFormatOption settings = {}; } cases[] = {
        {"GO ends the statement and stays alone",
         u"select a from t where k = 1\ngo\nset ansi_nulls on\ngo\n"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE K = 1"_s, u"go"_s, u"SET ANSI_NULLS ON"_s, u"go"_s, u""_s})},
        {"INSERT ... EXEC, then the next statement",
         u"insert into t (c)\nexec p\nselect d from u"_s,
         lines({u"INSERT INTO T"_s, u"       (C)"_s, u"EXEC P"_s, u"SELECT D"_s, u"  FROM U"_s})},
        {"compound assignments stay one operator",
         u"select @n = count(*) from t where k = 1\nset @s += 'x'\nset @a *= 2 set @b %= 3 set @c &= 1 set @d |= 2 set @e ^= 4"_s,
         lines({u"SELECT @N = COUNT(*) "_s, u"  FROM T"_s, u" WHERE K = 1"_s, u"SET @S += 'x'"_s, u"SET @A *= 2"_s,
                u"SET @B %= 3"_s, u"SET @C &= 1"_s, u"SET @D |= 2"_s, u"SET @E ^= 4\r"_s})},
        {"BY stays in OVER clauses",
         u"select a, row_number() over (order by a) as r, sum(b) over (partition by c) as s from t order by a"_s,
         lines({u"SELECT A"_s, u"      ,ROW_NUMBER() OVER (ORDER BY A) AS R"_s, u"      ,SUM(B) OVER (PARTITION BY C) AS S"_s,
                u"  FROM T"_s, u" ORDER BY A"_s})},
        {"GROUP without BY is a word",
         u"select percentile_cont(0.5) within group (order by a) over () from t option (hash group)"_s,
         lines({u"SELECT PERCENTILE_CONT(0.5) WITHIN GROUP (ORDER BY A) OVER () "_s, u"  FROM T OPTION (HASH GROUP)"_s})},
        {"INTO stays outside INSERT INTO",
         u"insert into t (c) exec p\nfetch next from cur into @v"_s,
         lines({u"INSERT INTO T"_s, u"       (C)"_s, u"EXEC P"_s, u"FETCH NEXT FROM CUR INTO @V\r"_s})},
        {"AND before a comment that ends the line",
         u"select a from t where b > 1 and /* note */\nd < 2"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE B > 1"_s, u"   AND /* note */"_s, u"       D < 2"_s})},
        {"a comment line starting with a clause word is comment",
         u"select a /* note\nfrom here on it's fine */, b from t where c = 'x'"_s,
         lines({u"SELECT A /* note\nfrom here on it's fine */"_s, u"      ,B"_s, u"  FROM T"_s, u" WHERE C ='x'"_s})},
        {"/*/ opens a comment only",
         u"select a /*/ don't */, b from t where c = 'x'"_s,
         lines({u"SELECT A /*/ don't */"_s, u"      ,B"_s, u"  FROM T"_s, u" WHERE C ='x'"_s})},
        {"block comments nest",
         u"select a /* outer /* inner */ don't */, b from t where c = 'x'"_s,
         lines({u"SELECT A /* outer /* inner */ don't */"_s, u"      ,B"_s, u"  FROM T"_s, u" WHERE C ='x'"_s})},
        {"blanks inside comments stay",
         u"select a /*  x\n\t  aligned   text\n      here */ from t"_s,
         lines({u"SELECT A /*  x\n\t  aligned   text\n      here */"_s, u"  FROM T"_s})},
        {"GO with a count stays whole",
         u"select a from t\ngo 5\nselect b from u"_s,
         lines({u"SELECT A"_s, u"  FROM T "_s, u"go 5"_s, u"SELECT B"_s, u"  FROM U"_s})},
        {"no blank left at a line end",
         u"select a from t where c = 1 and d = case when e = 1 then 'x' else 'y' end\nselect b from u"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE C = 1"_s, u"   AND D = CASE WHEN E = 1 THEN'x' ELSE'y' END"_s,
                u"SELECT B"_s, u"  FROM U"_s})},
        {"keywords unchanged stay as written",
         u"select a from t group by a order by a"_s,
         lines({u"select a"_s, u"  from t"_s, u" group by a"_s, u" order by a"_s}), unchanged},
        {"comment marks inside brackets are names",
         u"select [a--b], c from t where [x/*y] = 1"_s,
         lines({u"SELECT [a--b]"_s, u"      ,C"_s, u"  FROM T"_s, u" WHERE [x/*y] = 1"_s})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The written layout is checked under one setting per row. The loop after it checks the
        // same input under every combination, where the tokens and the second pass are what
        // counts.
        const QString once = FormatSQL(c.in, c.settings);
        EXPECT_EQ(once, c.out);
        for (const TFormatOption& o : allSettings())
            expectMeaningKept(c.in, o, FormatSQL(c.in, o));
    }
}

// A script of our own with what real scripts hold: procedures without semicolons, GO with
// counts and comments, nested comments, IF EXISTS, INSERT ... EXEC, compound assignments,
// window functions, WITHIN GROUP, OPTION, CTEs, MERGE, TRY/CATCH, cursors, dynamic SQL in
// literals, Japanese text, lines ending in CR LF and in LF.
TEST(FormatSQL, ScriptKeepsItsTokensUnderEverySetting)
{
    const QString script = readData("tsql_body.sql");
    // Makes sure the file still mixes both line endings. Each CR LF also counts as a line feed, so
    // the second condition holds when at least one line ends in a lone line feed. A tool that
    // unified the endings would otherwise weaken the test unnoticed.
    ASSERT_TRUE(script.count(u"\r\n"_s) > 0 && script.count(u"\r\n"_s) < script.count(u'\n'));
    for (const TFormatOption& o : allSettings())
        expectMeaningKept(script, o, FormatSQL(script, o));
}

TEST(ExtractExecuteSQL, TakesTheFirstLiteral)
{
    // With check set, the text must begin with exec sp_executesql, in any case, or it comes back
    // unchanged; without it the first literal anywhere is taken. Tabs, CR LF and the wide blank
    // U+3000 may stand between the two words. Inside the literal a doubled quote becomes one, so
    // 'it''s' gives it's. Text without a literal is returned as it was.
    const struct { QString source; bool check; QString out; } cases[] = {
        {u"exec sp_executesql N'select * from t where n = ''a''', N'@p int', @p = 1"_s, true,
         u"select * from t where n = 'a'"_s},
        {u"EXEC\r\n\tsp_executesql\u3000N'select 1'"_s, true, u"select 1"_s},
        {u"select 'x'"_s, true, u"select 'x'"_s},
        {u"exec\nsp_executesql N'select 1'"_s, true, u"exec\nsp_executesql N'select 1'"_s},   // a lone LF is no blank
        {u"exec sp_exec N'select 1'"_s, true, u"exec sp_exec N'select 1'"_s},
        {u"select 'x', 'y'"_s, false, u"x"_s},
        {u"select 'x"_s, false, u"select 'x"_s},
        {u"select x"_s, false, u"select x"_s},
        {u"print 'it''s'"_s, false, u"it's"_s},
        {u"print 'ab'''"_s, false, u"ab'"_s},
        {u"print 'ab''"_s, false, u"ab'"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractExecuteSQL(c.source, c.check), c.out) << c.source.toStdString();
}

} // namespace qvsub_format_test

#include "core/qvsub_format.h"

#include "support/qvtest.h"

#include <QFile>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Golden lines joined with CR LF, the formatter's line break.
QString lines(std::initializer_list<QString> l)
{
    return QStringList(l).join(u"\r\n"_s);
}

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
    const TFormatOption saved = FormatOption;
    FormatOption.CommaPos = 1;
    const QString commaEnd = FormatSQL(u"select a, b from t"_s);
    FormatOption = saved;
    EXPECT_EQ(commaEnd, lines({u"SELECT A,"_s, u"       B"_s, u"  FROM T"_s}));
    EXPECT_EQ(FormatSQL(u"select a, b from t"_s), lines({u"SELECT A"_s, u"      ,B"_s, u"  FROM T"_s}));
}

TEST(FormatSQL, BlocksIndentTheirStatements)
{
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
    const auto withStep = [](int step) {
        TFormatOption o;
        o.Indent = step;
        return o;
    };
    EXPECT_EQ(FormatSQL(block, withStep(std::numeric_limits<int>::max())),
              lines({u"BEGIN"_s, QString(99, u' ') + u"SELECT A"_s, QString(99, u' ') + u"  FROM T;"_s, u"END;"_s}));
    EXPECT_EQ(FormatSQL(block, withStep(-4)), FormatSQL(block, withStep(0)));
    EXPECT_EQ(FormatSQL(block, withStep(0)), lines({u"BEGIN"_s, u"SELECT A"_s, u"  FROM T;"_s, u"END;"_s}));
}

// Unbalanced quotes, brackets and comments never throw and keep their text to the end.
TEST(FormatSQL, KeepsTheTextOfLiteralsAndCommentsEvenUnclosed)
{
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
    const struct { QString in, out; } cases[] = {
        {u"select a from t where b != 1 and c !< 2"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE B != 1"_s, u"   AND C !< 2"_s})},
        {u"select a from t where (b between @x and @y)"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE (B BETWEEN @X AND @Y)"_s})},
        {u"select a from t where b between 1 and 2 and c <= 3"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE B BETWEEN 1 AND 2"_s, u"   AND C <= 3"_s})},
        {u"select a from t where b = 1 and(c = 2 or d = 3)"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE B = 1"_s, u"   AND (C = 2 OR D = 3)"_s})},
        // signs kept apart never meet as a comment start, and a number keeps its exponent
        {u"select a from t where b = - -5 and c = 1e-5"_s,
         lines({u"SELECT A"_s, u"  FROM T"_s, u" WHERE B = - -5"_s, u"   AND C = 1E-5"_s})},
        {u"update t set a = 2.5e-3 where b = c - -d"_s,
         lines({u"UPDATE T"_s, u"   SET A = 2.5E-3"_s, u" WHERE B = C - -D"_s})},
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
    for (const auto& c : cases) {
        const QString once = FormatSQL(c.in, TFormatOption{});
        EXPECT_EQ(once, c.out) << c.in.toStdString();
        EXPECT_EQ(FormatSQL(once, TFormatOption{}), once) << c.in.toStdString();
    }
}

// A bracketed name stays the same name whatever it holds, its case included.
TEST(FormatSQL, BracketedNamesAreOneWord)
{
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
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(FormatSQL, FormattingItsOwnOutputChangesNothing)
{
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
            ASSERT_EQ(FormatSQL(once, o), once)
                << "ItemReturn " << o.ItemReturn << " ReservePos " << o.ReservePos << " CommaPos " << o.CommaPos
                << " AndPos " << o.AndPos << " ReserveTrans " << o.ReserveTrans << " ItemTrans " << o.ItemTrans
                << "\n" << text.left(60).toStdString();
        }
    }
}

namespace {

// The tokens the server reads: words and numbers (case folded), literals, comments (blanks
// folded), and operators, so that a changed statement shows whatever blanks moved.
QStringList sqlTokens(const QString& s)
{
    const auto isWordChar = [](QChar c) {
        return c.isLetterOrNumber() || QStringView(u"_@#$.").contains(c) || c.unicode() > 127;
    };
    const QStringList twoCharOperators = {u"<="_s, u">="_s, u"<>"_s, u"!="_s, u"!<"_s, u"!>"_s, u"+="_s,
                                          u"-="_s, u"*="_s, u"/="_s, u"%="_s, u"&="_s, u"|="_s, u"^="_s};
    QStringList tokens;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        const QStringView two = QStringView(s).mid(i, 2);
        qsizetype j = i + 1;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (two == u"--") {
            while (j < n && s[j] != u'\r' && s[j] != u'\n')
                ++j;
            tokens << s.mid(i, j - i).simplified();
        } else if (two == u"/*") {
            j = s.indexOf(u"*/"_s, i + 2);
            j = j < 0 ? n : j + 2;
            tokens << s.mid(i, j - i).simplified();
        } else if (c == u'\'' || c == u'"') {
            while (j < n && !(s[j] == c && !(j + 1 < n && s[j + 1] == c)))
                j += s[j] == c ? 2 : 1;
            j = qMin(j + 1, n);
            tokens << s.mid(i, j - i);
        } else if (c == u'[') {
            j = s.indexOf(u']', i) + 1;
            tokens << s.mid(i, j - i).toUpper();
        } else if (c.isDigit()) {
            // a number's exponent sign is part of it: 1e-5
            while (j < n && (isWordChar(s[j]) || (s[j] == u'-' && (s[j - 1] == u'e' || s[j - 1] == u'E'))))
                ++j;
            tokens << s.mid(i, j - i).toUpper();
        } else if (isWordChar(c)) {
            while (j < n && isWordChar(s[j]))
                ++j;
            tokens << s.mid(i, j - i).toUpper();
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
    QString next()
    {
        switch (pick(5)) {
        case 0: return u"select "_s + expr(0) + u" x, "_s + expr(0) + u" from t where "_s + conditions()
                       + u" order by "_s + expr(0) + u" desc"_s;
        case 1: return u"update t set a = "_s + expr(0) + u", b "_s + kOperators[pick(8)] + u"= "_s + expr(0)
                       + u" where "_s + conditions();
        case 2: return u"insert into t (a, b) values ("_s + expr(0) + u", "_s + expr(0) + u")"_s;
        case 3: return u"delete from t where "_s + conditions();
        default: return u"select a from t join u on "_s + conditions() + u" group by a having "_s + conditions();
        }
    }

private:
    inline static const QStringList kAtoms = {u"a"_s, u"t.b"_s, u"[c d]"_s, u"@v"_s, u"1"_s, u"2.5"_s,
                                              u"1e-5"_s, u"0x1F"_s, u"'x'"_s, u"N'y'"_s, u"'it''s'"_s,
                                              u"NULL"_s, u"getdate()"_s, u"isnull(a, 0)"_s, u"-1"_s, u"(a + 1)"_s};
    inline static const QStringList kOperators = {u"+"_s, u"-"_s, u"*"_s, u"/"_s, u"%"_s, u"&"_s, u"|"_s, u"^"_s};
    inline static const QStringList kComparisons = {u"="_s, u"<>"_s, u"!="_s, u"<"_s, u">"_s,
                                                    u"<="_s, u">="_s, u"!<"_s, u"!>"_s};
    inline static const QStringList kGaps = {u" "_s, u""_s, u"\r\n"_s, u" /* c */ "_s, u" -- c\r\n"_s, u"  "_s};

    int pick(int n)
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return int((m_seed >> 8) % quint32(n));
    }
    QString gap() { return pick(2) ? u" "_s : kGaps[pick(kGaps.size())]; }
    QString expr(int depth)
    {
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
        for (int i = pick(3); i > 0; --i)
            s += (pick(2) ? u" and "_s : u" or "_s) + condition();
        return s;
    }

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
        const TFormatOption& o = settings[size_t(round) % settings.size()];
        const QString once = FormatSQL(sql, o);
        ASSERT_EQ(sqlTokens(once), sqlTokens(sql)) << sql.toStdString() << "\n" << once.toStdString();
        ASSERT_EQ(FormatSQL(once, o), once) << sql.toStdString();
    }
}

TEST(ExtractExecuteSQL, TakesTheFirstLiteral)
{
    const struct { QString source; bool check; QString out; } cases[] = {
        {u"exec sp_executesql N'select * from t where n = ''a''', N'@p int', @p = 1"_s, true,
         u"select * from t where n = 'a'"_s},
        {u"EXEC\r\n\tsp_executesql\u3000N'select 1'"_s, true, u"select 1"_s},
        {u"select 'x'"_s, true, u"select 'x'"_s},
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

/*
 * Checks the text helpers: quoting, cutting and trimming, search in ANSI bytes, display width,
 * conversion between half-width and full-width characters, and lenient reading of variants. Most
 * are tested by fixed pairs of input and output that mark the edges, such as positions past the
 * end or kana without a voiced form. Width conversion is run in both directions on the same pairs,
 * and the variant readers must hand back the caller's default for null or unreadable values.
 */
#include "core/qvsub_text.h"
#include "support/qvtest.h"

namespace qvsub_text_test {

using namespace Qt::StringLiterals;

TEST(QuoteSQLString, DoublesEveryInnerQuote)
{
    EXPECT_EQ(QuoteSQLString(u"O'Neil"), u"'O''Neil'"_s);
    EXPECT_EQ(QuoteSQLString(u""), u"''"_s);
    // The two leading quotes become four, and the opening quote makes five, so the text cannot
    // leave the literal.
    EXPECT_EQ(QuoteSQLString(u"''; DROP TABLE t --"), u"'''''; DROP TABLE t --'"_s);
}

TEST(StringHelpers, CopyRangeTrimBlankMatchAnyRemoveCR)
{
    // Positions count from 1 and both ends are included: 2 to 4 gives bcd. A start after the end
    // gives an empty string, and an end past the text is cut to its length.
    EXPECT_EQ(CopyRange(u"abcdef"_s, 2, 4), u"bcd"_s);
    EXPECT_EQ(CopyRange(u"abcdef"_s, 4, 3), u""_s);
    EXPECT_EQ(CopyRange(u"abcdef"_s, 5, 99), u"ef"_s);
    // Tab, CR, LF and blank are trimmed, but a vertical tab or form feed stops the trimming and
    // stays.
    EXPECT_EQ(TrimBlank(u"\t\r\n \va b \n"), u"\va b"_s);
    EXPECT_EQ(TrimBlank(u" \x0c"), u"\x0c"_s);
    EXPECT_TRUE(MatchAny(u"a.b", {u"x"_s, u"."_s}, true));
    EXPECT_FALSE(MatchAny(u"a.b", {u"."_s}, false));
    // With true the pattern may sit anywhere in the text, yet an empty pattern does not match
    // "ab"; with false the whole text must be equal, so empty matches empty.
    EXPECT_FALSE(MatchAny(u"ab", {u""_s}, true));
    EXPECT_TRUE(MatchAny(u"", {u""_s}, false));
    EXPECT_FALSE(MatchAny(u"AB", {u"ab"_s}, true));
    EXPECT_EQ(RemoveCR(u"a\r\nb\r"_s), u"a\nb"_s);
}

TEST(AnsiPosFrom, CountsBytesOfTheAnsiForm)
{
    // Each kanji takes two bytes, so the first 本 starts at byte 3, abc at 5 and the second 本 at 8
    // of nine bytes. Searching from 4 therefore finds 8, and a start of 10 lies past the end.
    const QByteArray s = ToAnsi(u"日本abc本");
    EXPECT_EQ(AnsiPosFrom(ToAnsi(u"本"), s, 1), 3);
    EXPECT_EQ(AnsiPosFrom(ToAnsi(u"本"), s, 4), 8);
    EXPECT_EQ(AnsiPosFrom("abc", s, 6), 0);
    EXPECT_EQ(AnsiPosFrom("c", s, 10), 0);
    EXPECT_EQ(FromAnsi(s), u"日本abc本"_s);
}

TEST(DisplayLength, HalfWidthCountsOneEverythingElseTwo)
{
    struct Case { const char* why; QString text; int width; };
    // The mixed name adds up to 11: two kanji count 4, ID 2, the blank 1, and the four half-width
    // characters 4, as the voiced mark is a character of its own.
    const Case cases[] = {
        {"half-width katakana and ASCII", u"ｱa"_s, 2},
        {"full-width katakana", u"ア"_s, 2},
        {"tab", u"\t"_s, 2},
        {"mixed column name", u"顧客ID ｺｰﾄﾞ"_s, 11},
        {"empty", u""_s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DisplayLength(c.text), c.width);
    }
}

TEST(WidthConversion, ConvertsBothWaysIncludingVoicedKana)
{
    struct Case { QString half; QString full; };
    // A half-width kana and its mark merge into one full-width character where one exists, as ｶﾞ
    // does to ガ. ｱﾞ has none, so its mark stays separate as ゛ and the way back still works.
    const Case cases[] = {
        {u"ABC xyz 123 !~\\"_s, u"ＡＢＣ　ｘｙｚ　１２３　！～＼"_s},
        {u"ｶﾞｷﾞｸﾞﾊﾟﾋﾟﾌﾞﾎﾟｳﾞﾜﾞｦﾞ"_s, u"ガギグパピブポヴヷヺ"_s},
        {u"ｧｨｩｪｫｯｬｭｮｰ｡｢｣､･"_s, u"ァィゥェォッャュョー。「」、・"_s},
        {u"ｱﾞ"_s, u"ア゛"_s},
        {u"ﾟｶ"_s, u"゜カ"_s},
        {u"ひらがな漢字"_s, u"ひらがな漢字"_s},
        {u"¥"_s, u"￥"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.half.toStdString());
        EXPECT_EQ(ToFullWidth(c.half), c.full);
        EXPECT_EQ(ToHalfWidth(c.full), c.half);
    }
    // These small kana have no half-width form and pass through unchanged.
    EXPECT_EQ(ToHalfWidth(u"ヮヵヶ"), u"ヮヵヶ"_s);
}

TEST(WidthConversion, LongTextComesBackWhole)
{
    // Pieces of a long text must not part a kana from its voiced mark.
    QString half;
    while (half.size() < 45000)
        half += u"ﾃﾞｰﾀﾍﾞｰｽ ｶﾞｲﾄﾞ SQL-01;"_s;
    const QString full = ToFullWidth(half);
    // U+FF9E is the half-width voiced mark; one left over would mean that it was converted apart
    // from its kana.
    EXPECT_FALSE(full.contains(QChar(0xFF9E)));
    const QString piece = u"データベース　ガイド　ＳＱＬ－０１；"_s;
    EXPECT_EQ(full.left(piece.size() * 2), piece + piece);
    EXPECT_EQ(ToHalfWidth(full), half);
}

TEST(VarConversion, NullAndBadValuesGiveTheDefault)
{
    EXPECT_EQ(VarToFloatDef(QVariant(), 1.5), 1.5);
    EXPECT_EQ(VarToFloatDef(QVariant::fromValue(nullptr), 1.5), 1.5);
    EXPECT_EQ(VarToFloatDef(u" 2.25 "_s, 1.5), 2.25);
    EXPECT_EQ(VarToFloatDef(u"abc"_s, 1.5), 1.5);
    EXPECT_EQ(VarToFloatDef(7, 1.5), 7.0);
    EXPECT_EQ(VarToIntDef(u"42"_s, -1), 42);
    // Halves go to the even neighbour: 2.5 gives 2, and the text 3.5 below gives 4.
    EXPECT_EQ(VarToIntDef(2.5, -1), 2);
    EXPECT_EQ(VarToIntDef(u"3.5"_s, -1), 4);
    // Too large for a 32-bit int, so the default comes back instead of a cut-off number.
    EXPECT_EQ(VarToIntDef(1e12, -1), -1);
    EXPECT_EQ(VarToIntDef(u""_s, -1), -1);
    const QDateTime def(QDate(2000, 1, 1), QTime(0, 0));
    EXPECT_EQ(VarToDateTimeDef(QVariant(), def), def);
    EXPECT_EQ(VarToDateTimeDef(u"2024/3/5 7:08:09"_s, def), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    EXPECT_EQ(VarToDateTimeDef(u"2024-03-05T07:08:09"_s, def), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    // The number counts days from 30 December 1899: 45356 is 5 March 2024, and .25 of a day is
    // 6:00.
    EXPECT_EQ(VarToDateTimeDef(45356.25, def), QDateTime(QDate(2024, 3, 5), QTime(6, 0)));
    EXPECT_EQ(VarToDateTimeDef(u"not a date"_s, def), def);
    EXPECT_EQ(VarToFloatDef(QDateTime(QDate(2024, 3, 5), QTime(6, 0)), 0), 45356.25);
}

} // namespace qvsub_text_test

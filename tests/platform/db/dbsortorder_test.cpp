// The order the program gives a column's values where it sorts a result itself, value pairs
// by type against what SQL Server's ORDER BY gives them, the keys a sort reads each value
// into once, and the same order whatever the machine's time zone.
#include "support/qvtest.h"

#include "platform/db/dbdataset.h"
#include "platform/db/dbsortorder.h"

#include <QCollator>

#include <ctime>
#include <optional>
#include <random>

namespace dbsortorder_test {

using namespace Qt::StringLiterals;

namespace {

FieldDef def(FieldType type, const QString& typeName)
{
    FieldDef d;
    d.type = type;
    d.typeName = typeName;
    return d;
}

using Value = std::optional<QString>;

// A result held in memory, sorted as a title click sorts it in the program.
class HeldRows : public DataSet {
public:
    HeldRows(const FieldDef& column, const std::vector<Value>& values)
    {
        openWith({column});
        for (const Value& v : values) {
            if (v)
                store().appendCell(QStringView(*v));
            else
                store().appendNull();
            store().endRow();
        }
        addStoredRows(0);
        resetPosition();
    }

    QStringList sortedTexts(bool descending)
    {
        sortRecords(0, descending);
        return texts();
    }

    // The values in the records' order.
    QStringList texts() const
    {
        QStringList out;
        for (int r = 0; r < loadedCount(); ++r)
            out << (cellIsNull(r, 0) ? u"NULL"_s : cellText(r, 0).toString());
        return out;
    }
};

struct OrderCase {
    const char* why;
    FieldDef column;
    QString a;
    QString b;
    int sign;   // of compare(a, b)
};

} // namespace

TEST(ServerOrder, ComparesAsTheServerDoes)
{
    const FieldDef nvarchar = def(FieldType::WideString, u"nvarchar"_s);
    const FieldDef decimal = def(FieldType::FMTBcd, u"decimal"_s);
    const FieldDef offset = def(FieldType::TimeStamp, u"datetimeoffset"_s);
    const FieldDef guid = def(FieldType::Guid, u"uniqueidentifier"_s);
    const OrderCase cases[] = {
        {"case ignored", nvarchar, u"apple"_s, u"APPLE"_s, 0},
        {"width ignored", nvarchar, u"ｂｅｔａ"_s, u"beta"_s, 0},
        {"hiragana and katakana of one reading", nvarchar, u"かたかな"_s, u"カタカナ"_s, 0},
        {"kana by reading", nvarchar, u"カタカナ"_s, u"さくら"_s, -1},
        {"accents count", nvarchar, u"e"_s, u"é"_s, -1},
        {"latin before kana", nvarchar, u"zebra"_s, u"あおい"_s, -1},
        {"decimal(38) beyond a double", decimal, u"12345678901234567.9"_s, u"12345678901234567.1"_s, 1},
        {"more digits are larger", decimal, u"10.0"_s, u"9.99"_s, 1},
        {"negatives turn round", decimal, u"-10.0"_s, u"-9.5"_s, -1},
        {"trailing zeros and minus zero", decimal, u"-0.00"_s, u"0"_s, 0},
        {"a fraction without its zero", decimal, u".5"_s, u"0.50"_s, 0},
        {"bigint by value", def(FieldType::LargeInt, u"bigint"_s), u"-5"_s, u"3"_s, -1},
        {"float by value", def(FieldType::Float, u"float"_s), u"1E20"_s, u"9.5"_s, 1},
        {"offset by instant", offset, u"2024-01-01 10:00:00.0000000 +09:00"_s, u"2024-01-01 05:00:00.0000000 +00:00"_s, -1},
        {"one instant, two offsets", offset, u"2024-01-01 10:00:00 +09:00"_s, u"2024-01-01 01:00:00 +00:00"_s, 0},
        {"the day changes with the offset", offset, u"2023-12-31 23:30:00 -02:00"_s, u"2024-01-01 01:00:00 +00:00"_s, 1},
        {"fractions after the instant", offset, u"2024-01-01 10:00:00.1234567 +09:00"_s,
         u"2024-01-01 01:00:00.1234566 +00:00"_s, 1},
        {"guid: the last six bytes first", guid, u"FF000000-0000-0000-0000-000000000000"_s,
         u"00000000-0000-0000-0000-000000000001"_s, -1},
        {"guid: the first group backwards", guid, u"01000000-0000-0000-0000-000000000000"_s,
         u"00000001-0000-0000-0000-000000000000"_s, -1},
        {"guid: the fourth group before the third", guid, u"00000000-0000-0001-0000-000000000000"_s,
         u"00000000-0000-0000-0100-000000000000"_s, -1},
        {"guid: letter case", guid, u"{0000000a-0000-0000-0000-000000000000}"_s, u"0000000A-0000-0000-0000-000000000000"_s, 0},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.why);
        const int got = ServerOrder(c.column).compare(c.a, c.b);
        EXPECT_EQ(got < 0 ? -1 : (got > 0 ? 1 : 0), c.sign);
    }
}

TEST(ServerOrder, TheServerComparesNeitherLargeTextsNorSpatialValues)
{
    for (const QString& type : {u"text"_s, u"ntext"_s, u"image"_s, u"xml"_s, u"geography"_s, u"geometry"_s})
        EXPECT_FALSE(ServerSortsColumn(def(FieldType::Unknown, type))) << type.toStdString();
    for (const QString& type : {u"varchar"_s, u"nvarchar"_s, u"varbinary"_s, u"sql_variant"_s, u"hierarchyid"_s})
        EXPECT_TRUE(ServerSortsColumn(def(FieldType::Unknown, type))) << type.toStdString();
}

namespace {

struct KeyCase {
    const char* why;
    FieldDef column;
    Value a;
    Value b;
    int sign;   // a against b; NULL before any value
};

} // namespace

// Each pair as compare() judges it and as the program's sort of the two values orders them,
// both ways round: a tie keeps the values where they stood.
TEST(ServerOrder, KeysOrderAsTheirComparisons)
{
    const FieldDef integer = def(FieldType::Integer, u"int"_s);
    const FieldDef decimal = def(FieldType::FMTBcd, u"decimal"_s);
    const FieldDef real = def(FieldType::Float, u"float"_s);
    const FieldDef datetime2 = def(FieldType::TimeStamp, u"datetime2"_s);
    const FieldDef time = def(FieldType::Time, u"time"_s);
    const FieldDef offset = def(FieldType::TimeStamp, u"datetimeoffset"_s);
    const FieldDef guid = def(FieldType::Guid, u"uniqueidentifier"_s);
    const FieldDef nvarchar = def(FieldType::WideString, u"nvarchar"_s);
    const KeyCase cases[] = {
        {"NULL before a value", integer, std::nullopt, u"-7"_s, -1},
        {"a value after NULL", nvarchar, u"a"_s, std::nullopt, 1},
        {"NULL and NULL tie", decimal, std::nullopt, std::nullopt, 0},
        {"equal integers", integer, u"42"_s, u"42"_s, 0},
        {"integers by value, not text", integer, u"9"_s, u"10"_s, -1},
        {"minus zero is zero", real, u"-0"_s, u"0"_s, 0},
        {"decimal tie 1.0 and 1.00", decimal, u"1.0"_s, u"1.00"_s, 0},
        {"decimal tie -0 and 0.0", decimal, u"-0"_s, u"0.0"_s, 0},
        {"a last digit of decimal(38)", decimal, u"-99999999999999999999999999999999999999"_s,
         u"-99999999999999999999999999999999999998"_s, -1},
        {"a hundred nanoseconds", datetime2, u"2024-03-10 02:30:00.0000001"_s, u"2024-03-10 02:30:00.0000000"_s, 1},
        {"a fraction by its value, not its length", datetime2, u"2024-03-10 02:30:00.5"_s, u"2024-03-10 02:30:00.25"_s, 1},
        {"a fraction written shorter", datetime2, u"2024-03-10 02:30:00"_s, u"2024-03-10 02:30:00.0000000"_s, 0},
        {"year 1 before year 9999", datetime2, u"0001-01-01 00:00:00"_s, u"9999-12-31 23:59:59.9999999"_s, -1},
        {"a time alone", time, u"23:59:59.9999999"_s, u"09:00:00"_s, 1},
        {"one instant at two offsets", offset, u"2024-03-10 02:30:00.0000000 -05:00"_s,
         u"2024-03-10 16:30:00.0000000 +09:00"_s, 0},
        {"the offset outweighs the clock", offset, u"2024-03-10 02:30:00 -05:00"_s, u"2024-03-10 03:00:00 +00:00"_s, 1},
        {"a text no date comes after the dates", datetime2, u"unknown"_s, u"9999-12-31 23:59:59"_s, 1},
        {"guid: bytes 10-15 first", guid, u"00000000-0000-0000-0000-010000000000"_s,
         u"FFFFFFFF-FFFF-FFFF-FFFF-000000000001"_s, 1},
        {"guid: bytes 8-9 before 6-7", guid, u"00000000-0000-0001-0000-000000000000"_s,
         u"00000000-0000-0000-0001-000000000000"_s, -1},
        {"guid: bytes 4-5 before 0-3", guid, u"FFFFFFFF-0000-0000-0000-000000000000"_s,
         u"00000000-0100-0000-0000-000000000000"_s, -1},
        {"guid: braces and case", guid, u"{AbCdEf00-0000-0000-0000-000000000000}"_s,
         u"abcdef00-0000-0000-0000-000000000000"_s, 0},
        {"text: width and case tie", nvarchar, u"ＡＢＣ"_s, u"abc"_s, 0},
        {"text: kana by reading", nvarchar, u"イチゴ"_s, u"あんず"_s, 1},
        {"text: trailing spaces do not count", nvarchar, u"a"_s, u"a  "_s, 0},
        {"text: nor on the left", nvarchar, u"a   "_s, u"A"_s, 0},
        {"varchar: trailing spaces", def(FieldType::String, u"varchar"_s), u"abc "_s, u"abc"_s, 0},
        {"char: padded", def(FieldType::FixedChar, u"char"_s), u"x"_s, u"x         "_s, 0},
        {"text: a space inside counts", nvarchar, u"a b"_s, u"ab"_s, -1},
        {"text: blank and empty tie", nvarchar, u""_s, u"   "_s, 0},
        // Texts alike in their first hundred characters, past the first bytes of their keys.
        {"long text: by its end", nvarchar, QString(100, u'x') + u"b"_s, QString(100, u'X') + u"a"_s, 1},
        {"long text: case at the end", nvarchar, QString(100, u'x') + u"a"_s, QString(100, u'x') + u"A  "_s, 0},
        {"long text: a hyphen at the end", nvarchar, QString(100, u'x') + u"a-c"_s, QString(100, u'x') + u"ab"_s, 1},
        {"long text: marks alone at the end", nvarchar, QString(70, u'x') + u"--"_s, QString(70, u'x'), 1},
        {"long text: a hyphen early", nvarchar, u"a-"_s + QString(100, u'x'), u"a"_s + QString(100, u'x'), 1},
        {"long text: kana by reading", nvarchar, QString(80, u'あ') + u"カ"_s, QString(80, u'ア') + u"か  "_s, 0},
        {"long text: a pair of surrogates at the cut", nvarchar, QString(63, u'x') + u"😀a"_s, QString(63, u'x') + u"😀b"_s, -1},
        {"long text: a short one first", nvarchar, u"xx"_s, QString(100, u'x'), -1},
        {"long text: one ends first", nvarchar, QString(100, u'x'), QString(101, u'x'), -1},
        // First characters the collator all but ignores leave few bytes to a long text's
        // first key: those never outweigh what follows them.
        {"long text: combining marks first", nvarchar, u"z"_s + QString(63, QChar(0x0301)) + u"z"_s, u"y"_s, 1},
        {"long text: zero-width spaces first", nvarchar, u"b"_s + QString(70, QChar(0x200B)) + u"a"_s, u"ba"_s, 0},
        {"long text: control characters first", nvarchar, QString(70, QChar(0x0001)) + u"b"_s, u"a"_s, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.a && c.b) {
            const int got = ServerOrder(c.column).compare(*c.a, *c.b);
            EXPECT_EQ(got < 0 ? -1 : (got > 0 ? 1 : 0), c.sign);
        }
        const QString a = c.a.value_or(u"NULL"_s);
        const QString b = c.b.value_or(u"NULL"_s);
        HeldRows rows(c.column, {c.a, c.b});
        EXPECT_EQ(rows.sortedTexts(false), c.sign > 0 ? (QStringList{b, a}) : (QStringList{a, b}));
        EXPECT_EQ(rows.sortedTexts(true), c.sign < 0 ? (QStringList{b, a}) : (QStringList{a, b}));
    }
}

TEST(ServerOrder, KeysAreTicksFromYearOneInUtcAndTheServersGuidBytes)
{
    EXPECT_EQ(instantTicks(u"0001-01-01"_s), 0);
    EXPECT_EQ(instantTicks(u"1970-01-01 00:00:00 +00:00"_s), 621'355'968'000'000'000);
    EXPECT_EQ(instantTicks(u"1970-01-01 09:00:00.0000001 +09:00"_s), 621'355'968'000'000'001);
    EXPECT_EQ(instantTicks(u"2024-02-29 00:00:00"_s), instantTicks(u"2024-02-28 23:59:59.9999999"_s).value_or(0) + 1);
    EXPECT_EQ(instantTicks(u"00:00:01.5"_s), 15'000'000);
    // A year before 1000 as FreeTDS writes it, with fewer digits, is the same date.
    EXPECT_EQ(instantTicks(u"1-01-01 00:00:00.0000010"_s), 10);
    EXPECT_EQ(instantTicks(u"999-12-31"_s), instantTicks(u"0999-12-31"_s));
    EXPECT_LT(instantTicks(u"999-12-31"_s).value_or(0), instantTicks(u"1000-01-01"_s).value_or(0));
    for (const QString& bad : {u"2023-02-29"_s, u"2024-03-10 24:00:00"_s, u"2024-03-10 02:30:00 +25:00"_s, u"0x1F"_s})
        EXPECT_EQ(instantTicks(bad), std::nullopt) << bad.toStdString();
    const std::array<quint8, 16> compared{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x88, 0x99,
                                          0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00};
    EXPECT_EQ(guidOrderBytes(u"00112233-4455-6677-8899-AABBCCDDEEFF"_s), compared);
    EXPECT_EQ(guidOrderBytes(u"00112233-4455-6677-8899-AABBCCDDEEF"_s), std::nullopt);
}

// Text keys come from the collator itself: every pair of these texts orders as the Japanese
// QCollator the rest of the program sorts with compares them.
TEST(ServerOrder, TextOrdersAsTheProgramsJapaneseCollator)
{
    const QStringList texts{
        u""_s, u" "_s, u"-"_s, u"a-b"_s, u"ab"_s, u"a b"_s, u"A"_s, u"á"_s, u"Ä"_s, u"æ"_s, u"ß"_s, u"ss"_s,
        u"10"_s, u"9"_s, u"１０"_s, u"Zulu"_s, u"zulu"_s, u"ｚｕｌｕ"_s, u"かあ"_s, u"カー"_s, u"がっこう"_s,
        u"ガッコウ"_s, u"ｶﾞｯｺｳ"_s, u"かつこう"_s, u"ゃ"_s, u"や"_s, u"日本"_s, u"東京"_s, u"ヴ"_s, u"ゔ"_s,
        u"〒"_s, u"①"_s, u"😀"_s, u"e\u0301"_s, u"é"_s,
        QString(50, u'z') + u"a"_s, QString(50, u'Z') + u"á"_s, QString(50, u'z') + u"ｂ"_s, QString(50, u'z'),
        QString(30, u'か') + u"あ"_s, QString(30, u'カ') + u"ア"_s, QString(30, u'が') + u"あ"_s,
        QString(90, u'z') + u"a"_s, QString(90, u'Z') + u"á"_s, QString(90, u'z') + u"ｂ"_s, QString(89, u'z') + u"Ａ"_s,
        QString(90, u'か') + u"あ"_s, QString(90, u'カ') + u"ア"_s, QString(70, u'か') + u"が"_s + QString(30, u'a'),
    };
    QCollator collator{QLocale(QLocale::Japanese, QLocale::Japan)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    collator.setNumericMode(false);
    const ServerOrder order(def(FieldType::WideString, u"nvarchar"_s));
    const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    // Trailing spaces count for nothing on the server (the shorter text is padded); hyphens
    // and apostrophes weigh as the next test shows.
    const auto plain = [](const QString& s) { return !s.contains(u'-') && !s.contains(u'\''); };
    const auto unpadded = [](QString s) {
        while (s.endsWith(u' '))
            s.chop(1);
        return s;
    };
    for (const QString& a : texts)
        for (const QString& b : texts)
            if (plain(a) && plain(b))
                EXPECT_EQ(sign(order.compare(a, b)), sign(collator.compare(unpadded(a), unpadded(b))))
                    << a.toStdString() << " / " << b.toStdString();
}

namespace {

// Texts that mostly share a long beginning, as URLs, paths and log lines do, and differ
// after it at every depth: by one letter, by case or accent alone (a tie), by their length,
// far past the beginning, or not at all; beside short texts and texts whose beginning the
// collator ignores.
std::vector<Value> sharedBeginnings()
{
    const QString url = u"https://example.co.jp/catalogue/2024/items/detail?page="_s + QString(250, u'x');
    const QString ignored = u"z"_s + QString(70, QChar(0x200B));
    const QString marks = u"z"_s + QString(63, QChar(0x0301));
    const QStringList letters{u"a"_s, u"A"_s, u"b"_s, u"á"_s, u"ｂ"_s, u"c"_s, u"か"_s, u"カ"_s};
    std::mt19937 rng(20241217);
    const auto suffix = [&](int length) {
        QString s;
        for (int i = 0; i < length; ++i)
            s += letters[rng() % letters.size()];
        return s;
    };
    std::vector<Value> values;
    for (int i = 0; i < 1500; ++i) {
        switch (rng() % 10) {
        case 0: values.emplace_back(url + suffix(int(rng() % 3))); break;
        case 1: values.emplace_back(url + QString(int(rng() % 400), u'y') + suffix(2)); break;
        case 2: {
            // Alike but for case far into the text, or for a hyphen, or the same.
            QString body = QString(1500, u'q');
            if (rng() % 2)
                body[rng() % body.size()] = u'Q';
            if (rng() % 4 == 0)
                body.insert(rng() % body.size(), u'-');
            values.emplace_back(url + body + suffix(int(rng() % 2)) + QString(int(rng() % 3), u' '));
            break;
        }
        case 3: values.emplace_back(ignored + suffix(1 + int(rng() % 3))); break;
        case 4: values.emplace_back(marks + suffix(1 + int(rng() % 2))); break;
        case 5: values.emplace_back(suffix(1 + int(rng() % 2))); break;
        case 6: values.emplace_back(u"z"_s + suffix(int(rng() % 2))); break;
        case 7: values.emplace_back(url.first(40 + int(rng() % 40)) + suffix(int(rng() % 4))); break;
        case 8: values.emplace_back(std::nullopt); break;
        default: values.emplace_back(url + suffix(30 + int(rng() % 60))); break;
        }
    }
    return values;
}

// The order the server gives texts, from the program's Japanese QCollator: trailing spaces
// not counted, hyphens and apostrophes (full-width too) weighing only where the texts
// without them tie, by their places there and then their kinds (the word sort).
int compareAsTheServer(const QCollator& collator, QString a, QString b)
{
    while (a.endsWith(u' '))
        a.chop(1);
    while (b.endsWith(u' '))
        b.chop(1);
    const auto isMark = [](QChar c) { return c == u'-' || c == u'\'' || c == QChar(0xFF0D) || c == QChar(0xFF07); };
    const auto marks = [&](const QString& s) {
        std::vector<std::pair<qsizetype, int>> at;
        for (qsizetype i = 0; i < s.size(); ++i)
            if (isMark(s[i]))
                at.emplace_back(i - qsizetype(at.size()), s[i] == u'-' || s[i] == QChar(0xFF0D) ? 0 : 1);
        return at;
    };
    const auto plain = [&](QString s) {
        s.removeIf(isMark);
        return s;
    };
    const int c = collator.compare(plain(a), plain(b));
    if (c != 0)
        return c;
    const auto x = marks(a);
    const auto y = marks(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// The program's sort of the values, both ways round, against a stable sort by the collator:
// ties (the same text, or one alike but for case, width or trailing spaces) in the order
// they came, NULL first ascending and last descending.
void expectCollatorOrder(const std::vector<Value>& values)
{
    QCollator collator{QLocale(QLocale::Japanese, QLocale::Japan)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    collator.setNumericMode(false);
    QStringList texts;
    int nulls = 0;
    for (const Value& v : values) {
        if (v)
            texts << *v;
        else
            ++nulls;
    }
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        QStringList expected = texts;
        std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
            const int c = compareAsTheServer(collator, a, b);
            return descending ? c > 0 : c < 0;
        });
        QStringList want;
        if (!descending)
            want << QStringList(nulls, u"NULL"_s);
        want << expected;
        if (descending)
            want << QStringList(nulls, u"NULL"_s);
        HeldRows held(def(FieldType::WideString, u"nvarchar"_s), values);
        const QStringList got = held.sortedTexts(descending);
        ASSERT_EQ(got.size(), want.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << "at " << i;
    }
}

} // namespace

// Many long texts that tie in their first characters: the sort orders them as the collator
// compares the whole texts.
TEST(ServerOrder, LongTextsWithOneBeginningOrderAsTheCollator)
{
    expectCollatorOrder(sharedBeginnings());
}

namespace {

// Pieces of text whose weight hangs on their neighbours: a prolonged sound mark and an
// iteration mark (they weigh as the kana before them), combining accents, a precomposed
// letter, half-width kana with a voiced mark, a surrogate pair, hyphens and apostrophes,
// and case and width, which the order ignores.
const QStringList kTrickyPieces{u"カー"_s, u"かあ"_s, u"ア"_s, u"ー"_s, u"さゝ"_s, u"e\u0301"_s, u"é"_s,
                                u"\u0301"_s, u"ｶﾞ"_s, u"ガ"_s, u"😀"_s, u"-"_s, u"'"_s, u"co-op"_s,
                                u"a"_s, u"A"_s, u"ａ"_s, u"b"_s, u" "_s, u"ß"_s, u"ss"_s, u"x"_s};

QString trickyText(std::mt19937& rng, int pieces)
{
    QString s;
    for (int i = 0; i < pieces; ++i)
        s += kTrickyPieces[rng() % kTrickyPieces.size()];
    return s;
}

// Rows that share a beginning of `shared` characters, which ends in a decomposed が: a
// prolonged sound mark after it weighs as ア, where alone it weighs as itself. They go on in
// tricky pieces, some alike but for case or width, some the same, some ending where the
// beginning ends; among them texts that leave the beginning early.
std::vector<Value> oneLongBeginning(int rows, int shared, std::mt19937& rng)
{
    QString start;
    while (start.size() < shared)
        start += trickyText(rng, 1) + u"path/"_s;
    start.truncate(shared - 2);
    start += u"か\u3099"_s;
    std::vector<Value> values;
    for (int r = 0; r < rows; ++r) {
        switch (rng() % 8) {
        case 0: values.emplace_back(start); break;
        case 1: values.emplace_back(std::nullopt); break;
        case 2: values.emplace_back(start + u"ア"_s + trickyText(rng, 2)); break;
        case 3: values.emplace_back(start + u"ー"_s + trickyText(rng, 2)); break;
        case 4: values.emplace_back(start.first(30 + int(rng() % 20)) + trickyText(rng, 3)); break;
        default: values.emplace_back(start + trickyText(rng, 1 + int(rng() % 40))); break;
        }
    }
    return values;
}

// Rows whose texts extend one another: each the one before and a little more, some of them
// again alike but for case or width, in that order or shuffled.
std::vector<Value> nestedTexts(int rows, bool shuffled, std::mt19937& rng)
{
    QString longest = trickyText(rng, 40);
    std::vector<Value> values;
    for (int r = 0; r < rows; ++r) {
        longest += trickyText(rng, 1);
        values.emplace_back(longest);
        if (rng() % 10 == 0)
            values.emplace_back(longest.toUpper());
    }
    if (shuffled)
        std::shuffle(values.begin(), values.end(), rng);
    return values;
}

// A beginning as each row writes it: its ASCII letters in a case of the row's own, some of
// its ASCII characters but the hyphen full-width, once in a while a precomposed é where it holds e and an
// accent (alike to the collator, but not unit by unit).
QString inCaseAndWidthOfItsOwn(const QString& start, std::mt19937& rng)
{
    QString s;
    for (qsizetype i = 0; i < start.size(); ++i) {
        QChar c = start[i];
        if (c.isLetter() && c.unicode() < 0x80 && rng() % 2)
            c = c.isUpper() ? c.toLower() : c.toUpper();
        if (c.unicode() > 0x20 && c.unicode() < 0x7F && c != u'-' && rng() % 8 == 0)
            c = QChar(char16_t(c.unicode() + 0xFEE0));
        if (c == u'e' && i + 1 < start.size() && start[i + 1] == QChar(0x0301) && rng() % 16 == 0) {
            s += u"é"_s;
            ++i;
            continue;
        }
        s += c;
    }
    return s;
}

// Rows behind a beginning of about 90 characters that differs from row to row only in case
// and width. They go on in tricky pieces, with an accent or a prolonged sound mark right
// after the beginning (which join the character before), with ß or ss, or not at all (ties);
// some repeat an earlier row in capitals; some leave the beginning early.
std::vector<Value> beginningsAlikeButCase(int rows, const QString& start, std::mt19937& rng)
{
    std::vector<Value> values;
    for (int r = 0; r < rows; ++r) {
        const QString own = inCaseAndWidthOfItsOwn(start, rng);
        switch (rng() % 10) {
        case 0: values.emplace_back(own); break;
        case 1: values.emplace_back(std::nullopt); break;
        case 2: values.emplace_back(own + u"ー"_s + trickyText(rng, 2)); break;
        case 3: values.emplace_back(own + u"\u0301"_s + trickyText(rng, 2)); break;
        case 4: values.emplace_back(own.first(20 + int(rng() % 30)) + trickyText(rng, 3)); break;
        case 5: values.emplace_back(own + (rng() % 2 ? u"ß"_s : u"SS"_s) + trickyText(rng, 1)); break;
        case 6: {
            const Value earlier = values.empty() ? Value() : values[rng() % values.size()];
            values.emplace_back(earlier ? earlier->toUpper() : own);
            break;
        }
        default: values.emplace_back(own + trickyText(rng, 1 + int(rng() % 30))); break;
        }
    }
    return values;
}

// Runs of prolonged sound marks, which weigh as the vowel of a kana right before them and as
// themselves after another mark: a kana and 63 marks and one more each row (in that order or
// shuffled), beside rows whose run stands after another kana, a half-width one, a hyphen
// (which the key leaves out) or at the text's start, and goes on in tricky pieces or in
// another prolonged sound mark.
std::vector<Value> prolongedRuns(int rows, bool shuffled, std::mt19937& rng)
{
    const auto run = [&](int r) { return QString(63 + r, u'ー'); };
    std::vector<Value> values;
    for (int r = 0; r < rows; ++r) {
        switch (rng() % 8) {
        case 0: values.emplace_back(u"か"_s + run(r)); break;
        case 1: values.emplace_back(u"ｶ"_s + run(r % 40) + trickyText(rng, 1)); break;
        case 2: values.emplace_back(u"カ-"_s + run(r % 40) + trickyText(rng, 1)); break;
        case 3: values.emplace_back(run(r % 40) + trickyText(rng, 2)); break;
        case 4: values.emplace_back(u"カ"_s + run(r % 40) + (rng() % 2 ? u"ｰ"_s : u"ア"_s) + trickyText(rng, 1)); break;
        default: values.emplace_back(u"カ"_s + run(r)); break;
        }
    }
    if (shuffled)
        std::shuffle(values.begin(), values.end(), rng);
    return values;
}

// Texts of characters past U+FFFF (two units each) that extend one another, with, at the
// end, a skin-tone modifier, a flag's letters, an accent, or a musical sign that is a letter
// (U+1D11E) or one that combines with the character before (U+1D165): the two share their
// first unit, so that texts that part in the second part in the middle of one character.
std::vector<Value> nestedEmoji(int rows, bool shuffled, std::mt19937& rng)
{
    static const QStringList kEnds{u"😀"_s, u"👍"_s, u"\U0001F3FB"_s, u"🇯🇵"_s, u"\u0301"_s,
                                   u"\U0001D11E"_s, u"\U0001D165"_s, u"a"_s, u"ー"_s};
    QString longest;
    for (int i = 0; i < 20; ++i)
        longest += kEnds[rng() % 4];
    std::vector<Value> values;
    for (int r = 0; r < rows; ++r) {
        longest += kEnds[rng() % 4];
        values.emplace_back(rng() % 3 ? longest : longest + kEnds[rng() % kEnds.size()]);
    }
    if (shuffled)
        std::shuffle(values.begin(), values.end(), rng);
    return values;
}

// Texts of 80 to 120 characters behind a separator line of 120 characters, as notes are
// written: prolonged sound marks, some of them after a kana; horizontal bars; hyphens, which
// the key leaves out.
std::vector<Value> behindALine(int rows, std::mt19937& rng)
{
    std::vector<Value> values;
    for (int r = 0; r < rows; ++r) {
        const int kind = int(rng() % 4);
        const QString line = kind == 0 ? u"カ"_s + QString(119, u'ー')
            : kind == 1                ? QString(120, u'ー')
            : kind == 2                ? QString(120, u'―')
                                       : QString(120, u'-');
        values.emplace_back(line + trickyText(rng, 1 + int(rng() % 60)));
    }
    return values;
}

} // namespace

// Texts that share long beginnings, or extend one another in any order, or begin alike but
// for case and width, sort as the collator orders them: what a group of rows shares is passed
// over, and the order of what follows is still the one of the whole texts, whatever joins the
// characters on either side.
TEST(ServerOrder, TextsThatShareMuchOrderAsTheCollator)
{
    struct Case {
        const char* why;
        std::vector<Value> values;
    };
    std::mt19937 rng(20261217);
    std::vector<Case> cases;
    cases.push_back({"a shared beginning of 300 characters", oneLongBeginning(500, 300, rng)});
    cases.push_back({"a shared beginning of 70 characters", oneLongBeginning(500, 70, rng)});
    cases.push_back({"nested, in their order", nestedTexts(300, false, rng)});
    cases.push_back({"nested, shuffled", nestedTexts(300, true, rng)});
    // Where case differs before an accent, or after the noncharacter the collator's own
    // contractions begin with (U+FDD1 L is one, U+FDD1 l is not), what follows is not keyed
    // apart.
    const QString url = u"https://Shop.example.co.jp/Catalogue/2024/Winter-Sale/"_s;
    cases.push_back({"a beginning alike but for case and width, an accent in it, before a kana",
                     beginningsAlikeButCase(500, url + u"e\u0301te/items/detail?Lang=ja&Page=カ"_s, rng)});
    cases.push_back({"a beginning alike but for case and width, before a letter",
                     beginningsAlikeButCase(500, url + u"items/detail?Lang=ja&Page=Ω4Lx"_s, rng)});
    cases.push_back({"a beginning alike but for case and width, a noncharacter in it",
                     beginningsAlikeButCase(500, url + u"items/detail?Lang=ja&Page=\uFDD1Lx"_s, rng)});
    // Where no key may start afresh inside what rows share but where the character before
    // allows, and the place must be shared whole.
    cases.push_back({"runs of prolonged sound marks, each row one more", prolongedRuns(200, false, rng)});
    cases.push_back({"runs of prolonged sound marks, shuffled", prolongedRuns(200, true, rng)});
    cases.push_back({"emoji that extend one another", nestedEmoji(200, false, rng)});
    cases.push_back({"emoji that extend one another, shuffled", nestedEmoji(200, true, rng)});
    cases.push_back({"texts behind a separator line", behindALine(400, rng)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        expectCollatorOrder(c.values);
    }
}

// The server's Windows collations sort by word sort: a hyphen or an apostrophe weighs almost
// nothing, so that a word with one stands beside the same word without, just after it. Each
// pair in the server's ORDER BY, by compare() and by the sort both ways round.
TEST(ServerOrder, HyphenAndApostropheWeighAsTheServersWordSort)
{
    const FieldDef nvarchar = def(FieldType::WideString, u"nvarchar"_s);
    const FieldDef varchar = def(FieldType::String, u"varchar"_s);
    const KeyCase cases[] = {
        {"ab before a-c", nvarchar, u"ab"_s, u"a-c"_s, -1},
        {"cob before co-op", nvarchar, u"cob"_s, u"co-op"_s, -1},
        {"Oa before O'Brien", nvarchar, u"Oa"_s, u"O'Brien"_s, -1},
        {"O'Brien before Oc", varchar, u"O'Brien"_s, u"Oc"_s, -1},
        {"coop just before co-op", nvarchar, u"coop"_s, u"co-op"_s, -1},
        {"co-op before coopa", nvarchar, u"co-op"_s, u"coopa"_s, -1},
        {"a-b before A-C", nvarchar, u"a-b"_s, u"A-C"_s, -1},
        {"re-sign and RE-SIGN tie", nvarchar, u"re-sign"_s, u"RE-SIGN"_s, 0},
        {"part numbers: X-100 before X1000", nvarchar, u"X-100"_s, u"X1000"_s, -1},
        {"part numbers: X-20 after X100", nvarchar, u"X-20"_s, u"X100"_s, 1},
        {"trailing spaces after a hyphen", nvarchar, u"a-b  "_s, u"a-b"_s, 0},
        {"kana with a hyphen", nvarchar, u"さ-くら"_s, u"さくら"_s, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.why);
        const int got = ServerOrder(c.column).compare(*c.a, *c.b);
        EXPECT_EQ(got < 0 ? -1 : (got > 0 ? 1 : 0), c.sign);
        HeldRows rows(c.column, {c.a, c.b});
        EXPECT_EQ(rows.sortedTexts(false), c.sign > 0 ? (QStringList{*c.b, *c.a}) : (QStringList{*c.a, *c.b}));
        EXPECT_EQ(rows.sortedTexts(true), c.sign < 0 ? (QStringList{*c.b, *c.a}) : (QStringList{*c.a, *c.b}));
    }
}

// sql_variant compares by its base type's family first (from the top: dates and times,
// floats and reals, exact numbers, strings, binary, uniqueidentifier), by value within one.
// The values come as text: the family is read from it, a float by its exponent.
TEST(ServerOrder, SqlVariantByFamilyThenValue)
{
    const FieldDef variant = def(FieldType::Variant, u"sql_variant"_s);
    HeldRows numbers(variant, {u"9"_s, u"10"_s, u"-1"_s, u"-2"_s, u"2.5"_s});
    EXPECT_EQ(numbers.sortedTexts(false), (QStringList{u"-2"_s, u"-1"_s, u"2.5"_s, u"9"_s, u"10"_s}));
    EXPECT_EQ(numbers.sortedTexts(true), (QStringList{u"10"_s, u"9"_s, u"2.5"_s, u"-1"_s, u"-2"_s}));
    HeldRows mixed(variant, {u"abc"_s, u"5000"_s, std::nullopt, u"2024-01-01 00:00:00.000"_s, u"1.5E+2"_s, u"124000x"_s,
                             u"1999-12-31"_s, u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s, u"0x0A0B"_s, u"Zulu"_s, u"50"_s});
    EXPECT_EQ(mixed.sortedTexts(false),
              (QStringList{u"NULL"_s, u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s, u"0x0A0B"_s, u"124000x"_s, u"abc"_s,
                           u"Zulu"_s, u"50"_s, u"5000"_s, u"1.5E+2"_s, u"1999-12-31"_s, u"2024-01-01 00:00:00.000"_s}));
    const ServerOrder order(variant);
    EXPECT_LT(order.compare(u"99999999999999999999999999999999999998"_s, u"99999999999999999999999999999999999999"_s), 0);
    EXPECT_EQ(order.compare(u"2.50"_s, u"2.5"_s), 0);
    // A float is above every exact number, whatever their values; floats by value.
    EXPECT_GT(order.compare(u"1e1"_s, u"10"_s), 0);
    EXPECT_GT(order.compare(u"-1E300"_s, u"99999999999999999999999999999999999999"_s), 0);
    EXPECT_LT(order.compare(u"-1e-5"_s, u"1.5E0"_s), 0);
    EXPECT_EQ(order.compare(u"1.5E0"_s, u"1.5000000000000000E+000"_s), 0);
    // Binary by its bytes, whatever the case of the digits; below every string.
    EXPECT_LT(order.compare(u"0x0102"_s, u"0xff"_s), 0);
    EXPECT_EQ(order.compare(u"0xFF"_s, u"0xff"_s), 0);
    EXPECT_LT(order.compare(u"0xFF"_s, u""_s), 0);
    EXPECT_EQ(order.compare(u"abc"_s, u"ABC  "_s), 0);
}

// A sort stopped while it reads the keys, or later while it compares them, orders nothing:
// the records stay as they were, and the current one with them.
TEST(ServerOrder, AStoppedSortLeavesTheRecordsAsTheyWere)
{
    const FieldDef nvarchar = def(FieldType::WideString, u"nvarchar"_s);
    std::vector<Value> values;
    for (int i = 0; i < 10'000; ++i)
        values.push_back(QString::number((i * 7919) % 10'000) + u" co-op"_s);
    QStringList before;
    for (const Value& v : values)
        before << *v;
    // Three polls fall while the keys are read (before the first, the 4097th and the 8193rd).
    for (const int stopAt : {1, 3, 4}) {
        SCOPED_TRACE(stopAt);
        HeldRows rows(nvarchar, values);
        rows.setRecNo(5);
        int polls = 0;
        EXPECT_FALSE(rows.sortRecords(0, nvarchar, false, [&] { return ++polls >= stopAt; }));
        EXPECT_EQ(polls, stopAt);
        EXPECT_EQ(rows.texts(), before);
        EXPECT_EQ(rows.recNo(), 5);
    }
    HeldRows rows(nvarchar, values);
    EXPECT_TRUE(rows.sortRecords(0, nvarchar, true, [] { return false; }));
    EXPECT_EQ(rows.cellText(0, 0), u"9999 co-op"_s);
}

// A few hundred texts that extend one another through hundreds of characters cost more in
// the keys made past what they share than in their comparisons: the sort asks whether to stop
// as it makes those keys too, and stops there as anywhere else.
TEST(ServerOrder, ASortOfTextsThatShareMuchAsksWhetherToStopAsItGoes)
{
    const FieldDef nvarchar = def(FieldType::WideString, u"nvarchar"_s);
    std::vector<Value> values;
    QStringList before;
    for (int r = 0; r < 400; ++r) {
        values.emplace_back(u"カ"_s + QString(63 + (r * 7) % 400, u'ー'));
        before << *values.back();
    }
    int asked = 0;
    HeldRows all(nvarchar, values);
    ASSERT_TRUE(all.sortRecords(0, nvarchar, false, [&] { return ++asked < 0; }));
    // Once before the first key; the 400 keys and their comparisons alone ask no more.
    EXPECT_GE(asked, 5);
    HeldRows rows(nvarchar, values);
    int polls = 0;
    EXPECT_FALSE(rows.sortRecords(0, nvarchar, false, [&] { return ++polls >= asked; }));
    EXPECT_EQ(polls, asked);
    EXPECT_EQ(rows.texts(), before);
}

// The machine's time zone is set for each case and given back afterwards.
class ServerOrderInZones : public ::testing::Test {
protected:
    void SetUp() override { m_saved = qgetenv("TZ"); }
    void TearDown() override
    {
        if (m_saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_saved);
        tzset();
    }

private:
    QByteArray m_saved;
};

// Around New York's change to daylight-saving time on 2024-03-10 (02:00 EST became 03:00
// EDT) and back on 2024-11-03: the order is that of the instants and of the written fields,
// on a machine in any zone.
TEST_F(ServerOrderInZones, DatesSortAlikeInEveryTimeZone)
{
    const std::vector<Value> offsets{
        u"2024-03-10 02:30:00 -05:00"_s,   // 07:30Z, a local time New York skips
        u"2024-03-10 01:10:00 -02:00"_s,   // 03:10Z
        u"2024-11-03 01:10:00 -05:00"_s,   // 06:10Z, the second 01:10 in New York
        u"2024-03-10 01:45:00 -05:00"_s,   // 06:45Z
        std::nullopt,
        u"2024-03-10 03:20:00 +00:00"_s,   // 03:20Z
        u"2024-11-03 01:30:00 -04:00"_s,   // 05:30Z, the first 01:30 in New York
        u"2024-03-10 03:15:00 -04:00"_s,   // 07:15Z
    };
    const QStringList offsetOrder{
        u"NULL"_s,
        u"2024-03-10 01:10:00 -02:00"_s, u"2024-03-10 03:20:00 +00:00"_s, u"2024-03-10 01:45:00 -05:00"_s,
        u"2024-03-10 03:15:00 -04:00"_s, u"2024-03-10 02:30:00 -05:00"_s, u"2024-11-03 01:30:00 -04:00"_s,
        u"2024-11-03 01:10:00 -05:00"_s,
    };
    const std::vector<Value> stamps{
        u"2024-03-10 03:00:00.0000000"_s, u"2024-03-10 02:30:00.0000000"_s, u"2024-11-03 01:30:00.0000000"_s,
        u"2024-03-10 01:59:59.9999999"_s, u"2024-11-03 01:10:00.0000000"_s,
    };
    const QStringList stampOrder{
        u"2024-03-10 01:59:59.9999999"_s, u"2024-03-10 02:30:00.0000000"_s, u"2024-03-10 03:00:00.0000000"_s,
        u"2024-11-03 01:10:00.0000000"_s, u"2024-11-03 01:30:00.0000000"_s,
    };
    QStringList offsetDescending = offsetOrder;
    std::reverse(offsetDescending.begin(), offsetDescending.end());
    for (const char* zone : {"UTC", "Asia/Tokyo", "America/New_York"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        tzset();
        HeldRows offsetRows(def(FieldType::TimeStamp, u"datetimeoffset"_s), offsets);
        EXPECT_EQ(offsetRows.sortedTexts(false), offsetOrder);
        EXPECT_EQ(offsetRows.sortedTexts(true), offsetDescending);
        HeldRows stampRows(def(FieldType::TimeStamp, u"datetime2"_s), stamps);
        EXPECT_EQ(stampRows.sortedTexts(false), stampOrder);
    }
}

} // namespace dbsortorder_test

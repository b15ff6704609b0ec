// The generator's values by set type with a seeded or scripted random source, the texts they
// travel as, the NULL ratio in the parameter arrays, and the link-table walker.
#include "core/qvsub_options.h"
#include "datatools/fdatagen_build_values.h"
#include "platform/db/dberror.h"
#include "platform/db/dbparams.h"
#include "platform/db/dbscripted.h"
#include "support/qvtest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <map>
#include <set>

namespace fdatagen_values_test {

using namespace Qt::StringLiterals;

namespace {

// Gives the queued draws (each cut to its bound) and records every bound asked for.
class ScriptedRandom final : public IDataGenRandom {
public:
    // With no arguments the script is empty, so each draw gives 0 and a test's result depends only
    // on the row number and the column settings.
    explicit ScriptedRandom(std::vector<qint64> draws = {}, double fraction = 0) : m_draws(std::move(draws)), m_fraction(fraction) {}
    // A call uses up one queued draw even when n is zero or less, so a script must hold an entry
    // for every call, in the order the generator makes them. Once the script runs out, the draw is
    // 0.
    qint64 below(qint64 n) override
    {
        bounds.push_back(n);
        const qint64 v = m_next < m_draws.size() ? m_draws[m_next++] : 0;
        return n <= 0 ? 0 : std::min(v, n - 1);
    }
    // The same value comes back each time and no queued draw is used, so a test can fix the time
    // of day and the day draw independently.
    double fraction() override { return m_fraction; }
    // Holds the bounds in call order, so front() is the bound of the first draw a value needed.
    std::vector<qint64> bounds;

private:
    std::vector<qint64> m_draws;
    size_t m_next = 0;
    double m_fraction;
};

// Sets only what the caller names. All other fields keep their TColParams defaults, and tests set
// the ones they depend on afterwards.
TColParams column(const QString& type, TSetType set, int length = 0, int scale = 0)
{
    TColParams c;
    c.ColumnName = u"c"_s;
    c.DataType = type;
    c.SetType = set;
    c.Length = length;
    c.Scale = scale;
    return c;
}

// Passes an empty context, so it suits set types that need no link tables or parent row. Tests for
// those call DataGenValue directly.
QString text(const TColParams& c, qint64 row, IDataGenRandom& random)
{
    return DataGenValue(c, row, random, {}).toString();
}

} // namespace

TEST(DataGenValues, SequencesCountFromTheStartWithPrefixAndZeros)
{
    struct Case {
        const char* why;
        TColParams c;
        QStringList expected;
    };
    TColParams plain = column(u"INT"_s, stSeqNum);
    plain.NumFrom = 1;
    plain.Marume = 1;
    // The next two columns are copies of this one, so length 5, start 1 and step 1 carry over. A
    // change here moves three cases at once.
    TColParams key = column(u"CHAR"_s, stSeqNum, 5);
    key.NumFrom = 1;
    key.Marume = 1;
    key.StrFull = true;
    TColParams prefixed = key;
    prefixed.DataType = u"VARCHAR"_s;
    // The prefix counts towards the column length: with length 5 and prefix A, four places are
    // left for the number, so row 0 gives A0001.
    prefixed.FlgPrefix = true;
    prefixed.StrPrefix = u"A"_s;
    TColParams prefixOnly = prefixed;
    prefixOnly.StrFull = false;
    // Row r gives NumFrom + r * Marume: 0.5, then 0.75, then 0.5 + 2 * 0.25 = 1, which is written
    // without trailing zeros although the scale is 2.
    TColParams stepped = column(u"DECIMAL"_s, stSeqNum, 7, 2);
    stepped.NumFrom = 0.5;
    stepped.Marume = 0.25;
    const Case cases[] = {
        {"1 step 1", plain, {u"1"_s, u"2"_s, u"3"_s}},
        {"CHAR(5) key zero-filled", key, {u"00001"_s, u"00002"_s, u"00003"_s}},
        {"VARCHAR(5) with prefix A", prefixed, {u"A0001"_s, u"A0002"_s, u"A0003"_s}},
        {"prefix without zeros", prefixOnly, {u"A1"_s, u"A2"_s, u"A3"_s}},
        {"fractions with a point", stepped, {u"0.5"_s, u"0.75"_s, u"1"_s}},
    };
    ScriptedRandom random;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Rows 0, 1 and 2 are asked for directly. The value follows from the row number passed in,
        // not from a counter kept between calls.
        EXPECT_EQ((QStringList{text(c.c, 0, random), text(c.c, 1, random), text(c.c, 2, random)}), c.expected);
    }
}

TEST(DataGenValues, RandomNumbersStayBelowTheUpperBoundAndKeepTheirUnit)
{
    // A fixed seed makes the run repeatable. With 10,000 draws over nine values, a value missing
    // from the set points to the bounds and not to bad luck.
    DataGenRandom random(42);
    TColParams range = column(u"INT"_s, stRandNum);
    range.NumFrom = 1;
    range.NumTo = 10;
    std::set<QString> seen;
    for (int i = 0; i < 10'000; ++i)
        seen.insert(text(range, i, random));
    EXPECT_EQ(seen, (std::set<QString>{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s}))
        << "10 is never reached";

    // From 0 up to but not including 100 in steps of 0.5 there are 200 possible values, the
    // highest being 99.5. A half is exact in binary, so the fmod check can compare with 0.0
    // without a tolerance.
    TColParams unit = column(u"DECIMAL"_s, stRandNum, 7, 2);
    unit.NumTo = 100;
    unit.Marume = 0.5;
    double low = 1e9;
    double high = -1;
    for (int i = 0; i < 10'000; ++i) {
        const double v = text(unit, i, random).toDouble();
        EXPECT_EQ(std::fmod(v, 0.5), 0.0) << v;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 99.5);
}

TEST(DataGenValues, RandomNumberBoundsWithoutARangeAndBeyond32Bits)
{
    struct Case {
        const char* why;
        TColParams c;
        qint64 bound;
    };
    const auto noRange = [](const QString& type, int length, int scale, double from) {
        TColParams c = column(type, stRandNum, length, scale);
        c.NumFrom = from;   // an upper bound of 0 is no range, whatever the lower one
        return c;
    };
    // The range is drawn in units of the last decimal place: 1,000,000 * 10^4 = 10^10. That is
    // past 2^31, so a bound held in 32 bits would overflow here.
    TColParams wideRange = column(u"DECIMAL"_s, stRandNum, 20, 4);
    wideRange.NumTo = 1'000'000;
    // Without a range the type sets the bound. DECIMAL(5,0) gives 10^5, so the largest draw is
    // 99999, five digits. For DECIMAL(38,0) the bound stops at 10^18, because 10^19 no longer fits
    // a signed 64-bit integer.
    const Case cases[] = {
        {"INT", noRange(u"INT"_s, 0, 0, 5), 2147483647},
        {"SMALLINT", noRange(u"SMALLINT"_s, 0, 0, 0), 32767},
        {"TINYINT", noRange(u"TINYINT"_s, 0, 0, 0), 255},
        {"SMALLMONEY", noRange(u"SMALLMONEY"_s, 0, 0, 0), 214748},
        {"DECIMAL(5,0)", noRange(u"DECIMAL"_s, 5, 0, 0), 100'000},
        {"DECIMAL(38,0) caps the digits at 18", noRange(u"DECIMAL"_s, 38, 0, 0), 1'000'000'000'000'000'000},
        {"a range times 10^scale past 2^31", wideRange, 10'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Scripts the largest draw the bound allows, which gives the longest number and so the one
        // most likely to be written with an exponent.
        ScriptedRandom random({c.bound - 1});
        const QString v = text(c.c, 0, random);
        // Has to be an ASSERT: front() on an empty vector is undefined, so the test must stop here
        // if nothing was drawn.
        ASSERT_FALSE(random.bounds.empty());
        EXPECT_EQ(random.bounds.front(), c.bound);
        EXPECT_FALSE(v.contains(u'e')) << v.toStdString() << ": never an exponent";
    }
}

TEST(DataGenValues, NumbersAreWrittenWithAPointNoGroupingAndNoExponent)
{
    // The values sit where number formatting tends to change: negative zero loses its sign, very
    // large and very small values are written out in digits, and 0.1 + 0.2 keeps the 17 digits
    // needed to read the same double back.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},          {-0.0, "0"},           {7.0, "7"},
        {-42.0, "-42"},      {123456789012.0, "123456789012"},
        {9007199254740992.0, "9007199254740992"},   // 2^53: past the whole-number digits
        {1e20, "100000000000000000000"},            {0.5, "0.5"},
        {-12.25, "-12.25"},  {1e-7, "0.0000001"},   {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(DataGenNumberText(value), QString::fromLatin1(expected)) << value;
}

TEST(DataGenValues, TheRunsSourceIsUniformSinglyAndInBlocksAndReplaysItsSeed)
{
    constexpr int kDraws = 60'000;
    // The bounds cover a tiny range, the size of the full-width character list, and a range above
    // 2^40 that a 32-bit draw could not fill.
    for (const qint64 n : {qint64(3), qint64(71), (qint64(1) << 40) + 3}) {
        SCOPED_TRACE(n);
        DataGenRandom single(9);
        DataGenRandom blocks(9);
        std::vector<qint64> drawn(kDraws);
        // Fills the whole vector in one call. The block and the single draws are each checked for
        // range and spread, but they are not compared with each other, so the two paths need not
        // give the same sequence for one seed.
        blocks.belowEach(n, drawn);
        for (const auto& values : {std::vector<qint64>(drawn), [&] {
                                       std::vector<qint64> v(kDraws);
                                       for (qint64& x : v)
                                           x = single.below(n);
                                       return v;
                                   }()}) {
            std::array<int, 3> thirds{};
            for (const qint64 v : values) {
                ASSERT_TRUE(v >= 0 && v < n) << v;
                // Sorts a draw into the lower, middle or upper third of the range. For n = 71, v =
                // 23 gives 69 / 71 = 0 and v = 24 gives 72 / 71 = 1. The product stays far inside
                // 64 bits even for the largest n.
                ++thirds[size_t(std::min<qint64>(v * 3 / n, 2))];
            }
            // The tolerance has to cover uneven thirds as well as chance: 71 values split into 24,
            // 24 and 23, so the shares are about 0.338 and 0.324 instead of 0.333.
            for (const int t : thirds)
                EXPECT_NEAR(t / double(kDraws), 1.0 / 3, 0.015);
        }
    }
    DataGenRandom a(5);
    DataGenRandom b(5);
    DataGenRandom other(6);
    std::vector<qint64> first;
    std::vector<qint64> again;
    std::vector<qint64> different;
    for (int i = 0; i < 20; ++i) {
        first.push_back(a.below(1000));
        again.push_back(b.below(1000));
        different.push_back(other.below(1000));
    }
    EXPECT_EQ(first, again) << "one seed, one sequence";
    EXPECT_NE(first, different);
    for (int i = 0; i < 1000; ++i) {
        const double f = a.fraction();
        // The upper end is excluded. A fraction is used as a part of a day, 0.75 being 18:00, so 1
        // would stand for midnight of the day after.
        ASSERT_TRUE(f >= 0 && f < 1) << f;
    }
}

TEST(DataGenValues, RandomStringsByKind)
{
    DataGenRandom random(7);
    // Length 10 allows five full-width characters. Without StrFull the length is drawn too, so
    // 1000 rows should show each count from 1 to 5.
    TColParams wide = column(u"NCHAR"_s, stRandStr, 10);
    wide.StrType = 3;
    std::set<qsizetype> lengths;
    for (int i = 0; i < 1000; ++i) {
        const QString v = text(wide, i, random);
        lengths.insert(v.size());
        for (const QChar ch : v)
            ASSERT_TRUE(DataGenFullWidthChars().contains(ch)) << v.toStdString();
    }
    EXPECT_EQ(lengths, (std::set<qsizetype>{1, 2, 3, 4, 5})) << "full-width counts are halved";
    EXPECT_EQ(DataGenFullWidthChars().size(), 71);

    TColParams mail = column(u"VARCHAR"_s, stRandStr, 15);
    mail.StrType = 5;
    ScriptedRandom split({14, 0, 1, 2, 3, 4, 1, 0});   // 15 - 10 letters ABCDE, split at the 3rd, ".com"
    // The first draw gives the full length 15, of which ten places are set aside, leaving five
    // letters. The draws 0 to 4 pick a to e, the next one sets the split and the last the ending.
    // The letter at the split stands on both sides of the @.
    EXPECT_EQ(text(mail, 0, split), u"abc@cde.com"_s);

    struct Pattern {
        int kind;
        const char* re;
    };
    // Each form of kind 6 has ten digits: the longer the area code, the shorter the middle group.
    // The anchors make the whole text match, so stray characters at either end fail.
    const Pattern patterns[] = {
        {6, R"(^(0[346]-\d{4}-\d{4}|0\d{2}-\d{3}-\d{4}|0\d{3}-\d{2}-\d{4})$)"},
        {7, R"(^\d{3}-\d{4}$)"},
        {4, R"(^www\.[a-z]{3,}\.(com|co\.jp|ne\.jp|ac\.jp|jp|net)$)"},
    };
    for (const Pattern& p : patterns) {
        TColParams c = column(u"VARCHAR"_s, stRandStr, 20);
        c.StrType = p.kind;
        const QRegularExpression re(QString::fromLatin1(p.re));
        std::set<QString> phonePrefixes;
        for (int i = 0; i < 500; ++i) {
            const QString v = text(c, i, random);
            ASSERT_TRUE(re.match(v).hasMatch()) << p.kind << ": " << v.toStdString();
            phonePrefixes.insert(v.left(3));
        }
        // Two-digit area codes give just three different beginnings, 03-, 04- and 06-. A fourth
        // can come only from one of the longer area codes.
        if (p.kind == 6) {
            EXPECT_GT(phonePrefixes.size(), 3u) << "all five forms are drawn";
        }
    }

    // StrFull asks for the whole length, which for this column would be over two billion
    // characters. The cap keeps a row to a size that can be built and sent.
    TColParams full = column(u"TEXT"_s, stRandStr, 2147483647);
    full.StrFull = true;
    EXPECT_EQ(text(full, 0, random).size(), 1024) << "a full-length TEXT draws at most 1024 characters";
    // StrDigit is text, and it limits the drawn length to 3 although the column would take 50.
    TColParams digits = column(u"VARCHAR"_s, stRandStr, 50);
    digits.StrDigit = u"3"_s;
    for (int i = 0; i < 200; ++i)
        ASSERT_LE(text(digits, i, random).size(), 3);
}

TEST(DataGenValues, DatesAndTimesInFormsEveryServerLanguageReads)
{
    // The 9:30 must not leak into results. A day draw of 0 with fraction 0.75 is expected to give
    // 18:00 on 1 March, so the time is counted from midnight and not from the start time.
    const QDateTime day1(QDate(2024, 3, 1), QTime(9, 30));
    const QDateTime day2(QDate(2024, 3, 2), QTime(0, 0));
    // In the cases below, dateType 1 gives the date alone and 0 gives date and time.
    const auto dates = [&](const QString& type, TSetType set, int dateType, int length = 0) {
        TColParams c = column(type, set, length);
        c.DateFrom = day1;
        c.DateTo = day2;
        c.DateType = dateType;
        return c;
    };
    struct Case {
        const char* why;
        TColParams c;
        qint64 row;
        std::vector<qint64> draws;
        double fraction;
        QVariant expected;
    };
    // Draws are used in the order day (random dates only), hour, minute, second, fraction digits.
    // TIME(3) still spends a day draw, the leading 0, and then turns 7, 8, 9, 12 into
    // 07:08:09.012. Random DATETIME and SMALLDATETIME draw just the day and take the time from
    // fraction().
    const Case cases[] = {
        {"sequence of days, date only, DATETIME", dates(u"DATETIME"_s, stSeqDate, 1), 2, {}, 0, u"20240303"_s},
        {"sequence of days, date only, DATE", dates(u"DATE"_s, stSeqDate, 1), 0, {}, 0, u"2024-03-01"_s},
        {"sequence with a random time", dates(u"DATETIME"_s, stSeqDate, 0), 1, {13, 5, 9}, 0, u"2024-03-02T13:05:09"_s},
        {"DATETIME2 takes seven fraction digits", dates(u"DATETIME2"_s, stSeqDate, 0), 0, {1, 2, 3, 45}, 0,
         u"2024-03-01T01:02:03.0000045"_s},
        {"random DATETIMEOFFSET", dates(u"DATETIMEOFFSET"_s, stRandDate, 0), 0, {1, 23, 59, 59, 9'999'999}, 0,
         u"2024-03-02T23:59:59.9999999"_s},
        {"random TIME(3)", dates(u"TIME"_s, stRandDate, 0, 3), 0, {0, 7, 8, 9, 12}, 0, u"07:08:09.012"_s},
        {"random DATETIME: milliseconds", dates(u"DATETIME"_s, stRandDate, 0), 0, {0}, 0.75, u"2024-03-01T18:00:00.000"_s},
        {"random SMALLDATETIME: no fraction", dates(u"SMALLDATETIME"_s, stRandDate, 0), 0, {0}, 0.5,
         u"2024-03-01T12:00:00"_s},
        {"random date only, DATE: a date value", dates(u"DATE"_s, stRandDate, 1), 0, {1}, 0, QDate(2024, 3, 2)},
        {"random date only, DATETIME", dates(u"DATETIME"_s, stRandDate, 1), 0, {1}, 0, u"20240302"_s},
    };
    // A default-constructed QLocale copies the current default, so this keeps the locale to put
    // back later.
    const QLocale saved;
    const QString savedFormat = Option.DateFormat;
    // German settings would turn the point into a comma and reorder the date. The expected texts
    // stay the same, which shows that neither the default locale nor the user's date format
    // reaches the generated values.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Option.DateFormat = u"dd.MM.yyyy"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScriptedRandom random(c.draws, c.fraction);
        const QVariant v = DataGenValue(c.c, c.row, random, {});
        // QVariant compares the type as well as the content here: a QDate does not equal a text
        // with the same date. That tells the random DATE case, a date value, from the sequence
        // DATE case, a text.
        EXPECT_EQ(v, c.expected) << v.toString().toStdString();
    }
    TColParams number = column(u"DECIMAL"_s, stSeqNum, 12, 2);
    number.NumFrom = 1234567.5;
    ScriptedRandom none;
    EXPECT_EQ(text(number, 0, none), u"1234567.5"_s) << "no grouping, a point under a comma locale";
    // The locale and the option are process-wide, so later tests depend on this restore. The
    // checks above are EXPECTs for that reason: an ASSERT would return early and skip it.
    QLocale::setDefault(saved);
    Option.DateFormat = savedFormat;

    DataGenRandom random(3);
    // Both columns share the same two-day range and differ only in type, so a difference in the
    // days seen comes from how the type is handled.
    const TColParams small = dates(u"SMALLDATETIME"_s, stRandDate, 0);
    const TColParams other = dates(u"DATETIME"_s, stRandDate, 0);
    std::set<QString> smallDays;
    std::set<QString> otherDays;
    for (int i = 0; i < 200; ++i) {
        smallDays.insert(text(small, i, random).left(10));
        otherDays.insert(text(other, i, random).left(10));
    }
    EXPECT_EQ(smallDays, std::set<QString>{u"2024-03-01"_s}) << "a SMALLDATETIME never takes the last day";
    EXPECT_EQ(otherDays.size(), 2u);
}

TEST(DataGenValues, PickedValuesTemplatesAndParentColumns)
{
    TColParams picked = column(u"VARCHAR"_s, stIn, 10);
    // One scripted draw of 1 picks the second entry. The script is then used up, so the empty list
    // below is asked with a draw of 0, which must not be used as an index.
    ScriptedRandom second({1});
    picked.Variable = QStringList{u"a"_s, u"b"_s};
    EXPECT_EQ(text(picked, 0, second), u"b"_s);
    picked.Variable.clear();
    EXPECT_EQ(text(picked, 0, second), QString()) << "an empty list gives empty strings";

    // Sato, the separator and Hanako make 11 characters. The cut to 8 is applied to the joined
    // text, not to each part, and leaves "Sato Han".
    TColParams tpl = column(u"VARCHAR"_s, stTemplate, 8);
    tpl.Template1 = QStringList{u"Sato"_s};
    tpl.Template2 = QStringList{u"Hanako"_s};
    tpl.TemplateSep = u" "_s;
    ScriptedRandom any;
    EXPECT_EQ(text(tpl, 0, any), u"Sato Han"_s) << "cut to the column length";
    tpl.Template1.clear();
    EXPECT_EQ(text(tpl, 0, any), u"Hanako"_s) << "no separator before the second line alone";
    // Length 0 has to mean no limit. Taken literally it would cut "12" down to nothing.
    tpl.Length = 0;
    tpl.Template1 = QStringList{u"12"_s};
    tpl.Template2.clear();
    EXPECT_EQ(text(tpl, 0, any), u"12"_s) << "a number column has no length to cut to";

    TColParams parent = column(u"INT"_s, stMaster);
    parent.LinkColumn = u"id"_s;
    // The parent row is two parallel lists: LinkColumn is looked up among the names and its
    // position picks the value, so "id" at position 1 gives 42. The context holds only their
    // addresses, so both lists must outlive the call.
    const QStringList names{u"name"_s, u"id"_s};
    const QStringList row{u"Tokyo"_s, u"42"_s};
    EXPECT_EQ(DataGenValue(parent, 0, any, {nullptr, &names, &row}).toString(), u"42"_s);
}

TEST(DataGenFill, NullRatioGoesThroughTheElementAndTheTypeStaysForTheRun)
{
    QList<TColParams> cols{column(u"INT"_s, stSeqNum), column(u"DATE"_s, stRandDate), column(u"VARCHAR"_s, stVar)};
    cols[0].NumFrom = 1;
    cols[0].Marume = 1;
    cols[0].NullPar = 50;
    cols[1].DateType = 1;
    // Start and end are the same day, so the one possible day draw is 0 and each row gives
    // 2024-01-01. An invalid QTime in a QDateTime with a valid date counts as midnight.
    cols[1].DateFrom = cols[1].DateTo = QDateTime(QDate(2024, 1, 1), QTime());
    cols[2].NullPar = 100;
    // The number in each pair is an index into cols. The plan keeps entries only for columns that
    // travel as parameters, so the stVar column drops out and two of three remain.
    const DataGenParamPlan plan = DataGenPlanParams(cols, {{u"a"_s, 0}, {u"b"_s, 1}, {u"c"_s, 2}}, false, {});
    ASSERT_EQ(plan.size(), 2u) << "a fixed value takes no parameter; its NULL ratio is the server's";
    Params params;
    params.add(u"COL0"_s);
    params.add(u"COL1"_s);
    // The array gets its size first, then DataGenPrepareParams runs once, and only then are rows
    // filled. The other fill tests keep the same order.
    params.setArraySize(5);
    DataGenPrepareParams(plan, params);
    // per row: the NULL draw of each column, then the date's day draw
    ScriptedRandom random({99, 99, 0, 99, 99, 0, 99, 99, 0, 10, 99, 0, 99, 99, 0});
    // A draw below the ratio makes the value NULL. Row 3 starts with 10, which is under 50, so its
    // INT is NULL, while the 99s in the other rows are not. The DATE column has ratio 0 but still
    // takes its NULL draw, so the script has an entry for it.
    for (int i = 0; i < 5; ++i)
        DataGenFillRow(plan, cols, i, i, random, {}, params);
    // The INT sequence is sent as text and the DATE as a real date. The type must hold for the
    // whole array, NULL elements included.
    EXPECT_EQ(params[0].dataType(), FieldType::WideString);
    EXPECT_EQ(params[1].dataType(), FieldType::Date);
    EXPECT_EQ(params[0].valueAt(2), QVariant(u"3"_s));
    EXPECT_TRUE(params[0].valueAt(3).isNull());
    EXPECT_EQ(params[0].valueAt(3).metaType(), QMetaType::fromType<QString>()) << "a NULL keeps the parameter's type";
    // Row 4 gives 1 + 4 = 5 although row 3 was NULL. A NULL drops its own number and does not
    // shift the rows after it.
    EXPECT_EQ(params[0].valueAt(4), QVariant(u"5"_s));
    EXPECT_EQ(params[1].valueAt(3), QVariant(QDate(2024, 1, 1)));

    // The ratio is read from cols at each fill, so it can change between batches with the same
    // plan and prepared parameters.
    for (TColParams& c : cols)
        c.NullPar = 100;
    DataGenRandom seeded(1);
    for (int i = 0; i < 5; ++i)
        DataGenFillRow(plan, cols, i, i, seeded, {}, params);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(params[0].valueAt(i).isNull() && params[1].valueAt(i).isNull()) << "NULL 100%: every row";
}

TEST(DataGenFill, ANullRatioOfZeroNeverGivesNullWhateverTheValueIs)
{
    // every set type that takes a parameter, empty values included (an empty pick, a parent
    // column the row lacks), each after a batch that drew NULL for it
    QList<TColParams> cols{column(u"INT"_s, stSeqNum), column(u"DATE"_s, stSeqDate), column(u"INT"_s, stRandNum),
                           column(u"VARCHAR"_s, stRandStr, 10), column(u"DATE"_s, stRandDate),
                           column(u"DATETIME"_s, stRandDate), column(u"VARCHAR"_s, stIn),
                           column(u"VARCHAR"_s, stTemplate, 10), column(u"VARCHAR"_s, stMaster)};
    // The sequence column gets just a start date, as its days follow from the row number. The
    // random date columns need both ends.
    cols[1].DateFrom = cols[4].DateFrom = cols[5].DateFrom = QDateTime(QDate(2024, 1, 1), QTime());
    cols[4].DateTo = cols[5].DateTo = QDateTime(QDate(2024, 12, 31), QTime());
    cols[4].DateType = 1;
    // The list has one entry, an empty text. That is a value and must arrive as an empty string,
    // not as NULL.
    cols[6].Variable = QStringList{u""_s};
    cols[8].LinkColumn = u"missing"_s;
    QList<DataGenListRow> rows;
    // List position, column index and parameter index are all i here, so the number in a failure
    // message points straight to the entry in cols.
    for (int i = 0; i < cols.size(); ++i)
        rows.append({u"c"_s + QString::number(i), i});
    const DataGenParamPlan plan = DataGenPlanParams(cols, rows, false, {});
    ASSERT_EQ(plan.size(), size_t(cols.size()));
    Params params;
    for (int i = 0; i < cols.size(); ++i)
        params.add(u"COL"_s + QString::number(i));
    params.setArraySize(50);
    DataGenPrepareParams(plan, params);
    DataGenRandom random(11);
    for (TColParams& c : cols)
        c.NullPar = 100;
    // Fills all 50 elements with NULL first, so that a NULL mark left over from an earlier batch
    // would show up in the rows below.
    for (int k = 0; k < 50; ++k)
        DataGenFillRow(plan, cols, k, k, random, {}, params);
    for (TColParams& c : cols)
        c.NullPar = 0;
    // The third argument of DataGenFillRow is the row number that drives the value and the fourth
    // is the array element. The 2000 rows go through the 50 elements 40 times, as a long run
    // reuses its array batch after batch.
    for (int row = 0; row < 2000; ++row) {
        DataGenFillRow(plan, cols, row, row % 50, random, {}, params);
        // ASSERT stops at the first NULL. One wrong column could otherwise report 2000 failures.
        for (int i = 0; i < cols.size(); ++i)
            ASSERT_FALSE(params[i].valueAt(row % 50).isNull()) << "column " << i << ", row " << row;
    }
}

TEST(DataGenFill, ATextTakenFromAnElementKeepsItsValueWhenTheElementIsFilledAgain)
{
    QList<TColParams> cols{column(u"VARCHAR"_s, stRandStr, 12), column(u"VARCHAR"_s, stSeqNum, 6)};
    cols[0].StrFull = true;
    cols[1].NumFrom = 1;
    cols[1].Marume = 1;
    cols[1].StrFull = true;
    const DataGenParamPlan plan = DataGenPlanParams(cols, {{u"a"_s, 0}, {u"b"_s, 1}}, false, {});
    Params params;
    params.add(u"COL0"_s);
    params.add(u"COL1"_s);
    // With a single element each fill lands on the same storage, which is the case where a text
    // could be written over in place.
    params.setArraySize(1);
    DataGenPrepareParams(plan, params);
    DataGenRandom random(3);
    DataGenFillRow(plan, cols, 0, 0, random, {}, params);
    // Copies of a QString share their data until one of them is changed, so this copy may point at
    // the same characters as the element.
    const QVariant kept = params[0].valueAt(0);
    const QString keptText = kept.toString();
    DataGenFillRow(plan, cols, 1, 0, random, {}, params);
    EXPECT_EQ(kept.toString(), keptText) << "a copy taken before the refill is not written over";
    // Needed together with the check before it. If the refill wrote into shared characters, kept,
    // keptText and the element would all change alike and the equality alone would still hold.
    // Here the element must differ from the kept text.
    EXPECT_NE(params[0].valueAt(0).toString(), keptText);
    EXPECT_EQ(params[0].valueAt(0).toString().size(), 12);
    EXPECT_EQ(params[1].valueAt(0), QVariant(u"000002"_s));

    // Takes the element from text to NULL and back, so that storage given up for the NULL has to
    // be set up again. Row 3 then gives 1 + 3, padded to six places.
    cols[1].NullPar = 100;
    DataGenFillRow(plan, cols, 2, 0, random, {}, params);
    EXPECT_TRUE(params[1].valueAt(0).isNull());
    cols[1].NullPar = 0;
    DataGenFillRow(plan, cols, 3, 0, random, {}, params);
    EXPECT_FALSE(params[1].valueAt(0).isNull()) << "a NULL element takes a text again";
    EXPECT_EQ(params[1].valueAt(0), QVariant(u"000004"_s));
}

TEST(DataGenLinks, SelectsGroupByTableAndEveryColumnGetsItsOwnItem)
{
    const auto link = [](const QString& db, const QString& owner, const QString& table, const QString& col) {
        TColParams c = column(u"INT"_s, stLink);
        c.LinkDatabase = db;
        c.LinkOwner = owner;
        c.LinkTable = table;
        c.LinkColumn = col;
        return c;
    };
    // Columns 0 and 3 name the same table and share a select. Column 1 is no link and gets none.
    // Column 2 has a blank database, which counts as no database, and an owner with a space that
    // needs the brackets. Column 4 has a database but no owner.
    QList<TColParams> cols{link(u"Other"_s, u"dbo"_s, u"t"_s, u"a"_s), column(u"INT"_s, stSeqNum),
                           link(u" "_s, u"s x"_s, u"t"_s, u"a"_s),    link(u"Other"_s, u"dbo"_s, u"t"_s, u"a"_s),
                           link(u"Other"_s, u""_s, u"t"_s, u"b"_s)};
    // Selects also writes into cols: each link column gets the position of its select and of its
    // item there. The selects follow the order in which the tables first appear.
    const QList<DataGenLinkQueries::Select> selects = DataGenLinkQueries::Selects(cols, u"use Sales\r\n"_s);
    ASSERT_EQ(selects.size(), 3);
    // The same column asked for twice is listed twice, so that each link column has its own item
    // position to read from.
    EXPECT_EQ(selects[0].sql, u"use Sales\r\nSELECT [a], [a] FROM [Other].[dbo].[t]"_s);
    EXPECT_EQ(selects[1].sql, u"use Sales\r\nSELECT [a] FROM [s x].[t]"_s);
    EXPECT_EQ(selects[2].sql, u"use Sales\r\nSELECT [b] FROM [t]"_s) << "a database without an owner is left out";
    // The pair is the table position and then the column position, the same order in which Value
    // takes them.
    EXPECT_EQ(std::make_pair(cols[3].LinkQueryTabPos, cols[3].LinkQueryColPos), std::make_pair(0, 1));
    EXPECT_EQ(std::make_pair(cols[4].LinkQueryTabPos, cols[4].LinkQueryColPos), std::make_pair(2, 0));
}

TEST(DataGenLinks, TheWalkerStaysStepsOrStepsTwiceAndCycles)
{
    // Each row holds its own index as text, so a value read back tells which row the walker is on.
    std::vector<QStringList> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({QString::number(i)});
    DataGenLinkQueries links;
    links.SetTables({rows, {}});
    EXPECT_TRUE(links.Empty(1));
    EXPECT_EQ(links.Value(1, 0), QString()) << "an empty link table gives empty strings";

    TColParams c = column(u"INT"_s, stLink);
    // A draw of 5 is one of the ordinary ones that move a single row on. The walk starts at row 0
    // and moves before the first value is read, so the first text is "1".
    ScriptedRandom step({5});
    links.NextLinkRows(step);
    EXPECT_EQ(DataGenValue(c, 0, step, {&links}).toString(), u"1"_s) << "the first row generated takes the second";

    DataGenRandom random(11);
    std::map<int, int> moves;
    constexpr int kSteps = 100'000;
    bool wrapped = false;
    for (int i = 0; i < kSteps; ++i) {
        const int before = links.Position(0);
        links.NextLinkRows(random);
        const int after = links.Position(0);
        // The walker only goes forward, so a smaller position afterwards means it has passed the
        // end.
        wrapped |= after < before;
        // Going from row 9 to row 0 is a step of one: 0 - 9 + 10 = 1. Without the + 10 the
        // remainder would be negative in C++.
        ++moves[(after - before + 10) % 10];
    }
    EXPECT_TRUE(wrapped);
    EXPECT_NEAR(moves[0] / double(kSteps), 1.0 / 20, 0.005) << "stays";
    // from the last of the ten rows the first step wraps and ends the walk: no second step
    EXPECT_NEAR(moves[2] / double(kSteps), 1.0 / 20 * 18.0 / 20 * 9.0 / 10, 0.005)
        << "one on and a second draw moving again";
    // The true share lies a little above 0.9, since a double step cut short at the end of the
    // table also counts as one row: 1/20 * 1/10 = 0.005. The wider tolerance leaves room for this.
    EXPECT_NEAR(moves[1] / double(kSteps), 18.0 / 20, 0.01) << "one row on";
}

TEST(DataGenLinks, EachTableIsReadWholeAndAFailingReadIsRaised)
{
    // Builds one scripted statement whose result has a single nvarchar column named a, with rows
    // given as arrays of cells.
    const auto answer = [](const QString& sql, const QJsonArray& rows) {
        return QJsonObject{{u"sql"_s, sql},
                           {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"a"_s}, {u"type"_s, u"nvarchar"_s}}}},
                           {u"rows"_s, rows}};
    };
    const QList<DataGenLinkQueries::Select> selects{{u"[t]"_s, u"use [Sales]\r\nSELECT [a] FROM [t]"_s},
                                                    {u"[e]"_s, u"use [Sales]\r\nSELECT [a] FROM [e]"_s}};
    // The statements take their text from selects, so the script and the queries that Open runs
    // cannot drift apart. The second answer has columns but no rows.
    ScriptedSession db(QJsonObject{{u"statements"_s,
                                    QJsonArray{answer(selects[0].sql, QJsonArray{QJsonArray{u"x"_s}, QJsonArray{u"y"_s}}),
                                               answer(selects[1].sql, QJsonArray{})}}},
                       u"links"_s);
    db.open();
    DataGenLinkQueries links;
    links.Open(db, selects);
    ASSERT_EQ(links.count(), 2);
    EXPECT_EQ(links.Value(0, 0), u"x"_s);
    // A table without rows still counts and keeps its position, so the table positions stored in
    // the columns stay right.
    EXPECT_TRUE(links.Empty(1));
    // The use line in front of each select takes effect on the session, which is left in that
    // database after the read.
    EXPECT_EQ(db.currentDatabase(), u"Sales"_s);

    // 208 is SQL Server's error number for an object name that does not exist.
    const QJsonObject denied{{u"sql"_s, selects[0].sql},
                             {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"message"_s, u"Invalid object name 't'."_s}}}};
    ScriptedSession failing(QJsonObject{{u"statements"_s, QJsonArray{denied}}}, u"failing"_s);
    failing.open();
    // The same links object still holds two tables from the first Open. The failing read must
    // raise the error and also drop those tables, or a later run could take values from the wrong
    // data.
    EXPECT_THROW(links.Open(failing, selects), DbError);
    EXPECT_EQ(links.count(), 0) << "nothing of the earlier run stays open";
}

} // namespace fdatagen_values_test

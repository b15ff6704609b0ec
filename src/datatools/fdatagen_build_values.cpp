/*
 * Makes the generated values and writes them into the parameter slots of an array batch.
 * DataGenFillRow walks the plan, draws the NULL ratio and lets writeValue pick the generator for
 * the column's set type; most values become text, while date-only random dates of the newer date
 * types become a QDate. Link columns read the current row of tables held in memory, so Selects
 * must have set their positions, Open must have loaded the rows, and NextLinkRows moves them on
 * between rows. All randomness comes from the one IDataGenRandom passed in, so the number and
 * order of draws decide what a fixed seed produces.
 */
#include "datatools/fdatagen_build_values.h"

#include "core/qvsub_text.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbparams.h"
#include "platform/db/dbquery.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Longer texts are cut to this; a full-length string on TEXT or NTEXT would otherwise draw
// about 2^31 characters of which this many are sent.
constexpr int kMaxGeneratedChars = 1024;
// Enough characters before the cut for every kind (full-width halves the count, URL and mail
// take ten off it).
constexpr qint64 kMaxDrawnChars = 2 * kMaxGeneratedChars + 10;

// appendRandStr picks from these with below(6), so that bound has to follow the length of the
// array.
const QString kEndings[] = {u".com"_s, u".co.jp"_s, u".ne.jp"_s, u".ac.jp"_s, u".jp"_s, u".net"_s};

bool isType(const TColParams& c, QStringView type)
{
    return c.DataType == type;
}

bool isTextOrNText(const TColParams& c)
{
    return isType(c, u"TEXT") || isType(c, u"NTEXT");
}

bool takesFractionOf7(const TColParams& c)
{
    return isType(c, u"DATETIME2") || isType(c, u"DATETIMEOFFSET");
}

bool isDateValueType(const TColParams& c)
{
    return isType(c, u"DATE") || takesFractionOf7(c);
}

bool isOldDateTime(const TColParams& c)
{
    return isType(c, u"DATETIME") || isType(c, u"SMALLDATETIME");
}

// Digits of a non-negative value, zero-padded to `digits`; written by hand because the
// generator formats several numbers for every row it makes.
void appendPadded(QString& out, qint64 value, int digits)
{
    // The digits are gathered last first and copied out backwards below. Twenty places are enough
    // for the 19 digits of the largest qint64, and the do loop gives 0 its one digit.
    char16_t buf[20];
    int n = 0;
    do {
        buf[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 20);
    const int zeros = std::max(digits - n, 0);
    const qsizetype at = out.size();
    out.resize(at + zeros + n);
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + at;
    std::fill_n(to, zeros, u'0');
    to += zeros;
    while (n > 0)
        *to++ = buf[--n];
}

// A whole number below 2^53 written as its digits (most generated numbers are whole); other
// numbers take the shortest round trip.
constexpr double kExactWhole = 9007199254740992.0;

void appendNumber(QString& out, double value)
{
    // Negative zero compares equal to 0 as well, so it never comes out as "-0".
    if (value == 0) {
        out += u'0';
        return;
    }
    if (std::isfinite(value) && std::fabs(value) < kExactWhole && value == std::trunc(value)) {
        if (value < 0)
            out += u'-';
        appendPadded(out, qint64(std::fabs(value)), 0);
        return;
    }
    out += std::isfinite(value) ? QString::number(value, 'f', QLocale::FloatingPointShortest) : QString::number(value);
}

// "yyyy-MM-dd" or "yyyyMMdd"; no calendar or locale lookup per value.
void appendDay(QString& out, QDate d, bool compact)
{
    int y = 0;
    int m = 0;
    int day = 0;
    d.getDate(&y, &m, &day);
    appendPadded(out, y, 4);
    if (!compact)
        out += u'-';
    appendPadded(out, m, 2);
    if (!compact)
        out += u'-';
    appendPadded(out, day, 2);
}

void appendClock(QString& out, int h, int m, int s)
{
    appendPadded(out, h, 2);
    out += u':';
    appendPadded(out, m, 2);
    out += u':';
    appendPadded(out, s, 2);
}

// Makes a computed range usable as a bound for below(). Zero, negative and NaN all fail the first
// test and give 0; a value at or beyond the qint64 range is capped, because casting it would be
// undefined.
qint64 saturatingBound(long double bound)
{
    if (!(bound > 0))
        return 0;
    if (bound >= static_cast<long double>(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(bound);
}

// The table is built on the first call and covers 10^0 to 10^39; other exponents go to std::pow.
long double power10(int digits)
{
    static const auto table = [] {
        std::array<long double, 40> t{};
        long double v = 1;
        for (long double& x : t) {
            x = v;
            v *= 10;
        }
        return t;
    }();
    return digits >= 0 && digits < int(table.size()) ? table[size_t(digits)] : std::pow(10.0L, digits);
}

QDate dayOf(const QDateTime& value)
{
    // an unset day is day 0 of the date serials the settings keep
    return value.isValid() ? value.date() : QDate(1899, 12, 30);
}

// Day text that DATETIME and SMALLDATETIME read the same under every language ("yyyyMMdd");
// the newer types read ISO 8601 everywhere.
void appendDateOnly(QString& out, const TColParams& c, QDate d)
{
    appendDay(out, d, isOldDateTime(c));
}

// The day and a random time to the second, "yyyy-MM-ddTHH:mm:ss".
void appendDayAndClock(QString& out, QDate d, IDataGenRandom& random)
{
    // Each draw has its own statement because C++ leaves the evaluation order of function
    // arguments open; drawn inside the call, a fixed seed could give different times on different
    // builds.
    const int h = int(random.below(24));
    const int m = int(random.below(60));
    const int s = int(random.below(60));
    appendDay(out, d, false);
    out += u'T';
    appendClock(out, h, m, s);
}

bool isCharacterType(const TColParams& c)
{
    return isType(c, u"CHAR") || isType(c, u"VARCHAR") || isType(c, u"TEXT") || isType(c, u"NCHAR")
           || isType(c, u"NVARCHAR") || isType(c, u"NTEXT");
}

// Row r gives NumFrom + r * Marume, so 100 with step 5 is 115 at row 3. With StrFull the zeros go
// between prefix and number: Length 8, prefix "AB" and 115 on a VARCHAR leave 8 - 3 - 2 = 3 zeros,
// "AB000115". On a column that is not a character type the prefix is not taken off the room for
// zeros.
void appendSeqNum(QString& out, const TColParams& c, qint64 row)
{
    if (c.FlgPrefix)
        out += c.StrPrefix;
    const qsizetype at = out.size();
    appendNumber(out, c.NumFrom + double(row) * c.Marume);
    if (!c.StrFull)
        return;
    const qsizetype digits = out.size() - at;
    const qint64 h = c.FlgPrefix && isCharacterType(c) ? c.StrPrefix.size() : 0;
    const qint64 zeros = std::min<qint64>(qint64(c.Length) - digits - h, kMaxGeneratedChars);
    static const QString kZeros(kMaxGeneratedChars, u'0');
    if (zeros > 0)
        out.insert(at, kZeros.constData(), zeros);
}

// Row 0 gives DateFrom itself and each further row one day more. Only the time and its fraction
// are random, and only when DateType is 0.
void appendSeqDate(QString& out, const TColParams& c, qint64 row, IDataGenRandom& random)
{
    const QDate d = dayOf(c.DateFrom).addDays(row);
    if (c.DateType != 0) {
        appendDateOnly(out, c, d);
        return;
    }
    appendDayAndClock(out, d, random);
    if (takesFractionOf7(c)) {
        out += u'.';
        appendPadded(out, random.below(10'000'000), 7);
    }
}

// The digits after the point of the rounding unit as its shortest text writes them. A run
// asks this for every row of the same column: the last answer is kept.
int unitDigits(double unit)
{
    thread_local double lastUnit = 0;
    thread_local int lastDigits = 0;
    // Whole units leave before the cache is looked at. Since lastUnit starts as 0, itself whole,
    // the starting pair can never be taken for a stored answer. A unit of 0.25 has four characters
    // with the point at index 1, which gives 2 digits.
    if (unit == std::trunc(unit))
        return 0;
    if (unit != lastUnit) {
        const QString text = DataGenNumberText(unit);
        const qsizetype dot = text.indexOf(u'.');
        lastDigits = dot < 0 ? 0 : int(text.size() - dot - 1);
        lastUnit = unit;
    }
    return lastDigits;
}

// Draws a whole number in units of the last decimal place, rounds it down to a multiple of Marume
// and scales it back. With NumFrom 0, NumTo 10, Scale 2 and Marume 0.25 the draw is below 1000 and
// the unit is 25; a draw of 137 becomes 125 and is written as 1.25.
void appendRandNum(QString& out, const TColParams& c, IDataGenRandom& random)
{
    qint64 drawn = 0;
    // A NumTo of 0 counts as not set; the range then comes from the column's length or, without
    // one, from its type.
    if (c.NumTo != 0) {
        const long double r = std::trunc(static_cast<long double>(c.NumTo) - c.NumFrom);
        // below() leaves out its bound, so NumTo itself is not reached. The exponent stops at 18
        // because 10^18 is the largest power of ten a qint64 holds, and saturatingBound caps the
        // product.
        drawn = random.below(saturatingBound(c.Scale > 0 ? r * power10(std::min(c.Scale, 18)) : r));
    } else if (c.Length > 0) {
        drawn = random.below(saturatingBound(power10(std::min(c.Length, 18))));
    } else if (isType(c, u"SMALLINT")) {
        drawn = random.below(32767);
    } else if (isType(c, u"SMALLMONEY")) {
        drawn = random.below(214748);
    } else if (isType(c, u"TINYINT")) {
        drawn = random.below(255);
    } else {
        drawn = random.below(2147483647);
    }
    long double y = 0;
    qint64 unit = 0;
    int e = 0;
    if (c.Marume != 0) {
        e = std::max(unitDigits(c.Marume), c.Scale);
        // the unit written with e digits is a whole number: round away the binary error
        unit = std::llabs(std::llround(static_cast<long double>(c.Marume) * power10(e)));
    }
    // Integer division drops the remainder, so the drawn part is rounded down, never up past the
    // range. NumFrom is added afterwards, which makes the steps count from NumFrom and not from
    // zero.
    if (unit > 0) {
        y = static_cast<long double>((drawn / unit) * unit);
        if (e > 0)
            y /= power10(e);
    } else {
        y = c.Scale > 0 ? drawn / power10(c.Scale) : static_cast<long double>(drawn);
    }
    appendNumber(out, double(y + c.NumFrom));
}

// n characters of `table`, drawn in blocks so that a long string costs few calls.
void appendChars(QString& out, const QString& table, qint64 n, IDataGenRandom& random)
{
    std::array<qint64, 64> picks{};
    const QChar* chars = table.constData();
    qsizetype at = out.size();
    // The text grows once, before data() is taken, as a later resize could move the buffer under
    // the pointer. A request for 150 characters then runs in blocks of 64, 64 and 22.
    out.resize(at + n);
    QChar* to = out.data();
    while (n > 0) {
        const size_t block = size_t(std::min<qint64>(n, qint64(picks.size())));
        random.belowEach(table.size(), std::span<qint64>(picks.data(), block));
        for (size_t i = 0; i < block; ++i)
            to[at++] = chars[picks[i]];
        n -= qint64(block);
    }
}

// Each of the five forms has ten digits: three with a fixed two-digit start and two blocks of
// four, one as 0dd-ddd-dddd and one as 0ddd-dd-dddd. The + 1 in part keeps a block from being all
// zeros.
void appendPhone(QString& out, IDataGenRandom& random)
{
    const int form = int(random.below(5));
    const auto part = [&](int limit, int digits) { appendPadded(out, random.below(limit) + 1, digits); };
    static const QString kAreas[] = {u"03-"_s, u"04-"_s, u"06-"_s};
    if (form < 3) {
        out += kAreas[form];
        part(9999, 4);
        out += u'-';
        part(9999, 4);
        return;
    }
    out += u'0';
    if (form == 3) {
        part(99, 2);
        out += u'-';
        part(999, 3);
    } else {
        part(999, 3);
        out += u'-';
        part(99, 2);
    }
    out += u'-';
    part(9999, 4);
}

void appendRandStr(QString& out, const TColParams& c, IDataGenRandom& random)
{
    if (c.StrType == 6) {
        appendPhone(out, random);
        return;
    }
    if (c.StrType == 7) {
        appendPadded(out, random.below(999) + 1, 3);
        out += u'-';
        appendPadded(out, random.below(9999) + 1, 4);
        return;
    }
    // The length is settled in this order: StrFull takes the whole column length, a valid StrDigit
    // gives 1 to that many for types 0 to 3, TEXT and NTEXT get 1 to 1000, and the rest get 1 to
    // Length. StrDigit text that is not a number falls through to the later rules.
    qint64 n = 0;
    bool digitOk = false;
    const int digits = c.StrDigit.isEmpty() ? 0 : c.StrDigit.toInt(&digitOk);
    if (c.StrFull)
        n = c.Length;
    else if (digitOk && digits > 0 && c.StrType >= 0 && c.StrType <= 3 && !isTextOrNText(c))
        n = random.below(digits) + 1;
    else if (isTextOrNText(c))
        n = random.below(1000) + 1;
    else
        n = random.below(c.Length) + 1;
    n = std::min(n, kMaxDrawnChars);
    switch (c.StrType) {
    case 3: n = std::max<qint64>(n / 2, 1); break;
    case 4: n = std::max<qint64>(n - 10, 3); break;
    case 5: n = std::max<qint64>(n - 10, 4); break;
    default: break;
    }
    static const QString kDigits = u"0123456789"_s;
    const QString& table = c.StrType == 1   ? kDigits
                           : c.StrType == 2 ? DataGenAlnumChars()
                           : c.StrType == 3 ? DataGenFullWidthChars()
                                            : DataGenLetterChars();
    if (c.StrType != 4 && c.StrType != 5) {
        const qsizetype start = out.size();
        appendChars(out, table, n, random);
        if (out.size() - start > kMaxGeneratedChars)
            out.truncate(start + kMaxGeneratedChars);
        return;
    }
    QString v;
    appendChars(v, table, n, random);
    if (c.StrType == 4) {
        v = u"www."_s + v.toLower() + kEndings[random.below(6)];
    } else {
        // the letter at the split ends the name and starts the domain
        const qsizetype s = random.below(v.size() - 1) + 2;
        // With ABCD and s = 3 this gives abc@cd plus an ending, the c standing on both sides. s
        // runs from 2 to the full size, so the name has at least two letters and the domain at
        // least one.
        v = (v.left(s) + u'@' + v.mid(s - 1)).toLower() + kEndings[random.below(6)];
    }
    if (v.size() > kMaxGeneratedChars)
        v.truncate(kMaxGeneratedChars);
    out += v;
}

// False with `date` set for a date value of the date-only rule.
bool appendRandDate(QString& out, QDate& date, const TColParams& c, IDataGenRandom& random)
{
    const QDate from = dayOf(c.DateFrom);
    // a SMALLDATETIME never takes its last day
    const qint64 span = from.daysTo(dayOf(c.DateTo)) + (isType(c, u"SMALLDATETIME") ? 0 : 1);
    // Both end days can be drawn: January 1 to 3 is a span of 3 and adds 0 to 2 days, while
    // SMALLDATETIME has a span of 2 and stops at January 2. When DateTo lies before DateFrom the
    // bound is not positive, and DataGenRandom then returns 0, which gives DateFrom.
    const QDate d = from.addDays(random.below(span));
    if (c.DateType != 0) {
        if (isDateValueType(c)) {
            date = d;
            return false;
        }
        appendDateOnly(out, c, d);
        return true;
    }
    if (isDateValueType(c)) {
        appendDayAndClock(out, d, random);   // the time's draws before the fraction's
        out += u'.';
        appendPadded(out, random.below(10'000'000), 7);
        return true;
    }
    if (isType(c, u"TIME")) {
        const int h = int(random.below(24));
        const int m = int(random.below(60));
        const int s = int(random.below(60));
        appendClock(out, h, m, s);
        // For TIME the column's Length is read as the number of fraction digits: 3 draws below
        // 1000 and pads to three places, and 0 writes no point at all.
        const int scale = std::clamp(c.Length, 0, 7);
        if (scale > 0) {
            out += u'.';
            appendPadded(out, random.below(qint64(power10(scale))), scale);
        }
        return true;
    }
    // One draw gives the whole time of day in milliseconds: 45,296,789 becomes 12:34:56.789. The
    // clamp keeps the hour from ever reaching 24.
    const qint64 ms = std::clamp<qint64>(qint64(random.fraction() * 86'400'000.0), 0, 86'399'999);
    appendDay(out, d, false);
    out += u'T';
    appendClock(out, int(ms / 3'600'000), int(ms / 60'000 % 60), int(ms / 1000 % 60));
    if (!isType(c, u"SMALLDATETIME")) {
        out += u'.';
        appendPadded(out, ms % 1000, 3);
    }
    return true;
}

// A text that is kept elsewhere (a choice, a link or parent value): shared, not copied. The
// buffer `out` had is given up, which costs nothing more than a new value would.
void takeText(QString& out, const QString& text)
{
    out = text;
}

void appendTemplate(QString& out, const TColParams& c, IDataGenRandom& random)
{
    // Both lists are drawn from even if only one line ends up being used, which keeps the draws
    // per row the same whatever the lines hold.
    const QString* first = c.Template1.isEmpty() ? nullptr : &c.Template1.at(random.below(c.Template1.size()));
    const QString* second = c.Template2.isEmpty() ? nullptr : &c.Template2.at(random.below(c.Template2.size()));
    // a column without a character length (a number) takes the text as it is
    const qsizetype limit = c.Length > 0 ? c.Length : std::numeric_limits<qsizetype>::max();
    // The separator appears only between two parts: an empty first line gives the second line
    // alone. The joined text is cut to the column's length as a whole, so the second part is
    // shortened first.
    if (second && first && !first->isEmpty()) {
        out += *first;
        out += c.TemplateSep;
        out += *second;
        if (out.size() > limit)
            out.truncate(limit);
        return;
    }
    const QString* only = second ? second : first;
    if (!only)
        return;
    if (only->size() > limit)
        out += QStringView(*only).left(limit);
    else
        takeText(out, *only);
}

void appendParent(QString& out, const TColParams& c, const DataGenRowSources& sources)
{
    // The parent value is found by column name, and its index must fit the parent row too. Without
    // a parent row, or with an unknown name, the text stays empty.
    if (sources.parentColumns && sources.parentRow) {
        const qsizetype at = sources.parentColumns->indexOf(c.LinkColumn);
        if (at >= 0 && at < sources.parentRow->size())
            takeText(out, sources.parentRow->at(at));
    }
}

// The value of a column into `out` (empty when called); false with `date` set for a date value.
bool writeValue(QString& out, QDate& date, const TColParams& column, qint64 row, IDataGenRandom& random,
                const DataGenRowSources& sources)
{
    // A set type without a case here leaves the text empty and still returns true, so the caller
    // treats it as text.
    switch (column.SetType) {
    case stSeqNum: appendSeqNum(out, column, row); break;
    case stSeqDate: appendSeqDate(out, column, row, random); break;
    case stRandNum: appendRandNum(out, column, random); break;
    case stRandStr: appendRandStr(out, column, random); break;
    case stRandDate: return appendRandDate(out, date, column, random);
    case stIn:
        if (!column.Variable.isEmpty())
            takeText(out, column.Variable.at(random.below(column.Variable.size())));
        break;
    case stTemplate: appendTemplate(out, column, random); break;
    case stLink:
        if (sources.links)
            takeText(out, sources.links->Value(column.LinkQueryTabPos, column.LinkQueryColPos));
        break;
    case stMaster: appendParent(out, column, sources); break;
    default: break;
    }
    return true;
}

} // namespace

namespace {

// Moves x on by reference, so repeated calls with the same variable give a series. The constructor
// uses this to spread one seed over all the state words.
quint64 splitmix64(quint64& x)
{
    quint64 z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

DataGenRandom::DataGenRandom(quint64 seed)
{
    for (quint64& s : m_state)
        s = splitmix64(seed);
}

quint64 DataGenRandom::next()
{
    // This is the xoshiro256** step. The result and t are taken from m_state[1] before the updates
    // change it, and the updates build on one another, so reordering these lines changes every
    // sequence.
    const quint64 result = std::rotl(m_state[1] * 5, 7) * 9;
    const quint64 t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = std::rotl(m_state[3], 45);
    return result;
}

// Lemire's multiply and shift; the rare products in the short first stretch are drawn again,
// so every value is equally likely.
qint64 DataGenRandom::below(qint64 n)
{
    if (n <= 0)
        return 0;
    const quint64 range = quint64(n);
    unsigned __int128 m = static_cast<unsigned __int128>(next()) * range;
    // The costly remainder is worked out only when the low half falls below range. The threshold
    // is 2^64 mod range, 6 for a range of 10; products whose low half is under it are the surplus
    // that would favour some values.
    if (quint64(m) < range) {
        const quint64 threshold = (0 - range) % range;
        while (quint64(m) < threshold)
            m = static_cast<unsigned __int128>(next()) * range;
    }
    return qint64(m >> 64);
}

double DataGenRandom::fraction()
{
    // The top 53 bits fill a double's precision exactly, so the result is a multiple of 2^-53 from
    // 0 up to but never reaching 1.
    return double(next() >> 11) * 0x1.0p-53;
}

void DataGenRandom::belowEach(qint64 n, std::span<qint64> out)
{
    // The fast way needs a range that fits 32 bits; wider or non-positive ones go to the base
    // class.
    if (n <= 0 || n > qint64(std::numeric_limits<quint32>::max())) {
        IDataGenRandom::belowEach(n, out);
        return;
    }
    const quint32 range = quint32(n);
    const quint32 threshold = (0 - range) % range;
    size_t i = 0;
    while (i < out.size()) {
        quint64 word = next();
        // One 64-bit word serves two draws, low half first, and a rejected half is simply passed
        // over while the outer loop goes on. This uses up the generator differently from repeated
        // below() calls, so swapping one for the other changes what a seed produces.
        for (int half = 0; half < 2 && i < out.size(); ++half, word >>= 32) {
            const quint64 m = (word & 0xffffffffULL) * range;
            if (quint32(m) >= threshold)
                out[i++] = qint64(m >> 32);
        }
    }
}

const QString& DataGenLetterChars()
{
    static const QString chars = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    return chars;
}

const QString& DataGenAlnumChars()
{
    static const QString chars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    return chars;
}

const QString& DataGenFullWidthChars()
{
    static const QString chars = u"０１２３４５６７８９"
                                 u"あいうえおかきくけこさしすせそたちつてとなにぬねのはまやらわ"
                                 u"アイウエオカキクケコサシスセソタチツテトナニヌネノハマヤラワ"
                                 u"\u3000"_s;
    return chars;
}

QString DataGenNumberText(double value)
{
    QString out;
    appendNumber(out, value);
    return out;
}

// Gathers the link columns into one SELECT per table and writes into each column where its value
// will be found. Two columns on [dbo].[T] share "SELECT [a], [b] FROM [dbo].[T]" and get the same
// table position with column positions 0 and 1. The FROM part is added last, when the column lists
// are complete.
QList<DataGenLinkQueries::Select> DataGenLinkQueries::Selects(QList<TColParams>& columns, const QString& useLine)
{
    QList<Select> selects;
    QList<int> counters;
    for (TColParams& c : columns) {
        if (c.SetType != stLink)
            continue;
        const QString db = c.LinkDatabase.trimmed();
        const QString owner = c.LinkOwner.trimmed();
        QString key = BracketRawName(c.LinkTable);
        if (!owner.isEmpty())
            key = BracketRawName(c.LinkOwner) + u'.' + key;
        // A database without an owner is left out of the name. Tables are matched by the finished
        // name, case included, so two spellings of one table are read twice.
        if (!db.isEmpty() && !owner.isEmpty())
            key = BracketRawName(c.LinkDatabase) + u'.' + key;
        qsizetype tab = 0;
        while (tab < selects.size() && selects[tab].key != key)
            ++tab;
        if (tab == selects.size()) {
            selects.append({key, useLine + u"SELECT "_s + BracketRawName(c.LinkColumn)});
            counters.append(0);
        } else {
            selects[tab].sql += u", "_s + BracketRawName(c.LinkColumn);
            ++counters[tab];
        }
        c.LinkQueryTabPos = int(tab);
        c.LinkQueryColPos = counters[tab];
    }
    for (Select& s : selects)
        s.sql += u" FROM "_s + s.key;
    return selects;
}

void DataGenLinkQueries::Open(Connection& db, const QList<Select>& selects)
{
    // Old rows go first and the new ones gather in a local list. If a read throws, the object is
    // left empty rather than half filled.
    Close();
    std::vector<std::vector<QStringList>> tables;
    for (const Select& s : selects) {
        Query q(&db);
        q.setParamCreation(false);
        q.setSQL(s.sql);
        q.open();
        std::vector<QStringList> rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList row;
            row.reserve(q.fieldCount());
            for (int f = 0; f < q.fieldCount(); ++f)
                row << q.field(f).asString();
            rows.push_back(std::move(row));
        }
        q.close();
        tables.push_back(std::move(rows));
    }
    SetTables(std::move(tables));
}

void DataGenLinkQueries::SetTables(std::vector<std::vector<QStringList>> tables)
{
    m_tables.clear();
    for (auto& rows : tables)
        m_tables.push_back({std::move(rows), 0});
}

void DataGenLinkQueries::Close()
{
    m_tables.clear();
}

// Moves each table forward by a random step: of 20 equal draws, 0 stays on the row, 1 passes a row
// and draws again, and the other 18 move one row and stop. From position 4, draws of 1 and 7 end
// at 6. Rows are thus mostly used in order, with some repeated or skipped.
void DataGenLinkQueries::NextLinkRows(IDataGenRandom& random)
{
    for (Table& t : m_tables) {
        const int rows = int(t.rows.size());
        if (rows == 0)
            continue;
        while (t.pos < rows) {
            const qint64 a = random.below(20);
            if (a == 0)
                break;
            ++t.pos;
            if (a != 1)
                break;
        }
        // Running past the last row starts over at the first, so t.pos is a valid index whenever
        // the table has rows; Value relies on that.
        if (t.pos >= rows)
            t.pos = 0;
    }
}

bool DataGenLinkQueries::Empty(int table) const
{
    return table < 0 || table >= count() || m_tables[size_t(table)].rows.empty();
}

int DataGenLinkQueries::Position(int table) const
{
    return Empty(table) ? -1 : m_tables[size_t(table)].pos;
}

QString DataGenLinkQueries::Value(int table, int column) const
{
    if (Empty(table))
        return {};
    const Table& t = m_tables[size_t(table)];
    // QStringList::value returns an empty string for a column position out of range, where at()
    // would not allow one.
    return t.rows[size_t(t.pos)].value(column);
}

// Gives one value on its own, as a QDate or as text. The NULL ratio is not drawn here; that
// happens in DataGenFillRow.
QVariant DataGenValue(const TColParams& column, qint64 row, IDataGenRandom& random, const DataGenRowSources& sources)
{
    QString text;
    QDate date;
    if (!writeValue(text, date, column, row, random, sources))
        return date;
    return text;
}

void DataGenPrepareParams(const DataGenParamPlan& plan, Params& params)
{
    // The type follows the plan and not the value, so a parameter keeps one type even where a row
    // holds NULL. The loop stops at the shorter of plan and parameters.
    for (int i = 0; i < int(plan.size()) && i < params.count(); ++i)
        params[i].setDataType(plan[size_t(i)].bind == DataGenBind::Date ? FieldType::Date : FieldType::WideString);
}

void DataGenFillRow(const DataGenParamPlan& plan, const QList<TColParams>& columns, qint64 row, int index,
                    IDataGenRandom& random, const DataGenRowSources& sources, Params& params)
{
    static const QVariant nullText{QMetaType::fromType<QString>()};
    static const QVariant nullDate{QMetaType::fromType<QDate>()};
    static const QMetaType textType = QMetaType::fromType<QString>();
    for (int i = 0; i < int(plan.size()); ++i) {
        const DataGenParam& p = plan[size_t(i)];
        const TColParams& c = columns.at(p.entry);
        QVariant& slot = params[i].valueRefAt(index);
        // The draw runs from 0 to 99, so a NullPar of 30 gives NULL for 0 to 29, 0 never does and
        // 100 always does. It is made even for a ratio of 0, so every parameter uses up one draw
        // before its value.
        if (random.below(100) < c.NullPar) {
            slot = p.bind == DataGenBind::Date ? nullDate : nullText;
            continue;
        }
        // The element's text of the last batch is written over: its buffer has been sent and
        // nothing else holds it, so a row costs no allocation for the texts it builds.
        if (slot.metaType() != textType || slot.isNull())
            slot = QVariant(QString());
        // text refers to the string inside the slot, so writing to it fills the parameter
        // directly. A string shared with a choice, link or parent value is replaced by a new one,
        // while an unshared one is emptied and keeps its buffer.
        QString& text = *static_cast<QString*>(slot.data());
        if (text.isDetached())
            text.resize(0);
        else
            text = QString();
        QDate date;
        // Assigning the date replaces the string that text refers to, so text must not be used
        // after this. The next batch finds a slot that is not text and puts a new string there.
        if (!writeValue(text, date, c, row, random, sources))
            slot = QVariant(date);
    }
}

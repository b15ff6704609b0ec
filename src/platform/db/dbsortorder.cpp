#include "platform/db/dbsortorder.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kUdtSqlType = -151;
constexpr int kXmlSqlType = -152;
constexpr int kOffsetSqlType = -155;

constexpr qint64 kTicksPerSecond = 10'000'000;
constexpr qint64 kTicksPerDay = 86'400 * kTicksPerSecond;

template <class T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

struct DecimalParts {
    bool negative = false;
    QStringView whole;   // without leading zeros
    QStringView fraction;   // without trailing zeros
};

DecimalParts decimalParts(QStringView s)
{
    DecimalParts p;
    s = s.trimmed();
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        p.negative = s.front() == u'-';
        s = s.sliced(1);
    }
    const qsizetype point = s.indexOf(u'.');
    p.whole = point < 0 ? s : s.first(point);
    p.fraction = point < 0 ? QStringView() : s.sliced(point + 1);
    while (!p.whole.isEmpty() && p.whole.front() == u'0')
        p.whole = p.whole.sliced(1);
    while (!p.fraction.isEmpty() && p.fraction.back() == u'0')
        p.fraction.chop(1);
    if (p.whole.isEmpty() && p.fraction.isEmpty())
        p.negative = false;   // -0.00 is zero
    return p;
}

// Exact: decimal(38) values beyond a double's 15 digits must not tie. The parts point into
// the stored texts, so a key costs no allocation.
int compareDecimal(const DecimalParts& x, const DecimalParts& y)
{
    if (x.negative != y.negative)
        return x.negative ? -1 : 1;
    int magnitude = threeWay(x.whole.size(), y.whole.size());
    if (magnitude == 0)
        magnitude = x.whole.compare(y.whole);
    if (magnitude == 0)
        magnitude = x.fraction.compare(y.fraction);
    magnitude = threeWay(magnitude, 0);
    return x.negative ? -magnitude : magnitude;
}

// Days from 0001-01-01 in the proleptic Gregorian calendar, the one date and datetime2 count
// in (after the civil-from-days algorithms of H. Hinnant, shifted from 1970 to year 1).
qint64 daysFromCivil(int y, int m, int d)
{
    y -= m <= 2 ? 1 : 0;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr qint64 kYearOneTo1970 = 719'162;
    constexpr qint64 kMarchYearZeroTo1970 = 719'468;
    return era * 146'097 + dayOfEra - kMarchYearZeroTo1970 + kYearOneTo1970;
}

bool isLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool validDate(int y, int m, int d)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    return d <= kDays[m - 1] + (m == 2 && isLeapYear(y) ? 1 : 0);
}

class TextReader {
public:
    explicit TextReader(QStringView s) : m_s(s) {}
    bool atEnd() const { return m_at == m_s.size(); }
    bool peek(char16_t c) const { return m_at < m_s.size() && m_s[m_at] == c; }
    bool take(char16_t c)
    {
        if (!peek(c))
            return false;
        ++m_at;
        return true;
    }
    bool digits(int count, int& out)
    {
        out = 0;
        for (int i = 0; i < count; ++i, ++m_at) {
            if (m_at >= m_s.size() || m_s[m_at] < u'0' || m_s[m_at] > u'9')
                return false;
            out = out * 10 + (m_s[m_at].unicode() - u'0');
        }
        return true;
    }
    // Up to seven digits of a fraction of a second as ticks; digits past 100 ns are read
    // and dropped.
    bool fractionTicks(qint64& out)
    {
        out = 0;
        int read = 0;
        while (m_at < m_s.size() && m_s[m_at] >= u'0' && m_s[m_at] <= u'9') {
            if (read < 7) {
                out = out * 10 + (m_s[m_at].unicode() - u'0');
                ++read;
            }
            ++m_at;
        }
        if (read == 0)
            return false;
        for (int i = read; i < 7; ++i)
            out *= 10;
        return true;
    }

private:
    QStringView m_s;
    qsizetype m_at = 0;
};

std::optional<qint64> timeTicks(TextReader& r)
{
    int h = 0;
    int mi = 0;
    int s = 0;
    if (!r.digits(2, h) || !r.take(u':') || !r.digits(2, mi))
        return std::nullopt;
    if (r.take(u':') && !r.digits(2, s))
        return std::nullopt;
    if (h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    qint64 fraction = 0;
    if (r.take(u'.') && !r.fractionTicks(fraction))
        return std::nullopt;
    return ((qint64(h) * 60 + mi) * 60 + s) * kTicksPerSecond + fraction;
}

// "+09:00", "-05:00" or "Z" as ticks to subtract to reach UTC.
std::optional<qint64> offsetTicks(TextReader& r)
{
    if (r.take(u'Z'))
        return 0;
    const bool negative = r.peek(u'-');
    if (!r.take(u'+') && !r.take(u'-'))
        return std::nullopt;
    int h = 0;
    int m = 0;
    if (!r.digits(2, h) || !r.take(u':') || !r.digits(2, m) || h > 14 || m > 59)
        return std::nullopt;
    const qint64 ticks = (qint64(h) * 60 + m) * 60 * kTicksPerSecond;
    return negative ? -ticks : ticks;
}

constexpr int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// A date or time, or a uniqueidentifier, as a number; a text that is none of them keeps its
// text and comes after those that are.
struct ReadKey {
    bool unread = false;
    quint64 high = 0;
    quint64 low = 0;
    QStringView text;
};

int compareRead(const ReadKey& a, const ReadKey& b)
{
    if (a.unread || b.unread)
        return a.unread == b.unread ? a.text.compare(b.text) : (a.unread ? 1 : -1);
    const int high = threeWay(a.high, b.high);
    return high != 0 ? high : threeWay(a.low, b.low);
}

ReadKey instantKey(QStringView s)
{
    const std::optional<qint64> ticks = instantTicks(s);
    if (!ticks)
        return {true, 0, 0, s};
    // Shifted so that the few ticks before year 1 in UTC (an early value east of Greenwich)
    // still order as unsigned numbers.
    return {false, quint64(*ticks) ^ (quint64(1) << 63), 0, {}};
}

ReadKey guidKey(QStringView s)
{
    const auto bytes = guidOrderBytes(s);
    if (!bytes)
        return {true, 0, 0, s};
    ReadKey k;
    for (int i = 0; i < 8; ++i) {
        k.high = (k.high << 8) | (*bytes)[size_t(i)];
        k.low = (k.low << 8) | (*bytes)[size_t(i + 8)];
    }
    return k;
}

bool isOffsetColumn(const FieldDef& def)
{
    return def.sqlType == kOffsetSqlType || def.typeName.compare(u"datetimeoffset"_s, Qt::CaseInsensitive) == 0;
}

// The positions of non-NULL values sorted by their keys, the NULL ones before or after.
template <class Make, class Cmp>
std::vector<quint32> sortByKeys(quint32 count, const ServerOrder::ValueAt& valueAt, bool descending, Make&& make,
                                Cmp&& cmp)
{
    using Key = decltype(make(QStringView()));
    struct Entry {
        Key key;
        quint32 pos;
    };
    std::vector<Entry> keyed;
    keyed.reserve(count);
    std::vector<quint32> nulls;
    for (quint32 i = 0; i < count; ++i) {
        if (const std::optional<QStringView> v = valueAt(i))
            keyed.push_back({make(*v), i});
        else
            nulls.push_back(i);
    }
    // Ties go by position: the one order this gives is the stable one, without the buffer
    // std::stable_sort would take.
    std::sort(keyed.begin(), keyed.end(), [&](const Entry& x, const Entry& y) {
        const int c = descending ? cmp(y.key, x.key) : cmp(x.key, y.key);
        return c != 0 ? c < 0 : x.pos < y.pos;
    });
    std::vector<quint32> out;
    out.reserve(count);
    if (!descending)
        out = std::move(nulls);
    for (const Entry& e : keyed)
        out.push_back(e.pos);
    if (descending)
        out.insert(out.end(), nulls.begin(), nulls.end());
    return out;
}

} // namespace

std::optional<qint64> instantTicks(QStringView s)
{
    s = s.trimmed();
    TextReader r(s);
    qint64 ticks = 0;
    if (s.size() >= 10 && s[4] == u'-') {
        int y = 0;
        int m = 0;
        int d = 0;
        if (!r.digits(4, y) || !r.take(u'-') || !r.digits(2, m) || !r.take(u'-') || !r.digits(2, d)
            || !validDate(y, m, d))
            return std::nullopt;
        ticks = daysFromCivil(y, m, d) * kTicksPerDay;
        if (r.atEnd())
            return ticks;
        if (!r.take(u' ') && !r.take(u'T'))
            return std::nullopt;
    }
    const std::optional<qint64> time = timeTicks(r);
    if (!time)
        return std::nullopt;
    ticks += *time;
    r.take(u' ');
    if (r.atEnd())
        return ticks;
    const std::optional<qint64> offset = offsetTicks(r);
    if (!offset || !r.atEnd())
        return std::nullopt;
    return ticks - *offset;
}

std::optional<std::array<quint8, 16>> guidOrderBytes(QStringView s)
{
    // The text's bytes in the order written; the first three groups are stored with their
    // bytes reversed, and the server compares the stored bytes 10-15, 8-9, 6-7, 4-5, 0-3.
    std::array<quint8, 16> text{};
    int nibbles = 0;
    for (QChar c : s) {
        const int v = hexValue(c.unicode());
        if (v < 0) {
            if (c == u'-' || c == u'{' || c == u'}' || c.isSpace())
                continue;
            return std::nullopt;
        }
        if (nibbles == 32)
            return std::nullopt;
        text[size_t(nibbles / 2)] = quint8((text[size_t(nibbles / 2)] << 4) | v);
        ++nibbles;
    }
    if (nibbles != 32)
        return std::nullopt;
    // Stored byte i is text byte kStored[i].
    static constexpr std::array<int, 16> kStored{3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static constexpr std::array<int, 16> kCompared{10, 11, 12, 13, 14, 15, 8, 9, 6, 7, 4, 5, 0, 1, 2, 3};
    std::array<quint8, 16> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = text[size_t(kStored[size_t(kCompared[i])])];
    return out;
}

ServerOrder::ServerOrder(const FieldDef& def) : m_collator(QLocale(QLocale::Japanese, QLocale::Japan))
{
    switch (def.type) {
    case FieldType::Byte: case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt:
        m_kind = Kind::Integer;
        break;
    case FieldType::Single: case FieldType::Float:
        m_kind = Kind::Float;
        break;
    case FieldType::Currency: case FieldType::BCD: case FieldType::FMTBcd:
        m_kind = Kind::Decimal;
        break;
    case FieldType::Guid:
        m_kind = Kind::Guid;
        break;
    default:
        if (isStringType(def.type))
            m_kind = Kind::Text;
        else if (isDateTimeType(def.type) || isOffsetColumn(def))
            m_kind = Kind::Instant;
        else
            m_kind = Kind::Other;
        break;
    }
    // Secondary strength: accents count, case and width do not, and the Japanese tailoring
    // puts hiragana and katakana of one reading together.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setIgnorePunctuation(false);
    m_collator.setNumericMode(false);
}

// Calls f(make, cmp) with this column's key of a stored text and the comparison of two keys,
// so that compare() and sorted() read values the same way. expected is the number of keys
// about to be made.
template <class F>
decltype(auto) ServerOrder::withKeys(quint32 expected, F&& f) const
{
    switch (m_kind) {
    case Kind::Integer:
        return f([](QStringView v) { return v.toLongLong(); }, threeWay<qint64>);
    case Kind::Float:
        return f([](QStringView v) { return v.toDouble(); }, threeWay<double>);
    case Kind::Decimal:
        return f(decimalParts, compareDecimal);
    case Kind::Text: {
        // A collation key per value, compared byte by byte, orders as the collator's own
        // comparison of the texts does.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(expected);
        return f(
            [&](QStringView v) {
                keys.push_back(m_collator.sortKey(v.toString()));
                return quint32(keys.size() - 1);
            },
            [&](quint32 a, quint32 b) { return keys[a].compare(keys[b]); });
    }
    case Kind::Instant:
        return f(instantKey, compareRead);
    case Kind::Guid:
        return f(guidKey, compareRead);
    case Kind::Other:
        break;
    }
    return f([](QStringView v) { return v; }, [](QStringView a, QStringView b) { return a.compare(b); });
}

int ServerOrder::compare(QStringView a, QStringView b) const
{
    return withKeys(2, [&](auto&& make, auto&& cmp) {
        const auto x = make(a);
        const auto y = make(b);
        return cmp(x, y);
    });
}

std::vector<quint32> ServerOrder::sorted(quint32 count, const ValueAt& valueAt, bool descending) const
{
    return withKeys(count, [&](auto&& make, auto&& cmp) { return sortByKeys(count, valueAt, descending, make, cmp); });
}

bool ServerSortsColumn(const FieldDef& def)
{
    if (def.sqlType == kUdtSqlType || def.sqlType == kXmlSqlType)
        return false;
    const QString tn = def.typeName.section(u' ', 0, 0).toLower();
    for (const char16_t* refused : {u"text", u"ntext", u"image", u"xml", u"geography", u"geometry"})
        if (tn == QStringView(refused))
            return false;
    return true;
}

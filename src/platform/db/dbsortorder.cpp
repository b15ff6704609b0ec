#include "platform/db/dbsortorder.h"

#include "platform/db/dberror.h"
#include "platform/db/dbsortorder_restart.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>

using namespace Qt::StringLiterals;
using sortorder::isWordSortMark;
using sortorder::restartPlaces;
using sortorder::RestartPlaces;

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

// Exact: decimal(38) values beyond a double's 15 digits must not tie.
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

// A decimal as compareDecimal orders it, in numbers a sort compares without reading the text
// again: the sign with the count of whole digits, then the first 38 digits (all of any decimal
// the server holds) as one number, turned round below zero. A longer number keeps its parts
// for the rare tie of those digits; a text that is no number comes after the numbers.
struct DecimalKey {
    qint32 scale = 0;     // -(whole digits + 1) below zero, 0 for zero, whole digits + 1 above
    quint32 kept = 0;     // 0, or 1 + the index of the parts or the text kept
    quint64 high = 0;
    quint64 low = 0;
};

constexpr int kKeyDigits = 38;
constexpr qint32 kNoNumber = std::numeric_limits<qint32>::max();

DecimalKey decimalKey(QStringView text, std::vector<DecimalParts>& kept)
{
    const DecimalParts p = decimalParts(text);
    DecimalKey k;
    if (p.whole.isEmpty() && p.fraction.isEmpty())
        return k;
    unsigned __int128 digits = 0;
    int read = 0;
    for (QStringView part : {p.whole, p.fraction}) {
        for (QChar c : part) {
            if (c < u'0' || c > u'9') {
                k.scale = kNoNumber;
                kept.push_back({false, text, {}});
                k.kept = quint32(kept.size());
                return k;
            }
            if (read < kKeyDigits) {
                digits = digits * 10 + (c.unicode() - u'0');
                ++read;
            }
        }
    }
    const qint32 scale = qint32(std::min<qsizetype>(p.whole.size(), kNoNumber - 2)) + 1;
    k.scale = p.negative ? -scale : scale;
    if (p.whole.size() + p.fraction.size() > kKeyDigits) {
        kept.push_back(p);
        k.kept = quint32(kept.size());
    }
    for (; read < kKeyDigits; ++read)
        digits *= 10;
    if (p.negative)
        digits = ~digits;
    k.high = quint64(digits >> 64);
    k.low = quint64(digits);
    return k;
}

int compareDecimalKeys(const DecimalKey& a, const DecimalKey& b, const std::vector<DecimalParts>& kept)
{
    if (a.scale != b.scale)
        return a.scale < b.scale ? -1 : 1;
    if (a.scale == kNoNumber)
        return kept[a.kept - 1].whole.compare(kept[b.kept - 1].whole);
    int c = threeWay(a.high, b.high);
    if (c == 0)
        c = threeWay(a.low, b.low);
    if (c != 0 || (a.kept == 0 && b.kept == 0))
        return c;
    if (a.kept != 0 && b.kept != 0)
        return compareDecimal(kept[a.kept - 1], kept[b.kept - 1]);
    // Of two numbers with the same whole digits and the same first 38 digits, the longer one
    // has a further digit that is not zero: it is further from zero.
    const int further = a.kept != 0 ? 1 : -1;
    return a.scale < 0 ? -further : further;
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

// A uniqueidentifier as a number; a text that is none is kept aside and comes after those
// that are, by its text.
struct GuidKey {
    quint64 high = 0;
    quint64 low = 0;
    quint32 kept = 0;   // 0, or 1 + the index of the text kept
};

GuidKey guidKey(QStringView s, std::vector<QStringView>& kept)
{
    GuidKey k;
    const auto bytes = guidOrderBytes(s);
    if (!bytes) {
        kept.push_back(s);
        k.kept = quint32(kept.size());
        return k;
    }
    for (size_t i = 0; i < 8; ++i) {
        k.high = (k.high << 8) | (*bytes)[i];
        k.low = (k.low << 8) | (*bytes)[i + 8];
    }
    return k;
}

int compareGuids(const GuidKey& a, const GuidKey& b, const std::vector<QStringView>& kept)
{
    if (a.kept != 0 || b.kept != 0) {
        if (a.kept == 0 || b.kept == 0)
            return a.kept != 0 ? 1 : -1;
        return kept[a.kept - 1].compare(kept[b.kept - 1]);
    }
    const int high = threeWay(a.high, b.high);
    return high != 0 ? high : threeWay(a.low, b.low);
}

// A date or time as its ticks. A text that is none is kept aside and counts past every tick a
// date can have (they stay below 2^62: 9999-12-31 is 3.2e18), by the index of its text.
constexpr qint64 kUnreadInstant = qint64(1) << 62;

qint64 instantKey(QStringView s, std::vector<QStringView>& kept)
{
    if (const std::optional<qint64> ticks = instantTicks(s))
        return *ticks;
    kept.push_back(s);
    return kUnreadInstant + qint64(kept.size() - 1);
}

int compareInstants(qint64 a, qint64 b, const std::vector<QStringView>& kept)
{
    if (a >= kUnreadInstant && b >= kUnreadInstant)
        return kept[size_t(a - kUnreadInstant)].compare(kept[size_t(b - kUnreadInstant)]);
    return threeWay(a, b);
}

// The driver writes integers and floats as plain ASCII numbers, which these read without
// QString's locale-aware conversion, the slowest part of a key; anything else goes that way.
qint64 integerKey(QStringView s)
{
    qsizetype i = !s.isEmpty() && (s[0] == u'-' || s[0] == u'+') ? 1 : 0;
    if (i < s.size() && s.size() - i <= 18) {
        qint64 v = 0;
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
            v = v * 10 + (s[i].unicode() - u'0');
        if (i == s.size())
            return s[0] == u'-' ? -v : v;
    }
    return s.toLongLong();
}

double floatKey(QStringView s)
{
    char buf[48];
    if (s.size() < qsizetype(sizeof buf)) {
        bool ascii = true;
        for (qsizetype i = 0; i < s.size() && ascii; ++i) {
            ascii = s[i].unicode() < 0x80;
            buf[i] = char(s[i].unicode());
        }
        double v = 0;
        const char* end = buf + s.size();
        const auto res = std::from_chars(buf, end, v, std::chars_format::general);
        if (ascii && res.ec == std::errc() && res.ptr == end)
            return v;
    }
    return s.toDouble();
}

// A text as the server compares it: its trailing spaces count for nothing (the shorter text
// is padded with spaces).
QStringView withoutTrailingSpaces(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.first(n);
}

// How far, from `from` on and within `limit`, two texts hold the same code units.
qsizetype commonLength(QStringView a, QStringView b, qsizetype from, qsizetype limit)
{
    limit = std::min({limit, a.size(), b.size()});
    constexpr qsizetype kBlock = 32;
    qsizetype at = from;
    while (at + kBlock <= limit && std::memcmp(a.utf16() + at, b.utf16() + at, kBlock * sizeof(char16_t)) == 0)
        at += kBlock;
    while (at < limit && a[at] == b[at])
        ++at;
    return at;
}

// A text's place as the collator's sort key. A long text's key costs the collator as many times
// more as the text is longer, and most texts differ in their first words: at first only the key
// of a text's first characters is made, of which the primary weights (the letters themselves)
// begin the key of the whole text. Texts whose first bytes tie (a URL, a path or a log line
// before what tells them apart) are then keyed further, a group of them at a time, from past
// what the group shares or keeping a few bytes per text: never a whole key for every row,
// whose memory a million long texts would not spare. A key is a byte string without zero
// bytes; keys compared byte by byte, the shorter one first where one begins the other, order
// as the collator compares the texts.
struct TextKey {
    quint64 prefix = 0;   // the first eight bytes, the first one most significant, zeros after the end
    quint64 next = 0;     // the eight after them, alike
    quint64 offset = 0;   // of the first bytes among all
    quint32 length = 0;   // of the first bytes
    quint32 id : 31 = 0;  // the text's index among those made, for its whole key
    quint32 whole : 1 = 0;   // the first bytes are the whole key
};

// A character keyed costs about as much as so many comparisons of keys: how the text sort
// counts its work between two asks whether it is to stop.
constexpr qint64 kCharCost = 8;

struct TextEntry {
    TextKey key;
    quint32 pos;   // the row's
};

class CollationKeys {
public:
    // A text of up to kFirstChars characters (marks not counted) gets its whole key at once; a
    // longer one the primary weights of its first kFirstChars, at most kFirstBytes of them and
    // the last few dropped in case the next character would change them.
    static constexpr qsizetype kFirstChars = 64;
    static constexpr int kFirstBytes = 48;
    static constexpr int kUnsureBytes = 4;

    CollationKeys(const UCollator* collator, quint32 expected) : m_collator(collator)
    {
        m_bytes.reserve(size_t(expected) * 40);
        m_texts.reserve(expected);
    }

    TextKey add(QStringView s)
    {
        const quint32 id = quint32(m_texts.size()) & 0x7FFF'FFFF;
        m_texts.push_back(withoutTrailingSpaces(s));
        return firstKey(id, 0, m_bytes);
    }

    // The first bytes of the key of a text's characters from `from` on, which order it among
    // texts that share the characters before, written at the end of `into`.
    TextKey firstKey(quint32 id, qsizetype from, std::vector<uint8_t>& into)
    {
        TextKey k;
        k.id = id;
        bool whole = false;
        const int written = write(m_texts[id].sliced(from), kFirstChars, m_scratch, whole);
        k.whole = whole ? 1 : 0;
        k.length = quint32(whole ? written : std::min(written, kFirstBytes));
        k.offset = into.size();
        into.insert(into.end(), m_scratch.begin(), m_scratch.begin() + std::ptrdiff_t(k.length));
        for (quint32 i = 0; i < 8; ++i) {
            k.prefix = (k.prefix << 8) | (i < k.length ? m_scratch[i] : 0);
            k.next = (k.next << 8) | (i + 8 < k.length ? m_scratch[i + 8] : 0);
        }
        return k;
    }

    // a against b as the collator orders their texts.
    int compare(const TextKey& a, const TextKey& b) const
    {
        const auto [differ, sign] = firstDifference(a, b);
        if (differ)
            return sign;
        // The first bytes tie as far as the shorter goes: a whole key that ends there comes
        // first (its end weighs less than any byte, and first bytes always go on); past the
        // end of first bytes nothing is known, and the two are compared whole.
        if (a.whole && b.whole)
            return threeWay(a.length, b.length);
        if (a.whole && a.length <= b.length)
            return -1;
        if (b.whole && b.length <= a.length)
            return 1;
        const std::vector<uint8_t>& x = wholeKey(a.id);
        const std::vector<uint8_t>& y = wholeKey(b.id);
        const int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
        return c != 0 ? threeWay(c, 0) : threeWay(x.size(), y.size());
    }

    // a against b by what their keys hold, a key's end before the unknown rest of first bytes
    // and both before any byte: two texts that tie here may still differ. Texts whose first
    // bytes begin alike stand together in this order, the first bytes they share first.
    int compareFirstBytes(const TextKey& a, const TextKey& b) const
    {
        const auto [differ, sign] = firstDifference(a, b);
        if (differ)
            return sign;
        if (a.length != b.length)
            return threeWay(a.length, b.length);
        return threeWay(int(!a.whole), int(!b.whole));
    }

    // Rows sorted by compareFirstBytes (ties by position) put in the collator's order: each
    // run of rows whose first bytes leave their order open is settled further into their
    // texts. Where all of a run's texts go on alike for a while (a URL, a path, or texts that
    // extend one another), their keys start afresh past what they share, so that no row is
    // keyed again through what its run has in common; else each row is set against one of
    // them (the reference), a few bytes of its key kept at a time. same[i] is set when row i
    // ties with row i + 1 in the whole key. poll(cost) is called once per key made and per
    // comparison, with what the step costs in comparisons (kCharCost a character keyed).
    template <class Poll>
    void settle(std::vector<TextEntry>& rows, std::vector<uint8_t>& same, Poll&& poll)
    {
        std::vector<Group> groups;
        splitRuns(rows, 0, rows.size(), 0, same, groups);
        std::vector<Window> windows;
        while (!groups.empty()) {
            const Group g = groups.back();
            groups.pop_back();
            const qsizetype from = sharedStart(rows, g, poll);
            if (from == 0) {
                settleGroup(rows, same, g, windows, groups, poll);
                continue;
            }
            rekey(rows, g, from, groups, poll);
            std::sort(rows.begin() + std::ptrdiff_t(g.begin), rows.begin() + std::ptrdiff_t(g.end),
                      [&](const TextEntry& x, const TextEntry& y) {
                          poll();
                          const int c = compareFirstBytes(x.key, y.key);
                          return c != 0 ? c < 0 : x.pos < y.pos;
                      });
            splitRuns(rows, g.begin, g.end, from, same, groups);
        }
    }

private:
    // Rows rows[begin..end) whose texts' first `origin` characters all key alike (the same,
    // or alike but for case or width: see alikeLength) and whose keys of the characters after
    // those all begin with the same `known` bytes. Their first bytes lie in m_bytes below
    // `mark`.
    struct Group {
        size_t begin;
        size_t end;
        quint32 known;
        qsizetype origin;
        size_t mark;
    };

    // The first bytes of a group's rows made anew from `from` on. The groups still waiting
    // were made before this one, their first bytes below the last one's mark; above it lie
    // only this group's and those of groups settled since: the new ones take their place, so
    // that first bytes keep to about one set of them however often the rows are keyed anew.
    template <class Poll>
    void rekey(std::vector<TextEntry>& rows, const Group& g, qsizetype from, const std::vector<Group>& groups,
               Poll& poll)
    {
        m_fresh.clear();
        m_fresh.reserve((g.end - g.begin) * kFirstBytes);
        for (size_t i = g.begin; i < g.end; ++i) {
            poll(kFirstChars * kCharCost);
            rows[i].key = firstKey(rows[i].key.id, from, m_fresh);
        }
        const size_t keep = groups.empty() ? 0 : groups.back().mark;
        m_bytes.resize(keep);
        m_bytes.insert(m_bytes.end(), m_fresh.begin(), m_fresh.end());
        for (size_t i = g.begin; i < g.end; ++i)
            rows[i].key.offset += keep;
    }

    // Rows rows[begin..end), sorted by compareFirstBytes of keys made from `origin` on: whole
    // keys alike are ties; each run of rows whose order the first bytes leave open (one row's
    // first bytes begin the others') becomes a group.
    void splitRuns(const std::vector<TextEntry>& rows, size_t begin, size_t end, qsizetype origin,
                   std::vector<uint8_t>& same, std::vector<Group>& groups) const
    {
        for (size_t i = begin; i < end;) {
            const TextKey& k = rows[i].key;
            if (k.whole) {
                same[i] = i + 1 < end && rows[i + 1].key.whole && compareFirstBytes(k, rows[i + 1].key) == 0;
                ++i;
                continue;
            }
            // Every row whose first bytes begin with these may come before or after this one.
            size_t j = i + 1;
            while (j < end && rows[j].key.length >= k.length
                   && std::memcmp(m_bytes.data() + rows[j].key.offset, m_bytes.data() + k.offset, k.length) == 0)
                ++j;
            if (j - i > 1)
                groups.push_back({i, j, k.length, origin, m_bytes.size()});
            else
                same[i] = 0;
            i = j;
        }
    }

    // A group's keys start afresh no sooner than this many characters past its origin: each
    // new start keys kFirstChars characters of every row, and must pass over enough of them
    // for each character to be keyed a few times at most.
    static constexpr qsizetype kLeastAdvance = 16;

    // Where the keys of a group's texts may start afresh: at a character all of them hold
    // that joins none before it in the collator's eyes, at least kLeastAdvance past the
    // group's origin, before which they all weigh alike unit by unit (see alikeLength);
    // 0 where there is none.
    template <class Poll>
    qsizetype sharedStart(const std::vector<TextEntry>& rows, const Group& g, Poll& poll) const
    {
        const QStringView ref = m_texts[rows[g.begin].key.id];
        const qsizetype least = g.origin + kLeastAdvance;
        qsizetype shared = ref.size();
        for (size_t i = g.begin + 1; i < g.end && shared > least; ++i) {
            shared = alikeLength(ref, m_texts[rows[i].key.id], g.origin, shared);
            poll(1 + (shared - g.origin) / 32);
        }
        // The unit at the new start weighs alike in them all (where it differs from the
        // reference's, both join nothing before them), so that nothing before it joins what
        // differs after it; a character of two units is shared whole, or another row's second
        // unit could make it another character.
        const RestartPlaces& places = restartPlaces(m_collator);
        for (qsizetype at = shared - 1; at >= least && at > 0; --at)
            if (places.startsAt(ref, at) && (at + 1 < shared || !QChar::isHighSurrogate(ref[at].unicode())))
                return at;
        return 0;
    }

    // How far, from `from` on and within `limit`, two texts hold units that weigh alike, so
    // that the keys of the characters before are the same: the same units, or two characters
    // alike but for case or width. Such a character must stand apart from its neighbours
    // (the unit itself and the next one not a hyphen nor an apostrophe, which the key leaves
    // out, are places to start at: no contraction or context reaches into or out of it, no
    // accent follows it) and have the same key alone as the other.
    qsizetype alikeLength(QStringView a, QStringView b, qsizetype from, qsizetype limit) const
    {
        limit = std::min({limit, a.size(), b.size()});
        if (m_unitWeights.empty())
            m_unitWeights.assign(0x10000, kUnknownUnit);
        qsizetype at = commonLength(a, b, from, limit);
        while (at < limit && alikeAt(a, b, at)) {
            // Texts alike but for case part and meet again every few units: those are
            // compared one by one, a long run of the same units 32 at a time.
            constexpr int kShortRun = 8;
            int run = 0;
            for (++at; at < limit && a[at] == b[at] && run < kShortRun; ++at)
                ++run;
            if (run == kShortRun)
                at = commonLength(a, b, at, limit);
        }
        return at;
    }

    // Whether the units at `at`, which differ, weigh alike wherever they stand.
    bool alikeAt(QStringView a, QStringView b, qsizetype at) const
    {
        const quint32 x = unitWeight(a[at].unicode());
        const quint32 y = unitWeight(b[at].unicode());
        if ((x >> 1) < kFirstWeight || (x >> 1) != (y >> 1))
            return false;
        // Most often both and the units after them are places to start at whatever stands
        // around them; else the word-sort marks and the units before are looked at.
        if ((x & y & kStartsAnywhere) && at + 1 < a.size() && at + 1 < b.size()
            && (unitWeight(a[at + 1].unicode()) & unitWeight(b[at + 1].unicode()) & kStartsAnywhere))
            return true;
        return standsApart(a, at, x) && standsApart(b, at, y);
    }

    // What a sort knows of a unit, kUnknownUnit until it looks: above bit 0, kNoWeight for
    // one that never stands for another (it may join its neighbours), else a number for its
    // key alone, the same for the same key; bit 0 (kStartsAnywhere) set where a text may be
    // keyed from it on whatever stands before it.
    static constexpr quint32 kUnknownUnit = 0;
    static constexpr quint32 kStartsAnywhere = 1;
    static constexpr quint32 kNoWeight = 1;
    static constexpr quint32 kFirstWeight = 2;

    // Whether the unit at `at` (of what unitWeight says) and the next one the key keeps are
    // places to start at.
    bool standsApart(QStringView s, qsizetype at, quint32 unit) const
    {
        const RestartPlaces& places = restartPlaces(m_collator);
        if (!(unit & kStartsAnywhere) && !places.startsAt(s, at))
            return false;
        qsizetype next = at + 1;
        while (next < s.size() && isWordSortMark(s[next].unicode()))
            ++next;
        return next == s.size() || (unitWeight(s[next].unicode()) & kStartsAnywhere) || places.startsAt(s, next);
    }

    // Looked up once per unit a sort meets (alikeLength makes the table).
    quint32 unitWeight(char16_t c) const
    {
        const quint32 unit = m_unitWeights[c];
        return unit != kUnknownUnit ? unit : lookUpUnit(c);
    }

    Q_NEVER_INLINE quint32 lookUpUnit(char16_t c) const
    {
        quint32& unit = m_unitWeights[c];
        unit = (weightAlone(c) << 1) | (restartPlaces(m_collator).startsAnywhere(c) ? kStartsAnywhere : 0);
        return unit;
    }

    quint32 weightAlone(char16_t c) const
    {
        if (RestartPlaces::isIndexNoncharacter(c) || isWordSortMark(c) || QChar::isSurrogate(c))
            return kNoWeight;
        std::string key(64, '\0');
        const auto keyAlone = [&]() {
            return ucol_getSortKey(m_collator, reinterpret_cast<const UChar*>(&c), 1,
                                   reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
        };
        int32_t length = keyAlone();
        if (length > int32_t(key.size())) {
            key.resize(size_t(length));
            length = keyAlone();
        }
        if (length <= 0 || length > int32_t(key.size()))
            return kNoWeight;
        key.resize(size_t(length));
        return m_weightIds.try_emplace(key, quint32(m_weightIds.size()) + kFirstWeight).first->second;
    }

    // A row's key against the first row's of its group (the reference): where they first
    // differ, how, and the next few bytes of the row's key from there.
    static constexpr quint32 kWindowBytes = 32;
    static constexpr quint32 kSameKey = std::numeric_limits<quint32>::max();
    struct Window {
        quint32 at = kSameKey;   // kSameKey: the same key as the reference's
        quint32 member = 0;      // the row's index in its group
        quint32 pos = 0;
        quint8 length = 0;       // of bytes, kWindowBytes unless the key ends within them
        bool ended = false;      // the key ends after bytes
        qint8 sign = 0;          // the row's key against the reference's
        uint8_t bytes[kWindowBytes];
    };

    static int compareWindows(const Window& a, const Window& b)
    {
        // Both keys go with the reference's up to the nearer place where one leaves it: that
        // one's way from the reference's decides.
        if (a.at != b.at)
            return a.at < b.at ? a.sign : -b.sign;
        if (a.at == kSameKey)
            return 0;
        const int c = std::memcmp(a.bytes, b.bytes, std::min(a.length, b.length));
        if (c != 0)
            return threeWay(c, 0);
        // A window shorter than the others holds the end of its key.
        if (a.length != b.length)
            return threeWay(a.length, b.length);
        return threeWay(int(!a.ended), int(!b.ended));
    }

    // A key as far as made: the whole key, or the bytes sure to begin it.
    struct PartKey {
        std::vector<uint8_t> bytes;
        quint32 length = 0;
        bool whole = false;
        qsizetype chars = 0;   // of the text read for it
    };

    // The key of a text's (id) characters from `from` on, read through `chars` of them, or the
    // whole key of those characters when they are no more.
    void makePart(quint32 id, qsizetype from, qsizetype chars, PartKey& out) const
    {
        out.chars = chars;
        const QStringView s = m_texts[id].sliced(from);
        out.length = quint32(write(s, chars >= s.size() ? std::numeric_limits<qsizetype>::max() : chars, out.bytes,
                                   out.whole));
    }

    enum class Step { Done, MoreOfRow, RowAlikeSoFar, MoreOfReference };

    // w from the row's key k against the reference's r, both beginning with `known` bytes.
    static Step compareParts(const PartKey& k, const PartKey& r, quint32 known, Window& w)
    {
        const quint32 limit = std::min(k.length, r.length);
        quint32 at = std::min(known, limit);
        at += quint32(std::mismatch(k.bytes.begin() + at, k.bytes.begin() + limit, r.bytes.begin() + at).first
                      - (k.bytes.begin() + at));
        const auto keep = [&]() {
            if (!k.whole && k.length < at + kWindowBytes)
                return Step::MoreOfRow;
            w.at = at;
            w.length = quint8(std::min(k.length - at, kWindowBytes));
            w.ended = k.whole && k.length - at <= kWindowBytes;
            std::memcpy(w.bytes, k.bytes.data() + at, w.length);
            return Step::Done;
        };
        if (at < limit) {
            w.sign = k.bytes[at] < r.bytes[at] ? -1 : 1;
            return keep();
        }
        if (at == k.length && at == r.length && k.whole && r.whole) {
            w.at = kSameKey;
            return Step::Done;
        }
        if (at == k.length) {
            // The row's key ends here and the reference's goes on, or more of the row's is needed.
            if (!k.whole)
                return Step::RowAlikeSoFar;
            w.sign = -1;
            return keep();
        }
        if (!r.whole)
            return Step::MoreOfReference;
        w.sign = 1;   // the reference's key ends here and the row's goes on
        return keep();
    }

    template <class Poll>
    void settleGroup(std::vector<TextEntry>& rows, std::vector<uint8_t>& same, const Group& g,
                     std::vector<Window>& windows, std::vector<Group>& groups, Poll&& poll) const
    {
        const size_t size = g.end - g.begin;
        // The longest text is the reference: a row whose text the reference's goes on from
        // (texts that extend one another behind a run where no key may start afresh) leaves
        // the reference's key where its own key ends, so that such rows part at once, each
        // keyed once through its own characters. Against a shorter reference they would tie
        // past it and go round again and again, each time keyed from the origin through it.
        size_t refMember = 0;
        for (size_t m = 1; m < size; ++m)
            if (m_texts[rows[g.begin + m].key.id].size() > m_texts[rows[g.begin + refMember].key.id].size())
                refMember = m;
        const TextKey& first = rows[g.begin + refMember].key;
        const QStringView refText = m_texts[first.id].sliced(g.origin);
        PartKey ref;
        const auto fromFirstBytes = [&](const TextKey& k, PartKey& out) {
            const auto from = m_bytes.begin() + std::ptrdiff_t(k.offset);
            out.bytes.assign(from, from + std::ptrdiff_t(k.length));
            out.length = k.length;
            out.whole = true;
        };
        bool refMade = first.whole;
        if (first.whole)
            fromFirstBytes(first, ref);
        PartKey part;
        windows.assign(size, Window());
        for (size_t m = 0; m < size; ++m) {
            poll();
            const TextEntry& row = rows[g.begin + m];
            Window& w = windows[m];
            w.member = quint32(m);
            w.pos = row.pos;
            const QStringView text = m_texts[row.key.id].sliced(g.origin);
            if (m == refMember || text == refText)
                continue;   // the reference's own key
            // The same text as the row before has the same window: many rows of one text
            // behind a longer reference take no key each.
            if (m > 0 && text == m_texts[rows[g.begin + m - 1].key.id].sliced(g.origin)) {
                w = windows[m - 1];
                w.member = quint32(m);
                w.pos = row.pos;
                continue;
            }
            qsizetype chars = 0;
            if (row.key.whole) {
                fromFirstBytes(row.key, part);
            } else {
                // The texts' common beginning, and a little more, give the bytes that tell
                // the row from the reference most of the time at the first try.
                const qsizetype shorter = std::min(text.size(), refText.size());
                const qsizetype common =
                    std::mismatch(text.begin(), text.begin() + shorter, refText.begin()).first - text.begin();
                chars = std::max(common + qsizetype(kWindowBytes) + 16, 2 * kFirstChars);
                makePart(row.key.id, g.origin, chars, part);
                poll(chars * kCharCost);
            }
            if (!refMade)
                makePart(first.id, g.origin, std::max(chars, 2 * kFirstChars), ref);
            refMade = true;
            bool askedCollator = false;
            for (;;) {
                const Step step = compareParts(part, ref, g.known, w);
                if (step == Step::Done)
                    break;
                poll(std::max(part.chars, ref.chars) * 2 * kCharCost);
                // Texts that differ only where the collator does not look (case, width) tie
                // to their ends: the collator tells so at once, where keys would be made
                // through the whole text.
                if (step == Step::RowAlikeSoFar && !askedCollator) {
                    askedCollator = true;
                    if (sameByCollator(text, refText)) {
                        w.at = kSameKey;
                        break;
                    }
                }
                if (step != Step::MoreOfReference)
                    makePart(row.key.id, g.origin, part.chars * 2, part);
                else
                    makePart(first.id, g.origin, ref.chars * 2, ref);
            }
        }
        std::sort(windows.begin(), windows.end(), [&](const Window& a, const Window& b) {
            poll();
            const int c = compareWindows(a, b);
            return c != 0 ? c < 0 : a.pos < b.pos;
        });
        for (size_t m = 0; m < size;) {
            size_t t = m + 1;
            while (t < size && compareWindows(windows[m], windows[t]) == 0)
                ++t;
            // Rows that tie in the bytes seen but not yet to the end go round again, with the
            // bytes they share known.
            const bool open = windows[m].at != kSameKey && !windows[m].ended;
            for (size_t i = m; i < t; ++i)
                same[g.begin + i] = !open && i + 1 < t;
            if (open && t - m > 1)
                groups.push_back({g.begin + m, g.begin + t, windows[m].at + kWindowBytes, g.origin, m_bytes.size()});
            m = t;
        }
        // The rows into the windows' order, cycle by cycle; a window placed loses its member.
        constexpr quint32 kPlaced = std::numeric_limits<quint32>::max();
        for (size_t m = 0; m < size; ++m) {
            if (windows[m].member == kPlaced || windows[m].member == m)
                continue;
            const TextEntry held = rows[g.begin + m];
            size_t at = m;
            for (;;) {
                const size_t from = windows[at].member;
                windows[at].member = kPlaced;
                if (from == m) {
                    rows[g.begin + at] = held;
                    break;
                }
                rows[g.begin + at] = rows[g.begin + from];
                at = from;
            }
        }
    }

    // True when the collator holds the two texts equal and neither has a mark of the word
    // sort, whose places count after the collator's levels.
    bool sameByCollator(QStringView a, QStringView b) const
    {
        const auto marked = [](QStringView s) {
            return std::any_of(s.begin(), s.end(), [](QChar c) { return isWordSortMark(c.unicode()); });
        };
        constexpr qsizetype kLongest = std::numeric_limits<int32_t>::max();
        if (marked(a) || marked(b) || a.size() > kLongest || b.size() > kLongest)
            return false;
        return ucol_strcoll(m_collator, reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                            reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()))
            == UCOL_EQUAL;
    }

    // Where the first bytes of a and b differ within the shorter of them, and which is less.
    std::pair<bool, int> firstDifference(const TextKey& a, const TextKey& b) const
    {
        const quint32 common = std::min(a.length, b.length);
        // Beyond a key's length its eight-byte words hold zeros, which tell nothing but that
        // the first bytes stop there.
        if (a.prefix != b.prefix)
            return {quint32(std::countl_zero(a.prefix ^ b.prefix) / 8) < common, a.prefix < b.prefix ? -1 : 1};
        if (a.next != b.next)
            return {8 + quint32(std::countl_zero(a.next ^ b.next) / 8) < common, a.next < b.next ? -1 : 1};
        if (common > 16) {
            const int c = std::memcmp(m_bytes.data() + a.offset + 16, m_bytes.data() + b.offset + 16, common - 16);
            if (c != 0)
                return {true, threeWay(c, 0)};
        }
        return {false, 0};
    }

    struct Mark {
        quint32 at;       // the place in the text without marks
        uint8_t weight;   // the hyphen before the apostrophe
    };

    // The key of s into out, its length returned: the collator's key of the text without its
    // marks (and without trailing spaces, which s has lost), then, where it had marks, a level
    // of their own after a 1 (as the collator separates its levels): their places and kinds,
    // which count only between texts equal without them. A text of more than maxChars
    // characters besides its marks gives only the primary weights of its first maxChars, and
    // whole is false.
    int write(QStringView s, qsizetype maxChars, std::vector<uint8_t>& out, bool& whole) const
    {
        m_marks.clear();
        m_plain.clear();
        bool marked = false;
        qsizetype plain = 0;
        qsizetype i = 0;
        for (; i < s.size() && plain < maxChars; ++i) {
            const char16_t u = s[i].unicode();
            if (isWordSortMark(u)) {
                if (!marked)
                    m_plain.assign(s.utf16(), s.utf16() + i);
                marked = true;
                m_marks.push_back({quint32(plain), uint8_t(u == u'-' || u == 0xFF0D ? 2 : 3)});
                continue;
            }
            if (marked)
                m_plain.push_back(u);
            ++plain;
        }
        // A surrogate pair stays whole.
        if (i < s.size() && i > 0 && QChar::isHighSurrogate(s[i - 1].unicode())) {
            if (marked)
                m_plain.push_back(s[i].unicode());
            ++i;
        }
        // Nothing but marks after the characters kept: the text is whole, marks and all.
        if (i < s.size() && std::all_of(s.begin() + i, s.end(), [](QChar c) { return isWordSortMark(c.unicode()); })) {
            if (!marked)
                m_plain.assign(s.utf16(), s.utf16() + i);
            marked = true;
            for (; i < s.size(); ++i)
                m_marks.push_back({quint32(plain), uint8_t(s[i] == u'-' || s[i].unicode() == 0xFF0D ? 2 : 3)});
        }
        whole = i == s.size();
        const UChar* text = marked ? reinterpret_cast<const UChar*>(m_plain.data()) : reinterpret_cast<const UChar*>(s.utf16());
        const auto length = int32_t(std::min<qsizetype>(marked ? qsizetype(m_plain.size()) : i,
                                                        std::numeric_limits<int32_t>::max() / 8));
        // The buffer only grows: room for most keys at the first try without clearing anything
        // per key; a longer key is written again.
        if (out.size() < size_t(16 + length * 4))
            out.resize(size_t(16 + length * 4));
        int32_t written = ucol_getSortKey(m_collator, text, length, out.data(), int32_t(out.size()));
        if (written > int32_t(out.size())) {
            out.resize(size_t(written));
            written = ucol_getSortKey(m_collator, text, length, out.data(), int32_t(out.size()));
        }
        written = std::clamp(written, 0, int32_t(out.size()));
        if (!whole) {
            // The primary weights end at the first level separator.
            const auto* end = static_cast<const uint8_t*>(std::memchr(out.data(), 1, size_t(written)));
            const int primary = end ? int(end - out.data()) : written;
            return std::max(0, primary - kUnsureBytes);
        }
        while (written > 0 && out[size_t(written - 1)] == 0)
            --written;
        if (m_marks.empty())
            return written;
        out.resize(std::max(out.size(), size_t(written) + 1 + 4 * m_marks.size()));
        uint8_t* tail = out.data() + written;
        *tail++ = 1;
        for (const Mark& m : m_marks) {
            const quint32 place = std::min<quint32>(m.at, (1u << 21) - 1);
            *tail++ = uint8_t(0x80 | (place >> 14));
            *tail++ = uint8_t(0x80 | ((place >> 7) & 0x7F));
            *tail++ = uint8_t(0x80 | (place & 0x7F));
            *tail++ = m.weight;
        }
        return int(tail - out.data());
    }

    const std::vector<uint8_t>& wholeKey(quint32 id) const
    {
        auto [it, made] = m_whole.try_emplace(id);
        if (made) {
            bool whole = true;
            it->second.resize(size_t(write(m_texts[id], std::numeric_limits<qsizetype>::max(), it->second, whole)));
        }
        return it->second;
    }

    const UCollator* m_collator;
    std::vector<uint8_t> m_bytes;   // the first bytes of every key, one after the other
    std::vector<QStringView> m_texts;
    std::vector<uint8_t> m_scratch;
    std::vector<uint8_t> m_fresh;   // a group's first bytes made anew
    // Made while sorting, for the texts whose first bytes tie with another's.
    mutable std::unordered_map<quint32, std::vector<uint8_t>> m_whole;
    mutable std::u16string m_plain;
    mutable std::vector<Mark> m_marks;
    // Met while sorting: each unit's unitWeight, and the keys alone those numbers stand for.
    mutable std::vector<quint32> m_unitWeights;
    mutable std::unordered_map<std::string, quint32> m_weightIds;
};

// The collator QCollator opens for QLocale(Japanese, Japan) when told to ignore case and keep
// punctuation: secondary strength, so accents count and case and width do not, and the
// Japanese tailoring puts hiragana and katakana of one reading together.
UCollator* openJapaneseCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("ja_JP", &status);
    if (U_SUCCESS(status)) {
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(c, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    }
    if (U_FAILURE(status)) {
        if (c)
            ucol_close(c);
        throw DbError::client(u"文字列の照合順序を用意できません (%1)。"_s.arg(QString::fromLatin1(u_errorName(status))));
    }
    return c;
}

// sql_variant: the server compares two values of different base-type families by the family,
// from the top date and time, approximate numbers (float, real), exact numbers, strings,
// binary and uniqueidentifier, and two of one family by value. The value comes as text, the
// family read from it: a date or time, a number with an exponent (how the program and the
// server's float styles write a float or real), a number without one, a binary value written
// "0x...", a uniqueidentifier in its 36 characters, or else a string.
enum class VariantFamily : quint8 { Guid, Binary, String, Exact, Approximate, DateTime };   // low to high

struct VariantKey {
    VariantFamily family = VariantFamily::String;
    qint64 ticks = 0;     // dates and times
    double approximate = 0;
    DecimalKey number;    // exact numbers
    TextKey text;         // strings
    quint64 hex = 0;      // binary values: the offset of their digits
    GuidKey guid;
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "-12", "2.50", ".5", "1.5E+10": a number as the driver writes an integer, a decimal, money
// or a float; exponent tells whether the text holds one.
bool isNumberText(QStringView s, bool& exponent)
{
    qsizetype i = !s.isEmpty() && (s[0] == u'-' || s[0] == u'+') ? 1 : 0;
    qsizetype digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i)
        ++digits;
    if (i < s.size() && s[i] == u'.')
        for (++i; i < s.size() && isDigit(s[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    exponent = i < s.size() && (s[i] == u'e' || s[i] == u'E');
    if (exponent) {
        ++i;
        if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
            ++i;
        if (i == s.size() || !isDigit(s[i]))
            return false;
        while (i < s.size() && isDigit(s[i]))
            ++i;
    }
    return i == s.size();
}

bool isBinaryText(QStringView s)
{
    if (s.size() < 2 || s[0] != u'0' || (s[1] != u'x' && s[1] != u'X'))
        return false;
    return std::all_of(s.begin() + 2, s.end(), [](QChar c) { return hexValue(c.unicode()) >= 0; });
}

bool isGuidText(QStringView s)
{
    if (s.size() != 36)
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != u'-' : hexValue(s[i].unicode()) < 0)
            return false;
    }
    return true;
}

class VariantKeys {
public:
    VariantKeys(const UCollator* collator, quint32 expected) : m_texts(collator, expected) {}

    VariantKey add(QStringView v)
    {
        VariantKey k;
        const QStringView s = v.trimmed();
        bool exponent = false;
        if (const std::optional<qint64> ticks = instantTicks(s)) {
            k.family = VariantFamily::DateTime;
            k.ticks = *ticks;
        } else if (isNumberText(s, exponent)) {
            k.family = exponent ? VariantFamily::Approximate : VariantFamily::Exact;
            if (exponent)
                k.approximate = floatKey(s);
            else
                k.number = decimalKey(s, m_numbers);
        } else if (isGuidText(s)) {
            k.family = VariantFamily::Guid;
            k.guid = guidKey(s, m_guids);
        } else if (isBinaryText(s)) {
            k.family = VariantFamily::Binary;
            k.hex = m_binary.add(s.sliced(2));
        } else {
            k.text = m_texts.add(v);
        }
        return k;
    }

    int compare(const VariantKey& a, const VariantKey& b) const
    {
        if (a.family != b.family)
            return a.family < b.family ? -1 : 1;
        switch (a.family) {
        case VariantFamily::DateTime: return threeWay(a.ticks, b.ticks);
        case VariantFamily::Approximate: return threeWay(a.approximate, b.approximate);
        case VariantFamily::Exact: return compareDecimalKeys(a.number, b.number, m_numbers);
        case VariantFamily::Guid: return compareGuids(a.guid, b.guid, m_guids);
        case VariantFamily::Binary: return m_binary.compare(a.hex, b.hex);
        case VariantFamily::String: break;
        }
        return m_texts.compare(a.text, b.text);
    }

private:
    CollationKeys m_texts;
    // Binary values by their hex digits: one kept apart from the strings' keys, compared
    // by the characters' code points only.
    struct HexKeys {
        // The digits, each one more than its value, closed by a zero.
        quint64 add(QStringView hex)
        {
            const quint64 at = m_digits.size();
            for (QChar c : hex)
                m_digits.push_back(uint8_t(hexValue(c.unicode()) + 1));
            m_digits.push_back(0);
            return at;
        }
        int compare(quint64 a, quint64 b) const
        {
            return threeWay(std::strcmp(reinterpret_cast<const char*>(m_digits.data() + a),
                                        reinterpret_cast<const char*>(m_digits.data() + b)), 0);
        }
        std::vector<uint8_t> m_digits;
    } m_binary;
    std::vector<DecimalParts> m_numbers;
    std::vector<QStringView> m_guids;
};

bool isOffsetColumn(const FieldDef& def)
{
    return def.sqlType == kOffsetSqlType || def.typeName.compare(u"datetimeoffset"_s, Qt::CaseInsensitive) == 0;
}

struct SortCancelled {};

// How often a sort asks whether it is to stop: before the first key and once per so many
// keys made after, and once per so many comparisons (a comparison costs a few nanoseconds;
// the poll does not).
constexpr quint32 kKeysPerPoll = 4096;
constexpr quint32 kComparisonsPerPoll = 1u << 16;

// Each non-NULL value's key with its position into keyed, the NULL ones' positions into
// nulls. Throws SortCancelled once cancelled() says so.
template <class Entry, class Make>
void readKeys(quint32 count, const ServerOrder::ValueAt& valueAt, Make&& make, const ServerOrder::Cancelled& cancelled,
              std::vector<Entry>& keyed, std::vector<quint32>& nulls)
{
    keyed.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        if (cancelled && i % kKeysPerPoll == 0 && cancelled())
            throw SortCancelled();
        if (const std::optional<QStringView> v = valueAt(i))
            keyed.push_back({make(*v), i});
        else
            nulls.push_back(i);
    }
}

// Called once per comparison, or per step that costs as much as `cost` of them: asks
// cancelled() once per so many, and throws SortCancelled once it says so.
class ComparisonPoll {
public:
    explicit ComparisonPoll(const ServerOrder::Cancelled& cancelled) : m_cancelled(cancelled) {}
    void operator()(qint64 cost = 1)
    {
        if (m_cancelled && (m_untilPoll -= cost) <= 0) {
            m_untilPoll = kComparisonsPerPoll;
            if (m_cancelled())
                throw SortCancelled();
        }
    }

private:
    const ServerOrder::Cancelled& m_cancelled;
    qint64 m_untilPoll = kComparisonsPerPoll;
};

// The positions of non-NULL values sorted by their keys, the NULL ones before or after.
// Throws SortCancelled once cancelled() says so.
template <class Make, class Cmp>
std::vector<quint32> sortByKeys(quint32 count, const ServerOrder::ValueAt& valueAt, bool descending, Make&& make,
                                Cmp&& cmp, const ServerOrder::Cancelled& cancelled)
{
    using Key = decltype(make(QStringView()));
    struct Entry {
        Key key;
        quint32 pos;
    };
    std::vector<Entry> keyed;
    std::vector<quint32> nulls;
    readKeys(count, valueAt, make, cancelled, keyed, nulls);
    ComparisonPoll poll(cancelled);
    // Ties go by position: the one order this gives is the stable one, without the buffer
    // std::stable_sort would take.
    std::sort(keyed.begin(), keyed.end(), [&](const Entry& x, const Entry& y) {
        poll();
        const int c = descending ? cmp(y.key, x.key) : cmp(x.key, y.key);
        return c != 0 ? c < 0 : x.pos < y.pos;
    });
    std::vector<quint32> out;
    out.reserve(count);
    if (!descending)
        out.insert(out.end(), nulls.begin(), nulls.end());
    for (const Entry& e : keyed)
        out.push_back(e.pos);
    if (descending)
        out.insert(out.end(), nulls.begin(), nulls.end());
    return out;
}

// A text column's positions in the collator's order: the rows sorted by the first bytes of
// their keys, then the runs those leave open settled further into their texts. Ties keep
// their positions both ways round.
std::vector<quint32> sortTexts(const UCollator* collator, quint32 count, const ServerOrder::ValueAt& valueAt,
                               bool descending, const ServerOrder::Cancelled& cancelled)
{
    CollationKeys keys(collator, count);
    std::vector<TextEntry> keyed;
    std::vector<quint32> nulls;
    readKeys(count, valueAt, [&](QStringView v) { return keys.add(v); }, cancelled, keyed, nulls);
    ComparisonPoll poll(cancelled);
    std::sort(keyed.begin(), keyed.end(), [&](const TextEntry& x, const TextEntry& y) {
        poll();
        const int c = keys.compareFirstBytes(x.key, y.key);
        return c != 0 ? c < 0 : x.pos < y.pos;
    });
    std::vector<uint8_t> same(keyed.size(), 0);
    keys.settle(keyed, same, poll);
    std::vector<quint32> out;
    out.reserve(count);
    if (!descending) {
        out.insert(out.end(), nulls.begin(), nulls.end());
        for (const TextEntry& e : keyed)
            out.push_back(e.pos);
        return out;
    }
    // From the last run of ties to the first, each run in the order of its positions.
    for (size_t end = keyed.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && same[begin - 1])
            --begin;
        for (size_t i = begin; i < end; ++i)
            out.push_back(keyed[i].pos);
        end = begin;
    }
    out.insert(out.end(), nulls.begin(), nulls.end());
    return out;
}

} // namespace

std::optional<qint64> instantTicks(QStringView s)
{
    s = s.trimmed();
    TextReader r(s);
    qint64 ticks = 0;
    // A year before 1000 may come with fewer than four digits ("1-01-01", as FreeTDS writes
    // it): it is still a date, and sorts before 1000.
    qsizetype yearDigits = 0;
    while (yearDigits < 4 && yearDigits < s.size() && s[yearDigits] >= u'0' && s[yearDigits] <= u'9')
        ++yearDigits;
    if (yearDigits > 0 && s.size() >= yearDigits + 6 && s[yearDigits] == u'-') {
        int y = 0;
        int m = 0;
        int d = 0;
        if (!r.digits(int(yearDigits), y) || !r.take(u'-') || !r.digits(2, m) || !r.take(u'-') || !r.digits(2, d)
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

ServerOrder::ServerOrder(const FieldDef& def)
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
        else if (def.type == FieldType::Variant || def.typeName.compare(u"sql_variant"_s, Qt::CaseInsensitive) == 0)
            m_kind = Kind::Variant;
        else if (isDateTimeType(def.type) || isOffsetColumn(def))
            m_kind = Kind::Instant;
        else
            m_kind = Kind::Other;
        break;
    }
    if (m_kind == Kind::Text || m_kind == Kind::Variant)
        m_collator.reset(openJapaneseCollator());
}

ServerOrder::~ServerOrder() = default;

void ServerOrder::CloseCollator::operator()(UCollator* c) const
{
    ucol_close(c);
}

// Calls f(make, cmp) with this column's key of a stored text and the comparison of two keys,
// so that compare() and sorted() read values the same way. expected is the number of keys
// about to be made.
template <class F>
decltype(auto) ServerOrder::withKeys(quint32 expected, F&& f) const
{
    switch (m_kind) {
    case Kind::Integer:
        return f(integerKey, [](qint64 a, qint64 b) { return threeWay(a, b); });
    case Kind::Float:
        return f(floatKey, [](double a, double b) { return threeWay(a, b); });
    case Kind::Decimal: {
        std::vector<DecimalParts> kept;
        return f([&](QStringView v) { return decimalKey(v, kept); },
                 [&](const DecimalKey& a, const DecimalKey& b) { return compareDecimalKeys(a, b, kept); });
    }
    case Kind::Text: {
        CollationKeys keys(m_collator.get(), expected);
        return f([&](QStringView v) { return keys.add(v); },
                 [&](const TextKey& a, const TextKey& b) { return keys.compare(a, b); });
    }
    case Kind::Variant: {
        VariantKeys keys(m_collator.get(), expected);
        return f([&](QStringView v) { return keys.add(v); },
                 [&](const VariantKey& a, const VariantKey& b) { return keys.compare(a, b); });
    }
    case Kind::Instant: {
        std::vector<QStringView> kept;
        return f([&](QStringView v) { return instantKey(v, kept); },
                 [&](qint64 a, qint64 b) { return compareInstants(a, b, kept); });
    }
    case Kind::Guid: {
        std::vector<QStringView> kept;
        return f([&](QStringView v) { return guidKey(v, kept); },
                 [&](const GuidKey& a, const GuidKey& b) { return compareGuids(a, b, kept); });
    }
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
    if (m_kind == Kind::Text)
        return sortTexts(m_collator.get(), count, valueAt, descending, Cancelled());
    return withKeys(count, [&](auto&& make, auto&& cmp) {
        return sortByKeys(count, valueAt, descending, make, cmp, Cancelled());
    });
}

std::optional<std::vector<quint32>> ServerOrder::sorted(quint32 count, const ValueAt& valueAt, bool descending,
                                                        const Cancelled& cancelled) const
{
    try {
        if (m_kind == Kind::Text)
            return sortTexts(m_collator.get(), count, valueAt, descending, cancelled);
        return withKeys(count, [&](auto&& make, auto&& cmp) {
            return sortByKeys(count, valueAt, descending, make, cmp, cancelled);
        });
    } catch (const SortCancelled&) {
        // The user stopped the sort: the keys and the half-sorted positions go with the
        // stack, and nothing was ordered yet.
        return std::nullopt;
    }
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

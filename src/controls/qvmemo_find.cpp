/*
 * Searches UTF-8 bytes for a text, forwards or backwards, without converting the buffer. The value
 * is first reduced to a list of code points, folded when case does not matter and stripped of the
 * characters the options ignore. The search then walks over character starts, sorts out positions
 * by their first byte, and compares the rest code point by code point. Offsets in and out are
 * bytes.
 */
#include "controls/qvmemo_find.h"

#include <QChar>

#include <cstring>
#include <vector>

namespace {

struct Decoded {
    char32_t cp;
    int length;
};

// Malformed bytes read as one character each, so a scan always moves on.
Decoded decodeAt(std::string_view s, qsizetype i)
{
    const auto b0 = static_cast<unsigned char>(s[size_t(i)]);
    if (b0 < 0x80)
        return {b0, 1};
    // The lead byte tells the length. A stray continuation byte, or a sequence cut off by the end
    // of the text, counts as one character of one byte.
    int n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
    if (n == 1 || i + n > qsizetype(s.size()))
        return {b0, 1};
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E3
    // 81 82 gives 3, then 193, then 0x3042.
    char32_t cp = b0 & (0x3F >> (n - 1));
    for (int k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[size_t(i + k)]);
        if ((b & 0xC0) != 0x80)
            return {b0, 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, n};
}

// Needs i above 0. It steps back over continuation bytes, at most 4 bytes in all, so malformed
// text cannot draw it further.
qsizetype previousStart(std::string_view s, qsizetype i)
{
    qsizetype p = i - 1;
    while (p > 0 && i - p < 4 && (static_cast<unsigned char>(s[size_t(p)]) & 0xC0) == 0x80)
        --p;
    return p;
}

bool isWordChar(char32_t cp)
{
    if (cp < 0x80)
        return (cp >= u'0' && cp <= u'9') || (cp >= u'a' && cp <= u'z') || (cp >= u'A' && cp <= u'Z') || cp == u'_';
    return QChar::isLetterOrNumber(cp);
}

char32_t fold(char32_t cp)
{
    if (cp < 0x80)
        return cp >= u'A' && cp <= u'Z' ? cp + 32 : cp;
    return QChar::toCaseFolded(cp);
}

class Matcher {
public:
    Matcher(std::string_view text, const QString& value, TSearchOptions options)
        : m_text(text), m_matchCase(options & sfrMatchCase), m_wholeWord(options & sfrWholeWord),
          m_skipBreaks(options & sfrIncludeCRLF), m_skipBlanks(options & sfrIncludeSpace)
    {
        // With blanks skipped, the value "a b" is kept as "ab", which then matches "ab" as well as
        // "a  b".
        for (char32_t cp : value.toUcs4()) {
            if (skippable(cp))
                continue;
            m_needle.push_back(m_matchCase ? cp : fold(cp));
        }
    }

    bool empty() const { return m_needle.empty(); }

    // The end of a match starting at p, or -1.
    qsizetype matchAt(qsizetype p) const
    {
        const qsizetype size = qsizetype(m_text.size());
        qsizetype q = p;
        for (size_t k = 0; k < m_needle.size(); ++k) {
            // Skipping starts only after the first character, so a match neither begins nor ends
            // with passed-over blanks or breaks.
            if (k > 0) {
                while (q < size && skippable(static_cast<unsigned char>(m_text[size_t(q)])))
                    ++q;
            }
            if (q >= size)
                return -1;
            const Decoded d = decodeAt(m_text, q);
            if ((m_matchCase ? d.cp : fold(d.cp)) != m_needle[k])
                return -1;
            q += d.length;
        }
        if (m_wholeWord) {
            if (p > 0 && isWordChar(decodeAt(m_text, previousStart(m_text, p)).cp))
                return -1;
            if (q < size && isWordChar(decodeAt(m_text, q).cp))
                return -1;
        }
        return q;
    }

    // A cheap test of the first byte before the full comparison.
    bool mayStartAt(qsizetype p) const
    {
        // The needle must not be empty here; FindText leaves before the scan when it is.
        const char32_t first = m_needle.front();
        if (first >= 0x80)
            return true;
        const auto b = static_cast<unsigned char>(m_text[size_t(p)]);
        return m_matchCase ? b == first : fold(b) == first;
    }

    qsizetype nextCandidate(qsizetype p) const
    {
        if (p >= qsizetype(m_text.size()))
            return qsizetype(m_text.size());
        const char32_t first = m_needle.front();
        // A folded needle holds small letters, which may stand as capitals in the text, so a
        // search for one byte value serves only case-sensitive searches and characters other than
        // letters.
        if (first < 0x80 && (m_matchCase || !((first >= u'a' && first <= u'z')))) {
            const void* hit = std::memchr(m_text.data() + p, int(first), m_text.size() - size_t(p));
            return hit ? static_cast<const char*>(hit) - m_text.data() : qsizetype(m_text.size());
        }
        return p;
    }

private:
    bool skippable(char32_t cp) const
    {
        return (m_skipBreaks && (cp == u'\r' || cp == u'\n')) || (m_skipBlanks && (cp == u' ' || cp == u'\t'));
    }

    std::string_view m_text;
    std::vector<char32_t> m_needle;
    bool m_matchCase, m_wholeWord, m_skipBreaks, m_skipBlanks;
};

}   // namespace

TextMatch FindText(std::string_view text, qsizetype from, const QString& value, TSearchOptions options)
{
    const Matcher m(text, value, options);
    const qsizetype size = qsizetype(text.size());
    if (m.empty() || from < 0 || from > size)
        return {};
    if (options & sfrDown) {
        for (qsizetype p = m.nextCandidate(from); p < size; p = m.nextCandidate(p)) {
            if (m.mayStartAt(p)) {
                if (const qsizetype end = m.matchAt(p); end >= 0)
                    return {p, end - p};
            }
            p += decodeAt(text, p).length;
        }
        return {};
    }
    // Each start is tried from the back, and a match reaching past from is refused: in "abab",
    // looking for "ab" from 3 passes over the one at 2 and returns the one at 0.
    for (qsizetype p = from; p > 0;) {
        p = previousStart(text, p);
        if (!m.mayStartAt(p))
            continue;
        if (const qsizetype end = m.matchAt(p); end >= 0 && end <= from)
            return {p, end - p};
    }
    return {};
}

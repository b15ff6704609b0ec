#include "platform/db/dbsortorder_restart.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>

namespace sortorder {

RestartPlaces::RestartPlaces(const UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
    USet* joining = uset_openPattern(u"[:^lccc=0:]", -1, &status);
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
    // The strings are contractions, and characters after the context their weight depends on
    // (prefixes): each unit but the first follows the one before it there, and a key that
    // started between the two would weigh them apart. A lone character stands for nothing
    // the sort knows of: it is kept from starting a key.
    std::array<UChar, 64> text;
    for (USet* set : {joining, contractions}) {
        for (int32_t i = 0, n = U_SUCCESS(status) ? uset_getItemCount(set) : 0; i < n && U_SUCCESS(status); ++i) {
            UChar32 first = 0;
            UChar32 last = 0;
            const int32_t length = uset_getItem(set, i, &first, &last, text.data(), int32_t(text.size()), &status);
            if (length == 0)
                never(first, last);
            for (int32_t u = 1; u < length && u < int32_t(text.size()); ++u) {
                m_follows.set(text[size_t(u)]);
                m_pairs.push_back(pair(text[size_t(u) - 1], text[size_t(u)]));
            }
        }
    }
    uset_close(joining);
    uset_close(contractions);
    if (U_FAILURE(status)) {
        m_never.set();   // no place is known to be safe: keys start only at a text's beginning
        return;
    }
    std::sort(m_pairs.begin(), m_pairs.end());
    std::sort(m_neverAbove.begin(), m_neverAbove.end());
    m_pairs.erase(std::unique(m_pairs.begin(), m_pairs.end()), m_pairs.end());
    never(0xDC00, 0xDFFF);
    never(0x1100, 0x11FF);
    never(0xA960, 0xA97F);
    never(0xD7B0, 0xD7FF);
    for (char16_t c : {u'-', u'\'', char16_t(0xFF0D), char16_t(0xFF07)})
        m_never.set(c);
}

void RestartPlaces::never(UChar32 first, UChar32 last)
{
    for (UChar32 c = first; c <= std::min<UChar32>(last, 0xFFFF); ++c)
        m_never.set(size_t(c));
    if (last > 0xFFFF)
        m_neverAbove.emplace_back(std::max<UChar32>(first, 0x10000), last);
}

bool RestartPlaces::startsAt(QStringView s, qsizetype at) const
{
    const char16_t c = s[at].unicode();
    if (m_never.test(c))
        return false;
    if (QChar::isHighSurrogate(c)) {
        if (at + 1 >= s.size() || !QChar::isLowSurrogate(s[at + 1].unicode()))
            return false;
        const UChar32 whole = UChar32(QChar::surrogateToUcs4(c, s[at + 1].unicode()));
        const auto range = std::upper_bound(m_neverAbove.begin(), m_neverAbove.end(), whole,
                                            [](UChar32 v, const std::pair<UChar32, UChar32>& r) { return v < r.first; });
        if (range != m_neverAbove.begin() && whole <= std::prev(range)->second)
            return false;
    }
    if (!m_follows.test(c))
        return true;
    // The key leaves out the word-sort marks: the unit before is the one before them.
    qsizetype before = at - 1;
    while (before >= 0 && isWordSortMark(s[before].unicode()))
        --before;
    return before < 0 || !std::binary_search(m_pairs.begin(), m_pairs.end(), pair(s[before].unicode(), c));
}

const RestartPlaces& restartPlaces(const UCollator* collator)
{
    static const RestartPlaces places(collator);
    return places;
}

} // namespace sortorder

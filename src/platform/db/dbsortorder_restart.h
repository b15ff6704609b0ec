#pragma once
// Where the program's text sort may key a text afresh, apart from what comes before: the
// collator's view of which characters join their neighbours (dbsortorder.cpp).
#include <QStringView>

#include <unicode/umachine.h>

#include <bitset>
#include <utility>
#include <vector>

struct UCollator;

namespace sortorder {

// The marks the server's word sort (its Windows collations) weighs almost nothing: the hyphen
// and the apostrophe, and their full-width forms, which a width-insensitive collation holds
// the same. A word with one sorts with the same word without it, just after it.
constexpr bool isWordSortMark(char16_t c)
{
    return c == u'-' || c == u'\'' || c == 0xFF0D || c == 0xFF07;
}

// The code units at which a text may be keyed apart from what comes before them: no combining
// mark nor a character whose normalised form begins with one, no low surrogate, no conjoining
// jamo, no word-sort mark, and no unit that follows the unit before it (the word-sort marks
// passed over, which the key leaves out) within a contraction or a weight taken in the
// context of the characters before (a prolonged sound mark or an iteration mark after a kana
// weighs as the kana's vowel; after another prolonged sound mark, or anything else, as
// itself). A high surrogate is one where its whole character is. Two texts that share their
// code units through such a unit compare as the keys of their characters from it on.
class RestartPlaces {
public:
    explicit RestartPlaces(const UCollator* collator);

    // True when a text may be keyed from its unit `at` on, apart from the units before.
    [[nodiscard]] bool startsAt(QStringView s, qsizetype at) const;

    // True when a text may be keyed from this unit on whatever stands before or after it.
    [[nodiscard]] bool startsAnywhere(char16_t c) const
    {
        return !m_never.test(c) && !m_follows.test(c) && !QChar::isHighSurrogate(c);
    }

    // The noncharacters the collator's contractions begin with to stand for the boundaries of
    // its index (a letter after one is another weight): no text is expected to hold one.
    static constexpr bool isIndexNoncharacter(char16_t c) { return c >= 0xFDD0 && c <= 0xFDEF; }

private:
    void never(UChar32 first, UChar32 last);
    static constexpr quint32 pair(char16_t before, char16_t after) { return (quint32(before) << 16) | after; }

    std::bitset<0x10000> m_never;     // units no key may start at
    std::bitset<0x10000> m_follows;   // units that follow some unit within a contraction
    std::vector<quint32> m_pairs;     // those two units, sorted (pair())
    std::vector<std::pair<UChar32, UChar32>> m_neverAbove;   // characters past U+FFFF, sorted ranges
};

// Every text column's collator is the same Japanese one (openJapaneseCollator), whose
// contractions its attributes do not change: one table serves them all.
const RestartPlaces& restartPlaces(const UCollator* collator);

} // namespace sortorder

#include "core/qvsub_keywords.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// FNV-1a over the upper-cased characters, so that every case of a word hashes alike.
std::uint32_t foldedHash(QStringView word)
{
    std::uint32_t h = 2166136261u;
    for (QChar ch : word) {
        h ^= asciiUpper(ch.unicode());
        h *= 16777619u;
    }
    return h;
}

bool equalsFolded(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiUpper(a[i].unicode()) != asciiUpper(b[i].unicode()))
            return false;
    }
    return true;
}

// Open addressing over the table's words; the list is fixed, so the table never grows.
class KeywordSet {
public:
    KeywordSet()
    {
        m_slots.assign(kSlots, -1);
        for (int i = 0; i < kSqlKeywordCount; ++i) {
            const QStringView word(qvkeywords::kSqlKeywordTable[i]);
            m_maxLength = std::max(m_maxLength, word.size());
            std::uint32_t slot = foldedHash(word) & (kSlots - 1);
            while (m_slots[slot] >= 0 && !equalsFolded(wordAt(m_slots[slot]), word))
                slot = (slot + 1) & (kSlots - 1);
            if (m_slots[slot] < 0)
                m_slots[slot] = i;
        }
    }

    bool contains(QStringView word) const { return indexOf(word) >= 0; }

    // The first position of the word in the table, -1 when it is not there.
    int indexOf(QStringView word) const
    {
        if (word.isEmpty() || word.size() > m_maxLength)
            return -1;
        std::uint32_t slot = foldedHash(word) & (kSlots - 1);
        while (m_slots[slot] >= 0) {
            if (equalsFolded(wordAt(m_slots[slot]), word))
                return m_slots[slot];
            slot = (slot + 1) & (kSlots - 1);
        }
        return -1;
    }

private:
    static constexpr std::uint32_t kSlots = 4096;   // a power of two, about three times the words
    static QStringView wordAt(int i) { return QStringView(qvkeywords::kSqlKeywordTable[i]); }

    std::vector<int> m_slots;
    qsizetype m_maxLength = 0;
};

} // namespace

void AddSQLKeywords(QStringList& List)
{
    List.reserve(List.size() + kSqlKeywordCount);
    for (const char16_t* word : qvkeywords::kSqlKeywordTable)
        List.append(QString::fromUtf16(word));
}

const QStringList& SqlKeywordList()
{
    static const QStringList list = [] {
        QStringList words;
        AddSQLKeywords(words);
        return words;
    }();
    return list;
}

namespace {
const KeywordSet& keywordSet()
{
    static const KeywordSet set;
    return set;
}
}

bool IsSqlKeyword(QStringView Word)
{
    return keywordSet().contains(Word);
}

bool IsReservedWord(QStringView Word)
{
    const int at = keywordSet().indexOf(Word);
    return at >= 0 && at < kReservedWordCount;
}

#include "platform/db/dbsharedtexts.h"

#include <QHashFunctions>

#include <bit>
#include <cstdint>

static_assert(sizeof(size_t) == 8, "slots are read from the top bits of a 64-bit hash");

namespace {

constexpr quint64 kMix = 0x9e3779b97f4a7c15ull;

// Eight bytes at a step, rotate, xor and multiply: cells are short, and qHash's keyed hash
// costs several times what the rest of a lookup does. The process's random seed keeps the
// texts a client chose (a program name) from colliding the same way in every run.
quint64 hashUnits(QStringView text, quint64 h)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.utf16());
    size_t n = size_t(text.size()) * sizeof(char16_t);
    for (; n >= 8; p += 8, n -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = (std::rotl(h, 5) ^ word) * kMix;
    }
    if (n) {
        quint64 word = 0;
        std::memcpy(&word, p, n);
        h = (std::rotl(h, 5) ^ word) * kMix;
    }
    return h;
}

} // namespace

size_t SharedTexts::hashOf(QStringView first, QStringView second)
{
    static const quint64 seed = quint64(QHashSeed::globalSeed()) | 1;
    // The length of first takes part, so that ("ab", "c") and ("a", "bc") differ.
    const quint64 h = hashUnits(second, hashUnits(first, seed) ^ quint64(first.size()));
    // The slot is read from the top bits, which the last multiplication mixes best.
    return size_t((h ^ (h >> 31)) * kMix);
}

const QString* SharedTexts::lookUp(QStringView first, QStringView second)
{
    if (m_slots.empty())
        return nullptr;
    const size_t hash = hashOf(first, second);
    const quint64 tag = hash & ~quint64(0xffffffff);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash >> m_shift;; at = (at + 1) & mask) {
        const quint64 slot = m_slots[at];
        if (!slot)
            return nullptr;
        if ((slot & ~quint64(0xffffffff)) == tag) {
            const quint32 index = quint32(slot);
            if (matches(m_entries[index - 1], first, second)) {
                m_last = index;
                return &m_entries[index - 1].value;
            }
        }
    }
}

QString SharedTexts::add(QStringView first, QStringView second, QString value)
{
    if ((m_entries.size() + 1) * 4 > m_slots.size())
        grow();
    const size_t hash = hashOf(first, second);
    const size_t at = m_keys.size();
    m_keys.insert(m_keys.end(), first.utf16(), first.utf16() + first.size());
    m_keys.insert(m_keys.end(), second.utf16(), second.utf16() + second.size());
    m_entries.push_back(Entry{hash, at, first.size(), first.size() + second.size(), std::move(value)});
    m_last = quint32(m_entries.size());
    place(m_slots, m_shift, hash, m_last);
    return m_entries.back().value;
}

void SharedTexts::place(std::vector<quint64>& table, int shift, size_t hash, quint32 index)
{
    const size_t mask = table.size() - 1;
    size_t at = hash >> shift;
    while (table[at])
        at = (at + 1) & mask;
    table[at] = (hash & ~quint64(0xffffffff)) | index;
}

void SharedTexts::grow()
{
    // Three slots in four stay free: most probes end at the first slot they read.
    const size_t size = std::max<size_t>(64, m_slots.size() * 2);
    m_shift = 64 - std::countr_zero(size);
    std::vector<quint64> table(size);
    for (size_t i = 0; i < m_entries.size(); ++i)
        place(table, m_shift, m_entries[i].hash, quint32(i + 1));
    m_slots = std::move(table);
}

#pragma once
// Texts a result repeats from row to row, made once and shared: a list filled from thousands
// of rows then allocates per distinct value of a column, not per cell.
#include <QString>
#include <QStringView>

#include <cstring>
#include <vector>

// One pool serves one kind of value (one column, or one pair of columns read together): a
// key is the cell text as read, the value the text shown for it.
class SharedTexts {
public:
    // The text make(key) gives, made at the first call with an equal key and shared by the
    // copies every later call returns.
    template <class Make>
    QString get(QStringView key, Make&& make)
    {
        if (const QString* known = find(key, {}))
            return *known;
        return add(key, {}, make(key));
    }
    // The same for a text made from two cells (make(first, second)).
    template <class Make>
    QString get(QStringView first, QStringView second, Make&& make)
    {
        if (const QString* known = find(first, second))
            return *known;
        return add(first, second, make(first, second));
    }
    // The cell text as read, shared.
    QString text(QStringView key)
    {
        return get(key, [](QStringView k) { return k.toString(); });
    }
    // The cell text without leading and trailing blanks, shared.
    QString trimmed(QStringView key)
    {
        return get(key, [](QStringView k) { return k.trimmed().toString(); });
    }

    // Distinct keys seen.
    int size() const { return int(m_entries.size()); }

private:
    struct Entry {
        size_t hash;
        size_t at;          // where the key begins in m_keys: first, then second
        qsizetype split;    // the length of first
        qsizetype length;   // of both
        QString value;
    };

    // Inline, eight bytes at a step: a list fill asks once per cell, cells are short, and a
    // call of the library's memcmp costs more here than the whole comparison.
    static bool sameUnits(const char16_t* a, const char16_t* b, qsizetype n)
    {
        for (; n >= 4; a += 4, b += 4, n -= 4) {
            quint64 x, y;
            std::memcpy(&x, a, 8);
            std::memcpy(&y, b, 8);
            if (x != y)
                return false;
        }
        for (; n > 0; ++a, ++b, --n) {
            if (*a != *b)
                return false;
        }
        return true;
    }
    bool matches(const Entry& e, QStringView first, QStringView second) const
    {
        const char16_t* key = m_keys.data() + e.at;
        return e.split == first.size() && e.length == first.size() + second.size()
               && sameUnits(key, first.utf16(), first.size()) && sameUnits(key + e.split, second.utf16(), second.size());
    }
    const QString* find(QStringView first, QStringView second)
    {
        if (m_last && matches(m_entries[m_last - 1], first, second))
            return &m_entries[m_last - 1].value;
        return lookUp(first, second);
    }
    const QString* lookUp(QStringView first, QStringView second);
    QString add(QStringView first, QStringView second, QString value);
    void grow();
    static void place(std::vector<quint64>& table, int shift, size_t hash, quint32 index);
    static size_t hashOf(QStringView first, QStringView second);

    std::vector<Entry> m_entries;
    std::vector<char16_t> m_keys;   // every key's text, back to back
    // Open addressing: the top half of the key's hash over the index into m_entries + 1 (0:
    // free), so that a probe passes another key without reading its entry.
    std::vector<quint64> m_slots;
    int m_shift = 64;               // slot = hash >> m_shift
    quint32 m_last = 0;             // the entry found last + 1: runs of one value skip the hash
};

#pragma once
// Compact storage of fetched rows: every cell's text back to back in blocks of rows.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

struct RowBlock {
    const char16_t* text = nullptr;   // every cell's text, back to back (in a slab of the store)
    std::vector<quint32> end;         // end offset of each cell in text
    std::vector<quint64> null;        // one bit per cell; NULL is not ""
};

// Memory that holds the text of consecutive blocks. Big slabs ask the system for huge pages:
// filling a big result touches every page once, and on small pages those faults cost as much
// as the fetch itself.
class TextSlab {
public:
    explicit TextSlab(size_t chars);
    ~TextSlab();
    TextSlab(TextSlab&& o) noexcept;
    TextSlab& operator=(TextSlab&& o) noexcept;
    TextSlab(const TextSlab&) = delete;
    TextSlab& operator=(const TextSlab&) = delete;

    char16_t* data() const { return m_data; }
    size_t capacity() const { return m_chars; }

private:
    void release();

    char16_t* m_data = nullptr;
    size_t m_chars = 0;
    bool m_mapped = false;
};

class RowStore {
public:
    static constexpr int kBlockRows = 512;

    void reset(int columns);
    int columns() const { return m_columns; }
    int rowCount() const { return m_rows; }

    // A row is written cell by cell, in column order, then closed with endRow().
    void appendCell(const char16_t* text, qsizetype len);
    void appendCell(QStringView text) { appendCell(reinterpret_cast<const char16_t*>(text.data()), text.size()); }
    void appendNull();
    void endRow();
    // Appends a whole row of another store with the same columns, as appendCell()/appendNull()
    // for each cell and endRow() would, in one copy of its text.
    void appendRow(const RowStore& from, int row);
    // Takes back a row whose cells were begun but which must not be kept.
    void dropOpenRow();

    QStringView text(int row, int col) const
    {
        const RowBlock& b = m_blocks[size_t(row / kBlockRows)];
        const size_t i = size_t(row % kBlockRows) * size_t(m_columns) + size_t(col);
        const quint32 from = i ? b.end[i - 1] : 0;
        return QStringView(b.text + from, qsizetype(b.end[i] - from));
    }
    bool isNull(int row, int col) const
    {
        const RowBlock& b = m_blocks[size_t(row / kBlockRows)];
        const size_t i = size_t(row % kBlockRows) * size_t(m_columns) + size_t(col);
        return (b.null[i >> 6] >> (i & 63)) & 1u;
    }
    // Bytes held by the storage, capacity included.
    size_t memoryBytes() const;

private:
    RowBlock& openBlock();
    static size_t textLength(const RowBlock& b) { return b.end.empty() ? 0 : b.end.back(); }
    // Room for `chars` characters of text in the last block; moves it to a new slab if need be.
    void reserveText(RowBlock& b, size_t chars);

    int m_columns = 0;
    int m_rows = 0;
    int m_openCells = 0;
    std::vector<RowBlock> m_blocks;
    std::vector<TextSlab> m_slabs;
    size_t m_slabUsed = 0;   // characters of the last slab taken by blocks before the last one
};

#pragma once
// Compact storage of fetched rows: every cell's text back to back in blocks of rows.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

struct RowBlock {
    std::vector<char16_t> text;   // every cell's text, back to back
    std::vector<quint32> end;     // end offset of each cell in text
    std::vector<quint64> null;    // one bit per cell; NULL is not ""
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
    // Takes back a row whose cells were begun but which must not be kept.
    void dropOpenRow();

    QStringView text(int row, int col) const
    {
        const RowBlock& b = m_blocks[size_t(row / kBlockRows)];
        const size_t i = size_t(row % kBlockRows) * size_t(m_columns) + size_t(col);
        const quint32 from = i ? b.end[i - 1] : 0;
        return QStringView(b.text.data() + from, qsizetype(b.end[i] - from));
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

    int m_columns = 0;
    int m_rows = 0;
    int m_openCells = 0;
    std::vector<RowBlock> m_blocks;
};

#include "platform/db/dbrowstore.h"

void RowStore::reset(int columns)
{
    m_columns = columns;
    m_rows = 0;
    m_openCells = 0;
    m_blocks.clear();
}

RowBlock& RowStore::openBlock()
{
    if (m_openCells == 0 && m_rows % kBlockRows == 0 && size_t(m_rows / kBlockRows) == m_blocks.size()) {
        RowBlock b;
        const size_t cells = size_t(kBlockRows) * size_t(m_columns);
        b.end.reserve(cells);
        b.null.assign((cells + 63) / 64, 0);
        // The previous block is the best guess of this one's size; a full block is trimmed
        // in endRow(), so growth never leaves a block at twice its text.
        if (!m_blocks.empty())
            b.text.reserve(m_blocks.back().text.size() + m_blocks.back().text.size() / 16);
        m_blocks.push_back(std::move(b));
    }
    return m_blocks.back();
}

void RowStore::appendCell(const char16_t* text, qsizetype len)
{
    RowBlock& b = openBlock();
    b.text.insert(b.text.end(), text, text + len);
    b.end.push_back(quint32(b.text.size()));
    ++m_openCells;
}

void RowStore::appendNull()
{
    RowBlock& b = openBlock();
    const size_t i = b.end.size();
    b.null[i >> 6] |= quint64(1) << (i & 63);
    b.end.push_back(quint32(b.text.size()));
    ++m_openCells;
}

void RowStore::endRow()
{
    if (m_columns == 0)
        openBlock();
    m_openCells = 0;
    ++m_rows;
    if (m_rows % kBlockRows == 0 && !m_blocks.empty())
        m_blocks.back().text.shrink_to_fit();
}

void RowStore::dropOpenRow()
{
    if (m_openCells == 0)
        return;
    RowBlock& b = m_blocks.back();
    for (int k = 0; k < m_openCells; ++k) {
        const size_t i = b.end.size() - 1;
        b.null[i >> 6] &= ~(quint64(1) << (i & 63));
        b.end.pop_back();
    }
    b.text.resize(b.end.empty() ? 0 : b.end.back());
    m_openCells = 0;
    if (b.end.empty() && m_rows % kBlockRows == 0)
        m_blocks.pop_back();
}

size_t RowStore::memoryBytes() const
{
    size_t n = m_blocks.capacity() * sizeof(RowBlock);
    for (const RowBlock& b : m_blocks)
        n += b.text.capacity() * sizeof(char16_t) + b.end.capacity() * sizeof(quint32)
            + b.null.capacity() * sizeof(quint64);
    return n;
}

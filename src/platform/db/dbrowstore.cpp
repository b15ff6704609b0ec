/*
 * Packs the text of cells into slabs and keeps an end offset and a null bit for each cell, in
 * blocks of kBlockRows rows. Cells go through openBlock(), which starts a new block when the last
 * one is full, and text then goes through reserveText(), which finds room in the last slab. A
 * block's text is contiguous within one slab, though a slab can hold several blocks. Outgrown
 * slabs are kept until reset(), so views from text() survive the adding of rows but not a reset.
 */
#include "platform/db/dbrowstore.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr size_t kFirstSlabChars = 1024;
constexpr size_t kMaxSlabChars = size_t(4) << 20;   // 8 MB
constexpr size_t kHugeSlabBytes = size_t(2) << 20;  // the size of one huge page
constexpr size_t kKeptSlabChars = size_t(64) << 10;  // the largest slab reset() keeps
}

TextSlab::TextSlab(size_t chars) : m_chars(chars)
{
    const size_t bytes = chars * sizeof(char16_t);
    // A character takes two bytes, so mapping starts at 1,048,576 characters. m_mapped records the
    // choice because release() must free each kind of memory in its own way.
    if (bytes >= kHugeSlabBytes) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        madvise(p, bytes, MADV_HUGEPAGE);   // a hint: without huge pages the slab still works
        m_data = static_cast<char16_t*>(p);
        m_mapped = true;
    } else {
        m_data = new char16_t[chars];
    }
}

TextSlab::~TextSlab()
{
    release();
}

TextSlab::TextSlab(TextSlab&& o) noexcept : m_data(o.m_data), m_chars(o.m_chars), m_mapped(o.m_mapped)
{
    // The null pointer alone marks the source as empty: release() checks it first, so the size and
    // flag left behind don't matter.
    o.m_data = nullptr;
}

TextSlab& TextSlab::operator=(TextSlab&& o) noexcept
{
    // Without this test a self-move would free the buffer and then keep pointing at it.
    if (this != &o) {
        release();
        m_data = o.m_data;
        m_chars = o.m_chars;
        m_mapped = o.m_mapped;
        o.m_data = nullptr;
    }
    return *this;
}

void TextSlab::release()
{
    if (!m_data)
        return;
    if (m_mapped)
        munmap(m_data, m_chars * sizeof(char16_t));
    else
        delete[] m_data;
    m_data = nullptr;
}

void RowStore::reset(int columns)
{
    // Reading row by row empties the store for every row (and its read-ahead store for every
    // block): the first block's buffers and the last slab, when small, stay for the next rows
    // instead of going back to the allocator and being asked for again. The last slab is the
    // largest, the one the text outgrew the others for.
    const bool reuse = columns > 0 && columns == m_columns && !m_blocks.empty();
    m_columns = columns;
    m_rows = 0;
    m_openCells = 0;
    m_slabUsed = 0;
    if (!reuse) {
        m_blocks.clear();
        m_slabs.clear();
        return;
    }
    // The kept null bitmap was sized for this column count, which is why reuse demands an equal
    // one.
    m_blocks.resize(1);
    RowBlock& b = m_blocks.front();
    b.end.clear();
    std::fill(b.null.begin(), b.null.end(), quint64(0));
    if (!m_slabs.empty() && m_slabs.back().capacity() <= kKeptSlabChars) {
        // This moves the last slab to the front and frees the others, so b.text has to be taken
        // afterwards.
        m_slabs.erase(m_slabs.begin(), m_slabs.end() - 1);
        b.text = m_slabs.front().data();
    } else {
        m_slabs.clear();
        b.text = nullptr;
    }
}

RowBlock& RowStore::openBlock()
{
    // With 512 rows stored in one block, 512 / 512 equals the block count and a second block
    // starts. After reset() or dropOpenRow() an empty block may already be waiting; the counts
    // then differ and it is used.
    if (m_openCells == 0 && m_rows % kBlockRows == 0 && size_t(m_rows / kBlockRows) == m_blocks.size()) {
        if (!m_blocks.empty())
            m_slabUsed += textLength(m_blocks.back());
        RowBlock b;
        const size_t cells = size_t(kBlockRows) * size_t(m_columns);
        b.end.reserve(cells);
        b.null.assign((cells + 63) / 64, 0);
        if (!m_slabs.empty())
            b.text = m_slabs.back().data() + m_slabUsed;
        m_blocks.push_back(std::move(b));
    }
    return m_blocks.back();
}

void RowStore::reserveText(RowBlock& b, size_t chars)
{
    if (!m_slabs.empty() && m_slabUsed + chars <= m_slabs.back().capacity())
        return;
    // Slabs double up to a limit, so a small result stays small and a big one takes few.
    size_t size = m_slabs.empty() ? kFirstSlabChars : std::min(m_slabs.back().capacity() * 2, kMaxSlabChars);
    // The block moves as a whole, so chars includes the text it already has: 1000 characters in a
    // first slab of 1024 plus 100 more give max(2048, 2200) = 2200. A single large block can thus
    // exceed kMaxSlabChars.
    size = std::max(size, chars * 2);
    TextSlab slab(size);
    const size_t have = textLength(b);
    if (have)
        std::memcpy(slab.data(), b.text, have * sizeof(char16_t));
    b.text = slab.data();
    // Only the last block moves; earlier ones still point into the older slabs, which must stay in
    // the list.
    m_slabs.push_back(std::move(slab));
    m_slabUsed = 0;
}

void RowStore::appendCell(const char16_t* text, qsizetype len)
{
    RowBlock& b = openBlock();
    const size_t from = textLength(b);
    reserveText(b, from + size_t(len));
    if (len)
        std::memcpy(const_cast<char16_t*>(b.text) + from, text, size_t(len) * sizeof(char16_t));
    b.end.push_back(quint32(from + size_t(len)));
    ++m_openCells;
}

void RowStore::appendNull()
{
    RowBlock& b = openBlock();
    const size_t i = b.end.size();
    // Cell 70 is bit 6 of word 1. The repeated end offset below gives the cell an empty text and
    // keeps later offsets in step.
    b.null[i >> 6] |= quint64(1) << (i & 63);
    b.end.push_back(quint32(textLength(b)));
    ++m_openCells;
}

void RowStore::endRow()
{
    // Without columns no cell ever opens a block, so it is done here.
    if (m_columns == 0)
        openBlock();
    m_openCells = 0;
    ++m_rows;
}

void RowStore::appendRow(const RowStore& from, int row)
{
    if (from.m_columns != m_columns || m_openCells != 0 || m_columns == 0) {
        for (int c = 0; c < from.m_columns; ++c) {
            if (from.isNull(row, c))
                appendNull();
            else
                appendCell(from.text(row, c));
        }
        endRow();
        return;
    }
    const RowBlock& src = from.m_blocks[size_t(row / kBlockRows)];
    // For three columns, row 513 is row 1 of block 1: first is 3, and its text runs from end[2] to
    // end[5].
    const size_t first = size_t(row % kBlockRows) * size_t(m_columns);
    const size_t begin = first ? src.end[first - 1] : 0;
    const size_t chars = src.end[first + size_t(m_columns) - 1] - begin;
    RowBlock& b = openBlock();
    const size_t at = textLength(b);
    reserveText(b, at + chars);
    if (chars)
        std::memcpy(const_cast<char16_t*>(b.text) + at, src.text + begin, chars * sizeof(char16_t));
    for (size_t k = 0; k < size_t(m_columns); ++k) {
        const size_t i = b.end.size();
        const size_t j = first + k;
        b.null[i >> 6] |= ((src.null[j >> 6] >> (j & 63)) & 1u) << (i & 63);
        // Offsets are rebased from the source block to this one: a cell ending 5 characters into
        // the row ends at at + 5.
        b.end.push_back(quint32(at + (src.end[j] - begin)));
    }
    ++m_rows;
}

void RowStore::dropOpenRow()
{
    if (m_openCells == 0)
        return;
    // An emptied block stays: the next row fills it again.
    RowBlock& b = m_blocks.back();
    for (int k = 0; k < m_openCells; ++k) {
        const size_t i = b.end.size() - 1;
        // appendNull() only sets bits and appendCell() clears none, so a bit left here would make
        // the next cell in this place NULL. The text needs no clearing, as its length follows from
        // the last end offset.
        b.null[i >> 6] &= ~(quint64(1) << (i & 63));
        b.end.pop_back();
    }
    m_openCells = 0;
}

size_t RowStore::memoryBytes() const
{
    size_t n = m_blocks.capacity() * sizeof(RowBlock) + m_slabs.capacity() * sizeof(TextSlab);
    for (const RowBlock& b : m_blocks)
        n += b.end.capacity() * sizeof(quint32) + b.null.capacity() * sizeof(quint64);
    for (const TextSlab& s : m_slabs)
        n += s.capacity() * sizeof(char16_t);
    return n;
}

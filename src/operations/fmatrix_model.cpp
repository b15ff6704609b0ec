/*
 * Builds the matrix in memory and works out the measures for showing and exporting it. Items and
 * marks are collected first, in any order of entries, under ids that never change; only grid()
 * turns those ids into sorted positions, so it can be called at any stage of the read. Header
 * sizes and template blocks are then derived from the finished grid, whose first two rows and
 * columns are headers.
 */
#include "operations/fmatrix_model.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString typeText(const QString& dataType, const QString& octetLength, const QString& precision, const QString& scale,
                 const QString& maxLength, int version)
{
    // The length in characters is used instead, so an nvarchar of 20 characters reads
    // "nvarchar(20)", not 40.
    Q_UNUSED(octetLength);
    const QString upper = dataType.toUpper();
    QString size;
    if (upper == u"CHAR"_s || upper == u"NCHAR"_s || upper == u"BINARY"_s)
        size = maxLength;
    else if (upper == u"VARCHAR"_s || upper == u"NVARCHAR"_s || upper == u"VARBINARY"_s)
        size = version >= 9 && maxLength == u"-1"_s ? u"max"_s : maxLength;
    else if (upper == u"NUMERIC"_s || upper == u"DECIMAL"_s)
        size = precision + u',' + scale;
    else if (upper == u"FLOAT"_s || upper == u"REAL"_s)
        size = precision;
    // The catalog's own spelling is kept, as the upper-case copy serves the comparison alone.
    // Types without a size, such as int, come back bare.
    return size.isEmpty() ? dataType : dataType + u'(' + size + u')';
}

QString MatrixGrid::text(int col, int row) const
{
    for (const MatrixCell& c : cells)
        if (c.col == col && c.row == row)
            return c.text;
    return {};
}

int MatrixBuilder::addItem(const QString& first, const QString& second, int type)
{
    // Both vectors grow together, so an item's index also finds its marks.
    m_items.push_back({first, second, type});
    m_marks.emplace_back();
    return int(m_items.size()) - 1;
}

void MatrixBuilder::mark(int item, const QString& first, const QString& second, int type, const QString& mark)
{
    std::vector<Entry>& group = m_entries[first + u'\t' + second];
    int id = -1;
    if (!group.empty() && group.front().type == type) {
        id = group.front().id;
    } else {
        // Ids follow the order of discovery and stay valid when later entries sort before this
        // one.
        id = m_entryCount++;
        group.insert(group.begin(), Entry{first, second, type, id});
    }
    auto& marks = m_marks[size_t(item)];
    // One item holds one mark per entry: marking it again replaces the text, so the grid gets no
    // duplicate cell.
    const auto it = std::ranges::find(marks, id, &std::pair<int, QString>::first);
    if (it != marks.end())
        it->second = mark;
    else
        marks.emplace_back(id, mark);
}

MatrixGrid MatrixBuilder::grid(bool atLeast3) const
{
    MatrixGrid g;
    // Translates entry ids to places on the sorted axis. It must be filled completely before the
    // marks below look it up.
    std::vector<int> position(size_t(m_entryCount), 0);
    int next = 2;
    for (const auto& [key, group] : m_entries)
        for (const Entry& e : group) {
            position[size_t(e.id)] = next++;
            // Object pages: a column per entry (row 0 and 1); column page: a row per entry.
            if (m_itemsAreRows) {
                g.cells.push_back({position[size_t(e.id)], 0, e.first, 0});
                g.cells.push_back({position[size_t(e.id)], 1, e.second, e.type});
            } else {
                g.cells.push_back({0, position[size_t(e.id)], e.first, 0});
                g.cells.push_back({1, position[size_t(e.id)], e.second, 0});
            }
        }
    for (size_t i = 0; i < m_items.size(); ++i) {
        const int at = 2 + int(i);
        const Item& item = m_items[i];
        if (m_itemsAreRows) {
            // The type code goes with the object's name, which is the first text on the object
            // pages and the second on the column page.
            g.cells.push_back({0, at, item.first, item.type});
            g.cells.push_back({1, at, item.second, 0});
        } else {
            g.cells.push_back({at, 0, item.first, 0});
            g.cells.push_back({at, 1, item.second, item.type});
        }
        for (const auto& [id, text] : m_marks[i]) {
            const int p = position[size_t(id)];
            g.cells.push_back(m_itemsAreRows ? MatrixCell{p, at, text, 0} : MatrixCell{at, p, text, 0});
        }
    }
    // Two items and three entries give 4 rows by 5 columns on an object page, and 5 rows by 4
    // columns on the column page.
    const int items = 2 + int(m_items.size());
    g.rows = m_itemsAreRows ? items : next;
    g.cols = m_itemsAreRows ? next : items;
    if (atLeast3) {
        g.rows = std::max(g.rows, 3);
        g.cols = std::max(g.cols, 3);
    }
    return g;
}

MatrixHeaderSizes matrixHeaderSizes(const MatrixGrid& grid, const std::function<int(const QString&)>& width,
                                    MatrixHeaderSizes s)
{
    // Every header cell counts, an empty one with its margin alone.
    if (grid.cols > 1) {
        s.row0Height = std::max(s.row0Height, width(QString()) + 6);
        s.row1Height = std::max(s.row1Height, width(QString()) + 26);
    }
    if (grid.rows > 1) {
        s.col0Width = std::max(s.col0Width, width(QString()) + 26);
        s.col1Width = std::max(s.col1Width, width(QString()) + 6);
    }
    // Row 0 and row 1 grow by the width of their texts, not the height, because these are drawn
    // turned. On the object pages the wider margin of 26 falls to the headers that carry a type
    // code.
    for (const MatrixCell& c : grid.cells) {
        if (c.row == 0 && c.col >= 1)
            s.row0Height = std::max(s.row0Height, width(c.text) + 6);
        else if (c.row == 1 && c.col >= 1)
            s.row1Height = std::max(s.row1Height, width(c.text) + 26);
        if (c.col == 0 && c.row >= 1)
            s.col0Width = std::max(s.col0Width, width(c.text) + 26);
        else if (c.col == 1 && c.row >= 1)
            s.col1Width = std::max(s.col1Width, width(c.text) + 6);
    }
    return s;
}

MatrixBlocks matrixBlocks(int gridRows, int gridCols, int R, int C)
{
    R = std::max(R, 1);
    C = std::max(C, 1);
    MatrixBlocks b;
    // The data rows, gridRows - 2, divided by R and rounded up. With R = 60, 62 grid rows need one
    // block and 63 need two; a grid of headers alone still counts as one.
    b.rowBlocks = std::max((gridRows + R - 3) / R, 1);
    b.colBlocks = std::max((gridCols + C - 3) / C, 1);
    // With R = 60 and three row blocks, sheet rows 3 to 62 are copied to rows 63 and 123.
    for (int k = 1; k < b.rowBlocks; ++k)
        b.copies.push_back({3, 1, R + 2, C + 2, k * R + 3, 1});
    // These copies span the full height of all row blocks and the two header rows, so they only
    // work once the row copies are done.
    for (int k = 1; k < b.colBlocks; ++k)
        b.copies.push_back({1, 3, b.rowBlocks * R + 2, C + 2, 1, k * C + 3});
    return b;
}

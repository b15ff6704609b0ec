#pragma once
// The cross-reference matrix without widgets: the type text of a column, and the grid built
// from the selected objects and what was read about them. The selected objects stand along
// one axis in their list order; the related objects (object pages) or the columns (column
// page) along the other, kept sorted by their two header texts joined by a TAB, compared
// code unit by code unit.
#include <QString>

#include <functional>
#include <map>
#include <vector>

// "nvarchar(max)", "decimal(10,2)", "int": DATA_TYPE as the catalog spells it, with the size
// part its kind takes.
[[nodiscard]] QString typeText(const QString& dataType, const QString& octetLength, const QString& precision,
                               const QString& scale, const QString& maxLength, int version);

struct MatrixCell {
    int col = 0;
    int row = 0;
    QString text;
    int type = 0;   // the object type code shown with the text; 0 for none
};

// The whole grid: its size and every cell that holds something (two header rows and
// columns included).
struct MatrixGrid {
    int rows = 2;
    int cols = 2;
    std::vector<MatrixCell> cells;
    [[nodiscard]] QString text(int col, int row) const;
};

class MatrixBuilder {
public:
    // itemsAreRows: the object pages (a row per selected object); else the column page.
    explicit MatrixBuilder(bool itemsAreRows) : m_itemsAreRows(itemsAreRows) {}

    // A selected object: its two header texts in the order they stand (object pages: name
    // then database; column page: database then name) and its type code. Returns its index.
    int addItem(const QString& first, const QString& second, int type);
    // Marks the related entry (first + TAB + second, type) for the item. An entry of an
    // existing key and type is reused; one of a known key with another type is put in front
    // of that key's entries, so the one found later stands first.
    void mark(int item, const QString& first, const QString& second, int type, const QString& mark);

    [[nodiscard]] int itemCount() const { return int(m_items.size()); }
    [[nodiscard]] int entryCount() const { return m_entryCount; }
    // The grid as it stands; rows and columns at least 3 when atLeast3.
    [[nodiscard]] MatrixGrid grid(bool atLeast3) const;

private:
    struct Item {
        QString first;
        QString second;
        int type = 0;
    };
    struct Entry {
        QString first;
        QString second;
        int type = 0;
        int id = 0;
    };

    bool m_itemsAreRows;
    std::vector<Item> m_items;
    // Each key's entries, front first; the map keeps the keys in ordinal order.
    std::map<QString, std::vector<Entry>> m_entries;
    int m_entryCount = 0;
    // The mark of (item, entry id).
    std::vector<std::vector<std::pair<int, QString>>> m_marks;
};

// Header sizes that only grow: the heights of rows 0 and 1 and the widths of columns 0 and 1,
// from the texts of the grid measured by `width` (turned header texts stand on their width).
struct MatrixHeaderSizes {
    int row0Height = 0;
    int row1Height = 0;
    int col0Width = 0;
    int col1Width = 0;
};
[[nodiscard]] MatrixHeaderSizes matrixHeaderSizes(const MatrixGrid& grid, const std::function<int(const QString&)>& width,
                                                  MatrixHeaderSizes current);

// The template's block layout for a grid: B row blocks of R data rows and K column blocks of C
// data columns; the first block stands in the template, the others are copies of it.
struct MatrixBlockCopy {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int destTop = 0;
    int destLeft = 0;
};
struct MatrixBlocks {
    int rowBlocks = 1;
    int colBlocks = 1;
    // Row blocks first (rows 3..R+2, columns 1..C+2 below each other), then the column blocks
    // (rows 1..B*R+2, columns 3..C+2 beside each other). Sheet rows and columns from 1.
    std::vector<MatrixBlockCopy> copies;
};
// R and C below 1 count as 1.
[[nodiscard]] MatrixBlocks matrixBlocks(int gridRows, int gridCols, int R, int C);

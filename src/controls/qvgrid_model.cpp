/*
 * Keeps the text and attached object of each grid cell, fixed rows and columns included, and gives
 * views only the cells beyond the fixed ones. A view index plus the fixed counts is a grid
 * coordinate: with one fixed row, view row 0 is grid row 1. An edit in a view goes through setData
 * to the grid's SetEditText rather than straight into m_rows, while setText stores a text and
 * cellChanged turns it into the matching signal. Changes of shape are wrapped in Qt's begin and
 * end calls, so the stored rows must change only between the two.
 */
#include "controls/qvgrid_model.h"

#include "controls/qvgrid.h"

TqvStringGridModel::TqvStringGridModel(TqvStringGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int TqvStringGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : gridRows() - m_fixedRows;
}

int TqvStringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_colCount - m_fixedCols;
}

const QString& TqvStringGridModel::text(int col, int row) const
{
    // A reference is returned, so a cell outside the grid needs a string that outlives the call.
    static const QString empty;
    return contains(col, row) ? m_rows[size_t(row)].texts[col] : empty;
}

QVariant TqvStringGridModel::object(int col, int row) const
{
    if (!contains(col, row))
        return {};
    // The list stays empty until a row gets its first object, and value() then yields an invalid
    // QVariant instead of reading past the end.
    return m_rows[size_t(row)].objects.value(col);
}

QVariant TqvStringGridModel::data(const QModelIndex& ix, int role) const
{
    if (!ix.isValid())
        return {};
    const int col = ix.column() + m_fixedCols;
    const int row = ix.row() + m_fixedRows;
    switch (role) {
    case Qt::DisplayRole: {
        const TqvGridEditStyle style = m_grid->GetEditStyles(col);
        if (style == geCheckBox || style == geViewCheckBox)
            return {};   // drawn as a check box
        return text(col, row);
    }
    case Qt::EditRole:
        return text(col, row);
    default:
        return {};
    }
}

bool TqvStringGridModel::setData(const QModelIndex& ix, const QVariant& value, int role)
{
    if (!ix.isValid() || role != Qt::EditRole)
        return false;
    const int col = ix.column() + m_fixedCols;
    const int row = ix.row() + m_fixedRows;
    const QString s = value.toString();
    // An unchanged text counts as success without calling the grid, so closing an editor with
    // nothing altered causes no edit.
    if (s != text(col, row))
        m_grid->SetEditText(col, row, s);
    return true;
}

Qt::ItemFlags TqvStringGridModel::flags(const QModelIndex& ix) const
{
    if (!ix.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_grid->Options() & goEditing)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TqvStringGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal)
        return m_fixedRows > 0 ? QVariant(text(section + m_fixedCols, 0)) : QVariant();
    return m_fixedCols > 0 ? QVariant(text(0, section + m_fixedRows)) : QVariant();
}

void TqvStringGridModel::cellChanged(int col, int row)
{
    // With one fixed row and column, cell (3, 0) updates horizontal header section 2. A corner
    // cell, fixed both ways, matches no branch and emits nothing.
    if (row < m_fixedRows && col >= m_fixedCols)
        emit headerDataChanged(Qt::Horizontal, col - m_fixedCols, col - m_fixedCols);
    else if (col < m_fixedCols && row >= m_fixedRows)
        emit headerDataChanged(Qt::Vertical, row - m_fixedRows, row - m_fixedRows);
    else if (row >= m_fixedRows && col >= m_fixedCols) {
        const QModelIndex ix = cellIndex(col, row);
        emit dataChanged(ix, ix);
    }
}

void TqvStringGridModel::setText(int col, int row, const QString& text)
{
    if (!contains(col, row) || m_rows[size_t(row)].texts[col] == text)
        return;
    m_rows[size_t(row)].texts[col] = text;
    cellChanged(col, row);
}

void TqvStringGridModel::setObject(int col, int row, const QVariant& value)
{
    if (!contains(col, row))
        return;
    QVariantList& objects = m_rows[size_t(row)].objects;
    if (objects.isEmpty())
        objects.resize(m_colCount);
    objects[col] = value;
}

void TqvStringGridModel::clearCell(int col, int row)
{
    setText(col, row, QString());
    if (contains(col, row) && !m_rows[size_t(row)].objects.isEmpty())
        m_rows[size_t(row)].objects[col] = QVariant();
}

void TqvStringGridModel::setGridCols(int count)
{
    count = std::max(count, std::max(m_fixedCols, 1));
    if (count == m_colCount)
        return;
    const bool grow = count > m_colCount;
    // The range is in view columns and reads the same both ways: with one fixed column, going from
    // 4 to 6 inserts 3 to 4, and going from 6 to 4 removes 3 to 4.
    const int first = (grow ? m_colCount : count) - m_fixedCols;
    const int last = (grow ? count : m_colCount) - m_fixedCols - 1;
    if (grow)
        beginInsertColumns({}, first, last);
    else
        beginRemoveColumns({}, first, last);
    m_colCount = count;
    for (Row& r : m_rows) {
        r.texts.resize(count);
        if (!r.objects.isEmpty())
            r.objects.resize(count);
    }
    if (grow)
        endInsertColumns();
    else
        endRemoveColumns();
}

void TqvStringGridModel::setGridRows(int count)
{
    count = std::max(count, m_fixedRows);
    const int old = gridRows();
    if (count == old)
        return;
    if (count > old) {
        beginInsertRows({}, old - m_fixedRows, count - m_fixedRows - 1);
        Row blank;
        blank.texts.resize(m_colCount);
        m_rows.resize(size_t(count), blank);
        endInsertRows();
    } else {
        beginRemoveRows({}, count - m_fixedRows, old - m_fixedRows - 1);
        m_rows.resize(size_t(count));
        endRemoveRows();
    }
}

void TqvStringGridModel::setFixed(int cols, int rows)
{
    // New fixed counts shift the meaning of each existing index, which no insert or remove signal
    // could describe, hence a full reset.
    beginResetModel();
    m_fixedCols = std::clamp(cols, 0, 2);
    m_fixedRows = std::clamp(rows, 0, 2);
    if (m_colCount <= m_fixedCols) {
        m_colCount = m_fixedCols + 1;
        for (Row& r : m_rows)
            r.texts.resize(m_colCount);
    }
    if (gridRows() < m_fixedRows) {
        Row blank;
        blank.texts.resize(m_colCount);
        m_rows.resize(size_t(m_fixedRows), blank);
    }
    endResetModel();
}

void TqvStringGridModel::moveRow(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= gridRows() || to >= gridRows())
        return;
    // A move that touches a fixed row also changes header texts and which rows the view sees, so
    // it is announced as a reset.
    const bool plain = from >= m_fixedRows && to >= m_fixedRows;
    // Qt wants the row before which the moved one lands, counted before the removal. With one
    // fixed row, moving 2 to 5 passes source 1 and destination 5.
    if (plain)
        beginMoveRows({}, from - m_fixedRows, from - m_fixedRows, {}, (to > from ? to + 1 : to) - m_fixedRows);
    else
        beginResetModel();
    Row moved = std::move(m_rows[size_t(from)]);
    m_rows.erase(m_rows.begin() + from);
    // The vector is already one shorter here, so to is the final position without any adjustment.
    m_rows.insert(m_rows.begin() + to, std::move(moved));
    if (plain)
        endMoveRows();
    else
        endResetModel();
}

void TqvStringGridModel::moveCol(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= m_colCount || to >= m_colCount)
        return;
    const bool plain = from >= m_fixedCols && to >= m_fixedCols;
    if (plain)
        beginMoveColumns({}, from - m_fixedCols, from - m_fixedCols, {},
                         (to > from ? to + 1 : to) - m_fixedCols);
    else
        beginResetModel();
    for (Row& r : m_rows) {
        // QList::move takes the final position, unlike beginMoveColumns above.
        r.texts.move(from, to);
        if (!r.objects.isEmpty())
            r.objects.move(from, to);
    }
    if (plain)
        endMoveColumns();
    else
        endResetModel();
}

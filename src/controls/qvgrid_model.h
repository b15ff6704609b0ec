#pragma once
// The cells of a TqvStringGrid as an item model: model rows and columns are the grid's
// non-fixed ones; the fixed row and column are the header texts.
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

#include <vector>

class TqvStringGrid;

class TqvStringGridModel final : public QAbstractTableModel {
public:
    struct Row {
        QStringList texts;       // ColCount texts
        QVariantList objects;    // empty until an object is set, then ColCount entries
    };

    explicit TqvStringGridModel(TqvStringGrid* grid);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& ix, int role) const override;
    bool setData(const QModelIndex& ix, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& ix) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // Grid coordinates.
    [[nodiscard]] int gridCols() const { return m_colCount; }
    [[nodiscard]] int gridRows() const { return int(m_rows.size()); }
    [[nodiscard]] int fixedCols() const { return m_fixedCols; }
    [[nodiscard]] int fixedRows() const { return m_fixedRows; }
    [[nodiscard]] bool contains(int col, int row) const
    {
        return col >= 0 && row >= 0 && col < m_colCount && row < gridRows();
    }
    [[nodiscard]] const QString& text(int col, int row) const;   // empty outside
    [[nodiscard]] const QStringList& texts(int row) const { return m_rows[size_t(row)].texts; }
    [[nodiscard]] QVariant object(int col, int row) const;
    [[nodiscard]] QModelIndex cellIndex(int col, int row) const
    {
        return index(row - m_fixedRows, col - m_fixedCols);
    }

    void setText(int col, int row, const QString& text);
    void setObject(int col, int row, const QVariant& value);
    void clearCell(int col, int row);
    void setGridCols(int count);
    void setGridRows(int count);
    void setFixed(int cols, int rows);
    void moveRow(int from, int to);
    void moveCol(int from, int to);

private:
    void cellChanged(int col, int row);

    TqvStringGrid* m_grid;
    std::vector<Row> m_rows;
    int m_colCount = 0;
    int m_fixedCols = 0;
    int m_fixedRows = 0;
};

#pragma once
// The header of a string grid with two fixed rows (or columns): each section shows the
// fixed cells of its column (or row) as bands, one per fixed row, as high as that row.
#include <QHeaderView>

class TqvStringGrid;

class TqvGridBandHeader final : public QHeaderView {
    Q_OBJECT
public:
    TqvGridBandHeader(Qt::Orientation orientation, TqvStringGrid* grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TqvStringGrid* m_grid;
};

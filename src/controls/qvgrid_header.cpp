/*
 * Paints a grid header that stands for two fixed rows or columns as stacked bands, taking each
 * band's text, size and draw hook from the grid, and leaves fewer bands to Qt.
 */
#include "controls/qvgrid_header.h"

#include "controls/qvgrid.h"

#include <QPainter>
#include <QStyleOptionViewItem>

TqvGridBandHeader::TqvGridBandHeader(Qt::Orientation orientation, TqvStringGrid* grid)
    : QHeaderView(orientation, grid), m_grid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

void TqvGridBandHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const bool horizontal = orientation() == Qt::Horizontal;
    const int bands = horizontal ? m_grid->FixedRows() : m_grid->FixedCols();
    if (bands < 2) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QColor line = palette().color(QPalette::Mid);
    int offset = 0;
    for (int band = 0; band < bands; ++band) {
        // Sections count from the first unfixed cell, bands from the grid's edge: with two fixed
        // columns, section 0 of the horizontal header is column 2, in rows 0 and 1.
        const int col = horizontal ? logicalIndex + m_grid->FixedCols() : band;
        const int row = horizontal ? band : logicalIndex + m_grid->FixedRows();
        const int size = horizontal ? m_grid->RowHeights(band) : m_grid->ColWidths(band);
        const QRect cell = horizontal ? QRect(rect.left(), rect.top() + offset, rect.width(), size)
                                      : QRect(rect.left() + offset, rect.top(), size, rect.height());
        // Bands 20 and 30 high start at offsets 0 and 20.
        offset += size;
        painter->save();
        painter->fillRect(cell, palette().button());
        painter->setPen(line);
        // Only the right and bottom edges are drawn, so neighbouring cells share one line.
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        painter->setPen(palette().color(QPalette::ButtonText));
        // The elided width is 4 less to match the 2-pixel inset on both sides.
        painter->drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          fontMetrics().elidedText(m_grid->Cells(col, row), Qt::ElideRight, cell.width() - 4));
        painter->restore();
        if (const auto& hook = m_grid->drawCellHook()) {
            QStyleOptionViewItem option;
            option.initFrom(this);
            // The hook gets the band's own rectangle, not the whole section's.
            option.rect = cell;
            option.font = font();
            painter->save();
            hook(painter, col, row, option);
            painter->restore();
        }
    }
}

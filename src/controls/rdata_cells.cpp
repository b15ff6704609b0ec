/*
 * Paints what the frame adds to a grid's cell. The paint rectangle is first turned into a record,
 * then drawLook gathers that cell's state and the user's options, lets DataCellLook decide, and
 * carries out the answer on the painter. The grid's own drawing comes in as a callback.
 */
#include "controls/rdata.h"

#include "controls/qvdbgrid.h"
#include "controls/rdata_draw.h"
#include "core/qvsub_options.h"

#include <QPainter>

void TfraData::grdData1DrawColumnCell(TqvDBGridV* sender, QPainter* canvas, const QRect& rect, int dataCol,
                                      TColumn* column, TGridDrawState state)
{
    if (!column)
        return;
    // The grid paints a cell in the viewport's coordinates: its row is the record.
    const int record = sender->rowAt(rect.center().y());
    drawLook(sender, canvas, rect, record, dataCol, false,
             [&] { sender->DefaultDrawColumnCell(canvas, rect, dataCol, column, state); });
}

void TfraData::drawLook(TqvDBGridV* grid, QPainter* canvas, const QRect& rect, int record, int dataCol,
                        bool horizontal, const std::function<void()>& defaultDraw)
{
    TGridDataLink* link = grid->DataLink();
    const Field* f = link->FieldCount() > 0 ? link->Fields(dataCol) : nullptr;
    // Without a field, or with a negative record (no row at that point), there is nothing to draw
    // over.
    if (!f || record < 0)
        return;
    TDataCell cell;
    cell.horizontal = horizontal;
    cell.type = f->dataType();
    cell.text = link->cellText(record, dataCol, &cell.isNull);
    cell.recNo = record + 1;
    const Bookmark b = link->bookmarkOf(record);
    // A null bookmark counts as not selected and is not looked up.
    cell.selected = !b.isNull() && grid->SelectedRows().IndexOf(b) >= 0;
    cell.addStripe = Option.AddStripe;
    cell.showNull = Option.ShowNull;
    cell.dataShowMode = Option.DataShowMode;
    const TDataCellLook look = DataCellLook(cell);
    if (look.stripe) {
        canvas->setBrush(kStripeColor);
        canvas->setPen(QColor(Qt::black));
        // Brush and pen are set beforehand so that this drawing can use them.
        defaultDraw();
    }
    if (!look.draw)
        return;
    if (look.nullColor)
        canvas->setPen(QColor(Qt::blue));
    DrawCellText(canvas, rect, 2, 2, look.text, look.rightAligned ? Qt::AlignRight : Qt::AlignLeft);
}

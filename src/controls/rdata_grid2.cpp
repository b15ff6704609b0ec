// The record-per-column grid's side of the frame: the same steps as the record-per-row
// grid's, along the other axis.
#include "controls/rdata.h"

#include "controls/qvdbgrid_h.h"

#include <QHeaderView>

using namespace Qt::StringLiterals;

void TfraData::createGrid2()
{
    grdData2 = new TqvDBGridH(this);
    grdData2->setObjectName(u"grdData2"_s);
    grdData2->SetOptions(TqvDBGridV::kDefaultOptions | dgMultiSelect);
    grdData2->OnTitleClick = [this](TRow* row) { grdData2TitleClick(row); };
    // The axes are swapped against the other grid: dataRow stands for the field, and the record
    // has to be worked out from the cell's position before drawLook can choose the look.
    grdData2->OnDrawRowCell = [this](TqvDBGridH* sender, QPainter* canvas, const QRect& rect, int dataRow, TRow* row,
                                     TGridDrawState state) {
        // The grid paints a cell in the viewport's coordinates: its column is the record.
        const int record = sender->columnAt(rect.center().x());
        drawLook(sender, canvas, rect, record, dataRow, true,
                 [&] { sender->DefaultDrawRowCell(canvas, rect, dataRow, row, state); });
    };
    watchGrid(grdData2);
}

QWidget* TfraData::grid2Widget() const
{
    return grdData2;
}

void TfraData::bindGrid2()
{
    grdData2->setDataSet(&qryData);
}

void TfraData::unbindGrid2()
{
    grdData2->setDataSet(nullptr);
}

// Row i of the grid is taken to show field i. The loop stops at the shorter of the two counts, so
// a grid with fewer rows than the result has fields is not indexed past its end.
void TfraData::grid2ButtonStyles()
{
    TDBGridRows& rows = grdData2->Rows();
    for (int i = 0; i < qryData.fieldCount() && i < rows.Count(); ++i)
        rows[i]->SetButtonStyle(EditButtonStyle(qryData.field(i).dataType()));
}

void TfraData::grid2ReadOnly(bool readOnly)
{
    SetGridReadOnly(grdData2, readOnly);
}

int TfraData::grid2DefaultColWidth() const
{
    return grdData2->DefaultColWidth();
}

void TfraData::setGrid2DefaultColWidth(int pixels)
{
    grdData2->SetDefaultColWidth(pixels);
}

// The indicator runs along the top of this grid and the titles down its left side.
QMenu* TfraData::grid2PopupAt(QPoint pos) const
{
    // pos is compared with the headers' geometry, so it must be in the grid's own coordinates. The
    // indicator is tested first and by height alone, so the corner where both headers meet opens
    // the record menu. A point in neither header gives nullptr.
    const QHeaderView* indicator = grdData2->horizontalHeader();
    const QHeaderView* titles = grdData2->verticalHeader();
    if (indicator->isVisible() && pos.y() <= indicator->geometry().bottom())
        return popRecord;
    if (titles->isVisible() && pos.x() <= titles->geometry().right())
        return popColumn;
    return nullptr;
}

void TfraData::grid2RememberRow(QPoint pos)
{
    TDBGridRows& rows = grdData2->Rows();
    const QHeaderView* titles = grdData2->verticalHeader();
    // logicalIndexAt expects a position within the header, so the header's own offset is taken
    // off: with the header starting at y = 24, a click at y = 60 is looked up at 36. Below the
    // last row it returns -1, and SelectedRow falls back to the first row, or to null when there
    // are none.
    const int dataRow = titles->logicalIndexAt(pos.y() - titles->geometry().y());
    if (dataRow >= 0 && dataRow < rows.Count())
        SelectedRow = rows[dataRow];
    else
        SelectedRow = rows.Count() > 0 ? rows[0] : nullptr;
}

void TfraData::grid2ClearSelection()
{
    grdData2->SelectedCols().Clear();
}

void TfraData::grdData2TitleClick(TRow* row)
{
    // Set even when row is null; only the sort needs a row, which it gets as a position in Rows().
    FTitleClicked = true;
    if (row)
        sortBy(grdData2->Rows().indexOf(row));
}

// The record-per-column grid: what it does other than the record-per-row grid with its axes
// exchanged. Layout, drawing, editing, the mouse and the clipboard are the shared grid's.
#include "controls/qvdbgrid_h.h"

#include <QHeaderView>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

bool AllRowsSelected = false;

TqvDBGridH::TqvDBGridH(QWidget* parent) : TqvDBGridV(parent, true, &AllRowsSelected) {}

int TqvDBGridH::ColCount() const
{
    return std::max(DataLink()->rowCount(), 1) + TitleOffset();
}

int TqvDBGridH::Col() const
{
    return std::max(DataLink()->ActiveRecord(), 0) + TitleOffset();
}

void TqvDBGridH::SetDefaultColWidth(int pixels)
{
    pixels = std::max(pixels, 1);
    if (pixels == m_defaultColWidth && recordHeader()->defaultSectionSize() == pixels)
        return;
    m_defaultColWidth = pixels;
    {
        // One signal per record column would cost a million calls on a large result: the
        // view is told once below.
        const QSignalBlocker block(recordHeader());
        recordHeader()->setDefaultSectionSize(pixels);
    }
    recordHeader()->viewport()->update();
    updateGeometries();
    viewport()->update();
}

void TqvDBGridH::RecordSized(int record, int size)
{
    Q_UNUSED(record);
    if (size > 0)
        SetDefaultColWidth(size);
}

int TqvDBGridH::GetColWidth(int index) const
{
    if (index < TitleOffset())
        return titleHeader()->width();
    return m_defaultColWidth;
}

// ---- keys -------------------------------------------------------------------------------

bool TqvDBGridH::KeyDownCtrl(int key)
{
    DataSet* ds = dataSet();
    // Ctrl+Left and Ctrl+Right move records here and keep the selection.
    ClearSelectionForCtrlKey(key);
    switch (key) {
    case Qt::Key_Left: moveToRecord(firstShownRecord()); return true;
    case Qt::Key_Right: moveToRecord(lastShownRecord()); return true;
    case Qt::Key_Home: ds->first(); return true;
    case Qt::Key_End: ds->last(); return true;
    case Qt::Key_Up: GoToRow(IndicatorOffset(), +1); return true;
    case Qt::Key_Down: GoToRow(RowCount() - 1, -1); return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    case Qt::Key_Delete: return TqvDBGridV::KeyDownCtrl(key);
    default: return false;
    }
}

bool TqvDBGridH::KeyDownPlain(int key, Qt::KeyboardModifiers shift)
{
    // With row select the base grid's whole rows are fields across every record, so the
    // keys that would move fields step records instead.
    const bool rowSelect = Options() & dgRowSelect;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        if (rowSelect)
            StepToNextRecord(false);
        else
            GoToRow(Row() + 1, +1);
        return true;
    case Qt::Key_Up:
        if (rowSelect)
            StepToPriorRecord(false);
        else
            GoToRow(Row() - 1, -1);
        return true;
    case Qt::Key_Right: StepToNextRecord(true); return true;
    case Qt::Key_Left: StepToPriorRecord(true); return true;
    default:
        // Tab, Esc, PgUp, PgDn, Home, End, Insert and F2 act as in the record-per-row grid.
        return TqvDBGridV::KeyDownPlain(key, shift);
    }
}

void TqvDBGridH::markCurrentAfterItemMove(Qt::KeyboardModifiers held)
{
    Q_UNUSED(held);
    SelectedCols().SetCurrentRowSelected(true);
}

void TqvDBGridH::wheelEvent(QWheelEvent* event)
{
    // The wheel moves between field rows; records stay.
    m_wheelDelta += event->angleDelta().y();
    try {
        while (std::abs(m_wheelDelta) >= 120) {
            const int step = m_wheelDelta < 0 ? +1 : -1;
            m_wheelDelta += step * 120;
            if (DataLink()->Active())
                GoToRow(Row() + step, step);
        }
    } catch (const std::exception& e) {
        m_wheelDelta = 0;
        showError(e);
    }
    event->accept();
}

// ---- events -----------------------------------------------------------------------------

void TqvDBGridH::ItemEntered()
{
    if (OnRowEnter)
        OnRowEnter(this);
}

void TqvDBGridH::ItemExited()
{
    if (OnRowExit)
        OnRowExit(this);
}

void TqvDBGridH::CellClicked(TDBGridItem* item)
{
    if (OnCellClick)
        OnCellClick(static_cast<TRow*>(item));
}

void TqvDBGridH::TitleClicked(TDBGridItem* item)
{
    if (OnTitleClick)
        OnTitleClick(static_cast<TRow*>(item));
}

void TqvDBGridH::PaintItemCell(QPainter* canvas, const QRect& rect, int dataCol, TDBGridItem* item,
                               TGridDrawState state)
{
    if (OnDrawRowCell)
        OnDrawRowCell(this, canvas, rect, dataCol, static_cast<TRow*>(item), state);
}

void TqvDBGridH::DefaultDrawRowCell(QPainter* canvas, const QRect& rect, int dataRow, TRow* row,
                                    TGridDrawState state)
{
    Q_UNUSED(state);
    drawItemText(canvas, rect, dataRow, row);
}

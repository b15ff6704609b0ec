// The record-per-row grid: construction, options, layout, the link's notifications and
// drawing. Editing is in qvdbgrid_edit.cpp, keys and mouse in qvdbgrid_keys.cpp, the
// clipboard in qvdbgrid_clip.cpp.
#include "controls/qvdbgrid.h"

#include "controls/qvdbgrid_edit.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbunit.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

// Shows a dataset's records through a link that is also the view's model, and draws titles,
// indicator and cells itself. Changes arrive from the link as notifications: some only repaint or
// move the view to the dataset's active record, others ask for a new layout. A layout is guarded
// by two counters; the outermost UnlockLayout rebuilds the field map, offsets, heights, widths and
// current cell in that order, while the lock still turns away nested requests. Painting reads the
// link by record and data column and applies this grid's own selection, made of bookmarks and a
// column range. The two headers pass sizing, moving and clicks back to the grid.
bool AllColumnsSelected = false;

// The title row and the indicator column: the grid paints their sections, and a title
// press first stores the pending edit and ends in OnTitleClick unless it sized or moved.
class TDBGridHeader final : public QHeaderView {
public:
    // Resizes and moves are passed on whoever caused them. The grid tells its own changes from the
    // user's by its lock counters and signal blockers, not here.
    TDBGridHeader(Qt::Orientation o, TqvDBGridV* grid, bool titles)
        : QHeaderView(o, grid), m_grid(grid), m_titles(titles)
    {
        // The base class's click and highlight handling is off because press and release are
        // turned into grid calls below.
        setSectionsClickable(false);
        setHighlightSections(false);
        connect(this, &QHeaderView::sectionResized, this, [this](int index, int, int size) {
            m_sized = true;
            if (m_titles)
                m_grid->SetItemWidthFromHeader(index);
            else
                m_grid->RecordSized(index, size);
        });
        connect(this, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
            m_sized = true;
            if (m_titles)
                m_grid->headerSectionMoved(from, to);
        });
    }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        if (m_titles)
            s.setHeight(m_grid->titleHeight());
        else
            s.setWidth(kIndicatorWidth);
        return s;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (m_titles)
            m_grid->paintTitle(painter, rect, logicalIndex);
        else
            m_grid->paintIndicator(painter, rect, logicalIndex);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        // Reset before the base handler sees the press, so that a size or move made during this
        // drag is what mouseReleaseEvent finds.
        m_sized = false;
        // An indicator press stops here and does not reach QHeaderView, so the base class starts
        // no drag of its own on it.
        if (!m_titles) {
            m_grid->indicatorPressed(e, logicalIndexAt(e->position().toPoint()));
            return;
        }
        m_grid->titlePressed(logicalIndexAt(e->position().toPoint()));
        QHeaderView::mousePressEvent(e);
    }

    // Qt sends a double-click in place of the second press. The indicator takes it as one more
    // press, otherwise the second of two quick clicks on records would be lost.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (!m_titles)
            m_grid->indicatorPressed(e, logicalIndexAt(e->position().toPoint()));
        else
            QHeaderView::mouseDoubleClickEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The base handler goes first: a dragged column is moved inside it, which sets m_sized
        // through sectionMoved. Asked the other way round, a drop would also count as a title
        // click.
        QHeaderView::mouseReleaseEvent(e);
        if (m_titles && !m_sized && e->button() == Qt::LeftButton)
            m_grid->titleClicked(logicalIndexAt(e->position().toPoint()));
    }

    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // The title column of the record-per-column grid offers its field row's menu.
        if (m_titles && m_grid->m_transposed && m_grid->popupItemMenu(logicalIndexAt(e->pos()), e->globalPos()))
            e->accept();
        else
            QHeaderView::contextMenuEvent(e);
    }

private:
    TqvDBGridV* m_grid;
    bool m_titles;
    // True once a section was sized or moved since the last press.
    bool m_sized = false;
};

TqvDBGridV::TqvDBGridV(QWidget* parent) : TqvDBGridV(parent, false, &AllColumnsSelected) {}

// The collection is chosen by the parameter and not by m_transposed, which is declared after
// m_items and so has no value yet at that point. In the same way m_bookmarks relies on m_link
// being declared before it.
TqvDBGridV::TqvDBGridV(QWidget* parent, bool transposed, bool* allSelected)
    : QTableView(parent),
      m_link(new TGridDataLink(this, this)),
      m_items(transposed ? std::unique_ptr<TDBGridItems>(std::make_unique<TDBGridRows>(this))
                         : std::make_unique<TDBGridColumns>(this)),
      m_allSelected(allSelected),
      m_bookmarks(m_link, this),
      m_delegate(new TDBGridDelegate(this)),
      m_transposed(transposed)
{
    setModel(m_transposed ? m_link->transposed() : m_link);
    setItemDelegate(m_delegate);
    // Qt's selection stays empty: what is highlighted comes from the bookmarks, the current cell
    // and the column range in IsCellSelected.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    // paintCell draws the lines, each kind under its own option, so the view must not add a second
    // set.
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setAutoScroll(false);
    createHeaders();
    connect(m_link, &TGridDataLink::currentRecordChanged, this, [this] { SyncCurrentRow(); });
    // A reset gives the headers default section sizes: the columns' own widths come back.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] {
        if (!m_transposed)
            for (int i = 0; i < m_items->Count(); ++i)
                SetItemWidth(i, Columns()[i]->Width());
        else
            ComputeRowHeights();
        // A model reset also drops the view's current index, so it is set again from the dataset's
        // active record.
        SyncCurrentRow();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Only a move to another control of the same window leaves the grid: a message box
        // or a pop-up taking the focus for a moment does not.
        if (old && now && ownsWidget(old) && !ownsWidget(now) && now->window() == window())
            focusLeft(now);
    });
    RefreshLayout();
}

TqvDBGridV::~TqvDBGridV()
{
    // The link must not call back into a half-destroyed grid.
    m_link->setDataSet(nullptr);
}

void TqvDBGridV::createHeaders()
{
    // The title header runs along the data items and the indicator along the records, so both swap
    // orientation when the grid is transposed.
    m_titles = new TDBGridHeader(m_transposed ? Qt::Vertical : Qt::Horizontal, this, true);
    m_indicator = new TDBGridHeader(m_transposed ? Qt::Horizontal : Qt::Vertical, this, false);
    if (m_transposed) {
        setVerticalHeader(m_titles);
        setHorizontalHeader(m_indicator);
    } else {
        setHorizontalHeader(m_titles);
        setVerticalHeader(m_indicator);
    }
    // A million records scroll freely only while no record is asked for its size.
    m_indicator->setSectionResizeMode(QHeaderView::Fixed);
    // Without these minimums the style's own smallest section size would override a smaller height
    // or width set by the grid.
    m_indicator->setMinimumSectionSize(1);
    m_titles->setMinimumSectionSize(0);
    m_titles->setStretchLastSection(false);
    applyResizeModes();
}

// Depends on the options and on the state of the item collection. Either can change, so SetOptions
// and every RebuildLayout call it again.
void TqvDBGridV::applyResizeModes()
{
    const bool resize = m_options & dgColumnResize;
    if (m_transposed) {
        // Field rows have the one row height; record columns share one width that any of
        // them sets. Rows are never dragged into another order.
        m_titles->setSectionResizeMode(QHeaderView::Fixed);
        m_titles->setSectionsMovable(false);
        m_indicator->setSectionResizeMode(resize ? QHeaderView::Interactive : QHeaderView::Fixed);
        return;
    }
    m_titles->setSectionResizeMode(resize ? QHeaderView::Interactive : QHeaderView::Fixed);
    // Dragging titles into another order needs both dgColumnResize and a customized collection.
    m_titles->setSectionsMovable(resize && m_items->State() == TDBGridColumnsState::csCustomized);
}

// Record 5 and data column 2 give model row 5, column 2, or row 2, column 5 when transposed.
// recordOf and dataColOf are the inverse.
QModelIndex TqvDBGridV::cellIndex(int record, int dataCol) const
{
    return m_transposed ? model()->index(dataCol, record) : model()->index(record, dataCol);
}

int TqvDBGridV::recordOf(const QModelIndex& index) const
{
    return m_transposed ? index.column() : index.row();
}

int TqvDBGridV::dataColOf(const QModelIndex& index) const
{
    return m_transposed ? index.row() : index.column();
}

int TqvDBGridV::recordAt(const QPoint& p) const
{
    return m_transposed ? columnAt(p.x()) : rowAt(p.y());
}

int TqvDBGridV::dataColAt(const QPoint& p) const
{
    return m_transposed ? rowAt(p.y()) : columnAt(p.x());
}

QPoint TqvDBGridV::rawCell(int rawItem, int record) const
{
    // A negative record stays -1 instead of being shifted onto the title row. With titles on, raw
    // item 2 of record 3 gives (2, 4), or (4, 2) when transposed.
    const int rawRecord = record < 0 ? -1 : record + m_titleOffset;
    return m_transposed ? QPoint(rawRecord, rawItem) : QPoint(rawItem, rawRecord);
}

TDBGridItem* TqvDBGridV::itemAt(int dataCol) const
{
    return dataCol >= 0 && dataCol < m_items->Count() ? m_items->item(dataCol) : nullptr;
}

QHeaderView* TqvDBGridV::titleHeader() const
{
    return m_titles;
}

QHeaderView* TqvDBGridV::recordHeader() const
{
    return m_indicator;
}

// ---- binding and options ----------------------------------------------------------------

void TqvDBGridV::setDataSet(DataSet* ds)
{
    // Setting the same dataset again must not lose the selected records.
    if (ds == m_link->dataSet())
        return;
    // Bookmarks belong to the old dataset, so they go while the link is still bound to it.
    m_bookmarks.Clear();
    m_link->setDataSet(ds);
}

DataSet* TqvDBGridV::dataSet() const
{
    return m_link->dataSet();
}

void TqvDBGridV::SetOptions(TDBGridOptions value)
{
    // Row selection excludes editing: 0x0103 becomes 0x0100. This comes before the comparison, so
    // asking a row-select grid for editing as well counts as no change.
    if (value & dgRowSelect)
        value &= ~TDBGridOptions(dgEditing | dgAlwaysShowEditor);
    if (value == m_options)
        return;
    const TDBGridOptions layoutOptions = TDBGridOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator
                                                        | dgColLines | dgRowLines | dgRowSelect
                                                        | dgAlwaysShowSelection);
    // XOR leaves the bits that differ. Switching only dgTabs gives 0x0080, which is not among the
    // layout options, so nothing is rebuilt.
    const bool relayout = ((m_options ^ value) & layoutOptions) != 0;
    const bool multiSelectOff = (m_options & dgMultiSelect) && !(value & dgMultiSelect);
    // Both flags above need the old options and everything below reads the new ones, so the
    // assignment has to stand between them.
    m_options = value;
    applyResizeModes();
    if (multiSelectOff)
        m_bookmarks.Clear();
    if (relayout)
        RefreshLayout();
    updateEditorVisibility();
}

QFont TqvDBGridV::TitleFont() const
{
    // Until a title font is set, titles follow the grid's font, including later changes of it.
    return m_titleFontSet ? m_titleFont : font();
}

void TqvDBGridV::SetTitleFont(const QFont& font)
{
    m_titleFont = font;
    m_titleFontSet = true;
    if (m_options & dgTitles)
        RefreshLayout();
}

void TqvDBGridV::SetDataFont(const QFont& font)
{
    setFont(font);
}

void TqvDBGridV::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Columns without a font of their own read the grid's: only the heights change.
        RefreshLayout();
    } else if (event->type() == QEvent::EnabledChange) {
        // paintCell picks the text colour by isEnabled(), so the cells must be drawn again.
        viewport()->update();
    }
}

QColor TqvDBGridV::Color() const
{
    return palette().color(QPalette::Base);
}

QColor TqvDBGridV::FixedColor() const
{
    return palette().color(QPalette::Button);
}

// ---- selection state --------------------------------------------------------------------

void TqvDBGridV::SetSelectedIndex(int dataCol)
{
    GoToColumn(DataColumnToRaw(dataCol), 0);
}

Field* TqvDBGridV::SelectedField() const
{
    // The index can be out of range while the collection is being changed, before RebuildLayout
    // clamps it.
    if (m_dataCol < 0 || m_dataCol >= m_items->Count())
        return nullptr;
    return m_items->item(m_dataCol)->field();
}

void TqvDBGridV::SetSelectedField(Field* field)
{
    if (!field)
        return;
    for (int i = 0; i < m_items->Count(); ++i)
        if (m_items->item(i)->field() == field)
            GoToColumn(DataColumnToRaw(i), 0);
}

// The start may lie to the right of the end; IsCellSelected puts the pair in order.
void TqvDBGridV::SetColStart(int dataCol)
{
    m_colStart = dataCol;
    viewport()->update();
}

void TqvDBGridV::SetColEnd(int dataCol)
{
    m_colEnd = dataCol;
    viewport()->update();
}

// Each axis is worked out on its own and the two are put together at the end, swapped when
// transposed. With the indicator shown, raw column 0 becomes data column -1, which means the
// indicator's own band.
QRect TqvDBGridV::GetCellRect(int rawCol, int rawRow) const
{
    const int dataCol = (m_transposed ? rawRow : rawCol) - m_indicatorOffset;
    const int record = (m_transposed ? rawCol : rawRow) - m_titleOffset;
    // Start and size along one axis: a section of one header, or below zero the fixed band
    // that the other header makes before it.
    const auto along = [](const QHeaderView* sections, const QHeaderView* band, int index) {
        const bool horizontal = sections->orientation() == Qt::Horizontal;
        if (index < 0) {
            const QRect g = band->geometry();
            return horizontal ? std::pair(g.left(), g.width()) : std::pair(g.top(), g.height());
        }
        const QRect g = sections->geometry();
        // sectionViewportPosition already takes scrolling into account but counts from the
        // header's edge. Adding the header's position turns it into grid coordinates.
        return std::pair((horizontal ? g.left() : g.top()) + sections->sectionViewportPosition(index),
                         sections->sectionSize(index));
    };
    const auto [itemAt, itemSize] = along(m_titles, m_indicator, dataCol);
    const auto [recordAt, recordSize] = along(m_indicator, m_titles, record);
    return m_transposed ? QRect(recordAt, itemAt, recordSize, itemSize) : QRect(itemAt, recordAt, itemSize, recordSize);
}

// ---- layout -----------------------------------------------------------------------------

void TqvDBGridV::LockLayout()
{
    LockUpdates();
    if (m_layoutLock == 0)
        m_items->BeginUpdate();
    ++m_layoutLock;
}

// Takes the lock only when neither counter is raised. This is how a refresh asked for during a
// rebuild, or a resize signal caused by the grid itself, is ignored. After true the caller owes an
// UnlockLayout.
bool TqvDBGridV::TryLayoutLock()
{
    if (m_updateLock != 0 || m_layoutLock != 0)
        return false;
    LockLayout();
    return true;
}

void TqvDBGridV::UnlockLayout()
{
    if (m_layoutLock == 0)
        return;
    // A guard, so that an exception from the rebuild does not leave the grid locked for good.
    const auto release = qScopeGuard([this] {
        --m_layoutLock;
        UnlockUpdates();
    });
    // Locked twice, the counters stand at 2 and 2. The first unlock only lowers them to 1 and 1;
    // the second rebuilds, ends the collection's update and then reaches 0 and 0. The rebuild thus
    // runs with the lock still held.
    if (m_layoutLock == 1) {
        const auto end = qScopeGuard([this] {
            // The collection must not relayout from inside its own EndUpdate.
            ++m_updateLock;
            m_items->EndUpdate();
            --m_updateLock;
        });
        RebuildLayout();
    }
}

void TqvDBGridV::UnlockUpdates()
{
    if (m_updateLock > 0)
        --m_updateLock;
}

// Locking and unlocking at once amounts to one rebuild. Inside someone else's layout lock it does
// nothing, as the outermost unlock rebuilds anyway; a request made during the rebuild itself is
// dropped.
void TqvDBGridV::RefreshLayout()
{
    if (TryLayoutLock())
        UnlockLayout();
}

void TqvDBGridV::RebuildLayout()
{
    m_indicatorOffset = (m_options & dgIndicator) ? 1 : 0;
    // The map comes first because the count, the heights and the tab stops below are all taken
    // from the items it leaves.
    m_items->BuildFieldMap(*m_link);
    if (m_items->Count() == 0) {
        // An empty grid still shows one empty column under its title.
        m_items->AddDefault();
        m_link->SetSparseMap(true);
        m_link->AddMapping(QString());
    }
    m_titleOffset = (m_options & dgTitles) ? 1 : 0;
    m_titles->setVisible(m_options & dgTitles);
    m_indicator->setVisible(m_options & dgIndicator);
    applyResizeModes();
    // The default item added above keeps the upper bound at 0 or more; std::clamp is undefined
    // when the upper bound is below the lower. With 5 columns left, a current column of 7 becomes
    // 4.
    m_dataCol = std::clamp(m_dataCol, 0, m_items->Count() - 1);
    ComputeRowHeights();
    ApplyColumnAttributes();
    // Needs the clamped column, since the current index is made from it.
    SyncCurrentRow();
    // The header sizes may have changed, so the view's margins and scroll bars are worked out
    // again, and the editor is placed with them.
    updateGeometries();
    viewport()->update();
    updateEditorVisibility();
}

void TqvDBGridV::ComputeRowHeights()
{
    // A font 16 pixels high gives rows of 19, or 20 with row lines, whose line takes the last
    // pixel.
    m_rowHeight = QFontMetrics(font()).height() + 3 + ((m_options & dgRowLines) ? 1 : 0);
    int title = 0;
    // The tallest title font decides for all titles, since they share one band.
    for (int i = 0; i < m_items->Count(); ++i)
        title = std::max(title, QFontMetrics(m_items->item(i)->Title()->Font()).height() + 4);
    if (title == 0)
        title = QFontMetrics(TitleFont()).height() + 4;
    m_titleHeight = title;
    if (!m_transposed) {
        // One default height serves all records, so no record needs a height of its own.
        m_indicator->setDefaultSectionSize(m_rowHeight);
        m_titles->setFixedHeight(m_titleHeight);
        m_indicator->setFixedWidth(kIndicatorWidth);
        return;
    }
    // The title height goes to the first grid row: the indicator row, or without it the
    // first field row.
    const QSignalBlocker block(m_indicator);
    // Changing the default size can emit sectionResized for the record columns, which would reach
    // RecordSized as if the user had dragged one. The blocker above prevents that.
    m_indicator->setDefaultSectionSize(std::max(1, DefaultColWidth()));
    m_titles->setDefaultSectionSize(m_rowHeight);
    const bool titles = m_options & dgTitles;
    m_indicator->setFixedHeight(titles ? m_titleHeight : m_rowHeight);
    // The resize comes after the default size was set, which would otherwise put this row back to
    // the common height.
    if (titles && !(m_options & dgIndicator) && m_titles->count() > 0)
        m_titles->resizeSection(0, m_titleHeight);
    ComputeTitleColumnWidth();
}

// The title column is 64 pixels, widened to the widest caption and 4 pixels; a width
// dragged onto it does not stay.
void TqvDBGridV::ComputeTitleColumnWidth()
{
    int width = 64;
    for (int i = 0; i < m_items->Count(); ++i) {
        const TDBGridItemTitle* t = m_items->item(i)->Title();
        // A widest caption of 90 pixels gives 94; one of 50 leaves the width at 64.
        width = std::max(width, QFontMetrics(t->Font()).horizontalAdvance(t->Caption()) + 4);
    }
    m_titles->setFixedWidth(width);
}

// Brings to the header and the tab order what the columns and their fields say. It runs with each
// rebuild, as field, read-only state and active state may have changed.
void TqvDBGridV::ApplyColumnAttributes()
{
    const bool active = m_link->Active();
    m_tabStops.assign(size_t(m_items->Count()), 0);
    // The application's own date and time formats are wider than the 18 characters a
    // date-time field starts with.
    const int dateTimeWidth = int((dateFormat() + u' ' + timeFormat()).size());
    if (m_transposed) {
        // Every field row is a tab stop, and rows have no widths of their own.
        m_tabStops.assign(size_t(m_items->Count()), 1);
        return;
    }
    for (int i = 0; i < m_items->Count(); ++i) {
        TColumn* col = Columns()[i];
        Field* f = col->field();
        // Tab stops only at cells that could be written: a shown, writable column on a writable
        // field of an active dataset. Without an active dataset no column is a stop.
        m_tabStops[size_t(i)] = col->Showing() && !col->ReadOnly() && active && f && !IsFieldReadOnly(f);
        // Only a display width still at 18 is replaced, so a field that was given another width
        // keeps it.
        if (f && (f->dataType() == FieldType::DateTime || f->dataType() == FieldType::TimeStamp)
            && f->displayWidth() == 18)
            f->setDisplayWidth(dateTimeWidth);
        SetItemWidth(i, col->Width());
    }
}

// A negative width hides the column. Its section stays in the header, so section numbers go on
// matching data columns.
void TqvDBGridV::SetItemWidth(int index, int width)
{
    if (index < 0 || index >= m_titles->count())
        return;
    if (m_transposed)
        return;
    // resizeSection emits sectionResized at once, and that ends in SetItemWidthFromHeader. With
    // the counter raised its TryLayoutLock fails, and the column's stored width is not
    // overwritten.
    ++m_updateLock;   // a width the grid sets is no user's resize
    const auto unlock = qScopeGuard([this] { --m_updateLock; });
    if (width < 0) {
        m_titles->hideSection(index);
        return;
    }
    m_titles->showSection(index);
    m_titles->resizeSection(index, width);
}

// The way back from a drag on the title row to the column. Releasing the lock rebuilds the layout,
// which applies the stored width to the header again.
void TqvDBGridV::SetItemWidthFromHeader(int index)
{
    if (m_transposed)
        return;
    // A width is kept only for an active dataset or customized columns. The lock is tried last, so
    // an early return for the other reason leaves nothing locked.
    if (!(m_link->Active() || m_items->State() == TDBGridColumnsState::csCustomized) || !TryLayoutLock())
        return;
    const auto unlock = qScopeGuard([this] { UnlockLayout(); });
    // A hidden section reports size 0, which must not be stored as the column's width.
    if (index >= 0 && index < m_items->Count() && !m_titles->isSectionHidden(index))
        Columns()[index]->SetWidth(m_titles->sectionSize(index));
    placeEditor();
}

void TqvDBGridV::RecordSized(int record, int size)
{
    Q_UNUSED(record);
    Q_UNUSED(size);
}

void TqvDBGridV::headerSectionMoved(int fromVisual, int toVisual)
{
    // The header only shows what the collection holds: undo its own move, then move the
    // column.
    const QSignalBlocker block(m_titles);
    // Dragging the second of A B C D to the end shows A C D B; moving visual 3 back to 1 restores
    // A B C D. The visual order therefore equals the collection's order, and ColumnMoved can use
    // the same numbers as indexes. With signals blocked this move does not come back here.
    m_titles->moveSection(toVisual, fromVisual);
    ColumnMoved(fromVisual, toVisual);
}

void TqvDBGridV::ColumnMoved(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || fromIndex >= m_items->Count())
        return;
    m_items->item(fromIndex)->SetIndex(toIndex);
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
}

// The editor is a widget laid over its cell, not part of the painting, so new geometry, scrolling
// and resizing each have to place it again.
void TqvDBGridV::updateGeometries()
{
    QTableView::updateGeometries();
    placeEditor();
}

void TqvDBGridV::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    placeEditor();
}

void TqvDBGridV::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeEditor();
}

// ---- what the link tells ----------------------------------------------------------------

void TqvDBGridV::LinkStateChanged(bool active)
{
    if (!active)
        HideEditor();
    // The selection learns of the new state before the refresh, as painting and the indicator ask
    // it about records.
    m_bookmarks.SetLinkState(active);
    RefreshLayout();
    // Not covered by the refresh in all cases: under a lock RefreshLayout does nothing, and the
    // editor must still follow the new state.
    updateEditorVisibility();
}

void TqvDBGridV::SyncWithDataSet()
{
    SyncCurrentRow();
    viewport()->update();
    m_indicator->viewport()->update();
    updateEditorVisibility();
}

// Control goes from the dataset to the view here: the active record and the grid's column decide
// the current index, whatever the view had. Without an active record the index becomes invalid.
void TqvDBGridV::SyncCurrentRow()
{
    const int record = m_link->ActiveRecord();
    const QModelIndex want = record >= 0 ? cellIndex(record, m_dataCol) : QModelIndex();
    if (const QModelIndex before = currentIndex(); want != before) {
        // On another cell a refused write may be announced again.
        m_refusedCell = QPoint(-1, -1);
        if (!(m_options & dgAlwaysShowEditor))
            HideEditor();
        // NoUpdate moves the current index without touching Qt's selection, which this grid leaves
        // empty.
        selectionModel()->setCurrentIndex(want, QItemSelectionModel::NoUpdate);
        // The view follows the dataset to another record (its own auto-scroll is off, so a
        // drag does not scroll).
        if (want.isValid() && (!before.isValid() || recordOf(before) != record))
            scrollTo(want);
        // The old cell's text must not stay in the editor once the current cell is another one.
        InvalidateEditor();
    } else if (Field* f = SelectedField();
               f && m_editorShowing && !m_link->isModified() && GetEditTextOf(f) != m_editText) {
        // Same cell, but its value changed underneath. The editor is reloaded only while the link
        // holds no modified edit, so typed text is not lost.
        InvalidateEditor();
    }
    placeEditor();
}

void TqvDBGridV::RepaintIndicator()
{
    if (m_options & dgIndicator)
        m_indicator->viewport()->update();
}

void TqvDBGridV::RefreshRecord(Field* field)
{
    viewport()->update();
    Field* selected = SelectedField();
    // No field means any of them may have changed. Comparing texts first spares the editor a
    // reload when its own value is the same.
    if (selected && (!field || field == selected) && GetEditTextOf(selected) != m_editText)
        InvalidateEditor();
}

void TqvDBGridV::InvalidateCurrentRecord()
{
    const int record = m_link->ActiveRecord();
    if (record < 0)
        return;
    viewport()->update();
    m_indicator->viewport()->update();
}

void TqvDBGridV::InvalidateGrid()
{
    viewport()->update();
    m_indicator->viewport()->update();
}

void TqvDBGridV::InvalidateItem(int index)
{
    if (index >= 0 && index < model()->columnCount())
        viewport()->update();
    // The editor shows the column's read-only state, font and style; typed text stays.
    if (index == m_dataCol && !m_link->isModified())
        InvalidateEditor();
    m_titles->viewport()->update();
}

// ---- drawing ----------------------------------------------------------------------------

bool TqvDBGridV::focusWithin() const
{
    const QWidget* f = QApplication::focusWidget();
    // During editing the focus is in the editor or one of its children, and the grid still has to
    // draw itself as focused.
    return f && ownsWidget(f);
}

bool TqvDBGridV::ownsWidget(const QWidget* w) const
{
    return w == this || (m_editor && (w == m_editor || m_editor->isAncestorOf(w)));
}

// Outside edit and insert state the current record gives 0, a selected one 3, and one that is both
// 4. The first test also ensures there is an active dataset before its state is read.
int TqvDBGridV::IndicatorIndex(int record) const
{
    if (!m_link->Active() || record < 0)
        return -1;
    const bool current = record == m_link->ActiveRecord();
    bool selected = false;
    if (m_options & dgMultiSelect) {
        const Bookmark b = m_link->bookmarkOf(record);
        selected = !b.isNull() && m_bookmarks.IndexOf(b) >= 0;
    }
    if (!current && !selected)
        return -1;
    switch (dataSet()->state()) {
    case DataSet::State::Edit: return 1;
    case DataSet::State::Insert: return 2;
    default: return selected ? (current ? 4 : 3) : 0;
    }
}

bool TqvDBGridV::IsCellHighlighted(int dataCol, int record, TGridDrawState state) const
{
    Q_UNUSED(dataCol);
    if ((m_options & dgMultiSelect) && m_link->Active()) {
        // A selected record is highlighted whether or not the grid has the focus; the conditions
        // below concern only the current cell.
        const Bookmark b = m_link->bookmarkOf(record);
        if (!b.isNull() && m_bookmarks.IndexOf(b) >= 0)
            return true;
    }
    // While updates are locked the current cell is not shown as such, except in row-select mode.
    return (state & gdSelected) && ((m_options & dgAlwaysShowSelection) || focusWithin())
        && (m_updateLock == 0 || (m_options & dgRowSelect));
}

bool TqvDBGridV::IsCellSelected(int dataCol, int record, TGridDrawState state) const
{
    if (!IsCellHighlighted(dataCol, record, state))
        return false;
    // With a start of 4 and an end of 2, columns 2 to 4 count as selected. The shared flag
    // overrides the range.
    return *m_allSelected
        || (dataCol >= std::min(m_colStart, m_colEnd) && dataCol <= std::max(m_colStart, m_colEnd));
}

void TqvDBGridV::paintCell(QPainter* painter, const QRect& rect, int record, int dataCol)
{
    if (dataCol < 0 || dataCol >= m_items->Count())
        return;
    TDBGridItem* col = m_items->item(dataCol);
    if (!col->Showing())
        return;
    // Shrinks by one pixel for each kind of line: a 100 by 20 cell with both leaves 99 by 19. The
    // drawing events get this smaller rectangle, so filling it does not wipe out the lines.
    QRect cell = rect;
    painter->save();
    const auto restore = qScopeGuard([painter] { painter->restore(); });
    // The grid lines take the last pixel of each cell.
    const QPen linePen(palette().color(QPalette::Mid));
    if (m_options & dgColLines) {
        painter->setPen(linePen);
        painter->drawLine(cell.topRight(), cell.bottomRight());
        cell.setRight(cell.right() - 1);
    }
    if (m_options & dgRowLines) {
        painter->setPen(linePen);
        // Drawn over the full width and not the shrunken one, so that the row line has no gap at
        // the corner.
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        cell.setBottom(cell.bottom() - 1);
    }
    painter->setFont(col->Font());
    painter->setBrush(col->Color());
    painter->setPen(palette().color(QPalette::Text));
    // An inactive grid shows only the column's colour; the drawing events are not called.
    if (!m_link->Active()) {
        painter->fillRect(cell, painter->brush());
        return;
    }
    TGridDrawState state = 0;
    if (record == m_link->ActiveRecord() && (dataCol == m_dataCol || (m_options & dgRowSelect))) {
        state |= gdSelected;
        if (focusWithin())
            state |= gdFocused;
    }
    // Must be set before any event: the default drawing that a handler may call has no record
    // parameter and reads it from here.
    m_paintRecord = record;
    const QString value = col->field() ? m_link->cellText(record, dataCol) : QString();
    // The colours are on the painter before the events run, so a handler that draws the default
    // again gets the highlight too.
    if (IsCellSelected(dataCol, record, state)) {
        painter->setBrush(palette().color(QPalette::Highlight));
        painter->setPen(palette().color(QPalette::HighlightedText));
    }
    // Comes after the highlight, so text in a disabled grid looks disabled even in a selected
    // cell.
    if (!isEnabled())
        painter->setPen(palette().color(QPalette::Disabled, QPalette::Text));
    // The order matters: the grid's text is drawn first and a handler paints over it. The data
    // cell event comes only with default columns, the column event in both states.
    if (m_defaultDrawing)
        DrawCellText(painter, cell, 2, 2, value, col->Alignment());
    if (m_items->State() == TDBGridColumnsState::csDefault && OnDrawDataCell)
        OnDrawDataCell(this, painter, cell, col->field(), state);
    PaintItemCell(painter, cell, dataCol, col, state);
    if (m_defaultDrawing && (state & gdSelected) && ((m_options & dgAlwaysShowSelection) || focusWithin())
        && !(m_options & dgRowSelect) && m_updateLock == 0 && focusWithin()) {
        // Pen and brush are set afresh, as a handler may have changed them, and no brush keeps the
        // frame from covering the text.
        painter->setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, hence the -1.
        painter->drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

void TqvDBGridV::PaintItemCell(QPainter* canvas, const QRect& rect, int dataCol, TDBGridItem* item,
                               TGridDrawState state)
{
    // The cast holds for record-per-row items, which are columns; a grid with other items has to
    // override this method.
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, canvas, rect, dataCol, static_cast<TColumn*>(item), state);
}

// The record comes from the cell being painted: hosts call these from the drawing events.
void TqvDBGridV::drawItemText(QPainter* canvas, const QRect& rect, int dataCol, const TDBGridItem* item)
{
    const Field* f = item ? item->field() : nullptr;
    const QString value = f ? m_link->cellText(m_paintRecord, dataCol) : QString();
    DrawCellText(canvas, rect, 2, 2, value, item ? item->Alignment() : Qt::AlignLeft);
}

void TqvDBGridV::DefaultDrawColumnCell(QPainter* canvas, const QRect& rect, int dataCol, TColumn* column,
                                       TGridDrawState state)
{
    // The state is not needed: the colours are already on the painter, either the grid's or those
    // a handler put there.
    Q_UNUSED(state);
    drawItemText(canvas, rect, dataCol, column);
}

void TqvDBGridV::DefaultDrawDataCell(QPainter* canvas, const QRect& rect, Field* field, TGridDrawState state)
{
    Q_UNUSED(state);
    QString value;
    if (field) {
        // The link is read by column, so the field is looked up first. If two columns show the
        // same field, the first is used, and both hold the same value.
        for (int c = 0; c < m_link->FieldCount(); ++c)
            if (m_link->Fields(c) == field) {
                value = m_link->cellText(m_paintRecord, c);
                break;
            }
    }
    DrawCellText(canvas, rect, 2, 2, value, field ? field->alignment() : Qt::AlignLeft);
}

void TqvDBGridV::paintTitle(QPainter* painter, const QRect& rect, int dataCol)
{
    painter->save();
    const auto restore = qScopeGuard([painter] { painter->restore(); });
    const TDBGridItem* col = itemAt(dataCol);
    const bool lines = (m_options & dgRowLines) && (m_options & dgColLines);
    // A section without an item behind it gets the plain fixed colour.
    if (!col) {
        painter->fillRect(rect, FixedColor());
        return;
    }
    QRect r = rect;
    // The text starts 2 pixels in either way: a frame of 2 without lines, or an inset of 1 and a
    // frame of 1 with them.
    int frame = 2;
    if (lines) {
        r.adjust(1, 1, -1, -1);
        frame = 1;
    }
    painter->setFont(col->Title()->Font());
    painter->setBrush(col->Title()->Color());
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->fillRect(rect, col->Title()->Color());
    DrawCellText(painter, r, frame, frame, col->Title()->Caption(), col->Title()->Alignment());
    // Drawn last, since the fill above covers the whole rectangle including its border.
    if (lines)
        drawRaisedEdge(painter, rect);
}

void TqvDBGridV::paintIndicator(QPainter* painter, const QRect& rect, int record)
{
    painter->save();
    const auto restore = qScopeGuard([painter] { painter->restore(); });
    painter->fillRect(rect, FixedColor());
    const bool lines = (m_options & dgRowLines) && (m_options & dgColLines);
    const int frame = lines ? 1 : 2;
    const QRect r = lines ? rect.adjusted(1, 1, -1, -1) : rect;
    const int glyph = IndicatorIndex(record);
    if (glyph >= 0) {
        const QImage& img = m_transposed ? IndicatorGlyphH(glyph) : IndicatorGlyph(glyph);
        // Across a record column the glyph sits at the left; beside a record row, at the
        // right of the narrow indicator.
        const int x = m_transposed ? r.x() - frame + 2 : r.x() + r.width() - img.width() - frame;
        // Centres the glyph: top 40, height 20 and an image 11 high give (40 + 40 + 20 - 11) / 2,
        // which is 44.
        const int y = (r.top() + r.y() + r.height() - img.height()) / 2;
        painter->drawImage(x, y, img);
    }
    if (lines)
        drawRaisedEdge(painter, rect);
}

void TqvDBGridV::drawRaisedEdge(QPainter* painter, const QRect& rect) const
{
    painter->setPen(palette().color(QPalette::Light));
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    // The dark lines come second, so the two corners they share with the light ones end up dark.
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
}

// Known error types give their own text; anything else falls back to what(), read as UTF-8.
QString TqvDBGridV::errorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    if (const auto* grid = dynamic_cast<const EInvalidGridOperation*>(&e))
        return grid->text();
    return QString::fromUtf8(e.what());
}

void TqvDBGridV::showErrorBox(const std::exception& e)
{
    MsgBox(errorText(e), MB_OK | MB_ICONERROR);
}

// Unlike showErrorBox this one belongs to a grid, so it can say what a lost connection means for
// the record being typed.
void TqvDBGridV::showError(const std::exception& e)
{
    MsgBox(failureText(e), MB_OK | MB_ICONERROR);
}

QString TqvDBGridV::failureText(const std::exception& e) const
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    // The dataset is looked at only for a database error on an active link; a dataset that is not
    // a Query leaves the plain error text.
    const auto* query = db && m_link->Active() ? dynamic_cast<const Query*>(dataSet()) : nullptr;
    Connection* connection = query ? query->connection() : nullptr;
    // A connection was found only if the error is a DbError, so db is not null where it is
    // dereferenced here and below.
    if (!connection || !connection->lostBy(*db))
        return errorText(e);
    QString text = SessionFailureText(*connection, *db);
    // With no record being typed there is nothing to say about kept input.
    if (query->state() != DataSet::State::Edit && query->state() != DataSet::State::Insert)
        return text;
    // Nothing of a lost session's can be written now; a commit given up may or may not have
    // kept an earlier write of it, which a write typed again would repeat.
    if (GivenUpRequestOf(*db) == ServerRequest::Statement)
        return text + u"\n\nこの変更は書き込まず、入力したまま残しています。"_s;
    // Reached when something other than a statement was given up. The text says the typed change
    // is kept, that it is unknown whether changes written over this connection are on the server,
    // and asks the user to log on again and check the row before writing again.
    return text
        + u"\n\nこの変更は入力したまま残しています。この接続で書き込んだ変更がサーバーにあるかどうかはわかりません。"
          u"もう一度書き込む前に、ログオンし直して行を確かめてください。"_s;
}

// The user's side of the record-per-row grid: columns, keys, the record selection, mouse
// and wheel.
#include "controls/qvdbgrid.h"

#include "controls/qvdbgrid_edit.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dberror.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

// Modifiers as the keyboard holds them now, not as an event carried them: a column move
// started by a key the editor handed over still sees Shift and Ctrl.
Qt::KeyboardModifiers heldModifiers()
{
    return QGuiApplication::queryKeyboardModifiers();
}

// A key that changes the current cell's value: a character, Delete, Backspace, a paste or
// Ctrl+0 (NULL).
bool writesCell(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // Paste and Ctrl+0 are tested first because both hold Ctrl, which the next test turns away.
    if (event->matches(QKeySequence::Paste) || (mods == Qt::ControlModifier && event->key() == Qt::Key_0))
        return true;
    // With Ctrl or Alt held the key is a command, so Ctrl+Delete, which deletes records, does not
    // count as writing the cell. Shift was masked out above and does not matter.
    if (mods)
        return false;
    const QString text = event->text();
    // Delete and Backspace are named because neither yields printable text.
    return event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace
        || (!text.isEmpty() && text.front().isPrint());
}

}   // namespace

// ---- columns ----------------------------------------------------------------------------

int TqvDBGridV::rawColumnWidth(int rawCol) const
{
    // Zero stands for "cannot be landed on": an indicator column, an index past the end and a
    // hidden column all give it, and GoToColumn steps over such columns.
    const int dataCol = RawToDataColumn(rawCol);
    if (dataCol < 0 || dataCol >= m_items->Count() || titleHeader()->isSectionHidden(dataCol))
        return 0;
    return titleHeader()->sectionSize(dataCol);
}

// rawCol counts the indicator columns before the data. A direction of +1 or -1 is the way to walk
// when the wanted column has no width; 0 takes the column as given.
void TqvDBGridV::GoToColumn(int rawCol, int direction)
{
    // The typed text belongs to the column being left, so it is stored while m_dataCol still names
    // that column.
    storePendingEdit();
    const int first = m_indicatorOffset;
    const int last = rawItemCount() - 1;
    // With no data columns last is below first, and std::clamp must not be given an upper bound
    // under its lower one.
    rawCol = std::clamp(rawCol, first, std::max(first, last));
    if (direction != 0) {
        // If raw columns 4 and 5 are the last and both hidden, a step right from 3 walks to 6,
        // past last, and the current column stays 3.
        while (rawCol >= first && rawCol <= last && rawColumnWidth(rawCol) <= 0)
            rawCol += direction;
        if (rawCol < first || rawCol > last)
            return;
    }
    if (rawCol != DataColumnToRaw(m_dataCol)) {
        // An OnColExit handler may itself call GoToColumn. The nested call skips the exit notice,
        // so the handler is not entered again without end.
        if (!m_inColExit) {
            const int before = m_dataCol;
            m_inColExit = true;
            {
                // The flag is cleared even when the handler throws; left set, it would silence
                // later exit notices.
                const auto done = qScopeGuard([this] { m_inColExit = false; });
                ItemExited();
            }
            // The handler has already moved to another column: its move stands and this one is
            // dropped.
            if (m_dataCol != before)
                return;
        }
        if (!(m_options & dgAlwaysShowEditor))
            HideEditor();
        // The exit notice ran with the old column. From here on the new one is current, so
        // SyncCurrentRow, the scroll and OnColEnter work with it.
        m_dataCol = RawToDataColumn(rawCol);
        SyncCurrentRow();
        if (const QModelIndex ix = currentIndex(); ix.isValid())
            scrollTo(ix);
        ItemEntered();
    }
    const Qt::KeyboardModifiers held = heldModifiers();
    // Shift keeps m_colStart and moves only m_colEnd: from column 2, two Shift+Right steps give
    // the range 2 to 4. Shift+Tab uses Shift for its direction, so m_tabKey keeps it from
    // stretching the range.
    if ((held & Qt::ShiftModifier) && !m_tabKey)
        m_colEnd = m_dataCol;
    else
        m_colStart = m_colEnd = m_dataCol;
    *m_allSelected = held & Qt::ControlModifier;
    // This runs even when the column did not change. A record still being inserted is left
    // unmarked.
    if ((m_options & dgMultiSelect) && m_link->Active() && !dataSet()->bookmark().isNull()
        && dataSet()->state() != DataSet::State::Insert)
        markCurrentAfterItemMove(held);
    viewport()->update();
}

void TqvDBGridV::markCurrentAfterItemMove(Qt::KeyboardModifiers held)
{
    m_bookmarks.SetCurrentRowSelected(!(held & Qt::ControlModifier));
}

void TqvDBGridV::ItemEntered()
{
    if (OnColEnter)
        OnColEnter(this);
}

void TqvDBGridV::ItemExited()
{
    if (OnColExit)
        OnColExit(this);
}

// ---- records ----------------------------------------------------------------------------

void TqvDBGridV::moveToRecord(int record)
{
    // A row outside the model gives a null bookmark, so callers may pass -1 or a row of an empty
    // grid and nothing moves.
    const Bookmark b = m_link->bookmarkOf(record);
    if (!b.isNull() && record != m_link->ActiveRecord())
        dataSet()->gotoBookmark(b);
}

int TqvDBGridV::firstShownRecord() const
{
    const int r = recordAt(QPoint(0, 0));
    return r >= 0 ? r : 0;
}

int TqvDBGridV::lastShownRecord() const
{
    // The far corner serves both orientations. It hits no record when the records do not fill the
    // viewport, and then the last row is the answer; an empty grid gives -1.
    const int r = recordAt(QPoint(viewport()->width() - 1, viewport()->height() - 1));
    return r >= 0 ? r : m_link->rowCount() - 1;
}

// Records wholly in view.
int TqvDBGridV::visibleRecordCount() const
{
    // Transposed records lie side by side, so width counts instead of height. A viewport 410 high
    // with sections of 20 holds 20 records; the result is at least 1, so a page key still moves in
    // a tiny grid.
    const int extent = m_transposed ? viewport()->width() : viewport()->height();
    return std::max(1, extent / std::max(1, recordHeader()->defaultSectionSize()));
}

void TqvDBGridV::ClearRecordSelection()
{
    if (m_options & dgMultiSelect) {
        m_bookmarks.Clear();
        // The next Shift+arrow then starts a new run with a new anchor.
        m_selecting = false;
    }
}

bool TqvDBGridV::untouchedInsert() const
{
    // Text still in the editor shows only in the link's modified flag, text already stored only in
    // the dataset's, so both must be clear.
    const DataSet* ds = dataSet();
    return ds->state() == DataSet::State::Insert && !ds->modified() && !m_link->isModified();
}

bool TqvDBGridV::canAppend() const
{
    return dataSet()->canModify() && !m_readOnly && (m_options & dgEditing);
}

// Moves the current record and, with Shift held, grows or shrinks the marked run around an anchor.
// From record 5, Shift+Down marks 5 and 6; Shift+Up then unmarks 6 and returns to 5; another
// Shift+Up passes the anchor and marks 4.
void TqvDBGridV::StepSelection(bool select, int direction)
{
    LockUpdates();
    const auto unlock = qScopeGuard([this] { UnlockUpdates(); });
    DataSet* ds = dataSet();
    bool selectAfter = false;
    if ((m_options & dgMultiSelect) && m_link->Active() && select && (heldModifiers() & Qt::ShiftModifier)) {
        if (!m_selecting) {
            // The anchor is the record the run starts from. It stays fixed until m_selecting is
            // cleared.
            m_selectionAnchor = ds->bookmark();
            m_bookmarks.SetCurrentRowSelected(true);
            m_selecting = true;
            // The mark for the record arrived at has to wait for moveBy, as SetCurrentRowSelected
            // works on the current record.
            selectAfter = true;
        } else if (ds->compareBookmarks(ds->bookmark(), m_selectionAnchor) == -direction) {
            // Going back towards the anchor gives up the record being left.
            m_bookmarks.SetCurrentRowSelected(false);
        } else {
            selectAfter = true;
        }
    } else {
        // A step without Shift, or one whose caller passed select as false, drops the marks.
        ClearRecordSelection();
    }
    ds->moveBy(direction);
    if (selectAfter)
        m_bookmarks.SetCurrentRowSelected(true);
}

void TqvDBGridV::StepToNextRecord(bool select)
{
    DataSet* ds = dataSet();
    // A blank record with rows after it is cancelled, while one at the end stays as it is, so
    // repeated Down keys do not pile up blank records.
    if (untouchedInsert()) {
        if (ds->insertPosition() < ds->loadedCount())
            ds->cancel();
    } else {
        StepSelection(select, +1);
    }
    // Running off the end opens a new record. The Browse test keeps this from happening while an
    // insert or edit is still open.
    if (ds->eof() && ds->state() == DataSet::State::Browse && canAppend())
        ds->append();
}

void TqvDBGridV::StepToPriorRecord(bool select)
{
    DataSet* ds = dataSet();
    // The blank record at the end is only cancelled, with no further step. An untouched one higher
    // up goes through the normal step.
    if (untouchedInsert() && ds->insertPosition() >= ds->loadedCount())
        ds->cancel();
    else
        StepSelection(select, -1);
}

void TqvDBGridV::TabToColumn(bool forward)
{
    LockUpdates();
    const auto unlock = qScopeGuard([this] { UnlockUpdates(); });
    const int start = DataColumnToRaw(m_dataCol);
    int c = start;
    // Walks to the next tab stop and wraps into the neighbouring record. With an offset of 1 and 4
    // raw items, Tab from raw column 3 reaches 4, steps to the next record and goes on from 1.
    for (;;) {
        c += forward ? 1 : -1;
        if (c >= rawItemCount()) {
            StepToNextRecord(false);
            c = m_indicatorOffset;
        } else if (c < m_indicatorOffset) {
            StepToPriorRecord(false);
            c = rawItemCount() - 1;
        }
        // Back at the starting column no other stop was found. This ends the loop, so start must
        // lie between the indicator offset and the last raw item; the record step already made is
        // kept.
        if (c == start)
            return;
        const int dataCol = RawToDataColumn(c);
        // A column beyond the end of m_tabStops counts as having no stop.
        if (dataCol >= 0 && size_t(dataCol) < m_tabStops.size() && m_tabStops[size_t(dataCol)]) {
            GoToColumn(c, 0);
            return;
        }
    }
}

bool TqvDBGridV::ConfirmDelete()
{
    // With no marks the current record is the one to go, so counts of 0 and 1 both get the
    // singular question.
    const QString question = m_bookmarks.Count() < 2 ? u"レコードを削除しますか？"_s
                                                     : u"選択されたレコードをすべて削除してよいですか？"_s;
    if (!(m_options & dgConfirmDelete))
        return true;
    return MsgBox(question, MB_OKCANCEL | MB_ICONQUESTION) != IDCANCEL;
}

// ---- keys -------------------------------------------------------------------------------

bool TqvDBGridV::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    // False lets keyPressEvent try the key as a clipboard command or a typed character. It then
    // reads the event's own key, not the copy changed here.
    if (!m_link->Active() || key == 0)
        return false;
    // In a right-to-left layout the next column lies to the left. The swap comes before the Ctrl
    // split, so Ctrl+Left goes to the last column there.
    if (layoutDirection() == Qt::RightToLeft) {
        if (key == Qt::Key_Left)
            key = Qt::Key_Right;
        else if (key == Qt::Key_Right)
            key = Qt::Key_Left;
    }
    if (shift & Qt::ControlModifier)
        return KeyDownCtrl(key);
    return KeyDownPlain(key, shift);
}

void TqvDBGridV::ClearSelectionForCtrlKey(int key)
{
    // Left and Right are absent because they stay in the record, and Delete because Ctrl+Delete
    // needs the marks to know what to remove.
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        ClearRecordSelection();
        break;
    default:
        break;
    }
}

bool TqvDBGridV::KeyDownCtrl(int key)
{
    DataSet* ds = dataSet();
    ClearSelectionForCtrlKey(key);
    switch (key) {
    case Qt::Key_Up:
    // This goes to the first record in view, not the first of the dataset, which is Ctrl+Home.
    case Qt::Key_PageUp: moveToRecord(firstShownRecord()); return true;
    case Qt::Key_Down:
    case Qt::Key_PageDown: moveToRecord(lastShownRecord()); return true;
    case Qt::Key_Home: ds->first(); return true;
    case Qt::Key_End: ds->last(); return true;
    // The direction points inward, so if the outermost column is hidden the nearest visible one is
    // taken.
    case Qt::Key_Left: GoToColumn(m_indicatorOffset, +1); return true;
    case Qt::Key_Right: GoToColumn(rawItemCount() - 1, -1); return true;
    case Qt::Key_Delete:
        // A record that may not be deleted says why before the question.
        if (!m_readOnly && !ds->isEmpty() && ds->canModify() && m_bookmarks.Count() == 0)
            if (const QString why = ds->recordRefusal(); !why.isEmpty())
                throw DbError::client(why);
        // ConfirmDelete stands last so the user is not asked about a delete that cannot happen.
        // Marked records take precedence over the current one.
        if (!m_readOnly && !ds->isEmpty() && ds->canModify() && ConfirmDelete()) {
            if (m_bookmarks.Count() > 0)
                m_bookmarks.Delete();
            else
                ds->deleteRecord();
        }
        return true;
    default:
        return false;
    }
}

bool TqvDBGridV::KeyDownPlain(int key, Qt::KeyboardModifiers shift)
{
    DataSet* ds = dataSet();
    const bool rowSelect = m_options & dgRowSelect;
    const bool singleColumn = m_items->Count() <= 1;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (shift & Qt::AltModifier)
            return true;
        // Tells GoToColumn that a held Shift means "backwards" and not "extend the column range".
        m_tabKey = true;
        const auto done = qScopeGuard([this] { m_tabKey = false; });
        // Qt reports Shift+Tab as Backtab, so both that key and a Tab carrying Shift go back.
        TabToColumn(key == Qt::Key_Tab && !(shift & Qt::ShiftModifier));
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right:
        // With whole rows selected a column step would show nothing, so the key steps through
        // records.
        if (rowSelect)
            StepToNextRecord(false);
        else
            GoToColumn(Col() + 1, +1);
        return true;
    case Qt::Key_Left:
        if (rowSelect)
            StepToPriorRecord(false);
        else
            GoToColumn(Col() - 1, -1);
        return true;
    case Qt::Key_Escape:
        // Undoes one level at a time: text pending in the editor is dropped first and the
        // dataset's edit survives; with nothing pending, the dataset's edit is cancelled.
        m_link->Reset();
        ClearRecordSelection();
        if (!(m_options & dgAlwaysShowEditor))
            HideEditor();
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        ClearRecordSelection();
        // From record 12 with 10 in view, Page Down aims at 22; if only 18 rows are loaded the
        // clamp gives 17. In an empty grid it gives 0, which moveToRecord ignores.
        const int target = m_link->ActiveRecord()
            + (key == Qt::Key_PageUp ? -visibleRecordCount() : visibleRecordCount());
        moveToRecord(std::clamp(target, 0, std::max(0, m_link->rowCount() - 1)));
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        if (singleColumn || rowSelect) {
            ClearRecordSelection();
            key == Qt::Key_Home ? ds->first() : ds->last();
        } else if (key == Qt::Key_Home) {
            GoToColumn(m_indicatorOffset, +1);
        } else {
            GoToColumn(rawItemCount() - 1, -1);
        }
        return true;
    case Qt::Key_Up: StepToPriorRecord(true); return true;
    case Qt::Key_Down: StepToNextRecord(true); return true;
    case Qt::Key_Insert:
        if (canAppend()) {
            ClearRecordSelection();
            ds->insert();
        }
        return true;
    case Qt::Key_F2:
        SetEditorMode(true);
        // SetEditorMode may leave the editor hidden, so its text is opened only when it really
        // shows.
        if (m_editorShowing)
            m_editor->OpenText();
        return true;
    default: return false;
    }
}

void TqvDBGridV::keyPressEvent(QKeyEvent* event)
{
    // A key the grid handed to its editor and the editor did not take comes back up the
    // parent chain: it ends here, never sent round again.
    if (m_handingKey) {
        event->accept();
        return;
    }
    if (m_editorHeld && writesCell(event)) {
        // After a sort the current cell is where the sort left it, not one the user chose: a
        // key that would write there waits for a cell to be picked (a click, a move, F2).
        event->accept();
        return;
    }
    // Any other key counts as the user taking up the current cell, so writing works again from the
    // next key on.
    m_editorHeld = false;
    int key = event->key();
    try {
        if (KeyDown(key, event->modifiers())) {
            // Enter also stores the pending edit unless the editor stays open anyway.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(m_options & dgAlwaysShowEditor))
                storePendingEdit();
            return;
        }
    } catch (const std::exception& e) {
        // Exceptions from event handlers and from storing data stop here, as they must not pass
        // through Qt's event loop.
        showError(e);
        return;
    }
    if (clipboardKey(event, this))
        return;
    // Delete on a cell shown without its editor (editing is off) would clear it: refused and
    // told, as a typed character is.
    if (event->key() == Qt::Key_Delete && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && !(CanEditShow() && canModifyCell())) {
        event->accept();
        RefuseWrite();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.front().isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // A character typed on the grid goes into the cell when the cell takes writing;
        // otherwise it changes nothing, moves nowhere (no search through the items) and the
        // user is told why.
        event->accept();
        if (CanEditShow() && canModifyCell()) {
            ShowEditor();
            if (m_editorShowing && !m_editor->isReadOnly()) {
                m_editor->setFocus();
                // The character that opened the editor is sent on to it, so the first keystroke is
                // not lost.
                QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
                const QScopedValueRollback handing(m_handingKey, true);
                QCoreApplication::sendEvent(m_editor, &copy);
                return;
            }
        }
        // Also reached when the editor did not appear or is read-only.
        RefuseWrite();
        return;
    }
    event->ignore();
}

// When this returns false Qt does not move the focus and delivers Tab to keyPressEvent instead,
// where KeyDownPlain handles it.
bool TqvDBGridV::focusNextPrevChild(bool next)
{
    // Tab moves between columns inside the grid.
    if (m_options & dgTabs)
        return false;
    return QTableView::focusNextPrevChild(next);
}

bool TqvDBGridV::viewportEvent(QEvent* event)
{
    // Tooltips and hover would ask the model for more than the cells shown.
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::WhatsThis)
        return true;
    return QTableView::viewportEvent(event);
}

// ---- mouse ------------------------------------------------------------------------------

void TqvDBGridV::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const int dataCol = dataColAt(p);
    const int record = recordAt(p);
    MouseDown(event->button(), event->modifiers(), dataCol < 0 ? -1 : DataColumnToRaw(dataCol), record);
}

void TqvDBGridV::indicatorPressed(QMouseEvent* event, int record)
{
    // The raw column just before the data, which MouseDown recognises as the indicator.
    MouseDown(event->button(), event->modifiers(), m_indicatorOffset - 1, record);
}

void TqvDBGridV::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int rawCol, int record)
{
    const bool onIndicator = rawCol >= 0 && rawCol < m_indicatorOffset;
    // Going on would clear the marked records, so a right press here leaves them alone.
    if (button == Qt::RightButton && onIndicator && m_bookmarks.Count() > 0)
        return;
    if (focusPolicy() != Qt::NoFocus && !focusWithin())
        setFocus(Qt::MouseFocusReason);
    // Set again below only for a press on a live grid; mouseReleaseEvent reports a click only if
    // it finds it set.
    m_pressedCell = false;
    m_selectedCell = rawCell(rawCol, record);
    if ((rawCol < 0 && record < 0) || !m_link->Active())
        return;
    m_editorHeld = false;
    m_pressedCell = true;
    try {
        LockUpdates();
        const auto unlock = qScopeGuard([this] { UnlockUpdates(); });
        // Stored before moveToRecord and GoToColumn, while the cell the text was typed into is
        // still current.
        storePendingEdit();
        HideEditor();
        // Kept from before the move: they tell whether the press hit the cell already current, and
        // where a Shift range begins.
        const int oldRecord = m_link->ActiveRecord();
        const int oldCol = DataColumnToRaw(m_dataCol);
        if (record >= 0 && record != oldRecord)
            moveToRecord(record);
        if (rawCol >= m_indicatorOffset)
            GoToColumn(rawCol, 0);
        if (m_options & dgMultiSelect) {
            m_selecting = false;
            if (shift & Qt::ControlModifier) {
                m_bookmarks.SetCurrentRowSelected(!m_bookmarks.CurrentRowSelected());
            } else {
                // This also removes the mark GoToColumn may just have set, so a plain click on a
                // cell leaves no record marked.
                m_bookmarks.Clear();
                if (shift & Qt::ShiftModifier) {
                    // The range ends at the record that is really current, which is still the old
                    // one if the press was beside the records.
                    selectPressedRows(oldRecord, m_link->ActiveRecord());
                    m_colEnd = m_dataCol;
                } else if (onIndicator) {
                    m_bookmarks.SetCurrentRowSelected(true);
                }
                *m_allSelected = onIndicator;
            }
        }
        // The first click on a cell makes it current; only a further click on it opens the editor.
        const bool oldCell = record == oldRecord && rawCol == oldCol;
        if (button == Qt::LeftButton && (oldCell || (m_options & dgAlwaysShowEditor)))
            ShowEditor();
        else
            InvalidateEditor();
    } catch (const std::exception& e) {
        showError(e);
    }
    viewport()->update();
    // The header is a separate widget, so repainting the cells does not repaint it.
    recordHeader()->viewport()->update();
}

void TqvDBGridV::selectPressedRows(int fromRecord, int toRecord)
{
    if (fromRecord < 0 || toRecord < 0)
        return;
    // The press may lie above or below the old record: from 7 to 4 marks 4, 5, 6 and 7.
    for (int r = std::min(fromRecord, toRecord); r <= std::max(fromRecord, toRecord); ++r)
        m_bookmarks.SetSelected(m_link->bookmarkOf(r), true);
}

void TqvDBGridV::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared at once so one press gives at most one click. A left double click does not set it
    // again, so its second release reports nothing.
    const bool pressed = m_pressedCell;
    m_pressedCell = false;
    if (!pressed || event->button() != Qt::LeftButton || !m_link->Active())
        return;
    const QPoint p = event->position().toPoint();
    if (dataColAt(p) < 0 || recordAt(p) < 0)
        return;
    // The column reported is the current one, even if the pointer was released over another.
    CellClicked(itemAt(m_dataCol));
}

void TqvDBGridV::CellClicked(TDBGridItem* item)
{
    if (OnCellClick)
        OnCellClick(static_cast<TColumn*>(item));
}

void TqvDBGridV::TitleClicked(TDBGridItem* item)
{
    if (OnTitleClick)
        OnTitleClick(static_cast<TColumn*>(item));
}

void TqvDBGridV::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging selects nothing: the selection is records crossed with the column range.
    event->accept();
}

void TqvDBGridV::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked(currentIndex());
        return;
    }
    mousePressEvent(event);
}

void TqvDBGridV::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120. Finer devices send less, so the parts add up: three events of 50
    // make 150, which gives one step and leaves 30.
    m_wheelDelta += event->angleDelta().y();
    try {
        while (std::abs(m_wheelDelta) >= 120) {
            int key = m_wheelDelta < 0 ? int(Qt::Key_Down) : int(Qt::Key_Up);
            m_wheelDelta += m_wheelDelta < 0 ? 120 : -120;
            // The wheel moves the current record as an arrow key would, OnKeyDown included.
            // StepSelection reads the keyboard itself, so a held Shift still marks records.
            KeyDown(key, Qt::NoModifier);
        }
    } catch (const std::exception& e) {
        // The remaining steps are dropped, so the next wheel event does not start by running them.
        m_wheelDelta = 0;
        showError(e);
    }
    event->accept();
}

void TqvDBGridV::contextMenuEvent(QContextMenuEvent* event)
{
    // A field row's menu serves every record column; a column's menu only its records.
    const bool onRecord = m_transposed || recordAt(event->pos()) >= 0;
    if (onRecord && popupItemMenu(dataColAt(event->pos()), event->globalPos()))
        event->accept();
    else
        event->ignore();
}

bool TqvDBGridV::popupItemMenu(int dataCol, const QPoint& globalPos)
{
    const TDBGridItem* item = itemAt(dataCol);
    QMenu* menu = item ? item->PopupMenu() : nullptr;
    if (!menu)
        return false;
    // popup returns at once, before the user has chosen anything.
    menu->popup(globalPos);
    return true;
}

void TqvDBGridV::titlePressed(int dataCol)
{
    // The title band is raw row (column) 0 whenever it shows.
    const int rawItem = dataCol < 0 ? -1 : DataColumnToRaw(dataCol);
    // Raw column 3 gives the point (3, 0), or (0, 3) when transposed.
    m_selectedCell = m_transposed ? QPoint(0, rawItem) : QPoint(rawItem, 0);
    try {
        // Stored on the press because titleClicked hides the editor and then runs a handler that
        // may reorder the records.
        storePendingEdit();
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TqvDBGridV::titleClicked(int dataCol)
{
    TDBGridItem* item = itemAt(dataCol);
    if (!item)
        return;
    // Set before the handler runs; keyPressEvent then swallows writing keys until another key or a
    // press in the grid clears it.
    m_editorHeld = true;
    HideEditor();
    TitleClicked(item);
}

void TqvDBGridV::selectAll()
{
    if (!m_link->Active())
        return;
    try {
        m_bookmarks.SelectAll();
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    m_colStart = 0;
    m_colEnd = m_items->Count();
    viewport()->update();
}

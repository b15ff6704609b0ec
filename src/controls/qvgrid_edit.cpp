// Editing in the string grid: the cell editor, the keyboard behaviours of the three grid
// modes, check cells and their drawing.
#include "controls/qvgrid.h"

#include "controls/qvgrid_model.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QPainter>
#include <QStringListModel>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A small glyph for the editor's button: "…" for the ellipsis, "▼" for a pick list.
QIcon glyphIcon(const QString& glyph, const QPalette& palette)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(palette.color(QPalette::ButtonText));
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

bool isPrintableAscii(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString t = e->text();
    return t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() <= 126;
}

class TqvGridDelegate final : public QStyledItemDelegate {
public:
    explicit TqvGridDelegate(TqvStringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& ix) const override
    {
        const int col = ix.column() + m_grid->FixedCols();
        const TqvGridEditStyle style = m_grid->GetEditStyles(col);
        if (style == geCheckBox || style == geViewCheckBox || !(m_grid->Options() & goEditing))
            return nullptr;
        auto* editor = new TqvInplaceEditor(m_grid, style, parent);
        m_grid->editorCreated(editor);
        return editor;
    }

    // Also called when the cell changes under an open editor: only a new cell selects the
    // whole text and tells the window that the editor was shown.
    void setEditorData(QWidget* w, const QModelIndex& ix) const override
    {
        auto* editor = static_cast<TqvInplaceEditor*>(w);
        const int col = ix.column() + m_grid->FixedCols();
        const int row = ix.row() + m_grid->FixedRows();
        const QString text = m_grid->Cells(col, row);
        if (editor->col() == col && editor->row() == row) {
            if (editor->text() != text)
                editor->setText(text);
            return;
        }
        editor->setCell(col, row);
        editor->setText(text);
        editor->selectAll();
        emit m_grid->OnShowEditor(m_grid, col, row, editor);
    }

    void setModelData(QWidget* w, QAbstractItemModel* model, const QModelIndex& ix) const override
    {
        model->setData(ix, static_cast<TqvInplaceEditor*>(w)->text(), Qt::EditRole);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& ix) const override
    {
        const int col = ix.column() + m_grid->FixedCols();
        const int row = ix.row() + m_grid->FixedRows();
        const TqvGridEditStyle style = m_grid->GetEditStyles(col);
        if (style == geCheckBox || style == geViewCheckBox) {
            QStyleOptionViewItem cell = option;
            initStyleOption(&cell, ix);
            cell.text.clear();
            m_grid->style()->drawControl(QStyle::CE_ItemViewItem, &cell, painter, m_grid);
            m_grid->DrawCheck(painter, col, row, option.rect, true);
        } else {
            QStyledItemDelegate::paint(painter, option, ix);
        }
        if (const auto& hook = m_grid->drawCellHook()) {
            // One painter serves every cell of the view: a hook's pen, brush or font must
            // not carry over into the cells painted after it.
            painter->save();
            hook(painter, col, row, option);
            painter->restore();
        }
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<TqvInplaceEditor*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            // The key may commit the text, and the window's answer may close this editor or
            // rebuild the grid (and so this delegate) or close the window: then the key is
            // spent, and nothing of the three is touched again.
            const QPointer<TqvInplaceEditor> alive(editor);
            const QPointer<TqvGridDelegate> self(this);
            const bool handled = m_grid->editorKeyPress(editor, static_cast<QKeyEvent*>(event));
            if (!alive || !self)
                return true;
            if (handled)
                return true;
        }
        // A box or dialog over the window, or another program, takes the focus for a while:
        // the edit waits for it with its text and caret, as it does in any other field, and
        // goes on when the focus comes back. Ending it here would store a half-typed text
        // and give the keys typed after the box to a new editor.
        if (editor && event->type() == QEvent::FocusOut && QApplication::activeWindow() != editor->window())
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TqvStringGrid* m_grid;
};

} // namespace

TqvInplaceEditor::TqvInplaceEditor(TqvStringGrid* grid, TqvGridEditStyle style, QWidget* parent)
    : QLineEdit(parent), m_grid(grid), m_style(style)
{
    setFrame(false);
    if (style == geEllipsis) {
        QAction* button = addAction(glyphIcon(u"…"_s, palette()), QLineEdit::TrailingPosition);
        // The window's answer may open a dialog, which takes the focus and so closes and
        // deletes this editor inside the dialog's own event loop, or may rewrite the cell:
        // it runs once the button's mouse release has returned, from the grid, which
        // outlives its editors.
        connect(button, &QAction::triggered, this, [this] {
            QMetaObject::invokeMethod(
                m_grid,
                [grid = m_grid, editor = QPointer<TqvInplaceEditor>(this)] {
                    // What was typed goes into the cell first: the dialog starts from it, and
                    // the edit itself goes on under the dialog.
                    if (editor && !editor->InputComplite())
                        return;
                    emit grid->OnEditButtonClick(grid);
                    if (editor)
                        emit editor->OnEditButtonClick();
                },
                Qt::QueuedConnection);
        });
    } else if (isPickList()) {
        QAction* button = addAction(glyphIcon(u"▼"_s, palette()), QLineEdit::TrailingPosition);
        // The window fills the list, and a read that fails shows a box, which takes the focus
        // and so closes and deletes this editor: the list drops once the button's mouse
        // release has returned.
        connect(button, &QAction::triggered, this, &TqvInplaceEditor::dropDown, Qt::QueuedConnection);
        m_items = new QStringListModel(this);
        m_completer = new QCompleter(m_items, this);
        m_completer->setWidget(this);
        m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        m_completer->setCaseSensitivity(Qt::CaseInsensitive);
        m_completer->setMaxVisibleItems(20);
        connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
                [this](const QModelIndex& ix) {
                    const int index = ix.row();
                    setText(ix.data().toString());
                    selectAll();
                    emit m_grid->OnSelectListItems(m_grid, m_col, m_row, index);
                });
    }
}

void TqvInplaceEditor::setCell(int col, int row)
{
    m_col = col;
    m_row = row;
    m_completionFilled = false;
}

bool TqvInplaceEditor::stillEditing(int col, int row) const
{
    return m_grid->InplaceEditor() == this && !isHidden() && m_col == col && m_row == row;
}

bool TqvInplaceEditor::InputComplite()
{
    if (m_col < 0 || text() == m_grid->Cells(m_col, m_row))
        return true;
    // The editor is a child of its grid: while it lives, so does the grid.
    const QPointer<TqvInplaceEditor> self(this);
    const int col = m_col;
    const int row = m_row;
    m_grid->SetEditText(col, row, text());
    if (!self || !stillEditing(col, row))
        return false;
    // The window may have changed the text on its way into the cell.
    const QString stored = m_grid->Cells(col, row);
    if (stored != text())
        setText(stored);
    return true;
}

bool TqvInplaceEditor::fillPickList()
{
    QStringList items;
    // A box the window shows on a failed read takes the focus, which ends this edit and
    // deletes this editor inside the box's own event loop: nothing of it is touched then.
    const QPointer<TqvInplaceEditor> self(this);
    emit m_grid->OnGetPickListitems(m_col, m_row, items);
    if (!self || isHidden())
        return false;
    m_items->setStringList(items);
    return true;
}

QStringList TqvInplaceEditor::pickList() const
{
    return m_items ? m_items->stringList() : QStringList();
}

// The list opens at the cell's value, so Return keeps it; a value the list does not hold
// leaves no item chosen, and Return then closes the list without a change.
void TqvInplaceEditor::dropDown()
{
    if (!m_completer || !fillPickList())
        return;
    m_completionFilled = true;
    m_completer->setCompletionPrefix(QString());
    // The list drops at least as wide as its longest item, however narrow the column.
    QAbstractItemView* popup = m_completer->popup();
    QRect under = rect();
    under.setWidth(std::max(under.width(), popup->sizeHintForColumn(0) + 2 * popup->frameWidth()
                                               + popup->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, popup)));
    m_completer->complete(under);
    const auto find = [popup, this](Qt::MatchFlags how) {
        const QModelIndexList found = popup->model()->match(popup->model()->index(0, 0), Qt::DisplayRole, text(), 1,
                                                            how | Qt::MatchFixedString);
        return found.isEmpty() ? QModelIndex() : found.front();
    };
    // Only the very text is chosen: a pick that changed the case would change the cell.
    const QModelIndex same = find(Qt::MatchCaseSensitive);
    popup->selectionModel()->setCurrentIndex(same, QItemSelectionModel::ClearAndSelect);
    if (const QModelIndex near = same.isValid() ? same : find({}); near.isValid())
        popup->scrollTo(near, QAbstractItemView::PositionAtCenter);
}

bool TqvInplaceEditor::isDroppedDown() const
{
    return m_completer && m_completer->popup()->isVisible();
}

void TqvInplaceEditor::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    if (isPickList() && !event->text().isEmpty() && event->text()[0].unicode() >= 32
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        completeFromPickList();
}

// A double click in a pick-list cell steps to the next item, as a quick way through short
// lists such as ASC/DESC; a list of fewer than two items has nothing to step to.
void TqvInplaceEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!isPickList()) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    if (!fillPickList())
        return;
    const QStringList items = m_items->stringList();
    if (items.size() < 2)
        return;
    const int next = int((items.indexOf(text()) + 1) % items.size());
    setText(items[next]);
    selectAll();
    emit m_grid->OnSelectListItems(m_grid, m_col, m_row, next);
}

// Typing in a pick-list cell completes to the first item that starts with what was
// typed, with the completed rest selected so that the next key replaces it.
void TqvInplaceEditor::completeFromPickList()
{
    const QString prefix = text().left(cursorPosition());
    if (!m_completionFilled) {
        if (!fillPickList())
            return;
        m_completionFilled = true;
    }
    for (const QString& item : m_items->stringList()) {
        if (item.startsWith(prefix, Qt::CaseInsensitive)) {
            setText(item);
            setSelection(int(item.size()), -int(item.size() - prefix.size()));
            return;
        }
    }
}

void TqvStringGrid::installDelegate()
{
    setItemDelegate(new TqvGridDelegate(this));
}

bool TqvStringGrid::isEditorShowing() const
{
    return m_editor && !m_editor->isHidden() && state() == QAbstractItemView::EditingState;
}

void TqvStringGrid::showEditor()
{
    if (!(m_options & goEditing) || state() == QAbstractItemView::EditingState)
        return;
    const QModelIndex ix = currentIndex();
    if (ix.isValid())
        edit(ix);
}

void TqvStringGrid::hideEditor()
{
    if (!isEditorShowing())
        return;
    TqvInplaceEditor* editor = m_editor;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TqvStringGrid::closeOpenEditor()
{
    if (!m_editor || state() != QAbstractItemView::EditingState)
        return;
    TqvInplaceEditor* editor = m_editor;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// The keys an open cell editor sees first; true when the key was dealt with here. A commit
// that ended the edit (the window's answer closed the editor, rebuilt the grid or closed the
// window) spends the key: it neither moves nor reaches the editor.
bool TqvStringGrid::editorKeyPress(TqvInplaceEditor* editor, QKeyEvent* event)
{
    const bool access = m_gridMode == geAccess;
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (!access)
            return false;
        // The editor stays up in this mode, so Escape keeps the typed text.
        if (editor->InputComplite())
            editor->selectAll();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Home:
    case Qt::Key_End:
        return access && !editor->InputComplite();
    case Qt::Key_Down:
        if (editor->isPickList() && (!access || alt)) {
            editor->dropDown();
            return true;
        }
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!access || editor->InputComplite())
            QTableView::keyPressEvent(event);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (!editor->InputComplite())
            return true;
        const bool whole = editor->text().isEmpty()
                           || (editor->selectionStart() == 0 && editor->selectedText() == editor->text());
        if (!access || !whole)
            return false;
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        if (Col() + step >= FixedCols() && Col() + step < ColCount())
            setCurrentCell(Col() + step, Row());
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (access) {
            if (editor->InputComplite())
                gridEnter(event->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (m_gridMode == geExcel && editor->editStyle() == geSimple) {
            gridEnter(event->modifiers() & Qt::ShiftModifier);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Enter on the grid: the next column in geAccess; in geExcel, on a plain column, the
// editor closes and the next (Shift: previous) row becomes current.
void TqvStringGrid::gridEnter(bool shift)
{
    if (m_gridMode == geAccess) {
        if (Col() < ColCount() - 1)
            setCurrentCell(Col() + 1, Row());
        else if (m_editor)
            m_editor->selectAll();
        return;
    }
    if (m_gridMode == geExcel && isSimpleColumn(Col())) {
        hideEditor();
        if (!shift && Row() < RowCount() - 1)
            setCurrentCell(Col(), Row() + 1);
        else if (shift && Row() > FixedRows())
            setCurrentCell(Col(), Row() - 1);
    }
}

void TqvStringGrid::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const bool excelPlain = m_gridMode == geExcel && isSimpleColumn(Col());
        if (m_gridMode == geAccess || excelPlain)
            gridEnter(event->modifiers() & Qt::ShiftModifier);
        else if (isEditorShowing())
            hideEditor();
        else
            showEditor();
        return;
    }
    if (isPrintableAscii(event) && GetEditStyles(Col()) == geCheckBox && currentIndex().isValid()) {
        toggleCurrentCheck();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TqvStringGrid::keyboardSearch(const QString& search)
{
    Q_UNUSED(search);
}

void TqvStringGrid::toggleCurrentCheck()
{
    SetChecked(Col(), Row(), !GetChecked(Col(), Row()));
}

void TqvStringGrid::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    const QModelIndex ix = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && ix.isValid() && ix == currentIndex()
        && GetEditStyles(Col()) == geCheckBox)
        toggleCurrentCheck();
}

void TqvStringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press too: a check cell toggles again.
    const QModelIndex ix = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && ix.isValid() && isCheckColumn(ix.column() + FixedCols())) {
        mousePressEvent(event);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TqvStringGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (isEditorShowing())
        emit OnShowEditor(this, Col(), Row(), m_editor);
    else if (m_options & goAlwaysShowEditor)
        showEditor();
}

void TqvStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    const QWidget* focus = QApplication::focusWidget();
    const bool active = hasFocus() || (focus && isAncestorOf(focus));
    if ((m_options & goAlwaysShowEditor) && active && current.isValid())
        showEditor();
}

void TqvStringGrid::DrawCheck(QPainter* painter, int col, int row, const QRect& rect, bool enabled) const
{
    QStyleOptionButton box;
    box.initFrom(this);
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, &box, this);
    box.rect = QRect(rect.left() + (rect.width() - w) / 2, rect.top() + (rect.height() - h) / 2, w, h);
    const int value = Cells(col, row).trimmed().toInt();
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_Enabled
                   | QStyle::State_HasFocus | QStyle::State_MouseOver);
    box.state |= value == 1 ? QStyle::State_On : (value == 2 ? QStyle::State_NoChange : QStyle::State_Off);
    if (enabled)
        box.state |= QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
    if (m_flatCheckBox) {
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(palette().color(QPalette::Base));
        painter->drawRect(box.rect.adjusted(1, 1, -2, -2));
        painter->setPen(palette().color(QPalette::Dark));
        painter->drawRect(box.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

// Editing in the record-per-row grid: the grid's side of the cell editor, and the editor.
#include "controls/qvdbgrid_edit.h"

#include "controls/qvstatusline.h"
#include "core/widgets/qvsub_msg.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A blob is edited as the hex of its first bytes only: its whole text may be megabytes.
constexpr int kBlobEditBytes = 100;

bool binaryField(const Field* f)
{
    const FieldType t = f->dataType();
    return t == FieldType::Bytes || t == FieldType::VarBytes || t == FieldType::Blob;
}

}   // namespace

// ---- the grid's side --------------------------------------------------------------------

void TqvDBGridV::keyboardSearch(const QString& search)
{
    Q_UNUSED(search);
}

TDBGridItem* TqvDBGridV::currentItem() const
{
    if (m_dataCol < 0 || m_dataCol >= m_items->Count())
        return nullptr;
    return m_items->item(m_dataCol);
}

bool TqvDBGridV::canModifyCell() const
{
    if (m_readOnly || !m_link->Active() || !dataSet()->canModify() || !dataSet()->recordRefusal().isEmpty())
        return false;
    const TDBGridItem* item = currentItem();
    if (!item || item->ReadOnly())
        return false;
    const Field* f = item->field();
    return f && !IsFieldReadOnly(f) && !binaryField(f);
}

QString TqvDBGridV::ReadOnlyCellText() const
{
    const TDBGridItem* item = currentItem();
    if (!m_link->Active() || !item || (CanEditShow() && canModifyCell()))
        return {};
    if (m_readOnly || !(m_options & dgEditing) || (m_options & dgRowSelect))
        return m_readOnlyReason.isEmpty() ? u"編集が有効になっていないため、書き込めません。"_s : m_readOnlyReason;
    if (!dataSet()->canModify()) {
        const QString why = dataSet()->readOnlyReason(-1);
        return why.isEmpty() ? u"この結果セットには書き込み出来ません。"_s : why;
    }
    if (QString why = dataSet()->recordRefusal(); !why.isEmpty())
        return why;
    const Field* f = item->field();
    QString name = item->Title()->Caption();
    if (name.isEmpty())
        name = f ? f->fieldName() : item->FieldName();
    const QString refused = u"列 %1 には書き込み出来ません。"_s.arg(name);
    if (f)
        if (const QString why = dataSet()->readOnlyReason(f->index()); !why.isEmpty())
            return why;
    // The editor holds text: a binary value has none that the grid could write back.
    if (f && binaryField(f))
        return refused + u"バイナリの値はグリッドでは入力できません。"_s;
    return refused;
}

void TqvDBGridV::RefuseWrite()
{
    // Without a cell there is nothing to refuse. The bell rings once for the cell; the
    // status line keeps saying why (the same text again, should something else have written
    // there meanwhile).
    if (!m_link->Active() || !currentItem())
        return;
    const QPoint cell(m_dataCol, m_link->ActiveRecord());
    if (cell != m_refusedCell) {
        m_refusedCell = cell;
        QApplication::beep();
    }
    const QString text = ReadOnlyCellText();
    if (IStatusLine* line = StatusLine(); line && !text.isEmpty())
        line->SetMessage(text);
}

bool TqvDBGridV::CanEditModify()
{
    if (!canModifyCell())
        return false;
    DataSet* ds = dataSet();
    if (ds->state() == DataSet::State::Browse) {
        // Typing into an empty result starts its first record.
        if (ds->isEmpty())
            ds->append();
        else
            ds->edit();
    }
    const bool editing = ds->state() == DataSet::State::Edit || ds->state() == DataSet::State::Insert;
    if (editing)
        m_link->Modified();
    return editing;
}

bool TqvDBGridV::CanEditShow() const
{
    const TDBGridItem* item = currentItem();
    return m_layoutLock == 0 && (m_options & dgEditing) && !(m_options & dgRowSelect) && m_link->Active()
        && m_link->ActiveRecord() >= 0 && item && item->Showing();
}

QString TqvDBGridV::GetEditTextOf(const Field* f) const
{
    if (!f || m_link->ActiveRecord() < 0 || f->isNull())
        return {};
    if (f->dataType() == FieldType::Blob)
        return f->asString().left(2 + 2 * kBlobEditBytes);   // "0x" and two digits a byte
    return f->editText();
}

QString TqvDBGridV::GetEditText(int dataCol)
{
    const Field* f = m_link->Active() && dataCol >= 0 && dataCol < m_items->Count() ? m_items->item(dataCol)->field()
                                                                                       : nullptr;
    m_editText = GetEditTextOf(f);
    return m_editText;
}

void TqvDBGridV::SetEditText(const QString& value)
{
    m_editText = value;
}

int TqvDBGridV::GetEditLimit() const
{
    const Field* f = SelectedField();
    // A date or time read as text takes every form of it typed, longer than the text it is
    // read as ("2024-05-06 07:08:09" into a time).
    if (f && (f->dataType() == FieldType::String || f->dataType() == FieldType::WideString)
        && !f->dateTimeReadAsText())
        return f->def().size;
    return 0;
}

TEditStyle TqvDBGridV::GetEditStyle(int dataCol) const
{
    if (dataCol < 0 || dataCol >= m_items->Count())
        return TEditStyle::esSimple;
    TDBGridItem* col = m_items->item(dataCol);
    switch (col->ButtonStyle()) {
    case TColumnButtonStyle::cbsEllipsis: return TEditStyle::esEllipsis;
    case TColumnButtonStyle::cbsNone: return TEditStyle::esSimple;
    case TColumnButtonStyle::cbsAuto: break;
    }
    if (!col->field())
        return TEditStyle::esSimple;
    if (col->hasPickList() && !col->PickList().isEmpty() && !col->ReadOnly())
        return TEditStyle::esPickList;
    return TEditStyle::esSimple;
}

void TqvDBGridV::EditButtonPressed()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

void TqvDBGridV::StoreEditText()
{
    Field* f = SelectedField();
    // A binary cell shows a cut hex text that must never be written back.
    if (!f || binaryField(f))
        return;
    f->setAsString(m_editText);
}

void TqvDBGridV::storePendingEdit()
{
    m_link->UpdateData();
}

void TqvDBGridV::editorHandOver(const QString& text, int key, Qt::KeyboardModifiers shift)
{
    SetEditText(text);
    try {
        KeyDown(key, shift);
    } catch (const std::exception& e) {
        showError(e);
    }
}

TDBGridInplaceEdit* TqvDBGridV::InplaceEditor() const
{
    return m_editor;
}

bool TqvDBGridV::EditorMode() const
{
    return m_editorShowing;
}

void TqvDBGridV::SetEditorMode(bool on)
{
    if (on)
        ShowEditor();
    else
        HideEditor();
}

void TqvDBGridV::ensureEditor()
{
    if (!m_editor) {
        m_editor = static_cast<TDBGridInplaceEdit*>(m_delegate->createEditor(viewport(), {}, currentIndex()));
        m_editor->hide();
    }
}

void TqvDBGridV::ShowEditor()
{
    if (!CanEditShow())
        return;
    ensureEditor();
    if (!m_editorShowing) {
        m_editorShowing = true;
        m_editor->UpdateContents();
    }
    placeEditor();
    m_editor->show();
    if (hasFocus())
        m_editor->setFocus();
}

void TqvDBGridV::HideEditor()
{
    if (!m_editorShowing)
        return;
    m_editorShowing = false;
    const bool hadFocus = m_editor->hasFocus();
    m_editor->CloseUp(false);
    m_editor->hide();
    if (hadFocus)
        setFocus();
}

void TqvDBGridV::InvalidateEditor()
{
    if (m_editorShowing)
        m_editor->UpdateContents();
}

void TqvDBGridV::updateEditorVisibility()
{
    if (!CanEditShow() || m_editorHeld)
        HideEditor();
    else if (m_options & dgAlwaysShowEditor)
        ShowEditor();
}

void TqvDBGridV::placeEditor()
{
    if (!m_editorShowing || !m_editor)
        return;
    const QModelIndex ix = cellIndex(m_link->ActiveRecord(), m_dataCol);
    QRect r = visualRect(ix);
    if (m_options & dgColLines)
        r.setRight(r.right() - 1);
    if (m_options & dgRowLines)
        r.setBottom(r.bottom() - 1);
    m_editor->setGeometry(r);
}

void TqvDBGridV::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (m_editorShowing && m_editor)
        m_editor->setFocus();
    viewport()->update();
}

void TqvDBGridV::focusLeft(QWidget* now)
{
    Q_UNUSED(now);
    viewport()->update();
    if (!m_link->Active())
        return;
    try {
        DataSet* ds = dataSet();
        if ((m_options & dgCancelOnExit) && ds->state() == DataSet::State::Insert && !ds->modified()
            && !m_link->isModified())
            ds->cancel();
        else
            storePendingEdit();
    } catch (const std::exception& e) {
        // The focus comes back once the change that took it away has ended.
        const QString text = failureText(e);
        QTimer::singleShot(0, this, [this, text] {
            setFocus();
            MsgBox(text, MB_OK | MB_ICONERROR);
        });
    }
}

void TqvDBGridV::ExitControl()
{
    try {
        storePendingEdit();
    } catch (const std::exception& e) {
        setFocus();
        showError(e);
    }
}

// ---- the editor -------------------------------------------------------------------------

TDBGridInplaceEdit::TDBGridInplaceEdit(TqvDBGridV* grid, QWidget* parent)
    : QLineEdit(parent), m_grid(grid), m_button(new QToolButton(this))
{
    setFrame(false);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (m_style == TEditStyle::esPickList) {
            ListVisible() ? CloseUp(false) : DropDown();
            return;
        }
        // The frame's answer opens a dialog, which takes the focus and may end this edit,
        // and rewrites the record: it runs once the button's own click has returned, from
        // the grid, which outlives its editor.
        QMetaObject::invokeMethod(m_grid, [grid = m_grid] { grid->EditButtonPressed(); }, Qt::QueuedConnection);
    });
    connect(this, &QLineEdit::textEdited, this, &TDBGridInplaceEdit::edited);
}

void TDBGridInplaceEdit::UpdateContents()
{
    CloseUp(false);
    const int dataCol = m_grid->SelectedIndex();
    TDBGridItem* item = m_grid->currentItem();
    m_style = m_grid->GetEditStyle(dataCol);
    const int limit = m_grid->GetEditLimit();
    setMaxLength(limit > 0 ? limit : std::numeric_limits<int>::max());
    setText(m_grid->GetEditText(dataCol));
    setReadOnly(!item || item->ReadOnly() || !m_grid->canModifyCell());
    if (item)
        setFont(item->Font());
    m_button->setVisible(m_style != TEditStyle::esSimple);
    m_button->setText(m_style == TEditStyle::esPickList ? u"▼"_s : u"…"_s);
    placeButton();
    selectAll();
    m_textOpen = false;
}

void TDBGridInplaceEdit::OpenText()
{
    m_textOpen = true;
    end(false);
}

void TDBGridInplaceEdit::placeButton()
{
    // Whether the button is wanted, not whether it shows now: the grid lays its editor out
    // while the editor is hidden, where no child counts as visible.
    const int w = !m_button->isHidden() ? std::min(height() + 2, kEditButtonWidth) : 0;
    m_button->setGeometry(width() - w, 0, w, height());
    setTextMargins(0, 0, w, 0);
}

void TDBGridInplaceEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

void TDBGridInplaceEdit::edited(const QString& text)
{
    try {
        if (!m_grid->CanEditModify()) {
            setText(m_grid->EditText());
            return;
        }
    } catch (const std::exception& e) {
        setText(m_grid->EditText());
        TqvDBGridV::showErrorBox(e);
        return;
    }
    m_grid->SetEditText(text);
}

bool TDBGridInplaceEdit::WholeTextSelected() const
{
    // Counted in characters: a selection of every character is the whole text.
    return selectionStart() <= 0 && selectedText().size() >= text().size();
}

bool TDBGridInplaceEdit::forwardsToGrid(const QKeyEvent* e) const
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool alt = e->modifiers() & Qt::AltModifier;
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
    case Qt::Key_Insert:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return !alt;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Over the whole text they leave the cell; in opened text they
        // move the caret.
        return !m_textOpen && (WholeTextSelected() || (ctrl && (m_grid->Options() & dgAlwaysShowEditor)));
    case Qt::Key_Home:
    case Qt::Key_End:
        // With the editor always shown, a cell passed over (its whole text selected) lets
        // them move between cells; typed or opened text keeps them.
        return !m_textOpen && (m_grid->Options() & dgAlwaysShowEditor) && (ctrl || WholeTextSelected());
    case Qt::Key_Delete:
        return ctrl;
    default:
        return false;
    }
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    if (clipboardKey(event, this))
        return;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool alt = mods & Qt::AltModifier;
    if (key == Qt::Key_F2 && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        OpenText();
        return;
    }
    if (m_style == TEditStyle::esPickList && (key == Qt::Key_F4 || (alt && (key == Qt::Key_Down || key == Qt::Key_Up)))) {
        ListVisible() ? CloseUp(true) : DropDown();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || forwardsToGrid(event)) {
        m_grid->editorHandOver(text(), key == Qt::Key_Enter ? int(Qt::Key_Return) : key, mods);
        return;
    }
    if (isReadOnly()) {
        // A character, Delete or Backspace on a cell that takes no writing: refused and
        // told, and the key goes no further (the grid would only hand it back).
        const QString typed = event->text();
        const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier));
        const bool writes = (!typed.isEmpty() && typed.front().isPrint()) || key == Qt::Key_Delete
                            || key == Qt::Key_Backspace;
        if (plain && writes) {
            m_grid->RefuseWrite();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TDBGridInplaceEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    m_textOpen = true;
}

void TDBGridInplaceEdit::DoEditButtonClick()
{
    m_grid->EditButtonPressed();
}

bool TDBGridInplaceEdit::ListVisible() const
{
    return m_list && m_list->isVisible();
}

void TDBGridInplaceEdit::DropDown()
{
    if (ListVisible())
        return;
    TDBGridItem* item = m_grid->currentItem();
    if (!item)
        return;
    if (!m_list) {
        m_list = new QListWidget(this);
        m_list->setWindowFlags(Qt::Popup);
        m_list->installEventFilter(this);
        connect(m_list, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
    }
    m_list->clear();
    m_list->addItems(item->PickList());
    m_list->setFont(font());
    const int rows = std::clamp(int(item->PickList().size()), 1, std::max(1, item->DropDownRows()));
    const int rowHeight = std::max(1, m_list->sizeHintForRow(0));
    m_list->resize(width(), rows * rowHeight + 2 * m_list->frameWidth());
    // The list opens at the cell's value, so Return keeps it; a value it does not hold leaves
    // no item chosen, and Return then closes the list without a change.
    const QList<QListWidgetItem*> same = m_list->findItems(text(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    m_list->setCurrentItem(same.isEmpty() ? nullptr : same.front(), QItemSelectionModel::ClearAndSelect);
    m_list->move(mapToGlobal(QPoint(0, height())));
    m_list->show();
    m_list->setFocus();
    if (!same.isEmpty())
        m_list->scrollToItem(same.front(), QAbstractItemView::PositionAtCenter);
}

void TDBGridInplaceEdit::CloseUp(bool accept)
{
    if (!ListVisible())
        return;
    // The item the list's focus made current is no choice; a chosen item is selected.
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    const QListWidgetItem* chosen = selected.isEmpty() ? nullptr : selected.front();
    const QString value = chosen ? chosen->text() : QString();
    m_list->hide();
    setFocus();
    if (!accept || !chosen)
        return;
    try {
        if (!m_grid->CanEditModify())
            return;
    } catch (const std::exception& e) {
        TqvDBGridV::showErrorBox(e);
        return;
    }
    setText(value);
    m_grid->SetEditText(value);
    selectAll();
}

bool TDBGridInplaceEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        switch (ke->key()) {
        case Qt::Key_Escape: CloseUp(false); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: CloseUp(true); return true;
        default: break;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

void TDBGridInplaceEdit::copy()
{
    if (m_grid->SelectedRows().Count() > 0)
        m_grid->copy();
    else
        QLineEdit::copy();
}

void TDBGridInplaceEdit::paste()
{
    // An empty clipboard has nothing to give: the cell keeps its text, and nothing is
    // written.
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    // Only asked, not started: an edit opened here would be posted unchanged by the first
    // inserted record.
    if (isReadOnly() || !m_grid->canModifyCell()) {
        m_grid->RefuseWrite();
        return;
    }
    if (!text.contains(u"\r\n"_s) && !text.contains(u'\t')) {
        QLineEdit::paste();
        return;
    }
    try {
        m_grid->pasteRecords(text);
    } catch (const std::exception& e) {
        TqvDBGridV::showErrorBox(e);
    }
}

void TDBGridInplaceEdit::clear()
{
    if (m_grid->SelectedRows().Count() > 0) {
        if (m_grid->canModifyCell())
            m_grid->deleteSelectedRecords();
        return;
    }
    if (isReadOnly()) {
        if (hasSelectedText())
            m_grid->RefuseWrite();
        return;
    }
    del();
}

// ---- the delegate -----------------------------------------------------------------------

void TDBGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    m_grid->paintCell(painter, option.rect, m_grid->recordOf(index), m_grid->dataColOf(index));
}

QWidget* TDBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return new TDBGridInplaceEdit(m_grid, parent);
}

void TDBGridDelegate::setEditorData(QWidget* editor, const QModelIndex&) const
{
    static_cast<TDBGridInplaceEdit*>(editor)->UpdateContents();
}

void TDBGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    m_grid->SetEditText(static_cast<TDBGridInplaceEdit*>(editor)->text());
}

void TDBGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

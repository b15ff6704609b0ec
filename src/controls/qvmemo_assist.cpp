/*
 * Runs the code-assist popup: a flat two-column list that takes the keyboard focus while a hidden
 * line edit, Buf, keeps its own copy of the word being typed. Candidates go in through
 * AddCandidate and the word through SetBuffer, but rows appear only once ShowItems has filtered
 * them; ShowList then shows the popup and focuses it. Typing changes Buf, filters again and passes
 * the key on to the editor, so Buf and the editor's text move together. Closing goes through the
 * editor, whose CodeAssist pointer decides whether this popup still counts as open.
 */
#include "controls/qvmemo_assist.h"

#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "controls/qvmemo_assist_model.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub_options.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSizeGrip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPopupFontSize = 10;
// These counts are rows added to the listed ones before the view handles the action, not distances
// to scroll.
constexpr int kPageRows = 8;     // Page Down
constexpr int kScrollRows = 6;   // a scroll bar action
constexpr int kWheelRows = 8;

} // namespace

// Every candidate, the indexes of those passing the filter and how many of these are
// listed: rows exist only for the listed ones, so a long list costs one pass per keystroke
// and never more than the listed rows.
class TqvCodeAssistModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_listed; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_listed)
            return {};
        // A row is a position in the filtered list; m_filtered turns it into the index shared by
        // the three candidate lists.
        const int i = m_filtered[size_t(index.row())];
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? CaptionList[i] : SubItemList[i];
        // A negative image number means the candidate has no icon.
        if (role == Qt::DecorationRole && index.column() == 0 && ImageList[size_t(i)] >= 0)
            return ObjectImages().icon(ImageList[size_t(i)]);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2)
            return m_headers[section];
        return {};
    }

    void setHeaders(const QString& name, const QString& type)
    {
        m_headers[0] = name;
        m_headers[1] = type;
        emit headerDataChanged(Qt::Horizontal, 0, 1);
    }

    // The three lists grow in step, so one index finds the same candidate in each. The view is not
    // notified here: new candidates show up with the next filter().
    void add(const CodeAssistCandidate& c)
    {
        CaptionList << c.caption;
        SubItemList << c.typeText;
        ImageList.push_back(c.image);
    }

    // Narrows the candidates to those matching buffer and lists at most itemMax of them. m_upper
    // follows CaptionList by position, so candidates may only be appended. The reset also drops
    // the view's current row, which ShowItems sets again.
    void filter(const QString& buffer, int itemMax)
    {
        // Upper-cased once per candidate, not once per keystroke.
        for (qsizetype i = m_upper.size(); i < CaptionList.size(); ++i)
            m_upper << CodeAssistUpper(CaptionList[i]);
        beginResetModel();
        m_filtered = CodeAssistMatches(m_upper, buffer);
        m_listed = std::min(int(m_filtered.size()), std::max(itemMax, 0));
        endResetModel();
    }

    // Lists up to more further matches without a reset, so the selection survives. With 250
    // matches and 100 listed, list(8) inserts rows 100 to 107 and m_listed becomes 108; once all
    // matches are listed it does nothing.
    void list(int more)
    {
        const int to = std::min(int(m_filtered.size()), m_listed + std::max(more, 0));
        if (to <= m_listed)
            return;
        // The last row passed to beginInsertRows is inclusive, hence to - 1.
        beginInsertRows({}, m_listed, to - 1);
        m_listed = to;
        endInsertRows();
    }

    [[nodiscard]] int filteredCount() const { return int(m_filtered.size()); }
    [[nodiscard]] QString caption(int row) const
    {
        // A row that is not listed gives an empty caption instead of reading past m_filtered.
        return row >= 0 && row < m_listed ? CaptionList[m_filtered[size_t(row)]] : QString();
    }

    QStringList CaptionList;
    QStringList SubItemList;
    std::vector<int> ImageList;

private:
    QStringList m_upper;
    std::vector<int> m_filtered;   // CaptionListW, SubItemListW and ImageListW as indexes
    // Length of the listed front part of m_filtered, never more than its size; 0 until the first
    // filter().
    int m_listed = 0;
    QString m_headers[2];
};

TqvCodeAssist::TqvCodeAssist(TqvMemo* AEdit, QWidget* AOwner, int X, int Y) : QTreeView(AOwner), FOwner(AEdit)
{
    setObjectName(u"CodeAssist"_s);
    hide();
    // A sub-window, so the size grip resizes the popup rather than the window holding it.
    setWindowFlags(windowFlags() | Qt::SubWindow);
    m_model = new TqvCodeAssistModel(this);
    setModel(m_model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this attribute, text composed by an input method would not reach inputMethodEvent.
    setAttribute(Qt::WA_InputMethodEnabled);
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    setFont(QFont(ResolveFontFamily(kDefaultFontName), kPopupFontSize));

    // Never shown: it only supplies the text and cursor logic for the popup's copy of the word.
    Buf = new QLineEdit(this);
    Buf->setObjectName(u"Buf"_s);
    Buf->hide();
    m_grip = new QSizeGrip(this);

    connect(this, &QAbstractItemView::doubleClicked, this, [this] { AcceptSelected(); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        for (int i = 0; i < kScrollRows; ++i)
            AddItems();
    });

    if (AEdit) {
        const QPoint editorPos = AOwner ? AOwner->mapFromGlobal(AEdit->mapToGlobal(QPoint(0, 0))) : QPoint(0, 0);
        // CASize holds width and height as x and y. With a remembered 300 x 200, X 500, an editor
        // 600 wide and editorPos at 0, 0, the popup would pass the right edge by 230 including the
        // gap, so it lands at left 270, 300 x 150.
        setGeometry(CodeAssistPopupRect(QSize(AEdit->CASize.x(), AEdit->CASize.y()), X, Y, editorPos, AEdit->width(),
                                        AEdit->Prop().Font.Size));
    }
}

TqvCodeAssist::~TqvCodeAssist() = default;

void TqvCodeAssist::SetColumns(const QString& nameCaption, const QString& typeCaption)
{
    m_model->setHeaders(nameCaption, typeCaption);
    // The widths are those CloseCodeAssist stored from an earlier popup; with fewer than two of
    // them the header keeps its own.
    if (FOwner && FOwner->CAColWidths.size() >= 2) {
        header()->resizeSection(0, FOwner->CAColWidths[0]);
        header()->resizeSection(1, FOwner->CAColWidths[1]);
    }
}

void TqvCodeAssist::AddCandidate(const CodeAssistCandidate& candidate)
{
    m_model->add(candidate);
}

// Changes only the text; the list stays as it was until ShowItems runs.
void TqvCodeAssist::SetBuffer(const QString& buffer)
{
    Buf->setText(buffer);
    Buf->end(false);
}

void TqvCodeAssist::ShowItems()
{
    if (isVisible())
        setFocus();
    const QString trimmed = Buf->text().trimmed();
    // Set only when it differs, because setText moves the cursor to the end and would lose a
    // position inside the word.
    if (trimmed != Buf->text())
        Buf->setText(trimmed);
    m_model->filter(trimmed, ItemMax);
    // With no match there is no current row, and accepting then inserts nothing.
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0, 0));
}

int TqvCodeAssist::VisibleCount() const
{
    return m_model->rowCount();
}

void TqvCodeAssist::AcceptSelected()
{
    accept(nullptr);
}

void TqvCodeAssist::ShowList()
{
    show();
    raise();
    setFocus();
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0, 0));
}

void TqvCodeAssist::AddItems()
{
    m_model->list(1);
}

TqvMemo* TqvCodeAssist::Editor() const
{
    return FOwner;
}

QString TqvCodeAssist::Buffer() const
{
    return Buf->text();
}

int TqvCodeAssist::FilteredCount() const
{
    return m_model->filteredCount();
}

QString TqvCodeAssist::ListedCaption(int row) const
{
    return m_model->caption(row);
}

// False once the editor is gone, has cleared its pointer or has moved on to another popup.
bool TqvCodeAssist::open() const
{
    return FOwner && FOwner->CodeAssist == this;
}

// The editor does the closing: it stores the size and column widths, hides the popup and deletes
// it later, so the calling handler can go on using its members. A second call does nothing, as
// open() is false by then.
void TqvCodeAssist::close()
{
    if (open())
        FOwner->CloseCodeAssist();
}

void TqvCodeAssist::sendToEditor(const QKeyEvent* key)
{
    if (!FOwner)
        return;
    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                   ushort(key->count()));
    QCoreApplication::sendEvent(FOwner, &copy);
}

void TqvCodeAssist::mirror(const QKeyEvent* key)
{
    if (open())
        sendToEditor(key);
}

// The caption is read and inserted before closing, while the selection still stands. With "Or"
// typed and Orders selected, "." first replaces the word with the accepted name and then goes to
// the editor itself, giving "Orders." when names are not bracketed. A null key, as from a double
// click, sends nothing afterwards.
void TqvCodeAssist::accept(const QKeyEvent* key)
{
    const QPointer<TqvMemo> editor = FOwner;
    const QModelIndex current = currentIndex();
    if (editor && current.isValid())
        editor->PutCodeAssistText(CodeAssistInsertText(m_model->caption(current.row()), RWTable, UseBQuote));
    close();
    if (editor && key && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        sendToEditor(key);
}

bool TqvCodeAssist::event(QEvent* e)
{
    // Tab accepts like Enter instead of moving the focus on.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QTreeView::event(e);
}

// Sorts keys into four kinds: moves through the list stay in the tree, cursor moves and edits
// change Buf and are mirrored, accepting keys go to accept(), and keys that leave the word close
// the popup first.
void TqvCodeAssist::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return;
    case Qt::Key_PageDown:
        // Rows are added before the tree handles the key, so the current row can move past what
        // was the last listed one.
        m_model->list(kPageRows);
        QTreeView::keyPressEvent(e);
        return;
    case Qt::Key_End:
        // More than can be missing; list() stops at the last match.
        m_model->list(m_model->filteredCount());
        QTreeView::keyPressEvent(e);
        return;
    case Qt::Key_Down:
        AddItems();
        QTreeView::keyPressEvent(e);
        return;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
        QTreeView::keyPressEvent(e);
        return;
    case Qt::Key_Left:
        // At the word's start, Left leaves the word, so the popup closes. The key then needs
        // sendToEditor, since mirror() sends nothing once the popup is closed.
        if (Buf->cursorPosition() > 0) {
            Buf->cursorBackward(false);
            mirror(e);
        } else {
            close();
            sendToEditor(e);
        }
        return;
    case Qt::Key_Right:
        // The same at the other end: with "Or" in Buf and the cursor at 2, Right closes the popup
        // and moves the editor's caret.
        if (Buf->cursorPosition() >= Buf->text().size()) {
            close();
            sendToEditor(e);
        } else {
            Buf->cursorForward(false);
            mirror(e);
        }
        return;
    case Qt::Key_Delete:
        Buf->del();
        ShowItems();
        mirror(e);
        return;
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept(e);
        return;
    case Qt::Key_Space:
        // Ctrl+Space is swallowed while the popup has the focus.
        if (!ctrl)
            accept(e);
        return;
    case Qt::Key_Backspace:
        // With nothing of the word left before the cursor, Backspace would delete text in front of
        // it, so the popup closes before the editor gets the key.
        if (Buf->cursorPosition() == 0) {
            close();
            sendToEditor(e);
        } else {
            Buf->backspace();
            ShowItems();
            mirror(e);
        }
        return;
    default:
        break;
    }
    if (ctrl && e->key() == Qt::Key_V) {
        if (FOwner)
            FOwner->paste();
        return;
    }
    if (ctrl && e->key() == Qt::Key_X) {
        if (FOwner)
            FOwner->cut();
        return;
    }
    const QString text = e->text();
    if (!text.isEmpty() && text[0].isPrint()) {
        // These characters end a name: they accept the selected candidate and are then typed after
        // it.
        if (text == u"%"_s || text == u","_s || text == u"."_s || text == u";"_s) {
            accept(e);
            return;
        }
        Buf->insert(text);
        ShowItems();
        mirror(e);
        return;
    }
    QCoreApplication::sendEvent(Buf, e);
    mirror(e);
}

// Composed text arrives here rather than as key presses. Events without a commit string change
// nothing; committed text goes into Buf, filters the list and is passed to the editor as a new
// event holding only the commit.
void TqvCodeAssist::inputMethodEvent(QInputMethodEvent* e)
{
    const QString commit = e->commitString();
    if (commit.isEmpty()) {
        e->accept();
        return;
    }
    Buf->insert(commit);
    ShowItems();
    if (open()) {
        QInputMethodEvent copy;
        copy.setCommitString(commit);
        QCoreApplication::sendEvent(FOwner, &copy);
    }
    e->accept();
}

void TqvCodeAssist::wheelEvent(QWheelEvent* e)
{
    // Listed first, so the scroll range already covers the new rows when the tree scrolls.
    m_model->list(kWheelRows);
    QTreeView::wheelEvent(e);
}

// Closes the popup when the focus goes anywhere but its editor or its own child widgets, including
// when no widget of the application has it. CloseCodeAssist clears the editor's pointer before
// moving the focus, so the event that causes finds open() false and does not close again.
void TqvCodeAssist::focusOutEvent(QFocusEvent* e)
{
    QTreeView::focusOutEvent(e);
    if (!isEnabled() || !open())
        return;
    QWidget* to = QApplication::focusWidget();
    if (to == FOwner || (to && isAncestorOf(to)))
        return;
    close();
}

void TqvCodeAssist::resizeEvent(QResizeEvent* e)
{
    QTreeView::resizeEvent(e);
    m_grip->resize(m_grip->sizeHint());
    m_grip->move(width() - m_grip->width(), height() - m_grip->height());
    // Keeps the grip above the view's other child widgets, which share that corner.
    m_grip->raise();
}

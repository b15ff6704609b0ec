#include "controls/qvmemo.h"

#include "controls/qvmemo_assist.h"
#include "controls/qvmemo_assist_model.h"
#include "controls/qvmemo_lexer.h"
#include "controls/qvmemo_ruler.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <bit>

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

// The component's own accessible for an editor counts the characters from the start of the
// text to the caret at every caret move and every paint after an edit: at the end of a large
// script that is a pass over all of it, and Qt creates an editor's accessible even when no
// assistive technology listens. Unless one does (accessibility active), the editor gets a
// plain accessible widget instead; with one listening, the component's full text support
// stays, at its cost.
QAccessibleInterface* plainMemoAccessible(const QString& className, QObject* object)
{
    if (className != u"TqvMemo"_s || !object->isWidgetType() || QAccessible::isActive())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
}

// At least the UTF-8 bytes of text: a surrogate pair counts 6 for its 4.
qsizetype utf8Bound(QStringView text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.data());
    qsizetype bytes = text.size();
    constexpr qsizetype kBlock = 64 * 1024;
    for (qsizetype at = 0; at < text.size(); at += kBlock) {
        // Counted per block in 32 bits, which the compiler runs many characters at a time.
        quint32 extra = 0;
        for (qsizetype i = at, end = std::min(text.size(), at + kBlock); i < end; ++i)
            extra += quint32(units[i] >= 0x80) + quint32(units[i] >= 0x800);
        bytes += extra;
    }
    return bytes;
}

// Bytes left free after a large loaded text.
constexpr qsizetype kTypingRoom = 64 * 1024;

constexpr int kRowMarkMargin = 1;
constexpr int kRowMarkMask = 0x3FF;

}   // namespace

TqvMemo::TqvMemo(QWidget* parent) : QsciScintilla(parent)
{
    [[maybe_unused]] static const bool accessibleInstalled = [] {
        QAccessible::installFactory(plainMemoAccessible);
        return true;
    }();
    m_lexer = new TqvMemoLexer(this);
    setUtf8(true);
    setEolMode(EolWindows);
    SendScintilla(SCI_SETRECTANGULARSELECTIONMODIFIER, SCMOD_ALT);
    // Line layouts are cached for the page shown, not for the whole of a large script.
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    // Styling and line states change with every paint of a large script; only the edits
    // and the marks are worth a notification, and of the edits only the notice before each.
    // The notice after an insert or delete makes the component's accessibility support
    // convert the text concerned and count the characters from the start of the text: a
    // pass over the whole script for every keystroke, two more conversions of all of it for
    // a load. Edits are counted as they begin and announced once, after the event that made
    // them (see noteEdit).
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE | SC_MOD_CHANGEMARKER);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, [this](int, int type) {
        if (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))
            noteEdit();
    });
    for (int n = 0; n < 10; ++n) {
        SendScintilla(SCI_MARKERDEFINE, n, SC_MARK_CHARACTER + '0' + n);
    }
    setMarginType(kRowMarkMargin, SymbolMargin);
    setMarginMarkerMask(kRowMarkMargin, kRowMarkMask);
    setMarginMarkerMask(0, 0);
    m_ruler = new TqvMemoRulerBar(this);
    connect(this, &QsciScintilla::linesChanged, this, [this] { updateLineNumberWidth(); });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) {
        updateShownMarks();
        m_ruler->update();
    });
    connect(this, &QsciScintilla::cursorPositionChanged, m_ruler, [this] { m_ruler->update(); });
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] { codeAssistCaretMoved(); });
    FDefaultSelectMode = SelectionMode();
    AssignProp(m_prop);
    FDefaultCaretFreeCaret = m_prop.Caret.FreeCaret;
}

TqvMemo::~TqvMemo()
{
    // The popup lives in the owner window and would outlive its editor.
    delete CodeAssist.data();
    // Recording or replay ends with the editor that drives it.
    EndMacroRec();
    CancelMacroExec();
    setLexer(nullptr);
}

void TqvMemo::AssignProp(const TqvMemoProp& prop)
{
    m_prop = prop;
    MapMemoProp(m_prop, *this);
    updateLineNumberWidth();
    updateRowMarkMargin();
    placeRuler();
    m_shown = {};
    updateShownMarks();
}

void TqvMemo::setText(const QString& text)
{
    // The component's own version records the old and the new text for undo, a copy of each,
    // and then drops the record; for a large script those copies are most of the load.
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    const qsizetype bytes = utf8Bound(text);
    const auto oldLength = qsizetype(SendScintilla(SCI_GETLENGTH));
    // A text about the size of the one it replaces (no more, and at least half, so that no
    // large buffer is kept for a small text) goes into that one's buffers: emptied whole,
    // the component frees them, and new ones are fresh memory again, which costs most on
    // its first touch. Emptied but for one character they stay; that character becomes a
    // plain one (no line end, no mark), the new text goes before it, and then it goes too.
    const bool reuse = oldLength >= kTypingRoom && bytes >= oldLength / 2 && bytes <= oldLength;
    if (reuse) {
        SendScintilla(SCI_DELETERANGE, 0, long(oldLength - 1));
        SendScintilla(SCI_INSERTTEXT, 0UL, "x");
        SendScintilla(SCI_DELETERANGE, 1, 1L);
        // What emptying clears: the marks of the deleted rows gather on the first one.
        SendScintilla(SCI_MARKERDELETEALL, -1);
        SendScintilla(SCI_MARGINTEXTCLEARALL);
        SendScintilla(SCI_ANNOTATIONCLEARALL);
        SendScintilla(SCI_CLEARTABSTOPS, 0);
        SendScintilla(SCI_SETFIRSTVISIBLELINE, 0);
    } else {
        SendScintilla(SCI_CLEARALL);
    }
    SendScintilla(SCI_SETEMPTYSELECTION, 0);
    // The text goes in as UTF-8 slice by slice (at the caret, which follows), into room
    // made for all of it at once: a converted copy of a whole large script would be as much
    // fresh memory again as the editor's own copy. The room left over takes the typing that
    // follows: a full buffer would be copied whole, text and styles, at the first key. A
    // small text gets room after its size (and the last slice one byte at least, so that it
    // never asks for more).
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(bytes + std::min(bytes, kTypingRoom) + 1));
    for (qsizetype at = 0; at < text.size();) {
        qsizetype count = std::min(kLoadSlice, text.size() - at);
        // A slice never ends between the halves of a character or of a CR LF.
        if (at + count < text.size() && (text[at + count - 1].isHighSurrogate() || text[at + count - 1] == u'\r'))
            ++count;
        const QByteArray slice = QStringView(text).sliced(at, count).toUtf8();
        SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(slice.size()), slice.constData());
        at += count;
    }
    if (reuse)
        SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH) - 1), 1L);
    SendScintilla(SCI_SETEMPTYSELECTION, 0);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    setReadOnly(readOnly);
    // A program that loads text and then marks itself unchanged expects the change to have
    // been told already, as the component does it; a posted announcement would come after
    // and mark the loaded text as edited.
    announceEdits();
}

void TqvMemo::noteEdit()
{
    ++m_changes;
    if (m_editsPending)
        return;
    m_editsPending = true;
    QMetaObject::invokeMethod(this, [this] { announceEdits(); }, Qt::QueuedConnection);
}

void TqvMemo::announceEdits()
{
    if (!m_editsPending)
        return;
    m_editsPending = false;
    emit textChanged();
    if (const int count = lines(); count != m_announcedLines) {
        m_announcedLines = count;
        emit linesChanged();
    }
}

int TqvMemo::WidthForColumns(int columns) const
{
    auto* self = const_cast<TqvMemo*>(this);   // the width queries change nothing
    int margins = 0;
    for (int m = 0; m < int(self->SendScintilla(SCI_GETMARGINS)); ++m)
        margins += int(self->SendScintilla(SCI_GETMARGINWIDTHN, m));
    const int column = std::max(1, int(self->SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, "0")));
    return margins + columns * column + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

void TqvMemo::updateLineNumberWidth()
{
    const TqvMemoLeftbar& bar = m_prop.Leftbar;
    if (!bar.Visible) {
        setMarginWidth(0, 0);
        return;
    }
    const int digits = std::max({bar.Column, int(QString::number(lines()).size()), 1});
    const QByteArray nines(digits, '9');
    const auto width = SendScintilla(SCI_TEXTWIDTH, STYLE_LINENUMBER, nines.constData());
    setMarginWidth(0, int(width) + bar.LeftMargin + bar.RightMargin + 4);
}

void TqvMemo::updateShownMarks()
{
    if (m_bulkEdit)
        return;
    const int first = int(SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)));
    const int last = std::min(lines() - 1, first + int(SendScintilla(SCI_LINESONSCREEN)) + 1);
    const ShownKey key{first, last, m_changes};
    if (key == m_shown)
        return;
    m_shown = key;
    const auto start = SendScintilla(SCI_POSITIONFROMLINE, first);
    const auto end = last + 1 < lines() ? SendScintilla(SCI_POSITIONFROMLINE, last + 1) : SendScintilla(SCI_GETLENGTH);
    for (int ind : {kHitBackIndicator, kHitForeIndicator, kSemiSpaceIndicator}) {
        SendScintilla(SCI_SETINDICATORCURRENT, ind);
        SendScintilla(SCI_INDICATORCLEARRANGE, start, end - start);
    }
    const QVector<TextMatch> hits = ShownHits();
    for (int ind : {kHitBackIndicator, kHitForeIndicator}) {
        SendScintilla(SCI_SETINDICATORCURRENT, ind);
        for (const TextMatch& m : hits)
            SendScintilla(SCI_INDICATORFILLRANGE, m.start, m.length);
    }
    const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, start, end - start));
    if (m_prop.Marks.SemiSpaceMark.Visible && text) {
        // U+3000, the full-width blank.
        const std::string_view shown(text, size_t(end - start));
        SendScintilla(SCI_SETINDICATORCURRENT, kSemiSpaceIndicator);
        for (size_t at = shown.find("\xE3\x80\x80"); at != std::string_view::npos; at = shown.find("\xE3\x80\x80", at + 3))
            SendScintilla(SCI_INDICATORFILLRANGE, start + qsizetype(at), 3);
    }
    const TqvMemoLeftbar& bar = m_prop.Leftbar;
    if (bar.Visible && (bar.ZeroBase || bar.ZeroLead)) {
        for (int line = first; line <= last; ++line) {
            const int number = bar.ZeroBase ? line : line + 1;
            setMarginText(line, bar.ZeroLead ? u"%1"_s.arg(number, bar.Column, 10, QChar(u'0')) : QString::number(number),
                          STYLE_LINENUMBER);
        }
    }
}

QVector<TextMatch> TqvMemo::ShownHits() const
{
    QVector<TextMatch> hits;
    if (m_hitText.isEmpty())
        return hits;
    auto* self = const_cast<TqvMemo*>(this);
    const int first = int(self->SendScintilla(SCI_DOCLINEFROMVISIBLE, self->SendScintilla(SCI_GETFIRSTVISIBLELINE)));
    const int last = std::min(lines() - 1, first + int(self->SendScintilla(SCI_LINESONSCREEN)) + 1);
    const auto start = self->SendScintilla(SCI_POSITIONFROMLINE, first);
    const auto end = last + 1 < lines() ? self->SendScintilla(SCI_POSITIONFROMLINE, last + 1) : self->SendScintilla(SCI_GETLENGTH);
    // A few bytes before the lines shown decide whether a match there starts a word.
    const auto base = std::max<qsizetype>(0, start - 4);
    const auto* text = reinterpret_cast<const char*>(self->SendScintilla(SCI_GETRANGEPOINTER, base, end - base));
    if (!text)
        return hits;
    const std::string_view shown(text, size_t(end - base));
    for (TextMatch m = FindText(shown, start - base, m_hitText, m_hitOptions | sfrDown); m.found();
         m = FindText(shown, m.start + std::max<qsizetype>(1, m.length), m_hitText, m_hitOptions | sfrDown)) {
        hits.push_back({m.start + base, m.length});
    }
    return hits;
}

void TqvMemo::SetEditorPopupMenu(QMenu* menu)
{
    setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    disconnect(this, &QWidget::customContextMenuRequested, nullptr, nullptr);
    if (menu) {
        connect(this, &QWidget::customContextMenuRequested, this,
                [this, m = QPointer<QMenu>(menu)](const QPoint& at) {
                    if (m)
                        m->popup(mapToGlobal(at));
                });
    }
}

void TqvMemo::SetCodeAssist(bool callOfDot, bool delayShow, int delayTime)
{
    FCodeAssistCallOfDot = callOfDot;
    FCodeAssistDelayShow = delayShow;
    FCodeAssistDelayTime = delayTime;
}

long TqvMemo::position(int line, int index) const
{
    auto* self = const_cast<TqvMemo*>(this);
    const auto start = self->SendScintilla(SCI_POSITIONFROMLINE, line);
    const auto end = self->SendScintilla(SCI_GETLINEENDPOSITION, line);
    if (index <= 0)
        return start;
    if (index >= lineLength(line))
        return end;
    return self->SendScintilla(SCI_POSITIONRELATIVE, start, index);
}

int TqvMemo::lineLength(int line) const
{
    auto* self = const_cast<TqvMemo*>(this);
    return int(self->SendScintilla(SCI_COUNTCHARACTERS, self->SendScintilla(SCI_POSITIONFROMLINE, line),
                                   self->SendScintilla(SCI_GETLINEENDPOSITION, line)));
}

QString TqvMemo::lineString(int line) const
{
    QString s = text(line);
    while (s.endsWith(u'\n') || s.endsWith(u'\r'))
        s.chop(1);
    return s;
}

void TqvMemo::MultiLineSelect(int SP, int EP)
{
    const int last = lines() - 1;
    SP = qBound(0, SP, last);
    EP = qBound(SP, EP, last);
    const auto from = SendScintilla(SCI_POSITIONFROMLINE, SP);
    const auto to = EP < last ? SendScintilla(SCI_POSITIONFROMLINE, EP + 1) : SendScintilla(SCI_GETLENGTH);
    SendScintilla(SCI_SETEMPTYSELECTION, from);
    SendScintilla(SCI_SETSEL, from, to);
}

void TqvMemo::SetSelIndex(int StartRow, int SelIndex)
{
    const int line = qBound(0, StartRow, lines() - 1);
    SendScintilla(SCI_SETEMPTYSELECTION, position(line, SelIndex));
}

void TqvMemo::Jump(int Line)
{
    setFocus();
    const int last = lines() - 1;
    const int row = qBound(0, m_prop.Leftbar.ZeroBase ? Line : Line - 1, last);
    // Approaching from ten lines beyond and then ten before leaves context on both sides;
    // a step past either end of the text is left out.
    if (row + 10 <= last) {
        SendScintilla(SCI_GOTOLINE, row + 10);
    }
    if (row - 10 >= 0) {
        SendScintilla(SCI_GOTOLINE, row - 10);
    }
    SendScintilla(SCI_GOTOLINE, row);
}

void TqvMemo::UndoMessage(int wParam)
{
    if (isReadOnly())
        return;
    if (wParam == 1)
        redo();
    else
        undo();
}

unsigned TqvMemo::RowMarks(int row) const
{
    return unsigned(const_cast<TqvMemo*>(this)->SendScintilla(SCI_MARKERGET, row)) & kRowMarkMask;
}

void TqvMemo::SetRowMark()
{
    int row = 0, col = 0;
    getCursorPosition(&row, &col);
    if (const unsigned marks = RowMarks(row)) {
        const int n = std::countr_zero(marks);
        SendScintilla(SCI_MARKERDELETE, row, n);
        FwUseRowMark[size_t(n)] = false;
    } else {
        const auto freeMark = std::ranges::find(FwUseRowMark, false);
        const int n = freeMark == FwUseRowMark.end() ? 0 : int(freeMark - FwUseRowMark.begin());
        SendScintilla(SCI_MARKERADD, row, n);
        FwUseRowMark[size_t(n)] = true;
    }
    updateRowMarkMargin();
}

void TqvMemo::NextRowMark()
{
    int row = 0, col = 0;
    getCursorPosition(&row, &col);
    const auto next = SendScintilla(SCI_MARKERNEXT, row + 1, kRowMarkMask);
    if (next >= 0)
        setCursorPosition(int(next), 0);
}

void TqvMemo::PrevRowMark()
{
    int row = 0, col = 0;
    getCursorPosition(&row, &col);
    if (row == 0)
        return;
    const auto prev = SendScintilla(SCI_MARKERPREVIOUS, row - 1, kRowMarkMask);
    if (prev >= 0)
        setCursorPosition(int(prev), 0);
}

bool TqvMemo::UsingRowMark() const
{
    return std::ranges::find(FwUseRowMark, true) != FwUseRowMark.end();
}

void TqvMemo::updateRowMarkMargin()
{
    setMarginWidth(kRowMarkMargin, UsingRowMark() ? u"00"_s : QString());
    if (!UsingRowMark())
        setMarginWidth(kRowMarkMargin, 0);
}

bool TqvMemo::SelectWordFromPos(int row, int col)
{
    if (row < 0 || row >= lines())
        return false;
    const QString line = lineString(row);
    if (line.isEmpty() || col <= 0 || col > line.size() || IsMemoDelimiter(line[col - 1]))
        return false;
    int start = col - 1;
    while (start > 0 && !IsMemoDelimiter(line[start - 1]))
        --start;
    int end = start;
    while (end < line.size() && !IsMemoDelimiter(line[end]))
        ++end;
    SetSelIndex(row, start);
    SendScintilla(SCI_SETSEL, position(row, start), position(row, end));
    return true;
}

bool TqvMemo::SelectWordFromCaret()
{
    const auto pos = SendScintilla(SCI_GETCURRENTPOS);
    const int row = int(SendScintilla(SCI_LINEFROMPOSITION, pos));
    const int col = int(SendScintilla(SCI_COUNTCHARACTERS, SendScintilla(SCI_POSITIONFROMLINE, row), pos));
    return SelectWordFromPos(row, col);
}

void TqvMemo::SetSelectionMode(TEditorSelectionMode mode)
{
    SendScintilla(SCI_SETSELECTIONMODE, mode == smBox ? SC_SEL_RECTANGLE : SC_SEL_STREAM);
    // Setting a mode also makes caret moves extend the selection; only the kind is wanted.
    SendScintilla(SCI_CANCEL);
    m_boxMode = mode == smBox;
}

TEditorSelectionMode TqvMemo::SelectionMode() const
{
    return m_boxMode ? smBox : smLine;
}

void TqvMemo::ToggleBoxSelection()
{
    const TEditorSelectionMode mode = SelectionMode() == smBox ? smLine : smBox;
    SetSelectionMode(mode);
    FKeyDownAltKey = mode == smBox;
}

void TqvMemo::restoreDefaultSelection()
{
    m_boxMode = FDefaultSelectMode == smBox;
    m_prop.Caret.FreeCaret = FDefaultCaretFreeCaret;
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS,
                  SCVS_RECTANGULARSELECTION | (FDefaultCaretFreeCaret ? SCVS_USERACCESSIBLE : 0));
    FKeyDownAltKey = false;
}

bool TqvMemo::boxSelectionNext() const
{
    // Alt (or the box-selection action) makes the next selection the other kind.
    return (FDefaultSelectMode == smBox) != FKeyDownAltKey;
}

void TqvMemo::paintEvent(QPaintEvent* e)
{
    m_lexer->restyleShownGaps();
    QsciScintilla::paintEvent(e);
}

void TqvMemo::keyPressEvent(QKeyEvent* e)
{
    recordMacroKeyPress(*e);
    if (codeAssistKey(e))
        return;
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && !escapeHasWork()) {
        // Nothing of the editor's own to cancel: Esc belongs to the window, so a dialog
        // holding the editor closes as its Cancel does.
        e->ignore();
        return;
    }
    if (e->key() == Qt::Key_Alt) {
        FKeyDownAltKey = true;
    } else if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && !(e->modifiers() & Qt::ControlModifier) &&
               !isReadOnly() && !overwriteMode()) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        if (hasSelectedText() && lineFrom != lineTo) {
            if (e->key() == Qt::Key_Backtab)
                SelTabUnIndent();
            else
                SelTabIndent();
            e->accept();
            return;
        }
    }
    static const int kMoves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,
                                 Qt::Key_Home, Qt::Key_End,   Qt::Key_PageUp, Qt::Key_PageDown};
    const bool selects = (e->modifiers() & Qt::ShiftModifier) && std::ranges::find(kMoves, e->key()) != std::end(kMoves);
    if (selects && !hasSelectedText() && boxSelectionNext() != bool(e->modifiers() & Qt::AltModifier)) {
        // The editor selects a box with Alt+Shift and a stream with Shift: the kind that
        // starts now decides which keys it sees.
        QKeyEvent mapped(e->type(), e->key(), e->modifiers() ^ Qt::AltModifier, e->text(), e->isAutoRepeat(),
                         ushort(e->count()));
        QsciScintilla::keyPressEvent(&mapped);
        e->setAccepted(mapped.isAccepted());
        return;
    }
    QsciScintilla::keyPressEvent(e);
    codeAssistAfterKey(e);
}

bool TqvMemo::escapeHasWork()
{
    // The editor's own uses of Esc: a list or call tip to close, extra carets to drop, a
    // keyboard selection mode to end.
    return isListActive() || isCallTipActive() || SendScintilla(SCI_GETSELECTIONS) > 1
           || SendScintilla(SCI_GETMOVEEXTENDSSELECTION) != 0;
}

void TqvMemo::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Alt)
        FKeyDownAltKey = false;
    QsciScintilla::keyReleaseEvent(e);
}

void TqvMemo::mousePressEvent(QMouseEvent* e)
{
    CloseCodeAssist();
    const bool box = boxSelectionNext();
    if (box != bool(e->modifiers() & Qt::AltModifier)) {
        QMouseEvent mapped(e->type(), e->position(), e->scenePosition(), e->globalPosition(), e->button(),
                           e->buttons(), e->modifiers() ^ Qt::AltModifier);
        QsciScintilla::mousePressEvent(&mapped);
    } else {
        QsciScintilla::mousePressEvent(e);
    }
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS,
                  SCVS_RECTANGULARSELECTION | (box || FDefaultCaretFreeCaret ? SCVS_USERACCESSIBLE : 0));
}

void TqvMemo::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The first click placed the caret; the word before it by the SQL delimiters is taken
    // instead of the editor's own notion of a word.
    if (e->button() != Qt::LeftButton) {
        QsciScintilla::mouseDoubleClickEvent(e);
        return;
    }
    SelectWordFromCaret();
    e->accept();
}

void TqvMemo::wheelEvent(QWheelEvent* e)
{
    QWidget* under = QApplication::widgetAt(e->globalPosition().toPoint());
    if (under && under != this && !isAncestorOf(under)) {
        e->ignore();
        return;
    }
    QsciScintilla::wheelEvent(e);
}

void TqvMemo::focusInEvent(QFocusEvent* e)
{
    QsciScintilla::focusInEvent(e);
    restoreDefaultSelection();
}

void TqvMemo::focusOutEvent(QFocusEvent* e)
{
    if (CodeAssist && !CodeAssist->hasFocus() && !CodeAssist->isAncestorOf(QApplication::focusWidget()))
        CloseCodeAssist();
    restoreDefaultSelection();
    QsciScintilla::focusOutEvent(e);
}

void TqvMemo::dragMoveEvent(QDragMoveEvent* e)
{
    if (!FLockScrollCaret) {
        QsciScintilla::dragMoveEvent(e);
        return;
    }
    // The drop caret follows the mouse, but the view stays where the owner holds it.
    const auto top = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const auto x = SendScintilla(SCI_GETXOFFSET);
    QsciScintilla::dragMoveEvent(e);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, top);
    SendScintilla(SCI_SETXOFFSET, x);
}

void TqvMemo::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton)
        CloseCodeAssist();
    QsciScintilla::mouseReleaseEvent(e);
}

// A code-assist popup stays where it opened: a resize or a scroll closes it.
void TqvMemo::resizeEvent(QResizeEvent* e)
{
    CloseCodeAssist();
    QsciScintilla::resizeEvent(e);
    m_ruler->place();
}

void TqvMemo::placeRuler()
{
    setViewportMargins(0, m_ruler->barHeight() + std::max(0, m_prop.Margin.Top), 0, 0);
    m_ruler->place();
}

void TqvMemo::scrollContentsBy(int dx, int dy)
{
    CloseCodeAssist();
    QsciScintilla::scrollContentsBy(dx, dy);
    m_ruler->update();
}

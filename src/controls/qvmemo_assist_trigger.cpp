// The editor's side of code assist: the keys that ask for it, the wait after ".", the
// request to the owner, and the popup's creation, insertion and closing.
#include "controls/qvmemo.h"

#include "controls/qvmemo_assist.h"
#include "controls/qvmemo_assist_model.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

class SingleShotAssistTimer final : public ICodeAssistTimer {
public:
    SingleShotAssistTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_fire)
                m_fire();
        });
    }
    void Start(int ms, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.start(ms);
    }
    void Stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace

std::pair<int, int> TqvMemo::caretRowIndex() const
{
    auto* self = const_cast<TqvMemo*>(this);
    const auto pos = self->SendScintilla(SCI_GETCURRENTPOS);
    const int row = int(self->SendScintilla(SCI_LINEFROMPOSITION, pos));
    const int index = int(self->SendScintilla(SCI_COUNTCHARACTERS, self->SendScintilla(SCI_POSITIONFROMLINE, row), pos));
    const int beyond =
        int(self->SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, self->SendScintilla(SCI_GETMAINSELECTION)));
    return {row, index + beyond};
}

QString TqvMemo::GetCodeAssistToken() const
{
    const auto [row, index] = caretRowIndex();
    // A caret in the free space past a line's end follows no text.
    return CodeAssistTokenOf(lineString(row), index);
}

QPoint TqvMemo::CodeAssistCaretPoint() const
{
    auto* self = const_cast<TqvMemo*>(this);
    const auto pos = self->SendScintilla(SCI_GETCURRENTPOS);
    int x = int(self->SendScintilla(SCI_POINTXFROMPOSITION, 0UL, pos));
    const int y = int(self->SendScintilla(SCI_POINTYFROMPOSITION, 0UL, pos));
    const auto beyond = self->SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, self->SendScintilla(SCI_GETMAINSELECTION));
    if (beyond > 0)
        x += int(beyond * self->SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(STYLE_DEFAULT), " "));
    // The caret is a bar in insert mode and a block when overwriting: it never underlines,
    // so no row height is added for one.
    return viewport()->mapTo(const_cast<TqvMemo*>(this), QPoint(x, y));
}

void TqvMemo::RequestCodeAssist()
{
    if (m_assistTimer)
        m_assistTimer->Stop();
    m_assistWaiting = false;
    for (QObject* p = parent(); p; p = p->parent()) {
        if (auto* owner = dynamic_cast<ICodeAssistOwner*>(p)) {
            const QPoint at = CodeAssistCaretPoint();
            owner->WMCodeAssist(at.x(), at.y());
            return;
        }
    }
}

bool TqvMemo::codeAssistKey(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (e->key() == Qt::Key_F6 && !ctrl && !(e->modifiers() & Qt::AltModifier)) {
        RequestCodeAssist();
        return true;
    }
    if (e->key() == Qt::Key_Space && ctrl) {
        if (!isReadOnly() && !m_imeComposing)
            RequestCodeAssist();
        return true;   // never a blank, read-only or not
    }
    return false;
}

void TqvMemo::codeAssistAfterKey(const QKeyEvent* e)
{
    if (e->text() != u"."_s || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    if (FCodeAssistCallOfDot && !isReadOnly() && !m_imeComposing)
        startCodeAssistWait();
}

void TqvMemo::startCodeAssistWait()
{
    if (!FCodeAssistDelayShow) {
        RequestCodeAssist();
        return;
    }
    if (!m_assistTimer)
        SetCodeAssistTimer(std::make_unique<SingleShotAssistTimer>());
    m_assistCaret = caretRowIndex();
    m_assistWaiting = true;
    m_assistTimer->Start(CodeAssistWaitTime(FCodeAssistDelayTime), [this] {
        if (m_assistWaiting && caretRowIndex() == m_assistCaret)
            RequestCodeAssist();
        m_assistWaiting = false;
    });
}

void TqvMemo::codeAssistCaretMoved()
{
    if (!m_assistWaiting || caretRowIndex() == m_assistCaret)
        return;
    m_assistWaiting = false;
    m_assistTimer->Stop();
}

void TqvMemo::SetCodeAssistTimer(std::unique_ptr<ICodeAssistTimer> timer)
{
    if (m_assistTimer)
        m_assistTimer->Stop();
    m_assistWaiting = false;
    m_assistTimer = std::move(timer);
}

ICodeAssistPopup& TqvMemo::CreateCodeAssist(QObject* owner, int x, int y, const QStringList& wordTable, bool useBQuote)
{
    QWidget* parent = qobject_cast<QWidget*>(owner);
    auto* popup = new TqvCodeAssist(this, parent ? parent : window(), x, y);
    popup->RWTable = wordTable;
    popup->UseBQuote = useBQuote;
    CodeAssist = popup;
    return *popup;
}

void TqvMemo::CloseCodeAssist()
{
    QWidget* popup = CodeAssist.data();
    CodeAssist = nullptr;
    if (!popup)
        return;
    if (auto* list = qobject_cast<TqvCodeAssist*>(popup)) {
        CASize = QPoint(list->width(), list->height());
        CAColWidths = {list->columnWidth(0), list->columnWidth(1)};
    }
    // Only a popup that held the focus gives it back: a click elsewhere keeps it there.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == popup || popup->isAncestorOf(focus)))
        setFocus();
    popup->setEnabled(false);
    popup->hide();
    // Closing often starts in the popup's own key handler, which must not free it under itself.
    popup->deleteLater();
}

void TqvMemo::PutCodeAssistText(const QString& text)
{
    const auto [row, index] = caretRowIndex();
    const QString line = lineString(row);
    const int beyond = std::max(0, index - int(line.size()));
    // Past the line's end there is no word to replace; blanks lead up to the caret's column.
    const CodeAssistWord word = beyond > 0 ? CodeAssistWord{} : CodeAssistWordAround(line, index);
    const long from = position(row, index - beyond - word.left);
    const long to = position(row, index - beyond + word.right);
    const QByteArray bytes = (QString(beyond, u' ') + text).toUtf8();
    beginUndoAction();
    SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(from), to - from);
    SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(from), bytes.constData());
    SendScintilla(SCI_GOTOPOS, from + long(bytes.size()));
    endUndoAction();
}

void TqvMemo::inputMethodEvent(QInputMethodEvent* e)
{
    m_imeComposing = !e->preeditString().isEmpty();
    recordMacroCommit(e->commitString());
    QsciScintilla::inputMethodEvent(e);
}

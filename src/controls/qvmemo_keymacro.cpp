// TqvMemo's key macro: the recording hooks and the replay into this editor.
#include "controls/qvkeycode.h"
#include "controls/qvmemo.h"
#include "controls/qvmemo_macro.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

// Sends recorded keys to one editor as Qt input. The editor may die under a key (a dialog
// it opened ran the event loop): the keys after that go nowhere.
class MemoMacroSink final : public IMacroKeySink {
public:
    explicit MemoMacroSink(TqvMemo* memo) : m_memo(memo) {}

    bool SendMacroKey(const TKeyMacroData& key, bool plain) override
    {
        if (!m_memo)
            return true;
        const Qt::KeyboardModifiers modifiers = MacroModifiers(key);
        if (key.Msg == kMacroImeChar) {
            const QString text = character(key.CharCode);
            if (!text.isEmpty()) {
                QInputMethodEvent ev;
                ev.setCommitString(text);
                QCoreApplication::sendEvent(m_memo, &ev);
            }
            return true;
        }
        if (key.Msg == kMacroKeyDown) {
            const int qtKey = VirtualKeyToQt(key.CharCode);
            if (qtKey == 0)
                return true;
            QKeyEvent ev(QEvent::KeyPress, qtKey, modifiers, QString(), false, 1);
            return deliver(ev, plain);
        }
        if (key.Msg == kMacroChar) {
            // Control codes were the work of their key-down, as the editor takes them there.
            if (key.CharCode < u' ' || key.CharCode == 0x7F)
                return true;
            const QString text = character(key.CharCode);
            if (text.isEmpty())
                return true;
            QKeyEvent ev(QEvent::KeyPress, 0, modifiers, text, false, 1);
            return deliver(ev, plain);
        }
        return true;
    }

private:
    // The editor's own handling first; what it leaves goes the whole way a typed key goes.
    bool deliver(QKeyEvent& ev, bool plain)
    {
        if (plain)
            QCoreApplication::sendEvent(m_memo, &ev);
        else
            m_memo->event(&ev);
        return ev.isAccepted();
    }

    // A character, or nothing while the first half of a surrogate pair waits for its second.
    QString character(quint16 code)
    {
        const QChar c(code);
        if (c.isHighSurrogate()) {
            m_high = c;
            return {};
        }
        QString text;
        if (!m_high.isNull() && c.isLowSurrogate())
            text.append(m_high);
        m_high = QChar();
        text.append(c);
        return text;
    }

    QPointer<TqvMemo> m_memo;
    QChar m_high;
};

void TqvMemo::BeginMacroRec()
{
    if (FMacroList)
        FMacroList->BeginRec();
}

void TqvMemo::EndMacroRec()
{
    if (FMacroList)
        FMacroList->EndRec();
}

void TqvMemo::CancelMacroExec()
{
    if (FMacroList)
        FMacroList->CancelReplay();
}

void TqvMemo::ExecMacro()
{
    if (!FMacroList || FMacroList->Status() != msWaiting || FMacroList->Count() == 0)
        return;
    const QPointer<TqvMemo> self(this);
    setUpdatesEnabled(false);
    MemoMacroSink sink(this);
    FMacroList->Replay(sink);
    if (self) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

void TqvMemo::SaveMacroFile(const QString& fileName)
{
    if (FMacroList)
        FMacroList->SaveToFile(fileName);
}

bool TqvMemo::LoadMacroFile(const QString& fileName)
{
    return FMacroList && FMacroList->LoadFromFile(fileName);
}

void TqvMemo::recordMacroKeyPress(const QKeyEvent& e)
{
    if (!FMacroList || FMacroList->Status() != msRecording || e.type() != QEvent::KeyPress)
        return;
    for (const TKeyMacroData& k : MacroKeysOfKeyPress(e))
        FMacroList->Add(k.Msg, k.CharCode, k.KeyData, k.Shift, k.Ctrl, k.Alt);
}

void TqvMemo::recordMacroCommit(const QString& committed)
{
    if (!FMacroList || FMacroList->Status() != msRecording || committed.isEmpty())
        return;
    TKeyMacroData mods;
    SetMacroModifiers(mods, QGuiApplication::keyboardModifiers());
    // Each input-method character, then the character the platform sends after it, which
    // the list knows to skip.
    for (const QChar c : committed) {
        FMacroList->Add(kMacroImeChar, c.unicode(), 1, mods.Shift, mods.Ctrl, mods.Alt);
        FMacroList->Add(kMacroChar, c.unicode(), 1, mods.Shift, mods.Ctrl, mods.Alt);
    }
}

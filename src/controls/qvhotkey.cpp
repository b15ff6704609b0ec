/*
 * Turns key presses into stored shortcut values. A press is first claimed in event, then converted
 * in keyPressEvent and handed to changeTo, which emits hotKeyChanged only for a new value. Calling
 * setHotKey directly updates the text without a signal.
 */
#include "controls/qvhotkey.h"

#include "controls/qvkeycode.h"

#include <QKeyEvent>

TqvHotKey::TqvHotKey(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);   // typed keys are taken, never inserted as text
    setText(kNoneText);
}

void TqvHotKey::setHotKey(int value)
{
    m_hotKey = value;
    const QKeySequence key = ShortCutToKeySequence(value);
    setText(key.isEmpty() ? kNoneText : key.toString(QKeySequence::NativeText));
}

void TqvHotKey::changeTo(int value)
{
    if (value == m_hotKey)
        return;
    setHotKey(value);
    emit hotKeyChanged(value);
}

bool TqvHotKey::event(QEvent* e)
{
    // Application-wide shortcuts must not take the keys the user means to capture here.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Tab and Backtab are left unclaimed so that focus movement keeps working.
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TqvHotKey::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // Other flags are dropped, so Delete on the keypad, which carries the keypad modifier, still
    // clears the field.
    const Qt::KeyboardModifiers modifiers =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && modifiers == Qt::NoModifier) {
        changeTo(0);
        return;
    }
    const int value = KeyToShortCut(QKeyCombination(modifiers, Qt::Key(key)));
    if (value != 0)
        changeTo(value);
}

#pragma once
// Text typed key by key into whatever has the focus when each key is pressed, as a keyboard
// sends it: an ASCII character as its key, any other (a full-width digit or sign, kana, kanji)
// as a key event carrying the character, as a keyboard in full-width mode sends it and which
// QTest::keyClicks cannot send.
#include <QApplication>
#include <QString>
#include <QTest>

inline void typeIntoFocus(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

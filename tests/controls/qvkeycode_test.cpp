/*
 * Checks the conversion between shortcuts stored as one number, a key code combined with modifier
 * flags, and Qt's key types, and then the field in which a user presses such a shortcut. Zero
 * stands for no shortcut in both parts.
 */
#include "controls/qvhotkey.h"
#include "controls/qvkeycode.h"
#include "support/qvtest.h"

#include <QSignalSpy>
#include <QTest>

namespace qvkeycode_test {

using namespace Qt::StringLiterals;

TEST(KeyCode, StoredShortcutsAndKeysConvertBothWays)
{
    const struct {
        int shortCut;
        QKeySequence key;
    } cases[] = {
        {'K' | kShortCutCtrl, QKeySequence(u"Ctrl+K"_s)},
        {'7' | kShortCutShift | kShortCutAlt, QKeySequence(u"Shift+Alt+7"_s)},
        {0x70, QKeySequence(u"F1"_s)},
        {0x87 | kShortCutCtrl, QKeySequence(u"Ctrl+F24"_s)},
        {0x2E, QKeySequence(u"Del"_s)},
        {0x0D | kShortCutCtrl, QKeySequence(u"Ctrl+Return"_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortCut);
        EXPECT_EQ(ShortCutToKeySequence(c.shortCut), c.key);
        // A key sequence can hold several combinations; these hold one, so the first is the whole
        // shortcut.
        EXPECT_EQ(KeyToShortCut(c.key[0]), c.shortCut);
    }
    EXPECT_TRUE(ShortCutToKeySequence(0).isEmpty());
    EXPECT_TRUE(ShortCutToKeySequence(0xBA | kShortCutCtrl).isEmpty()) << "a key outside the table";
    EXPECT_EQ(KeyToShortCut(QKeyCombination(Qt::ControlModifier, Qt::Key_Semicolon)), 0);
    // The keypad's Enter gives the same code as Return and its modifier is dropped, so converting
    // back yields Return.
    EXPECT_EQ(KeyToShortCut(QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)), 0x0D);
}

TEST(HotKey, TakesOneKeyAndClearsWithBackspace)
{
    TqvHotKey field;
    QSignalSpy changed(&field, &TqvHotKey::hotKeyChanged);
    EXPECT_EQ(field.text(), TqvHotKey::kNoneText);
    QTest::keyClick(&field, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field.HotKey(), 'Q' | kShortCutCtrl | kShortCutShift);
    EXPECT_EQ(field.text(), QKeySequence(u"Ctrl+Shift+Q"_s).toString(QKeySequence::NativeText));
    QTest::keyClick(&field, Qt::Key_Semicolon, Qt::ControlModifier);
    EXPECT_EQ(field.HotKey(), 'Q' | kShortCutCtrl | kShortCutShift) << "a key the value cannot hold is ignored";
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.HotKey(), 0);
    EXPECT_EQ(field.text(), TqvHotKey::kNoneText);
    // Three keys were pressed but the value changed twice, once set and once cleared; the ignored
    // key sends no signal.
    EXPECT_EQ(changed.count(), 2);
}

} // namespace qvkeycode_test

// The shortcut page shared by the options dialogs: which released keys assign, clear or are
// ignored, duplicates, and what reaches the actions.
#include "controls/qvcomctrls.h"
#include "core/qvsub_shortcut.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/foption_shortcut.h"
#include "support/qvtest.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <utility>

namespace foption_shortcut_test {

using namespace Qt::StringLiterals;

// Checks the shortcut page from the single key up to the actions. CaptureShortCut decides whether
// a released key is assigned, clears the entry or is ignored, and this table pins that decision
// down. The ShortCutPage tests then send real key events to the visible tree, where an accepted
// key changes only the page's own text. StoreShortCuts finally copies the texts into the actions,
// so a test reads the page before that call and the actions after it.
TEST(ShortCutCapture, AcceptedClearedAndIgnoredKeys)
{
    // The text stays empty unless the key is assigned. Letters and digits need a modifier, F1 to
    // F10 do not, and F11 and F12 are refused even with one. Shift+Tab arrives from Qt as Backtab
    // but must still read as Shift+Tab.
    const struct {
        const char* why;
        QKeyCombination key;
        TShortCutCapture::Kind kind;
        QString text;
    } cases[] = {
        {"a letter alone", QKeyCombination(Qt::Key_C), TShortCutCapture::Ignore, {}},
        {"a letter with Ctrl", QKeyCombination(Qt::ControlModifier, Qt::Key_C), TShortCutCapture::Assign, u"Ctrl+C"_s},
        {"a digit with Shift", QKeyCombination(Qt::ShiftModifier, Qt::Key_7), TShortCutCapture::Assign, u"Shift+7"_s},
        {"a digit alone", QKeyCombination(Qt::Key_7), TShortCutCapture::Ignore, {}},
        {"a keypad digit", QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_7),
         TShortCutCapture::Ignore, {}},
        {"F1 alone", QKeyCombination(Qt::Key_F1), TShortCutCapture::Assign, u"F1"_s},
        {"F10 with Alt", QKeyCombination(Qt::AltModifier, Qt::Key_F10), TShortCutCapture::Assign, u"Alt+F10"_s},
        {"F11", QKeyCombination(Qt::Key_F11), TShortCutCapture::Ignore, {}},
        {"F12 with Ctrl", QKeyCombination(Qt::ControlModifier, Qt::Key_F12), TShortCutCapture::Ignore, {}},
        {"Tab", QKeyCombination(Qt::Key_Tab), TShortCutCapture::Assign, u"Tab"_s},
        {"Shift+Tab", QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab), TShortCutCapture::Assign, u"Shift+Tab"_s},
        {"Space clears", QKeyCombination(Qt::Key_Space), TShortCutCapture::Clear, {}},
        {"Ctrl+Space clears too", QKeyCombination(Qt::ControlModifier, Qt::Key_Space), TShortCutCapture::Clear, {}},
        {"semicolon (186)", QKeyCombination(Qt::ControlModifier, Qt::Key_Semicolon), TShortCutCapture::Assign,
         u"Ctrl+;"_s},
        {"at sign (192)", QKeyCombination(Qt::Key_At), TShortCutCapture::Assign, u"@"_s},
        {"closing bracket (221)", QKeyCombination(Qt::Key_BracketRight), TShortCutCapture::Assign, u"]"_s},
        {"slash (191) is left out", QKeyCombination(Qt::ControlModifier, Qt::Key_Slash), TShortCutCapture::Ignore, {}},
        {"quote (222) is left out", QKeyCombination(Qt::Key_Apostrophe), TShortCutCapture::Ignore, {}},
        {"Delete", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete), TShortCutCapture::Ignore, {}},
        {"Ctrl alone", QKeyCombination(Qt::ControlModifier, Qt::Key_Control), TShortCutCapture::Ignore, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const TShortCutCapture got = CaptureShortCut(c.key);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.text, c.text);
        // Only an assigned key has a text, and it must survive the way through the settings: read
        // back and written again it has to be the same.
        if (got.kind == TShortCutCapture::Assign) {
            EXPECT_EQ(ShortcutToText(TextToShortcut(got.text)), got.text) << "the text round-trips with the settings";
        }
    }
}

namespace {
// Holds a few actions in place of a main window, and a page that finds them by name. Edits stay in
// the page until a test stores them.
class ShortCutPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Captions as the menus carry them, with their mnemonics.
        for (const auto& [name, caption] : {std::pair{u"actCopy", u"コミット(&C)"}, std::pair{u"actPaste", u"検索&&置換(&R)"},
                                            std::pair{u"actRun", u"&Run"}}) {
            // The owner object deletes the actions and is also where action() searches, so each
            // one needs its object name.
            auto* a = new QAction(QString::fromUtf16(caption), &owner);
            a->setObjectName(QString::fromUtf16(name));
        }
        // actPaste is left without a key on purpose, which lets the tests start from an empty
        // entry.
        action(u"actCopy"_s)->setShortcut(QKeySequence(u"Ctrl+C"_s));
        action(u"actRun"_s)->setShortcut(QKeySequence(u"F9"_s));
        // actMissing has no action, so the lookup returns null and the page has to leave that row
        // out.
        page.ShowShortCuts({{u"編集"_s, {u"actCopy"_s, u"actPaste"_s, u"actMissing"_s}}, {u"実行"_s, {u"actRun"_s}}},
                           [this](const QString& name) { return action(name); });
        page.show();
        // Key events need a window that is really shown, and the focus set next depends on it too.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        page.lstShortCut()->setFocus();
    }
    QAction* action(const QString& name) { return owner.findChild<QAction*>(name); }
    // Selects the row first, because a key goes to the current row. The press is sent for
    // completeness of the key stroke; it is the release the page acts on.
    void release(const QString& actionName, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        page.SelectAction(actionName);
        QTest::keyPress(page.lstShortCut(), key, modifiers);
        QTest::keyRelease(page.lstShortCut(), key, modifiers);
    }

    // Declared before the page so that it is destroyed after it; the actions thus outlive the page
    // that was given them.
    QObject owner;
    TfraShortCut page;
};
} // namespace

TEST_F(ShortCutPage, GroupsRowsAndTheirTexts)
{
    const TqvTreeView& tree = *page.lstShortCut();
    // Two groups were passed in, and the test must stop if they are not there, as the lines below
    // index into them.
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), u"編集"_s);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2) << "an action the window lacks gets no row";
    const QStringList rows{tree.topLevelItem(0)->child(0)->text(0), tree.topLevelItem(0)->child(1)->text(0),
                           tree.topLevelItem(1)->child(0)->text(0)};
    // A bracketed mnemonic disappears with its brackets, a doubled ampersand turns into one, and a
    // single one is simply removed.
    EXPECT_EQ(rows, (QStringList{u"コミット"_s, u"検索&置換"_s, u"Run"_s})) << "commands are named without mnemonics";
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0));
    EXPECT_EQ(tree.headerItem()->text(0), u"機能"_s);
    EXPECT_EQ(tree.headerItem()->text(1), u"ショートカット"_s);
    EXPECT_EQ(page.ShortCutText(u"actCopy"_s), u"Ctrl+C"_s);
    EXPECT_EQ(page.ShortCutText(u"actPaste"_s), QString()) << "none shows empty";
}

TEST_F(ShortCutPage, ReleasedKeysAssignClearOrAreIgnoredAndReachTheActionsOnlyOnStore)
{
    // Tried on an entry that is empty, so an ignored key leaves it empty; the F11 case below shows
    // that an existing key survives as well.
    release(u"actPaste"_s, Qt::Key_V);
    EXPECT_EQ(page.ShortCutText(u"actPaste"_s), QString()) << "a letter alone";
    release(u"actPaste"_s, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page.ShortCutText(u"actPaste"_s), u"Ctrl+V"_s);
    release(u"actRun"_s, Qt::Key_F11);
    EXPECT_EQ(page.ShortCutText(u"actRun"_s), u"F9"_s) << "F11 is ignored";
    EXPECT_EQ(action(u"actPaste"_s)->shortcut(), QKeySequence()) << "nothing changes before the store";
    // Space is not a key to assign: it empties the entry, here the Ctrl+C that came from the
    // action.
    release(u"actCopy"_s, Qt::Key_Space);
    EXPECT_EQ(page.ShortCutText(u"actCopy"_s), QString());

    // Writes every row at once: the new key, the cleared one as an empty sequence, and the
    // untouched F9 again as it was.
    page.StoreShortCuts();
    EXPECT_EQ(action(u"actPaste"_s)->shortcut(), QKeySequence(u"Ctrl+V"_s));
    EXPECT_EQ(action(u"actCopy"_s)->shortcut(), QKeySequence());
    EXPECT_EQ(action(u"actRun"_s)->shortcut(), QKeySequence(u"F9"_s));
}

TEST_F(ShortCutPage, ADuplicateIsRefusedAndAGroupRowTakesNoKey)
{
    QString told;
    // Set up before the key is sent, because the message box blocks inside the release until it is
    // answered.
    whenModal<TqvMsgDialog>([&told](TqvMsgDialog& box) {
        told = box.message();
        box.button(IDOK)->click();
    });
    // F9 already belongs to actRun, so neither entry may change.
    release(u"actPaste"_s, Qt::Key_F9);
    EXPECT_EQ(told, u"同じショートカットが既に存在しています。"_s);
    EXPECT_EQ(page.ShortCutText(u"actPaste"_s), QString());
    EXPECT_EQ(page.ShortCutText(u"actRun"_s), u"F9"_s);

    page.lstShortCut()->setCurrentItem(page.lstShortCut()->topLevelItem(1));
    // F5 is used by no action here, so the row stays empty because it is a group and not because
    // of a duplicate.
    QTest::keyRelease(page.lstShortCut(), Qt::Key_F5);
    EXPECT_EQ(page.lstShortCut()->topLevelItem(1)->text(1), QString());
    EXPECT_EQ(page.ShortCutText(u"actRun"_s), u"F9"_s);
}

} // namespace foption_shortcut_test

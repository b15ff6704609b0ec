// The text dialog: what OK and Cancel give back, the caret on opening, and the bounds kept
// between uses.
#include "controls/fmemo.h"
#include "controls/qvmemo.h"
#include "core/qvsub.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/settings/settingsstore.h"
#include "support/qvtest.h"

#include <QPushButton>
#include <QTest>

namespace fmemo_test {

using namespace Qt::StringLiterals;

namespace {

class TextDialogTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        QvSubStartup s;
        s.store = SettingsStore::openFile(home.configDir() + u"/settings.json"_s);
        unit = std::make_unique<QvSubScope>(s);
    }
    void TearDown() override { unit.reset(); }

    std::unique_ptr<QvSubScope> unit;
};

} // namespace

// ShowWindow returns 1 for OK and 2 for Cancel, and closing the window counts as Cancel. The text
// is written back only for 1, so both edits that are dropped leave the original in place.
TEST_F(TextDialogTest, OnlyOkGivesTheTextBack)
{
    const QString original = u"first line\r\nsecond line"_s;
    QString text = original;
    whenModal<TfrmMemo>([](TfrmMemo& dlg) {
        dlg.txtComment->setText(u"edited"_s);
        dlg.btnCancel->click();
    });
    EXPECT_EQ(TfrmMemo::ShowWindow(text), 2);
    EXPECT_EQ(text, original);

    whenModal<TfrmMemo>([](TfrmMemo& dlg) {
        dlg.txtComment->setText(u"edited"_s);
        dlg.close();
    });
    EXPECT_EQ(TfrmMemo::ShowWindow(text), 2);
    EXPECT_EQ(text, original);

    QString caption;
    whenModal<TfrmMemo>([&](TfrmMemo& dlg) {
        caption = dlg.windowTitle();
        dlg.btnOk->click();
    });
    EXPECT_EQ(TfrmMemo::ShowWindow(text), 1);
    // OK without an edit must hand back the same characters, which includes the \r\n line ends
    // after their way through the editor.
    EXPECT_EQ(text, original);
    EXPECT_EQ(caption, u"文字列の編集"_s);

    whenModal<TfrmMemo>([](TfrmMemo& dlg) {
        dlg.txtComment->setText(u"new\r\ntext"_s);
        dlg.btnOk->click();
    });
    EXPECT_EQ(TfrmMemo::ShowWindow(text), 1);
    EXPECT_EQ(text, u"new\r\ntext"_s);
}

TEST_F(TextDialogTest, ReturnAndTabAreTextAndTheCaretStartsAfterTheLastCharacter)
{
    QString text = u"one\r\ntwo\r\nthree"_s;
    int line = -1, index = -1;
    whenModal<TfrmMemo>([&](TfrmMemo& dlg) {
        dlg.txtComment->getCursorPosition(&line, &index);
        QTest::keyClick(dlg.txtComment, Qt::Key_Return);
        QTest::keyClick(dlg.txtComment, Qt::Key_Tab);
        QTest::keyClicks(dlg.txtComment, u"x"_s);
        // Return went into the text: the dialog is still open.
        if (dlg.isVisible())
            dlg.btnOk->click();
    });
    EXPECT_EQ(TfrmMemo::ShowWindow(text), 1);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(index, 5);
    // Return adds a line end in the same \r\n form as the rest of the text. What Tab inserts is
    // not pinned down; only the x typed after it has to come last.
    EXPECT_TRUE(text.startsWith(u"one\r\ntwo\r\nthree\r\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"x"_s)) << text.toStdString();
}

TEST_F(TextDialogTest, TheNextUseOpensWhereAndAsLargeAsTheLastWasLeft)
{
    // A new home has no stored bounds, so the first dialog opens at its built-in size, checked
    // below as 392 by 266.
    ASSERT_FALSE(Registry->OpenKey(TfrmMemo::BoundsKey(), false));
    QString text;
    QSize first;
    whenModal<TfrmMemo>([&](TfrmMemo& dlg) {
        first = dlg.size();
        // The bounds are changed and the dialog is then cancelled: Cancel drops the text but still
        // stores position and size.
        dlg.setGeometry(40, 50, 500, 320);
        dlg.btnCancel->click();
    });
    TfrmMemo::ShowWindow(text);
    EXPECT_EQ(first, QSize(392, 266));

    QRect second;
    whenModal<TfrmMemo>([&](TfrmMemo& dlg) {
        // Read before OK is clicked, while the dialog still stands where the stored bounds put it.
        second = dlg.geometry();
        dlg.btnOk->click();
    });
    TfrmMemo::ShowWindow(text);
    EXPECT_EQ(second.size(), QSize(500, 320));
    EXPECT_EQ(second.topLeft(), QPoint(40, 50));
    ASSERT_TRUE(Registry->OpenKey(TfrmMemo::BoundsKey(), false));
    EXPECT_EQ(Registry->GetInteger(u"Width"_s, 0), 500);
    Registry->CloseKey();
}

} // namespace fmemo_test

/*
 * Checks what becomes of user input while a long operation holds a CancelScope and calls
 * pollCancel() between its steps. The fixture's runLoop plays that operation: a timer delivers
 * keys and clicks while it runs, and the number of items done tells whether it was stopped. The
 * edit field and the two counters show whether input got through to the window. The remaining
 * tests cover a box opened from inside the loop and the order in which override cursors are
 * restored.
 */
#include "core/widgets/qvsub_cancel.h"

#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_msg.h"
#include "support/qvtest.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <functional>

namespace qvsub_cancel_test {

using namespace Qt::StringLiterals;

namespace {

// A window busy with a long loop: the loop polls, the user types, clicks and presses keys.
class BusyWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(button);
        // Gives the window a shortcut as a third way in for input, beside typed letters and mouse
        // clicks.
        save->setShortcut(QKeySequence(u"Ctrl+S"_s));
        window.addAction(save);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(save, &QAction::triggered, [this] { ++saves; });
        window.show();
        QApplication::setActiveWindow(&window);
        // Key presses and shortcuts need an active window, and the focus set below decides where
        // typed letters would land.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }

    // A click as the window system delivers it: to the window first, then to the button.
    void clickButton()
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          button->mapTo(&window, button->rect().center()));
    }

    // Polls like a loop over many items, with the user's input arriving in the middle of
    // it; returns the number of items done before the loop stopped.
    int runLoop(std::function<void()> userInput, int items = 60)
    {
        // Runs only when events are processed. The loop sleeps without doing so, which leaves
        // pollCancel() as the place where this input arrives.
        QTimer::singleShot(5, userInput);
        // Sixty items at 3 ms each take at least 180 ms, so input due after 5 ms arrives long
        // before the loop ends.
        for (int i = 0; i < items; ++i) {
            if (pollCancel())
                return i;
            QThread::msleep(3);
        }
        return items;
    }

    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QPushButton* button = new QPushButton(u"実行"_s, &window);
    QAction* save = new QAction(&window);
    int clicks = 0;
    int saves = 0;
};

TEST_F(BusyWindowTest, EscStopsTheLoopAndTheScopeClearsIt)
{
    {
        const CancelScope scope;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        const int done = runLoop([this] { QTest::keyClick(window.windowHandle(), Qt::Key_Escape); });
        EXPECT_LT(done, 60);
        EXPECT_TRUE(pollCancel()) << "the flag stays set for the rest of the operation";
    }
    // The end of the scope takes the wait cursor away.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const CancelScope next;
    EXPECT_FALSE(pollCancel()) << "a new operation starts uncancelled";
}

TEST_F(BusyWindowTest, OtherInputNeitherStopsTheLoopNorReachesTheWindow)
{
    {
        const CancelScope scope;
        const int done = runLoop([this] {
            QTest::keyClick(window.windowHandle(), Qt::Key_A);
            QTest::keyClick(window.windowHandle(), Qt::Key_B);
            QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
            clickButton();
        });
        // All sixty items done means that no key or click other than Esc was taken for a cancel.
        EXPECT_EQ(done, 60);
    }
    // Looked at after the scope has ended, so input that was held back and delivered at its end
    // would show up too.
    EXPECT_EQ(edit->text(), u""_s);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(saves, 0);

    QTest::keyClick(window.windowHandle(), Qt::Key_C);
    clickButton();
    // Exactly "c" means that the earlier a and b were dropped, not kept for later.
    EXPECT_EQ(edit->text(), u"c"_s) << "input reaches the window again once the work is done";
    EXPECT_EQ(clicks, 1);
}

TEST_F(BusyWindowTest, ABoxOpenedDuringTheLoopGetsItsKeys)
{
    const CancelScope scope;
    int answer = 0;
    // Starts with the value the check below rejects, so a handler that never ran cannot pass.
    Qt::CursorShape cursorInBox = Qt::WaitCursor;
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& dlg) {
        cursorInBox = QApplication::overrideCursor()->shape();
        QTest::keyClick(dlg.windowHandle(), Qt::Key_Escape);
    });
    // The box opens from the timer, inside a pollCancel() call, so the loop stands still until the
    // box is answered and then goes on to its last item.
    const int done = runLoop([&] { answer = MsgBox(u"続行しますか？"_s, MB_YESNO | MB_ICONQUESTION); });
    EXPECT_EQ(answer, IDNO) << "Esc answered the box";
    EXPECT_EQ(done, 60) << "and did not cancel the loop";
    EXPECT_EQ(cursorInBox, Qt::ArrowCursor);
    // The arrow applied to the box only; the operation's wait cursor is back once it closes.
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

TEST(WaitCursor, NestedCursorsRestoreInOrder)
{
    {
        const WaitCursor outer;
        {
            const OverrideCursor inner(Qt::BusyCursor);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        }
        // Override cursors form a stack, so ending the inner one uncovers the outer one instead of
        // clearing both.
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}   // namespace

} // namespace qvsub_cancel_test

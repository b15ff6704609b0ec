// The program's last net: a failure a slot, a timer or an event handler lets through is shown
// and the program goes on, with the wait cursor and the Esc state given back.
#include "core/widgets/qvapplication.h"

#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "platform/db/dberror.h"
#include "support/msgboxrecorder.h"
#include "support/qvtest.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <new>

using namespace Qt::StringLiterals;

namespace qvapplication_test {

DbError serverError()
{
    return DbError(DbError::Info{208, u"42S02"_s, u"Invalid object name 'dbo.gone'."_s, 1, true});
}

// A window with a button whose click runs `onClick`; the harness's observer (a failure
// reaching the net fails the test) is replaced by one that lets the box show.
class LastNet : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = TqvApplication::setFailureObserver([](const QString&) { return true; });
        window.setWindowTitle(u"テスト画面"_s);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] {
            ++clicks;
            if (onClick)
                onClick();
        });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { TqvApplication::setFailureObserver(m_saved); }

    // The button's click comes as a queued call through the event delivery. A synthetic
    // mouse event would take the same road, but Qt's mouse dispatch keeps a copy of the event
    // on its stack, which a failure passing it leaks (Qt is built without unwinding cleanup).
    void click()
    {
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
    // Runs the queued and timed events until `done` or a generous bound.
    static void settle(const std::function<bool()>& done)
    {
        for (int i = 0; i < 200 && !done(); ++i)
            QTest::qWait(5);
    }

    QWidget window;
    QPushButton* button = new QPushButton(u"実行"_s, &window);
    std::function<void()> onClick;
    int clicks = 0;
    MsgBoxRecorder boxes;

private:
    TqvApplication::FailureObserver m_saved;
};

TEST_F(LastNet, AServerErrorFromAClickedSlotIsShownAndTheWindowGoesOn)
{
    onClick = [] {
        // A cursor the failing code never gave back comes back with the net.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        throw serverError();
    };
    click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, u"「テスト画面」の処理中にエラーが発生しました。\nInvalid object name 'dbo.gone'."_s);
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    onClick = nullptr;
    click();
    EXPECT_EQ(clicks, 2) << "the button still answers";
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(LastNet, AServerErrorFromASingleShotTimerIsShownAndLaterTimersStillRun)
{
    bool later = false;
    QTimer::singleShot(0, [] { throw serverError(); });
    QTimer::singleShot(1, [&later] { later = true; });
    settle([&] { return later; });
    EXPECT_TRUE(later);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(boxes.boxes()[0].text.endsWith(u"\nInvalid object name 'dbo.gone'."_s));
}

TEST_F(LastNet, ACancelEndsTheActionWithoutAWord)
{
    onClick = [] { throw SilentAbort(); };
    click();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(clicks, 1);
}

TEST_F(LastNet, RunningOutOfMemoryGetsTheShortMessage)
{
    onClick = [] { throw std::bad_alloc(); };
    click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, u"メモリが不足したため、処理を中断しました。"_s);
}

TEST_F(LastNet, AnOperationStillRunningKeepsItsCursorAndEscState)
{
    // A failure that comes while an operation pumps events (a timer firing during its Esc
    // poll) leaves that operation's wait cursor and cancel flag alone.
    const CancelScope busy;
    QTimer::singleShot(0, [] { throw serverError(); });
    settle([&] { return !boxes.boxes().empty(); });
    EXPECT_EQ(boxes.boxes().size(), 1u);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

TEST(LastNetHarness, WithoutAnObserverLettingItShowAFailureFailsTheTest)
{
    // The harness's own observer turns a failure that reached the net into a test failure;
    // here it is replaced by a recording one that keeps the box from showing.
    QStringList seen;
    const auto saved = TqvApplication::setFailureObserver([&seen](const QString& text) {
        seen << text;
        return false;
    });
    const MsgBoxRecorder boxes;
    QTimer::singleShot(0, [] { throw std::runtime_error("plain failure"); });
    for (int i = 0; i < 200 && seen.isEmpty(); ++i)
        QTest::qWait(5);
    TqvApplication::setFailureObserver(saved);
    EXPECT_EQ(seen, QStringList{u"処理中にエラーが発生しました。\nplain failure"_s});
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace qvapplication_test

namespace qvapplication_test {

TEST(QtTranslations, StandardButtonsAndMenusSpeakJapanese)
{
    QMessageBox box(QMessageBox::Question, u"t"_s, u"q"_s, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(u'&'), u"キャンセル"_s);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"キャンセル"_s);
}

} // namespace qvapplication_test

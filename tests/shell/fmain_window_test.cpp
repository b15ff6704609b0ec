// The window menu's arrangements of the child windows.
#include "core/qvsub.h"
#include "shell/fmain.h"
#include "shell/fmain_window.h"
#include "support/qvtest.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace fmain_window_test {

using namespace Qt::StringLiterals;

namespace {
// Whether places cover area exactly: inside it, no two overlapping, and together as large.
void expectTiling(const QRect& area, const QList<QRect>& places)
{
    // Inside, non-overlapping and equal in pixel count together rule out gaps, which none of the
    // three checks could do alone. The sums use qint64 so that the products cannot overflow an
    // int.
    qint64 total = 0;
    for (qsizetype i = 0; i < places.size(); ++i) {
        EXPECT_TRUE(area.contains(places[i])) << i;
        EXPECT_FALSE(places[i].isEmpty()) << i;
        total += qint64(places[i].width()) * places[i].height();
        // Starting at i + 1 compares each pair once and never a rectangle with itself; a single
        // place skips this loop.
        for (qsizetype j = i + 1; j < places.size(); ++j)
            EXPECT_FALSE(places[i].intersects(places[j])) << i << " overlaps " << j;
    }
    EXPECT_EQ(total, qint64(area.width()) * area.height());
}
}

TEST(TileRects, FillTheAreaWithoutOverlap)
{
    // The odd sizes leave remainders: 1001 / 3 leaves 2 and 703 / 2 leaves 1. A layout that
    // dropped those pixels would fail the area sum.
    const QRect area(0, 0, 1001, 703);
    for (int count = 1; count <= 10; ++count) {
        for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
            SCOPED_TRACE(testing::Message() << count << (o == Qt::Horizontal ? " above each other" : " side by side"));
            const QList<QRect> places = TileRects(area, count, o);
            // The tiling check does not know the count, so fewer but larger places would pass it.
            // ASSERT also stops before the list is used with a wrong size.
            ASSERT_EQ(places.size(), count);
            expectTiling(area, places);
        }
    }
    const QList<QRect> stacked = TileRects(area, 3, Qt::Horizontal);
    EXPECT_EQ(stacked[0].width(), 1001) << "three windows one above the other, full width";
    EXPECT_LT(stacked[0].top(), stacked[1].top());
    const QList<QRect> beside = TileRects(area, 2, Qt::Vertical);
    EXPECT_EQ(beside[0].height(), 703) << "two windows side by side, full height";
    EXPECT_LT(beside[0].left(), beside[1].left());
    EXPECT_TRUE(TileRects(area, 0, Qt::Vertical).isEmpty());
}

TEST(IconRects, LineUpFromTheBottomLeftAndWrapUpwards)
{
    // Two icons take 240 of the 300 pixels and a third would need 360, so it starts a new row. The
    // first row's top is 200 - 20 = 180, the next one's 180 - 20 = 160.
    const QList<QRect> places = IconRects(QRect(0, 0, 300, 200), {QSize(120, 20), QSize(120, 20), QSize(120, 20)});
    EXPECT_EQ(places, (QList<QRect>{QRect(0, 180, 120, 20), QRect(120, 180, 120, 20), QRect(0, 160, 120, 20)}));
}

namespace {
class WindowMenu : public TempHomeTest {
protected:
    void SetUp() override
    {
        main.emplace();
        main->resize(1000, 800);
        main->show();
        // The tests read real geometry, which is settled once the window is on screen. A failed
        // ASSERT in SetUp makes the framework skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&*main));
    }
    QMdiSubWindow* addChild(const QString& caption)
    {
        auto* w = new QWidget;
        w->setWindowTitle(caption);
        // The area wraps w in a sub window that takes ownership of it. Callers get this wrapper,
        // since state and geometry belong to it and not to w.
        QMdiSubWindow* sub = main->mdiArea()->addSubWindow(w);
        sub->show();
        return sub;
    }
    QvSubScope unit;
    // Declared after unit, so main is destroyed first and unit still exists while the window goes
    // down.
    std::optional<TfrmMain> main;
};

// Notes the order in which windows become minimised.
class MinimiseLog : public QObject {
public:
    QStringList order;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        // A state change event also arrives for other changes, hence the isMinimized test. A
        // caption already noted is skipped, so the windows watched need distinct captions.
        if (event->type() == QEvent::WindowStateChange && sub && sub->isMinimized()
            && !order.contains(sub->widget()->windowTitle()))
            order.append(sub->widget()->windowTitle());
        // False passes the event on, so that watching does not stop the window from being
        // minimised.
        return false;
    }
};
}

TEST_F(WindowMenu, MinimiseAllStartsWithTheLastWindow)
{
    MinimiseLog log;
    for (const QString& caption : {u"w1"_s, u"w2"_s, u"w3"_s, u"w4"_s, u"w5"_s})
        addChild(caption)->installEventFilter(&log);
    main->Action(u"actWindowMinimizeAll"_s)->trigger();
    EXPECT_EQ(log.order, (QStringList{u"w5"_s, u"w4"_s, u"w3"_s, u"w2"_s, u"w1"_s}));
}

TEST_F(WindowMenu, TilingPlacesTheOpenWindowsWithoutOverlapAndKeepsIconsBelow)
{
    QList<QMdiSubWindow*> windows;
    for (const QString& caption : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
        windows.append(addChild(caption));
    // Minimised before the first command, so the commands have three open windows to tile and one
    // icon to leave alone.
    windows[3]->showMinimized();
    // The second command starts from the layout the first one left, not from fresh windows.
    for (const char* command : {"actWindowTileH", "actWindowTileV"}) {
        SCOPED_TRACE(command);
        main->Action(QString::fromLatin1(command))->trigger();
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(windows[i]->isMinimized());
            for (int j = i + 1; j < 3; ++j)
                EXPECT_FALSE(windows[i]->geometry().intersects(windows[j]->geometry())) << i << " and " << j;
            EXPECT_FALSE(windows[i]->geometry().intersects(windows[3]->geometry())) << "the icon keeps its row";
        }
        EXPECT_TRUE(windows[3]->isMinimized());
    }
    main->Action(u"actWindowArrange"_s)->trigger();
    // With a single icon the arrangement has just its first place to fill, the bottom left corner
    // of the viewport.
    EXPECT_EQ(windows[3]->geometry().bottomLeft(), main->mdiArea()->viewport()->rect().bottomLeft());
}

} // namespace fmain_window_test

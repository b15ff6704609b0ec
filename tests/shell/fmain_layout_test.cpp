/*
 * Drives the main window through save and restore of its layout, with the registry as the meeting
 * point between the two sides. A test seeds or inspects values under one key, and a window built
 * afterwards applies them at its first paint, so values have to be stored before the window is
 * shown. Inner blocks end one window's life before the next window or the final read of the key.
 * The clamping rule is the exception: it is checked as a plain static function, without window or
 * registry.
 */
#include "core/qvsub.h"
#include "shell/fmain.h"
#include "support/qvtest.h"

#include "shell/fmain_workspace_pane.h"
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

namespace fmain_layout_test {

using namespace Qt::StringLiterals;

namespace {
const QString kMain = u"\\Software\\Tolvaris\\QVL3\\GUI\\MAIN"_s;

class MainLayout : public TempHomeTest {
protected:
    // Naming a user on the command line keeps the first paint from starting a logon. The stored
    // layout is in force once this returns, so callers can check sizes at once.
    std::unique_ptr<TfrmMain> shown()
    {
        auto main = std::make_unique<TfrmMain>();
        main->SetCommandLine({u"/U=tester"_s});
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        QCoreApplication::processEvents();   // the first paint reads the stored layout
        return main;
    }
    // Registry works on one open key at a time, so the version key is closed before the layout key
    // is opened. A failing ASSERT leaves only this helper, and the calling test still goes on.
    void writeMain(const std::function<void(TqvRegistry&)>& write)
    {
        // A layout stored by an older settings version is dropped at start.
        ASSERT_TRUE(Registry->OpenKey(QString::fromUtf16(kRegistryKey), true));
        Registry->WriteInteger(u"Version"_s, kRegistryVersion);
        Registry->CloseKey();
        ASSERT_TRUE(Registry->OpenKey(kMain, true));
        write(*Registry);
        Registry->CloseKey();
    }
    QvSubScope unit;
};
}

TEST(MainLayoutRules, WorkSpaceSizeIsClampedToHalfTheClientArea)
{
    struct Case { int stored, extent, expected; };
    // Half is an integer division: 601 / 2 gives 300, so 900 becomes 300. Zero and negative sizes
    // are raised to 1, and 120 passes unchanged because it lies between 1 and 300.
    const Case cases[] = {{0, 600, 1}, {-5, 600, 1}, {120, 600, 120}, {301, 600, 300}, {900, 601, 300}};
    for (const Case& c : cases)
        EXPECT_EQ(TfrmMain::ClampWorkSpaceSize(c.stored, c.extent), c.expected) << c.stored << " in " << c.extent;
}

TEST_F(MainLayout, RoundTripKeepsBoundsWorkSpaceAndBars)
{
    QPoint framePos;
    {
        auto main = shown();
        main->setGeometry(40, 50, 900, 640);
        QCoreApplication::processEvents();
        // setGeometry places the client area while pos() includes the frame, so the position to
        // compare with is read back here instead of being taken as 40, 50.
        framePos = main->pos();
        main->mnuWorkSpaceLeftClick();
        main->tolTask()->hide();
        main->statusBar()->hide();
        main->toolBars()[1]->hide();
        main->SaveLayout();
        ASSERT_TRUE(Registry->OpenKey(kMain, false));
        // Style and size are replaced after the save, so the second window can get 3 and 150 only
        // from the key. 150 stays well under half of a 900 wide window and is not clamped.
        Registry->WriteInteger(u"WorkSpaceStyle"_s, 3);
        Registry->WriteInteger(u"WorkSpaceSize"_s, 150);
        Registry->CloseKey();
    }
    auto main = shown();
    EXPECT_EQ(main->geometry().size(), QSize(900, 640));
    EXPECT_EQ(main->pos(), framePos);
    EXPECT_EQ(main->workSpaceAlign(), TfrmMain::kAlignLeft);
    EXPECT_EQ(main->workSpaceStyle(), 3);
    // With the pane on the left its stored size is a width; in the minimised test below the same
    // value is a height.
    EXPECT_EQ(main->lstWorkSpace()->width(), 150);
    EXPECT_TRUE(main->tolTask()->isHidden());
    EXPECT_TRUE(main->statusBar()->isHidden());
    EXPECT_TRUE(main->toolBars()[1]->isHidden());
    EXPECT_FALSE(main->toolBars()[0]->isHidden());
}

TEST_F(MainLayout, MissingKeyKeepsTheDesignLayout)
{
    auto main = shown();
    EXPECT_FALSE(Registry->KeyExists(kMain)) << "reading never creates the key";
    EXPECT_EQ(main->workSpaceAlign(), TfrmMain::kAlignBottom);
    EXPECT_EQ(main->workSpaceStyle(), 1) << "small icons";
    EXPECT_FALSE(main->lstWorkSpace()->isHidden());
    for (QToolBar* bar : main->toolBars())
        EXPECT_FALSE(bar->isHidden()) << bar->objectName().toStdString();
}

TEST_F(MainLayout, MinimisedOpensNormalAtStoredBoundsAndSizeIsClamped)
{
    writeMain([](TqvRegistry& reg) {
        // State 1 is minimised and must not be restored as such, while state 2, used further down,
        // is maximised and is.
        reg.WriteInteger(u"WindowState"_s, 1);
        reg.WriteInteger(u"Left"_s, 30);
        reg.WriteInteger(u"Top"_s, 20);
        reg.WriteInteger(u"Width"_s, 800);
        reg.WriteInteger(u"Height"_s, 600);
        reg.WriteInteger(u"WorkSpaceAlign"_s, 2);
        reg.WriteInteger(u"WorkSpaceSize"_s, 0);
    });
    auto main = shown();
    EXPECT_FALSE(main->isMinimized());
    EXPECT_EQ(main->pos(), QPoint(30, 20));
    EXPECT_EQ(main->size(), QSize(800, 600));
    EXPECT_EQ(main->lstWorkSpace()->height(), 1);
}

TEST_F(MainLayout, ClosingBeforeTheFirstPaintKeepsTheStoredLayout)
{
    writeMain([](TqvRegistry& reg) { reg.WriteInteger(u"Width"_s, 777); });
    {
        TfrmMain main;
        main.show();
        // No events run between show and close, so the stored layout has not been read yet. A save
        // at this point would replace 777 with the width of the design layout.
        EXPECT_TRUE(main.close());
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(Registry->OpenKey(kMain, false));
    EXPECT_EQ(Registry->GetInteger(u"Width"_s, 0), 777);
    Registry->CloseKey();
}

TEST_F(MainLayout, MaximisedStateRoundTripsAndKeepsTheNormalBounds)
{
    writeMain([](TqvRegistry& reg) {
        reg.WriteInteger(u"WindowState"_s, 2);
        reg.WriteInteger(u"Left"_s, 30);
        reg.WriteInteger(u"Top"_s, 20);
        reg.WriteInteger(u"Width"_s, 777);
        reg.WriteInteger(u"Height"_s, 555);
    });
    {
        auto main = shown();
        EXPECT_TRUE(main->isMaximized());
        // Saving while maximised must leave the four bounds alone; taking the current geometry
        // would overwrite 777 by 555 with the maximised size.
        main->SaveLayout();
    }
    ASSERT_TRUE(Registry->OpenKey(kMain, false));
    EXPECT_EQ(Registry->GetInteger(u"WindowState"_s, 0), 2);
    EXPECT_EQ(Registry->GetInteger(u"Width"_s, 0), 777) << "bounds are written only in the normal state";
    EXPECT_EQ(Registry->GetInteger(u"Height"_s, 0), 555);
    EXPECT_EQ(Registry->GetInteger(u"Left"_s, 0), 30);
    Registry->CloseKey();
}

} // namespace fmain_layout_test

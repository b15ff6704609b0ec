/*
 * Exercises what the main window offers its child windows: finding one by caption, keeping the
 * connection box in step with the open connections, and composing status line texts. The fixture
 * holds one shown window per test, and fake children are put into its MDI area before they are
 * registered as connections. Box entries and windows are paired by index, so much of the checking
 * is about that pairing surviving removal, selection and deletion. The last part of a window's
 * life is covered too, when the frame goes while children are still open.
 */
#include "core/qvsub.h"
#include "shell/fmain.h"
#include "support/qvtest.h"
#include "fmain_fakes_test.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace fmain_services_test {

using namespace Qt::StringLiterals;

namespace {
class MainServices : public TempHomeTest {
protected:
    // Activation and stacking order are checked below, so the frame has to be on screen before a
    // test opens children.
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    // addSubWindow wraps the widget in a sub-window that owns it, so tests keep plain pointers and
    // do not delete what they open unless the deletion is the point.
    template <class W>
    W* open(W* w)
    {
        main->mdiArea()->addSubWindow(w)->show();
        return w;
    }
    // The window joins the MDI area before it is entered in the box, which is the order the tests
    // rely on for stacking and selection.
    FakeObjectList* connect(const QString& label)
    {
        auto* w = open(new FakeObjectList(label));
        main->AddConnection(w, label);
        return w;
    }
    // Declared before main, so that it is destroyed after it and the window never outlives the
    // program state it uses.
    QvSubScope unit;
    std::unique_ptr<TfrmMain> main;
};
}

TEST_F(MainServices, FindWindowMatchesExactCaptionLastOpenedFirst)
{
    // Both windows carry one caption but differ in class, so the search has to decide by type and
    // by order of opening.
    auto* first = open(new FakeForm(u"INDEX - db.dbo.t.ix @ srv.db"_s));
    auto* second = open(new FakeDerivedForm(u"INDEX - db.dbo.t.ix @ srv.db"_s));
    open(new FakeForm(u"VIEW - db.dbo.v @ srv.db"_s));

    EXPECT_EQ(main->FindWindow<FakeForm>(u"INDEX - db.dbo.t.ix @ srv.db"_s, false), second)
        << "a base class finds derived windows, the last opened first";
    EXPECT_EQ(main->FindWindow<FakeDerivedForm>(u"INDEX - db.dbo.t.ix @ srv.db"_s, false), second);
    EXPECT_EQ(main->FindWindow<FakeForm>(u"index - db.dbo.t.ix @ srv.db"_s, false), nullptr)
        << "letter case counts";
    EXPECT_EQ(main->FindWindow<FakeForm>(u"INDEX - db.dbo.t.ix @ srv.db "_s, false), nullptr)
        << "no trimming";
    EXPECT_EQ(main->FindWindow<FakeObjectList>(u"VIEW - db.dbo.v @ srv.db"_s, false), nullptr)
        << "another class with that caption is no match";

    // The parent is the MDI sub-window; deleting it takes the form along and leaves "first" as the
    // only match. The search below passes true, which also activates the window found.
    delete second->parentWidget();
    EXPECT_EQ(main->FindWindow<FakeForm>(u"INDEX - db.dbo.t.ix @ srv.db"_s, true), first);
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), first) << "brought to the front";
}

TEST_F(MainServices, ConnectionBoxFollowsConnectionsAndGetDBFormPrefersCurrent)
{
    EXPECT_EQ(main->CurrentForm(), nullptr);
    auto* a = connect(u"sa @ srv.master"_s);
    auto* b = connect(u"sa @ srv.master"_s);
    auto* c = connect(u"dev @ srv.sales"_s);
    EXPECT_EQ(main->CurrentForm(), c) << "a new connection is selected";
    EXPECT_EQ(main->ConnectionFormAt(0), a);
    EXPECT_EQ(main->ConnectionFormAt(1), b);
    EXPECT_EQ(main->ConnectionFormAt(3), nullptr);

    EXPECT_EQ(main->cmbDBName()->itemText(0), u"sa @ srv.master"_s);
    EXPECT_EQ(main->cmbDBName()->itemText(1), u"sa @ srv.master (2)"_s) << "the second logon of one text is told apart";
    EXPECT_EQ(main->cmbDBName()->itemText(2), u"dev @ srv.sales"_s);
    EXPECT_EQ(main->ConnectionIndex(b), 1);
    EXPECT_EQ(main->ConnectionIndex(nullptr), -1);

    // The current window is c, which has another label, so the choice falls to stacking order
    // between a and b, and b was opened later.
    EXPECT_EQ(main->GetDBForm(u"sa @ srv.master"_s), b) << "the highest child of that label";
    main->SelectConnection(a);
    EXPECT_EQ(main->CurrentForm(), a) << "the entry of that window";
    EXPECT_EQ(main->GetDBForm(u"sa @ srv.master"_s), a) << "the current one when it has the label";
    EXPECT_EQ(main->GetDBForm(u"SA @ srv.master"_s), nullptr);

    // Removing entry 0 moves b to index 0 and c to index 1. The selection goes to c as the last
    // entry, not to b, which took the removed one's place.
    main->RemoveConnection(a);
    EXPECT_EQ(main->CurrentForm(), c) << "the last remaining entry is selected";
    EXPECT_EQ(main->ConnectionFormAt(0), b) << "entries and windows stay paired";
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), c) << "and its window comes to the front";
    // b still shows "(2)", so the plain text without a number is free again and d takes it.
    // Renumbering b instead would change an entry the user already knows.
    auto* d = connect(u"sa @ srv.master"_s);
    EXPECT_EQ(main->cmbDBName()->itemText(0), u"sa @ srv.master (2)"_s) << "an entry keeps its number";
    EXPECT_EQ(main->cmbDBName()->itemText(2), u"sa @ srv.master"_s) << "the lowest number free";
    main->RemoveConnection(d);
    main->RemoveConnection(c);
    delete b;   // a window that disappears without leaving the box
    EXPECT_EQ(main->cmbDBName()->count(), 0);
    EXPECT_EQ(main->CurrentForm(), nullptr);
    EXPECT_EQ(main->cmbDBName()->toolTip(), QString());
}

TEST_F(MainServices, WindowsLeftOpenDieWithTheFrameWithoutReachingIt)
{
    // The sanitizers of the test run report any last signal that reaches the frame while it
    // is being destroyed.
    auto* removed = connect(u"sa @ srv.master"_s);
    QPointer<QWidget> kept = connect(u"dev @ srv.sales"_s);
    main->RemoveConnection(removed);
    // Leaving the box does not delete the window. It is still a child of the MDI area, so the
    // frame has to take it down as well as the one still listed.
    QPointer<QWidget> stillOpen = removed;
    EXPECT_EQ(main->cmbDBName()->count(), 1);
    main.reset();
    EXPECT_TRUE(stillOpen.isNull());
    EXPECT_TRUE(kept.isNull());
}

TEST_F(MainServices, StatusLineTexts)
{
    main->SetDefMessage();
    EXPECT_EQ(main->MessageText(), QString()) << "nothing changes without a connection";
    auto* list = connect(u"sa @ srv.master"_s);
    // The fake answers with these two fields; with none selected the text gives only the total,
    // otherwise total and selection.
    list->count = 12;
    main->SetDefMessage();
    EXPECT_EQ(main->MessageText(), u"12個のオブジェクトがあります。"_s);
    list->selected = 3;
    main->SetDefMessage();
    EXPECT_EQ(main->MessageText(), u"12個中 3個のオブジェクトを選択中。"_s);

    struct Case { int now, max; QString text; };
    // The progress part depends on both numbers: a maximum of zero or less means the total is
    // unknown and only the count is shown, and with the count at 0 too just the hint about the key
    // remains.
    const Case cases[] = {
        {0, 0, u" [ESC]キーを押すと処理を中断します。"_s},
        {5, 0, u"5件処理中... [ESC]キーを押すと処理を中断します。"_s},
        {5, -1, u"5件処理中... [ESC]キーを押すと処理を中断します。"_s},
        {5, 20, u"5 / 20 [ESC]キーを押すと処理を中断します。"_s},
    };
    for (const Case& c : cases) {
        main->SetLoopMessage(c.now, c.max);
        EXPECT_EQ(main->MessageText(), c.text) << c.now << "/" << c.max;
    }
}

} // namespace fmain_services_test

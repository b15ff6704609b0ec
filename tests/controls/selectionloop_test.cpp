/*
 * Runs the selection loops over a real TqvListView, with TqvListSelection presenting the view's
 * rows to walkSelection and runBatch. A ListLoopScope around the loop detaches the change handler,
 * sets an override cursor and supplies the progress callback, and its end undoes all this, also
 * when a step throws. The fixture's status line records messages so that tests can see what was
 * shown and when. The last test answers the modal question that comes before a batch.
 */
#include "controls/qvcomctrls.h"
#include "controls/qvstatusline.h"
#include "controls/selectionloop.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace selectionloop_test {

using namespace Qt::StringLiterals;

namespace {

// Keeps the messages as text in the order they came, so a step can read the one in force while it
// runs.
struct RecordingStatus final : IStatusLine {
    QStringList lines;
    void SetLoopMessage(int now, int max) override { lines << u"loop %1/%2"_s.arg(now).arg(max); }
    void SetDefMessage() override { lines << u"default"_s; }
    void SetMessage(const QString& text) override { lines << text; }
};

class ListLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.setColumns({{u"名前"_s, 120, Qt::AlignLeft}});
        for (const QString& name : {u"A"_s, u"B"_s, u"C"_s, u"D"_s})
            list.addItem({name, {}});
        list.resize(300, 200);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        // The status line is registered by address and belongs to the fixture, so TearDown has to
        // unregister it before the fixture is destroyed.
        SetStatusLine(&status);
    }
    void TearDown() override { SetStatusLine(nullptr); }

    // Called before a test creates its signal spy, so these changes are not counted.
    void select(std::initializer_list<int> rows)
    {
        for (int row : rows)
            list.setSelected(row, true);
    }

    TqvListView list;
    RecordingStatus status;
};

} // namespace

TEST_F(ListLoopTest, WalksTheViewsSelectionInOrderWithProgressAndDeselectsAsItGoes)
{
    select({0, 2, 3});
    QSignalSpy changes(&list, &TqvListView::OnChange);
    QStringList seen;
    {
        // The scope has its own block because the checks after it need its destructor to have run.
        ListLoopScope scope(list);
        TqvListSelection source(list);
        // Progress counts selected items, not rows: rows 0, 2 and 3 report 1/3, 2/3 and 3/3.
        walkSelection(source, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
            seen << list.item(row).caption + u" "_s + status.lines.last();
            // The item itself is still selected while it runs; handled ones are not.
            EXPECT_EQ(list.Selected(), row);
            return StepResult::Done;
        });
    }
    EXPECT_EQ(seen, (QStringList{u"A loop 1/3"_s, u"C loop 2/3"_s, u"D loop 3/3"_s}));
    EXPECT_TRUE(list.selectedRows().isEmpty());
    EXPECT_EQ(changes.count(), 0) << "the change handler stays detached during the loop";
    EXPECT_EQ(status.lines.last(), u"default"_s);
    // Row 1 was not selected before, so this is a real change and must give exactly one signal.
    list.setSelected(1, true);
    EXPECT_EQ(changes.count(), 1) << "and is attached again afterwards";
}

TEST_F(ListLoopTest, AThrowingStepLeavesHandlerStatusAndCursorRestored)
{
    select({1, 2});
    QSignalSpy changes(&list, &TqvListView::OnChange);
    // The scope is created inside the statement, so unwinding destroys it before the checks below.
    EXPECT_THROW(
        {
            ListLoopScope scope(list);
            TqvListSelection source(list);
            EXPECT_NE(QApplication::overrideCursor(), nullptr);
            walkSelection(source, {}, scope.progressFn(), [](int) -> StepResult {
                throw std::runtime_error("server gone");
            });
        },
        std::runtime_error);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(status.lines.last(), u"default"_s);
    EXPECT_FALSE(list.changeDetached());
    // The step throws at its first item, row 1, so neither row was finished.
    EXPECT_EQ(list.selectedRows(), (QList<int>{1, 2}));
    list.setSelected(0, true);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ListLoopTest, ABatchOverTheViewRemovesItemsAndKeepsTheFailedOneSelected)
{
    select({0, 1, 2});
    ListLoopScope scope(list);
    TqvListSelection source(list);
    // Removing A moves B to row 0, where it fails and stays; C is then at row 1 and is removed,
    // leaving B and D. B's error is skipped because C is still selected with it.
    const BatchResult r = runBatch(source, {true, false}, {}, scope.progressFn(), [&](int row) {
        if (list.item(row).caption == u"B"_s)
            throw std::runtime_error("in use");
        return StepResult::Remove;
    });
    EXPECT_EQ(r.done, 2);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0).caption, u"B"_s);
    EXPECT_EQ(list.item(1).caption, u"D"_s);
    EXPECT_EQ(list.selectedRows(), QList<int>{0});
    ASSERT_EQ(r.failures.size(), 1);
    // An error that is not a DbError is reported with its what() text.
    EXPECT_EQ(r.failures[0].message, u"in use"_s);
}

TEST(ConfirmBatch, OffersTheIgnoreBoxOnlyForMoreThanOneItem)
{
    for (int selected : {1, 2}) {
        SCOPED_TRACE(selected);
        bool ignore = false;
        // Starts at -1 so that a dialog that never opened differs from one without boxes.
        int boxes = -1;
        // Set up beforehand, because confirmBatch does not return until the dialog is answered.
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& dlg) {
            const QList<QCheckBox*> found = dlg.checkBoxes();
            boxes = int(found.size());
            if (!found.isEmpty()) {
                EXPECT_EQ(found[0]->text(), DeleteErrorBoxCaption());
                found[0]->setChecked(true);
            }
            dlg.button(IDYES)->click();
        });
        EXPECT_TRUE(confirmBatch(u"削除しますか？"_s, MB_YESNO | MB_ICONQUESTION, DeleteErrorBoxCaption(), ignore,
                                 selected));
        EXPECT_EQ(boxes, selected > 1 ? 1 : 0);
        // With one item there is no box to tick, so ignore keeps its initial false.
        EXPECT_EQ(ignore, selected > 1);
    }
}

} // namespace selectionloop_test

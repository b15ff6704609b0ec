// The record-per-column grid as a user drives it: keys, clicks, the wheel and copy, over an
// editable SQLite result through the real ODBC layer.
#include "support/qvtest.h"

#include "controls/qvdbgrid_edit.h"
#include "controls/qvdbgrid_h.h"
#include "controls/qvdbgrid_testdata.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/db/dbconnection.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

namespace qvdbgrid_h_keys_test {

using namespace Qt::StringLiterals;

namespace {

// Drives the grid through real Qt events on its viewport and headers. Records are model columns
// and fields are model rows here, the helpers take the record first, and both count from 0. The
// table starts with four records of the five fields id, a, b, c and d.
class GridHKeys : public SqliteGridTable<TqvDBGridH> {
protected:
    GridHKeys() : SqliteGridTable(AllRowsSelected, 4) {}
    void SetUp() override
    {
        SqliteGridTable::SetUp();
        // The base class may have skipped the test, and its return does not end this function.
        if (IsSkipped())
            return;
        reopen();
        // Selecting several records needs this option, which the range, Ctrl+click and delete
        // cases rely on.
        grid.SetOptions(grid.Options() | dgMultiSelect);
        grid.resize(600, 300);
        showActive();
    }

    QPoint cell(int record, int field) const
    {
        // The model wants the row first, which is the field, and then the column, which is the
        // record.
        return grid.visualRect(grid.model()->index(field, record)).center();
    }
    void click(int record, int field, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(grid.viewport(), button, mods, cell(record, field));
    }
    void pressIndicator(int record, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        QHeaderView* h = grid.horizontalHeader();
        // The indicator cells are the sections of the horizontal header. The position comes from
        // the header itself, so it follows scrolling and resized columns.
        const QPoint at(h->sectionViewportPosition(record) + h->sectionSize(record) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), button, mods, at);
    }
    void key(int k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(&grid, Qt::Key(k), mods);
    }
    void wheel(int delta)
    {
        const QPoint at = cell(0, 0);
        // One notch of a wheel is 120 in the angle delta, and a negative value turns it towards
        // the user. The pixel delta stays empty, as it does for an ordinary mouse.
        QWheelEvent e(at, grid.viewport()->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &e);
    }
    QList<int> selectedRecords()
    {
        QList<int> out;
        for (int r = 0; r < grid.DataLink()->rowCount(); ++r) {
            const Bookmark b = grid.DataLink()->bookmarkOf(r);
            // A row of the link is a record, counted from 0. Rows without a bookmark are passed
            // over before the list is searched.
            if (!b.isNull() && grid.SelectedCols().IndexOf(b) >= 0)
                out << r;
        }
        return out;
    }
};

TEST_F(GridHKeys, UpAndDownMoveFieldsAndStopAtTheEnds)
{
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(grid.SelectedIndex(), 2);
    EXPECT_EQ(current(), 0);
    // With Ctrl the move goes straight to the last field, index 4, or with Up to the first, while
    // the record stays the same.
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedIndex(), 4);
    key(Qt::Key_Down);   // the last field row stays
    EXPECT_EQ(grid.SelectedIndex(), 4);
    EXPECT_EQ(current(), 0);
    key(Qt::Key_Up);
    EXPECT_EQ(grid.SelectedIndex(), 3);
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedIndex(), 0);
    key(Qt::Key_Return);
    EXPECT_EQ(grid.SelectedIndex(), 1);
    // Every field move marks the current record.
    EXPECT_EQ(selectedRecords(), QList<int>{0});
}

TEST_F(GridHKeys, TabWrapsToTheNextRecordAndAppendsAtTheEnd)
{
    // Tab leaves the record only from its last field, so each wrap is prepared by going there
    // first.
    key(Qt::Key_Down, Qt::ControlModifier);
    key(Qt::Key_Tab);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(grid.SelectedIndex(), 0);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(grid.SelectedIndex(), 4);

    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(current(), 3);
    key(Qt::Key_Down, Qt::ControlModifier);
    key(Qt::Key_Tab);
    EXPECT_EQ(q.state(), DataSet::State::Insert);
    // The four records and the inserted one.
    EXPECT_EQ(grid.model()->columnCount(), 5);
    EXPECT_EQ(grid.SelectedIndex(), 0);
}

TEST_F(GridHKeys, RightOnTheLastRecordAppendsAndLeftCancels)
{
    key(Qt::Key_Right);
    EXPECT_EQ(current(), 1);
    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(current(), 3);
    key(Qt::Key_Right);
    EXPECT_EQ(q.state(), DataSet::State::Insert);
    EXPECT_EQ(grid.model()->columnCount(), 5);
    // The inserted record is untouched, so moving off it cancels it instead of posting it, and the
    // count read from the table stays 4.
    key(Qt::Key_Left);
    EXPECT_EQ(q.state(), DataSet::State::Browse);
    EXPECT_EQ(grid.model()->columnCount(), 4);
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(column(u"select count(*) from t"_s), QStringList{u"4"_s});
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(current(), 0);
}

TEST_F(GridHKeys, ShiftRightSelectsRecordsAndShiftDownStretchesTheFields)
{
    // The line end inside the value shows how a copy treats it: CR LF becomes a single LF and the
    // value is put in quotes.
    exec(u"update t set b = 'p' || char(13) || char(10) || 'q' where id = 2"_s);
    reopen();
    // Field 1 becomes the fixed end of the range. Two Shift+Down steps then take the other end to
    // 3, so the copy holds a, b and c of both records.
    grid.SetSelectedIndex(1);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(selectedRecords(), (QList<int>{0, 1}));
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.RowStart(), 1);
    EXPECT_EQ(grid.RowEnd(), 3);
    EXPECT_FALSE(AllRowsSelected);
    grid.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), u"a1\tb1\tc1\r\na2\t\"p\nq\"\tc2\r\n"_s);
    // Ctrl+Left and Ctrl+Right move records and keep the selection.
    key(Qt::Key_Left, Qt::ControlModifier);
    // These keys jump to the first and to the last record, not to the neighbour: from 1 to 0, then
    // from 0 to 3.
    EXPECT_EQ(current(), 0);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(selectedRecords(), (QList<int>{0, 1}));
    key(Qt::Key_Down);   // a plain key clears the range
    EXPECT_EQ(grid.RowStart(), 4);
    EXPECT_EQ(grid.RowEnd(), 4);
}

TEST_F(GridHKeys, Clicks)
{
    // The indicator cell selects its record with every field.
    pressIndicator(2);
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(selectedRecords(), QList<int>{2});
    EXPECT_TRUE(AllRowsSelected);
    grid.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), u"3\ta3\tb3\tc3\td3"_s);
    // SelectedCell counts the title column and the indicator row as well. Record 2 is therefore
    // column 3, and the indicator row is row 0.
    EXPECT_EQ(grid.SelectedCell(), QPoint(3, 0));

    // A right press on the indicator row keeps the selection.
    pressIndicator(0, Qt::RightButton);
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(selectedRecords(), QList<int>{2});

    pressIndicator(0, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(selectedRecords(), (QList<int>{0, 2}));

    // A plain click on a data cell clears the selection and marks nothing.
    click(1, 3);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(grid.SelectedIndex(), 3);
    EXPECT_EQ(selectedRecords(), QList<int>{});
    EXPECT_FALSE(AllRowsSelected);
    EXPECT_EQ(grid.SelectedCell(), QPoint(2, 4));

    // Shift keeps the field of the previous click as the start of the range, so it may run
    // backwards, here from 3 to 2. The records are filled in from record 1 to record 3.
    click(3, 2, Qt::ShiftModifier);
    EXPECT_EQ(selectedRecords(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(grid.RowStart(), 3);
    EXPECT_EQ(grid.RowEnd(), 2);
}

TEST_F(GridHKeys, TitleAndCellClicksReachTheirEvents)
{
    QStringList seen;
    grid.OnTitleClick = [&](TRow* r) { seen << u"title "_s + r->FieldName(); };
    grid.OnCellClick = [&](TRow* r) { seen << u"cell "_s + r->FieldName(); };
    click(2, 3);
    QHeaderView* h = grid.verticalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->width() / 2, h->sectionViewportPosition(1) + h->sectionSize(1) / 2));
    EXPECT_EQ(seen, (QStringList{u"cell c"_s, u"title a"_s}));
    // Column 0 is the title column, and field a with index 1 lies in row 2 because of the
    // indicator row.
    EXPECT_EQ(grid.SelectedCell(), QPoint(0, 2));
}

TEST_F(GridHKeys, OneWheelNotchMovesOneFieldRow)
{
    click(2, 1);
    wheel(-120);
    EXPECT_EQ(grid.SelectedIndex(), 2);
    EXPECT_EQ(current(), 2);
    // From field 2, three notches up would lead to -1; the third has no effect, and the wheel
    // never turns to another record.
    wheel(120);
    wheel(120);
    wheel(120);   // not above the first field row
    EXPECT_EQ(grid.SelectedIndex(), 0);
    EXPECT_EQ(current(), 2);
}

TEST_F(GridHKeys, SelectAllMarksEveryRecordAndField)
{
    grid.selectAll();
    EXPECT_EQ(selectedRecords(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(grid.RowStart(), 0);
    // After selecting everything the end is one past the last field index, 4. The copied text
    // still ends with field d.
    EXPECT_EQ(grid.RowEnd(), 5);
    EXPECT_EQ(grid.selectionText(),
              u"1\ta1\tb1\tc1\td1\r\n2\ta2\tb2\tc2\td2\r\n3\ta3\tb3\tc3\td3\r\n4\ta4\tb4\tc4\td4\r\n"_s);
}

TEST_F(GridHKeys, TheCurrentRecordScrollsIntoView)
{
    // The 36 added rows make 40 records, far more than fit into 600 pixels, so the grid has to
    // scroll. One arg call fills every %1 in the statement.
    for (int i = 5; i <= 40; ++i)
        exec(u"insert into t values (%1, 'a%1', 'b%1', 'c%1', 'd%1')"_s.arg(i));
    reopen();
    const auto shown = [this] {
        return grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex()).center());
    };
    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(current(), 39);
    EXPECT_TRUE(shown());
    // A page is the record columns wholly in view.
    const int page = grid.viewport()->width() / grid.DefaultColWidth();
    key(Qt::Key_PageUp);
    EXPECT_EQ(current(), 39 - page);
    EXPECT_TRUE(shown());
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(current(), 0);
    EXPECT_TRUE(shown());
}

TEST_F(GridHKeys, CtrlDeleteAsksAndDeletesTheSelectedRecords)
{
    pressIndicator(1);
    pressIndicator(2, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(selectedRecords(), (QList<int>{1, 2}));
    QString asked;
    // The answer has to be arranged before the key is sent, because the modal box opens while that
    // key is being handled.
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        asked = box.message();
        box.button(IDOK)->click();
    });
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked, u"選択されたレコードをすべて削除してよいですか？"_s);
    EXPECT_EQ(column(u"select id from t order by id"_s), (QStringList{u"1"_s, u"4"_s}));
}

TEST_F(GridHKeys, AFieldRowsMenuOpensOverAnyRecordAndOverItsTitle)
{
    QMenu menu;
    menu.addAction(u"x"_s);
    // The menu belongs to the field row, so any record will do for the click; the test takes the
    // last one.
    grid.Rows()[2]->SetPopupMenu(&menu);
    const QPoint onCell = cell(3, 2);
    QContextMenuEvent cellMenu(QContextMenuEvent::Mouse, onCell, grid.viewport()->mapToGlobal(onCell));
    QApplication::sendEvent(grid.viewport(), &cellMenu);
    EXPECT_TRUE(menu.isVisible());
    // Hidden before the second half, or the check on the title would pass with the menu still open
    // from the cell.
    menu.hide();

    QHeaderView* titles = grid.verticalHeader();
    const QPoint onTitle(titles->width() / 2, titles->sectionViewportPosition(2) + titles->sectionSize(2) / 2);
    QContextMenuEvent titleMenu(QContextMenuEvent::Mouse, onTitle, titles->viewport()->mapToGlobal(onTitle));
    QApplication::sendEvent(titles->viewport(), &titleMenu);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

}   // namespace

} // namespace qvdbgrid_h_keys_test

// The record-per-row grid as a user drives it: clicks, keys, the wheel, delete, copy and
// paste, over an editable SQLite result through the real ODBC layer.
#include "support/qvtest.h"

#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_edit.h"
#include "controls/qvdbgrid_testdata.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/db/dbconnection.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

namespace qvdbgrid_keys_test {

using namespace Qt::StringLiterals;

namespace {

// Drives the grid through real Qt events. Records are model rows and fields are model columns,
// both counted from 0, over six records with the fields id, a, b, c and d. The flag for whole
// records is the global AllColumnsSelected, which tests have to reset themselves when it matters.
class GridKeys : public SqliteGridTable<TqvDBGridV> {
protected:
    GridKeys() : SqliteGridTable(AllColumnsSelected, 6) {}
    void SetUp() override
    {
        SqliteGridTable::SetUp();
        // Without this the set-up would go on after a skip in the base class.
        if (IsSkipped())
            return;
        reopen();
        grid.SetOptions(grid.Options() | dgMultiSelect);
        grid.resize(600, 400);
        showActive();
    }

    QPoint cell(int record, int dataCol) const
    {
        return grid.visualRect(grid.model()->index(record, dataCol)).center();
    }
    void click(int record, int dataCol, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, cell(record, dataCol));
    }
    void clickIndicator(int record, Qt::KeyboardModifiers mods = {})
    {
        QHeaderView* h = grid.verticalHeader();
        // Four pixels from the left edge is inside the indicator strip, and the height is the
        // middle of the record's section.
        const QPoint at(4, h->sectionViewportPosition(record) + h->sectionSize(record) / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, at);
    }
    void key(int k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(&grid, Qt::Key(k), mods);
    }
    QList<int> selectedRecords()
    {
        QList<int> out;
        for (int r = 0; r < grid.model()->rowCount(); ++r) {
            const Bookmark b = grid.DataLink()->bookmarkOf(r);
            // The selection is kept as bookmarks, so each shown record is looked up by its own.
            // Rows without a bookmark count as not selected.
            if (!b.isNull() && grid.SelectedRows().IndexOf(b) >= 0)
                out << r;
        }
        return out;
    }
    void select(QList<int> records)
    {
        // Marks the records through their bookmarks and does not move the query, so the current
        // record stays where the test put it.
        for (int r : records)
            grid.SelectedRows().SetSelected(grid.DataLink()->bookmarkOf(r), true);
    }
};

TEST_F(GridKeys, Clicks)
{
    click(1, 2);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(selectedRecords(), QList<int>{});
    EXPECT_EQ(grid.ColStart(), 2);
    EXPECT_EQ(grid.ColEnd(), 2);
    EXPECT_FALSE(AllColumnsSelected);

    clickIndicator(2);
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(selectedRecords(), QList<int>{2});
    EXPECT_TRUE(AllColumnsSelected);

    // The records run from the indicator click on 2 to record 5. The columns still start at 2, set
    // by the first click, and now end at 3, so whole records are no longer selected.
    click(5, 3, Qt::ShiftModifier);
    EXPECT_EQ(selectedRecords(), (QList<int>{2, 3, 4, 5}));
    EXPECT_EQ(grid.ColStart(), 2);
    EXPECT_EQ(grid.ColEnd(), 3);
    EXPECT_FALSE(AllColumnsSelected);

    // Ctrl+click toggles: the first one takes record 5 out, the second puts it back, and the
    // others are left alone.
    clickIndicator(5, Qt::ControlModifier);
    EXPECT_EQ(selectedRecords(), (QList<int>{2, 3, 4}));
    clickIndicator(5, Qt::ControlModifier);
    EXPECT_EQ(selectedRecords(), (QList<int>{2, 3, 4, 5}));

    // On a data cell, Ctrl selects by whole records too, so AllColumnsSelected is on again.
    click(0, 1, Qt::ControlModifier);
    EXPECT_EQ(selectedRecords(), (QList<int>{0, 2, 3, 4, 5}));
    EXPECT_TRUE(AllColumnsSelected);
}

TEST_F(GridKeys, TitleAndCellClicksReachTheirEvents)
{
    QStringList seen;
    grid.OnTitleClick = [&](TColumn* c) { seen << u"title "_s + c->FieldName(); };
    grid.OnCellClick = [&](TColumn* c) { seen << u"cell "_s + c->FieldName(); };
    click(2, 3);
    QHeaderView* h = grid.horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(1) + h->sectionSize(1) / 2, h->height() / 2));
    EXPECT_EQ(seen, (QStringList{u"cell c"_s, u"title a"_s}));
}

TEST_F(GridKeys, KeysMoveAndStretchTheRange)
{
    grid.SetSelectedIndex(1);
    // Shift holds the start at 1 and moves the end from 1 to 2 and 3, marking the current record
    // as well. The plain key afterwards moves to column 4 and brings both ends there.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid.ColStart(), 1);
    EXPECT_EQ(grid.ColEnd(), 3);
    EXPECT_EQ(selectedRecords(), QList<int>{0});
    key(Qt::Key_Right);
    EXPECT_EQ(grid.ColStart(), 4);
    EXPECT_EQ(grid.ColEnd(), 4);

    // Shift+Tab on the first column: the previous record's last tab stop.
    click(2, 0);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(grid.SelectedIndex(), 4);

    // Shift+Down selects from the anchor; going back gives records up again.
    key(Qt::Key_Down, Qt::ShiftModifier);
    // The anchor is record 1. Two steps down reach record 3, and the step back up leaves 1 and 2
    // selected.
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selectedRecords(), (QList<int>{1, 2, 3}));
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selectedRecords(), (QList<int>{1, 2}));
    key(Qt::Key_Down);
    EXPECT_EQ(selectedRecords(), QList<int>{});
}

TEST_F(GridKeys, DownOnTheLastRecordAppendsAndUpCancels)
{
    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(current(), 5);
    key(Qt::Key_Down);
    EXPECT_EQ(q.state(), DataSet::State::Insert);
    EXPECT_EQ(grid.model()->rowCount(), 7);
    // An inserted record that holds no input yet must not be followed by another, so there are
    // still seven rows.
    key(Qt::Key_Down);   // the untouched record stays
    EXPECT_EQ(q.state(), DataSet::State::Insert);
    EXPECT_EQ(grid.model()->rowCount(), 7);
    // Leaving the untouched record upwards cancels it, so no empty row is written and the table
    // still counts six.
    key(Qt::Key_Up);
    EXPECT_EQ(q.state(), DataSet::State::Browse);
    EXPECT_EQ(grid.model()->rowCount(), 6);
    EXPECT_EQ(current(), 5);
    EXPECT_EQ(column(u"select count(*) from t"_s), QStringList{u"6"_s});
}

TEST_F(GridKeys, OneWheelNotchMovesOneRecord)
{
    click(2, 1);
    // Both events are aimed at the same cell. What the wheel moves is the current record, from 2
    // to 3 and back, not merely the view.
    QWheelEvent down(cell(2, 1), grid.viewport()->mapToGlobal(cell(2, 1)), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &down);
    EXPECT_EQ(current(), 3);
    QWheelEvent up(cell(2, 1), grid.viewport()->mapToGlobal(cell(2, 1)), {}, QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &up);
    EXPECT_EQ(current(), 2);
}

TEST_F(GridKeys, CtrlDeleteAsksAndDeletes)
{
    struct Case {
        const char* why;
        QList<int> selected;
        int answer;
        QString question;
        QStringList left;
    };
    // The cases share one table and build on each other. Records 1, 2 and 4 are ids 2, 3 and 5,
    // which leaves 1, 4 and 6; the second case deletes id 1, and the cancelled one finds 4 and 6
    // unchanged.
    const Case cases[] = {
        {"three selected, OK", {1, 2, 4}, IDOK, u"選択されたレコードをすべて削除してよいですか？"_s,
         {u"1"_s, u"4"_s, u"6"_s}},
        {"none selected: the current record", {}, IDOK, u"レコードを削除しますか？"_s, {u"4"_s, u"6"_s}},
        {"cancel deletes nothing", {0, 1}, IDCANCEL, u"選択されたレコードをすべて削除してよいですか？"_s,
         {u"4"_s, u"6"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        grid.SelectedRows().Clear();
        // The case without a selection deletes the current record, so the query has to stand on a
        // known one.
        q.first();
        select(c.selected);
        QString asked;
        // Arranged before the key, because handling the key opens the modal box and waits there
        // for the answer.
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
            asked = box.message();
            box.button(c.answer)->click();
        });
        key(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(asked, c.question);
        EXPECT_EQ(column(u"select id from t order by id"_s), c.left);
    }
}

TEST_F(GridKeys, CopyTexts)
{
    // The values are changed in the table and fetched by the reopen below: a quote, a line end and
    // a tab, the characters that the format of the copied text has to deal with.
    exec(u"update t set b = 'x\"y' where id = 1"_s);
    exec(u"update t set c = 'p' || char(13) || char(10) || 'q' where id = 2"_s);
    exec(u"update t set d = 'tab' || char(9) || 'bed' where id = 3"_s);
    reopen();
    struct Case {
        const char* why;
        QList<int> records;
        int start, end;
        // A value of -1 means that the case works with selected records instead.
        int current;   // record and column of the plain copy
        QString text;
    };
    const Case cases[] = {
        {"two records, quote doubled, CR LF after both", {0, 1}, 1, 2, -1,
         u"a1\t\"x\"\"y\"\r\na2\tb2\r\n"_s},
        {"one record has no line end", {1}, 1, 1, -1, u"a2"_s},
        {"CR LF inside a value becomes one LF", {1}, 3, 3, -1, u"\"p\nq\""_s},
        {"reversed range", {3}, 4, 2, -1, u"b4\tc4\td4"_s},
        {"no selection: the plain value, unquoted", {}, 0, 0, 2, u"tab\tbed"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        grid.SelectedRows().Clear();
        // Switched off for every case, since with the flag on the columns from start to end would
        // not count.
        AllColumnsSelected = false;
        if (c.current >= 0) {
            q.setRecNo(c.current + 1);
            grid.SetSelectedIndex(4);
            // Cleared once more after the moves, so that the copy finds no selection and takes the
            // single value of the current cell. That value keeps its tab and gets no quotes.
            grid.SelectedRows().Clear();
        }
        select(c.records);
        // The ends may come in either order: 4 and 2 copy columns 2 to 4, from left to right.
        grid.SetColStart(c.start);
        grid.SetColEnd(c.end);
        grid.copy();
        EXPECT_EQ(QApplication::clipboard()->text(), c.text);
    }
    // Every column with AllColumnsSelected.
    grid.SelectedRows().Clear();
    select({4});
    // The last case left both ends at 0, so five values can come out only if the flag overrides
    // the range.
    AllColumnsSelected = true;
    EXPECT_EQ(grid.selectionText(), u"5\ta5\tb5\tc5\td5"_s);
}

// Copied values are the ones the grid shows: numbers and dates in their display form, NULL
// as nothing, and a posted edit rather than the row first fetched.
TEST_F(GridKeys, CopyTakesTheShownTextOfEveryField)
{
    exec(u"create table u (id integer primary key, f float, at datetime, s nvarchar(20))"_s);
    exec(u"insert into u values (1, 1.5, '2024-01-02 03:04:05', 'x'), (2, null, null, null), "
         u"(3, -2, '2024-12-31 00:00:00', 'z')"_s);
    reopen(u"select id, f, at, s from u order by id"_s);
    // The edit goes through the query, not straight into the table, so the copy has to read the
    // record as it is now held.
    q.setRecNo(2);
    q.edit();
    q.fieldByName(u"s"_s).setAsString(u"edited"_s);
    q.post();
    select({0, 1, 2});
    AllColumnsSelected = true;
    // A null leaves its place between the tabs empty, so the columns stay aligned. A time of
    // midnight is not shown, which is why the third date stands alone, and -2 gets no decimals.
    EXPECT_EQ(grid.selectionText(), u"1\t1.5\t2024/01/02 03:04:05\tx\r\n2\t\t\tedited\r\n3\t-2\t2024/12/31\tz\r\n"_s);
    EXPECT_EQ(q.recNo(), 2);   // the current record is restored
}

TEST(SplitGridText, ValuesAndQuoting)
{
    struct Case {
        const char* why;
        QString text;
        std::vector<QStringList> records;
    };
    // A quote opens a quoted value only at the start of that value and only if it is closed again;
    // otherwise it is ordinary text. Inside quotes, tabs and line ends belong to the value and a
    // doubled quote stands for one. A line end after the last line adds no record.
    const Case cases[] = {
        {"one line without an end", u"a\tb"_s, {{u"a"_s, u"b"_s}}},
        {"lines with CR LF and LF", u"a\r\nb\nc\r\n"_s, {{u"a"_s}, {u"b"_s}, {u"c"_s}}},
        {"a quoted tab and doubled quote", u"\"x\ty\"\"z\"\tw"_s, {{u"x\ty\"z"_s, u"w"_s}}},
        {"a doubled quote before a tab inside quotes", u"\"a\"\"\tb\"\r\n"_s, {{u"a\"\tb"_s}}},
        {"a quoted line end", u"\"p\nq\"\tr"_s, {{u"p\nq"_s, u"r"_s}}},
        {"a quote inside a value is text", u"a\"b\tc"_s, {{u"a\"b"_s, u"c"_s}}},
        {"empty values", u"\t\r\n"_s, {{u""_s, u""_s}}},
        {"an unclosed quote is text", u"\"abc"_s, {{u"\"abc"_s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(SplitGridText(c.text), c.records);
    }
    // Both CR LF and a lone CR become LF, quotes are doubled, and the whole value is quoted. A
    // value without such characters comes back unchanged.
    EXPECT_EQ(GridClipboardValue(u"a\r\nb\rc\"d"_s), u"\"a\nb\nc\"\"d\""_s);
    EXPECT_EQ(GridClipboardValue(u"plain"_s), u"plain"_s);
}

// Sends text through the system clipboard as a user would. A paste of whole records runs in a
// transaction that is still open afterwards, so those tests end with a rollback.
class GridPaste : public GridKeys {
protected:
    void paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        grid.paste();
    }
    // In SQL, joining a null gives null, so ifnull keeps rows with missing values readable: a
    // pasted record with just an id and a reads "7:a7:".
    QStringList rows() { return column(u"select id || ':' || ifnull(a, '') || ':' || ifnull(b, '') from t order by id"_s); }
};

TEST_F(GridPaste, OneLineMakesOneRecordAndAnEmptyInsertedOne)
{
    q.last();
    paste(u"7\tx\ty"_s);
    EXPECT_EQ(q.state(), DataSet::State::Insert);
    // Six records and the pasted one. The empty inserted record that the grid now stands on is not
    // counted.
    EXPECT_EQ(q.recordCount(), 7);
    EXPECT_EQ(rows().last(), u"7:x:y"_s);
    EXPECT_TRUE(db->inTransaction());
    db->rollback();
}

TEST_F(GridPaste, ThreeLinesKeepTheirOrderInATransaction)
{
    // Checked first, so that the open transaction found after the paste is known to come from it.
    ASSERT_FALSE(db->inTransaction());
    q.last();
    paste(u"7\ta7\r\n8\ta8\r\n9\ta9"_s);
    EXPECT_TRUE(db->inTransaction());
    EXPECT_EQ(q.state(), DataSet::State::Insert);
    EXPECT_EQ(q.recordCount(), 9);
    EXPECT_EQ(rows().mid(6), (QStringList{u"7:a7:"_s, u"8:a8:"_s, u"9:a9:"_s}));
    // Drops the empty inserted record, which would otherwise stand among the rows read below.
    q.cancel();
    // The first record goes where the current one was, and each next one after it.
    QStringList shown;
    // Id 6 was current at row 5. The first pasted record takes that row, the next two follow, and
    // id 6 ends up at row 8.
    for (int r = 5; r < 9; ++r)
        shown << grid.DataLink()->cellText(r, 0);
    EXPECT_EQ(shown, (QStringList{u"7"_s, u"8"_s, u"9"_s, u"6"_s}));
    db->rollback();
}

TEST_F(GridPaste, AQuotedValueKeepsItsTabAndQuote)
{
    q.last();
    // The quoted part is one value, x, a tab, y, a quote and z. It goes into a whole, and w goes
    // into b.
    paste(u"7\t\"x\ty\"\"z\"\tw"_s);
    EXPECT_EQ(rows().last(), u"7:x\ty\"z:w"_s);
    db->rollback();
}

TEST_F(GridPaste, OurOwnCopyPastesBackIdentical)
{
    // The values hold what the text format itself uses: a single quote mark, two in a row, a tab
    // and a line end.
    exec(u"update t set a = 'q\"u' || char(9) || 'o\"\"te', b = 'l' || char(10) || 'f' where id = 2"_s);
    reopen();
    select({0, 1, 2});
    AllColumnsSelected = true;
    grid.copy();
    const QString copied = QApplication::clipboard()->text();
    // With the originals gone their ids are free again, and what is found under them after the
    // paste can only have come from the clipboard.
    exec(u"delete from t where id <= 3"_s);
    const QStringList before = column(u"select count(*) from t"_s);
    reopen();
    paste(copied);
    q.cancel();
    EXPECT_EQ(column(u"select a || '|' || b from t where id <= 3 order by id"_s),
              (QStringList{u"a1|b1"_s, u"q\"u\to\"\"te|l\nf"_s, u"a3|b3"_s}));
    db->rollback();
    // The count was taken after the delete and before the paste, so an equal number shows that the
    // rollback removed the pasted records and nothing else.
    EXPECT_EQ(column(u"select count(*) from t"_s), before);
}

TEST_F(GridPaste, ARejectedValueStopsThePasteKeepingEarlierRecords)
{
    q.last();
    QString reported;
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        reported = box.message();
        box.button(IDOK)->click();
    });
    // The first column is the integer id, so the second line is refused. The first line stays, the
    // third is not tried, and the table holds 6 + 1 records, still uncommitted.
    paste(u"7\ta7\r\nnot a number\ta8\r\n9\ta9"_s);
    EXPECT_TRUE(reported.contains(u"2 行目で貼り付けを中止しました。この行は書き込んでいません。"_s))
        << reported.toStdString();
    EXPECT_EQ(column(u"select count(*) from t"_s), QStringList{u"7"_s});
    // The refused line's record is dropped, not left to be written when the user leaves it.
    EXPECT_EQ(q.state(), DataSet::State::Browse);
    EXPECT_EQ(q.recordCount(), 7);
    db->rollback();
}

TEST_F(GridPaste, ASingleValueGoesIntoTheEditor)
{
    grid.SetSelectedIndex(1);
    // Text without a tab or a line end is a single value, so it opens the editor on the current
    // cell and adds no record.
    paste(u"plain"_s);
    ASSERT_NE(grid.InplaceEditor(), nullptr);
    EXPECT_TRUE(grid.InplaceEditor()->text().contains(u"plain"_s));
    EXPECT_EQ(q.recordCount(), 6);
}

TEST_F(GridPaste, SelectAllAndClear)
{
    grid.selectAll();
    EXPECT_EQ(grid.SelectedRows().Count(), 6);
    EXPECT_EQ(grid.ColStart(), 0);
    // The end is the column count, one past the last index.
    EXPECT_EQ(grid.ColEnd(), grid.Columns().Count());
    grid.SelectedRows().Clear();
    select({1, 3});
    // No answer is arranged here because no box is expected. Records 1 and 3 are ids 2 and 4,
    // which go at once.
    grid.clear();   // no question
    EXPECT_EQ(column(u"select id from t order by id"_s), (QStringList{u"1"_s, u"3"_s, u"5"_s, u"6"_s}));
}

}   // namespace

} // namespace qvdbgrid_keys_test

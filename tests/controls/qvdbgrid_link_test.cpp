// The data link as an item model, over results of the real ODBC layer (SQLite driver).
#include "support/qvtest.h"

#include "controls/qvdbgrid_link.h"
#include "controls/qvdbgrid_testdata.h"

#include <QSignalSpy>

namespace qvdbgrid_link_test {

using namespace Qt::StringLiterals;

namespace {

// Gives each test a fresh three-row table whose rows hold the cases the link must tell apart. Row
// 1 is fully filled, row 2 has an empty name beside NULL number and date, and row 3 has a NULL
// name and a date-time at midnight. Tests attach a link to a query, drive the query, and compare
// the link's cells and model signals with the table itself.
class GridLink : public SqliteGridTest {
protected:
    void SetUp() override
    {
        SqliteGridTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // again here before any SQL runs.
        if (IsSkipped())
            return;
        exec(u"create table t (id integer primary key, name nvarchar(20), f float, at datetime, ok bit)"_s);
        exec(u"insert into t values (1, '日本語', 1.5, '2024-01-02 03:04:05', 1), "
             u"(2, '', null, null, 0), (3, null, -2, '2024-12-31 00:00:00', null)"_s);
    }

    // Reads the table by its own select, past the query and link under test, so it shows what was
    // really stored. An empty name gives "2:" while a NULL one gives "3:NULL".
    QStringList tableRows() { return column(u"select id || ':' || ifnull(name, 'NULL') from t order by id"_s); }

    void openEditable(Query& q, const QString& sql = u"select id, name, f, at, ok from t order by id"_s)
    {
        q.setReadOnly(false);
        q.setSQL(sql);
        q.open();
    }
};

QString text(const QAbstractItemModel& m, int row, int col)
{
    return m.data(m.index(row, col)).toString();
}

TEST_F(GridLink, ShowsTypedCellsNullsAndLabels)
{
    Query q(db.get());
    q.setSQL(u"select id, name, f, at, ok from t order by id"_s);
    q.open();
    TGridDataLink link;
    link.setDataSet(&q);
    q.fieldByName(u"name"_s).setDisplayLabel(u"名前"_s);
    // The label was changed after the link was attached, so the link is told by hand, with the
    // index of the field.
    link.fieldAttributesChanged(1);

    ASSERT_EQ(link.rowCount(), 3);
    ASSERT_EQ(link.columnCount(), 5);
    EXPECT_EQ(link.headerData(0, Qt::Horizontal).toString(), u"id"_s);
    EXPECT_EQ(link.headerData(1, Qt::Horizontal).toString(), u"名前"_s);
    EXPECT_EQ(text(link, 0, 1), u"日本語"_s);
    EXPECT_EQ(text(link, 0, 2), u"1.5"_s);
    EXPECT_EQ(text(link, 0, 3), u"2024/01/02 03:04:05"_s);   // the application's format
    EXPECT_EQ(text(link, 0, 4), u"True"_s);

    // NULL has no text at all; "" is a text that happens to be empty.
    const QVariant empty = link.data(link.index(1, 1));
    const QVariant null = link.data(link.index(2, 1));
    EXPECT_TRUE(empty.isValid());
    EXPECT_EQ(empty.toString(), QString());
    EXPECT_FALSE(null.isValid());
    EXPECT_FALSE(link.data(link.index(1, 1), TGridDataLink::NullRole).toBool());
    EXPECT_TRUE(link.data(link.index(2, 1), TGridDataLink::NullRole).toBool());
    EXPECT_FALSE(link.data(link.index(1, 3)).isValid());
    bool isNull = false;
    EXPECT_EQ(link.cellText(2, 1, &isNull), QString());   // the grids' painting road
    EXPECT_TRUE(isNull);
    EXPECT_EQ(link.cellText(1, 1, &isNull), QString());
    EXPECT_FALSE(isNull);
    EXPECT_EQ(link.cellText(0, 3), u"2024/01/02 03:04:05"_s);

    // Display widths by type: a string its size; a date-time 18, which the grid widens.
    EXPECT_EQ(q.fieldByName(u"name"_s).displayWidth(), 20);
    EXPECT_EQ(q.fieldByName(u"at"_s).displayWidth(), 18);
    // The role's value may carry vertical flags as well, so only the horizontal part is compared.
    EXPECT_EQ(link.data(link.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(link.data(link.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);

    // The record-per-column grid reads the same link with its axes swapped.
    const QAbstractItemModel& h = *link.transposed();
    ASSERT_EQ(h.rowCount(), 5);
    ASSERT_EQ(h.columnCount(), 3);
    EXPECT_EQ(h.headerData(1, Qt::Vertical).toString(), u"名前"_s);
    EXPECT_EQ(text(h, 1, 0), u"日本語"_s);
    // Row 3 is the field "at" and column 2 the third record. Its time is midnight, so only the
    // date is shown, unlike the first record's "2024/01/02 03:04:05".
    EXPECT_EQ(text(h, 3, 2), u"2024/12/31"_s);
    EXPECT_FALSE(h.data(h.index(1, 2)).isValid());

    // Closing the query empties both models while the link stays attached; the records are the
    // rows of one and the columns of the other.
    q.close();
    EXPECT_EQ(link.rowCount(), 0);
    EXPECT_EQ(h.columnCount(), 0);
}

TEST_F(GridLink, FetchAllArrivesBlockByBlock)
{
    // Adds ids 10 to 1309, which is 1300 rows; with the three from SetUp the table holds 1303.
    exec(u"with recursive c(x) as (select 10 union all select x + 1 from c where x < 1309) "
         u"insert into t (id, name) select x, 'n' || x from c"_s);
    Query q(db.get());
    TGridDataLink link;
    // The link is attached while the query is still closed, so that the rows arriving during
    // open() are reported as insertions the spy can count.
    link.setDataSet(&q);
    QSignalSpy inserted(&link, &QAbstractItemModel::rowsInserted);
    // Stays at -1 if no block starting at row 0 is ever reported, which the check for more than 0
    // below would catch.
    int rowsSeenAtFirstBlock = -1;
    QObject::connect(&link, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int) {
        if (first == 0)
            rowsSeenAtFirstBlock = link.rowCount();
    });
    q.setSQL(u"select id, name from t order by id"_s);
    q.open();

    EXPECT_EQ(link.rowCount(), 1303);
    // 1303 rows in blocks of 512 come as 512, 512 and 279, hence at least three insertions.
    EXPECT_GE(inserted.count(), 3);   // 512 rows a block
    EXPECT_GT(rowsSeenAtFirstBlock, 0);
    EXPECT_LE(rowsSeenAtFirstBlock, 512);   // the first rows showed while the rest came
    EXPECT_EQ(text(link, 1302, 1), u"n1309"_s);
}

TEST_F(GridLink, EditPostAndDeleteTouchOneRow)
{
    Query q(db.get());
    openEditable(q);
    TGridDataLink link;
    link.setDataSet(&q);
    QSignalSpy changed(&link, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&link, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&link, &QAbstractItemModel::modelReset);
    QSignalSpy current(&link, &TGridDataLink::currentRecordChanged);

    // Record numbers count from 1 and model rows from 0, so record 2 is announced as row 1.
    q.setRecNo(2);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 1);
    q.edit();
    q.fieldByName(u"name"_s).setAsString(u"二"_s);
    EXPECT_EQ(text(link, 1, 1), u"二"_s);   // the edit buffer shows before it is posted
    EXPECT_EQ(link.headerData(1, Qt::Vertical, TGridDataLink::IndicatorRole).toInt(),
              int(TGridDataLink::TIndicator::Edit));
    q.post();
    // The spy has been listening since before edit(), so the single signal covers the edit, the
    // assignment and the post together. Its two corners both lie in row 1, so no other row is
    // repainted.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 1);
    EXPECT_EQ(text(link, 1, 1), u"二"_s);

    q.setRecNo(1);
    q.deleteRecord();
    ASSERT_EQ(removed.count(), 1);
    // Arguments 1 and 2 of rowsRemoved are the first and last row removed; both are 0 because just
    // the first record went.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 0);
    EXPECT_EQ(link.rowCount(), 2);
    EXPECT_EQ(text(link, 0, 1), u"二"_s);
    // A reset would also leave the right contents, but it would make a view drop its scroll
    // position and selection, so its absence is checked separately.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(tableRows(), (QStringList{u"2:二"_s, u"3:NULL"_s}));
}

TEST_F(GridLink, InsertedRecordShowsWhereItGoesAndCancelTakesItAway)
{
    Query q(db.get());
    openEditable(q);
    TGridDataLink link;
    link.setDataSet(&q);
    QSignalSpy inserted(&link, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&link, &QAbstractItemModel::rowsRemoved);

    q.setRecNo(2);
    // The new record takes the place of the current one: with record 2 current it appears as row 1
    // and the old row 1 moves to row 2.
    q.insert();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(link.rowCount(), 4);
    EXPECT_FALSE(link.data(link.index(1, 1)).isValid());   // a new record is all NULL
    EXPECT_EQ(text(link, 2, 1), QString());                  // the old second record, ""
    q.cancel();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(link.rowCount(), 3);

    q.append();
    q.fieldByName(u"id"_s).setValue(9);
    q.fieldByName(u"name"_s).setAsString(u"九"_s);
    EXPECT_EQ(link.rowCount(), 4);
    EXPECT_EQ(text(link, 3, 1), u"九"_s);
    q.post();
    EXPECT_EQ(link.rowCount(), 4);
    // One insertion came from insert() and one from append(). Posting adds no third, because the
    // row was already shown while it was being entered.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(text(link, 3, 1), u"九"_s);
    EXPECT_EQ(tableRows().last(), u"9:九"_s);
}

TEST_F(GridLink, DisabledControlsGiveOneResetAndNothingElse)
{
    Query q(db.get());
    openEditable(q);
    TGridDataLink link;
    link.setDataSet(&q);
    QSignalSpy any(&link, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&link, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&link, &QAbstractItemModel::modelReset);

    // Until controls are enabled again the link must stay silent, although a record is deleted and
    // another is edited and posted in between.
    q.disableControls();
    q.last();
    q.deleteRecord();
    q.first();
    q.edit();
    q.fieldByName(u"name"_s).setAsString(u"x"_s);
    q.post();
    EXPECT_EQ(any.count() + removed.count() + reset.count(), 0);
    q.enableControls();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(any.count() + removed.count(), 0);
    // The contents show that the one reset picked up both changes: id 3 is gone, leaving two rows,
    // and the first name is "x".
    EXPECT_EQ(link.rowCount(), 2);
    EXPECT_EQ(text(link, 0, 1), u"x"_s);
}

TEST_F(GridLink, PendingEditorTextIsStoredBeforeTheRecordIsLeft)
{
    Query q(db.get());
    openEditable(q);
    FakeGrid grid;
    TGridDataLink link(&grid);
    grid.link = &link;
    // Stands in for a grid's cell editor: when the link asks for the pending text, it is written
    // to the field of the current record.
    grid.onStoreEditText = [&] { q.fieldByName(u"name"_s).setAsString(u"typed"_s); };
    link.setDataSet(&q);

    q.edit();
    // Marks the editor's text as not yet stored; without this mark the link does not ask for it,
    // as the second half of the test shows.
    link.Modified();
    q.disableControls();   // a move with controls off must not lose the text either
    q.next();
    q.enableControls();
    EXPECT_EQ(grid.storeEditTexts, 1);
    EXPECT_FALSE(link.isModified());
    // The text is in the table, so leaving the record stored it in the field first and posted the
    // record afterwards.
    EXPECT_EQ(tableRows().first(), u"1:typed"_s);

    // Without typed text nothing is stored, and Reset cancels the record's edit.
    q.edit();
    q.next();
    EXPECT_EQ(grid.storeEditTexts, 1);
    q.edit();
    link.Reset();
    EXPECT_EQ(q.state(), DataSet::State::Browse);
}

TEST_F(GridLink, SparseMapLeavesUnknownNamesWithoutAField)
{
    Query q(db.get());
    q.setSQL(u"select id, name from t order by id"_s);
    q.open();
    TGridDataLink link;
    link.setDataSet(&q);
    EXPECT_TRUE(link.DefaultFields());

    link.SetSparseMap(true);
    link.ClearMapping();
    link.AddMapping(u"name"_s);
    link.AddMapping(u"nosuch"_s);
    // Names are matched without regard to case, so "ID" finds the field "id".
    link.AddMapping(u"ID"_s);
    ASSERT_EQ(link.FieldCount(), 3);
    // Positions follow the order of the AddMapping calls, not the dataset's: name is field 1 there
    // but comes first here.
    EXPECT_EQ(link.Fields(0), &q.field(1));
    EXPECT_EQ(link.Fields(1), nullptr);
    EXPECT_EQ(link.GetMappedIndex(1), -1);
    // Index 3 lies just past the three entries and gives -1, the same answer as a name without a
    // field.
    EXPECT_EQ(link.GetMappedIndex(3), -1);
    EXPECT_EQ(link.Fields(2), &q.field(0));
    EXPECT_FALSE(link.DefaultFields());
    // With no field to supply a label, the column still shows the name it was mapped by, and its
    // cells read as NULL.
    EXPECT_EQ(link.headerData(1, Qt::Horizontal).toString(), u"nosuch"_s);
    EXPECT_FALSE(link.data(link.index(0, 1)).isValid());
    EXPECT_EQ(text(link, 0, 2), u"1"_s);

    // A non-sparse map refuses the unknown name with the dataset's error.
    link.SetSparseMap(false);
    EXPECT_THROW(link.AddMapping(u"nosuch"_s), DbError);
}

} // namespace

} // namespace qvdbgrid_link_test

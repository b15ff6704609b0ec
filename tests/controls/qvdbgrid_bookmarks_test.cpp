// The selected records of a data grid, over a real ODBC result (SQLite driver).
#include "support/qvtest.h"

#include "controls/qvdbgrid_bookmarks.h"
#include "controls/qvdbgrid_link.h"
#include "controls/qvdbgrid_testdata.h"

#include <QSignalSpy>

namespace qvdbgrid_bookmarks_test {

using namespace Qt::StringLiterals;

namespace {

// The list stands on the link and the grid, and the link is fed by q, a query over six rows whose
// ids equal their record numbers. Members are destroyed in reverse order of declaration, so list
// and link go before the grid and the query they point to.
class Selection : public SqliteGridTest {
protected:
    void SetUp() override
    {
        SqliteGridTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // statements below would still run.
        if (IsSkipped())
            return;
        exec(u"create table t (id integer primary key, name nvarchar(20))"_s);
        exec(u"insert into t values (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e'), (6, 'f')"_s);
        q = std::make_unique<Query>(db.get());
        q->setReadOnly(false);
        q->setSQL(u"select id, name from t order by id"_s);
        q->open();
        grid.link = &link;
        link.setDataSet(q.get());
    }

    QStringList ids() { return column(u"select id from t order by id"_s); }

    void select(std::initializer_list<int> recNos)
    {
        for (int r : recNos) {
            q->setRecNo(r);
            list.SetCurrentRowSelected(true);
        }
    }

    // Record numbers of the selection, in list order.
    std::vector<int> selected()
    {
        std::vector<int> out;
        // Reading a record number means moving q to the bookmark, so the current record is
        // remembered here and put back after the loop.
        const Bookmark at = q->bookmark();
        for (int i = 0; i < list.Count(); ++i) {
            q->gotoBookmark(list.Items(i));
            out.push_back(q->recNo());
        }
        q->gotoBookmark(at);
        return out;
    }

    std::unique_ptr<Query> q;
    FakeGrid grid;
    TGridDataLink link{&grid};
    TBookmarkList list{&link, &grid};
};

TEST_F(Selection, KeepsOneSortedEntryPerRecord)
{
    select({5, 2, 4, 2});
    EXPECT_EQ(selected(), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(grid.currentRepaints, 3);   // the repeated record changed nothing

    q->setRecNo(3);
    list.SetCurrentRowSelected(false);   // not selected: nothing to do
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(grid.currentRepaints, 3);
    EXPECT_FALSE(list.CurrentRowSelected());

    q->setRecNo(4);
    EXPECT_TRUE(list.CurrentRowSelected());
    EXPECT_EQ(list.IndexOf(q->bookmark()), 1);
    list.SetCurrentRowSelected(false);
    EXPECT_EQ(selected(), (std::vector<int>{2, 5}));
    EXPECT_EQ(list.IndexOf(q->bookmark()), -1);
    int at = -1;
    // With 2 and 5 left, record 4 would belong between them, so the failed search still sets at to
    // 1.
    EXPECT_FALSE(list.Find(q->bookmark(), at));
    EXPECT_EQ(at, 1);   // where it would go

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(grid.invalidated, 1);
}

TEST_F(Selection, SelectAllWalksEveryRecordInOrder)
{
    select({3});
    list.SelectAll();
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(q->controlsDisabled());
}

TEST_F(Selection, EmptyResultAndClosedLink)
{
    // The new condition matches no row, so the query is open but has no current record. Selecting
    // is then a quiet no-op, whereas on the closed query further down it is an error.
    q->close();
    q->setSQL(u"select id, name from t where id < 0"_s);
    q->open();
    list.SetCurrentRowSelected(true);   // no current record: nothing happens
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.CurrentRowSelected());

    q->close();
    try {
        list.SetCurrentRowSelected(true);
        FAIL() << "no error while the link is inactive";
    } catch (const EInvalidGridOperation& e) {
        EXPECT_EQ(e.text(), u"データセットは閉じているため, この操作は実行できません"_s);
    }
    EXPECT_THROW((void)list.CurrentRowSelected(), EInvalidGridOperation);
}

TEST_F(Selection, ClosingTheDataSetClearsTheSelection)
{
    select({1, 2});
    q->close();
    EXPECT_EQ(list.Count(), 0);
    q->open();
    EXPECT_EQ(list.Count(), 0);
    select({6});
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(Selection, DeleteRemovesExactlyTheSelectedRecords)
{
    select({2, 4, 5});
    // Three deletes have to reach the views as one model reset, not three.
    QSignalSpy reset(&link, &QAbstractItemModel::modelReset);
    list.Delete();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(q->controlsDisabled());
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(link.rowCount(), 3);
    EXPECT_EQ(ids(), (QStringList{u"1"_s, u"3"_s, u"6"_s}));
}

TEST_F(Selection, DeleteStopsAtAFailureAndKeepsTheRest)
{
    select({1, 3, 5});
    // The record selected in the middle is gone on the server: its delete finds no row.
    exec(u"delete from t where id = 3"_s);
    EXPECT_THROW(list.Delete(), DbError);
    EXPECT_FALSE(q->controlsDisabled());
    // Record 5 is gone and record 1 is still there, so the deletes run from the end of the list: 5
    // succeeds, 3 fails and 1 is not tried. The failed entry and the untried one stay selected.
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
    EXPECT_EQ(ids(), (QStringList{u"1"_s, u"2"_s, u"4"_s, u"6"_s}));
}

TEST_F(Selection, RefreshDropsTheRecordsDeletedElsewhere)
{
    select({1, 3, 4, 6});
    EXPECT_FALSE(list.Refresh());
    const int before = grid.invalidated;

    // Record 4 is deleted before record 1 because a delete moves the later records up. In the
    // other order, record 4 would by then be id 5.
    q->setRecNo(4);
    q->deleteRecord();
    q->setRecNo(1);
    q->deleteRecord();
    EXPECT_TRUE(list.Refresh());
    EXPECT_EQ(grid.invalidated, before + 1);
    // The record numbers have moved, id 3 being record 2 by now, so the surviving bookmarks are
    // checked by the id they lead to.
    ASSERT_EQ(list.Count(), 2);
    q->gotoBookmark(list.Items(0));
    EXPECT_EQ(q->fieldByName(u"id"_s).asInteger(), 3);
    q->gotoBookmark(list.Items(1));
    EXPECT_EQ(q->fieldByName(u"id"_s).asInteger(), 6);
}

} // namespace

} // namespace qvdbgrid_bookmarks_test

// The widget-free rules of the remembered objects: titles, the recent group of a connection
// and the workspace's add, rename, remove and shown order.
#include "shell/fmain_workspace_model.h"

#include "support/qvtest.h"

namespace fmain_workspace_model_test {

using namespace Qt::StringLiterals;

namespace {

// The connection label is the key under which recent objects are grouped and workspace entries are
// told apart.
const QString kLabel = u"sa @ srv.Sales"_s;

// Title and Connect stay unset here: AddToWorkSpace fills them in, and the tests below check what
// it wrote.
TqvWorkSpace object(int type, const QString& name, const QString& parent = QString(), const QString& db = u"db"_s)
{
    TqvWorkSpace e;
    e.ObjectType = type;
    e.ObjectName = name;
    e.DataBase = db;
    e.Schema = u"dbo"_s;
    e.ParentObject = parent;
    return e;
}

class RecentGroups : public ::testing::Test {
protected:
    // RecentObjects is shared by the whole program. Without this, groups left by one test would be
    // counted by the next.
    void TearDown() override { RecentObjects.clear(); }
    // The entry is built first and then put into the group of its label, the same two steps for
    // every open in these tests.
    void open(const QString& label, int type, const QString& name, const QString& parent = QString())
    {
        PutRecentObject(RecentEntry(label, type, u"db"_s, u"dbo"_s, name, parent));
    }
    static QStringList titles(const QList<TqvRecentObject>& list)
    {
        QStringList out;
        for (const TqvRecentObject& e : list)
            out << e.Title;
        return out;
    }
};

} // namespace

TEST(RememberedTitle, IndexesNameTheirTableInTheWorkspaceAlwaysAndInTheRecentListWhenKnown)
{
    // Type 46 is the index, and it alone takes its parent into the title. A recent title drops an
    // empty or blank parent together with its dot, while a workspace title keeps the dot, as in
    // "T1 (db.dbo.)".
    const struct {
        const char* why;
        int type;
        QString parent;
        TitleKind kind;
        QString title;
    } cases[] = {
        {"table", 45, QString(), TitleKind::Recent, u"T1 (db.dbo)"_s},
        {"a table never shows a parent", 45, u"X"_s, TitleKind::WorkSpace, u"T1 (db.dbo)"_s},
        {"index with its table", 46, u"Orders"_s, TitleKind::Recent, u"T1 (db.dbo.Orders)"_s},
        {"index, table unknown", 46, QString(), TitleKind::Recent, u"T1 (db.dbo)"_s},
        {"index, blank table", 46, u"  "_s, TitleKind::Recent, u"T1 (db.dbo)"_s},
        {"workspace index, table unknown", 46, QString(), TitleKind::WorkSpace, u"T1 (db.dbo.)"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(RememberedTitle(c.type, u"db"_s, u"dbo"_s, u"T1"_s, c.parent, c.kind), c.title);
    }
}

TEST_F(RecentGroups, ReopeningMovesToTheFrontAndTwelveOpensKeepElevenAndShowTen)
{
    open(kLabel, 46, u"IX1"_s, u"Orders"_s);
    open(kLabel, 45, u"T1"_s);
    // The third open repeats the first, so the group still has two entries and IX1 moves back
    // ahead of T1.
    open(kLabel, 46, u"IX1"_s, u"Orders"_s);
    EXPECT_EQ(titles(RecentGroup(kLabel)), (QStringList{u"IX1 (db.dbo.Orders)"_s, u"T1 (db.dbo)"_s}));

    // Opens T10 to T21. With eleven kept, the group runs from T21 down to T11, so T10 and the two
    // earlier entries have dropped off the end.
    for (int n = 0; n < 12; ++n)
        open(kLabel, 45, u"T%1"_s.arg(n + 10));
    const QList<TqvRecentObject> group = RecentGroup(kLabel);
    ASSERT_EQ(group.size(), kRecentObjectsKept);
    EXPECT_EQ(group.first().Title, u"T21 (db.dbo)"_s);
    EXPECT_EQ(group.last().Title, u"T11 (db.dbo)"_s);
    // The menu takes the ten newest of the eleven kept, so it ends one entry earlier, at T12.
    const QList<TqvRecentObject> menu = RecentMenuEntries(kLabel);
    ASSERT_EQ(menu.size(), 10);
    EXPECT_EQ(menu.last().Title, u"T12 (db.dbo)"_s);
}

TEST_F(RecentGroups, EachLabelHasItsOwnGroupAndTitlesFindTheFirstEntry)
{
    open(kLabel, 45, u"T1"_s);
    open(u"sa @ other.Sales"_s, 47, u"V1"_s);
    open(kLabel, 57, u"T1"_s);   // a trigger titled like the table
    // Three opens under two labels: the size counts groups, not entries.
    EXPECT_EQ(RecentObjects.size(), 2);
    EXPECT_TRUE(RecentGroup(u"SA @ srv.Sales"_s).isEmpty()) << "labels compare case-sensitively";
    EXPECT_TRUE(RecentMenuEntries(u"nobody"_s).isEmpty());
    const std::optional<TqvRecentObject> first = RecentEntryByTitle(kLabel, u"T1 (db.dbo)"_s);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->ObjectType, 57) << "the newest of equal titles";
    EXPECT_EQ(first->Connect, kLabel);
    // The search stays within one label. The title exists under kLabel, but the other connection
    // has opened nothing except V1.
    EXPECT_FALSE(RecentEntryByTitle(u"sa @ other.Sales"_s, u"T1 (db.dbo)"_s).has_value());
}

TEST(WorkSpaceEntries, AddingSkipsObjectsListedForTheSameLabelAndKeepsOnlyAnIndexsParent)
{
    QList<TqvWorkSpace> list;
    // The table is given a parent on purpose, to show below that it is dropped. The result is the
    // number of entries added, not the length of the list.
    EXPECT_EQ(AddToWorkSpace(list, {object(46, u"IX1"_s, u"Orders"_s), object(45, u"T1"_s, u"stray"_s)}, kLabel), 2);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Title, u"IX1 (db.dbo.Orders)"_s);
    EXPECT_EQ(list[0].ParentObject, u"Orders"_s);
    EXPECT_EQ(list[1].Title, u"T1 (db.dbo)"_s);
    EXPECT_EQ(list[1].ParentObject, QString()) << "only an index has a parent";
    EXPECT_EQ(list[1].Connect, kLabel);

    EXPECT_EQ(AddToWorkSpace(list, {object(45, u"T1"_s)}, kLabel), 0) << "already listed";
    // The same table under a new label counts as new, but its twin in the same call does not: what
    // a call has just added already takes part in the duplicate check.
    EXPECT_EQ(AddToWorkSpace(list, {object(45, u"T1"_s), object(45, u"T1"_s)}, u"sa @ other.Sales"_s), 1)
        << "another connection's entry, added once";
    // An index is identified by its table too, so IX1 on Stock stands beside IX1 on Orders. The
    // total below is 2 + 0 + 1 + 1 = 4.
    EXPECT_EQ(AddToWorkSpace(list, {object(46, u"IX1"_s, u"Stock"_s)}, kLabel), 1) << "the same index name on another table";
    EXPECT_EQ(list.size(), 4);
}

TEST(WorkSpaceEntries, RenameAndRemoveFindTheFirstEntryOfTheObject)
{
    QList<TqvWorkSpace> list;
    (void)AddToWorkSpace(list, {object(45, u"T1"_s), object(47, u"V1"_s)}, kLabel);
    // Appended by hand, because AddToWorkSpace would refuse a second entry for the same object and
    // label.
    list.append(list[0]);   // a duplicate a damaged or merged store may hold
    list[2].Title = u"copy"_s;

    // A copy, so that changes to the list do not change the key used to search it.
    TqvWorkSpace item = list[0];
    EXPECT_FALSE(RenameWorkSpaceEntry(list, item, u"T1 (db.dbo)"_s)) << "the same title changes nothing";
    EXPECT_TRUE(RenameWorkSpaceEntry(list, item, u"Orders"_s));
    EXPECT_EQ(list[0].Title, u"Orders"_s) << "renamed in place";
    EXPECT_EQ(list[2].Title, u"copy"_s);
    // The label is part of what identifies an entry, so the same object under another connection
    // is not found.
    item.Connect = u"elsewhere"_s;
    EXPECT_FALSE(RenameWorkSpaceEntry(list, item, u"x"_s));

    // The third entry is passed in, yet the first goes, as both name the same object and the title
    // does not count. V1 then moves up to position 0 and the copy to 1.
    EXPECT_TRUE(RemoveWorkSpaceEntry(list, list[2]));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].ObjectName, u"V1"_s);
    EXPECT_EQ(list[1].Title, u"copy"_s) << "the first match went, whatever its title";
    EXPECT_FALSE(RemoveWorkSpaceEntry(list, object(45, u"none"_s)));
}

TEST(WorkSpaceEntries, OnlyOpenLabelsAreShownSortedByTitle)
{
    QList<TqvWorkSpace> list;
    (void)AddToWorkSpace(list, {object(45, u"b"_s), object(45, u"a"_s)}, kLabel);
    (void)AddToWorkSpace(list, {object(45, u"c"_s)}, u"sa @ closed.Sales"_s);
    (void)AddToWorkSpace(list, {object(47, u"a"_s)}, u"sa @ other.Sales"_s);
    QStringList shown;
    // Two entries share the title "a (db.dbo)", so the type number is added to tell the table (45)
    // from the view (47).
    for (const TqvWorkSpace& e : ShownWorkSpaceEntries(list, {kLabel, u"sa @ other.Sales"_s}))
        shown << e.Title + u' ' + QString::number(e.ObjectType);
    EXPECT_EQ(shown, (QStringList{u"a (db.dbo) 45"_s, u"a (db.dbo) 47"_s, u"b (db.dbo) 45"_s}));
    // With no connection open nothing is shown, even though the list still holds entries.
    EXPECT_TRUE(ShownWorkSpaceEntries(list, {}).isEmpty());
}

} // namespace fmain_workspace_model_test

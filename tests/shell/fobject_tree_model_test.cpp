// What the object tree shows, decided without a window.
#include "core/qvsub_options.h"
#include "shell/fobject_tree_model.h"
#include "support/qvtest.h"

namespace fobject_tree_model_test {

using namespace Qt::StringLiterals;

namespace {

// The login database Sales stands fourth, so moving it to the front gives a visibly different
// order.
const QStringList kDatabases{u"Archive"_s, u"master"_s, u"model"_s, u"Sales"_s, u"tempdb"_s};

// Gives a version 13 server with the login database in the list. The fields not set here keep
// their defaults, and each test changes only what it is about.
ObjectTreeInput input(int disp = kDispAll, const QString& login = u"Sales"_s)
{
    ObjectTreeInput in;
    in.server = u"srv"_s;
    in.productVersion = u"13.0.4001.0"_s;
    in.databases = kDatabases;
    in.loginDatabase = login;
    in.disp = disp;
    in.kind = ServerKind{13, false};
    return in;
}

// "caption [image]" per node, two blanks per level, with "+" for an opened node and "*" for
// the selected one.
void dump(const ObjectTreeNode& n, int level, QStringList& out)
{
    // The database of the connection at level 1, opened and selected, gives "  Sales [116]+*".
    out << QString(level * 2, u' ') + n.caption + u" ["_s + QString::number(n.image) + u']'
               + (n.expand ? u"+"_s : QString()) + (n.select ? u"*"_s : QString());
    // A node is written before its children, so the lines stand in the order the tree shows them.
    for (const ObjectTreeNode& c : n.children)
        dump(c, level + 1, out);
}

QStringList dump(const ObjectTreeNode& n)
{
    QStringList out;
    dump(n, 0, out);
    return out;
}

} // namespace

TEST(ObjectTreeModel, KindsFollowOptionsVersionAndAzure)
{
    TqvOption all;
    TqvOption noSeqNoTable;
    noSeqNoTable.ShowSeq = false;
    noSeqNoTable.ShowTable = false;
    // The kinds expected on every version and on Azure while their options are on. In the cases 60
    // joins from version 9 and 58 from version 11.
    const QList<int> base{45, 46, 47, 51, 52, 57};
    // The option is held by reference, so the two option objects above must outlive the table.
    const struct {
        const char* why;
        const TqvOption& option;
        ServerKind server;
        QList<int> kinds;
    } cases[] = {
        {"version 8: neither sequences nor synonyms", all, {8, false}, base + QList<int>{66}},
        {"version 9 adds synonyms", all, {9, false}, base + QList<int>{60, 66}},
        {"version 10 still has no sequences", all, {10, false}, base + QList<int>{60, 66}},
        {"version 11 adds sequences", all, {11, false}, base + QList<int>{58, 60, 66}},
        {"Azure never shows sequences", all, {12, true}, base + QList<int>{60, 66}},
        {"an option off hides its kind", noSeqNoTable, {13, false}, QList<int>{46, 47, 51, 52, 57, 60, 66}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The order is compared too: 58 and 60 belong between 57 and 66, not at the end.
        EXPECT_EQ(ShownObjectKinds(c.option, c.server), c.kinds);
    }
}

TEST(ObjectTreeModel, DisplayModesAndLoginFirst)
{
    // An empty chosen list means it was never configured and shows everything, unlike a login
    // database that is not listed, which shows nothing.
    const struct {
        const char* why;
        int disp;
        QString login;
        bool userFirst;
        QStringList chosen;
        QStringList shown;
    } cases[] = {
        {"all databases in list order", kDispAll, u"Sales"_s, false, {}, kDatabases},
        {"login database first, found without regard to case and quotes", kDispAll, u"\"sales\""_s, true, {},
         {u"Sales"_s, u"Archive"_s, u"master"_s, u"model"_s, u"tempdb"_s}},
        {"login database missing from the list: order kept", kDispAll, u"Gone"_s, true, {}, kDatabases},
        {"login database only", kDispLogin, u"Sales"_s, false, {}, {u"Sales"_s}},
        {"login database only, when it is not listed: nothing", kDispLogin, u"Gone"_s, false, {}, {}},
        {"chosen set never configured: every database", kDispChosen, u"Sales"_s, false, {}, kDatabases},
        {"chosen set, names without regard to case, stale names ignored", kDispChosen, u"Sales"_s, false,
         {u"sales"_s, u"ARCHIVE"_s, u"Dropped"_s}, {u"Archive"_s, u"Sales"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ObjectTreeInput in = input(c.disp, c.login);
        in.userFirst = c.userFirst;
        in.chosen = c.chosen;
        // The result follows the server's list and its spelling, not the chosen set: "sales",
        // "ARCHIVE" gives Archive, Sales.
        EXPECT_EQ(ShownDatabases(in), c.shown);
    }
}

TEST(ObjectTreeModel, DatabasesFirstOpensAndSelectsTheConnectionsDatabase)
{
    ObjectTreeInput in = input(kDispChosen);
    in.chosen = {u"Archive"_s, u"Sales"_s};
    // The kinds are passed in directly, so the result does not depend on options or version. Sales
    // is the connection's database and gets image 116, the other database image 1.
    EXPECT_EQ(dump(BuildObjectTree(in, {45, 47})),
              (QStringList{u"srv(13.0.4001.0) [5]"_s, u"  Archive [1]"_s, u"    TABLE [45]"_s, u"    VIEW [47]"_s,
                           u"  Sales [116]+*"_s, u"    TABLE [45]"_s, u"    VIEW [47]"_s}));

    // On Azure the connection's own database takes image 137 in place of 116.
    in.kind.azure = true;
    in.productVersion.clear();
    in.chosen.clear();
    in.disp = kDispLogin;
    EXPECT_EQ(dump(BuildObjectTree(in, {45})), (QStringList{u"srv() [5]"_s, u"  Sales [137]+*"_s, u"    TABLE [45]"_s}))
        << "a version that could not be read leaves empty parentheses";

    in = input(kDispAll, u"Gone"_s);
    // Gone is not in the list, so no node may carry the selection mark; the tree is still built.
    const QStringList noSelection = dump(BuildObjectTree(in, {45}));
    EXPECT_FALSE(noSelection.join(u'\n').contains(u'*')) << "a database the list lacks selects nothing";
}

TEST(ObjectTreeModel, KindsFirstListsTheDatabasesUnderEachKindAndSelectsTheServer)
{
    ObjectTreeInput in = input(kDispChosen);
    in.order = TreeOrder::KindsFirst;
    in.chosen = {u"master"_s, u"Sales"_s};
    // The leading blank must be gone from the server caption below.
    in.server = u" srv"_s;
    // No node is opened in this order. The connection's database appears once under each kind, so
    // the server is selected instead; image 116 still marks it each time.
    EXPECT_EQ(dump(BuildObjectTree(in, {45, 60})),
              (QStringList{u"srv(13.0.4001.0) [5]*"_s, u"  TABLE [45]"_s, u"    master [1]"_s, u"    Sales [116]"_s,
                           u"  SYNONYM [60]"_s, u"    master [1]"_s, u"    Sales [116]"_s}));
}

TEST(ObjectTreeModel, PopupItemsPerNode)
{
    // The three expected flags are databaseItems, newVisible and serverCommands, in that order.
    const struct {
        const char* why;
        int image;
        int level;
        TreeOrder order;
        bool azure;
        TreePopupState state;
    } cases[] = {
        {"server node", 5, 0, TreeOrder::DatabasesFirst, false, {false, false, true}},
        {"own database, databases first", 116, 1, TreeOrder::DatabasesFirst, false, {true, false, true}},
        {"kind under a database", 45, 2, TreeOrder::DatabasesFirst, false, {false, true, true}},
        {"kind node, kinds first", 45, 1, TreeOrder::KindsFirst, false, {false, true, true}},
        {"database under a kind", 1, 2, TreeOrder::KindsFirst, false, {true, true, true}},
        {"Azure database", 137, 1, TreeOrder::DatabasesFirst, true, {true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The level is read together with the order: a kind is at level 2 with databases first and
        // at level 1 with kinds first, yet gives the same items. A database under a kind gets both
        // groups, and Azure loses the server commands.
        const TreePopupState s = TreePopupFor(c.image, c.level, c.order, c.azure);
        EXPECT_EQ(s.databaseItems, c.state.databaseItems);
        EXPECT_EQ(s.newVisible, c.state.newVisible);
        EXPECT_EQ(s.serverCommands, c.state.serverCommands);
    }
}

} // namespace fobject_tree_model_test

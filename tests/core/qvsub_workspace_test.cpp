/*
 * Checks that the global WorkSpaces and RecentObjects lists survive being written to the settings
 * store and read back. A test typically fills a list, saves it, calls restart() to reopen the same
 * store file in a new scope, loads and compares. Where the stored form matters, the store is read
 * or written directly under the WORKSPACE and RECENTOBJECT keys. RecentObjects is a list of lists,
 * with one inner list for each connection.
 */
#include "core/qvsub_workspace.h"

#include "core/qvsub.h"

#include "support/qvtest.h"

namespace qvsub_workspace_test {

using namespace Qt::StringLiterals;

namespace {

const QString kRoot = RegistryPath();

// Builds a distinct entry from n: the type cycles through 45, 46 and 47, and only an odd n fills
// the fifth field. For example, entry(11) has type 47, because 11 % 3 is 2, and carries "P".
TqvWorkSpace entry(int n, const QString& connect = u"sa@srv.db"_s)
{
    return {45 + n % 3,       u"dbo.T%1"_s.arg(n), u"dbo"_s, u"T%1"_s.arg(n),
            n % 2 ? u"P"_s : QString(), u"DB1"_s, connect};
}

class WorkSpaceTest : public TempHomeTest {
protected:
    void SetUp() override { restart(); }

    // A new process over the same settings.
    void restart()
    {
        // The old scope has to end first; otherwise make_unique would build the new one, over the
        // same file, while the old one was still alive.
        unit.reset();
        QvSubStartup s;
        s.store = SettingsStore::openFile(home.configDir() + u"/ws.json"_s);
        unit = std::make_unique<QvSubScope>(s);
    }
    SettingsStore& store() { return Registry->store(); }

    std::unique_ptr<QvSubScope> unit;
};

} // namespace

TEST_F(WorkSpaceTest, WorkspaceRoundTripsInOrderPastTenEntries)
{
    // Twelve entries give the subkeys 10 and 11, which a plain text sort would put before 2.
    for (int n = 0; n < 12; ++n)
        WorkSpaces.append(entry(n));
    SaveWorkSpace();
    const QList<TqvWorkSpace> saved = WorkSpaces;
    restart();
    LoadWorkSpace();
    EXPECT_EQ(WorkSpaces, saved);
    EXPECT_EQ(store().value(kRoot + u"\\WORKSPACE\\11"_s, u"ObjectType"_s), SettingsValue(quint32(47)));
}

TEST_F(WorkSpaceTest, DeletingLastEntryRemovesKeyAndMissingValuesReadAsTable)
{
    WorkSpaces = {entry(1)};
    SaveWorkSpace();
    WorkSpaces.clear();
    SaveWorkSpace();
    // Saving an empty list removes the whole WORKSPACE key, not just the entries below it.
    EXPECT_FALSE(store().keyExists(kRoot + u"\\WORKSPACE"_s));
    LoadWorkSpace();
    EXPECT_TRUE(WorkSpaces.isEmpty());
    // Loading creates the key again even though there was nothing to read.
    EXPECT_TRUE(store().keyExists(kRoot + u"\\WORKSPACE"_s));

    // Subkey 0 exists without values and subkey 1 holds its type as a string instead of a number;
    // both must still load as entries.
    store().createKey(kRoot + u"\\WORKSPACE\\0"_s);
    store().setValue(kRoot + u"\\WORKSPACE\\1"_s, u"ObjectType"_s, u"46"_s);
    store().setValue(kRoot + u"\\WORKSPACE\\1"_s, u"Title"_s, u"x"_s);
    LoadWorkSpace();
    ASSERT_EQ(WorkSpaces.size(), 2);
    EXPECT_EQ(WorkSpaces[0], (TqvWorkSpace{45, {}, {}, {}, {}, {}, {}}));
    EXPECT_EQ(WorkSpaces[1].ObjectType, 45) << "a mistyped type reads as a table";
    EXPECT_EQ(WorkSpaces[1].Title, u"x"_s);
}

TEST_F(WorkSpaceTest, RecentListsKeepElevenAndStoreTen)
{
    // The list holds eleven with the newest first, so the twelfth object pushes out entry(0) and
    // leaves 11 down to 1.
    for (int n = 0; n < 12; ++n)
        PutRecentObject(entry(n, u"a"_s));
    PutRecentObject(entry(0, u"b"_s));
    // This object is already listed, so it moves to the front and the size stays the same; the
    // order becomes 5, 11, 10 and so on.
    PutRecentObject(entry(5, u"a"_s));
    ASSERT_EQ(RecentObjects.size(), 2);
    ASSERT_EQ(RecentObjects[0].size(), kRecentObjectsKept);
    EXPECT_EQ(RecentObjects[0][0], entry(5, u"a"_s)) << "a listed object moves to the front";
    EXPECT_EQ(RecentObjects[0][1], entry(11, u"a"_s));
    EXPECT_EQ(std::count(RecentObjects[0].begin(), RecentObjects[0].end(), entry(5, u"a"_s)), 1);
    // An empty inner list has no entry to take a connection from, so it is stored with an empty
    // Connect value and must still come back as a list of its own.
    RecentObjects.append(QList<TqvRecentObject>{});
    const auto before = RecentObjects;

    SaveRecentObjects();
    EXPECT_EQ(store().value(kRoot + u"\\RECENTOBJECT\\DB0"_s, u"Connect"_s), SettingsValue(u"a"_s));
    EXPECT_EQ(store().keyNames(kRoot + u"\\RECENTOBJECT\\DB0"_s).size(), kRecentObjectsStored);
    EXPECT_EQ(store().value(kRoot + u"\\RECENTOBJECT\\DB2"_s, u"Connect"_s), SettingsValue(QString()));
    EXPECT_TRUE(store().keyNames(kRoot + u"\\RECENTOBJECT\\DB2"_s).isEmpty());

    restart();
    LoadRecentObjects();
    ASSERT_EQ(RecentObjects.size(), 3);
    // Memory holds eleven objects but only ten are written, so the oldest one is missing after the
    // restart.
    EXPECT_EQ(RecentObjects[0], before[0].mid(0, kRecentObjectsStored));
    EXPECT_EQ(RecentObjects[1], before[1]);
    EXPECT_TRUE(RecentObjects[2].isEmpty());
}

TEST_F(WorkSpaceTest, ManyConnectionsLoadInTheirSavedOrder)
{
    // With twelve connections the keys run up to DB11, so loading them in text order would put
    // DB10 before DB2.
    for (int i = 0; i < 12; ++i)
        PutRecentObject(entry(i, u"conn%1"_s.arg(i)));
    const auto before = RecentObjects;
    SaveRecentObjects();
    restart();
    LoadRecentObjects();
    EXPECT_EQ(RecentObjects, before);
}

} // namespace qvsub_workspace_test

// Reading an object's storage on the server profiles.
#include "objects/common/rstorage_sql.h"
#include "platform/db/dberror.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace rstorage_load_test {

using namespace Qt::StringLiterals;

namespace {

// QV_TEST_DATA_DIR is a string literal from the build, joined with the rest of the path at compile
// time.
const QString kFixture = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/storage.json");

// What one load produced, copied out so that it outlives the session it was read in.
struct Loaded {
    StorageDef def;
    std::vector<ScriptedCall> calls;   // the loader's own statements
};

// Opens a session of its own for each load, so no case sees the state another one left. If
// loadStorage throws, the partly filled definition is lost with it; the failure test calls
// loadStorage directly for that reason.
Loaded load(ServerProfile profile, const StorageTarget& target)
{
    ProfileSession s(profile, kFixture);
    // Statements already run when the session was opened are counted here and skipped below, so
    // calls starts with the loader's first read.
    const std::size_t before = s.db().calls().size();
    Loaded out;
    loadStorage(s.db(), s.server(), target, out.def);
    out.calls.assign(s.db().calls().begin() + std::ptrdiff_t(before), s.db().calls().end());
    return out;
}

// Keeps the order of the calls, so comparing with an expected list checks the sequence of reads as
// well as the set.
QStringList ids(const std::vector<ScriptedCall>& calls)
{
    QStringList list;
    for (const ScriptedCall& c : calls)
        list << c.queryId;
    return list;
}

} // namespace

// In tempdb the name alone decides: "##t" gives a global temporary table, "#t" a local one, and
// the empty call list shows that the server is not asked.
TEST(StorageLoad, TempdbTablesAreTemporaryWithoutARead)
{
    struct Case {
        QString name;
        bool global;
    };
    for (const Case& c : {Case{u"##t"_s, true}, Case{u"#t"_s, false}}) {
        SCOPED_TRACE(c.name.toStdString());
        const Loaded l = load(ServerProfile::V13, {45, u"tempdb"_s, u"dbo"_s, c.name, {}});
        EXPECT_EQ(l.def.kind, StorageKind::Temporary);
        EXPECT_EQ(l.def.global, c.global);
        EXPECT_TRUE(l.calls.empty());
    }
    // "TempDB" does not match, so the same "#t" takes the ordinary route and gets its filegroup
    // from the server.
    const Loaded other = load(ServerProfile::V13, {45, u"TempDB"_s, u"dbo"_s, u"#t"_s, {}});
    EXPECT_EQ(other.def.kind, StorageKind::Standard) << "the database name's letter case counts";
    EXPECT_EQ(other.def.fileGroup, u"PRIMARY"_s);
}

// Each case fixes the result and the exact sequence of reads. Version 8 asks for the filegroup
// alone. From 9 on the data space is read first and its answer picks the second read: Parted goes
// on to the partition query and yields psByYear with OrderDate, while Heap, with no data space
// row, still goes on to the filegroup query and ends with an empty name.
TEST(StorageLoad, ReadsByVersionAndDataSpaceType)
{
    struct Case {
        const char* why;
        ServerProfile profile;
        StorageTarget target;
        StorageDef expected;
        QStringList reads;
    };
    // Fields not set here keep their defaults. The cases compare whole StorageDef values, so a
    // loader that filled a field of the other storage type would fail.
    auto partition = [](const QString& scheme, const QString& column) {
        StorageDef def;
        def.kind = StorageKind::Partition;
        def.scheme = scheme;
        def.partColumn = column;
        return def;
    };
    const StorageDef parted = partition(u"psByYear"_s, u"OrderDate"_s);
    auto onFileGroup = [](const QString& name) {
        StorageDef def;
        def.fileGroup = name;
        return def;
    };
    const QString dataSpace = u"storage.qryDataSpace"_s;
    const QString fileGroup = u"storage.qryFileGroup"_s;
    const Case cases[] = {
        {"v8 table: the filegroup only", ServerProfile::V8, {45, u"Sales"_s, u"dbo"_s, u"Orders"_s, {}},
         onFileGroup(u"DATA"_s), {fileGroup}},
        {"v8 index: its table bound too", ServerProfile::V8, {46, u"Sales"_s, u"dbo"_s, u"IX_a"_s, u"Orders"_s},
         onFileGroup(u"INDEXES"_s), {fileGroup}},
        {"v13 partitioned table: the first row", ServerProfile::V13, {45, u"Sales"_s, u"dbo"_s, u"Parted"_s, {}},
         parted, {dataSpace, u"storage.qryPartition"_s}},
        {"v13 no data space row: standard, empty filegroup", ServerProfile::V13,
         {45, u"Sales"_s, u"dbo"_s, u"Heap"_s, {}}, onFileGroup(QString()), {dataSpace, fileGroup}},
        {"v9 constraint on a filegroup", ServerProfile::V9, {66, u"Sales"_s, u"dbo"_s, u"PK_Orders"_s, u"Orders"_s},
         onFileGroup(u"KEYS"_s), {dataSpace, fileGroup}},
        // Orders and Returns each hold an index IX_a: each index reads its own table's row.
        {"v13 index on a filegroup beside a partitioned namesake", ServerProfile::V13,
         {46, u"Sales"_s, u"dbo"_s, u"IX_a"_s, u"Orders"_s}, onFileGroup(u"INDEXES"_s), {dataSpace, fileGroup}},
        {"v13 partitioned index beside a namesake on a filegroup", ServerProfile::V13,
         {46, u"Sales"_s, u"dbo"_s, u"IX_a"_s, u"Returns"_s}, partition(u"psReturns"_s, u"ReturnDate"_s),
         {dataSpace, u"storage.qryPartition"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Loaded l = load(c.profile, c.target);
        EXPECT_EQ(l.def, c.expected);
        // An ASSERT, since the checks on the single calls mean little once the sequence is wrong.
        ASSERT_EQ(ids(l.calls), c.reads);
        for (const ScriptedCall& call : l.calls) {
            // Only the data space read carries the use line; the others run where it left
            // the session.
            EXPECT_EQ(call.sql.startsWith(u"use Sales\r\n"_s), call.queryId == dataSpace) << call.sql.toStdString();
            // The reads without a use line depend on the one before them having switched the
            // session, so the data space read has to stay first.
            EXPECT_EQ(call.database, u"Sales"_s);
        }
    }
    // This profile makes one read, so calls[0] is the filegroup query. The owner is resolved with
    // user_id() there.
    const Loaded v8index = load(ServerProfile::V8, {46, u"Sales"_s, u"dbo"_s, u"IX_a"_s, u"Orders"_s});
    EXPECT_TRUE(v8index.calls[0].sql.contains(u"b.uid = user_id(:IDXOWNER)"_s)) << "SQL Server 2000 has no schema_id()";
}

// The definition is an output parameter that is filled step by step. For Broken the data space
// read succeeds and sets the kind to Partition, then the next read throws, leaving the scheme
// empty. A caller that catches the error must not take the definition as complete.
TEST(StorageLoad, AFailedReadKeepsWhatWasReadBefore)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    StorageDef def;
    EXPECT_THROW(loadStorage(s.db(), s.server(), {45, u"Sales"_s, u"dbo"_s, u"Broken"_s, {}}, def), DbError);
    EXPECT_EQ(def.kind, StorageKind::Partition);
    EXPECT_TRUE(def.scheme.isEmpty());
}

TEST(StorageLoad, DropDownListsRunInTheObjectsDatabase)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    EXPECT_EQ(loadPartitionSchemes(s.db(), u"Archive"_s), (QStringList{u"psByYear"_s, u"psArchive"_s}));
    // back() is the latest call, so this check has to stand right behind the load it belongs to.
    // The database is Archive here and Sales below, which shows that each list follows its
    // argument and not the database used last.
    EXPECT_EQ(s.db().calls().back().database, u"Archive"_s);
    EXPECT_EQ(loadTableColumns(s.db(), u"Sales"_s, u"dbo"_s, u"Orders"_s), (QStringList{u"ID"_s, u"ORDERDATE"_s}));
    EXPECT_TRUE(s.db().calls().back().sql.startsWith(u"use Sales\r\n"_s));
}

} // namespace rstorage_load_test

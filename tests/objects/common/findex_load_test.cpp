// The index window's catalog texts and the index load on the server profiles, and the
// hidden writer of type 46.
#include "objects/common/findex_build.h"
#include "objects/common/findex_load.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QBuffer>

namespace findex_load_test {

using namespace Qt::StringLiterals;

namespace {

// Plays recorded answers from index.json through a ProfileSession, so an index can be loaded
// without a server, and checks both the loaded definition and the statements sent for it. A test
// that looks at statements notes the session's call count before a step, copies the later calls
// and picks one out by its query id. The catalog texts themselves are compared with a golden file
// and need no session. The last test goes one step further and sends a load through a script
// writer into a buffer.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
const QString kFixture = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/index.json");

// The calls a step made on the session.
std::vector<ScriptedCall> callsSince(ProfileSession& s, std::size_t before)
{
    // The session only appends to its calls here, so a count taken earlier on the same session
    // marks where a step began. A count from another session could point past the end.
    return {s.db().calls().begin() + std::ptrdiff_t(before), s.db().calls().end()};
}

const ScriptedCall* callOf(const std::vector<ScriptedCall>& calls, const QString& id)
{
    // The first call with the id wins, and a null result means that no such statement was sent.
    for (const ScriptedCall& c : calls) {
        if (c.queryId == id)
            return &c;
    }
    return nullptr;
}

ScriptEnv outputEnv(const ServerKind& server)
{
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = server;
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    // With these two values the scripts expected below open with use [Sales], although the
    // environment is already in Sales, and write the owner in front of each table name.
    env.script.Database = 0;
    env.script.Owner = 0;
    return env;
}

} // namespace

TEST(IndexLoad, CatalogTextsPerServer)
{
    const std::pair<QString, ServerKind> servers[] = {
        {u"v8"_s, {8, false, 8}}, {u"v9"_s, {9, false, 9}}, {u"azure"_s, {12, true, 12}}};
    QStringList out;
    for (const auto& [label, server] : servers) {
        // Each text goes out under a label line, so a difference in the golden file shows which
        // server and which query it belongs to.
        const auto add = [&](const QString& what, const CatalogQuery& q) {
            out << u"-- "_s + label + u' ' + what << q.sql;
        };
        add(u"row, no table"_s, indexRowQuery(server, u"Sales"_s, u"dbo"_s, QString()));
        // The dot must not split the name into two parts, and the apostrophe lands inside an
        // N'...' literal, so this one name exercises the brackets and the quoting together.
        add(u"row narrowed to a table named with . and '"_s,
            indexRowQuery(server, u"Sales"_s, u"dbo"_s, u"Order's.Lines"_s));
        add(u"key columns"_s, indexKeyColumnsQuery(server));
    }
    // These two texts take no server, so they stand once after the loop instead of once per label.
    out << u"-- included columns"_s << indexIncludedColumnsQuery().sql;
    out << u"-- table columns"_s << indexTableColumnsQuery().sql;
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"index-queries"_s));
}

TEST(IndexLoad, KeysComeBackInKeyOrderWithTheirDirection)
{
    for (const ServerProfile profile : {ServerProfile::V9, ServerProfile::V13, ServerProfile::Azure}) {
        SCOPED_TRACE(profileName(profile).toStdString());
        ProfileSession s(profile, kFixture);
        const std::optional<IndexDef> def =
            loadIndex(s.db(), s.server(), {u"Sales"_s, u"dbo"_s, u"IX_Recent"_s, u"Orders"_s});
        ASSERT_TRUE(def);
        // The flag true means descending, as the caption of the first key shows further down. The
        // order of the list is the key order, so a load that sorted by name would fail here.
        EXPECT_EQ(def->keys, (QList<IndexKeyColumn>{{u"ordered"_s, true}, {u"id"_s, false}, {u"customer"_s, true}}));
        EXPECT_EQ(def->included, (QStringList{u"total"_s, u"state"_s}));
        EXPECT_TRUE(def->unique);
        EXPECT_FALSE(def->clustered);
        EXPECT_TRUE(def->enabled);
        EXPECT_TRUE(def->fillFactorSet);
        EXPECT_EQ(def->fillFactor, u"80"_s);
        // On the Azure profile the filegroup stays empty, while the other profiles must deliver
        // the name from the fixture.
        EXPECT_EQ(def->storage.fileGroup, profile == ServerProfile::Azure ? QString() : u"INDEXES"_s);
        EXPECT_EQ(indexKeyCaption(def->keys[0]), u"ordered DESC"_s);
    }
}

TEST(IndexLoad, AnEmptyTableNameFindsTheIndexAndItsTable)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    // Taken after the session is set up, so that only the calls of the load itself are searched.
    const std::size_t before = s.db().calls().size();
    const std::optional<IndexDef> def = loadIndex(s.db(), s.server(), {u"Sales"_s, u"dbo"_s, u"IX_Recent"_s, {}});
    ASSERT_TRUE(def);
    // The request left the table empty, so its name and owner can only come from the row that was
    // found.
    EXPECT_EQ(def->table, u"Orders"_s);
    EXPECT_EQ(def->tableOwner, u"dbo"_s);
    const std::vector<ScriptedCall> calls = callsSince(s, before);
    const ScriptedCall* row = callOf(calls, u"index.qryIndex"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->sql.contains(u"object_id(N"_s)) << "no table to narrow to";
    EXPECT_EQ(row->database, u"Sales"_s);
    const ScriptedCall* fileGroup = callOf(calls, u"storage.qryFileGroup"_s);
    ASSERT_NE(fileGroup, nullptr) << "the filegroup is read for the index's own table";
    // Stops the test before params[3] would read past the end. The fourth parameter is the table
    // name, which the request did not give, so the index row has to be read before the filegroup
    // query can be filled in.
    ASSERT_GE(fileGroup->params.size(), 4u);
    EXPECT_EQ(fileGroup->params[3], QVariant(u"Orders"_s));
    EXPECT_EQ(def->storage.fileGroup, u"INDEXES"_s);

    const std::size_t narrowed = s.db().calls().size();
    ASSERT_TRUE(loadIndex(s.db(), s.server(), {u"Sales"_s, u"dbo"_s, u"IX_Recent"_s, u"Orders"_s}));
    const ScriptedCall* narrowedRow = callOf(callsSince(s, narrowed), u"index.qryIndex"_s);
    ASSERT_NE(narrowedRow, nullptr);
    EXPECT_TRUE(narrowedRow->sql.endsWith(u" and a.object_id = object_id(N'[Sales].[dbo].[Orders]')"_s));
}

TEST(IndexLoad, AColumnStoreIndexAndAMissingOne)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    const std::optional<IndexDef> cs = loadIndex(s.db(), s.server(), {u"Sales"_s, u"dbo"_s, u"CS_Orders"_s, u"Orders"_s});
    ASSERT_TRUE(cs);
    EXPECT_TRUE(cs->columnStore);
    EXPECT_FALSE(cs->clustered);
    EXPECT_FALSE(cs->enabled);
    EXPECT_FALSE(cs->fillFactorSet) << "a fill factor of 0 is none";
    // The columns of a columnstore index arrive as keys too. No direction is given here, so the
    // comparison expects the default one.
    EXPECT_EQ(cs->keys, (QList<IndexKeyColumn>{{u"customer"_s}, {u"total"_s}}));
    // An unknown name yields an empty optional, which callers have to test before they use the
    // definition.
    EXPECT_FALSE(loadIndex(s.db(), s.server(), {u"Sales"_s, u"dbo"_s, u"gone"_s, u"Orders"_s}));
}

TEST(IndexLoad, TheRegisteredWriterWritesCreateOrDrop)
{
    ScriptWriterRegistry writers;
    // The writer is found again by the same number that write() is given below.
    writers.add(46, writeIndexScript);
    struct Case {
        const char* why;
        QString name;
        bool drop;
        ScriptWriteStatus status;
        QString text;
    };
    // The first text is the fixture's index seen from the other end: the keys ordered, id and
    // customer with the flags true, false, true become [ordered] DESC, [id], [customer] DESC.
    const Case cases[] = {
        {"create with its filegroup and no rebuild", u"IX_Recent"_s, false, ScriptWriteStatus::Written,
         u"use [Sales]\r\ngo\r\nCREATE UNIQUE INDEX [IX_Recent]\r\nON [dbo].[Orders]\r\n"
         u"([ordered] DESC, [id], [customer] DESC)\r\nINCLUDE([total], [state])\r\nWITH FILLFACTOR = 80\r\n"
         u"ON [INDEXES]\r\ngo\r\n"_s},
        {"drop", u"IX_Recent"_s, true, ScriptWriteStatus::Written,
         u"use [Sales]\r\ngo\r\nIF EXISTS (SELECT * FROM sys.indexes WHERE name = N'IX_Recent' and object_id = "
         u"object_id(N'[dbo].[Orders]'))\r\nDROP INDEX [dbo].[Orders].[IX_Recent]\r\ngo\r\n"_s},
        {"a missing index writes nothing", u"gone"_s, false, ScriptWriteStatus::Missing, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new session per case keeps calls and the current database of one case out of the next.
        ProfileSession s(ServerProfile::V13, kFixture);
        ScriptEnv env = outputEnv(s.server());
        env.script.Drop = c.drop;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // Only database, schema and index name are filled in. The expected texts still say
        // [dbo].[Orders], so the table has to be looked up for the drop as well as for the create.
        const ScriptWriteResult result =
            writers.write(46, s.db(), {u"Sales"_s, u"dbo"_s, c.name, {}, {}, QString()}, env, {&buffer, true});
        EXPECT_EQ(result.status, c.status) << result.reason.toStdString();
        const QByteArray bytes = buffer.data();
        // The buffer counts bytes and fromUtf16 counts 16-bit units, hence the division by two.
        EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2), c.text);
    }
}

} // namespace findex_load_test

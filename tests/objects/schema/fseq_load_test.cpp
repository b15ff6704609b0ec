// The sequence read on the scripted session and the hidden writer of type 58.
#include "objects/schema/fseq_load.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QBuffer>

namespace fseq_load_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
// QV_TEST_DATA_DIR has to expand to a string literal, because the path is made by joining adjacent
// literals inside QStringLiteral.
const QString kFixture = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/sequence.json");

// Builds a text-mode environment with the Database and Owner options at 0. The tests change Drop
// on their own copy afterwards, so the value returned here stays the common starting point.
ScriptEnv outputEnv(const ServerKind& server)
{
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = server;
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.script.Database = 0;
    env.script.Owner = 0;
    return env;
}

// With both new names left empty the object is scripted under its own name. The writer renames
// when newSchema and newName are both given, as the copy cases below check.
ScriptRequest request(const QString& name, const QString& newSchema = QString(), const QString& newName = QString())
{
    return ScriptRequest{u"Sales"_s, u"dbo"_s, name, newSchema, newName, QString()};
}

// For requests expected to succeed. The status check is an EXPECT, so on a failure the text is
// still returned and the caller's comparison shows what came out. The Missing case calls the
// writer directly with its own sink.
QString written(ProfileSession& s, const ScriptRequest& request, const ScriptEnv& env)
{
    ScriptSink sink;
    const ScriptWriteResult result = writeSequenceScript(s.db(), request, env, sink);
    EXPECT_EQ(result.status, ScriptWriteStatus::Written);
    return sink.text();
}

} // namespace

TEST(SequenceLoad, CatalogTextRunsInTheSequencesDatabase)
{
    EXPECT_TRUE(matchesGolden(sequenceQuery().sql + u"\r\n"_s, kDir, u"sequence-queries"_s));
    ProfileSession s(ServerProfile::V13, kFixture);
    const std::optional<SequenceDef> def = loadSequence(s.db(), u"Archive"_s, u"dbo"_s, u"Other"_s);
    ASSERT_TRUE(def);
    // The last recorded call must carry the database that was asked for, which shows that the read
    // ran in Archive and not in the Sales used by the other tests.
    EXPECT_EQ(s.db().calls().back().database, u"Archive"_s);
}

TEST(SequenceLoad, NoLimitBoxesFollowTheTypesLimits)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    struct Case {
        QString name;
        bool noMinimum;
        bool noMaximum;
        SequenceCache cache;
        QString cacheSize;
        bool cycle;
    };
    // TinySeq is a tinyint with maximum 100, below that type's 255, so noMaximum is false for it.
    // The size reads 20 for both Default and None, so cacheSize is filled even where the cache
    // kind does not name a size.
    const Case cases[] = {
        {u"S1"_s, true, true, SequenceCache::Default, u"20"_s, false},
        {u"TinySeq"_s, true, false, SequenceCache::Specified, u"50"_s, false},
        // 38 nines are beyond the 18-digit limit the box compares with.
        {u"DecSeq"_s, false, false, SequenceCache::None, u"20"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::optional<SequenceDef> def = loadSequence(s.db(), u"Sales"_s, u"dbo"_s, c.name);
        ASSERT_TRUE(def);
        EXPECT_EQ(def->noMinimum, c.noMinimum);
        EXPECT_EQ(def->noMaximum, c.noMaximum);
        EXPECT_EQ(def->cache, c.cache);
        EXPECT_EQ(def->cacheSize, c.cacheSize);
        EXPECT_EQ(def->cycle, c.cycle);
    }
    // The numbers are held as strings and compared as text. Here current equals the maximum and
    // differs from the start, so mixing up the fields would show.
    const std::optional<SequenceDef> tiny = loadSequence(s.db(), u"Sales"_s, u"dbo"_s, u"TinySeq"_s);
    EXPECT_EQ(tiny->current, u"100"_s);
    EXPECT_EQ(tiny->maximum, u"100"_s);
    EXPECT_EQ(tiny->start, u"0"_s);
    EXPECT_EQ(tiny->dataType, u"tinyint"_s);
    // An unknown name gives an empty optional, which callers have to test before reading the
    // definition.
    EXPECT_FALSE(loadSequence(s.db(), u"Sales"_s, u"dbo"_s, u"gone"_s));
}

TEST(SequenceLoad, HiddenWriterDropCopyAndAzure)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    ScriptEnv env = outputEnv(s.server());
    env.script.Drop = true;
    // The whole text is compared, so a CREATE following the DROP would fail here.
    EXPECT_EQ(written(s, request(u"S1"_s), env), u"use [Sales]\r\nDROP SEQUENCE [dbo].[S1]\r\ngo\r\n"_s);

    // The same env serves the requests below, so Drop has to be off again before they can expect a
    // CREATE.
    env.script.Drop = false;
    const QString copy = written(s, request(u"TinySeq"_s, u"app"_s, u"Counter"_s), env);
    EXPECT_TRUE(copy.startsWith(u"use [Sales]\r\ngo\r\nCREATE SEQUENCE [app].[Counter]\r\nAS tinyint\r\nSTART WITH 0\r\n"_s))
        << copy.toStdString();
    EXPECT_TRUE(copy.contains(u"MAXVALUE 100\r\nNO CYCLE \r\nCACHE 50\r\ngo\r\n"_s)) << copy.toStdString();
    // A new name without a new schema is ignored: the script still creates [dbo].[S1] and not
    // [dbo].[Counter].
    const QString onlyName = written(s, request(u"S1"_s, QString(), u"Counter"_s), env);
    EXPECT_TRUE(onlyName.contains(u"CREATE SEQUENCE [dbo].[S1]"_s)) << "a copy needs both new names";

    // The Azure script starts at the CREATE, where the V13 one opens with use [Sales] and go,
    // although both environments have the same options.
    ProfileSession azure(ServerProfile::Azure, kFixture);
    const QString az = written(azure, request(u"S1"_s), outputEnv(azure.server()));
    EXPECT_TRUE(az.startsWith(u"CREATE SEQUENCE [dbo].[S1]\r\n"_s)) << az.toStdString();

    // A sequence that is not found must leave the sink empty, so no head such as use [Sales] may
    // be written before the definition has been read.
    ScriptSink sink;
    EXPECT_EQ(writeSequenceScript(s.db(), request(u"gone"_s), env, sink).status,
              ScriptWriteStatus::Missing);
    EXPECT_TRUE(sink.text().isEmpty());
}

} // namespace fseq_load_test

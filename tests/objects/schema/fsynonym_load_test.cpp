// The synonym reads on the scripted session and the hidden writer of type 60.
#include "objects/schema/fsynonym_load.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fsynonym_load_test {

using namespace Qt::StringLiterals;

namespace {

// Runs the synonym reads and the script writer against scripted server answers. loadSynonym comes
// first and gives a definition with the base database filled in and the base type empty;
// loadSynonymBaseType then takes that definition and asks for the type in the base database. The
// writer test goes from request to sink text and shares one environment, so the drop option set
// midway still holds for the last call.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
const QString kFixture = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/synonym.json");
const QStringList kTypes{u"TABLE"_s, u"VIEW"_s, u"PROCEDURE"_s, u"FUNCTION"_s};

ScriptRequest request(const QString& name)
{
    return ScriptRequest{u"Sales"_s, u"dbo"_s, name, QString(), QString(), QString()};
}

} // namespace

TEST(SynonymLoad, CatalogTexts)
{
    const QString out = u"-- synonym\r\n"_s + synonymQuery().sql + u"\r\n-- base object type\r\n"_s +
                        synonymObjectTypeQuery({13, false, 13}).sql + u"\r\n-- base object type, azure\r\n"_s +
                        synonymObjectTypeQuery({12, true, 12}).sql + u"\r\n"_s;
    EXPECT_TRUE(matchesGolden(out, kDir, u"synonym-queries"_s));
}

TEST(SynonymLoad, TheBaseTypeIsReadInTheBaseDatabase)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    const std::optional<SynonymDef> def = loadSynonym(s.db(), u"Sales"_s, u"dbo"_s, u"SynT"_s);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->baseDatabase, u"Archive"_s);
    EXPECT_TRUE(def->baseType.isEmpty());
    // The list of types is a filter on the answer. The same definition gives TABLE here and an
    // empty string two checks below, where only VIEW is accepted.
    EXPECT_EQ(loadSynonymBaseType(s.db(), s.server(), *def, kTypes), u"TABLE"_s) << "the index row is skipped";
    EXPECT_EQ(s.db().calls().back().database, u"Archive"_s);
    EXPECT_TRUE(loadSynonymBaseType(s.db(), s.server(), *def, {u"VIEW"_s}).isEmpty());

    const std::optional<SynonymDef> one = loadSynonym(s.db(), u"Sales"_s, u"dbo"_s, u"SynOne"_s);
    ASSERT_TRUE(one);
    EXPECT_EQ(loadSynonymBaseType(s.db(), s.server(), *one, kTypes), u"VIEW"_s);
    EXPECT_FALSE(loadSynonym(s.db(), u"Sales"_s, u"dbo"_s, u"gone"_s));
}

TEST(SynonymLoad, HiddenWriterKeepsTheServerPartAndDropsAlone)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = s.server();
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    // With 0 in both options the script opens with a use head and qualifies the synonym with its
    // schema, as the expected texts below show.
    env.script.Database = 0;
    env.script.Owner = 0;
    ScriptSink create;
    ASSERT_EQ(writeSynonymScript(s.db(), request(u"SynLinked"_s), env, create).status,
              ScriptWriteStatus::Written);
    EXPECT_EQ(create.text(),
              u"use [Sales]\r\ngo\r\nCREATE SYNONYM [dbo].[SynLinked]\r\nFOR [srv2].[Remote].[dbo].[My Table]\r\ngo\r\n"_s);

    env.script.Drop = true;
    ScriptSink drop;
    ASSERT_EQ(writeSynonymScript(s.db(), request(u"SynT"_s), env, drop).status,
              ScriptWriteStatus::Written);
    EXPECT_EQ(drop.text(), u"use [Sales]\r\ngo\r\nIF EXISTS (SELECT * FROM sysobjects WHERE id = "
                           u"object_id(N'[dbo].[SynT]'))\r\nDROP SYNONYM [dbo].[SynT]\r\ngo\r\n"_s);

    // A name that is not found is told by the status Missing, also with the drop option on.
    ScriptSink missing;
    EXPECT_EQ(writeSynonymScript(s.db(), request(u"gone"_s), env, missing).status,
              ScriptWriteStatus::Missing);
}

} // namespace fsynonym_load_test

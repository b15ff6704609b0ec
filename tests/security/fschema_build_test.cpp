// The schema window's scripts against golden texts, and its input checks.
#include "security/fschema_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fschema_build_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Azure is set by the flag and gets 12 for both version values, the plain server gets 13. The
// session's database is Sales throughout, which the tests set against the schema's own database.
ScriptEnv envOf(TSourceMode mode, int database, bool azure)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.server = ServerKind{azure ? 12 : 13, azure, azure ? 12 : 13};
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.script.Database = database;
    return env;
}

} // namespace

TEST(SchemaBuild, ScriptsByModeDatabaseOptionAndServer)
{
    // One schema lies in the session's database and one outside it, so both outcomes of that
    // comparison reach the golden text.
    const SchemaDef own{u"Sales"_s, u"app"_s, u"dbo"_s};
    const SchemaDef other{u"Archive"_s, u"app"_s, u"dbo"_s};
    QStringList out;
    // Two servers, two modes, three Database options and two schemas make 24 combinations, each
    // with create, alter and drop: 72 scripts. The nesting of the loops fixes their order in the
    // golden file.
    for (const bool azure : {false, true}) {
        for (const TSourceMode mode : {smShow, smText}) {
            for (const int database : {0, 1, 3}) {
                const ScriptEnv env = envOf(mode, database, azure);
                for (const SchemaDef* def : {&own, &other}) {
                    // Names the combination in front of its script, for example "-- azure text
                    // Database=3 Archive create", so a difference in the golden text points at its
                    // inputs.
                    const QString title = u"-- %1 %2 Database=%3 %4"_s.arg(azure ? u"azure"_s : u"v13"_s,
                                                                            mode == smShow ? u"show"_s : u"text"_s)
                                              .arg(database)
                                              .arg(def->database);
                    out << title + u" create"_s << ScriptText(schemaCreateScript(*def, env));
                    out << title + u" alter"_s << ScriptText(schemaAlterScript(*def, env));
                    out << title + u" drop"_s << ScriptText(schemaDropScript(*def, env));
                }
            }
        }
    }
    // Each of the three names needs quoting of its own: a blank in the database, "]" and a blank
    // in the schema, "]" in the owner.
    const SchemaDef odd{u"My DB"_s, u"a]b c"_s, u"own]er"_s};
    const ScriptEnv shown = envOf(smShow, 0, false);
    out << u"-- names with ] and blanks"_s << ScriptText(schemaCreateScript(odd, shown))
        << ScriptText(schemaAlterScript(odd, shown)) << ScriptText(schemaDropScript(odd, shown))
        << schemaDeleteStatement(odd, shown);
    // The owner is a single blank, which counts as empty. Create can do without the clause, but
    // alter consists of nothing else and so comes out empty.
    const SchemaDef ownerless{u"Sales"_s, u"app"_s, u" "_s};
    out << u"-- an empty owner is left to the server: no AUTHORIZATION clause"_s
        << ScriptText(schemaCreateScript(ownerless, shown));
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"schema-scripts"_s));
    EXPECT_TRUE(schemaAlterScript(ownerless, shown).isEmpty());
}

TEST(SchemaBuild, AzureScriptOutputWritesNoUseHeadForDropAsForCreate)
{
    const SchemaDef def{u"Sales"_s, u"app"_s, u"dbo"_s};
    // Azure SQL Database cannot change the database with USE, so a script with that head would
    // fail there. Create and drop must both leave it out.
    const ScriptEnv env = envOf(smText, 0, true);
    EXPECT_EQ(schemaCreateScript(def, env), (QStringList{u"CREATE SCHEMA [app] AUTHORIZATION [dbo]"_s, u"go"_s}));
    EXPECT_EQ(schemaDropScript(def, env), (QStringList{u"DROP SCHEMA [app]"_s, u"go"_s}));
}

TEST(SchemaBuild, InputChecksInOrder)
{
    struct Case {
        SchemaDef def;
        std::optional<SchemaField> field;
        QString message;
    };
    // The first case lacks database and name and expects the database, which shows the order of
    // the checks. The last one lacks an owner and passes, since the server then picks one.
    const Case cases[] = {
        {{u""_s, u""_s, u"dbo"_s}, SchemaField::Database, u"データベース名を入力して下さい。"_s},
        {{u"  "_s, u"app"_s, u"dbo"_s}, SchemaField::Database, u"データベース名を入力して下さい。"_s},
        {{u"Sales"_s, u" "_s, u"dbo"_s}, SchemaField::Name, u"名前を入力して下さい。"_s},
        {{u"Sales"_s, u"app"_s, u""_s}, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.def.name.toStdString());
        const std::optional<SchemaProblem> problem = schemaInputProblem(c.def);
        // Both must agree on whether there is a problem before either value is read.
        ASSERT_EQ(problem.has_value(), c.field.has_value());
        if (problem) {
            EXPECT_EQ(problem->field, *c.field);
            EXPECT_EQ(problem->message, c.message);
        }
    }
}

} // namespace fschema_build_test

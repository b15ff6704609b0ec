// The script environment: identifier quoting, the "use" head, name prefixes and script items.
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "objects/common/scriptenv_sql.h"
#include "support/qvtest.h"

namespace scriptenv_sql_test {

using namespace Qt::StringLiterals;

namespace {

// The global options stay on their defaults (UseLowerName on) while these tests run, so a
// builder that read them instead of its env would bracket every name below.
class ScriptEnvTest : public ::testing::Test {
protected:
    // The test body then changes env alone in most cases, while the globals keep values that would
    // give other results, so a builder that reads a global shows up as a wrong expected text.
    void SetUp() override
    {
        Option.UseLowerName = true;
        // Option 0 writes database and schema names in every mode off Azure, so a builder reading
        // this global would keep its prefix or head in the rows that set env.script to 2 or 3.
        ScriptOption.Database = 0;
        ScriptOption.Owner = 0;
        env.option.UseLowerName = false;
        env.database = u"Sales"_s;
        env.schema = u"dbo"_s;
    }
    void TearDown() override
    {
        Option = m_option;
        ScriptOption = m_script;
    }

    ScriptEnv env;

private:
    // Both copies are taken when the fixture object is constructed, which googletest does before
    // SetUp, so TearDown puts back the values from before the test. A new fixture is built for
    // each test, so changes to env need no undoing.
    TqvOption m_option = Option;
    TScriptOption m_script = ScriptOption;
};

} // namespace

TEST_F(ScriptEnvTest, QuotesTypedAndRawNamesByItsOwnOption)
{
    struct Case {
        const char* why;
        QString name;
        QString typed;   // env.BracketName: text the user typed
        QString raw;     // env.BracketRawName: a name from the catalog or a model
    };
    // Only the last row separates the two functions. Typed text that starts with [ counts as
    // already quoted and stays as it is; a raw name has the brackets as part of itself, so
    // [Orders] keeps its [, doubles its ] and gets an outer pair: [[Orders]]].
    const Case cases[] = {
        {"plain name", u"Orders"_s, u"Orders"_s, u"Orders"_s},
        {"inner ] doubled", u"a]b"_s, u"[a]]b]"_s, u"[a]]b]"_s},
        {"blank", u"My Table"_s, u"[My Table]"_s, u"[My Table]"_s},
        {"Japanese", u"売上"_s, u"売上"_s, u"売上"_s},
        {"reserved word", u"Order"_s, u"[Order]"_s, u"[Order]"_s},
        {"reserved word in lower case", u"select"_s, u"[select]"_s, u"[select]"_s},
        {"starts with [", u"[Orders]"_s, u"[Orders]"_s, u"[[Orders]]]"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(env.BracketName(c.name), c.typed);
        EXPECT_EQ(env.BracketRawName(c.name), c.raw);
    }
    EXPECT_EQ(env.BracketRawName(UnbracketName(u"[My Table]"_s)), u"[My Table]"_s)
        << "a typed bracketed name is stored raw and quoted once";
    // The second argument forces the brackets: Orders needs none by itself and the env's option is
    // off, as the first row of the table shows.
    EXPECT_EQ(env.BracketRawName(u"Orders"_s, true), u"[Orders]"_s);
    // The two flags now swap places against SetUp, env on and global off, so brackets here can
    // come only from the env's option.
    env.option.UseLowerName = true;
    Option.UseLowerName = false;
    EXPECT_EQ(env.BracketRawName(u"Orders"_s), u"[Orders]"_s);
    EXPECT_EQ(env.BracketName(u"Orders"_s), u"[Orders]"_s);
}

TEST_F(ScriptEnvTest, UseHeadFollowsSourceModeDatabaseOptionAndAzure)
{
    const QString sameHead = u"use Sales\r\ngo"_s;
    const QString otherHead = u"use [HR DB]\r\ngo"_s;
    // Per option value: written for (same database, other database) on a server, then on Azure.
    struct Row {
        int database;
        bool server[2];
        bool azure[2];
    };
    // Option 0 writes the head for either database, 1 only when the database changes, 2 and 3 for
    // neither. On Azure no option value writes it.
    const Row rows[] = {
        {0, {true, true}, {false, false}},
        {1, {false, true}, {false, false}},
        {2, {false, false}, {false, false}},
        {3, {false, false}, {false, false}},
    };
    for (const Row& r : rows) {
        for (const bool azure : {false, true}) {
            for (const int other : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "Database " << r.database << (azure ? " azure" : "")
                                                << (other ? " other" : " same"));
                env.script.Database = r.database;
                env.server.azure = azure;
                // The blanks around Sales are ignored when it is compared with env.database, or
                // option 1 would write a head for it. They are kept in the text, though, and force
                // the quoting: use [ Sales ].
                const QString db = other ? u"HR DB"_s : u" Sales "_s;
                const QStringList head{other ? otherHead : u"use [ Sales ]\r\ngo"_s};
                env.sourceMode = smText;
                const bool written = azure ? r.azure[other] : r.server[other];
                EXPECT_EQ(UseHead(env, db), written ? head : QStringList());
                env.sourceMode = smShow;
                EXPECT_EQ(UseHead(env, db), head) << "a window's own script always has it";
            }
        }
    }
    // The loops end in smShow, so these three calls are past the option and Azure checks, even
    // with Database at 3 and azure on. What remains under test is the name: plain, blank and
    // starting with a bracket.
    EXPECT_EQ(UseHead(env, u"Sales"_s), QStringList{sameHead});
    EXPECT_EQ(UseHead(env, u"  "_s), QStringList()) << "no database, no head";
    EXPECT_EQ(UseHead(env, u"[x]"_s), QStringList{u"use [[x]]]\r\ngo"_s}) << "a catalog name is raw";
}

TEST_F(ScriptEnvTest, PrefixesFollowModeOptionsAndTheEnvsQuoting)
{
    // One number goes into both Owner and Database, and one name is passed as schema and as
    // database, so each row checks the two prefix functions side by side.
    struct Case {
        const char* why;
        TSourceMode mode;
        int option;   // script options Owner and Database
        bool azure;
        QString name;
        QString schema;     // GetSchemaPrefix
        QString database;   // GetDatabasePrefix
    };
    // Under option 1 a name is dropped when it equals the env's own. With schema dbo and database
    // Sales, the name dbo loses its schema prefix but keeps its database prefix, and Sales does
    // the reverse. Azure drops the database prefix in text mode only; the schema prefix stays.
    const Case cases[] = {
        {"shown: always", smShow, 3, false, u"dbo"_s, u"dbo."_s, u"dbo."_s},
        {"shown on Azure: always", smShow, 3, true, u"Sales"_s, u"Sales."_s, u"Sales."_s},
        {"text, 0", smText, 0, false, u"Sales"_s, u"Sales."_s, u"Sales."_s},
        {"text, 0 on Azure: no database", smText, 0, true, u"Sales"_s, u"Sales."_s, QString()},
        {"text, 1, default schema", smText, 1, false, u"dbo"_s, QString(), u"dbo."_s},
        {"text, 1, current database", smText, 1, false, u"Sales"_s, u"Sales."_s, QString()},
        {"text, 2: compared with itself", smText, 2, false, u"hr"_s, QString(), QString()},
        {"text, 3: never", smText, 3, false, u"hr"_s, QString(), QString()},
        {"raw name starting with [", smShow, 0, false, u"[hr]"_s, u"[[hr]]]."_s, u"[[hr]]]."_s},
        {"blank name", smShow, 0, false, u" "_s, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        env.sourceMode = c.mode;
        env.script.Owner = c.option;
        env.script.Database = c.option;
        env.server.azure = c.azure;
        EXPECT_EQ(GetSchemaPrefix(env, c.name), c.schema);
        EXPECT_EQ(GetDatabasePrefix(env, c.name), c.database);
    }
    env.sourceMode = smText;
    env.script.Owner = 2;
    // Option 2 compares the name with the one in the last argument, and hr differs from dbo, so
    // the prefix is written. GetSchemaPrefix has no such argument, which is why the same option
    // gave nothing for hr in the table.
    EXPECT_EQ(GetSchemaPrefixEx(env, u"hr"_s, u"dbo"_s), u"hr."_s);
    EXPECT_EQ(GetNamePrefix(env, u"Orders"_s), u"Orders."_s) << "no option but quoting";
    env.option.UseLowerName = true;
    EXPECT_EQ(GetNamePrefix(env, u"Orders"_s), u"[Orders]."_s);
}

TEST_F(ScriptEnvTest, ItemsJoinWithCrLfAndNullLineDropsOnlyEmptyLines)
{
    // Split into lines this makes 9: two for the head, four for the table with its inner empty
    // line, and one each for the null item, the blanks and go.
    const QStringList items{u"use Sales\r\ngo"_s, u"CREATE TABLE t (\r\n\r\n  a int\r\n)"_s, QString(), u"  "_s,
                            kGoItem};
    EXPECT_EQ(ScriptText(items), u"use Sales\r\ngo\r\nCREATE TABLE t (\r\n\r\n  a int\r\n)\r\n\r\n  \r\ngo"_s);
    QStringList lines = ScriptLines(items);
    EXPECT_EQ(lines.size(), 9);
    // The env says keep and the global says drop, so an unchanged count of 9 shows that the env
    // decides.
    env.script.NullLine = false;
    ScriptOption.NullLine = true;
    RemoveBlankLines(lines, env);
    EXPECT_EQ(lines.size(), 9);
    env.script.NullLine = true;
    RemoveBlankLines(lines, env);
    // Seven of the nine lines are left. The empty line inside CREATE TABLE and the one from the
    // null item are gone; the line of two blanks stays because it is not empty.
    EXPECT_EQ(lines, (QStringList{u"use Sales"_s, u"go"_s, u"CREATE TABLE t ("_s, u"  a int"_s, u")"_s, u"  "_s,
                                  u"go"_s}));
}

TEST_F(ScriptEnvTest, FromOptionsCopiesWhatBuildersReadAndTheClockCanBeSet)
{
    Option.UseLowerName = false;
    Option.BackupData = false;
    Option.CrossLevel = 5;
    Option.Encoding = 4;
    ScriptOption.Drop = true;
    // The first and third numbers of ServerKind differ on purpose, 9 and 8, so that the check on
    // serverVer would catch a mix-up of the two.
    const ScriptEnv e = ScriptEnvFromOptions(smText, ServerKind{9, false, 8}, u"Sales"_s, u"dbo"_s, u"srv"_s);
    EXPECT_FALSE(e.option.UseLowerName);
    EXPECT_FALSE(e.option.BackupData);
    EXPECT_EQ(e.option.CrossLevel, 5);
    EXPECT_EQ(e.option.Encoding, 4);
    EXPECT_TRUE(e.script.Drop);
    EXPECT_EQ(e.server.serverVer, 8);
    Option.UseLowerName = true;
    EXPECT_EQ(e.BracketRawName(u"Orders"_s), u"Orders"_s) << "a copy: later option changes do not reach it";
    ScriptEnv clocked = e;
    const QDateTime fixed(QDate(2024, 2, 29), QTime(23, 59, 59));
    // The lambda holds its own copy of the time, and now() returns what the clock function gives.
    // Code that puts the time into a script can thus be run against a fixed moment.
    clocked.clock = [fixed] { return fixed; };
    EXPECT_EQ(clocked.now(), fixed);
}

} // namespace scriptenv_sql_test

// The user window's fixed names, scripts against golden texts, checks and reads.
#include "security/fuser_build.h"
#include "security/fuser_load.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fuser_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
const QString kFixture = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/user.json");

// The version fills the first and the third value of ServerKind alike. The defaults describe an
// ordinary server in show mode, so a case names just what differs: envOf(12, true) is Azure,
// envOf(13, false, smText, 3) is script output with Database 3.
ScriptEnv envOf(int version, bool azure = false, TSourceMode mode = smShow, int database = 0)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.server = ServerKind{version, azure, version};
    env.database = u"Sales"_s;
    env.script.Database = database;
    return env;
}

// Builds a user as if loaded or as if newly entered. An existing one gets its login copied to
// loadedLogin, a new one leaves that empty, and an existing one with an empty login stands for an
// orphan.
UserDef user(const QString& name, const QString& login, const QString& schema, bool existing = true)
{
    UserDef def;
    def.database = u"Sales"_s;
    def.name = name;
    def.login = login;
    def.loadedLogin = existing ? login : QString();
    def.defaultSchema = schema;
    def.existing = existing;
    def.schemasShown = true;
    // The third value says whether the user owns the schema: dbo starts with dbo ticked, app with
    // sales ticked, and other names with neither.
    def.schemas = {{u"dbo"_s, u"dbo"_s, name == u"dbo"_s}, {u"sales"_s, u"app"_s, name == u"app"_s}};
    return def;
}

} // namespace

TEST(UserFields, FixedNamesLockTheirFields)
{
    struct Case {
        const char* why;
        UserDef def;
        bool login, schema, loginNeeded;
    };
    UserDef orphan = user(u"orphan"_s, QString(), u"dbo"_s);
    // The login is open for a new user and for an orphan, whose loadedLogin is empty, but locked
    // once one was loaded, as with app_login. Fixed names lock it even without a login. DBO in
    // capitals is no fixed name: its schema stays open, and its login is locked because x was
    // loaded.
    const Case cases[] = {
        {"dbo", user(u"dbo"_s, u"sa"_s, u"dbo"_s), false, false, true},
        {"guest without a login", user(u"guest"_s, QString(), u"guest"_s), false, true, false},
        {"sys", user(u"sys"_s, QString(), u"sys"_s), false, false, false},
        {"INFORMATION_SCHEMA", user(u"INFORMATION_SCHEMA"_s, QString(), u"x"_s), false, false, false},
        {"an orphaned user", orphan, true, true, true},
        {"a mapped user", user(u"app"_s, u"app_login"_s, u"sales"_s), false, true, true},
        {"a new user", user(QString(), QString(), QString(), false), true, true, true},
        {"names compare exactly", user(u"DBO"_s, u"x"_s, u"s"_s), false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.def.loginEditable(), c.login);
        EXPECT_EQ(c.def.defaultSchemaEditable(), c.schema);
        // This rule goes by the name alone, so the orphan still counts as needing a login although
        // it has none.
        EXPECT_EQ(!LoginNotNeeded(c.def.name), c.loginNeeded);
    }
}

TEST(UserBuild, Scripts)
{
    UserDef fresh = user(u"app"_s, u"app_login"_s, u"sales"_s, false);
    fresh.schemas[1].owned = true;
    UserDef noSchema = fresh;
    // Blanks instead of an empty text: the case is listed as having no default schema, so a field
    // holding just spaces has to count as empty.
    noSchema.defaultSchema = u"  "_s;
    const UserDef dbo = user(u"dbo"_s, u"sa"_s, u"dbo"_s);
    UserDef orphan = user(u"orphan"_s, QString(), u"dbo"_s);
    // Set after user() has run, so loadedLogin stays empty. The alter cases pass this definition
    // as both the new and the old one; what marks the login as new is therefore login against
    // loadedLogin, not a difference between the two arguments.
    orphan.login = u"orphan_login"_s;
    const UserDef mapped = user(u"app"_s, u"app_login"_s, u"sales"_s);
    UserDef blanked = mapped;
    blanked.defaultSchema.clear();
    UserDef owning = mapped;
    // Against mapped, which owns sales and not dbo, this gives one schema gained and one given up
    // in a single script.
    owning.schemas[0].owned = true;    // ticked
    owning.schemas[1].owned = false;   // unticked
    // T-SQL doubles a closing bracket inside a bracketed name, so a ]b is written [a ]]b]. User,
    // login and schema all carry an awkward character to cover the quoting of each.
    const UserDef odd = user(u"a ]b"_s, u"l ]x"_s, u"s c"_s, false);
    struct Case {
        const char* title;
        QStringList items;
    };
    // Titles and order go into the golden text as they stand, so adding, renaming or moving a case
    // changes the golden file too.
    const Case cases[] = {
        {"create v13 with a default schema and an owned schema", userCreateScript(fresh, envOf(13))},
        {"create v13 without a default schema", userCreateScript(noSchema, envOf(13))},
        {"create v8", userCreateScript(fresh, envOf(8))},
        {"create v9", userCreateScript(noSchema, envOf(9))},
        {"create azure", userCreateScript(fresh, envOf(12, true))},
        {"the existing dbo: ownership only", userCreateScript(dbo, envOf(13))},
        {"script output with Database 3", userCreateScript(fresh, envOf(13, false, smText, 3))},
        {"alter an orphaned user v9", userAlterScript(orphan, orphan, envOf(9))},
        {"alter an orphaned user v13", userAlterScript(orphan, orphan, envOf(13))},
        {"alter an orphaned user azure", userAlterScript(orphan, orphan, envOf(12, true))},
        {"alter: an unchanged default schema is written again", userAlterScript(mapped, mapped, envOf(13))},
        {"alter: a blanked default schema writes nothing", userAlterScript(blanked, mapped, envOf(13))},
        {"alter: ownership ticked and unticked", userAlterScript(owning, mapped, envOf(13))},
        {"drop v13", userDropScript(mapped, envOf(13))},
        {"drop v8", userDropScript(mapped, envOf(8))},
        {"delete v13", {userDeleteStatement(mapped, envOf(13))}},
        {"delete v8", {userDeleteStatement(mapped, envOf(8))}},
        {"names with ] and blanks", userCreateScript(odd, envOf(13))},
    };
    QStringList out;
    for (const Case& c : cases)
        out << u"-- "_s + QString::fromUtf8(c.title) << ScriptText(c.items);
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"user-scripts"_s));
    // In the golden text an empty list and a list of empty items could look alike; this line
    // insists that there are no items.
    EXPECT_TRUE(userAlterScript(blanked, mapped, envOf(13)).isEmpty());
}

TEST(UserBuild, ChecksInOrder)
{
    struct Case {
        const char* why;
        UserDef def;
        // No value means that the definition must pass the check.
        std::optional<UserField> field;
    };
    UserDef noDatabase = user(u"app"_s, u"l"_s, {});
    noDatabase.database = u" "_s;
    // The failing cases hold a single blank in the field under test, which has to be treated like
    // a missing entry.
    const Case cases[] = {
        {"database", noDatabase, UserField::Database},
        {"name", user(u" "_s, u"l"_s, {}), UserField::Name},
        {"login", user(u"app"_s, u" "_s, {}), UserField::Login},
        {"guest needs no login", user(u"guest"_s, QString(), {}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<UserProblem> p = userInputProblem(c.def);
        // Both sides must agree before the field is read. Inside the if the expected field then
        // surely has a value, and dereferencing it is valid.
        ASSERT_EQ(p.has_value(), c.field.has_value());
        if (p) {
            EXPECT_EQ(p->field, *c.field);
        }
    }
    // The window test waits for this same text on both of its pages, so a change of wording
    // touches both tests.
    EXPECT_EQ(userInputProblem(user(u"app"_s, QString(), {}))->message, u"ログイン名を入力して下さい。"_s);
}

TEST(UserLoad, TheUserItsLoginAndItsSchemas)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    const std::optional<UserDef> app = loadUser(s.db(), s.server(), u"Sales"_s, u"app"_s);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->login, u"app_login"_s);
    EXPECT_EQ(app->defaultSchema, u"sales"_s);
    EXPECT_EQ(app->schemas.size(), 3);
    // The schema at index 1 is one that app owns in the fixture; the check relies on the order in
    // which the schemas are read.
    EXPECT_TRUE(app->schemas[1].owned);
    const std::optional<UserDef> orphan = loadUser(s.db(), s.server(), u"Sales"_s, u"orphan"_s);
    ASSERT_TRUE(orphan);
    // An empty loadedLogin is what keeps the login of an existing user open for editing, as the
    // next check shows.
    EXPECT_TRUE(orphan->loadedLogin.isEmpty());
    EXPECT_TRUE(orphan->loginEditable());
    // A name the database does not have gives an empty result, which a caller must test before
    // using it.
    EXPECT_FALSE(loadUser(s.db(), s.server(), u"Sales"_s, u"gone"_s));
}

} // namespace fuser_test

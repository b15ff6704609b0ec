// The login window's scripts against golden texts, its password rules and its checks.
#include "security/flogin_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <array>

namespace flogin_build_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Builds the script environment for one server, using the version for both numbers of ServerKind.
// Only the two script output cases at the end of the first test set mode and database; the others
// keep the defaults.
ScriptEnv envOf(int version, bool azure = false, TSourceMode mode = smShow, int database = 0)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.server = ServerKind{version, azure, version};
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.script.Database = database;
    return env;
}

// An existing SQL Server login mapped in Sales, not in Archive.
LoginDef sqlLogin()
{
    LoginDef def;
    def.name = u"app"_s;
    def.existing = true;
    def.kind = kLoginSql;
    // The placeholder stands for the existing password. As long as it has not been edited, the
    // alter script writes no password line.
    def.password1 = kPasswordPlaceholder;
    def.password2 = kPasswordPlaceholder;
    def.defaultDatabase = u"Sales"_s;
    def.language = u"日本語"_s;
    def.checkPolicy = true;
    // Tests change the mappings by index, so the order counts: 0 is Archive, not mapped, and 1 is
    // Sales, mapped to the user app.
    def.mappings = {{u"Archive"_s, false, {}, {}}, {u"Sales"_s, true, u"app"_s, u"dbo"_s}};
    return def;
}

// Starts from sqlLogin, so both share mappings, default database and language. The passwords are
// cleared because a Windows login has none, and the login is denied, which gives the alter script
// a deny to lift.
LoginDef windowsLogin()
{
    LoginDef def = sqlLogin();
    def.name = u"DOMAIN\\ops"_s;
    def.kind = kLoginWindows;
    def.password1.clear();
    def.password2.clear();
    def.denied = true;
    def.mappings[1].user = u"ops"_s;
    return def;
}

// Turns an existing login into a new one. The argument is a copy, so the caller's login stays as
// it was. Only a SQL Server login gets a typed password; with the placeholder left in, its create
// script would ask for one.
LoginDef fresh(LoginDef def)
{
    def.existing = false;
    if (def.sqlAuth()) {
        def.password1 = u"s3cret"_s;
        def.password2 = u"s3cret"_s;
        def.password1Edited = def.password2Edited = true;
    }
    return def;
}

QString text(const LoginScript& s)
{
    return ScriptText(s.items);
}

} // namespace

// Collects the scripts for each server and login kind into one golden text, each under a heading.
// The loops set the order of that text, so a new server, login or step changes the golden text as
// well.
TEST(LoginBuild, ScriptsByServerKindAndState)
{
    struct Server {
        const char* title;
        ScriptEnv env;
    };
    const Server servers[] = {{"v8", envOf(8)}, {"v13", envOf(13)}, {"azure", envOf(12, true)}};
    QStringList out;
    for (const Server& s : servers) {
        for (const LoginDef& base : {sqlLogin(), windowsLogin()}) {
            if (s.env.server.azure && !base.sqlAuth())
                continue;   // Azure SQL Database has SQL Server logins only
            const QString who = QString::fromUtf8(s.title) + (base.sqlAuth() ? u" sql"_s : u" windows"_s);
            out << u"-- "_s + who + u" new: create"_s << text(loginCreateScript(fresh(base), s.env));
            out << u"-- "_s + who + u" existing: create"_s << text(loginCreateScript(base, s.env));
            out << u"-- "_s + who + u" existing: drop"_s << ScriptText(loginDropScript(base, s.env));
            // The second argument is the state the login had before. Passing the same login twice
            // shows what the alter script writes when nothing has changed.
            out << u"-- "_s + who + u" existing, untouched: alter"_s << text(loginAlterScript(base, base, s.env));
            LoginDef changed = base;
            changed.mappings[0] = {u"Archive"_s, true, base.sqlAuth() ? u"app"_s : u"ops"_s, u"dbo"_s};   // ticked
            changed.mappings[1].user = u"app2"_s;                                                      // renamed
            changed.denied = !base.denied;
            out << u"-- "_s + who + u" existing: mapped, renamed, deny switched"_s
                << text(loginAlterScript(changed, base, s.env));
            LoginDef unticked = base;
            // The entry stays in the list with its flag off, so the old and the new state still
            // cover the same databases.
            unticked.mappings[1] = {u"Sales"_s, false, {}, {}};
            out << u"-- "_s + who + u" existing: unticked"_s << text(loginAlterScript(unticked, base, s.env));
        }
        out << u"-- "_s + QString::fromUtf8(s.title) + u" delete"_s << loginDeleteStatement(sqlLogin(), s.env);
    }
    const ScriptEnv noUse = envOf(13, false, smText, 3);
    out << u"-- script output with Database 3: no use lines"_s << text(loginCreateScript(sqlLogin(), noUse));
    const ScriptEnv otherOnly = envOf(13, false, smText, 1);
    out << u"-- script output with Database 1: the head of other databases only"_s
        << text(loginCreateScript(fresh(windowsLogin()), otherOnly));
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"login-scripts"_s));
}

// A blank value has to drop its whole option. Writing it anyway would leave empty brackets, and
// dropping only the first option carelessly would leave a comma directly after WITH.
TEST(LoginBuild, ABlankDefaultDatabaseOrLanguageLeavesTheServersSetting)
{
    for (const bool sql : {true, false}) {
        SCOPED_TRACE(sql ? "sql" : "windows");
        LoginDef def = sql ? sqlLogin() : windowsLogin();
        def.defaultDatabase.clear();
        def.language.clear();
        const QString created = text(loginCreateScript(fresh(def), envOf(13)));
        // The old state still has both values, so the alter script is tested on the change from a
        // set value to a blank one.
        const QString altered = text(loginAlterScript(def, sql ? sqlLogin() : windowsLogin(), envOf(13)));
        for (const QString& script : {created, altered}) {
            EXPECT_FALSE(script.contains(u"[]"_s)) << script.toStdString();
            EXPECT_FALSE(script.contains(u"WITH\r\n    ,"_s)) << script.toStdString();
        }
        // Looks at the first line only. A SQL Server login still has its password to write after
        // WITH, while for a Windows login without defaults nothing is left to follow it.
        EXPECT_EQ(created.section(u"\r\n"_s, 0, 0).endsWith(u" WITH"_s), sql) << created.toStdString();
    }
}

// The password literals of a script are also returned in secrets, just as they stand in the SQL,
// with the N and the doubled quotes: 秘密'鍵 is listed as N'秘密''鍵'. The bare password would not be
// found in such a script.
TEST(LoginBuild, PasswordLinesAndTheLiteralsTheyWrite)
{
    struct Case {
        const char* why;
        int version;
        QString password1, password2;
        bool edited;
        bool unlock;
        QStringList head;      // the statements before the defaults' ALTER (or the v8 lines)
        QStringList secrets;
    };
    const Case cases[] = {
        {"placeholder untouched: no password line", 13, kPasswordPlaceholder, kPasswordPlaceholder, false, false,
         {u"ALTER LOGIN [app] WITH"_s, u"    DEFAULT_DATABASE = [Sales]"_s}, {}},
        {"equal new texts", 13, u"n3w"_s, u"n3w"_s, true, false,
         {u"ALTER LOGIN [app] WITH"_s, u"    PASSWORD = N'n3w'"_s}, {u"N'n3w'"_s}},
        {"a Japanese password stays Unicode, a quote doubled", 13, u"秘密'鍵"_s, u"秘密'鍵"_s, true, false,
         {u"ALTER LOGIN [app] WITH"_s, u"    PASSWORD = N'秘密''鍵'"_s}, {u"N'秘密''鍵'"_s}},
        {"unlock with a typed password", 13, u"n3w"_s, u"n3w"_s, true, true,
         {u"ALTER LOGIN [app] WITH"_s, u"    PASSWORD = N'n3w' UNLOCK"_s}, {u"N'n3w'"_s}},
        {"unlock without one keeps the password", 13, kPasswordPlaceholder, kPasswordPlaceholder, false, true,
         {u"ALTER LOGIN [app] WITH CHECK_POLICY = OFF"_s, u"go"_s}, {}},
        {"version 8", 8, u"n3w"_s, u"n3w"_s, true, false,
         {u"EXEC sp_password NULL, N'n3w', [app]"_s, u"go"_s}, {u"N'n3w'"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LoginDef def = sqlLogin();
        def.password1 = c.password1;
        def.password2 = c.password2;
        def.password1Edited = def.password2Edited = c.edited;
        def.unlock = c.unlock;
        const LoginScript s = loginAlterScript(def, sqlLogin(), envOf(c.version));
        // Compares only as many statements as the case lists; the ones after them are covered by
        // the golden text.
        EXPECT_EQ(s.items.mid(0, c.head.size()), c.head);
        EXPECT_EQ(s.secrets, c.secrets);
        // Switching CHECK_POLICY off and on again unlocks a login without setting a new password.
        // Both statements are needed, as the login would otherwise lose its policy, and PASSWORD
        // may not appear at all.
        if (c.unlock && !c.edited) {
            EXPECT_TRUE(s.items.contains(u"ALTER LOGIN [app] WITH CHECK_POLICY = ON"_s));
            EXPECT_FALSE(ScriptText(s.items).contains(u"PASSWORD"_s));
        }
    }
    const LoginScript created = loginCreateScript(fresh(sqlLogin()), envOf(13));
    // Only a typed password is a secret. The script for an existing login has just the request
    // text in that place, so its list is empty.
    EXPECT_EQ(created.secrets, QStringList{u"N's3cret'"_s});
    EXPECT_TRUE(loginCreateScript(sqlLogin(), envOf(13)).secrets.isEmpty());
}

// An empty literal in this script could be run as it is and give the login an empty password. The
// script carries a request text instead, and sourcePasswordBlank must not report that text as
// blank.
TEST(LoginBuild, AnExistingLoginsScriptAsksForAPasswordInsteadOfAnEmptyOne)
{
    for (const ScriptEnv& env : {envOf(8), envOf(13), envOf(12, true)}) {
        SCOPED_TRACE(env.server.version);
        const QStringList lines = ScriptLines(loginCreateScript(sqlLogin(), env).items);
        const QString all = lines.join(u'\n');
        EXPECT_TRUE(all.contains(kPasswordRequest));
        EXPECT_FALSE(all.contains(u"''"_s));
        EXPECT_TRUE(sourcePasswordBlank(lines, env.server.version).isEmpty());
    }
}

// sourcePasswordBlank returns zero-based line indexes, so a blank password on the second line
// gives 1. For version 13 it looks at PASSWORD lines, and the lower case one in the second case is
// not reported. For version 8 it looks at the second argument of sp_addlogin, and a call without
// that argument counts as blank too.
TEST(LoginBuild, BlankPasswordsInEditedText)
{
    struct Case {
        QStringList lines;
        int version;
        QList<int> blank;
    };
    const Case cases[] = {
        {{u"CREATE LOGIN [a] WITH"_s, u"    PASSWORD = ''"_s, u"    ,CHECK_POLICY = ON"_s}, 13, {1}},
        {{u"    PASSWORD = N''"_s, u"    PASSWORD = N'x'"_s, u"password = ''"_s}, 13, {0}},
        {{u"EXEC sp_addlogin N'a', N'', N'master', N'us_english'"_s}, 8, {0}},
        {{u"EXEC sp_addlogin N'a', N'pw', N'master'"_s, u"EXEC sp_addlogin N'a'"_s}, 8, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(u" | "_s).toStdString());
        EXPECT_EQ(sourcePasswordBlank(c.lines, c.version), c.blank);
    }
}

// loginInputProblem gives one problem and the field it belongs to, or nothing. With question set,
// the message asks whether to go on, as for a blank new password; the other problems are plain
// errors.
TEST(LoginBuild, ChecksInOrder)
{
    struct Case {
        const char* why;
        LoginDef def;
        bool definePage;
        std::optional<LoginField> field;
        bool question;
    };
    LoginDef noName = fresh(sqlLogin());
    // Two spaces, so a name of nothing but blanks has to count as missing.
    noName.name = u"  "_s;
    LoginDef mismatch = sqlLogin();
    mismatch.password1 = u"a"_s;
    mismatch.password2 = u"b"_s;
    // Marking only the first password as edited is enough for the two texts to be compared.
    mismatch.password1Edited = true;
    LoginDef blank = fresh(sqlLogin());
    blank.password1 = blank.password2 = u" "_s;
    const Case cases[] = {
        {"blank name", noName, true, LoginField::Name, false},
        {"different texts", mismatch, true, LoginField::Password2, false},
        {"only on the definition page", mismatch, false, std::nullopt, false},
        {"blank new password asks", blank, true, LoginField::Password1, true},
        {"the untouched placeholder passes", sqlLogin(), true, std::nullopt, false},
        {"a Windows login has no password", fresh(windowsLogin()), true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<LoginProblem> p = loginInputProblem(c.def, c.definePage);
        // Stops the case here on a mismatch, because the checks below dereference both optionals.
        ASSERT_EQ(p.has_value(), c.field.has_value());
        if (p) {
            EXPECT_EQ(p->field, *c.field);
            EXPECT_EQ(p->question, c.question);
        }
    }
    EXPECT_EQ(loginInputProblem(blank, true)->message, u"パスワードが空白です。\nこのまま実行しますか？"_s);
    EXPECT_EQ(loginInputProblem(mismatch, true)->message, u"パスワードが一致しません。"_s);
}

// The controls follow from server kind, login kind, and whether the login is new or locked. Being
// locked is not enough for the unlock box: version 13 shows it, while the locked Azure login does
// not.
TEST(LoginBuild, ControlsByServerKindAndState)
{
    struct Case {
        const char* why;
        ServerKind server;
        QString kind;
        bool isNew;
        bool locked;
        // radios, passwords, policy shown, deny shown, deny enabled, unlock shown, defaults shown, リソース
        std::array<bool, 8> expect;
        int columns;
    };
    const ServerKind v8{8, false, 8}, v13{13, false, 13}, azure{12, true, 12};
    const Case cases[] = {
        {"v8 new SQL login: deny disabled", v8, kLoginSql, true, false,
         {true, true, false, true, false, false, true, false}, 3},
        {"v8 existing SQL login: deny hidden", v8, kLoginSql, false, false,
         {true, true, false, false, false, false, true, false}, 3},
        {"v8 Windows login", v8, kLoginWindows, false, false, {true, false, false, true, true, false, true, false}, 3},
        {"v13 locked SQL login", v13, kLoginSql, false, true, {true, true, true, true, true, true, true, true}, 4},
        {"v13 new Windows login", v13, kLoginWindows, true, false,
         {true, false, true, true, true, false, true, false}, 4},
        {"Azure", azure, kLoginSql, false, true, {false, true, false, false, true, false, false, false}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LoginDef def;
        def.kind = c.kind;
        def.locked = c.locked;
        const LoginControls got = loginControls(def, c.server, c.isNew);
        // Has to keep the order given at expect, since the two arrays are compared place by place.
        const std::array<bool, 8> actual{got.radiosEnabled, got.passwordsEnabled, got.policyVisible,
                                         got.denyVisible,   got.denyEnabled,      got.unlockVisible,
                                         got.databaseAndLanguageVisible, got.resourcePage};
        EXPECT_EQ(actual, c.expect);
        EXPECT_EQ(got.mappingColumns, c.columns);
    }
    // Expiration can be ticked only while the policy is on, because SQL Server does not accept
    // CHECK_EXPIRATION without CHECK_POLICY.
    LoginDef policy;
    policy.checkPolicy = true;
    EXPECT_TRUE(loginControls(policy, v13, true).expirationEnabled);
    policy.checkPolicy = false;
    EXPECT_FALSE(loginControls(policy, v13, true).expirationEnabled);
}

} // namespace flogin_build_test

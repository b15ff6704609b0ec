// Names the security windows read from the server, written into their statements: a name
// whose real text is "[x]" must reach the server as [[x]]], never as [x], which is another
// principal. One golden per builder and version branch.
#include "security/flogin_build.h"
#include "security/frole_build.h"
#include "security/fschema_build.h"
#include "security/fuser_build.h"
#include "security/fusrlist_model.h"
#include "security/secform_sql.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace secnames_test {

using namespace Qt::StringLiterals;

namespace {

// Feeds names that contain brackets through the security windows' statement builders and checks
// that the brackets survive as part of the name. The small factories make definitions in which
// each name is bracketed; the first test copies them, changes the copies to get a before and after
// state, and gathers the scripts of several server versions into one text for a golden file. The
// other two tests check the list's delete statements and the way a box's text is turned back into
// a name.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

ScriptEnv envOf(int version, bool azure = false)
{
    ScriptEnv env;
    // The version fills both number fields, so 8 and 13 select the branches directly.
    env.server = ServerKind{version, azure, version};
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    return env;
}

struct Server {
    const char* title;
    ScriptEnv env;
};

// Gives each block a heading such as "-- v13 user", which shows in the golden text which builder
// and version a difference belongs to.
QString title(const Server& s, const char* what)
{
    return u"-- "_s + QString::fromUtf8(s.title) + u' ' + QString::fromUtf8(what);
}

// Every name of these principals is one the server reported with brackets in it.
LoginDef bracketedLogin(const QString& kind)
{
    LoginDef def;
    def.name = u"[app]"_s;
    def.existing = true;
    def.kind = kind;
    def.defaultDatabase = u"[Sales]"_s;
    def.language = u"[lang]"_s;
    // One mapping uses the login's own name as its user and the other a different one, so both
    // forms are written.
    def.mappings = {{u"[Sales]"_s, true, u"[app]"_s, u"[s]"_s}, {u"[Stock]"_s, true, u"[a]"_s, u"[s]"_s}};
    return def;
}

UserDef bracketedUser()
{
    UserDef def;
    def.database = u"[Sales]"_s;
    def.name = u"[u]"_s;
    def.login = u"[app]"_s;
    def.defaultSchema = u"[s]"_s;
    def.existing = true;
    def.schemasShown = true;
    // The schema's owner is the user itself, which gives the scripts an owned schema to deal with.
    def.schemas = {{u"[s]"_s, u"[u]"_s, true}};
    return def;
}

RoleDef bracketedRole(RoleMode mode)
{
    RoleDef def;
    def.mode = mode;
    // A server role has neither database nor owner, so both stay empty in that mode.
    def.database = mode == RoleMode::Server ? QString() : u"[Sales]"_s;
    def.owner = mode == RoleMode::Server ? QString() : u"[dbo]"_s;
    def.name = u"[r]"_s;
    def.members = {{u"[m]"_s, {}, true}};
    // The schema list below is filled in each mode; for a server role this flag marks it as not
    // shown.
    def.schemasShown = mode != RoleMode::Server;
    def.schemas = {{u"[s]"_s, u"[r]"_s, true}};
    return def;
}

} // namespace

TEST(SecurityNames, NamesFromTheServerAreBracketedAsTheyAre)
{
    QStringList out;
    for (const Server& s : {Server{"v8", envOf(8)}, Server{"v13", envOf(13)}, Server{"azure", envOf(12, true)}}) {
        for (const QString& kind : {kLoginSql, kLoginWindows}) {
            if (s.env.server.azure && kind != kLoginSql)
                continue;   // Azure SQL Database has SQL Server logins only
            const LoginDef login = bracketedLogin(kind);
            // The alter script needs two states. The copy denies the login, drops the first
            // mapping and gives the second another user, so several kinds of change come from one
            // call.
            LoginDef changed = login;
            changed.denied = true;
            changed.mappings[0].mapped = false;
            changed.mappings[1].user = u"[b]"_s;
            const char* what = kind == kLoginSql ? "sql login" : "windows login";
            out << title(s, what) << ScriptText(loginCreateScript(login, s.env).items)
                << ScriptText(loginAlterScript(changed, login, s.env).items) << ScriptText(loginDropScript(login, s.env))
                << loginDeleteStatement(login, s.env);
        }
    }
    for (const Server& s : {Server{"v8", envOf(8)}, Server{"v9", envOf(9)}, Server{"v13", envOf(13)},
                            Server{"azure", envOf(12, true)}}) {
        const UserDef user = bracketedUser();
        UserDef orphan = user;
        orphan.loadedLogin.clear();
        // Here the user gives up the schema, so the alter script has an ownership change to
        // consider.
        orphan.schemas[0].owned = false;
        out << title(s, "user") << ScriptText(userCreateScript(user, s.env))
            << ScriptText(userAlterScript(orphan, user, s.env)) << ScriptText(userDropScript(user, s.env))
            << userDeleteStatement(user, s.env);
    }
    for (const Server& s : {Server{"v8", envOf(8)}, Server{"v13", envOf(13)}}) {
        const RoleDef role = bracketedRole(RoleMode::User);
        RoleDef changed = role;
        // Taking away the member and the schema makes the alter script handle removals, whereas
        // the create script above handles additions.
        changed.members[0].member = false;
        changed.schemas[0].owned = false;
        out << title(s, "role") << ScriptText(roleCreateScript(role, s.env))
            << ScriptText(roleAlterScript(changed, role, s.env)) << ScriptText(roleDropScript(role, s.env))
            << roleDeleteStatement(role, s.env);
    }
    const Server v13{"v13", envOf(13)};
    const RoleDef server = bracketedRole(RoleMode::Server);
    // For a server role only creating and dropping are covered, and only on version 13.
    out << title(v13, "server role") << ScriptText(roleCreateScript(server, v13.env))
        << ScriptText(roleDropScript(server, v13.env));
    // The fields are database, name and owner in that order. Unlike the other alter builders, this
    // one takes a single state.
    const SchemaDef schema{u"[Sales]"_s, u"[s]"_s, u"[u]"_s};
    out << title(v13, "schema") << ScriptText(schemaCreateScript(schema, v13.env))
        << ScriptText(schemaAlterScript(schema, v13.env)) << ScriptText(schemaDropScript(schema, v13.env))
        << schemaDeleteStatement(schema, v13.env);
    // The blocks are compared as one text, so their order matters: a new case or version in the
    // loops above changes the golden file too.
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"raw-names"_s));
}

TEST(SecurityNames, ThePrincipalListDropsTheListedNameItself)
{
    const ServerKind v8{8, false, 8};
    const ServerKind v13{13, false, 13};
    // The first cell is the database and appears in the "use" line for users, roles and schemas; a
    // login's statement does not use it.
    const QStringList row{u"[A]"_s, u"dbo"_s};
    const struct {
        const char* why;
        UserListTab tab;
        ServerKind server;
        // Each closing bracket in the name is doubled before the outer pair is added: "[x]"
        // becomes "[x]]" inside and "[[x]]]" as a whole.
        QString sql;
    } cases[] = {
        {"login", UserListTab::Login, v13, u"DROP LOGIN [[x]]]"_s},
        {"login below 9", UserListTab::Login, v8, u"EXEC sp_revokelogin [[x]]]"_s},
        {"user", UserListTab::User, v13, u"use [[A]]]\r\n DROP USER [[x]]]"_s},
        {"user below 9", UserListTab::User, v8, u"use [[A]]]\r\n EXEC sp_revokedbaccess [[x]]]"_s},
        {"role", UserListTab::DBRole, v13, u"use [[A]]]\r\n DROP ROLE [[x]]]"_s},
        {"role below 9", UserListTab::DBRole, v8, u"use [[A]]]\r\n EXEC sp_droprole [[x]]]"_s},
        {"schema", UserListTab::Schema, v13, u"USE [[A]]] DROP SCHEMA [[x]]]"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ScriptEnv env;
        env.server = c.server;
        // The builder may return no statement; the fallback text then makes the comparison fail
        // readably instead of reading an empty optional.
        EXPECT_EQ(PrincipalDeleteStatement(c.tab, env, u"[x]"_s, row).value_or(u"(none)"_s), c.sql);
    }
}

TEST(SecurityNames, ABoxReadsTheLoadedNameAsItIsAndTypedTextAsAStatementWould)
{
    // The text is first compared with the loaded name, leaving out blanks around it, and a match
    // is taken literally, brackets included. Otherwise it is read as an identifier: "[a]]b]" loses
    // its outer pair and the doubled bracket becomes one, giving "a]b". Text of two parts is left
    // as typed.
    const struct {
        const char* why;
        QString text, loaded, name;
    } cases[] = {
        {"as loaded", u"[Sales]"_s, u"[Sales]"_s, u"[Sales]"_s},
        {"as loaded, blanks around", u" [Sales] "_s, u"[Sales]"_s, u"[Sales]"_s},
        {"typed in brackets", u"[My DB]"_s, u"master"_s, u"My DB"_s},
        {"typed plain", u"Stock"_s, u"master"_s, u"Stock"_s},
        {"typed, doubled ] inside", u"[a]]b]"_s, QString(), u"a]b"_s},
        {"typed, two parts stay", u"[a].[b]"_s, QString(), u"[a].[b]"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TypedOrLoadedName(c.text, c.loaded), c.name);
    }
}

} // namespace secnames_test

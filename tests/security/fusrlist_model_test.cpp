// The principal list's queries against golden texts, and its rules: rows, tabs, commands,
// delete statements and where script output writes.
#include "objects/common/scriptenv_sql.h"
#include "security/fusrlist_model.h"
#include "security/fusrlist_sql.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fusrlist_model_test {

using namespace Qt::StringLiterals;

namespace {

// The folder comes from a macro the build defines; QStringLiteral needs it to be a string literal
// at compile time, so it cannot be replaced by a runtime lookup.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
// The flag in the middle is true for the Azure kind alone. The two plain kinds sit on either side
// of the limit the rules test: 8 is the last version on the old side, 9 the first on the new one.
const ServerKind kV8{8, false, 8};
const ServerKind kV9{9, false, 9};
const ServerKind kAzure{12, true, 12};

// The session is login sa and user dbo with schema dbo. The row tests lean on these values: rows
// named sa or dbo count as the session's own, and Sales is its database unless a test passes
// another.
UserListSession sessionOn(const ServerKind& server, const QString& database = u"Sales"_s)
{
    return UserListSession{server, database, u"sa"_s, u"dbo"_s, u"dbo"_s};
}

// Indexed by the enum's value, so the names must stand in the order of UserListTab, and a new tab
// needs a name here or the lookup reads past the array. The names also go into the golden text and
// the expected script paths, so rewording one means changing those too.
const char* tabName(UserListTab tab)
{
    static const char* names[] = {"logins", "users", "schemas", "database roles", "server roles"};
    return names[int(tab)];
}

} // namespace

// Builds the query of every tab for four kinds of connection and compares them as one text, so a
// change in any query shows up against its neighbours.
TEST(PrincipalListSql, EveryTabByServerAndDatabase)
{
    // Azure appears twice because there the current database matters as well as the server: master
    // and an ordinary database are separate cases.
    const struct { const char* why; ServerKind server; QString database; } cases[] = {
        {"azure in master", kAzure, u"master"_s}, {"azure elsewhere", kAzure, u"Sales"_s},
        {"v9 and later", kV9, u"Sales"_s},        {"below 9", kV8, u"Sales"_s},
    };
    QStringList out;
    for (const auto& c : cases) {
        for (int t = 0; t < kUserListTabCount; ++t) {
            // Each query is headed by an SQL comment naming its case and tab, which tells where in
            // the golden text a difference belongs.
            out << u"-- %1, %2"_s.arg(QString::fromLatin1(c.why), QString::fromLatin1(tabName(UserListTab(t))));
            // The last argument is the client's offset from UTC in minutes: 540 is nine hours
            // ahead.
            out << PrincipalListSql(UserListTab(t), c.server, c.database, 540);
        }
    }
    // A ] would end a bracketed name too early and a blank needs the brackets in the first place,
    // so this one name exercises both sides of the quoting.
    out << u"-- a database name with ] and blanks"_s << PrincipalListSql(UserListTab::User, kV9, u"My ]DB"_s, 540);
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"userlist-queries"_s));
}

TEST(PrincipalListSql, AzureDatesFollowTheClientsOffsetAndOthersStayAsStored)
{
    // The server role tab is left out of this loop; the four others are checked one by one, and
    // the trace names the tab that fails.
    for (const UserListTab tab : {UserListTab::Login, UserListTab::User, UserListTab::Schema, UserListTab::DBRole}) {
        SCOPED_TRACE(tabName(tab));
        // The offset is negative here, five hours behind UTC, and has to reach the SQL with its
        // sign.
        EXPECT_TRUE(PrincipalListSql(tab, kAzure, u"Sales"_s, -300).contains(u"dateadd(MINUTE, -300, "_s));
        // Shifting by minutes keeps zones exact that are not whole hours away, such as 330 minutes
        // for +5:30; a shift by HOUR would lose the half hour.
        EXPECT_FALSE(PrincipalListSql(tab, kAzure, u"Sales"_s, -300).contains(u"HOUR"_s));
        // The same offset is passed for a server that is not Azure and must leave no trace in the
        // query.
        EXPECT_FALSE(PrincipalListSql(tab, kV9, u"Sales"_s, -300).contains(u"dateadd"_s));
    }
}

// Feeds raw query fields to PrincipalRowFor and checks the three parts of a list row: the caption,
// the translated sub items and the image number that sets the session's own principals apart.
TEST(UserListRows, TranslationsAndImagesMarkTheSessionsOwnPrincipals)
{
    const UserListSession s = sessionOn(kV9);
    // The first field is the caption and the rest become sub items. For a login, field 1 is a type
    // code and field 3 the disabled flag: {sa, 2, master, False, d} gives SQLServer ログイン, master,
    // 許可, d. The flag comes as True/False in either case or as 1/0. An own principal has its own
    // image: 119 against 120 for logins, 3 against 2 for users, 125 against 126 for schemas. Users
    // and schemas must match in database too, so dbo in Archive gets 2, not 3. Roles have 68
    // throughout.
    const struct {
        const char* why;
        UserListTab tab;
        QStringList fields;
        QStringList subItems;
        int image;
    } cases[] = {
        {"own login, SQL, enabled", UserListTab::Login, {u"sa"_s, u"2"_s, u"master"_s, u"False"_s, u"d"_s},
         {u"SQLServer ログイン"_s, u"master"_s, u"許可"_s, u"d"_s}, 119},
        {"Windows group, disabled", UserListTab::Login, {u"DOM\\g"_s, u"0"_s, u"x"_s, u"True"_s, u"d"_s},
         {u"Windows グループ"_s, u"x"_s, u"拒否"_s, u"d"_s}, 120},
        {"Windows login, 0 allows", UserListTab::Login, {u"DOM\\a"_s, u"1"_s, u"x"_s, u"0"_s, u"d"_s},
         {u"Windows ログイン"_s, u"x"_s, u"許可"_s, u"d"_s}, 120},
        {"certificate, 1 denies", UserListTab::Login, {u"c"_s, u"3"_s, u"x"_s, u"1"_s, u"d"_s},
         {u"証明書にマップされるログイン"_s, u"x"_s, u"拒否"_s, u"d"_s}, 120},
        {"asymmetric key, false in lower case", UserListTab::Login, {u"k"_s, u"4"_s, u"x"_s, u"false"_s, u"d"_s},
         {u"非対称キーにマップされるログイン"_s, u"x"_s, u"許可"_s, u"d"_s}, 120},
        {"own user in own database", UserListTab::User, {u"dbo"_s, u"Sales"_s, u"sa"_s}, {u"Sales"_s, u"sa"_s}, 3},
        {"own user name in another database", UserListTab::User, {u"dbo"_s, u"Archive"_s, u"sa"_s},
         {u"Archive"_s, u"sa"_s}, 2},
        {"another user", UserListTab::User, {u"app"_s, u"Sales"_s, u"app"_s}, {u"Sales"_s, u"app"_s}, 2},
        {"own schema", UserListTab::Schema, {u"dbo"_s, u"Sales"_s, u"dbo"_s}, {u"Sales"_s, u"dbo"_s}, 125},
        {"own schema name elsewhere", UserListTab::Schema, {u"dbo"_s, u"Archive"_s, u"dbo"_s},
         {u"Archive"_s, u"dbo"_s}, 126},
        {"fixed role", UserListTab::DBRole, {u"db_owner"_s, u"Sales"_s, u"dbo"_s, u"0"_s, u"d"_s},
         {u"Sales"_s, u"dbo"_s, u"固定"_s, u"d"_s}, 68},
        {"user-defined role", UserListTab::DBRole, {u"r"_s, u"Sales"_s, u"dbo"_s, u"1"_s, u"d"_s},
         {u"Sales"_s, u"dbo"_s, u"ユーザー定義"_s, u"d"_s}, 68},
        {"server role", UserListTab::SRole, {u"sysadmin"_s}, {}, 68},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const PrincipalRow row = PrincipalRowFor(c.tab, c.fields, s);
        // The caption is the name as the server gave it; translation touches the sub items only.
        EXPECT_EQ(row.caption, c.fields.value(0));
        EXPECT_EQ(row.subItems, c.subItems);
        EXPECT_EQ(row.image, c.image);
    }
}

// A pass is one run of the list's query against one database; choosing the entry for all databases
// has to turn into one pass for each real entry in the box.
TEST(UserListPasses, AllDatabasesOnlyOnTheTabsThatListOne)
{
    // Index 0 is the entry for all databases, so the real names start at 1 and index 2 means B.
    const QStringList box{kAllDatabases, u"A"_s, u"B"_s, u"C"_s};
    EXPECT_EQ(UserListPasses(UserListTab::User, box, 0), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_EQ(UserListPasses(UserListTab::DBRole, box, 0), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_EQ(UserListPasses(UserListTab::Schema, box, 2), QStringList{u"B"_s});
    // Logins belong to the server, not to a database, so the box is not expanded: one pass, where
    // three would list every login three times.
    EXPECT_EQ(UserListPasses(UserListTab::Login, box, 0), QStringList{kAllDatabases}) << "logins read master";
    // Only the number of passes is fixed for server roles, not the name the single pass carries.
    EXPECT_EQ(UserListPasses(UserListTab::SRole, box, 0).size(), 1);
}

// Checks which tabs a connection shows and where the selection goes when the tab that was open is
// hidden on the new connection.
TEST(UserListTabs, AzureHidesServerRolesAndShowsLoginsOnlyInMaster)
{
    // The last two columns are the tab to land on when coming from the login tab and from the
    // server role tab. A tab that stays visible is kept; a hidden one falls back to the users. On
    // Azure outside master both fall back, in master only the server roles do. MASTER is in
    // capitals to show that the name is matched without regard to case.
    const struct { const char* why; UserListSession s; bool login, schema, srole, box; UserListTab fromLogin, fromSRole; } cases[] = {
        {"v9", sessionOn(kV9), true, true, true, true, UserListTab::Login, UserListTab::SRole},
        {"v8: no schemas", sessionOn(kV8), true, false, true, true, UserListTab::Login, UserListTab::SRole},
        {"azure in master", sessionOn(kAzure, u"MASTER"_s), true, true, false, false, UserListTab::Login, UserListTab::User},
        {"azure elsewhere", sessionOn(kAzure), false, true, false, false, UserListTab::User, UserListTab::User},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const UserListTabs tabs = UserListTabsFor(c.s);
        EXPECT_EQ(tabs.visible[int(UserListTab::Login)], c.login);
        // The user tab is visible in each case, which is what makes it usable as the fallback.
        EXPECT_TRUE(tabs.visible[int(UserListTab::User)]);
        EXPECT_EQ(tabs.visible[int(UserListTab::Schema)], c.schema);
        EXPECT_EQ(tabs.visible[int(UserListTab::SRole)], c.srole);
        EXPECT_EQ(tabs.databaseBoxEnabled, c.box);
        EXPECT_EQ(TabAfterConnectionChange(UserListTab::Login, c.s), c.fromLogin);
        EXPECT_EQ(TabAfterConnectionChange(UserListTab::SRole, c.s), c.fromSRole);
    }
    // In Azure's master the third user column is given width 0, while in an ordinary database the
    // same column is 160 wide.
    EXPECT_EQ(UserListColumns(UserListTab::User, sessionOn(kAzure, u"master"_s)).value(2).width, 0);
    EXPECT_EQ(UserListColumns(UserListTab::User, sessionOn(kAzure)).value(2).width, 160);
    EXPECT_EQ(UserListColumns(UserListTab::User, sessionOn(kV8)).size(), 4) << "no default schema below 9";
}

// Checks which of New, Open and Delete are enabled for a tab, a connection, the number of selected
// rows and the sub items of the first one.
TEST(UserListActions, CommandsByTabServerAndSelection)
{
    // Sub items as PrincipalRowFor builds them for a database role: database, owner, kind. The
    // third decides whether the role can be dropped.
    const QStringList fixed{u"Sales"_s, u"dbo"_s, u"固定"_s};
    const QStringList own{u"Sales"_s, u"dbo"_s, u"ユーザー定義"_s};
    // Only the first selected row is handed over. With two roles selected, 固定 in that row turns
    // Delete off and ユーザー定義 leaves it on. Open stays on with more than one row selected. On Azure
    // outside master the user tab loses New and Open but keeps Delete, and the role tab there
    // keeps all three.
    const struct {
        const char* why;
        UserListTab tab;
        UserListSession s;
        int selected;
        QStringList first;
        bool newOn, openOn, deleteOn;
    } cases[] = {
        {"nothing selected", UserListTab::User, sessionOn(kV9), 0, {}, true, false, false},
        {"a user selected", UserListTab::User, sessionOn(kV9), 1, own, true, true, true},
        {"server roles are never made or dropped here", UserListTab::SRole, sessionOn(kV9), 1, {}, false, true, false},
        {"a fixed role first", UserListTab::DBRole, sessionOn(kV9), 2, fixed, true, true, false},
        {"a user-defined role first", UserListTab::DBRole, sessionOn(kV9), 2, own, true, true, true},
        {"azure users outside master", UserListTab::User, sessionOn(kAzure), 1, own, false, false, true},
        {"azure users in master", UserListTab::User, sessionOn(kAzure, u"master"_s), 1, own, true, true, true},
        {"azure roles outside master", UserListTab::DBRole, sessionOn(kAzure), 1, own, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const UserListActions a = UserListActionsFor(c.tab, c.s, c.selected, c.first);
        EXPECT_EQ(a.newEnabled, c.newOn);
        EXPECT_EQ(a.openEnabled, c.openOn);
        EXPECT_EQ(a.deleteEnabled, c.deleteOn);
    }
}

TEST(UserListDelete, StatementsByTabAndVersion)
{
    // The script's database is Sales while the rows below are in Archive, so a statement that took
    // its database from here instead of from the row would fail the comparison.
    const auto env = [](const ServerKind& server) {
        ScriptEnv e;
        e.server = server;
        e.database = u"Sales"_s;
        return e;
    };
    // The first sub item is the row's database, which the use clause needs; the second plays no
    // part in the statements expected here.
    const QStringList userRow{u"Archive"_s, u"x"_s};
    // Below version 9 the statements are system procedures, and for a login the type text in the
    // first sub item picks between sp_droplogin and sp_revokelogin. In the role case r]1 becomes
    // [r]]1], the ] being doubled inside the brackets. A schema's USE stands on the same line as
    // its DROP, while users and roles have a line break between.
    const struct { const char* why; UserListTab tab; ServerKind server; QString caption; QStringList sub; QString sql; } cases[] = {
        {"login", UserListTab::Login, kV9, u"bob"_s, {kSqlLoginText}, u"DROP LOGIN [bob]"_s},
        {"SQL login below 9", UserListTab::Login, kV8, u"bob"_s, {kSqlLoginText}, u"EXEC sp_droplogin [bob]"_s},
        {"Windows login below 9", UserListTab::Login, kV8, u"DOM\\al"_s, {u"Windows ログイン"_s},
         u"EXEC sp_revokelogin [DOM\\al]"_s},
        {"user in its own database", UserListTab::User, kV9, u"u1"_s, userRow, u"use [Archive]\r\n DROP USER [u1]"_s},
        {"user below 9", UserListTab::User, kV8, u"u1"_s, userRow, u"use [Archive]\r\n EXEC sp_revokedbaccess [u1]"_s},
        {"role", UserListTab::DBRole, kV9, u"r]1"_s, userRow, u"use [Archive]\r\n DROP ROLE [r]]1]"_s},
        {"role below 9", UserListTab::DBRole, kV8, u"r1"_s, userRow, u"use [Archive]\r\n EXEC sp_droprole [r1]"_s},
        {"schema", UserListTab::Schema, kV9, u"s1"_s, userRow, u"USE [Archive] DROP SCHEMA [s1]"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The result is optional; the placeholder text makes a missing statement show up as a
        // readable difference instead of an access to an empty value.
        EXPECT_EQ(PrincipalDeleteStatement(c.tab, env(c.server), c.caption, c.sub).value_or(u"(none)"_s), c.sql);
    }
    // Two combinations have no statement at all: a schema below version 9, where the tab is hidden
    // too, and a server role, for which Delete is disabled.
    EXPECT_FALSE(PrincipalDeleteStatement(UserListTab::Schema, env(kV8), u"s1"_s, userRow));
    EXPECT_FALSE(PrincipalDeleteStatement(UserListTab::SRole, env(kV9), u"sysadmin"_s, {}));
}

// Walks two folder settings, three grant modes and five tabs, 30 lines in all, and compares where
// the script and its permissions would be written.
TEST(UserListScriptFiles, FoldersByDirTabAndGrantMode)
{
    // Two captions hold characters that would act as path separators. They are dropped from the
    // file name, so DOM\alice gives DOMalice.SQL and s/1 gives s1.SQL.
    const struct { UserListTab tab; int image; QString caption; QStringList sub; } rows[] = {
        {UserListTab::Login, 120, u"DOM\\alice"_s, {u"Windows ログイン"_s}},
        {UserListTab::User, 2, u"app"_s, {u"Sales"_s, u"applogin"_s}},
        {UserListTab::Schema, 126, u"s/1"_s, {u"Sales"_s, u"dbo"_s}},
        {UserListTab::DBRole, 68, u"r"_s, {u"Sales"_s, u"dbo"_s}},
        {UserListTab::SRole, 68, u"sysadmin"_s, {}},
    };
    QStringList out;
    // The nesting fixes the order of the expected lines: folder setting outermost, then mode, then
    // tab.
    for (const bool dir : {false, true}) {
        for (const int mode : {0, 1, 2}) {
            for (const auto& r : rows) {
                ScriptRunOptions o;
                o.dir = dir;
                // Grant output is on in every round, so an empty grant path below is due to the
                // mode or the tab and not to this switch.
                o.grant = true;
                o.grantMode = mode;
                o.scriptPath = u"/out/"_s;
                const PrincipalScriptTarget t = PrincipalScriptTargetFor(r.tab, r.caption, r.image, r.sub);
                const ScriptFilePlan p = PlanPrincipalScriptFiles(o, r.tab, t);
                // Each single arg() fills the lowest place marker left, so the first two calls
                // take %1 and %2 and the last call fills %3 to %6 in one pass.
                out << u"dir=%1 mode=%2 %3: %4 | %5 | %6"_s.arg(int(dir)).arg(mode).arg(
                    QString::fromLatin1(tabName(r.tab)), p.path, p.grantPath, p.outside ? u"outside"_s : u"ok"_s);
            }
        }
    }
    // Mode 0 gives no permission file of its own. Mode 1 gives one per principal in a GRANT
    // folder, under the database's folder even when dir is off. Mode 2 gathers them in _GRANT.SQL:
    // at the root without dir, per database with it, and always at the root for logins, which have
    // no database. Server roles have no grant path in any mode.
    const QStringList expected{
        u"dir=0 mode=0 logins: /out/DOMalice.SQL |  | ok"_s,
        u"dir=0 mode=0 users: /out/app.SQL |  | ok"_s,
        u"dir=0 mode=0 schemas: /out/s1.SQL |  | ok"_s,
        u"dir=0 mode=0 database roles: /out/r.SQL |  | ok"_s,
        u"dir=0 mode=0 server roles: /out/sysadmin.SQL |  | ok"_s,
        u"dir=0 mode=1 logins: /out/DOMalice.SQL | /out/GRANT/DOMalice.SQL | ok"_s,
        u"dir=0 mode=1 users: /out/app.SQL | /out/Sales/GRANT/app.SQL | ok"_s,
        u"dir=0 mode=1 schemas: /out/s1.SQL | /out/Sales/GRANT/s1.SQL | ok"_s,
        u"dir=0 mode=1 database roles: /out/r.SQL | /out/Sales/GRANT/r.SQL | ok"_s,
        u"dir=0 mode=1 server roles: /out/sysadmin.SQL |  | ok"_s,
        u"dir=0 mode=2 logins: /out/DOMalice.SQL | /out/_GRANT.SQL | ok"_s,
        u"dir=0 mode=2 users: /out/app.SQL | /out/_GRANT.SQL | ok"_s,
        u"dir=0 mode=2 schemas: /out/s1.SQL | /out/_GRANT.SQL | ok"_s,
        u"dir=0 mode=2 database roles: /out/r.SQL | /out/_GRANT.SQL | ok"_s,
        u"dir=0 mode=2 server roles: /out/sysadmin.SQL |  | ok"_s,
        u"dir=1 mode=0 logins: /out/LOGIN/DOMalice.SQL |  | ok"_s,
        u"dir=1 mode=0 users: /out/Sales/USER/app.SQL |  | ok"_s,
        u"dir=1 mode=0 schemas: /out/Sales/SCHEMA/s1.SQL |  | ok"_s,
        u"dir=1 mode=0 database roles: /out/Sales/ROLE/r.SQL |  | ok"_s,
        u"dir=1 mode=0 server roles: /out/ROLE/sysadmin.SQL |  | ok"_s,
        u"dir=1 mode=1 logins: /out/LOGIN/DOMalice.SQL | /out/GRANT/DOMalice.SQL | ok"_s,
        u"dir=1 mode=1 users: /out/Sales/USER/app.SQL | /out/Sales/GRANT/app.SQL | ok"_s,
        u"dir=1 mode=1 schemas: /out/Sales/SCHEMA/s1.SQL | /out/Sales/GRANT/s1.SQL | ok"_s,
        u"dir=1 mode=1 database roles: /out/Sales/ROLE/r.SQL | /out/Sales/GRANT/r.SQL | ok"_s,
        u"dir=1 mode=1 server roles: /out/ROLE/sysadmin.SQL |  | ok"_s,
        u"dir=1 mode=2 logins: /out/LOGIN/DOMalice.SQL | /out/_GRANT.SQL | ok"_s,
        u"dir=1 mode=2 users: /out/Sales/USER/app.SQL | /out/Sales/_GRANT.SQL | ok"_s,
        u"dir=1 mode=2 schemas: /out/Sales/SCHEMA/s1.SQL | /out/Sales/_GRANT.SQL | ok"_s,
        u"dir=1 mode=2 database roles: /out/Sales/ROLE/r.SQL | /out/Sales/_GRANT.SQL | ok"_s,
        u"dir=1 mode=2 server roles: /out/ROLE/sysadmin.SQL |  | ok"_s,
    };
    EXPECT_EQ(out, expected);

    // A fresh set of options, so that nothing from the table's rounds carries over.
    ScriptRunOptions o;
    o.dir = true;
    o.scriptPath = u"/out/"_s;
    // Both the database and the user are named .. here. As a folder the name turns into __, so the
    // path cannot climb out of /out; as a file name it only gains the extension, which gives
    // ...SQL.
    const ScriptFilePlan climbing =
        PlanPrincipalScriptFiles(o, UserListTab::User, PrincipalScriptTargetFor(UserListTab::User, u".."_s, 2, {u".."_s}));
    EXPECT_EQ(climbing.path, u"/out/__/USER/...SQL"_s) << "a database named .. stays a folder under the chosen one";
    EXPECT_FALSE(climbing.outside);
    // With a single script the path is the file itself and not a folder. dir is still on from
    // above and must not add folders to it.
    o.oneScript = true;
    o.scriptPath = u"/out/all.sql"_s;
    EXPECT_EQ(PlanPrincipalScriptFiles(o, UserListTab::User, PrincipalScriptTargetFor(UserListTab::User, u"a"_s, 2, {u"S"_s})).path,
              u"/out/all.sql"_s);
}

// Checks what is handed to the script writer for each tab, and which code the permission writer
// gets for a row's image.
TEST(UserListScriptFiles, ScriptAndPermissionWritersByTab)
{
    // The second sub item is a login for a user but an owner for a role. Both land in schema;
    // scriptSchema takes it only where it really is one.
    const PrincipalScriptTarget user = PrincipalScriptTargetFor(UserListTab::User, u"u"_s, 3, {u"Sales"_s, u"lg"_s});
    EXPECT_EQ(user.schema, u"lg"_s);
    EXPECT_TRUE(user.scriptSchema.isEmpty()) << "a user's script is not told its login as a schema";
    const PrincipalScriptTarget role = PrincipalScriptTargetFor(UserListTab::DBRole, u"r"_s, 68, {u"Sales"_s, u"dbo"_s});
    EXPECT_EQ(role.scriptSchema, u"dbo"_s);
    // A login's sub items are type, default database and so on, so the first two must not be read
    // as database and owner the way the other tabs do.
    const PrincipalScriptTarget login = PrincipalScriptTargetFor(UserListTab::Login, u"l"_s, 120, {u"x"_s, u"y"_s});
    EXPECT_TRUE(login.database.isEmpty());
    EXPECT_TRUE(login.schema.isEmpty());

    // The image differs for the session's own principals, but the permissions are written the same
    // way, so both images of a kind must come to one code: 2 becomes 3 and 120 becomes 119.
    EXPECT_EQ(ResourceWriterCode(2, UserListTab::User), 3);
    EXPECT_EQ(ResourceWriterCode(120, UserListTab::Login), 119);
    EXPECT_EQ(ResourceWriterCode(68, UserListTab::DBRole), 68);
    // Image 68 is shared by database and server roles, so the tab has to be asked as well: the
    // first kind has a permission writer, the second has none.
    EXPECT_FALSE(ResourceWriterCode(68, UserListTab::SRole));
    EXPECT_FALSE(ResourceWriterCode(126, UserListTab::Schema));
}

} // namespace fusrlist_model_test

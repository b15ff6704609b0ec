// The role window's kinds, scripts against golden texts, checks and catalog reads.
#include "platform/db/dberror.h"
#include "security/frole_build.h"
#include "security/frole_load.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace frole_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
const QString kFixture = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/role.json");

// The third ServerKind value follows the version, so a case varies the server version, the output
// mode and the Database option and nothing else.
ScriptEnv envOf(int version, TSourceMode mode = smShow, int database = 0)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.server = ServerKind{version, false, version};
    env.database = u"Sales"_s;
    env.script.Database = database;
    return env;
}

// Keeps a definition in line with its kind: a server role gets no database, no owner and no schema
// list, the other two kinds get Sales and dbo. Tests that need an odd definition change the result
// afterwards.
RoleDef role(RoleMode mode, const QString& name, QList<RoleMember> members, QList<RoleSchema> schemas = {})
{
    RoleDef def;
    def.mode = mode;
    def.database = mode == RoleMode::Server ? QString() : u"Sales"_s;
    def.owner = mode == RoleMode::Server ? QString() : u"dbo"_s;
    def.name = name;
    def.members = std::move(members);
    def.schemasShown = mode != RoleMode::Server;
    def.schemas = std::move(schemas);
    return def;
}

} // namespace

TEST(RoleMode, WindowsAndWritersDecideTheKindOnce)
{
    // The window decides from database, name and newness, the writer from owner and name. Both
    // must come to the same kind, or a role would be shown as one kind and scripted as another.
    for (const QString& name : FixedDatabaseRoles()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(RoleModeForWindow(u"Sales"_s, name, false), RoleMode::Fixed);
        EXPECT_EQ(RoleModeForWriter(u"dbo"_s, name), RoleMode::Fixed);
    }
    // The loop above would also pass on an empty list, so the count is pinned here.
    EXPECT_EQ(FixedDatabaseRoles().size(), 9);
    struct Case {
        const char* why;
        QString database, owner, name;
        bool isNew;
        RoleMode window, writer;
    };
    // Names are compared with their case: "DB_OWNER" is not taken for the fixed role. The writer
    // sees no database, so for it the empty owner marks a server role.
    const Case cases[] = {
        {"another case is a user-defined role", u"Sales"_s, u"dbo"_s, u"DB_OWNER"_s, false, RoleMode::User,
         RoleMode::User},
        {"no database: a server role", QString(), QString(), u"sysadmin"_s, false, RoleMode::Server, RoleMode::Server},
        {"a new role is user-defined", u"Sales"_s, u"dbo"_s, QString(), true, RoleMode::User, RoleMode::User},
        {"a plain role", u"Sales"_s, u"dbo"_s, u"readers"_s, false, RoleMode::User, RoleMode::User},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(RoleModeForWindow(c.database, c.name, c.isNew), c.window);
        EXPECT_EQ(RoleModeForWriter(c.owner, c.name), c.writer);
    }
}

TEST(RoleBuild, Scripts)
{
    const RoleMember abc{u"abc"_s, u"SQLServerユーザー"_s, true};
    const RoleMember r2{u"r2"_s, u"ユーザー定義"_s, true};
    // A listed principal that is not ticked. It must leave no line in a create script, so the
    // definition "bare", which holds just this one, gives an empty script.
    const RoleMember idle{u"idle"_s, u"SQLServerユーザー"_s, false};
    const RoleDef reader = role(RoleMode::Fixed, u"db_datareader"_s, {abc, idle, r2});
    const RoleDef bare = role(RoleMode::Fixed, u"db_datareader"_s, {idle});
    const RoleDef server = role(RoleMode::Server, u"sysadmin"_s, {{u"DOMAIN\\ops"_s, {}, true}, {u"sa"_s, {}, false}});
    const RoleDef own = role(RoleMode::User, u"readers"_s, {abc}, {{u"s1"_s, u"readers"_s, true}, {u"s2"_s, u"dbo"_s, false}});
    // The copy keeps name, owner and database equal to the loaded role, so the alter script can
    // differ through members and schemas alone.
    RoleDef changed = own;
    changed.members = {{u"abc"_s, abc.type, false}, {u"new"_s, abc.type, true}};
    RoleDef loaded = own;
    // Against this state "changed" unticks abc and ticks new, which asks for one removal and one
    // addition.
    loaded.members = {abc, {u"new"_s, abc.type, false}};
    // The owner text stays as it was loaded and the flag carries the wish: s1 is to leave the
    // role, s2 is to come to it from dbo.
    changed.schemas = {{u"s1"_s, u"readers"_s, false}, {u"s2"_s, u"dbo"_s, true}};
    RoleDef back = own;   // ticked and unticked again: as loaded
    // Inside brackets a "]" has to be doubled, while a blank needs nothing more than the brackets.
    const RoleDef odd = role(RoleMode::User, u"my ]role"_s, {{u"a b"_s, abc.type, true}});
    RoleDef ownerless = role(RoleMode::User, u"readers"_s, {});
    ownerless.owner.clear();
    struct Case {
        const char* title;
        QStringList items;
    };
    // Each case fills one section of the golden text under its title, so the order here is the
    // order there. Moving or renaming a case means the golden file changes with it.
    const Case cases[] = {
        {"db_datareader with two members", roleCreateScript(reader, envOf(13))},
        {"db_datareader with neither members nor schemas: empty", roleCreateScript(bare, envOf(13))},
        {"server role: login first, no use line", roleCreateScript(server, envOf(13))},
        {"user-defined role v13", roleCreateScript(own, envOf(13))},
        {"user-defined role v8", roleCreateScript(own, envOf(8))},
        {"user-defined role, script output with Database 3", roleCreateScript(own, envOf(13, smText, 3))},
        {"alter: member removed and added, schema unticked and ticked", roleAlterScript(changed, loaded, envOf(13))},
        {"alter: ticked and unticked again", roleAlterScript(back, own, envOf(13))},
        {"alter: server role", roleAlterScript(role(RoleMode::Server, u"sysadmin"_s, {{u"sa"_s, {}, true}}),
                                               server, envOf(13))},
        {"drop v13", roleDropScript(own, envOf(13))},
        {"drop v8", roleDropScript(own, envOf(8))},
        {"drop server role", roleDropScript(server, envOf(13))},
        {"drop server role v10: all fixed, nothing", roleDropScript(server, envOf(10))},
        {"without an owner v13: no AUTHORIZATION", roleCreateScript(ownerless, envOf(13))},
        {"without an owner v8", roleCreateScript(ownerless, envOf(8))},
        {"delete v13", {roleDeleteStatement(own, envOf(13))}},
        {"delete v8", {roleDeleteStatement(own, envOf(8))}},
        {"names with ] and blanks", roleCreateScript(odd, envOf(13))},
    };
    QStringList out;
    for (const Case& c : cases)
        out << u"-- "_s + QString::fromUtf8(c.title) << ScriptText(c.items);
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"role-scripts"_s));
    // The two empty results are also checked directly, because in the golden text an empty script
    // is easy to overlook.
    EXPECT_TRUE(roleCreateScript(bare, envOf(13)).isEmpty());
    EXPECT_TRUE(roleAlterScript(back, own, envOf(13)).isEmpty());
}

TEST(RoleBuild, ChecksInOrder)
{
    // An empty field stands for a definition that passes the check.
    struct Case {
        const char* why;
        RoleDef def;
        bool isNew;
        std::optional<RoleField> field;
    };
    RoleDef noDatabase = role(RoleMode::User, u"r"_s, {});
    // A blank counts as no entry, so " " is refused just as an empty text would be.
    noDatabase.database = u" "_s;
    RoleDef noOwner = role(RoleMode::User, u"r"_s, {});
    noOwner.owner.clear();
    // Has no database and no owner either, yet the name is what gets reported: a server role is
    // not asked for the other two.
    RoleDef noName = role(RoleMode::Server, u" "_s, {});
    const Case cases[] = {
        {"database of a database role", noDatabase, false, RoleField::Database},
        {"owner of a new role", noOwner, true, RoleField::Owner},
        {"owner of an existing role is not asked", noOwner, false, std::nullopt},
        {"a server role has no database", noName, false, RoleField::Name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<RoleProblem> p = roleInputProblem(c.def, c.isNew);
        // Compared before the values are read. When both are empty the case is done and the block
        // below is skipped.
        ASSERT_EQ(p.has_value(), c.field.has_value());
        if (p) {
            EXPECT_EQ(p->field, *c.field);
        }
    }
    EXPECT_EQ(roleInputProblem(noOwner, true)->message, u"スキーマ名を入力して下さい。"_s);
}

TEST(RoleLoad, MembersSchemasAndTheMissingRole)
{
    // The role itself is kept out by "<>": a LIKE read "_" in "a_c" as a wildcard and hid "abc".
    const QString members = roleMemberQuery(ServerKind{13, false, 13}, RoleMode::User).sql;
    EXPECT_TRUE(members.contains(u"name <> :ROLE"_s));
    EXPECT_FALSE(members.contains(u"LIKE"_s));
    // The session answers from the fixture, so the reads below run without a server.
    ProfileSession s(ServerProfile::V13, kFixture);
    const std::optional<RoleDef> def = loadRole(s.db(), s.server(), RoleMode::User, u"Sales"_s, u"dbo"_s, u"a_c"_s, true);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->members, (QList<RoleMember>{{u"abc"_s, u"SQLServerユーザー"_s, false}, {u"r2"_s, u"ユーザー定義"_s, true}}));
    EXPECT_TRUE(def->schemasShown);
    // The flag goes with the owner: s1 belongs to a_c and is ticked, s2 belongs to dbo and is not.
    // The alter script later compares against this state.
    EXPECT_EQ(def->schemas, (QList<RoleSchema>{{u"s1"_s, u"a_c"_s, true}, {u"s2"_s, u"dbo"_s, false}}));
    EXPECT_FALSE(loadRole(s.db(), s.server(), RoleMode::User, u"Sales"_s, u"dbo"_s, u"gone"_s, true))
        << "the existence test's answer for no such role";
    EXPECT_THROW(loadRole(s.db(), s.server(), RoleMode::User, u"Sales"_s, u"dbo"_s, u"locked"_s, true), DbError)
        << "any other failure is told, not taken for a missing role";

    // A server role is read with empty database and owner. Its schemas stay hidden, as schemas
    // belong to a database.
    const std::optional<RoleDef> server = loadRole(s.db(), s.server(), RoleMode::Server, {}, {}, u"sysadmin"_s, true);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->members.size(), 3);
    EXPECT_TRUE(server->members[0].member);
    EXPECT_FALSE(server->schemasShown);
}

TEST(RoleLoad, APermissionOnAUserBelongsToThatUserNotToItsGrantor)
{
    // For a permission on a principal, major_id is the id of that principal. Joining on it names
    // the user the permission is about, and whoever granted it stays out of the query.
    EXPECT_TRUE(roleResourceQuery().sql.contains(u"perm.major_id = o.principal_id"_s));
    EXPECT_FALSE(roleResourceQuery().sql.contains(u"grantor"_s));
    // The number is the securable class and picks the function that turns a name into an id: 4
    // looks up a database principal, 3 a schema. With the wrong function the name would find
    // nothing or some other object.
    EXPECT_TRUE(roleGrantQuery(4).sql.contains(u"database_principal_id(:SECURABLE)"_s));
    EXPECT_TRUE(roleGrantQuery(3).sql.contains(u"schema_id(:SECURABLE)"_s));
    ProfileSession s(ServerProfile::V13, kFixture);
    const std::optional<SecResourceData> data =
        loadSecResource(s.db(), roleResourceSource(u"Sales"_s, u"a_c"_s, u"sa"_s), false);
    ASSERT_TRUE(data);
    // One user with permissions makes one item, although dbo turns up below as a grantor. Had the
    // grantor decided, dbo would be listed too.
    ASSERT_EQ(data->items.size(), 1);
    EXPECT_EQ(data->items[0].name, u"B"_s);
    // Grantor and OldAut run in parallel, one entry for each permission row. The second row,
    // granted by dbo, has "G" in the same place; the other three come from B and have "R".
    EXPECT_EQ(data->grants[0].Grantor, (QStringList{u"B"_s, u"dbo"_s, u"B"_s, u"B"_s}));
    EXPECT_EQ(data->grants[0].OldAut, (QStringList{u"R"_s, u"G"_s, u"R"_s, u"R"_s}));
}

} // namespace frole_test

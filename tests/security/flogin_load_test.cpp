// The login window's reads over scripted sessions on the server profiles.
#include "security/flogin_build.h"
#include "security/flogin_load.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace flogin_load_test {

using namespace Qt::StringLiterals;

namespace {

const QString kFixture = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/login.json");
// The loaded mappings are expected in this order. Archive stands for a database in which the login
// has no user.
const QStringList kDatabases{u"Archive"_s, u"Sales"_s, u"Stock"_s};

LoginContext contextOf(const ProfileSession& s)
{
    return LoginContext{s.server(), kDatabases, u"Sales"_s};
}

} // namespace

TEST(LoginLoad, ASqlLoginWithItsOptionsAndItsUsers)
{
    // Both profiles read the same fixture and must give the same definition, though the queries
    // may differ between server versions.
    for (const ServerProfile profile : {ServerProfile::V9, ServerProfile::V13}) {
        SCOPED_TRACE(profileName(profile).toStdString());
        ProfileSession s(profile, kFixture);
        const std::optional<LoginDef> def = loadLogin(s.db(), contextOf(s), u"app"_s);
        // The pointer checks below need a value, so a login that was not found stops the test
        // here.
        ASSERT_TRUE(def);
        EXPECT_TRUE(def->existing);
        EXPECT_TRUE(def->sqlAuth());
        EXPECT_EQ(def->password1, kPasswordPlaceholder);
        EXPECT_EQ(def->password2, kPasswordPlaceholder);
        // Both password fields hold the placeholder, which counts as not edited. That is what
        // keeps PASSWORD out of a later ALTER.
        EXPECT_FALSE(def->passwordEdited());
        EXPECT_EQ(def->defaultDatabase, u"master"_s) << "an empty default database";
        EXPECT_EQ(def->language, u"us_english"_s) << "an empty language: the default's last row";
        EXPECT_FALSE(def->denied);
        EXPECT_TRUE(def->checkPolicy);
        EXPECT_FALSE(def->checkExpiration);
        EXPECT_TRUE(def->locked);
        // Each database of the context gets one entry, mapped or not: Archive has false and two
        // empty names. The user's name comes from the database and need not be the login's, as
        // app_s in Stock shows.
        EXPECT_EQ(def->mappings, (QList<LoginMapping>{{u"Archive"_s, false, {}, {}},
                                                      {u"Sales"_s, true, u"app"_s, u"dbo"_s},
                                                      {u"Stock"_s, true, u"app_s"_s, u"sales"_s}}));
    }
}

TEST(LoginLoad, AWindowsLoginAndTheMissingOnes)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    const std::optional<LoginDef> ops = loadLogin(s.db(), LoginContext{s.server(), {u"Sales"_s}, u"Sales"_s},
                                                  u"DOMAIN\\ops"_s);
    ASSERT_TRUE(ops);
    EXPECT_EQ(ops->kind, kLoginWindows);
    EXPECT_TRUE(ops->password1.isEmpty()) << "no placeholder for a Windows login";
    EXPECT_TRUE(ops->denied) << "a disabled mark of TRUE";
    EXPECT_EQ(ops->defaultDatabase, u"Stock"_s);
    EXPECT_EQ(ops->language, u"Japanese"_s);
    EXPECT_FALSE(loadLogin(s.db(), contextOf(s), u"gone"_s));
    // The login itself is found here but its options are not. The load then gives nothing at all
    // instead of a definition with guessed options.
    EXPECT_FALSE(loadLogin(s.db(), contextOf(s), u"noopt"_s)) << "a SQL Server login without its options";
}

TEST(LoginLoad, AzureHasOneMappingRowForTheConnectionsDatabase)
{
    ProfileSession s(ServerProfile::Azure, kFixture);
    // The context's database list is empty on purpose: the single mapping has to come from the
    // connection's own database, Sales.
    const std::optional<LoginDef> def = loadLogin(s.db(), LoginContext{s.server(), {}, u"Sales"_s}, u"app"_s);
    ASSERT_TRUE(def);
    EXPECT_FALSE(def->locked) << "Azure reports no lockout";
    EXPECT_EQ(def->mappings, (QList<LoginMapping>{{u"Sales"_s, true, u"app"_s, u"dbo"_s}}));
    for (const ScriptedCall& call : s.db().calls())
        EXPECT_FALSE(call.queryId == u"login.qryUser"_s && call.sql.startsWith(u"use "_s)) << "no use line on Azure";
}

TEST(LoginLoad, APermissionOnALoginBelongsToThatLoginNotToItsGrantor)
{
    // The securables read finds a login by the permission's securable, never by its grantor.
    const QString resource = loginResourceQuery().sql;
    EXPECT_TRUE(resource.contains(u"perm.major_id = o.principal_id"_s));
    EXPECT_FALSE(resource.contains(u"grantor"_s));
    // The name is compared as a whole. With LIKE, an underscore or a percent sign in a login's
    // name would match other logins as well.
    EXPECT_FALSE(loginGrantQuery(101).sql.contains(u"LIKE"_s));
    EXPECT_TRUE(loginGrantQuery(105).sql.contains(u"endp.name = :SECURABLE"_s));

    ProfileSession s(ServerProfile::V13, kFixture);
    const std::optional<SecResourceData> data = loadSecResource(s.db(), loginResourceSource(u"app"_s, u"sa"_s), false);
    ASSERT_TRUE(data);
    QStringList listed;
    for (const SecurableItem& item : data->items)
        listed << item.name;
    EXPECT_EQ(listed, (QStringList{u"B"_s, u"SRV1"_s})) << "sa holds nothing of app's";
    // The grants run parallel to the listed items, so index 0 belongs to B and index 1 to SRV1.
    const RecGrants& b = data->grants[0];
    EXPECT_EQ(b.Grantor, (QStringList{u"B"_s, u"B"_s, u"sa"_s, u"B"_s})) << "the real grantor of IMPERSONATE";
    // Grantor and OldAut are parallel lists with one entry per permission. Index 2 is the granted
    // one (G), and at that index the grantor is sa instead of the B of the other three.
    EXPECT_EQ(b.OldAut, (QStringList{u"R"_s, u"R"_s, u"G"_s, u"R"_s}));
    EXPECT_EQ(data->grants[1].Grantor.value(0), u"sa"_s) << "the connection's login by default";

    ScriptEnv env;
    env.sourceMode = smText;
    env.server = s.server();
    env.database = u"Sales"_s;
    env.script.Database = 3;
    // Only granted permissions are written: of the four entries of B, the one marked G gives a
    // GRANT, and the three marked R give nothing. Each statement is followed by its own go.
    EXPECT_EQ(grantStatements(data->grants, loginSecurableClasses(u"sa"_s), u"app"_s, u"master"_s, env),
              (QStringList{u"GRANT IMPERSONATE ON LOGIN::[B] TO [app]"_s, u"go"_s, u"GRANT CONNECT SQL TO [app]"_s,
                           u"go"_s}));
}

TEST(LoginLoad, TheHiddenWriterWritesTheScriptOfAnExistingLogin)
{
    ProfileSession s(ServerProfile::Azure, kFixture);
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = s.server();
    env.database = u"Sales"_s;
    env.script.Database = 0;
    ScriptSink sink;
    ASSERT_EQ(writeLoginScript(s.db(), ScriptRequest{{}, {}, u"app"_s, {}, {}, {}}, env, sink).status,
              ScriptWriteStatus::Written);
    // The password cannot be read back, so a comment stands in its place and the user has to fill
    // it in before running the script. The user of the connection's database follows in a batch of
    // its own, with no use line before it.
    EXPECT_EQ(sink.text(), u"CREATE LOGIN [app] WITH\r\n    PASSWORD = /* パスワードを指定してください */\r\ngo\r\n"
                           u"CREATE USER [app] FOR LOGIN [app] WITH DEFAULT_SCHEMA = [dbo]\r\ngo\r\n"_s);
    ScriptSink gone;
    EXPECT_EQ(writeLoginScript(s.db(), ScriptRequest{{}, {}, u"gone"_s, {}, {}, {}}, env, gone).status,
              ScriptWriteStatus::Missing);
    // A login that is not found is reported by the status alone, and nothing half written is left
    // in the sink.
    EXPECT_TRUE(gone.text().isEmpty());
    ScriptSink grants;
    // Having no permissions to write counts as Written with an empty text, so a caller can tell it
    // from a missing login.
    EXPECT_EQ(writeLoginResourceScript(s.db(), ScriptRequest{{}, {}, u"app"_s, {}, {}, {}}, env, grants).status,
              ScriptWriteStatus::Written);
    EXPECT_TRUE(grants.text().isEmpty()) << "no permission page on Azure";
}

} // namespace flogin_load_test

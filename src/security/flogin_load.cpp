/*
 * Reads a server login from the catalog into a LoginDef, and supplies the queries and permission
 * classes behind its securables page. The query functions only pick a text by server kind;
 * loadLogin runs them and reads the cells by position, so the variants of one query must agree on
 * column order. It reads the login row first, because the kind found there decides whether the
 * password options are read, and the database users last. writeLoginScript passes the loaded login
 * to the script builders and on to the sink, while the permission script takes its reads from
 * loginResourceSource.
 */
#include "security/flogin_load.h"

#include "core/qvsub_text.h"
#include "platform/db/dbquery.h"
#include "security/flogin_build.h"

#include <QCollator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kMaster = u"master"_s;

// The permissions read of every class: state, grantor, permission name of the grantee.
const QString kLoginGrantHead = u"SELECT prms.state, grantor.name, prms.permission_name FROM sys.server_permissions AS prms "
                           u"INNER JOIN sys.server_principals AS grantor "
                           u"ON grantor.principal_id = prms.grantor_principal_id "
                           u"INNER JOIN sys.server_principals AS grantee "
                           u"ON grantee.principal_id = prms.grantee_principal_id"_s;

// A permission row of the grantee :NAME on the securable the condition names.
QString heldBy(const QString& condition)
{
    // condition is pasted into the SQL, so it must be fixed text and not user input; the login
    // name goes in as :NAME. It can refer to perm and to the tables of the surrounding select,
    // which ties the check to the current row.
    return u"exists (select * from sys.server_permissions perm inner join sys.server_principals grantee "
           u"on grantee.principal_id = perm.grantee_principal_id where "_s
        + condition + u" and grantee.name = :NAME)"_s;
}

} // namespace

// A login with no language of its own is joined to the row of the server's default language, so
// the alias is filled in for it too. A type other than G, U or S gives a NULL kind.
CatalogQuery loginQuery(const ServerKind& server)
{
    if (server.azure) {
        return {u"login.qryLogin"_s,
                u"select case when a.type = 'G' then '0' when a.type = 'U' then '1' when a.type = 'S' then '2' "
                u"end as logintype, a.default_database_name, b.alias, a.is_disabled "
                u"from sys.sql_logins a, syslanguages b "
                u"where ((a.default_language_name like b.alias or a.default_language_name like b.name) or "
                u"(a.default_language_name is NULL and b.langid = @@default_langid)) and a.name = :Name;"_s};
    }
    if (server.version < 9) {
        return {u"login.qryLogin"_s,
                u"select case when o.isntname = '1' and o.isntgroup = '1' then '0' "
                u"when o.isntname = '1' and o.isntgroup = '0' then '1' "
                u"when o.isntname = '0' and o.isntgroup = '0' then '2' "
                u"end as logintype, o.dbname, l.alias , o.denylogin from syslogins o, syslanguages l "
                u"where ((o.language like l.alias or o.language like l.name) or "
                u"(o.language is NULL and l.langid = @@default_langid)) and o.name = :Name;"_s};
    }
    return {u"login.qryLogin"_s,
            u"select case when o.type = 'G' then '0' when o.type = 'U' then '1' when o.type = 'S' then '2' "
            u"end as logintype, o.default_database_name, l.alias , is_disabled "
            u"from sys.server_principals o, syslanguages l "
            u"where ((o.default_language_name like l.alias or o.default_language_name like l.name) or "
            u"(o.default_language_name is NULL and l.langid = @@default_langid)) and o.name = :Name;"_s};
}

CatalogQuery loginOptionQuery(const ServerKind& server)
{
    if (server.azure) {
        // The constant '0' holds the place of the lockout column so that both texts return three
        // columns; loadLogin does not read it on Azure.
        return {u"login.qryLoginOpt"_s,
                u"select is_policy_checked, is_expiration_checked, '0' from sys.sql_logins where name = :NAME"_s};
    }
    return {u"login.qryLoginOpt"_s, u"select is_policy_checked, is_expiration_checked, LOGINPROPERTY(:NAME, 'IsLocked') "
                                    u"from sys.sql_logins where name = :NAME"_s};
}

// User and login are matched by sid, as a user may be named differently from its login. The text
// for servers before version 9 returns the name alone, so loadLogin must not read a second cell
// there.
CatalogQuery loginUserQuery(const ServerKind& server)
{
    if (server.azure) {
        return {u"login.qryUser"_s,
                u"select u.name, u.default_schema_name from sys.database_principals u inner join sys.sql_logins l "
                u"on u.sid = l.sid where (u.type in ('U', 'S', 'G', 'C', 'K')) and (l.name = :NAME)"_s};
    }
    if (server.version < 9) {
        return {u"login.qryUser"_s,
                u"SELECT u.name FROM sysusers AS u WHERE (((u.issqlrole != 1 and u.isapprole != 1 ) or "
                u"(u.sid=0x00)) and u.isaliased != 1 and u.hasdbaccess != 0) and (u.sid = suser_sid(:NAME))"_s};
    }
    return {u"login.qryUser"_s, u"SELECT u.name, u.default_schema_name FROM sys.database_principals AS u "
                                u"WHERE (u.type in ('U', 'S', 'G', 'C', 'K')) and (u.sid = suser_sid(:NAME))"_s};
}

QString languageListSql()
{
    return u"select alias from master.dbo.syslanguages"_s;
}

QString defaultLanguageSql()
{
    return u"select alias from master.dbo.syslanguages where langid = @@default_langid"_s;
}

// The ResType codes '0' to '4' must match the kindCodes in loginSecurableClasses. The server row
// is filtered by its where clause, so it is there only when a permission is held and its mark is a
// constant '1'; logins and endpoints are listed either way and carry '1' or '0'. The casts give
// the name column one type across the union, as SERVERPROPERTY returns sql_variant.
CatalogQuery loginResourceQuery()
{
    // A login is found by the permission's securable (major_id), never by its grantor: a
    // permission on login B granted by sa belongs to B.
    return {u"login.qryResource"_s,
            u"select cast(SERVERPROPERTY(N'servername') as nvarchar(4000)) as ResName, '0' as ResType, "
            u"'1' as HasPerms where "_s
                + heldBy(u"perm.class = 100"_s)
                + u" union all select cast(o.name as nvarchar(4000)), "
                  u"case o.type when 'G' then '1' when 'U' then '2' else '3' end, "
                  u"case when "_s
                + heldBy(u"perm.class = 101 and perm.major_id = o.principal_id"_s)
                + u" then '1' else '0' end from sys.server_principals o where o.type in ('G', 'U', 'S')"
                  u" union all select cast(e.name as nvarchar(4000)), '4', case when "_s
                + heldBy(u"perm.class = 105 and perm.major_id = e.endpoint_id"_s)
                + u" then '1' else '0' end from sys.endpoints e order by ResName"_s};
}

// Grantee and securable are passed as names and turned into ids inside the SQL, so callers need no
// ids. The text for class 100 has no :SECURABLE, and loginResourceSource leaves that value out to
// match.
CatalogQuery loginGrantQuery(int catalogClass)
{
    const QString order = u" order by prms.permission_name"_s;
    switch (catalogClass) {
    case 101:
        return {u"login.qryGrant101"_s,
                kLoginGrantHead + u" WHERE (prms.class = 101) and (grantee.name = :GRANTEE) and (prms.major_id = "
                             u"(select principal_id from sys.server_principals where name = :SECURABLE))"_s + order};
    case 105:
        return {u"login.qryGrant105"_s,
                kLoginGrantHead + u" INNER JOIN sys.endpoints AS endp ON endp.endpoint_id = prms.major_id "
                             u"WHERE (prms.class = 105) and (grantee.name = :GRANTEE) and (endp.name = :SECURABLE)"_s
                    + order};
    default:
        return {u"login.qryGrant100"_s, kLoginGrantHead + u" WHERE (prms.class = 100) and (grantee.name = :GRANTEE)"_s + order};
    }
}

QString loadDefaultLanguage(Connection& db)
{
    Query q(&db);
    q.setSQL(defaultLanguageSql());
    q.open();
    const QStringList aliases = CatalogColumn(q);
    q.close();
    // An empty result gives an empty alias, and from version 9 the script builders then leave out
    // DEFAULT_LANGUAGE.
    return aliases.isEmpty() ? QString() : aliases.last();
}

QStringList loadLoginDatabases(Connection& db, const ServerKind& server)
{
    Query q(&db);
    q.setSQL(DatabaseListSql(server));
    q.open();
    QStringList names = CatalogColumn(q);
    q.close();
    QCollator order;
    order.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps the server's order for names that compare equal, such as Sales and
    // SALES on a case-sensitive server.
    std::stable_sort(names.begin(), names.end(), order);
    return names;
}

// The remaining values come from LoginDef's own defaults, a SQL Server login with "master". On
// Azure the language and the mappings stay empty, and no query is run.
LoginDef newLogin(Connection& db, const LoginContext& context)
{
    LoginDef def;
    if (!context.server.azure) {
        def.language = loadDefaultLanguage(db);
        for (const QString& database : context.databases)
            def.mappings.append(LoginMapping{database, false, {}, {}});
    }
    return def;
}

std::optional<LoginDef> loadLogin(Connection& db, const LoginContext& context, const QString& name)
{
    const ServerKind& server = context.server;
    LoginDef def;
    def.name = name;
    def.existing = true;
    {
        Query q(&db);
        // Azure SQL Database sessions cannot change database: there the read runs where the
        // session is (the logins are read in master).
        OpenCatalogQuery(q, loginQuery(server), {name}, server.azure ? QString() : kMaster);
        if (q.loadedCount() == 0)
            return std::nullopt;
        def.kind = CatalogCell(q, 0, 0).trimmed();
        def.defaultDatabase = CatalogCell(q, 0, 1);
        def.language = CatalogCell(q, 0, 2);
        const QString disabled = CatalogCell(q, 0, 3).trimmed().toUpper();
        // The mark arrives as text, from an int column before version 9 and a bit column after it,
        // so both 1 and true count, in upper or lower case.
        def.denied = disabled == u"1"_s || disabled == u"TRUE"_s;
        q.close();
    }
    if (def.sqlAuth()) {
        // The edited flags stay false, so passwordTyped() is false and no script writes these
        // spaces as a password until the user changes them.
        def.password1 = kPasswordPlaceholder;
        def.password2 = kPasswordPlaceholder;
    }
    if (server.version >= 9 && def.sqlAuth()) {
        Query q(&db);
        OpenCatalogQuery(q, loginOptionQuery(server), {name});
        if (q.loadedCount() == 0)
            return std::nullopt;
        def.checkPolicy = catalogBit(CatalogCell(q, 0, 0));
        def.checkExpiration = catalogBit(CatalogCell(q, 0, 1));
        def.locked = !server.azure && CatalogCell(q, 0, 2).trimmed() == u"1"_s;
        q.close();
    }
    // The fallback is applied after the read, so a login without a default database is shown, and
    // later scripted, with "master".
    if (def.defaultDatabase.isEmpty())
        def.defaultDatabase = kMaster;
    if (def.language.isEmpty())
        def.language = loadDefaultLanguage(db);

    const CatalogQuery users = loginUserQuery(server);
    const auto readUsers = [&](const QString& sql, LoginMapping& row) {
        Query q(&db);
        OpenCatalogQuery(q, CatalogQuery{users.id, sql}, {name});
        // No row leaves the mapping unticked; with several rows the last one wins.
        for (int r = 0; r < q.loadedCount(); ++r) {
            row.mapped = true;
            row.user = CatalogCell(q, r, 0);
            row.schema = server.version >= 9 ? CatalogCell(q, r, 1) : QString();
        }
        q.close();
    };
    // On Azure only the connection's own database is read, and it gives a row only when the login
    // has a user there. Elsewhere each listed database gets a row, mapped or not.
    if (server.azure) {
        LoginMapping row{context.currentDatabase, false, {}, {}};
        readUsers(users.sql, row);
        if (row.mapped)
            def.mappings.append(row);
    } else {
        for (const QString& database : context.databases) {
            LoginMapping row{database, false, {}, {}};
            // Always bracketed: the "use" must reach exactly this database.
            readUsers(Use(database, BracketRule{true, true}) + users.sql, row);
            def.mappings.append(row);
        }
    }
    return def;
}

// The kindCodes link each class to the ResType of loginResourceQuery, and catalogClass selects the
// text in loginGrantQuery; changing a value here means changing it there too.
QList<SecurableClass> loginSecurableClasses(const QString& connectionLogin)
{
    SecurableClass server;
    server.RsType = 0;
    server.kindCodes = {u"0"_s};
    server.kindText = u"サーバー"_s;
    server.image = 5;
    server.catalogClass = 100;
    server.permissions = {u"ADMINISTER BULK OPERATIONS"_s, u"ALTER ANY CONNECTION"_s, u"ALTER ANY CREDENTIAL"_s,
                          u"ALTER ANY DATABASE"_s, u"ALTER ANY ENDPOINT"_s, u"ALTER ANY EVENT NOTIFICATION"_s,
                          u"ALTER ANY LINKED SERVER"_s, u"ALTER ANY LOGIN"_s, u"ALTER RESOURCES"_s,
                          u"ALTER SERVER STATE"_s, u"ALTER SETTINGS"_s, u"ALTER TRACE"_s, u"AUTHENTICATE SERVER"_s,
                          u"CONNECT SQL"_s, u"CONTROL SERVER"_s, u"CREATE ANY DATABASE"_s,
                          u"CREATE DDL EVENT NOTIFICATION"_s, u"CREATE ENDPOINT"_s,
                          u"CREATE TRACE EVENT NOTIFICATION"_s, u"EXTERNAL ACCESS ASSEMBLY"_s, u"SHUTDOWN"_s,
                          u"UNSAFE ASSEMBLY"_s, u"VIEW ANY DATABASE"_s, u"VIEW ANY DEFINITION"_s,
                          u"VIEW SERVER STATE"_s};
    server.defaultGrantor = connectionLogin;
    // One class of permissions for logins, shown under the kind of each.
    SecurableClass group;
    group.RsType = 1;
    group.kindCodes = {u"1"_s};
    group.kindText = u"Windows グループ"_s;
    group.image = 120;
    group.catalogClass = 101;
    group.permissions = {u"ALTER"_s, u"CONTROL"_s, u"IMPERSONATE"_s, u"VIEW DEFINITION"_s};
    group.onForm = u" ON LOGIN::"_s;
    group.grantorIsSecurable = true;
    // Copied once group is complete, so the three login kinds share permissions, ON clause and
    // grantor rule. A change made to group below this point would not reach the copies.
    SecurableClass windows = group;
    windows.kindCodes = {u"2"_s};
    windows.kindText = u"Windows ログイン"_s;
    SecurableClass sql = group;
    sql.kindCodes = {u"3"_s};
    sql.kindText = u"SQLServer ログイン"_s;
    SecurableClass endpoint;
    endpoint.RsType = 2;
    endpoint.kindCodes = {u"4"_s};
    endpoint.kindText = u"エンドポイント"_s;
    endpoint.catalogClass = 105;
    endpoint.permissions = {u"ALTER"_s, u"CONNECT"_s, u"CONTROL"_s, u"TAKE OWNERSHIP"_s, u"VIEW DEFINITION"_s};
    endpoint.onForm = u" ON ENDPOINT::"_s;
    endpoint.defaultGrantor = connectionLogin;
    return {server, group, windows, sql, endpoint};
}

SecResourceSource loginResourceSource(const QString& login, const QString& connectionLogin)
{
    SecResourceSource source;
    source.securables = loginResourceQuery();
    source.securableParams = {login};
    source.database = kMaster;
    source.classes = loginSecurableClasses(connectionLogin);
    // login is captured by copy because the function object is kept in source and outlives this
    // call. For class 101 or 105 the values are login and securable, in the order :GRANTEE,
    // :SECURABLE; for class 100 just login.
    source.permissions = [login](const SecurableClass& cls, const QString& securable) {
        const CatalogQuery query = loginGrantQuery(cls.catalogClass);
        return std::pair{query, cls.catalogClass == 100 ? QVariantList{login} : QVariantList{login, securable}};
    };
    return source;
}

ScriptWriteResult writeLoginScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                   ScriptSink& sink)
{
    const LoginContext context{env.server, env.server.azure ? QStringList() : loadLoginDatabases(db, env.server),
                               env.database};
    const std::optional<LoginDef> def = loadLogin(db, context, request.name);
    if (!def)
        return ScriptWriteResult::missing();
    // loadLogin marks the login as existing, so the CREATE script of a SQL Server login carries
    // kPasswordRequest in place of a password, and secrets is empty and can be dropped here. The
    // DROP script needs only name and kind from the load.
    WriteScriptItems(sink, env.script.Drop ? loginDropScript(*def, env) : loginCreateScript(*def, env).items, env);
    return ScriptWriteResult::written();
}

// Servers without the page report written() with nothing sent to the sink, so the caller does not
// take the login for missing.
ScriptWriteResult writeLoginResourceScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                           ScriptSink& sink)
{
    // The page, and so the permission script, exists from version 9 off Azure only.
    if (env.server.azure || env.server.version < 9)
        return ScriptWriteResult::written();
    WriteScriptItems(sink, secResourceScript(db, loginResourceSource(request.name, QString()), request.name, kMaster, env),
                     env);
    return ScriptWriteResult::written();
}

/*
 * Reads a role from the catalog and feeds the scripts and the permissions page with it. The query
 * functions only build texts; loadRole runs them in turn, first the existence test, then the
 * member candidates, then the schemas, and fills one RoleDef. Result columns are read by position,
 * so a select list and the code reading it must change together. The permissions page gets its
 * securables, classes and grant queries bundled in a SecResourceSource. The two writers at the end
 * produce scripts straight from a connection, without a window.
 */
#include "security/frole_load.h"

#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "security/frole_build.h"

using namespace Qt::StringLiterals;

namespace {

// The candidates of a database role: SQL users and roles, never the fixed roles, dbo,
// INFORMATION_SCHEMA, sys or the role itself (compared by "<>": a LIKE would read "_" in
// the role's name as a wildcard and hide others).
QString candidateFilter()
{
    // AND binds tighter than OR, so the comparison with :ROLE limits only the role branch, not the
    // SQL users.
    return u"where (issqluser = 1 and not (name in (N'dbo', N'INFORMATION_SCHEMA', N'sys'))) or "
           u"(issqlrole = 1 and not (name in (N'db_owner', N'db_accessadmin', N'db_datareader', N'db_datawriter', "
           u"N'db_ddladmin', N'db_securityadmin', N'db_backupoperator', N'db_denydatareader', N'db_denydatawriter'))) "
           u"and name <> :ROLE"_s;
}

// Shared by both grant queries, which append their own WHERE. The principals view is joined twice:
// once to turn the grantor's id into the name selected, once so that the grantee can be filtered
// by name.
const QString kRoleGrantHead = u"SELECT prms.state, grantor.name, prms.permission_name "
                           u"FROM sys.database_permissions AS prms "
                           u"INNER JOIN sys.database_principals AS grantor "
                           u"ON grantor.principal_id = prms.grantor_principal_id "
                           u"INNER JOIN sys.database_principals AS grantee "
                           u"ON grantee.principal_id = prms.grantee_principal_id"_s;

} // namespace

CatalogQuery roleMemberQuery(const ServerKind& server, RoleMode mode)
{
    if (server.azure) {
        return {u"role.qryRole"_s, u"select a.name , issqluser, issqlrole, isntuser, isntgroup, "
                                   u"case when user_name(gid) = :Name then '1' else '0' end from sysusers a "_s
                                       + candidateFilter() + u" and user_name(gid) = :Name order by name"_s};
    }
    if (mode != RoleMode::Server) {
        // The role test stands in the ON clause so that candidates outside the role survive the
        // outer join with a null groupuid and get '0'. In the WHERE clause it would leave only the
        // members. With candidates A and B and only A in the role, the rows are A with '1' and B
        // with '0'. Memberships in other roles do not join, so they add no rows.
        return {u"role.qryRole"_s,
                u"select a.name , issqluser, issqlrole, isntuser, isntgroup, "
                u"case when user_name(groupuid) = :Name then '1' else '0' end "
                u"from sysusers a left outer join sysmembers b on a.uid = b.memberuid and user_name(groupuid) = :Name "_s
                    + candidateFilter() + u" order by name"_s};
    }
    // The procedure's rows can be joined only after INSERT ... EXEC has put them in a table.
    // NOCOUNT keeps the row counts of the first steps from arriving ahead of the result, and the
    // final DROP lets the same connection run the batch again. As above, the role is tested in the
    // ON clause, so logins outside it stay in the list with '0'.
    return {u"role.qryRole"_s,
            u"set nocount on create table #SrvRoleMembertemp "
            u"(ServerRole sysname NOT NULL, MemberName sysname NOT NULL, MemberSID varbinary(85) NOT NULL) "
            u"insert into #SrvRoleMembertemp (ServerRole, MemberName, MemberSID) exec sp_helpsrvrolemember "
            u"select distinct a.name, case when a.name = b.MemberName then '1' else '0' end as Roletype "
            u"from syslogins a left outer join #SrvRoleMembertemp b "
            u"on a.name = b.MemberName and b.ServerRole = :Name where hasaccess = 1 "
            u"and not name in (N'##MS_SQLResourceSigningCertificate##', N'##MS_SQLReplicationSigningCertificate##', "
            u"N'##MS_SQLAuthenticatorCertificate##', N'##MS_AgentSigningCertificate##') "
            u"order by name drop table #SrvRoleMembertemp set nocount off"_s};
}

CatalogQuery roleSchemaQuery()
{
    // loadRole reads the schema's name from column 0 and its owner from column 1.
    return {u"role.qrySchema"_s, u"SELECT sc.name, ow.name from sys.schemas sc "
                                 u"inner join sys.database_principals ow on sc.principal_id = ow.principal_id"_s};
}

CatalogQuery roleExistsQuery()
{
    // Run only for the error it raises on an unknown name; loadRole ignores its rows.
    return {u"role.qryExists"_s, u"EXEC sp_helprole :NAME"_s};
}

CatalogQuery roleResourceQuery()
{
    // A securable is found by the permission's securable (major_id), never by its grantor.
    const QString held = u" and (select grantee.name from sys.database_principals grantee "
                         u"where perm.grantee_principal_id = grantee.principal_id) = :NAME"_s;
    // The outer join leaves permission_name null where the role holds nothing, which gives '0'. A
    // schema on which the role has both SELECT and INSERT joins twice, but both rows read '1' and
    // the DISTINCT folds them into one.
    const QString mark = u"case when perm.permission_name is null then '0' else '1' end as HasPerms"_s;
    // The ResType values '0' and '1' are the kindCodes of roleSecurableClasses and must stay equal
    // to them. The held condition begins with "and" because it continues each ON clause; moved to
    // the WHERE it would remove the securables without a permission.
    return {u"role.qryResource"_s,
            u"select distinct o.name as ResName, '0' as ResType, "_s + mark
                + u" from sys.database_principals o left outer join sys.database_permissions perm "
                  u"on perm.major_id = o.principal_id and perm.class = 4"_s
                + held + u" where o.type in ('G', 'U', 'S') union select distinct s.name as ResName, '1' as ResType, "_s
                + mark
                + u" from sys.schemas s left outer join sys.database_permissions perm "
                  u"on perm.major_id = s.schema_id AND perm.minor_id = 0 AND perm.class = 3"_s
                + held + u" order by ResName"_s};
}

CatalogQuery roleGrantQuery(int catalogClass)
{
    const QString order = u" order by prms.permission_name"_s;
    // Class 3 is a schema, and any other value gets the principal query. The two differ in the
    // function that turns the securable's name into the id stored in major_id.
    if (catalogClass == 3) {
        return {u"role.qryGrant3"_s, kRoleGrantHead + u" WHERE (prms.class = 3) and (grantee.name = :GRANTEE) and "
                                                  u"(prms.major_id = schema_id(:SECURABLE)) and (prms.minor_id = 0)"_s
                                         + order};
    }
    return {u"role.qryGrant4"_s, kRoleGrantHead + u" WHERE (prms.class = 4) and (grantee.name = :GRANTEE) and "
                                              u"(prms.major_id = database_principal_id(:SECURABLE))"_s
                                     + order};
}

// Returns nullopt only for an existing user-defined role that the server does not know; other
// failures leave as DbError. Fixed and server roles are not tested for existence.
std::optional<RoleDef> loadRole(Connection& db, const ServerKind& server, RoleMode mode, const QString& database,
                                const QString& owner, const QString& name, bool existing)
{
    RoleDef def;
    def.mode = mode;
    def.database = database;
    // The owner is the caller's and is not read back from the catalog.
    def.owner = owner;
    def.name = name;
    // Logins and server roles are read from master, everything else from the role's own database.
    // On Azure no database name is passed at all, as the connection cannot switch.
    const QString where = mode == RoleMode::Server ? u"master"_s : database;
    if (existing && mode == RoleMode::User) {
        try {
            Query q(&db);
            OpenCatalogQuery(q, roleExistsQuery(), {name}, server.azure ? QString() : database);
            q.close();
        } catch (const DbError& e) {
            // sp_helprole's answers for a name that is no role of the database; any other
            // failure (permissions, a lost connection) is the user's to hear.
            if (e.native() == 15409 || e.native() == 15014)
                return std::nullopt;
            throw;
        }
    }
    {
        Query q(&db);
        // The database text has two parameters, :Name and :ROLE, both meaning this role, so the
        // name goes in twice; the server text has only :Name.
        const QVariantList values = mode == RoleMode::Server ? QVariantList{name} : QVariantList{name, name};
        OpenCatalogQuery(q, roleMemberQuery(server, mode), values, server.azure ? QString() : where);
        for (int r = 0; r < q.loadedCount(); ++r) {
            // The server query returns a name and a mark. The database query has four flag columns
            // in between, which make the type text, and its mark is column 5.
            if (mode == RoleMode::Server) {
                def.members.append({CatalogCell(q, r, 0), QString(), CatalogCell(q, r, 1).trimmed() == u"1"_s});
            } else {
                const QString type = RoleMemberTypeText(catalogBit(CatalogCell(q, r, 1)), catalogBit(CatalogCell(q, r, 2)),
                                                        catalogBit(CatalogCell(q, r, 3)), catalogBit(CatalogCell(q, r, 4)));
                def.members.append({CatalogCell(q, r, 0), type, CatalogCell(q, r, 5).trimmed() == u"1"_s});
            }
        }
        q.close();
    }
    // The sys.schemas view and schemas apart from users exist from version 9. The flag also tells
    // the scripts and the window whether the list means anything.
    def.schemasShown = mode != RoleMode::Server && server.version >= 9;
    if (def.schemasShown) {
        Query q(&db);
        OpenCatalogQuery(q, roleSchemaQuery(), {}, server.azure ? QString() : database);
        for (int r = 0; r < q.loadedCount(); ++r) {
            const QString schemaOwner = CatalogCell(q, r, 1);
            // Ownership is derived from the owner's name: when role R1 is loaded, a schema whose
            // owner is R1 comes up ticked, and one owned by dbo does not.
            def.schemas.append({CatalogCell(q, r, 0), schemaOwner, schemaOwner == name});
        }
        q.close();
    }
    return def;
}

QList<SecurableClass> roleSecurableClasses(const QString& connectionLogin)
{
    SecurableClass user;
    user.RsType = 0;
    user.kindCodes = {u"0"_s};
    user.kindText = u"ユーザー"_s;
    user.image = 2;
    // roleGrantQuery receives this number, so it must fit the class the query filters on: 4 for a
    // principal here, 3 for a schema below.
    user.catalogClass = 4;
    user.permissions = {u"CONTROL"_s, u"IMPERSONATE"_s, u"ALTER"_s, u"VIEW DEFINITION"_s};
    user.onForm = u" ON USER::"_s;
    user.grantorIsSecurable = true;
    SecurableClass schema;
    schema.RsType = 1;
    schema.kindCodes = {u"1"_s};
    schema.kindText = u"スキーマ"_s;
    schema.image = 4;
    schema.catalogClass = 3;
    // Also what a schema can be granted but a user cannot, such as SELECT and EXECUTE, which then
    // cover the objects in it.
    schema.permissions = {u"CONTROL"_s, u"TAKE OWNERSHIP"_s, u"ALTER"_s,      u"EXECUTE"_s,    u"INSERT"_s,
                          u"DELETE"_s,  u"UPDATE"_s,         u"SELECT"_s,     u"REFERENCES"_s, u"VIEW DEFINITION"_s};
    schema.onForm = u" ON SCHEMA::"_s;
    schema.defaultGrantor = connectionLogin;
    return {user, schema};
}

SecResourceSource roleResourceSource(const QString& database, const QString& role, const QString& connectionLogin)
{
    SecResourceSource source;
    source.securables = roleResourceQuery();
    source.securableParams = {role};
    source.database = database;
    source.classes = roleSecurableClasses(connectionLogin);
    // The role is captured by value because the function is called after this one has returned.
    // The values stand in the order the grant queries name them, grantee first and then securable.
    source.permissions = [role](const SecurableClass& cls, const QString& securable) {
        return std::pair{roleGrantQuery(cls.catalogClass), QVariantList{role, securable}};
    };
    return source;
}

ScriptWriteResult writeRoleScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env, ScriptSink& sink)
{
    const RoleMode mode = RoleModeForWriter(request.schema, request.name);
    const std::optional<RoleDef> def =
        loadRole(db, env.server, mode, request.database, request.schema, request.name, true);
    // A role dropped in the meantime is reported as missing, and nothing is written to the sink.
    if (!def)
        return ScriptWriteResult::missing();
    // The Drop option replaces the CREATE script; one call never writes both.
    WriteScriptItems(sink, env.script.Drop ? roleDropScript(*def, env) : roleCreateScript(*def, env), env);
    return ScriptWriteResult::written();
}

ScriptWriteResult writeRoleResourceScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                          ScriptSink& sink)
{
    // Having no permissions to script is a normal result, so this answers written and not missing.
    if (RoleModeForWriter(request.schema, request.name) != RoleMode::User || env.server.version < 9)
        return ScriptWriteResult::written();
    // No login is passed, so the schema class has an empty default grantor here, unlike in the
    // window.
    WriteScriptItems(sink,
                     secResourceScript(db, roleResourceSource(request.database, request.name, QString()), request.name,
                                       request.database, env),
                     env);
    return ScriptWriteResult::written();
}

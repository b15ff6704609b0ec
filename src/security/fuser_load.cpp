/*
 * Reads one database user with the database's schemas from the server's catalogs, and writes the
 * user's two kinds of script. loadUser runs the query that userQuery picks for the server, then
 * the schema read that roles use, and fills a UserDef by column position. writeUserScript loads
 * such a definition afresh before it builds anything, while writeUserResourceScript goes through
 * the role's resource source and never loads the user.
 */
#include "security/fuser_load.h"

#include "core/qvsub_text.h"
#include "platform/db/dbquery.h"
#include "security/frole_load.h"
#include "security/fuser_build.h"

using namespace Qt::StringLiterals;

// Each variant gives the login in column 0 and the default schema in column 1, because loadUser
// reads them by position. Azure is tested first, so its text is taken whatever the version.
CatalogQuery userQuery(const ServerKind& server)
{
    // The outer join keeps a user whose sid matches no login: the row still comes back, so
    // loadUser does not take the user for missing.
    if (server.azure) {
        return {u"user.qryUser"_s, u"select b.name, a.default_schema_name from sys.database_principals a "
                                   u"left outer join sys.sql_logins b on a.sid = b.sid "
                                   u"WHERE a.type in ('U', 'S', 'G', 'C', 'K') and a.name = :NAME"_s};
    }
    // The constant second column only keeps the shape of the other variants; loadUser does not
    // read it before version 9.
    if (server.version < 9) {
        return {u"user.qryUser"_s, u"SELECT suser_sname(u.sid), '' FROM sysusers AS u "
                                   u"WHERE (((u.issqlrole != 1 and u.isapprole != 1 ) or (u.sid=0x00)) "
                                   u"and u.isaliased != 1 and u.hasdbaccess != 0) and u.name = :NAME"_s};
    }
    return {u"user.qryUser"_s, u"select suser_sname(u.sid), u.default_schema_name FROM sys.database_principals AS u "
                               u"WHERE u.type in ('U', 'S', 'G', 'C', 'K') and u.name = :NAME"_s};
}

QString userLoginListSql(const ServerKind& server)
{
    if (server.version < 9) {
        return Use(u"master"_s)
            + u"select o.loginname from syslogins as o where not o.name in (N'##MS_SQLResourceSigningCertificate##', "
              u"N'##MS_SQLReplicationSigningCertificate##', N'##MS_SQLAuthenticatorCertificate##', "
              u"N'##MS_AgentSigningCertificate##') order by o.loginname"_s;
    }
    // The id range is inclusive: principals 101 to 255 are left out, 100 and 256 are listed.
    if (server.azure) {
        return u"select o.name from sys.sql_logins o where o.type in ('U', 'G', 'S', 'C', 'K') "
               u"and o.principal_id not between 101 and 255 and o.name <> N'##MS_AgentSigningCertificate##'"_s;
    }
    return Use(u"master"_s)
        + u"select o.name from sys.server_principals o where o.type in ('U', 'G', 'S', 'C', 'K') "
          u"AND o.principal_id not between 101 and 255 AND o.name <> N'##MS_AgentSigningCertificate##' order by o.name"_s;
}

std::optional<UserDef> loadUser(Connection& db, const ServerKind& server, const QString& database, const QString& name)
{
    UserDef def;
    def.database = database;
    def.name = name;
    def.existing = true;
    {
        Query q(&db);
        OpenCatalogQuery(q, userQuery(server), {name}, server.azure ? QString() : database);
        if (q.loadedCount() == 0)
            return std::nullopt;
        def.login = CatalogCell(q, 0, 0);
        // Kept apart from login because loginEditable asks for the login as loaded; a login typed
        // later must not lock its own field.
        def.loadedLogin = def.login;
        if (server.version >= 9)
            def.defaultSchema = CatalogCell(q, 0, 1);
        q.close();
    }
    def.schemasShown = server.version >= 9;
    if (def.schemasShown) {
        // The same read as a role's owned schemas.
        Query q(&db);
        OpenCatalogQuery(q, roleSchemaQuery(), {}, server.azure ? QString() : database);
        for (int r = 0; r < q.loadedCount(); ++r) {
            // The tick needs an exact match of owner and user name, case included.
            const QString owner = CatalogCell(q, r, 1);
            def.schemas.append({CatalogCell(q, r, 0), owner, owner == name});
        }
        q.close();
    }
    return def;
}

SecResourceSource userResourceSource(const QString& database, const QString& user, const QString& connectionLogin)
{
    // A user's securables and permissions are read as a role's: both are database principals.
    return roleResourceSource(database, user, connectionLogin);
}

ScriptWriteResult writeUserScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env, ScriptSink& sink)
{
    const std::optional<UserDef> def = loadUser(db, env.server, request.database, request.name);
    if (!def)
        return ScriptWriteResult::missing();
    // A user's script holds its own "use" once: nothing repeated to drop.
    WriteScriptItems(sink, env.script.Drop ? userDropScript(*def, env) : userCreateScript(*def, env), env, true);
    return ScriptWriteResult::written();
}

ScriptWriteResult writeUserResourceScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                          ScriptSink& sink)
{
    // Nothing is written before version 9, yet the result is "written", so the caller does not see
    // a missing user.
    if (env.server.version < 9)
        return ScriptWriteResult::written();
    WriteScriptItems(sink,
                     secResourceScript(db, userResourceSource(request.database, request.name, QString()), request.name,
                                       request.database, env),
                     env, true);
    return ScriptWriteResult::written();
}

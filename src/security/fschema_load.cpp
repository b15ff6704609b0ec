#include "security/fschema_load.h"

#include "core/qvsub_text.h"
#include "platform/db/dbquery.h"
#include "security/fschema_build.h"

using namespace Qt::StringLiterals;

CatalogQuery schemaOwnerQuery()
{
    return {u"schema.qrySchema"_s, u"SELECT ow.name from sys.schemas sc inner join sys.database_principals ow "
                                   u"on sc.principal_id = ow.principal_id where sc.name = :NAME"_s};
}

QString schemaUserListSql(const QString& database)
{
    return u"use "_s + BracketRawName(database) + u" select name from sysusers order by name"_s;
}

std::optional<SchemaDef> loadSchema(Connection& db, const QString& database, const QString& name)
{
    Query q(&db);
    OpenCatalogQuery(q, schemaOwnerQuery(), {name}, database);
    if (q.isEmpty())
        return std::nullopt;
    return SchemaDef{database, name, CatalogCell(q, 0, 0)};
}

std::optional<QStringList> schemaScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env)
{
    const std::optional<SchemaDef> def = loadSchema(db, request.database, request.name);
    if (!def)
        return std::nullopt;
    return env.script.Drop ? schemaDropScript(*def, env) : schemaCreateScript(*def, env);
}

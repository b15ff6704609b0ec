#include "objects/common/fsource_load.h"

#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

CatalogQuery moduleTextQuery(const ServerKind& server, bool shipped)
{
    const QString object = u"object_id("_s + QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')';
    if (server.azure) {
        const QString view = shipped ? u"sys.system_sql_modules"_s : u"sys.sql_modules"_s;
        return {u"module.qrySource"_s, u"select definition from "_s + view + u" where object_id = "_s + object};
    }
    // Every row at once: reading a row's length from the first row and the text in pieces
    // of 100 characters lost rows longer than the first and trailing blanks, and took about
    // 41 round trips per 4,000-character row. Grouped procedures keep their members apart.
    return {u"module.qrySource"_s, u"select text from syscomments where id = "_s + object + u" order by number, colid"_s};
}

ModuleText readModuleText(Connection& db, const ScriptEnv& env, ModuleKind kind, const QString& database,
                          const QString& schema, const QString& name, bool shipped)
{
    QString where = database;
    if (shipped)
        where = env.server.azure ? QString() : u"master"_s;
    Query q(&db);
    OpenCatalogQuery(q, moduleTextQuery(env.server, shipped), {schema, name}, where);
    const bool emptyWhenAbsent = kind == ModuleKind::View || kind == ModuleKind::Trigger;
    ModuleText result;
    if (q.isEmpty()) {
        const bool empty = !env.server.azure && kind == ModuleKind::Trigger;
        result.status = empty ? ModuleTextStatus::Empty : ModuleTextStatus::NotFound;
        return result;
    }
    const int rows = q.loadedCount();
    bool allNull = true;
    for (int row = 0; row < rows && allNull; ++row)
        allNull = q.cellIsNull(row, 0);
    // The text of an encrypted module, or of one the login may not see, reads as NULL.
    if (allNull) {
        result.status = emptyWhenAbsent ? ModuleTextStatus::Empty : ModuleTextStatus::NotFound;
        return result;
    }
    qsizetype size = 0;
    for (int row = 0; row < rows; ++row)
        size += q.cellText(row, 0).size();
    result.text.reserve(size);
    for (int row = 0; row < rows; ++row)
        result.text += q.cellText(row, 0);
    result.status = result.text.isEmpty() ? ModuleTextStatus::Empty : ModuleTextStatus::Found;
    return result;
}

ScriptWriteResult writeModuleScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                    ScriptSink& sink, ModuleKind kind)
{
    QStringList items;
    if (env.script.Drop) {
        items = moduleDropScript(env, kind, request.database, request.schema, request.name);
    } else {
        const ModuleText stored = readModuleText(db, env, kind, request.database, request.schema, request.name);
        if (stored.status == ModuleTextStatus::NotFound)
            return ScriptWriteResult::missing();
        items = moduleSourceScript(env, kind, request.database, request.schema, request.name, stored.text,
                                   request.newSchema, request.newName);
    }
    WriteScriptItems(sink, items, env);
    return ScriptWriteResult::written();
}

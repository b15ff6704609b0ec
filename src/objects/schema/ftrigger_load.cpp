/*
 * Finds out whether a trigger is disabled and on which table it sits, and builds the lines that
 * disable it again. readTriggerState has to run before the trigger is dropped, since the catalog
 * row goes with it; its result is then handed to DisableTriggerLines. Both the query and the
 * statement have a form for servers before version 9.
 */
#include "objects/schema/ftrigger_load.h"

#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

CatalogQuery triggerStateQuery(const ServerKind& server)
{
    const QString object = u"object_id("_s + QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')';
    if (server.azure || server.version >= 9) {
        return {u"trigger.qryState"_s,
                u"select OBJECTPROPERTY(o.object_id, 'ExecIsTriggerDisabled'), schema_name(t.schema_id), t.name"
                u" from sys.objects o inner join sys.objects t on t.object_id = o.parent_object_id"
                u" where o.object_id = "_s +
                    object};
    }
    return {u"trigger.qryState"_s,
            u"select OBJECTPROPERTY(o.id, 'ExecIsTriggerDisabled'), user_name(t.uid), t.name"
            u" from sysobjects o inner join sysobjects t on t.id = o.parent_obj"
            u" where o.id = "_s +
                object};
}

TriggerState readTriggerState(Connection& db, const ServerKind& server, const QString& database,
                              const QString& schema, const QString& name)
{
    Query q(&db);
    OpenCatalogQuery(q, triggerStateQuery(server), {schema, name}, database);
    TriggerState state;
    // No row leaves found false, and DisableTriggerLines then gives nothing. The inner join also
    // drops a trigger whose parent object has no row.
    if (q.isEmpty())
        return state;
    state.found = true;
    // The cell is compared as text, so a value other than "1" counts as enabled.
    state.disabled = CatalogCell(q, 0, 0) == u"1"_s;
    state.tableSchema = CatalogCell(q, 0, 1);
    state.table = CatalogCell(q, 0, 2);
    return state;
}

QStringList DisableTriggerLines(const ScriptEnv& env, const QString& schema, const QString& name,
                                const TriggerState& state)
{
    if (!state.found || !state.disabled)
        return {};
    const QString table = env.BracketRawName(state.tableSchema) + u'.' + env.BracketRawName(state.table);
    // The older form names the trigger without a schema, the table before it being qualified
    // already.
    const QString statement = !env.server.azure && env.server.serverVer < 9
                                  ? u"ALTER TABLE "_s + table + u" DISABLE TRIGGER "_s + env.BracketRawName(name)
                                  : u"DISABLE TRIGGER "_s + env.BracketRawName(schema) + u'.' +
                                        env.BracketRawName(name) + u" ON "_s + table;
    // The first go ends the trigger's batch; without it the statement would become part of the
    // trigger's body.
    return {kGoItem, statement, kGoItem};
}

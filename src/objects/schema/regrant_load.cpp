/*
 * Reads an object's permissions as script items and appends them to its DROP and CREATE items as
 * one script.
 */
#include "objects/schema/regrant_load.h"

#include "objects/common/rgrant_output_sql.h"

QStringList CapturedGrantItems(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
                               const QString& name)
{
    ScriptEnv forced = env;
    // Only the copy loses the two options; the caller's env keeps them for its other scripts.
    forced.script.Owner = 0;
    forced.script.Database = 0;
    const QStringList lines = grantOutputLines(db, forced, GrantOutputRequest{database, schema, name, false});
    if (lines.isEmpty())
        return {};
    return QStringList{kGoItem} + lines;
}

DefinitionScript RecreateWithGrants(const QStringList& drop, const QStringList& create, const QStringList& grants)
{
    return DefinitionScript{drop + create + grants, true};
}

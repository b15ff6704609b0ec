#pragma once
// What a table's re-creation must put back besides its rows: the CREATE scripts of its
// indexes and triggers and its permissions, captured before the table is dropped. Whatever
// cannot be captured whole refuses the re-creation before anything runs, so that a table
// never comes back without an index, a trigger or a permission it had.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/tables/ftable_model.h"

#include <QList>
#include <QStringList>

class Connection;
class ScriptWriterRegistry;

// The env a captured script is written with, whatever the user's script options say: every
// name with its schema (another schema's table of that name must not get the statements),
// the "use" head, the storage clause, and no DROP.
[[nodiscard]] ScriptEnv captureScriptEnv(const ScriptEnv& env);

// Counts the table's column permissions (GRANT SELECT (c) ...); :OWNER :NAME.
[[nodiscard]] CatalogQuery columnPermissionQuery(const ServerKind& server);
[[nodiscard]] bool hasColumnPermissions(Connection& db, const ServerKind& server, const QString& database,
                                        const QString& schema, const QString& table);

// The side list of a re-creation as script items: the CREATE script of every index (46) and
// trigger (57) node of the list, written by the registry's writers, then the table's GRANT
// and DENY statements. Throws RecreateRefused when the table has column permissions, or
// when a script cannot be written (no writer, the object gone, a catalog error).
[[nodiscard]] QStringList captureSideList(Connection& db, const ScriptEnv& env, const ScriptWriterRegistry& writers,
                                          const TableDef& table, const QList<ConstraintGroup>& nodes);

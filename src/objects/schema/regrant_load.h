#pragma once
// Dropping an object and creating it again loses its permissions, and a failure in between
// loses the object: such scripts carry the permissions read before the drop and run all or
// nothing. Used by the sequence and synonym windows.
#include "objects/common/qvdefform_sql.h"
#include "objects/common/scriptenv_sql.h"

#include <QString>
#include <QStringList>

class Connection;

// The object's GRANT and DENY statements as the catalog holds them now, with the schema
// always named and the object's "use" head, after a "go" item so that they never join the
// text before them (a user's text need not end with "go"); empty when it holds none.
[[nodiscard]] QStringList CapturedGrantItems(Connection& db, const ScriptEnv& env, const QString& database,
                                             const QString& schema, const QString& name);

// The DROP items, the CREATE items (or the user's text) and the captured permissions, all
// or nothing.
[[nodiscard]] DefinitionScript RecreateWithGrants(const QStringList& drop, const QStringList& create,
                                                  const QStringList& grants);

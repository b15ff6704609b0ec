#pragma once
// The table-and-column window's catalog reads, without widgets. Every read runs in the
// given database and leaves the session there; server errors reach the caller.
#include "objects/schema/ffield_model.h"
#include "shell/shell_sql.h"

class Connection;

// The objects of the kinds in the schema whose names pass the find text, sorted once.
[[nodiscard]] QList<FieldObject> loadFieldObjects(Connection& db, const ServerKind& server, const QString& database,
                                                  const QString& schema, FieldKinds kinds, const QString& find);

// The columns of each object in turn (a synonym's from its base object) whose names pass the
// find text, with their own object's key columns marked. With several objects each caption
// names its object.
[[nodiscard]] QList<FieldColumn> loadFieldColumns(Connection& db, const ServerKind& server, const QString& database,
                                                  const QString& schema, const QList<FieldObject>& objects,
                                                  const QString& find);

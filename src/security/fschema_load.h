#pragma once
// The schema window's catalog reads and its hidden writer (codes 4, 125 and 126).
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptwriter_sql.h"
#include "security/fschema_model.h"

#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// The owner of a schema (:NAME), read in the schema's database.
[[nodiscard]] CatalogQuery schemaOwnerQuery();
// The owner box's list: the database's users, after the database's "use" on the same line.
[[nodiscard]] QString schemaUserListSql(const QString& database);

// The schema with its owner; nullopt when the database has no such schema.
[[nodiscard]] std::optional<SchemaDef> loadSchema(Connection& db, const QString& database, const QString& name);

// The hidden writer's script: the DROP script with the script option Drop, else the CREATE
// script; nullopt for a missing schema.
[[nodiscard]] std::optional<QStringList> schemaScript(Connection& db, const ScriptRequest& request,
                                                      const ScriptEnv& env);

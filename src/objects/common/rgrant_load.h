#pragma once
// The permission page's catalog reads: which grantable principal is a user or a role, and
// which rights each of them holds on the object or the database.
#include "objects/common/catalog_sql.h"
#include "objects/common/rgrant_model.h"

class Connection;

// The object's permissions (GRANTEE, PRIVILEGE, PRIVTYPE 204/205/206): :DB, :OWNER, :NAME.
[[nodiscard]] CatalogQuery grantObjectQuery(const ServerKind& server);
// The database's own permissions, same columns, no parameters.
[[nodiscard]] CatalogQuery grantDatabaseQuery(const ServerKind& server);
// Every principal of the database with issqluser (1 a user).
[[nodiscard]] CatalogQuery grantUserTypeQuery();

struct GrantTarget {
    QString database;
    QString schema;   // schema and name empty: the database's own permissions
    QString name;
};

// Refills model.grantees from `grantees` (the grantable principals in list order) with their
// images and marks, the marks also as loaded; the kind and rights stay. Rows naming no
// grantee or no right of the kind are skipped. Without allGrantees only grantees that a
// permission row named stay. Reads run in the target's database; errors reach the caller
// with the model's grantees emptied.
void loadGrants(Connection& db, const ServerKind& server, const GrantTarget& target, const QStringList& grantees,
                bool allGrantees, GrantModel& model);

#pragma once
// The permission script of script output and of a table's re-creation: the GRANT and DENY
// statements of an object's or a database's explicit permissions as the catalog holds them.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/common/scriptwriter_sql.h"

#include <QStringList>

class Connection;

struct GrantOutputRequest {
    QString database;
    QString schema;    // not used for a database
    QString name;
    bool isDB = false;   // the database's own permissions
};

// The permission reads (GRANTEE, PRIVILEGE, GRANTABLE 'YES'/'NO'/'DENY', object or database
// name), ordered by the first three columns. Object forms bind :OWNER and :NAME.
[[nodiscard]] CatalogQuery grantOutputObjectQuery(const ServerKind& server);
[[nodiscard]] CatalogQuery grantOutputDatabaseQuery(const ServerKind& server);

// The script's lines: the use head by the script option Database, then each statement and a
// "go" line. The env names the connection (its database, default schema, server) and the
// options Owner, Database and UseLowerName. On Azure SQL Database another database than the
// connection's gives nothing. Catalog errors reach the caller.
[[nodiscard]] QStringList grantOutputLines(Connection& db, const ScriptEnv& env, const GrantOutputRequest& request);
// The lines, each ended by CR LF, written to the sink or through the script stream writer
// (a memory stream in UTF-16LE, else the env's text-file encoding; no byte-order mark).
void OutputGrant(Connection& db, const ScriptEnv& env, const GrantOutputRequest& request, ScriptSink& sink);
void OutputGrant(Connection& db, const ScriptEnv& env, const GrantOutputRequest& request, const ScriptStream& stream);

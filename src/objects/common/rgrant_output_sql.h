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
// name, and before version 9 the action code), ordered by the first three columns. From
// version 9 a code the tables do not name comes with the catalog's permission name. Object forms bind :OWNER and :NAME.
[[nodiscard]] CatalogQuery grantOutputObjectQuery(const ServerKind& server);
[[nodiscard]] CatalogQuery grantOutputDatabaseQuery(const ServerKind& server);

// The script's lines: the use head by the script option Database, then each statement and a
// "go" line. The env names the connection (its database, default schema, server) and the
// options Owner, Database and UseLowerName. On Azure SQL Database another database than the
// connection's gives nothing. Before version 9 an action without a name becomes the comment
// line "-- 権限を出力できません: action n TO [grantee]" in place of its statement. Catalog errors reach the caller.
[[nodiscard]] QStringList grantOutputLines(Connection& db, const ScriptEnv& env, const GrantOutputRequest& request);
// The lines, each ended by CR LF, written to the sink or through the script stream writer
// (a memory stream in UTF-16LE, else the env's text-file encoding; no byte-order mark).
void OutputGrant(Connection& db, const ScriptEnv& env, const GrantOutputRequest& request, ScriptSink& sink);
void OutputGrant(Connection& db, const ScriptEnv& env, const GrantOutputRequest& request, const ScriptStream& stream);

#pragma once
// Reading a stored module's text from the catalog, and the hidden script writer of
// procedures, functions and triggers built on it.
#include "objects/common/catalog_sql.h"
#include "objects/common/fsource_build.h"
#include "objects/common/scriptwriter_sql.h"

#include <QString>

class Connection;

enum class ModuleTextStatus {
    Found,
    NotFound,   // no such object, or one whose text the login may not read
    Empty,      // the object stores no text: a trigger without rows, a view's NULL definition
};

struct ModuleText {
    ModuleTextStatus status = ModuleTextStatus::NotFound;
    QString text;
};

// The catalog text: the definition of sys.sql_modules on Azure (sys.system_sql_modules for a
// module shipped with the server), else every syscomments row of the object in order, read
// whole in one round trip. The object is bound as :OWNER and :NAME.
[[nodiscard]] CatalogQuery moduleTextQuery(const ServerKind& server, bool shipped = false);

// The stored text of schema.name in `database`. The read runs there (its "use" line in
// front, except for a shipped module on Azure), so it leaves the session in that database;
// a module shipped with the server is read from master elsewhere. Rows are joined without
// separators, keeping every blank. A NULL text (an encrypted object, or one the login may not
// see) is not found for a procedure or function and empty for a view or trigger; no row is
// not found, except a trigger without syscomments rows, which is empty.
[[nodiscard]] ModuleText readModuleText(Connection& db, const ScriptEnv& env, ModuleKind kind, const QString& database,
                                        const QString& schema, const QString& name, bool shipped = false);

// The hidden writer of a procedure, function or trigger: its DROP script when the script
// option Drop is on, else its source (the copy's names in the header when the request names
// a copy), repeated "use" lines and, by the options, blank lines removed. A missing object
// answers missing and writes nothing.
ScriptWriteResult writeModuleScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                    ScriptSink& sink, ModuleKind kind);

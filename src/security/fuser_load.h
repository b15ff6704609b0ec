#pragma once
// The user window's catalog reads, the load of a user with its owned schemas, its リソース
// page's reads (a database principal's, as a role's) and the hidden writers of 2 and 3.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptwriter_sql.h"
#include "security/fuser_model.h"
#include "security/rsecres_load.h"
#include "shell/shell_sql.h"

#include <optional>

class Connection;

// The user's login and default schema (:NAME), in the user's database.
[[nodiscard]] CatalogQuery userQuery(const ServerKind& server);
// The login box's list, with the "use" of master where the server has one.
[[nodiscard]] QString userLoginListSql(const ServerKind& server);

// The user; nullopt when the database has no such user. Owned schemas from version 9.
[[nodiscard]] std::optional<UserDef> loadUser(Connection& db, const ServerKind& server, const QString& database,
                                              const QString& name);
[[nodiscard]] SecResourceSource userResourceSource(const QString& database, const QString& user,
                                                   const QString& connectionLogin);

[[nodiscard]] ScriptWriteResult writeUserScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                                ScriptSink& sink);
[[nodiscard]] ScriptWriteResult writeUserResourceScript(Connection& db, const ScriptRequest& request,
                                                        const ScriptEnv& env, ScriptSink& sink);

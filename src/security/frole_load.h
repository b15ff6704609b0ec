#pragma once
// The role window's catalog reads, each text by one named function, the load of a role with
// its members and owned schemas, the リソース page's classes and reads, and the hidden
// writers of 68.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptwriter_sql.h"
#include "security/frole_model.h"
#include "security/rsecres_load.h"
#include "shell/shell_sql.h"

#include <optional>

class Connection;

// The member candidates with their member mark (:Name the role). Database roles: every SQL
// user but dbo, INFORMATION_SCHEMA and sys, every role but the fixed ones and the role
// itself; server roles: the logins with access but the signing-certificate ones.
[[nodiscard]] CatalogQuery roleMemberQuery(const ServerKind& server, RoleMode mode);
// Every schema with its owner.
[[nodiscard]] CatalogQuery roleSchemaQuery();
// The existence test of a user-defined role: its "no such role" errors count as not found.
[[nodiscard]] CatalogQuery roleExistsQuery();
// The securables of the リソース page: the database's users and its schemas, each marked when
// the role holds a permission on it.
[[nodiscard]] CatalogQuery roleResourceQuery();
// The role's permissions on one securable of the class (4 a principal, 3 a schema).
[[nodiscard]] CatalogQuery roleGrantQuery(int catalogClass);

// The role; nullopt when a user-defined role is not there.
[[nodiscard]] std::optional<RoleDef> loadRole(Connection& db, const ServerKind& server, RoleMode mode,
                                              const QString& database, const QString& owner, const QString& name,
                                              bool existing);

// RsType 0 "ユーザー" (granted by default by the securable itself) and 1 "スキーマ" (by
// connectionLogin).
[[nodiscard]] QList<SecurableClass> roleSecurableClasses(const QString& connectionLogin);
[[nodiscard]] SecResourceSource roleResourceSource(const QString& database, const QString& role,
                                                   const QString& connectionLogin);

// The hidden writers: the CREATE (or, with the script option Drop, the DROP) script; and the
// permission script of a user-defined role from version 9 (nothing for the others).
[[nodiscard]] ScriptWriteResult writeRoleScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                                ScriptSink& sink);
[[nodiscard]] ScriptWriteResult writeRoleResourceScript(Connection& db, const ScriptRequest& request,
                                                        const ScriptEnv& env, ScriptSink& sink);

#pragma once
// The login window's catalog reads: one named function per text, chosen by Azure first and
// the version after it; the load of a login with its options and its user in every database;
// the permission classes and reads of its リソース page; and its hidden writers.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptwriter_sql.h"
#include "security/flogin_model.h"
#include "security/rsecres_load.h"
#include "shell/shell_sql.h"

#include <optional>

class Connection;

// Kind code, default database, language alias, disabled mark of :Name; after "use [master]".
[[nodiscard]] CatalogQuery loginQuery(const ServerKind& server);
// CHECK_POLICY, CHECK_EXPIRATION and the lockout of the SQL Server login :NAME.
[[nodiscard]] CatalogQuery loginOptionQuery(const ServerKind& server);
// The login's user (and its default schema from version 9) in the session's database.
[[nodiscard]] CatalogQuery loginUserQuery(const ServerKind& server);
// The language box's list and the server's default language.
[[nodiscard]] QString languageListSql();
[[nodiscard]] QString defaultLanguageSql();
// The securables of the リソース page: the server when the login holds a server permission,
// every login and every endpoint, each with a mark when the login holds a permission on it.
[[nodiscard]] CatalogQuery loginResourceQuery();
// The login's permissions on one securable of the class (100 server, 101 login, 105 endpoint).
[[nodiscard]] CatalogQuery loginGrantQuery(int catalogClass);

// What a load needs besides the login: the server, the accessible databases in the object
// list's order and the connection's database.
struct LoginContext {
    ServerKind server;
    QStringList databases;
    QString currentDatabase;
};

// The server's default language alias (the last row when there are several).
[[nodiscard]] QString loadDefaultLanguage(Connection& db);
// The accessible databases, as the object list orders them.
[[nodiscard]] QStringList loadLoginDatabases(Connection& db, const ServerKind& server);
// A new login: "master", the default language, a mapping row per database, none ticked.
[[nodiscard]] LoginDef newLogin(Connection& db, const LoginContext& context);
// The login; nullopt when it or (a SQL Server login from version 9) its options are not there.
[[nodiscard]] std::optional<LoginDef> loadLogin(Connection& db, const LoginContext& context, const QString& name);

// The リソース page's classes: server (25 permissions, granted by default by connectionLogin),
// login (granted by default by the securable login itself) and endpoint.
[[nodiscard]] QList<SecurableClass> loginSecurableClasses(const QString& connectionLogin);
// The page's reads for the login, run in "master".
[[nodiscard]] SecResourceSource loginResourceSource(const QString& login, const QString& connectionLogin);

// The hidden writers: the CREATE (or, with the script option Drop, the DROP) script of 119
// and 120, and the permission script of 119 (nothing on Azure and before version 9).
[[nodiscard]] ScriptWriteResult writeLoginScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                                 ScriptSink& sink);
[[nodiscard]] ScriptWriteResult writeLoginResourceScript(Connection& db, const ScriptRequest& request,
                                                         const ScriptEnv& env, ScriptSink& sink);

#pragma once
// What the login, user, role and schema windows share that needs no widget: their table
// (kind word, type code, size key, help context, designed size), the caption that finds an
// open window of a principal, and the script a compile hands to the DDL road.
#include "objects/common/qvdefform_sql.h"
#include "objects/common/scriptenv_sql.h"

#include <QSize>
#include <QString>
#include <QStringList>

struct SecurityKind {
    DefinitionKind definition;   // kind word, type code and size key
    int helpContext = 0;
    QSize designedSize;
};

// The window of a security code: 119 and 120 login, 68 role, 2 and 3 user, 4, 125 and 126
// schema; nullptr for any other code.
[[nodiscard]] const SecurityKind* SecurityKindOf(int objType);
// A server role's window is the role window under another help topic.
inline constexpr int kServerRoleHelpContext = 11300;

// The caption of an existing principal's window, under which an open one is found: kind
// " - " [database "."] name " @ " server "." the connection's database. Logins and server
// roles pass no database: they belong to the server.
[[nodiscard]] QString SecurityCaptionKey(const QString& kindWord, const QString& database, const QString& name,
                                         const QString& server, const QString& currentDatabase);

// Whether a line of the script calls a system procedure ("EXEC sp_...", "execute
// master.dbo.sp_..."): those refuse to run inside a user transaction.
[[nodiscard]] bool HasSystemProcedureCall(const QStringList& items);

// What a compile runs. A principal compiled from its ソース page is dropped and created
// again: a failing CREATE must not leave it gone (a login would lose its SID, password and
// permissions, and its users would be orphaned), so such a script runs all or nothing,
// unless it calls system procedures, which only run outside a transaction; then the user
// is asked first.
struct SecurityCompileScript {
    QStringList items;
    bool allOrNothing = false;
    bool askBeforeRecreate = false;
};
[[nodiscard]] SecurityCompileScript SecurityScriptForRun(const QStringList& drop, const QStringList& body,
                                                         bool recreate);
// The name a box or cell outside the name panel holds: the text the load put there is the
// server's own name (a leading "[" is part of it); text typed or picked since is read as a
// statement would read it, one well-formed bracketed name standing for the name inside.
[[nodiscard]] QString TypedOrLoadedName(const QString& text, const QString& loaded);
// The use line of a database named as the server names it (a leading "[" is part of the
// name), bracketed as the option UseLowerName says.
[[nodiscard]] QString ServerDatabaseUse(const QString& database);
// A Unicode string literal: N'…' with inner quotes doubled.
[[nodiscard]] QString NLiteral(const QString& text);
// "ALTER AUTHORIZATION ON SCHEMA::[schema] TO [owner]" (raw names: a leading "[" is part of one).
[[nodiscard]] QString SchemaOwnershipStatement(const QString& schema, const QString& owner, const ScriptEnv& env);

// The question asked before a re-creation that cannot run all or nothing.
[[nodiscard]] QString RecreateQuestion(const QString& name);

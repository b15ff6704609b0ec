#pragma once
// The view window's catalog reads: one named text per query, chosen by Azure flag and
// version; the load of a view's comments and columns into a ViewDef; its stored text; the
// scripts of its triggers and permissions that a re-creation must restore; and the hidden
// script writer of type 47.
#include "objects/common/catalog_sql.h"
#include "objects/common/fsource_load.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/tables/fview_model.h"

#include <QString>
#include <QStringList>

class Connection;

// The view's comment, identity seed and increment: :OWNER :NAME.
[[nodiscard]] CatalogQuery viewCommentQuery(const ServerKind& server);
// One row per column: name, type, length in bytes, precision, scale, length in characters
// (negative for max), nullability ("Y"/"N" below 9, a Boolean from 9), default, comment,
// identity flag, and from 9 the scale again: :OWNER :NAME.
[[nodiscard]] CatalogQuery viewColumnQuery(const ServerKind& server);
// The triggers of the view with their schema: :OWNER :VIEWNAME.
[[nodiscard]] CatalogQuery viewTriggerQuery(const ServerKind& server);
// Whether the view ships with the server; the object named as a bracketed literal.
[[nodiscard]] QString viewShippedSql(const QString& database, const QString& schema, const QString& name);

// The length cell of a column row by its type (see viewColumnQuery for the fields).
[[nodiscard]] QString viewColumnLength(const ServerKind& server, const QString& type, const QString& precision,
                                       const QString& scale, const QString& charLength, const QString& timeScale);
// The NOT NULL cell from the nullability field.
[[nodiscard]] bool viewColumnNotNull(const ServerKind& server, const QString& nullable);

// Reads the comment and the columns of view.schema.name in view.database into view (their
// saved comments too). False when the view has no column row: not there, or not visible.
bool loadView(Connection& db, const ServerKind& server, ViewDef& view);

// Whether the view ships with the server (asked from version 9 on; never below).
[[nodiscard]] bool viewIsShipped(Connection& db, const ServerKind& server, const QString& database,
                                 const QString& schema, const QString& name);
// The stored text; a view shipped with the server is read from master (on Azure from
// sys.system_sql_modules, without a use line).
[[nodiscard]] ModuleText readViewText(Connection& db, const ScriptEnv& env, const QString& database,
                                      const QString& schema, const QString& name);

// What a re-creation of the view restores after its text: the scripts of its triggers and
// its permissions. ok false names in `failed` what could not be scripted; nothing may run
// then, or the DROP VIEW would lose it for good.
struct ViewRestoreScripts {
    bool ok = true;
    QString failed;
    QString triggers;   // the CREATE TRIGGER scripts, CR LF ended lines
    QStringList grants;
};
// Triggers come through the registry's writer of type 57; a trigger gone meanwhile is
// skipped, no writer or a failing one stops. Permissions are written with the schema.
[[nodiscard]] ViewRestoreScripts captureViewRestoreScripts(Connection& db, const ScriptEnv& env,
                                                           const ScriptWriterRegistry& writers,
                                                           const QString& database, const QString& schema,
                                                           const QString& name);
// "%1 のスクリプトを作成できないため、ビューを再作成できません。"
[[nodiscard]] QString viewRestoreFailedMessage(const QString& what);

// The hidden writer of type 47: the DROP script with the script option Drop, else the full
// script (of the copy when the request names one). Missing when the view or its text is
// not there; failed for a copy of a view whose text cannot be read.
ScriptWriteResult writeViewScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                  ScriptSink& sink);

#pragma once
// What a trigger's compile must restore after its drop: whether it was disabled, and the
// table it belongs to.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptenv_sql.h"

#include <QString>
#include <QStringList>

class Connection;

struct TriggerState {
    bool found = false;
    bool disabled = false;
    QString tableSchema;
    QString table;
};

// OBJECTPROPERTY(..., 'ExecIsTriggerDisabled') with the schema and name of the trigger's
// table; the trigger bound as :OWNER and :NAME.
[[nodiscard]] CatalogQuery triggerStateQuery(const ServerKind& server);
// Read in `database` (its "use" line in front). Catalog errors reach the caller.
[[nodiscard]] TriggerState readTriggerState(Connection& db, const ServerKind& server, const QString& database,
                                            const QString& schema, const QString& name);
// The statements that disable the trigger again after its text ran, in a batch of their
// own: "go", "DISABLE TRIGGER [s].[n] ON [ts].[t]" (before version 9 the table's
// "ALTER TABLE … DISABLE TRIGGER [n]"), "go". Nothing for an enabled trigger.
[[nodiscard]] QStringList DisableTriggerLines(const ScriptEnv& env, const QString& schema, const QString& name,
                                              const TriggerState& state);

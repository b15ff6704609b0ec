#pragma once
// The synonym window's catalog reads and the hidden script writer of type 60.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/schema/fsynonym_model.h"

#include <QStringList>

#include <optional>

class Connection;

// The synonym's schema and stored base-object name: :OWNER :NAME.
[[nodiscard]] CatalogQuery synonymQuery();
// The catalog type letters of the base object (and "IX" for an index): :OWNER :NAME.
[[nodiscard]] CatalogQuery synonymObjectTypeQuery(const ServerKind& server);

// Reads the synonym in its database and splits its base-object name (the type stays empty).
// nullopt when the synonym is not there.
[[nodiscard]] std::optional<SynonymDef> loadSynonym(Connection& db, const QString& database, const QString& schema,
                                                    const QString& name);
// The type name of the base object, read in its own database: the first row whose type name
// is one of `typeNames`; empty when none is.
[[nodiscard]] QString loadSynonymBaseType(Connection& db, const ServerKind& server, const SynonymDef& def,
                                          const QStringList& typeNames);

// The hidden writer of type 60: the DROP script with the script option Drop, else the CREATE
// script (a copy's new names are not taken). Missing when the synonym is not there.
ScriptWriteResult writeSynonymScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                     ScriptSink& sink);

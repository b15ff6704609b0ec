#pragma once
// The index window's catalog reads: one named text per query, chosen by Azure flag and
// version, and the load of one index into an IndexDef. The hidden script writer of type 46
// (writeIndexScript) loads and writes through the same functions.
#include "objects/common/catalog_sql.h"
#include "objects/common/findex_model.h"
#include "objects/common/scriptwriter_sql.h"

#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// The index's row: :NAME :OWNER; narrowed to `table` of `tableOwner` in `database` when
// a table is named.
[[nodiscard]] CatalogQuery indexRowQuery(const ServerKind& server, const QString& database, const QString& tableOwner,
                                         const QString& table);
// The key columns in key order with their direction: :OWNER :TABLENAME :IDXNAME. Every
// column of a columnstore index is a key column.
[[nodiscard]] CatalogQuery indexKeyColumnsQuery(const ServerKind& server);
// The included columns of a nonclustered index (version 9 and later): :OWNER :TABLENAME :IDXNAME.
[[nodiscard]] CatalogQuery indexIncludedColumnsQuery();
// The table's columns in column order: :OWNER :NAME.
[[nodiscard]] CatalogQuery indexTableColumnsQuery();

// Which index to read. An empty table finds the index by schema and name alone; the
// loaded model then names its table.
struct IndexKey {
    QString database;
    QString schema;
    QString name;
    QString table;
};

// Reads the index: its row, its storage (off Azure, for its own table), its key columns
// and its included columns. nullopt when the index is not there.
[[nodiscard]] std::optional<IndexDef> loadIndex(Connection& db, const ServerKind& server, const IndexKey& key);

// The column names of a table, in column order; the read runs in `database`.
[[nodiscard]] QStringList loadIndexTableColumns(Connection& db, const QString& database, const QString& schema,
                                                const QString& table);

// The hidden writer of type 46: loads the index named by request (database, schema, name,
// tableName) and writes its CREATE script, or its DROP script with the script option Drop,
// never with a REBUILD tail. Answers missing when the index is not there.
ScriptWriteResult writeIndexScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                   ScriptSink& sink);

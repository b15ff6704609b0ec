#pragma once
// Reading a table from the catalog: the table window's query texts, chosen by the Azure
// flag first and the version after it, and the load that fills a TableDef in the window's
// order (table row, storage, temporal settings, columns, primary key, constraint list).
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/tables/ftable_model.h"

class Connection;

// ---- the window's queries (each run after the "use" line of the table's database, but the
// temporal read and sp_pkeys) -------------------------------------------------------------
// id, comment, seed, inc of the table; :OWNER :NAME. A name starting "#" (a temporary
// table, whose catalog name carries a suffix) is matched with LIKE and a trailing wildcard.
[[nodiscard]] CatalogQuery tableQuery(const ServerKind& server, const QString& name);
// One row per column in column order; :id.
[[nodiscard]] CatalogQuery tableColumnQuery(const ServerKind& server);
// Constraints (schema, name, type, disabled, ntype); :OWNER :TABLENAME.
[[nodiscard]] CatalogQuery tableConstraintQuery(const ServerKind& server);
// Indexes (schema, name, IsUnique, IsDisabled); :OWNER :TABLENAME.
[[nodiscard]] CatalogQuery tableIndexQuery(const ServerKind& server);
// Triggers (schema, name, disabled, insert, update, delete, instead of, after);
// :OWNER :TABLENAME.
[[nodiscard]] CatalogQuery tableTriggerQuery(const ServerKind& server);
// Temporal settings, version 13 and later; :id.
[[nodiscard]] CatalogQuery tableTemporalQuery();
// The primary key's columns in key order (fourth column); :OWNER :NAME, no "use" line.
[[nodiscard]] CatalogQuery tablePrimaryKeyQuery();

// ---- per-node lookups of the constraint list ---------------------------------------------------
// A primary or unique key's columns in key order; :CONSTNAME :SCHEMA.
[[nodiscard]] CatalogQuery keyColumnsQuery();
// A foreign key's column pairs in key order: own column, referenced schema, referenced
// table, referenced column; :SCHEMA :CONSTNAME. Read from the key itself, so each column
// meets the column it references whatever order the referenced index has.
[[nodiscard]] CatalogQuery foreignKeyColumnsQuery(const ServerKind& server);
// A check constraint's clause; :CONSTNAME :SCHEMA.
[[nodiscard]] CatalogQuery checkClauseQuery();
// An index's key columns in key order, or its included columns in index order (9 and
// later); :OWNER :TABLENAME and the index name.
[[nodiscard]] CatalogQuery indexColumnsQuery(const ServerKind& server, bool included);

enum class TableLoadStatus { Loaded, NotFound };

// Loads schema.name of `database` into `table`. The table is replaced whole only when the
// load ends; a table that is not there (NotFound) or a failing read leaves it as it was.
// A failing primary-key read keeps the key list `table` held and adds the server's text to
// its `unread`. A new table
// (empty name) reads nothing: no columns, no key, the three group nodes. The loader shows
// nothing; the window turns NotFound into its message (smShow) and SilentAbort.
// A reader that shows no constraint (a report without constraint items) skips the list's
// reads; the table then holds the three empty group nodes.
enum class TableConstraints { Read, Skip };
TableLoadStatus loadTable(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
                          const QString& name, TableDef& table, TableConstraints constraints = TableConstraints::Read);

// Refills the constraint list of an existing table (the list's menu actions call it after
// each change they make).
[[nodiscard]] QList<ConstraintGroup> loadConstraintNodes(Connection& db, const ScriptEnv& env, const QString& database,
                                                         const QString& schema, const QString& name);

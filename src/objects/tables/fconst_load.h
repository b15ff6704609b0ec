#pragma once
// Reading a constraint from the catalog, the constraint window's drop-down reads, and the
// two hidden writers built on them: the script output's writer (type 66) and the writer the
// table's CREATE script calls for each of its constraints.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/tables/fconst_model.h"
#include "objects/tables/ftable_build.h"

class Connection;

// ---- catalog texts (each read runs after the "use" line of the database named) -------------
// The constraint's row: TABLE_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER,
// R_CONSTRAINT_NAME, DELETE_RULE, R_TABLE_NAME, DEF_COLUMN_NAME, DEF_VALUE, STATUS,
// UPDATE_RULE; :OWNER :NAME.
[[nodiscard]] CatalogQuery constraintQuery(const ServerKind& server);
// An index's key columns in key order with their descending flag; :OWNER :TABLENAME
// :IDXNAME. A key constraint's columns are those of its index of the same name.
[[nodiscard]] CatalogQuery constraintKeyColumnsQuery(const ServerKind& server);
// A table's columns in column order; :OWNER :NAME.
[[nodiscard]] CatalogQuery constraintTableColumnsQuery();
// The indexes of a referenced table; :OWNER :NAME.
[[nodiscard]] CatalogQuery referencedIndexesQuery(const ServerKind& server);

enum class ConstraintLoadStatus { Loaded, NotFound };

// Reads the existing constraint named by def's database, schema and name into `def` (table,
// type and what the type has; the table's database is the constraint's). A foreign key's
// grid holds its own column pairs in key order, read from the key itself. `def` changes
// only when the load ends; a missing constraint (NotFound) or a failing read leaves it.
ConstraintLoadStatus loadConstraint(Connection& db, const ScriptEnv& env, ConstraintDef& def);

// Drop-down and list reads, each in the order the server returns.
[[nodiscard]] QStringList loadConstraintTableColumns(Connection& db, const QString& database, const QString& schema,
                                                     const QString& table);
[[nodiscard]] QList<KeyColumn> loadIndexKeyColumns(Connection& db, const ServerKind& server, const QString& database,
                                                   const QString& schema, const QString& table, const QString& index);
[[nodiscard]] QStringList loadReferencedIndexes(Connection& db, const ServerKind& server, const QString& database,
                                                const QString& schema, const QString& table);
// A new reference proposes the referenced index's key columns, in key order, each with an
// empty column of this table.
[[nodiscard]] QList<ForeignKeyPair> loadReferencePairs(Connection& db, const ServerKind& server,
                                                       const QString& database, const QString& schema,
                                                       const QString& table, const QString& index);

// ---- hidden writers ------------------------------------------------------------------------
// Script output: the DROP script when the env's Drop option is on, else the ADD script,
// repeated "use" lines and (by NullLine) blank lines removed.
ScriptWriteResult writeConstraintScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                        ScriptSink& sink);
// Registers writeConstraintScript for type 66 in ScriptWriters().
void RegisterConstraintScriptWriter();

// The table's CREATE script asks for each constraint of its list: the ADD script lines of
// the constraint (database, constraintSchema, name) written for tableSchema.table, which
// name a copy's table in copy mode; nothing for a constraint that is not there. The env
// carries the table window's source mode. Written for another table than its own, the
// constraint takes copyName when one is given, else a fresh name (copiedConstraintName),
// added to copyNames, which holds the names given so far in the same table's script.
void GetStorageScript(Connection& db, const ScriptEnv& env, const QString& database, const QString& constraintSchema,
                      const QString& name, const QString& tableSchema, const QString& table, QStringList& lines,
                      QStringList& copyNames, const QString& copyName = QString());

// GetStorageScript as the table builders' writer, on a session.
class ConstraintStorageScriptWriter final : public ConstraintScriptWriter {
public:
    // renames: the names a copy's constraints take instead of made-up ones (old to new).
    ConstraintStorageScriptWriter(Connection& db, const ScriptEnv& env, QHash<QString, QString> renames = {})
        : m_db(db), m_env(env), m_renames(std::move(renames))
    {
    }
    void write(const QString& database, const QString& schema, const QString& table, const ConstraintNode& node,
               QStringList& items) override;

private:
    Connection& m_db;
    ScriptEnv m_env;
    QStringList m_copyNames;
    QHash<QString, QString> m_renames;
};

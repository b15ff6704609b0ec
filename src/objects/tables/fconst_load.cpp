/*
 * Reads constraints and their related column and index lists from the server's catalog, and writes
 * constraint scripts from what was read. loadConstraint takes one catalog row for the type and its
 * own fields, then runs further queries for key columns, storage or foreign-key pairs. Both script
 * paths, the registered writer and GetStorageScript, load under the source's names first and put a
 * copy's names into the definition afterwards. The order matters, because the catalog does not
 * know the copy's names. The script text itself comes from the build functions.
 */
#include "objects/tables/fconst_load.h"

#include "objects/tables/fconst_build.h"
#include "objects/tables/ftable_load.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

// Positions of the columns in constraintQuery's result, counted from 0. The order must stay that
// of the query's select list.
enum ConstColumn {
    kTableName,
    kConstraintType,
    kSearchCondition,
    kRefOwner,
    kRefConstraint,
    kDeleteRule,
    kRefTable,
    kDefColumn,
    kDefValue,
    kStatus,
    kUpdateRule,
};

QStringList firstColumn(Query& q)
{
    QStringList names;
    names.reserve(q.loadedCount());
    for (int row = 0; row < q.loadedCount(); ++row)
        names << CatalogCell(q, row, 0);
    return names;
}

// Accepts a flag as "1" or as "true" in any letter case; other text, the empty one included,
// counts as not set.
bool flagSet(const QString& text)
{
    return text == u"1"_s || text.compare(u"True"_s, Qt::CaseInsensitive) == 0;
}

// The key's own pairs: its column and the column it references, in the key's column order.
// The key also names the table it references: the constraint row does not when the key
// refers to a unique index rather than a key constraint (servers before 10).
void loadForeignKeyPairs(Connection& db, const ScriptEnv& env, ConstraintDef& def)
{
    Query q(&db);
    OpenCatalogQuery(q, foreignKeyColumnsQuery(env.server), {def.schema, def.name}, def.database);
    def.pairs.clear();
    for (int row = 0; row < q.loadedCount(); ++row)
        def.pairs << ForeignKeyPair{CatalogCell(q, row, 3), CatalogCell(q, row, 0)};
    // Schema and table are replaced together, and only if the first row names a table. Otherwise
    // the values from the constraint row stay.
    if (!q.isEmpty() && !CatalogCell(q, 0, 2).isEmpty()) {
        def.refSchema = CatalogCell(q, 0, 1);
        def.refTable = CatalogCell(q, 0, 2);
    }
}

} // namespace

ConstraintLoadStatus loadConstraint(Connection& db, const ScriptEnv& env, ConstraintDef& def)
{
    // Work goes on in a copy that replaces def only at the end. If the constraint is not found or
    // a query throws, the caller's definition is unchanged.
    ConstraintDef read = def;
    read.isNew = false;
    // Filled in before the storage read below, which looks in the table's database.
    if (read.tableDatabase.isEmpty())
        read.tableDatabase = read.database;
    Query q(&db);
    OpenCatalogQuery(q, constraintQuery(env.server), {read.schema, read.name}, read.database);
    if (q.isEmpty())
        return ConstraintLoadStatus::NotFound;
    const auto type = constraintTypeOf(CatalogCell(q, 0, kConstraintType));
    // A row with an unknown type code is reported like a missing constraint, because no script can
    // be built for it.
    if (!type)
        return ConstraintLoadStatus::NotFound;
    read.type = *type;
    read.table = CatalogCell(q, 0, kTableName);
    switch (read.type) {
    case ConstraintType::Check:
        read.checkExpression = CatalogCell(q, 0, kSearchCondition);
        break;
    case ConstraintType::Foreign:
        read.refSchema = CatalogCell(q, 0, kRefOwner);
        read.refIndex = CatalogCell(q, 0, kRefConstraint);
        read.refTable = CatalogCell(q, 0, kRefTable);
        read.deleteRule = referentialActionOf(CatalogCell(q, 0, kDeleteRule));
        read.updateRule = referentialActionOf(CatalogCell(q, 0, kUpdateRule));
        break;
    case ConstraintType::Default:
        read.defaultColumn = CatalogCell(q, 0, kDefColumn);
        read.defaultExpression = CatalogCell(q, 0, kDefValue);
        break;
    case ConstraintType::PrimaryKey:
    case ConstraintType::Unique:
        break;
    }
    // The status is a disabled flag, so "0" means enabled. The other types cannot be disabled, and
    // their value stays as the caller passed it.
    if (read.type == ConstraintType::Foreign || read.type == ConstraintType::Check)
        read.enabled = CatalogCell(q, 0, kStatus) == u"0"_s;
    // The first result is finished with before more queries run on the same connection.
    q.close();

    if (read.type == ConstraintType::PrimaryKey || read.type == ConstraintType::Unique) {
        if (!env.server.azure)
            loadStorage(db, env.server, {66, read.tableDatabase, read.schema, read.name, {}}, read.storage);
        // The constraint's name serves as the index name, since the server names a key's index
        // after its constraint.
        read.keyColumns = loadIndexKeyColumns(db, env.server, read.database, read.schema, read.table, read.name);
    } else if (read.type == ConstraintType::Foreign) {
        // Has to follow the switch above, as it may replace the refSchema and refTable set there.
        loadForeignKeyPairs(db, env, read);
    }
    def = std::move(read);
    return ConstraintLoadStatus::Loaded;
}

QStringList loadConstraintTableColumns(Connection& db, const QString& database, const QString& schema,
                                       const QString& table)
{
    Query q(&db);
    OpenCatalogQuery(q, constraintTableColumnsQuery(), {schema, table}, database);
    return firstColumn(q);
}

// Works for any index name, so it serves a key constraint's own columns and those of a referenced
// index alike. The rows keep the order in which the query returns them, which becomes the column
// order in the scripts.
QList<KeyColumn> loadIndexKeyColumns(Connection& db, const ServerKind& server, const QString& database,
                                     const QString& schema, const QString& table, const QString& index)
{
    Query q(&db);
    OpenCatalogQuery(q, constraintKeyColumnsQuery(server), {schema, table, index}, database);
    QList<KeyColumn> columns;
    for (int row = 0; row < q.loadedCount(); ++row)
        columns << KeyColumn{CatalogCell(q, row, 0), flagSet(CatalogCell(q, row, 1))};
    return columns;
}

QStringList loadReferencedIndexes(Connection& db, const ServerKind& server, const QString& database,
                                  const QString& schema, const QString& table)
{
    Query q(&db);
    OpenCatalogQuery(q, referencedIndexesQuery(server), {schema, table}, database);
    return firstColumn(q);
}

// The direction is dropped, because a foreign key's column list has none. An index on X and Y DESC
// gives two pairs holding X and Y, the other side empty.
QList<ForeignKeyPair> loadReferencePairs(Connection& db, const ServerKind& server, const QString& database,
                                         const QString& schema, const QString& table, const QString& index)
{
    QList<ForeignKeyPair> pairs;
    for (const KeyColumn& c : loadIndexKeyColumns(db, server, database, schema, table, index))
        pairs << ForeignKeyPair{c.name, {}};
    return pairs;
}

// ---- hidden writers ------------------------------------------------------------------------

ScriptWriteResult writeConstraintScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                        ScriptSink& sink)
{
    ConstraintDef def;
    def.database = request.database;
    def.tableDatabase = request.database;
    def.schema = request.schema;
    def.name = request.name;
    if (loadConstraint(db, env, def) == ConstraintLoadStatus::NotFound)
        return ScriptWriteResult::missing();
    // A copy is the same constraint on the table of the same name in the new schema.
    if (IsCopyRequest(request)) {
        def.schema = request.newSchema;
        def.name = request.newName;
    }
    // The Drop option writes the drop script instead of the add, not ahead of it. Either one uses
    // the names set above, so a copy's drop aims at the copy.
    WriteScriptItems(sink, env.script.Drop ? constraintDropScript(def, env) : constraintCreateScript(def, env), env);
    return ScriptWriteResult::written();
}

void RegisterConstraintScriptWriter()
{
    // Has to run before a script for type 66 is asked for; the number is the key under which the
    // writer is found.
    ScriptWriters().add(66, writeConstraintScript);
}

// Appends one constraint to a table's script in lines. A constraint that is not found adds nothing
// and raises no error.
void GetStorageScript(Connection& db, const ScriptEnv& env, const QString& database, const QString& constraintSchema,
                      const QString& name, const QString& tableSchema, const QString& table, QStringList& lines,
                      QStringList& copyNames, const QString& copyName)
{
    ConstraintDef def;
    def.database = database;
    def.tableDatabase = database;
    def.schema = constraintSchema;
    def.name = name;
    if (loadConstraint(db, env, def) == ConstraintLoadStatus::NotFound)
        return;
    // A copy's constraints are written for the copy's table, under names of their own: the
    // source's names are taken in the schema, where constraint names are unique.
    const bool copy = tableSchema.compare(def.schema, Qt::CaseInsensitive) != 0 ||
                      table.compare(def.table, Qt::CaseInsensitive) != 0;
    // A name given by the caller is taken as it is; otherwise one is made that avoids copyNames.
    // Either is then recorded, so the next constraint of the same copy steers clear of it.
    if (copy) {
        def.name = copyName.isEmpty() ? copiedConstraintName(def, table, copyNames) : copyName;
        copyNames << def.name;
    }
    // Only now may the source's schema and table be overwritten: the comparison above needs them.
    def.schema = tableSchema;
    def.table = table;
    QStringList own = ScriptLines(constraintCreateScript(def, env));
    // Blank lines are removed from this constraint's lines before they are joined on, so those the
    // caller already has in lines stay untouched.
    RemoveBlankLines(own, env);
    lines += own;
}

void ConstraintStorageScriptWriter::write(const QString& database, const QString& schema, const QString& table,
                                          const ConstraintNode& node, QStringList& items)
{
    // A node without a schema is looked up in the table's. A name missing from m_renames gives an
    // empty copyName, which asks for a generated one. m_copyNames lives on between calls, so names
    // stay distinct across all constraints written through this object.
    GetStorageScript(m_db, m_env, database, node.schema.isEmpty() ? schema : node.schema, node.name, schema, table,
                     items, m_copyNames, m_renames.value(node.name));
}

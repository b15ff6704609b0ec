/*
 * Reads one index from the server catalog into a model and writes its script from there. loadIndex
 * runs the row query first, because the database and table names it returns steer the storage and
 * column reads that follow. The query functions only build text; their parameters are bound by
 * position, so the order of the values in loadIndex must follow the order of the parameters in the
 * text. writeIndexScript loads through the same path, renames the model for a copy and passes it
 * to the script builders.
 */
#include "objects/common/findex_load.h"

#include "objects/common/findex_build.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

// Decides both which text is sent and how loadIndex reads the answer, since the third column of
// the index row means different things on the two sides.
bool indexCatalogViews(const ServerKind& server)
{
    return server.azure || server.version >= 9;
}

// A bit reads as "True" or "1", depending on the driver's conversion.
bool isTrue(const QString& text)
{
    return text == u"1"_s || text.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

// The join of both column reads: the index's columns of the table named by :OWNER and
// :TABLENAME, the index named by :IDXNAME.
QString indexColumnsFrom()
{
    // Ties the three views together by object, column and index id but picks no table; without
    // indexColumnsOf behind it the read would cover every index in the database.
    return u" from sys.index_columns a ,sys.columns b , sys.indexes c "
           u" where a.object_id = b.object_id "
           u"   and b.object_id = c.object_id "
           u"   and a.column_id = b.column_id "
           u"   and a.index_id  = c.index_id "_s;
}

// An index name is unique only within its table, so the table's object id and the name are both
// needed to hit one index.
QString indexColumnsOf()
{
    return u"   and a.object_id = object_id("_s + QuotedNameExpr({u":OWNER"_s, u":TABLENAME"_s}) +
           u") "
           u"   and c.name      = :IDXNAME"_s;
}

} // namespace

CatalogQuery indexRowQuery(const ServerKind& server, const QString& database, const QString& tableOwner,
                           const QString& table)
{
    // Both texts return their first six columns in the same order, because loadIndex reads them by
    // position. The two further columns of the newer text are not read there.
    QString sql;
    // Holds a condition with its bracket still open; the table literal and the closing bracket are
    // appended below when a table is named. Without it, an index name used on several tables of
    // the schema matches several rows.
    QString narrow;
    if (indexCatalogViews(server)) {
        sql = u"select db_name(), object_name(a.object_id) , a.type , a.is_unique , a.is_disabled , a.fill_factor, "
              u"a.is_primary_key, a.is_unique_constraint from sys.indexes a inner join sysobjects b on a.object_id = "
              u"b.id where a.name = :NAME and b.uid = schema_id(:OWNER)"_s;
        narrow = u" and a.object_id = object_id("_s;
    } else {
        sql = u"select db_name(), object_name(a.id), indexproperty(a.id, a.name, 'IsClustered'), indexproperty(a.id, "
              u"a.name, 'IsUnique'), indexproperty(a.id, a.name, 'IsDisabled'), indexproperty(a.id, a.name, "
              u"'IndexFillFactor') from sysindexes a inner join sysobjects b on a.id = b.id where a.name = :NAME and "
              u"b.uid = user_id(:OWNER) "_s;
        narrow = u" and a.id = object_id("_s;
    }
    // Each part bracketed: a table whose name holds "." or "'" is still found.
    if (!table.isEmpty())
        sql += narrow + ObjectNameLiteral({database, tableOwner, table}) + u')';
    return {u"index.qryIndex"_s, sql};
}

CatalogQuery indexKeyColumnsQuery(const ServerKind& server)
{
    // Only type 2, the nonclustered rowstore index, loses its included columns here; a columnstore
    // index keeps every column, even one flagged as included. Both texts return the name first and
    // the direction second.
    if (indexCatalogViews(server)) {
        // A rowstore key lists its columns by key_ordinal; a columnstore index has none (all
        // 0) and lists them by index_column_id.
        return {u"index.qryIdxCol"_s,
                u" select b.name, a.is_descending_key"_s + indexColumnsFrom() +
                    u"   and not(a.is_included_column = 1 and c.type = 2) "_s + indexColumnsOf() +
                    u" order by a.key_ordinal, a.index_column_id"_s};
    }
    return {u"index.qryIdxCol"_s,
            u" select b.name, indexkey_property(b.id, a.indid, c.keyno, 'IsDescending') from sysindexes a, "
            u"syscolumns b, sysindexkeys c "
            u" where a.id    = b.id "
            u"   and b.id    = c.id "
            u"   and a.indid = c.indid "
            u"   and b.colid = c.colid "
            u"   and b.id    = object_id("_s +
                QuotedNameExpr({u":OWNER"_s, u":TABLENAME"_s}) +
                u") "
                u"   and a.name  = :IDXNAME"
                u" order by c.keyno"_s};
}

// Takes exactly the rows that the key column read leaves out, so a column lands in one list or the
// other. The two conditions must change together.
CatalogQuery indexIncludedColumnsQuery()
{
    return {u"index.QryIdxAddCols"_s, u" select b.name"_s + indexColumnsFrom() +
                                          u"   and a.is_included_column = 1 and c.type = 2 "_s + indexColumnsOf() +
                                          u" order by a.index_column_id"_s};
}

CatalogQuery indexTableColumnsQuery()
{
    return {u"index.qryTabCol"_s, u"select name from syscolumns where id = object_id("_s +
                                      QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u") order by colorder"_s};
}

std::optional<IndexDef> loadIndex(Connection& db, const ServerKind& server, const IndexKey& key)
{
    IndexDef def;
    def.database = key.database;
    def.schema = key.schema;
    def.name = key.name;
    def.tableOwner = key.schema;
    def.table = key.table;

    Query q(&db);
    // If several rows match, which can happen when the key names no table, the first one is taken.
    OpenCatalogQuery(q, indexRowQuery(server, key.database, def.tableOwner, key.table), {key.name, def.tableOwner},
                     key.database);
    if (q.isEmpty())
        return std::nullopt;
    // The server's own names replace the caller's, and an empty table name is filled in here; the
    // later reads depend on it.
    def.database = CatalogCell(q, 0, 0);
    def.table = CatalogCell(q, 0, 1);
    const QString type = CatalogCell(q, 0, 2);
    // Type "1" is clustered in the newer text, and "1" is also a true IsClustered in the older
    // one, so one test fits both. "6" means columnstore only as a type, hence the version test on
    // the next assignment.
    def.clustered = type == u"1"_s;
    if (indexCatalogViews(server))
        def.columnStore = type == u"6"_s;
    def.unique = isTrue(CatalogCell(q, 0, 3));
    // The cell says disabled, so it is inverted; an empty cell leaves the index enabled.
    def.enabled = !isTrue(CatalogCell(q, 0, 4));
    const QString fillFactor = CatalogCell(q, 0, 5);
    // A fill factor of 0 is the server's default and gets no clause: "0" leaves the field empty,
    // "80" sets the flag and keeps the text.
    def.fillFactorSet = fillFactor.toInt() > 0;
    if (def.fillFactorSet)
        def.fillFactor = fillFactor;
    q.close();

    // Bound to the index's own table, so its filegroup is found also when the caller named
    // no table.
    if (!server.azure)
        loadStorage(db, server, {46, def.database, def.schema, def.name, def.table}, def.storage);

    // Schema, table, index: the order of :OWNER, :TABLENAME and :IDXNAME in both column texts.
    const QVariantList columnsOf{def.schema, def.table, def.name};
    OpenCatalogQuery(q, indexKeyColumnsQuery(server), columnsOf, def.database);
    for (int row = 0; row < q.loadedCount(); ++row)
        def.keys.append({CatalogCell(q, row, 0), isTrue(CatalogCell(q, row, 1))});
    q.close();
    if (indexCatalogViews(server)) {
        OpenCatalogQuery(q, indexIncludedColumnsQuery(), columnsOf, def.database);
        def.included = CatalogColumn(q);
    }
    return def;
}

// A table that does not exist gives an empty list, because object_id then yields null and matches
// no row.
QStringList loadIndexTableColumns(Connection& db, const QString& database, const QString& schema, const QString& table)
{
    Query q(&db);
    OpenCatalogQuery(q, indexTableColumnsQuery(), {schema, table}, database);
    return CatalogColumn(q);
}

ScriptWriteResult writeIndexScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env, ScriptSink& sink)
{
    std::optional<IndexDef> def =
        loadIndex(db, env.server, {request.database, request.schema, request.name, request.tableName});
    if (!def)
        return ScriptWriteResult::missing();
    // A copy is the same index on the table of the same name in the new schema.
    if (IsCopyRequest(request)) {
        // Done after the load, which needs the old names. Database, table name, columns and
        // storage stay as read.
        def->schema = request.newSchema;
        def->tableOwner = request.newSchema;
        def->name = request.newName;
    }
    WriteScriptItems(sink, env.script.Drop ? indexDropScript(*def, env) : indexCreateScript(*def, env, true), env);
    return ScriptWriteResult::written();
}

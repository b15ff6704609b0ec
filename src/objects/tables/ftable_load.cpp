/*
 * Reads one table from the catalog into a TableDef. loadTable works on a local definition and
 * hands it to the caller only at the end, so a read that throws midway does not leave a
 * half-filled table. The table row comes first because the later steps use what it brings: the id
 * selects the temporal settings and the columns, and the seed and increment make up the identity
 * text. Cells arrive as text and are converted here; the older fields are taken by position, the
 * ones that depend on the server by column name.
 */
#include "objects/tables/ftable_load.h"

#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

QString cell(const Query& q, int row, int col)
{
    return CatalogCell(q, row, col);
}

int fieldIndex(Query& q, const QString& name)
{
    // The first match wins and case is ignored. Callers pass the -1 on to cell() as a column
    // number and count on it reading as empty.
    for (int i = 0; i < q.fieldCount(); ++i) {
        if (q.field(i).fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Positions in the rows of tableColumnQuery, so a change to that query's column order must be
// repeated here. Position 2 is passed over.
enum ColumnField {
    kName = 0,
    kType = 1,
    kPrecision = 3,
    kScale = 4,
    kMaxLength = 5,
    kNullable = 6,
    kDefault = 7,
    kComment = 8,
    kIsIdentity = 9,
    kIsPrimary = 10,
    kSecondScale = 11,   // the fractional-second scale, from version 9
};

// The length cell by the upper-cased type.
QString lengthCell(const Query& q, int row, const QString& type, const ServerKind& server)
{
    const QString upper = type.toUpper();
    if (upper == u"CHAR"_s || upper == u"NCHAR"_s || upper == u"BINARY"_s)
        return cell(q, row, kMaxLength);
    if (upper == u"VARCHAR"_s || upper == u"NVARCHAR"_s || upper == u"VARBINARY"_s) {
        const QString length = cell(q, row, kMaxLength);
        // A maximum length of "-1" is shown as "max" from version 9 on; "50" stays "50".
        return length == u"-1"_s && server.version >= 9 ? u"max"_s : length;
    }
    // Precision 10 and scale 2 give "10,2", without a blank.
    if (upper == u"NUMERIC"_s || upper == u"DECIMAL"_s)
        return cell(q, row, kPrecision) + u',' + cell(q, row, kScale);
    // Below version 10 FLOAT matches none of the remaining tests and ends with an empty length,
    // like INT.
    if (upper == u"FLOAT"_s && server.version >= 10)
        return cell(q, row, kPrecision);
    if (upper == u"DATETIME2"_s || upper == u"DATETIMEOFFSET"_s || upper == u"TIME"_s)
        return server.version >= 9 ? cell(q, row, kSecondScale) : QString();
    return {};
}

// The columns of the properties by name; a server that lacks one reads it as false or empty.
struct PropertyFields {
    // Looks up each column number once per query, so that read() need not search the field names
    // again for each row. The query must already be open, and the numbers hold only for that
    // result.
    explicit PropertyFields(Query& q)
        : computed(fieldIndex(q, u"is_computed"_s)), definition(fieldIndex(q, u"computed_definition"_s)),
          persisted(fieldIndex(q, u"is_persisted"_s)), rowGuid(fieldIndex(q, u"is_rowguidcol"_s)),
          notForReplication(fieldIndex(q, u"is_not_for_replication"_s)), xmlSchema(fieldIndex(q, u"xml_schema"_s)),
          xmlCollection(fieldIndex(q, u"xml_collection"_s)), xmlDocument(fieldIndex(q, u"is_xml_document"_s)),
          sparse(fieldIndex(q, u"is_sparse"_s)), columnSet(fieldIndex(q, u"is_column_set"_s)),
          fileStream(fieldIndex(q, u"is_filestream"_s)), generatedAlways(fieldIndex(q, u"generated_always_type"_s)),
          hidden(fieldIndex(q, u"is_hidden"_s)), encryptionType(fieldIndex(q, u"encryption_type"_s)),
          encryptionKey(fieldIndex(q, u"encryption_key"_s)),
          encryptionAlgorithm(fieldIndex(q, u"encryption_algorithm_name"_s)), graphType(fieldIndex(q, u"graph_type"_s))
    {
    }

    [[nodiscard]] ColumnProperties read(const Query& q, int row) const
    {
        const auto bit = [&](int col) { return catalogBit(cell(q, row, col)); };
        ColumnProperties p;
        // A property that depends on another is read only when the leading one is set: definition
        // and persisted after computed, the schema and document flag after an XML collection, the
        // key and algorithm after an encryption type. Otherwise they keep the defaults of
        // ColumnProperties.
        p.computed = bit(computed);
        if (p.computed) {
            p.definition = cell(q, row, definition);
            p.persisted = bit(persisted);
        }
        p.rowGuid = bit(rowGuid);
        p.notForReplication = bit(notForReplication);
        p.xmlCollection = cell(q, row, xmlCollection);
        if (!p.xmlCollection.isEmpty()) {
            p.xmlSchema = cell(q, row, xmlSchema);
            p.xmlDocument = bit(xmlDocument);
        }
        p.sparse = bit(sparse);
        p.columnSet = bit(columnSet);
        p.fileStream = bit(fileStream);
        p.generatedAlways = cell(q, row, generatedAlways).toInt();
        p.hidden = bit(hidden);
        // toInt() gives 0 for empty text, so a server without this column reports the type as 0
        // and the key and algorithm are not read.
        p.encryptionType = cell(q, row, encryptionType).toInt();
        if (p.encryptionType != 0) {
            p.encryptionKey = cell(q, row, encryptionKey);
            p.encryptionAlgorithm = cell(q, row, encryptionAlgorithm);
        }
        p.graphType = cell(q, row, graphType).toInt();
        return p;
    }

    int computed, definition, persisted, rowGuid, notForReplication, xmlSchema, xmlCollection, xmlDocument, sparse,
        columnSet, fileStream, generatedAlways, hidden, encryptionType, encryptionKey, encryptionAlgorithm, graphType;
};

QList<TableColumn> readColumns(Connection& db, const ServerKind& server, const TableDef& t)
{
    Query q(&db);
    OpenCatalogQuery(q, tableColumnQuery(server), {t.id}, t.database);
    const int collation = fieldIndex(q, u"collation"_s);
    const int mask = !server.azure && server.version >= 13 ? fieldIndex(q, u"masking_function"_s) : -1;
    const PropertyFields properties(q);
    // One text serves the whole table: seed 1 and increment 1 give "IDENTITY(1, 1)", the same
    // spelling DefaultPickList offers.
    const QString identity = u"IDENTITY(%1, %2)"_s.arg(t.identitySeed).arg(t.identityIncrement);
    QList<TableColumn> columns;
    columns.reserve(q.loadedCount());
    for (int row = 0; row < q.loadedCount(); ++row) {
        TableColumn c;
        c.position = row + 1;
        c.primary = cell(q, row, kIsPrimary) == u"Y"_s;
        c.name = cell(q, row, kName);
        c.type = cell(q, row, kType);
        c.length = lengthCell(q, row, c.type, server);
        c.notNull = cell(q, row, kNullable) != u"Y"_s;
        // The identity text takes the place of the default, so the default cell of an identity
        // column is not read.
        if (cell(q, row, kIsIdentity) == u"1"_s) {
            c.defaultValue = identity;
        } else {
            c.defaultValue = cell(q, row, kDefault);
            // A default spelled exactly "NULL" is treated as no default.
            if (c.defaultValue == u"NULL"_s)
                c.defaultValue.clear();
        }
        c.collation = cell(q, row, collation);
        c.mask = cell(q, row, mask);
        c.comment = cell(q, row, kComment);
        c.properties = properties.read(q, row);
        columns << c;
    }
    return columns;
}

// The table row's kind columns by name; a server without one reads it as none.
TableKind readKind(Query& q)
{
    // Reads row 0 without a check, so the caller must have ruled out an empty result. A row
    // flagged as both node and edge would count as a node.
    TableKind kind;
    kind.fileStreamGroup = cell(q, 0, fieldIndex(q, u"filestream_group"_s));
    if (catalogBit(cell(q, 0, fieldIndex(q, u"is_node"_s))))
        kind.graph = TableGraph::Node;
    else if (catalogBit(cell(q, 0, fieldIndex(q, u"is_edge"_s))))
        kind.graph = TableGraph::Edge;
    kind.ledgerType = cell(q, 0, fieldIndex(q, u"ledger_type"_s)).toInt();
    kind.ledgerViewSchema = cell(q, 0, fieldIndex(q, u"ledger_view_schema"_s));
    kind.ledgerView = cell(q, 0, fieldIndex(q, u"ledger_view"_s));
    return kind;
}

void readTemporal(Connection& db, TableDef& t)
{
    Query q(&db);
    OpenCatalogQuery(q, tableTemporalQuery(), {t.id});
    // Set before the test for an empty result: a table without temporal settings counts as loaded
    // too, with consistency switched on and the rest at its defaults.
    t.temporalLoaded = true;
    t.temporal = TableTemporal();
    t.temporal.consistency = true;
    if (q.isEmpty())
        return;
    t.temporal.type = cell(q, 0, 0).toInt();
    // Other types keep the names read below but leave create false.
    t.temporal.create = t.temporal.type == 2;
    t.temporal.historySchema = cell(q, 0, 1);
    t.temporal.historyTable = cell(q, 0, 2);
    t.temporal.startColumn = cell(q, 0, 3);
    t.temporal.startHidden = cell(q, 0, 5) == u"1"_s;
    t.temporal.endColumn = cell(q, 0, 6);
    t.temporal.endHidden = cell(q, 0, 8) == u"1"_s;
}

// sp_pkeys answers in key order; its fourth column is the column name. The call runs where
// the load's earlier reads left the session. A failing call keeps the list held before and
// leaves the server's text for the window to show.
void readPrimaryKey(Connection& db, TableDef& t)
{
    try {
        Query q(&db);
        OpenCatalogQuery(q, tablePrimaryKeyQuery(), {t.schema, t.name});
        // Collected aside and assigned after the last row, so an error partway does not leave half
        // a key in t.primary. Only DbError is held back here; another exception ends the load.
        QStringList keys;
        for (int row = 0; row < q.loadedCount(); ++row)
            keys << cell(q, row, 3);
        t.primary = keys;
    } catch (const DbError& e) {
        t.unread << e.message();
    }
}

} // namespace

TableLoadStatus loadTable(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
                          const QString& name, TableDef& table, TableConstraints constraints)
{
    TableDef t;
    t.database = database;
    t.schema = schema;
    t.name = name;
    // Carries the caller's key list into the new definition, so that readPrimaryKey has something
    // to keep when its call fails.
    t.primary = table.primary;
    if (t.isNew()) {
        t.primary.clear();
        table = t;
        return TableLoadStatus::Loaded;
    }
    {
        // The block ends this query before the next reads start on the connection. An empty result
        // returns while the caller's table is still untouched.
        Query q(&db);
        OpenCatalogQuery(q, tableQuery(env.server, name), {schema, name}, database);
        if (q.isEmpty())
            return TableLoadStatus::NotFound;
        t.id = cell(q, 0, 0).toInt();
        t.comment = cell(q, 0, 1);
        t.identitySeed = cell(q, 0, 2).toLongLong();
        t.identityIncrement = cell(q, 0, 3).toLongLong();
        t.kind = readKind(q);
    }
    if (!env.server.azure)
        loadStorage(db, env.server, {45, database, schema, name, QString()}, t.storage);
    if (env.server.version >= 13)
        readTemporal(db, t);
    // Needs t.id, t.identitySeed and t.identityIncrement from the table row, so it cannot move
    // above that block.
    t.columns = readColumns(db, env.server, t);
    readPrimaryKey(db, t);
    if (constraints == TableConstraints::Read)
        t.nodes = loadConstraintNodes(db, env, database, schema, name);
    table = std::move(t);
    return TableLoadStatus::Loaded;
}

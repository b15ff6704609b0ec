/*
 * Reads where an existing object keeps its data, and the lists of partition schemes and table
 * columns. loadStorage settles the kind first, because that decides whether scheme and column or
 * the filegroup is read next. The query texts come from the storage...Query builders, so the
 * values bound here must match their markers in number and order.
 */
#include "objects/common/rstorage_sql.h"

#include "core/qvsub_objtype.h"

#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

QString firstCell(const Query& q, int col)
{
    return q.isEmpty() ? QString() : CatalogCell(q, 0, col);
}

} // namespace

void loadStorage(Connection& db, const ServerKind& server, const StorageTarget& target, StorageDef& def)
{
    def.kind = StorageKind::Standard;
    if (target.objType == kObjTable && target.database == u"tempdb"_s) {
        // A temporary table's storage is its name; there is nothing to read.
        def.kind = StorageKind::Temporary;
        def.global = target.name.startsWith(u"##"_s);
        return;
    }
    Query q(&db);
    QVariantList ownRow{target.schema, target.name};
    // Only the index condition has a third marker, :TBLNAME; tables and constraints bind two
    // values.
    if (target.objType == 46)
        ownRow << target.table;
    if (server.version >= 9) {
        OpenCatalogQuery(q, storageDataSpaceQuery(target.objType), ownRow, target.database);
        if (firstCell(q, 0) == u"PS"_s)
            def.kind = StorageKind::Partition;
        q.close();
    }
    if (def.kind == StorageKind::Partition) {
        OpenCatalogQuery(q, storagePartitionQuery(target.objType), ownRow);
        def.scheme = firstCell(q, 0);
        def.partColumn = firstCell(q, 1);
        // A partitioned object has no single filegroup, so fileGroup keeps what the caller passed
        // in.
        return;
    }
    QVariantList values{target.schema, target.name};
    // The index text names the schema twice, as :IDXOWNER and :TBLOWNER, hence four values.
    if (target.objType == 46)
        values << target.schema << target.table;
    OpenCatalogQuery(q, storageFileGroupQuery(target.objType, server), values);
    def.fileGroup = firstCell(q, 0);
}

QStringList loadPartitionSchemes(Connection& db, const QString& database)
{
    Query q(&db);
    OpenCatalogQuery(q, storageSchemeListQuery(), {}, database);
    return CatalogColumn(q);
}

QStringList loadTableColumns(Connection& db, const QString& database, const QString& schema, const QString& table)
{
    Query q(&db);
    OpenCatalogQuery(q, storageColumnListQuery(), {schema, table}, database);
    return CatalogColumn(q);
}

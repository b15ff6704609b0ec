/*
 * Builds the catalog queries for an object's storage, converts between storage kinds and their
 * display texts, checks a storage definition and writes its ON clause. Nothing here touches a
 * connection: the queries are returned as texts whose markers the caller binds. The data space and
 * partition queries share one row condition, so both look at the same index row. A definition
 * should pass storageCheck before storageOnClause turns it into script, because the clause leaves
 * out missing names without reporting them.
 */
#include "objects/common/rstorage_sql.h"

#include "core/qvsub_objtype.h"

using namespace Qt::StringLiterals;

namespace {

// loadStorage tests for the same code when it adds the table name to its values, so the two must
// agree on which type has the extra marker.
constexpr int kIndex = 46;

// The catalog views' join from a table to its indexes' data spaces, as the partition read
// writes it; the object condition follows.
QString partitionSelect()
{
    // The inner join on partition_ordinal > 0 keeps only indexes with a partitioning column, so an
    // unpartitioned object gives no row. For a partitioned one the index's data space is the
    // scheme, which makes dsidx.name the scheme name. The text ends in "and" and is valid only
    // with ownIndexRow's condition appended.
    return u"select dsidx.name, c.name from sys.tables as tbl "
           u" inner join sys.indexes as idx on idx.object_id = tbl.object_id "
           u" inner join sys.index_columns ic on (ic.partition_ordinal > 0) and (ic.index_id=idx.index_id and "
           u"ic.object_id=cast(tbl.object_id as int)) "
           u" inner join sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id "
           u" left outer join sys.data_spaces as dstext  on tbl.lob_data_space_id = dstext.data_space_id "
           u" left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id "
           u" where schema_name(tbl.schema_id) = :OWNER  collate database_default and "_s;
}

// A table's own data row: the heap (0) or the clustered index (1).
const QString kTableDataRow = QStringLiteral("tbl.name = :NAME and idx.index_id in (0, 1)");

// The object's row among the indexes. An index name is unique only within its table, so an
// index is found by its table too; a constraint's index is named like the constraint, which
// its schema holds once.
QString ownIndexRow(int objType)
{
    // The condition follows a text that already holds :OWNER, so the full marker order is :OWNER,
    // :NAME and, for an index, :TBLNAME.
    if (objType == kObjTable)
        return kTableDataRow;
    if (objType == kIndex)
        return u"idx.name = :NAME and tbl.name = :TBLNAME"_s;
    return u"idx.name = :NAME"_s;
}

} // namespace

QStringList storageTypeItems(int objType, int version)
{
    QStringList items{kStorageStandard};
    if (objType == kObjTable)
        items << kStorageTemporary;
    if (version >= 9)
        items << kStoragePartition;
    return items;
}

StorageKind storageKindOf(const QString& typeText)
{
    if (typeText == kStorageTemporary)
        return StorageKind::Temporary;
    if (typeText == kStoragePartition)
        return StorageKind::Partition;
    // Any other text, an empty one included, counts as standard.
    return StorageKind::Standard;
}

QString storageTypeText(StorageKind kind)
{
    switch (kind) {
    case StorageKind::Temporary:
        return kStorageTemporary;
    case StorageKind::Partition:
        return kStoragePartition;
    case StorageKind::Standard:
        break;
    }
    return kStorageStandard;
}

bool storageIsCreate(const StorageDef& now, const StorageDef& saved)
{
    // Every field takes part, even one the current kind does not use: two standard storages with
    // the same fileGroup but different scheme texts count as changed.
    return now != saved;
}

CatalogQuery storageFileGroupQuery(int objType, const ServerKind& server)
{
    if (objType == kObjTable) {
        // A table has either a heap row (0) or a clustered index row (1), never both, so this
        // gives at most one row.
        return {u"storage.qryFileGroup"_s, u"select filegroup_name(i.groupid) from dbo.sysindexes i where i.id = object_id("_s +
                                               QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) +
                                               u") and i.indid in (0, 1)"_s};
    }
    // From version 9 sysobjects.uid holds the schema id, before it the user id; SQL Server
    // 2000 knows no schema_id().
    const QString owner = VerStr(server, 9, u"schema_id"_s, u"user_id"_s);
    if (objType == kIndex) {
        // The object_id condition ties the row to one table; without it, an index of the same name
        // on another table in the schema could answer instead.
        return {u"storage.qryFileGroup"_s,
                u"select filegroup_name(a.groupid) from dbo.sysindexes a, dbo.sysobjects b where a.id = b.id and b.uid = "_s +
                    owner + u"(:IDXOWNER) and a.name = :IDXNAME and a.id = object_id("_s +
                    QuotedNameExpr({u":TBLOWNER"_s, u":TBLNAME"_s}) + u')'};
    }
    // sysindexes.id is the id of the table, so b is the constraint's table and the owner test is
    // made on that table's schema, which the constraint shares.
    return {u"storage.qryFileGroup"_s,
            u"select filegroup_name(a.groupid) from dbo.sysindexes a, dbo.sysobjects b where a.id = b.id and b.uid = "_s +
                owner + u"(:OWNER) and a.name =  :NAME"_s};
}

CatalogQuery storagePartitionQuery(int objType)
{
    return {u"storage.qryPartition"_s, partitionSelect() + ownIndexRow(objType)};
}

CatalogQuery storageDataSpaceQuery(int objType)
{
    // Unlike the partition read, this one does not join index_columns, so an unpartitioned object
    // still returns a row, with a type other than "PS".
    return {u"storage.qryDataSpace"_s,
            u"select dsidx.type from sys.tables as tbl inner join sys.indexes as idx on idx.object_id = tbl.object_id "
            u"left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id "
            u"where schema_name(tbl.schema_id) = :OWNER collate database_default and "_s + ownIndexRow(objType)};
}

CatalogQuery storageSchemeListQuery()
{
    // The name is the first column of this view, and the reader relies on that position.
    return {u"storage.GetPartition"_s, u"select * from sys.partition_schemes"_s};
}

CatalogQuery storageColumnListQuery()
{
    return {u"storage.GetColumn"_s,
            u"select name from syscolumns where id = object_id("_s + QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')'};
}

std::optional<StorageProblem> storageCheck(const StorageDef& def)
{
    switch (def.kind) {
    case StorageKind::Standard:
        // A fileGroup of two spaces is refused here, while storageOnClause tests only for an empty
        // text and would write the blanks in brackets.
        if (def.fileGroup.trimmed().isEmpty())
            return StorageProblem{StorageField::FileGroup, u"ファイルグループを指定して下さい。"_s};
        break;
    case StorageKind::Partition:
        if (def.scheme.trimmed().isEmpty())
            return StorageProblem{StorageField::Scheme, u"パーティション名を指定して下さい。"_s};
        if (def.partColumn.trimmed().isEmpty())
            return StorageProblem{StorageField::PartColumn, u"パーティション列名を指定して下さい。"_s};
        break;
    case StorageKind::Temporary:
        break;
    }
    return std::nullopt;
}

QString storageOnClause(const StorageDef& def, const ScriptEnv& env)
{
    if (env.sourceMode != smText && !env.option.ShowStorageSource)
        return {};
    switch (def.kind) {
    case StorageKind::Standard:
        // Forced: a filegroup name is typed text, and "]" inside it must be doubled.
        if (!def.fileGroup.isEmpty())
            return u"ON "_s + env.BracketName(def.fileGroup, true);
        break;
    case StorageKind::Partition:
        // Both names are needed, as half a clause would not parse. Scheme psYear and column
        // OrderYear give ON [psYear]([OrderYear]) with UseLowerName on.
        if (!def.scheme.isEmpty() && !def.partColumn.isEmpty())
            return u"ON "_s + env.BracketName(def.scheme) + u'(' + env.BracketName(def.partColumn) + u')';
        break;
    case StorageKind::Temporary:
        break;
    }
    return {};
}

#pragma once
// Where a table's, index's or constraint's data lives: on a filegroup, as a temporary table or
// on a partition scheme. The storage page's model, its catalog texts and read, its compile
// check and the ON clause that ends the host's CREATE statement; the frame only copies.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptenv_sql.h"

#include <QString>
#include <QStringList>

#include <optional>

class Connection;

enum class StorageKind { Standard, Temporary, Partition };

// The storage type box's texts; the kind is decided by the text, never by its position.
inline const QString kStorageStandard = QStringLiteral("標準");
inline const QString kStorageTemporary = QStringLiteral("一時表");
inline const QString kStoragePartition = QStringLiteral("パーティション");

struct StorageDef {
    StorageKind kind = StorageKind::Standard;
    QString fileGroup;
    QString scheme;       // partition scheme
    QString partColumn;   // partitioning column
    bool global = false;  // a temporary table every session sees ("##")

    bool operator==(const StorageDef&) const = default;
};

// The storage types a host offers, in box order: "標準"; "一時表" for a table (45);
// "パーティション" from version 9. So a table has the partition at 2, an index or a
// constraint at 1, and a table's scripts may read item 1 as temporary.
[[nodiscard]] QStringList storageTypeItems(int objType, int version);
[[nodiscard]] StorageKind storageKindOf(const QString& typeText);
[[nodiscard]] QString storageTypeText(StorageKind kind);

// Whether a storage setting changed against the loaded one: the host then drops and
// re-creates the object instead of altering it.
[[nodiscard]] bool storageIsCreate(const StorageDef& now, const StorageDef& saved);

// ---- catalog texts, by host type code (45 table, 46 index, 66 constraint) ---------------
// The filegroup of the existing object. A table's reads look at its own data row (heap or
// clustered index) only: another index on another filegroup must not decide the table's
// storage. Markers: table :OWNER :NAME; index :IDXOWNER :IDXNAME :TBLOWNER :TBLNAME;
// constraint :OWNER :NAME.
[[nodiscard]] CatalogQuery storageFileGroupQuery(int objType, const ServerKind& server);
// Scheme and partitioning column (version 9 and later): :OWNER :NAME, and for an index
// :TBLNAME, its table.
[[nodiscard]] CatalogQuery storagePartitionQuery(int objType);
// The data space's type ("PS" for a partition scheme), version 9 and later: markers as the
// partition read's.
[[nodiscard]] CatalogQuery storageDataSpaceQuery(int objType);
// The partition schemes of a database, first column.
[[nodiscard]] CatalogQuery storageSchemeListQuery();
// A table's column names: :OWNER :NAME.
[[nodiscard]] CatalogQuery storageColumnListQuery();

// The object whose storage is read; `table` is the index's or constraint's table.
struct StorageTarget {
    int objType = 45;
    QString database;
    QString schema;
    QString name;
    QString table;
};

// Reads the storage of an existing object into `def`, field by field, so that what was read
// before a failing read stays there when the error is thrown. A table of "tempdb" (exactly
// so spelled) is temporary and read from nothing; below 9 everything is standard. The data
// space read runs after the "use" line of the target's database; the filegroup and partition
// reads run where the session already is, which the host's load has made that database.
// A read without a row leaves its texts empty.
void loadStorage(Connection& db, const ServerKind& server, const StorageTarget& target, StorageDef& def);

// Drop-down fills, each in the order the server returns. The reads run in `database`.
[[nodiscard]] QStringList loadPartitionSchemes(Connection& db, const QString& database);
[[nodiscard]] QStringList loadTableColumns(Connection& db, const QString& database, const QString& schema,
                                           const QString& table);

// A compile refuses a storage without its filegroup, scheme or column (blanks are nothing),
// in this precedence.
enum class StorageField { FileGroup, Scheme, PartColumn };
struct StorageProblem {
    StorageField field;
    QString message;
};
[[nodiscard]] std::optional<StorageProblem> storageCheck(const StorageDef& def);

// The line that ends the host's CREATE statement, or "" for none: only in smText or with
// ShowStorageSource on; "ON [filegroup]" for a filegroup of any length above zero (a typed
// "[PRIMARY]" stays as typed, "]" is doubled); "ON [scheme]([column])" when both are given;
// nothing for a temporary table, whose name says it.
[[nodiscard]] QString storageOnClause(const StorageDef& def, const ScriptEnv& env);

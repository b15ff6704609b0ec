#pragma once
// The test-data generator's catalog reads: the texts of its queries (each from one named
// function, chosen by Azure first and the version after it, with its "use" line), and the
// loader that builds the column model and the key lists from them. Object names are always
// bound as values and quoted by the server (quotename), so a schema or table whose name
// holds "." or "]" still resolves to itself.
#include "datatools/fdatagen_model.h"
#include "objects/common/catalog_sql.h"

#include <optional>

class Connection;
struct ServerKind;

// The names the queries read: the name boxes, the parent and link database boxes, and which
// database the column query reads ("MASTER": the parent's, "LINK": the link table's, any
// other text: the target's; Azure always reads the target's).
struct DataGenNames {
    QString database;
    QString schema;
    QString name;
    QString masterDatabase;
    QString linkDatabase;
    QString setSqlKind;
};

// (schema, object name) -> schema, object name, comment, identity seed, identity increment.
[[nodiscard]] CatalogQuery dataGenTableQuery(const ServerKind& server, const DataGenNames& names);
// (schema, object name) -> the column rows of DataGenColumnRow.
[[nodiscard]] CatalogQuery dataGenColumnQuery(const ServerKind& server, const DataGenNames& names);
// (schema, table) -> constraint name, type code ("PK", "UQ", "F").
[[nodiscard]] CatalogQuery dataGenConstQuery(const ServerKind& server, const DataGenNames& names);
// (schema, table, index name) -> the index's column names.
[[nodiscard]] CatalogQuery dataGenIdxColQuery(const ServerKind& server, const DataGenNames& names);
// (schema, table) -> the column names of the unique indexes.
[[nodiscard]] CatalogQuery dataGenIndexQuery(const ServerKind& server, const DataGenNames& names);
// (schema, table) -> the clustered index's name (Azure only).
[[nodiscard]] CatalogQuery dataGenClusteredIdxQuery(const DataGenNames& names);
// (schema, view) -> the clustered indexes of the objects the view references (Azure only).
[[nodiscard]] CatalogQuery dataGenViewClusteredIdxQuery(const DataGenNames& names);
// (schema, name) -> the object's xtype.
[[nodiscard]] CatalogQuery dataGenObjectTypeQuery();
// (schema, table, constraint) -> the constraint's columns in key order.
[[nodiscard]] CatalogQuery dataGenKeyColumnsQuery(const DataGenNames& names);
// (foreign-key name) -> the referenced key's schema and name.
[[nodiscard]] CatalogQuery dataGenReferencedKeyQuery(const ServerKind& server, const DataGenNames& names);
// (schema, key name) -> table schema, table name, column name of the referenced key.
[[nodiscard]] CatalogQuery dataGenReferencedColumnsQuery(const DataGenNames& names);

// On Azure SQL Database: whether the target has a clustered index (a table), or every object
// the view references has one; false when the type cannot be read. Elsewhere true at once.
[[nodiscard]] bool DataGenCheckClusteredIndex(Connection& db, const ServerKind& server, const DataGenNames& names);

// The column names of schema.table through the column query of `names` (its database by
// setSqlKind), in column order; empty when the table has none.
[[nodiscard]] QStringList LoadDataGenColumnNames(Connection& db, const ServerKind& server, const DataGenNames& names,
                                                 const QString& schema, const QString& table);
// Whether the table (a bracketed, possibly three-part name) has a row; the server stops at
// the first one. Server errors pass to the caller.
[[nodiscard]] bool DataGenTableHasRows(Connection& db, const QString& bracketedName);

struct DataGenColumns {
    QList<TColParams> columns;
    QStringList typeTexts;      // the list's "データ型" per entry
    DataGenKeys keys;
    // The parent preset from the first one-column foreign key; empty when none was taken.
    QString masterSchema;
    QString masterTable;
    [[nodiscard]] bool parentPreset() const { return !keys.FForeign1.isEmpty(); }
};

// The column model and key lists of the target; nullopt when the object does not exist.
// `parentMode`: the parent-dependent mode is already on, so no foreign key is taken.
// Server errors pass to the caller.
[[nodiscard]] std::optional<DataGenColumns> LoadDataGenColumns(Connection& db, const ServerKind& server,
                                                               const DataGenNames& names, bool parentMode);

#pragma once
// The generator's trial run as statements: the scratch copy's name, its creation (a SELECT
// INTO of no rows, or the Azure script from the catalog), the update mode's rows copied into
// it, the key query, the showing and the drop. No widgets; every name is quoted here.
#include <QDateTime>
#include <QStringList>

#include <optional>

// A trial never prepares more rows than this, whatever the commit size says.
inline constexpr int kDataGenTrialRows = 100;

// "datagen_" + table + the local time "MMddHHmmss", and "_<counter>" from 2 on when the name
// was taken; the table part is cut so that the whole stays within 128 characters and the
// time digits and counter stay whole.
[[nodiscard]] QString DataGenCopyName(const QString& table, const QDateTime& now, int counter = 1);

// 1 when an object of that name exists in the current database, else 0.
[[nodiscard]] QString DataGenCopyExistsSql(const QString& schema, const QString& copy);
// The copy with the target's columns, types, nullability and identity, and no rows.
[[nodiscard]] QString DataGenCopyCreateSql(const QString& useLine, const QString& schema, const QString& table,
                                           const QString& copy);
// Update mode: up to 100 rows of the table into the copy, naming every column but the
// rowversion ones, inside IDENTITY_INSERT when the table has an identity column.
[[nodiscard]] QStringList DataGenCopyRowsSql(const QString& schema, const QString& table, const QString& copy,
                                             const QStringList& columns, bool hasIdentity);
// "select [k1], [k2] from [schema].[copy]" (+ " where " + condition on a second line).
[[nodiscard]] QString DataGenTrialKeySql(const QStringList& keys, const QString& schema, const QString& copy,
                                         const QString& condition);
[[nodiscard]] QString DataGenShowCopySql(const QString& useLine, const QString& schema, const QString& copy);
[[nodiscard]] QString DataGenDropCopySql(const QString& useLine, const QString& schema, const QString& copy);

// Azure: the catalog reads of the copy script (schema and table bound into the literal).
[[nodiscard]] QString DataGenCopyColumnsSql(const QString& schema, const QString& table);
[[nodiscard]] QString DataGenCopyClusteredSql(const QString& schema, const QString& table);

// A column of the copy as the catalog gives it: name, type name (lower case), max_length in
// bytes, precision, scale, nullable, identity with seed and increment, default definition.
struct DataGenCopyColumn {
    QString name;
    QString type;
    int maxLength = 0;
    int precision = 0;
    int scale = 0;
    bool nullable = true;
    bool identity = false;
    qint64 seed = 0;
    qint64 increment = 0;
    QString defaultDefinition;   // empty when none
};
// A column of the clustered index: its name and whether it is an included column.
struct DataGenClusteredColumn {
    QString name;
    bool included = false;
};
// The CREATE TABLE and CREATE CLUSTERED INDEX batches, each closed by "go"; nullopt when
// the table has no clustered index (the copy cannot be made on Azure).
[[nodiscard]] std::optional<QStringList> DataGenCopyTableScript(const QString& schema, const QString& copy,
                                                                const QList<DataGenCopyColumn>& columns,
                                                                const QList<DataGenClusteredColumn>& clustered);

#pragma once
// The script-name table window's texts, without widgets: how the server's entry splits into
// database, schema and table, the caption, and every statement the window sends (the read of
// the rows, the existence test, the CREATE and the batch of initial rows).
#include "objects/common/catalog_sql.h"
#include "shell/shell_sql.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

// The boxes an entry fills; a part left nullopt keeps the box's value.
struct NameTableBoxes {
    std::optional<QString> database;
    std::optional<QString> schema;
    QString table;
};

// The entry of a server split as the window shows it: no dot gives the connection's database,
// the default schema and the whole text as the table; one dot schema.table; two
// database.schema.table, brackets counting as the name-table split counts them. Anything else
// (more parts, a broken bracket) gives the text after the last dot as the table, and the
// database and schema boxes keep their values.
[[nodiscard]] NameTableBoxes SplitNameTableBoxes(const QString& entry, const QString& connectionDatabase,
                                                 const QString& defaultSchema);

// "スクリプト名テーブル編集 - db.schema.table @ server".
[[nodiscard]] QString NameTableCaption(const QString& database, const QString& schema, const QString& table,
                                       const QString& server);
// The stored entry, as typed: db.schema.table.
[[nodiscard]] QString NameTableEntryText(const QString& database, const QString& schema, const QString& table);

// The use line of database (always bracketed) and the read of the five columns from
// [schema].[table].
[[nodiscard]] QString NameTableReloadSql(const QString& database, const QString& schema, const QString& table);
// [db].[schema].[table]: the table the frame's edits go to.
[[nodiscard]] QString NameTableEditTarget(const QString& database, const QString& schema, const QString& table);
// Whether a failed read of the rows only says the table is not there yet or has other
// columns (the server's "Invalid object name" or "Invalid column name"): the window's own
// business, told by its register command rather than as a failure.
[[nodiscard]] bool IsNameTableAbsent(const std::exception& e);
// Whether [schema].[table] exists: one row, its count above zero; binds :SCHEMA and :TABLE.
[[nodiscard]] CatalogQuery NameTableExistsQuery();
// The statements that create the table (each with the use line): the table, and on Azure its
// clustered index on DATABASE_NAME.
[[nodiscard]] QStringList NameTableCreateStatements(const QString& database, const QString& schema,
                                                    const QString& table, bool azure);
// One batch that registers every object of database (all) or only those of schema, one row
// each with the file name OBJECT_NAME + ".sql"; index rows name the index and its table's
// schema.
[[nodiscard]] QString initialDataBatch(const ServerKind& server, const QString& database, const QString& schema,
                                       const QString& table, bool all);

#pragma once
// The query builder's catalog reads: the version and default schema of the session, a
// synonym's base object, a table's key and column names, a derived table's fields.
#include <QString>
#include <QStringList>

#include <optional>

class Query;

// "Use" of database (always bracketed) followed by the statement, as one text.
[[nodiscard]] QString builderUseSql(const QString& database, const QString& statement);
[[nodiscard]] QString builderVersionSql();
[[nodiscard]] QString builderDefSchemaSql();
[[nodiscard]] QString builderSynonymSql(const QString& database);
[[nodiscard]] QString builderKeyColumnSql(const QString& database, bool azure);
[[nodiscard]] QString builderColumnSql(const QString& database);

// The server's major version; 99 when it cannot be read.
[[nodiscard]] int readBuilderDBVer(Query& query);
// The session user's default schema: the login below version 9; "dbo" when none is read.
[[nodiscard]] QString readBuilderDefSchema(Query& query, int dbVer, const QString& login);

// These throw the server's errors.
[[nodiscard]] std::optional<QString> readSynonymBase(Query& query, const QString& database, const QString& schema,
                                                     const QString& name);
[[nodiscard]] QStringList readKeyColumns(Query& query, const QString& database, const QString& schema,
                                         const QString& table, bool azure);
[[nodiscard]] QStringList readColumnNames(Query& query, const QString& database, const QString& schema,
                                          const QString& table);

// The field names of a derived table's statement, reading at most one row; empty when the
// statement fails.
[[nodiscard]] QStringList readDerivedFields(Query& query, const QString& statement);

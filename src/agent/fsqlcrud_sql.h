#pragma once
// The table-access matrix's statements, without widgets: the table names of one owner, and
// the statements of one trace file recorded for one database.
#include <QString>

struct ServerKind;

// The use line of the database, then its tables (system tables too) of the owner; without
// showSysObj the system and tool objects are left out. The connection stays in that database.
[[nodiscard]] QString crudTableListSql(const ServerKind& server, const QString& database, const QString& owner,
                                       bool showSysObj);
// TextData of the file's events (fileLiteral from traceFileLiteral) recorded in the database
// without an error.
[[nodiscard]] QString crudTraceReadSql(const QString& fileLiteral, const QString& database);
// The plan switch of the matrix run.
[[nodiscard]] QString crudShowplanSql(bool on);

#pragma once
// Reading a database's definition into a DatabaseDef. Every read runs on the caller's
// connection; the data-file read's "use" line leaves the connection in that database.
#include "admin/fdb_model.h"
#include "shell/shell_sql.h"

class Connection;

// The choices of the general and options pages: on SQL Server the logins (owner choices,
// owner = login), the collations in the server's order with the server's own selected, the
// full-text state and the installation folder; on Azure the owner is the login, the current
// database's collation the only entry, full-text as installed. Compatibility entries by the
// reported version (server.serverVer), recovery and containment entries.
void loadDatabaseChoices(Connection& db, const ServerKind& server, const QString& login, const QString& currentDatabase,
                         DatabaseDef& def);

// The rows and defaults of a new database (the choices loaded before): a data and a log file
// in rootDir's DATA folder ("data" and "/" on a Linux server), the PRIMARY filegroup, the version-8 defaults, every option row's new
// value, Azure's first size and edition.
void newDatabase(const ServerKind& server, DatabaseDef& def);

// Loads def.name: false when the server does not return it (nothing else is read). On
// SQL Server the files and filegroups; up to version 8 the option columns, from 9 the option
// rows. Server errors propagate.
[[nodiscard]] bool loadDatabase(Connection& db, const ServerKind& server, DatabaseDef& def);
// Its steps, for a caller that tells which part could not be read: the collation, which
// finds the database (false when the server does not return it); the files and filegroups
// (read in the database itself, so a database the session cannot enter fails here); the
// options. Files and options are SQL Server's only.
[[nodiscard]] bool loadDatabaseCollation(Connection& db, const ServerKind& server, DatabaseDef& def);
void loadDatabaseFiles(Connection& db, DatabaseDef& def);
void loadDatabaseOptions(Connection& db, const ServerKind& server, DatabaseDef& def);

// The file rows of the data-file read's values: trimmed name, type by filekind, "適用なし" for no
// group, size in MB, folder with its final separator, file name, growth texts.
[[nodiscard]] QStringList fileRowOf(const QString& name, const QString& fileKind, const QString& group,
                                    const QString& sizePages, const QString& fileName, const QString& growth,
                                    const QString& growthKind, const QString& maxSize);

// The filegroup names of database, in the server's order (the session stays in it).
[[nodiscard]] QStringList loadFileGroupNames(Connection& db, const QString& database);
// Whether group of database is read-only now (any answer but 0 is true; no row: false).
[[nodiscard]] bool fileGroupReadOnly(Connection& db, const QString& database, const QString& group);
// The server's language aliases (the 既定の言語 pick list).
[[nodiscard]] QStringList loadLanguages(Connection& db);
// The alias of lcid; empty when there is none or the read fails.
[[nodiscard]] QString languageAlias(Connection& db, const QString& lcid);
// The id of an alias; empty when there is none.
[[nodiscard]] QString languageLcid(Connection& db, const QString& alias);

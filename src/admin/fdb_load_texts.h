#pragma once
// The database window's catalog texts, one named function each, chosen by the Azure flag
// and the connection's version (ServerKind::version, possibly forced). Names reach them only
// as bound values or, where a statement takes no parameter, as N'…' literals.
#include "objects/common/catalog_sql.h"
#include "shell/shell_sql.h"

// The database's collation (:NAME); no row: the database is not there.
[[nodiscard]] CatalogQuery dbCollationQuery(const ServerKind& server);
// The files of the database that the caller's "use" line switched to (no parameter).
[[nodiscard]] CatalogQuery dbDataFileQuery();
// The filegroups with their file counts, in the database the data-file read switched to.
[[nodiscard]] CatalogQuery dbFileGroupQuery();
// The options (:dbname): the version-8 list up to 8, grown by steps from 9.
[[nodiscard]] CatalogQuery dbOptionQuery(const ServerKind& server);
[[nodiscard]] CatalogQuery dbLoginsQuery();
[[nodiscard]] CatalogQuery dbCollationsQuery();
[[nodiscard]] CatalogQuery dbServerCollationQuery();
[[nodiscard]] CatalogQuery dbFullTextInstalledQuery();
// The server's installation folder (SQLPath of its setup key).
[[nodiscard]] CatalogQuery dbRootDirQuery();
// On Azure: the collation of the connection's current database.
[[nodiscard]] CatalogQuery dbAzureCollationQuery(const QString& currentDatabase);
[[nodiscard]] CatalogQuery dbLanguagesQuery();
// The alias of a language id (:LCID) and the id of an alias (:ALIAS).
[[nodiscard]] CatalogQuery dbLanguageAliasQuery();
[[nodiscard]] CatalogQuery dbLanguageLcidQuery();
// The filegroup names of the database the caller's "use" line switched to (the file grid's
// drop-down for a data file of an existing database).
[[nodiscard]] CatalogQuery dbFileGroupNamesQuery();
// Whether a filegroup (:NAME) is read-only, in the database the caller's "use" line names.
[[nodiscard]] CatalogQuery dbFileGroupReadOnlyQuery();
// The vardecimal storage state of a database (the procedure takes no bound parameter here:
// the name is a literal).
[[nodiscard]] CatalogQuery dbVardecimalQuery(const QString& database);

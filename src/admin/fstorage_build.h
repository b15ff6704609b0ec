#pragma once
// The statements of the filegroup and file list: the list reads by page and version, the
// maximum of a filegroup, and the administration commands on a row (default, read-only,
// online, offline, shrink, remove). Names are catalog names: bracketed raw, never forced but
// by the option; literals N'…'.
#include "admin/fstorage_model.h"
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptenv_sql.h"

// The filegroups with their summed sizes, default and read-only flags and file count, in
// group order (every version).
[[nodiscard]] CatalogQuery storageFileGroupQuery();
// The files: sysfiles below version 9; from 9 master_files of db_id(:DB), log files first.
[[nodiscard]] CatalogQuery storageFileQuery(int version);
// One file's maximum of the group :ID.
[[nodiscard]] CatalogQuery storageMaxQuery();
// The files of the filegroup :GROUP, for a delete that removes them.
[[nodiscard]] CatalogQuery storageGroupFilesQuery();

// Each statement with its "use" line first (the database's, or master's where the database
// itself changes state).
[[nodiscard]] QString storageDefaultSql(const QString& database, const QString& group, const ScriptEnv& env);
// readOnly: the state to set; "read_only"/"read_write" from version 9, "readonly"/"readwrite" below.
[[nodiscard]] QString storageReadOnlySql(const QString& database, const QString& group, bool readOnly,
                                         const ScriptEnv& env);
[[nodiscard]] QString storageOnlineSql(const QString& database, const QString& file, const QString& group,
                                       const ScriptEnv& env);
[[nodiscard]] QString storageOfflineSql(const QString& database, const QString& file, const ScriptEnv& env);
[[nodiscard]] QString storageShrinkSql(const QString& database, const QString& file, const ScriptEnv& env);
// The delete of a row: without use line, as it runs after the commit in the session's
// database; "alter database … remove file …" or "… remove filegroup …".
[[nodiscard]] QString storageRemoveFileSql(const QString& database, const QString& file, const ScriptEnv& env);
[[nodiscard]] QString storageRemoveFileGroupSql(const QString& database, const QString& group, const ScriptEnv& env);

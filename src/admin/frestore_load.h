#pragma once
// The restore window's reads of backup files on the server: the sets a file holds, the
// name of its first set and the database files of a media set. A file the server cannot
// read fails with the server's error.
#include "admin/frestore_model.h"
#include "objects/common/catalog_sql.h"

class Connection;

// "restore headeronly from disk = N'file'" (the file as typed).
[[nodiscard]] CatalogQuery restoreHeaderQuery(const QString& file);
// The same " with nounload": the name check of a chosen file.
[[nodiscard]] CatalogQuery restoreSetNameQuery(const QString& file);
// "restore filelistonly from disk = N'a', disk = N'b'" over every named file.
[[nodiscard]] CatalogQuery restoreFileListQuery(const QStringList& files);

// The sets of every file that kind lists, ticked, file by file in the files' order. A set
// that a later file holds too (a stripe of the same backup: the same BackupSetGUID, or where
// the server reports none the same name, kind, database, position and start) is listed once,
// with every file that holds it.
[[nodiscard]] QList<RestoreSet> loadRestoreSets(Connection& db, const QStringList& files, RestoreKind kind);
// The trimmed name of file's first backup set; empty when it holds none.
[[nodiscard]] QString loadBackupSetName(Connection& db, const QString& file);
// The database files the backup files hold.
[[nodiscard]] QList<RestoreFileInfo> loadRestoreFiles(Connection& db, const QStringList& files);

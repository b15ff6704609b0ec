#pragma once
// The backup and restore windows' reads: the database's latest backup media, the server's
// default backup folder and the data files of a database. Each runs on the caller's
// connection; a read with a "use" line in front puts the session back where it was.
#include "admin/fbackup_model.h"
#include "objects/common/catalog_sql.h"
#include "shell/shell_sql.h"

class Connection;

// The media files of database's most recent backup set (:DB, :DBSUB), after "use master".
[[nodiscard]] CatalogQuery backupHistoryQuery();
// The server's default backup folder (BackupDirectory of the instance's registry).
[[nodiscard]] CatalogQuery backupFolderQuery();
// database's data files (no log files) by file group: sysfiles in the database below 9
// (:DB as the database column), master.sys.master_files from 9; after database's "use" line.
[[nodiscard]] CatalogQuery backupFileQuery(const ServerKind& server, const QString& database);

// The default folder as the server answers it (untrimmed); empty when it has none.
[[nodiscard]] QString loadBackupFolder(Connection& db);
// The files of database's latest backup, none when it has no backup history.
[[nodiscard]] QStringList loadBackupHistory(Connection& db, const QString& database);
// The destination row for a database without history: database + ".bak" in the default
// folder (both trimmed), joined with the folder's separator.
[[nodiscard]] QString backupDefaultDestination(const QString& folder, const QString& database);
// The file-group grid's rows of database, unticked.
[[nodiscard]] QList<BackupFileRow> loadBackupFiles(Connection& db, const ServerKind& server, const QString& database);

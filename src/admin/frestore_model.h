#pragma once
// What the restore window holds, without widgets: the backup sets and database files it
// read, the form as the statements read it, the kinds and the checks before a run.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class RestoreKind { Database = 0, Log = 1, Files = 2 };
enum class RestoreState { Recovery = 0, NoRecovery = 1, Standby = 2 };

// A backup set of the set grid (one RESTORE HEADERONLY row).
struct RestoreSet {
    bool ticked = true;
    QString name;                   // may be empty: a backup made without a name
    QString kindText;
    QString database;
    QString position;
    // The backup files that hold it (the files of one striped backup, or a file of its
    // own), trimmed, in grid order; empty: every named file.
    QStringList files;
};

// The set grid's name cell: the set's name, or for a set without one its position
// ("(名前なし: 位置 2)"), so that it can be told apart and chosen.
[[nodiscard]] QString RestoreSetCaption(const RestoreSet& set);

// A database file of the file grid: its logical name and where it is to be restored.
struct RestoreFileRow {
    QString logical;
    QString physical;
};

// A file of the backup as RESTORE FILELISTONLY names it.
struct RestoreFileInfo {
    QString logical;
    QString physical;   // where it lived when backed up
    QString type;       // "D" data, "L" log, others (full-text, FILESTREAM)
};

struct RestoreForm {
    QString target;                 // as typed: bracketed when written
    QStringList backupFiles;        // the file grid's rows as they stand; sent trimmed
    RestoreKind kind = RestoreKind::Database;
    bool setsEnabled = false;       // false: nothing restorable was read
    QList<RestoreSet> sets;         // the set grid's rows below its header
    bool replace = false;           // 既存のデータベースを上書きする
    QList<RestoreFileRow> files;    // the file grid's rows below its header
    RestoreState state = RestoreState::Recovery;
    QString standby;                // as typed; sent trimmed
    QString connectionDatabase;     // the connection's current database
};

// A ticked set the server can name: one without a position is no set read from a backup.
[[nodiscard]] bool RestorableSet(const RestoreSet& set);

// The kind text of a BackupType (1 データベース, 2 トランザクション ログ, ...); empty for others.
[[nodiscard]] QString BackupTypeText(int backupType);
// Whether a set of backupType is listed for kind: database takes full and differential
// backups (1, 5), the log kind logs (2), files and groups file backups (4).
[[nodiscard]] bool RestoreKindLists(RestoreKind kind, int backupType);

// The server's data folder beside its backup folder: the first "\MSSQL\Backup" of a folder
// holding it (exactly so) becomes "\MSSQL\Data"; any other folder stays.
[[nodiscard]] QString RestoreDataFolder(const QString& backupFolder);
// The file grid for files, proposing new names under base (folder + "\" + target): the
// data file of ".mdf" base.mdf, those of ".ndf" base_n.ndf, logs base_log_m.ldf, counted
// from 0; any other file keeps the name previous gave its row.
[[nodiscard]] QList<RestoreFileRow> RestoreFileProposals(const QString& base, const QList<RestoreFileInfo>& files,
                                                         const QList<RestoreFileRow>& previous);

// Where a refused run sends the user.
enum class RestorePage { Select, Option };
enum class RestoreFocus { BackupFiles, Target, Standby, Sets, State, DatabaseFiles };
struct RestoreRefusal {
    QString message;
    bool warning = false;          // else information
    RestorePage page = RestorePage::Select;
    RestoreFocus focus = RestoreFocus::BackupFiles;
    bool disableSets = false;
};
// Whether the statements move row's file: every named file for the database kind, the
// data files (physical name not ending in ".ldf", exactly) for files and groups, none for logs.
[[nodiscard]] bool RestoreMovesFile(RestoreKind kind, const RestoreFileRow& row);
// A data file of the files-and-groups kind: no log file by its name (exactly ".ldf").
[[nodiscard]] bool RestoreDataFile(const RestoreFileRow& row);

// The first reason the form cannot run, in the order the user is told.
[[nodiscard]] std::optional<RestoreRefusal> CheckRestoreForm(const RestoreForm& form);

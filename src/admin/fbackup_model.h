#pragma once
// What the backup window holds, without widgets: the form as the statement reads it, the
// kinds with their default names, and the checks before a run.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class BackupKind { Full = 0, Differential = 1, Log = 2, Files = 3 };
enum class BackupMedia { Append = 0, Overwrite = 1, Format = 2 };
enum class BackupExpiry { Days = 0, Date = 1 };

// A data file of the file-group grid; only ticked rows are backed up.
struct BackupFileRow {
    bool ticked = false;
    QString database;
    QString fileGroup;
    QString file;
};

struct BackupForm {
    QString database;              // as typed: bracketed when written
    QString name;                  // as typed
    QString description;           // as typed; blank adds nothing
    BackupKind kind = BackupKind::Full;
    BackupMedia media = BackupMedia::Append;
    bool checkMediaExpiry = true;  // 既存メディアの有効期限をチェックする (overwrite only)
    QStringList destinations;      // the destination grid's rows as they stand
    QList<BackupFileRow> files;    // the file-group grid's rows below its header
    bool verify = true;            // 完了時にバックアップを検証
    // トランザクション ログを削除する (log only): on, so that an ordinary log backup frees the
    // log; off writes NO_TRUNCATE, meant for the tail of a damaged database's log.
    bool truncateLog = true;
    bool expires = false;          // バックアップセットの有効期限
    BackupExpiry expiry = BackupExpiry::Days;
    QString days;                  // as typed
    QString date;                  // as typed
};

// The name a kind proposes for database: database + "-完全 データベース バックアップ" and so on.
[[nodiscard]] QString BackupDefaultName(const QString& database, BackupKind kind);

// Where a refused run sends the user.
enum class BackupFocus { None, Name, Destinations };
struct BackupRefusal {
    QString message;     // a warning
    BackupFocus focus = BackupFocus::None;
};
// The first reason the form cannot run, in the order the user is told: no database, no
// name, no ticked file (file kind), no destination. A destination of blanks counts as
// given: the server rejects it with its own message.
[[nodiscard]] std::optional<BackupRefusal> CheckBackupForm(const BackupForm& form);

// Asked before a log backup that will not truncate the log (the box unticked): NO_TRUNCATE
// leaves the log as it was, so it keeps growing although a backup was made. Empty for any
// other form.
[[nodiscard]] QString BackupNoTruncateQuestion(const BackupForm& form);

// The retention days as the statement carries them: the days text read as a whole number,
// 0 for anything else.
[[nodiscard]] int BackupRetainDays(const QString& text);

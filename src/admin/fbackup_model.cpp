/*
 * Supplies the default names, pre-run checks and value parsing for a backup form, working on plain
 * values so the window can call them before it builds a statement.
 */
#include "admin/fbackup_model.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString BackupDefaultName(const QString& database, BackupKind kind)
{
    switch (kind) {
    case BackupKind::Full: return database + u"-完全 データベース バックアップ"_s;
    case BackupKind::Differential: return database + u"-差分 データベース バックアップ"_s;
    case BackupKind::Log: return database + u"-トランザクション ログ  バックアップ"_s;
    case BackupKind::Files: return database + u"-ファイル グループ バックアップ"_s;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return database;
}

std::optional<BackupRefusal> CheckBackupForm(const BackupForm& form)
{
    if (form.database.trimmed().isEmpty())
        return BackupRefusal{u"データベースを選択して下さい。"_s, BackupFocus::None};
    if (form.name.trimmed().isEmpty())
        return BackupRefusal{u"名前を入力して下さい。"_s, BackupFocus::Name};
    // none_of is true for an empty list, so a file backup without any rows is refused as well.
    if (form.kind == BackupKind::Files
        && std::none_of(form.files.begin(), form.files.end(), [](const BackupFileRow& r) { return r.ticked; }))
        return BackupRefusal{u"ファイルを1つ以上選択して下さい。"_s, BackupFocus::None};
    // An empty list also passes all_of and is refused.
    if (std::all_of(form.destinations.begin(), form.destinations.end(), [](const QString& d) { return d.isEmpty(); }))
        return BackupRefusal{u"出力先を1つ以上指定してください。"_s, BackupFocus::Destinations};
    return std::nullopt;
}

QString BackupNoTruncateQuestion(const BackupForm& form)
{
    if (form.kind != BackupKind::Log || form.truncateLog)
        return QString();
    return u"「トランザクション ログを削除する」がオフのため、NO_TRUNCATE を指定してバックアップします。\n"
           u"ログは切り捨てられず、バックアップ後も増え続けます (損傷したデータベースのログの末尾を"
           u"バックアップする場合の指定です)。\n\n実行しますか？"_s;
}

int BackupRetainDays(const QString& text)
{
    bool ok = false;
    // " 14 " gives 14, while "14 days", an empty text or a number too large for int fails the
    // conversion and gives 0.
    const int days = text.trimmed().toInt(&ok);
    return ok ? days : 0;
}

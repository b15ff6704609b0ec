/*
 * Makes the restore window's decisions on plain values. Small predicates say which sets can be
 * restored and which files are moved; the statement builder asks the same ones as the form check,
 * so the two agree. The proposals turn the files read from a backup into new physical names for
 * the target. The form check runs its tests in a fixed order and returns the first refusal, with
 * the page and field to show, or nothing when the run may start.
 */
#include "admin/frestore_model.h"

#include <algorithm>

using namespace Qt::StringLiterals;

bool RestorableSet(const RestoreSet& set)
{
    // The position goes into the statement as WITH FILE = n, so a ticked set without one could not
    // be named there.
    return set.ticked && !set.position.trimmed().isEmpty();
}

QString RestoreSetCaption(const RestoreSet& set)
{
    if (!set.name.trimmed().isEmpty())
        return set.name;
    return u"(名前なし: 位置 %1)"_s.arg(set.position.trimmed());
}

bool RestoreDataFile(const RestoreFileRow& row)
{
    return !row.physical.endsWith(u".ldf"_s, Qt::CaseSensitive);
}

bool RestoreMovesFile(RestoreKind kind, const RestoreFileRow& row)
{
    // A row without a logical name is the grid's empty row: nothing to move.
    if (kind == RestoreKind::Log || row.logical.trimmed().isEmpty())
        return false;
    return kind != RestoreKind::Files || RestoreDataFile(row);
}

QString BackupTypeText(int backupType)
{
    switch (backupType) {
    case 1: return u"データベース"_s;
    case 2: return u"トランザクション ログ"_s;
    case 4: return u"ファイル・グループ"_s;
    case 5: return u"データベースの差分"_s;
    case 6: return u"ファイルの差分"_s;
    case 7: return u"部分"_s;
    case 8: return u"部分的な差分"_s;
    default: return QString();
    }
}

bool RestoreKindLists(RestoreKind kind, int backupType)
{
    switch (kind) {
    case RestoreKind::Database: return backupType == 1 || backupType == 5;
    case RestoreKind::Log: return backupType == 2;
    case RestoreKind::Files: return backupType == 4;
    }
    // Reached just for a value outside the enum, since the three kinds return above.
    return false;
}

QString RestoreDataFolder(const QString& backupFolder)
{
    const QString backup = u"\\MSSQL\\Backup"_s;
    if (!backupFolder.contains(backup, Qt::CaseSensitive))
        return backupFolder;
    QString folder = backupFolder;
    const qsizetype at = folder.indexOf(backup, 0, Qt::CaseInsensitive);
    return folder.replace(at, backup.size(), u"\\MSSQL\\Data"_s);
}

// With base D:\Data\Shop and the files a.mdf, b.ndf, c.ndf (type D) and d.ldf (type L), the
// proposals are Shop.mdf, Shop_0.ndf, Shop_1.ndf and Shop_log_0.ldf in that folder.
QList<RestoreFileRow> RestoreFileProposals(const QString& base, const QList<RestoreFileInfo>& files,
                                           const QList<RestoreFileRow>& previous)
{
    QList<RestoreFileRow> rows;
    int ndf = 0;
    int log = 0;
    for (qsizetype k = 0; k < files.size(); ++k) {
        const RestoreFileInfo& f = files[k];
        // Lowered for the extension tests below, so that A.MDF is recognised as well.
        const QString physical = f.physical.toLower();
        // The fallback goes by row number, not by logical name; it stays when none of the branches
        // below fits, and is empty when the previous grid was shorter.
        QString proposal = k < previous.size() ? previous[k].physical : QString();
        if (f.type == u"D"_s && physical.contains(u".mdf"_s))
            proposal = base + u".mdf"_s;
        else if (f.type == u"D"_s && physical.contains(u".ndf"_s))
            proposal = base + u'_' + QString::number(ndf++) + u".ndf"_s;
        else if (f.type == u"L"_s)
            proposal = base + u"_log_"_s + QString::number(log++) + u".ldf"_s;
        rows.append({f.logical, proposal});
    }
    return rows;
}

std::optional<RestoreRefusal> CheckRestoreForm(const RestoreForm& form)
{
    using P = RestorePage;
    using F = RestoreFocus;
    // all_of is true for an empty list, so a form without rows is refused like one with blank
    // rows.
    if (std::all_of(form.backupFiles.begin(), form.backupFiles.end(), [](const QString& f) { return f.trimmed().isEmpty(); }))
        return RestoreRefusal{u"バックアップファイルを1つ以上指定してください。"_s, false, P::Select, F::BackupFiles};
    // A name of blanks names no database: "RESTORE DATABASE [  ]" is refused by the server.
    if (form.target.trimmed().isEmpty())
        return RestoreRefusal{u"復元先データベースを選択または入力して下さい。"_s, true, P::Select, F::Target};
    // Blanks name no undo file: the server would be sent "STANDBY = N'  '" or nothing at all.
    if (form.state == RestoreState::Standby && form.standby.trimmed().isEmpty())
        return RestoreRefusal{u"スタンバイファイルを指定して下さい。"_s, true, P::Option, F::Standby};
    // A set is known by its position: one made without a name is restored as well.
    if (!form.setsEnabled
        || std::all_of(form.sets.begin(), form.sets.end(), [](const RestoreSet& s) { return s.position.trimmed().isEmpty(); }))
        return RestoreRefusal{u"復元可能なバックアップセットがありません。"_s, false, P::Select, F::Target, true};
    // At least one set has a position by now, so what is missing here is the tick.
    if (std::none_of(form.sets.begin(), form.sets.end(), RestorableSet))
        return RestoreRefusal{u"復元するバックアップセットを1つ以上指定して下さい。"_s, false, P::Select, F::Sets};
    if (form.state == RestoreState::NoRecovery && form.target == form.connectionDatabase)
        return RestoreRefusal{u"接続時に選択したDBに対し使用不可状態にすることができません。"_s, true, P::Option, F::State};
    // "MOVE N'x' TO N''" would reach the server and fail there, after the sets before it ran.
    if (std::any_of(form.files.begin(), form.files.end(), [&form](const RestoreFileRow& row) {
            // Asks the same predicate as the MOVE clauses, so a row that is not moved, such as any
            // row of the log kind, may keep a blank name.
            return RestoreMovesFile(form.kind, row) && row.physical.trimmed().isEmpty();
        }))
        return RestoreRefusal{u"物理ファイルを指定して下さい。"_s, true, P::Option, F::DatabaseFiles};
    return std::nullopt;
}

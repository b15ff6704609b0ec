/*
 * Converts job data between the server's form and the one the window shows: category names both
 * ways through one table, action codes to texts, and a step row to grid cells. jobStepGridRow
 * takes its action texts from jobStepActionText, which also feeds the pick list, so a loaded cell
 * matches a list entry exactly. An unknown category name passes through unchanged, while an
 * unknown action code gives an empty text.
 */
#include "agent/fjob_model.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QList<std::pair<QString, QString>>& categories()
{
    // Server name first, shown text second. Both sides must stay free of duplicates: the lookups
    // return the first match, so a repeated text would come back as another category.
    static const QList<std::pair<QString, QString>> table = {
        {u"[Uncategorized (Local)]"_s, u"[未カテゴリ化 (ローカル)]"_s},
        {u"Database Engine Tuning Advisor"_s, u"データベース エンジン チューニング アドバイザ"_s},
        {u"Database Maintenance"_s, u"データベースのメンテナンス"_s},
        {u"Full-Text"_s, u"フルテキスト"_s},
        {u"Jobs from MSX"_s, u"MSX からのジョブ"_s},
        {u"Log Shipping"_s, u"ログ配布"_s},
        {u"REPL-Alert Response"_s, u"REPL-警告応答"_s},
        {u"REPL-Checkup"_s, u"REPL-照合"_s},
        {u"REPL-Distribution"_s, u"REPL-ディストリビューション"_s},
        {u"REPL-Distribution Cleanup"_s, u"REPL-ディストリビューション クリーンアップ"_s},
        {u"REPL-History Cleanup"_s, u"REPL-履歴クリーンアップ"_s},
        {u"REPL-Merge"_s, u"REPL-マージ"_s},
        {u"REPL-Snapshot"_s, u"REPL-スナップショット"_s},
        {u"REPL-Subscription Cleanup"_s, u"REPL-サブスクリプション クリーンアップ"_s},
        {u"[Uncategorized (Multi-Server)]"_s, u"[未カテゴリ化 (マルチサーバー)]"_s},
    };
    return table;
}

// Positions in the procedure's result row; the gaps are fields the grid does not show.
enum StepField {
    sfId = 0, sfName = 1, sfSubsystem = 2, sfCommand = 3, sfSuccessAction = 6, sfSuccessStep = 7,
    sfFailAction = 8, sfFailStep = 9, sfDatabase = 11, sfUser = 12, sfRetries = 13, sfRetryInterval = 14
};

} // namespace

QString GetCatName_Ja(const QString& CatName)
{
    for (const auto& [server, shown] : categories())
        if (server == CatName)
            return shown;
    return CatName;
}

QString GetCatName_En(const QString& Name)
{
    for (const auto& [server, shown] : categories())
        if (shown == Name)
            return server;
    return Name;
}

QString jobStepActionText(int code)
{
    switch (code) {
    case 1: return u"成功を報告して終了"_s;
    case 2: return u"失敗を報告して終了"_s;
    case 3: return u"次のステップに進む"_s;
    case 4: return u"指定ステップに進む"_s;
    default: return {};
    }
}

QStringList jobStepActionList()
{
    return {jobStepActionText(3), jobStepActionText(1), jobStepActionText(2), jobStepActionText(4)};
}

QStringList jobStepGridRow(const QStringList& fields)
{
    QStringList cells(kJobStepColumns, QString());
    // A row shorter than expected gives empty cells, as value() returns an empty string past the
    // end.
    const auto f = [&fields](int i) { return fields.value(i); };
    cells[jscNumber] = f(sfId).trimmed();
    cells[jscName] = f(sfName);
    cells[jscSubsystem] = f(sfSubsystem);
    cells[jscDatabase] = f(sfDatabase);
    cells[jscUser] = f(sfUser);
    cells[jscCommand] = f(sfCommand);
    const int success = f(sfSuccessAction).trimmed().toInt();
    cells[jscSuccess] = jobStepActionText(success);
    // The step number is shown only for action 4. With action 3 the cell stays empty whatever
    // number the server sent.
    if (success == 4)
        cells[jscSuccessStep] = f(sfSuccessStep).trimmed();
    const int failure = f(sfFailAction).trimmed().toInt();
    cells[jscFailure] = jobStepActionText(failure);
    if (failure == 4)
        cells[jscFailureStep] = f(sfFailStep).trimmed();
    cells[jscRetries] = f(sfRetries).trimmed();
    cells[jscRetryInterval] = f(sfRetryInterval).trimmed();
    return cells;
}

QString jobWindowCaption(const QString& login, const QString& jobName, const QString& server, const QString& database)
{
    return u"JOB - "_s + login + u'.' + jobName + u" @ "_s + server + u'.' + database;
}

#pragma once
// The statistics dialog's statements ("統計情報"): update the statistics of a table or view,
// fully or from a sample, or list and drop its statistics; the sample box's rules and the
// closing message.
#include "operations/failurelist_model.h"

#include <QString>

// How UPDATE STATISTICS reads the rows.
struct StatisticsSample {
    enum Kind { Full, Rows, Percent };
    Kind kind = Full;
    QString size;   // the sample box's digits, sent as typed
};

// "USE [db] UPDATE STATISTICS [s].[t]", with " WITH SAMPLE n ROWS" or " PERCENT".
[[nodiscard]] QString UpdateStatisticsSql(const QString& database, const QString& schema, const QString& name,
                                          const StatisticsSample& sample);
// The statistics of one table or view (:OWNER, :NAME), read in its own database. Index rows
// are left out: an index cannot be dropped as statistics.
[[nodiscard]] QString StatisticsListSql(const QString& database);
// "USE [db] DROP STATISTICS [s].[t].[stat]".
[[nodiscard]] QString DropStatisticsSql(const QString& database, const QString& schema, const QString& table,
                                        const QString& statistics);

// The sample box's text once "％" is chosen: above 100 becomes "100"; anything else stays.
[[nodiscard]] QString PercentSampleText(const QString& text);
// An empty or zero sample samples nothing: the run is refused before it starts.
[[nodiscard]] bool SampleGiven(const QString& text);
[[nodiscard]] QString SampleMissingText();   // "サンプル数を入力して下さい。"

// What a drop run did: how many statistics went, and each one the server kept
// ("schema.table.statistics") with its text; for an update run, how many tables and views
// had their statistics updated.
struct StatisticsDropTally {
    int dropped = 0;
    QList<ObjectFailure> failed;
    int updated = 0;
};

// "統計情報の収集が完了しました。" after updates, "統計情報を収集するテーブルまたはビューが
// ありませんでした。" when the selection held none. After drops what was done: "統計情報を削除しました。"
// with the count when any went, "統計情報を削除できませんでした。" when the server kept every one,
// "削除する統計情報が見つかりませんでした。" when there was none; then each one kept with why.
[[nodiscard]] QString AnalyzeDoneText(bool dropped, const StatisticsDropTally& tally = {});

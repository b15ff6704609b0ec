#pragma once
// What the job history window reads and shows, without widgets: the statements, the entries
// built from the running jobs and the history rows, and the order and cells of the grid.
#include "objects/common/catalog_sql.h"

#include <QString>
#include <QStringList>

#include <vector>

// One line of the history: a run's head (the job outcome, or a running job) or a step of it.
struct RecJobHist {
    QString Name;
    QString Server;
    QString StepName;
    QString Message;
    QString Run_Datetime;        // in the application's date and time formats
    QString Run_Duration;        // hh:mm:ss
    QString StepID;              // "0" for the outcome, empty for a running line
    QString SQL_Severity;
    QString Retries_Attempted;
    int EndIndex = -1;           // the head of this line's run (itself for a head)
    int Run_status = -1;         // 0 failed, 1 succeeded, 2 retry, 3 cancelled, 4 running
    bool IsExecuting = false;    // the line's job is running: drawn highlighted

    [[nodiscard]] bool isHead() const { return StepID.isEmpty() || StepID == u"0"; }
};

inline constexpr int kJobHistoryColumns = 9;
// "ジョブ名", "サーバー名", ... in grid order, and their widths.
[[nodiscard]] const QStringList& jobHistoryCaptions();
[[nodiscard]] const std::vector<int>& jobHistoryWidths();
// The text of the job box's first entry, which chooses every job.
[[nodiscard]] QString allJobsText();

[[nodiscard]] CatalogQuery jobHistoryJobsQuery();
// jobCount: the entries of the job box, "(すべて)" included, 100 rows per job. Bound
// :STID ("%" with the steps, "0" without) and :JOBNAME (the job; "%" for every job).
[[nodiscard]] CatalogQuery historySql(int jobCount, bool jobChosen);
// The running jobs, all or the one given.
[[nodiscard]] QString runningJobsSql(const QString& job);

// A row of the running-job list as sp_help_job returns it (column 1 the server, 2 the name).
[[nodiscard]] RecJobHist runningJobEntry(const QStringList& row, int index);
// The line standing for an empty history; job is "" for every job.
[[nodiscard]] RecJobHist emptyHistoryEntry(const QString& job);
// The history rows (the columns of historySql, in its order) added to entries: a step row
// whose job differs from the previous row's starts with a running head of its own; an
// outcome row heads the steps below it.
void buildHistoryEntries(std::vector<RecJobHist>& entries, const std::vector<QStringList>& rows);
// The history read after the running jobs: with no row, the line of an empty history, unless
// running jobs stand already (without the steps); else buildHistoryEntries. job: "" for all.
void addHistoryRows(std::vector<RecJobHist>& entries, const std::vector<QStringList>& rows, bool steps,
                    const QString& job);
// The entries in grid order: as they stand, or with the steps each head under it, in the
// order in which they ran.
[[nodiscard]] std::vector<int> historyGridOrder(const std::vector<RecJobHist>& entries, bool steps);
// The grid cells of one entry: name and server only on a head.
[[nodiscard]] QStringList historyGridRow(const RecJobHist& entry);
// The main image list's picture of a status: 130 failed, 128 succeeded, 127 retry or running,
// 129 cancelled; 0 for none.
[[nodiscard]] int jobHistoryImage(int runStatus);

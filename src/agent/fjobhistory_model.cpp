/*
 * Holds the history window's logic without widgets: it builds the statements, turns result rows
 * into RecJobHist entries and decides their order and cells. Rows arrive newest first, and
 * buildHistoryEntries ties each to the head of its run by storing the head's index in EndIndex.
 * historyGridOrder later uses those indexes to place the steps under their heads, so entries must
 * not be reordered or removed in between.
 */
#include "agent/fjobhistory_model.h"

#include "agent/fexecjob_model.h"
#include "core/qvsub_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kRunningText = u"実行中"_s;

// History columns.
enum : int {
    // The order is that of the select list in historySql; a column added there must be added here
    // at the same place, and the count in loadHistoryRows raised.
    hcName,
    hcServer,
    hcDate,
    hcDuration,
    hcStepId,
    hcStepName,
    hcMessage,
    hcSeverity,
    hcRetries,
    hcNow,
    hcStatus,
};

} // namespace

const QStringList& jobHistoryCaptions()
{
    // Captions, widths and the cells of historyGridRow share one column order and must each have
    // kJobHistoryColumns members, as the window indexes them up to that count.
    static const QStringList captions{u"ジョブ名"_s, u"サーバー名"_s, u"ステップID"_s, u"ステップ名"_s, u"メッセージ"_s,
                                      u"SQL重大度"_s, u"日付"_s,       u"実行時間"_s,   u"再試行回数"_s};
    return captions;
}

const std::vector<int>& jobHistoryWidths()
{
    static const std::vector<int> widths{150, 150, 80, 150, 350, 70, 140, 65, 75};
    return widths;
}

QString allJobsText()
{
    return u"(すべて)"_s;
}

CatalogQuery jobHistoryJobsQuery()
{
    return {u"jobhistory.qryJob"_s, u"select name from msdb.dbo.sysjobs order by name"_s};
}

// The row limit grows with the box: 5 entries, that is 4 jobs and "every job", give 5 * 100 - 100
// = 400 rows. The date and time are stored as whole numbers: 20240315 becomes "2024-03-15", and
// 93005 plus 1000000 is 1093005, whose last six digits "093005" keep the leading zero and become
// "09:30:05". A run_date of 0 yields null instead of a failing conversion.
CatalogQuery historySql(int jobCount, bool jobChosen)
{
    // A chosen job is matched by "=": its name may hold "_", "%" or "[", which LIKE reads as
    // patterns and would show other jobs' history, or none.
    return {u"jobhistory.qryHist"_s,
            u"select top %1 job.name, hist.server, case when hist.run_date = 0 then null else convert(datetime, "
            u"stuff(stuff(cast(hist.run_date as nchar(8)), 7, 0, N'-'), 5, 0, N'-') + N' ' + "
            u"stuff(stuff(substring(cast(1000000 + hist.run_time as nchar(7)), 2, 6), 5, 0, ':'), 3, 0, ':'), 120) "
            u"end, hist.run_duration, hist.step_id, hist.step_name, hist.message, hist.sql_severity, "
            u"hist.retries_attempted, getdate(), hist.run_status from msdb.dbo.sysjobhistory as hist inner join "
            u"msdb.dbo.sysjobs as job on hist.job_id = job.job_id where hist.step_id LIKE :STID and %2 "
            u"order by hist.instance_id desc"_s.arg(QString::number(jobCount * 100 - 100),
                                                    jobChosen ? u"job.name = :JOBNAME"_s : u"job.name LIKE :JOBNAME"_s)};
}

QString runningJobsSql(const QString& job)
{
    QString sql = u"exec msdb.dbo.sp_help_job @execution_status = 0"_s;
    // The name goes into the text as a quoted Unicode literal, so a quote character in it does not
    // end the literal.
    if (!job.isEmpty())
        sql += u", @job_aspect = 'JOB', @job_name = N"_s + QuoteSQLString(job);
    return sql;
}

// StepID stays empty, which makes the entry a head; index must be the place it will take in the
// entries, since it is stored as its own EndIndex.
RecJobHist runningJobEntry(const QStringList& row, int index)
{
    RecJobHist e;
    e.Name = row.value(2);
    e.Server = row.value(1);
    e.Message = kRunningText;
    e.Run_status = 4;
    e.IsExecuting = true;
    e.EndIndex = index;
    return e;
}

// The empty StepID makes this a head, so it is shown with the steps too, and the Run_status of -1
// gives it no picture.
RecJobHist emptyHistoryEntry(const QString& job)
{
    RecJobHist e;
    e.Name = job;
    e.Message = u"実行履歴が存在しません。"_s;
    return e;
}

// For rows of one job with the step IDs 1, 0, 2, 1 and no entries yet, a running head is put at 0
// and the first step at 1 points to it. The outcome lands at 2 as its own head, and the steps at 3
// and 4 point to 2.
void buildHistoryEntries(std::vector<RecJobHist>& entries, const std::vector<QStringList>& rows)
{
    entries.reserve(entries.size() + rows.size());
    int head = -1;
    QString previousJob;
    bool first = true;
    for (const QStringList& row : rows) {
        const QString job = row.value(hcName);
        const QString stepId = row.value(hcStepId).trimmed();
        // The newest row of a job is a step line: its run has no outcome yet, it is running.
        if ((first || job != previousJob) && stepId != u"0") {
            RecJobHist running;
            running.Name = job;
            running.Server = row.value(hcServer);
            running.Message = kRunningText;
            // A running head has no start time of its own in the rows; it shows the server's
            // current time from the query.
            running.Run_Datetime = jobDateTimeText(row.value(hcNow));
            running.Run_status = 4;
            running.IsExecuting = true;
            head = int(entries.size());
            running.EndIndex = head;
            entries.push_back(std::move(running));
        }
        RecJobHist e;
        e.Name = job;
        e.Server = row.value(hcServer);
        e.Run_Datetime = jobDateTimeText(row.value(hcDate));
        e.Run_Duration = jobClockText(row.value(hcDuration));
        e.StepID = stepId;
        e.StepName = row.value(hcStepName);
        e.Message = row.value(hcMessage);
        e.SQL_Severity = row.value(hcSeverity);
        e.Retries_Attempted = row.value(hcRetries);
        e.Run_status = row.value(hcStatus).toInt();
        // The entry is not yet added, so the current size is the index it will have.
        if (stepId == u"0")
            head = int(entries.size());
        e.EndIndex = head;
        // A step takes over the flag of its head, so the steps of a running job are highlighted
        // with it; an outcome is its own head and never is.
        e.IsExecuting = head >= 0 && head != int(entries.size()) && entries[size_t(head)].IsExecuting;
        entries.push_back(std::move(e));
        previousJob = job;
        first = false;
    }
}

void addHistoryRows(std::vector<RecJobHist>& entries, const std::vector<QStringList>& rows, bool steps,
                    const QString& job)
{
    // With running jobs already listed, an empty history adds no line, because the grid has
    // something to show.
    if (rows.empty() && (steps || entries.empty()))
        entries.push_back(emptyHistoryEntry(job));
    buildHistoryEntries(entries, rows);
}

std::vector<int> historyGridOrder(const std::vector<RecJobHist>& entries, bool steps)
{
    std::vector<int> order;
    order.reserve(entries.size());
    if (!steps) {
        for (int i = 0; i < int(entries.size()); ++i)
            order.push_back(i);
        return order;
    }
    // The members of each head, gathered once: a scan per head would be quadratic.
    std::vector<std::vector<int>> members(entries.size());
    // Only real members are gathered: a head pointing to itself and an EndIndex of -1 are passed
    // over. Both are still listed by the loop below if they are heads.
    for (int i = 0; i < int(entries.size()); ++i) {
        const int head = entries[size_t(i)].EndIndex;
        if (head >= 0 && head != i && size_t(head) < entries.size())
            members[size_t(head)].push_back(i);
    }
    for (int i = 0; i < int(entries.size()); ++i) {
        if (!entries[size_t(i)].isHead())
            continue;
        order.push_back(i);
        // Newest first in the history: from the end back towards the head is the order they ran.
        const std::vector<int>& m = members[size_t(i)];
        // With heads at 0 and 2 and the steps 1 under 0 and 3, 4 under 2, the order becomes 0, 1,
        // 2, 4, 3.
        order.insert(order.end(), m.rbegin(), m.rend());
    }
    return order;
}

QStringList historyGridRow(const RecJobHist& entry)
{
    // The blank name on a step is more than looks: drawCell takes an empty column 0 as the sign of
    // a step.
    const bool head = entry.isHead();
    return {head ? entry.Name : QString(),
            head ? entry.Server : QString(),
            entry.StepID,
            entry.StepName,
            entry.Message,
            entry.SQL_Severity,
            entry.Run_Datetime,
            entry.Run_Duration,
            entry.Retries_Attempted};
}

int jobHistoryImage(int runStatus)
{
    switch (runStatus) {
    case 0:
        return 130;
    case 1:
        return 128;
    case 2:
    case 4:
        return 127;
    case 3:
        return 129;
    default:
        return 0;
    }
}

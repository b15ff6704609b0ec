#pragma once
// What the job run window sends and how it writes the job's history: the statement texts,
// the server clock a run is measured from, and the log lines of a history row.
#include "objects/common/catalog_sql.h"

#include <QString>
#include <QStringList>

// The server's clock when a run was requested, as msdb's history stores dates and times.
struct JobRunClock {
    int date = 0;   // yyyymmdd
    int time = 0;   // hhmmss
};

// One row of msdb.dbo.sysjobhistory, as read.
struct JobHistoryRow {
    qint64 instanceId = 0;
    QString stepName;
    QString message;
    int status = 0;
    QString runDate;       // yyyymmdd
    QString runTime;       // hhmmss without leading zeros
    QString runDuration;   // hhmmss without leading zeros
};

// Bound :NAME.
[[nodiscard]] CatalogQuery execJobIdQuery();
[[nodiscard]] CatalogQuery execJobAgentStateQuery();
// Bound :JOBID; the step name and "1" for the start step, else "0".
[[nodiscard]] CatalogQuery execJobStepsQuery();
[[nodiscard]] CatalogQuery execJobClockQuery();
// Bound :JOBID, :ID, :LASTDATE1, :LASTDATE2, :LASTTIME.
[[nodiscard]] CatalogQuery execJobHistoryQuery();
// Bound :JOBID; column 25 is current_execution_status.
[[nodiscard]] CatalogQuery execJobStateQuery();
inline constexpr int kJobStateColumn = 25;
inline constexpr int kJobStateIdle = 4;

// "EXEC msdb.dbo.sp_start_job N'job'", with ", @step_name = N'step'" when a step is given.
[[nodiscard]] QString startJobSql(const QString& jobName, const QString& stepName);
[[nodiscard]] QString stopJobSql(const QString& jobName);

// The clock's texts of style 112 (yyyymmdd) and 114 (hh:mi:ss:mmm).
[[nodiscard]] JobRunClock parseJobRunClock(const QString& date112, const QString& time114);

// A datetime read from msdb in the application's date and time formats; empty for NULL.
[[nodiscard]] QString jobDateTimeText(const QString& stored);
// msdb's hhmmss integer (run_time, run_duration; leading zeros dropped) as "hh:mm:ss".
[[nodiscard]] QString jobClockText(const QString& stored);
// 0 失敗, 1 成功, 2 再試行, 3 キャンセル, 4 実行中; empty for another value.
[[nodiscard]] QString jobRunStatusText(int status);
// "2024/01/05 09:30:00 (00:00:05 経過)"
[[nodiscard]] QString jobHistoryTimeLine(const JobHistoryRow& row);
// The time line, the step, the status and the message.
[[nodiscard]] QStringList jobHistoryLogLines(const JobHistoryRow& row);

[[nodiscard]] QString jobAgentNotRunningMessage();

#include "agent/fexecjob_model.h"

#include "core/qvsub_text.h"
#include "platform/db/dbtypes.h"

using namespace Qt::StringLiterals;

QString jobDateTimeText(const QString& stored)
{
    return stored.isEmpty() ? QString() : displayText(FieldType::DateTime, stored);
}

QString jobClockText(const QString& stored)
{
    // A duration of 100 hours or more has more than six digits: the hours keep them all.
    const QString d = stored.trimmed().rightJustified(6, u'0');
    const qsizetype hours = d.size() - 4;
    return u"%1:%2:%3"_s.arg(d.left(hours), d.mid(hours, 2), d.mid(hours + 2, 2));
}

CatalogQuery execJobIdQuery()
{
    return {u"execjob.qryJobId"_s, u"select job_id from msdb.dbo.sysjobs where name = :NAME"_s};
}

CatalogQuery execJobAgentStateQuery()
{
    return {u"execjob.qryAgent"_s, u"exec master.dbo.xp_servicecontrol 'QUERYSTATE', 'SQLServerAgent'"_s};
}

CatalogQuery execJobStepsQuery()
{
    return {u"execjob.qryStep"_s,
            u"select js.step_name, case when job.start_step_id = js.step_id then N'1' else N'0' end "
            u"from msdb.dbo.sysjobsteps js inner join msdb.dbo.sysjobs job on js.job_id = job.job_id "
            u"where job.job_id = :JOBID"_s};
}

CatalogQuery execJobClockQuery()
{
    return {u"execjob.qryClock"_s,
            u"select CONVERT(varchar(20), getdate(), 112), CONVERT(varchar(20), getdate(), 114)"_s};
}

CatalogQuery execJobHistoryQuery()
{
    return {u"execjob.qryRunhist"_s,
            u"select instance_id, step_name, message, run_status, run_date, run_time, run_duration "
            u"from msdb.dbo.sysjobhistory where job_id = :JOBID and instance_id > :ID "
            u"and ((run_date > :LASTDATE1) or ((run_date = :LASTDATE2) and (run_time >= :LASTTIME)))"_s};
}

CatalogQuery execJobStateQuery()
{
    return {u"execjob.qryJobState"_s, u"exec msdb.dbo.sp_help_job  @job_aspect = N'JOB', @job_id = :JOBID"_s};
}

QString startJobSql(const QString& jobName, const QString& stepName)
{
    QString sql = u"EXEC msdb.dbo.sp_start_job N"_s + QuoteSQLString(jobName);
    if (!stepName.isEmpty())
        sql += u", @step_name = N"_s + QuoteSQLString(stepName);
    return sql;
}

QString stopJobSql(const QString& jobName)
{
    // N: a name outside the server's code page would otherwise name no job.
    return u"EXEC msdb.dbo.sp_stop_job N"_s + QuoteSQLString(jobName);
}

JobRunClock parseJobRunClock(const QString& date112, const QString& time114)
{
    QString time = time114.trimmed();
    time.remove(u':');
    return {date112.trimmed().toInt(), time.left(6).toInt()};
}

QString jobRunStatusText(int status)
{
    switch (status) {
    case 0: return u"失敗"_s;
    case 1: return u"成功"_s;
    case 2: return u"再試行"_s;
    case 3: return u"キャンセル"_s;
    case 4: return u"実行中"_s;
    default: return {};
    }
}

QString jobHistoryTimeLine(const JobHistoryRow& row)
{
    const QString date = row.runDate.trimmed();
    return u"%1/%2/%3 %4 (%5 経過)"_s.arg(date.left(4), date.mid(4, 2), date.mid(6, 2), jobClockText(row.runTime),
                                          jobClockText(row.runDuration));
}

QStringList jobHistoryLogLines(const JobHistoryRow& row)
{
    return {jobHistoryTimeLine(row), u"実行ステップ : "_s + row.stepName, u"状態 : "_s + jobRunStatusText(row.status),
            row.message};
}

QString jobAgentNotRunningMessage()
{
    return u"SQL Server Agentサービスが起動されていないため、\nジョブを実行することができません。"_s;
}

/*
 * Builds the msdb statements and the display texts for the job list window, as plain string work
 * with no connection or widget involved. Rows read with the list statements pass through the item
 * text functions, and the window's commands later take ids back out of those texts by position to
 * build the delete and enable statements. The order of the item texts is therefore a contract with
 * those commands. Names and job ids are quoted, schedule ids are reduced to a number.
 */
#include "agent/fjoblist_sql.h"

#include "agent/fexecjob_model.h"
#include "agent/fjob_model.h"
#include "core/qvsub_file.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_text.h"
#include "objects/common/catalog_sql.h"

using namespace Qt::StringLiterals;

namespace {

// Starts with a comma, so it can only follow a statement that already has a parameter.
QString enabledValue(bool enable)
{
    return enable ? u", @enabled = 1"_s : u", @enabled = 0"_s;
}

} // namespace

QString jobListSql()
{
    // A temporary table outlives a batch that failed halfway, hence the drop in front. The outer
    // join keeps jobs without a sysjobservers row.
    return DropTempTableIfExists(u"#Categorytemp"_s) +
           u" set nocount on create table #Categorytemp (category_id int NOT NULL, ceatgory_type sysname NOT NULL, "
           u"name sysname NOT NULL) insert into #Categorytemp (category_id, ceatgory_type, name) exec "
           u"msdb.dbo.sp_help_category 'JOB' select job.name, SUSER_SNAME(job.owner_sid), Cat.name, job.enabled, "
           u"job.date_created, jserv.last_run_date, jserv.last_run_time, job.description, job.job_id from "
           u"msdb.dbo.sysjobs job inner join #Categorytemp Cat on job.category_id = Cat.category_id left outer join "
           u"msdb.dbo.sysjobservers jserv on job.job_id = jserv.job_id drop table #Categorytemp set nocount off"_s;
}

QString scheduleListSql(int version)
{
    // The NULL fills the job id position, so the job is found by name.
    return version >= 9 ? u"EXEC msdb.dbo.sp_help_schedule"_s : u"EXEC msdb.dbo.sp_help_jobschedule NULL, :JOBNAME"_s;
}

QString jobStateText(const QString& enabled)
{
    return enabled.trimmed() == u"1" ? u"有効"_s : u"無効"_s;
}

QString jobLastRunText(const QString& date, const QString& time)
{
    if (date.size() != 8)
        return {};
    // The time comes as a number without leading zeros: 93005 is padded to 093005 and reads
    // 09:30:05.
    const QString t = time.trimmed().rightJustified(6, u'0');
    return u"%1/%2/%3 %4:%5:%6"_s.arg(date.left(4), date.mid(4, 2), date.mid(6, 2), t.left(2), t.mid(2, 2), t.mid(4, 2));
}

QStringList jobItemTexts(const QStringList& row)
{
    return {row.value(0),
            row.value(1),
            GetCatName_Ja(row.value(2)),
            jobStateText(row.value(3)),
            jobDateTimeText(row.value(4)),
            jobLastRunText(row.value(5).trimmed(), row.value(6)),
            row.value(7),
            row.value(8)};
}

QStringList scheduleItemTexts(const QStringList& row)
{
    // Column numbers are those of sp_help_schedule; the id must stay second, where the commands
    // look for it.
    return {row.value(2), row.value(0), jobDateTimeText(row.value(14)), jobStateText(row.value(3)), row.value(16)};
}

QStringList jobScheduleItemTexts(const QStringList& row, const QString& jobName, const QString& jobId)
{
    // Name, state and creation date sit one column earlier here than in sp_help_schedule.
    return {row.value(1), row.value(0), jobDateTimeText(row.value(13)), jobStateText(row.value(2)), jobName, jobId};
}

QString scheduleIdText(const QString& id)
{
    // Text that is no number becomes 0, so nothing but a number gets into the statement.
    return QString::number(id.trimmed().toLongLong());
}

QString deleteJobSql(const QString& jobId, int version)
{
    QString sql = u"EXEC msdb.dbo.sp_delete_job @job_id = "_s + QuoteSQLString(jobId);
    // Keeps schedules that no other job uses; the parameter exists from version 9 on.
    if (version >= 9)
        sql += u", @delete_unused_schedule = 0"_s;
    return sql;
}

QString deleteScheduleSql(const QString& scheduleId, bool deleteAttached)
{
    return u"EXEC msdb.dbo.sp_delete_schedule %1, NULL, %2"_s.arg(scheduleIdText(scheduleId),
                                                                  deleteAttached ? u"1"_s : u"0"_s);
}

QString deleteJobScheduleSql(const QString& jobId, const QString& name)
{
    return u"EXEC msdb.dbo.sp_delete_jobschedule "_s + QuoteSQLString(jobId) + u", NULL, N"_s + QuoteSQLString(name);
}

QString enableJobSql(const QString& jobId, bool enable)
{
    return u"EXEC msdb.dbo.sp_update_job @job_id = "_s + QuoteSQLString(jobId) + enabledValue(enable);
}

QString enableScheduleSql(const QString& scheduleId, bool enable)
{
    return u"EXEC msdb.dbo.sp_update_schedule @schedule_id ="_s + scheduleIdText(scheduleId) + enabledValue(enable);
}

QString enableJobScheduleSql(const QString& jobId, const QString& name, bool enable)
{
    return u"EXEC msdb.dbo.sp_update_jobschedule @job_id = "_s + QuoteSQLString(jobId) + u", @name = N"_s
           + QuoteSQLString(name) + enabledValue(enable);
}

QString jobScriptFilePath(const QString& folder, bool dir, int type, const QString& name, const QString& scheduleId)
{
    QString path = folder;
    if (dir)
        path += ObjectTypeName(type) + u'/';
    // Schedules may share a name, so the id keeps their files apart: daily with id 12 gives
    // daily(ID_12).SQL.
    if (type == kJobListScheduleType)
        return path + FileNamePart(name) + u"(ID_"_s + scheduleIdText(scheduleId) + u").SQL"_s;
    return path + FileNamePart(name) + u".SQL"_s;
}

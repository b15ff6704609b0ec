/*
 * Builds the T-SQL that reads, creates, changes and deletes a SQL Server Agent schedule, and runs
 * the reading part. The server version picks the road throughout: from 9 a schedule is addressed
 * by its id and attached to jobs separately, while below 9 it is reached through the name of its
 * job. The load functions run the query texts and turn rows into jobs and fields; the script
 * functions only build lines from a ScheduleDef and touch no connection. The script writer joins
 * both halves: it reads the jobs first, because below 9 the schedule row can only be found with a
 * job name, then fills the definition and emits its script.
 */
#include "agent/fjobschedule_sql.h"

#include "core/qvsub_text.h"
#include "platform/db/dbquery.h"
#include "shell/shell_sql.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

const QString kGoLine = u"go"_s;

// A text value as an SQL literal (N is written by the caller where the form shows it).
QString schedQ(const QString& s)
{
    return QuoteSQLString(s);
}

// The pieces become one text with no go line between them. They have to stay in one batch, because
// a T-SQL variable such as @job_id ends with its batch.
QString lineList(const QStringList& parts)
{
    return parts.join(u"\r\n"_s);
}

} // namespace

CatalogQuery scheduleJobsQuery()
{
    // The test on :SCID belongs in the join condition. In a where clause it would drop the
    // unattached jobs instead of returning them with '0'. A null :SCID equals nothing, so then
    // each job gets '0'.
    return {u"jobschedule.qryJob"_s,
            u"select job.name, case when sc.schedule_id is null then '0' else '1' end attached "
            u"from msdb.dbo.sysjobs job left outer join msdb.dbo.sysjobschedules sc "
            u"on sc.job_id = job.job_id and sc.schedule_id = :SCID"_s};
}

CatalogQuery scheduleReadQuery(const ServerKind& server)
{
    // sp_help_schedule runs without arguments and lists the schedules into the temp table, and the
    // where clause then picks one. Insert ... exec matches columns by position, so the table must
    // keep the procedure's column order. The order of the final select matters as well:
    // loadScheduleRow takes the first twelve columns by index, which leaves out schedule_uid at
    // the end.
    if (server.version >= 9) {
        return {u"jobschedule.qrySchedule"_s,
                lineList({DropTempTableIfExists(u"#tmp_sp_help_schedule"_s), u"create table #tmp_sp_help_schedule"_s,
                          u"(schedule_id int null, schedule_uid uniqueidentifier null, schedule_name nvarchar(128) null, "
                          u"enabled int null, freq_type int null, freq_interval int null, freq_subday_type int null, "
                          u"freq_subday_interval int null, freq_relative_interval int null, "
                          u"freq_recurrence_factor int null, active_start_date int null, active_end_date int null, "
                          u"active_start_time int null, active_end_time int null, date_created datetime null, "
                          u"schedule_description nvarchar(4000) null, job_count int null)"_s,
                          u"insert into #tmp_sp_help_schedule exec msdb.dbo.sp_help_schedule"_s,
                          u"select schedule_name, enabled, freq_type, freq_interval, freq_subday_type, "
                          u"freq_subday_interval, freq_relative_interval, freq_recurrence_factor, active_start_date, "
                          u"active_end_date, active_start_time, active_end_time, schedule_uid "
                          u"from #tmp_sp_help_schedule"_s,
                          u"where schedule_id = :SCHEDULE_ID"_s, u"drop table #tmp_sp_help_schedule"_s})};
    }
    // The procedure's result has no job id, so each pass of the cursor inserts the rows of one job
    // and then stamps those whose job_id is still null. Moving the update behind the loop would
    // give all rows the id of the last job. The cursor allows for several jobs of the same name.
    // The select returns its twelve columns in the same order as the branch above, so one reader
    // serves both.
    return {u"jobschedule.qrySchedule"_s,
            lineList({DropTempTableIfExists(u"#tmp_sp_help_jobschedule"_s), u"create table #tmp_sp_help_jobschedule"_s,
                      u"(schedule_id int null, schedule_name nvarchar(128) null, enabled int null, freq_type int null, "
                      u"freq_interval int null, freq_subday_type int null, freq_subday_interval int null, "
                      u"freq_relative_interval int null, freq_recurrence_factor int null, active_start_date int null, "
                      u"active_end_date int null, active_start_time int null, active_end_time int null, "
                      u"date_created datetime null, schedule_description nvarchar(4000) null, next_run_date int null, "
                      u"next_run_time int null, job_id uniqueidentifier null)"_s,
                      u"declare @job_id uniqueidentifier"_s,
                      u"declare crs cursor local fast_forward for"_s,
                      u"select sv.job_id from msdb.dbo.sysjobs_view as sv where sv.name = :JOB_NAME"_s,
                      u"open crs"_s,
                      u"fetch crs into @job_id"_s,
                      u"while @@fetch_status >= 0"_s,
                      u"begin"_s,
                      u"insert into #tmp_sp_help_jobschedule (schedule_id, schedule_name, enabled, freq_type, "
                      u"freq_interval, freq_subday_type, freq_subday_interval, freq_relative_interval, "
                      u"freq_recurrence_factor, active_start_date, active_end_date, active_start_time, "
                      u"active_end_time, date_created, schedule_description, next_run_date, next_run_time) "
                      u"exec msdb.dbo.sp_help_jobschedule @job_id = @job_id"_s,
                      u"update #tmp_sp_help_jobschedule set job_id = @job_id where job_id is null"_s,
                      u"fetch crs into @job_id"_s,
                      u"end"_s,
                      u"close crs"_s,
                      u"deallocate crs"_s,
                      u"select tshj.schedule_name as [Name], tshj.enabled as [IsEnabled], "
                      u"tshj.freq_type as [FrequencyTypes], tshj.freq_interval as [FrequencyInterval], "
                      u"tshj.freq_subday_type as [FrequencySubDayTypes], "
                      u"tshj.freq_subday_interval as [FrequencySubDayInterval], "
                      u"tshj.freq_relative_interval as [FrequencyRelativeIntervals], "
                      u"tshj.freq_recurrence_factor as [FrequencyRecurrenceFactor], "
                      u"tshj.active_start_date as [ActiveStartDateInt], tshj.active_end_date as [ActiveEndDateInt], "
                      u"tshj.active_start_time as [ActiveStartTimeOfDayInt], "
                      u"tshj.active_end_time as [ActiveEndTimeOfDayInt]"_s,
                      u"from #tmp_sp_help_jobschedule as tshj"_s,
                      u"inner join msdb.dbo.sysjobs_view as sv on sv.job_id = tshj.job_id"_s,
                      u"where tshj.schedule_id = :SCHEDULE_ID"_s,
                      u"drop table #tmp_sp_help_jobschedule"_s})};
}

// Schedule names may repeat, so the name alone does not identify the new one. With ids 12 and 31
// under the same name and login, 31 is taken as the latest.
QString scheduleNewIdSql(const ServerKind& server, const QString& name, const QString& job)
{
    // The highest id of the whole server would adopt a schedule someone else created meanwhile.
    if (server.version >= 9)
        return u"select max(schedule_id) from msdb.dbo.sysschedules where name = N"_s + schedQ(name) +
               u" and owner_sid = suser_sid()"_s;
    // The arguments are positional: job id (null, as the job is given by name), job name, schedule
    // name. The id is the first column of the result, where loadNewScheduleId looks for it.
    return u"EXEC msdb.dbo.sp_help_jobschedule NULL, N"_s + schedQ(job) + u", N"_s + schedQ(name);
}

QList<ScheduleJob> loadScheduleJobs(Connection& db, const QString& scheduleId)
{
    Query q(&db);
    // A new schedule has no id: every job reads as not attached.
    OpenCatalogQuery(q, scheduleJobsQuery(), {scheduleId.isEmpty() ? QVariant() : QVariant(scheduleId)});
    QList<ScheduleJob> jobs;
    for (int row = 0; row < q.loadedCount(); ++row) {
        // Both flags start equal, so a definition that was just read holds no attachment change
        // for scheduleAlterScript to write.
        const bool attached = CatalogCell(q, row, 1).trimmed() == u"1"_s;
        jobs << ScheduleJob{CatalogCell(q, row, 0), attached, attached};
    }
    return jobs;
}

std::optional<QStringList> loadScheduleRow(Connection& db, const ServerKind& server, const QString& scheduleId,
                                           const QString& firstJob)
{
    Query q(&db);
    // The values follow the order in which the parameters appear in the query text: below 9
    // :JOB_NAME comes before :SCHEDULE_ID.
    const QVariantList values = server.version >= 9 ? QVariantList{scheduleId} : QVariantList{firstJob, scheduleId};
    OpenCatalogQuery(q, scheduleReadQuery(server), values);
    if (q.loadedCount() == 0)
        return std::nullopt;
    QStringList fields;
    for (int col = 0; col < 12; ++col)
        fields << CatalogCell(q, 0, col);
    return fields;
}

QString loadNewScheduleId(Connection& db, const ServerKind& server, const QString& name, const QString& job)
{
    Query q(&db);
    q.setSQL(scheduleNewIdSql(server, name, job));
    q.open();
    return q.loadedCount() > 0 ? CatalogCell(q, 0, 0) : QString();
}

// Below 9 this name is the key under which the scripts create, change and delete the schedule, so
// a job must be checked before they are built for such a server.
QString firstCheckedJob(const ScheduleDef& def)
{
    for (const ScheduleJob& job : def.jobs)
        if (job.checked)
            return job.name;
    return {};
}

QStringList scheduleCreateScript(const ScheduleDef& def, int version)
{
    QStringList lines;
    const QString name = def.values.name;
    // With jobs A and B checked the script is the declaration of @NewId, the sp_add_schedule call,
    // one attach for A, one for B, then go. The single go must stay last: a separator further up
    // would end the batch and @NewId with it. The flag given to scheduleParamLines is true only
    // when jobs are checked, the same condition under which @NewId is declared.
    if (version >= 9) {
        QStringList attached;
        for (const ScheduleJob& job : def.jobs)
            if (job.checked)
                attached << job.name;
        if (!attached.isEmpty())
            lines << u"DECLARE @NewId integer"_s;
        if (!name.isEmpty())
            lines << scheduleParamLines(u"EXEC msdb.dbo.sp_add_schedule @schedule_name = N"_s + schedQ(name) + u", "_s,
                                        def.values, !attached.isEmpty());
        for (const QString& job : attached)
            lines << u"EXEC msdb.dbo.sp_attach_schedule NULL, N"_s + schedQ(job) + u", @NewId"_s;
        lines << kGoLine;
        return lines;
    }
    if (!name.isEmpty())
        lines << scheduleParamLines(u"EXEC msdb.dbo.sp_add_jobschedule @job_name = N"_s + schedQ(firstCheckedJob(def)) +
                                        u", @name = N"_s + schedQ(name) + u", "_s,
                                    def.values, false);
    lines << kGoLine;
    return lines;
}

QStringList scheduleAlterScript(const ScheduleDef& def, int version)
{
    QStringList lines;
    const QString name = def.values.name;
    if (!name.isEmpty()) {
        // The schedule is found by what does not change with the edit: its id from 9, the name as
        // read below 9. The edited name travels as @new_name, so a rename needs no separate step.
        const QString head = version >= 9
            ? u"EXEC msdb.dbo.sp_update_schedule @schedule_id = "_s + def.id + u", "_s + u"@new_name = N"_s +
                schedQ(name) +
                u", "_s
            : u"EXEC msdb.dbo.sp_update_jobschedule @job_name = N"_s + schedQ(firstCheckedJob(def)) + u", @name = N"_s +
                schedQ(def.savedName) + u", @new_name = N"_s + schedQ(name) + u", "_s;
        lines << scheduleParamLines(head, def.values, false);
    }
    // Attaching and detaching exist only from 9; below it the update call is the whole script.
    if (version < 9)
        return lines;
    // Only differences from the state as read are written. A job read as attached and now
    // unchecked gives a detach, a newly checked one an attach, and an unchanged one nothing. The
    // closing 0 of the detach call is @delete_unused_schedule: it keeps the schedule even when its
    // last job is detached.
    for (const ScheduleJob& job : def.jobs) {
        if (job.checked == job.savedChecked)
            continue;
        lines << (job.checked ? u"EXEC msdb.dbo.sp_attach_schedule NULL, N"_s + schedQ(job.name) + u", "_s + def.id
                              : u"EXEC msdb.dbo.sp_detach_schedule NULL, N"_s + schedQ(job.name) + u", "_s + def.id +
                                    u", NULL, 0"_s)
              << kGoLine;
    }
    return lines;
}

QStringList scheduleDropScript(const ScheduleDef& def, int version)
{
    // The schedule as it exists: a name edited since the load names none yet.
    const QString name = def.savedName.isEmpty() ? def.values.name : def.savedName;
    // The final 1 is @force_delete. Without it the server refuses to delete a schedule that is
    // still attached to a job.
    if (version >= 9)
        return {u"EXEC msdb.dbo.sp_delete_schedule "_s + def.id + u", NULL, 1"_s, kGoLine};
    return {u"EXEC msdb.dbo.sp_delete_jobschedule NULL, N"_s + schedQ(firstCheckedJob(def)) + u", N"_s + schedQ(name),
            kGoLine};
}

ScriptWriteResult writeScheduleScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                      ScriptSink& sink)
{
    ScheduleDef def;
    def.id = request.name;
    // Must come before the row is read: below 9 firstCheckedJob supplies the job name for that
    // query, and at this point checked means attached on the server.
    def.jobs = loadScheduleJobs(db, def.id);
    const std::optional<QStringList> row = loadScheduleRow(db, env.server, def.id, firstCheckedJob(def));
    if (!row)
        return ScriptWriteResult::missing();
    def.values = scheduleFromRow(*row, defaultSchedule(env.now().date()));
    // Nothing has been edited here, so the saved name equals the current one, and below 9 the
    // delete script names the schedule by it.
    def.savedName = def.values.name;
    const int version = env.server.version;
    WriteScriptItems(sink, env.script.Drop ? scheduleDropScript(def, version) : scheduleCreateScript(def, version),
                     env);
    return ScriptWriteResult::written();
}

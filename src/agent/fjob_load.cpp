/*
 * Builds the query texts the job window sends and turns their results into header, grid row and
 * list values. Most loaders pass a text to openRows, which copies the whole result into string
 * lists, and then pick fields by position or hand each row to a grid row builder. The column order
 * of a text and the field numbers used on its result must therefore change together.
 * loadJobStepName runs its own query because it binds a number, and loadJobStepUsers because it
 * reads in another database. No result is kept here, so each call reads the server again.
 */
#include "agent/fjob_load.h"

#include "core/qvsub_sessiondb.h"
#include "core/qvsub_text.h"
#include "platform/db/dbquery.h"
#include "shell/shell_sql.h"

using namespace Qt::StringLiterals;

namespace {

// The parts are lines of one batch, as they are sent.
QString lines(const QStringList& parts)
{
    return parts.join(u"\r\n"_s);
}

QList<QStringList> rowsOf(const Query& q)
{
    QList<QStringList> rows;
    for (int row = 0; row < q.loadedCount(); ++row) {
        QStringList fields;
        for (int col = 0; col < q.fieldCount(); ++col)
            fields << CatalogCell(q, row, col);
        rows << fields;
    }
    return rows;
}

// The query object ends with this call and the copied rows outlive it, so a caller can go on to
// another read on the same connection.
QList<QStringList> openRows(Connection& db, const CatalogQuery& query, const QVariantList& values)
{
    Query q(&db);
    OpenCatalogQuery(q, query, values);
    return rowsOf(q);
}

} // namespace

CatalogQuery jobLoginQuery(const ServerKind& server)
{
    if (server.version < 9) {
        return {u"job.qryLogin"_s,
                Use(u"master"_s) +
                    lines({u"select o.loginname from syslogins as o"_s,
                           u"where not o.name in (N'##MS_SQLResourceSigningCertificate##', "
                           u"N'##MS_SQLReplicationSigningCertificate##', "_s,
                           u"N'##MS_SQLAuthenticatorCertificate##', N'##MS_AgentSigningCertificate##')"_s,
                           u"order by o.loginname"_s})};
    }
    // The type filter takes in Windows logins and groups, SQL logins and those mapped to
    // certificates or keys, which leaves server roles out. Both texts return the name as their
    // first field, the one loadJobLogins takes.
    return {u"job.qryLogin"_s,
            Use(u"master"_s) + lines({u"select o.name"_s, u"from sys.server_principals o"_s,
                                      u"where o.type in ('U', 'G', 'S', 'C', 'K')"_s,
                                      u"AND o.principal_id not between 101 and 255"_s,
                                      u"AND o.name <> N'##MS_AgentSigningCertificate##'"_s, u"order by o.name"_s})};
}

CatalogQuery jobHeaderQuery()
{
    // The category list comes from a procedure, so it is caught in a temporary table to be joined.
    // The table is dropped first in case an earlier run in this session left it behind, and
    // nocount keeps the insert's row count out of the results. The join is an inner one: a job
    // whose category is not in the list yields no row, and loadJobHeader then returns nullopt.
    return {u"job.qryJob"_s,
            lines({DropTempTableIfExists(u"#Categorytemp"_s),
                   u"set nocount on create table #Categorytemp (category_id int NOT NULL, ceatgory_type sysname NOT "
                   u"NULL, name sysname NOT NULL)"_s,
                   u"insert into #Categorytemp (category_id, ceatgory_type, name) exec msdb.dbo.sp_help_category 'JOB'"_s,
                   u"select suser_sname(jobs.owner_sid), Cat.name, jobs.description, jobs.enabled, start_step_id"_s,
                   u"FROM msdb.dbo.sysjobs AS jobs"_s,
                   u"inner join #Categorytemp Cat on jobs.category_id = Cat.category_id"_s,
                   u"where jobs.name = :NAME"_s, u"drop table #Categorytemp set nocount off"_s})};
}

CatalogQuery jobStepsQuery()
{
    // The first argument is the job id; NULL there makes the procedure find the job by its name.
    return {u"job.qryStep"_s, u"EXEC msdb.dbo.sp_help_jobstep NULL, :JOBNAME"_s};
}

CatalogQuery jobStepQuery()
{
    return {u"job.qryStep2"_s, u"EXEC msdb.dbo.sp_help_jobstep NULL, :JOBNAME, :JOBNUMB"_s};
}

CatalogQuery jobSchedulesQuery()
{
    return {u"job.qrySchedule"_s, u"EXEC msdb.dbo.sp_help_jobschedule Null, :JOBNAME"_s};
}

CatalogQuery jobScheduleLookupQuery()
{
    // The table declares all 17 columns of the procedure's result, since insert with exec fails
    // when the column counts differ. The select then puts 14 of them in the order scheduleGridRow
    // reads; schedule_uid, for one, moves from second to last. LIKE compares the id as text, so
    // "%" returns every schedule and "12" only number 12.
    return {u"job.qrySchedule2"_s,
            lines({DropTempTableIfExists(u"#tmp_sp_help_schedule"_s), u"create table #tmp_sp_help_schedule"_s,
                   u"(schedule_id int null, schedule_uid uniqueidentifier null, schedule_name nvarchar(128) null, "
                   u"enabled int null, freq_type int null, freq_interval int null, freq_subday_type int null, "
                   u"freq_subday_interval int null, freq_relative_interval int null, freq_recurrence_factor int null, "
                   u"active_start_date int null, active_end_date int null, active_start_time int null, "
                   u"active_end_time int null, date_created datetime null, schedule_description nvarchar(4000) null, "
                   u"job_count int null)"_s,
                   u"insert into #tmp_sp_help_schedule exec msdb.dbo.sp_help_schedule"_s,
                   u"select schedule_id, schedule_name, enabled, freq_type, freq_interval, freq_subday_type, "
                   u"freq_subday_interval,"_s,
                   u"freq_relative_interval, freq_recurrence_factor, active_start_date, active_end_date,"_s,
                   u"active_start_time, active_end_time, schedule_uid from #tmp_sp_help_schedule"_s,
                   u"where schedule_id Like :ID2"_s, u"drop table #tmp_sp_help_schedule"_s})};
}

CatalogQuery jobStepUserQuery(const ServerKind& server)
{
    return {u"job.qryUsers"_s, server.version < 9 ? u"SELECT name FROM sys.sysusers"_s
                                                   : u"SELECT name FROM sys.database_principals"_s};
}

CatalogQuery jobCategoryQuery()
{
    return {u"job.qryCategory"_s, u"EXEC msdb.dbo.sp_help_category 'JOB'"_s};
}

std::optional<JobHeader> loadJobHeader(Connection& db, const QString& jobName)
{
    const QList<QStringList> rows = openRows(db, jobHeaderQuery(), {jobName});
    if (rows.isEmpty())
        return std::nullopt;
    const QStringList& r = rows.front();
    // The category stays the server's name here, while loadJobCategories returns shown names, so
    // the two can be compared only after GetCatName_Ja.
    return JobHeader{r.value(0), r.value(1), r.value(2), catalogBit(r.value(3)), r.value(4).trimmed()};
}

std::optional<QString> loadJobStepName(Connection& db, const QString& jobName, const QString& stepId)
{
    Query q(&db);
    // Preparing binds both values as text; the number must be set after that and before open. Text
    // that is not a number is sent as 0.
    PrepareCatalogQuery(q, jobStepQuery(), {jobName, stepId});
    // The step number is an integer argument of the procedure.
    q.paramByName(u"JOBNUMB"_s).setValue(stepId.toInt());
    q.open();
    if (q.loadedCount() == 0)
        return std::nullopt;
    return CatalogCell(q, 0, 1);
}

QList<QStringList> loadJobSteps(Connection& db, const QString& jobName)
{
    QList<QStringList> steps;
    for (const QStringList& fields : openRows(db, jobStepsQuery(), {jobName}))
        steps << jobStepGridRow(fields);
    return steps;
}

QList<ScheduleRow> loadJobSchedules(Connection& db, const QString& jobName)
{
    QList<ScheduleRow> schedules;
    // Shares scheduleGridRow with loadScheduleLookup, so both results have to keep the same field
    // order.
    for (const QStringList& fields : openRows(db, jobSchedulesQuery(), {jobName}))
        schedules << scheduleGridRow(fields);
    return schedules;
}

QList<ScheduleRow> loadScheduleLookup(Connection& db, const QString& idPattern)
{
    QList<ScheduleRow> schedules;
    for (const QStringList& fields : openRows(db, jobScheduleLookupQuery(), {idPattern}))
        schedules << scheduleGridRow(fields);
    return schedules;
}

QStringList loadJobCategories(Connection& db)
{
    QStringList names;
    // Whoever sends a chosen name back to the server has to turn it into the server's name with
    // GetCatName_En first.
    for (const QStringList& fields : openRows(db, jobCategoryQuery(), {}))
        names << GetCatName_Ja(fields.value(2));
    return names;
}

QStringList loadJobLogins(Connection& db, const ServerKind& server)
{
    QStringList names;
    for (const QStringList& fields : openRows(db, jobLoginQuery(server), {}))
        names << fields.value(0);
    return names;
}

QStringList loadJobStepUsers(Connection& db, const ServerKind& server, const QString& database)
{
    // The list is read in the step's database; the window's session goes on in its own.
    SessionDatabaseKeeper keeper(db);
    Query q(&db);
    OpenCatalogQuery(q, jobStepUserQuery(server), {}, database);
    // The names are copied out and the query is closed before restore, so no result is open on the
    // connection when the session returns to its own database.
    QStringList users = CatalogColumn(q, 0);
    q.close();
    keeper.restore();
    return users;
}

-- job.qryLogin
use [master]
select o.loginname from syslogins as o
where not o.name in (N'##MS_SQLResourceSigningCertificate##', N'##MS_SQLReplicationSigningCertificate##', 
N'##MS_SQLAuthenticatorCertificate##', N'##MS_AgentSigningCertificate##')
order by o.loginname
-- job.qryJob
if object_id('tempdb..#Categorytemp') is not null drop table #Categorytemp
set nocount on create table #Categorytemp (category_id int NOT NULL, ceatgory_type sysname NOT NULL, name sysname NOT NULL)
insert into #Categorytemp (category_id, ceatgory_type, name) exec msdb.dbo.sp_help_category 'JOB'
select suser_sname(jobs.owner_sid), Cat.name, jobs.description, jobs.enabled, start_step_id
FROM msdb.dbo.sysjobs AS jobs
inner join #Categorytemp Cat on jobs.category_id = Cat.category_id
where jobs.name = :NAME
drop table #Categorytemp set nocount off
-- job.qryStep
EXEC msdb.dbo.sp_help_jobstep NULL, :JOBNAME
-- job.qryStep2
EXEC msdb.dbo.sp_help_jobstep NULL, :JOBNAME, :JOBNUMB
-- job.qrySchedule
EXEC msdb.dbo.sp_help_jobschedule Null, :JOBNAME
-- job.qrySchedule2
if object_id('tempdb..#tmp_sp_help_schedule') is not null drop table #tmp_sp_help_schedule
create table #tmp_sp_help_schedule
(schedule_id int null, schedule_uid uniqueidentifier null, schedule_name nvarchar(128) null, enabled int null, freq_type int null, freq_interval int null, freq_subday_type int null, freq_subday_interval int null, freq_relative_interval int null, freq_recurrence_factor int null, active_start_date int null, active_end_date int null, active_start_time int null, active_end_time int null, date_created datetime null, schedule_description nvarchar(4000) null, job_count int null)
insert into #tmp_sp_help_schedule exec msdb.dbo.sp_help_schedule
select schedule_id, schedule_name, enabled, freq_type, freq_interval, freq_subday_type, freq_subday_interval,
freq_relative_interval, freq_recurrence_factor, active_start_date, active_end_date,
active_start_time, active_end_time, schedule_uid from #tmp_sp_help_schedule
where schedule_id Like :ID2
drop table #tmp_sp_help_schedule
-- job.qryCategory
EXEC msdb.dbo.sp_help_category 'JOB'

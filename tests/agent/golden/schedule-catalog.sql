-- jobschedule.qrySchedule v8
if object_id('tempdb..#tmp_sp_help_jobschedule') is not null drop table #tmp_sp_help_jobschedule
create table #tmp_sp_help_jobschedule
(schedule_id int null, schedule_name nvarchar(128) null, enabled int null, freq_type int null, freq_interval int null, freq_subday_type int null, freq_subday_interval int null, freq_relative_interval int null, freq_recurrence_factor int null, active_start_date int null, active_end_date int null, active_start_time int null, active_end_time int null, date_created datetime null, schedule_description nvarchar(4000) null, next_run_date int null, next_run_time int null, job_id uniqueidentifier null)
declare @job_id uniqueidentifier
declare crs cursor local fast_forward for
select sv.job_id from msdb.dbo.sysjobs_view as sv where sv.name = :JOB_NAME
open crs
fetch crs into @job_id
while @@fetch_status >= 0
begin
insert into #tmp_sp_help_jobschedule (schedule_id, schedule_name, enabled, freq_type, freq_interval, freq_subday_type, freq_subday_interval, freq_relative_interval, freq_recurrence_factor, active_start_date, active_end_date, active_start_time, active_end_time, date_created, schedule_description, next_run_date, next_run_time) exec msdb.dbo.sp_help_jobschedule @job_id = @job_id
update #tmp_sp_help_jobschedule set job_id = @job_id where job_id is null
fetch crs into @job_id
end
close crs
deallocate crs
select tshj.schedule_name as [Name], tshj.enabled as [IsEnabled], tshj.freq_type as [FrequencyTypes], tshj.freq_interval as [FrequencyInterval], tshj.freq_subday_type as [FrequencySubDayTypes], tshj.freq_subday_interval as [FrequencySubDayInterval], tshj.freq_relative_interval as [FrequencyRelativeIntervals], tshj.freq_recurrence_factor as [FrequencyRecurrenceFactor], tshj.active_start_date as [ActiveStartDateInt], tshj.active_end_date as [ActiveEndDateInt], tshj.active_start_time as [ActiveStartTimeOfDayInt], tshj.active_end_time as [ActiveEndTimeOfDayInt]
from #tmp_sp_help_jobschedule as tshj
inner join msdb.dbo.sysjobs_view as sv on sv.job_id = tshj.job_id
where tshj.schedule_id = :SCHEDULE_ID
drop table #tmp_sp_help_jobschedule
-- jobschedule.qrySchedule v9
if object_id('tempdb..#tmp_sp_help_schedule') is not null drop table #tmp_sp_help_schedule
create table #tmp_sp_help_schedule
(schedule_id int null, schedule_uid uniqueidentifier null, schedule_name nvarchar(128) null, enabled int null, freq_type int null, freq_interval int null, freq_subday_type int null, freq_subday_interval int null, freq_relative_interval int null, freq_recurrence_factor int null, active_start_date int null, active_end_date int null, active_start_time int null, active_end_time int null, date_created datetime null, schedule_description nvarchar(4000) null, job_count int null)
insert into #tmp_sp_help_schedule exec msdb.dbo.sp_help_schedule
select schedule_name, enabled, freq_type, freq_interval, freq_subday_type, freq_subday_interval, freq_relative_interval, freq_recurrence_factor, active_start_date, active_end_date, active_start_time, active_end_time, schedule_uid from #tmp_sp_help_schedule
where schedule_id = :SCHEDULE_ID
drop table #tmp_sp_help_schedule
-- jobs
select job.name, case when sc.schedule_id is null then '0' else '1' end attached from msdb.dbo.sysjobs job left outer join msdb.dbo.sysjobschedules sc on sc.job_id = job.job_id and sc.schedule_id = :SCID
-- new id
select max(schedule_id) from msdb.dbo.sysschedules where name = N'o''k' and owner_sid = suser_sid()
EXEC msdb.dbo.sp_help_jobschedule NULL, N'夜間', N'o''k'

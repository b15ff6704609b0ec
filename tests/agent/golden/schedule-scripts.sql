-- new, no job
EXEC msdb.dbo.sp_add_schedule @schedule_name = N'NIGHTLY', @enabled = 1, @freq_type = 4,
    @freq_interval          = 1,
    @freq_subday_type       = 1,
    @freq_subday_interval   = 1,
    @active_start_date      = 20240105,
    @active_start_time      = 020000
go
-- new, two jobs
DECLARE @NewId integer
EXEC msdb.dbo.sp_add_schedule @schedule_name = N'NIGHTLY', @enabled = 1, @freq_type = 4,
    @freq_interval          = 1,
    @freq_subday_type       = 1,
    @freq_subday_interval   = 1,
    @active_start_date      = 20240105,
    @active_start_time      = 020000,
    @schedule_id            = @NewId output
EXEC msdb.dbo.sp_attach_schedule NULL, N'a', @NewId
EXEC msdb.dbo.sp_attach_schedule NULL, N'c''d', @NewId
go
-- existing, one job unchecked
EXEC msdb.dbo.sp_update_schedule @schedule_id = 12, @new_name = N'NIGHTLY', @enabled = 1, @freq_type = 4,
    @freq_interval          = 1,
    @freq_subday_type       = 1,
    @freq_subday_interval   = 1,
    @active_start_date      = 20240105,
    @active_start_time      = 020000
EXEC msdb.dbo.sp_detach_schedule NULL, N'b', 12, NULL, 0
go
-- existing, renamed, one job attached
EXEC msdb.dbo.sp_update_schedule @schedule_id = 12, @new_name = N'RENAMED', @enabled = 1, @freq_type = 4,
    @freq_interval          = 1,
    @freq_subday_type       = 1,
    @freq_subday_interval   = 1,
    @active_start_date      = 20240105,
    @active_start_time      = 020000
EXEC msdb.dbo.sp_attach_schedule NULL, N'b', 12
go
-- drop
EXEC msdb.dbo.sp_delete_schedule 12, NULL, 1
go
-- v8 create
EXEC msdb.dbo.sp_add_jobschedule @job_name = N'夜間', @name = N'NIGHTLY', @enabled = 1, @freq_type = 4,
    @freq_interval          = 1,
    @freq_subday_type       = 1,
    @freq_subday_interval   = 1,
    @active_start_date      = 20240105,
    @active_start_time      = 020000
go
-- v8 alter
EXEC msdb.dbo.sp_update_jobschedule @job_name = N'a', @name = N'NIGHTLY', @new_name = N'RENAMED', @enabled = 1, @freq_type = 4,
    @freq_interval          = 1,
    @freq_subday_type       = 1,
    @freq_subday_interval   = 1,
    @active_start_date      = 20240105,
    @active_start_time      = 020000
-- v8 drop
EXEC msdb.dbo.sp_delete_jobschedule NULL, N'a', N'NIGHTLY'
go

EXEC msdb.dbo.sp_add_job N'Nightly', 1, N'nightly load, lower case', 1, '[Uncategorized (Local)]', NULL, N'dbadmin'
go
EXEC msdb.dbo.sp_add_jobstep @job_name = N'Nightly', @step_name = N'load',
    @command            = N'EXEC dbo.load
go ',
    @on_success_action  = 3,
    @database_name      = N'Sales',
    @database_user_name = N'dbo',
    @retry_attempts     = 2,
    @retry_interval     = 5
go
EXEC msdb.dbo.sp_add_jobstep @job_name = N'Nightly', @step_name = N'report',
@subsystem = 'CmdExec',
    @command            = N'report.exe',
    @on_success_action  = 4,
    @on_success_step_id = 1,
    @on_fail_action     = 4,
    @on_fail_step_id    = 3
go
EXEC msdb.dbo.sp_attach_schedule NULL, N'Nightly', 7
go
EXEC msdb.dbo.sp_attach_schedule NULL, N'Nightly', 8
go
EXEC msdb.dbo.sp_update_job @job_name = N'Nightly', @start_step_id = 2
go
EXEC msdb.dbo.sp_add_jobserver NULL, N'Nightly', N'(LOCAL)'
go

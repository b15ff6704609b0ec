declare @trace_id int declare @rc int set @trace_id = 7 exec @rc = sp_trace_setstatus @trace_id, 1 select @rc, @trace_id
declare @trace_id int declare @rc int set @trace_id = 7 exec @rc = sp_trace_setstatus @trace_id, 0 select @rc, @trace_id
declare @trace_id int declare @rc int set @trace_id = 7 exec @rc = sp_trace_setstatus @trace_id, 2 select @rc, @trace_id
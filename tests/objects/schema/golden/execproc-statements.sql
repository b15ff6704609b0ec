-- kind, v13
select type from sys.objects where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))
-- kind, v8
select xtype from sysobjects where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))
-- parameters of a procedure, v13
select param.parameter_id as [parameter_id], param.name as [name], case param.is_cursor_ref   when 0 then isnull(baset.name, '')   when 1 then 'cursor' end as [type], cast(CASE when baset.name in ('nchar', 'nvarchar') and param.max_length <> -1 then param.max_length/2 ELSE param.max_length end as int) as [length], cast(param.precision as int) as [precision], cast(param.scale as int) as [scale], case   when (usrt.system_type_id <> usrt.user_type_id) and        (usrt.name <> 'sysname')   then schema_name(usrt.schema_id) + '.' + usrt.name   else '' end as [usertype], param.default_value as [default_value], param.is_output as [is_output]from sys.all_parameters as param left outer join sys.types as usrt on usrt.user_type_id = param.user_type_id left outer join sys.types as baset on (baset.user_type_id = param.system_type_id) and (baset.user_type_id = baset.system_type_id) where param.object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) union select '','','int','','','','',' ','' order by 1
-- parameters of a procedure, v8
select col.colorder as [colorder], col.name as [name], case when (cast(columnproperty(col.id, col.name, N'iscursortype') as bit) = 1) then N'cursor' else usrt.name end as [type], cast(case when baset.name in (N'char', N'varchar', N'binary', N'varbinary', N'nchar', N'nvarchar') then col.prec else col.length end as int) as [length], cast(col.prec as int) as [precision], cast(col.scale as int) as [scale], isnull(usrt.name, N'') as [usertype], ' ' as [default_value], col.isoutparam [is_output] from syscolumns as col inner join dbo.sysobjects as sp on col.id = sp.id inner join dbo.sysusers as susp on susp.uid = sp.uid inner join dbo.systypes as baset on baset.xusertype = col.xtype and baset.xusertype = baset.xtype inner join dbo.systypes as usrt on usrt.xusertype = col.xusertype inner join dbo.sysusers as sret_param on sret_param.uid = usrt.uid where (sp.xtype = N'P' or sp.xtype = N'RF' or sp.xtype = N'X' or sp.xtype = N'FN' or sp.xtype = N'IF' or sp.xtype = N'TF') and sp.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) union select '','','int','','','','',' ','' order by 1
-- parameters of a table function, v13
select param.parameter_id as [parameter_id], param.name as [name], case param.is_cursor_ref   when 0 then isnull(baset.name, '')   when 1 then 'cursor' end as [type], cast(CASE when baset.name in ('nchar', 'nvarchar') and param.max_length <> -1 then param.max_length/2 ELSE param.max_length end as int) as [length], cast(param.precision as int) as [precision], cast(param.scale as int) as [scale], case   when (usrt.system_type_id <> usrt.user_type_id) and        (usrt.name <> 'sysname')   then schema_name(usrt.schema_id) + '.' + usrt.name   else '' end as [usertype], param.default_value as [default_value], param.is_output as [is_output]from sys.all_parameters as param left outer join sys.types as usrt on usrt.user_type_id = param.user_type_id left outer join sys.types as baset on (baset.user_type_id = param.system_type_id) and (baset.user_type_id = baset.system_type_id) where param.object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) union select '','','TABLE','','','','',' ','' order by 1
-- parameters of a scalar function, v8
select col.colorder as [colorder], col.name as [name], case when (cast(columnproperty(col.id, col.name, N'iscursortype') as bit) = 1) then N'cursor' else usrt.name end as [type], cast(case when baset.name in (N'char', N'varchar', N'binary', N'varbinary', N'nchar', N'nvarchar') then col.prec else col.length end as int) as [length], cast(col.prec as int) as [precision], cast(col.scale as int) as [scale], isnull(usrt.name, N'') as [usertype], ' ' as [default_value], col.isoutparam [is_output] from syscolumns as col inner join dbo.sysobjects as sp on col.id = sp.id inner join dbo.sysusers as susp on susp.uid = sp.uid inner join dbo.systypes as baset on baset.xusertype = col.xtype and baset.xusertype = baset.xtype inner join dbo.systypes as usrt on usrt.xusertype = col.xusertype inner join dbo.sysusers as sret_param on sret_param.uid = usrt.uid where (sp.xtype = N'P' or sp.xtype = N'RF' or sp.xtype = N'X' or sp.xtype = N'FN' or sp.xtype = N'IF' or sp.xtype = N'TF') and sp.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) order by 1
-- call without parameters
{:qv_ret = call [dbo].[p]()}
-- sent as: {? = call [dbo].[p]()}
-- binds: 0
-- call with inputs only
{:qv_ret = call [dbo].[p](:qv_1, :qv_2)}
-- sent as: {? = call [dbo].[p](?, ?)}
-- binds: 0, 1, 2
-- call with OUTPUT parameters only
{:qv_ret = call [dbo].[p](:qv_1, :qv_2)}
-- sent as: {? = call [dbo].[p](?, ?)}
-- binds: 0, 1, 2
-- call with defaults left out at the end
{:qv_ret = call [dbo].[p](:qv_1, :qv_2, :qv_3, :qv_4)}
-- sent as: {? = call [dbo].[p](?, ?, ?, ?)}
-- binds: 0, 1, 2, 3, 4
-- call of names holding ] and a blank
{:qv_ret = call [my]]schema].[p 1](:qv_1, :qv_2)}
-- sent as: {? = call [my]]schema].[p 1](?, ?)}
-- binds: 0, 1, 2
-- numbered procedure
declare @qv_ret int
execute @qv_ret = [dbo].[p];2
select @qv_ret
-- binds: none
-- scalar function with a default
select [dbo].[fn](:qv_1, default)
-- sent as: select [dbo].[fn](?, default)
-- binds: 1
-- rows of a table function with a default
select * from [Sales].[dbo].[tf](:s,:n,default)

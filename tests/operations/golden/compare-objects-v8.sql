-- ShowSysObj off, schema (全て), all kinds
use SALES

use SALES
select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  SALES.dbo.sysobjects as a   left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'S',N'U') 
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
union all
select N'IX', a.name, user_name(b.uid), object_name(a.id)  from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id and a.indid > 0
 and b.xtype <> N'S' and b.name <> N'dtproperties' 
 where a.name not like N'_WA_Sys%' 
union all
select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  SALES.dbo.sysobjects as a   left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'V') 
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'P',N'RF',N'X')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'FN',N'IF',N'TF')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'TR')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'SN')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'SO')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
ORDER BY 1, 2, 3
-- ShowSysObj off, schema (全て), views
use SALES

select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  SALES.dbo.sysobjects as a   left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'V') 
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
ORDER BY 1, 2, 3
-- ShowSysObj off, schema dbo, all kinds
use SALES

use SALES
select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  SALES.dbo.sysobjects as a   left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'S',N'U') 
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
 and a.uid = user_id(N'dbo')
union all
select N'IX', a.name, user_name(b.uid), object_name(a.id)  from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id and a.indid > 0
 and b.xtype <> N'S' and b.name <> N'dtproperties' 
 where a.name not like N'_WA_Sys%' 
 and b.uid = user_id(N'dbo')
union all
select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  SALES.dbo.sysobjects as a   left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'V') 
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
 and a.uid = user_id(N'dbo')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'P',N'RF',N'X')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
 and a.uid = user_id(N'dbo')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'FN',N'IF',N'TF')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
 and a.uid = user_id(N'dbo')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'TR')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
 and a.uid = user_id(N'dbo')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'SN')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
 and a.uid = user_id(N'dbo')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'SO')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
 and a.uid = user_id(N'dbo')
ORDER BY 1, 2, 3
-- ShowSysObj off, schema dbo, views
use SALES

select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  SALES.dbo.sysobjects as a   left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'V') 
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
 and a.uid = user_id(N'dbo')
ORDER BY 1, 2, 3
-- ShowSysObj on, schema (全て), all kinds
use SALES

use SALES
select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  SALES.dbo.sysobjects as a   left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'S',N'U') 
union all
select N'IX', a.name, user_name(b.uid), object_name(a.id)  from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id and a.indid > 0
 where a.name not like N'_WA_Sys%' 
union all
select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  SALES.dbo.sysobjects as a   left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'V') 
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'P',N'RF',N'X')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'FN',N'IF',N'TF')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'TR')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'SN')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'SO')
ORDER BY 1, 2, 3
-- ShowSysObj on, schema (全て), views
use SALES

select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  SALES.dbo.sysobjects as a   left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'V') 
ORDER BY 1, 2, 3
-- ShowSysObj on, schema dbo, all kinds
use SALES

use SALES
select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  SALES.dbo.sysobjects as a   left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'S',N'U') 
 and a.uid = user_id(N'dbo')
union all
select N'IX', a.name, user_name(b.uid), object_name(a.id)  from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id and a.indid > 0
 where a.name not like N'_WA_Sys%' 
 and b.uid = user_id(N'dbo')
union all
select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  SALES.dbo.sysobjects as a   left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'V') 
 and a.uid = user_id(N'dbo')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'P',N'RF',N'X')
 and a.uid = user_id(N'dbo')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'FN',N'IF',N'TF')
 and a.uid = user_id(N'dbo')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'TR')
 and a.uid = user_id(N'dbo')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'SN')
 and a.uid = user_id(N'dbo')
union all
select a.xtype, a.name, user_name(a.uid), cast(null as varchar) from SALES.dbo.sysobjects as a left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 
 where a.xtype in (N'SO')
 and a.uid = user_id(N'dbo')
ORDER BY 1, 2, 3
-- ShowSysObj on, schema dbo, views
use SALES

select  a.xtype,a.name,user_name(uid), cast(null as varchar)   from  SALES.dbo.sysobjects as a   left outer join SALES.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'V') 
 and a.uid = user_id(N'dbo')
ORDER BY 1, 2, 3

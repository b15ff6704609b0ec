-- ShowSysObj off, schema (全て), all kinds
use SALES

use SALES
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from  SALES.sys.objects as a   left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'S',N'U')    and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables))
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
union all
select N'IX', a.name, schema_name(b.uid), object_name(a.id)  from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id and a.indid > 0
 and b.xtype <> N'S' and b.name <> N'dtproperties' 
 where a.name not like N'_WA_Sys%' 
union all
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from SALES.sys.objects as a   left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'V')    and  (a.type not in(N'U', N'S') or a.object_id in (select object_id from SALES.sys.tables))
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'P',N'RF',N'X')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'FN',N'IF',N'TF')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'TR')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'SN')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'SO')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
ORDER BY 1, 2, 3
-- ShowSysObj off, schema (全て), views
use SALES

select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from SALES.sys.objects as a   left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'V')    and  (a.type not in(N'U', N'S') or a.object_id in (select object_id from SALES.sys.tables))
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
ORDER BY 1, 2, 3
-- ShowSysObj off, schema dbo, all kinds
use SALES

use SALES
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from  SALES.sys.objects as a   left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'S',N'U')    and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables))
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
and a.schema_id =schema_id(N'dbo')
union all
select N'IX', a.name, schema_name(b.uid), object_name(a.id)  from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id and a.indid > 0
 and b.xtype <> N'S' and b.name <> N'dtproperties' 
 where a.name not like N'_WA_Sys%' 
and b.uid =schema_id(N'dbo')
union all
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from SALES.sys.objects as a   left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'V')    and  (a.type not in(N'U', N'S') or a.object_id in (select object_id from SALES.sys.tables))
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'P',N'RF',N'X')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'FN',N'IF',N'TF')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'TR')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'SN')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'SO')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
and a.schema_id =schema_id(N'dbo')
ORDER BY 1, 2, 3
-- ShowSysObj off, schema dbo, views
use SALES

select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from SALES.sys.objects as a   left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'V')    and  (a.type not in(N'U', N'S') or a.object_id in (select object_id from SALES.sys.tables))
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
and a.schema_id =schema_id(N'dbo')
ORDER BY 1, 2, 3
-- ShowSysObj on, schema (全て), all kinds
use SALES

use SALES
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from  SALES.sys.objects as a   left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'S',N'U')    and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables))
union all
select N'IX', a.name, schema_name(b.uid), object_name(a.id)  from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id and a.indid > 0
 where a.name not like N'_WA_Sys%' 
union all
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from SALES.sys.objects as a   left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'V')    and  (a.type not in(N'U', N'S') or a.object_id in (select object_id from SALES.sys.tables))
 union 
select a.type, a.name, schema_name(a.schema_id), cast(null as varchar) from SALES.sys.all_views as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'P',N'RF',N'X')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'FN',N'IF',N'TF')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'TR')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'SN')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'SO')
ORDER BY 1, 2, 3
-- ShowSysObj on, schema (全て), views
use SALES

select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from SALES.sys.objects as a   left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'V')    and  (a.type not in(N'U', N'S') or a.object_id in (select object_id from SALES.sys.tables))
 union 
select a.type, a.name, schema_name(a.schema_id), cast(null as varchar) from SALES.sys.all_views as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 
ORDER BY 1, 2, 3
-- ShowSysObj on, schema dbo, all kinds
use SALES

use SALES
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from  SALES.sys.objects as a   left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'S',N'U')    and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables))
and a.schema_id =schema_id(N'dbo')
union all
select N'IX', a.name, schema_name(b.uid), object_name(a.id)  from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id and a.indid > 0
 where a.name not like N'_WA_Sys%' 
and b.uid =schema_id(N'dbo')
union all
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from SALES.sys.objects as a   left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'V')    and  (a.type not in(N'U', N'S') or a.object_id in (select object_id from SALES.sys.tables))
and a.schema_id =schema_id(N'dbo')
 union 
select a.type, a.name, schema_name(a.schema_id), cast(null as varchar) from SALES.sys.all_views as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 
where a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'P',N'RF',N'X')
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'FN',N'IF',N'TF')
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'TR')
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'SN')
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) 
 where a.type in (N'SO')
and a.schema_id =schema_id(N'dbo')
ORDER BY 1, 2, 3
-- ShowSysObj on, schema dbo, views
use SALES

select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from SALES.sys.objects as a   left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'V')    and  (a.type not in(N'U', N'S') or a.object_id in (select object_id from SALES.sys.tables))
and a.schema_id =schema_id(N'dbo')
 union 
select a.type, a.name, schema_name(a.schema_id), cast(null as varchar) from SALES.sys.all_views as a left outer join SALES.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 
where a.schema_id =schema_id(N'dbo')
ORDER BY 1, 2, 3

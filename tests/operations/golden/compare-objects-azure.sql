-- ShowSysObj off, schema (全て), all kinds
use SALES

use SALES
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from  SALES.sys.objects as a  where  a.type in (N'S',N'U')    and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables))
union all
select N'IX', a.name, user_name(b.uid), object_name(a.object_id)   from sys.indexes as a inner join sysobjects as b on b.id = a.object_id and a.index_id > 0
 and b.xtype not in (N'S') and b.name <> N'dtproperties' 
 where a.name not like N'_WA_Sys%' 
union all
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from sys.objects as a  where  a.type in (N'S',N'V') 
and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables))
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'P',N'RF',N'X')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'FN',N'IF',N'TF')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'TR')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'SN')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'SO')
ORDER BY 1, 2, 3
-- ShowSysObj off, schema (全て), views
use SALES

select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from sys.objects as a  where  a.type in (N'S',N'V') 
and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables))
ORDER BY 1, 2, 3
-- ShowSysObj off, schema dbo, all kinds
use SALES

use SALES
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from  SALES.sys.objects as a  where  a.type in (N'S',N'U')    and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables))
and a.schema_id =schema_id(N'dbo')
union all
select N'IX', a.name, user_name(b.uid), object_name(a.object_id)   from sys.indexes as a inner join sysobjects as b on b.id = a.object_id and a.index_id > 0
 and b.xtype not in (N'S') and b.name <> N'dtproperties' 
 where a.name not like N'_WA_Sys%' 
and b.uid = schema_id(N'dbo')
union all
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from sys.objects as a  where  a.type in (N'S',N'V') 
and a.schema_id = schema_id(N'dbo')
and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables))
and a.schema_id = schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'P',N'RF',N'X')
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'FN',N'IF',N'TF')
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'TR')
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'SN')
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'SO')
and a.schema_id =schema_id('dbo')
ORDER BY 1, 2, 3
-- ShowSysObj off, schema dbo, views
use SALES

select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from sys.objects as a  where  a.type in (N'S',N'V') 
and a.schema_id = schema_id(N'dbo')
and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables))
and a.schema_id = schema_id(N'dbo')
ORDER BY 1, 2, 3
-- ShowSysObj on, schema (全て), all kinds
use SALES

use SALES
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from  SALES.sys.objects as a  where  a.type in (N'S',N'U')    and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables))
union all
select N'IX', a.name, user_name(b.uid), object_name(a.object_id)   from sys.indexes as a inner join sysobjects as b on b.id = a.object_id and a.index_id > 0
 where a.name not like N'_WA_Sys%' 
union all
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from sys.objects as a  where  a.type in (N'S',N'V') 
 union select a.type, a.name, schema_name(a.schema_id), cast(null as varchar) from sys.all_views as a where  a.type in (N'V') 
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'P',N'RF',N'X')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'FN',N'IF',N'TF')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'TR')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'SN')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'SO')
ORDER BY 1, 2, 3
-- ShowSysObj on, schema (全て), views
use SALES

select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from sys.objects as a  where  a.type in (N'S',N'V') 
 union select a.type, a.name, schema_name(a.schema_id), cast(null as varchar) from sys.all_views as a where  a.type in (N'V') 
ORDER BY 1, 2, 3
-- ShowSysObj on, schema dbo, all kinds
use SALES

use SALES
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from  SALES.sys.objects as a  where  a.type in (N'S',N'U')    and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables))
and a.schema_id =schema_id(N'dbo')
union all
select N'IX', a.name, user_name(b.uid), object_name(a.object_id)   from sys.indexes as a inner join sysobjects as b on b.id = a.object_id and a.index_id > 0
 where a.name not like N'_WA_Sys%' 
and b.uid = schema_id(N'dbo')
union all
select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from sys.objects as a  where  a.type in (N'S',N'V') 
and a.schema_id = schema_id(N'dbo')
 union select a.type, a.name, schema_name(a.schema_id), cast(null as varchar) from sys.all_views as a where  a.type in (N'V') 
and a.schema_id = schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'P',N'RF',N'X')
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'FN',N'IF',N'TF')
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'TR')
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'SN')
and a.schema_id =schema_id(N'dbo')
union all
select a.type, a.name,  schema_name(a.schema_id), cast(null as varchar) from SALES.sys.objects as a left outer join SALES.sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from SALES.sys.tables)) where a.type in (N'SO')
and a.schema_id =schema_id('dbo')
ORDER BY 1, 2, 3
-- ShowSysObj on, schema dbo, views
use SALES

select  a.type,a.name,schema_name(schema_id), cast(null as varchar)   from sys.objects as a  where  a.type in (N'S',N'V') 
and a.schema_id = schema_id(N'dbo')
 union select a.type, a.name, schema_name(a.schema_id), cast(null as varchar) from sys.all_views as a where  a.type in (N'V') 
and a.schema_id = schema_id(N'dbo')
ORDER BY 1, 2, 3

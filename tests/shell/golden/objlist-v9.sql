-- table detail, kind TABLE
use [o'neil]
select distinct a.xtype, a.name, N'o''neil', schema_name(a.uid) owner, a.xtype, a.crdate, case when d.name is not null then d.name when filegroup_name(f.groupid) is not null then filegroup_name(f.groupid) else N'(NONE)' end,  cast(b.value as nvarchar(4000)) as comment from dbo.sysobjects as a left outer join sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.id and b.minor_id = 0 left outer join sys.indexes as c on c.object_id = a.id and c.index_id < 2 left outer join sys.data_spaces as d on d.data_space_id = c.data_space_id inner join sys.tables as e on e.object_id = a.id left outer join dbo.sysindexes as f on f.id = a.id where a.name like N'%売上%' and a.xtype in (N'U') 
 and (select major_id from sys.extended_properties where major_id = a.id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null 
go
-- table detail, kind TABLE, system objects
use [o'neil]
select distinct a.xtype, a.name, N'o''neil', schema_name(a.uid) owner, a.xtype, a.crdate, case when d.name is not null then d.name when filegroup_name(f.groupid) is not null then filegroup_name(f.groupid) else N'(NONE)' end,  cast(b.value as nvarchar(4000)) as comment from dbo.sysobjects as a left outer join sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.id and b.minor_id = 0 left outer join sys.indexes as c on c.object_id = a.id and c.index_id < 2 left outer join sys.data_spaces as d on d.data_space_id = c.data_space_id inner join sys.tables as e on e.object_id = a.id left outer join dbo.sysindexes as f on f.id = a.id where a.name like N'%売上%' and a.xtype in (N'S',N'U') 
go
-- index detail, kind INDEX
use [o'neil]
select N'IX', a.name, N'o''neil', schema_name(b.schema_id) owner, N'IX' xtype, object_name(a.object_id), '(権限がありません)' frg_per, '0' page_count, case when c.name is not null then c.name when filegroup_name(a.data_space_id) is not null then filegroup_name(a.data_space_id) else N'(NONE)' end from sys.indexes as a left outer join sys.data_spaces as c on c.data_space_id = a.data_space_id inner join sys.objects as b on b.object_id = a.object_id 
and b.type not in (N'S', N'IT') 
where a.name like N'%売上%'
and a.name not like N'_WA_Sys%' 
go
-- index detail, kind INDEX, fragmentation
use [o'neil]
declare @dbid smallint 
set @dbid = (select db_id()) 
select N'IX', a.name, N'o''neil', schema_name(b.schema_id) owner, N'IX' xtype, object_name(a.object_id), case when avg_fragmentation_in_percent is null then N'0' else round(avg_fragmentation_in_percent / 100, 2, 1) end frg_per, case when page_count is null then N'0' else round(cast(page_count as float) / 100, 2) end page_count, case when c.name is not null then c.name when filegroup_name(a.data_space_id) is not null then filegroup_name(a.data_space_id) else N'(NONE)' end from sys.indexes as a left outer join sys.data_spaces as c on c.data_space_id = a.data_space_id inner join sys.objects as b on b.object_id = a.object_id 
and b.type not in (N'S', N'IT') 
left outer join sys.dm_db_index_physical_stats(@dbid, null, null, null, null) as e on a.index_id = e.index_id and a.object_id = e.object_id
where a.name like N'%売上%'
and a.name not like N'_WA_Sys%' 
go
-- index detail, kind INDEX, system objects
use [o'neil]
select N'IX', a.name, N'o''neil', schema_name(b.schema_id) owner, N'IX' xtype, object_name(a.object_id), '(権限がありません)' frg_per, '0' page_count, case when c.name is not null then c.name when filegroup_name(a.data_space_id) is not null then filegroup_name(a.data_space_id) else N'(NONE)' end from sys.indexes as a left outer join sys.data_spaces as c on c.data_space_id = a.data_space_id inner join sys.objects as b on b.object_id = a.object_id 
where a.name like N'%売上%'
and a.name not like N'_WA_Sys%' 
go
-- index detail, kind INDEX, system objects, fragmentation
use [o'neil]
declare @dbid smallint 
set @dbid = (select db_id()) 
select N'IX', a.name, N'o''neil', schema_name(b.schema_id) owner, N'IX' xtype, object_name(a.object_id), case when avg_fragmentation_in_percent is null then N'0' else round(avg_fragmentation_in_percent / 100, 2, 1) end frg_per, case when page_count is null then N'0' else round(cast(page_count as float) / 100, 2) end page_count, case when c.name is not null then c.name when filegroup_name(a.data_space_id) is not null then filegroup_name(a.data_space_id) else N'(NONE)' end from sys.indexes as a left outer join sys.data_spaces as c on c.data_space_id = a.data_space_id inner join sys.objects as b on b.object_id = a.object_id 
left outer join sys.dm_db_index_physical_stats(@dbid, null, null, null, null) as e on a.index_id = e.index_id and a.object_id = e.object_id
where a.name like N'%売上%'
and a.name not like N'_WA_Sys%' 
go
-- plain index, kind INDEX
use [o'neil]
declare @dbid smallint 
set @dbid = (select db_id()) 
select N'IX' xtype , c.name, N'o''neil',schema_name(d.uid) owner, N'IX' object_type, d.name table_name,
'(権限がありません)' frg_per, '0' page_count, d.crdate, '' comment 
 from [o'neil].dbo.sysindexes c inner join [o'neil].dbo.sysobjects d on d.id = c.id and c.indid > 0 and c.indid <> 255
and d.type not in (N'S', N'IT') 
where c.name like N'%売上%'
and c.name not like N'_WA_Sys%' 
go
-- plain index, kind INDEX, fragmentation
use [o'neil]
declare @dbid smallint 
set @dbid = (select db_id()) 
select N'IX' xtype , c.name, N'o''neil',schema_name(d.uid) owner, N'IX' object_type, d.name table_name,
case when avg_fragmentation_in_percent is null then N'0' else round(avg_fragmentation_in_percent / 100, 2, 1) end frg_per, case when page_count is null then N'0' else round(page_count / 100, 2) end page_count, d.crdate, '' comment 
 from [o'neil].dbo.sysindexes c inner join [o'neil].dbo.sysobjects d on d.id = c.id and c.indid > 0 and c.indid <> 255
and d.type not in (N'S', N'IT') 
left outer join sys.dm_db_index_physical_stats(@dbid, null, null, null, null) as e on c.indid = e.index_id and d.id = e.object_id
where c.name like N'%売上%'
and c.name not like N'_WA_Sys%' 
go
-- plain index, kind INDEX, system objects
use [o'neil]
declare @dbid smallint 
set @dbid = (select db_id()) 
select N'IX' xtype , c.name, N'o''neil',schema_name(d.uid) owner, N'IX' object_type, d.name table_name,
'(権限がありません)' frg_per, '0' page_count, d.crdate, '' comment 
 from [o'neil].dbo.sysindexes c inner join [o'neil].dbo.sysobjects d on d.id = c.id and c.indid > 0 and c.indid <> 255
where c.name like N'%売上%'
and c.name not like N'_WA_Sys%' 
go
-- plain index, kind INDEX, system objects, fragmentation
use [o'neil]
declare @dbid smallint 
set @dbid = (select db_id()) 
select N'IX' xtype , c.name, N'o''neil',schema_name(d.uid) owner, N'IX' object_type, d.name table_name,
case when avg_fragmentation_in_percent is null then N'0' else round(avg_fragmentation_in_percent / 100, 2, 1) end frg_per, case when page_count is null then N'0' else round(page_count / 100, 2) end page_count, d.crdate, '' comment 
 from [o'neil].dbo.sysindexes c inner join [o'neil].dbo.sysobjects d on d.id = c.id and c.indid > 0 and c.indid <> 255
left outer join sys.dm_db_index_physical_stats(@dbid, null, null, null, null) as e on c.indid = e.index_id and d.id = e.object_id
where c.name like N'%売上%'
and c.name not like N'_WA_Sys%' 
go
-- synonym, kind SYNONYM
use [o'neil]
select N'SN', name, N'o''neil', schema_name(schema_id), N'SN' xtype, base_object_name   from sys.synonyms where name like N'%売上%'
go
-- synonym, kind SYNONYM, system objects
use [o'neil]
select N'SN', name, N'o''neil', schema_name(schema_id), N'SN' xtype, base_object_name   from sys.synonyms where name like N'%売上%'
go
-- constraint, kind CONSTRAINT
use [o'neil]
select N'PK', object_name(a.constid), N'o''neil', schema_name(b.uid) owner, N'PK' xtype, b.xtype, object_name(a.id) from dbo.sysconstraints as a inner join dbo.sysobjects as b on b.id = a.constid
 inner join sysobjects as c on c.id = a.id and c.xtype = N'U' and c.name <> N'dtproperties'
where b.name like N'%売上%'
go
-- constraint, kind CONSTRAINT, system objects
use [o'neil]
select N'PK', object_name(a.constid), N'o''neil', schema_name(b.uid) owner, N'PK' xtype, b.xtype, object_name(a.id) from dbo.sysconstraints as a inner join dbo.sysobjects as b on b.id = a.constid
where b.name like N'%売上%'
go
-- general, kind TABLE
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, a.create_date, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].sys.objects as a left outer join [o'neil].sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 and a.type in (N'U')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
go
-- general, kind TABLE, system objects
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, a.create_date, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].sys.objects as a left outer join [o'neil].sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 and a.type in (N'S',N'U')
go
-- general, kind %
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, a.create_date, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].sys.objects as a left outer join [o'neil].sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
 union select N'IX' xtype , c.name, N'o''neil',schema_name(d.uid) owner, N'IX' object_type, d.crdate, '' comment  ,object_name(c.id)  from [o'neil].dbo.sysindexes c inner join [o'neil].dbo.sysobjects d on d.id = c.id and c.indid > 0 
 and d.xtype not in (N'S', N'IT') and d.name <> N'dtproperties' 
where c.name like N'%売上%'
  and c.name not like N'_WA_Sys%' 
  and c.indid > 0 and c.indid <> 255 
go
-- general, kind %, system objects
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, a.create_date, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].sys.objects as a left outer join [o'neil].sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 union select N'IX' xtype , c.name, N'o''neil',schema_name(d.uid) owner, N'IX' object_type, d.crdate, '' comment  ,object_name(c.id)  from [o'neil].dbo.sysindexes c inner join [o'neil].dbo.sysobjects d on d.id = c.id and c.indid > 0 
where c.name like N'%売上%'
  and c.name not like N'_WA_Sys%' 
  and c.indid > 0 and c.indid <> 255 
 union select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, a.create_date, cast(b.value as nvarchar(4000)) as comment , cast(null as varchar)from [o'neil].sys.all_views as a left outer join [o'neil].sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 where a.name like N'%売上%'
go
-- general, kind VIEW
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, a.create_date, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].sys.objects as a left outer join [o'neil].sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 and a.type in (N'V')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
go
-- general, kind VIEW, system objects
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, a.create_date, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].sys.objects as a left outer join [o'neil].sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 and a.type in (N'V')
 union select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, a.create_date, cast(b.value as nvarchar(4000)) as comment , cast(null as varchar)from [o'neil].sys.all_views as a left outer join [o'neil].sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 where a.name like N'%売上%'
go
-- general, kind PROCEDURE
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, a.create_date, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].sys.objects as a left outer join [o'neil].sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 and a.type in (N'P',N'RF',N'X')
 and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) 
go
-- general, kind PROCEDURE, system objects
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, a.create_date, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].sys.objects as a left outer join [o'neil].sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 and a.type in (N'P',N'RF',N'X')
go

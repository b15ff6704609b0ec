-- table detail, kind TABLE
use [o'neil]
select distinct a.xtype, a.name, N'o''neil', user_name(a.uid) owner, a.xtype, a.crdate, isnull(filegroup_name(f.groupid), N'(NONE)') ,  cast(b.value as nvarchar(4000)) as comment from dbo.sysobjects as a left outer join dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 left outer join dbo.sysindexes as f on f.id = a.id where a.name like N'%売上%' and a.xtype in (N'U') 
 and a.name <> N'dtproperties'
go
-- table detail, kind TABLE, system objects
use [o'neil]
select distinct a.xtype, a.name, N'o''neil', user_name(a.uid) owner, a.xtype, a.crdate, isnull(filegroup_name(f.groupid), N'(NONE)') ,  cast(b.value as nvarchar(4000)) as comment from dbo.sysobjects as a left outer join dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 left outer join dbo.sysindexes as f on f.id = a.id where a.name like N'%売上%' and a.xtype in (N'S',N'U') 
go
-- index detail, kind INDEX
use [o'neil]
select N'IX', a.name, N'o''neil', user_name(b.uid) owner, N'IX' xtype, object_name(a.id), '(権限がありません)' frg_per, '0' page_count, isnull(filegroup_name(a.groupid), N'(NONE)') from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id  and a.indid > 0 and a.indid <> 255
and b.xtype not in (N'S', N'IT') and b.name <> N'dtproperties' 
where a.name like N'%売上%'
and a.name not like N'_WA_Sys%' 
go
-- index detail, kind INDEX, fragmentation
use [o'neil]
select N'IX', a.name, N'o''neil', user_name(b.uid) owner, N'IX' xtype, object_name(a.id), case when scandensity = 100 then N'0' when scandensity is null then N'0' else round((100 - scandensity) / 100, 2, 1) end frg_per, case when dpages is null then N'0' else round(cast(dpages as float) / 100 ,2) end page_count, isnull(filegroup_name(a.groupid), N'(NONE)') from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id  and a.indid > 0 and a.indid <> 255
and b.xtype not in (N'S', N'IT') and b.name <> N'dtproperties' 
left outer join #temp_idx as c on a.id = c.objectid and a.indid = c.indexid
where a.name like N'%売上%'
and a.name not like N'_WA_Sys%' 
go
-- index detail, kind INDEX, system objects
use [o'neil]
select N'IX', a.name, N'o''neil', user_name(b.uid) owner, N'IX' xtype, object_name(a.id), '(権限がありません)' frg_per, '0' page_count, isnull(filegroup_name(a.groupid), N'(NONE)') from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id  and a.indid > 0 and a.indid <> 255
where a.name like N'%売上%'
and a.name not like N'_WA_Sys%' 
go
-- index detail, kind INDEX, system objects, fragmentation
use [o'neil]
select N'IX', a.name, N'o''neil', user_name(b.uid) owner, N'IX' xtype, object_name(a.id), case when scandensity = 100 then N'0' when scandensity is null then N'0' else round((100 - scandensity) / 100, 2, 1) end frg_per, case when dpages is null then N'0' else round(cast(dpages as float) / 100 ,2) end page_count, isnull(filegroup_name(a.groupid), N'(NONE)') from dbo.sysindexes as a inner join dbo.sysobjects as b on b.id = a.id  and a.indid > 0 and a.indid <> 255
left outer join #temp_idx as c on a.id = c.objectid and a.indid = c.indexid
where a.name like N'%売上%'
and a.name not like N'_WA_Sys%' 
go
-- plain index, kind INDEX
use [o'neil]
declare @dbid smallint 
set @dbid = (select db_id()) 
select N'IX' xtype , c.name, N'o''neil',user_name(d.uid) owner, N'IX' object_type, d.name table_name,
'(権限がありません)' frg_per, '0' page_count, d.crdate, ' ' comment 
 from [o'neil].dbo.sysindexes c inner join [o'neil].dbo.sysobjects d on d.id = c.id and c.indid > 0 and c.indid <> 255
and d.xtype not in (N'S', N'IT') and d.name <> N'dtproperties' 
where c.name like N'%売上%'
and c.name not like N'_WA_Sys%' 
go
-- plain index, kind INDEX, fragmentation
use [o'neil]
declare @dbid smallint 
set @dbid = (select db_id()) 
select N'IX' xtype , c.name, N'o''neil',user_name(d.uid) owner, N'IX' object_type, d.name table_name,
case when scandensity = 100 then N'0' when scandensity is null then N'0' else round((100 - scandensity) / 100, 2, 1) end frg_per, case when dpages is null then N'0' else round(cast(dpages as float) / 100 ,2) end page_count, d.crdate, ' ' comment 
 from [o'neil].dbo.sysindexes c inner join [o'neil].dbo.sysobjects d on d.id = c.id and c.indid > 0 and c.indid <> 255
and d.xtype not in (N'S', N'IT') and d.name <> N'dtproperties' 
left outer join tempdb.dbo.#temp_idx as e on d.id = e.objectid and c.indid = e.indexid
where c.name like N'%売上%'
and c.name not like N'_WA_Sys%' 
go
-- plain index, kind INDEX, system objects
use [o'neil]
declare @dbid smallint 
set @dbid = (select db_id()) 
select N'IX' xtype , c.name, N'o''neil',user_name(d.uid) owner, N'IX' object_type, d.name table_name,
'(権限がありません)' frg_per, '0' page_count, d.crdate, ' ' comment 
 from [o'neil].dbo.sysindexes c inner join [o'neil].dbo.sysobjects d on d.id = c.id and c.indid > 0 and c.indid <> 255
where c.name like N'%売上%'
and c.name not like N'_WA_Sys%' 
go
-- plain index, kind INDEX, system objects, fragmentation
use [o'neil]
declare @dbid smallint 
set @dbid = (select db_id()) 
select N'IX' xtype , c.name, N'o''neil',user_name(d.uid) owner, N'IX' object_type, d.name table_name,
case when scandensity = 100 then N'0' when scandensity is null then N'0' else round((100 - scandensity) / 100, 2, 1) end frg_per, case when dpages is null then N'0' else round(cast(dpages as float) / 100 ,2) end page_count, d.crdate, ' ' comment 
 from [o'neil].dbo.sysindexes c inner join [o'neil].dbo.sysobjects d on d.id = c.id and c.indid > 0 and c.indid <> 255
left outer join tempdb.dbo.#temp_idx as e on d.id = e.objectid and c.indid = e.indexid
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
select N'PK', object_name(a.constid), N'o''neil', user_name(b.uid) owner, N'PK' xtype, b.xtype, object_name(a.id) from dbo.sysconstraints as a inner join dbo.sysobjects as b on b.id = a.constid
 inner join sysobjects as c on c.id = a.id and c.xtype = N'U' and c.name <> N'dtproperties'
where b.name like N'%売上%'
go
-- constraint, kind CONSTRAINT, system objects
use [o'neil]
select N'PK', object_name(a.constid), N'o''neil', user_name(b.uid) owner, N'PK' xtype, b.xtype, object_name(a.id) from dbo.sysconstraints as a inner join dbo.sysobjects as b on b.id = a.constid
where b.name like N'%売上%'
go
-- general, kind TABLE
use [o'neil]
select a.xtype, a.name, N'o''neil', user_name(a.uid) owner, a.xtype, a.crdate, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].dbo.sysobjects as a left outer join [o'neil].dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 where a.name like N'%売上%'
 and a.xtype in (N'U')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
go
-- general, kind TABLE, system objects
use [o'neil]
select a.xtype, a.name, N'o''neil', user_name(a.uid) owner, a.xtype, a.crdate, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].dbo.sysobjects as a left outer join [o'neil].dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 where a.name like N'%売上%'
 and a.xtype in (N'S',N'U')
go
-- general, kind %
use [o'neil]
select a.xtype, a.name, N'o''neil', user_name(a.uid) owner, a.xtype, a.crdate, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].dbo.sysobjects as a left outer join [o'neil].dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 where a.name like N'%売上%'
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
 union select N'IX' xtype , c.name, N'o''neil',user_name(d.uid) owner, N'IX' object_type, d.crdate, '' comment  ,object_name(c.id)  from [o'neil].dbo.sysindexes c inner join [o'neil].dbo.sysobjects d on d.id = c.id and c.indid > 0 
 and d.xtype not in (N'S', N'IT') and d.name <> N'dtproperties' 
where c.name like N'%売上%'
  and c.name not like N'_WA_Sys%' 
  and c.indid > 0 and c.indid <> 255 
go
-- general, kind %, system objects
use [o'neil]
select a.xtype, a.name, N'o''neil', user_name(a.uid) owner, a.xtype, a.crdate, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].dbo.sysobjects as a left outer join [o'neil].dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 where a.name like N'%売上%'
 union select N'IX' xtype , c.name, N'o''neil',user_name(d.uid) owner, N'IX' object_type, d.crdate, '' comment  ,object_name(c.id)  from [o'neil].dbo.sysindexes c inner join [o'neil].dbo.sysobjects d on d.id = c.id and c.indid > 0 
where c.name like N'%売上%'
  and c.name not like N'_WA_Sys%' 
  and c.indid > 0 and c.indid <> 255 
go
-- general, kind VIEW
use [o'neil]
select a.xtype, a.name, N'o''neil', user_name(a.uid) owner, a.xtype, a.crdate, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].dbo.sysobjects as a left outer join [o'neil].dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 where a.name like N'%売上%'
 and a.xtype in (N'V')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
go
-- general, kind VIEW, system objects
use [o'neil]
select a.xtype, a.name, N'o''neil', user_name(a.uid) owner, a.xtype, a.crdate, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].dbo.sysobjects as a left outer join [o'neil].dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 where a.name like N'%売上%'
 and a.xtype in (N'V')
go
-- general, kind PROCEDURE
use [o'neil]
select a.xtype, a.name, N'o''neil', user_name(a.uid) owner, a.xtype, a.crdate, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].dbo.sysobjects as a left outer join [o'neil].dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 where a.name like N'%売上%'
 and a.xtype in (N'P',N'RF',N'X')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
go
-- general, kind PROCEDURE, system objects
use [o'neil]
select a.xtype, a.name, N'o''neil', user_name(a.uid) owner, a.xtype, a.crdate, cast(b.value as nvarchar(4000)) as comment  , cast(null as varchar) from [o'neil].dbo.sysobjects as a left outer join [o'neil].dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 where a.name like N'%売上%'
 and a.xtype in (N'P',N'RF',N'X')
go

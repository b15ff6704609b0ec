-- table detail, kind TABLE
use [o'neil]
select distinct xtype, a.name, N'o''neil', schema_name(a.uid) owner, a.xtype, dateadd(HOUR, 9, crdate) , N'(NONE)', '' as comment from dbo.sysobjects as a left outer join sys.indexes as c on c.object_id = a.id and c.index_id < 2 inner join sys.tables as e on e.object_id = a.id where a.name like N'%売上%' and a.xtype in (N'U') 
go
-- table detail, kind TABLE, system objects
use [o'neil]
select distinct xtype, a.name, N'o''neil', schema_name(a.uid) owner, a.xtype, dateadd(HOUR, 9, crdate) , N'(NONE)', '' as comment from dbo.sysobjects as a left outer join sys.indexes as c on c.object_id = a.id and c.index_id < 2 inner join sys.tables as e on e.object_id = a.id where a.name like N'%売上%' and a.xtype in (N'S',N'U') 
go
-- index detail, kind INDEX
use [o'neil]
select N'IX', a.name, N'o''neil', schema_name(b.schema_id) owner, N'IX' xtype, object_name(a.object_id), N'(NONE)'from sys.indexes as a inner join sys.objects as b on b.object_id = a.object_id
and b.type not in (N'S', N'IT') 
where a.name like N'%売上%'
and a.name not like N'_WA_Sys%' 
go
-- index detail, kind INDEX, system objects
use [o'neil]
select N'IX', a.name, N'o''neil', schema_name(b.schema_id) owner, N'IX' xtype, object_name(a.object_id), N'(NONE)'from sys.indexes as a inner join sys.objects as b on b.object_id = a.object_id
where a.name like N'%売上%'
and a.name not like N'_WA_Sys%' 
go
-- plain index, kind INDEX
use [o'neil]
select N'IX', a.name, N'o''neil', schema_name(b.schema_id) owner, N'IX' xtype, object_name(a.object_id), dateadd(HOUR, 9, B.CREATE_DATE), N'' comment from sys.indexes as a inner join sys.objects as b on b.object_id = a.object_id where a.name like N'%売上%'and a.name not like N'_WA_Sys%' 
and b.type not in (N'S', N'IT') 
go
-- plain index, kind INDEX, system objects
use [o'neil]
select N'IX', a.name, N'o''neil', schema_name(b.schema_id) owner, N'IX' xtype, object_name(a.object_id), dateadd(HOUR, 9, B.CREATE_DATE), N'' comment from sys.indexes as a inner join sys.objects as b on b.object_id = a.object_id where a.name like N'%売上%'and a.name not like N'_WA_Sys%' 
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
select N'PK', object_name(a.object_id), N'o''neil', schema_name(a.schema_id) owner, N'PK' XTYPE, A.TYPE, object_name(a.parent_object_id)from sys.all_objects as a where a.type in(N'PK',N'UQ',N'F',N'C', 'D') and a.name like N'%売上%'order by type, name
go
-- constraint, kind CONSTRAINT, system objects
use [o'neil]
select N'PK', object_name(a.object_id), N'o''neil', schema_name(a.schema_id) owner, N'PK' XTYPE, A.TYPE, object_name(a.parent_object_id)from sys.all_objects as a where a.type in(N'PK',N'UQ',N'F',N'C', 'D') and a.name like N'%売上%'order by type, name
go
-- plain table, kind TABLE
use [o'neil]
select distinct xtype, a.name, N'o''neil', schema_name(a.uid) owner, a.xtype, dateadd(HOUR, 9, crdate), N'(NONE)', '' as comment from dbo.sysobjects as a left outer join sys.indexes as c on c.object_id = a.id and c.index_id < 2 inner join sys.tables as e on e.object_id = a.id where a.name like N'%売上%' and a.xtype in ('U') 
go
-- plain table, kind TABLE, system objects
use [o'neil]
select distinct xtype, a.name, N'o''neil', schema_name(a.uid) owner, a.xtype, dateadd(HOUR, 9, crdate), N'(NONE)', '' as comment from dbo.sysobjects as a left outer join sys.indexes as c on c.object_id = a.id and c.index_id < 2 inner join sys.tables as e on e.object_id = a.id where a.name like N'%売上%' and a.xtype in ('U') 
go
-- general, kind %
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, dateadd(HOUR, 9, a.create_date), '' as comment  , cast(null as varchar) from [o'neil].sys.objects as a where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
and a.type <> N'S' and a.name <> N'dtproperties'
 union select N'IX' xtype, c.name, N'o''neil', schema_name(d.uid) owner, N'IX' object_type, dateadd(HOUR, 9, d.crdate), '' comment  ,object_name(object_id )from sys.indexes c inner join sys.sysobjects d on c.object_id = d.id
 and d.xtype not in (N'S', N'IT') and d.name <> N'dtproperties' 
where c.name like N'%売上%'
  and c.name not like N'_WA_Sys%' 
  and c.index_id > 0 and c.index_id <> 255 
go
-- general, kind %, system objects
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, dateadd(HOUR, 9, a.create_date), '' as comment  , cast(null as varchar) from [o'neil].sys.objects as a where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 union select N'IX' xtype, c.name, N'o''neil', schema_name(d.uid) owner, N'IX' object_type, dateadd(HOUR, 9, d.crdate), '' comment  ,object_name(object_id )from sys.indexes c inner join sys.sysobjects d on c.object_id = d.id
where c.name like N'%売上%'
  and c.name not like N'_WA_Sys%' 
  and c.index_id > 0 and c.index_id <> 255 
 union select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, dateadd(HOUR, 9, a.create_date), '' as comment , cast(null as varchar)from [o'neil].sys.all_views as a where a.name like N'%売上%'
go
-- general, kind VIEW
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, dateadd(HOUR, 9, a.create_date), '' as comment  , cast(null as varchar) from [o'neil].sys.objects as a where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 and a.type in (N'V')
and a.type <> N'S' and a.name <> N'dtproperties'
go
-- general, kind VIEW, system objects
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, dateadd(HOUR, 9, a.create_date), '' as comment  , cast(null as varchar) from [o'neil].sys.objects as a where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 and a.type in (N'V')
 union select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, dateadd(HOUR, 9, a.create_date), '' as comment , cast(null as varchar)from [o'neil].sys.all_views as a where a.name like N'%売上%'
go
-- general, kind PROCEDURE
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, dateadd(HOUR, 9, a.create_date), '' as comment  , cast(null as varchar) from [o'neil].sys.objects as a where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 and a.type in (N'P',N'RF',N'X')
and a.type <> N'S' and a.name <> N'dtproperties'
go
-- general, kind PROCEDURE, system objects
use [o'neil]
select a.type, a.name, N'o''neil', schema_name(a.schema_id) owner, a.type, dateadd(HOUR, 9, a.create_date), '' as comment  , cast(null as varchar) from [o'neil].sys.objects as a where a.name like N'%売上%'and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [o'neil].sys.tables)) 
 and a.type in (N'P',N'RF',N'X')
go

-- type
select xtype from sysobjects where schema_name(uid) = :OWNER collate database_default and name = :NAME
-- indexes
select schema_name(b.uid), a.name, indexproperty(a.id, a.name, N'IsUnique'), indexproperty(a.id, a.name, N'IsDisabled')                                 from sysindexes as a inner join sysobjects as b on b.id = a.id               where a.id = object_id(quotename(:OWNER) + N'.' + quotename(:TABLENAME))          and a.name not like N'_WA_Sys%'                                          
-- key columns
use [Sa]]les.x]
 select b.name from sys.index_columns a ,sys.columns b , sys.indexes c  where a.object_id = b.object_id    and b.object_id = c.object_id    and a.column_id = b.column_id    and a.index_id  = c.index_id    and a.is_included_column = 0    and a.object_id = object_id(quotename(:OWNER) + N'.' + quotename(:TABLENAME))    and c.name      = :IDXNAME
-- included columns
use [Sa]]les.x]
 select b.name from sys.index_columns a ,sys.columns b , sys.indexes c  where a.object_id = b.object_id    and b.object_id = c.object_id    and a.column_id = b.column_id    and a.index_id  = c.index_id    and a.is_included_column = 1    and a.object_id = object_id(quotename(:OWNER) + N'.' + quotename(:TABLENAME))    and c.name      = :IDXNAME
-- default schema
use [Sa]]les.x]
 select default_schema_name from sys.database_principals where name = user_name()
-- column lookup
use [Sa]]les.x]
select name from syscolumns where id = object_id(quotename(:OWNER) + N'.' + quotename(:NAME))    and name      = :COLUMN_NAME

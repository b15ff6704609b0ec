-- type
select xtype from sysobjects where user_name(uid) = :OWNER collate database_default and name = :NAME
-- indexes
select user_name(b.uid), a.name, indexproperty(a.id, a.name, N'IsUnique'), indexproperty(a.id, a.name, N'IsDisabled')                                 from sysindexes as a inner join sysobjects as b on b.id = a.id               where a.id = object_id(quotename(:OWNER) + N'.' + quotename(:TABLENAME))          and a.name not like N'_WA_Sys%'                                          
-- key columns
use [Sa]]les.x]
select b.name from dbo.sysindexes a, dbo.syscolumns b, dbo.sysindexkeys c where a.id    = b.id  and b.id    = c.id  and a.indid = c.indid  and b.colid = c.colid  and b.id    = object_id(quotename(:OWNER) + N'.' + quotename(:TABLENAME))  and a.name  = :INDEX_NAME 
-- default schema
use [Sa]]les.x]
 select user
-- column lookup
use [Sa]]les.x]
select name from syscolumns where id = object_id(quotename(:OWNER) + N'.' + quotename(:NAME))    and name      = :COLUMN_NAME

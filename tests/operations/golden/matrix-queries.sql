-- azure, OBJECT＼参照, xtype TR
use [Sales]
select distinct db_name(), object_name(a.parent_obj), b.xtype from sysobjects a                                             join sysobjects b                                             on a.parent_obj = b.id                                        where a.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) 
-- azure, OBJECT＼参照, xtype U 
use [Sales]
select distinct db_name(), object_name(a.referenced_id), b.xtype from sys.sql_expression_dependencies a join sysobjects b on a.referenced_id = b.id where a.referencing_id = object_id(quotename(:OWNER) + '.' + quotename(:TABLE)) 
union select db_name(), object_name(object_id(e.base_object_name)), f.xtype from sys.synonyms e inner join sysobjects f on object_id(e.base_object_name) = f.id where object_id(quotename(schema_name(e.schema_id)) + '.' + quotename(e.name)) = object_id(N'[o''neil].[a.b]') 
union select db_name(), object_name(a.referenced_id), c.xtype from sys.sql_expression_dependencies a inner join sysobjects b on a.referencing_id = b.id inner join sysobjects c on a.referenced_id = c.id where b.xtype = 'TR' and b.parent_obj = object_id(N'[o''neil].[a.b]')
union select db_name(), object_name(a.rkeyid), c.xtype from sysreferences a inner join sys.all_objects b on a.constid = b.object_id inner join sysobjects c on a.rkeyid = c.id where b.parent_object_id = object_id(N'[o''neil].[a.b]')
-- azure, OBJECT＼参照, xtype V 
use [Sales]
select distinct db_name(), object_name(a.referenced_id), b.xtype from sys.sql_expression_dependencies a join sysobjects b on a.referenced_id = b.id where a.referencing_id = object_id(quotename(:OWNER) + '.' + quotename(:TABLE)) 
union select db_name(), object_name(object_id(e.base_object_name)), f.xtype from sys.synonyms e inner join sysobjects f on object_id(e.base_object_name) = f.id where object_id(quotename(schema_name(e.schema_id)) + '.' + quotename(e.name)) = object_id(N'[o''neil].[a.b]') 
-- azure, OBJECT＼被参照, xtype TR
use [Sales]
select distinct db_name(), object_name(a.referencing_id), b.xtype from sys.sql_expression_dependencies a join sysobjects b on a.referencing_id = b.id                                                where a.referenced_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) 
union select db_name(), e.name, f.xtype from sys.synonyms e inner join sysobjects f on e.object_id = f.id where object_id(e.base_object_name) = object_id(N'[o''neil].[a.b]')
union select db_name() , a.name, a.xtype from sysobjects a inner join sysobjects b on a.parent_obj = b.id and a.xtype ='TR' where a.parent_obj = object_id(N'[o''neil].[a.b]')
-- azure, OBJECT＼被参照, xtype U 
use [Sales]
select distinct db_name(), object_name(a.referencing_id), b.xtype from sys.sql_expression_dependencies a join sysobjects b on a.referencing_id = b.id                                                where a.referenced_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) 
union select db_name(), object_name(b.parent_object_id), c.xtype from sysreferences a inner join sys.all_objects b on a.constid = b.object_id inner join sysobjects c on a.rkeyid = c.id where a.rkeyid = object_id(N'[o''neil].[a.b]')
union select db_name(), e.name, f.xtype from sys.synonyms e inner join sysobjects f on e.object_id = f.id where object_id(e.base_object_name) = object_id(N'[o''neil].[a.b]')
union select db_name() , a.name, a.xtype from sysobjects a inner join sysobjects b on a.parent_obj = b.id and a.xtype ='TR' where a.parent_obj = object_id(N'[o''neil].[a.b]')
-- azure, OBJECT＼被参照, xtype V 
use [Sales]
select distinct db_name(), object_name(a.referencing_id), b.xtype from sys.sql_expression_dependencies a join sysobjects b on a.referencing_id = b.id                                                where a.referenced_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) 
union select db_name(), e.name, f.xtype from sys.synonyms e inner join sysobjects f on e.object_id = f.id where object_id(e.base_object_name) = object_id(N'[o''neil].[a.b]')
union select db_name() , a.name, a.xtype from sysobjects a inner join sysobjects b on a.parent_obj = b.id and a.xtype ='TR' where a.parent_obj = object_id(N'[o''neil].[a.b]')
-- azure, columns, index 0
use [Sales]
select COLUMN_NAME, DATA_TYPE, CHARACTER_OCTET_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_NAME
-- azure, columns, index 1
use [Sales]
select distinct cml.COLUMN_NAME, cml.DATA_TYPE, cml.CHARACTER_OCTET_LENGTH, cml.NUMERIC_PRECISION, cml.NUMERIC_SCALE, cml.CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS cml inner join sys.indexes ind on cml.TABLE_SCHEMA = :OWNER and ind.name = :NAME and object_id(quotename(cml.TABLE_SCHEMA) + '.' + quotename(cml.TABLE_NAME)) = ind.object_id ORDER BY cml.COLUMN_NAME 
-- v13, OBJECT＼参照, xtype TR
use [Sales]
select distinct db_name(), object_name(a.parent_obj), b.xtype from sysobjects a                                             join sysobjects b                                             on a.parent_obj = b.id                                        where a.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) 
-- v13, OBJECT＼参照, xtype U 
use [Sales]
select distinct db_name(), object_name(a.depid), b.xtype from sysdepends a join sysobjects b on a.depid = b.id where a.id = object_id(quotename(:OWNER) + '.' + quotename(:TABLE)) 
union select db_name(), object_name(object_id(e.base_object_name)), f.xtype from sys.synonyms e inner join sysobjects f on object_id(e.base_object_name) = f.id where object_id(quotename(schema_name(e.schema_id)) + '.' + quotename(e.name)) = object_id(N'[o''neil].[a.b]') 
union select db_name(), object_name(a.depid), c.xtype from sysdepends a inner join sysobjects b on a.id = b.id inner join sys.sysobjects c on a.depid = c.id where b.xtype = 'TR' and b.parent_obj = object_id(N'[o''neil].[a.b]')
union select db_name(), object_name(a.rkeyid), c.xtype from sysreferences a inner join sysconstraints b on a.constid = b.constid inner join sysobjects c on a.rkeyid = c.id where b.id = object_id(N'[o''neil].[a.b]')
-- v13, OBJECT＼参照, xtype V 
use [Sales]
select distinct db_name(), object_name(a.depid), b.xtype from sysdepends a join sysobjects b on a.depid = b.id where a.id = object_id(quotename(:OWNER) + '.' + quotename(:TABLE)) 
union select db_name(), object_name(object_id(e.base_object_name)), f.xtype from sys.synonyms e inner join sysobjects f on object_id(e.base_object_name) = f.id where object_id(quotename(schema_name(e.schema_id)) + '.' + quotename(e.name)) = object_id(N'[o''neil].[a.b]') 
-- v13, OBJECT＼被参照, xtype TR
use [Sales]
select distinct db_name(), object_name(a.id), b.xtype from sysdepends a join sysobjects b on a.id = b.id                                                where a.depid = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) 
union select db_name(), e.name, f.xtype from sys.synonyms e inner join sysobjects f on e.object_id = f.id where object_id(e.base_object_name) = object_id(N'[o''neil].[a.b]')
union select db_name() , a.name, a.xtype from sysobjects a inner join sysobjects b on a.parent_obj = b.id and a.xtype ='TR' where a.parent_obj = object_id(N'[o''neil].[a.b]')
-- v13, OBJECT＼被参照, xtype U 
use [Sales]
select distinct db_name(), object_name(a.id), b.xtype from sysdepends a join sysobjects b on a.id = b.id                                                where a.depid = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) 
union select db_name(), object_name(b.id), c.xtype from sysreferences a inner join sysconstraints b on a.constid = b.constid inner join sysobjects c on a.rkeyid = c.id where a.rkeyid = object_id(N'[o''neil].[a.b]')
union select db_name(), e.name, f.xtype from sys.synonyms e inner join sysobjects f on e.object_id = f.id where object_id(e.base_object_name) = object_id(N'[o''neil].[a.b]')
union select db_name() , a.name, a.xtype from sysobjects a inner join sysobjects b on a.parent_obj = b.id and a.xtype ='TR' where a.parent_obj = object_id(N'[o''neil].[a.b]')
-- v13, OBJECT＼被参照, xtype V 
use [Sales]
select distinct db_name(), object_name(a.id), b.xtype from sysdepends a join sysobjects b on a.id = b.id                                                where a.depid = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) 
union select db_name(), e.name, f.xtype from sys.synonyms e inner join sysobjects f on e.object_id = f.id where object_id(e.base_object_name) = object_id(N'[o''neil].[a.b]')
union select db_name() , a.name, a.xtype from sysobjects a inner join sysobjects b on a.parent_obj = b.id and a.xtype ='TR' where a.parent_obj = object_id(N'[o''neil].[a.b]')
-- v13, columns, index 0
use [Sales]
select COLUMN_NAME, DATA_TYPE, CHARACTER_OCTET_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_NAME
-- v13, columns, index 1
use [Sales]
select distinct cml.COLUMN_NAME, cml.DATA_TYPE, cml.CHARACTER_OCTET_LENGTH, cml.NUMERIC_PRECISION, cml.NUMERIC_SCALE, cml.CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS cml inner join sysindexes ind on cml.TABLE_SCHEMA = :OWNER and ind.name = :NAME and object_id(quotename(cml.TABLE_SCHEMA) + '.' + quotename(cml.TABLE_NAME)) = ind.id ORDER BY cml.COLUMN_NAME 
-- v8, OBJECT＼参照, xtype TR
use [Sales]
select distinct db_name(), object_name(a.parent_obj), b.xtype from sysobjects a                                             join sysobjects b                                             on a.parent_obj = b.id                                        where a.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) 
-- v8, OBJECT＼参照, xtype U 
use [Sales]
select distinct db_name(), object_name(a.depid), b.xtype from sysdepends a join sysobjects b on a.depid = b.id where a.id = object_id(quotename(:OWNER) + '.' + quotename(:TABLE)) 
union select db_name(), object_name(a.depid), c.xtype from sysdepends a inner join sysobjects b on a.id = b.id inner join sysobjects c on a.depid = c.id where b.xtype = 'TR' and b.parent_obj = object_id(N'[o''neil].[a.b]')
union select db_name(), object_name(a.rkeyid), c.xtype from sysreferences a inner join sysconstraints b on a.constid = b.constid inner join sysobjects c on a.rkeyid = c.id where b.id = object_id(N'[o''neil].[a.b]')
-- v8, OBJECT＼参照, xtype V 
use [Sales]
select distinct db_name(), object_name(a.depid), b.xtype from sysdepends a join sysobjects b on a.depid = b.id where a.id = object_id(quotename(:OWNER) + '.' + quotename(:TABLE)) 
-- v8, OBJECT＼被参照, xtype TR
use [Sales]
select distinct db_name(), object_name(a.id), b.xtype from sysdepends a join sysobjects b on a.id = b.id                                                where a.depid = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) 
-- v8, OBJECT＼被参照, xtype U 
use [Sales]
select distinct db_name(), object_name(a.id), b.xtype from sysdepends a join sysobjects b on a.id = b.id                                                where a.depid = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) 
union select db_name(), object_name(b.id), c.xtype from sysreferences a inner join sysconstraints b on a.constid = b.constid inner join sysobjects c on a.rkeyid = c.id where a.rkeyid = object_id(N'[o''neil].[a.b]')
-- v8, OBJECT＼被参照, xtype V 
use [Sales]
select distinct db_name(), object_name(a.id), b.xtype from sysdepends a join sysobjects b on a.id = b.id                                                where a.depid = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) 
-- v8, columns, index 0
use [Sales]
select COLUMN_NAME, DATA_TYPE, CHARACTER_OCTET_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_NAME
-- v8, columns, index 1
use [Sales]
select distinct cml.COLUMN_NAME, cml.DATA_TYPE, cml.CHARACTER_OCTET_LENGTH, cml.NUMERIC_PRECISION, cml.NUMERIC_SCALE, cml.CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS cml inner join sysindexes ind on cml.TABLE_SCHEMA = :OWNER and ind.name = :NAME and object_id(quotename(cml.TABLE_SCHEMA) + '.' + quotename(cml.TABLE_NAME)) = ind.id ORDER BY cml.COLUMN_NAME 
-- xtype
use [Sales]
select xtype from sysobjects where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))
-- keys
use [Sales]
EXEC sp_pkeys  @table_owner = :OWNER, @table_name = :NAME

-- datagen.qryTable
use Sales
select schema_name(a.uid), object_name(a.id), cast(null as varchar) as comment, IDENT_SEED(a.name) AS seed, IDENT_INCR(a.name) AS inc from dbo.sysobjects a where a.id = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME)) and (a.xtype = N'U' or a.xtype = N'V')
-- datagen.qryColumn
use Sales
select cols.COLUMN_NAME, cols.DATA_TYPE, cols.CHARACTER_OCTET_LENGTH, cols.NUMERIC_PRECISION, cols.NUMERIC_SCALE, cols.CHARACTER_MAXIMUM_LENGTH, CASE cols.IS_NULLABLE WHEN N'YES' THEN N'Y' ELSE N'N' END AS IS_NULLABLE, cols.COLUMN_DEFAULT ,cast(null as varchar) as comment  ,COLUMNPROPERTY(col.id, col.name, N'IsIdentity') as isIdentity  ,scol.scale from INFORMATION_SCHEMA.COLUMNS cols inner join dbo.syscolumns col on object_id(cols.TABLE_SCHEMA + N'.' + cols.TABLE_NAME) = col.id and COLUMNPROPERTY(OBJECT_ID(cols.TABLE_SCHEMA + N'.' + cols.TABLE_NAME), cols.COLUMN_NAME, N'ColumnID') = col.colid inner join sys.columns scol on col.id = scol.object_id and col.colid = scol.column_id where col.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) order by col.id, col.colid
-- datagen.qryConst1
use Sales
select a.name, a.xtype from sys.sysobjects a left outer join sys.sysobjects b on a.parent_obj = b.id where b.id = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME))
-- datagen.qryIdxCol
use Sales
select b.name from sys.index_columns a ,sys.columns b , sys.indexes c where a.object_id = b.object_id   and b.object_id = c.object_id   and a.column_id = b.column_id   and a.index_id  = c.index_id   and a.object_id = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME))   and c.name      = :IDXNAME
-- datagen.qryIndex
use Sales
select d.name from sys.indexes a inner join sys.sysobjects b on a.object_id = b.id inner join sys.index_columns c on a.object_id = c.object_id and a.index_id = c.index_id inner join sys.syscolumns d on c.column_id = d.colid and a.object_id = d.id where a.object_id = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME)) and a.is_unique = 'true' 
-- datagen.qryClusteredIdx
use Sales
select name from sys.indexes where object_id = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME)) and type = 1
-- datagen.qryViewClusteredIdx
use Sales
select a.name from sys.indexes a inner join sys.sysobjects b on a.object_id = b.id inner join sys.sql_expression_dependencies c on b.id = c.referenced_id where c.referencing_id = object_id(quotename(:OWNER) + '.' + quotename(:VIEWNAME)) and a.type = 1
-- datagen.objectType
select xtype from sysobjects where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))
-- datagen.keyColumns
use Sales
select COLUMN_NAME from INFORMATION_SCHEMA.KEY_COLUMN_USAGE where TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME AND CONSTRAINT_NAME = :CONST ORDER BY ORDINAL_POSITION
-- datagen.referencedKey
use Sales
select d.UNIQUE_CONSTRAINT_SCHEMA, d.UNIQUE_CONSTRAINT_NAME from sys.sysobjects a inner join INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS d on a.id = object_id(quotename(d.UNIQUE_CONSTRAINT_SCHEMA) + '.' + quotename(d.UNIQUE_CONSTRAINT_NAME)) where d.CONSTRAINT_NAME = :CONSTNAME
-- datagen.referencedColumns
use Sales
select TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME from INFORMATION_SCHEMA.KEY_COLUMN_USAGE     where TABLE_SCHEMA = :OWNER AND CONSTRAINT_NAME = :NAME ORDER BY ORDINAL_POSITION

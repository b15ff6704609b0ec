-- datagen.qryTable
use Sales
select user_name(a.uid), object_name(a.id), cast(b.value as varchar(7500)) as comment,  IDENT_SEED(a.name) AS seed, IDENT_INCR(a.name) AS inc  from dbo.sysobjects as a left outer join dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 where user_name(a.uid) = :OWNER collate database_default and a.name = :NAME and (a.xtype = N'U' or a.xtype = N'V')
-- datagen.qryColumn
use Sales
select col.name      as COLUMN_NAME ,spt_dtp.LOCAL_TYPE_NAME  as DATA_TYPE ,convert(int, spt_dtp.charbin +    case when spt_dtp.LOCAL_TYPE_NAME in (N'nchar', N'nvarchar', N'ntext')   then  2*OdbcPrec(col.xtype, col.length, col.xprec)   else  OdbcPrec(col.xtype, col.length, col.xprec)    end)       as CHARACTER_OCTET_LENGTH ,nullif(col.xprec, 0)   as NUMERIC_PRECISION ,col.scale      as NUMERIC_SCALE ,convert(int,    OdbcPrec(col.xtype, col.length, col.xprec)    + spt_dtp.charbin)   as CHARACTER_MAXIMUM_LENGTH ,case col.isnullable  when 1 then N'Y'  else        N'N' end        as IS_NULLABLE ,com.text      as COLUMN_DEFAULT  ,cast(prop.value as varchar(7500)) as comment  , COLUMNPROPERTY(col.id, col.name, N'IsIdentity') as isIdentity  FROM sysobjects obj, master.dbo.spt_datatype_info spt_dtp, systypes typ, syscolumns col left outer join syscomments com on col.cdefault = com.id AND com.colid = 1 left outer join sysproperties prop on prop.name = N'MS_Description' and prop.id = col.id and prop.smallid = col.colid, master.dbo.syscharsets  a_cha WHERE obj.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) AND permissions(obj.id, col.name) != 0 AND obj.id = col.id AND typ.xtype = spt_dtp.ss_dtype AND (spt_dtp.ODBCVer is null or spt_dtp.ODBCVer = 2) AND obj.xtype in (N'U', N'V') AND col.xusertype = typ.xusertype AND (spt_dtp.AUTO_INCREMENT is null or spt_dtp.AUTO_INCREMENT = 0) AND a_cha.id = isnull(convert(tinyint, CollationPropertyFromID(col.collationid, N'sqlcharset')),   convert(tinyint, ServerProperty(N'sqlcharset'))) ORDER BY col.id, col.colid
-- datagen.qryConst1
use Sales
select a.name, a.xtype from sysobjects a where a.parent_obj = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME)) and a.xtype in (N'PK', N'UQ', N'F')
-- datagen.qryIdxCol
use Sales
select b.name from sysindexes a, syscolumns b, sysindexkeys c where a.id    = b.id   and b.id    = c.id   and a.indid = c.indid   and b.colid = c.colid   and b.id    = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME))   and a.name  = :IDXNAME
-- datagen.qryIndex
use Sales
select c.name from sysindexes a inner join sysindexkeys b on a.id = b.id and a.indid = b.indid inner join syscolumns c on b.id = c.id and b.colid = c.colid where a.id = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME)) and a.indid between 1 and 254 and indexproperty(a.id, a.name, 'IsUnique') = 1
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
select d.UNIQUE_CONSTRAINT_SCHEMA, d.UNIQUE_CONSTRAINT_NAME from sysconstraints a inner join INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS d on a.constid = object_id(quotename(d.UNIQUE_CONSTRAINT_SCHEMA) + '.' + quotename(d.UNIQUE_CONSTRAINT_NAME)) where d.CONSTRAINT_NAME = :CONSTNAME
-- datagen.referencedColumns
use Sales
select TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME from INFORMATION_SCHEMA.KEY_COLUMN_USAGE     where TABLE_SCHEMA = :OWNER AND CONSTRAINT_NAME = :NAME ORDER BY ORDINAL_POSITION

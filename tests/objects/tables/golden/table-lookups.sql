-- v8 table.primaryKey
select	o.id, o.name, o.xtype, i.indid from sysobjects o, sysindexes i where o.name = i.name and i.id = o.parent_obj and o.xtype='PK' and o.parent_obj = object_id(quotename(:OWNER) + '.' + quotename(:NAME))
-- v8 table.clusteredIndex
select * from sysindexes where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) and name <> N'PK_O''x' and indid = 1
-- v8 table.defaultConstraint
select object_name(a.constid) from sysconstraints a inner join syscolumns b on a.colid = b.colid and a.id = b.id inner join sysobjects c on a.constid = c.id and c.xtype = 'D' where a.id = object_id(:TABLE) and b.name = :COL
-- v13 table.primaryKey
select * from sys.indexes where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) and is_primary_key = 'True'
-- v13 table.clusteredIndex
select * from sys.indexes where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) and name <> N'PK_O''x' and type = 1
-- v13 table.defaultConstraint
select object_name(a.constid) from sysconstraints a inner join syscolumns b on a.colid = b.colid and a.id = b.id inner join sysobjects c on a.constid = c.id and c.xtype = 'D' where a.id = object_id(:TABLE) and b.name = :COL
-- azure table.primaryKey
select * from sys.indexes where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) and is_primary_key = 'True'
-- azure table.clusteredIndex
select * from sys.indexes where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) and name <> N'PK_O''x' and type = 1
-- azure table.defaultConstraint
select a.name from sys.default_constraints a inner join syscolumns b on a.parent_object_id = b.id and parent_column_id = b.colid where a.parent_object_id = object_id(:TABLE) and b.name = :COL

-- synonym
select schema_name(schema_id), base_object_name from sys.synonyms where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))
-- base object type
select Xtype from sysobjects where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) union select N'IX' Xtype from sysindexes c inner join sysobjects a on a.id = c.indid where a.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))
-- base object type, azure
select Xtype from sysobjects where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) union select N'IX' Xtype from sys.indexes c inner join sysobjects a on a.id = c.index_id where a.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))

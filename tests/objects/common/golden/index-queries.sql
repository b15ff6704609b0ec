-- v8 row, no table
select db_name(), object_name(a.id), indexproperty(a.id, a.name, 'IsClustered'), indexproperty(a.id, a.name, 'IsUnique'), indexproperty(a.id, a.name, 'IsDisabled'), indexproperty(a.id, a.name, 'IndexFillFactor') from sysindexes a inner join sysobjects b on a.id = b.id where a.name = :NAME and b.uid = user_id(:OWNER) 
-- v8 row narrowed to a table named with . and '
select db_name(), object_name(a.id), indexproperty(a.id, a.name, 'IsClustered'), indexproperty(a.id, a.name, 'IsUnique'), indexproperty(a.id, a.name, 'IsDisabled'), indexproperty(a.id, a.name, 'IndexFillFactor') from sysindexes a inner join sysobjects b on a.id = b.id where a.name = :NAME and b.uid = user_id(:OWNER)  and a.id = object_id(N'[Sales].[dbo].[Order''s.Lines]')
-- v8 key columns
 select b.name, indexkey_property(b.id, a.indid, c.keyno, 'IsDescending') from sysindexes a, syscolumns b, sysindexkeys c  where a.id    = b.id    and b.id    = c.id    and a.indid = c.indid    and b.colid = c.colid    and b.id    = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME))    and a.name  = :IDXNAME order by c.keyno
-- v9 row, no table
select db_name(), object_name(a.object_id) , a.type , a.is_unique , a.is_disabled , a.fill_factor, a.is_primary_key, a.is_unique_constraint from sys.indexes a inner join sysobjects b on a.object_id = b.id where a.name = :NAME and b.uid = schema_id(:OWNER)
-- v9 row narrowed to a table named with . and '
select db_name(), object_name(a.object_id) , a.type , a.is_unique , a.is_disabled , a.fill_factor, a.is_primary_key, a.is_unique_constraint from sys.indexes a inner join sysobjects b on a.object_id = b.id where a.name = :NAME and b.uid = schema_id(:OWNER) and a.object_id = object_id(N'[Sales].[dbo].[Order''s.Lines]')
-- v9 key columns
 select b.name, a.is_descending_key from sys.index_columns a ,sys.columns b , sys.indexes c  where a.object_id = b.object_id    and b.object_id = c.object_id    and a.column_id = b.column_id    and a.index_id  = c.index_id    and not(a.is_included_column = 1 and c.type = 2)    and a.object_id = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME))    and c.name      = :IDXNAME order by a.key_ordinal, a.index_column_id
-- azure row, no table
select db_name(), object_name(a.object_id) , a.type , a.is_unique , a.is_disabled , a.fill_factor, a.is_primary_key, a.is_unique_constraint from sys.indexes a inner join sysobjects b on a.object_id = b.id where a.name = :NAME and b.uid = schema_id(:OWNER)
-- azure row narrowed to a table named with . and '
select db_name(), object_name(a.object_id) , a.type , a.is_unique , a.is_disabled , a.fill_factor, a.is_primary_key, a.is_unique_constraint from sys.indexes a inner join sysobjects b on a.object_id = b.id where a.name = :NAME and b.uid = schema_id(:OWNER) and a.object_id = object_id(N'[Sales].[dbo].[Order''s.Lines]')
-- azure key columns
 select b.name, a.is_descending_key from sys.index_columns a ,sys.columns b , sys.indexes c  where a.object_id = b.object_id    and b.object_id = c.object_id    and a.column_id = b.column_id    and a.index_id  = c.index_id    and not(a.is_included_column = 1 and c.type = 2)    and a.object_id = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME))    and c.name      = :IDXNAME order by a.key_ordinal, a.index_column_id
-- included columns
 select b.name from sys.index_columns a ,sys.columns b , sys.indexes c  where a.object_id = b.object_id    and b.object_id = c.object_id    and a.column_id = b.column_id    and a.index_id  = c.index_id    and a.is_included_column = 1 and c.type = 2    and a.object_id = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME))    and c.name      = :IDXNAME order by a.index_column_id
-- table columns
select name from syscolumns where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) order by colorder

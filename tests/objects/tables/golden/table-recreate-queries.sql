-- table.temporalType
select temporal_type from sys.tables where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))
-- table.periodDefaults
select object_name(a.constid) from sysconstraints a inner join syscolumns b on a.colid = b.colid and a.id = b.id inner join sysobjects c on a.constid = c.id and c.xtype = 'D' where a.id = object_id(:TABLE) and (b.name = :ST_COL or b.name = :ED_COL)
-- table.periodDefaults
select a.name from sys.default_constraints a inner join syscolumns b on a.parent_object_id = b.id and parent_column_id = b.colid where a.parent_object_id = object_id(:TABLE) and (b.name = :ST_COL or b.name = :ED_COL)
-- table.clusteredFlag
select type from sys.indexes where object_id = object_id(N'[s]]1].[a.b]')
-- table.serverColumns
 select name, colid from syscolumns where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) ORDER BY colid
-- table.copyColumns
select a.name, type_name(a.system_type_id), d.CHARACTER_MAXIMUM_LENGTH, a.precision, a.scale, a.is_nullable, a.is_identity, b.seed_value, b.increment_value, c.definition from sys.columns a left outer join sys.identity_columns b on a.object_id = b.object_id and a.column_id = b.column_id left outer join sys.default_constraints c on a.object_id = c.parent_object_id and a.column_id = c.parent_column_id left outer join INFORMATION_SCHEMA.COLUMNS d on a.object_id = object_id(quotename(d.TABLE_SCHEMA) + N'.' + quotename(d.TABLE_NAME)) and a.column_id = d.ORDINAL_POSITION where a.object_id = object_id(N'[s]]1].[a''b]')order by a.column_id
-- table.clusteredColumns
select c.name, b.is_included_column from sys.indexes a inner join sys.index_columns b on a.object_id = b.object_id and a.index_id = b.index_id inner join sys.columns c on a.object_id = c.object_id and b.column_id = c.column_id where a.type = 1 and a.object_id = object_id(N'[dbo].[Items]') order by c.column_id
-- table.computedColumns
select name from syscolumns where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) and iscomputed = 1 order by colid
-- table.computedColumns
select name from sys.columns where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) and is_computed = 1 order by column_id

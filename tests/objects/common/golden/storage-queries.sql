-- table v8 qryFileGroup
select filegroup_name(i.groupid) from dbo.sysindexes i where i.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) and i.indid in (0, 1)
-- table v9 qryFileGroup
select filegroup_name(i.groupid) from dbo.sysindexes i where i.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) and i.indid in (0, 1)
-- table v9 qryPartition
select dsidx.name, c.name from sys.tables as tbl  inner join sys.indexes as idx on idx.object_id = tbl.object_id  inner join sys.index_columns ic on (ic.partition_ordinal > 0) and (ic.index_id=idx.index_id and ic.object_id=cast(tbl.object_id as int))  inner join sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id  left outer join sys.data_spaces as dstext  on tbl.lob_data_space_id = dstext.data_space_id  left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id  where schema_name(tbl.schema_id) = :OWNER  collate database_default and tbl.name = :NAME and idx.index_id in (0, 1)
-- table v9 data space
select dsidx.type from sys.tables as tbl inner join sys.indexes as idx on idx.object_id = tbl.object_id left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id where schema_name(tbl.schema_id) = :OWNER collate database_default and tbl.name = :NAME and idx.index_id in (0, 1)
-- table v13 qryFileGroup
select filegroup_name(i.groupid) from dbo.sysindexes i where i.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) and i.indid in (0, 1)
-- table v13 qryPartition
select dsidx.name, c.name from sys.tables as tbl  inner join sys.indexes as idx on idx.object_id = tbl.object_id  inner join sys.index_columns ic on (ic.partition_ordinal > 0) and (ic.index_id=idx.index_id and ic.object_id=cast(tbl.object_id as int))  inner join sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id  left outer join sys.data_spaces as dstext  on tbl.lob_data_space_id = dstext.data_space_id  left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id  where schema_name(tbl.schema_id) = :OWNER  collate database_default and tbl.name = :NAME and idx.index_id in (0, 1)
-- table v13 data space
select dsidx.type from sys.tables as tbl inner join sys.indexes as idx on idx.object_id = tbl.object_id left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id where schema_name(tbl.schema_id) = :OWNER collate database_default and tbl.name = :NAME and idx.index_id in (0, 1)
-- index v8 qryFileGroup
select filegroup_name(a.groupid) from dbo.sysindexes a, dbo.sysobjects b where a.id = b.id and b.uid = user_id(:IDXOWNER) and a.name = :IDXNAME and a.id = object_id(quotename(:TBLOWNER) + '.' + quotename(:TBLNAME))
-- index v9 qryFileGroup
select filegroup_name(a.groupid) from dbo.sysindexes a, dbo.sysobjects b where a.id = b.id and b.uid = schema_id(:IDXOWNER) and a.name = :IDXNAME and a.id = object_id(quotename(:TBLOWNER) + '.' + quotename(:TBLNAME))
-- index v9 qryPartition
select dsidx.name, c.name from sys.tables as tbl  inner join sys.indexes as idx on idx.object_id = tbl.object_id  inner join sys.index_columns ic on (ic.partition_ordinal > 0) and (ic.index_id=idx.index_id and ic.object_id=cast(tbl.object_id as int))  inner join sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id  left outer join sys.data_spaces as dstext  on tbl.lob_data_space_id = dstext.data_space_id  left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id  where schema_name(tbl.schema_id) = :OWNER  collate database_default and idx.name = :NAME and tbl.name = :TBLNAME
-- index v9 data space
select dsidx.type from sys.tables as tbl inner join sys.indexes as idx on idx.object_id = tbl.object_id left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id where schema_name(tbl.schema_id) = :OWNER collate database_default and idx.name = :NAME and tbl.name = :TBLNAME
-- index v13 qryFileGroup
select filegroup_name(a.groupid) from dbo.sysindexes a, dbo.sysobjects b where a.id = b.id and b.uid = schema_id(:IDXOWNER) and a.name = :IDXNAME and a.id = object_id(quotename(:TBLOWNER) + '.' + quotename(:TBLNAME))
-- index v13 qryPartition
select dsidx.name, c.name from sys.tables as tbl  inner join sys.indexes as idx on idx.object_id = tbl.object_id  inner join sys.index_columns ic on (ic.partition_ordinal > 0) and (ic.index_id=idx.index_id and ic.object_id=cast(tbl.object_id as int))  inner join sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id  left outer join sys.data_spaces as dstext  on tbl.lob_data_space_id = dstext.data_space_id  left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id  where schema_name(tbl.schema_id) = :OWNER  collate database_default and idx.name = :NAME and tbl.name = :TBLNAME
-- index v13 data space
select dsidx.type from sys.tables as tbl inner join sys.indexes as idx on idx.object_id = tbl.object_id left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id where schema_name(tbl.schema_id) = :OWNER collate database_default and idx.name = :NAME and tbl.name = :TBLNAME
-- constraint v8 qryFileGroup
select filegroup_name(a.groupid) from dbo.sysindexes a, dbo.sysobjects b where a.id = b.id and b.uid = user_id(:OWNER) and a.name =  :NAME
-- constraint v9 qryFileGroup
select filegroup_name(a.groupid) from dbo.sysindexes a, dbo.sysobjects b where a.id = b.id and b.uid = schema_id(:OWNER) and a.name =  :NAME
-- constraint v9 qryPartition
select dsidx.name, c.name from sys.tables as tbl  inner join sys.indexes as idx on idx.object_id = tbl.object_id  inner join sys.index_columns ic on (ic.partition_ordinal > 0) and (ic.index_id=idx.index_id and ic.object_id=cast(tbl.object_id as int))  inner join sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id  left outer join sys.data_spaces as dstext  on tbl.lob_data_space_id = dstext.data_space_id  left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id  where schema_name(tbl.schema_id) = :OWNER  collate database_default and idx.name = :NAME
-- constraint v9 data space
select dsidx.type from sys.tables as tbl inner join sys.indexes as idx on idx.object_id = tbl.object_id left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id where schema_name(tbl.schema_id) = :OWNER collate database_default and idx.name = :NAME
-- constraint v13 qryFileGroup
select filegroup_name(a.groupid) from dbo.sysindexes a, dbo.sysobjects b where a.id = b.id and b.uid = schema_id(:OWNER) and a.name =  :NAME
-- constraint v13 qryPartition
select dsidx.name, c.name from sys.tables as tbl  inner join sys.indexes as idx on idx.object_id = tbl.object_id  inner join sys.index_columns ic on (ic.partition_ordinal > 0) and (ic.index_id=idx.index_id and ic.object_id=cast(tbl.object_id as int))  inner join sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id  left outer join sys.data_spaces as dstext  on tbl.lob_data_space_id = dstext.data_space_id  left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id  where schema_name(tbl.schema_id) = :OWNER  collate database_default and idx.name = :NAME
-- constraint v13 data space
select dsidx.type from sys.tables as tbl inner join sys.indexes as idx on idx.object_id = tbl.object_id left outer join sys.data_spaces as dsidx on dsidx.data_space_id = idx.data_space_id where schema_name(tbl.schema_id) = :OWNER collate database_default and idx.name = :NAME
-- GetPartition
select * from sys.partition_schemes
-- GetColumn
select name from syscolumns where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))

-- storagelist.qryFileGroup
select min(b.fileid)
      ,a.groupid
      ,sum(b.size)
      ,sum(fileproperty(b.name, 'SpaceUsed'))
      ,filegroup_name(a.groupid)
      ,filegroupproperty(filegroup_name(a.groupid), 'IsDefault')
      ,filegroupproperty(filegroup_name(a.groupid), 'IsReadOnly')
      ,count(b.groupid)
from sysfilegroups a
left outer join sysfiles b
  on a.groupid = b.groupid
group by a.groupid
order by a.groupid
-- storagelist.qryFile
select name
      ,physical_name
      ,filegroup_name(data_space_id)
      ,size
      ,max_size
      ,fileproperty(name, 'SpaceUsed')
      ,state_desc
      ,fileproperty(name, 'IsLogFile')
      ,is_percent_growth
from master.sys.master_files
where database_id = db_id(:DB)
  and is_name_reserved = 'False'
order by type asc, data_space_id asc
-- storagelist.qryMax
select filegroup_name(groupid), maxsize from sysfiles where groupid = :ID
-- storagelist.qryGroupFiles
select name from sysfiles where groupid = filegroup_id(:GROUP)

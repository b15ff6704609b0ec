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
      ,filename
      ,filegroup_name(groupid)
      ,size
      ,maxsize
      ,fileproperty(name, 'SpaceUsed')
      ,'ONLINE'
      ,fileproperty(name, 'IsLogFile')
from sysfiles
order by groupid
-- storagelist.qryMax
select filegroup_name(groupid), maxsize from sysfiles where groupid = :ID
-- storagelist.qryGroupFiles
select name from sysfiles where groupid = filegroup_id(:GROUP)

use [Sales ]]DB]
select N'Sales ]DB', schema_name(a.schema_id), a.name from [Sales ]]DB].sys.objects as a left outer join [Sales ]]DB].sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 where a.type in (N'S',N'U',N'V') and (a.type not in(N'S',N'U') or a.object_id in (select object_id from [Sales ]]DB].sys.tables)) 
-- system views
select N'Sales ]DB', schema_name(a.schema_id), a.name from [Sales ]]DB].sys.all_views as a left outer join [Sales ]]DB].sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 

use [Sales ]]DB]
select N'Sales ]DB', user_name(a.uid), a.name from [Sales ]]DB].dbo.sysobjects as a left outer join [Sales ]]DB].dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where a.xtype in (N'S',N'U',N'V')
-- system views


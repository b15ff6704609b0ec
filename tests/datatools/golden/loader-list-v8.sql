use [Sales ]]DB]
select N'Sales ]DB', user_name(a.uid), a.name from [Sales ]]DB].dbo.sysobjects as a left outer join [Sales ]]DB].dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where a.xtype in (N'S',N'U',N'V')
 and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) 
-- system views


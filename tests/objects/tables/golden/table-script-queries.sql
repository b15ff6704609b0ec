-- v13 table.data
use [Sales]
 SELECT * FROM [my schema].[a]]b]
-- v13 table.keyIndex
use [Sales]
 select object_name(a.id) from sysconstraints a left outer join sysobjects b on a.constid = b.id where b.xtype in (N'PK', N'UQ') and b.parent_obj = object_id(N'[dbo].[O''Brien.T]') and b.name = N'UQ_''x'''
-- azure table.data
use [Sales]
 SELECT * FROM [my schema].[a]]b]
-- azure table.keyIndex
use [Sales]
 select object_name(a.parent_object_id) from sys.key_constraints a left outer join sysobjects b on a.object_id = b.id where b.xtype in (N'PK', N'UQ') and b.parent_obj = object_id(N'[dbo].[O''Brien.T]') and b.name = N'UQ_''x'''

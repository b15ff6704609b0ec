use [Sales]
go
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[v]'))
DROP VIEW [dbo].[v]
go
use [Sales]
go
create view dbo.v as select id, name, total from dbo.Orders
go
EXEC sp_addextendedproperty N'MS_Description', N'注文ビュー' , N'schema', N'dbo', N'view', N'v'
go
EXEC sp_addextendedproperty N'MS_Description', N'氏名' , N'schema', N'dbo', N'view', N'v', N'column', N'name'
go
EXEC sp_addextendedproperty N'MS_Description', N'金額' , N'schema', N'dbo', N'view', N'v', N'column', N'total'
go

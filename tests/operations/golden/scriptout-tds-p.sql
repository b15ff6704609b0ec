use [Sales]
go
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[p]'))
DROP PROCEDURE [dbo].[p]
go
use [Sales]
go
CREATE PROCEDURE [dbo].[p]
as
select 1
go

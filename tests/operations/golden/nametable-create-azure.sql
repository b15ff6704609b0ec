use [Sales]
create table [dbo].[SCRIPT NAME](
  DATABASE_NAME    nvarchar(128),
  OWNER            nvarchar(128),
  OBJECT_NAME      nvarchar(128),
  OBJECT_TYPE      nvarchar(30),
  SCRIPT_NAME      nvarchar(128))
go
use [Sales]
create clustered index [IX_SCRIPT NAME] on [dbo].[SCRIPT NAME] ([DATABASE_NAME])

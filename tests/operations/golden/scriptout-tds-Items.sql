use [Sales]
go
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[Items]'))
DROP TABLE [dbo].[Items]
go
use [Sales]
go
CREATE TABLE [dbo].[Items]
(
    [code]                         int NOT NULL,
    [name]                         nvarchar(20) DEFAULT ('x') NOT NULL,
    [note]                         nvarchar(100) NULL
)
ON [PRIMARY]
go
ALTER TABLE [dbo].[Items] ADD CONSTRAINT [PK_Items]
PRIMARY KEY ([code])
ON [PRIMARY]
go
EXEC sp_dropextendedproperty N'MS_Description', N'schema', N'dbo', N'table', N'Items', N'column', N'note'
go
EXEC sp_addextendedproperty N'MS_Description', N'備考', N'schema', N'dbo', N'table', N'Items', N'column', N'note'
go
use [Sales]
go
CREATE INDEX [IX_Items_name]
ON [dbo].[Items]
([name])
ON [PRIMARY]
go

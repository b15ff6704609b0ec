-- deleted column
use [Sales]
go
SELECT * INTO [dbo].[Items_0304050607]
  FROM [dbo].[Items] WITH (TABLOCKX, HOLDLOCK)
go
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
    [name]                         nvarchar(20) DEFAULT ('x') NOT NULL
)
ON [PRIMARY]
go
ALTER TABLE [dbo].[Items] ADD CONSTRAINT [PK_Items]
PRIMARY KEY ([code])
ON [PRIMARY]
go
use [Sales]
go
INSERT INTO [dbo].[Items]
  ([code], [name])
  SELECT [code], [name] FROM [dbo].[Items_0304050607]
go
IF (SELECT COUNT_BIG(*) FROM [dbo].[Items]) <> (SELECT COUNT_BIG(*) FROM [dbo].[Items_0304050607])
  RAISERROR(N'退避テーブルと件数が一致しないため中止しました。', 16, 1)
go
use [Sales]
go
CREATE INDEX [IX_Items_name] ON [dbo].[Items]
go
use [Sales]
go
CREATE TRIGGER [TR_Items] ON [dbo].[Items]
go
use [Sales]
go
GRANT SELECT ON [dbo].[Items] TO [reader]
go
use [Sales]
go
DROP TABLE [dbo].[Items_0304050607]
go

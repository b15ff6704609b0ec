-- deleted column of an identity table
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
    [code]                         int IDENTITY(1, 1) NOT NULL,
    [note]                         ntext NULL
)
go
ALTER TABLE [dbo].[Items] ADD CONSTRAINT [PK_Items]
PRIMARY KEY ([code])
go
-- FK_Items_Groups of dbo.Items
go
use [Sales]
go
SET IDENTITY_INSERT [dbo].[Items] ON
go
INSERT INTO [dbo].[Items]
  ([code], [note])
  SELECT [code], [note] FROM [dbo].[Items_0304050607]
go
SET IDENTITY_INSERT [dbo].[Items] OFF
go
IF (SELECT COUNT_BIG(*) FROM [dbo].[Items]) <> (SELECT COUNT_BIG(*) FROM [dbo].[Items_0304050607])
  RAISERROR(N'退避テーブルと件数が一致しないため中止しました。', 16, 1)
go
CREATE INDEX [IX_Items_name] ON [dbo].[Items] ([name])
go
GRANT SELECT ON [dbo].[Items] TO [reader]
go
use [Sales]
go
DROP TABLE [dbo].[Items_0304050607]
go
-- renamed and added column, names with ]
use [Sales]
go
SELECT * INTO [s]]1].[Customer]]Orders_202_0304050607]
  FROM [s]]1].[Customer]]Orders_2024_Arch] WITH (TABLOCKX, HOLDLOCK)
go
use [Sales]
go
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[s]]1].[Customer]]Orders_2024_Arch]'))
DROP TABLE [s]]1].[Customer]]Orders_2024_Arch]
go
use [Sales]
go
CREATE TABLE [s]]1].[Customer]]Orders_2024_Arch]
(
    [code]                         int NOT NULL,
    [name]                         nvarchar NULL,
    [remark]                       ntext NULL,
    [added]                        int DEFAULT ((0)) NULL
)
go
ALTER TABLE [s]]1].[Customer]]Orders_2024_Arch] ADD CONSTRAINT [PK_Customer]]Orders_2024_Arch]
PRIMARY KEY ([code])
go
use [Sales]
go
INSERT INTO [s]]1].[Customer]]Orders_2024_Arch]
  ([code], [name], [remark])
  SELECT [code], [name], [note] FROM [s]]1].[Customer]]Orders_202_0304050607]
go
IF (SELECT COUNT_BIG(*) FROM [s]]1].[Customer]]Orders_2024_Arch]) <> (SELECT COUNT_BIG(*) FROM [s]]1].[Customer]]Orders_202_0304050607])
  RAISERROR(N'退避テーブルと件数が一致しないため中止しました。', 16, 1)
go
use [Sales]
go
DROP TABLE [s]]1].[Customer]]Orders_202_0304050607]
go
-- source page keeps the copy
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
CREATE TABLE dbo.Items (code int, name nvarchar(9), note ntext)
go
use [Sales]
go
INSERT INTO [dbo].[Items]
  ([code], [name], [note])
  SELECT [code], [name], [note] FROM [dbo].[Items_0304050607]
go
IF (SELECT COUNT_BIG(*) FROM [dbo].[Items]) <> (SELECT COUNT_BIG(*) FROM [dbo].[Items_0304050607])
  RAISERROR(N'退避テーブルと件数が一致しないため中止しました。', 16, 1)
go
-- temporary table keeps nothing
use [Sales]
go
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[Items]'))
DROP TABLE [dbo].[Items]
go
use [Sales]
go
CREATE TABLE [dbo].[#Items]
(
    [code]                         int NOT NULL,
    [name]                         nvarchar NULL,
    [note]                         ntext NULL
)
go
ALTER TABLE [dbo].[#Items] ADD CONSTRAINT [PK_#Items]
PRIMARY KEY ([code])
go
-- Azure copy with an identity column
CREATE TABLE [dbo].[Items_0304050607]
(
    [code]                         int NOT NULL IDENTITY(100, 5),
    [name]                         nvarchar(max) NULL DEFAULT ('x'),
    [price]                        decimal(10,2) NULL DEFAULT ((0)),
    [code_of_a_very_long_column_name] nchar(4) NULL
)
go
CREATE CLUSTERED INDEX [IX_Items_0304050607] ON [dbo].[Items_0304050607]([code])
INCLUDE ([name])
go
SET IDENTITY_INSERT [dbo].[Items_0304050607] ON
go
INSERT INTO [dbo].[Items_0304050607] ([code], [name], [price], [code_of_a_very_long_column_name])
  SELECT [code], [name], [price], [code_of_a_very_long_column_name] FROM [dbo].[Items] WITH (TABLOCKX, HOLDLOCK)
go
SET IDENTITY_INSERT [dbo].[Items_0304050607] OFF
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
    [code]                         int IDENTITY(1, 1) NOT NULL,
    [note]                         ntext NULL
)
go
ALTER TABLE [dbo].[Items] ADD CONSTRAINT [PK_Items]
PRIMARY KEY ([code])
go
-- FK_Items_Groups of dbo.Items
go
use [Sales]
go
SET IDENTITY_INSERT [dbo].[Items] ON
go
INSERT INTO [dbo].[Items]
  ([code], [note])
  SELECT [code], [note] FROM [dbo].[Items_0304050607]
go
SET IDENTITY_INSERT [dbo].[Items] OFF
go
IF (SELECT COUNT_BIG(*) FROM [dbo].[Items]) <> (SELECT COUNT_BIG(*) FROM [dbo].[Items_0304050607])
  RAISERROR(N'退避テーブルと件数が一致しないため中止しました。', 16, 1)
go
CREATE INDEX [IX_Items_name] ON [dbo].[Items] ([name])
go
GRANT SELECT ON [dbo].[Items] TO [reader]
go
use [Sales]
go
DROP TABLE [dbo].[Items_0304050607]
go
-- computed columns and a column set
use [Sales]
go
SELECT [code], [name], [note], [total], [tag] INTO [dbo].[Items_0304050607]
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
    [name]                         nvarchar NULL,
    [total]                        AS ([code]*(2)) PERSISTED NOT NULL,
    [tag]                          nvarchar(10) SPARSE NULL,
    [attrs]                        xml COLUMN_SET FOR ALL_SPARSE_COLUMNS
)
go
ALTER TABLE [dbo].[Items] ADD CONSTRAINT [PK_Items]
PRIMARY KEY ([code])
go
use [Sales]
go
INSERT INTO [dbo].[Items]
  ([code], [name], [tag])
  SELECT [code], [name], [tag] FROM [dbo].[Items_0304050607]
go
IF (SELECT COUNT_BIG(*) FROM [dbo].[Items]) <> (SELECT COUNT_BIG(*) FROM [dbo].[Items_0304050607])
  RAISERROR(N'退避テーブルと件数が一致しないため中止しました。', 16, 1)
go
use [Sales]
go
DROP TABLE [dbo].[Items_0304050607]
go
-- system-versioned table
use [Sales]
go
SELECT * INTO [dbo].[Items_0304050607]
  FROM [dbo].[Items] WITH (TABLOCKX, HOLDLOCK)
go
use [Sales]
go
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[Items]'))
ALTER TABLE [dbo].[Items] SET (SYSTEM_VERSIONING = OFF)
go
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[Items]'))
DROP TABLE [dbo].[Items]
go
use [Sales]
go
CREATE TABLE [dbo].[Items]
(
    [code]                         int NOT NULL,
    [name]                         nvarchar NULL
)
go
ALTER TABLE [dbo].[Items] ADD CONSTRAINT [PK_Items]
PRIMARY KEY ([code])
go
ALTER TABLE [dbo].[Items] ADD 
    [ValidFrom]                    datetime2 GENERATED ALWAYS AS ROW START HIDDEN NOT NULL,
    [ValidTo]                      datetime2 GENERATED ALWAYS AS ROW END NOT NULL,
    PERIOD FOR SYSTEM_TIME ([ValidFrom],[ValidTo])
go
ALTER TABLE [dbo].[Items] SET 
(SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[ItemsHistory], DATA_CONSISTENCY_CHECK = ON))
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
DROP TABLE [dbo].[Items_0304050607]
go
-- period kept without versioning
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
    [name]                         nvarchar NULL,
    [ValidFrom]                    datetime2 GENERATED ALWAYS AS ROW START HIDDEN NOT NULL,
    [ValidTo]                      datetime2 GENERATED ALWAYS AS ROW END NOT NULL,
    PERIOD FOR SYSTEM_TIME ([ValidFrom],[ValidTo])
)
go
ALTER TABLE [dbo].[Items] ADD CONSTRAINT [PK_Items]
PRIMARY KEY ([code])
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
DROP TABLE [dbo].[Items_0304050607]
go

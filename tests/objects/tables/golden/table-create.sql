-- new table
use [Sales]
go
CREATE TABLE [dbo].[Orders]
(
    [id]                           int IDENTITY(1, 1) NOT NULL,
    [name]                         nvarchar(50) DEFAULT N'x' NOT NULL,
    [備考]                         nvarchar(max) NULL
)
ON [PRIMARY]
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders]
PRIMARY KEY ([id])
ON [PRIMARY]
go
EXEC sp_addextendedproperty N'MS_Description', N'メモ', N'schema', N'dbo', N'table', N'Orders', N'column', N'備考'
go
-- global temporary
use [Sales]
go
CREATE TABLE [dbo].[##T1]
(
    [id]                           int IDENTITY(1, 1) NOT NULL,
    [name]                         nvarchar(50) DEFAULT N'x' NOT NULL,
    [備考]                         nvarchar(max) NULL
)
go
ALTER TABLE [dbo].[##T1] ADD CONSTRAINT [PK_##T1]
PRIMARY KEY ([id])
go
-- global temporary already named
use [Sales]
go
CREATE TABLE [dbo].[##T1]
(
    [id]                           int IDENTITY(1, 1) NOT NULL,
    [name]                         nvarchar(50) DEFAULT N'x' NOT NULL,
    [備考]                         nvarchar(max) NULL
)
go
ALTER TABLE [dbo].[##T1] ADD CONSTRAINT [PK_##T1]
PRIMARY KEY ([id])
go
-- names
use [Sales]
go
CREATE TABLE [dbo].[Orders]
(
    [売売売売売売売売売売売売売売売売] int NULL,
    [aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa] int NULL,
    [x]]y]                         int NULL,
    [Order Lines]                  int NULL
)
ON [PRIMARY]
go
-- defaults
use [Sales]
go
CREATE TABLE [dbo].[Orders]
(
    [a]                            nchar(1) DEFAULT N'x' NULL,
    [b]                            varchar(1) DEFAULT 'x' NULL,
    [c]                            nvarchar(9) DEFAULT (N'x') NULL,
    [d]                            int identity(1, 1) NOT NULL,
    [e]                            nvarchar(128) DEFAULT suser_sname() NULL
)
ON [PRIMARY]
go
-- existing nonclustered key
use [Sales]
go
CREATE TABLE [dbo].[Orders]
(
    [id]                           int IDENTITY(1, 1) NOT NULL,
    [name]                         nvarchar(50) DEFAULT N'x' NOT NULL,
    [備考]                         nvarchar(max) NULL
)
ON [PRIMARY]
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders_old]
PRIMARY KEY NONCLUSTERED ([id])
ON [PRIMARY]
go
EXEC sp_addextendedproperty N'MS_Description', N'メモ', N'schema', N'dbo', N'table', N'Orders', N'column', N'備考'
go
-- temporal with history table
use [Sales]
go
CREATE TABLE [dbo].[Orders]
(
    [id]                           int IDENTITY(1, 1) NOT NULL,
    [name]                         nvarchar(50) DEFAULT N'x' NOT NULL,
    [備考]                         nvarchar(max) NULL
)
ON [PRIMARY]
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders]
PRIMARY KEY ([id])
ON [PRIMARY]
go
ALTER TABLE [dbo].[Orders] ADD 
    [ValidFrom]                    datetime2(7) GENERATED ALWAYS AS ROW START HIDDEN NOT NULL,
    [ValidTo]                      datetime2(7) GENERATED ALWAYS AS ROW END NOT NULL,
    PERIOD FOR SYSTEM_TIME ([ValidFrom],[ValidTo])
go
ALTER TABLE [dbo].[Orders] SET 
(SYSTEM_VERSIONING = ON (HISTORY_TABLE = [hist].[OrdersHistory], DATA_CONSISTENCY_CHECK = OFF))
go
EXEC sp_addextendedproperty N'MS_Description', N'メモ', N'schema', N'dbo', N'table', N'Orders', N'column', N'備考'
go
-- temporal without history table
use [Sales]
go
CREATE TABLE [dbo].[Orders]
(
    [id]                           int IDENTITY(1, 1) NOT NULL,
    [name]                         nvarchar(50) DEFAULT N'x' NOT NULL,
    [備考]                         nvarchar(max) NULL
)
ON [PRIMARY]
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders]
PRIMARY KEY ([id])
ON [PRIMARY]
go
ALTER TABLE [dbo].[Orders] ADD 
    [ValidFrom]                    datetime2(7) GENERATED ALWAYS AS ROW START HIDDEN NOT NULL,
    [ValidTo]                      datetime2(7) GENERATED ALWAYS AS ROW END NOT NULL,
    PERIOD FOR SYSTEM_TIME ([ValidFrom],[ValidTo])
go
ALTER TABLE [dbo].[Orders] SET 
(SYSTEM_VERSIONING = ON)
go
EXEC sp_addextendedproperty N'MS_Description', N'メモ', N'schema', N'dbo', N'table', N'Orders', N'column', N'備考'
go
-- script mode
CREATE TABLE [Orders]
(
    [id]                           int IDENTITY(1, 1) NOT NULL,
    [name]                         nvarchar(50) DEFAULT N'x' NOT NULL,
    [備考]                         nvarchar(max) NULL
)
go
ALTER TABLE [Orders] ADD CONSTRAINT [PK_Orders]
PRIMARY KEY ([id])
go
EXEC sp_addextendedproperty N'MS_Description', N'メモ', N'schema', N'dbo', N'table', N'Orders', N'column', N'備考'
go
-- azure
use [Sales]
go
CREATE TABLE [dbo].[Orders]
(
    [id]                           int IDENTITY(1, 1) NOT NULL,
    [name]                         nvarchar(50) DEFAULT N'x' NOT NULL,
    [備考]                         nvarchar(max) NULL
)
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders]
PRIMARY KEY ([id])
go
-- names with UseLowerName off, a mask in the window's script
use Sales
go
CREATE TABLE dbo.[Order Lines]
(
    [x]]y]                         int NOT NULL,
    売上                           money NULL,
    [select]                       int MASKED WITH (FUNCTION = 'default()') NULL
)
ON [PRIMARY]
go
ALTER TABLE dbo.[Order Lines] ADD CONSTRAINT [PK_Order Lines]
PRIMARY KEY ([x]]y], [select])
ON [PRIMARY]
go
EXEC sp_addextendedproperty N'MS_Description', N'明細', N'schema', N'dbo', N'table', N'Order Lines'
go
EXEC sp_addextendedproperty N'MS_Description', N'金額', N'schema', N'dbo', N'table', N'Order Lines', N'column', N'売上'
go
-- comment level of a server reporting 8
use [Sales]
go
CREATE TABLE [dbo].[Orders]
(
    [id]                           int IDENTITY(1, 1) NOT NULL,
    [name]                         nvarchar(50) DEFAULT N'x' NOT NULL,
    [備考]                         nvarchar(max) NULL
)
ON [PRIMARY]
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders]
PRIMARY KEY ([id])
ON [PRIMARY]
go
EXEC sp_addextendedproperty N'MS_Description', N'メモ', N'user', N'dbo', N'table', N'Orders', N'column', N'備考'
go

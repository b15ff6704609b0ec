-- disabled foreign key, the window's compile
-- all or nothing
use [Sales]
go
IF EXISTS (SELECT * FROM sysconstraints WHERE constid = object_id(N'[dbo].[FK_Orders_T]') and id = object_id(N'[dbo].[Orders]'))
ALTER TABLE [Sales].[dbo].[Orders] DROP CONSTRAINT [FK_Orders_T]
go
use [Sales]
go
ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_T]
FOREIGN KEY ([a], [b]) REFERENCES [dbo].[T] ([y], [x]) ON DELETE NO ACTION ON UPDATE CASCADE
go
ALTER TABLE [dbo].[Orders] NOCHECK CONSTRAINT [FK_Orders_T]
go
-- foreign key of another schema: the existence test names schema and constraint
-- all or nothing
use [Sales]
go
IF EXISTS (SELECT * FROM sysconstraints WHERE constid = object_id(N'[Sales Ops].[FK.x]]y]') and id = object_id(N'[Sales Ops].[Orders]'))
ALTER TABLE [Sales].[Sales Ops].[Orders] DROP CONSTRAINT [FK.x]]y]
go
use [Sales]
go
ALTER TABLE [Sales Ops].[Orders] ADD CONSTRAINT [FK.x]]y]
FOREIGN KEY ([a], [b]) REFERENCES [dbo].[T] ([y], [x]) ON DELETE SET DEFAULT ON UPDATE SET NULL
go
ALTER TABLE [Sales Ops].[Orders] CHECK CONSTRAINT [FK.x]]y]
go
-- check over three lines, a lone LF kept
-- all or nothing
use [Sales]
go
IF EXISTS (SELECT * FROM sysconstraints WHERE constid = object_id(N'[dbo].[CK_qty]') and id = object_id(N'[dbo].[Orders]'))
ALTER TABLE [Sales].[dbo].[Orders] DROP CONSTRAINT [CK_qty]
go
use [Sales]
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [CK_qty]
CHECK (qty > 0 AND qty < 100 OR qty IS NULL AND note <> 'a
b')
go
ALTER TABLE [dbo].[Orders] CHECK CONSTRAINT [CK_qty]
go
-- new check: no CHECK CONSTRAINT line
use [Sales]
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [CK_qty]
CHECK (qty > 0 AND qty < 100 OR qty IS NULL AND note <> 'a
b')
go
-- default
-- all or nothing
use [Sales]
go
IF EXISTS (SELECT * FROM sysconstraints WHERE constid = object_id(N'[dbo].[DF_qty]') and id = object_id(N'[dbo].[Orders]'))
ALTER TABLE [Sales].[dbo].[Orders] DROP CONSTRAINT [DF_qty]
go
use [Sales]
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [DF_qty]
 DEFAULT ((0)) FOR [qty]
go
-- primary key in the window: key order, DESC and storage
-- all or nothing
use [Sales]
go
IF EXISTS (SELECT * FROM sysconstraints WHERE constid = object_id(N'[dbo].[PK_Orders]') and id = object_id(N'[dbo].[Orders]'))
ALTER TABLE [Sales].[dbo].[Orders] DROP CONSTRAINT [PK_Orders]
go
use [Sales]
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders]
PRIMARY KEY ([id], [created] DESC)
ON [KEYS]
go
-- output, Database 3 (Filegroup on)
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [UQ_Orders]
UNIQUE ([id], [created] DESC)
ON [KEYS]
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders]
PRIMARY KEY ([id], [created] DESC)
ON [KEYS]
go
IF EXISTS (SELECT * FROM sysconstraints WHERE constid = object_id(N'[dbo].[PK_Orders]') and id = object_id(N'[dbo].[Orders]'))
ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [PK_Orders]
go
-- output, Database 3 (Filegroup off)
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [UQ_Orders]
UNIQUE ([id], [created] DESC)
ON [KEYS]
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders]
PRIMARY KEY ([id], [created] DESC)
go
IF EXISTS (SELECT * FROM sysconstraints WHERE constid = object_id(N'[dbo].[PK_Orders]') and id = object_id(N'[dbo].[Orders]'))
ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [PK_Orders]
go
-- output, Database 0
use [Sales]
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [DF_qty]
 DEFAULT ((0)) FOR [qty]
go
use [Sales]
go
IF EXISTS (SELECT * FROM sysconstraints WHERE constid = object_id(N'[dbo].[DF_qty]') and id = object_id(N'[dbo].[Orders]'))
ALTER TABLE [Sales].[dbo].[Orders] DROP CONSTRAINT [DF_qty]
go
-- output on Azure, Database 0: no heads, no storage
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [UQ_Orders]
UNIQUE ([id], [created] DESC)
go
IF EXISTS (SELECT * FROM sys.all_objects WHERE object_id = object_id(N'[dbo].[DF_qty]') and parent_object_id = object_id(N'[dbo].[Orders]'))
ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [DF_qty]
go
-- the window's compile on Azure keeps both heads
-- all or nothing
use [Sales]
go
IF EXISTS (SELECT * FROM sys.all_objects WHERE object_id = object_id(N'[dbo].[FK_Orders_T]') and parent_object_id = object_id(N'[dbo].[Orders]'))
ALTER TABLE [Sales].[dbo].[Orders] DROP CONSTRAINT [FK_Orders_T]
go
use [Sales]
go
ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_T]
FOREIGN KEY ([a], [b]) REFERENCES [dbo].[T] ([y], [x]) ON DELETE NO ACTION ON UPDATE CASCADE
go
ALTER TABLE [dbo].[Orders] NOCHECK CONSTRAINT [FK_Orders_T]
go

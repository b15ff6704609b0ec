-- clustered unique, new
use [Sales]
go
CREATE UNIQUE CLUSTERED INDEX [PK_Orders]
ON [dbo].[Orders]
([id])
go
-- included columns and fill factor, storage shown
use [Sales]
go
CREATE INDEX [IX_Customer]
ON [dbo].[Orders]
([customer], [ordered])
INCLUDE([total], [state])
WITH FILLFACTOR = 80
ON [INDEXES]
go
-- storage clause left out without ShowStorageSource
use [Sales]
go
CREATE INDEX [IX_Customer]
ON [dbo].[Orders]
([customer], [ordered])
INCLUDE([total], [state])
WITH FILLFACTOR = 80
go
-- nonclustered columnstore
use [Sales]
go
CREATE NONCLUSTERED COLUMNSTORE INDEX [CS_Orders]
ON [dbo].[Orders]
([customer], [total])
go
-- descending key
use [Sales]
go
CREATE INDEX [IX_Recent]
ON [dbo].[Orders]
([ordered] DESC, [id])
go
-- disabled index
use [Sales]
go
CREATE INDEX [IX_Off]
ON [dbo].[Orders]
([state])
go
ALTER INDEX [IX_Off] ON [dbo].[Orders] DISABLE
-- fill factor only change v13: drop, create, rebuild
use [Sales]
go
IF EXISTS (SELECT * FROM sys.indexes WHERE name = N'IX_Customer' and object_id = object_id(N'[dbo].[Orders]'))
DROP INDEX [dbo].[Orders].[IX_Customer]
go
use [Sales]
go
CREATE INDEX [IX_Customer]
ON [dbo].[Orders]
([customer], [ordered])
INCLUDE([total], [state])
WITH FILLFACTOR = 80
go
ALTER INDEX [IX_Customer] ON [dbo].[Orders] REBUILD
-- fill factor only change v8: no rebuild
use [Sales]
go
IF EXISTS (SELECT * FROM sysindexes WHERE name = N'IX_Customer' and id = object_id(N'[dbo].[Orders]'))
DROP INDEX [dbo].[Orders].[IX_Customer]
go
use [Sales]
go
CREATE INDEX [IX_Customer]
ON [dbo].[Orders]
([customer], [ordered])
INCLUDE([total], [state])
WITH FILLFACTOR = 80
go
-- script output: Database 0 and Owner 0, storage by Filegroup
use [Sales]
go
CREATE INDEX [IX_Customer]
ON [dbo].[Orders]
([customer], [ordered])
INCLUDE([total], [state])
WITH FILLFACTOR = 80
ON [INDEXES]
go
-- script output: Owner 1, table of another schema
use [Sales]
go
CREATE INDEX [IX_Customer]
ON [sales].[Orders]
([customer], [ordered])
INCLUDE([total], [state])
WITH FILLFACTOR = 80
ON [INDEXES]
go
-- script output drop
use [Sales]
go
IF EXISTS (SELECT * FROM sys.indexes WHERE name = N'IX_Customer' and object_id = object_id(N'[dbo].[Orders]'))
DROP INDEX [dbo].[Orders].[IX_Customer]
go
-- azure create: no storage
use [Sales]
go
CREATE INDEX [IX_Customer]
ON [dbo].[Orders]
([customer], [ordered])
INCLUDE([total], [state])
WITH FILLFACTOR = 80
go
-- azure drop
use [Sales]
go
IF EXISTS (SELECT * FROM sys.indexes WHERE name = N'PK_Orders' and object_id = object_id(N'[dbo].[Orders]'))
DROP INDEX [PK_Orders] ON [dbo].[Orders]
go
-- azure script output: no use head
IF EXISTS (SELECT * FROM sys.indexes WHERE name = N'PK_Orders' and object_id = object_id(N'[dbo].[Orders]'))
DROP INDEX [PK_Orders] ON [dbo].[Orders]
go
-- names with ] and blanks
use [Sales]
go
IF EXISTS (SELECT * FROM sys.indexes WHERE name = N'ix ]1' and object_id = object_id(N'[my]]s].[Order Lines]'))
DROP INDEX [my]]s].[Order Lines].[ix ]]1]
go
use [Sales]
go
CREATE INDEX [ix ]]1]
ON [my]]s].[Order Lines]
([col]]x] DESC, [two words])
INCLUDE([a'b])
go
ALTER INDEX [ix ]]1] ON [my]]s].[Order Lines] REBUILD
-- names with ] and blanks v8
use [Sales]
go
IF EXISTS (SELECT * FROM sysindexes WHERE name = N'ix ]1' and id = object_id(N'[my]]s].[Order Lines]'))
DROP INDEX [my]]s].[Order Lines].[ix ]]1]
go
-- delete v13
drop index [my]]s].[Order Lines].[ix ]]1]
-- delete azure
drop index [ix ]]1] on [my]]s].[Order Lines]

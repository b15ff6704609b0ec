-- unchanged

-- ticked on an ordinary table, Yes
use [Sales]
go
ALTER TABLE [dbo].[Items] DROP CONSTRAINT 
[DF_Items_since], [DF_Items]]until]
go
ALTER TABLE [dbo].[Items] DROP COLUMN [since], [until]
go
ALTER TABLE [dbo].[Items] ADD 
    [since]                        datetime2 GENERATED ALWAYS AS ROW START HIDDEN DEFAULT (sysutcdatetime()) NOT NULL,
    [until]                        datetime2 GENERATED ALWAYS AS ROW END DEFAULT ('9999-12-31') NOT NULL,
    PERIOD FOR SYSTEM_TIME ([since],[until])
go
EXEC sp_addextendedproperty N'MS_Description', N'開始', N'schema', N'dbo', N'table', N'Items', N'column', N'since'
go
ALTER TABLE [dbo].[Items] SET (SYSTEM_VERSIONING = ON)
go
-- ticked without a history table
use [Sales]
go
ALTER TABLE [dbo].[Items] DROP CONSTRAINT 
[DF_Items_since], [DF_Items]]until]
go
ALTER TABLE [dbo].[Items] DROP COLUMN [since], [until]
go
ALTER TABLE [dbo].[Items] ADD 
    [since]                        datetime2 GENERATED ALWAYS AS ROW START DEFAULT (sysutcdatetime()) NOT NULL,
    [until]                        datetime2 GENERATED ALWAYS AS ROW END DEFAULT ('9999-12-31') NOT NULL,
    PERIOD FOR SYSTEM_TIME ([since],[until])
go
EXEC sp_addextendedproperty N'MS_Description', N'開始', N'schema', N'dbo', N'table', N'Items', N'column', N'since'
go
ALTER TABLE [dbo].[Items] SET (SYSTEM_VERSIONING = ON)
go
-- only the history table changed
use [Sales]
go
ALTER TABLE [dbo].[Items] SET (SYSTEM_VERSIONING = OFF)
go
ALTER TABLE [dbo].[Items] SET (SYSTEM_VERSIONING = ON (HISTORY_TABLE = [hist].[Items]]Old], DATA_CONSISTENCY_CHECK = OFF))
go
-- period columns moved on a versioned table
use [Sales]
go
ALTER TABLE [dbo].[Items] SET (SYSTEM_VERSIONING = OFF)
go
ALTER TABLE [dbo].[Items] DROP PERIOD FOR SYSTEM_TIME
go
ALTER TABLE [dbo].[Items] DROP CONSTRAINT 
[DF_Items_since], [DF_Items]]until]
go
ALTER TABLE [dbo].[Items] DROP COLUMN [since], [until]
go
ALTER TABLE [dbo].[Items] ADD 
    [since]                        datetime2 GENERATED ALWAYS AS ROW END DEFAULT (sysutcdatetime()) NOT NULL,
    [until]                        datetime2 GENERATED ALWAYS AS ROW START DEFAULT ('9999-12-31') NOT NULL,
    PERIOD FOR SYSTEM_TIME ([until],[since])
go
EXEC sp_addextendedproperty N'MS_Description', N'開始', N'schema', N'dbo', N'table', N'Items', N'column', N'since'
go
ALTER TABLE [dbo].[Items] SET (SYSTEM_VERSIONING = ON (HISTORY_TABLE = [hist].[Items_History], DATA_CONSISTENCY_CHECK = ON))
go
-- unticked, No
use [Sales]
go
ALTER TABLE [dbo].[Items] SET (SYSTEM_VERSIONING = OFF)
go
-- unticked, Yes
use [Sales]
go
ALTER TABLE [dbo].[Items] SET (SYSTEM_VERSIONING = OFF)
go
ALTER TABLE [dbo].[Items] DROP PERIOD FOR SYSTEM_TIME
go

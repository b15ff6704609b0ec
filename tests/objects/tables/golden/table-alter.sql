-- added last column
use [Sales]
ALTER TABLE [Sales].[dbo].[Orders]
ADD [note]                          nvarchar(20) DEFAULT N'n' NULL
go
-- rename then alter column
use [Sales]
go
Exec dbo.sp_rename @objname=N'[dbo].[Orders].[name]', @newname=N'title', @objtype=N'COLUMN'
go
use [Sales]
go
ALTER TABLE [dbo].[Orders]
ALTER COLUMN  [title]                         nvarchar(80) NOT NULL
go
-- changed default with its constraint
ALTER TABLE [dbo].[Orders]
 DROP CONSTRAINT [DF_Orders_name]
go
ALTER TABLE [dbo].[Orders]
  ADD DEFAULT N'y' FOR [name]
go
-- changed default without a constraint
ALTER TABLE [dbo].[Orders]
  ADD DEFAULT N'y' FOR [name]
go
-- cleared default without a constraint

-- new mask
use [Sales]
go
ALTER TABLE [dbo].[Orders]
ALTER COLUMN  [備考]                            nvarchar(max)  MASKED WITH (FUNCTION = 'default()') NULL
go
-- cleared mask
ALTER TABLE [dbo].[Orders]
 ALTER COLUMN [備考] DROP MASKED
go
-- one more key column
ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [PK_Orders]
go
use [Sales]
go
ALTER TABLE [dbo].[Orders]
ALTER COLUMN  [name]                          nvarchar(60) NOT NULL
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders]
PRIMARY KEY ([id], [name])
ON [PRIMARY]
go
-- key beside another clustered index
ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [PK_Orders]
go
use [Sales]
go
ALTER TABLE [dbo].[Orders]
ALTER COLUMN  [name]                          nvarchar(60) NOT NULL
go
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders]
PRIMARY KEY NONCLUSTERED ([id], [name])
ON [PRIMARY]
go
-- comments added and updated
EXEC sp_addextendedproperty N'MS_Description', N'注文', N'schema', N'dbo', N'table', N'Orders'
go
EXEC sp_addextendedproperty N'MS_Description', N'名前' , N'schema', N'dbo', N'table', N'Orders', N'column', N'name'
go
EXEC sp_updateextendedproperty N'MS_Description', N'備考欄' , N'schema', N'dbo', N'table', N'Orders', N'column', N'備考'
go
-- comments dropped
EXEC sp_dropextendedproperty N'MS_Description', N'schema', N'dbo', N'table', N'Orders'
go
EXEC sp_dropextendedproperty N'MS_Description', N'schema', N'dbo', N'table', N'Orders', N'column', N'備考'
go
-- azure writes no comment

-- sparse and typed xml columns altered
use [Sales]
go
ALTER TABLE [dbo].[Orders]
ALTER COLUMN  [tag]                           nvarchar(20) NULL SPARSE
go
use [Sales]
go
ALTER TABLE [dbo].[Orders]
ALTER COLUMN  [doc]                           xml(DOCUMENT [dbo].[Order Schema]) NOT NULL
go

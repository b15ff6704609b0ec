-- v8
use [Sales]
go
CREATE TABLE [dbo].[Kinds]
(
    [id]                           int IDENTITY(1, 1) NOT FOR REPLICATION NOT NULL,
    [qty]                          int NOT NULL,
    [price]                        decimal(10,2) NOT NULL,
    [total]                        AS ([qty]*[price]),
    [row_guid]                     uniqueidentifier DEFAULT (newid()) NOT NULL ROWGUIDCOL
)
ON [PRIMARY]
go
ALTER TABLE [dbo].[Kinds] ADD CONSTRAINT [PK_Kinds]
PRIMARY KEY ([id])
ON [PRIMARY]
go
use [Sales]
go
SET IDENTITY_INSERT [dbo].[Kinds] ON
go
INSERT INTO [dbo].[Kinds]
 ([id],[qty],[price],[row_guid])
 VALUES(1,2,3.50,'6F9619FF-8B86-D011-B42D-00C04FC964FF')
go
SET IDENTITY_INSERT [dbo].[Kinds] OFF
go

-- v9
use [Sales]
go
CREATE TABLE [dbo].[Kinds]
(
    [id]                           int IDENTITY(1, 1) NOT FOR REPLICATION NOT NULL,
    [qty]                          int NOT NULL,
    [price]                        decimal(10,2) NOT NULL,
    [total]                        AS ([qty]*[price]),
    [total_p]                      AS ([qty]*[price]) PERSISTED NOT NULL,
    [row_guid]                     uniqueidentifier DEFAULT (newid()) NOT NULL ROWGUIDCOL,
    [doc]                          xml(CONTENT [dbo].[Order Schema]) NULL
)
ON [PRIMARY]
go
ALTER TABLE [dbo].[Kinds] ADD CONSTRAINT [PK_Kinds]
PRIMARY KEY ([id])
ON [PRIMARY]
go
use [Sales]
go
SET IDENTITY_INSERT [dbo].[Kinds] ON
go
INSERT INTO [dbo].[Kinds]
 ([id],[qty],[price],[row_guid],[doc])
 VALUES(1,2,3.50,'6F9619FF-8B86-D011-B42D-00C04FC964FF',N'<order/>')
go
SET IDENTITY_INSERT [dbo].[Kinds] OFF
go

-- v13
use [Sales]
go
CREATE TABLE [dbo].[Kinds]
(
    [id]                           int IDENTITY(1, 1) NOT FOR REPLICATION NOT NULL,
    [qty]                          int NOT NULL,
    [price]                        decimal(10,2) NOT NULL,
    [total]                        AS ([qty]*[price]),
    [total_p]                      AS ([qty]*[price]) PERSISTED NOT NULL,
    [row_guid]                     uniqueidentifier DEFAULT (newid()) NOT NULL ROWGUIDCOL,
    [doc]                          xml(CONTENT [dbo].[Order Schema]) NULL,
    [note]                         nvarchar(100) COLLATE Japanese_CI_AS  SPARSE NULL,
    [attrs]                        xml COLUMN_SET FOR ALL_SPARSE_COLUMNS,
    [blob]                         varbinary(max) FILESTREAM NULL
)
ON [PRIMARY]
go
ALTER TABLE [dbo].[Kinds] ADD CONSTRAINT [PK_Kinds]
PRIMARY KEY ([id])
ON [PRIMARY]
go
use [Sales]
go
SET IDENTITY_INSERT [dbo].[Kinds] ON
go
INSERT INTO [dbo].[Kinds]
 ([id],[qty],[price],[row_guid],[doc],[attrs],[blob])
 VALUES(1,2,3.50,'6F9619FF-8B86-D011-B42D-00C04FC964FF',N'<order/>',N'<note>x</note>',
NULL)
go
SET IDENTITY_INSERT [dbo].[Kinds] OFF
go

-- azure
CREATE TABLE [dbo].[Kinds]
(
    [id]                           int IDENTITY(1, 1) NOT FOR REPLICATION NOT NULL,
    [qty]                          int NOT NULL,
    [price]                        decimal(10,2) NOT NULL,
    [total]                        AS ([qty]*[price]),
    [total_p]                      AS ([qty]*[price]) PERSISTED NOT NULL,
    [row_guid]                     uniqueidentifier DEFAULT (newid()) NOT NULL ROWGUIDCOL,
    [doc]                          xml(CONTENT [dbo].[Order Schema]) NULL,
    [note]                         nvarchar(100) COLLATE Japanese_CI_AS  SPARSE NULL,
    [attrs]                        xml COLUMN_SET FOR ALL_SPARSE_COLUMNS
)
go
ALTER TABLE [dbo].[Kinds] ADD CONSTRAINT [PK_Kinds]
PRIMARY KEY ([id])
go
SET IDENTITY_INSERT [dbo].[Kinds] ON
go
INSERT INTO [dbo].[Kinds]
 ([id],[qty],[price],[row_guid],[doc],[attrs])
 VALUES(1,2,3.50,'6F9619FF-8B86-D011-B42D-00C04FC964FF',N'<order/>',N'<note>x</note>'
)
go
SET IDENTITY_INSERT [dbo].[Kinds] OFF
go

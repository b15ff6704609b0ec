-- identity, rowversion and computed column
use [Sales]
go
CREATE TABLE [dbo].[T]
(
    [id]                           int IDENTITY(1, 1) NOT NULL,
    [my name]                      nvarchar(20) COLLATE Japanese_CI_AS  NULL,
    [rv]                           timestamp NOT NULL,
    [total]                        AS ([id]+(2))
)
ON [PRIMARY]
go
ALTER TABLE [dbo].[T] ADD CONSTRAINT [PK_T]
PRIMARY KEY ([id])
ON [PRIMARY]
go
use [Sales]
go
SET IDENTITY_INSERT [dbo].[T] ON
go
INSERT INTO [dbo].[T]
 ([id],[my name])
 VALUES(1,N'アイウ')
go
INSERT INTO [dbo].[T]
 ([id],[my name])
 VALUES(2,NULL)
go
SET IDENTITY_INSERT [dbo].[T] OFF
go
use [Sales]
go
CREATE INDEX [IX_T_name]
ON [dbo].[T]
([my name])
ON [INDEXES]
go

-- plain
use [Sales]
go
CREATE TABLE [dbo].[T]
(
    [id]                           int NOT NULL,
    [my name]                      nvarchar(20) COLLATE Japanese_CI_AS  NULL
)
ON [PRIMARY]
go
ALTER TABLE [dbo].[T] ADD CONSTRAINT [PK_T]
PRIMARY KEY ([id])
ON [PRIMARY]
go
use [Sales]
go
INSERT INTO [dbo].[T]
 VALUES(1,N'アイウ')
go
INSERT INTO [dbo].[T]
 VALUES(2,NULL)
go
use [Sales]
go
CREATE INDEX [IX_T_name]
ON [dbo].[T]
([my name])
ON [INDEXES]
go

-- copy
use [Sales]
go
CREATE TABLE [arc].[T copy]
(
    [id]                           int IDENTITY(1, 1) NOT NULL,
    [my name]                      nvarchar(20) COLLATE Japanese_CI_AS  NULL,
    [rv]                           timestamp NOT NULL,
    [total]                        AS ([id]+(2))
)
ON [PRIMARY]
go
ALTER TABLE [arc].[T copy] ADD CONSTRAINT [PK_T copy]
PRIMARY KEY ([id])
ON [PRIMARY]
go
use [Sales]
go
SET IDENTITY_INSERT [arc].[T copy] ON
go
INSERT INTO [arc].[T copy]
 ([id],[my name])
 VALUES(1,N'アイウ')
go
INSERT INTO [arc].[T copy]
 ([id],[my name])
 VALUES(2,NULL)
go
SET IDENTITY_INSERT [arc].[T copy] OFF
go
use [Sales]
go
CREATE INDEX [IX_T_name]
ON [arc].[T copy]
([my name])
ON [INDEXES]
go

-- azure
CREATE TABLE [dbo].[T]
(
    [id]                           int IDENTITY(1, 1) NOT NULL,
    [my name]                      nvarchar(20) COLLATE Japanese_CI_AS  NULL,
    [rv]                           timestamp NOT NULL,
    [total]                        AS ([id]+(2))
)
go
ALTER TABLE [dbo].[T] ADD CONSTRAINT [PK_T]
PRIMARY KEY ([id])
go
SET IDENTITY_INSERT [dbo].[T] ON
go
INSERT INTO [dbo].[T]
 ([id],[my name])
 VALUES(1,N'アイウ')
go
INSERT INTO [dbo].[T]
 ([id],[my name])
 VALUES(2,NULL)
go
SET IDENTITY_INSERT [dbo].[T] OFF
go
CREATE INDEX [IX_T_name]
ON [dbo].[T]
([my name])
go

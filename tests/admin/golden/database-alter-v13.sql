-- collation only
USE [master]
go
ALTER DATABASE [Sales] COLLATE Latin1_General_CI_AS
go
-- compatibility and full-text
USE [master]
go
IF (1 = FULLTEXTSERVICEPROPERTY('IsFullTextInstalled'))
begin
EXEC [Sales].[dbo].[sp_fulltext_database] @action = 'enable'
end
go
EXEC dbo.sp_dbcmptlevel @dbname=N'Sales', @new_cmptlevel=110
go
-- FG2 removed with its file still listed, then a size change
USE [Sales]
go
ALTER DATABASE [Sales]  REMOVE FILE [Hist]
go
ALTER DATABASE [Sales]  REMOVE FILEGROUP [FG2]
go
USE [master]
go
ALTER DATABASE [Sales] MODIFY FILE  ( NAME = N'Sales', SIZE = 20480KB)
go
-- rename only
ALTER DATABASE [Sales] MODIFY FILE (NAME=N'Sales', NEWNAME=N'Sales_data')
go
-- growth 128 pages to 128 percent
ALTER DATABASE [Sales] MODIFY FILE  ( NAME = N'Sales', FILEGROWTH = 128%)
go
-- size and maximum
ALTER DATABASE [Sales] MODIFY FILE  ( NAME = N'Hist', SIZE = 7680KB, MAXSIZE = 2147483647KB)
go
-- a data file in PRIMARY and a log file added
ALTER DATABASE [Sales] ADD FILE  ( NAME = N'More', FILENAME = N'D:\x\More.ndf', SIZE = 3072KB, MAXSIZE = UNLIMITED, FILEGROWTH = 1024KB) TO FILEGROUP [PRIMARY]
go
ALTER DATABASE [Sales] ADD LOG FILE ( NAME = N'Log2', FILENAME = N'L:\Log2.ldf', SIZE = 2048KB, MAXSIZE = UNLIMITED, FILEGROWTH = 10%)
go
-- the same without UseLowerName
ALTER DATABASE Sales ADD FILE  ( NAME = N'More', FILENAME = N'D:\x\More.ndf', SIZE = 3072KB, MAXSIZE = UNLIMITED, FILEGROWTH = 1024KB) TO FILEGROUP [PRIMARY]
go
ALTER DATABASE Sales ADD LOG FILE ( NAME = N'Log2', FILENAME = N'L:\Log2.ldf', SIZE = 2048KB, MAXSIZE = UNLIMITED, FILEGROWTH = 10%)
go
-- encryption ON to OFF, an emptied cell
ALTER DATABASE [Sales] SET ENCRYPTION OFF
go
-- FG2 read-only and default, a filegroup added
ALTER DATABASE [Sales] MODIFY FILEGROUP [FG2] READONLY
go
ALTER DATABASE [Sales] MODIFY FILEGROUP [FG2] DEFAULT
go
ALTER DATABASE [Sales] ADD FILEGROUP [New FG]
go
-- FG2 already read-only on the server
ALTER DATABASE [Sales] ADD FILEGROUP [New FG]
go
-- Azure size changed
ALTER DATABASE [Sales]
MODIFY
(
    MAXSIZE = 20GB,
    EDITION = 'business'
)
go

-- only the access radio
ALTER DATABASE [Sales] SET  RESTRICTED_USER
-- a file removed and read-only
USE [Sales]
go
ALTER DATABASE [Sales]  REMOVE FILE [Hist]
go
USE [master]
go
ALTER DATABASE [Sales] SET  READ_ONLY 
go
-- auto shrink, torn pages off, access unrestricted
ALTER DATABASE [Sales] SET AUTO_SHRINK ON
go
ALTER DATABASE [Sales] SET  MULTI_USER
go
ALTER DATABASE [Sales] SET TORN_PAGE_DETECTION OFF
go

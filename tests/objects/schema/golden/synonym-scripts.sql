-- create
use [Sales]
go
CREATE SYNONYM [dbo].[S1]
FOR [db].[dbo].[t]
go
-- create on a linked server's object
use [Sales]
go
CREATE SYNONYM [dbo].[S1]
FOR [srv].[db].[dbo].[My Table]
go
-- linked server under script options that drop prefixes
CREATE SYNONYM [S1]
FOR [srv].[Sales].[dbo].[t]
go
-- script output, owner compared with the synonym's schema
CREATE SYNONYM [S1]
FOR [t]
go
-- another schema and database
use [Sales]
go
CREATE SYNONYM [app].[S1]
FOR [Archive].[sales].[Order Lines]
go
-- drop
use [Sales]
go
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[app].[S1]'))
DROP SYNONYM [app].[S1]
go
-- azure script output drop: no head
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[app].[S1]'))
DROP SYNONYM [app].[S1]
go
-- delete
drop synonym [app].[S1]

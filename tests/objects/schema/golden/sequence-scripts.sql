-- a new sequence with only a name
use [Sales]
go
CREATE SEQUENCE [dbo].[S1]
AS bigint
INCREMENT BY 1
NO MINVALUE
NO MAXVALUE
NO CYCLE 
CACHE 
go
-- decimal: the type with its precision and a trailing blank
use [Sales]
go
CREATE SEQUENCE [dbo].[D1]
AS decimal (18) 
INCREMENT BY 1
NO MINVALUE
NO MAXVALUE
NO CYCLE 
CACHE 
go
-- every clause given, names quoted
use [Sales]
go
CREATE SEQUENCE [s]]1].[Order No]
AS int
START WITH 100
INCREMENT BY -5
MINVALUE -1000
MAXVALUE 1000
CYCLE 
CACHE 50
go
-- no cache, a blank minimum
use [Sales]
go
CREATE SEQUENCE [dbo].[N1]
AS bigint
INCREMENT BY 1
NO MAXVALUE
NO CYCLE 
NO CACHE
go
-- script output, Database 1 in the connection's database: no head
CREATE SEQUENCE [dbo].[S1]
AS bigint
INCREMENT BY 1
NO MINVALUE
NO MAXVALUE
NO CYCLE 
CACHE 
go
-- script output on azure: no head
CREATE SEQUENCE [dbo].[S1]
AS bigint
INCREMENT BY 1
NO MINVALUE
NO MAXVALUE
NO CYCLE 
CACHE 
go
-- drop, also on azure with its use line
use [Sales]
DROP SEQUENCE [s]]1].[Order No]
go
-- delete
DROP SEQUENCE [s]]1].[Order No]
-- next value
use [Sales]
SELECT NEXT VALUE FOR [s]]1].[Order No]
-- restart
use [Sales]
ALTER SEQUENCE [s]]1].[Order No] RESTART WITH 100

-- db_datareader with two members
use [Sales]
go
EXEC sp_addrolemember [db_datareader], [abc]
go
EXEC sp_addrolemember [db_datareader], [r2]
go
-- db_datareader with neither members nor schemas: empty

-- server role: login first, no use line
EXEC sp_addsrvrolemember [DOMAIN\ops], [sysadmin]
go
-- user-defined role v13
use [Sales]
go
CREATE ROLE [readers] AUTHORIZATION [dbo]
go
EXEC sp_addrolemember [readers], [abc]
go
ALTER AUTHORIZATION ON SCHEMA::[s1] TO [readers]
go
-- user-defined role v8
use [Sales]
go
EXEC sp_addrole [readers], [dbo]
go
EXEC sp_addrolemember [readers], [abc]
go
-- user-defined role, script output with Database 3
CREATE ROLE [readers] AUTHORIZATION [dbo]
go
EXEC sp_addrolemember [readers], [abc]
go
ALTER AUTHORIZATION ON SCHEMA::[s1] TO [readers]
go
-- alter: member removed and added, schema unticked and ticked
use [Sales]
go
EXEC sp_droprolemember [readers], [abc]
go
EXEC sp_addrolemember [readers], [new]
go
ALTER AUTHORIZATION ON SCHEMA::[s1] TO [dbo]
go
ALTER AUTHORIZATION ON SCHEMA::[s2] TO [readers]
go
-- alter: ticked and unticked again

-- alter: server role
EXEC sp_addsrvrolemember [sa], [sysadmin]
go
-- drop v13
use [Sales]
go
DROP ROLE [readers]
go
-- drop v8
use [Sales]
go
EXEC sp_droprole [readers]
go
-- drop server role
DROP SERVER ROLE [sysadmin]
go
-- drop server role v10: all fixed, nothing

-- without an owner v13: no AUTHORIZATION
use [Sales]
go
CREATE ROLE [readers]
go
-- without an owner v8
use [Sales]
go
EXEC sp_addrole [readers]
go
-- delete v13
use [Sales]
 DROP ROLE [readers]
-- delete v8
use [Sales]
 EXEC sp_droprole [readers]
-- names with ] and blanks
use [Sales]
go
CREATE ROLE [my ]]role] AUTHORIZATION [dbo]
go
EXEC sp_addrolemember [my ]]role], [a b]
go

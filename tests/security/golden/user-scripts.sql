-- create v13 with a default schema and an owned schema
use [Sales]
go
CREATE USER [app] FOR LOGIN [app_login] WITH DEFAULT_SCHEMA = [sales]
go
ALTER AUTHORIZATION ON SCHEMA::[sales] TO [app]
go
-- create v13 without a default schema
use [Sales]
go
CREATE USER [app] FOR LOGIN [app_login]
go
ALTER AUTHORIZATION ON SCHEMA::[sales] TO [app]
go
-- create v8
use [Sales]
go
EXEC sp_grantdbaccess [app_login], [app]
go
-- create v9
use [Sales]
go
CREATE USER [app] FOR LOGIN [app_login]
go
ALTER AUTHORIZATION ON SCHEMA::[sales] TO [app]
go
-- create azure
use [Sales]
go
CREATE USER [app] FOR LOGIN [app_login] WITH DEFAULT_SCHEMA = [sales]
go
ALTER AUTHORIZATION ON SCHEMA::[sales] TO [app]
go
-- the existing dbo: ownership only
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[dbo] TO [dbo]
go
-- script output with Database 3
CREATE USER [app] FOR LOGIN [app_login] WITH DEFAULT_SCHEMA = [sales]
go
ALTER AUTHORIZATION ON SCHEMA::[sales] TO [app]
go
-- alter an orphaned user v9
use [Sales]
go
EXEC sp_change_users_login N'update_one', N'orphan', N'orphan_login'
go
ALTER USER [orphan] WITH DEFAULT_SCHEMA = [dbo]
go
-- alter an orphaned user v13
use [Sales]
go
ALTER USER [orphan] WITH LOGIN = [orphan_login]
go
ALTER USER [orphan] WITH DEFAULT_SCHEMA = [dbo]
go
-- alter an orphaned user azure
use [Sales]
go
ALTER USER [orphan] WITH LOGIN = [orphan_login]
go
ALTER USER [orphan] WITH DEFAULT_SCHEMA = [dbo]
go
-- alter: an unchanged default schema is written again
use [Sales]
go
ALTER USER [app] WITH DEFAULT_SCHEMA = [sales]
go
-- alter: a blanked default schema writes nothing

-- alter: ownership ticked and unticked
use [Sales]
go
ALTER USER [app] WITH DEFAULT_SCHEMA = [sales]
go
ALTER AUTHORIZATION ON SCHEMA::[dbo] TO [app]
go
ALTER AUTHORIZATION ON SCHEMA::[sales] TO [dbo]
go
-- drop v13
use [Sales]
go
DROP USER [app]
go
-- drop v8
use [Sales]
go
EXEC sp_revokedbaccess [app]
go
-- delete v13
use [Sales]
 DROP USER [app]
-- delete v8
use [Sales]
 EXEC sp_revokedbaccess [app]
-- names with ] and blanks
use [Sales]
go
CREATE USER [a ]]b] FOR LOGIN [l ]]x] WITH DEFAULT_SCHEMA = [s c]
go

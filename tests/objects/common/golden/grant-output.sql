-- object 13, Owner 0, Database 0
use [Sales]
go
GRANT  ON [dbo].[Orders] TO [a]]b]
go
GRANT SELECT ON [dbo].[Orders] TO [Readers] WITH GRANT OPTION
go
DENY DELETE ON [dbo].[Orders] TO [Temp]
go
-- object 13, Owner 1 on the default schema, Database 1 on the current database
GRANT  ON [Orders] TO [a]]b]
go
GRANT SELECT ON [Orders] TO [Readers] WITH GRANT OPTION
go
DENY DELETE ON [Orders] TO [Temp]
go
-- object 13, Owner 1 on another schema
GRANT SELECT ON [x.y].[My Table] TO [alice]
go
-- object 13, Owner 2, Database 1 on another database
use [Archive]
go
GRANT  ON [Orders] TO [a]]b]
go
GRANT SELECT ON [Orders] TO [Readers] WITH GRANT OPTION
go
DENY DELETE ON [Orders] TO [Temp]
go
-- object 8: a denial stays a denial
use [Sales]
go
-- 権限を出力できません: action 199 TO [a]]b]
GRANT SELECT ON [dbo].[Orders] TO [Readers] WITH GRANT OPTION
go
DENY DELETE ON [dbo].[Orders] TO [Temp]
go
-- object without permissions, Database 0: nothing
-- object without permissions, Database 1 on another database: the head alone
use [Archive]
go
-- database 13: grantable principals only
use [Sales]
go
GRANT CREATE TABLE TO [alice] WITH GRANT OPTION
go
DENY BACKUP LOG TO [Temp]
go
-- database 8
GRANT CREATE TABLE TO [alice] WITH GRANT OPTION
go
DENY BACKUP LOG TO [Temp]
go
-- object on Azure: no head
GRANT  ON [dbo].[Orders] TO [a]]b]
go
GRANT SELECT ON [dbo].[Orders] TO [Readers] WITH GRANT OPTION
go
DENY DELETE ON [dbo].[Orders] TO [Temp]
go
-- object 13: a code outside the tables keeps the catalog's name
GRANT UNMASK ON [dbo].[Masked] TO [bob]
go
-- object 8: an action outside the table becomes a comment
-- 権限を出力できません: action 199 TO [bob]
GRANT SELECT ON [dbo].[Odd] TO [bob]
go

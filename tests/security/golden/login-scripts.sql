-- v8 sql new: create
EXEC sp_addlogin N'app', N's3cret', N'Sales', N'日本語'
go
use [Sales]
go
EXEC sp_grantdbaccess [app], [app]
go
-- v8 sql existing: create
EXEC sp_addlogin N'app', /* パスワードを指定してください */, N'Sales', N'日本語'
go
use [Sales]
go
EXEC sp_grantdbaccess [app], [app]
go
-- v8 sql existing: drop
EXEC sp_droplogin [app]
go
-- v8 sql existing, untouched: alter
EXEC sp_defaultdb [app], [Sales]
go
EXEC sp_defaultlanguage [app], [日本語]
go
-- v8 sql existing: mapped, renamed, deny switched
EXEC sp_defaultdb [app], [Sales]
go
EXEC sp_defaultlanguage [app], [日本語]
go
EXEC sp_denylogin [app]
go
use [Archive]
go
EXEC sp_grantdbaccess [app], [app]
go
use [Sales]
go
EXEC sp_revokedbaccess [app]
go
EXEC sp_grantdbaccess [app], [app2]
go
-- v8 sql existing: unticked
EXEC sp_defaultdb [app], [Sales]
go
EXEC sp_defaultlanguage [app], [日本語]
go
use [Sales]
go
EXEC sp_revokedbaccess [app]
go
-- v8 windows new: create
EXEC sp_denylogin [DOMAIN\ops]
go
EXEC sp_defaultdb [DOMAIN\ops], [Sales]
go
EXEC sp_defaultlanguage [DOMAIN\ops], [日本語]
go
use [Sales]
go
EXEC sp_grantdbaccess [DOMAIN\ops], [ops]
go
-- v8 windows existing: create
EXEC sp_denylogin [DOMAIN\ops]
go
EXEC sp_defaultdb [DOMAIN\ops], [Sales]
go
EXEC sp_defaultlanguage [DOMAIN\ops], [日本語]
go
use [Sales]
go
EXEC sp_grantdbaccess [DOMAIN\ops], [ops]
go
-- v8 windows existing: drop
EXEC sp_revokelogin [DOMAIN\ops]
go
-- v8 windows existing, untouched: alter
EXEC sp_defaultdb [DOMAIN\ops], [Sales]
go
EXEC sp_defaultlanguage [DOMAIN\ops], [日本語]
go
-- v8 windows existing: mapped, renamed, deny switched
EXEC sp_defaultdb [DOMAIN\ops], [Sales]
go
EXEC sp_defaultlanguage [DOMAIN\ops], [日本語]
go
EXEC sp_grantlogin [DOMAIN\ops]
go
use [Archive]
go
EXEC sp_grantdbaccess [DOMAIN\ops], [ops]
go
use [Sales]
go
EXEC sp_revokedbaccess [ops]
go
EXEC sp_grantdbaccess [DOMAIN\ops], [app2]
go
-- v8 windows existing: unticked
EXEC sp_defaultdb [DOMAIN\ops], [Sales]
go
EXEC sp_defaultlanguage [DOMAIN\ops], [日本語]
go
use [Sales]
go
EXEC sp_revokedbaccess [ops]
go
-- v8 delete
EXEC sp_droplogin [app]
-- v13 sql new: create
CREATE LOGIN [app] WITH
    PASSWORD = N's3cret'
    ,DEFAULT_DATABASE = [Sales]
    ,DEFAULT_LANGUAGE = [日本語]
    ,CHECK_POLICY     = ON
    ,CHECK_EXPIRATION = OFF
go
use [Sales]
go
CREATE USER [app] FOR LOGIN [app] WITH DEFAULT_SCHEMA = [dbo]
go
-- v13 sql existing: create
CREATE LOGIN [app] WITH
    PASSWORD = /* パスワードを指定してください */
    ,DEFAULT_DATABASE = [Sales]
    ,DEFAULT_LANGUAGE = [日本語]
    ,CHECK_POLICY     = ON
    ,CHECK_EXPIRATION = OFF
go
use [Sales]
go
CREATE USER [app] FOR LOGIN [app] WITH DEFAULT_SCHEMA = [dbo]
go
-- v13 sql existing: drop
DROP LOGIN [app]
go
-- v13 sql existing, untouched: alter
ALTER LOGIN [app] WITH
    DEFAULT_DATABASE = [Sales]
    ,DEFAULT_LANGUAGE = [日本語]
    ,CHECK_POLICY     = ON
    ,CHECK_EXPIRATION = OFF
go
-- v13 sql existing: mapped, renamed, deny switched
ALTER LOGIN [app] WITH
    DEFAULT_DATABASE = [Sales]
    ,DEFAULT_LANGUAGE = [日本語]
    ,CHECK_POLICY     = ON
    ,CHECK_EXPIRATION = OFF
go
ALTER LOGIN [app] DISABLE
go
use [Archive]
go
CREATE USER [app] FOR LOGIN [app] WITH DEFAULT_SCHEMA = [dbo]
go
use [Sales]
go
ALTER USER [app] WITH NAME = [app2], DEFAULT_SCHEMA = [dbo]
go
-- v13 sql existing: unticked
ALTER LOGIN [app] WITH
    DEFAULT_DATABASE = [Sales]
    ,DEFAULT_LANGUAGE = [日本語]
    ,CHECK_POLICY     = ON
    ,CHECK_EXPIRATION = OFF
go
use [Sales]
go
DROP USER [app]
go
-- v13 windows new: create
CREATE LOGIN [DOMAIN\ops] FROM WINDOWS WITH
    DEFAULT_DATABASE = [Sales]
    ,DEFAULT_LANGUAGE = [日本語]
go
ALTER LOGIN [DOMAIN\ops] DISABLE
go
use [Sales]
go
CREATE USER [ops] FOR LOGIN [DOMAIN\ops] WITH DEFAULT_SCHEMA = [dbo]
go
-- v13 windows existing: create
CREATE LOGIN [DOMAIN\ops] FROM WINDOWS WITH
    DEFAULT_DATABASE = [Sales]
    ,DEFAULT_LANGUAGE = [日本語]
go
ALTER LOGIN [DOMAIN\ops] DISABLE
go
use [Sales]
go
CREATE USER [ops] FOR LOGIN [DOMAIN\ops] WITH DEFAULT_SCHEMA = [dbo]
go
-- v13 windows existing: drop
DROP LOGIN [DOMAIN\ops]
go
-- v13 windows existing, untouched: alter
ALTER LOGIN [DOMAIN\ops] WITH
    DEFAULT_DATABASE = [Sales]
    ,DEFAULT_LANGUAGE = [日本語]
go
-- v13 windows existing: mapped, renamed, deny switched
ALTER LOGIN [DOMAIN\ops] WITH
    DEFAULT_DATABASE = [Sales]
    ,DEFAULT_LANGUAGE = [日本語]
go
ALTER LOGIN [DOMAIN\ops] ENABLE
go
use [Archive]
go
CREATE USER [ops] FOR LOGIN [DOMAIN\ops] WITH DEFAULT_SCHEMA = [dbo]
go
use [Sales]
go
ALTER USER [ops] WITH NAME = [app2], DEFAULT_SCHEMA = [dbo]
go
-- v13 windows existing: unticked
ALTER LOGIN [DOMAIN\ops] WITH
    DEFAULT_DATABASE = [Sales]
    ,DEFAULT_LANGUAGE = [日本語]
go
use [Sales]
go
DROP USER [ops]
go
-- v13 delete
DROP LOGIN [app]
-- azure sql new: create
CREATE LOGIN [app] WITH
    PASSWORD = N's3cret'
go
use [Sales]
go
CREATE USER [app] FOR LOGIN [app] WITH DEFAULT_SCHEMA = [dbo]
go
-- azure sql existing: create
CREATE LOGIN [app] WITH
    PASSWORD = /* パスワードを指定してください */
go
use [Sales]
go
CREATE USER [app] FOR LOGIN [app] WITH DEFAULT_SCHEMA = [dbo]
go
-- azure sql existing: drop
DROP LOGIN [app]
go
-- azure sql existing, untouched: alter

-- azure sql existing: mapped, renamed, deny switched
ALTER LOGIN [app] DISABLE
go
use [Archive]
go
CREATE USER [app] FOR LOGIN [app] WITH DEFAULT_SCHEMA = [dbo]
go
use [Sales]
go
ALTER USER [app] WITH NAME = [app2], DEFAULT_SCHEMA = [dbo]
go
-- azure sql existing: unticked
use [Sales]
go
DROP USER [app]
go
-- azure delete
DROP LOGIN [app]
-- script output with Database 3: no use lines
CREATE LOGIN [app] WITH
    PASSWORD = /* パスワードを指定してください */
    ,DEFAULT_DATABASE = [Sales]
    ,DEFAULT_LANGUAGE = [日本語]
    ,CHECK_POLICY     = ON
    ,CHECK_EXPIRATION = OFF
go
CREATE USER [app] FOR LOGIN [app] WITH DEFAULT_SCHEMA = [dbo]
go
-- script output with Database 1: the head of other databases only
CREATE LOGIN [DOMAIN\ops] FROM WINDOWS WITH
    DEFAULT_DATABASE = [Sales]
    ,DEFAULT_LANGUAGE = [日本語]
go
ALTER LOGIN [DOMAIN\ops] DISABLE
go
CREATE USER [ops] FOR LOGIN [DOMAIN\ops] WITH DEFAULT_SCHEMA = [dbo]
go

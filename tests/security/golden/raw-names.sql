-- v8 sql login
EXEC sp_addlogin N'[app]', /* パスワードを指定してください */, N'[Sales]', N'[lang]'
go
use [[Sales]]]
go
EXEC sp_grantdbaccess [[app]]], [[app]]]
go
use [[Stock]]]
go
EXEC sp_grantdbaccess [[app]]], [[a]]]
go
EXEC sp_defaultdb [[app]]], [[Sales]]]
go
EXEC sp_defaultlanguage [[app]]], [[lang]]]
go
EXEC sp_denylogin [[app]]]
go
use [[Sales]]]
go
EXEC sp_revokedbaccess [[app]]]
go
use [[Stock]]]
go
EXEC sp_revokedbaccess [[a]]]
go
EXEC sp_grantdbaccess [[app]]], [[b]]]
go
EXEC sp_droplogin [[app]]]
go
EXEC sp_droplogin [[app]]]
-- v8 windows login
EXEC sp_grantlogin [[app]]]
go
EXEC sp_defaultdb [[app]]], [[Sales]]]
go
EXEC sp_defaultlanguage [[app]]], [[lang]]]
go
use [[Sales]]]
go
EXEC sp_grantdbaccess [[app]]], [[app]]]
go
use [[Stock]]]
go
EXEC sp_grantdbaccess [[app]]], [[a]]]
go
EXEC sp_defaultdb [[app]]], [[Sales]]]
go
EXEC sp_defaultlanguage [[app]]], [[lang]]]
go
EXEC sp_denylogin [[app]]]
go
use [[Sales]]]
go
EXEC sp_revokedbaccess [[app]]]
go
use [[Stock]]]
go
EXEC sp_revokedbaccess [[a]]]
go
EXEC sp_grantdbaccess [[app]]], [[b]]]
go
EXEC sp_revokelogin [[app]]]
go
EXEC sp_revokelogin [[app]]]
-- v13 sql login
CREATE LOGIN [[app]]] WITH
    PASSWORD = /* パスワードを指定してください */
    ,DEFAULT_DATABASE = [[Sales]]]
    ,DEFAULT_LANGUAGE = [[lang]]]
    ,CHECK_POLICY     = OFF
    ,CHECK_EXPIRATION = OFF
go
use [[Sales]]]
go
CREATE USER [[app]]] FOR LOGIN [[app]]] WITH DEFAULT_SCHEMA = [[s]]]
go
use [[Stock]]]
go
CREATE USER [[a]]] FOR LOGIN [[app]]] WITH DEFAULT_SCHEMA = [[s]]]
go
ALTER LOGIN [[app]]] WITH
    DEFAULT_DATABASE = [[Sales]]]
    ,DEFAULT_LANGUAGE = [[lang]]]
    ,CHECK_POLICY     = OFF
    ,CHECK_EXPIRATION = OFF
go
ALTER LOGIN [[app]]] DISABLE
go
use [[Sales]]]
go
DROP USER [[app]]]
go
use [[Stock]]]
go
ALTER USER [[a]]] WITH NAME = [[b]]], DEFAULT_SCHEMA = [[s]]]
go
DROP LOGIN [[app]]]
go
DROP LOGIN [[app]]]
-- v13 windows login
CREATE LOGIN [[app]]] FROM WINDOWS WITH
    DEFAULT_DATABASE = [[Sales]]]
    ,DEFAULT_LANGUAGE = [[lang]]]
go
use [[Sales]]]
go
CREATE USER [[app]]] FOR LOGIN [[app]]] WITH DEFAULT_SCHEMA = [[s]]]
go
use [[Stock]]]
go
CREATE USER [[a]]] FOR LOGIN [[app]]] WITH DEFAULT_SCHEMA = [[s]]]
go
ALTER LOGIN [[app]]] WITH
    DEFAULT_DATABASE = [[Sales]]]
    ,DEFAULT_LANGUAGE = [[lang]]]
go
ALTER LOGIN [[app]]] DISABLE
go
use [[Sales]]]
go
DROP USER [[app]]]
go
use [[Stock]]]
go
ALTER USER [[a]]] WITH NAME = [[b]]], DEFAULT_SCHEMA = [[s]]]
go
DROP LOGIN [[app]]]
go
DROP LOGIN [[app]]]
-- azure sql login
CREATE LOGIN [[app]]] WITH
    PASSWORD = /* パスワードを指定してください */
go
use [[Sales]]]
go
CREATE USER [[app]]] FOR LOGIN [[app]]] WITH DEFAULT_SCHEMA = [[s]]]
go
use [[Stock]]]
go
CREATE USER [[a]]] FOR LOGIN [[app]]] WITH DEFAULT_SCHEMA = [[s]]]
go
ALTER LOGIN [[app]]] DISABLE
go
use [[Sales]]]
go
DROP USER [[app]]]
go
use [[Stock]]]
go
ALTER USER [[a]]] WITH NAME = [[b]]], DEFAULT_SCHEMA = [[s]]]
go
DROP LOGIN [[app]]]
go
DROP LOGIN [[app]]]
-- v8 user
use [[Sales]]]
go
EXEC sp_grantdbaccess [[app]]], [[u]]]
go
use [[Sales]]]
go
EXEC sp_change_users_login N'update_one', N'[u]', N'[app]'
go
use [[Sales]]]
go
EXEC sp_revokedbaccess [[u]]]
go
use [[Sales]]]
 EXEC sp_revokedbaccess [[u]]]
-- v9 user
use [[Sales]]]
go
CREATE USER [[u]]] FOR LOGIN [[app]]] WITH DEFAULT_SCHEMA = [[s]]]
go
ALTER AUTHORIZATION ON SCHEMA::[[s]]] TO [[u]]]
go
use [[Sales]]]
go
EXEC sp_change_users_login N'update_one', N'[u]', N'[app]'
go
ALTER USER [[u]]] WITH DEFAULT_SCHEMA = [[s]]]
go
ALTER AUTHORIZATION ON SCHEMA::[[s]]] TO [dbo]
go
use [[Sales]]]
go
DROP USER [[u]]]
go
use [[Sales]]]
 DROP USER [[u]]]
-- v13 user
use [[Sales]]]
go
CREATE USER [[u]]] FOR LOGIN [[app]]] WITH DEFAULT_SCHEMA = [[s]]]
go
ALTER AUTHORIZATION ON SCHEMA::[[s]]] TO [[u]]]
go
use [[Sales]]]
go
ALTER USER [[u]]] WITH LOGIN = [[app]]]
go
ALTER USER [[u]]] WITH DEFAULT_SCHEMA = [[s]]]
go
ALTER AUTHORIZATION ON SCHEMA::[[s]]] TO [dbo]
go
use [[Sales]]]
go
DROP USER [[u]]]
go
use [[Sales]]]
 DROP USER [[u]]]
-- azure user
use [[Sales]]]
go
CREATE USER [[u]]] FOR LOGIN [[app]]] WITH DEFAULT_SCHEMA = [[s]]]
go
ALTER AUTHORIZATION ON SCHEMA::[[s]]] TO [[u]]]
go
use [[Sales]]]
go
ALTER USER [[u]]] WITH LOGIN = [[app]]]
go
ALTER USER [[u]]] WITH DEFAULT_SCHEMA = [[s]]]
go
ALTER AUTHORIZATION ON SCHEMA::[[s]]] TO [dbo]
go
use [[Sales]]]
go
DROP USER [[u]]]
go
use [[Sales]]]
 DROP USER [[u]]]
-- v8 role
use [[Sales]]]
go
EXEC sp_addrole [[r]]], [[dbo]]]
go
EXEC sp_addrolemember [[r]]], [[m]]]
go
use [[Sales]]]
go
EXEC sp_droprolemember [[r]]], [[m]]]
go
use [[Sales]]]
go
EXEC sp_droprole [[r]]]
go
use [[Sales]]]
 EXEC sp_droprole [[r]]]
-- v13 role
use [[Sales]]]
go
CREATE ROLE [[r]]] AUTHORIZATION [[dbo]]]
go
EXEC sp_addrolemember [[r]]], [[m]]]
go
ALTER AUTHORIZATION ON SCHEMA::[[s]]] TO [[r]]]
go
use [[Sales]]]
go
EXEC sp_droprolemember [[r]]], [[m]]]
go
ALTER AUTHORIZATION ON SCHEMA::[[s]]] TO [dbo]
go
use [[Sales]]]
go
DROP ROLE [[r]]]
go
use [[Sales]]]
 DROP ROLE [[r]]]
-- v13 server role
EXEC sp_addsrvrolemember [[m]]], [[r]]]
go
DROP SERVER ROLE [[r]]]
go
-- v13 schema
use [[Sales]]]
go
CREATE SCHEMA [[s]]] AUTHORIZATION [[u]]]
go
use [[Sales]]]
go
ALTER AUTHORIZATION ON SCHEMA::[[s]]] TO [[u]]]
go
use [[Sales]]]
go
DROP SCHEMA [[s]]]
go
USE [[Sales]]] DROP SCHEMA [[s]]]

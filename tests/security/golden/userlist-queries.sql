-- azure in master, logins
select o.name, case when o.type = 'G' then '0' when o.type = 'U' then '1' when o.type = 'S' then '2' when o.type = 'C' then '3' when o.type = 'K' then '4' end as logintype, o.default_database_name, o.is_disabled, dateadd(MINUTE, 540, o.create_date) from sys.sql_logins o where o.type in ('U', 'G', 'S', 'C', 'K') AND o.principal_id not between 101 and 255 AND o.name <> N'##MS_AgentSigningCertificate##'
-- azure in master, users
use [master]
select u.name, db_name(), cast(null as varchar), u.default_schema_name, dateadd(MINUTE, 540, u.create_date) from sys.database_principals as u where u.type in ('U', 'S', 'G', 'C', 'K')
-- azure in master, schemas
use [master]
SELECT sc.name, db_name(), ow.name, dateadd(MINUTE, 540, ow.create_date) from sys.schemas sc inner join sys.database_principals ow on sc.principal_id = ow.principal_id
-- azure in master, database roles
use [master]
select a.name as Rolename, db_name(), b.name, case when a.is_fixed_role = 1 then '0' else '1' end as Roletype, dateadd(MINUTE, 540, a.create_date) from sys.database_principals a inner join sys.database_principals b on a.OWning_Principal_id = b.Principal_id where a.type = N'R' order by Rolename
-- azure in master, server roles
select cast(null as varchar)
-- azure elsewhere, logins
select o.name, case when o.type = 'G' then '0' when o.type = 'U' then '1' when o.type = 'S' then '2' when o.type = 'C' then '3' when o.type = 'K' then '4' end as logintype, o.default_database_name, o.is_disabled, dateadd(MINUTE, 540, o.create_date) from sys.sql_logins o where o.type in ('U', 'G', 'S', 'C', 'K') AND o.principal_id not between 101 and 255 AND o.name <> N'##MS_AgentSigningCertificate##'
-- azure elsewhere, users
use [Sales]
select u.name, db_name(), l.name, u.default_schema_name, dateadd(MINUTE, 540, u.create_date) from sys.database_principals u inner join sys.sql_logins l on u.sid = l.sid where u.type in ('U', 'S', 'G', 'C', 'K')
-- azure elsewhere, schemas
use [Sales]
SELECT sc.name, db_name(), ow.name, dateadd(MINUTE, 540, ow.create_date) from sys.schemas sc inner join sys.database_principals ow on sc.principal_id = ow.principal_id
-- azure elsewhere, database roles
use [Sales]
select a.name as Rolename, db_name(), b.name, case when a.is_fixed_role = 1 then '0' else '1' end as Roletype, dateadd(MINUTE, 540, a.create_date) from sys.database_principals a inner join sys.database_principals b on a.OWning_Principal_id = b.Principal_id where a.type = N'R' order by Rolename
-- azure elsewhere, server roles
select cast(null as varchar)
-- v9 and later, logins
use [master]
select o.name, case when o.type = 'G' then '0' when o.type = 'U' then '1' when o.type = 'S' then '2' when o.type = 'C' then '3' when o.type = 'K' then '4' end as logintype, o.default_database_name, o.is_disabled, o.create_date from sys.server_principals o where o.type in ('U', 'G', 'S', 'C', 'K') AND o.principal_id not between 101 and 255 AND o.name <> N'##MS_AgentSigningCertificate##'
-- v9 and later, users
use [Sales]
select u.name, db_name(), suser_sname(u.sid), u.default_schema_name, create_date FROM sys.database_principals AS u WHERE u.type in ('U', 'S', 'G', 'C', 'K')
-- v9 and later, schemas
use [Sales]
SELECT sc.name, db_name(), ow.name, ow.create_date from sys.schemas sc inner join sys.database_principals ow on sc.principal_id = ow.principal_id
-- v9 and later, database roles
use [Sales]
select a.name as Rolename, db_name(), b.name, case when a.is_fixed_role = 1 then '0' else '1' end as Roletype, a.create_date from sys.database_principals a inner join sys.database_principals b on a.OWning_Principal_id = b.Principal_id where a.type = N'R' order by Rolename
-- v9 and later, server roles
select name as Rolename from sys.server_principals where type = N'R' order by Rolename
-- below 9, logins
use [master]
select o.loginname, case when o.isntname = '1' and o.isntgroup = '1' then '0' when o.isntname = '1' and o.isntgroup = '0' then '1' when o.isntname = '0' and o.isntgroup = '0' then '2' end as logintype, o.dbname, o.denylogin, o.createdate from syslogins o where not o.name in (N'##MS_SQLResourceSigningCertificate##', N'##MS_SQLReplicationSigningCertificate##', N'##MS_SQLAuthenticatorCertificate##', N'##MS_AgentSigningCertificate##') order by o.loginname
-- below 9, users
use [Sales]
SELECT u.name, db_name(), suser_sname(u.sid), createdate FROM sysusers AS u WHERE (((u.issqlrole != 1 and u.isapprole != 1 ) or (u.sid=0x00)) and u.isaliased != 1 and u.hasdbaccess != 0)
-- below 9, schemas
use [Sales]
SELECT sc.name, db_name(), ow.name, ow.create_date from sys.schemas sc inner join sys.database_principals ow on sc.principal_id = ow.principal_id
-- below 9, database roles
use [Sales]
select a.name as Rolename, db_name(), b.name, case when a.name in (N'db_owner', N'db_accessadmin', N'db_datareader', N'db_datawriter', N'db_ddladmin', N'db_securityadmin', N'db_backupoperator', N'db_denydatareader', N'db_denydatawriter') then '0' else '1' end as Roletype, b.createdate from sysusers a inner join sysusers b on a.altuid = b.uid where a.issqlrole = 1 order by Rolename
-- below 9, server roles
set nocount on create table #SrvRoletemp (ServerRole sysname NOT NULL, Description sysname NOT NULL) insert into #SrvRoletemp (ServerRole, Description) exec sp_helpsrvrole select ServerRole as Rolename from #SrvRoletemp order by Rolename drop table #SrvRoletemp set nocount off
-- a database name with ] and blanks
use [My ]]DB]
select u.name, db_name(), suser_sname(u.sid), u.default_schema_name, create_date FROM sys.database_principals AS u WHERE u.type in ('U', 'S', 'G', 'C', 'K')

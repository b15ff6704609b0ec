/*
 * Builds the catalog query behind each tab of the principal list as plain text, without running
 * it. PrincipalListSql picks a builder by tab, and the builder picks the text by server: Azure is
 * tested first, so its version number plays no part, then version 9 and up, then the older system
 * tables. The variants of one tab have to return their fields in the same order, because the list
 * reads them by position. Text pieces shared by several variants rely on fixed table aliases.
 */
#include "security/fusrlist_sql.h"

#include "core/qvsub_sqlutil.h"
#include "core/qvsub_text.h"
#include "security/secform_sql.h"

using namespace Qt::StringLiterals;

namespace {

// The pieces of a statement joined by blanks; a use line ends with its own line break.
QString statement(const QString& useLine, const QStringList& pieces)
{
    return useLine + pieces.join(u' ');
}

// The digits are the indexes LoginTypeText looks up: 'S' becomes '2', the SQL Server login. The
// piece needs the alias o and ends with its own comma, so another field has to follow.
const QString kLoginType =
    u"case when o.type = 'G' then '0' when o.type = 'U' then '1' when o.type = 'S' then '2'"
    u" when o.type = 'C' then '3' when o.type = 'K' then '4' end as logintype,"_s;
const QString kLoginFilters = u"where o.type in ('U', 'G', 'S', 'C', 'K') AND o.principal_id not between 101 and 255"
                              u" AND o.name <> N'##MS_AgentSigningCertificate##'"_s;
// The case is left open on purpose: the callers add "end as Roletype" together with what follows
// it, which differs between Azure and other servers.
const QString kRoleType = u"case when a.is_fixed_role = 1 then '0' else '1'"_s;
// Here a is the role and b its owner, whose name fills the third field.
const QString kRoleJoin = u"from sys.database_principals a inner join sys.database_principals b"
                          u" on a.OWning_Principal_id = b.Principal_id where a.type = N'R' order by Rolename"_s;
const QString kUserTypes = u"('U', 'S', 'G', 'C', 'K')"_s;

QString userSql(const ServerKind& server, const QString& database, int offset)
{
    const QString use = ServerDatabaseUse(database);
    // The typed null holds the login's place, so default schema and creation date stay at the
    // positions the row reader and the columns expect.
    if (server.azure && database.toLower() == u"master"_s)
        return statement(use, {u"select u.name, db_name(), cast(null as varchar), u.default_schema_name,"_s,
                               UtcToLocalExpr(u"u.create_date"_s, offset),
                               u"from sys.database_principals as u where u.type in "_s + kUserTypes});
    // The login name is found by matching sid; being an inner join, it lists only users that have
    // a row in sys.sql_logins.
    if (server.azure)
        return statement(use, {u"select u.name, db_name(), l.name, u.default_schema_name,"_s,
                               UtcToLocalExpr(u"u.create_date"_s, offset),
                               u"from sys.database_principals u inner join sys.sql_logins l"_s,
                               u"on u.sid = l.sid where u.type in "_s + kUserTypes});
    if (server.version >= 9)
        return statement(use, {u"select u.name, db_name(), suser_sname(u.sid), u.default_schema_name, create_date"_s,
                               u"FROM sys.database_principals AS u WHERE u.type in "_s + kUserTypes});
    // Before version 9 users have no default schema, so this text returns four fields, as
    // UserListColumns does for the same servers.
    return statement(use, {u"SELECT u.name, db_name(), suser_sname(u.sid), createdate FROM sysusers AS u"_s,
                           u"WHERE (((u.issqlrole != 1 and u.isapprole != 1 ) or (u.sid=0x00))"_s,
                           u"and u.isaliased != 1 and u.hasdbaccess != 0)"_s});
}

QString loginSql(const ServerKind& server, int offset)
{
    if (server.azure)
        return statement(QString(), {u"select o.name,"_s, kLoginType, u"o.default_database_name, o.is_disabled,"_s,
                                     UtcToLocalExpr(u"o.create_date"_s, offset), u"from sys.sql_logins o"_s,
                                     kLoginFilters});
    const QString master = Use(u"master"_s);
    if (server.version >= 9)
        return statement(master, {u"select o.name,"_s, kLoginType, u"o.default_database_name, o.is_disabled, o.create_date"_s,
                                  u"from sys.server_principals o"_s, kLoginFilters});
    // The old table has two flags instead of a type letter, so only codes 0 to 2 can arise:
    // isntname 1 with isntgroup 0 gives '1', a Windows login. A combination not listed gives null,
    // which LoginTypeText shows as an empty text.
    return statement(master,
                     {u"select o.loginname,"_s, u"case"_s, u"when o.isntname = '1' and o.isntgroup = '1' then '0'"_s,
                      u"when o.isntname = '1' and o.isntgroup = '0' then '1'"_s,
                      u"when o.isntname = '0' and o.isntgroup = '0' then '2'"_s, u"end as logintype,"_s,
                      u"o.dbname, o.denylogin, o.createdate from syslogins o"_s,
                      u"where not o.name in (N'##MS_SQLResourceSigningCertificate##', N'##MS_SQLReplicationSigningCertificate##',"_s,
                      u"N'##MS_SQLAuthenticatorCertificate##', N'##MS_AgentSigningCertificate##')"_s,
                      u"order by o.loginname"_s});
}

// sys.schemas has no creation date of its own, so the date shown is that of the owning principal
// ow.
QString schemaSql(const ServerKind& server, const QString& database, int offset)
{
    const QString join = u"inner join sys.database_principals ow on sc.principal_id = ow.principal_id"_s;
    if (server.azure)
        return statement(ServerDatabaseUse(database), {u"SELECT sc.name, db_name(), ow.name,"_s,
                                         UtcToLocalExpr(u"ow.create_date"_s, offset), u"from sys.schemas sc"_s, join});
    return statement(ServerDatabaseUse(database),
                     {u"SELECT sc.name, db_name(), ow.name, ow.create_date from sys.schemas sc"_s, join});
}

QString databaseRoleSql(const ServerKind& server, const QString& database, int offset)
{
    const QString head = u"select a.name as Rolename, db_name(), b.name,"_s;
    if (server.azure)
        return statement(ServerDatabaseUse(database), {head, kRoleType, u"end as Roletype,"_s,
                                         UtcToLocalExpr(u"a.create_date"_s, offset), kRoleJoin});
    if (server.version >= 9)
        return statement(ServerDatabaseUse(database), {head, kRoleType, u"end as Roletype, a.create_date"_s, kRoleJoin});
    // sysusers has no flag for fixed roles, so they are recognised by name; a role outside this
    // list, public included, gets '1' and reads as user-defined.
    return statement(ServerDatabaseUse(database),
                     {head, u"case"_s,
                      u"when a.name in (N'db_owner', N'db_accessadmin', N'db_datareader', N'db_datawriter', N'db_ddladmin',"_s,
                      u"N'db_securityadmin', N'db_backupoperator', N'db_denydatareader', N'db_denydatawriter')"_s,
                      u"then '0'"_s, u"else '1'"_s, u"end as Roletype, b.createdate"_s, u"from sysusers a"_s,
                      u"inner join sysusers b on a.altuid = b.uid"_s, u"where a.issqlrole = 1 order by Rolename"_s});
}

QString serverRoleSql(const ServerKind& server)
{
    // Server roles have no tab on Azure; the query still returns one field, so a caller gets a
    // valid result with a single null row.
    if (server.azure)
        return u"select cast(null as varchar)"_s;
    if (server.version >= 9)
        return u"select name as Rolename from sys.server_principals where type = N'R' order by Rolename"_s;
    // The result of a procedure can't be sorted or narrowed directly, so it goes through a
    // temporary table. With nocount on, the insert sends no row count ahead of the rows. The drop
    // at the end lets the next refresh on the same connection create the table again.
    return u"set nocount on create table #SrvRoletemp (ServerRole sysname NOT NULL, Description sysname NOT NULL)"
           u" insert into #SrvRoletemp (ServerRole, Description) exec sp_helpsrvrole"
           u" select ServerRole as Rolename from #SrvRoletemp order by Rolename"
           u" drop table #SrvRoletemp set nocount off"_s;
}

} // namespace

// The login and server role queries ignore database, and offsetMinutes matters only on Azure. A
// field added or moved in a builder also needs UserListColumns and PrincipalRowFor to change.
QString PrincipalListSql(UserListTab tab, const ServerKind& server, const QString& database, int offsetMinutes)
{
    switch (tab) {
    case UserListTab::Login:
        return loginSql(server, offsetMinutes);
    case UserListTab::User:
        return userSql(server, database, offsetMinutes);
    case UserListTab::Schema:
        return schemaSql(server, database, offsetMinutes);
    case UserListTab::DBRole:
        return databaseRoleSql(server, database, offsetMinutes);
    case UserListTab::SRole:
        return serverRoleSql(server);
    }
    return {};
}

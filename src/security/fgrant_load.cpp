/*
 * Reads permissions and principals from the server's catalog. Each query function picks the SQL
 * for the server version, and the matching load function runs it and turns the rows into values
 * for the editor. The two permission sources return the same three columns, GRANTEE, PRIVILEGE and
 * PRIVTYPE, which the load functions read by position, so a change of order in one must be made in
 * the other and in the readers.
 */
#include "security/fgrant_load.h"

#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

// Class 1 with minor_id 0 keeps permissions on whole objects and drops those on single columns.
// The states are mapped to 204, 205 and 206 so that PRIVTYPE agrees with protecttype in the older
// source. A type not listed gives a null privilege. The same permission given by two grantors
// yields two rows.
QString fromCatalogViews(bool forUser)
{
    QString sql = u"select d.name GRANTEE, case b.type when 'AL' then 'ALTER' when 'CL' then 'CONTROL'"
                  u" when 'DL' then 'DELETE' when 'EX' then 'EXECUTE' when 'IN' then 'INSERT'"
                  u" when 'RF' then 'REFERENCES' when 'SL' then 'SELECT' when 'TO' then 'TAKE OWNERSHIP'"
                  u" when 'UP' then 'UPDATE' when 'VW' then 'VIEW DEFINITION' else null end PRIVILEGE,"
                  u" case b.state_desc when 'GRANT_WITH_GRANT_OPTION' then 204 when 'GRANT' then 205"
                  u" when 'DENY' then 206 else null end PRIVTYPE"
                  u" from sys.objects as a inner join sys.database_permissions as b on b.major_id=a.object_id"
                  u" and b.minor_id = 0 and b.class = 1"
                  u" inner join sys.database_principals as c on c.principal_id = b.grantor_principal_id"
                  u" inner join sys.database_principals as d on d.principal_id = b.grantee_principal_id"
                  u" where (b.minor_id = 0) and (a.object_id = object_id(:FULLNAME))"_s;
    // Adds a second parameter; loadPrincipalMarks passes the object name first and the principal
    // second to match.
    if (forUser)
        sql += u" and (d.name = :USER)"_s;
    return sql;
}

QString fromSysprotects(bool forUser)
{
    QString sql = u"select user_name(uid) GRANTEE, case when action =  26 then 'REFERENCES'"
                  u" when action = 178 then 'CREATE FUNCTION' when action = 193 then 'SELECT'"
                  u" when action = 195 then 'INSERT' when action = 196 then 'DELETE' when action = 197 then 'UPDATE'"
                  u" when action = 198 then 'CREATE TABLE' when action = 203 then 'CREATE DATABASE'"
                  u" when action = 207 then 'CREATE VIEW' when action = 222 then 'CREATE PROCEDURE'"
                  u" when action = 224 then 'EXECUTE' when action = 228 then 'BACKUP DATABASE'"
                  u" when action = 233 then 'CREATE DEFAULT' when action = 235 then 'BACKUP LOG'"
                  u" when action = 236 then 'CREATE RULE' else null end PRIVILEGE,"
                  u" protecttype PRIVTYPE from sysprotects where id = object_id(:FULLNAME)"_s;
    // The older table holds principals by number, so the name is converted on the server.
    if (forUser)
        sql += u" and uid = user_id(:USER)"_s;
    return sql;
}

} // namespace

CatalogQuery GrantAllQuery(const ServerKind& server)
{
    // Version 9 and later, and Azure at any version number, use the catalog views; version 8 reads
    // sysprotects.
    return {u"grant.qryGAll"_s, server.version >= 9 || server.azure ? fromCatalogViews(false) : fromSysprotects(false)};
}

CatalogQuery GrantUserQuery(const ServerKind& server)
{
    return {u"grant.qryGrant"_s, server.version >= 9 || server.azure ? fromCatalogViews(true) : fromSysprotects(true)};
}

QList<ListedGrant> loadObjectGrants(Connection& db, const GrantObject& object, const ServerKind& server)
{
    Query q(&db);
    OpenCatalogQuery(q, GrantAllQuery(server), {object.twoPartName()}, object.database);
    QList<ListedGrant> grants;
    // The privilege is trimmed so that it can go into a REVOKE as it stands.
    for (int r = 0; r < q.loadedCount(); ++r)
        grants.append({CatalogCell(q, r, 0), CatalogCell(q, r, 1).trimmed(), CatalogCell(q, r, 2).toInt()});
    return grants;
}

ObjectMarks loadPrincipalMarks(Connection& db, const GrantObject& object, const QString& principal,
                               const QStringList& privileges, const ServerKind& server)
{
    Query q(&db);
    OpenCatalogQuery(q, GrantUserQuery(server), {object.twoPartName(), principal}, object.database);
    // Column 0 is skipped, since the query already limits the rows to this principal. No rows
    // means no explicit permission, and MarksOf then starts from an empty list.
    QList<QPair<QString, int>> rows;
    for (int r = 0; r < q.loadedCount(); ++r)
        rows.append({CatalogCell(q, r, 1), CatalogCell(q, r, 2).toInt()});
    return MarksOf(rows, privileges);
}

CatalogQuery PrincipalKindQuery()
{
    return {u"grant.qryUserKind"_s, u"select issqluser, islogin from sysusers where name = :NAME"_s};
}

bool loadIsUser(Connection& db, const QString& database, const QString& name)
{
    Query q(&db);
    OpenCatalogQuery(q, PrincipalKindQuery(), {name}, database);
    // One of the two flags is enough. A name without a row gives false, and ShowUser then lists it
    // as a role.
    return q.loadedCount() > 0 && (catalogBit(CatalogCell(q, 0, 0)) || catalogBit(CatalogCell(q, 0, 1)));
}

CatalogQuery RoleOwnerQuery(const ServerKind& server)
{
    // The owner is found by joining the principals to themselves: a is the role, b the principal
    // that owns it.
    if (server.version >= 9 || server.azure)
        return {u"grant.qryRoleOwner"_s,
                u"select b.name from sys.database_principals a inner join sys.database_principals b"
                u" on a.OWning_Principal_id = b.Principal_id where a.type = N'R' and a.name = :ROLE"_s};
    return {u"grant.qryRoleOwner"_s, u"select b.name from sysusers a inner join sysusers b on a.altuid = b.uid"
                                     u" where a.issqlrole = 1 and a.name = :ROLE"_s};
}

QString loadRoleOwner(Connection& db, const QString& role, const ServerKind& server)
{
    Query q(&db);
    OpenCatalogQuery(q, RoleOwnerQuery(server), {role});
    // An unknown role gives an empty string, not an error.
    return q.loadedCount() > 0 ? CatalogCell(q, 0, 0) : QString();
}

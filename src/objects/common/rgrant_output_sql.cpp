/*
 * Turns the explicit permissions a catalog holds for one object or one database into GRANT and
 * DENY statements. Two query builders choose between the version 9 catalog views and the older
 * system tables, but return their first four columns in the same order, so one reader serves both.
 * grantOutputLines reads the rows, decides on the "use" head and the schema prefix, and has
 * addStatement turn a row into text. The OutputGrant overloads only carry the finished lines to a
 * sink or a stream. Column order is the contract between the queries, PermissionRow and the ORDER
 * BY.
 */
#include "objects/common/rgrant_output_sql.h"

#include "platform/db/dbquery.h"

#include <QSet>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

using CodeName = std::pair<const char16_t*, const char16_t*>;

// sys.database_permissions.type of objects.
const CodeName kObjectCodes[] = {
    {u"AL", u"ALTER"},      {u"CL", u"CONTROL"}, {u"DL", u"DELETE"},         {u"EX", u"EXECUTE"},
    {u"IN", u"INSERT"},     {u"RF", u"REFERENCES"}, {u"SL", u"SELECT"},      {u"TO", u"TAKE OWNERSHIP"},
    {u"UP", u"UPDATE"},     {u"VW", u"VIEW DEFINITION"},
};

// sys.database_permissions.type of the database class.
const CodeName kDatabaseCodes[] = {
    {u"AL", u"ALTER"},
    {u"ALAK", u"ALTER ANY ASYMMETRIC KEY"},
    {u"ALAR", u"ALTER ANY APPLICATION ROLE"},
    {u"ALAS", u"ALTER ANY ASSEMBLY"},
    {u"ALCF", u"ALTER ANY CERTIFICATE"},
    {u"ALDS", u"ALTER ANY DATASPACE"},
    {u"ALED", u"ALTER ANY DATABASE EVENT NOTIFICATION"},
    {u"ALFT", u"ALTER ANY FULLTEXT CATALOG"},
    {u"ALMT", u"ALTER ANY MESSAGE TYPE"},
    {u"ALRL", u"ALTER ANY ROLE"},
    {u"ALRT", u"ALTER ANY ROUTE"},
    {u"ALSB", u"ALTER ANY REMOTE SERVICE BINDING"},
    {u"ALSC", u"ALTER ANY CONTRACT"},
    {u"ALSK", u"ALTER ANY SYMMETRIC KEY"},
    {u"ALSM", u"ALTER ANY SCHEMA"},
    {u"ALSV", u"ALTER ANY SERVICE"},
    {u"ALTG", u"ALTER ANY DATABASE DDL TRIGGER"},
    {u"ALUS", u"ALTER ANY USER"},
    {u"AUTH", u"AUTHENTICATE"},
    {u"BADB", u"BACKUP DATABASE"},
    {u"BALO", u"BACKUP LOG"},
    {u"CL", u"CONTROL"},
    {u"CO", u"CONNECT"},
    {u"CORP", u"CONNECT REPLICATION"},
    {u"CP", u"CHECKPOINT"},
    {u"CRAG", u"CREATE AGGREGATE"},
    {u"CRAK", u"CREATE ASYMMETRIC KEY"},
    {u"CRAS", u"CREATE ASSEMBLY"},
    {u"CRCF", u"CREATE CERTIFICATE"},
    {u"CRDB", u"CREATE DATABASE"},
    {u"CRDF", u"CREATE DEFAULT"},
    {u"CRED", u"CREATE DATABASE DDL EVENT NOTIFICATION"},
    {u"CRFN", u"CREATE FUNCTION"},
    {u"CRFT", u"CREATE FULLTEXT CATALOG"},
    {u"CRMT", u"CREATE MESSAGE TYPE"},
    {u"CRPR", u"CREATE PROCEDURE"},
    {u"CRQU", u"CREATE QUEUE"},
    {u"CRRL", u"CREATE ROLE"},
    {u"CRRT", u"CREATE ROUTE"},
    {u"CRRU", u"CREATE RULE"},
    {u"CRSB", u"CREATE REMOTE SERVICE BINDING"},
    {u"CRSC", u"CREATE CONTRACT"},
    {u"CRSK", u"CREATE SYMMETRIC KEY"},
    {u"CRSM", u"CREATE SCHEMA"},
    {u"CRSN", u"CREATE SYNONYM"},
    {u"CRSV", u"CREATE SERVICE"},
    {u"CRTB", u"CREATE TABLE"},
    {u"CRTY", u"CREATE TYPE"},
    {u"CRVW", u"CREATE VIEW"},
    {u"CRXS", u"CREATE XML SCHEMA COLLECTION"},
    {u"DL", u"DELETE"},
    {u"EX", u"EXECUTE"},
    {u"IM", u"IMPERSONATE"},
    {u"IN", u"INSERT"},
    {u"RC", u"RECEIVE"},
    {u"RF", u"REFERENCES"},
    {u"SL", u"SELECT"},
    {u"SN", u"SEND"},
    {u"SPLN", u"SHOWPLAN"},
    {u"SUQN", u"SUBSCRIBE QUERY NOTIFICATIONS"},
    {u"TO", u"TAKE OWNERSHIP"},
    {u"UP", u"UPDATE"},
    {u"VW", u"VIEW DEFINITION"},
    {u"VWDS", u"VIEW DATABASE STATE"},
};

// sysprotects.action, objects and database alike.
const std::pair<int, const char16_t*> kActions[] = {
    {26, u"REFERENCES"},       {178, u"CREATE FUNCTION"}, {193, u"SELECT"},           {195, u"INSERT"},
    {196, u"DELETE"},          {197, u"UPDATE"},          {198, u"CREATE TABLE"},     {203, u"CREATE DATABASE"},
    {207, u"CREATE VIEW"},     {222, u"CREATE PROCEDURE"}, {224, u"EXECUTE"},         {228, u"BACKUP DATABASE"},
    {233, u"CREATE DEFAULT"},  {235, u"BACKUP LOG"},      {236, u"CREATE RULE"},
};

// Builds one SQL expression from a whole table, such as case b.type when 'AL' then 'ALTER' ...
// end. There is no else branch, so an untabled code yields null, which catalogName replaces. The
// type column is blank-padded to four characters; SQL Server ignores trailing blanks when
// comparing, so 'AL' still matches.
template <std::size_t N>
QString typeCase(const CodeName (&codes)[N])
{
    // The alias b is fixed here, so a query using this expression must give that alias to its
    // permission table.
    QString s = u"case b.type"_s;
    for (const auto& [code, name] : codes)
        s += u" when '%1' then '%2'"_s.arg(QStringView(code), QStringView(name));
    return s + u" end"_s;
}

// The counterpart for sysprotects, with numeric codes and therefore no quotes after when. An
// action outside kActions gives null, and no catalog name stands in for it; the older queries
// select b.action as a fifth column so the script can still name it.
QString actionCase()
{
    QString s = u"case b.action"_s;
    for (const auto& [action, name] : kActions)
        s += u" when %1 then '%2'"_s.arg(QString::number(action), QStringView(name));
    return s + u" end"_s;
}

// A denied permission must come back as denied: written as a GRANT it would give what the
// catalog refuses.
const QString kStateGrantable =
    u"case b.state_desc when 'GRANT_WITH_GRANT_OPTION' then 'YES' when 'DENY' then 'DENY' else 'NO' end"_s;
// Maps the older protect types to the same three words as kStateGrantable, so addStatement needs
// no version check for them. 205, a plain grant, falls into the else branch and gives 'NO'.
const QString kProtectGrantable = u"case b.protecttype when 204 then 'YES' when 206 then 'DENY' else 'NO' end"_s;
// Sorts by position: grantee, privilege, grantable. The positions spare repeating the long case
// expressions, but a column inserted before the third one would change the sort.
const QString kOrder = u" ORDER BY 1, 2, 3"_s;

// A code the tables do not name keeps the catalog's own name: an empty privilege would make
// a statement the server refuses, and a re-created table would lose the permission.
QString catalogName(const QString& tabledCase)
{
    // Expects the alias b to have a permission_name column, so it serves only the queries from
    // version 9 on.
    return u"coalesce("_s + tabledCase + u", b.permission_name)"_s;
}

} // namespace

// Both forms return permissions on the object as a whole. From version 9 on, minor_id = 0 leaves
// out column permissions, and object_id resolves the quoted owner and name; the older form
// compares the two names directly.
CatalogQuery grantOutputObjectQuery(const ServerKind& server)
{
    // The sys.database_permissions and sys.database_principals views exist from version 9 on.
    if (server.version >= 9) {
        return {u"grant.outputObject"_s,
                u"select d.name GRANTEE, "_s + catalogName(typeCase(kObjectCodes)) + u" PRIVILEGE, "_s + kStateGrantable +
                    u" GRANTABLE, object_name(b.major_id) OBJECT_NAME"
                    u" from sys.database_permissions as b"
                    u" inner join sys.database_principals as c on c.principal_id = b.grantor_principal_id"
                    u" inner join sys.database_principals as d on d.principal_id = b.grantee_principal_id"
                    u" where b.class = 1 and b.minor_id = 0 and b.major_id = object_id("_s +
                    QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')' + kOrder};
    }
    // Exact names: LIKE would let "_" and "%" in a name pull in other objects' permissions.
    return {u"grant.outputObject"_s,
            u"select user_name(b.uid) GRANTEE, "_s + actionCase() + u" PRIVILEGE, "_s + kProtectGrantable +
                u" GRANTABLE, object_name(b.id) OBJECT_NAME, b.action ACTION"
                u" from syspermissions a"
                u" inner join sysprotects b on a.id = b.id and a.grantee = b.uid"
                u" inner join sysobjects o on o.id = a.id"
                u" where user_name(o.uid) = :OWNER collate database_default"
                u" and o.name = :NAME collate database_default"_s +
                kOrder};
}

// Binds no names: the rows and db_name() both come from the database the query runs in, so the
// caller must open it against the requested one.
CatalogQuery grantOutputDatabaseQuery(const ServerKind& server)
{
    if (server.version >= 9) {
        return {u"grant.outputDatabase"_s,
                u"select user_name(b.grantee_principal_id) GRANTEE, "_s + catalogName(typeCase(kDatabaseCodes)) +
                    u" PRIVILEGE, "_s + kStateGrantable +
                    u" GRANTABLE, db_name() DB_NAME from sys.database_permissions b where b.class_desc = 'DATABASE'"_s +
                    kOrder};
    }
    // Joined on the grantee too, so each permission comes once and not once per grantee.
    return {u"grant.outputDatabase"_s,
            u"select user_name(b.uid) GRANTEE, "_s + actionCase() + u" PRIVILEGE, "_s + kProtectGrantable +
                u" GRANTABLE, db_name() DB_NAME, b.action ACTION"
                u" from sysprotects b inner join syspermissions a on a.id = b.id and a.grantee = b.uid"
                u" where a.id = 0"_s +
                kOrder};
}

namespace {

// One permission as text. readRows fills the fields by position, so their order must match the
// select lists.
struct PermissionRow {
    // The bare name from the catalog; brackets are added only when the statement is written.
    QString grantee;
    QString privilege;
    // 'YES', 'NO' or 'DENY'. DENY chooses the verb, YES adds the grant option, NO leaves a plain
    // GRANT.
    QString grantable;
    // The object's name, or the database's name for database permissions, where the statements do
    // not use it.
    QString object;
    QString action;   // sysprotects.action, before version 9
};

// Runs the query that fits the request and copies its cells, so the rows outlive the Query object.
// An object request binds schema and name in the order :OWNER, :NAME.
std::vector<PermissionRow> readRows(Connection& db, const ServerKind& server, const GrantOutputRequest& request)
{
    Query q(&db);
    if (request.isDB)
        OpenCatalogQuery(q, grantOutputDatabaseQuery(server), {}, request.database);
    else
        OpenCatalogQuery(q, grantOutputObjectQuery(server), {request.schema, request.name}, request.database);
    std::vector<PermissionRow> rows;
    rows.reserve(std::size_t(q.loadedCount()));
    for (int r = 0; r < q.loadedCount(); ++r)
        rows.push_back({CatalogCell(q, r, 0), CatalogCell(q, r, 1), CatalogCell(q, r, 2), CatalogCell(q, r, 3),
                        CatalogCell(q, r, 4)});
    return rows;
}

// Collects the first column of the user list as a set. grantOutputLines uses it as a filter on
// database permissions: a grantee absent from the set gets no statement.
QSet<QString> grantablePrincipals(Connection& db, const ServerKind& server, const QString& database)
{
    Query q(&db);
    // No parameter gets a value before the open; the text runs as UserListSql built it.
    q.setParamCreation(false);
    q.setQueryId(u"grant.GetUser"_s);
    q.setSQL(UserListSql(server, database, true));
    q.open();
    QSet<QString> names;
    for (int r = 0; r < q.loadedCount(); ++r)
        names.insert(CatalogCell(q, r, 0));
    return names;
}

// The statement and its "go" line.
void addStatement(QStringList& lines, const PermissionRow& row, const QString& privilege, const QString& target,
                  const ScriptEnv& env)
{
    // Before version 9 an action without a name cannot be granted by name: the script says
    // so where the statement would stand.
    if (privilege.isEmpty() && env.server.version < 9) {
        // The line is an SQL comment and returns before a "go" is added, so the script still runs
        // and a reader sees which action and grantee are left out.
        lines << u"-- 権限を出力できません: action %1 TO %2"_s.arg(row.action, env.BracketRawName(row.grantee));
        return;
    }
    // For example, privilege SELECT, target " ON [dbo].[T]", grantee app and grantable YES give
    // GRANT SELECT ON [dbo].[T] TO [app] WITH GRANT OPTION. The target brings its own leading
    // blank and may be empty.
    QString s = (row.grantable == u"DENY"_s ? u"DENY "_s : u"GRANT "_s) + privilege + target + u" TO "_s +
                env.BracketRawName(row.grantee);
    if (row.grantable == u"YES"_s)
        s += u" WITH GRANT OPTION"_s;
    lines << s << kGoItem;
}

} // namespace

// The Azure test comes first and returns before any catalog read, since a connection to Azure SQL
// Database cannot switch to another database with "use". That comparison ignores case.
QStringList grantOutputLines(Connection& db, const ScriptEnv& env, const GrantOutputRequest& request)
{
    const bool azure = env.server.azure;
    if (azure && request.database.toUpper() != env.database.toUpper())
        return {};
    // Read before the head is decided, because with option Database 0 the head depends on whether
    // there are rows.
    const std::vector<PermissionRow> rows = readRows(db, env.server, request);

    QStringList lines;
    // Option 0 writes "use" only when rows follow; option 1 writes it when the requested database
    // is not the connection's, whether or not there are rows; other values write none. Azure gets
    // none in either case.
    const bool head = !azure && ((env.script.Database == 0 && !rows.empty()) ||
                                 (env.script.Database == 1 && request.database.trimmed() != env.database));
    if (head)
        lines << u"use "_s + env.BracketRawName(request.database) << kGoItem;

    if (request.isDB) {
        // With no rows there is nothing to filter, so the second catalog query is spared.
        const QSet<QString> principals =
            rows.empty() ? QSet<QString>() : grantablePrincipals(db, env.server, request.database);
        for (const PermissionRow& row : rows) {
            // The target stays empty, as a database permission names no object: GRANT CREATE TABLE
            // TO [app].
            if (principals.contains(row.grantee))
                addStatement(lines, row, row.privilege, QString(), env);
        }
        return lines;
    }
    const int owner = env.script.Owner;
    // Option 0 writes the schema in front of the object, option 1 only when it differs from the
    // connection's default schema. With default dbo, schema sales gives [sales]. and schema dbo
    // gives nothing.
    const QString prefix = owner == 0 || (owner == 1 && request.schema != env.schema)
                               ? env.BracketRawName(request.schema) + u'.'
                               : QString();
    for (const PermissionRow& row : rows) {
        const QString target = u" ON "_s + prefix + env.BracketRawName(row.object);
        // Trimmed before the call, so that a privilege of blanks alone counts as empty in
        // addStatement.
        addStatement(lines, row, row.privilege.trimmed(), target, env);
    }
    return lines;
}

// The lines are complete before the first write, so a catalog error leaves the sink as it was.
void OutputGrant(Connection& db, const ScriptEnv& env, const GrantOutputRequest& request, ScriptSink& sink)
{
    for (const QString& line : grantOutputLines(db, env, request)) {
        sink.write(line);
        sink.write(u"\r\n");
    }
}

// Gathers the text in a local sink first, so the stream is written once with the whole script.
// When there are no lines the stream is not touched.
void OutputGrant(Connection& db, const ScriptEnv& env, const GrantOutputRequest& request, const ScriptStream& stream)
{
    ScriptSink sink;
    OutputGrant(db, env, request, sink);
    if (!sink.text().isEmpty())
        WriteScriptText(stream, sink.text(), env.option.Encoding);
}

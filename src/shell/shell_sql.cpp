/*
 * Builds the catalog and session queries as plain text, choosing between old and new system tables
 * by server version and Azure flag, and makes the labels shown for a connection. The object lists
 * are glued from shared fragments, so their spaces, leading dots and open parentheses must fit
 * together. A list text ends where a further "and" condition can be added: the kind's select comes
 * first, then the system filter, then the owner condition. Two functions work on a live connection
 * instead: one switches on the session options, the other undoes a failed run.
 */
#include "shell/shell_sql.h"

#include "core/qvsub_text.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

// Both texts are built before the call, whichever is returned, so building either must be harmless
// on any version. An unread version, 99, passes every test used here and gets the newest text.
QString VerStr(const ServerKind& server, int atLeast, const QString& s1, const QString& s2)
{
    return server.version >= atLeast ? s1 : s2;
}

QString ProductVersionSql()
{
    return u"select SERVERPROPERTY('productversion')"_s;
}

QString TreeVersionSql()
{
    return u"SELECT SERVERPROPERTY(N'productversion')"_s;
}

QString LoginUserSql()
{
    return u"select User_Name()"_s;
}

QString LoginNameSql()
{
    return u"select suser_sname()"_s;
}

QString EditionSql()
{
    return u"select serverproperty('Edition')"_s;
}

QString CurrentDatabaseSql()
{
    return u"select db_name()"_s;
}

QString SessionUserSql()
{
    return u"select user_name()"_s;
}

QString SessionSchemaSql()
{
    return u"select default_schema_name from sys.database_principals where name = user_name()"_s;
}

QString SessionIdSql()
{
    return u"select @@SPID"_s;
}

QString DefaultSchemaSql(const QString& user)
{
    // The N before the quoted name makes it a Unicode literal; without it, characters outside the
    // database's code page would be lost and the name would not match.
    return u"SELECT default_schema_name   FROM sys.database_principals  WHERE type in ('U', 'S', 'G', 'C', 'K')   AND name = N"_s
           + QuoteSQLString(user);
}

QString LoginDatabaseSql(const QString& login)
{
    // The three-part name reads the login from master, whatever database the session is in.
    return u"select dbname from master.dbo.syslogins where name = N"_s + QuoteSQLString(login);
}

QString SessionSetupSql()
{
    // SQL Server also requires these options to be on when it changes data under an indexed view
    // or an index on a computed column.
    return u"SET ANSI_NULLS, ANSI_PADDING, ANSI_WARNINGS, ARITHABORT, CONCAT_NULL_YIELDS_NULL, QUOTED_IDENTIFIER ON"_s;
}

bool RollbackFailedRun(Connection& connection)
{
    // A savepoint as the run's unit means work from before the run shares the transaction:
    // AutoTran's, or the user's own BEGIN TRAN.
    const bool outerWork = connection.transactionDepth() > 1 || !connection.ownsTransaction();
    // The rollback changes the transaction depth, so outerWork has to be worked out before this
    // call.
    try {
        connection.rollback();
    } catch (const DbError&) {
        // The connection found the server's transaction ended or doomed and has let it go,
        // the work from before the run with it: that is what the caller tells.
        if (!outerWork)
            throw;
        return true;
    }
    // Reached when the rollback itself succeeded: the run's work is undone, and with a savepoint
    // the transaction around it is still open with its earlier work.
    return false;
}

void RunSessionSetup(Connection& connection)
{
    const QString driverId = connection.param(u"DriverID"_s).trimmed();
    // An empty DriverID counts as SQL Server. The comparison ignores case and outer blanks, so "
    // mssql " also gets the options.
    if (!driverId.isEmpty() && driverId.compare(u"MSSQL"_s, Qt::CaseInsensitive) != 0)
        return;
    // SET options end no transaction.
    const Connection::ProgramStep own(connection);
    Query set(&connection);
    set.setParamCreation(false);
    set.setSQL(SessionSetupSql());
    set.execSQL();
}

int MajorVersionOf(const QString& productVersion)
{
    // For "13.0.4001.0" the dot is at index 2 and "13" gives 13. A plain "13" has no dot and gives
    // 99, and ".5" leaves an empty part that fails to convert, also 99.
    const qsizetype dot = productVersion.indexOf(u'.');
    if (dot < 0)
        return 99;
    bool ok = false;
    const int major = productVersion.left(dot).toInt(&ok);
    return ok ? major : 99;
}

bool IsAzureEdition(const QString& edition)
{
    return edition.trimmed() == u"SQL Azure"_s;
}

bool IsAzureServer(const QString& server)
{
    return server.contains(u".database.windows.net"_s, Qt::CaseSensitive);
}

QString LogonUserName(const QString& login, const QString& server)
{
    // The server text is appended as it was typed, not shortened to its first part.
    return IsAzureServer(server) ? login + u'@' + server : login;
}

// ---- drop-down fillers ----------------------------------------------------------------

QString DatabaseListSql(const ServerKind& server)
{
    if (server.azure)
        return u"select name from sys.databases"_s;
    // has_dbaccess gives 0 or NULL for a database the login cannot enter; neither equals 1, so
    // both are left out.
    return u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s;
}

QString UserListSql(const ServerKind& server, const QString& database, bool isGrant)
{
    if (isGrant) {
        // From version 9 on, three groups are joined by "or": users, without the built-in ids but
        // with guest kept by name; roles, except ids 16384 to 16399; and application roles. The
        // older text expresses the same groups through the flag columns of sysusers.
        return Use(database)
               + VerStr(server, 9,
                        u"select name from sys.database_principals where ((type in ('U', 'S', 'G', 'C', 'K')) and "
                        u"((cast(case when principal_id < 5 or principal_id = 16382 or principal_id = 16383 then 1 else 0 end as bit) = 0 "
                        u"or name = N'guest'))) or ((type = 'R')and(cast(case when principal_id > 16383 and principal_id < 16400 "
                        u"then 1 else 0 end as bit)=0)) or (type = 'A') order by name"_s,
                        u"select name from sysusers where ((((issqlrole != 1 and isapprole != 1 ) or (sid=0x00)) and "
                        u"isaliased != 1 and hasdbaccess != 0)and((cast(case when uid = 1 or uid = 16382 or uid = 16383 "
                        u"then 1 else 0 end as bit) = 0 or name = N'guest'))) or ((issqlrole = 1) and (cast(case when "
                        u"cast(uid as int) > 16383 and cast(uid as int) < 16400 then 1 else 0 end as bit)=0)) or "
                        u"(isapprole = 1) order by name"_s);
    }
    // The select follows the "use" on the same line; without a database there is no "use"
    // ("use " alone is a statement the server refuses) and the list is the current one's.
    const QString select = VerStr(server, 9,
                                  u" SELECT sc.name from sys.schemas sc"_s + QString(41, u' ')
                                      + u"inner join sys.database_principals ow on sc.principal_id = ow.principal_id order by sc.name"_s
                                      + QString(59, u' '),
                                  u" select name from sysusers order by name"_s);
    // Both versions of the select begin with a space that separates them from the "use" part;
    // mid(1) drops it when the select stands alone.
    if (database.isEmpty())
        return select.mid(1);
    return u"use "_s + BracketName(database) + select;
}

namespace {

// Pieces of the object-name lists, spaces as the server has always been sent them.
const QString kA = u"select  a.name   from  "_s;
const QString kB = u".sys.objects as a "_s;
const QString kC = u"  left outer join "_s;
// minor_id = 0 keeps the join to the object's own description. Column descriptions have other
// minor ids and would repeat the object's name once per described column.
const QString kE = u".sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 "_s;
// Opens two parentheses that kG closes, so the two belong together. Types other than S and U pass
// at once; those two must also be found in sys.tables.
const QString kF = u"   and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from "_s;
const QString kG = u".sys.tables))"_s;
const QString kH = u".dbo.sysobjects as a "_s;
const QString kI = u".dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 "_s;
// Starts with "and", so it can only follow a WHERE clause. The subquery yields NULL when an object
// has no tools-support property, and that is what "is null" lets through.
const QString kSys9 =
    u" and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from "
    u"sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = "
    u"N'microsoft_database_tools_support') is null) "_s;
// The "is not null" tests matter because of the outer "not": objectproperty can return NULL, and
// "not" over an unknown result would drop the row. With the test, the inner part becomes false and
// the object stays listed.
const QString kSys8 =
    u" and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', "
    u"N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or "
    u"objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) "_s;
const QString kP1 = u"select a.name  from "_s;
const QString kP2 = u"left outer join "_s;
const QString kP3 = u"and (a.type not in(N'S',N'U') or a.object_id in (select object_id from "_s;
const QString kP4 = u".sys.tables)) "_s;
const QString kP5 = u"select a.name from "_s;

QString allViews(const QString& d)
{
    // A plain union, not "union all", so a view found by both selects is listed once. Whatever is
    // appended afterwards belongs to this second select.
    return u" union "_s + u"select a.name "_s + u"from "_s + d + u".sys.all_views as a "_s;
}

// Procedures and functions differ only in their type codes.
QString routineListSql(const ServerKind& server, const QString& d, const QString& types, const QString& sysFilter)
{
    if (server.azure) {
        return kP1 + kB + kP2
               + u".sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id "_s + kP3 + kP4
               + u"where a.type in "_s + types;
    }
    // The fragments carry no database name here, so the Use line decides which database is read.
    // Both version choices must agree: sys.objects has the column type, sysobjects has xtype.
    return Use(d) + VerStr(server, 9, kP1 + kB + kP2 + kE + kP3 + kP4, kP5 + kH + kP2 + kI)
           + VerStr(server, 9, u" where a.type in "_s + types, u" where a.xtype in "_s + types) + sysFilter;
}

QString objectKindSql(const ServerKind& server, const QString& d, const QString& kind, bool showSys)
{
    const QString sysFilter = showSys ? QString() : SystemObjectFilterSql(server);
    if (kind == u"TABLE"_s) {
        if (server.azure)
            return kA + d + kB + u" where  a.type in (N'S',N'U') "_s + kF + kG;
        return Use(d) + TableNamesSql(server, d) + sysFilter;
    }
    if (kind == u"VIEW"_s) {
        if (server.azure) {
            QString sql = kA + d + kB + u" where  a.type in (N'S',N'V') "_s + kF + kG;
            // The pattern matches every name; the clause is there so that the "and" condition
            // ObjectListSql appends has a WHERE to extend.
            if (showSys)
                sql += allViews(d) + u"where a.name like N'%' "_s;
            return sql;
        }
        QString sql = Use(d)
                      + VerStr(server, 9,
                               kA + d + kB + kC + d + kE + u" where  a.type in (N'V') "_s
                                   + u"   and  (a.type not in(N'U', N'S') or a.object_id in (select object_id from "_s + kG,
                               kA + d + kH + kC + d + kI + u" where  a.xtype in (N'V') "_s)
                      + sysFilter;
        if (server.version >= 9 && showSys)
            sql += allViews(d) + u"left outer join "_s + kE;
        return sql;
    }
    if (kind == u"PROCEDURE"_s)
        return routineListSql(server, d, u"(N'P',N'RF',N'X')"_s, sysFilter);
    if (kind == u"FUNCTION"_s)
        return routineListSql(server, d, u"(N'FN',N'IF',N'TF')"_s, sysFilter);
    // Kinds are compared with case, so "table" ends here as well, with an empty text.
    return QString();
}

} // namespace

QString TableNamesSql(const ServerKind& server, const QString& d)
{
    // From version 9 on, the sys.tables part at the end is not qualified with d, so d must already
    // be the current database; objectKindSql puts Use(d) in front for that.
    return VerStr(server, 9, kA + d + kB + kC + d + kE + u" where  a.type in (N'S',N'U') "_s + kF + kG,
                  kA + d + kH + kC + d + kI + u" where  a.xtype in (N'S',N'U') "_s);
}

QString SystemObjectFilterSql(const ServerKind& server)
{
    return VerStr(server, 9, kSys9, kSys8);
}

QString ObjectListSql(const ServerKind& server, const QString& database, const QString& objectType,
                      bool showSystemObjects)
{
    QString kind = objectType.trimmed();
    if (kind.isEmpty())
        kind = u"%"_s;
    // The caller has to bind :OWNER before the query runs. An owner the server does not know makes
    // the id NULL, and a comparison with NULL matches no row.
    return objectKindSql(server, BracketName(database), kind, showSystemObjects)
           + VerStr(server, 9, u" and a.schema_id = schema_id(:OWNER) "_s, u"and a.uid = user_id(:OWNER) "_s);
}

QString FileGroupListSql()
{
    // Ordering by id instead of name puts the primary file group, id 1, first.
    return u"select groupname from sysfilegroups order by groupid asc"_s;
}

QString DataTypeListSql(int objectType)
{
    // xtype is the underlying storage type, so user-defined types based on one of these are
    // offered too.
    if (objectType == 58)
        return u"select name from systypes where xtype in (48, 52, 56, 106, 108, 127) order by name"_s;
    return u"select name from systypes order by name"_s;
}

QString CollationListSql()
{
    return u"select * from fn_helpcollations()"_s;
}

// ---- labels ---------------------------------------------------------------------------

QString ConnectInfo(const QString& login, const QString& server, const QString& database, const QString& schema,
                    const QString& objectName, bool withDatabase)
{
    // With schema dbo, object Orders, server S1 and database Sales the result is "dbo.Orders @
    // S1.Sales"; with no object and login sa it is "sa @ S1.Sales".
    QString text = schema.isEmpty() || objectName.isEmpty()
        ? login.trimmed() + u" @ "_s + server.trimmed()
        : schema.trimmed() + u'.' + objectName.trimmed() + u" @ "_s + server.trimmed();
    if (withDatabase)
        text += u'.' + database.trimmed();
    return text;
}

QString ConnectionBoxText(const QString& login, const QString& server, const QString& database)
{
    return login + u" @ "_s + server + u'.' + database;
}

QString ConnectionNumberSuffix(int number)
{
    return number > 1 ? u" ("_s + QString::number(number) + u')' : QString();
}

QString TaskButtonCaption(const QString& text, int keep)
{
    // The limit of 12 is fixed and does not follow keep: with keep 10, a text of 12 characters
    // stays whole, while one of 13 becomes 10 characters and the ellipsis.
    return text.size() > 12 ? text.left(keep) + u"…"_s : text;
}

QString detachStatement(const QString& bracketedDatabase, int version, bool updateStatistics, bool dropFullText)
{
    // The argument says whether to skip the statistics update, hence the reversed flag. For
    // [Sales], version 9, updateStatistics true and dropFullText false, the text is "sp_detach_db
    // [Sales],false, true". It has no "exec", so it must be the first statement of its batch.
    QString sql = u"sp_detach_db "_s + bracketedDatabase + u',' + (updateStatistics ? u"false"_s : u"true"_s);
    // The procedure has the full-text argument only from version 9 on; an older server would
    // refuse a third one.
    if (version >= 9)
        sql += dropFullText ? u", false"_s : u", true"_s;
    return sql;
}

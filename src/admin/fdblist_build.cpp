/*
 * Composes the SQL that the database list reads with and that its commands run, and picks the
 * image of each row. The wording turns on whether the server is Azure and on its version, with 9
 * as the dividing line. Nothing here touches a connection: the functions only return values, and
 * the caller sends the text.
 */
#include "admin/fdblist_build.h"

#include "core/qvsub_sqlutil.h"
#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

QString useListed(const QString& database)
{
    return Use(database, BracketRule{false, true});
}

} // namespace

QString dbListQuery(const DbListEnv& env)
{
    // Both branches must return the same five columns in the same order. On Azure, database_id 1
    // is master, whose owner is given as null.
    if (env.server.azure) {
        QString sql = u"select name, case when database_id = 1 then cast(null as varchar) else suser_sname() end suser, "_s
                      + UtcToLocalExpr(u"create_date"_s, env.utcOffsetMinutes)
                      + u", state_desc, collation_name from sys.databases"_s;
        if (env.connectionDatabase.toLower() != u"master"_s)
            sql += u"\r\n where name = db_name()"_s;
        return sql;
    }
    return u"select name, suser_sname(sid), crdate, DATABASEPROPERTYEX(name, N'status'), "
           u"DATABASEPROPERTYEX(name, N'collation')  from master.dbo.sysdatabases"_s;
}

QString dbUserCountQuery(int version, const QString& database)
{
    const QString name = BracketIdentifier(database, BracketRule{true, true});
    // Below 9 three groups are counted: users with access, roles whose uid lies outside 16384 to
    // 16399, and application roles. From 9 on only principals of type S count.
    if (version < 9)
        return u"select count(name) from "_s + name + u".dbo.sysusers "
               u"where ((((issqlrole != 1 and isapprole != 1 ) or (sid=0x00)) and isaliased != 1 and hasdbaccess != 0)"
               u"and((cast(case when uid = 1 or uid = 16382 or uid = 16383 then 1 else 0 end as bit) = 0 or name = "
               u"N'guest'))) "
               u"or ((issqlrole = 1) and (cast(case when cast(uid as int) > 16383 and cast(uid as int) < 16400 then 1 "
               u"else 0 end as bit)=0)) "
               u"or (isapprole = 1) "_s;
    return u"select count(name) from "_s + name + u".sys.database_principals where type = N'S'"_s;
}

// Offline is tested first, so an offline logon database gets 118 and not 116 or 137.
int DbListImage(const QString& name, const QString& state, const DbListEnv& env)
{
    if (state == u"OFFLINE"_s)
        return kDbOfflineImage;
    if (name == env.logonDatabase)
        return env.server.azure ? kDbAzureLogonImage : kDbLogonImage;
    return kDbImage;
}

// A session inside the database would itself stand in the way of taking it offline, hence the move
// to master.
QString dbStateStatement(const QString& database, bool online)
{
    return Use(u"master"_s) + u"alter database "_s + BracketRawName(database)
           + (online ? u" set online"_s : u" set offline"_s);
}

QString dbFreeSpaceQuery(int version, const QString& database)
{
    // File sizes are in pages of 8 KB: 1280 pages make 10 MB, and with 960 of them used 2.5 MB are
    // free.
    if (version < 9)
        return useListed(database)
               + u" select db_name(), cast(sum(cast(size as float) * 8 / 1024) as varchar(15)) +' MB', "
                 u"cast(sum(cast(size as float) * 8 / 1024) - sum(cast(fileproperty(name, N'SpaceUsed') as float) * 8 / "
                 u"1024) as varchar(15)) + ' MB' from sysfiles"_s;
    return useListed(database) + u" exec sp_spaceused"_s;
}

QString dbShrinkStatement(const QString& database)
{
    return useListed(database) + u"dbcc shrinkdatabase (N"_s + QuoteSQLString(database) + u") with no_infomsgs"_s;
}

QString dbHistoryStatement(int version, const QString& database)
{
    return (version < 9 ? u"exec msdb.dbo.sp_delete_database_backuphistory @db_nm = N"_s
                        : u"exec msdb.dbo.sp_delete_database_backuphistory @database_name = N"_s)
           + QuoteSQLString(database);
}

// An Azure session cannot change its database with "use", so the drop relies on a connection
// already made to master.
QString dbDropStatement(const QString& database, bool azure)
{
    return (azure ? QString() : Use(u"master"_s)) + u"drop database "_s + BracketRawName(database);
}

QString dbCopyStatement(const QString& source, const QString& destination)
{
    return u"create database "_s + BracketName(destination) + u" as copy of "_s + BracketName(source);
}

QString dbDetachStatement(int version, const QString& database, bool updateStatistics, bool dropFullText)
{
    return detachStatement(BracketRawName(database), version, updateStatistics, dropFullText);
}

/*
 * Builds, as text, the catalog reads and the administration statements for a database's filegroups
 * and files; it runs none of them. A read is a CatalogQuery, a query name with its SQL, and apart
 * from extra columns its select order follows the fields of StorageFileGroupRead and
 * StorageFileRead. A command joins a use line from ScriptEnv, the alter database start where
 * needed and the action; the two remove builders leave the use line out.
 */
#include "admin/fstorage_build.h"

#include "admin/admin_model.h"

using namespace Qt::StringLiterals;

// The left join keeps a filegroup that has no files: its count(b.groupid) is 0 and its sums are
// null. Log files carry groupid 0, which has no row in sysfilegroups, so they do not enter these
// sums.
CatalogQuery storageFileGroupQuery()
{
    return {u"storagelist.qryFileGroup"_s,
            u"select min(b.fileid)\r\n"
            u"      ,a.groupid\r\n"
            u"      ,sum(b.size)\r\n"
            u"      ,sum(fileproperty(b.name, 'SpaceUsed'))\r\n"
            u"      ,filegroup_name(a.groupid)\r\n"
            u"      ,filegroupproperty(filegroup_name(a.groupid), 'IsDefault')\r\n"
            u"      ,filegroupproperty(filegroup_name(a.groupid), 'IsReadOnly')\r\n"
            u"      ,count(b.groupid)\r\n"
            u"from sysfilegroups a\r\n"
            u"left outer join sysfiles b\r\n"
            u"  on a.groupid = b.groupid\r\n"
            u"group by a.groupid\r\n"
            u"order by a.groupid"_s};
}

CatalogQuery storageFileQuery(int version)
{
    // The constant 'ONLINE' stands in the place of state_desc, so the first eight columns mean the
    // same in both branches.
    if (version < 9) {
        return {u"storagelist.qryFile"_s,
                u"select name\r\n"
                u"      ,filename\r\n"
                u"      ,filegroup_name(groupid)\r\n"
                u"      ,size\r\n"
                u"      ,maxsize\r\n"
                u"      ,fileproperty(name, 'SpaceUsed')\r\n"
                u"      ,'ONLINE'\r\n"
                u"      ,fileproperty(name, 'IsLogFile')\r\n"
                u"from sysfiles\r\n"
                u"order by groupid"_s};
    }
    // fileproperty and filegroup_name look in the session's current database while :DB picks the
    // rows, so both must be the same database for used pages and group names to fit. Data files
    // (type 0) sort before log files (type 1).
    return {u"storagelist.qryFile"_s,
            u"select name\r\n"
            u"      ,physical_name\r\n"
            u"      ,filegroup_name(data_space_id)\r\n"
            u"      ,size\r\n"
            u"      ,max_size\r\n"
            u"      ,fileproperty(name, 'SpaceUsed')\r\n"
            u"      ,state_desc\r\n"
            u"      ,fileproperty(name, 'IsLogFile')\r\n"
            u"      ,is_percent_growth\r\n"
            u"from master.sys.master_files\r\n"
            u"where database_id = db_id(:DB)\r\n"
            u"  and is_name_reserved = 'False'\r\n"
            u"order by type asc, data_space_id asc"_s};
}

CatalogQuery storageMaxQuery()
{
    return {u"storagelist.qryMax"_s, u"select filegroup_name(groupid), maxsize from sysfiles where groupid = :ID"_s};
}

CatalogQuery storageGroupFilesQuery()
{
    return {u"storagelist.qryGroupFiles"_s, u"select name from sysfiles where groupid = filegroup_id(:GROUP)"_s};
}

namespace {

QString alterDatabase(const QString& database, const ScriptEnv& env)
{
    return u"alter database "_s + env.BracketRawName(database);
}

} // namespace

QString storageDefaultSql(const QString& database, const QString& group, const ScriptEnv& env)
{
    return env.Use(database) + alterDatabase(database, env) + u" modify filegroup "_s + env.BracketRawName(group) +
           u" default"_s;
}

QString storageReadOnlySql(const QString& database, const QString& group, bool readOnly, const ScriptEnv& env)
{
    const bool v9 = env.server.version >= 9;
    const QString state = readOnly ? (v9 ? u" read_only"_s : u" readonly"_s) : (v9 ? u" read_write"_s : u" readwrite"_s);
    return env.Use(database) + alterDatabase(database, env) + u" modify filegroup "_s + env.BracketRawName(group) +
           state;
}

QString storageOnlineSql(const QString& database, const QString& file, const QString& group, const ScriptEnv& env)
{
    // RESTORE takes the file and filegroup as strings, hence literals beside the bracketed
    // database. It runs from master because a session inside the database would itself keep it in
    // use.
    return env.Use(u"master"_s) + u"restore database "_s + env.BracketRawName(database) + u" file = "_s +
           NameLiteral(file) + u", filegroup = "_s + NameLiteral(group) + u" with recovery"_s;
}

QString storageOfflineSql(const QString& database, const QString& file, const ScriptEnv& env)
{
    return env.Use(u"master"_s) + alterDatabase(database, env) + u" modify file (name = "_s +
           env.BracketRawName(file) + u", OFFLINE)"_s;
}

QString storageShrinkSql(const QString& database, const QString& file, const ScriptEnv& env)
{
    // The logical name is looked up in the current database, so the use line must come first.
    return env.Use(database) + u"dbcc shrinkfile ("_s + NameLiteral(file) + u") with no_infomsgs"_s;
}

QString storageRemoveFileSql(const QString& database, const QString& file, const ScriptEnv& env)
{
    return alterDatabase(database, env) + u" remove file "_s + env.BracketRawName(file.trimmed());
}

// The server drops only an empty filegroup, so its files must go first through
// storageRemoveFileSql.
QString storageRemoveFileGroupSql(const QString& database, const QString& group, const ScriptEnv& env)
{
    return alterDatabase(database, env) + u" remove filegroup "_s + env.BracketRawName(group);
}

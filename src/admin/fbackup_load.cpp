/*
 * Builds the catalog queries behind the backup and restore windows and turns their results into
 * plain Qt values. Each load function pairs with a query builder: it opens the query on the
 * caller's connection and picks cells by position, so a builder's column order is part of its
 * contract. Where the query text starts with a use line, a SessionDatabaseKeeper brackets the
 * read.
 */
#include "admin/fbackup_load.h"

#include "admin/admin_model.h"
#include "core/qvsub_sessiondb.h"
#include "core/qvsub_text.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

CatalogQuery backupHistoryQuery()
{
    // One backup set can span several media families, so this may return several rows. The
    // database name fills two placeholders, which is why the loader passes it twice.
    return {u"backup.history"_s,
            Use(u"master"_s) + u"select a.physical_device_name        "_s + u"from msdb.dbo.backupmediafamily a    "_s
                + u"left outer join msdb.dbo.backupset b "_s + u"on a.media_set_id = b.media_set_id   "_s
                + u"where b.database_name = :DB          "_s
                + u"and b.backup_set_id = (select max(backup_set_id) from msdb.dbo.backupset where database_name = :DBSUB)"_s};
}

CatalogQuery backupFolderQuery()
{
    return {u"backup.folder"_s,
            u"declare @BackupDirectory nvarchar(512) \r\n"
            u"exec master.dbo.xp_instance_regread N'HKEY_LOCAL_MACHINE', "
            u"N'Software\\Microsoft\\MSSQLServer\\MSSQLServer', N'BackupDirectory', @BackupDirectory OUTPUT\r\n"
            u"select @BackupDirectory"_s};
}

CatalogQuery backupFileQuery(const ServerKind& server, const QString& database)
{
    // Both branches return database, file group and file in that order, because loadBackupFiles
    // reads columns 0, 1 and 2.
    if (server.version < 9)
        return {u"backup.files"_s,
                Use(database)
                    + u"select :DB,                                         filegroup_name(groupid),                     "
                      u"name                                    from sysfiles                               "
                      u"where fileproperty(name, 'IsLogFile') = 0 order by groupid asc"_s};
    // master_files covers the whole server, but filegroup_name and fileproperty answer for the
    // current database, so the use line is needed here too.
    return {u"backup.files"_s,
            Use(database)
                + u"select db_name(database_id),                       filegroup_name(data_space_id),              "
                  u"name                                 from master.sys.master_files                "
                  u"where database_id = db_id(:DB)                and fileproperty(name, 'IsLogFile') = 0 "
                  u"order by data_space_id asc"_s};
}

QString loadBackupFolder(Connection& db)
{
    Query q(&db);
    OpenCatalogQuery(q, backupFolderQuery(), {});
    return q.loadedCount() > 0 ? CatalogCell(q, 0, 0) : QString();
}

QStringList loadBackupHistory(Connection& db, const QString& database)
{
    // The keeper must exist before the query moves the session. The inner block then destroys the
    // query before restore runs.
    SessionDatabaseKeeper keeper(db);
    QStringList files;
    {
        Query q(&db);
        OpenCatalogQuery(q, backupHistoryQuery(), {database, database});
        files = CatalogColumn(q);
    }
    keeper.restore();
    return files;
}

QString backupDefaultDestination(const QString& folder, const QString& database)
{
    // Folder " D:\Backup " and database "Sales" join D:\Backup with Sales.bak.
    return JoinServerPath(folder.trimmed(), database.trimmed() + u".bak"_s);
}


QList<BackupFileRow> loadBackupFiles(Connection& db, const ServerKind& server, const QString& database)
{
    SessionDatabaseKeeper keeper(db);
    QList<BackupFileRow> rows;
    {
        Query q(&db);
        OpenCatalogQuery(q, backupFileQuery(server, database), {database});
        for (int row = 0; row < q.loadedCount(); ++row)
            rows.append({false, CatalogCell(q, row, 0), CatalogCell(q, row, 1), CatalogCell(q, row, 2)});
    }
    keeper.restore();
    return rows;
}

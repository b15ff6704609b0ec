/*
 * Builds catalog queries as text and works out the field values around a bulk copy, without
 * running any SQL or touching a disk: QFileInfo serves here only to split paths. The per-database
 * queries take one database name, such as the database list query returns, and yield rows of
 * database, schema and name. Those three parts are also what the preselection compares. The
 * functions keep no state between calls, so each result depends only on its arguments.
 */
#include "datatools/floader_model.h"

#include "core/qvsub_text.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kLoaderCrLf = u"\r\n"_s;

// The database as the catalog names it: a name that looks bracketed is still a name.
QString loaderBracket(const QString& database)
{
    return BracketIdentifier(database, BracketRule{false, true});
}

QString loaderLiteral(const QString& database)
{
    // The N prefix makes it a Unicode literal; without it, characters outside the server's code
    // page would be lost.
    return u"N"_s + QuoteSQLString(database);
}

} // namespace

QString LoaderDatabaseListSql()
{
    // has_dbaccess gives 0 or null for a database that cannot be used, and the test for 1 drops
    // both.
    return u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s;
}

QString LoaderObjectListSql(const QString& database, int version, bool showSys)
{
    // The name is needed in two forms: as a literal it is a constant first column, which tells
    // rows of several databases apart; bracketed, it qualifies the catalog tables.
    const QString q = loaderLiteral(database);
    const QString b = loaderBracket(database);
    // The use line must come first: schema_name, user_name, objectproperty and the unqualified
    // sys.extended_properties below work in the current database, not in the one named by the
    // brackets.
    QString sql = Use(database, BracketRule{false, true});
    if (version >= 9) {
        sql += u"select "_s + q + u", schema_name(a.schema_id), a.name from "_s + b
               + u".sys.objects as a left outer join "_s + b
               + u".sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 "
                 u"where a.type in (N'S',N'U',N'V') "
                 u"and (a.type not in(N'S',N'U') or a.object_id in (select object_id from "_s
               + b + u".sys.tables)) "_s;
        if (!showSys) {
            sql += kLoaderCrLf
                   + u" and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id "
                     u"from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name "
                     u"= N'microsoft_database_tools_support') is null) "_s;
        }
        return sql;
    }
    sql += u"select "_s + q + u", user_name(a.uid), a.name from "_s + b + u".dbo.sysobjects as a left outer join "_s + b
           + u".dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0 "
             u" where a.xtype in (N'S',N'U',N'V')"_s;
    // The outer filter admits only S, U and V, so of the types listed here only V can match: views
    // go by their shipped or system property, tables by type S or the name dtproperties.
    if (!showSys) {
        sql += kLoaderCrLf
               + u" and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', "
                 u"N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, "
                 u"N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, "
                 u"N'IsSystemTable') = 1)) "_s;
    }
    return sql;
}

QString LoaderSystemViewSql(const QString& database, int version, bool showSys)
{
    if (version < 9 || !showSys)
        return {};
    const QString b = loaderBracket(database);
    return u"select "_s + loaderLiteral(database) + u", schema_name(a.schema_id), a.name from "_s + b
           + u".sys.all_views as a left outer join "_s + b
           + u".sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 "_s;
}

LoaderProposal ProposeFromFile(const QString& file, bool isFormatFile, const QString& dataField,
                               const QString& objectBox, const QString& logField, const QString& storedLogFile,
                               const QString& tempDir)
{
    LoaderProposal p;
    if (file.trimmed().isEmpty())
        return p;
    // For "/out/db.dbo.t.fmt" the base is "db.dbo.t" and the data file "/out/db.dbo.t.dat".
    // QFileInfo gives "." as the path of a bare name too, so the slash test keeps "t.fmt" as
    // "t.dat" but "./t.fmt" as "./t.dat".
    const QFileInfo info(file.trimmed());
    // The unload names its files database.schema.name + extension: only the last suffix goes.
    const QString base = info.completeBaseName();
    // File names are case-sensitive here: the unload's own name, never an upper-case twin.
    if (isFormatFile && dataField.trimmed().isEmpty())
        p.dataFile = info.path() == u"."_s && !file.contains(u'/') ? base + u".dat"_s
                                                                    : info.path() + u'/' + base + u".dat"_s;
    if (objectBox.isEmpty())
        p.object = base;
    if (!logField.trimmed().isEmpty()) {
        QString folder = storedLogFile.trimmed().isEmpty() ? QString() : QFileInfo(storedLogFile.trimmed()).path();
        // A stored log file without a folder has the path ".", which would mean the working
        // directory; tempDir takes its place.
        if (folder.isEmpty() || folder == u"."_s)
            folder = tempDir;
        if (!folder.endsWith(u'/'))
            folder += u'/';
        p.logFile = folder + base + u".LOG"_s;
    }
    return p;
}

QList<BcpObject> PreselectedObjects(const QList<BcpObject>& wanted, const QList<BcpObject>& listed)
{
    QList<BcpObject> kept;
    // The result follows the order of wanted, not of listed.
    for (const BcpObject& w : wanted) {
        for (const BcpObject& l : listed) {
            if (w.database.compare(l.database, Qt::CaseInsensitive) == 0
                && w.schema.compare(l.schema, Qt::CaseInsensitive) == 0
                && w.name.compare(l.name, Qt::CaseInsensitive) == 0) {
                kept << l;
                // Stopping at the first match lets a wanted entry add at most one object.
                break;
            }
        }
    }
    return kept;
}

QString LoaderCaption(const QString& login, const QString& server, const QString& database)
{
    return u"BCP - "_s + login + u" @ "_s + server + u'.' + database;
}

QString LoaderSaveFolder(const QString& field)
{
    const QString folder = field.trimmed();
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

int LoaderNumber(const QString& field)
{
    bool ok = false;
    const int value = field.trimmed().toInt(&ok);
    // Text beyond the range of int, such as "2147483648", fails to convert and also gives 0.
    return ok ? value : 0;
}

QString LoaderNumberText(int value)
{
    return value == 0 ? QString() : QString::number(value);
}

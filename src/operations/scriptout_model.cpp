#include "operations/scriptout_model.h"

#include "core/qvsub_file.h"
#include "core/qvsub_text.h"
#include "operations/nametable_sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Folder path of parts under root, ending in "/".
QString under(const QString& root, const QStringList& parts)
{
    QString path = root;
    for (const QString& part : parts)
        path += part + u'/';
    return path;
}

} // namespace

QString ScriptRootFolder(const QString& scriptPath)
{
    return scriptPath.endsWith(u'/') ? scriptPath : scriptPath + u'/';
}

QString OutsideFolderReason(const QString& path)
{
    return u"ファイルの場所が出力先フォルダの外になります: %1"_s.arg(QDir::toNativeSeparators(path));
}

bool LiesUnder(const QString& root, const QString& path)
{
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(root) + u'/');
}

bool IsIndexListing(int nodeImage, int parentImage)
{
    return nodeImage == 46 || parentImage == 46;
}

ScriptFilePlan planScriptFiles(const ScriptRunOptions& options, const ScriptItem& item)
{
    ScriptFilePlan plan;
    if (options.oneScript) {
        plan.path = options.scriptPath;
        return plan;
    }
    const QString root = ScriptRootFolder(options.scriptPath);
    const QString database = FileNamePart(item.subItems.value(0));
    const QString schema = FileNamePart(item.subItems.value(1));
    const QString typeName = item.subItems.value(2);
    const QString type = FileNamePart(typeName);

    QString base;
    if (!item.scriptName.isEmpty())
        base = item.scriptName;
    else if (typeName == u"INDEX"_s)
        base = item.subItems.value(item.indexListing ? 3 : 5) + u'.' + item.caption + u".SQL"_s;
    else
        base = item.caption + u".SQL"_s;
    const QString fileName = FileNamePart(base);

    if (!options.dir)
        plan.folder = root;
    else if (options.typesFirst)
        plan.folder = under(root, {type, database, schema});
    else
        plan.folder = under(root, {database, schema, type});
    plan.path = plan.folder + fileName;

    if (options.grant && options.grantMode == 1) {
        plan.grantPlace = GrantPlace::ObjectFile;
        plan.grantFolder = options.typesFirst ? under(root, {u"GRANT"_s, database, schema})
                                              : under(root, {database, schema, u"GRANT"_s});
        plan.grantPath = plan.grantFolder + fileName;
    } else if (options.grant && options.grantMode == 2) {
        plan.grantPlace = GrantPlace::Collection;
        if (!options.dir)
            plan.grantFolder = root;
        else if (options.typesFirst)
            plan.grantFolder = under(root, {type});
        else
            plan.grantFolder = under(root, {database, schema});
        plan.grantPath = plan.grantFolder + u"_GRANT.SQL"_s;
    }
    plan.outside = !LiesUnder(root, plan.path) || (!plan.grantPath.isEmpty() && !LiesUnder(root, plan.grantPath));
    return plan;
}

bool OpensAnew(bool sameName, bool exists, bool createdThisRun)
{
    return !createdThisRun && (sameName || !exists);
}

std::unique_ptr<QFile> ScriptFileSet::open(const QString& folder, const QString& path, bool sameName, bool* created)
{
    if (!QDir().mkpath(folder))
        throw ScriptRunError(u"フォルダ %1 を作成できません。"_s.arg(QDir::toNativeSeparators(folder)));
    const bool anew = OpensAnew(sameName, QFileInfo::exists(path), m_created.contains(path));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(anew ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::WriteOnly | QIODevice::Append))
        throw ScriptRunError(u"ファイル %1 を開けません。\n%2"_s.arg(path, file->errorString()));
    if (anew)
        m_created.insert(path);
    if (created)
        *created = anew;
    return file;
}

std::unique_ptr<QFile> ScriptFileSet::openAppending(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        throw ScriptRunError(u"ファイル %1 を開けません。\n%2"_s.arg(path, file->errorString()));
    return file;
}

QString KeyConstraintIndexSql(int version, const QString& database)
{
    const QString db = BracketRawName(database, true);
    if (version >= 9)
        return u"select k.name from %1.sys.key_constraints k inner join %1.sys.schemas s on s.schema_id = k.schema_id"
               u" where s.name = :OWNER and k.name = :NAME"_s.arg(db);
    return u"select o.name from %1.dbo.sysobjects o inner join %1.dbo.sysusers u on u.uid = o.uid"
           u" where u.name = :OWNER and o.name = :NAME and o.xtype in (N'PK', N'UQ')"_s.arg(db);
}

QString IndexTableSql(int version, const QString& database)
{
    const QString db = BracketRawName(database, true);
    if (version >= 9)
        return u"select o.name from %1.sys.indexes i inner join %1.sys.objects o on o.object_id = i.object_id"
               u" inner join %1.sys.schemas s on s.schema_id = o.schema_id where i.name = :NAME and s.name = :OWNER"_s
            .arg(db);
    return u"select o.name from %1.dbo.sysindexes i inner join %1.dbo.sysobjects o on o.id = i.id"
           u" inner join %1.dbo.sysusers u on u.uid = o.uid where i.name = :NAME and u.name = :OWNER"_s.arg(db);
}

QString ScriptNameLookupSql(const QStringList& nameTableParts, const QString& connectionDatabase)
{
    return u"SELECT SCRIPT_NAME FROM "_s + NameTableInDatabaseSql(nameTableParts, connectionDatabase) +
           u" WHERE DATABASE_NAME = :DATABASE_NAME AND OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME"
           u" AND OBJECT_TYPE = :OBJECT_TYPE"_s;
}

QString ScriptRunDoneText(const QList<ObjectFailure>& failed, const QList<ObjectFailure>& partial)
{
    QString text = u"スクリプトが出力されました。"_s;
    if (!failed.isEmpty())
        text += u"\n\n"_s + FailureListText(u"出力できなかったオブジェクト"_s, failed);
    if (!partial.isEmpty())
        text += u"\n\n"_s + FailureListText(u"一部を出力できなかったオブジェクト"_s, partial);
    return text;
}

bool ScriptRunFailures::note(const QString& name, const QString& failure, const QString& skipped)
{
    if (!failure.isEmpty()) {
        failed << ObjectFailure{name, failure};
        return false;
    }
    if (!skipped.isEmpty())
        partial << ObjectFailure{name, skipped};
    return true;
}

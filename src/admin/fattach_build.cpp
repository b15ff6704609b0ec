/*
 * Builds the attach window's server text and takes server paths apart as plain strings, without
 * touching a file system.
 */
#include "admin/fattach_build.h"

#include "admin/admin_model.h"

using namespace Qt::StringLiterals;

CatalogQuery attachPrimaryFileQuery(int level)
{
    return {u"attach.checkPrimaryFile"_s + QString::number(level),
            u"dbcc checkprimaryfile (:FILE , %1)"_s.arg(level)};
}

QString attachStatement(const QString& name, const QStringList& files)
{
    QString sql = u"sp_attach_db "_s + NameLiteral(name);
    for (const QString& file : files)
        sql += u',' + NameLiteral(file);
    return sql;
}

namespace {

qsizetype lastSeparatorOf(const QString& path)
{
    // lastIndexOf gives -1 for an absent separator, so the larger result is the later one, or -1
    // for a bare name.
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

} // namespace

QString attachFileKind(const QString& path)
{
    // The folder is cut off first so that a dot in it cannot count: "D:\a.mdf\log" leaves "log",
    // which has no extension.
    const QString name = path.trimmed().mid(lastSeparatorOf(path.trimmed()) + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot).toUpper();
    if (extension == u".MDF"_s || extension == u".NDF"_s)
        return u"DATA"_s;
    if (extension == u".LDF"_s)
        return u"LOG"_s;
    return {};
}

QString attachFolderOf(const QString& path)
{
    const QString trimmed = path.trimmed();
    const qsizetype cut = lastSeparatorOf(trimmed);
    return cut < 0 ? QString() : trimmed.left(cut + 1);
}

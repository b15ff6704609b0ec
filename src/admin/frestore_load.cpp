#include "admin/frestore_load.h"

#include "admin/admin_model.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

// The statements carry their file names as literals: nothing in them is a parameter.
void openLiteralQuery(Query& q, const CatalogQuery& query)
{
    q.close();
    q.setParamCreation(false);
    q.params().clear();
    q.setQueryId(query.id);
    q.setSQL(query.sql);
    q.open();
}

constexpr int kHeaderName = 0;
constexpr int kHeaderType = 2;
constexpr int kHeaderPosition = 5;
constexpr int kHeaderDatabase = 9;

} // namespace

CatalogQuery restoreHeaderQuery(const QString& file)
{
    return {u"restore.headeronly"_s, u"restore headeronly from disk = "_s + NameLiteral(file)};
}

CatalogQuery restoreSetNameQuery(const QString& file)
{
    return {u"restore.setname"_s, u"restore headeronly from disk = "_s + NameLiteral(file) + u" with nounload"_s};
}

CatalogQuery restoreFileListQuery(const QStringList& files)
{
    QStringList disks;
    for (const QString& f : files)
        disks << u"disk = "_s + NameLiteral(f);
    return {u"restore.filelistonly"_s, u"restore filelistonly from "_s + disks.join(u", "_s)};
}

QList<RestoreSet> loadRestoreSets(Connection& db, const QString& file, RestoreKind kind)
{
    Query q(&db);
    openLiteralQuery(q, restoreHeaderQuery(file));
    QList<RestoreSet> sets;
    for (int row = 0; row < q.loadedCount(); ++row) {
        const int type = CatalogCell(q, row, kHeaderType).trimmed().toInt();
        if (!RestoreKindLists(kind, type))
            continue;
        sets.append({true, CatalogCell(q, row, kHeaderName), BackupTypeText(type), CatalogCell(q, row, kHeaderDatabase),
                     CatalogCell(q, row, kHeaderPosition)});
    }
    return sets;
}

QString loadBackupSetName(Connection& db, const QString& file)
{
    Query q(&db);
    openLiteralQuery(q, restoreSetNameQuery(file));
    return q.loadedCount() > 0 ? CatalogCell(q, 0, kHeaderName).trimmed() : QString();
}

QList<RestoreFileInfo> loadRestoreFiles(Connection& db, const QStringList& files)
{
    Query q(&db);
    openLiteralQuery(q, restoreFileListQuery(files));
    QList<RestoreFileInfo> list;
    for (int row = 0; row < q.loadedCount(); ++row)
        list.append({CatalogCell(q, row, 0), CatalogCell(q, row, 1), CatalogCell(q, row, 2).trimmed()});
    return list;
}

/*
 * Reads backup files through the server and turns the result rows into the restore model's plain
 * structs. Three builders write the statements, and the loaders open them on a query of their own
 * over the given connection and walk the loaded rows. The header read asks file by file and merges
 * a set met in several files, while the file list read names all its files in one statement. No
 * error is caught here, so a failed read ends the load and reaches the caller.
 */
#include "admin/frestore_load.h"

#include "admin/admin_model.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

// The statements carry their file names as literals: nothing in them is a parameter.
void openLiteralQuery(Query& q, const CatalogQuery& query)
{
    // The order counts: loadRestoreSets reuses one query for file after file, so the old result is
    // closed first, and parameter creation is off before the new text arrives.
    q.close();
    q.setParamCreation(false);
    q.params().clear();
    q.setQueryId(query.id);
    q.setSQL(query.sql);
    q.open();
}

// Zero-based places in the header result; the columns that are looked up by name go through
// columnNamed instead.
constexpr int kHeaderName = 0;
constexpr int kHeaderType = 2;
constexpr int kHeaderPosition = 5;
constexpr int kHeaderDatabase = 9;

// The column of the result named name; -1 when the server's version has none.
int columnNamed(const Query& q, const QString& name)
{
    for (int i = 0; i < q.fieldCount(); ++i)
        if (q.field(i).fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// What tells one backup set from another across files.
QString setIdentity(const Query& q, int row)
{
    if (const int guid = columnNamed(q, u"BackupSetGUID"_s); guid >= 0 && !CatalogCell(q, row, guid).isEmpty())
        return CatalogCell(q, row, guid);
    QStringList parts;
    for (const int col : {kHeaderName, kHeaderType, kHeaderDatabase, kHeaderPosition})
        parts << CatalogCell(q, row, col).trimmed();
    parts << CatalogCell(q, row, columnNamed(q, u"BackupStartDate"_s)).trimmed();
    // The zero character keeps neighbouring parts apart: without it "a" + "bc" and "ab" + "c"
    // would give the same identity.
    return parts.join(QChar(0));
}

} // namespace

CatalogQuery restoreHeaderQuery(const QString& file)
{
    return {u"restore.headeronly"_s, u"restore headeronly from disk = "_s + NameLiteral(file)};
}

CatalogQuery restoreSetNameQuery(const QString& file)
{
    return {u"restore.setname"_s, u"restore headeronly from disk = "_s + NameLiteral(file) + u" with nounload"_s};
}

// Needs at least one file; with an empty list the statement would end after "from".
CatalogQuery restoreFileListQuery(const QStringList& files)
{
    QStringList disks;
    for (const QString& f : files)
        disks << u"disk = "_s + NameLiteral(f);
    return {u"restore.filelistonly"_s, u"restore filelistonly from "_s + disks.join(u", "_s)};
}

QList<RestoreSet> loadRestoreSets(Connection& db, const QStringList& files, RestoreKind kind)
{
    QList<RestoreSet> sets;
    QStringList identities;
    Query q(&db);
    for (const QString& file : files) {
        openLiteralQuery(q, restoreHeaderQuery(file));
        for (int row = 0; row < q.loadedCount(); ++row) {
            // Text that is no number becomes 0, a type no kind lists, so such a row is skipped.
            const int type = CatalogCell(q, row, kHeaderType).trimmed().toInt();
            if (!RestoreKindLists(kind, type))
                continue;
            const QString identity = setIdentity(q, row);
            // identities and sets grow together, so an index found in one is valid in the other. A
            // set striped over a.bak and b.bak is appended with {a.bak}; the read of b.bak finds
            // it and makes that {a.bak, b.bak}, adding no row.
            if (const qsizetype seen = identities.indexOf(identity); seen >= 0) {
                if (!sets[seen].files.contains(file))
                    sets[seen].files << file;
                continue;
            }
            identities << identity;
            sets.append({true, CatalogCell(q, row, kHeaderName), BackupTypeText(type),
                         CatalogCell(q, row, kHeaderDatabase), CatalogCell(q, row, kHeaderPosition), {file}});
        }
        q.close();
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

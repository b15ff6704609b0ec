#include "admin/fdblist_load.h"

#include "objects/common/catalog_sql.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

// The texts carry their names as written: nothing in them is a parameter.
void openText(Query& q, const QString& id, const QString& sql)
{
    q.close();
    q.setParamCreation(false);
    q.params().clear();
    q.setQueryId(id);
    q.setSQL(sql);
    q.open();
}

// One query serves every count of a reload.
QString userCount(Query& q, int version, const QString& database)
{
    try {
        openText(q, u"dblist.userCount"_s, dbUserCountQuery(version, database));
        return q.loadedCount() > 0 ? CatalogCell(q, 0, 0) : QString();
    } catch (const DbError&) {
        // No access to that database: its count stays empty, the others still fill.
        return QString();
    }
}

} // namespace

void loadDbList(Connection& db, const DbListEnv& env, const std::function<bool()>& cancelled,
                const std::function<void(const DbListRow&)>& onRow)
{
    Query list(&db);
    openText(list, u"dblist.databases"_s, dbListQuery(env));
    Query count(&db);
    for (int row = 0; row < list.loadedCount(); ++row) {
        if (cancelled && cancelled())
            return;
        DbListRow r;
        r.name = CatalogCell(list, row, 0);
        r.owner = CatalogCell(list, row, 1);
        r.created = CatalogCell(list, row, 2);
        r.state = CatalogCell(list, row, 3);
        r.collation = CatalogCell(list, row, 4);
        r.image = DbListImage(r.name, r.state, env);
        if (r.state == u"ONLINE"_s)
            r.users = userCount(count, env.server.version, r.name);
        onRow(r);
    }
}

QString loadDbFreeSpace(Connection& db, int version, const QString& database)
{
    Query q(&db);
    openText(q, u"dblist.freeSpace"_s, dbFreeSpaceQuery(version, database));
    return q.loadedCount() > 0 ? CatalogCell(q, 0, 2) : QString();
}

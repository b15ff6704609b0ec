/*
 * Reads securables and permissions into plain records without touching a widget. A first query
 * yields the list, and for each entry kept a second one fills the states of its record. The page
 * shows and edits the result, while secResourceScript turns it straight into statements.
 */
#include "security/rsecres_load.h"

#include "platform/db/dbquery.h"

std::optional<SecResourceData> loadSecResource(Connection& db, const SecResourceSource& source, bool all)
{
    Query q(&db);
    OpenCatalogQuery(q, source.securables, source.securableParams, source.database);
    // No row at all gives nullopt; rows that are all filtered out give an empty result instead.
    const int rows = q.loadedCount();
    if (rows == 0)
        return std::nullopt;
    SecResourceData data;
    for (int r = 0; r < rows; ++r) {
        SecurableItem item{CatalogCell(q, r, 0), CatalogCell(q, r, 1).trimmed(), CatalogCell(q, r, 2).trimmed() == u'1'};
        const SecurableClass* cls = SecurableClassOfKind(source.classes, item.kindCode);
        if (!cls || !(all || item.marked))
            continue;
        // Taken after the filter, so the index fits both lists: if the second of three rows is
        // dropped, the others get 0 and 1.
        item.record = int(data.grants.size());
        data.items.append(item);
        data.grants.append(NewGrantRecord(*cls, item.name));
    }
    q.close();
    // The database's own "use" ran with the securables read; the permissions reads follow it
    // on the same session.
    for (const SecurableItem& item : std::as_const(data.items)) {
        RecGrants& record = data.grants[item.record];
        // Never null, since the record took its RsType from a class in this list.
        const SecurableClass& cls = *SecurableClassOf(source.classes, record.RsType);
        const auto [query, params] = source.permissions(cls, item.name);
        Query p(&db);
        OpenCatalogQuery(p, query, params);
        for (int r = 0; r < p.loadedCount(); ++r)
            ApplyLoadedPermission(record, cls, CatalogCell(p, r, 0), CatalogCell(p, r, 1), CatalogCell(p, r, 2));
        p.close();
    }
    return data;
}

QStringList secResourceScript(Connection& db, const SecResourceSource& source, const QString& principal,
                              const QString& headDatabase, const ScriptEnv& env)
{
    const std::optional<SecResourceData> data = loadSecResource(db, source, false);
    if (!data)
        return {};
    return grantStatements(data->grants, source.classes, principal, headDatabase, env);
}

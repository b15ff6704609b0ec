#include "objects/tables/ftable_dataselect_load.h"

#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

CatalogQuery clusteredIndexQuery(const QString& schema, const QString& name)
{
    // Each part bracketed inside the literal, so a name holding "." or a blank is found.
    return {u"table.clusteredIndex"_s,
            u"select type from sys.indexes where object_id = object_id("_s + ObjectNameLiteral({schema, name}) + u')'};
}

bool tableHasClusteredIndex(Connection& db, const QString& schema, const QString& name)
{
    Query q(&db);
    OpenCatalogQuery(q, clusteredIndexQuery(schema, name), {});
    for (const QString& type : CatalogColumn(q))
        if (type.trimmed() == u"1"_s)
            return true;
    return false;
}

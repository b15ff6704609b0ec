/*
 * Reads a schema's objects, and then the columns of chosen ones, from the catalog into plain
 * structs. Both functions match the find text here, row by row, instead of sending it with the
 * query. Each reuses one Query, so whatever is needed from a result has to be copied out before
 * the next open replaces it.
 */
#include "objects/schema/ffield_load.h"

#include "core/qvsub_objtype.h"
#include "objects/schema/ffield_build.h"
#include "platform/db/dbquery.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Cell positions in a row of fieldColumnQuery; they have to follow that query's select order.
// Position 2 is not read here.
enum ColumnField { fieldColName = 0, fieldColType = 1, fieldColPrecision = 3, fieldColScale = 4, fieldColMaxLength = 5, fieldColComment = 6 };

} // namespace

QList<FieldObject> loadFieldObjects(Connection& db, const ServerKind& server, const QString& database,
                                    const QString& schema, FieldKinds kinds, const QString& find)
{
    Query q(&db);
    OpenCatalogQuery(q, fieldTableQuery(server, kinds), {schema}, database);
    QList<FieldObject> objects;
    objects.reserve(q.loadedCount());
    for (int row = 0; row < q.loadedCount(); ++row) {
        QString name = CatalogCell(q, row, 0);
        if (!fieldFindMatches(name, find))
            continue;
        objects.append({std::move(name), ObjectTypeOfXType(CatalogCell(q, row, 1)), CatalogCell(q, row, 2)});
    }
    sortFieldObjects(objects);
    return objects;
}

QList<FieldColumn> loadFieldColumns(Connection& db, const ServerKind& server, const QString& database,
                                    const QString& schema, const QList<FieldObject>& objects, const QString& find)
{
    QList<FieldColumn> columns;
    Query q(&db);
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const FieldObject& object = objects[i];
        QString owner = schema;
        QString name = object.name;
        // A synonym is first resolved to its base object, whose owner and name then go into both
        // queries below.
        if (object.type == kObjSynonym) {
            // A base object the catalog cannot name (another database, dropped) has no columns.
            OpenCatalogQuery(q, fieldSynonymQuery(), {schema, object.name}, database);
            const bool found = q.loadedCount() > 0;
            owner = found ? CatalogCell(q, 0, 0) : QString();
            name = found ? CatalogCell(q, 0, 1) : QString();
        }
        OpenCatalogQuery(q, fieldIndexQuery(server), {owner, name}, database);
        // Copied before q is opened again for the columns. The set is built per object, so a key
        // name of one table cannot mark an equally named column of another.
        const QStringList keyList = CatalogColumn(q);
        const QSet<QString> keys(keyList.begin(), keyList.end());

        OpenCatalogQuery(q, fieldColumnQuery(server), {owner, name}, database);
        for (int row = 0; row < q.loadedCount(); ++row) {
            FieldColumn column;
            column.object = int(i);
            column.name = CatalogCell(q, row, fieldColName);
            if (!fieldFindMatches(column.name, find))
                continue;
            // With two objects picked, column Id of Orders is captioned Orders.Id; with one it is
            // just Id. A synonym's columns carry the synonym's name.
            column.caption = objects.size() > 1 ? object.name + u'.' + column.name : column.name;
            column.type = fieldColumnTypeText(CatalogCell(q, row, fieldColType), CatalogCell(q, row, fieldColMaxLength),
                                              CatalogCell(q, row, fieldColPrecision), CatalogCell(q, row, fieldColScale),
                                              server.version);
            column.comment = CatalogCell(q, row, fieldColComment);
            column.key = keys.contains(column.name);
            columns.append(column);
        }
    }
    return columns;
}

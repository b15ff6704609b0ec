/*
 * Reads what a database object uses and what uses it, as trees of CrossNode. buildUsesTree and
 * buildUsedByTree each make one CrossWalk, whose recursion asks a CrossCatalog for the direct
 * neighbours of a node, drops hidden kinds and appends the rest as children.
 * ConnectionCrossCatalog answers by running catalog queries. The walk's stop flag and its cache of
 * cross-database references last for one tree. Children go straight into the caller's root, so
 * what was read remains there after a cancel or an error.
 */
#include "objects/common/rcross_load.h"

#include "core/qvsub_objtype.h"
#include "platform/db/dbquery.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

int columnOf(const Query& q, const QString& name)
{
    for (int c = 0; c < q.fieldCount(); ++c)
        if (q.field(c).fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The order is type, then parent. Empty ones are left out, and the callers test the same emptiness
// when they build the SQL, so the SQL and this list must change together.
QVariantList parentValues(const QString& type, const QString& parent)
{
    QVariantList values;
    if (!type.isEmpty())
        values << type;
    if (!parent.isEmpty())
        values << parent;
    return values;
}

// Copies the result by column position: schema, name, type and, with four columns, database. The
// copy outlives its Query, so the walk can run further queries while it goes through the rows.
std::vector<CrossRow> readRows(Query& q, int columns)
{
    std::vector<CrossRow> rows;
    rows.reserve(size_t(q.loadedCount()));
    for (int r = 0; r < q.loadedCount(); ++r)
        rows.push_back({CatalogCell(q, r, 0), CatalogCell(q, r, 1), CatalogCell(q, r, 2),
                        columns > 3 ? CatalogCell(q, r, 3) : QString()});
    return rows;
}

class CrossWalk {
public:
    CrossWalk(CrossCatalog& catalog, const CrossSettings& settings, const QString& database)
        : m_catalog(catalog), m_settings(settings), m_database(database)
    {
    }

    // Adds what schema.name in expandDatabase uses. expandDatabase changes as the walk crosses
    // into another database, while m_database stays the one the tree started from. parent is empty
    // on the first call.
    void uses(const QString& expandDatabase, const QString& schema, const QString& name, const QString& parent,
              CrossNode& x)
    {
        if (stop())
            return;
        CrossUsesArgs args{m_database, expandDatabase, schema, name, QString(), !parent.isEmpty(),
                           m_settings.dbSelectNames};
        args.type = m_catalog.objectType(expandDatabase, schema, name);
        if (stop())
            return;
        const std::vector<CrossRow> rows = m_catalog.uses(args, parent);
        for (const CrossRow& row : rows) {
            if (m_stopped)
                return;
            QString rowDatabase = row.database.isEmpty() ? expandDatabase : row.database;
            int code = -1;
            // A row without a type is looked up in the database it names, at the price of one more
            // query; if it names none either, it is skipped.
            if (row.type.trimmed().isEmpty()) {
                if (row.database.isEmpty())
                    continue;
                if (stop())
                    return;
                code = ObjectTypeOfXType(m_catalog.rowType(row.database, row.schema, row.name));
            } else {
                code = ObjectTypeOfXType(row.type);
            }
            // A hidden kind takes its whole branch with it, since the walk does not go on through
            // it.
            if (!passes(code))
                continue;
            CrossNode child;
            // The database is shown only where it differs from the starting one: from Main, a row
            // of Sales reads "Sales.dbo.T", a row of Main or without a database "dbo.T".
            child.text = row.database != m_database && !row.database.isEmpty()
                             ? row.database + u'.' + row.schema + u'.' + row.name
                             : row.schema + u'.' + row.name;
            child.image = code;
            child.level = x.level + 1;
            child.schema = row.schema;
            child.name = row.name;
            child.subItems = {row.schema, row.name, row.database};
            x.children.push_back(std::move(child));
            // Taken after push_back, which may move the elements. It stays valid during the
            // recursion, because that appends to added.children and not to x.children.
            CrossNode& added = x.children.back();
            // With crossLevel 2 a node at level 1 is expanded and one at level 2 is not. This
            // limit also ends cycles: the walk does not remember visited objects, so A using B
            // using A can repeat until the depth is reached.
            if (added.level < m_settings.crossLevel)
                uses(rowDatabase, row.schema, row.name, crossParentName(row.schema, row.name), added);
        }
    }

    // Stays within m_database, so its nodes need no sub-items: schema and name are enough to open
    // them. The first call passes an empty type and parent, which leaves both out of the query.
    void usedBy(const QString& schema, const QString& name, const QString& type, const QString& parent,
                CrossNode& x)
    {
        if (stop())
            return;
        const std::vector<CrossRow> rows = m_catalog.usedBy(m_database, schema, name, type, parent);
        for (const CrossRow& row : rows) {
            if (m_stopped)
                return;
            const int code = ObjectTypeOfXType(row.type);
            if (!passes(code))
                continue;
            CrossNode child;
            child.text = row.schema + u'.' + row.name;
            child.image = code;
            child.level = x.level + 1;
            child.schema = row.schema;
            child.name = row.name;
            x.children.push_back(std::move(child));
            CrossNode& added = x.children.back();
            otherDatabases(m_database, row.schema, row.name, added);
            if (added.level <= m_settings.crossLevel)
                usedBy(row.schema, row.name, row.type, crossParentName(row.schema, row.name), added);
        }
    }

    // Adds the users of database.schema.name found in the chosen databases. On Azure and before
    // version 10 it adds nothing.
    void otherDatabases(const QString& database, const QString& schema, const QString& name, CrossNode& x)
    {
        if (m_settings.server.azure || m_settings.server.version < 10)
            return;
        for (const QString& g : m_settings.dbSelectNames) {
            if (stop())
                return;
            const std::vector<CrossRow> rows = naming(g, database, schema, name);
            for (const CrossRow& row : rows) {
                if (m_stopped)
                    return;
                const int code = ObjectTypeOfXType(row.type);
                if (!passes(code))
                    continue;
                // The own database's users at the first level are the used-by step's rows.
                if (g == database && x.level + 1 == 1)
                    continue;
                CrossNode child;
                child.text = g + u'.' + row.schema + u'.' + row.name;
                child.image = code;
                child.level = x.level + 1;
                child.schema = row.schema;
                child.name = row.name;
                child.subItems = {g, row.schema, row.name};
                x.children.push_back(std::move(child));
                CrossNode& added = x.children.back();
                // The user found in g becomes the object looked for: if Sales.dbo.V names the
                // table, the next round searches the chosen databases for what names Sales.dbo.V.
                if (added.level < m_settings.crossLevel)
                    otherDatabases(g, row.schema, row.name, added);
            }
        }
    }

    [[nodiscard]] bool stopped() const { return m_stopped; }

private:
    // Once set, the flag stays set and cancelled is not asked again, so the whole recursion
    // unwinds. Without a cancelled function the walk runs to its end.
    bool stop()
    {
        if (!m_stopped && m_settings.cancelled && m_settings.cancelled())
            m_stopped = true;
        return m_stopped;
    }

    [[nodiscard]] bool passes(int code) const { return !m_settings.hiddenTypes.contains(code); }

    // The objects of `other` naming database.schema.name, from one read of everything
    // `other` names in `database`. The server matched the database by its collation; the
    // names are matched here without regard to case, as the default collation compares them
    // (a code may write "DBO.ORDERS" for dbo.Orders). A copy: the caller's recursion reads
    // further pairs into the cache.
    std::vector<CrossRow> naming(const QString& other, const QString& database, const QString& schema,
                                 const QString& name)
    {
        const QString pair = other + u'\n' + database;
        auto known = m_references.find(pair);
        // Pairs that name nothing are stored too, as an empty map, so each pair is read at most
        // once per walk.
        if (known == m_references.end()) {
            QHash<QString, std::vector<CrossRow>> byName;
            for (const CrossReference& r : m_catalog.references(other, database))
                byName[nameKey(r.refSchema, r.refName)].push_back({r.schema, r.name, r.type, other});
            known = m_references.insert(pair, std::move(byName));
        }
        return known->value(nameKey(schema, name));
    }

    // The line break keeps the parts apart: without it, schema "a" with name "bc" and schema "ab"
    // with name "c" would share a key.
    static QString nameKey(const QString& schema, const QString& name)
    {
        return schema.toCaseFolded() + u'\n' + name.toCaseFolded();
    }

    CrossCatalog& m_catalog;
    const CrossSettings& m_settings;
    QString m_database;
    bool m_stopped = false;
    QHash<QString, QHash<QString, std::vector<CrossRow>>> m_references;   // by "other\ndatabase"
};

void appendText(const CrossNode& node, QString& out)
{
    out += QString(node.level, u'\t') + node.text + u"\r\n"_s;
    for (const CrossNode& child : node.children)
        appendText(child, out);
}

} // namespace

QString ConnectionCrossCatalog::objectType(const QString& database, const QString& schema, const QString& name)
{
    Query q(&m_db);
    OpenCatalogQuery(q, crossTypeQuery(), {schema, name}, database);
    return q.loadedCount() > 0 ? CatalogCell(q, 0, 0) : QString();
}

QString ConnectionCrossCatalog::rowType(const QString& database, const QString& schema, const QString& name)
{
    Query q(&m_db);
    OpenCatalogQuery(q, {u"cross.qryRowType"_s, crossRowTypeSql(schema, name)}, {}, database);
    return q.loadedCount() > 0 ? CatalogCell(q, 0, 0) : QString();
}

std::vector<CrossRow> ConnectionCrossCatalog::uses(const CrossUsesArgs& args, const QString& parent)
{
    Query q(&m_db);
    OpenCatalogQuery(q, {u"cross.qryUses"_s, crossUsesSql(m_server, args)}, parentValues({}, parent),
                     args.expandDatabase.isEmpty() ? args.database : args.expandDatabase);
    return readRows(q, 4);
}

std::vector<CrossRow> ConnectionCrossCatalog::usedBy(const QString& database, const QString& schema,
                                                     const QString& name, const QString& type, const QString& parent)
{
    Query q(&m_db);
    OpenCatalogQuery(q, {u"cross.qryUsedBy"_s, crossUsedBySql(m_server, schema, name, !type.isEmpty(), !parent.isEmpty())},
                     parentValues(type, parent), database);
    return readRows(q, 3);
}

std::vector<CrossReference> ConnectionCrossCatalog::references(const QString& other, const QString& database)
{
    Query q(&m_db);
    OpenCatalogQuery(q, {u"cross.qryOtherDb"_s, crossReferencesSql(other, database)}, {}, other);
    // Columns are found by name here, so their order in the SQL does not matter.
    const int schemaCol = columnOf(q, u"schema_name"_s);
    const int nameCol = columnOf(q, u"object_name"_s);
    const int typeCol = columnOf(q, u"type"_s);
    const int refSchemaCol = columnOf(q, u"referenced_schema_name"_s);
    const int refNameCol = columnOf(q, u"referenced_entity_name"_s);
    std::vector<CrossReference> rows;
    rows.reserve(size_t(q.loadedCount()));
    for (int r = 0; r < q.loadedCount(); ++r)
        rows.push_back({CatalogCell(q, r, schemaCol), CatalogCell(q, r, nameCol), CatalogCell(q, r, typeCol),
                        CatalogCell(q, r, refSchemaCol), CatalogCell(q, r, refNameCol)});
    return rows;
}

// Appends to root's children only; its text and names are the caller's to set. False means
// cancelled, not that nothing was found.
bool buildUsesTree(CrossCatalog& catalog, const CrossSettings& settings, const QString& database,
                   const QString& schema, const QString& name, CrossNode& root)
{
    CrossWalk walk(catalog, settings, database);
    walk.uses(database, schema, name, QString(), root);
    return !walk.stopped();
}

bool buildUsedByTree(CrossCatalog& catalog, const CrossSettings& settings, const QString& database,
                     const QString& schema, const QString& name, CrossNode& root)
{
    CrossWalk walk(catalog, settings, database);
    walk.usedBy(schema, name, QString(), QString(), root);
    // Runs second, so users in the own database stand first below the root.
    walk.otherDatabases(database, schema, name, root);
    return !walk.stopped();
}

QString crossTreeText(const CrossNode& root)
{
    QString out;
    appendText(root, out);
    return out;
}

QStringList pruneDbSelectNames(const QStringList& names, const QStringList& accessible)
{
    QStringList kept;
    // The order of names is kept, and the comparison is case-sensitive: "sales" is dropped if only
    // "Sales" is accessible.
    for (const QString& n : names)
        if (accessible.contains(n))
            kept << n;
    return kept;
}

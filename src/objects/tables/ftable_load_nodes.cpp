// The table window's constraint list: constraints, indexes and triggers of one table.
#include "objects/tables/ftable_load.h"

#include "platform/db/dbquery.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Only "1" means disabled; other text, an empty cell included, reads as ENABLED.
QString enabledState(const QString& disabledFlag)
{
    return disabledFlag == u"1"_s ? u"DISABLED"_s : u"ENABLED"_s;
}

// Reads the three groups for one table. Each read method walks its own query and uses the shared
// m_lookup for the details of the current row, so a lookup does not disturb the rows being walked.
// readConstraints has to run before readIndexes, which needs the key names it collects. The
// connection and the env are held by reference and must outlive the reader.
class NodeReader {
public:
    NodeReader(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
               const QString& name)
        : m_db(db), m_env(env), m_database(database), m_schema(schema), m_name(name), m_lookup(&db)
    {
    }

    void readConstraints(ConstraintGroup& group, QSet<QString>& keyNames);
    void readIndexes(ConstraintGroup& group, const QSet<QString>& keyNames);
    void readTriggers(ConstraintGroup& group);

private:
    // The first column of every row of a lookup, in order.
    QStringList firstColumn(const CatalogQuery& query, const QVariantList& values, bool bracketed);
    QString foreignKeyParam(const QString& constraint);

    Connection& m_db;
    const ScriptEnv& m_env;
    QString m_database;
    QString m_schema;
    QString m_name;
    // Reopened for each lookup, so its rows must be copied out before the next helper is called.
    Query m_lookup;
};

QStringList NodeReader::firstColumn(const CatalogQuery& query, const QVariantList& values, bool bracketed)
{
    // The values are matched to the query's parameters by order, which differs between queries:
    // the key and check lookups take name then schema, the foreign key lookup schema then name.
    OpenCatalogQuery(m_lookup, query, values, m_database);
    QStringList names;
    names.reserve(m_lookup.loadedCount());
    for (int row = 0; row < m_lookup.loadedCount(); ++row) {
        const QString text = CatalogCell(m_lookup, row, 0);
        names << (bracketed ? m_env.BracketRawName(text) : text);
    }
    m_lookup.close();
    return names;
}

QString NodeReader::foreignKeyParam(const QString& constraint)
{
    OpenCatalogQuery(m_lookup, foreignKeyColumnsQuery(m_env.server), {m_schema, constraint}, m_database);
    // Without rows the text stays empty instead of becoming a bare "() REFERENCES".
    if (m_lookup.isEmpty())
        return {};
    QStringList own;
    QStringList referenced;
    for (int row = 0; row < m_lookup.loadedCount(); ++row) {
        own << m_env.BracketRawName(CatalogCell(m_lookup, row, 0));
        referenced << m_env.BracketRawName(CatalogCell(m_lookup, row, 3));
    }
    // A foreign key references a single table, so its schema and name are taken from the first
    // row. Own columns a and b paired with x and y of T give "(a, b) REFERENCES T (x, y)", apart
    // from brackets and schema prefix.
    const QString table = GetSchemaPrefixEx(m_env, CatalogCell(m_lookup, 0, 1), m_schema) +
                          m_env.BracketRawName(CatalogCell(m_lookup, 0, 2));
    m_lookup.close();
    return u'(' + own.join(u", "_s) + u") REFERENCES "_s + table + u" ("_s + referenced.join(u", "_s) + u')';
}

void NodeReader::readConstraints(ConstraintGroup& group, QSet<QString>& keyNames)
{
    Query q(&m_db);
    OpenCatalogQuery(q, tableConstraintQuery(m_env.server), {m_schema, m_name}, m_database);
    for (int row = 0; row < q.loadedCount(); ++row) {
        // Catalog type codes can be padded to two characters; untrimmed, "F " would match none of
        // the branches below.
        const QString type = CatalogCell(q, row, 2).trimmed();
        // Defaults are left out of the list; readColumns already puts them into each column's
        // defaultValue.
        if (type == u"D"_s)
            continue;
        ConstraintNode node;
        node.schema = CatalogCell(q, row, 0);
        node.name = CatalogCell(q, row, 1);
        node.image = 66;
        if (type == u"PK"_s || type == u"UQ"_s) {
            node.kind = type == u"PK"_s ? u"PRIMARY KEY"_s : u"UNIQUE KEY"_s;
            node.param = u'(' + firstColumn(keyColumnsQuery(), {node.name, m_schema}, true).join(u", "_s) + u')';
            // Remembered so that readIndexes can leave out the index behind this key.
            keyNames.insert(node.name);
        } else if (type == u"F"_s) {
            node.kind = u"FOREIGN KEY"_s;
            node.param = foreignKeyParam(node.name);
        } else if (type == u"C"_s) {
            node.kind = u"CHECK"_s;
            const QStringList clauses = firstColumn(checkClauseQuery(), {node.name, m_schema}, false);
            // If the lookup gives several rows, the last one is shown.
            node.param = clauses.isEmpty() ? QString() : clauses.last();
        }
        node.state = enabledState(CatalogCell(q, row, 3));
        group.children << node;
    }
}

void NodeReader::readIndexes(ConstraintGroup& group, const QSet<QString>& keyNames)
{
    Query q(&m_db);
    OpenCatalogQuery(q, tableIndexQuery(m_env.server), {m_schema, m_name}, m_database);
    for (int row = 0; row < q.loadedCount(); ++row) {
        const QString schema = CatalogCell(q, row, 0);
        const QString index = CatalogCell(q, row, 1);
        // A key's index is shown as its constraint.
        if (keyNames.contains(index) && schema == m_schema)
            continue;
        QString columns = firstColumn(indexColumnsQuery(m_env.server, false), {m_schema, m_name, index}, false)
                              .join(u", "_s);
        if (columns.isEmpty())
            continue;   // the heap's row
        // Included columns follow the key columns in parentheses, without a blank: keys a and b
        // with c included show as "a, b(c)".
        if (m_env.server.version >= 9) {
            const QStringList included =
                firstColumn(indexColumnsQuery(m_env.server, true), {m_schema, m_name, index}, false);
            if (!included.isEmpty())
                columns += u'(' + included.join(u", "_s) + u')';
        }
        // The values follow the field order of ConstraintNode: name, image, kind, param, state,
        // schema. captureSideList picks indexes by the 46 and triggers by the 57 set in
        // readTriggers.
        group.children << ConstraintNode{index,
                                         46,
                                         CatalogCell(q, row, 2) == u"1"_s ? u"UNIQUE INDEX"_s : u"NONUNIQUE INDEX"_s,
                                         columns,
                                         enabledState(CatalogCell(q, row, 3)),
                                         schema};
    }
}

void NodeReader::readTriggers(ConstraintGroup& group)
{
    Query q(&m_db);
    OpenCatalogQuery(q, tableTriggerQuery(m_env.server), {m_schema, m_name}, m_database);
    // In the order of result columns 3, 4 and 5, which the loop below reads as 3 + i.
    static const QString kEvents[] = {u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s};
    for (int row = 0; row < q.loadedCount(); ++row) {
        QStringList events;
        for (int i = 0; i < 3; ++i) {
            if (CatalogCell(q, row, 3 + i) == u"1"_s)
                events << kEvents[i];
        }
        QString param = events.join(u", "_s);
        // The timing goes in front of the joined events: insert and update flags with the after
        // flag give "AFTER INSERT, UPDATE". If both timing flags were set, INSTEAD OF would win.
        if (CatalogCell(q, row, 6) == u"1"_s)
            param.prepend(u"INSTEAD OF "_s);
        else if (CatalogCell(q, row, 7) == u"1"_s)
            param.prepend(u"AFTER "_s);
        group.children << ConstraintNode{CatalogCell(q, row, 1), 57, u"TRIGGER"_s, param, enabledState(CatalogCell(q, row, 2)),
                                         CatalogCell(q, row, 0)};
    }
}

} // namespace

QList<ConstraintGroup> loadConstraintNodes(Connection& db, const ScriptEnv& env, const QString& database,
                                           const QString& schema, const QString& name)
{
    QList<ConstraintGroup> groups = emptyConstraintGroups();
    // A new table has no name yet, so it gets the empty groups without a query.
    if (name.isEmpty())
        return groups;
    NodeReader reader(db, env, database, schema, name);
    QSet<QString> keyNames;
    // Fills keyNames for the next call; with the two swapped, the indexes of primary and unique
    // keys would be listed a second time as plain indexes.
    reader.readConstraints(groups[kConstraintGroup], keyNames);
    reader.readIndexes(groups[kIndexGroup], keyNames);
    reader.readTriggers(groups[kTriggerGroup]);
    return groups;
}

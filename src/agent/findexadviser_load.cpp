#include "agent/findexadviser_load.h"

#include "agent/findexadviser_sql.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_text.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "shell/shell_sql.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kAdviserTableType = 45;

// The first column of every row; the rows are on the client before the next statement, as the
// session serves one active statement.
QStringList readNames(Connection& db, const QString& sql, const QStringList& params)
{
    Query q(&db);
    q.setParamCreation(true);
    q.setSQL(sql);
    for (int i = 0; i < params.size(); ++i)
        q.params()[i].setAsWideString(params[i]);
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.field(0).asString();
    q.close();
    return names;
}

// use is the database's use line, or "" for the session's current database.
bool isAdviserTable(Connection& db, const ServerKind& server, const QString& use, const QString& schema,
                    const QString& table)
{
    const QStringList types = readNames(db, use + AdviserTypeSql(server), {schema, table});
    return !types.isEmpty() && ObjectTypeOfXType(types.first()) == kAdviserTableType;
}

struct IndexHead {
    QString schema;
    QString name;
    bool unique = false;
};

QList<IndexHead> readIndexHeads(Connection& db, const ServerKind& server, const AdviserTable& table)
{
    Query q(&db);
    q.setParamCreation(true);
    q.setSQL(AdviserIndexSql(server));
    q.params()[0].setAsWideString(table.schema);
    q.params()[1].setAsWideString(table.table);
    q.open();
    QList<IndexHead> heads;
    for (; !q.eof(); q.next())
        heads.append({q.field(0).asString(), q.field(1).asString(), !q.field(2).isNull() && q.field(2).asInteger() == 1});
    q.close();
    return heads;
}

} // namespace

std::optional<QList<AdviserIndexRow>> loadAdviserIndexes(Connection& db, const ServerKind& server,
                                                         const AdviserTable& table, const QList<PlanIndex>& plan)
{
    // Each table in its own database: a three-part name's column reads leave the session in
    // another database, where the next bare name would not be found. The index read below
    // runs where this use line put the session.
    if (!isAdviserTable(db, server, Use(table.database), table.schema, table.table))
        return std::nullopt;
    QList<AdviserIndexRow> rows;
    for (const IndexHead& head : readIndexHeads(db, server, table)) {
        const QStringList params{table.schema, table.table, head.name};
        QStringList keys = readNames(db, AdviserKeyColumnSql(server, table.database), params);
        for (QString& key : keys)
            key = BracketRawName(key);
        QString columns = keys.join(u", "_s);
        if (server.version >= 9) {
            // The table's own database: a three-part FROM name lives elsewhere than the one chosen.
            const QStringList included = readNames(db, AdviserIncludedColumnSql(table.database), params);
            if (!included.isEmpty())
                columns += u'(' + included.join(u", "_s) + u')';
        }
        if (columns.isEmpty())
            continue;
        const bool used = std::any_of(plan.begin(), plan.end(), [&head](const PlanIndex& p) {
            return p.owner == head.schema && p.index == head.name;
        });
        rows.append({head.name, head.unique, columns, used});
    }
    return rows;
}

QString loadAdviserDefaultSchema(Connection& db, const ServerKind& server, const QString& database,
                                 const QString& currentDatabase, const QString& currentSchema)
{
    if (database.isEmpty() || database == currentDatabase)
        return currentSchema;
    try {
        Query q(&db);
        q.setParamCreation(false);
        q.setSQL(AdviserDefaultSchemaSql(server, database));
        q.open();
        return q.isEmpty() || q.field(0).isNull() ? currentSchema : q.field(0).asString();
    } catch (const DbError&) {
        // Names still resolve against the connection's schema; a failed read of a default is
        // no reason to stop the user's work with a box.
        return currentSchema;
    }
}

SessionProposalLookups::SessionProposalLookups(Connection& db, const ServerKind& server)
    : m_db(db), m_server(server)
{
}

bool SessionProposalLookups::isTable(const QString& database, const QString& schema, const QString& table)
{
    return isAdviserTable(m_db, m_server, Use(database), schema, table);
}

bool SessionProposalLookups::hasColumn(const QString& database, const QString& schema, const QString& table,
                                       const QString& column)
{
    return !readNames(m_db, AdviserColumnLookupSql(database), {schema, table, column}).isEmpty();
}

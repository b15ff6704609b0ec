/*
 * Fills a MatrixBuilder from the server, one selected object at a time. For each object the item
 * is added first, then its queries run with a line that switches to the object's database, and
 * every row read becomes a mark on that item. The object pages first ask for the object's type
 * letters, which shape the main query; the column page first collects the primary key columns,
 * which decide the mark. The whole run changes the session's database, so it is bracketed by
 * remembering and restoring it.
 */
#include "operations/fmatrix_load.h"

#include "core/qvsub_objtype.h"
#include "core/qvsub_text.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// A query whose :NAME markers take the schema and the name by position.
class ItemQuery {
public:
    // Parameter creation must be on before the text is set, since that is what makes the two
    // parameters filled below. The text must hold the schema's marker first and the name's second,
    // whatever they are called.
    ItemQuery(Connection& db, const QString& sql, const MatrixItem& item) : m_q(&db)
    {
        m_q.setParamCreation(true);
        m_q.setSQL(sql);
        m_q.params()[0].setAsWideString(item.schema);
        m_q.params()[1].setAsWideString(item.name);
        m_q.open();
    }
    ~ItemQuery() { m_q.close(); }
    ItemQuery(const ItemQuery&) = delete;
    ItemQuery& operator=(const ItemQuery&) = delete;
    Query& q() { return m_q; }

private:
    Query m_q;
};

void run(Connection& db, const QString& sql)
{
    Query q(&db);
    q.setParamCreation(false);
    q.setSQL(sql);
    q.execSQL();
}

QString cell(Query& q, int col)
{
    return q.field(col).asString();
}

void readObjectItem(Connection& db, MatrixPage page, const MatrixItem& item, const QString& use, int index,
                    MatrixBuilder& builder, const ServerKind& server)
{
    run(db, use);
    // Stays empty when the object is not found; the main query is then built without the parts
    // meant for tables and triggers. The inner scope closes this query before the next one opens.
    QString xtype;
    {
        ItemQuery x(db, matrixXTypeSql(use), item);
        if (!x.q().eof())
            xtype = cell(x.q(), 0);
    }
    ItemQuery related(db, matrixObjectSql(page, server, use, xtype, item.schema, item.name), item);
    for (Query& q = related.q(); !q.eof(); q.next())
        builder.mark(index, cell(q, 0), cell(q, 1), ObjectTypeOfXType(cell(q, 2)), u"○"_s);
}

void readFieldItem(Connection& db, const MatrixItem& item, const QString& use, int index, MatrixBuilder& builder,
                   const ServerKind& server)
{
    QSet<QString> keys;
    {
        ItemQuery pk(db, matrixKeySql(use), item);
        // The fourth column of sp_pkeys is the column name.
        for (Query& q = pk.q(); !q.eof(); q.next())
            keys.insert(cell(q, 3));
    }
    ItemQuery columns(db, matrixColumnSql(server, use, item.type == kObjIndex), item);
    for (Query& q = columns.q(); !q.eof(); q.next()) {
        const QString name = cell(q, 0);
        // The type text is part of the entry's key, so a column "ID" that is int in one table and
        // bigint in another gets two rows.
        const QString type = typeText(cell(q, 1), cell(q, 2), cell(q, 3), cell(q, 4), cell(q, 5), server.version);
        builder.mark(index, name, type, 0, keys.contains(name) ? u"◎"_s : u"○"_s);
    }
}

QString currentDatabase(Connection& db)
{
    Query q(&db);
    q.setParamCreation(false);
    q.setSQL(u"select db_name()"_s);
    q.open();
    const QString name = q.eof() ? QString() : cell(q, 0);
    q.close();
    return name;
}

} // namespace

bool readMatrix(Connection& db, MatrixPage page, const std::vector<MatrixItem>& items, MatrixBuilder& builder,
                const MatrixReadOptions& options)
{
    if (items.empty())
        return true;
    const BracketRule rule{options.useLowerName, false};
    const QString home = currentDatabase(db);
    // Runs after a complete read, after a cancelled one and after a failure. With no known home
    // database it does nothing.
    const auto restore = [&] {
        if (!home.isEmpty())
            run(db, Use(home, rule));
    };
    bool complete = true;
    try {
        const int n = int(items.size());
        for (int k = 0; k < n; ++k) {
            if (options.cancelled && options.cancelled()) {
                complete = false;
                break;
            }
            if (options.progress)
                options.progress(k + 1, n);
            const MatrixItem& item = items[size_t(k)];
            const QString use = Use(item.database, rule);
            if (page == MatrixPage::Fields) {
                // The item is added before its queries run, so one whose query fails still stands
                // in the grid with its headers.
                const int index = builder.addItem(item.database, item.name, item.type);
                readFieldItem(db, item, use, index, builder, options.server);
            } else {
                const int index = builder.addItem(item.name, item.database, item.type);
                readObjectItem(db, page, item, use, index, builder, options.server);
            }
        }
    } catch (...) {
        try {
            restore();
        } catch (...) {
            // The read's own failure is what the user is told; a session that cannot even go
            // back to its database will say so at its next statement.
        }
        // Passes on the failure of the read, even if restoring failed as well.
        throw;
    }
    restore();
    return complete;
}

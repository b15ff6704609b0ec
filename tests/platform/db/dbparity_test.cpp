// The scripted session stays faithful to a real driver: the same fixture statements give the
// same fields, rows, counts, messages and errors through the scripted session and through
// unixODBC and FreeTDS on the loopback TDS test server.
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dbscripted.h"
#include "platform/db/dbsqltext.h"

namespace dbparity_test {

using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/"_s + name;
}

// Everything a statement's results deliver, as lines, read straight off the back end.
QStringList transcript(Connection& c, const QString& sql, const std::vector<QVariant>& values = {})
{
    QStringList out;
    const ParsedSql parsed = parseParamMarkers(sql);
    Params params;
    for (qsizetype i = 0; i < parsed.names.size(); ++i)
        params.add(parsed.names[i]).setValue(values.at(size_t(i)));
    Command cmd;
    cmd.sql = sql;
    cmd.driverText = parsed.text;
    cmd.params = &params;
    cmd.markerParam = parsed.markerParam;
    cmd.onMessage = [&out](const DbMessage& m) { out << u"message: "_s + m.text; };
    try {
        const std::unique_ptr<DbCursor> cursor = c.session().execute(cmd);
        do {
            if (!cursor->hasColumns()) {
                if (cursor->rowCount() >= 0)
                    out << u"count: %1"_s.arg(cursor->rowCount());
                continue;
            }
            QStringList fields;
            for (const FieldDef& f : cursor->fields())
                fields << u"%1:%2"_s.arg(f.name).arg(int(f.type));
            out << u"fields: "_s + fields.join(u", "_s);
            RowStore rows;
            rows.reset(int(cursor->fields().size()));
            // Rows are written as they come, so that a failure while fetching keeps those before it.
            for (int from = 0; cursor->fetch(rows, 100) > 0; from = rows.rowCount()) {
                for (int r = from; r < rows.rowCount(); ++r) {
                    QStringList cells;
                    for (int col = 0; col < rows.columns(); ++col)
                        cells << (rows.isNull(r, col) ? u"<null>"_s : rows.text(r, col).toString());
                    out << u"row: "_s + cells.join(u" | "_s);
                }
            }
        } while (cursor->nextResult());
    } catch (const DbError& e) {
        out << u"error: %1 %2 %3 line %4"_s.arg(e.native()).arg(e.sqlState(), e.message()).arg(e.line());
    }
    return out;
}

struct Case {
    QString sql;
    std::vector<QVariant> params;
};

void expectParity(const std::vector<Case>& cases)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const QString path = fixture(u"tds-parity.json"_s);
    TdsTestServer server(path);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    const std::unique_ptr<Connection> tds = server.connection();
    ScriptedSession scripted(path);
    for (const Case& c : cases) {
        const QStringList want = transcript(scripted, c.sql, c.params);
        const QStringList got = transcript(*tds, c.sql, c.params);
        EXPECT_EQ(got, want) << c.sql.toStdString() << "\nFreeTDS:\n  " << got.join(u"\n  "_s).toStdString()
                             << "\nscripted:\n  " << want.join(u"\n  "_s).toStdString();
    }
}

TEST(Parity, ScriptedSessionAndFreeTdsDeliverTheSame)
{
    expectParity({
        {u"select name, state, is_read_only, size_mb, price from sys.databases order by name"_s, {}},
        {u"select i, l, f, d, at, day, bin, g from dbo.Typed"_s, {}},
        {u"select name from sys.tables where name like :PATTERN"_s, {u"Ord%"_s}},
        {u"delete from missing"_s, {}},
        {u"select 1 as a select * from missing"_s, {}},
    });
}

// A procedure's answer ends its statements with DONEINPROC: FreeTDS passes over their row
// counts up to the next result set and reads on past the end of the last result set into the
// counts after it. The layer gives the last such count as a result of its own and the
// scripted session answers a procedure call the same way.
TEST(Parity, RowCountAfterTheLastResultSet)
{
    expectParity({
        {u"exec dbo.batch"_s, {}},
        {u"exec dbo.counts_between"_s, {}},
        {u"exec dbo.counts_only"_s, {}},
        {u"{call dbo.counted(:A)}"_s, {1}},
    });
}

} // namespace

} // namespace dbparity_test

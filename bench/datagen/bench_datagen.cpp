// The generator's insert run (the batching loop of every run, its values made per row) against
// a raw loop that executes the same prepared INSERT from constant arrays, both through the
// data-access layer on SQLite, same batch and commit size, same connection, 10^5 rows for
// commit sizes 1, 50 and 1,000. Also the time from an Esc to the rollback at batch size 1,000.
//
// Figures: rows per second of both and their ratio (goal: the run at 0.85 of the raw loop or
// better); Esc to rollback in milliseconds (goal: below 200).
#include "bench_datagen_columns.h"
#include "bench_sqlitebig.h"
#include "datatools/fdatagen_run_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using namespace bench_datagen;

constexpr int kRows = 100'000;

class LayerRunIO final : public IDataGenRunIO {
public:
    LayerRunIO(Connection& db, int commitSize) : m_db(db), m_exec(&db), m_cols(tenColumns())
    {
        QList<DataGenListRow> rows;
        for (int i = 0; i < m_cols.size(); ++i)
            rows.append({m_cols[i].ColumnName, i});
        std::vector<QStringList> link;
        for (int i = 0; i < 100'000; ++i)
            link.push_back({QString::number(i)});
        (void)DataGenLinkQueries::Selects(m_cols, QString());
        m_links.SetTables({link});
        m_plan = DataGenPlanParams(m_cols, rows, false, {});
        m_exec.setSQL(kGenInsert);
        m_exec.params().setArraySize(DataGenBatchSize(commitSize));
        DataGenPrepareParams(m_plan, m_exec.params());
        m_timer.start();
    }
    void fill(qint64 row, int index) override
    {
        m_links.NextLinkRows(m_random);
        DataGenFillRow(m_plan, m_cols, row, index, m_random, {&m_links}, m_exec.params());
    }
    void execute(int rows) override { m_exec.execute(rows); }
    qint64 appliedRows(int) const override { return 0; }
    qint64 affectedRows() const override { return m_exec.rowsAffected(); }
    void commit() override
    {
        m_db.commit();
        m_db.startTransaction();
    }
    void rollback() override
    {
        if (m_db.inTransaction())
            m_db.rollback();
        rolledBackNs = m_timer.nsecsElapsed();
    }
    void log(const QString&) override {}
    bool askContinue(const QString&, bool&) override { return false; }
    // Esc is seen by the poll before a row; the press itself is taken at the poll before.
    bool cancelled() override
    {
        if (cancelAt < 0 || ++m_polls <= cancelAt) {
            lastPollNs = m_timer.nsecsElapsed();
            return false;
        }
        escNs = lastPollNs;
        return true;
    }
    qint64 elapsedMs() const override { return m_timer.elapsed(); }

    qint64 cancelAt = -1;
    qint64 lastPollNs = 0;
    qint64 escNs = 0;
    qint64 rolledBackNs = 0;

private:
    Connection& m_db;
    Query m_exec;
    QList<TColParams> m_cols;
    DataGenParamPlan m_plan;
    DataGenLinkQueries m_links;
    DataGenRandom m_random{1};
    QElapsedTimer m_timer;
    qint64 m_polls = 0;
};

double runLoop(Connection& db, int commitSize)
{
    QElapsedTimer t;
    t.start();
    db.startTransaction();
    LayerRunIO io(db, commitSize);
    (void)DataGenRunNormal(io, kRows, commitSize);
    if (db.inTransaction())
        db.commit();
    return t.nsecsElapsed() / 1e9;
}

double rawLoop(Connection& db, int commitSize)
{
    QElapsedTimer t;
    t.start();
    const int batch = DataGenBatchSize(commitSize);
    db.startTransaction();
    Query q(&db);
    q.setSQL(kGenInsert);
    q.params().setArraySize(batch);
    const QStringList values{u"0000000001"_s, u"ABCDEFGHIJ0123456789"_s, u"あいうえお"_s,
                             u"2024-05-06T07:08:09.123"_s, u"123.5"_s, u"B"_s, u"佐藤 太郎"_s, u"42"_s,
                             u"XYZ"_s, u"7"_s};
    for (int p = 0; p < 10; ++p)
        for (int i = 0; i < batch; ++i)
            q.params()[p].setValueAt(i, values[p]);
    for (int done = 0; done < kRows; done += batch) {
        q.execute(batch);
        if (commitSize != 0) {
            db.commit();
            db.startTransaction();
        }
    }
    db.commit();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);   // a UTF-8 locale for the driver manager's conversions
    QTemporaryDir dir;
    if (!sqliteDriverInstalled())
        return 1;
    std::unique_ptr<Connection> db = createBigTable(dir, 1);
    runSql(*db, kGenCreate);
    // both loops commit as often; a flush to disk per commit would measure the disk
    runSql(*db, u"PRAGMA synchronous = OFF"_s);
    for (const int commit : {1, 50, 1000}) {
        const double raw = rawLoop(*db, commit);
        runSql(*db, u"delete from gen"_s);
        const double run = runLoop(*db, commit);
        runSql(*db, u"delete from gen"_s);
        std::printf("%d rows, commit size %d: raw loop %.0f rows/s, run %.0f rows/s, run/raw %.2f (goal >= 0.85)\n", kRows,
                    commit, kRows / raw, kRows / run, raw / run);
        std::fflush(stdout);
    }
    db->startTransaction();
    LayerRunIO io(*db, 1000);
    io.cancelAt = 1500;   // Esc half-way through the second batch
    (void)DataGenRunNormal(io, kRows, 1000);
    std::printf("Esc to rollback at batch size 1000: %.2f ms (goal < 200)\n", (io.rolledBackNs - io.escNs) / 1e6);
    return 0;
}

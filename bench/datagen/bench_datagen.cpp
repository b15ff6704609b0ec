// The generator's insert run (the batching loop of every run, its values made per row) against
// a raw loop that executes the same prepared INSERT from constant arrays built before it
// starts (one batch of the generator's own values, so that both send rows of the same size),
// both through the data-access layer, same batch and commit size, same connection: on SQLite
// and on the loopback TDS test server through FreeTDS, for 10^5 and 10^6 rows and commit sizes
// 1, 50 and 1,000. Also the time from an Esc to the rollback at batch size 1,000, and the peak
// memory of a parent run over 10^6 parent rows (read whole, one child row each), keeping one of
// their ten columns and keeping all.
//
// Figures: rows per second of both and their ratio (goal: the run at 0.85 of the raw loop or
// better); the ratio of the process's CPU time as well, which a busy machine disturbs less; the
// time generating the same rows' values takes alone, as a share of the raw loop's (goal: at
// most 0.10); Esc to rollback in milliseconds (goal: below 200); the parent run's peak in MB.
//
// Arguments pick parts: "sqlite", "tds", "parent"; "1e5" leaves out the 10^6-row rounds (the
// whole set takes about half an hour, most of it the TDS rounds at commit size 1).
// The TDS test server is a Python program that answers every row itself: there it bounds both
// loops, and the ratio says what the client adds.
#include "bench_datagen_columns.h"
#include "bench_memory.h"
#include "bench_sqlitebig.h"
#include "datatools/fdatagen_run_model.h"
#include "support/tdsserver/tdstestserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using namespace bench_datagen;

constexpr int kLinkRows = 100'000;
constexpr int kParentRows = 1'000'000;

// The link table of the ten columns, as the run reads it whole before its first row.
const std::vector<QStringList>& linkRows()
{
    static const std::vector<QStringList> rows = [] {
        std::vector<QStringList> out;
        out.reserve(kLinkRows);
        for (int i = 0; i < kLinkRows; ++i)
            out.push_back({QString::number(i)});
        return out;
    }();
    return rows;
}

// The ten columns' plan, link table and random source, filling a query's parameter arrays.
class Generator {
public:
    Generator() : m_cols(tenColumns())
    {
        QList<DataGenListRow> rows;
        for (int i = 0; i < m_cols.size(); ++i)
            rows.append({m_cols[i].ColumnName, i});
        (void)DataGenLinkQueries::Selects(m_cols, QString());
        m_links.SetTables({linkRows()});
        m_plan = DataGenPlanParams(m_cols, rows, false, {});
    }
    void prepare(Query& q, int batch) const
    {
        q.setSQL(kGenInsert);
        q.params().setArraySize(batch);
        DataGenPrepareParams(m_plan, q.params());
    }
    void fill(Params& params, qint64 row, int index)
    {
        m_links.NextLinkRows(m_random);
        DataGenFillRow(m_plan, m_cols, row, index, m_random, {&m_links, &m_parentColumns, m_parentRow}, params);
    }
    void setParentRow(const QStringList* row) { m_parentRow = row; }

private:
    QList<TColParams> m_cols;
    DataGenParamPlan m_plan;
    DataGenLinkQueries m_links;
    DataGenRandom m_random{1};
    QStringList m_parentColumns;
    const QStringList* m_parentRow = nullptr;
};

class LayerRunIO final : public IDataGenRunIO {
public:
    LayerRunIO(Connection& db, int commitSize) : m_db(db), m_exec(&db)
    {
        m_gen.prepare(m_exec, DataGenBatchSize(commitSize));
        m_timer.start();
    }
    void fill(qint64 row, int index) override { m_gen.fill(m_exec.params(), row, index); }
    void execute(int rows) override { m_exec.execute(rows); }
    qint64 appliedRows(int) const override { return 0; }
    qint64 affectedRows() const override { return m_exec.rowsAffected(); }
    void setParentRow(int parent) override { m_gen.setParentRow(&parents->rows[size_t(parent)]); }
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

    const DataGenParentRows* parents = nullptr;
    qint64 cancelAt = -1;
    qint64 lastPollNs = 0;
    qint64 escNs = 0;
    qint64 rolledBackNs = 0;

private:
    Connection& m_db;
    Query m_exec;
    Generator m_gen;
    QElapsedTimer m_timer;
    qint64 m_polls = 0;
};

struct Timing {
    double wall = 0;   // seconds
    double cpu = 0;    // seconds of the process's CPU
};

Timing timed(const std::function<void()>& body)
{
    QElapsedTimer t;
    const double cpu0 = cpuMs();
    t.start();
    body();
    return {t.nsecsElapsed() / 1e9, (cpuMs() - cpu0) / 1000};
}

Timing runLoop(Connection& db, int rows, int commitSize)
{
    return timed([&] {
        db.startTransaction();
        LayerRunIO io(db, commitSize);
        (void)DataGenRunNormal(io, rows, commitSize);
        if (db.inTransaction())
            db.commit();
    });
}

Timing rawLoop(Connection& db, int rows, int commitSize)
{
    const int batch = DataGenBatchSize(commitSize);
    Query q(&db);
    Generator gen;
    gen.prepare(q, batch);
    for (int i = 0; i < batch; ++i)
        gen.fill(q.params(), i, i);
    return timed([&] {
        db.startTransaction();
        for (int done = 0; done < rows; done += batch) {
            q.execute(std::min(batch, rows - done));
            if (commitSize != 0) {
                db.commit();
                db.startTransaction();
            }
        }
        db.commit();
    });
}

// The values alone: the rows the run makes, filled into arrays nobody sends.
Timing generateOnly(int rows, int commitSize)
{
    const int batch = DataGenBatchSize(commitSize);
    Query q;
    Generator gen;
    gen.prepare(q, batch);
    return timed([&] {
        for (int row = 0; row < rows; ++row)
            gen.fill(q.params(), row, row % batch);
    });
}

// Both loops `reps` times, alternately, each figure the best of its rounds: a busy machine
// only ever makes a round slower.
void compare(const char* where, Connection& db, const std::function<void()>& empty, int rows, int reps)
{
    for (const int commit : {1, 50, 1000}) {
        Timing raw{1e300, 1e300};
        Timing run{1e300, 1e300};
        double generate = 1e300;
        for (int r = 0; r < reps; ++r) {
            const Timing a = rawLoop(db, rows, commit);
            empty();
            const Timing b = runLoop(db, rows, commit);
            empty();
            raw = {std::min(raw.wall, a.wall), std::min(raw.cpu, a.cpu)};
            run = {std::min(run.wall, b.wall), std::min(run.cpu, b.cpu)};
            generate = std::min(generate, generateOnly(rows, commit).wall);
        }
        std::printf("%s, %d rows, commit size %d: raw loop %.0f rows/s, run %.0f rows/s, run/raw %.2f "
                    "(goal >= 0.85); CPU run/raw %.2f; generating the values %.3f of the raw loop's time "
                    "(goal <= 0.10)\n",
                    where, rows, commit, rows / raw.wall, rows / run.wall, raw.wall / run.wall, raw.cpu / run.cpu,
                    generate / raw.wall);
        std::fflush(stdout);
    }
}

void escToRollback(const char* where, Connection& db, const std::function<void()>& empty)
{
    db.startTransaction();
    LayerRunIO io(db, 1000);
    io.cancelAt = 1500;   // Esc half-way through the second batch
    (void)DataGenRunNormal(io, 100'000, 1000);
    std::printf("%s, Esc to rollback at batch size 1000: %.2f ms (goal < 200)\n", where,
                (io.rolledBackNs - io.escNs) / 1e6);
    std::fflush(stdout);
    empty();
}

// `dir` outlives the connection: the driver manager reads its driver list again later.
void sqliteRounds(const QTemporaryDir& dir, bool large)
{
    std::unique_ptr<Connection> db = createBigTable(dir, 1);
    runSql(*db, kGenCreate);
    // both loops commit as often; a flush to disk per commit would measure the disk
    runSql(*db, u"PRAGMA synchronous = OFF"_s);
    const auto empty = [&] { runSql(*db, u"delete from gen"_s); };
    compare("SQLite", *db, empty, 100'000, 3);
    if (large)
        compare("SQLite", *db, empty, 1'000'000, 1);
    escToRollback("SQLite", *db, empty);
}

void tdsRounds(bool large)
{
    QString why;
    if (!TdsTestServer::available(&why)) {
        std::fprintf(stderr, "TDS test server: %s\n", qPrintable(why));
        return;
    }
    QTemporaryDir dir;
    const QString fixture = dir.filePath(u"datagen.json"_s);
    {
        QFile f(fixture);
        if (!f.open(QIODevice::WriteOnly))
            return;
        const QJsonObject doc{{u"server"_s, QJsonObject{{u"version"_s, u"15.00.2000"_s}}},
                              {u"statements"_s, QJsonArray{QJsonObject{{u"sql"_s, kGenInsert}, {u"rowsAffected"_s, 1}}}}};
        f.write(QJsonDocument(doc).toJson());
    }
    TdsTestServer server(fixture, TdsTestServer::Record::Off);
    if (!server.running()) {
        std::fprintf(stderr, "TDS test server: %s\n", qPrintable(server.error()));
        return;
    }
    std::unique_ptr<Connection> db = server.connection();
    const auto nothing = [] {};
    compare("TDS test server", *db, nothing, 100'000, 2);
    if (large)
        compare("TDS test server", *db, nothing, 1'000'000, 1);
    escToRollback("TDS test server", *db, nothing);
    db.reset();
}

// The parent table of 10^6 rows in `dir`, once.
void fillParents(const QTemporaryDir& dir)
{
    std::unique_ptr<Connection> db = createBigTable(dir, kParentRows);
    runSql(*db, kGenCreate);
}

// `keep`: the parent columns the parent values take (one, the usual key; or all ten).
void parentRound(const QTemporaryDir& dir, const QStringList& keep)
{
    // The driver steps through a result as a server's rows arrive, instead of holding all of it.
    std::unique_ptr<Connection> db = connectSqlite(dir.filePath(u"bench.db"_s));
    db->setParam(u"ODBCOptions"_s, u"StepAPI=1"_s);
    runSql(*db, u"PRAGMA synchronous = OFF"_s);
    const double before = resetPeak();
    DataGenParentRows parents;
    const Timing read = timed([&] { parents = DataGenReadParentRows(*db, u"select * from big"_s, keep); });
    const double readPeak = statusBytes("VmHWM:");
    malloc_trim(0);   // what the read freed is not held
    const double afterRead = statusBytes("VmRSS:");
    db->startTransaction();
    LayerRunIO io(*db, 1000);
    io.parents = &parents;
    DataGenRandom random(1);
    const Timing run = timed([&] { (void)DataGenRunMaster(io, int(parents.rows.size()), 1, 1, 1000, random); });
    std::printf("parent run over %zu parent rows keeping %lld of their 10 columns: read %.1f s, %.0f child rows/s; "
                "parent rows held %.0f MB, peak above the start %.0f MB (%.0f MB while reading)\n",
                parents.rows.size(), qlonglong(parents.columns.size()), read.wall, parents.rows.size() / run.wall,
                (afterRead - before) / 1e6, (statusBytes("VmHWM:") - before) / 1e6, (readPeak - before) / 1e6);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);   // a UTF-8 locale for the driver manager's conversions
    QStringList parts = app.arguments().mid(1);
    const bool large = !parts.removeAll(u"1e5"_s);
    const auto wanted = [&](const QString& part) { return parts.isEmpty() || parts.contains(part); };
    if (!sqliteDriverInstalled())
        return 1;
    QTemporaryDir sqliteDir;
    QTemporaryDir parentDir;
    if (wanted(u"sqlite"_s))
        sqliteRounds(sqliteDir, large);
    if (wanted(u"tds"_s))
        tdsRounds(large);
    if (wanted(u"parent"_s)) {
        fillParents(parentDir);
        parentRound(parentDir, {u"id"_s});
        parentRound(parentDir, QString(kBigSelect).remove(u"select "_s).remove(u" from big"_s).split(u", "_s));
    }
    return 0;
}

// Fetching a big result and inserting with parameter arrays through the data-access layer,
// each measured against a raw ODBC loop on the same statement in the same run.
//
// Figures: rows per second of both, their ratio (goal: the layer at 90% of the raw loop or
// better) and the dataset's memory against the raw UTF-16 size of the values (goal: 1.5x).
#include "platform/db/dbconnection.h"
#include "platform/db/dbodbc.h"
#include "platform/db/dbquery.h"
#include "bench_rawfetch.h"
#include "bench_sqlitebig.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFetchRows = 1'000'000;
constexpr int kColumns = kBigColumns;
// Has to stay a multiple of kArraySize, because the layer's loop sends full arrays only: 100,000
// rows make 100 executions, while 100,500 would make 101 and insert 101,000 rows.
constexpr int kInsertRows = 100'000;
constexpr int kArraySize = 1000;
const char* const kDriver = kSqliteOdbcDriver;

const QString kSelect = kBigSelect;

// Members are destroyed in reverse order, so the connection goes before the directory that holds
// its database file.
struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<Connection> db;
    double rawBytes = 0;      // UTF-16 bytes of every value the raw loop read
    double datasetBytes = 0;  // bytes the layer's dataset held
};

// Benchmark functions receive nothing but their State, so they reach the shared connection through
// this pointer. It refers to a local of main, which sets it before setUp() and before any
// benchmark runs.
Bench* g = nullptr;

// Runs once, outside the timings. The table ins stays empty between passes, since both insert
// benchmarks roll back what they wrote.
void setUp()
{
    g->db = createBigTable(g->dir, kFetchRows);
    runSql(*g->db, u"create table ins (id integer, name nvarchar(20), f float)"_s);
}

std::u16string wide(const QString& s)
{
    return s.toStdU16String();
}

// The raw loop: the same statement, every column bound as UTF-16 text in blocks of 256 rows,
// values only looked at, not kept.
void BM_RawOdbcFetch(benchmark::State& state)
{
    g->db->open();
    OdbcHandle dbc(SQL_HANDLE_DBC, odbcEnvironment());
    connectRaw(dbc, g->dir);
    g->rawBytes = rawOdbcFetch(state, dbc.get(), kSelect, kColumns, kFetchRows);
    state.SetItemsProcessed(state.iterations() * kFetchRows);
    // ODBC refuses to free a connection handle that is still connected, so this comes before dbc
    // leaves its scope.
    SQLDisconnect(dbc.get());
}

// Each pass opens a new Query, so reading the rows, storing them in the dataset and releasing it
// all count towards the layer's time. The memory figure is the one from the last pass.
void BM_LayerFetchAll(benchmark::State& state)
{
    for (auto _ : state) {
        Query q(g->db.get());
        q.setSQL(kSelect);
        q.open();
        if (q.recordCount() != kFetchRows)
            state.SkipWithError("the layer read a wrong number of rows");
        g->datasetBytes = double(q.rows().memoryBytes());
    }
    state.SetItemsProcessed(state.iterations() * kFetchRows);
    state.counters["dataset_MB"] = g->datasetBytes / 1e6;
}

// Prepares once per pass and then executes once per row, on a connection of its own. The
// parameters are bound to local variables whose contents ODBC reads at each SQLExecute, so the
// loop only overwrites them; they have to stay in place until the last execution.
void BM_RawPreparedInsert(benchmark::State& state)
{
    OdbcHandle dbc(SQL_HANDLE_DBC, odbcEnvironment());
    connectRaw(dbc, g->dir);
    const std::u16string sql = wide(u"insert into ins (id, name, f) values (?, ?, ?)"_s);
    for (auto _ : state) {
        // Without this every row would be committed by itself; now the 100,000 rows form one
        // transaction, as in the layer's benchmark, and can be undone together.
        SQLSetConnectAttr(dbc.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        OdbcHandle stmt(SQL_HANDLE_STMT, dbc.get());
        SQLPrepareW(stmt.get(), (SQLWCHAR*)sql.c_str(), SQL_NTS);
        SQLBIGINT id = 0;
        double f = 0;
        // The longest text, "名前 99999", takes 8 of the 32 units. The memcpy below relies on that,
        // so a longer pattern or many more rows call for another look at this size.
        SQLWCHAR name[32];
        SQLLEN idInd = 8, fInd = 8, nameInd = 0;
        SQLBindParameter(stmt.get(), 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &id, 8, &idInd);
        SQLBindParameter(stmt.get(), 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 20, 0, name, sizeof(name), &nameInd);
        SQLBindParameter(stmt.get(), 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &f, 8, &fInd);
        for (int i = 0; i < kInsertRows; ++i) {
            id = i;
            f = i * 0.5;
            const QString n = u"名前 %1"_s.arg(i);
            std::memcpy(name, n.utf16(), size_t(n.size()) * 2);
            // The indicator counts bytes, not characters: "名前 7" has 4 UTF-16 units and gives 8.
            // With the length given, the buffer needs no terminator.
            nameInd = n.size() * 2;
            if (!SQL_SUCCEEDED(SQLExecute(stmt.get())))
                state.SkipWithError("raw insert failed");
        }
        // Has to come before autocommit is switched back on, because ODBC commits an open
        // transaction at that switch and the rows would stay in ins.
        SQLEndTran(SQL_HANDLE_DBC, dbc.get(), SQL_ROLLBACK);
        SQLSetConnectAttr(dbc.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
    SQLDisconnect(dbc.get());
}

// Makes the same values as the raw loop, also inside the timed part, but sends them 1000 rows per
// execution. Setting the SQL comes first, since the parameters addressed by position below come
// from its :ID, :NAME and :F.
void BM_LayerArrayInsert(benchmark::State& state)
{
    for (auto _ : state) {
        g->db->startTransaction();
        Query q(g->db.get());
        q.setSQL(u"insert into ins (id, name, f) values (:ID, :NAME, :F)"_s);
        q.params().setArraySize(kArraySize);
        for (int done = 0; done < kInsertRows; done += kArraySize) {
            for (int i = 0; i < kArraySize; ++i) {
                // In the block starting at done = 3000, index 7 becomes id 3007 with the name "名前
                // 3007" and f = 1503.5.
                const int id = done + i;
                q.params()[0].setValueAt(i, id);
                q.params()[1].setValueAt(i, u"名前 %1"_s.arg(id));
                q.params()[2].setValueAt(i, id * 0.5);
            }
            q.execute(kArraySize);
        }
        g->db->rollback();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

BENCHMARK(BM_RawOdbcFetch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayerFetchAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawPreparedInsert)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LayerArrayInsert)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);   // a UTF-8 locale for the driver manager's conversions
    benchmark::Initialize(&argc, argv);
    Bench bench;
    g = &bench;
    if (!QFile::exists(QString::fromLatin1(kDriver))) {
        std::fprintf(stderr, "SQLite ODBC driver not installed (libsqliteodbc)\n");
        return 1;
    }
    setUp();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The results are looked up by function name, so renaming a benchmark means changing the
    // string here too.
    const double raw = reporter.seconds("BM_RawOdbcFetch"), layer = reporter.seconds("BM_LayerFetchAll");
    const double rawIns = reporter.seconds("BM_RawPreparedInsert"), layerIns = reporter.seconds("BM_LayerArrayInsert");
    // Both times must be positive, as each serves as a divisor. Rates are the inverse of times, so
    // layer/raw in rows per second is raw / layer in seconds: 2.0 s against 2.5 s gives 0.80,
    // short of the goal.
    if (raw > 0 && layer > 0) {
        std::printf("\nfetch %d rows x %d columns: raw loop %.0f rows/s, layer %.0f rows/s, layer/raw %.2f (goal >= 0.90)\n",
                    kFetchRows, kColumns, kFetchRows / raw, kFetchRows / layer, raw / layer);
        std::printf("dataset memory %.1f MB, raw UTF-16 values %.1f MB, ratio %.2fx (goal <= 1.5x)\n",
                    bench.datasetBytes / 1e6, bench.rawBytes / 1e6, bench.datasetBytes / bench.rawBytes);
    }
    if (rawIns > 0 && layerIns > 0)
        std::printf("insert %d rows: raw prepared loop %.0f rows/s, layer arrays of %d %.0f rows/s, layer/raw %.0f%%\n",
                    kInsertRows, kInsertRows / rawIns, kArraySize, kInsertRows / layerIns, 100.0 * rawIns / layerIns);
    benchmark::Shutdown();
    // Closes the connection while the temporary directory and the application object still exist.
    g->db.reset();
    return 0;
}

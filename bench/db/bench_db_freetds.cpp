// Fetching 1M rows x 10 columns (ints, varchars, a decimal, a datetime; one column NULL in
// every tenth row) through FreeTDS from the loopback TDS test server: the layer against a raw
// ODBC loop on the same server in the same run. The server makes the rows once,
// on a warm-up answer before the timed runs, and replays their bytes, so the driver and the
// client loop bound both figures, not the server.
#include "platform/db/dbconnection.h"
#include "platform/db/dbodbc.h"
#include "platform/db/dbquery.h"
#include "bench_rawfetch.h"
#include "support/tdsserver/tdstestserver.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFetchRows = 1'000'000;
constexpr int kColumns = 10;

const QString kSelect = u"select id, customer_id, qty, code, name, city, note, amount, ordered_at, k from big"_s;

struct Bench {
    std::unique_ptr<TdsTestServer> server;
    std::unique_ptr<Connection> db;
    double rawBytes = 0;
    double datasetBytes = 0;
};

Bench* g = nullptr;

// CPU seconds the server process has used so far, to show that it does not bound the fetch.
double serverCpuSeconds()
{
    QFile f(u"/proc/%1/stat"_s.arg(g->server->processId()));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

void countServerCpu(benchmark::State& state, double from)
{
    state.counters["server_cpu_s"] = (serverCpuSeconds() - from) / double(state.iterations());
}

// The raw loop: every column bound as UTF-16 text in blocks of 256 rows, values only
// looked at, not kept.
void BM_FreeTdsRawFetch(benchmark::State& state)
{
    OdbcHandle dbc(SQL_HANDLE_DBC, odbcEnvironment());
    const std::u16string cs = g->server->odbcConnectionString().toStdU16String();
    if (!SQL_SUCCEEDED(SQLDriverConnectW(dbc.get(), nullptr, (SQLWCHAR*)cs.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                         SQL_DRIVER_NOPROMPT))) {
        state.SkipWithError("cannot connect to the TDS test server");
        return;
    }
    const double serverFrom = serverCpuSeconds();
    g->rawBytes = rawOdbcFetch(state, dbc.get(), kSelect, kColumns, kFetchRows);
    countServerCpu(state, serverFrom);
    state.SetItemsProcessed(state.iterations() * kFetchRows);
    SQLDisconnect(dbc.get());
}

void fetchAllThroughLayer(benchmark::State& state)
{
    const double serverFrom = serverCpuSeconds();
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
    countServerCpu(state, serverFrom);
}

void BM_FreeTdsLayerFetchAll(benchmark::State& state)
{
    fetchAllThroughLayer(state);
}

// The program's road: with a server-wait hook installed (here one that only waits), every
// driver call is handed to the session's own thread; the difference is what handing over costs.
void BM_FreeTdsLayerFetchAllOnSessionThread(benchmark::State& state)
{
    setServerWaitHook([](ServerCall& call) {
        while (!call.finished())
            std::this_thread::yield();
    });
    fetchAllThroughLayer(state);
    setServerWaitHook({});
}

BENCHMARK(BM_FreeTdsRawFetch)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FreeTdsLayerFetchAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FreeTdsLayerFetchAllOnSessionThread)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);   // a UTF-8 locale for the driver manager's conversions
    benchmark::Initialize(&argc, argv);
    QString why;
    if (!TdsTestServer::available(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    Bench bench;
    g = &bench;
    bench.server = std::make_unique<TdsTestServer>(QStringLiteral(QV_BENCH_DIR) + u"/freetds-fetch.json"_s);
    if (!bench.server->running()) {
        std::fprintf(stderr, "%s\n", qPrintable(bench.server->error()));
        return 1;
    }
    bench.db = bench.server->connection();
    {
        Query warm(bench.db.get());
        warm.setSQL(kSelect);
        warm.open();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double raw = reporter.seconds("BM_FreeTdsRawFetch"), layer = reporter.seconds("BM_FreeTdsLayerFetchAll");
    if (raw > 0 && layer > 0) {
        std::printf("\nFreeTDS fetch %d rows x %d columns from the TDS test server: raw loop %.0f rows/s, "
                    "layer %.0f rows/s, layer/raw %.0f%%\n",
                    kFetchRows, kColumns, kFetchRows / raw, kFetchRows / layer, 100.0 * raw / layer);
        std::printf("dataset memory %.1f MB, raw UTF-16 values %.1f MB, ratio %.2fx\n",
                    bench.datasetBytes / 1e6, bench.rawBytes / 1e6, bench.datasetBytes / bench.rawBytes);
    }
    benchmark::Shutdown();
    bench.db.reset();
    bench.server.reset();
    return 0;
}

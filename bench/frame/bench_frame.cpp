// Opening a big result through the data frame (fetch, grid model, first paint), measured
// against the raw ODBC loop on the same statement in the same run, and the open-to-first-paint
// time of a result of 1,000 columns.
//
// Figures: rows per second of both and their ratio (goal: the frame at 0.8 of the raw loop or
// better); the dataset's memory and the process's growth against the raw UTF-16 size of the
// values (goal: 2x at most).
#include "bench_rawfetch.h"
#include "bench_sqlitebig.h"
#include "controls/qvdbgrid.h"
#include "controls/rdata.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFetchRows = 1'000'000;
constexpr int kWideColumns = 1000;
constexpr int kWideRows = 100;

struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<Connection> db;
    double rawBytes = 0;
    double datasetBytes = 0;
    double residentGrowth = 0;   // bytes the process grew by over one open
    double widePaintMs = 0;
};

Bench* g = nullptr;


// Opens sql in a shown frame and paints it once.
void openAndPaint(TfraData& frame, const QString& sql)
{
    frame.SetSQL(sql);
    frame.Prepare();
    frame.Open();
    const QPixmap first = frame.grab();
    benchmark::DoNotOptimize(first);
}

void BM_RawOdbcFetch(benchmark::State& state)
{
    OdbcHandle dbc(SQL_HANDLE_DBC, odbcEnvironment());
    connectRaw(dbc, g->dir);
    g->rawBytes = rawOdbcFetch(state, dbc.get(), kBigSelect, kBigColumns, kFetchRows);
    state.SetItemsProcessed(state.iterations() * kFetchRows);
    SQLDisconnect(dbc.get());
}

void BM_FrameOpen(benchmark::State& state)
{
    for (auto _ : state) {
        TfraData frame;
        frame.resize(1000, 700);
        frame.show();
        frame.qryData.setConnection(g->db.get());
        const double before = residentBytes();
        openAndPaint(frame, kBigSelect);
        g->residentGrowth = residentBytes() - before;
        if (frame.qryData.recordCount() != kFetchRows)
            state.SkipWithError("the frame read a wrong number of rows");
        g->datasetBytes = double(frame.qryData.rows().memoryBytes());
    }
    state.SetItemsProcessed(state.iterations() * kFetchRows);
    state.counters["dataset_MB"] = g->datasetBytes / 1e6;
}

void BM_WideResultFirstPaint(benchmark::State& state)
{
    QStringList cols;
    for (int c = 0; c < kWideColumns; ++c)
        cols << u"id + %1 as c%1"_s.arg(c);
    const QString sql = u"select "_s + cols.join(u", "_s) + u" from big where id <= %1"_s.arg(kWideRows);
    for (auto _ : state) {
        TfraData frame;
        frame.resize(1000, 700);
        frame.show();
        frame.qryData.setConnection(g->db.get());
        QElapsedTimer t;
        t.start();
        openAndPaint(frame, sql);
        g->widePaintMs = double(t.nsecsElapsed()) / 1e6;
        if (frame.grdData1->Columns().Count() != kWideColumns)
            state.SkipWithError("the frame shows a wrong number of columns");
    }
}

BENCHMARK(BM_RawOdbcFetch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FrameOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WideResultFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!sqliteDriverInstalled())
        return 1;
    Bench bench;
    g = &bench;
    bench.db = createBigTable(bench.dir, kFetchRows);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double raw = reporter.seconds("BM_RawOdbcFetch"), frame = reporter.seconds("BM_FrameOpen");
    if (raw > 0 && frame > 0) {
        std::printf("\nopen %d rows x %d columns: raw loop %.0f rows/s, frame (fetch, model, first paint) %.0f rows/s, "
                    "frame/raw %.2f (goal >= 0.80)\n",
                    kFetchRows, kBigColumns, kFetchRows / raw, kFetchRows / frame, raw / frame);
        std::printf("dataset memory %.1f MB, process growth %.1f MB, raw UTF-16 values %.1f MB: "
                    "dataset %.2fx, process %.2fx (goal <= 2x)\n",
                    bench.datasetBytes / 1e6, bench.residentGrowth / 1e6, bench.rawBytes / 1e6,
                    bench.datasetBytes / bench.rawBytes, bench.residentGrowth / bench.rawBytes);
    }
    if (bench.widePaintMs > 0)
        std::printf("open to first paint, %d rows x %d columns: %.0f ms\n", kWideRows, kWideColumns, bench.widePaintMs);
    benchmark::Shutdown();
    bench.db.reset();
    return 0;
}

// The SQL window running a "select" of 1M rows x 10 columns on SQLite ODBC through its execute
// command (use step, batch split, data frame open, result page, first paint), measured against
// the raw ODBC loop on the same statement in the same run; then a run with 20 result sets
// followed by a run with one, whose time includes freeing the 20.
//
// Figures: rows per second of both and their ratio (goal: the window at 0.8 of the raw loop
// or better); the dataset's memory and the process's growth against the raw UTF-16 size of
// the values (goal: 2x at most).
#include "bench_env.h"
#include "bench_sqlitebig.h"
#include "controls/rdata.h"
#include "controls/qvmemo.h"
#include "core/qvsub.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/shell_sql.h"
#include "sqleditor/fsql.h"
#include "support/sqlitecatalog.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPixmap>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFetchRows = 1'000'000;
constexpr int kManyResults = 20;

struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<Connection> db;
    TfrmMain* main = nullptr;
    TfrmSQL* window = nullptr;
    double rawBytes = 0;
    double datasetBytes = 0;
    double residentGrowth = 0;
    double manyMs = 0;
    double oneAfterManyMs = 0;
};

Bench* g = nullptr;

// The server's database list, which SQLite has no catalog for, answered from memory.
QJsonObject catalog()
{
    const QJsonArray columns{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}};
    const QJsonArray list{QJsonObject{{u"sql"_s, DatabaseListSql(ServerKind{})},
                                      {u"columns"_s, columns},
                                      {u"rows"_s, QJsonArray{QJsonArray{u"main"_s}}}}};
    return QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}}},
                       {u"database"_s, u"main"_s},
                       {u"statements"_s, list}};
}

// Runs text through the execute command and paints the window once.
void runAndPaint(const QString& text)
{
    g->window->fraMemo->txtSQL->setText(text);
    g->window->actExecExecute();
    const QPixmap first = g->window->grab();
    benchmark::DoNotOptimize(first);
}

void BM_RawOdbcFetch(benchmark::State& state)
{
    g->rawBytes = rawSqliteFetch(state, g->dir, kBigSelect, kBigColumns, kFetchRows);
}

void BM_SqlWindowExecute(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        runAndPaint(u"select 1"_s);   // the last result's rows go before the measure
        state.ResumeTiming();
        const double before = residentBytes();
        runAndPaint(kBigSelect);
        g->residentGrowth = residentBytes() - before;
        const Query& result = g->window->fraData->qryData;
        if (result.recordCount() != kFetchRows)
            state.SkipWithError("the window read a wrong number of rows");
        g->datasetBytes = double(result.rows().memoryBytes());
    }
    state.SetItemsProcessed(state.iterations() * kFetchRows);
}

void BM_ManyResultsThenOne(benchmark::State& state)
{
    QStringList batches;
    for (int i = 1; i <= kManyResults; ++i)
        batches << u"select id, name, note from big where id <= %1"_s.arg(1000 * i);
    const QString many = batches.join(u"\r\ngo\r\n"_s);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        runAndPaint(many);
        g->manyMs = double(t.nsecsElapsed()) / 1e6;
        if (g->window->pagData->count() != kManyResults)
            state.SkipWithError("the window made a wrong number of result pages");
        t.restart();
        runAndPaint(u"select id, name, note from big where id <= 1000"_s);
        g->oneAfterManyMs = double(t.nsecsElapsed()) / 1e6;
        if (g->window->pagData->count() != 1)
            state.SkipWithError("the pages of the run before stayed");
    }
}

BENCHMARK(BM_RawOdbcFetch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqlWindowExecute)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ManyResultsThenOne)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QTemporaryDir home;
    useHome(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!sqliteDriverInstalled())
        return 1;
    const QvSubScope unit;
    Bench bench;
    g = &bench;
    bench.db = createBigTable(bench.dir, kFetchRows);
    {
        TfrmMain main;
        main.resize(1200, 900);
        main.show();
        TfrmObject* owner = TfrmObject::Create(main, bench.dir.filePath(u"bench.db"_s), u"sa"_s, u"pw"_s, u"srv"_s,
                                               std::make_unique<SqliteCatalogConnection>(catalog(), *bench.db));
        bench.main = &main;
        bench.window = TfrmSQL::Create(*owner);
        bench.window->cmbDatabase->setCurrentIndex(-1);   // SQLite knows no "use"
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double raw = reporter.seconds("BM_RawOdbcFetch"), window = reporter.seconds("BM_SqlWindowExecute");
        if (raw > 0 && window > 0) {
            std::printf("\nselect %d rows x %d columns: raw loop %.0f rows/s, SQL window (execute, first paint) "
                        "%.0f rows/s, window/raw %.2f (goal >= 0.80)\n",
                        kFetchRows, kBigColumns, kFetchRows / raw, kFetchRows / window, raw / window);
            std::printf("dataset memory %.1f MB, process growth %.1f MB, raw UTF-16 values %.1f MB: "
                        "dataset %.2fx, process %.2fx (goal <= 2x)\n",
                        bench.datasetBytes / 1e6, bench.residentGrowth / 1e6, bench.rawBytes / 1e6,
                        bench.datasetBytes / bench.rawBytes, bench.residentGrowth / bench.rawBytes);
        }
        std::printf("%d result sets: %.0f ms; the one-result run after it: %.0f ms\n", kManyResults, bench.manyMs,
                    bench.oneAfterManyMs);
        bench.window = nullptr;
    }
    benchmark::Shutdown();
    bench.db.reset();
    return 0;
}

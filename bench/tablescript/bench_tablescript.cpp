// The table script's rows: 1,000,000 records of 10 columns read from SQLite through the real
// ODBC layer, written as INSERT statements into a file by the table's writer (fed from an
// open row-by-row query) and, in the same run, by the data frame's INSERT export (fed from an
// open fetch-all query).
//
// Figures: records per second of both, from the open query to the closed file, and their
// ratio (goal: the writer at least 0.8 of the export); the writer's peak memory beyond the
// start at 100,000 and at 1,000,000 records (goal: flat, the same for both counts). The
// driver streams (StepAPI=1), as a server does.
#include "bench_memory.h"
#include "bench_sqlitebig.h"
#include "controls/rdata_export.h"
#include "objects/tables/ftable_script_sql.h"
#include "platform/text/textcodec.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSmall = 100'000;
constexpr int kLarge = 1'000'000;

struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<Connection> db;
    std::map<std::string, double> peak;   // by benchmark name + records
};

Bench* g = nullptr;

QString selectOf(int records)
{
    return kBigSelect + u" where id <= %1 order by id"_s.arg(records);
}

ScriptEnv benchEnv()
{
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = ServerKind{13, false, 13};
    env.option.Encoding = 2;
    return env;
}

// Each iteration opens the query in `mode` and hands it to `write`, which answers the records
// written; the time runs from the open to the end of the write.
void measure(benchmark::State& state, Query::FetchMode mode, const std::string& key,
             const std::function<qint64(Query&)>& write)
{
    const int records = int(state.range(0));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double base = resetPeak();
        Query q(g->db.get());
        q.setParamCreation(false);
        q.setFetchMode(mode);
        q.setSQL(selectOf(records));
        state.ResumeTiming();
        q.open();
        const qint64 written = write(q);
        peak = std::max(peak, statusBytes("VmHWM:") - base);
        if (written != records)
            state.SkipWithError("records were missed");
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["peak_MB"] = peak / 1e6;
    g->peak[key + std::to_string(records)] = peak;
}

void BM_TableScriptRows(benchmark::State& state)
{
    const QString path = g->dir.filePath(u"rows.sql"_s);
    const ScriptEnv env = benchEnv();
    measure(state, Query::FetchMode::RowByRow, "rows", [&](Query& q) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ScriptSink sink(ScriptStream{&file, false}, env.option.Encoding);
        sink.passThrough();
        const InsertLayout layout = insertLayout(q, u"[dbo].[big]"_s, {}, false, env);
        const InsertRowsWritten written = WriteInsertStatements(q, layout, sink, env);
        sink.flush();
        return written.rows;
    });
}

void BM_ExportInsertScript(benchmark::State& state)
{
    const QString path = g->dir.filePath(u"export.sql"_s);
    measure(state, Query::FetchMode::All, "export", [&](Query& q) {
        const QString table = u"[dbo].[big]"_s;
        return qint64(
            WriteInsertScript(q, table, InsertColumns(q, table), path, TextCodec::of(TextEncoding::Utf8)).done);
    });
}

BENCHMARK(BM_TableScriptRows)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportInsertScript)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    bench.db = createBigTable(bench.dir, kLarge);
    // By default the SQLite driver reads the whole result into its own memory when the
    // statement runs, before the first fetch; a server streams rows as they are fetched. Both
    // sides read in the driver's streaming mode, so the writer's memory is its own.
    bench.db->setParam(u"ODBCOptions"_s, u"StepAPI=1"_s);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double mine = reporter.seconds(("BM_TableScriptRows/" + std::to_string(kLarge) + "/").c_str());
    const double theirs = reporter.seconds(("BM_ExportInsertScript/" + std::to_string(kLarge) + "/").c_str());
    if (mine > 0 && theirs > 0) {
        std::printf("\n%d records of %d columns from SQLite into a file:\n", kLarge, kBigColumns);
        std::printf("table script %.0f records/s, INSERT export %.0f records/s, ratio %.2f (goal >= 0.8)\n",
                    kLarge / mine, kLarge / theirs, theirs / mine);
        std::printf("table script peak beyond the start: %.1f MB at %d records, %.1f MB at %d (goal: flat); "
                    "the export holds the result: %.1f MB\n",
                    bench.peak["rows" + std::to_string(kSmall)] / 1e6, kSmall,
                    bench.peak["rows" + std::to_string(kLarge)] / 1e6, kLarge,
                    bench.peak["export" + std::to_string(kLarge)] / 1e6);
    }
    benchmark::Shutdown();
    bench.db.reset();
    return 0;
}

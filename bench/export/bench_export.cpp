// The data frame's INSERT script and clipboard text of a result opened from SQLite through the
// frame: 100k records of 20 columns against 10k in the same run.
//
// Figures: the time ratio 100k / 10k of each (goal: 11 at most, linear), and the peak memory
// each adds beyond the dataset as a share of the dataset (goal: script 0.1x at most, since it
// is streamed to its file; clipboard text 3x at most).
#include "bench_frame20.h"
#include "bench_memory.h"
#include "bench_rawfetch.h"
#include "bench_sqlitebig.h"
#include "controls/rdata_export.h"
#include "platform/text/textcodec.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSmall = 10'000;
// Also the number of records main creates the table with, so a bigger size in the registrations
// needs a bigger table.
constexpr int kLarge = 100'000;

// Both in bytes. peakGrowth is the largest growth seen in one iteration, not a mean.
struct Figures {
    double datasetBytes = 0;
    double peakGrowth = 0;
};

// Members are destroyed in reverse order, so the connection goes before the temporary directory it
// was opened with.
struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<Connection> db;
    std::map<std::string, Figures> figures;   // by benchmark name + records
};

// Not owned: points at the Bench local to main, which sets it before the benchmarks run, since
// these receive nothing but their state.
Bench* g = nullptr;

// The frame is opened and the columns are worked out before the loop, so only the writing is
// timed. Each iteration writes to the same path.
void BM_InsertScript(benchmark::State& state)
{
    const int records = int(state.range(0));
    OpenFrame open(g->db.get(), records);
    const QString path = g->dir.filePath(u"insert.sql"_s);
    Figures fig;
    fig.datasetBytes = double(open.frame.qryData.rows().memoryBytes());
    const QString table = u"[dbo].[big]"_s;
    const QList<TInsertColumn> columns = InsertColumns(open.frame.qryData, table);
    for (auto _ : state) {
        state.PauseTiming();
        // The base is taken with the dataset already loaded, so the dataset does not count as
        // growth. VmHWM is the process's highest resident size and does not fall when memory is
        // freed, hence the reset before each iteration, with the clock paused.
        const double base = resetPeak();
        state.ResumeTiming();
        const TExportCount count =
            WriteInsertScript(open.frame.qryData, table, columns, path, TextCodec::of(TextEncoding::Utf8));
        fig.peakGrowth = std::max(fig.peakGrowth, statusBytes("VmHWM:") - base);
        if (count.done != records)
            state.SkipWithError("the script missed records");
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["beyond_dataset"] = fig.peakGrowth / fig.datasetBytes;
    // Name and count are joined without a slash, as in BM_InsertScript100000; printRatio builds
    // the same key.
    g->figures["BM_InsertScript" + std::to_string(records)] = fig;
}

void BM_ClipboardText(benchmark::State& state)
{
    const int records = int(state.range(0));
    OpenFrame open(g->db.get(), records);
    Figures fig;
    fig.datasetBytes = double(open.frame.qryData.rows().memoryBytes());
    for (auto _ : state) {
        state.PauseTiming();
        const double base = resetPeak();
        state.ResumeTiming();
        {
            // The block destroys the copied text inside the timed part. The peak read after it
            // still includes that text, since the high-water mark stays.
            TClipboardText copied = ResultClipboardText(open.frame.qryData, QStringList(), u'\t');
            if (copied.count.done != records)
                state.SkipWithError("the text missed records");
            QGuiApplication::clipboard()->setText(copied.text);
        }
        fig.peakGrowth = std::max(fig.peakGrowth, statusBytes("VmHWM:") - base);
        state.PauseTiming();
        // Without this the next iteration's base would contain the text left on the clipboard, and
        // its growth would come out too small.
        QGuiApplication::clipboard()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["beyond_dataset"] = fig.peakGrowth / fig.datasetBytes;
    g->figures["BM_ClipboardText" + std::to_string(records)] = fig;
}

BENCHMARK(BM_InsertScript)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClipboardText)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(3);

void printRatio(const RatioReporter& reporter, const char* name, double memoryGoal)
{
    const std::string small = std::string(name) + "/" + std::to_string(kSmall);
    const std::string large = std::string(name) + "/" + std::to_string(kLarge);
    // The library names a run BM_InsertScript/10000/iterations:3. The closing slash ends the size;
    // without it the name for 10000 would also be the beginning of the one for 100000.
    const double ts = reporter.seconds((small + "/").c_str()), tl = reporter.seconds((large + "/").c_str());
    // No usable time for one of the sizes, as when a filter left it out: nothing is printed and
    // nothing is divided by zero. With 200 ms and 2,100 ms the ratio is 10.50.
    if (ts <= 0 || tl <= 0)
        return;
    const Figures& f = g->figures[std::string(name) + std::to_string(kLarge)];
    std::printf("%s: %d records %.0f ms, %d records %.0f ms, ratio %.2f (goal <= 11); "
                "peak beyond the dataset %.1f MB of %.1f MB = %.2fx (goal <= %.1fx)\n",
                name, kSmall, ts * 1e3, kLarge, tl * 1e3, tl / ts, f.peakGrowth / 1e6, f.datasetBytes / 1e6,
                f.peakGrowth / f.datasetBytes, memoryGoal);
}

} // namespace

int main(int argc, char** argv)
{
    // Unlike a test for being set, this also replaces an empty value. It must come before
    // QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!QFile::exists(QString::fromLatin1(kSqliteOdbcDriver))) {
        std::fprintf(stderr, "SQLite ODBC driver not installed (libsqliteodbc)\n");
        return 1;
    }
    Bench bench;
    g = &bench;
    bench.db = createBigTable(bench.dir, kLarge);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n20 columns from SQLite through the frame:\n");
    printRatio(reporter, "BM_InsertScript", 0.1);
    printRatio(reporter, "BM_ClipboardText", 3.0);
    benchmark::Shutdown();
    // Closes the connection before the end of main, where bench.dir removes its directory.
    bench.db.reset();
    return 0;
}

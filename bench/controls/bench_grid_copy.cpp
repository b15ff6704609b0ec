// Copy of selected records from the record-per-row grid: 100,000 records x 20 columns
// against 10,000 in the same run; goals: time ratio <= 11 (linear) and peak memory of the
// copy at most 3x the text it builds.
#include "bench_dataset.h"
#include "bench_sqlitebig.h"
#include "controls/qvdbgrid.h"
#include "platform/db/dbdataset.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kColumns = 20;

// Resident memory now and its peak since the last reset, in bytes.
qint64 statusBytes(const char* key)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

void resetPeak()
{
    QFile f(u"/proc/self/clear_refs"_s);
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Result {
    double seconds = 0;
    qint64 textBytes = 0;
    qint64 peakExtra = 0;
};
std::map<std::string, Result> g_results;

void copyRecords(benchmark::State& state, int rows, const char* name)
{
    BenchDataSet ds;
    ds.fill(rows, kColumns, 20, [](int) { return FieldType::String; },
            [](int r, int c) -> std::optional<QString> { return c == 3 ? u"with\ttab"_s : u"v%1_%2"_s.arg(r).arg(c); });
    TqvDBGridV grid;
    grid.setDataSet(&ds);
    grid.SetOptions(grid.Options() | dgMultiSelect);
    grid.selectAll();
    Result& r = g_results[name];
    double total = 0;
    for (auto _ : state) {
        const qint64 before = statusBytes("VmRSS:");
        resetPeak();
        const auto from = std::chrono::steady_clock::now();
        const QString text = grid.selectionText();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        r.peakExtra = std::max(r.peakExtra, statusBytes("VmHWM:") - before);
        r.textBytes = text.size() * 2;
        benchmark::DoNotOptimize(text.size());
    }
    r.seconds = total / double(state.iterations());
    grid.setDataSet(nullptr);
}

void BM_CopyTenThousand(benchmark::State& state)
{
    copyRecords(state, 10'000, "small");
}

void BM_CopyHundredThousand(benchmark::State& state)
{
    copyRecords(state, 100'000, "big");
}

}   // namespace

BENCHMARK(BM_CopyTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyHundredThousand)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // glibc raises its mmap threshold whenever a mapped block is freed, up to 32 MB: the text
    // of the 10k copy (4 MB) would then come from memory the copy before it freed, its pages
    // already present, while the text of the 100k copy (40 MB) stays above the limit and is a
    // fresh mapping whose every page faults on its first write, at every iteration. With the
    // threshold fixed at its default both sizes are treated alike: each copy writes its text
    // into fresh memory, as a copy in the program does.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    useProgramEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const Result& big = g_results["big"];
    const Result& small = g_results["small"];
    if (big.seconds > 0 && small.seconds > 0)
        std::printf("\ncopy: 100k records %.1f ms, 10k records %.1f ms, ratio %.2f (goal <= 11)\n", big.seconds * 1e3,
                    small.seconds * 1e3, big.seconds / small.seconds);
    if (big.textBytes > 0)
        std::printf("copy of 100k records: text %.1f MB, peak extra memory %.1f MB, ratio %.2f (goal <= 3)\n",
                    double(big.textBytes) / 1e6, double(big.peakExtra) / 1e6,
                    double(big.peakExtra) / double(big.textBytes));
    benchmark::Shutdown();
    return 0;
}

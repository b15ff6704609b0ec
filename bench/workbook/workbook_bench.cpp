// Writing a large result to a workbook: rows x 20 cells set one by one, then saved.
// Time and memory should grow linearly with the rows; peak_rss_mb is the process's peak
// resident size after the run (it only grows, so run one size per process to compare).
#include "platform/workbook/workbook.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kColumns = 20;

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void fill(Worksheet& sheet, int rows)
{
    for (int c = 1; c <= kColumns; ++c)
        sheet.setCell(1, c, u"COLUMN_%1"_s.arg(c));
    for (int r = 2; r <= rows + 1; ++r)
        for (int c = 1; c <= kColumns; ++c) {
            if (c % 4 == 0)
                sheet.setCell(r, c, qint64(r) * c);
            else
                sheet.setCell(r, c, u"value %1-%2"_s.arg(r).arg(c));
        }
}

void BM_WriteAndSave(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    for (auto _ : state) {
        Workbook book;
        fill(book.activeSheet(), rows);
        book.saveAs(dir.filePath(u"big.xlsx"_s));
    }
    state.SetItemsProcessed(state.iterations() * rows * kColumns);
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_WriteOnly(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        Workbook book;
        fill(book.activeSheet(), rows);
        benchmark::DoNotOptimize(book.sheetCount());
    }
    state.SetItemsProcessed(state.iterations() * rows * kColumns);
    state.counters["peak_rss_mb"] = peakRssMb();
}

// A report form's block (two rows with a merge and bordered cells) repeated once per
// object, as a report over a large selection does; each copy must not cost more as the
// sheet grows beyond what reading the sheet's merges takes.
void BM_CopyFormBlock(benchmark::State& state)
{
    const int copies = int(state.range(0));
    for (auto _ : state) {
        Workbook book;
        Worksheet& sheet = book.activeSheet();
        for (int c = 1; c <= 8; ++c) {
            sheet.setCell(5, c, u"item %1"_s.arg(c));
            sheet.setCell(6, c, qint64(c));
        }
        sheet.merge({5, 1, 5, 2});
        for (int i = 1; i < copies; ++i)
            sheet.copyRange({5, 1, 6, 255}, 5 + 2 * i, 1);
        benchmark::DoNotOptimize(book.sheetCount());
    }
    state.SetItemsProcessed(state.iterations() * copies);
}

}   // namespace

BENCHMARK(BM_CopyFormBlock)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAndSave)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

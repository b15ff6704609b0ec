// The table export of the monitoring windows over a list source of 1,000,000 rows and 16
// columns: the export to .xlsx against the workbook layer taking the same cells by setRange
// directly (goal: time ratio <= 1.3), the export's peak memory beyond the source against the
// source's text (goal: <= 1.5), and the clipboard text of 100,000 and 1,000,000 rows (goal:
// time ratio <= 11, linear).
#include "bench_env.h"
#include "bench_memory.h"
#include "controls/qvtableexport.h"
#include "platform/workbook/workbook.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 1'000'000;
constexpr int kColumns = 16;

// A capture list's kind of content: ids and counts right-aligned, names and short texts.
ExportTable source(int rows, double* textBytes)
{
    ExportTable t;
    for (int c = 0; c < kColumns; ++c)
        t.captions << u"Column%1"_s.arg(c);
    t.rows.reserve(size_t(rows));
    double bytes = 0;
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(kColumns);
        for (int c = 0; c < kColumns; ++c) {
            cells << (c % 4 == 1 ? QString::number(r * 7 + c) : u"value_%1_%2"_s.arg(r).arg(c));
            bytes += double(cells.back().size()) * 2;
        }
        t.rows.push_back(std::move(cells));
    }
    if (textBytes)
        *textBytes = bytes;
    return t;
}

template <class F>
double timeMs(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The same cells handed to the layer without the export: header, then blocks of rows.
void writeDirect(const ExportTable& t, Worksheet& sheet)
{
    CellArray header(1, kColumns);
    for (int c = 0; c < kColumns; ++c)
        header.at(0, c) = CellValue::verbatim(t.captions[c]);
    sheet.setRange(1, 1, header);
    constexpr int kBlock = 512;
    for (int first = 0; first < int(t.rows.size()); first += kBlock) {
        const int n = std::min(kBlock, int(t.rows.size()) - first);
        CellArray block(n, kColumns);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < kColumns; ++c)
                block.at(r, c) = CellValue::verbatim(t.rows[size_t(first + r)][c]);
        sheet.setRange(first + 2, 1, block);
    }
}

void BM_TableExport(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        double text = 0;
        const ExportTable t = source(kRows, &text);
        const double base = resetPeak();
        const double exportMs = timeMs([&] {
            Workbook book;
            writeWorkbook(t, book.activeSheet());
            book.saveAs(dir.filePath(u"export.xlsx"_s));
        });
        const double peak = statusBytes("VmHWM:") - base;
        resetPeak();
        const double directMs = timeMs([&] {
            Workbook book;
            writeDirect(t, book.activeSheet());
            book.saveAs(dir.filePath(u"direct.xlsx"_s));
        });
        const ExportTable small = source(kRows / 10, nullptr);
        double clip[2] = {1e12, 1e12};
        for (int run = 0; run < 3; ++run) {
            clip[0] = std::min(clip[0], timeMs([&] { benchmark::DoNotOptimize(clipboardText(small, u'\t').text.size()); }));
            clip[1] = std::min(clip[1], timeMs([&] { benchmark::DoNotOptimize(clipboardText(t, u'\t').text.size()); }));
        }
        std::printf("xlsx 1M x 16: export %.0f ms, direct %.0f ms, ratio %.2f (goal <= 1.3); peak beyond the source "
                    "%.0f MB, source text %.0f MB, ratio %.2f (goal <= 1.5); clipboard 100k %.0f ms, 1M %.0f ms, "
                    "ratio %.1f (goal <= 11)\n",
                    exportMs, directMs, exportMs / directMs, peak / 1e6, text / 1e6, peak / text, clip[0], clip[1],
                    clip[1] / clip[0]);
    }
}
BENCHMARK(BM_TableExport)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

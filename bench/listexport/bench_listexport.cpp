// The table export of the result lists: 5,000 and 50,000 rows of five columns written to
// an .xlsx file and gathered as clipboard text. Each time should grow about tenfold from the
// small table to the large one (goal: ratio <= 11).
#include "bench_env.h"
#include "controls/qvtableexport.h"
#include "platform/workbook/workbook.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

ExportTable table(int rows)
{
    ExportTable t{{u"オブジェクト名"_s, u"データベース"_s, u"スキーマ"_s, u"タイプ"_s, u"比較結果"_s}, {}};
    t.rows.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
        t.rows.push_back({u"Object_%1"_s.arg(i), u"Sales"_s, u"dbo"_s, u"TABLE"_s, i % 3 ? u"内容一致"_s : u"a,\"b\"\r\nc"_s});
    return t;
}

template <class F>
double timeMs(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ListExport(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        double xlsx[2] = {};
        double clip[2] = {};
        const int sizes[2] = {5000, 50000};
        for (int k = 0; k < 2; ++k) {
            const ExportTable t = table(sizes[k]);
            xlsx[k] = timeMs([&] {
                Workbook book;
                writeWorkbook(t, book.activeSheet());
                book.saveAs(dir.filePath(u"t%1.xlsx"_s.arg(k)));
            });
            // The best of five: a run of a few milliseconds is at the mercy of other work.
            clip[k] = 1e9;
            for (int run = 0; run < 5; ++run)
                clip[k] = std::min(clip[k], timeMs([&] { benchmark::DoNotOptimize(clipboardText(t, u',').text.size()); }));
        }
        std::printf("xlsx: 5k %.0f ms, 50k %.0f ms, ratio %.1f; clipboard: 5k %.1f ms, 50k %.1f ms, ratio %.1f "
                    "(goal <= 11 each)\n",
                    xlsx[0], xlsx[1], xlsx[1] / xlsx[0], clip[0], clip[1], clip[1] / clip[0]);
    }
}
BENCHMARK(BM_ListExport)->Iterations(1)->Unit(benchmark::kMillisecond);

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

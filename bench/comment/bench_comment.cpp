// The comment check's scan and paint runs: 2,000 and 20,000 script lines (goal: ratio <= 11,
// the work grows with the lines), and the runs of one 2,000-character line against a
// 200-character line (goal: ratio <= 11; a row's runs are computed once, not per paint).
#include "bench_env.h"
#include "operations/fcomment_model.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Lines come in cycles of five: a string holding a false comment mark before a real one, a block
// comment that opens, stays open over the next line and closes on the one after, then plain code.
// Both sizes used are multiples of five, so no block is left open at the end.
QStringList script(int lines)
{
    QStringList out;
    out.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        switch (i % 5) {
        case 0: out << u"select a, b, N'文字列 -- ではない' from dbo.t%1 -- 行末のコメント"_s.arg(i); break;
        case 1: out << u"/* ブロック %1"_s.arg(i); break;
        // This line starts inside the block opened above, so its quotes and dashes are comment
        // text.
        case 2: out << u"\t\tまだ中 'quote' --"_s; break;
        case 3: out << u"終わり */ where x = 1"_s; break;
        default: out << u"\tupdate t set v = v + 1"_s; break;
        }
    }
    return out;
}

// Scans the whole script once, then splits each reported line starting from the state the scan
// recorded for it, so no line needs the ones before it read again.
double scanAndSegment(const QStringList& lines)
{
    const auto start = std::chrono::steady_clock::now();
    size_t runs = 0;
    for (const CommentLine& line : scanComments(lines))
        runs += paintSegments(lines[line.index], line.startState, 4).size();
    benchmark::DoNotOptimize(runs);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Splits the same line again and again, because a single pass over a short line is too brief to
// time well.
double segmentLine(const QString& line, int times)
{
    const auto start = std::chrono::steady_clock::now();
    size_t runs = 0;
    for (int i = 0; i < times; ++i)
        runs += paintSegments(line, CommentState::Normal, 4).size();
    benchmark::DoNotOptimize(runs);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Ten times the lines should take about ten times as long, so the goal of 11 leaves a tenth for
// noise; quadratic work would come out near 100. The ratio comes from the function's own clock
// readings, as the library's time covers both sizes together.
void BM_CommentScan(benchmark::State& state)
{
    const QStringList small = script(2000);
    const QStringList large = script(20000);
    for (auto _ : state) {
        const double a = scanAndSegment(small);
        const double b = scanAndSegment(large);
        std::printf("comment scan: 2k lines %.2f ms, 20k lines %.2f ms, ratio %.1f (goal <= 11)\n", a, b, b / a);
    }
}
// One iteration prints the result line once.
BENCHMARK(BM_CommentScan)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CommentSegments(benchmark::State& state)
{
    const QString unit = u"a = 'x' /* c */ -- 日本\t"_s;   // 20 characters
    const QString shortLine = unit.repeated(10);
    const QString longLine = unit.repeated(100);
    for (auto _ : state) {
        const double a = segmentLine(shortLine, 2000);
        const double b = segmentLine(longLine, 2000);
        std::printf("comment segments: 200 chars %.2f ms, 2,000 chars %.2f ms, ratio %.1f (goal <= 11)\n", a, b,
                    b / a);
    }
}
BENCHMARK(BM_CommentSegments)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Painting the data grids: one viewport painted at 100 random scroll positions of a
// 1,000,000 x 50 result, against the same over a 1,000-record result in the same run. The
// cost of a viewport must not grow with the number of records; goal: ratio <= 1.5. The
// record-per-column grid paints the million records too; goal: within 1.5 times the
// record-per-row grid's cost.
#include "bench_dataset.h"
#include "controls/qvdbgrid_h.h"
#include "platform/db/dbdataset.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <type_traits>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kColumns = 50;
// A timed iteration makes this many paints, so main divides the seconds of an iteration by it to
// print the cost of one viewport.
constexpr int kPositions = 100;

// Seconds per iteration, keyed by the name each benchmark passes. A benchmark left out by a filter
// stores nothing; main then reads 0 and skips the lines that need it.
std::map<std::string, double> g_seconds;

template <class Grid>
void paintPositions(benchmark::State& state, int rows, const char* name)
{
    BenchDataSet ds;
    const QString texts[] = {u"1"_s, u"ab"_s, u"xyz"_s, u"4242"_s};
    // Cell text comes from four ready strings, so filling formats nothing: record 5, column 2
    // gives index 7 % 4 = 3, "4242".
    ds.fill(rows, kColumns, 8, [](int c) { return c % 5 == 0 ? FieldType::Integer : FieldType::String; },
            [&texts](int r, int c) -> std::optional<QString> { return texts[(r + c) % 4]; });
    Grid grid;
    grid.resize(1200, 800);
    // Records scroll across in the record-per-column grid.
    QScrollBar* records = std::is_same_v<Grid, TqvDBGridH> ? grid.horizontalScrollBar() : grid.verticalScrollBar();
    grid.setDataSet(&ds);
    grid.show();
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    // The fixed seed makes runs comparable: grids with equal record counts get the same positions.
    // The generator lives outside the loop, so later iterations go on to new positions instead of
    // repeating the first hundred.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, rows - 1);
    double total = 0;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        for (int i = 0; i < kPositions; ++i) {
            // The scroll bar clamps a value beyond its maximum, so picks near the last record land
            // on the end position. Scrolling is timed together with the paint.
            records->setValue(pick(random));
            // render() paints synchronously into the one image, so no event loop is needed and no
            // allocation of the image is timed.
            grid.viewport()->render(&image);
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    }
    g_seconds[name] = total / double(state.iterations());
    grid.setDataSet(nullptr);
}

void BM_PaintMillion(benchmark::State& state)
{
    paintPositions<TqvDBGridV>(state, 1'000'000, "million");
}

void BM_PaintThousand(benchmark::State& state)
{
    paintPositions<TqvDBGridV>(state, 1'000, "thousand");
}

void BM_PaintMillionRecordPerColumn(benchmark::State& state)
{
    paintPositions<TqvDBGridH>(state, 1'000'000, "million-h");
}

void BM_PaintThousandRecordPerColumn(benchmark::State& state)
{
    paintPositions<TqvDBGridH>(state, 1'000, "thousand-h");
}

}   // namespace

// With the iteration count fixed the library makes no calibrating runs, which would build the data
// set again each time.
BENCHMARK(BM_PaintThousand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaintMillion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaintThousandRecordPerColumn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaintMillionRecordPerColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // Qt reads the platform when QApplication is constructed, so the default must be set before
    // that; a value from the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double big = g_seconds["million"], small = g_seconds["thousand"];
    // Both figures cover the same number of paints, so their plain quotient is also the ratio per
    // viewport.
    if (big > 0 && small > 0)
        std::printf("\nviewport paint: 1M records %.2f ms, 1k records %.2f ms, ratio %.2f (goal <= 1.5)\n",
                    big * 1e3 / kPositions, small * 1e3 / kPositions, big / small);
    const double across = g_seconds["million-h"];
    if (big > 0 && across > 0)
        std::printf("record per column: 1M records %.2f ms, ratio to record per row %.2f (goal <= 1.5)\n",
                    across * 1e3 / kPositions, across / big);
    benchmark::Shutdown();
    return 0;
}

// The cross-reference matrix of 20 and 200 selected objects with 10 related objects each
// (200 and 2,000 columns): placing the related objects and filling the string grid. The time
// should grow about tenfold (goal: ratio <= 15), not with the square of the columns.
#include "bench_env.h"
#include "controls/qvgrid.h"
#include "operations/fmatrix_model.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

double buildAndFill(int items)
{
    const auto start = std::chrono::steady_clock::now();
    MatrixBuilder builder(true);
    for (int i = 0; i < items; ++i) {
        const int row = builder.addItem(u"proc_%1"_s.arg(i), u"Sales"_s, 51);
        // Related objects arrive in no order: each item's ten are spread over the whole range.
        for (int k = 0; k < 10; ++k)
            builder.mark(row, u"Sales"_s, u"table_%1"_s.arg((k * 7919 + i * 104729) % 100000, 6, 10, QChar(u'0')), 45,
                         u"○"_s);
    }
    const MatrixGrid grid = builder.grid(true);
    TqvStringGrid view;
    view.setOptions({});
    view.setFixedRows(0);
    view.setFixedCols(0);
    view.setRowCount(grid.rows);
    view.setColCount(grid.cols);
    for (const MatrixCell& cell : grid.cells) {
        view.setCells(cell.col, cell.row, cell.text);
        if (cell.type > 0)
            view.setObjects(cell.col, cell.row, cell.type);
    }
    view.setFixedRows(2);
    view.setFixedCols(2);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_Matrix(benchmark::State& state)
{
    for (auto _ : state) {
        const double small = buildAndFill(20);
        const double large = buildAndFill(200);
        std::printf("matrix: 20 objects %.1f ms, 200 objects %.1f ms, ratio %.1f (goal <= 15)\n", small, large,
                    large / small);
    }
}
BENCHMARK(BM_Matrix)->Iterations(1)->Unit(benchmark::kMillisecond);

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

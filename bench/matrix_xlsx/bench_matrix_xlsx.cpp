// The matrix written into a workbook cell by cell in blocks: grids of 200 x 200 and 2,000 x
// 2,000 cells (a mark in every tenth cell, header rows and columns filled). Linear in cells
// the ratio is 100 (goal: <= 120).
#include "bench_env.h"
#include "operations/fmatrix_excel.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

double write(int n, const QString& file)
{
    MatrixWorkbookInput in;
    in.cols = n;
    in.file = file;
    in.caption = u"OBJECT＼参照"_s;
    for (int r = 0; r < n; ++r) {
        QStringList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row << (r < 2 || c < 2 ? u"name_%1"_s.arg(r + c) : ((r * n + c) % 10 == 0 ? u"○"_s : QString()));
        in.rows.push_back(std::move(row));
    }
    const auto start = std::chrono::steady_clock::now();
    writeMatrixWorkbook(in, {}, {});
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_MatrixXlsx(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        const double small = write(200, dir.filePath(u"s.xlsx"_s));
        const double large = write(2000, dir.filePath(u"l.xlsx"_s));
        std::printf("matrix xlsx: 200x200 %.0f ms, 2000x2000 %.0f ms, ratio %.0f (goal <= 120)\n", small, large,
                    large / small);
    }
}
BENCHMARK(BM_MatrixXlsx)->Iterations(1)->Unit(benchmark::kMillisecond);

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

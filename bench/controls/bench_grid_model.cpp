// The grids' data layer over a 1,000,000-record result, each figure measured against the
// plain road over the same dataset in the same run:
// - select-all (every record marked, walking first to last) against the walk alone;
//   goal: at most 3x the walk;
// - data() over every cell against building each cell's text from RowStore::text, which is
//   what any reader must return; goal: data() at half that rate or better. The link's
//   cellText(), which the grids' painting uses, is measured beside it.
#include "controls/qvdbgrid_bookmarks.h"
#include "controls/qvdbgrid_link.h"
#include "bench_dataset.h"
#include "bench_sqlitebig.h"
#include "platform/db/dbdataset.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 1'000'000;
constexpr int kColumns = 10;

struct Bench {
    BenchDataSet ds;
    TGridDataLink link;
    std::map<std::string, double> secondsPerIteration;
};

Bench* g = nullptr;

// Seconds per pass of what `body` runs, kept under `name` for the ratios printed at the end.
template <class Body>
void timed(benchmark::State& state, const char* name, Body body)
{
    double total = 0;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    }
    g->secondsPerIteration[name] = total / double(state.iterations());
}

void BM_WalkFirstToLast(benchmark::State& state)
{
    DataSet& ds = g->ds;
    timed(state, "walk", [&] {
        ds.disableControls();
        int n = 0;
        for (ds.first(); !ds.eof(); ds.next())
            benchmark::DoNotOptimize(++n);
        ds.enableControls();
    });
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SelectAll(benchmark::State& state)
{
    TBookmarkList list(&g->link);
    timed(state, "select", [&] {
        list.Clear();
        list.SelectAll();
    });
    if (list.Count() != kRows)
        state.SkipWithError("not every record selected");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RowStoreText(benchmark::State& state)
{
    const RowStore& rows = g->ds.rows();
    timed(state, "text", [&] {
        qsizetype chars = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                chars += rows.text(r, c).toString().size();
        benchmark::DoNotOptimize(chars);
    });
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

void BM_ModelData(benchmark::State& state)
{
    const QAbstractItemModel& m = g->link;
    timed(state, "data", [&] {
        qsizetype chars = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                chars += m.data(m.index(r, c)).toString().size();
        benchmark::DoNotOptimize(chars);
    });
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

// The road the grids' own painting takes: the same text without the item model's variant.
void BM_LinkCellText(benchmark::State& state)
{
    const TGridDataLink& link = g->link;
    timed(state, "cell", [&] {
        qsizetype chars = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                chars += link.cellText(r, c).size();
        benchmark::DoNotOptimize(chars);
    });
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

} // namespace

BENCHMARK(BM_WalkFirstToLast)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RowStoreText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModelData)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LinkCellText)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bench bench;
    g = &bench;
    const FieldType types[kColumns] = {FieldType::Integer, FieldType::LargeInt, FieldType::String,
                                       FieldType::WideString, FieldType::Float, FieldType::BCD,
                                       FieldType::String, FieldType::Boolean, FieldType::String,
                                       FieldType::Integer};
    bench.ds.fill(kRows, kColumns, 30, [&types](int c) { return types[c]; },
                  [](int r, int c) -> std::optional<QString> {
                      if (c == 8 && r % 10 == 0)
                          return std::nullopt;
                      return u"v%1_%2"_s.arg(r).arg(c);
                  });
    bench.link.setDataSet(&bench.ds);
    benchmark::RunSpecifiedBenchmarks();
    auto& s = bench.secondsPerIteration;
    const double walk = s["walk"], select = s["select"], text = s["text"], data = s["data"], cell = s["cell"];
    if (walk > 0 && select > 0)
        std::printf("\nselect-all over %d records: %.1f ms, walk %.1f ms, ratio %.2f (goal <= 3)\n",
                    kRows, select * 1e3, walk * 1e3, select / walk);
    if (text > 0 && data > 0)
        std::printf("data() over %d x %d cells: %.0f cells/s, RowStore::text %.0f cells/s, rate %.2f (goal >= 0.5)\n",
                    kRows, kColumns, kRows * kColumns / data, kRows * kColumns / text, text / data);
    if (text > 0 && cell > 0)
        std::printf("cellText() over the same cells: %.0f cells/s, rate %.2f\n", kRows * kColumns / cell, text / cell);
    benchmark::Shutdown();
    return 0;
}

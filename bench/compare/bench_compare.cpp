// The comparison run: pairing 10k and 50k keys per side with 80 % overlap (the ratio of the
// two times should stay near 5: the pairing is linear); a run of 1,000 pairs whose every
// script costs 1 ms (the script requests per pair and the wall time); and 50,000 result rows
// reaching a shown list in the run's blocks, counting the list's layouts of its rows.
#include "bench_env.h"
#include "controls/qvcomctrls.h"
#include "core/widgets/qvsub_cancel.h"
#include "operations/fcomp_model.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// n keys per side; the first 80 % are on both sides, side 2 spelling them in upper case.
std::pair<std::vector<CompareKey>, std::vector<CompareKey>> keys(int n)
{
    std::vector<CompareKey> a;
    std::vector<CompareKey> b;
    const int shared = n * 8 / 10;
    for (int i = 0; i < n; ++i) {
        const QString name = u"Object_%1"_s.arg(i);
        a.push_back({u"dbo"_s, name, u"U"_s, {}});
        b.push_back({u"dbo"_s, i < shared ? name.toUpper() : u"Other_%1"_s.arg(i), u"U"_s, {}});
    }
    return {a, b};
}

double pairingMs(int n)
{
    const auto [a, b] = keys(n);
    const auto start = std::chrono::steady_clock::now();
    const ComparePlan plan = pairObjects(a, b);
    benchmark::DoNotOptimize(plan.pairs.data());
    return msSince(start);
}

void BM_Pairing(benchmark::State& state)
{
    for (auto _ : state) {
        const double small = pairingMs(10000);
        const double large = pairingMs(50000);
        std::printf("pairing: 10k %.1f ms, 50k %.1f ms, ratio %.2f (goal <= 6)\n", small, large, large / small);
    }
}
BENCHMARK(BM_Pairing)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RunWithSlowScripts(benchmark::State& state)
{
    for (auto _ : state) {
        CompareRunInput in;
        in.side1 = {u"A"_s, u"dbo"_s};
        in.side2 = {u"B"_s, u"dbo"_s};
        std::tie(in.keys1, in.keys2) = keys(1250);   // 1,000 pairs
        int requests = 0;
        const auto script = [&requests](const CompareScriptRequest& r) {
            ++requests;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return CompareScript{true, u"CREATE TABLE "_s + r.name, {}};
        };
        int rows = 0;
        const auto start = std::chrono::steady_clock::now();
        const CompareRunResult result =
            runComparison(in, script, {}, [&rows](std::vector<CompareRow>&& block) { rows += int(block.size()); });
        std::printf("run: %d pairs, %d rows, %.2f script requests per pair, %.0f ms\n", result.pairs, rows,
                    double(requests) / result.pairs, msSince(start));
    }
}
BENCHMARK(BM_RunWithSlowScripts)->Iterations(1)->Unit(benchmark::kMillisecond);

class CountingList final : public TqvListView {
public:
    void doItemsLayout() override
    {
        ++layouts;
        TqvListView::doItemsLayout();
    }
    int layouts = 0;
};

void BM_RowsIntoAShownList(benchmark::State& state)
{
    for (auto _ : state) {
        CompareRunInput in;
        in.side1 = {u"A"_s, u"dbo"_s};
        in.side2 = {u"B"_s, u"dbo"_s};
        std::tie(in.keys1, in.keys2) = keys(50000);
        in.keys2 = in.keys1;
        CountingList list;
        list.setColumns({{u"オブジェクト名"_s, 200}, {u"データベース"_s, 120}, {u"スキーマ"_s, 120},
                         {u"タイプ"_s, 120}, {u"比較結果"_s, 120}});
        list.resize(800, 600);
        list.show();
        QApplication::processEvents();
        list.layouts = 0;
        const auto script = [](const CompareScriptRequest&) { return CompareScript{true, u"same"_s, {}}; };
        // As the window's run does: a block at a time, the Esc poll letting events through.
        const CancelScope busy;
        const auto start = std::chrono::steady_clock::now();
        runComparison(in, script, [] { return pollCancel(); },
                      [&list](std::vector<CompareRow>&& block) {
                          std::vector<TqvListItem> items;
                          for (CompareRow& r : block)
                              items.push_back({r.name, {r.database, r.schema, r.typeName, r.result, r.parent}, r.image});
                          list.addItems(std::move(items));
                      });
        QApplication::processEvents();
        std::printf("list: %d rows, %d layouts, %.0f ms\n", list.count(), list.layouts, msSince(start));
    }
}
BENCHMARK(BM_RowsIntoAShownList)->Iterations(1)->Unit(benchmark::kMillisecond);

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

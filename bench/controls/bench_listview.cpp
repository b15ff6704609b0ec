// Sorting a large object list by a text column and by a right-aligned number column.
#include "controls/qvcomctrls.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

void fillList(TqvListView& list, int rows)
{
    list.setColumns({{u"名前"_s, 200, Qt::AlignLeft}, {u"スキーマ"_s, 80, Qt::AlignLeft},
                     {u"行数"_s, 80, Qt::AlignRight}});
    // The fixed seed gives every call the same rows, so both sorts work on equal lists.
    std::mt19937 rnd(7);
    std::vector<TqvListItem> items;
    items.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const unsigned n = rnd();
        // One draw feeds both texts: n = 1234567 gives T_034567_ORDERS and the number 1234567.
        // Names can repeat, so the sort also meets ties.
        items.push_back({u"T_%1_ORDERS"_s.arg(n % 100000, 6, 10, QLatin1Char('0')),
                         {u"dbo"_s, QLocale::c().toString(qlonglong(n % 10000000))}});
    }
    list.addItems(std::move(items));
}

// The list is filled before the loop and stays out of the timing. Column numbers start at 1, so 3
// is the right-aligned one.
void sortColumn(benchmark::State& state, int column)
{
    TqvListView list;
    fillList(list, int(state.range(0)));
    int sortId = column;
    for (auto _ : state) {
        list.setSortID(sortId);
        list.Sort();
        // Flipping the sign, as in 3, -3, 3, keeps two passes in a row from asking for the same
        // sort.
        sortId = -sortId;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortByName(benchmark::State& state) { sortColumn(state, 1); }
void BM_SortByRowCount(benchmark::State& state) { sortColumn(state, 3); }

} // namespace

BENCHMARK(BM_SortByName)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByRowCount)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform on construction.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

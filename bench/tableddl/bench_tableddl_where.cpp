// The data page's work per load and per SELECT for 128 and 1,024 columns side by side: the
// condition grid rebuilt by name (half the rows carrying cells, the order reversed so no
// row stays where it was), the shown columns pruned, and the SELECT with every column shown
// and a condition on each. The 1,024/128 ratio is about 8 when the work per column is
// linear (a hash by name, no scan of the column list per row).
#include "objects/tables/ftable_dataselect_build.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

QList<DataColumn> columns(int count)
{
    QList<DataColumn> out;
    out.reserve(count);
    for (int i = 1; i <= count; ++i)
        out.append({u"Column_%1"_s.arg(i), i % 3 == 0 ? u"datetime2"_s : u"varchar"_s});
    return out;
}

QList<WhereRow> oldRows(int count)
{
    QList<WhereRow> rows;
    rows.reserve(count);
    for (int i = count; i >= 1; --i) {
        WhereRow row;
        row.name = u"COLUMN_%1"_s.arg(i);   // another letter case: matched ignoring it
        if (i % 2 == 0) {
            row.cells[wcEqual] = u"value"_s;
            row.cells[wcLike] = u"part"_s;
        }
        rows.append(row);
    }
    return rows;
}

enum Work { kRebuild, kPrune, kSelect };
std::map<std::pair<int, int>, double> g_ms;   // (work, columns)

void BM_DataPage(benchmark::State& state)
{
    const int work = int(state.range(0));
    const int count = int(state.range(1));
    const QList<DataColumn> cols = columns(count);
    const QList<WhereRow> old = oldRows(count);
    QStringList shown;
    for (const DataColumn& c : cols)
        shown << c.name.toUpper();
    shown << u"gone"_s;
    DataSelectSpec request;
    request.database = u"Sales"_s;
    request.schema = u"dbo"_s;
    request.name = u"Wide"_s;
    request.columns = cols;
    request.showFields = shown;
    request.limit = u"1000"_s;
    request.where = rebuildWhereRows(old, cols, true);
    for (int i = 0; i < request.where.size(); i += 7)
        request.where[i].cells[wcSort] = QString::number(request.where.size() - i);
    const ScriptEnv env;
    double total = 0;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        switch (work) {
        case kRebuild:
            benchmark::DoNotOptimize(rebuildWhereRows(old, cols, true));
            break;
        case kPrune:
            benchmark::DoNotOptimize(pruneShowFields(shown, cols));
            break;
        default:
            benchmark::DoNotOptimize(dataSelect(request, env));
            break;
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    }
    g_ms[{work, count}] = total / double(state.iterations());
}

} // namespace

BENCHMARK(BM_DataPage)->ArgsProduct({{kRebuild, kPrune, kSelect}, {128, 1024}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const char* names[] = {"condition grid rebuilt", "shown columns pruned", "SELECT built"};
    for (const int work : {kRebuild, kPrune, kSelect}) {
        const double small = g_ms[{work, 128}];
        const double large = g_ms[{work, 1024}];
        std::printf("%s: 128 columns %.3f ms, 1,024 columns %.3f ms, ratio %.1f (about 8 when linear)\n",
                    names[work], small, large, small > 0 ? large / small : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}

// Saving, loading and listing a large settings tree: the object-tree state of big catalogs
// and long recent lists live in the same file as every small option.
#include "platform/settings/settingsstore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<SettingsStore> bigStore(const QString& file, int keys)
{
    auto s = SettingsStore::openFile(file);
    for (int i = 0; i < keys; ++i) {
        const QString key = u"Software\\Tolvaris\\QVL3\\OBJECTTREE\\SRV%1\\%2"_s.arg(i % 10).arg(i);
        s->setValue(key, u"Expanded"_s, quint32(i & 1));
        s->setValue(key, u"Path"_s, u"DB%1.dbo.Table_%2"_s.arg(i % 50).arg(i));
    }
    return s;
}

void BM_SaveBigTree(benchmark::State& state)
{
    QTemporaryDir dir;
    auto s = bigStore(dir.filePath(u"s.json"_s), static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        s->setValue(u"Software\\Tolvaris\\QVL3"_s, u"Counter"_s, quint32(++n));
        s->flush();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveBigTree)->Arg(1000)->Arg(20000);

void BM_LoadBigTree(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"s.json"_s);
    bigStore(file, static_cast<int>(state.range(0)))->flush();
    for (auto _ : state)
        benchmark::DoNotOptimize(SettingsStore::openFile(file));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadBigTree)->Arg(1000)->Arg(20000);

void BM_ListKeys(benchmark::State& state)
{
    QTemporaryDir dir;
    auto s = bigStore(dir.filePath(u"s.json"_s), static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(s->keyNames(u"Software\\Tolvaris\\QVL3\\OBJECTTREE\\SRV1"_s));
    state.SetItemsProcessed(state.iterations() * state.range(0) / 10);
}
BENCHMARK(BM_ListKeys)->Arg(20000);

// One key holding many values, as a long history list does: a save must take time in
// proportion to the values, so ten times the values should take about ten times as long.
void BM_SaveOneBigKey(benchmark::State& state)
{
    QTemporaryDir dir;
    auto s = SettingsStore::openFile(dir.filePath(u"s.json"_s));
    const auto values = static_cast<int>(state.range(0));
    for (int i = 0; i < values; ++i)
        s->setValue(u"Software\\Tolvaris\\QVL3\\History"_s, u"Item%1"_s.arg(i), u"SELECT * FROM t%1"_s.arg(i));
    s->flush();
    int n = 0;
    for (auto _ : state) {
        s->setValue(u"Software\\Tolvaris\\QVL3\\History"_s, u"Item0"_s, u"changed %1"_s.arg(++n));
        s->flush();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveOneBigKey)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Prints, after the usual table, how the save time of the big key grows from size to size:
// both wall time (which includes syncing the file to disk) and CPU time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0
                && r.benchmark_name().rfind("BM_SaveOneBigKey/", 0) == 0) {
                const auto n = static_cast<double>(r.iterations);
                m_times[r.complexity_n] = {r.real_accumulated_time / n, r.cpu_accumulated_time / n};
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const std::pair<const std::int64_t, Times>* before = nullptr;
        for (const auto& size : m_times) {
            std::printf("save of one key with %lld values: %.1f ms (CPU %.1f ms)",
                        static_cast<long long>(size.first), size.second.real * 1000, size.second.cpu * 1000);
            if (before) {
                std::printf(", %.1fx the values: %.1fx the time (CPU %.1fx)",
                            static_cast<double>(size.first) / static_cast<double>(before->first),
                            size.second.real / before->second.real, size.second.cpu / before->second.cpu);
            }
            std::printf("\n");
            before = &size;
        }
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::int64_t, Times> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

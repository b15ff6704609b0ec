// Saving, loading and listing a large settings tree: the object-tree state of big catalogs
// and long recent lists live in the same file as every small option.
#include "platform/settings/settingsstore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();

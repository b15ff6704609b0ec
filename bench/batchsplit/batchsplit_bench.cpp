// Batch splitting throughput on scripts of short batches up to 64 MB; the sizes double so
// that the reported complexity shows whether time grows linearly. Rates count the script's
// characters, which are its bytes as a file (the script is ASCII); the goal is 200 MB/s.
// The batches are visited as they are found, as the script runner takes them; collecting
// a million of them into a vector measures the allocator's page faults instead.
#include "core/qvsub_batch.h"

#include <benchmark/benchmark.h>

namespace {

// Short batches of a few statements, every separator form the rule knows, about `chars` long.
QString script(qsizetype chars)
{
    static const QString batches[] = {
        QStringLiteral("insert into dbo.Orders (id, name) values (%1, N'order %1')\r\ngo\r\n"),
        QStringLiteral("update dbo.Orders set name = N'x' where id = %1\r\n  GO  \r\n"),
        QStringLiteral("-- batch %1\r\nselect * from dbo.Orders where id = %1;\r\ngo 2\r\n"),
        QStringLiteral("exec dbo.Touch @id = %1\r\n\r\ngo -- next\r\n"),
    };
    QString text;
    text.reserve(chars + 128);
    for (int i = 0; text.size() < chars; ++i)
        text += batches[i % 4].arg(i);
    return text;
}

void BM_SplitText(benchmark::State& state)
{
    const QString text = script(state.range(0));
    for (auto _ : state) {
        qsizetype chars = 0;
        ForEachBatch(QStringView(text), BatchTrim::Trimmed, [&chars](const SqlBatch& b) { chars += b.length; });
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.SetComplexityN(text.size());
}

void BM_SplitLines(benchmark::State& state)
{
    const QString text = script(state.range(0));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (auto _ : state) {
        int batches = 0;
        ForEachBatch(lines, BatchTrim::Trimmed, [&batches](const SqlBatch&) { ++batches; });
        benchmark::DoNotOptimize(batches);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.SetComplexityN(text.size());
}

} // namespace

BENCHMARK(BM_SplitText)->RangeMultiplier(2)->Range(1 << 20, 64 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLines)->RangeMultiplier(2)->Range(1 << 20, 64 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

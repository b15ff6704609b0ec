// Formatting throughput on multi-MB scripts; the sizes double so that the reported
// complexity shows whether time grows linearly with the text.
#include "core/qvsub_format.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// The sample script repeated, each copy with its own names, up to about `bytes` bytes of UTF-16.
QString script(qsizetype bytes)
{
    QFile f(QStringLiteral(QV_FORMAT_SAMPLE));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString sample = QString::fromUtf8(f.readAll());
    QString text;
    text.reserve(bytes / 2 + sample.size());
    for (int copy = 0; text.size() * 2 < bytes; ++copy) {
        QString part = sample;
        part.replace(QStringLiteral("Orders"), QStringLiteral("Orders%1").arg(copy));
        text += part;
    }
    return text;
}

void formatScript(benchmark::State& state, const TFormatOption& option)
{
    const QString text = script(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatSQL(text, option));
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
    state.SetComplexityN(text.size());
}

void BM_FormatDefaults(benchmark::State& state)
{
    formatScript(state, TFormatOption{});
}

void BM_FormatCommaEndLowerCase(benchmark::State& state)
{
    TFormatOption option;
    option.CommaPos = 1;
    option.AndPos = 1;
    option.ReserveTrans = 1;
    option.ItemTrans = 1;
    formatScript(state, option);
}

} // namespace

BENCHMARK(BM_FormatDefaults)->RangeMultiplier(2)->Range(1 << 20, 64 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatCommaEndLowerCase)->RangeMultiplier(2)->Range(1 << 20, 64 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

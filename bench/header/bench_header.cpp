// Stored module text: finding and rewriting the header of a large text whose header follows
// comments full of candidates ("(", "@", AS, CREATE), and reading a text of many catalog rows
// through a scripted session that answers each statement after 1 ms. The 1 MB cases against
// the 100 KB ones (goal: a ratio of about 10, i.e. linear) and the round trips per read
// (goal: one, whatever the row count).
#include "objects/common/fsource_build.h"
#include "objects/common/fsource_load.h"
#include "platform/db/dbscripted.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Returns a module text of about the given size in bytes, with the real header halfway in. A QChar
// takes two bytes, so 102,400 bytes means 51,200 characters: noise up to 25,600, then the header,
// then body lines. The last line may run past the target, which the 64 spare characters in the
// reserve cover.
QString commentedText(qsizetype bytes)
{
    // Each noise line ends in a line break, which closes its "--" comment. Without it the real
    // header would be swallowed by the last comment.
    const QString noise = u"/* create proc x (@a) AS select (1) */ -- AS ( @b create\n"_s;
    QString text;
    text.reserve(bytes / 2 + 64);
    while (text.size() * 2 < bytes / 2)
        text += noise;
    text += u"create procedure dbo.p @a int as\n"_s;
    while (text.size() * 2 < bytes)
        text += u"select @a as a, (1) as b -- comment\n"_s;
    return text;
}

// Results are keyed by input size. The maps are ordered, so the first entry is the small case and
// the last the large one, which the ratio in main relies on.
std::map<long, double> g_rewriteMs;
std::map<long, double> g_readMs;
std::map<long, std::size_t> g_readTrips;

void BM_HeaderRewrite(benchmark::State& state)
{
    const QString text = commentedText(state.range(0));
    double total = 0;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        // DoNotOptimize keeps the result in use, so the compiler cannot drop the call being timed.
        benchmark::DoNotOptimize(rewriteModuleHeader(text, ModuleKind::Procedure, u"[dbo]."_s, u"[p]"_s));
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    }
    // Assigned, not added: the library may run this function several times to settle on an
    // iteration count, and the last run's average stands.
    g_rewriteMs[long(state.range(0))] = total / double(state.iterations());
}

void BM_ReadModuleText(benchmark::State& state)
{
    const int rowCount = int(state.range(0));
    QJsonArray rows;
    // Each row is 127 equal letters and a space, 128 characters in all. 400 rows make 51,200
    // characters, about 100 KB in memory, and 4,000 rows ten times that.
    for (int i = 0; i < rowCount; ++i)
        rows.append(QJsonArray{QString(127, QChar(u'a' + i % 26)) + u' '});
    const QJsonObject entry{{u"id"_s, u"module.qrySource"_s},
                            {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"text"_s}}}},
                            {u"rows"_s, rows}};
    ScriptEnv env;
    env.server = ServerKind{13, false, 13};
    double total = 0;
    std::size_t trips = 0;
    for (auto _ : state) {
        // Each pass gets a new session, built before the clock starts, so its setup is not part of
        // the printed time.
        ScriptedSession db(QJsonObject{{u"statements"_s, QJsonArray{entry}}}, u"bench"_s);
        db.script().setStatementDelay(std::chrono::milliseconds(1));
        // Subtracted below, so calls already recorded when the session was set up do not count as
        // part of the read.
        const std::size_t before = db.calls().size();
        const auto from = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            readModuleText(db, env, ModuleKind::Procedure, u"Sales"_s, u"dbo"_s, u"p"_s));
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        trips = db.calls().size() - before;
    }
    g_readMs[rowCount] = total / double(state.iterations());
    g_readTrips[rowCount] = trips;
}

} // namespace

BENCHMARK(BM_HeaderRewrite)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);
// The arguments are row counts here, not bytes as in the line above.
BENCHMARK(BM_ReadModuleText)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto ratio = [](const auto& m) {
        // Needs both sizes. If a filter leaves one of them out, or the small time is zero, the
        // result is 0.0 instead of a division.
        return m.size() == 2 && m.begin()->second > 0 ? m.rbegin()->second / m.begin()->second : 0.0;
    };
    std::printf("\nheader rewrite (comments full of candidates before the header):\n");
    for (const auto& [bytes, ms] : g_rewriteMs)
        std::printf("  %8ld bytes: %.3f ms\n", bytes, ms);
    std::printf("  1 MB / 100 KB: %.1f (goal: about 10)\n", ratio(g_rewriteMs));
    std::printf("stored text read at 1 ms per statement:\n");
    // Both read maps are filled together under the same key, so the lookup of the trips finds an
    // existing entry.
    for (const auto& [rowCount, ms] : g_readMs)
        std::printf("  %5ld rows of 128 characters: %.1f ms, %zu round trip(s)\n", rowCount, ms, g_readTrips[rowCount]);
    std::printf("  4,000 rows / 400 rows: %.1f (goal: about 10 or less; one round trip each)\n", ratio(g_readMs));
    benchmark::Shutdown();
    return 0;
}

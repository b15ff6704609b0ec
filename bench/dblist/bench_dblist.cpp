// The database list's reload: 10, 100 and 1,000 databases read through a scripted session
// that answers each statement after 1 ms, the list query and one user count per database.
// Prints the round trips and the wall time; the goal is a time within 1.2 × round trips ×
// latency, so that the per-row work stays small beside the server's answers. The latency is
// the one the session double serves on this host (a 1 ms sleep takes longer on a loaded
// machine, and that slack is no work of the list's).
#include "admin/fdblist_load.h"
#include "bench_env.h"
#include "platform/db/dbscripted.h"
#include "support/fixturejson.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLatencyMs = 1;

QJsonObject listFixture(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonArray{u"db%1"_s.arg(i, 4, 10, QChar(u'0')), u"sa"_s, u"2024-01-02 03:04:05"_s, u"ONLINE"_s,
                               u"Japanese_CI_AS"_s});
    QJsonArray s;
    s << fixtureEntryRows(u"dblist.databases"_s, {}, {u"name"_s, u"owner"_s, u"crdate"_s, u"status"_s, u"collation"_s},
                          rows);
    s << QJsonObject{{u"id"_s, u"dblist.userCount"_s}, {u"columns"_s, fixtureColumns({u"n"_s}, u"int"_s)},
                     {u"rows"_s, QJsonArray{QJsonArray{4}}}};
    return QJsonObject{{u"statements"_s, s}};
}

struct Figures {
    std::size_t trips = 0;
    double wallMs = 0;
};
std::map<std::pair<int, int>, Figures> g_figures;   // (databases, latency ms)

void BM_DbListReload(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int latencyMs = int(state.range(1));
    const QJsonObject fixture = listFixture(count);
    const DbListEnv env{ServerKind{13, false, 13}, u"master"_s, u"master"_s, 540};
    Figures f;
    for (auto _ : state) {
        ScriptedSession db(fixture, u"bench"_s);
        db.script().setStatementDelay(std::chrono::milliseconds(latencyMs));
        const std::size_t before = db.calls().size();
        int rows = 0;
        const auto from = std::chrono::steady_clock::now();
        loadDbList(db, env, {}, [&rows](const DbListRow&) { ++rows; });
        f.wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        f.trips = db.calls().size() - before;
        benchmark::DoNotOptimize(rows);
    }
    f.wallMs /= double(state.iterations());
    g_figures[{count, latencyMs}] = f;
}

} // namespace

// 0 ms shows what the reload and the scripted back end cost without the server's latency.
BENCHMARK(BM_DbListReload)
    ->ArgsProduct({{10, 100, 1000}, {0, kLatencyMs}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double served = servedLatencyMs(kLatencyMs);
    std::printf("\ndatabase list reload at %d ms per statement (served: %.3f ms; goal: at most 1.2 x round trips x "
                "latency served):\n",
                kLatencyMs, served);
    for (const auto& [key, f] : g_figures) {
        if (key.second == 0) {
            std::printf("  %5d databases without latency: %zu round trips, %.1f ms wall\n", key.first, f.trips, f.wallMs);
            continue;
        }
        const double latency = served * key.second / kLatencyMs;
        const double goal = 1.2 * double(f.trips) * latency;
        std::printf("  %5d databases: %zu round trips, %.1f ms wall (%.3f x round trips x latency served), goal %.1f ms: "
                    "%s\n",
                    key.first, f.trips, f.wallMs, f.wallMs / (double(f.trips) * latency), goal,
                    f.wallMs <= goal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}

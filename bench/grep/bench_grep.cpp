// The source search's loop: 1,000 and 10,000 candidates whose scripts each take one statement
// on a scripted session that answers after 1 ms, searched for a word that half of them hold.
//
// Figures: the time of 10,000 against 1,000 (goal: a ratio of at most 11, i.e. linear), the
// generation and the search time apart, and the time from an Esc during one candidate's
// generation to the loop's end (goal: at most one candidate's generation).
#include "objects/common/scriptwriter_sql.h"
#include "operations/fgrep_model.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbscripted.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int kViewType = 47;

struct Figures {
    double totalMs = 0;
    double generationMs = 0;
    double searchMs = 0;
};
std::map<long, Figures> g_figures;
double g_escLatencyMs = 0;
double g_oneCandidateMs = 0;

// A writer that reads the view's text in one statement, as the real writers read theirs.
ScriptWriteResult viewWriter(Connection& db, const ScriptRequest& request, const ScriptEnv& env, ScriptSink& sink)
{
    Query q(&db);
    q.setSQL(u"select definition from bench_views"_s);
    q.open();
    const QString body = q.cellText(0, 0).toString();
    q.close();
    WriteScriptItems(sink, {u"CREATE VIEW [dbo].["_s + request.name + u"] AS "_s + body, kGoItem}, env);
    return ScriptWriteResult::written();
}

QJsonObject fixture()
{
    QString body = u"SELECT o.id, o.customer, o.total FROM dbo.Orders o -- 受注の一覧\r\n"_s.repeated(20);
    return {{u"statements"_s,
             QJsonArray{QJsonObject{{u"sql"_s, u"select definition from bench_views"_s},
                                    {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"definition"_s}}}},
                                    {u"rows"_s, QJsonArray{QJsonArray{body}}}}}}};
}

QList<GrepObject> candidates(int count)
{
    QList<GrepObject> objects;
    for (int i = 0; i < count; ++i)
        objects << GrepObject{kViewType, u"Sales"_s, u"dbo"_s, (i % 2 ? u"v_%1"_s : u"customer_%1"_s).arg(i)};
    return objects;
}

ScriptEnv benchEnv()
{
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = ServerKind{13, false, 13};
    env.script.Insert = false;
    return env;
}

void BM_Grep(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QList<GrepObject> objects = candidates(count);
    const SearchMatcher matcher(u"customer_"_s, false);
    Figures f;
    for (auto _ : state) {
        ScriptedSession db(fixture(), u"bench"_s);
        db.script().setStatementDelay(std::chrono::milliseconds(1));
        int hits = 0;
        const auto from = std::chrono::steady_clock::now();
        const GrepRun run = RunGrep(db, benchEnv(), objects, matcher, {}, [&](int) { ++hits; });
        f.totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        f.generationMs += double(run.generationNs) / 1e6;
        f.searchMs += double(run.searchNs) / 1e6;
        if (hits != count / 2)
            state.SkipWithError("hits were missed");
    }
    const double n = double(state.iterations());
    g_figures[count] = {f.totalMs / n, f.generationMs / n, f.searchMs / n};
}

// Esc arrives while candidate 50 is generated: the loop ends at the next poll.
void BM_GrepEsc(benchmark::State& state)
{
    const QList<GrepObject> objects = candidates(100);
    const SearchMatcher matcher(u"customer_"_s, false);
    for (auto _ : state) {
        ScriptedSession db(fixture(), u"bench"_s);
        db.script().setStatementDelay(std::chrono::milliseconds(1));
        std::chrono::steady_clock::time_point pressed{};
        bool escaped = false;
        ScriptWriters().add(kViewType, [&](Connection& c, const ScriptRequest& r, const ScriptEnv& e, ScriptSink& s) {
            if (r.name.endsWith(u"_50"_s)) {
                pressed = std::chrono::steady_clock::now();
                escaped = true;
            }
            return viewWriter(c, r, e, s);
        });
        const GrepRun run =
            RunGrep(db, benchEnv(), objects, matcher, [&](int) { return escaped; }, {});
        const auto end = std::chrono::steady_clock::now();
        g_escLatencyMs = std::chrono::duration<double, std::milli>(end - pressed).count();
        g_oneCandidateMs = double(run.generationNs) / 1e6 / double(run.searched);
        ScriptWriters().add(kViewType, viewWriter);
    }
}

} // namespace

BENCHMARK(BM_Grep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GrepEsc)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ScriptWriters().add(kViewType, viewWriter);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nsource search at 1 ms per statement:\n");
    for (const auto& [count, f] : g_figures)
        std::printf("  %6ld candidates: %.0f ms (generation %.0f ms, search %.1f ms)\n", count, f.totalMs,
                    f.generationMs, f.searchMs);
    if (g_figures.size() == 2 && g_figures.begin()->second.totalMs > 0)
        std::printf("  10,000 / 1,000: %.1f (goal: at most 11)\n",
                    g_figures.rbegin()->second.totalMs / g_figures.begin()->second.totalMs);
    std::printf("  Esc to the loop's end: %.2f ms, one candidate's generation %.2f ms (goal: at most one)\n",
                g_escLatencyMs, g_oneCandidateMs);
    benchmark::Shutdown();
    return 0;
}

// The procedure execution window's output for a table function of 10,000 and 100,000 rows:
// the rows are selected from a scripted session, the output text is built once and handed
// to a memo in one call. Fill time of the larger against the smaller (goal: a ratio of
// about 10, i.e. linear).
#include "objects/schema/fexecprc_load.h"
#include "platform/db/dbscripted.h"

#include <QApplication>
#include <QJsonArray>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Mean milliseconds per run, keyed by row count. The map's order matters: main takes begin() as
// the smaller size and rbegin() as the larger.
std::map<long, double> g_fillMs;

// Rows, session and parameters are made before the loop, so the clock covers only the call to
// runExecProc and the memo taking its text. Session and memo are shared by the iterations: from
// the second one on, setPlainText also replaces the text of the one before.
void BM_TableFunctionOutput(benchmark::State& state)
{
    const int rowCount = int(state.range(0));
    QJsonArray rows;
    for (int i = 0; i < rowCount; ++i)
        rows.append(QJsonArray{i, u"name %1"_s.arg(i), u"2020-01-01"_s});
    // The text names the same database, schema, function and parameter as the runExecProc call
    // below; change them together.
    const QJsonObject select{{u"sql"_s, u"select * from [Sales].[dbo].[tf](:n)"_s},
                             {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                                                       QJsonObject{{u"name"_s, u"name"_s}},
                                                       QJsonObject{{u"name"_s, u"day"_s}}}},
                             {u"rows"_s, rows}};
    ScriptedSession db(QJsonObject{{u"statements"_s, QJsonArray{select}}}, u"bench"_s);
    ScriptEnv env;
    env.option.UseLowerName = true;
    env.server = ServerKind{13, false, 13};
    const QList<ExecParam> params = {{u"RESULT"_s, u"TABLE"_s, {}, ExecParamRole::Result},
                                     {u"@n"_s, u"int"_s, u"1"_s, ExecParamRole::Input}};
    QPlainTextEdit memo;
    double total = 0;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        const ExecRunResult r = runExecProc(db, env, u"Sales"_s, u"dbo"_s, u"tf"_s, params, ExecForm::TableFunction);
        memo.setPlainText(r.output);
        // Read while r is still alive, so freeing the output text is not part of this total.
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    }
    g_fillMs[rowCount] = total / double(state.iterations());
}

} // namespace

BENCHMARK(BM_TableFunctionOutput)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // Has to precede QApplication, which picks its platform plugin when constructed. A value the
    // caller has set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\ntable function output, selected and shown:\n");
    for (const auto& [rowCount, ms] : g_fillMs)
        std::printf("  %6ld rows: %.1f ms\n", rowCount, ms);
    // A benchmark filter can leave one size out, and then both ends of the map would be the same
    // entry. With 20 ms and 200 ms this prints 10.0.
    if (g_fillMs.size() == 2 && g_fillMs.begin()->second > 0)
        std::printf("  100,000 / 10,000: %.1f (goal: about 10)\n", g_fillMs.rbegin()->second / g_fillMs.begin()->second);
    benchmark::Shutdown();
    return 0;
}

// The DDL log window running scripts of 1,000 to 10,000 one-line batches on a scripted
// session that answers at once. Each batch shows four log lines, so the time per batch
// staying flat from the smallest script to the largest says that the run grows linearly
// and that a line appended to a long log costs what one appended to a short log does.
// Then the CPU that WaitProc uses in one second of waiting on a stopped log window
// (goal: near idle).
#include "bench_env.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "platform/db/dbscripted.h"
#include "shell/fddlexec.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

using namespace Qt::StringLiterals;

namespace {

class ScriptedConnection final : public Connection {
public:
    explicit ScriptedConnection(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
};

QJsonObject fixture()
{
    QFile f(QStringLiteral(QV_BENCH_DIR) + u"/ddlexec-bench.json"_s);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

std::map<int, double> g_msPerBatch;

void BM_DdlRun(benchmark::State& state)
{
    const int batches = int(state.range(0));
    QStringList script;
    for (int i = 0; i < batches; ++i)
        script << u"print 1"_s << u"go"_s;
    TfrmMain main;
    main.show();
    TfrmObject* owner = TfrmObject::Create(main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                           std::make_unique<ScriptedConnection>(fixture()));
    Option.CloseDDL = true;
    double total = 0;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        TfrmDDLExec::ShowWindow(*owner, script);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        QApplication::processEvents();   // the closed log window goes
    }
    g_msPerBatch[batches] = total / double(state.iterations()) / batches;
    owner->close();
}

double g_waitCpuMs = -1;

void BM_WaitProcIdle(benchmark::State& state)
{
    TfrmMain main;
    main.show();
    TfrmObject* owner = TfrmObject::Create(main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                           std::make_unique<ScriptedConnection>(fixture()));
    for (auto _ : state) {
        try {
            TfrmDDLExec::ShowWindow(*owner, {u"print 2"_s, u"go"_s, u"print 1"_s});
        } catch (const SilentAbort&) {
            // stopped at the error: the window stays and the caller waits
        }
        QTimer::singleShot(1000, [] {
            if (TfrmDDLExec* log = TfrmDDLExec::Current())
                log->btnOK()->click();   // continue to the end, which closes nothing: an error was counted
            if (TfrmDDLExec* log = TfrmDDLExec::Current())
                log->close();
        });
        const std::clock_t from = std::clock();
        TfrmDDLExec::WaitProc();
        g_waitCpuMs = 1000.0 * double(std::clock() - from) / CLOCKS_PER_SEC;
    }
    QApplication::processEvents();
    owner->close();
}

} // namespace

BENCHMARK(BM_WaitProcIdle)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DdlRun)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QTemporaryDir home;
    useHome(home);
    QApplication app(argc, argv);
    const QvSubScope unit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nms per batch (goal: the same for every size, i.e. linear):\n");
    for (const auto& [batches, ms] : g_msPerBatch)
        std::printf("  %6d batches: %.3f ms\n", batches, ms);
    std::printf("CPU used by one second of WaitProc: %.1f ms (goal: near idle)\n", g_waitCpuMs);
    benchmark::Shutdown();
    return 0;
}

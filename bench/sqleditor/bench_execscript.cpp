// The script runner running one file of 1,000 to 10,000 one-line batches on a scripted
// session that answers at once, through its execute command (question, use step, reading,
// splitting, one log line per batch, end message). The time per batch staying flat from the
// smallest file to the largest says that the run grows linearly; the time per batch of the
// last thousand batches of the largest file against its first thousand says that a line
// appended to a long log costs what one appended to a short log does (goal: about 1).
#include "bench_env.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "platform/db/dbscripted.h"
#include "platform/text/textcodec.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/fexecscr.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

class ScriptedConnection final : public Connection {
public:
    explicit ScriptedConnection(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
    ScriptedBackEnd& script() { return *static_cast<ScriptedBackEnd*>(backEnd()); }
};

// The log-on answers and "print 1" of the DDL log's benchmark, the version and the database
// lists.
QJsonObject fixture()
{
    QFile f(QStringLiteral(QV_BENCH_SHELL_DIR) + u"/ddlexec-bench.json"_s);
    f.open(QIODevice::ReadOnly);
    QJsonObject fixture = QJsonDocument::fromJson(f.readAll()).object();
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    const QJsonArray columns{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}};
    for (const QString& sql : {u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s,
                               u"select name from sys.databases"_s})
        statements.append(QJsonObject{{u"sql"_s, sql}, {u"columns"_s, columns}, {u"rows"_s, QJsonArray{QJsonArray{u"Sales"_s}}}});
    statements.append(QJsonObject{{u"sql"_s, u"SELECT SERVERPROPERTY(N'productversion')"_s},
                                  {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"sql_variant"_s}}}},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"13.0.4001.0"_s}}}});
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// Answers the question with Yes and the end message with OK, as soon as each opens.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            auto* box = qobject_cast<TqvMsgDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QPushButton* button = box->button(IDYES);
            if (!button)
                button = box->button(box->defaultButtonId());
            if (button)
                button->click();
        });
        m_timer.start(1);
    }

private:
    QTimer m_timer;
};

std::map<int, double> g_msPerBatch;
double g_lastToFirst = 0;

void BM_ScriptRun(benchmark::State& state)
{
    const int batches = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"run.sql"_s);
    QStringList lines;
    for (int i = 0; i < batches; ++i)
        lines << u"print 1"_s << u"go"_s;
    writeTextLines(path, lines, OptionEncoding());

    TfrmMain main;
    main.show();
    auto connection = std::make_unique<ScriptedConnection>(fixture());
    ScriptedBackEnd& back = connection->script();
    TfrmObject* owner = TfrmObject::Create(main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s, std::move(connection));
    TfrmExecScript* window = TfrmExecScript::ShowWindow(*owner);
    // Every statement "waits" no time, so its answer time stamps the batch.
    std::vector<Clock::time_point> answered;
    answered.reserve(size_t(batches) + 1);
    back.setStatementDelay(ScriptedBackEnd::Duration(1));
    back.setSleeper([&answered](ScriptedBackEnd::Duration) { answered.push_back(Clock::now()); });
    Option.ScriptCompDel = false;
    Option.ScriptErrStop = false;
    const BoxAnswerer answers;
    double total = 0;
    for (auto _ : state) {
        window->AddScripts({path});
        answered.clear();
        const auto from = Clock::now();
        window->actExecClick();
        total += std::chrono::duration<double, std::milli>(Clock::now() - from).count();
        window->actDeleteExecute();
    }
    g_msPerBatch[batches] = total / double(state.iterations()) / batches;
    // answered[0] is the use step.
    if (batches >= 10000 && answered.size() > size_t(batches)) {
        const auto span = [&](size_t first, size_t last) {
            return std::chrono::duration<double, std::milli>(answered[last] - answered[first]).count();
        };
        g_lastToFirst = span(size_t(batches) - 1000, size_t(batches)) / span(1, 1001);
    }
    window->actExit->trigger();
    owner->close();
    QApplication::processEvents();
}

} // namespace

BENCHMARK(BM_ScriptRun)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    std::printf("last 1,000 batches against the first 1,000 of 10,000 (goal: about 1): %.2f\n", g_lastToFirst);
    benchmark::Shutdown();
    return 0;
}

// The editor frame's object tree opening a kind node of 50,000 tables on a scripted session
// that answers at once (goal: the node filled within a second).
#include "bench_env.h"
#include "core/qvsub.h"
#include "controls/qvcomctrls.h"
#include "core/qvsub_options.h"
#include "platform/db/dbscripted.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/qvforms.h"
#include "sqleditor/rmemo.h"
#include "sqleditor/rmemo_objtree_model.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Measures how long a tree node takes to fill when the server costs nothing. fixture extends the
// shared log-on answers with a table list, ScriptedConnection serves them to the owner form, and
// each iteration puts a new editor frame in a Host, shows its tree and expands one node. The
// elapsed time goes through g_ms to main, which prints it after the benchmarks have run.
constexpr int kTables = 50000;

class ScriptedConnection final : public Connection {
public:
    explicit ScriptedConnection(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
};

// A bare form around the frame. FormCreate comes last in the constructor, once the frame exists
// and is laid out.
class Host : public TqvForm {
public:
    explicit Host(TfrmMain& main) : TqvForm(main)
    {
        frame = new TfraMemo(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(frame);
        FormCreate();
    }
    TfraMemo* frame = nullptr;
};

QJsonObject fixture()
{
    QFile f(QStringLiteral(QV_BENCH_SHELL_DIR) + u"/ddlexec-bench.json"_s);
    f.open(QIODevice::ReadOnly);
    QJsonObject fixture = QJsonDocument::fromJson(f.readAll()).object();
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    QJsonArray rows;
    // The number is padded to six digits, so 42 gives Table000042 and the names sort in the order
    // of their numbers.
    for (int i = 0; i < kTables; ++i)
        rows.append(QJsonArray{u"Table%1"_s.arg(i, 6, 10, QChar(u'0')), u"dbo"_s});
    statements.append(QJsonObject{{u"sql"_s, u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s},
                                  {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}}},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"master"_s}, QJsonArray{u"Sales"_s}}}});
    statements.append(QJsonObject{{u"sql"_s, u"SELECT SERVERPROPERTY(N'productversion')"_s},
                                  {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"nvarchar"_s}}}},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"13.0.4001.0"_s}}}});
    // The statement text comes from the tree's own builder instead of a copy, so a change in its
    // wording reaches the fixture too.
    statements.append(QJsonObject{{u"sql"_s, ObjTreeObjectsSql(45, 13, false)},
                                  {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}},
                                                            QJsonObject{{u"name"_s, u"s"_s}, {u"type"_s, u"nvarchar"_s}}}},
                                  {u"rows"_s, rows}});
    // toArray returned a copy, so the extended array has to be put back.
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// Holds the last iteration only; -1 means that the benchmark did not run.
double g_ms = -1;

void BM_ExpandKind(benchmark::State& state)
{
    TfrmMain main;
    main.show();
    TfrmObject* owner = TfrmObject::Create(main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                           std::make_unique<ScriptedConnection>(fixture()));
    Option.ShowSysObj = false;
    Option.UserFirst = true;
    for (auto _ : state) {
        // Building and showing the window stay outside the timing, and a new Host per iteration
        // means that the node is unopened each time.
        state.PauseTiming();
        Host host(main);
        host.SetOwnerForm(owner);
        host.resize(900, 600);
        host.show();
        host.frame->ShowData();
        // The database node is taken to be the current item after ShowData, and the kind node its
        // first child; if either is null, the check below reports an error.
        QTreeWidgetItem* database = host.frame->trvObject->currentItem();
        QTreeWidgetItem* tables = database ? database->child(0) : nullptr;
        state.ResumeTiming();
        const auto from = std::chrono::steady_clock::now();
        if (tables)
            tables->setExpanded(true);
        // Events left pending by the expansion are handled inside the measured time.
        QApplication::processEvents();
        // This stops before the Host is destroyed at the end of the iteration, which the library's
        // own figure includes.
        g_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        if (!tables || tables->childCount() != kTables)
            state.SkipWithError("the kind node was not filled");
    }
    owner->close();
}

} // namespace

BENCHMARK(BM_ExpandKind)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    useProgramEnvironment();
    // Declared before app and unit, so the folder is removed only after both are gone.
    QTemporaryDir home;
    useHome(home);
    QApplication app(argc, argv);
    const QvSubScope unit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nopening a kind node of %d tables: %.0f ms (goal: within 1000 ms)\n", kTables, g_ms);
    benchmark::Shutdown();
    return 0;
}

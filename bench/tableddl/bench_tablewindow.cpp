// The table window with 1,024 columns: filling the column grid and the constraint list from
// a TableDef (goal: under 200 ms), and one keystroke in the entry row, which appends a row
// and compares the cell with the loaded snapshot (goal: under 16 ms).
#include "bench_env.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "objects/tables/ftable.h"
#include "platform/db/dbscripted.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Opens a table window on a scripted connection, then in each iteration shows a wide table
// definition in it and types one letter into the grid's last row, timing the two steps apart. The
// connection's answers come from a JSON file, while the definition is built in memory and handed
// straight to the window. The times go into two globals that main prints, so the figures shown are
// those of the last iteration.
class ScriptedConnection final : public Connection {
public:
    explicit ScriptedConnection(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
};

// A file that cannot be read or parsed gives an empty object here, not an error.
QJsonObject fixture()
{
    QFile f(QStringLiteral(QV_BENCH_FIXTURE));
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

TableDef wideTable(int columns)
{
    TableDef t;
    t.database = u"Sales"_s;
    t.schema = u"dbo"_s;
    t.name = u"Wide"_s;
    for (int i = 1; i <= columns; ++i) {
        TableColumn c;
        c.position = i;
        c.name = u"列%1"_s.arg(i);
        c.type = u"nvarchar"_s;
        c.length = u"40"_s;
        c.collation = u"Japanese_CI_AS"_s;
        c.comment = u"説明 %1"_s.arg(i);
        c.primary = i == 1;
        c.notNull = i == 1;
        t.columns << c;
    }
    // Index i sits on column i + 1, so IX_0 names the first column and IX_63 the 64th; the table
    // needs at least 64 columns for these names to exist.
    for (int i = 0; i < 64; ++i)
        t.nodes[kIndexGroup].children << ConstraintNode{u"IX_%1"_s.arg(i), 46, u"NONUNIQUE INDEX"_s,
                                                        u"列%1"_s.arg(i + 1), u"ENABLED"_s, u"dbo"_s};
    return t;
}

double g_fillMs = -1;
double g_keyMs = -1;

void BM_TableWindow(benchmark::State& state)
{
    // Below 13 the window reads no schema list, so the logon's answers are all it needs.
    ForcedDBVersion = 12;
    TfrmMain main;
    main.show();
    TfrmObject* owner = TfrmObject::Create(main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                           std::make_unique<ScriptedConnection>(fixture()));
    TfrmTable* w = TfrmTable::Create(*owner, u"Sales"_s, u"dbo"_s, QString(), omDefine);
    const TableDef table = wideTable(int(state.range(0)));
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        w->ShowTable(table);
        g_fillMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        // Runs between the two timings, so its cost is in neither printed figure, though the
        // library's own time per iteration includes it.
        w->grdColumn->Save();
        // Read anew in each iteration, after the fill, because typing in the last row appends
        // another one.
        const int last = w->grdColumn->RowCount() - 1;
        const auto typed = std::chrono::steady_clock::now();
        w->grdColumn->SetEditText(tgName, last, u"n"_s);
        g_keyMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - typed).count();
    }
    // The typed letter is an edit; the flag is cleared first so that the window closes as an
    // unchanged one.
    w->SetModified(false);
    w->close();
    owner->close();
    // Handles the events still pending from the closing while the main window exists.
    QApplication::processEvents();
}

} // namespace

BENCHMARK(BM_TableWindow)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QTemporaryDir home;
    useHome(home);
    QApplication app(argc, argv);
    const QvSubScope unit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n1,024 columns: fill %.1f ms (goal: under 200), entry-row keystroke %.2f ms (goal: under 16)\n",
                g_fillMs, g_keyMs);
    benchmark::Shutdown();
    return 0;
}

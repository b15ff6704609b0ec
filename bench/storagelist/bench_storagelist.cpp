// The filegroup page of the filegroup and file list for databases of 10 and 500 filegroups,
// through a scripted session that answers each statement after 1 ms. Each filegroup costs
// one read of its maximum, so the fill is bound by its round trips: printed are the round
// trips, the wall time of one fill and whether it stays within 1.2 × round trips × latency,
// the latency as the session double serves it here (a 1 ms sleep), with the progress option
// on (rows shown while they come) and off (painting held until the end).
#include "admin/fstorage.h"
#include "bench_env.h"
#include "controls/qvcomctrls.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/db/dbscripted.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/shell_sql.h"
#include "support/fixturejson.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDelayMs = 1;

class ScriptedConnection final : public Connection {
public:
    explicit ScriptedConnection(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
    ScriptedBackEnd& script() { return *static_cast<ScriptedBackEnd*>(backEnd()); }
};

QJsonObject sqlEntry(const QString& sql, const QStringList& columns, const QJsonArray& rows)
{
    return QJsonObject{{u"sql"_s, sql}, {u"columns"_s, fixtureColumns(columns)}, {u"rows"_s, rows}};
}

QJsonObject fixture(int groups)
{
    QJsonArray s;
    s << QJsonObject{{u"sql"_s, SessionSetupSql()}};
    const auto value = [&](const QString& sql, const QString& v) {
        s << sqlEntry(sql, {u""_s}, QJsonArray{QJsonArray{v}});
    };
    value(u"select suser_sname()"_s, u"sa"_s);
    value(u"select SERVERPROPERTY('productversion')"_s, u"13.0.4001.0"_s);
    value(u"select serverproperty('Edition')"_s, u"Developer Edition (64-bit)"_s);
    value(u"select db_name()"_s, u"Sales"_s);
    value(u"select dbname from master.dbo.syslogins where name = N'sa'"_s, u"Sales"_s);
    value(u"select user_name()"_s, u"dbo"_s);
    value(u"select default_schema_name from sys.database_principals where name = user_name()"_s, u"dbo"_s);
    value(u"select @@SPID"_s, u"57"_s);
    value(u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s, u"Sales"_s);
    value(u"select name from sys.databases"_s, u"Sales"_s);
    value(u"SELECT SERVERPROPERTY(N'productversion')"_s, u"13.0.4001.0"_s);

    // One answer for every group's maximum, first in the list: the session double matches
    // statements by walking its entries, and that walk is no part of the window's cost.
    QJsonObject max = fixtureEntryRows(u"storagelist.qryMax"_s, {}, {u""_s, u"maxsize"_s},
                                       QJsonArray{QJsonArray{u"FG"_s, -1}});
    max.remove(u"params"_s);
    s.prepend(max);
    QJsonArray rows;
    for (int g = 1; g <= groups; ++g)
        rows.append(QJsonArray{g, g, 1280 * g, 640 * g, u"FG%1"_s.arg(g), g == 1 ? 1 : 0, 0, 1});
    s << fixtureEntryRows(u"storagelist.qryFileGroup"_s, {},
                          {u""_s, u"groupid"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s}, rows);
    return QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}, {u"driver"_s, u"scripted"_s}}},
                       {u"database"_s, u"master"_s},
                       {u"statements"_s, s}};
}

struct Figures {
    bool progress = true;
    std::size_t trips = 0;
    double wallMs = 0;
    int listed = 0;
};
std::map<std::pair<int, bool>, Figures> g_figures;

void BM_StorageFileGroups(benchmark::State& state)
{
    const int groups = int(state.range(0));
    TfrmMain main;
    main.show();
    // After the main window, which reads the options.
    Option.Progress = state.range(1) != 0;
    auto connection = std::make_unique<ScriptedConnection>(fixture(groups));
    ScriptedBackEnd& script = connection->script();
    TfrmObject* owner = TfrmObject::Create(main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s, std::move(connection));
    TfrmStorage* window = TfrmStorage::Create(*owner, u"Sales"_s);
    script.setStatementDelay(std::chrono::milliseconds(kDelayMs));
    Figures& f = g_figures[{groups, Option.Progress}];
    f.progress = Option.Progress;
    // Each repetition runs this again: the figures printed are the last repetition's, not
    // a sum over them.
    double wallMs = 0;
    for (auto _ : state) {
        const std::size_t before = script.calls().size();
        const auto from = std::chrono::steady_clock::now();
        window->Reload(nullptr);
        wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        f.trips = script.calls().size() - before;
        f.listed = window->lstObject->count();
    }
    f.wallMs = wallMs / double(state.iterations());
    window->close();
    owner->close();
}

} // namespace

BENCHMARK(BM_StorageFileGroups)->ArgsProduct({{10, 500}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QTemporaryDir home;
    useHome(home);
    QApplication app(argc, argv);
    const QvSubScope unit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double latency = servedLatencyMs(kDelayMs);
    std::printf("\nfilegroup list, %d ms per statement (served: %.3f ms):\n", kDelayMs, latency);
    for (const auto& [key, f] : g_figures) {
        const double bound = 1.2 * double(f.trips) * latency;
        // Beside the round trips: the window's own work per fill (list, status line, paints).
        const double own = f.wallMs - double(f.trips) * latency;
        std::printf("  %4d filegroups, progress %s: %d listed, %zu round trips, %.1f ms wall per fill (%.1f ms beside "
                    "the round trips), bound %.1f ms: %s\n",
                    key.first, f.progress ? "on " : "off", f.listed, f.trips, f.wallMs, own, bound,
                    f.wallMs <= bound ? "within" : "OVER");
    }
    benchmark::Shutdown();
    return 0;
}

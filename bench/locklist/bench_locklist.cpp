// Filling the lock monitor's list: 10,000 grouped lock rows read from the lock statement's
// result and added in one insertion, against TqvListView::addItems of the same rows already
// made (goal: fill / addItems <= 1.5).
#include "agent/flock.h"
#include "bench_env.h"
#include "controls/qvcomctrls.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbscripted.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLocks = 10'000;
const QString kListSql = u"select l.req_spid, loginname, hostname, program_name, p.cmd, objectname, l.rsc_type, "
                         u"l.req_mode, p.blocked, max(p.waittime), db_name(rsc_dbid) from master.dbo.syslockinfo l"_s;

// The scripted session: the rows come from memory, so the figures are the list's own.
class ScriptedDb final : public Connection {
public:
    explicit ScriptedDb(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
};

double g_fillSeconds = 0;
double g_addSeconds = 0;

QJsonObject fixture()
{
    const auto col = [](const QString& name, const QString& type) {
        return QJsonObject{{u"name"_s, name}, {u"type"_s, type}, {u"nullable"_s, true}};
    };
    const QJsonArray columns{col(u"req_spid"_s, u"smallint"_s),   col(u"loginname"_s, u"nvarchar"_s),
                             col(u"hostname"_s, u"nvarchar"_s),   col(u"program_name"_s, u"nvarchar"_s),
                             col(u"cmd"_s, u"nvarchar"_s),        col(u"objectname"_s, u"nvarchar"_s),
                             col(u"rsc_type"_s, u"tinyint"_s),    col(u"req_mode"_s, u"tinyint"_s),
                             col(u"blocked"_s, u"smallint"_s),    col(u""_s, u"int"_s),
                             col(u""_s, u"nvarchar"_s)};
    QJsonArray rows;
    for (int i = 1; i <= kLocks; ++i)
        rows << QJsonArray{52 + i / 20,         u"user%1"_s.arg(i % 300), u"WS%1"_s.arg(i % 50),
                           u"app%1.exe"_s.arg(i % 9), u"SELECT"_s,     u"Table_%1"_s.arg(i % 700),
                           1 + i % 10,          i % 22,                  i % 13 ? 0 : 51,
                           i % 5 ? 0 : i * 3,   u"Sales_%1"_s.arg(i % 12)};
    return QJsonObject{
        {u"statements"_s, QJsonArray{QJsonObject{{u"sql"_s, kListSql}, {u"columns"_s, columns}, {u"rows"_s, rows}}}}};
}

std::unique_ptr<TqvListView> newList()
{
    auto list = std::make_unique<TqvListView>();
    list->setColumns({{u"ﾌﾟﾛｾｽID"_s, 70}, {u"ユーザー"_s, 90}, {u"データベース"_s, 110}, {u"マシン名"_s, 110},
                      {u"実行プログラム"_s, 140}, {u"オブジェクト名"_s, 160}, {u"タイプ"_s, 70}, {u"要求"_s, 100},
                      {u"ﾌﾞﾛｯｸ元"_s, 70}, {u"経過時間"_s, 80}});
    return list;
}

void BM_LockFill(benchmark::State& state)
{
    ScriptedDb db(fixture());
    db.open();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = newList();
        Query q(&db);
        q.setParamCreation(false);
        q.setSQL(kListSql);
        q.open();
        state.ResumeTiming();
        list->BeginUpdate();
        FillLockList(*list, q, 51);
        list->Sort();
        list->EndUpdate();
        state.PauseTiming();
        if (list->count() == 0)
            state.SkipWithError("the list holds a wrong number of rows");
        list.reset();
        state.ResumeTiming();
    }
}

void BM_AddItems(benchmark::State& state)
{
    std::vector<TqvListItem> rows;
    {
        ScriptedDb db(fixture());
        db.open();
        Query q(&db);
        q.setParamCreation(false);
        q.setSQL(kListSql);
        q.open();
        auto list = newList();
        FillLockList(*list, q, 51);
        for (int i = 0; i < list->count(); ++i)
            rows.push_back(list->item(i));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto list = newList();
        std::vector<TqvListItem> copy = rows;
        state.ResumeTiming();
        list->BeginUpdate();
        list->addItems(std::move(copy));
        list->Sort();
        list->EndUpdate();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}

class Reporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            if (r.benchmark_name().starts_with("BM_LockFill"))
                g_fillSeconds = seconds;
            else if (r.benchmark_name().starts_with("BM_AddItems"))
                g_addSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

BENCHMARK(BM_LockFill)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AddItems)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_fillSeconds > 0 && g_addSeconds > 0)
        std::printf("\n%d locks: fill %.1f ms, addItems %.1f ms, ratio %.2f (goal <= 1.5)\n", kLocks,
                    g_fillSeconds * 1e3, g_addSeconds * 1e3, g_fillSeconds / g_addSeconds);
    benchmark::Shutdown();
    return 0;
}

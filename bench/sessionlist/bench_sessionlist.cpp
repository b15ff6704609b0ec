// Filling the session monitor's process list: 10,000 processes read from the list
// statement's result and added in one insertion, against TqvListView::addItems of the same
// rows already made (goal: fill / addItems <= 1.5).
#include "agent/fsession.h"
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

constexpr int kProcesses = 10'000;
const QString kListSql = u"select spid, status, loginame, dbname, nt_domain, nt_username, hostname, program_name, cmd "
                         u"from master..sysprocesses"_s;

// The scripted session: the rows come from memory, so the figures are the list's own.
class ScriptedDb final : public Connection {
public:
    explicit ScriptedDb(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
};

double g_fillSeconds = 0;
double g_addSeconds = 0;

QJsonObject fixture()
{
    QJsonArray columns{QJsonObject{{u"name"_s, u"spid"_s}, {u"type"_s, u"smallint"_s}}};
    for (const char16_t* name : {u"status", u"loginame", u"dbname", u"nt_domain", u"nt_username", u"hostname",
                                 u"program_name", u"cmd"})
        columns << QJsonObject{{u"name"_s, QString::fromUtf16(name)}, {u"type"_s, u"nchar"_s}, {u"size"_s, 30}};
    QJsonArray rows;
    for (int i = 1; i <= kProcesses; ++i)
        rows << QJsonArray{i,
                           i % 7 ? u"sleeping                      "_s : u"runnable                      "_s,
                           u"sa                            "_s,
                           u"Sales_%1"_s.arg(i % 12),
                           u"CORP"_s,
                           u"user%1"_s.arg(i % 300),
                           u"WS%1"_s.arg(i % 50),
                           u"C:\\Program Files\\App\\app%1.exe"_s.arg(i % 9),
                           u"AWAITING COMMAND"_s};
    return QJsonObject{
        {u"statements"_s, QJsonArray{QJsonObject{{u"sql"_s, kListSql}, {u"columns"_s, columns}, {u"rows"_s, rows}}}}};
}

std::unique_ptr<TqvListView> newList()
{
    auto list = std::make_unique<TqvListView>();
    list->setColumns({{u"ﾌﾟﾛｾｽID"_s, 70}, {u"状態"_s, 70}, {u"ユーザー"_s, 90}, {u"データベース"_s, 110},
                      {u"OSユーザー"_s, 90}, {u"マシン名"_s, 100}, {u"実行プログラム"_s, 120}, {u"実行コマンド"_s, 200}});
    return list;
}

void BM_SessionFill(benchmark::State& state)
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
        FillSessionList(*list, q);
        list->Sort();
        list->EndUpdate();
        state.PauseTiming();
        if (list->count() != kProcesses)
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
        FillSessionList(*list, q);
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
            if (r.benchmark_name().starts_with("BM_SessionFill"))
                g_fillSeconds = seconds;
            else if (r.benchmark_name().starts_with("BM_AddItems"))
                g_addSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

BENCHMARK(BM_SessionFill)->Unit(benchmark::kMillisecond)->Iterations(10);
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
        std::printf("\n%d processes: fill %.1f ms, addItems %.1f ms, ratio %.2f (goal <= 1.5)\n", kProcesses,
                    g_fillSeconds * 1e3, g_addSeconds * 1e3, g_fillSeconds / g_addSeconds);
    benchmark::Shutdown();
    return 0;
}

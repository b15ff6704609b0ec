// The table-access matrix at capture sizes.
// Run: 40,000 captured statements in four trace files, 20,000 of them distinct once their
// literals are masked, against a server that takes 1 ms per round trip. Goal: round trips =
// statements + files + 4 (the use line, the plan switch on and off, and the probe that
// confirms the plan mode), so the run takes
// about that many milliseconds and no more.
// Fill: 100,000 matrix rows made list items, added and sorted, against TqvListView::addItems
// and the sort of the same items made beforehand (goal: fill / addItems <= 1.5).
#include "agent/fsqlcrud.h"
#include "agent/fsqlcrud_load.h"
#include "agent/fsqlcrud_sql.h"
#include "bench_additems.h"
#include "bench_env.h"
#include "bench_times.h"
#include "controls/qvcomctrls.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbscripted.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFiles = 4;
constexpr int kDistinct = 20'000;
constexpr int kCaptured = 2 * kDistinct;
constexpr int kMatrixRows = 100'000;
constexpr auto kLatency = std::chrono::milliseconds(1);

class ScriptedDb final : public Connection {
public:
    explicit ScriptedDb(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
    ScriptedBackEnd& script() { return *static_cast<ScriptedBackEnd*>(backEnd()); }
};

QString fileLiteral(int file)
{
    return u"N'D:\\trc\\trace%1.trc'"_s.arg(file);
}

QJsonArray column(const QString& name)
{
    return {QJsonObject{{u"name"_s, name}, {u"type"_s, u"nvarchar"_s}}};
}

// Every plan answers as a scan of one table: the plan entry comes first and is found by its
// query id, so the back end does not compare 20,000 texts per statement.
QJsonObject fixture()
{
    QJsonArray planColumns;
    for (const char16_t* name : {u"StmtText", u"StmtId", u"NodeId", u"Parent", u"PhysicalOp", u"LogicalOp",
                                 u"Argument", u"DefinedValues", u"EstimateRows", u"EstimateIO", u"EstimateCPU",
                                 u"AvgRowSize", u"TotalSubtreeCost", u"OutputList", u"Warnings", u"Type", u"Parallel",
                                 u"EstimateExecutions"})
        planColumns << QJsonObject{{u"name"_s, QString::fromUtf16(name)}, {u"type"_s, u"nvarchar"_s}};
    const auto planRow = [](const QString& text, const QString& op, const QString& values, const QString& type) {
        QJsonArray row;
        for (int c = 0; c < 18; ++c)
            row << QJsonValue();
        row[0] = text;
        row[4] = op.isEmpty() ? QJsonValue() : QJsonValue(op);
        row[7] = values.isEmpty() ? QJsonValue() : QJsonValue(values);
        row[15] = type;
        return row;
    };
    QJsonArray statements{QJsonObject{
        {u"id"_s, u"sqlcrud.qryPlan"_s},
        {u"columns"_s, planColumns},
        {u"rows"_s, QJsonArray{planRow(u"SELECT"_s, QString(), QString(), u"SELECT"_s),
                               planRow(u"  |--Table Scan(OBJECT:([Sales].[dbo].[T1]))"_s, u"Table Scan"_s,
                                       u"[Sales].[dbo].[T1].[id]"_s, u"PLAN_ROW"_s)}}}};
    // Each statement twice, the second time in lower case with another literal: masking and
    // the case-blind list fold the pair into one.
    for (int file = 0; file < kFiles; ++file) {
        QJsonArray rows;
        for (int i = file; i < kCaptured; i += kFiles) {
            const int key = i % kDistinct;
            QString text = u"SELECT id, name FROM dbo.T%1 WHERE id = %2"_s.arg(key).arg(i);
            rows << QJsonArray{i < kDistinct ? text : text.toLower()};
        }
        statements << QJsonObject{{u"sql"_s, crudTraceReadSql(fileLiteral(file), u"Sales"_s)},
                                  {u"columns"_s, column(u"TextData"_s)},
                                  {u"rows"_s, rows}};
    }
    QJsonObject probe = statements.at(0).toObject();
    probe.remove(u"id"_s);
    probe[u"sql"_s] = u"select 1"_s;
    statements << QJsonObject{{u"sql"_s, crudShowplanSql(true)}} << QJsonObject{{u"sql"_s, crudShowplanSql(false)}}
               << probe;
    return QJsonObject{{u"statements"_s, statements}};
}

class BenchHooks final : public CrudRunHooks {
public:
    void checkCancel() override {}
    CrudTableFilter tableFilter() override { return {}; }
    void addRows(QList<CrudRow>&& rows) override { matrix.append(std::move(rows)); }
    QList<CrudRow> matrix;
};

int g_roundTrips = 0;
int g_statements = 0;

void BM_MatrixRun(benchmark::State& state)
{
    ScriptedDb db(fixture());
    db.open();
    int trips = 0;
    db.script().setStatementDelay(std::chrono::duration_cast<ScriptedBackEnd::Duration>(kLatency));
    db.script().setSleeper([&trips](ScriptedBackEnd::Duration d) {
        ++trips;
        std::this_thread::sleep_for(d);
    });
    CrudRunInput input;
    input.database = u"Sales"_s;
    for (int file = 0; file < kFiles; ++file)
        input.fileLiterals << fileLiteral(file);
    for (auto _ : state) {
        trips = 0;
        BenchHooks hooks;
        if (runCrudMatrix(db, input, hooks) != CrudRunEnd::Done)
            state.SkipWithError("the server was not taken for one in plan mode");
        g_roundTrips = trips;
        g_statements = int(hooks.matrix.size());
        if (hooks.matrix.size() != kDistinct)
            state.SkipWithError("the run made a wrong number of rows");
    }
}

std::unique_ptr<TqvListView> newList()
{
    auto list = std::make_unique<TqvListView>();
    SetCrudColumns(*list);
    return list;
}

// Rows as a run leaves them: statement order, tables in no order, one statement per few rows.
QList<CrudRow> matrixRows()
{
    QList<CrudRow> rows;
    rows.reserve(kMatrixRows);
    QString sql;
    for (int i = 0; i < kMatrixRows; ++i) {
        if (i % 5 == 0)
            sql = u"SELECT o.id, l.qty FROM dbo.ORDERS%1 o JOIN dbo.LINES l ON l.oid = o.id WHERE o.id = 0"_s.arg(i);
        const QString table = u"T%1"_s.arg((i * 7919) % 3001);
        switch (i % 4) {
        case 0: rows.append({table, u"*"_s, {}, {}, {}, sql}); break;
        case 1: rows.append({table, {}, u"F"_s, {}, {}, sql}); break;
        case 2: rows.append({table, {}, {}, u"*"_s, {}, sql}); break;
        default: rows.append({table, {}, {}, {}, u"*"_s, sql}); break;
        }
    }
    return rows;
}

void BM_MatrixFill(benchmark::State& state)
{
    const QList<CrudRow> rows = matrixRows();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = newList();
        state.ResumeTiming();
        list->BeginUpdate();
        AddCrudRows(*list, rows);
        list->Sort();
        list->EndUpdate();
        state.PauseTiming();
        if (list->count() != kMatrixRows)
            state.SkipWithError("the list holds a wrong number of rows");
        list.reset();
        state.ResumeTiming();
    }
}

void BM_AddItems(benchmark::State& state)
{
    std::vector<TqvListItem> items;
    {
        auto list = newList();
        AddCrudRows(*list, matrixRows());
        items = itemsOf(*list);
    }
    addItemsAndSort(state, newList, items);
}

BENCHMARK(BM_MatrixRun)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MatrixFill)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddItems)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double runSeconds = reporter.seconds("BM_MatrixRun");
    const double fillSeconds = reporter.seconds("BM_MatrixFill");
    const double addSeconds = reporter.seconds("BM_AddItems");
    if (runSeconds > 0) {
        const int goal = kDistinct + kFiles + 4;
        std::printf("\nrun: %d captured statements in %d files, %d distinct: %d round trips (goal %d: %s), "
                    "%.1f s at 1 ms each (%.2f ms per round trip)\n",
                    kCaptured, kFiles, g_statements, g_roundTrips, goal, g_roundTrips == goal ? "met" : "MISSED",
                    runSeconds, g_roundTrips > 0 ? runSeconds * 1e3 / g_roundTrips : 0.0);
    }
    if (fillSeconds > 0 && addSeconds > 0)
        std::printf("%d matrix rows: fill and sort %.1f ms, addItems and sort %.1f ms, ratio %.2f (goal <= 1.5)\n",
                    kMatrixRows, fillSeconds * 1e3, addSeconds * 1e3, fillSeconds / addSeconds);
    benchmark::Shutdown();
    return 0;
}

#pragma once
// What the monitors' list benchmarks share: a list given a statement's result as its rows,
// against TqvListView::addItems of the same rows already made
// (goal: fill / addItems <= 1.5). Both sides sort the list by its caption afterwards, as the
// windows do.
#include "bench_additems.h"
#include "bench_env.h"
#include "bench_times.h"
#include "controls/qvcomctrls.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbscripted.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace listfill {

struct ListFillCase {
    const char* rowsName;           // "processes", "locks"
    int rows = 0;                   // rows the list shows
    QString sql;                    // the statement of the fixture
    QJsonObject fixture;            // a scripted session's answer to it
    QList<TqvListColumn> columns;   // the window's list columns
    std::function<void(TqvListView& list, Query& q)> fill;
};

// A scripted session's answer to sql: a result of columns and rows.
inline QJsonObject scriptedAnswer(const QString& sql, const QJsonArray& columns, const QJsonArray& rows)
{
    return QJsonObject{
        {QStringLiteral("statements"),
         QJsonArray{QJsonObject{
             {QStringLiteral("sql"), sql}, {QStringLiteral("columns"), columns}, {QStringLiteral("rows"), rows}}}}};
}

// The scripted session: the rows come from memory, so the figures are the list's own.
class ScriptedDb final : public Connection {
public:
    explicit ScriptedDb(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
};

inline std::unique_ptr<TqvListView> newList(const ListFillCase& c)
{
    auto list = std::make_unique<TqvListView>();
    list->setColumns(c.columns);
    return list;
}

inline void openResult(Query& q, const ListFillCase& c)
{
    q.setParamCreation(false);
    q.setSQL(c.sql);
    q.open();
}

inline void fillFromResult(benchmark::State& state, const ListFillCase& c)
{
    ScriptedDb db(c.fixture);
    db.open();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = newList(c);
        Query q(&db);
        openResult(q, c);
        state.ResumeTiming();
        list->BeginUpdate();
        c.fill(*list, q);
        list->Sort();
        list->EndUpdate();
        state.PauseTiming();
        if (list->count() != c.rows)
            state.SkipWithError("the list holds a wrong number of rows");
        list.reset();
        state.ResumeTiming();
    }
}

inline void addPreparedRows(benchmark::State& state, const ListFillCase& c)
{
    std::vector<TqvListItem> rows;
    {
        ScriptedDb db(c.fixture);
        db.open();
        Query q(&db);
        openResult(q, c);
        auto list = newList(c);
        c.fill(*list, q);
        rows = itemsOf(*list);
    }
    addItemsAndSort(state, [&c] { return newList(c); }, rows);
}

// The benchmark's main: BM_Fill and BM_AddItems of the case c() makes once the application
// exists, then the ratio.
inline int runListFill(int argc, char** argv, const std::function<ListFillCase()>& c)
{
    useProgramEnvironment();
    QApplication app(argc, argv);
    const ListFillCase fillCase = c();
    benchmark::RegisterBenchmark("BM_Fill", [&fillCase](benchmark::State& s) { fillFromResult(s, fillCase); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("BM_AddItems", [&fillCase](benchmark::State& s) { addPreparedRows(s, fillCase); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double fillSeconds = reporter.seconds("BM_Fill");
    const double addSeconds = reporter.seconds("BM_AddItems");
    if (fillSeconds > 0 && addSeconds > 0)
        std::printf("\n%d %s: fill %.1f ms, addItems %.1f ms, ratio %.2f (goal <= 1.5)\n", fillCase.rows,
                    fillCase.rowsName, fillSeconds * 1e3, addSeconds * 1e3, fillSeconds / addSeconds);
    benchmark::Shutdown();
    return 0;
}

} // namespace listfill

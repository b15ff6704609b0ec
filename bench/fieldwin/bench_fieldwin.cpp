// The table-and-column window over a schema of 5,000 and of 50,000 tables, read through a
// scripted session: the window pointed at the schema (the list filled in one block and
// sorted once) and a find in the table list (Enter: read again, filtered in one pass).
//
// Figures: the time of each at both sizes and the 50,000 / 5,000 ratio (about 10 when the
// work is linear in the tables; a list kept sorted per insert shows far more).
#include "bench_env.h"
#include "core/qvsub.h"
#include "objects/schema/ffield.h"
#include "platform/db/dbscripted.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "support/fixturejson.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Sums while the loop runs, divided by the iterations before they are stored.
struct Figures {
    double showMs = 0;
    double findMs = 0;
};
std::map<int, Figures> g_figures;

// Extends the logon fixture, so that one session can answer both the logon and the window's
// queries. toArray gives a copy, which is why the longer list is put back at the end.
QJsonObject fixture(int tables)
{
    QFile logon(QStringLiteral(QV_LOGON_FIXTURE));
    logon.open(QIODevice::ReadOnly);
    QJsonObject result = QJsonDocument::fromJson(logon.readAll()).object();
    QJsonArray statements = result.value(u"statements"_s).toArray();
    statements.append(QJsonObject{
        {u"sql"_s, u"use [Sales] SELECT sc.name from sys.schemas sc inner join sys.database_principals ow on "
                   u"sc.principal_id = ow.principal_id order by sc.name"_s},
        {u"columns"_s, fixtureColumns({u"name"_s})},
        {u"rows"_s, QJsonArray{QJsonArray{u"dbo"_s}}}});
    QJsonArray rows;
    // Names in an order far from sorted, as a catalog hands them out.
    for (int i = 0; i < tables; ++i) {
        // 7919 is prime and divides neither size, so each number below tables comes up exactly
        // once: for 5,000 the order begins 0, 2919, 838. A size that is a multiple of 7919 would
        // give duplicate names.
        const int n = int((qint64(i) * 7919) % tables);
        // Every tenth row is a view, the others are user tables; the type is padded to two
        // characters, as SQL Server's char(2) column returns it.
        rows.append(QJsonArray{u"Table_%1"_s.arg(n, 6, 10, QChar(u'0')), i % 10 == 0 ? u"V "_s : u"U "_s,
                               QJsonValue()});
    }
    statements.append(fixtureEntryRows(u"field.qryTable"_s, {u"dbo"_s}, {u"name"_s, u"xtype"_s, u"value"_s}, rows));
    // The one table with index and column answers, and the one the timed ShowWindow names; the two
    // must agree.
    const QJsonArray current{u"dbo"_s, u"Table_000001"_s};
    statements.append(fixtureEntry(u"field.qryIndex"_s, current, {u"COLUMN_NAME"_s}, {QJsonArray{u"id"_s}}));
    // nvarchar takes two bytes per character, so the length of 40 goes with 80 octets.
    statements.append(fixtureEntry(u"field.qryColumn"_s, current,
                                   {u"COLUMN_NAME"_s, u"DATA_TYPE"_s, u"CHARACTER_OCTET_LENGTH"_s, u"NUMERIC_PRECISION"_s,
                                    u"NUMERIC_SCALE"_s, u"CHARACTER_MAXIMUM_LENGTH"_s, u"value"_s, u"ORDINAL_POSITION"_s},
                                   {QJsonArray{u"id"_s, u"int"_s, QJsonValue(), 10, 0, QJsonValue(), QJsonValue(), 1},
                                    QJsonArray{u"name"_s, u"nvarchar"_s, 80, QJsonValue(), QJsonValue(), 40, QJsonValue(), 2}}));
    result.insert(u"statements"_s, statements);
    return result;
}

double msSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// The first ShowWindow names no table and is not timed; it yields the window that the finds work
// on. Session and fixture are also made before the loop, so building up to 50,000 rows stays out
// of the figures.
void BM_FieldWindow(benchmark::State& state)
{
    const int tables = int(state.range(0));
    TfrmMain main;
    TfrmObject* owner = TfrmObject::Create(main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                           std::make_unique<ScriptedSession>(fixture(tables), u"bench"_s));
    TfrmField* window = TfrmField::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, QString());
    Figures f;
    for (auto _ : state) {
        auto from = std::chrono::steady_clock::now();
        (void)TfrmField::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"Table_000001"_s);
        f.showMs += msSince(from);
        // Set before the clock is read again, so whatever the text change sets off is not counted
        // as part of the find.
        window->txtFindTable->setText(u"7"_s);
        from = std::chrono::steady_clock::now();
        // Stands in for the Enter key. Directly connected slots run before the emit returns, so
        // their work falls within the measured time.
        Q_EMIT window->txtFindTable->returnPressed();
        f.findMs += msSince(from);
        // Empties the find text outside both clocks, so that the next pass does not start with it.
        window->txtFindTable->clear();
        if (window->Objects().isEmpty())
            state.SkipWithError("the find left no tables");
    }
    f.showMs /= double(state.iterations());
    f.findMs /= double(state.iterations());
    g_figures[tables] = f;
    owner->close();
}

} // namespace

// main looks the figures up by these same two sizes; change them together.
BENCHMARK(BM_FieldWindow)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    useProgramEnvironment();
    // Declared before the application, so the directory outlives it and is removed last.
    const QTemporaryDir home;
    useHome(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        // The block ends this scope right after the benchmarks, while the application still
        // exists.
        const QvSubScope unit;
        benchmark::RunSpecifiedBenchmarks();
    }
    const auto small = g_figures.find(5'000);
    const auto large = g_figures.find(50'000);
    // Both sizes are needed for a ratio, and a filter may have left one out. find adds no empty
    // entry, as operator[] would. With 12 ms and 120 ms the ratio is 10.0.
    if (small != g_figures.end() && large != g_figures.end()) {
        std::printf("\ntable-and-column window, pointed at the schema: 5,000 tables %.1f ms, 50,000 tables %.1f ms, "
                    "ratio %.1f (about 10 when linear)\n",
                    small->second.showMs, large->second.showMs, large->second.showMs / small->second.showMs);
        std::printf("find in the table list (Enter): 5,000 tables %.1f ms, 50,000 tables %.1f ms, ratio %.1f\n",
                    small->second.findMs, large->second.findMs, large->second.findMs / small->second.findMs);
    }
    benchmark::Shutdown();
    return 0;
}

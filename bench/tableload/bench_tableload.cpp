// The table load, which every page change of a table window repeats: a table of 1,024
// columns, 200 foreign keys, 50 indexes and 10 triggers read through a scripted session that
// answers each statement after 0, 1 or 20 ms, and the same table with 128 columns. Prints
// the round trips, the wall time and the CPU time of the load (the scripted back end's
// matching included), and the 1,024/128 ratio of CPU time (about 8 when the work per column
// is linear; the constraint lookups, the same for both, pull it lower).
#include "bench_env.h"
#include "objects/tables/ftable_load.h"
#include "platform/db/dbscripted.h"
#include "support/fixturejson.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Measures loadTable filling a TableDef from a scripted session, for two column counts and three
// delays per statement. The fixture is a JSON list of answers for the table, its columns, keys,
// indexes and triggers, and each iteration opens a new session on it. Round trips, wall time and
// CPU time are kept per pair of column count and delay; main prints them and then compares the CPU
// time of the two sizes at zero delay.
constexpr int kForeignKeys = 200;
constexpr int kIndexes = 50;
constexpr int kTriggers = 10;

// Pads the number to four digits, so 7 gives c0007 and 1024 gives c1024: names are equally long at
// both table sizes.
QString col(int i)
{
    return u"c%1"_s.arg(i, 4, 10, QChar(u'0'));
}

QJsonObject tableFixture(int columnCount)
{
    const QJsonArray owner{u"dbo"_s, u"Big"_s};
    QJsonArray s;
    // The id 7 in this row is also the parameter of the qryTemporal and qryColumn entries below,
    // so a change here has to be made in all three.
    s << fixtureEntry(u"table.qryTable"_s, owner, {u"id"_s, u"comment"_s, u"seed"_s, u"inc"_s},
               {QJsonArray{7, u"big"_s, 1, 1}});
    s << fixtureEntry(u"storage.qryDataSpace"_s, owner, {u"type"_s}, {QJsonArray{u"FG"_s}});
    s << fixtureEntry(u"storage.qryFileGroup"_s, owner, {u""_s}, {QJsonArray{u"PRIMARY"_s}});
    // A temporal_type of 0 marks a table without system versioning, so the other eight cells are
    // null.
    s << fixtureEntry(u"table.qryTemporal"_s, {7},
                      {u"temporal_type"_s, u"schema_name"_s, u"history_table_Name"_s, u"start_time"_s,
                       u"start_time_desc"_s, u"start_time_hidden"_s, u"end_time"_s, u"end_time_desc"_s,
                       u"end_time_hidden"_s},
                      {QJsonArray{0, {}, {}, {}, {}, {}, {}, {}, {}}});
    QJsonArray columns;
    // Gives the conditional expressions below a QJsonValue on one side, to which the number on the
    // other side is converted.
    const QJsonValue null;
    for (int i = 1; i <= columnCount; ++i) {
        // Even columns are nvarchar and odd ones decimal. Column 2 has 40 characters in 80 bytes,
        // two bytes each; column 3 has precision 18 and scale 2 and null as its octet length's
        // counterpart is 0.
        const bool text = i % 2 == 0;
        // Every seventh column has a default, 18 of 128 and 146 of 1,024. Column 1 alone is
        // identity, primary key and not nullable.
        columns.append(QJsonArray{col(i), text ? u"nvarchar"_s : u"decimal"_s, text ? 80 : 0, text ? null : 18,
                                  text ? null : 2, text ? 40 : 0, i == 1 ? u"N"_s : u"Y"_s,
                                  i % 7 == 0 ? QJsonValue(u"((0))"_s) : null, u"コメント"_s, i == 1 ? 1 : 0,
                                  i == 1 ? u"Y"_s : u"N"_s, 0, u"Japanese_CI_AS"_s, null});
    }
    s << fixtureEntryRows(u"table.qryColumn"_s, {7},
               {u"COLUMN_NAME"_s, u"DATA_TYPE"_s, u"CHARACTER_OCTET_LENGTH"_s, u"NUMERIC_PRECISION"_s,
                u"NUMERIC_SCALE"_s, u"CHARACTER_MAXIMUM_LENGTH"_s, u"IS_NULLABLE"_s, u"COLUMN_DEFAULT"_s,
                u"comment"_s, u"isIdentity"_s, u"isPrimary"_s, u"scale"_s, u"collation"_s, u"masking_function"_s},
               columns);
    s << fixtureEntry(u"table.sp_pkeys"_s, owner, {u"q"_s, u"o"_s, u"t"_s, u"COLUMN_NAME"_s},
                      {QJsonArray{u"Sales"_s, u"dbo"_s, u"Big"_s, col(1)}});
    QJsonArray constraints{QJsonArray{u"dbo"_s, u"PK_Big"_s, u"PK"_s, 0, u"0"_s}};
    s << fixtureEntry(u"table.keyColumns"_s, {u"PK_Big"_s, u"dbo"_s}, {u"COLUMN_NAME"_s}, {QJsonArray{col(1)}});
    for (int i = 0; i < kForeignKeys; ++i) {
        const QString name = u"FK_Big_%1"_s.arg(i);
        // The catalog's type code is two characters wide, so the F of a foreign key carries a
        // trailing blank.
        constraints.append(QJsonArray{u"dbo"_s, name, u"F "_s, 0, u"1"_s});
        // The key columns run from column 2 to the last and then start over, leaving out column 1.
        // With 128 columns, key 126 uses c0128 and key 127 is back at c0002; with 1,024 the 200
        // keys end at c0201.
        s << fixtureEntry(u"table.foreignKey"_s, {u"dbo"_s, name}, {u"c"_s, u"s"_s, u"t"_s, u"r"_s},
                   {QJsonArray{col(2 + i % (columnCount - 1)), u"dbo"_s, u"Ref%1"_s.arg(i), u"id"_s}});
    }
    s << fixtureEntryRows(u"table.qryConst1"_s, owner, {u"s"_s, u"name"_s, u"type"_s, u"disabled"_s, u"ntype"_s}, constraints);
    // PK_Big is in both lists, as a primary key is backed by an index of the same name. Its
    // columns are given by the keyColumns entry above; the loop below adds indexColumns entries
    // for the IX_Big indexes only.
    QJsonArray indexes{QJsonArray{u"dbo"_s, u"PK_Big"_s, 1, 0}};
    for (int i = 0; i < kIndexes; ++i) {
        const QString name = u"IX_Big_%1"_s.arg(i);
        indexes.append(QJsonArray{u"dbo"_s, name, 0, 0});
        const QJsonArray params{u"dbo"_s, u"Big"_s, name};
        s << fixtureEntry(u"table.indexColumns"_s, params, {u"name"_s},
                   {QJsonArray{col(2 + i % (columnCount - 1))}, QJsonArray{col(1)}});
        // An index without included columns still gets an entry: the answer is an empty result.
        s << fixtureEntry(u"table.includedColumns"_s, params, {u"name"_s}, {});
    }
    s << fixtureEntryRows(u"table.qryConst2"_s, owner, {u"s"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s}, indexes);
    QJsonArray triggers;
    for (int i = 0; i < kTriggers; ++i)
        triggers.append(QJsonArray{u"dbo"_s, u"TR_Big_%1"_s.arg(i), 0, 1, 1, 0, 0, 1});
    s << fixtureEntryRows(u"table.qryConst3"_s, owner, {u"s"_s, u"name"_s, u"d"_s, u"i"_s, u"u"_s, u"x"_s, u"io"_s, u"a"_s},
                   triggers);
    return QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}, {u"driver"_s, u"scripted"_s}}},
                       {u"database"_s, u"Sales"_s},
                       {u"statements"_s, s}};
}

// The two times are sums while the iterations run and become means after the loop; trips holds the
// count of the last load alone.
struct Figures {
    std::size_t trips = 0;
    double wallMs = 0;
    double cpuMs = 0;
};
std::map<std::pair<int, int>, Figures> g_figures;   // (columns, delay ms)

void BM_TableLoad(benchmark::State& state)
{
    const int columns = int(state.range(0));
    const int delayMs = int(state.range(1));
    const QJsonObject fixture = tableFixture(columns);
    ScriptEnv env;
    env.server = ServerKind{13, false, 13};
    Figures f;
    for (auto _ : state) {
        ScriptedSession db(fixture, u"bench"_s);
        db.script().setStatementDelay(std::chrono::milliseconds(delayMs));
        // Statements run while the session opened are subtracted, so trips counts those of the
        // load only.
        const std::size_t before = db.calls().size();
        TableDef table;
        const double cpu = cpuMs();
        const auto from = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(loadTable(db, env, u"Sales"_s, u"dbo"_s, u"Big"_s, table));
        f.wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        f.cpuMs += cpuMs() - cpu;
        f.trips = db.calls().size() - before;
    }
    f.wallMs /= double(state.iterations());
    f.cpuMs /= double(state.iterations());
    g_figures[{columns, delayMs}] = f;
}

} // namespace

BENCHMARK(BM_TableLoad)
    ->ArgsProduct({{128, 1024}, {0, 1, 20}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\ntable load (%d foreign keys, %d indexes, %d triggers):\n", kForeignKeys, kIndexes, kTriggers);
    // The map is ordered by its key, so the lines come by column count and then by delay.
    for (const auto& [key, f] : g_figures)
        std::printf("  %5d columns, %2d ms per statement: %zu round trips, %.1f ms wall, %.1f ms CPU\n", key.first,
                    key.second, f.trips, f.wallMs, f.cpuMs);
    // Looked up with find, which adds no entry: if a filter left out one of the two runs, the
    // ratio line is not printed.
    const auto small = g_figures.find({128, 0});
    const auto large = g_figures.find({1024, 0});
    if (small != g_figures.end() && large != g_figures.end() && small->second.cpuMs > 0)
        std::printf("  CPU 1,024 / 128 columns at 0 ms: %.1f (about 8 when linear in the columns)\n",
                    large->second.cpuMs / small->second.cpuMs);
    benchmark::Shutdown();
    return 0;
}

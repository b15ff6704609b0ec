// Script output of 500 tables of 10 columns, a primary key, a default and two indexes each,
// read through a scripted session and written as the object list's run writes them: each
// table's file planned under the chosen folder, opened, and filled by the table's own writer
// through the writer registry, with its indexes; once with CREATE texts alone and once with
// the DROP text before each (the writer then reads the table twice).
//
// Every table answers the same catalog rows (the fixture's entries match any table; the
// key and the indexes keep one name, and the index reads name the table "T"), so the figures
// are the program's own work per object, not the fixture's lookups. Printed: objects
// per second, ms per object and the statements per object (on a server each one is a round
// trip: the wall time there is about statements x latency on top of these figures).
#include "bench_env.h"
#include "objects/tables/ftable_script_sql.h"
#include "operations/scriptout_model.h"
#include "operations/scriptout_sql.h"
#include "platform/db/dbscripted.h"
#include "support/fixturejson.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTables = 500;
constexpr int kColumns = 10;

QString col(int i)
{
    return u"c%1"_s.arg(i, 2, 10, QChar(u'0'));
}

// Entries without parameters: each answers the statement of its id for every table.
QJsonObject anyRows(const QString& id, const QStringList& columns, const QJsonArray& rows)
{
    QJsonObject entry = fixtureEntryRows(id, {}, columns, rows);
    entry.remove(u"params"_s);
    return entry;
}

// The same with the rows as a braced list (one braced QJsonArray alone would be the rows).
QJsonObject any(const QString& id, const QStringList& columns, std::initializer_list<QJsonArray> rows)
{
    QJsonArray all;
    for (const QJsonArray& row : rows)
        all.append(row);
    return anyRows(id, columns, all);
}

QJsonObject catalogFixture()
{
    const QJsonValue null;
    QJsonArray s;
    s << any(u"table.qryTable"_s, {u"id"_s, u"comment"_s, u"seed"_s, u"inc"_s}, {QJsonArray{7, u"表"_s, null, null}});
    s << any(u"storage.qryDataSpace"_s, {u"type"_s}, {QJsonArray{u"FG"_s}});
    s << any(u"storage.qryFileGroup"_s, {u""_s}, {QJsonArray{u"PRIMARY"_s}});
    s << any(u"table.qryTemporal"_s,
             {u"temporal_type"_s, u"schema_name"_s, u"history_table_Name"_s, u"start_time"_s, u"start_time_desc"_s,
              u"start_time_hidden"_s, u"end_time"_s, u"end_time_desc"_s, u"end_time_hidden"_s},
             {QJsonArray{0, null, null, null, null, null, null, null, null}});
    QJsonArray columns;
    for (int i = 1; i <= kColumns; ++i) {
        const bool text = i % 2 == 0;
        columns.append(QJsonArray{col(i), text ? u"nvarchar"_s : u"decimal"_s, text ? 80 : null, text ? null : 18,
                                  text ? null : 2, text ? 40 : null, i == 1 ? u"N"_s : u"Y"_s,
                                  i == 3 ? QJsonValue(u"((0))"_s) : null, i == 2 ? QJsonValue(u"名前"_s) : null,
                                  0, i == 1 ? u"Y"_s : u"N"_s, 0, null, null});
    }
    s << anyRows(u"table.qryColumn"_s,
             {u"COLUMN_NAME"_s, u"DATA_TYPE"_s, u"CHARACTER_OCTET_LENGTH"_s, u"NUMERIC_PRECISION"_s, u"NUMERIC_SCALE"_s,
              u"CHARACTER_MAXIMUM_LENGTH"_s, u"IS_NULLABLE"_s, u"COLUMN_DEFAULT"_s, u"comment"_s, u"isIdentity"_s,
              u"isPrimary"_s, u"scale"_s, u"collation"_s, u"masking_function"_s},
             columns);
    s << any(u"table.sp_pkeys"_s, {u"q"_s, u"o"_s, u"t"_s, u"COLUMN_NAME"_s, u"KEY_SEQ"_s, u"PK_NAME"_s},
             {QJsonArray{u"Sales"_s, u"dbo"_s, u"T"_s, col(1), 1, u"PK_T"_s}});
    s << any(u"table.qryConst1"_s, {u"s"_s, u"name"_s, u"type"_s, u"disabled"_s, u"ntype"_s},
             {QJsonArray{u"dbo"_s, u"PK_T"_s, u"PK"_s, 0, u"0"_s}});
    s << any(u"table.keyColumns"_s, {u"COLUMN_NAME"_s}, {QJsonArray{col(1)}});
    s << any(u"table.qryConst2"_s, {u"s"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s},
             {QJsonArray{u"dbo"_s, u"PK_T"_s, 1, 0}, QJsonArray{u"dbo"_s, u"IX_a"_s, 0, 0},
              QJsonArray{u"dbo"_s, u"IX_b"_s, 0, 0}});
    s << any(u"table.indexColumns"_s, {u"name"_s}, {QJsonArray{col(2)}});
    s << any(u"table.includedColumns"_s, {u"name"_s}, {});
    s << any(u"table.qryConst3"_s, {u"s"_s, u"name"_s, u"d"_s, u"i"_s, u"u"_s, u"x"_s, u"io"_s, u"a"_s}, {});
    s << any(u"table.primaryKey"_s, {u"object_id"_s, u"name"_s, u"index_id"_s, u"type"_s},
             {QJsonArray{7, u"PK_T"_s, 1, 1}});
    s << any(u"table.keyIndex"_s, {u""_s}, {});
    s << any(u"index.qryIndex"_s,
             {u"db"_s, u"tbl"_s, u"type"_s, u"is_unique"_s, u"is_disabled"_s, u"fill_factor"_s, u"pk"_s, u"uq"_s},
             {QJsonArray{u"Sales"_s, u"T"_s, 2, false, false, 0, false, false}});
    s << any(u"index.qryIdxCol"_s, {u"name"_s, u"desc"_s}, {QJsonArray{col(2), false}, QJsonArray{col(4), true}});
    s << any(u"index.QryIdxAddCols"_s, {u"name"_s}, {QJsonArray{col(6)}});
    return QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}, {u"driver"_s, u"scripted"_s}}},
                       {u"database"_s, u"Sales"_s},
                       {u"statements"_s, s}};
}

struct Figures {
    double objectsPerSecond = 0;
    double msPerObject = 0;
    double statementsPerObject = 0;
    qint64 bytes = 0;
};
std::map<bool, Figures> g_figures;   // by AppendDrop

void BM_ScriptOutput(benchmark::State& state)
{
    const bool drop = state.range(0) != 0;
    const QJsonObject fixture = catalogFixture();
    ScriptWriterRegistry writers;
    writers.add(45, writeTableScript);
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = ServerKind{13, false, 13};
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.option.Encoding = 2;
    env.script.Database = 3;
    env.script.Owner = 0;
    env.script.Index = true;
    env.script.Drop = drop;
    Figures f;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        ScriptRunOptions options;
        options.scriptPath = dir.path() + u'/';
        ScriptFileSet files;
        ScriptedSession db(fixture, u"bench"_s);
        const std::size_t before = db.calls().size();
        state.ResumeTiming();
        const auto from = std::chrono::steady_clock::now();
        for (int i = 0; i < kTables; ++i) {
            const QString name = u"T%1"_s.arg(i, 4, 10, QChar(u'0'));
            const ScriptFilePlan plan = planScriptFiles(options, {name, {u"Sales"_s, u"dbo"_s, u"TABLE"_s}, false, {}});
            const std::unique_ptr<QFile> file = files.open(plan.folder, plan.path, true);
            const ScriptWriteResult r = OutputScript(writers, db, env, 45, {u"Sales"_s, u"dbo"_s, name, {}, {}, {}},
                                                     ScriptStream{file.get(), false}, drop);
            if (r.status != ScriptWriteStatus::Written || !r.skipped.isEmpty()) {
                const std::string why = (u"not written whole: "_s + r.reason + r.skipped.join(u", "_s)).toStdString();
                state.SkipWithError(why.c_str());
                return;
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        state.PauseTiming();
        f.msPerObject = ms / kTables;
        f.objectsPerSecond = kTables / (ms / 1000);
        f.statementsPerObject = double(db.calls().size() - before) / kTables;
        f.bytes = 0;
        for (int i = 0; i < kTables; ++i)
            f.bytes += QFile(dir.filePath(u"T%1.SQL"_s.arg(i, 4, 10, QChar(u'0')))).size();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTables);
    g_figures[drop] = f;
}

} // namespace

BENCHMARK(BM_ScriptOutput)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nscript output of %d tables (%d columns, a key, a default, two indexes each):\n", kTables,
                kColumns);
    for (const auto& [drop, f] : g_figures)
        std::printf("  %-13s %.0f objects/s, %.2f ms per object, %.0f statements per object, %lld bytes per file\n",
                    drop ? "DROP+CREATE:" : "CREATE:", f.objectsPerSecond, f.msPerObject, f.statementsPerObject,
                    static_cast<long long>(f.bytes / kTables));
    benchmark::Shutdown();
    return 0;
}

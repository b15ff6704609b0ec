// The table's CREATE script and its ALTER script with every cell of every column changed,
// for 128 and 1,024 columns side by side. The 1,024/128 ratio is about 8 when the work per
// column is linear (no scan of the column list inside the per-column loop).
#include "objects/tables/ftable_build.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Times the building of a table's CREATE and ALTER scripts from two definitions made in memory,
// one as loaded and one as edited, at two column counts. The lookups and the constraint writer the
// builders ask for are stubs with fixed answers, so the time is that of the script building
// itself. Each run stores its mean per iteration in a map keyed by script kind and column count,
// and main divides the large table's mean by the small one's.
class NoLookups final : public TableLookups {
public:
    std::optional<PrimaryKey> primaryKey(const QString&, const QString&) override { return std::nullopt; }
    bool otherClusteredIndex(const QString&, const QString&, const QString&) override { return false; }
    QString defaultConstraint(const QString&, const QString&, const QString& column) override
    {
        return u"DF_"_s + column;
    }
};

// Adds no lines, so constraint nodes put no text of their own into the CREATE script.
class NoConstraints final : public ConstraintScriptWriter {
public:
    void write(const QString&, const QString&, const QString&, const ConstraintNode&, QStringList&) override {}
};

TableDef table(int columns, bool changed)
{
    TableDef t;
    t.database = u"Sales"_s;
    t.schema = u"dbo"_s;
    t.name = u"Big"_s;
    t.storage.fileGroup = u"PRIMARY"_s;
    for (int i = 1; i <= columns; ++i) {
        TableColumn c;
        // The position stays the same in both variants while the name changes: column 5 is c5 as
        // loaded and n5 as edited.
        c.position = i;
        c.name = (changed ? u"n%1"_s : u"c%1"_s).arg(i);
        c.type = changed ? u"nvarchar"_s : u"varchar"_s;
        c.length = changed ? u"80"_s : u"40"_s;
        c.notNull = changed;
        c.defaultValue = changed ? u"'b'"_s : u"'a'"_s;
        c.collation = changed ? u"Japanese_CS_AS"_s : u"Japanese_CI_AS"_s;
        c.mask = changed ? u"default()"_s : QString();
        c.comment = (changed ? u"列 %1 の説明"_s : u"列 %1"_s).arg(i);
        // The key is column 1 as loaded and columns 1 and 2 as edited, so the ALTER script also
        // meets a changed primary key.
        c.primary = i == 1 || (changed && i == 2);
        t.columns << c;
    }
    return t;
}

std::map<std::pair<int, int>, double> g_ms;   // (kind 0 create / 1 alter, columns)

void BM_TableScript(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int columns = int(state.range(1));
    const TableDef loaded = table(columns, false);
    const TableDef edited = table(columns, true);
    ScriptEnv env;
    env.server = ServerKind{13, false, 13};
    NoLookups lookups;
    NoConstraints writer;
    double total = 0;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        if (kind == 0)
            benchmark::DoNotOptimize(tableCreateScript(edited, loaded, env, lookups, writer, true));
        else
            benchmark::DoNotOptimize(tableAlterScript(edited, loaded, env, lookups));
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    }
    // With no fixed iteration count the library may enter this function several times with growing
    // counts; each entry overwrites the mean, and the last one stays.
    g_ms[{kind, columns}] = total / double(state.iterations());
}

} // namespace

BENCHMARK(BM_TableScript)->ArgsProduct({{0, 1}, {128, 1024}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const int kind : {0, 1}) {
        // A pair that a filter left out reads as 0 here, and the ratio is then printed as 0.0
        // instead of dividing by it.
        const double small = g_ms[{kind, 128}];
        const double large = g_ms[{kind, 1024}];
        std::printf("%s: 128 columns %.2f ms, 1,024 columns %.2f ms, ratio %.1f (about 8 when linear)\n",
                    kind == 0 ? "CREATE" : "ALTER, every cell changed", small, large, small > 0 ? large / small : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}

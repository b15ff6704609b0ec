// Generating the values of a 10-column table (key sequence, 英数字 20, 全角, random datetime,
// decimal(10,2) with a unit, 選択値, テンプレート, a link column over 100,000 rows and a 10%
// NULL column) into parameter arrays nobody sends, against inserting rows of the same shape
// from constant arrays through the data-access layer's array loop on SQLite.
//
// Figures: rows per second of both and the share of an insert that generating a row costs
// (goal: at most 1/10). bench_datagen prints the same share against its raw loop, per commit
// size, on SQLite and on the TDS test server.
#include "bench_sqlitebig.h"
#include "bench_datagen_columns.h"
#include "datatools/fdatagen_build_values.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using namespace bench_datagen;

constexpr int kRows = 100'000;
constexpr int kArraySize = 1000;
constexpr int kLinkRows = 100'000;

struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<Connection> db;
};

Bench* g = nullptr;

void BM_GenerateRows(benchmark::State& state)
{
    QList<TColParams> cols = tenColumns();
    QList<DataGenListRow> rows;
    for (int i = 0; i < cols.size(); ++i)
        rows.append({cols[i].ColumnName, i});
    (void)DataGenLinkQueries::Selects(cols, QString());
    std::vector<QStringList> linkRows;
    linkRows.reserve(kLinkRows);
    for (int i = 0; i < kLinkRows; ++i)
        linkRows.push_back({QString::number(i)});
    DataGenLinkQueries links;
    links.SetTables({linkRows});
    const DataGenParamPlan plan = DataGenPlanParams(cols, rows, false, {});
    Params params;
    for (int i = 0; i < int(plan.size()); ++i)
        params.add(u"COL%1"_s.arg(i));
    params.setArraySize(kArraySize);
    DataGenPrepareParams(plan, params);
    DataGenRandom random(1);
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row) {
            links.NextLinkRows(random);
            DataGenFillRow(plan, cols, row, row % kArraySize, random, {&links}, params);
        }
        benchmark::DoNotOptimize(params[0].valueAt(0));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same shape of rows, every array built once, inserted through the layer's array loop.
void BM_InsertConstantArrays(benchmark::State& state)
{
    for (auto _ : state) {
        g->db->startTransaction();
        Query q(g->db.get());
        q.setSQL(kGenInsert);
        q.params().setArraySize(kArraySize);
        const QStringList values{u"0000000001"_s, u"ABCDEFGHIJ0123456789"_s, u"あいうえお"_s,
                                 u"2024-05-06T07:08:09.123"_s, u"123.5"_s, u"B"_s, u"佐藤 太郎"_s, u"42"_s,
                                 u"XYZ"_s, u"7"_s};
        for (int p = 0; p < 10; ++p)
            for (int i = 0; i < kArraySize; ++i)
                q.params()[p].setValueAt(i, values[p]);
        for (int done = 0; done < kRows; done += kArraySize)
            q.execute(kArraySize);
        g->db->rollback();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_GenerateRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertConstantArrays)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);   // a UTF-8 locale for the driver manager's conversions
    benchmark::Initialize(&argc, argv);
    Bench bench;
    g = &bench;
    if (!sqliteDriverInstalled())
        return 1;
    bench.db = createBigTable(bench.dir, 1);
    runSql(*bench.db, kGenCreate);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double generate = reporter.seconds("BM_GenerateRows");
    const double insert = reporter.seconds("BM_InsertConstantArrays");
    if (generate > 0 && insert > 0)
        std::printf("\n%d rows x 10 columns: generating %.0f rows/s, inserting constant arrays %.0f rows/s, "
                    "generate/insert %.3f (goal <= 0.10)\n",
                    kRows, kRows / generate, kRows / insert, generate / insert);
    benchmark::Shutdown();
    bench.db.reset();
    return 0;
}

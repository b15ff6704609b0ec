// Generating the values of a 10-column table (key sequence, 英数字 20, 全角, random datetime,
// decimal(10,2) with a unit, 選択値, テンプレート, a link column over 100,000 rows and a 10%
// NULL column) into parameter arrays nobody sends, against inserting rows of the same shape
// from constant arrays through the data-access layer's array loop on SQLite.
//
// Figures: rows per second of both and the share of an insert that generating a row costs
// (goal: at most 1/10).
#include "bench_sqlitebig.h"
#include "datatools/fdatagen_build_values.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 100'000;
constexpr int kArraySize = 1000;
constexpr int kLinkRows = 100'000;

TColParams column(const QString& name, const QString& type, TSetType set, int length = 0, int scale = 0)
{
    TColParams c;
    c.ColumnName = name;
    c.DataType = type;
    c.SetType = set;
    c.Length = length;
    c.Scale = scale;
    return c;
}

QList<TColParams> tenColumns()
{
    QList<TColParams> cols;
    TColParams key = column(u"id"_s, u"CHAR"_s, stSeqNum, 10);
    key.NumFrom = 1;
    key.Marume = 1;
    key.StrFull = true;
    cols << key;
    TColParams alnum = column(u"code"_s, u"VARCHAR"_s, stRandStr, 20);
    alnum.StrType = 2;
    alnum.StrFull = true;
    cols << alnum;
    TColParams wide = column(u"kana"_s, u"NVARCHAR"_s, stRandStr, 20);
    wide.StrType = 3;
    cols << wide;
    TColParams at = column(u"at"_s, u"DATETIME"_s, stRandDate);
    at.DateFrom = QDateTime(QDate(2024, 1, 1), QTime());
    at.DateTo = QDateTime(QDate(2024, 12, 31), QTime());
    cols << at;
    TColParams amount = column(u"amount"_s, u"DECIMAL"_s, stRandNum, 10, 2);
    amount.NumTo = 100000;
    amount.Marume = 0.5;
    cols << amount;
    TColParams picked = column(u"kind"_s, u"VARCHAR"_s, stIn, 10);
    picked.Variable = QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    cols << picked;
    TColParams tpl = column(u"name"_s, u"NVARCHAR"_s, stTemplate, 40);
    tpl.Template1 = QStringList{u"佐藤"_s, u"鈴木"_s, u"高橋"_s, u"田中"_s};
    tpl.Template2 = QStringList{u"太郎"_s, u"花子"_s, u"一郎"_s};
    tpl.TemplateSep = u" "_s;
    cols << tpl;
    TColParams link = column(u"ref"_s, u"INT"_s, stLink);
    link.LinkTable = u"refs"_s;
    link.LinkColumn = u"id"_s;
    cols << link;
    TColParams nullable = column(u"note"_s, u"VARCHAR"_s, stRandStr, 30);
    nullable.NullPar = 10;
    cols << nullable;
    TColParams number = column(u"qty"_s, u"INT"_s, stRandNum);
    number.NumFrom = 1;
    number.NumTo = 100;
    cols << number;
    return cols;
}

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
        q.setSQL(u"insert into gen (id, code, kana, at, amount, kind, name, ref, note, qty) values "
                 u"(:COL0, :COL1, :COL2, :COL3, :COL4, :COL5, :COL6, :COL7, :COL8, :COL9)"_s);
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
    runSql(*bench.db, u"create table gen (id char(10), code varchar(20), kana nvarchar(20), at datetime, "
                      u"amount decimal(10,2), kind varchar(10), name nvarchar(40), ref int, note varchar(30), qty int)"_s);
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

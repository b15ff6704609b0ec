// Filling the object list: 100,000 catalog rows in the general statement's column shape,
// read from SQLite through the list's row loop (progress option off), against the raw ODBC
// loop on the same statement in the same run.
//
// Figures: rows per second of both and their ratio (goal: the list at 0.7 of the raw loop or
// better), and the list model's memory per row.
#include "bench_rawfetch.h"
#include "bench_sqlitebig.h"
#include "controls/qvcomctrls.h"
#include "core/widgets/qvsub_cancel.h"
#include "platform/db/dbquery.h"
#include "shell/fobject_draw.h"
#include "shell/fobject_fill.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QScrollBar>
#include <QSet>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kObjects = 100'000;
constexpr int kColumns = 8;
// type, name, database, owner, type, created, comment, and the empty column of index rows.
const QString kObjectSelect =
    u"select case when id % 5 = 0 then 'V ' else 'U ' end, 'Object_' || id, 'Sales', 'dbo', "
    u"case when id % 5 = 0 then 'V ' else 'U ' end, at, note, null from big"_s;

struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<Connection> db;
    double modelBytes = 0;
    double worstScrollMs = 0;
};

Bench* g = nullptr;


// The list model's memory: each item and its texts with their allocation headers, a text
// that rows share counted once.
double modelBytes(const TqvListView& list)
{
    constexpr double kHeader = 24;   // a QString's or QStringList's shared data header
    QSet<const void*> seen;
    const auto text = [&](const QString& s) {
        if (s.isEmpty() || seen.contains(s.constData()))
            return 0.0;
        seen.insert(s.constData());
        return kHeader + 2.0 * double(s.capacity());
    };
    double bytes = 0;
    for (int i = 0; i < list.count(); ++i) {
        const TqvListItem& item = list.item(i);
        bytes += sizeof(TqvListItem) + text(item.caption);
        bytes += kHeader + sizeof(QString) * double(item.subItems.capacity());
        for (const QString& s : item.subItems)
            bytes += text(s);
    }
    return bytes;
}

void BM_RawOdbcFetch(benchmark::State& state)
{
    OdbcHandle dbc(SQL_HANDLE_DBC, odbcEnvironment());
    connectRaw(dbc, g->dir);
    rawOdbcFetch(state, dbc.get(), kObjectSelect, kColumns, kObjects);
    state.SetItemsProcessed(state.iterations() * kObjects);
    SQLDisconnect(dbc.get());
}

void BM_ListFill(benchmark::State& state)
{
    for (auto _ : state) {
        // Making, showing and destroying the window and counting the model's memory are no
        // part of the fill: the raw loop has nothing like them.
        state.PauseTiming();
        auto list = std::make_unique<TqvListView>();
        list->setColumns({{u"オブジェクト名"_s, 200}, {u"データベース名"_s, 120}, {u"所有者"_s, 100},
                          {u"タイプ"_s, 140}, {u"作成日時"_s, 160}, {u"コメント"_s, 200}});
        list->resize(900, 600);
        list->show();
        state.ResumeTiming();
        {
            Query q(g->db.get());
            q.setParamCreation(false);
            q.setFetchMode(Query::FetchMode::RowByRow);
            q.setSQL(kObjectSelect);
            const CancelScope scope;
            q.open();
            bool stopped = false;
            // As the window does: painting and row layout wait until the list is sorted.
            list->BeginUpdate();
            FillObjectList(q, *list, ObjectListFill{}, stopped);
            list->Sort();
            list->EndUpdate();
        }
        state.PauseTiming();
        g->modelBytes = modelBytes(*list);
        const int count = list->count();
        list.reset();
        state.ResumeTiming();
        if (count != kObjects)
            state.SkipWithError("the list holds a wrong number of rows");
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// Where the time goes: the data layer's row-by-row and fetch-all reads, with and without
// each value's display text.
void BM_QueryOnly(benchmark::State& state)
{
    const bool rowByRow = state.range(0) == 1;
    const bool text = state.range(1) == 1;
    for (auto _ : state) {
        Query q(g->db.get());
        q.setParamCreation(false);
        if (rowByRow)
            q.setFetchMode(Query::FetchMode::RowByRow);
        q.setSQL(kObjectSelect);
        q.open();
        qint64 n = 0;
        for (; !q.eof(); q.next()) {
            if (text)
                for (int i = 0; i < q.fieldCount(); ++i)
                    n += q.field(i).asString().size();
            else
                ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}
// Scrolling an index list of kObjects rows with the fragmentation bars drawn: the time of one
// page step and its repaint (goal: under 16 ms a frame).
void BM_IndexListScroll(benchmark::State& state)
{
    TqvListView list;
    list.setColumns({{u"オブジェクト名"_s, 200}, {u"データベース名"_s, 120}, {u"所有者"_s, 120}, {u"タイプ"_s, 100},
                     {u"テーブル名"_s, 160}, {u"断片化割合"_s, 100}, {u"ページ数"_s, 80}, {u"ファイルグループ名"_s, 100}});
    std::vector<TqvListItem> items;
    items.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i)
        items.push_back(TqvListItem{u"IX_%1"_s.arg(i),
                                    {u"Sales"_s, u"dbo"_s, u"INDEX"_s, u"T%1"_s.arg(i % 500),
                                     QString::number((i % 100) / 100.0), QString::number(i % 977), u"PRIMARY"_s},
                                    46});
    list.addItems(std::move(items));
    ObjectListDrawState draw;
    draw.ownDrawing = true;
    draw.fragmentShown = true;
    list.setItemDelegate(new ObjectListDelegate([&] { return draw; }, &list));
    list.resize(1000, 700);
    list.show();
    QScrollBar* bar = list.verticalScrollBar();
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        bar->setValue((bar->value() + bar->pageStep()) % std::max(bar->maximum(), 1));
        const QPixmap frame = list.viewport()->grab();
        benchmark::DoNotOptimize(frame);
        worstMs = std::max(worstMs, t.nsecsElapsed() / 1e6);
    }
    g->worstScrollMs = worstMs;
}

BENCHMARK(BM_QueryOnly)->Args({1, 0})->Args({1, 1})->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawOdbcFetch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListFill)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IndexListScroll)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!sqliteDriverInstalled())
        return 1;
    Bench bench;
    g = &bench;
    bench.db = createBigTable(bench.dir, kObjects);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double raw = reporter.seconds("BM_RawOdbcFetch"), fill = reporter.seconds("BM_ListFill");
    if (raw > 0 && fill > 0) {
        std::printf("\nlist %d objects: raw loop %.0f rows/s, list fill %.0f rows/s, list/raw %.2f (goal >= 0.70)\n",
                    kObjects, kObjects / raw, kObjects / fill, raw / fill);
        std::printf("list model about %.0f bytes per row\n", bench.modelBytes / kObjects);
    }
    if (bench.worstScrollMs > 0)
        std::printf("index list with bars, %d rows: slowest page step and repaint %.1f ms (goal < 16 ms)\n", kObjects,
                    bench.worstScrollMs);
    benchmark::Shutdown();
    bench.db.reset();
    return 0;
}

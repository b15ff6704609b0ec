// The data frame's Excel export of a result opened from SQLite through the frame, against the
// workbook layer writing the same cells one by one and saving them, in the same run: 10k and
// 100k records of 20 columns.
//
// Figures: the export's time over the layer's for the same records (goal: 1.5 at most), and
// the time ratio 100k / 10k of the export (goal: 11 at most, linear). The path of the last
// workbook written is printed, to open it.
#include "bench_frame20.h"
#include "bench_rawfetch.h"
#include "bench_sqlitebig.h"
#include "controls/rdata_excel.h"
#include "platform/workbook/workbook.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSmall = 10'000;
constexpr int kLarge = 100'000;

struct Bench {
    QTemporaryDir dir;
    // The workbooks stay after the run, to be opened; each run writes over the last one's.
    QString outDir = QDir::tempPath() + u"/qv-bench-export-xlsx"_s;
    std::unique_ptr<Connection> db;
    QString lastWorkbook;
};

Bench* g = nullptr;

QStringList titlesOf(const DataSet& ds)
{
    QStringList titles;
    for (int i = 0; i < ds.fieldCount(); ++i)
        titles << ds.field(i).displayLabel();
    return titles;
}

void BM_ExportThroughFrame(benchmark::State& state)
{
    const int records = int(state.range(0));
    OpenFrame open(g->db.get(), records);
    const QStringList titles = titlesOf(open.frame.qryData);
    const QString path = g->outDir + u"/export%1.xlsx"_s.arg(records);
    for (auto _ : state) {
        const TExportCount count = WriteExcelFile(open.frame.qryData, {path, {}, {}, {}}, titles);
        if (count.done != records)
            state.SkipWithError("the workbook missed records");
    }
    state.SetItemsProcessed(state.iterations() * records);
    g->lastWorkbook = path;
}

// The same cells, made before the clock runs, set one by one as the layer's own benchmark
// does, then saved.
void BM_LayerDirect(benchmark::State& state)
{
    const int records = int(state.range(0));
    OpenFrame open(g->db.get(), records);
    const DataSet& ds = open.frame.qryData;
    const QStringList titles = titlesOf(ds);
    const int fields = ds.fieldCount();
    std::vector<CellValue> cells;
    cells.reserve(size_t(records) * size_t(fields));
    for (int r = 0; r < records; ++r)
        for (int c = 0; c < fields; ++c)
            cells.push_back(ExcelCellValue(ds.field(c).def(), ds.cellText(r, c), ds.cellIsNull(r, c)));
    const QString path = g->outDir + u"/direct%1.xlsx"_s.arg(records);
    for (auto _ : state) {
        Workbook book;
        Worksheet& sheet = book.activeSheet();
        for (int c = 0; c < fields; ++c)
            sheet.setCell(1, c + 1, titles[c]);
        for (int r = 0; r < records; ++r)
            for (int c = 0; c < fields; ++c)
                sheet.setCell(r + 2, c + 1, cells[size_t(r) * size_t(fields) + size_t(c)]);
        book.saveAs(path);
    }
    state.SetItemsProcessed(state.iterations() * records);
}

BENCHMARK(BM_LayerDirect)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportThroughFrame)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(3);

double secondsOf(const RatioReporter& reporter, const char* name, int records)
{
    return reporter.seconds((std::string(name) + "/" + std::to_string(records) + "/").c_str());
}

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!QFile::exists(QString::fromLatin1(kSqliteOdbcDriver))) {
        std::fprintf(stderr, "SQLite ODBC driver not installed (libsqliteodbc)\n");
        return 1;
    }
    Bench bench;
    QDir().mkpath(bench.outDir);
    g = &bench;
    bench.db = createBigTable(bench.dir, kLarge);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n20 columns from SQLite through the frame into .xlsx:\n");
    for (const int records : {kSmall, kLarge}) {
        const double layer = secondsOf(reporter, "BM_LayerDirect", records);
        const double frame = secondsOf(reporter, "BM_ExportThroughFrame", records);
        if (layer > 0 && frame > 0)
            std::printf("%d records: export %.0f ms, layer alone %.0f ms, ratio %.2f (goal <= 1.5)\n", records,
                        frame * 1e3, layer * 1e3, frame / layer);
    }
    const double small = secondsOf(reporter, "BM_ExportThroughFrame", kSmall);
    const double large = secondsOf(reporter, "BM_ExportThroughFrame", kLarge);
    if (small > 0 && large > 0)
        std::printf("export %d / %d records: time ratio %.2f (goal <= 11)\n", kLarge, kSmall, large / small);
    if (!bench.lastWorkbook.isEmpty())
        std::printf("last workbook: %s\n", qPrintable(bench.lastWorkbook));
    benchmark::Shutdown();
    bench.db.reset();
    return 0;
}

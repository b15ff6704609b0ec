// A report run of a sheet per object over 100 and 1,000 selected tables: each table's sheet
// copied from the form before it, named after the table, filled from the definition (read
// for each table, as the run does) and, at the end, the form deleted and the workbook saved.
// Each table's read is answered after 1 ms as over a network; the time for 1,000 is to stay
// within 11 times the time for 100. The reads stand in for the session; the loop, sheets,
// layout and values are the program's.
#include "bench_env.h"
#include "core/qvsub.h"
#include "datatools/reportcmd_run.h"
#include "datatools/tablereport_sql.h"
#include "datatools/xlsdef_sql.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString kDefinition = u"テーブル定義"_s;

class SlowTableWriter final : public ReportObjectWriter {
public:
    ReportObjectResult toFile(const ReportRunObject& o, const QString&) override
    {
        return ReportObjectResult::failed(o.name, u"no files in this benchmark"_s);
    }
    ReportObjectResult toSheet(const ReportRunObject& o, Worksheet& sheet) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const ReportDefinition def = readSheetDefinition(kDefinition);
        TableReportSource source;
        source.table.database = o.database;
        source.table.schema = o.schema;
        source.table.name = o.name;
        source.table.comment = u"table "_s + o.name;
        for (int c = 0; c < 8; ++c) {
            TableColumn column;
            column.name = u"col%1"_s.arg(c);
            column.type = c % 2 ? u"nvarchar"_s : u"int"_s;
            column.length = c % 2 ? u"40"_s : QString();
            column.notNull = c == 0;
            column.comment = u"column %1"_s.arg(c);
            source.table.columns.append(column);
        }
        source.storage = u"標準"_s;
        fillTableReportSheet(sheet, def, source);
        ++sheets;
        return ReportObjectResult::written(reportObjectName(o.database, o.schema, o.name));
    }
    long sheets = 0;
};

void writeDefinition()
{
    ReportDefinition def;
    def.type = u"TABLE"_s;
    def.outputType = 1;
    def.bodyTop = 4;
    def.bodyCount = 1;
    def.header = {{u"TABLENAME"_s, 1, 2}, {u"SCHEMA"_s, 2, 2}, {u"DATABASE"_s, 2, 4}, {u"COMMENT"_s, 3, 2}};
    def.body = {{u"SEQ"_s, 1, 1},    {u"COLUMNNAME"_s, 1, 2}, {u"DTYPE"_s, 1, 3},
                {u"LENGTH"_s, 1, 4}, {u"NOTNULL"_s, 1, 5},    {u"COMMENT"_s, 1, 6}};
    writeReportDefinition(kDefinition, def);
}

void BM_SheetPerObject(benchmark::State& state)
{
    const int tables = int(state.range(0));
    std::vector<VectorSelection::Item> items;
    items.reserve(std::size_t(tables));
    for (int i = 0; i < tables; ++i)
        items.push_back({u"T%1"_s.arg(i, 5, 10, QChar(u'0')), true});
    QTemporaryDir out;
    SlowTableWriter writer;
    for (auto _ : state) {
        VectorSelection selection(items);
        ReportWalk walk{selection,
                        [&selection](int row) {
                            return ReportRunObject{45, u"Sales"_s, u"s%1"_s.arg(row % 10),
                                                   selection.caption(row)};
                        },
                        [] { return false; }, [](int, int) {}};
        Workbook book;
        const ReportRun run = reportSheetPerObject(walk, writer, book);
        book.saveAs(out.filePath(u"report.xlsx"_s));
        benchmark::DoNotOptimize(run.written);
    }
    state.counters["sheets_per_table"] = double(writer.sheets) / double(state.iterations() * tables);
}

} // namespace

BENCHMARK(BM_SheetPerObject)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QTemporaryDir home;
    useHome(home);
    QCoreApplication app(argc, argv);
    AppDataDir = home.path() + u"/QVL3/"_s;
    writeDefinition();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

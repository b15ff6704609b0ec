// A report over many records: the form's three-row block, 255 columns wide as every report
// copies it, repeated once per record, and the body written as one rectangle. Every cell of
// the block is styled (a form drawn with borders across the sheet) and the block holds a
// merge. The fill should grow linearly with the records (10,000 within 11 times 1,000) and
// cost at most three times writing the same body rectangle alone (BM_BodyOnly).
#include "datatools/xlsreport_sql.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBodyTop = 5;
constexpr int kRecordRows = 3;

ReportDefinition definition()
{
    ReportDefinition def;
    def.bodyTop = kBodyTop;
    def.bodyCount = 1;
    def.header = {{u"TABLENAME"_s, 1, 2}};
    def.body = {{u"SEQ"_s, 1, 1},     {u"COLUMNNAME"_s, 1, 2}, {u"DTYPE"_s, 1, 3},
                {u"LENGTH"_s, 1, 4},  {u"NOTNULL"_s, 1, 5},    {u"DEFAULT"_s, 2, 2},
                {u"COMMENT"_s, 3, 2}};
    return def;
}

class Records final : public ReportRecords {
public:
    explicit Records(int count) : m_count(count) {}
    int recordCount() override { return m_count; }
    std::optional<CellValue> headerValue(const QString&) override { return reportText(u"Orders"_s); }
    std::optional<CellValue> bodyValue(ReportSection, const QString& key, int record) override
    {
        if (key == u"SEQ"_s)
            return reportInteger(record + 1);
        if (key == u"NOTNULL"_s)
            return reportFlag(record % 2 == 0);
        return reportText(key + QString::number(record));
    }

private:
    int m_count;
};

constexpr int kStyledColumns = 255;

// The form: every cell of the block styled and blank, as a border or a fill leaves it (a
// cell marked as text takes a style of its own; clearing it keeps the style), a merge in it.
void styleForm(Worksheet& sheet)
{
    for (int r = kBodyTop; r < kBodyTop + kRecordRows; ++r) {
        for (int c = 1; c <= kStyledColumns; ++c) {
            sheet.setCell(r, c, u"'"_s);
            sheet.setCell(r, c, CellValue());
        }
    }
    sheet.merge({kBodyTop + 2, 2, kBodyTop + 2, 5});
}

void BM_FillReport(benchmark::State& state)
{
    const int count = int(state.range(0));
    const ReportDefinition def = definition();
    for (auto _ : state) {
        state.PauseTiming();
        Workbook book;
        Worksheet& sheet = book.activeSheet();
        styleForm(sheet);
        Records records(count);
        state.ResumeTiming();
        fillReportSheet(sheet, def, records, HeaderWhen::BeforeBody, ReportSections::HeaderBody);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_BodyOnly(benchmark::State& state)
{
    const int count = int(state.range(0));
    const ReportDefinition def = definition();
    const ReportLayout layout = layoutFor(def, ReportSections::HeaderBody);
    for (auto _ : state) {
        state.PauseTiming();
        Workbook book;
        Worksheet& sheet = book.activeSheet();
        styleForm(sheet);
        Records records(count);
        state.ResumeTiming();
        CellArray body(count * layout.h, layout.w);
        for (const ReportItem& item : def.body)
            for (int k = 0; k < count; ++k)
                body.at(k * layout.h + item.row - 1, item.col - 1) = *records.bodyValue(ReportSection::Body, item.key, k);
        sheet.setRange(kBodyTop, 1, body);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_FillReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

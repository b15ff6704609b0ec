// The object-list report over 100 and 1,000 selected objects in 10 groups, each catalog read
// answered after 1 ms as over a network: one date read per object and one comment read per
// object and COMMENT item (the counters), and the time for 1,000 within 11 times the time
// for 100. The reads stand in for the session; sheets, layout and values are the program's.
#include "datatools/objlistreport_sql.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class SlowCatalog final : public ObjectListCatalog {
public:
    std::pair<QString, QString> dates(const ObjectListEntry&) override
    {
        ++dateReads;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return {u"2024/01/05"_s, u"2024/02/01"_s};
    }
    QString comment(const ObjectListEntry& e) override
    {
        ++commentReads;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return u"comment of "_s + e.name;
    }
    long dateReads = 0;
    long commentReads = 0;
};

void BM_ObjectListReport(benchmark::State& state)
{
    const int objects = int(state.range(0));
    QList<ObjectListEntry> selected;
    for (int i = 0; i < objects; ++i)
        selected.append({u"T%1"_s.arg(i, 5, 10, QChar(u'0')), u"Sales"_s, u"s%1"_s.arg(i % 10), u"TABLE"_s});
    ReportDefinition def;
    def.bodyTop = 3;
    def.bodyCount = 1;
    def.header = {{u"OBJECTTYPE"_s, 1, 1}, {u"SCHEMA"_s, 1, 2}, {u"DATABASE"_s, 1, 3}};
    def.body = {{u"SEQ"_s, 1, 1},   {u"OBJECTNAME"_s, 1, 2}, {u"CDATE"_s, 1, 3},
                {u"UDATE"_s, 1, 4}, {u"COMMENT"_s, 1, 5}};
    SlowCatalog catalog;
    for (auto _ : state) {
        Workbook book;
        const QList<ObjectListEntry> entries = sortObjectListEntries(selected);
        const QList<ObjectListGroup> groups = groupObjectListEntries(entries);
        Worksheet& form = book.activeSheet();
        form.setName(groups.first().sheetName);
        for (qsizetype i = 1; i < groups.size(); ++i)
            book.copySheet(form, form).setName(groups[i].sheetName);
        for (const ObjectListGroup& group : groups) {
            Worksheet& sheet = book.sheet(group.sheetName);
            ObjectListRecords records(entries, group, catalog);
            fillReportSheet(sheet, def, records, HeaderWhen::AfterBody, ReportSections::HeaderBody);
        }
    }
    state.counters["date_reads_per_object"] = double(catalog.dateReads) / double(state.iterations() * objects);
    state.counters["comment_reads_per_object"] = double(catalog.commentReads) / double(state.iterations() * objects);
}

} // namespace

BENCHMARK(BM_ObjectListReport)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

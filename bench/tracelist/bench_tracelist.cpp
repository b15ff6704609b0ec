// The capture list's model against the data layer on 1,000,000 generated trace events
// (statements of 300 characters at the median, every thousandth of 10,000 and every ten
// thousandth of 100,000), read from a SQLite table of the trace reading's columns.
//
// Figures: a plain fetch of the rows against the same fetch read into the model (goal: 0.6 or
// more), the model's memory per row against the UTF-16 size of its statement (goal: 1.5 or
// less), and sorting a numeric column against std::sort of the precomputed keys (goal: 2 or
// less).
#include "agent/fsqlcatch_load.h"
#include "agent/fsqlcatch_model.h"
#include "bench_env.h"
#include "bench_memory.h"
#include "bench_sqlitebig.h"
#include "platform/db/dbquery.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEvents = 1'000'000;
constexpr int kDurationColumn = 8;
constexpr int kCpuColumn = 5;

const QString kSelect = u"select EventClass, name, TextData, ApplicationName, NTUserName, LoginName, CPU, Reads, "
                        u"Writes, Duration, ClientProcessID, SPID, Error, DatabaseName, StartTime, EndTime, "
                        u"BinaryData from trc"_s;

// The events: a third are sp_executesql calls, the rest plain statements cut from one long
// text of typical query words.
void fillTrace(Connection& db)
{
    const QString phrase = u"select o.OrderID, o.CustomerID, c.Name, sum(d.Quantity * d.Price) Total from dbo.Orders o "
                           u"join dbo.Customers c on c.CustomerID = o.CustomerID join dbo.OrderDetails d on "
                           u"d.OrderID = o.OrderID where o.OrderDate >= @P1 and o.Status = 3 group by o.OrderID, "
                           u"o.CustomerID, c.Name "_s;
    QString base;
    while (base.size() < 100'200)
        base += phrase;
    runSql(db, u"create table base (t text)"_s);
    runSql(db, u"insert into base values ('%1')"_s.arg(base));
    runSql(db, u"create table trc (EventClass int, name varchar(64), TextData text, ApplicationName varchar(128), "
               u"NTUserName varchar(128), LoginName varchar(128), CPU int, Reads bigint, Writes bigint, "
               u"Duration bigint, ClientProcessID int, SPID int, Error int, DatabaseName varchar(128), "
               u"StartTime datetime, EndTime datetime, BinaryData blob)"_s);
    runSql(db, u"with recursive c(x) as (select 1 union all select x + 1 from c where x < %1), "
               u"l(x, n) as (select x, case when x % 10000 = 0 then 100000 when x % 1000 = 0 then 10000 "
               u"else 150 + (x * 7919) % 301 end from c) "
               u"insert into trc select 10 + x % 3, case x % 3 when 0 then 'RPC:Completed' when 1 then "
               u"'SQL:BatchCompleted' else 'SP:StmtCompleted' end, "
               u"case when x % 3 = 0 then 'exec sp_executesql N''' || substr(base.t, 1 + x % 97, n - 44) || "
               u"''', N''@P1 int'', @P1 = 1' else substr(base.t, 1 + x % 97, n) end, "
               u"'App ' || (x % 5), 'user' || (x % 20), 'login' || (x % 10), x % 1000, (x * 7) % 100000, x % 50, "
               u"(x * 131) % 10000000, 1000 + x % 300, 51 + x % 80, case when x % 100 = 0 then 1 else 0 end, "
               u"'Sales' || (x % 4), '2024-03-01 ' || printf('%02d:%02d:%02d.%03d', (x / 3600000) % 24, "
               u"(x / 60000) % 60, (x / 1000) % 60, x % 1000), case when x % 5 = 0 then null else "
               u"'2024-03-01 ' || printf('%02d:%02d:%02d.%03d', (x / 3600000) % 24, (x / 60000) % 60, "
               u"(x / 1000) % 60, (x + 7) % 1000) end, case when x % 100 = 0 then x'01AB' else null end "
               u"from l, base"_s.arg(kEvents));
}

void BM_TraceList(benchmark::State& state)
{
    for (auto _ : state) {
        if (!sqliteDriverInstalled()) {
            state.SkipWithError("no SQLite ODBC driver");
            return;
        }
        QTemporaryDir dir;
        auto db = connectBenchDatabase(dir);
        fillTrace(*db);

        const double fetch = bestMs(2, [&] {
            Query q(db.get());
            q.setSQL(kSelect);
            q.open();
            if (q.loadedCount() != kEvents)
                state.SkipWithError("the layer read a wrong number of rows");
        });
        const double listed = bestMs(2, [&] {
            TraceEventModel model;
            Query q(db.get());
            q.setSQL(kSelect);
            q.open();
            loadTraceRows(q, true, model);
        });

        // The model's own memory: the process's resident size with it alone against without it.
        const double before = resetPeak();
        TraceEventModel model;
        {
            Query q(db.get());
            q.setSQL(kSelect);
            q.open();
            loadTraceRows(q, false, model);
        }
        const double after = resetPeak();
        double textBytes = 0;
        for (int r = 0; r < model.rowCount(); ++r)
            textBytes += double(model.cellText(r, 1).size()) * 2;

        // Sorting a column of figures from the order another sort left.
        model.sort(kCpuColumn, Qt::AscendingOrder);
        std::vector<qint64> keys(size_t(model.rowCount()));
        double sortList = 1e18, sortKeys = 1e18;
        for (int run = 0; run < 3; ++run) {
            model.sort(kCpuColumn, run % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
            for (int r = 0; r < model.rowCount(); ++r)
                keys[size_t(r)] = model.cellText(r, kDurationColumn).toLongLong();
            sortKeys = std::min(sortKeys, bestMs(1, [&] { std::sort(keys.begin(), keys.end()); }));
            sortList = std::min(sortList, bestMs(1, [&] { model.sort(kDurationColumn, Qt::AscendingOrder); }));
        }

        std::printf("reading %d events: plain fetch %.0f ms, into the list %.0f ms, ratio %.2f (goal >= 0.6)\n"
                    "memory: %.0f bytes per row for %.0f bytes of statement, ratio %.2f (goal <= 1.5)\n"
                    "sorting Duration: list %.0f ms, std::sort of the keys %.0f ms, ratio %.2f (goal <= 2)\n",
                    kEvents, fetch, listed, fetch / listed, (after - before) / kEvents, textBytes / kEvents,
                    (after - before) / textBytes, sortList, sortKeys, sortList / sortKeys);
    }
}
BENCHMARK(BM_TraceList)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

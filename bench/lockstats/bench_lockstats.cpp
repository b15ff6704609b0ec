// The lock statistics' client work: building the statistics statement for 500 trace files
// against 50 (goal: <= 11 times), and matching 1,000,000 detail records against the names
// against only reading their texts (goal: <= 1.5 times).
#include "agent/flock_stats_sql.h"
#include "bench_env.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Names run from lock_0000.trc upward with equal width, so ten times the files means ten times the
// name text in the statement.
QStringList files(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << u"lock_%1.trc"_s.arg(i, 4, 10, QChar(u'0'));
    return out;
}

void BM_LockStats(benchmark::State& state)
{
    for (auto _ : state) {
        // Both lists are made outside the timed calls, which leaves the building of the statement
        // as the work compared.
        const QStringList few = files(50), many = files(500);
        const double small = bestMs(20, [&] {
            benchmark::DoNotOptimize(lockStatsSql(u"D:\\Trace\\"_s, few, LockStatsKind::All, false, 15).size());
        });
        const double large = bestMs(20, [&] {
            benchmark::DoNotOptimize(lockStatsSql(u"D:\\Trace\\"_s, many, LockStatsKind::All, false, 15).size());
        });

        constexpr int kRecords = 1'000'000;
        std::vector<std::pair<QString, QString>> records;
        records.reserve(kRecords);
        // Each record fills one of its two fields: i = 12 gives the object Table_12 and no text, i
        // = 712 an update statement naming Table_12 and no object. A third of the records
        // therefore go by object and the rest by text.
        for (int i = 0; i < kRecords; ++i) {
            if (i % 3 == 0)
                records.emplace_back(u"Table_%1"_s.arg(i % 700), QString());
            else
                records.emplace_back(QString(), u"update Table_%1 set a = 1 where id = %2 -- batch"_s.arg(i % 700).arg(i));
        }
        // Upper case, while the records are written as Table_12, so a match has to ignore case.
        const QStringList names{u"TABLE_12"_s, u"TABLE_345"_s};
        // The baseline converts both fields of each record to upper case. Summing the lengths
        // gives the loop a result that DoNotOptimize can keep alive.
        const double read = bestMs(3, [&] {
            qsizetype n = 0;
            for (const auto& [object, text] : records)
                n += object.toUpper().size() + text.toUpper().size();
            benchmark::DoNotOptimize(n);
        });
        // As the page matches a read: the names worked out once.
        const LockDetailMatcher matcher(names);
        // Walks the same records in the same order as the baseline, so the ratio shows what
        // matching costs beyond going through the texts.
        const double match = bestMs(3, [&] {
            int n = 0;
            for (const auto& [object, text] : records)
                n += matcher.matches(object, text) ? 1 : 0;
            benchmark::DoNotOptimize(n);
        });
        std::printf("statement: 50 files %.2f ms, 500 files %.2f ms, ratio %.1f (goal <= 11)\n"
                    "detail: reading 1,000,000 records %.0f ms, matching them %.0f ms, ratio %.2f (goal <= 1.5)\n",
                    small, large, large / small, read, match, match / read);
    }
}
// One pass is enough, as the body repeats its own measurements and prints their ratios; more
// passes would rebuild the million records and print again.
BENCHMARK(BM_LockStats)->Iterations(1)->Unit(benchmark::kMillisecond);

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

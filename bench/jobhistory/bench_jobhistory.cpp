// The job history window's lines of 50,000 history rows of 500 jobs, built, ordered and
// written into the grid as a reload does: with the step lines on (each run's steps grouped
// under its head) against off (the lines as read). Goal: time ratio on / off <= 1.5.
#include "agent/fjobhistory_model.h"
#include "bench_env.h"
#include "controls/qvgrid.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kJobs = 500;
constexpr int kRowsPerJob = 100;

// Newest first, as the history query reads them: per job, runs of an outcome and three steps,
// the newest run still going (its steps without an outcome).
std::vector<QStringList> historyRows()
{
    std::vector<QStringList> rows;
    rows.reserve(size_t(kJobs) * kRowsPerJob);
    for (int j = 0; j < kJobs; ++j) {
        const QString job = u"Job%1"_s.arg(j, 4, 10, QChar(u'0'));
        for (int k = 0; k < kRowsPerJob; ++k) {
            const int step = k < 3 ? 3 - k : (k - 3) % 4 == 0 ? 0 : 4 - (k - 3) % 4;
            rows.push_back({job, u"SRV"_s, u"2024-02-29 01:%1:00.000"_s.arg(k % 60, 2, 10, QChar(u'0')), u"125"_s,
                            QString::number(step), u"step%1"_s.arg(step), u"Executed as user: sa. The step succeeded."_s,
                            u"0"_s, u"0"_s, u"2024-03-01 12:00:00.000"_s, u"1"_s});
        }
    }
    return rows;
}

double reloadMs(const std::vector<QStringList>& rows, bool steps, TqvStringGrid& grid)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<RecJobHist> entries;
    addHistoryRows(entries, rows, steps, QString());
    const std::vector<int> order = historyGridOrder(entries, steps);
    grid.setRowCount(int(order.size()) + 1);
    for (size_t k = 0; k < order.size(); ++k) {
        const QStringList cells = historyGridRow(entries[size_t(order[k])]);
        for (int c = 0; c < kJobHistoryColumns; ++c)
            grid.setCells(c, int(k) + 1, cells[c]);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_JobHistory(benchmark::State& state)
{
    const std::vector<QStringList> rows = historyRows();
    for (auto _ : state) {
        double best[2] = {1e12, 1e12};
        for (int run = 0; run < 3; ++run) {
            for (int steps = 0; steps < 2; ++steps) {
                TqvStringGrid grid;
                grid.setColCount(kJobHistoryColumns);
                grid.setFixedRows(1);
                best[steps] = std::min(best[steps], reloadMs(rows, steps == 1, grid));
            }
        }
        std::printf("job history 50,000 rows: steps off %.0f ms, on %.0f ms, ratio %.2f (goal <= 1.5)\n", best[0], best[1],
                    best[1] / best[0]);
    }
}
BENCHMARK(BM_JobHistory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

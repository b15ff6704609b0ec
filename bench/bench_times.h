#pragma once
// A console reporter that also keeps the time of each benchmark, for the benchmarks that
// print a figure made of several (a ratio, a time per round trip).
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimesReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With --benchmark_repetitions the median of the repetitions counts: on a busy
        // machine a single run of a few iterations moves by half its time.
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            m_seconds[r.run_name.function_name] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds of real time per iteration of the benchmark registered as `name`; 0 when it
    // did not run.
    [[nodiscard]] double seconds(const std::string& name) const
    {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_seconds;
};

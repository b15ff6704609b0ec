#pragma once
// The raw loop both fetch benchmarks measure the layer against: every column bound as UTF-16
// text in blocks of 256 rows, values only looked at, not kept.
#include "platform/db/dbodbc.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Runs `select` on the connected `dbc` once per benchmark iteration and returns the bytes of
// text the last run saw.
inline double rawOdbcFetch(benchmark::State& state, SQLHDBC dbc, const QString& select, int columns,
                           qint64 expectedRows)
{
    const std::u16string sql = select.toStdU16String();
    constexpr SQLULEN kBlock = 256;
    constexpr SQLLEN kWidth = 64 * 2;
    double bytes = 0;
    for (auto _ : state) {
        OdbcHandle stmt(SQL_HANDLE_STMT, dbc);
        SQLExecDirectW(stmt.get(), (SQLWCHAR*)sql.c_str(), SQL_NTS);
        SQLULEN fetched = 0;
        SQLSetStmtAttr(stmt.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlock), 0);
        SQLSetStmtAttr(stmt.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        std::vector<std::vector<SQLWCHAR>> buf(static_cast<size_t>(columns), std::vector<SQLWCHAR>(kBlock * kWidth / 2));
        std::vector<std::vector<SQLLEN>> ind(static_cast<size_t>(columns), std::vector<SQLLEN>(kBlock));
        for (int c = 0; c < columns; ++c)
            SQLBindCol(stmt.get(), SQLUSMALLINT(c + 1), SQL_C_WCHAR, buf[size_t(c)].data(), kWidth, ind[size_t(c)].data());
        bytes = 0;
        qint64 rows = 0;
        while (SQL_SUCCEEDED(SQLFetchScroll(stmt.get(), SQL_FETCH_NEXT, 0))) {
            for (SQLULEN r = 0; r < fetched; ++r)
                for (int c = 0; c < columns; ++c)
                    if (ind[size_t(c)][r] > 0)
                        bytes += double(ind[size_t(c)][r]);
            rows += qint64(fetched);
        }
        benchmark::DoNotOptimize(bytes);
        if (rows != expectedRows)
            state.SkipWithError("raw loop read a wrong number of rows");
    }
    return bytes;
}

// Prints the runs as usual and keeps each one's seconds per iteration for the ratios printed
// at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            m_seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
    }

    // Seconds per iteration of the first run whose name starts with prefix; 0 if none ran.
    double seconds(const char* prefix) const
    {
        for (const auto& [name, s] : m_seconds)
            if (name.rfind(prefix, 0) == 0)
                return s;
        return 0;
    }

private:
    std::map<std::string, double> m_seconds;
};

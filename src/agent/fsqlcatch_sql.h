#pragma once
// What the SQL capture window reads from a trace file and shows of each event, without
// widgets: the reading statement per server version and the sixteen cells of a list row.
#include <QString>
#include <QStringList>

#include <array>

inline constexpr int kTraceListColumns = 16;
inline constexpr int kTraceReadColumns = 17;

struct TraceListColumn {
    const char16_t* caption;
    int width;
    bool right;   // numbers: right-aligned, sorted as numbers
};
[[nodiscard]] const std::array<TraceListColumn, kTraceListColumns>& traceListColumns();

// The events' names: sys.trace_events from version 9, a constant table below; both with
// 65534 "Trace Start" and 65533 "Trace End".
[[nodiscard]] QString traceEventNamesSql(int version);
// One file's events (fileLiteral from traceFileLiteral), lock acquired and released and class
// 65528 left out, in the file's order. Columns: class, name, text, application, NT user,
// login, CPU, reads, writes, duration, client process, SPID, error, database, start, end,
// binary data.
[[nodiscard]] QString traceReadSql(int version, const QString& fileLiteral);

// A row of traceReadSql as texts (NULL as "", date-times as stored, binary data as the
// dataset's "0x" and upper-case hex) to the list's cells: the event's name first, the statement of an
// sp_executesql call alone when extract is on, error 0 as "0 - OK", date-times in the
// application's formats.
[[nodiscard]] QStringList traceRow(const QStringList& record, bool extract);

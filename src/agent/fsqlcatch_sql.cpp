/*
 * Builds the SQL that reads a trace file and turns each record it returns into the texts of one
 * list row. traceReadSql joins the file's events to the names from traceEventNamesSql, which come
 * from the server's catalog or from a constant table, and traceRow then picks the values of a
 * record by position. The select list, the rc constants and kTraceReadColumns describe the same
 * column order, and traceListColumns describes the cells traceRow makes from it, so a column added
 * to one needs a matching change in the others. No query runs here, and the only state is constant
 * tables.
 */
#include "agent/fsqlcatch_sql.h"

#include "core/qvsub_format.h"
#include "platform/db/dbtypes.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The events a server below version 9 knows, by id; it has no catalog of them.
const std::pair<int, const char16_t*> kOldTraceEvents[] = {
    {10, u"RPC:Completed"},
    {11, u"RPC:Starting"},
    {12, u"SQL:BatchCompleted"},
    {13, u"SQL:BatchStarting"},
    {14, u"Login"},
    {15, u"Logout"},
    {16, u"Attention"},
    {17, u"ExistingConnection"},
    {18, u"ServiceControl"},
    {19, u"DTCTransaction"},
    {20, u"Login Failed"},
    {21, u"EventLog"},
    {22, u"ErrorLog"},
    {23, u"Lock:Released"},
    {24, u"Lock:Acquired"},
    {25, u"Lock:Deadlock"},
    {26, u"Lock:Cancel"},
    {27, u"Lock:Timeout"},
    {28, u"DOP Event"},
    {33, u"Exception"},
    {34, u"SP:CacheMiss"},
    {35, u"SP:CacheInsert"},
    {36, u"SP:CacheRemove"},
    {37, u"SP:Recompile"},
    {38, u"SP:CacheHit"},
    {39, u"SP:ExecContextHit"},
    {40, u"SQL:StmtStarting"},
    {41, u"SQL:StmtCompleted"},
    {42, u"SP:Starting"},
    {43, u"SP:Completed"},
    {44, u"Reserved "},
    {45, u"Reserved "},
    {46, u"Object:Created"},
    {47, u"Object:Deleted"},
    {48, u"Reserved"},
    {49, u"Reserved"},
    {50, u"SQL Transaction"},
    {51, u"Scan:Started"},
    {52, u"Scan:Stopped"},
    {53, u"CursorOpen"},
    {54, u"Transaction Log"},
    {55, u"Hash Warning"},
    {58, u"Auto Update Stats"},
    {59, u"Lock:Deadlock Chain"},
    {60, u"Lock:Escalation"},
    {61, u"OLE DB Errors"},
    {67, u"Execution Warnings"},
    {68, u"Execution Plan"},
    {69, u"Sort Warnings"},
    {70, u"CursorPrepare"},
    {71, u"Prepare SQL"},
    {72, u"Exec Prepared SQL"},
    {73, u"Unprepare SQL"},
    {74, u"CursorExecute"},
    {75, u"CursorRecompile"},
    {76, u"CursorImplicitConversion"},
    {77, u"CursorUnprepare"},
    {78, u"CursorClose"},
    {79, u"Missing Column Statistics"},
    {80, u"Missing Join Predicate"},
    {81, u"Server Memory Change"},
    {82, u"User Configurable"},
    {83, u"User Configurable"},
    {84, u"User Configurable"},
    {85, u"User Configurable"},
    {86, u"User Configurable"},
    {87, u"User Configurable"},
    {88, u"User Configurable"},
    {89, u"User Configurable"},
    {90, u"User Configurable"},
    {91, u"User Configurable"},
    {92, u"Data File Auto Grow"},
    {93, u"Log File Auto Grow"},
    {94, u"Data File Auto Shrink"},
    {95, u"Log File Auto Shrink"},
    {96, u"Show Plan Text"},
    {97, u"Show Plan ALL"},
    {98, u"Show Plan Statistics"},
    {99, u"Reserved"},
    {100, u"RPC Output Parameter"},
    {101, u"Reserved"},
    {102, u"Audit Statement GDR"},
    {103, u"Audit Object GDR"},
    {104, u"Audit Add/Drop Login"},
    {105, u"Audit Login GDR"},
    {106, u"Audit Login Change Property"},
    {107, u"Audit Login Change Password"},
    {108, u"Audit Add Login to Server Role"},
    {109, u"Audit Add DB User"},
    {110, u"Audit Add Member to DB"},
    {111, u"Audit Add/Drop Role"},
    {112, u"App Role Pass Change"},
    {113, u"Audit Statement Permission"},
    {114, u"Audit Object Permission"},
    {115, u"Audit Backup/Restore"},
    {116, u"Audit DBCC"},
    {117, u"Audit Change Audit"},
    {118, u"Audit Object Derived Permission"},
};

// Columns of traceReadSql.
enum : int { rcClass, rcName, rcText, rcError = 12, rcStart = 14, rcEnd = 15 };

// NULL arrives as an empty text, and the test keeps it from the formatter so that the cell stays
// empty.
QString traceDateTime(const QString& stored)
{
    return stored.isEmpty() ? QString() : displayText(FieldType::DateTime, stored);
}

} // namespace

const std::array<TraceListColumn, kTraceListColumns>& traceListColumns()
{
    // The order must be that of traceRow's cells. The record's class column is dropped there, so
    // record column n lands in cell n - 1: CPU is record column 6 and list column 5.
    static const std::array<TraceListColumn, kTraceListColumns> columns{{
        {u"EventClass", 150, false},
        {u"TextData", 250, false},
        {u"ApplicationName", 120, false},
        {u"NTUserName", 90, false},
        {u"LoginName", 80, false},
        {u"CPU", 50, true},
        {u"Reads", 50, true},
        {u"Writes", 70, true},
        {u"Duration", 80, true},
        {u"ClientProcessID", 130, true},
        {u"SPID", 60, true},
        {u"Error", 70, false},
        {u"DataBaseName", 120, false},
        {u"StartTime", 70, false},
        {u"EndTime", 70, false},
        {u"BinaryData", 120, false},
    }};
    return columns;
}

QString traceEventNamesSql(int version)
{
    // These two selects need no column names, because a union takes its names from its first
    // select. Both branches below therefore have to start with one that yields trace_event_id and
    // name.
    const QString ends = u" union select 65534, 'Trace Start' union select 65533, 'Trace End'"_s;
    if (version >= 9)
        return u"select trace_event_id, name from sys.trace_events"_s + ends;
    QString sql;
    // Only the first select names its columns: select 10 trace_event_id, 'RPC:Completed' name
    // union select 11, 'RPC:Starting', and so on. The names go between quotes as they are, so a
    // name added to the table must not contain a single quote.
    for (const auto& [id, name] : kOldTraceEvents) {
        if (sql.isEmpty())
            sql = u"select %1 trace_event_id, '%2' name"_s.arg(QString::number(id), QString::fromUtf16(name));
        else
            sql += u" union select %1, '%2'"_s.arg(QString::number(id), QString::fromUtf16(name));
    }
    return sql + ends;
}

QString traceReadSql(int version, const QString& fileLiteral)
{
    // nvarchar(max) exists only from version 9 on; an older server has to cast to text instead.
    const QString text = version >= 9 ? u"cast(trc.TextData as nvarchar(max)) TextData"_s
                                      : u"cast(trc.TextData as text) TextData"_s;
    // fileLiteral goes in unchanged, so it must already be a complete SQL literal with its quotes.
    // The three values are passed to one arg call, which replaces them in a single pass; chained
    // calls would also expand a "%2" found inside a path. The left outer join keeps events whose
    // class has no name, and their name is then NULL.
    return u"select trc.EventClass, trcev.name, %1, trc.ApplicationName, trc.NTUserName, trc.LoginName, trc.CPU, "
           u"trc.Reads, trc.Writes, trc.Duration, trc.ClientProcessID, trc.SPID, trc.Error, trc.DatabaseName, "
           u"trc.StartTime, trc.EndTime, trc.BinaryData from ::fn_trace_gettable(%2,1) trc left outer join (%3) trcev "
           u"on trc.EventClass = trcev.trace_event_id where  trc.EventClass not in (23, 24, 65528)"_s.arg(
               text, fileLiteral, traceEventNamesSql(version));
}

QStringList traceRow(const QStringList& record, bool extract)
{
    // The name and the statement make two cells, and record columns 3 to 16 add fourteen, which
    // gives the sixteen of kTraceListColumns. value() returns an empty text for a column the
    // record lacks, so a short record still gives a full row.
    QStringList cells;
    cells.reserve(kTraceListColumns);
    cells << record.value(rcName);
    const QString text = record.value(rcText);
    cells << (extract ? ExtractExecuteSQL(text, true) : text);
    for (int col = rcText + 1; col < kTraceReadColumns; ++col) {
        const QString value = record.value(col);
        // Only the exact text "0" is rewritten; an empty error, meaning NULL, stays empty and does
        // not read as success.
        if (col == rcError)
            cells << (value == u"0" ? u"0 - OK"_s : value);
        else if (col == rcStart || col == rcEnd)
            cells << traceDateTime(value);
        else
            cells << value;
    }
    return cells;
}

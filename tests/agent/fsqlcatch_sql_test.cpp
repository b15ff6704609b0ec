// What the SQL capture window reads from a trace file: the statement per server version and
// the cells of a list row.
#include "agent/fsqlcatch_sql.h"
#include "agent/trace_sql.h"
#include "support/qvtest.h"

namespace fsqlcatch_sql_test {

using namespace Qt::StringLiterals;

namespace {

TEST(TraceRead, StatementFromVersionNine)
{
    // Version 13 stands for the newer form: the text cast to nvarchar(max) and the event names
    // taken from sys.trace_events. Folder and file are joined and the quote doubled, so it's.trc
    // ends as N'D:\trc\it''s.trc'.
    EXPECT_EQ(traceReadSql(13, traceFileLiteral(u"D:\\trc\\"_s, u"it's.trc"_s)),
              u"select trc.EventClass, trcev.name, cast(trc.TextData as nvarchar(max)) TextData, trc.ApplicationName, "
              u"trc.NTUserName, trc.LoginName, trc.CPU, trc.Reads, trc.Writes, trc.Duration, trc.ClientProcessID, "
              u"trc.SPID, trc.Error, trc.DatabaseName, trc.StartTime, trc.EndTime, trc.BinaryData from "
              u"::fn_trace_gettable(N'D:\\trc\\it''s.trc',1) trc left outer join (select trace_event_id, name from "
              u"sys.trace_events union select 65534, 'Trace Start' union select 65533, 'Trace End') trcev on "
              u"trc.EventClass = trcev.trace_event_id where  trc.EventClass not in (23, 24, 65528)"_s);
}

TEST(TraceRead, StatementBelowVersionNineNamesTheEventsItself)
{
    // The %1 in the file name must come through as it stands; a later QString::arg on the text
    // would take it for a place marker.
    const QString sql = traceReadSql(8, u"N'x%1.trc'"_s);
    EXPECT_TRUE(sql.startsWith(u"select trc.EventClass, trcev.name, cast(trc.TextData as text) TextData, "_s));
    EXPECT_TRUE(sql.contains(u"::fn_trace_gettable(N'x%1.trc',1) trc left outer join (select 10 trace_event_id, "
                             u"'RPC:Completed' name union select 11, 'RPC:Starting' union "_s));
    EXPECT_TRUE(sql.contains(u" union select 44, 'Reserved ' union select 45, 'Reserved ' union "_s));
    EXPECT_TRUE(sql.contains(u" union select 91, 'User Configurable' union select 92, 'Data File Auto Grow' "_s));
    EXPECT_TRUE(sql.endsWith(u" union select 118, 'Audit Object Derived Permission' union select 65534, 'Trace Start' "
                             u"union select 65533, 'Trace End') trcev on trc.EventClass = trcev.trace_event_id where  "
                             u"trc.EventClass not in (23, 24, 65528)"_s));
    // The first event, 10, opens the list without a union. The other 97 bring one each, and Trace
    // Start and Trace End two more: 99.
    EXPECT_EQ(sql.count(u" union select "_s), 97 + 2);
}

// A read row: class, name, text, then the figures, with error and binary data given.
QStringList record(const QString& text, const QString& error = u"0"_s, const QString& name = u"RPC:Completed"_s)
{
    // Seventeen values in the order of the select list. Text is at 2 and error at 12; a list row
    // has no event class, so there they are at 1 and 11.
    return {u"10"_s, name, text, u"app"_s, u"nt"_s, u"sa"_s, u"15"_s, u"120"_s, u"0"_s, u"3300"_s, u"4711"_s,
            u"53"_s, error, u"Sales"_s, u"2024-03-01 12:00:00.000"_s, QString(), u"0x01AB"_s};
}

struct RowCase {
    const char* why;
    QString text;
    bool extract;
    QString shown;
};

TEST(TraceRead, RowCells)
{
    const QString call = u"exec sp_executesql N'select 1 where 1 = @P1', N'@P1 int', @P1 = 1"_s;
    // A call with a closed literal after sp_executesql is replaced by that literal, with '' turned
    // into '. Where no whole literal can be taken, the text comes back uncut.
    const RowCase cases[] = {
        {"the statement of an sp_executesql call", call, true, u"select 1 where 1 = @P1"_s},
        {"the whole call with the switch off", call, false, call},
        {"upper case, several blanks", u"EXEC   SP_EXECUTESQL N'select ''a'''"_s, true, u"select 'a'"_s},
        {"a line break between the words", u"exec\r\nsp_executesql N'select 2'"_s, true, u"select 2"_s},
        {"no quote stays", u"exec sp_executesql @stmt"_s, true, u"exec sp_executesql @stmt"_s},
        {"an unclosed literal stays", u"exec sp_executesql N'select 3"_s, true, u"exec sp_executesql N'select 3"_s},
        {"another statement stays", u"select 'x'"_s, true, u"select 'x'"_s},
        {"no text", QString(), true, QString()},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.why);
        const QStringList cells = traceRow(record(c.text), c.extract);
        // An assertion, so that a row that is too short ends the test before cells[1] is read.
        ASSERT_EQ(cells.size(), kTraceListColumns);
        EXPECT_EQ(cells[1], c.shown);
    }
    const QStringList cells = traceRow(record(u"x"_s), true);
    // The class 10 is gone, error 0 reads "0 - OK", the start has slashes and no milliseconds, and
    // the empty end time stays empty.
    EXPECT_EQ(cells, (QStringList{u"RPC:Completed"_s, u"x"_s, u"app"_s, u"nt"_s, u"sa"_s, u"15"_s, u"120"_s, u"0"_s,
                                  u"3300"_s, u"4711"_s, u"53"_s, u"0 - OK"_s, u"Sales"_s, u"2024/03/01 12:00:00"_s,
                                  QString(), u"0x01AB"_s}));
    // The "OK" belongs to 0: an error 1 stays a bare 1, and a missing error stays empty instead of
    // counting as 0.
    EXPECT_EQ(traceRow(record(u"x"_s, u"1"_s), true)[11], u"1"_s);
    EXPECT_EQ(traceRow(record(u"x"_s, QString()), true)[11], QString());
    EXPECT_EQ(traceRow(record(u"x"_s, u"0"_s, QString()), true)[0], QString()) << "an event without a name";
}

} // namespace
} // namespace fsqlcatch_sql_test

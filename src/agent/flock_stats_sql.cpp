#include "agent/flock_stats_sql.h"

#include "agent/trace_sql.h"
#include "core/qvsub_parser.h"
#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

// Named in the object's own database, not the session's: other databases' objects would
// otherwise go missing or take a wrong name.
QString traceObjectName(int version)
{
    return version >= 9 ? u"object_name(ObjectID, db_id(DatabaseName))"_s : u"object_name(ObjectID)"_s;
}

// Room a file's part takes besides its file name, for reserving the statement at once.
constexpr qsizetype kStatsPartRoom = 700;

// The parts append to the statement: one string for hundreds of files, no text per part.
// Whether an object is the server's own, asked in the object's database. objectpropertyex
// answers in the session's database only, where another database's id names nothing (its
// locks vanished with the system objects) or some other object.
bool shippedPerDatabase(bool showSystem, int version)
{
    return !showSystem && version >= 9;
}

// Fills @shipped with the server's own objects of every database the login may read, before
// the statistics read them: a SELECT cannot look into a database named by a column.
constexpr QStringView kShippedObjectsBatch =
    u"declare @shipped table (dbid int not null, id int not null, primary key (dbid, id)) "
    u"declare @read nvarchar(max) set @read = N'' "
    u"select @read = @read + N'select ' + cast(database_id as nvarchar(10)) + N', object_id from ' "
    u"+ quotename(name) + N'.sys.objects where is_ms_shipped = 1 ' "
    u"from sys.databases where state = 0 and has_dbaccess(name) = 1 "
    u"insert @shipped exec (@read) ";

QString systemObjectFlag(bool shippedRead)
{
    return shippedRead ? u",case when exists (select * from @shipped s where s.dbid = db_id(DatabaseName) "
                         "and s.id = ObjectID) then 1 else 0 end IsSysObj "_s
                       : u",objectpropertyex(ObjectId, 'IsMSShipped') IsSysObj "_s;
}

void appendLockStatsPart(QString& sql, const QString& file, int n, int version, const QString& flag)
{
    sql += u"select case EventClass when 24 then N'ロック:取得' when 26 then N'ロック:キャンセル' "
           "when 27 then N'ロック:タイムアウト' when 60 then N'ロック:エスカレーション' "
           "else cast(null as nvarchar(100)) end EventName ,"_s;
    sql += traceObjectName(version);
    sql += u" ObjectName ,count(*) LockCount ,min(StartTime) FirstStartDate ,max(StartTime) LastStartDate "
           ",sum(Duration) TotalDuration , 0 as IsDeadLock "_s;
    sql += flag;
    sql += u"from ::fn_trace_gettable("_s;
    sql += file;
    sql += u", 1) lock"_s;
    sql += QString::number(n);
    sql += u" group by ObjectID, DatabaseName, EventClass having ObjectID > 0 and EventClass in (24, 26, 27, 60) "_s;
}

void appendDeadlockStatsPart(QString& sql, const QString& file, int n, int version, const QString& flag)
{
    sql += u"select N'デッドロック' EventName ,isnull("_s;
    sql += traceObjectName(version);
    sql += u", N'(不明)') ObjectName ,count(*) LockCount ,min(StartTime) FirstStartDate ,max(StartTime) "
           "LastStartDate ,sum(Duration) TotalDuration , 1 as IsDeadLock "_s;
    sql += flag;
    sql += u"from ::fn_trace_gettable("_s;
    sql += file;
    sql += u", 1) lock"_s;
    sql += QString::number(n);
    sql += u" group by ObjectID, DatabaseName, EventClass having EventClass in (25, 59) "_s;
}

void appendStatementDetailPart(QString& sql, const QString& file, int n, int version)
{
    sql += u"select case EventClass when 12 then 'SQL:BatchCompleted' when 13 then 'SQL:BatchStarting' "
           "when 40 then 'SQL:StmtStarting' when 41 then 'SQL:StmtCompleted' when 42 then 'SP:Starting' "
           "when 43 then 'SP:Completed' when 44 then 'SP:StmtStarting' when 45 then 'SP:StmtCompleted' "
           "else cast(null as varchar(8000)) end EventName ,SPID ,cast(null as nvarchar(4000)) ObjectName ,"_s;
    // From version 9 the whole statement, in Unicode: varchar(8000) cut long statements and
    // turned Japanese text into "?".
    sql += version >= 9 ? u"cast(TextData as nvarchar(max))"_s : u"cast(TextData as nvarchar(4000))"_s;
    sql += u" as TextData ,StartTime ,EndTime ,Duration ,0 as IsLock ,0 as IsDeadLock from ::fn_trace_gettable("_s;
    sql += file;
    sql += u", 1) stmt"_s;
    sql += QString::number(n);
    sql += u" where EventClass in (12, 13, 40, 41, 42, 43, 44, 45)"_s;
}

void appendLockDetailPart(QString& sql, const QString& file, int n, int version)
{
    sql += u"select case EventClass when 23 then 'Lock:Released' when 24 then 'Lock:Acquired' "
           "when 25 then 'Lock:Deadlock' when 26 then 'Lock:Cancel' when 27 then 'Lock:Timeout' "
           "when 59 then 'Lock:Deadlock Chain' when 60 then 'Lock:Escalation' "
           "else cast(null as varchar(8000)) end EventName ,SPID ,"_s;
    sql += traceObjectName(version);
    sql += u" ObjectName ,cast(null as nvarchar(4000)) TextData ,StartTime ,EndTime ,Duration ,1 as IsLock "
           ",case when EventClass in (25, 59) then 1 else 0 end as IsDeadLock from ::fn_trace_gettable("_s;
    sql += file;
    sql += u", 1) loc"_s;
    sql += QString::number(n);
    sql += u" where EventClass in (23, 24, 25, 26, 27, 59, 60) and ObjectID > 0 "_s;
}

} // namespace

QString lockStatsSql(const QString& serverFolder, const QStringList& files, LockStatsKind kind, bool showSystem,
                     int version)
{
    // One string, grown once: hundreds of files make a statement of megabytes.
    QString sql;
    const bool shippedRead = shippedPerDatabase(showSystem, version);
    const QString flag = systemObjectFlag(shippedRead);
    if (shippedRead)
        sql += kShippedObjectsBatch;
    // The average weighs every file by its count: the files' own averages would not.
    sql += u"select EventName, ObjectName, Sum(LockCount) LockCount, min(FirstStartDate) FirstStartDate, "
           "max(LastStartDate) LastStartDate, sum(TotalDuration) / sum(LockCount) Average, IsDeadLock from ("_s;
    for (int n = 0; n < files.size(); ++n) {
        const QString file = traceFileLiteral(serverFolder, files[n]);
        if (n == 0)
            sql.reserve(sql.size() + (files.size() + 1) * (2 * kStatsPartRoom + 2 * file.size()));
        else
            sql += u" union all "_s;
        if (kind != LockStatsKind::DeadlockOnly)
            appendLockStatsPart(sql, file, n, version, flag);
        if (kind == LockStatsKind::All)
            sql += u" union all "_s;
        if (kind != LockStatsKind::LockOnly)
            appendDeadlockStatsPart(sql, file, n, version, flag);
    }
    sql += showSystem ? u") stat group by ObjectName, EventName, IsDeadLock order by 3 desc, 4"_s
                      : u") stat group by ObjectName, EventName, IsDeadLock, IsSysObj having IsSysObj = 0 "
                        "order by 3 desc, 4"_s;
    return sql;
}

QString lockDetailSql(const QString& serverFolder, const QStringList& files, int version)
{
    QString sql = u"select * from ("_s;
    for (int n = 0; n < files.size(); ++n) {
        const QString file = traceFileLiteral(serverFolder, files[n]);
        if (n == 0)
            sql.reserve(sql.size() + (files.size() + 1) * (2 * kStatsPartRoom + 2 * file.size()));
        else
            sql += u" union all "_s;
        appendStatementDetailPart(sql, file, n, version);
        sql += u" union all "_s;
        appendLockDetailPart(sql, file, n, version);
    }
    sql += u") detail order by 5 desc"_s;
    return sql;
}

QString lockMillisecondsText(qint64 microseconds)
{
    const qint64 ms = microseconds / 1000;
    QString digits = QString::number(ms < 0 ? -ms : ms);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return ms < 0 ? u'-' + digits : digits;
}

QStringList lockDetailNames(const LockStatsRowKey& selected, const QList<LockStatsRowKey>& rows)
{
    if (!selected.deadlock)
        return {selected.objectName.toUpper()};
    QStringList names;
    for (const LockStatsRowKey& row : rows) {
        if (row.deadlock && row.objectName != u"(不明)"_s)
            names << row.objectName.toUpper();
    }
    return names;
}

LockDetailMatcher::LockDetailMatcher(QStringList names) : m_names(std::move(names))
{
    for (const QString& name : std::as_const(m_names))
        for (const QChar c : name)
            if (c == u' ' || c == u'\r' || c == u'\n')
                m_stripAlways = true;
}

bool LockDetailMatcher::matches(QStringView objectName, QStringView textData) const
{
    if (MatchAny(objectName.toString().toUpper(), m_names, false))
        return true;
    if (textData.isEmpty())
        return false;
    // Stripping only takes text away (and puts a blank where a block comment stood), so a
    // name the whole text does not hold cannot be in the comment-free part either.
    if (!m_stripAlways && !MatchAny(textData.toString().toUpper(), m_names, true))
        return false;
    QStringList lines = textData.toString().split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    StripSQLComments(lines, true);
    return MatchAny(lines.join(u"\r\n"_s).toUpper(), m_names, true);
}

bool lockDetailMatches(const QString& objectName, const QString& textData, const QStringList& names)
{
    return LockDetailMatcher(names).matches(objectName, textData);
}

QString lockSqlCopyText(const QStringList& oneLineTexts, const QStringList& rawTexts)
{
    QString out;
    for (qsizetype i = 0; i < oneLineTexts.size() && i < rawTexts.size(); ++i) {
        if (oneLineTexts[i].trimmed().isEmpty())
            continue;
        out += rawTexts[i] + u"\r\n"_s + u"go\r\n"_s;
    }
    return out;
}

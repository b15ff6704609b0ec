#include "agent/trace_sql.h"

#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbtypes.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>
#include <span>

using namespace Qt::StringLiterals;

namespace {

const QString kTraceStarted = u"トレースを開始しました。"_s;
const QString kTraceStartFailed = u"トレース開始に失敗しました。"_s;
const QString kTraceStopped = u"トレースを停止しました。"_s;
const QString kTraceNotStarted = u"トレースが開始されていません。"_s;
const QString kTraceStopFailed = u"トレースの停止に失敗しました。"_s;

// sp_trace_setstatus: the trace handle names no trace (the server restarted since).
constexpr int kTraceGone = 9;

QString setEventClauses(std::span<const int> events, std::span<const int> columns, const QString& lead)
{
    QString out;
    for (int event : events)
        for (int column : columns)
            out += u"exec sp_trace_setevent @trace_id,%1%2, %3, @on "_s.arg(lead, QString::number(event),
                                                                          QString::number(column));
    return out;
}

// The one row a trace statement answers: a return code (or @on) and, where sent, the id.
struct TraceReply {
    std::optional<int> first;
    std::optional<int> second;
};

TraceReply runTraceStatement(Connection& connection, const QString& sql)
{
    Query q(&connection);
    q.setParamCreation(false);
    q.setDirectExecute(true);
    q.setSQL(sql);
    q.open();
    TraceReply reply;
    if (!q.isEmpty()) {
        if (q.fieldCount() > 0 && !q.field(0).isNull())
            reply.first = q.field(0).asInteger();
        if (q.fieldCount() > 1 && !q.field(1).isNull())
            reply.second = q.field(1).asInteger();
    }
    q.close();
    return reply;
}

// A procedure's return code that says it failed, as the second line of a message; empty
// when it succeeded. An absent code counts as a failure: the procedure did not say.
QString failedReturnCode(const TraceReply& reply, const QString& procedure)
{
    if (reply.first == 0)
        return QString();
    return u"(%1: %2)"_s.arg(procedure, reply.first ? QString::number(*reply.first) : u"NULL"_s);
}

// Sets the status; a return code that says the trace no longer exists counts as done when
// `goneIsDone`. Throws DbError for a server error; returns the failure line otherwise.
QString setTraceStatus(Connection& connection, int id, TraceStatus status, bool goneIsDone)
{
    const TraceReply reply = runTraceStatement(connection, traceStatusSql(id, status));
    if (goneIsDone && reply.first == kTraceGone)
        return QString();
    return failedReturnCode(reply, u"sp_trace_setstatus"_s);
}

// Removes a trace this window created but could not start; the start's own failure is what
// the user is told.
void closeQuietly(Connection& connection, int id)
{
    try {
        setTraceStatus(connection, id, TraceStatus::Close, true);
    } catch (const DbError&) {
        // The start already failed and says so; a definition left behind holds no events
        // that run, and the next close or a server restart removes it.
    }
}

} // namespace

QString traceStamp(const QDateTime& now, const QString& dateFormat, const QString& timeFormat)
{
    QString text = now.toString(dateFormat) + u' ' + now.toString(timeFormat);
    text.remove(u'/');
    text.remove(u':');
    text.remove(u' ');
    return text;
}

QString traceBaseName(const QString& serverFolder, const QString& stamp)
{
    return serverFolder + u"trace"_s + stamp;
}

QString traceBaseNameAt(const QDateTime& at)
{
    return traceBaseName(TraceServerFolder(), traceStamp(at, dateFormat(), timeFormat()));
}

QString traceCreateSql(const QString& baseName)
{
    return u"declare @trace_id int declare @rc int exec @rc = sp_trace_create @trace_id output, 2, N"_s +
           QuoteSQLString(baseName) + u" select @rc, @trace_id"_s;
}

QString traceEventsSql(int traceId, bool withLocks)
{
    QStringList lines;
    lines << u"declare @trace_id int declare @on bit       set @trace_id = "_s + QString::number(traceId) +
                 u" set @on = 1 "_s + setEventClauses(kTraceCaptureEvents, kTraceCaptureColumns, u" "_s);
    if (withLocks)
        lines << setEventClauses(kTraceLockEvents, kTraceLockColumns, u"  "_s);
    lines << u"select @on"_s;
    return lines.join(u"\r\n"_s);
}

QString traceStatusSql(int traceId, TraceStatus status)
{
    return u"declare @trace_id int declare @rc int set @trace_id = %1 exec @rc = sp_trace_setstatus @trace_id, %2 "
           u"select @rc, @trace_id"_s.arg(QString::number(traceId), QString::number(int(status)));
}

QString traceFileLiteral(const QString& serverFolder, const QString& fileName)
{
    return u"N"_s + QuoteSQLString(serverFolder + fileName);
}

bool startTrace(Connection& connection, TraceState& state, const TraceStart& start, TraceDialogs& dialogs)
{
    if (state.running)
        return true;
    bool withLocks = start.withLocks;
    if (start.askFirst) {
        withLocks = false;
        if (!dialogs.confirm(u"トレースを開始します。"_s, u"ロック情報を含める"_s, withLocks))
            return false;
    }
    std::optional<int> created;
    QString failure;
    try {
        const TraceReply reply = runTraceStatement(connection, traceCreateSql(start.baseName));
        failure = failedReturnCode(reply, u"sp_trace_create"_s);
        if (failure.isEmpty() && !reply.second)
            failure = u"(sp_trace_create: NULL)"_s;
        if (failure.isEmpty()) {
            created = *reply.second;
            state.id = *created;
            runTraceStatement(connection, traceEventsSql(state.id, withLocks));
            failure = setTraceStatus(connection, state.id, TraceStatus::Start, false);
        }
    } catch (const DbError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        if (created)
            closeQuietly(connection, *created);
        dialogs.tell(kTraceStartFailed + u'\n' + failure, TraceDialogs::Icon::Error);
        return false;
    }
    state.running = true;
    dialogs.tell(kTraceStarted, TraceDialogs::Icon::Information);
    return true;
}

bool stopTrace(Connection& connection, TraceState& state, TraceDialogs& dialogs)
{
    if (!state.running) {
        dialogs.tell(kTraceNotStarted, TraceDialogs::Icon::Information);
        return true;
    }
    QString failure;
    try {
        const TraceReply reply = runTraceStatement(connection, traceStatusSql(state.id, TraceStatus::Stop));
        if (reply.first != kTraceGone) {
            failure = failedReturnCode(reply, u"sp_trace_setstatus"_s);
            if (failure.isEmpty())
                failure = setTraceStatus(connection, state.id, TraceStatus::Close, true);
        }
    } catch (const DbError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        dialogs.tell(kTraceStopFailed + u'\n' + failure, TraceDialogs::Icon::Warning);
        return false;
    }
    state.running = false;
    dialogs.tell(kTraceStopped, TraceDialogs::Icon::Information);
    return true;
}

void stopTraceSilently(Connection& connection, TraceState& state)
{
    if (!state.running)
        return;
    state.running = false;
    for (const TraceStatus status : {TraceStatus::Stop, TraceStatus::Close}) {
        try {
            runTraceStatement(connection, traceStatusSql(state.id, status));
        } catch (const DbError&) {
            // The window is closing: there is no one left to tell, and the close below is
            // still worth trying.
        }
    }
}

QString TraceServerFolder()
{
    return TrcOption.Path.join(u"\r\n"_s);
}

QString TraceLocalFolder()
{
    return TrcOption.LocalPath.isEmpty() ? TraceServerFolder() : TrcOption.LocalPath;
}

void SetTraceFolder(const QString& server, const QString& local)
{
    TrcOption.Path = server.isEmpty() ? QStringList() : QStringList{server};
    TrcOption.LocalPath = local;
}

QString traceServerFolderText(const QString& typed)
{
    if (typed.isEmpty() || typed.size() == 3)
        return typed;
    static const QRegularExpression drive(u"^[A-Za-z]:"_s);
    const QChar delimiter = typed.contains(u'\\') || drive.match(typed).hasMatch() ? u'\\' : u'/';
    return typed.endsWith(delimiter) ? typed : typed + delimiter;
}

QString traceLocalFolderText(const QString& typed)
{
    if (typed.isEmpty() || typed.endsWith(u'/'))
        return typed;
    return typed + u'/';
}

QList<TraceFile> ListTraceFiles(const QDateTime& threshold)
{
    const QString folder = TraceLocalFolder();
    QList<TraceFile> files;
    // Without a folder the server writes into its own default folder, which no path here
    // names; QDir would list the working folder instead.
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList({u"*.trc"_s}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& info : entries) {
        const QDateTime modified = info.lastModified();
        if (modified >= threshold)
            files.append({info.fileName(), modified});
    }
    return files;
}

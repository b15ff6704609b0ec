#include "platform/db/dbquery.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dbsqltext.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr int kFetchRows = RowStore::kBlockRows;
// Reading row by row fetches this many rows at a time and hands them out one by one: a
// round trip to the driver for every row costs more than the row itself, while a small
// block keeps the memory flat and the first row quick.
constexpr int kAheadRows = 256;
}

Query::Query(Connection* connection) : m_conn(connection)
{
    if (m_conn)
        m_conn->attachQuery(this);
}

Query::~Query()
{
    try {
        if (m_cursor) {
            auto cursor = std::move(m_cursor);
            cursor->cancel();
        }
    } catch (const DbError&) {
        // closing a broken statement has nothing left to report to
    }
    if (m_conn)
        m_conn->detachQuery(this);
}

void Query::setConnection(Connection* c)
{
    if (c == m_conn)
        return;
    // Bound to another session the old rows would be edited there: close them. Left
    // without a connection (it went away) the fetched rows stay readable.
    if (c || m_cursor)
        close();
    if (m_conn)
        m_conn->detachQuery(this);
    m_conn = c;
    if (m_conn)
        m_conn->attachQuery(this);
    m_keyCacheFor.clear();
}

void Query::setSQL(const QString& sql)
{
    close();
    m_sql = sql;
    m_parsed = false;
    m_sqlTable.reset();
    m_keyCacheFor.clear();
    rebuildParams();
}

void Query::setParamCreation(bool on)
{
    if (on == m_paramCreation)
        return;
    m_paramCreation = on;
    m_parsed = false;
    rebuildParams();
}

void Query::rebuildParams()
{
    m_params.clear();
    if (!m_paramCreation)
        return;
    const ParsedSql parsed = parseParamMarkers(m_sql);
    for (const QString& name : parsed.names)
        m_params.add(name);
}

StatementKind Query::prepare()
{
    if (m_paramCreation) {
        ParsedSql parsed = parseParamMarkers(m_sql);
        m_driverText = std::move(parsed.text);
        m_markerParam = std::move(parsed.markerParam);
        if (m_params.count() != parsed.names.size()) {
            // parameters added or removed by hand since the text was set
            m_params.clear();
            for (const QString& name : parsed.names)
                m_params.add(name);
        }
    } else {
        m_driverText = m_sql;
        m_markerParam.clear();
    }
    m_kind = ::statementKind(m_sql);
    m_parsed = true;
    return m_kind;
}

Command Query::buildCommand(int arraySize, int offset)
{
    if (!m_parsed)
        prepare();
    Command cmd;
    cmd.sql = m_sql;
    cmd.driverText = m_driverText;
    cmd.queryId = m_queryId;
    cmd.params = m_paramCreation ? &m_params : nullptr;
    cmd.markerParam = m_markerParam;
    cmd.arraySize = arraySize;
    cmd.arrayOffset = offset;
    cmd.direct = m_direct;
    cmd.format = m_format;
    cmd.onMessage = [this](const DbMessage& m) { onMessage(m); };
    cmd.rowStatus = &m_rowStatus;
    return cmd;
}

void Query::onMessage(const DbMessage& m)
{
    m_messages.push_back(m);
    if (m_userOnMessage)
        m_userOnMessage(m);
}

std::unique_ptr<DbCursor> Query::run(int arraySize, int offset)
{
    if (!m_conn)
        throw DbError::client(u"クエリに接続が設定されていません。"_s);
    if (m_sql.trimmed().isEmpty())
        throw DbError::client(u"実行する SQL がありません。"_s);
    const Command cmd = buildCommand(arraySize, offset);
    DbSession& s = m_conn->session(this);
    m_conn->statementSent(m_sql);
    m_messages.clear();
    m_rowsAffected = -1;
    m_countsReported.clear();
    m_rowStatus.clear();
    const BusyScope busy;
    try {
        return s.execute(cmd);
    } catch (...) {
        forgetOutputs();
        throw;
    }
}

bool Query::seekColumns()
{
    while (!m_cursor->hasColumns()) {
        const qint64 n = m_cursor->rowCount();
        if (n >= 0) {
            m_rowsAffected = n;
            m_countsReported.append(n);
        }
        if (!m_cursor->nextResult())
            return false;
    }
    return true;
}

void Query::finishResults(bool currentIsData)
{
    if (!m_cursor)
        return;
    {
        const BusyScope busy;
        // Later result sets and row counts are read to the end, so the session is free for
        // the next statement and output parameters arrive.
        bool more = true;
        bool taken = currentIsData;
        while (more) {
            if (!m_cursor->hasColumns()) {
                const qint64 n = m_cursor->rowCount();
                if (n >= 0) {
                    m_rowsAffected = n;
                    m_countsReported.append(n);
                    if (m_onRowCount)
                        m_onRowCount(n);
                }
            } else if (!taken && m_onResult) {
                handOverResult();
            }
            taken = false;
            more = m_cursor->nextResult();
        }
    }
    for (const auto& [index, value] : m_cursor->outputValues())
        if (index >= 0 && index < m_params.count())
            m_params[index].setValue(value);
    dropCursor();
}

void Query::handOverResult()
{
    RowStore rows;
    rows.reset(int(m_cursor->fields().size()));
    try {
        while (m_cursor->fetch(rows, kFetchRows) > 0) {
        }
    } catch (const DbError& e) {
        // The result is the caller's with what came of it: a window shows the rows beside the
        // server's text instead of dropping the result.
        m_onResult(m_cursor->fields(), std::move(rows), &e);
        throw;
    }
    m_onResult(m_cursor->fields(), std::move(rows), nullptr);
}

void Query::forgetOutputs()
{
    for (Param& p : m_params)
        if (p.kind() != ParamKind::In)
            p.clear();
}

void Query::fetchAllRows()
{
    const BusyScope busy;
    m_fetchCancelled = false;
    // Rows from `told` on are stored but not yet announced to the listeners.
    int told = store().rowCount();
    QElapsedTimer sinceTold;
    auto tell = [&] {
        addStoredRows(told);
        told = store().rowCount();
        sinceTold.start();
    };
    try {
        for (;;) {
            int fetched = 0;
            try {
                fetched = m_cursor->fetch(store(), kFetchRows);
            } catch (const DbError& e) {
                // Esc while the server held the next rows: the same stop as Esc between
                // blocks, for a caller that shows how far the fetch came.
                if (!e.stopped() || !m_fetchProgress)
                    throw;
                m_fetchCancelled = true;
                m_cursor->cancel();
                break;
            }
            if (fetched == 0)
                break;
            if (m_fetchNotifyMs <= 0 || !sinceTold.isValid() || sinceTold.elapsed() >= m_fetchNotifyMs)
                tell();
            if (m_fetchProgress && !m_fetchProgress(recordCount() + store().rowCount() - told)) {
                // The user stopped the fetch: keep what came, drop the rest unread.
                m_fetchCancelled = true;
                m_cursor->cancel();
                break;
            }
        }
    } catch (...) {
        // The rows that came before the failure stay readable, as the blocks told before it.
        if (store().rowCount() > told)
            addStoredRows(told);
        throw;
    }
    if (store().rowCount() > told)
        tell();
}

void Query::dropCursor()
{
    m_cursor.reset();
    if (m_conn && m_conn->streamingQuery() == this)
        m_conn->setStreamingQuery(nullptr);
}

// The rows of the first result stay when a later statement of the batch fails: the user
// sees them beside the error.
void Query::finishKeepingRows()
{
    try {
        finishResults();
    } catch (...) {
        dropCursor();
        forgetOutputs();
        throw;
    }
}

void Query::open()
{
    try {
        openReading(kAheadRows);
    } catch (const DbError& e) {
        noteFailure(e);
        throw;
    }
}

void Query::noteFailure(const DbError& e)
{
    // This layer's own refusals (no SQL, no result) never reached the server.
    if (m_conn && !e.sqlState().isEmpty())
        m_conn->statementFailed(e, this);
}

void Query::openReading(int firstRows)
{
    close();
    m_cursor = run();
    try {
        if (!seekColumns()) {
            finishResults();
            throw DbError::client(u"SQL が結果セットを返しませんでした。"_s);
        }
        noteResultDatabase();
        openWith(m_cursor->fields());
        if (m_fetchMode == FetchMode::RowByRow) {
            m_conn->setStreamingQuery(this);
            const BusyScope busy;
            if (readAhead(firstRows) > 0) {
                takeAheadRow();
                addStoredRows(0);
            }
        } else {
            fetchAllRows();
        }
        resetPosition();
    } catch (...) {
        dropCursor();
        clearAhead();
        closeData();
        forgetOutputs();
        throw;
    }
    if (m_fetchMode == FetchMode::All || store().rowCount() == 0)
        finishKeepingRows();
    if (!m_readOnly && m_fetchMode == FetchMode::All)
        resolveSources();
}

void Query::execSQL()
{
    close();
    try {
        m_cursor = run();
        try {
            finishResults(false);
        } catch (...) {
            m_cursor.reset();
            forgetOutputs();
            throw;
        }
    } catch (const DbError& e) {
        noteFailure(e);
        throw;
    }
}

void Query::openFirstRow()
{
    const FetchMode mode = m_fetchMode;
    m_fetchMode = FetchMode::RowByRow;
    try {
        openReading(1);
    } catch (const DbError& e) {
        m_fetchMode = mode;
        noteFailure(e);
        throw;
    } catch (...) {
        m_fetchMode = mode;
        throw;
    }
    m_fetchMode = mode;
    if (m_cursor) {
        m_cursor->cancel();
        dropCursor();
    }
    clearAhead();
}

bool Query::openOrExecute()
{
    try {
        return openOrExecuteNow();
    } catch (const DbError& e) {
        noteFailure(e);
        throw;
    }
}

bool Query::openOrExecuteNow()
{
    close();
    m_cursor = run();
    try {
        if (!seekColumns()) {
            finishResults();
            return false;
        }
        noteResultDatabase();
        openWith(m_cursor->fields());
        fetchAllRows();
        resetPosition();
    } catch (...) {
        dropCursor();
        closeData();
        forgetOutputs();
        throw;
    }
    finishKeepingRows();
    if (!m_readOnly && m_fetchMode == FetchMode::All)
        resolveSources();
    return true;
}

void Query::openWithRows(std::vector<FieldDef> fields, RowStore rows)
{
    close();
    if (rows.columns() != int(fields.size()))
        throw DbError::client(u"結果セットの列数が行の列数と一致しません。"_s);
    noteResultDatabase();
    openWith(std::move(fields));
    // Rows another run read are a later result of its batch: the batch's text describes its
    // first result, whose columns may stand in another order or come from another table, so
    // it may not say where these columns come from. Only the driver's own description of
    // this result can; without it no column is written.
    m_sqlTable = QString();
    m_laterResult = true;
    store() = std::move(rows);
    addStoredRows(0);
    resetPosition();
}

void Query::openWithOwnRows(std::vector<FieldDef> fields, RowStore rows)
{
    // The run that failed may have moved the session on; the rows are still those read where
    // the result was read.
    const QString database = m_resultDatabase;
    openWithRows(std::move(fields), std::move(rows));
    m_resultDatabase = database;
    m_laterResult = false;
    m_sqlTable.reset();
    if (!m_readOnly && m_fetchMode == FetchMode::All)
        resolveSources();
}

void Query::execute(int count, int offset)
{
    if (count < 1)
        return;
    if (!m_paramCreation || m_params.isEmpty())
        throw DbError::client(u"配列実行にはパラメータが必要です。"_s);
    if (offset < 0 || offset + count > m_params.arraySize())
        throw DbError::client(u"配列の範囲外です (%1 + %2 > %3)。"_s.arg(offset).arg(count).arg(m_params.arraySize()));
    close();
    // Each parameter set reports its own count; the run's count is their sum.
    qint64 total = 0;
    auto countSuccesses = [this] {
        qint64 n = 0;
        for (ParamRowStatus st : m_rowStatus)
            n += st == ParamRowStatus::Success || st == ParamRowStatus::SuccessWithInfo;
        return n;
    };
    try {
        m_cursor = run(count, offset);
        const BusyScope busy;
        bool more = true;
        while (more) {
            if (!m_cursor->hasColumns() && m_cursor->rowCount() > 0)
                total += m_cursor->rowCount();
            more = m_cursor->nextResult();
        }
        m_cursor.reset();
        m_rowsAffected = total > 0 ? total : countSuccesses();
    } catch (const DbError& e) {
        m_cursor.reset();
        m_rowsAffected = std::max(total, countSuccesses());
        noteFailure(e);
        throw;
    } catch (...) {
        m_cursor.reset();
        m_rowsAffected = std::max(total, countSuccesses());
        throw;
    }
}

void Query::close()
{
    if (m_cursor) {
        auto cursor = std::move(m_cursor);
        cursor->cancel();
    }
    if (m_conn && m_conn->streamingQuery() == this)
        m_conn->setStreamingQuery(nullptr);
    clearAhead();
    m_sourcesResolved = false;
    m_outputRefused = 0;
    m_triggersAsked = false;
    m_laterResult = false;
    m_refusal = Refusal::None;
    m_sourceTable.clear();
    m_sourceColumns.clear();
    if (active())
        closeData();
}

int Query::readAhead(int rows)
{
    m_ahead.reset(fieldCount());
    m_aheadNext = 0;
    try {
        return m_cursor->fetch(m_ahead, rows);
    } catch (...) {
        // The rows before the failure are handed out first, as a fetch of one row at a time
        // would have.
        if (m_ahead.rowCount() == 0)
            throw;
        m_aheadError = std::current_exception();
        return m_ahead.rowCount();
    }
}

void Query::takeAheadRow()
{
    store().appendRow(m_ahead, m_aheadNext++);
}

void Query::clearAhead()
{
    m_ahead.reset(0);
    m_aheadNext = 0;
    m_aheadError = nullptr;
}

bool Query::fetchMore()
{
    if (m_aheadNext >= m_ahead.rowCount()) {
        if (m_aheadError)
            std::rethrow_exception(std::exchange(m_aheadError, nullptr));
        if (!m_cursor)
            return false;
        const BusyScope busy;
        if (readAhead(kAheadRows) == 0) {
            finishResults();
            return false;
        }
    }
    // Reading row by row keeps one record: memory stays flat however long the result is.
    dropFetchedRows();
    takeAheadRow();
    addStoredRows(0);
    return true;
}

void Query::fetchRestToClient()
{
    if (!m_cursor)
        return;
    // The rows already read ahead come before the rest.
    if (m_aheadNext < m_ahead.rowCount()) {
        const int before = store().rowCount();
        while (m_aheadNext < m_ahead.rowCount())
            takeAheadRow();
        addStoredRows(before);
    }
    m_ahead.reset(0);
    m_aheadNext = 0;
    if (m_aheadError)
        std::rethrow_exception(std::exchange(m_aheadError, nullptr));
    fetchAllRows();
    finishResults();
}

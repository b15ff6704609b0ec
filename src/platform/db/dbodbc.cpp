#include "platform/db/dbodbc.h"

#include <QScopeGuard>

#include <atomic>

#include "platform/db/dbconnstr.h"
#include "platform/db/dbodbc_cursor.h"

using namespace Qt::StringLiterals;

namespace {

// SQL Server's line number of a diagnostic record (the vendor's SQL_DIAG_SS_LINE).
constexpr SQLSMALLINT kDiagSsLine = -1154;

struct DiagRecord {
    QString state;
    int native = 0;
    QString message;    // without the "[vendor][driver]" prefixes
    QString lastPrefix; // the innermost prefix: "SQL Server" for the server's own messages
    QString firstPrefix;
    int line = 0;
};

std::vector<DiagRecord> readDiagnostics(const OdbcHandle& h)
{
    std::vector<DiagRecord> out;
    if (!h)
        return out;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> msg(1024);
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRecW(h.type(), h.get(), i, state, &native, msg.data(),
                                      SQLSMALLINT(msg.size()), &len);
        if (rc == SQL_SUCCESS_WITH_INFO && len >= SQLSMALLINT(msg.size())) {
            msg.resize(size_t(len) + 1);
            rc = SQLGetDiagRecW(h.type(), h.get(), i, state, &native, msg.data(),
                                SQLSMALLINT(msg.size()), &len);
        }
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        DiagRecord r;
        r.state = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
        r.native = int(native);
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(msg.data()),
                                          std::min<qsizetype>(len, qsizetype(msg.size())));
        while (text.startsWith(u'[')) {
            const qsizetype close = text.indexOf(u']');
            if (close < 0)
                break;
            const QString prefix = text.mid(1, close - 1);
            if (r.firstPrefix.isEmpty())
                r.firstPrefix = prefix;
            r.lastPrefix = prefix;
            text = text.mid(close + 1);
        }
        while (text.endsWith(u'\n') || text.endsWith(u'\r'))
            text.chop(1);
        r.message = text;
        SQLINTEGER line = 0;   // the field is 2 bytes wide; the rest stays 0
        if (SQL_SUCCEEDED(SQLGetDiagFieldW(h.type(), h.get(), i, kDiagSsLine, &line, sizeof(line), nullptr)))
            r.line = int(line & 0xFFFF);
        out.push_back(std::move(r));
    }
    return out;
}

bool fromServer(const DiagRecord& r)
{
    if (r.lastPrefix.compare(u"SQL Server"_s, Qt::CaseInsensitive) != 0)
        return false;
    // FreeTDS reports its own client failures (20000-20999) under the same prefix.
    if (r.firstPrefix.compare(u"FreeTDS"_s, Qt::CaseInsensitive) == 0 && r.native >= 20000 && r.native < 21000)
        return false;
    return !r.state.startsWith(u"08"_s) && !r.state.startsWith(u"IM"_s) && !r.state.startsWith(u"HYT"_s);
}

} // namespace

// ---- handles and environment ----------------------------------------------------------

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type)
{
    const SQLRETURN rc = SQLAllocHandle(type, parent, &m_h);
    if (!SQL_SUCCEEDED(rc)) {
        m_h = SQL_NULL_HANDLE;
        throw DbError::client(u"ODBC ハンドルを確保できません。"_s);
    }
}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& o) noexcept
{
    if (this != &o) {
        reset();
        m_type = o.m_type;
        m_h = o.m_h;
        o.m_h = SQL_NULL_HANDLE;
    }
    return *this;
}

namespace {
std::atomic<int> g_freeFailures{0};
}

void OdbcHandle::reset()
{
    if (m_h != SQL_NULL_HANDLE) {
        if (!SQL_SUCCEEDED(SQLFreeHandle(m_type, m_h)))
            ++g_freeFailures;
        m_h = SQL_NULL_HANDLE;
    }
}

int OdbcHandle::freeFailures()
{
    return g_freeFailures.load();
}

SQLHENV odbcEnvironment()
{
    static const OdbcHandle env = [] {
        OdbcHandle h(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
        SQLSetEnvAttr(h.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env.get();
}

// Class 01 is a warning and 00 success; SQL Server files every message of severity 10 or
// less (PRINT, RAISERROR ... 10, "Changed database context") under 01000, and anything
// graver under another class.
static bool isErrorClass(const DiagRecord& r)
{
    return !r.state.startsWith(u"01"_s) && !r.state.startsWith(u"00"_s);
}

void odbcCheck(SQLRETURN rc, const OdbcHandle& h, const DbMessageCallback& onMessage)
{
    if (rc == SQL_SUCCESS || rc == SQL_NEED_DATA)
        return;
    // A driver may leave messages with SQL_NO_DATA as well (the last PRINT of a batch).
    const std::vector<DiagRecord> recs = readDiagnostics(h);
    const bool failed = !SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA;
    // On a statement an error of the server is an error whatever the return code says: a
    // driver reports a failed statement of a batch, or a failed set of a parameter array, as
    // a success with information. (A connection's warnings stay warnings: the driver manager
    // reports an attribute a driver ignored under class IM.)
    const bool errorsRaise = failed || h.type() == SQL_HANDLE_STMT;
    const DiagRecord* error = nullptr;
    for (const DiagRecord& r : recs)
        if (!error && errorsRaise && isErrorClass(r))
            error = &r;
    // The driver manager files some of its own failures under class 01.
    if (failed && !error && !recs.empty())
        error = &recs.back();
    for (const DiagRecord& r : recs)
        if (&r != error && !(errorsRaise && isErrorClass(r)) && onMessage)
            onMessage(DbMessage{r.native, r.state, r.message, r.line});
    // The driver's own word for a call the user stopped is English: the user reads ours.
    if (error && error->state == DbError::stoppedState())
        throw DbError(DbError::Info{error->native, error->state, DbError::stoppedText(), 0, false});
    if (error)
        throw DbError(DbError::Info{error->native, error->state, error->message, error->line, fromServer(*error)});
    if (failed)
        throw DbError(DbError::Info{0, QString(), u"ODBC の呼び出しが失敗しました (戻り値 %1)。"_s.arg(rc), 0, false});
}

QStringList installedOdbcDrivers()
{
    QStringList out;
    SQLWCHAR desc[512];
    SQLWCHAR attrs[2048];
    SQLSMALLINT descLen = 0;
    SQLSMALLINT attrLen = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDriversW(odbcEnvironment(), dir, desc, 512, &descLen, attrs, 2048, &attrLen))) {
        out.append(QString::fromUtf16(reinterpret_cast<const char16_t*>(desc), std::min<int>(descLen, 511)));
        dir = SQL_FETCH_NEXT;
    }
    return out;
}

// ---- session --------------------------------------------------------------------------

OdbcSession::~OdbcSession()
{
    disconnect();
    // A caller given up outlives the session; its name would outlive the connection.
    m_caller->setName({});
}

void OdbcSession::setName(std::function<QString()> name)
{
    m_name = std::move(name);
    m_caller->setName(m_name);
}

void OdbcSession::connect(const ConnectionParams& params, int loginTimeoutSeconds)
{
    disconnect();
    const OdbcTarget target = odbcTarget(params, installedOdbcDrivers(), sqlServerDriverChoice());
    m_dbc = OdbcHandle(SQL_HANDLE_DBC, odbcEnvironment());
    if (loginTimeoutSeconds > 0)
        SQLSetConnectAttrW(m_dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeoutSeconds)), 0);
    const QString cs = target.connectionString;
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    const SQLRETURN rc = SQLDriverConnectW(m_dbc.get(), nullptr, const_cast<SQLWCHAR*>(wideText(cs)), SQL_NTS,
                                           out, 1024, &outLen, SQL_DRIVER_NOPROMPT);
    try {
        odbcCheck(rc, m_dbc, m_onMessage);
        // A database name the driver's connection string cannot carry: the driver moves to it
        // with a quoted "use", with the session's character set in place.
        if (!target.catalog.isEmpty()) {
            const SQLRETURN use = SQLSetConnectAttrW(m_dbc.get(), SQL_ATTR_CURRENT_CATALOG,
                                                     const_cast<SQLWCHAR*>(wideText(target.catalog)), SQL_NTS);
            try {
                odbcCheck(use, m_dbc, m_onMessage);
            } catch (const DbError&) {
                SQLDisconnect(m_dbc.get());
                throw;
            }
        }
    } catch (const DbError& e) {
        m_dbc.reset();
        DbError::Info info = e.info();
        info.message = u"サーバー \"%1\" に接続できません。\n%2"_s.arg(params.value(u"Server"_s), e.message());
        throw DbError(info);
    }
    m_connected = true;
    // A session given up keeps its caller with the call still under way; this one starts anew.
    if (m_caller->givenUp())
        m_caller = std::make_shared<OdbcCaller>();
    m_caller->setHandOver([this] { handOver(); });
    m_caller->setName(m_name);
    m_prepared = std::make_shared<OdbcPreparedStatements>();
    m_open = std::make_shared<OdbcOpenCursors>();
    m_transactSql = target.kind != OdbcDriverKind::Other;
    SQLUINTEGER getData = 0;
    SQLUSMALLINT setPos = SQL_FALSE;
    m_blockReread = SQL_SUCCEEDED(SQLGetInfoW(m_dbc.get(), SQL_GETDATA_EXTENSIONS, &getData, sizeof(getData), nullptr))
        && (getData & SQL_GD_BLOCK) && (getData & SQL_GD_BOUND)
        && SQL_SUCCEEDED(SQLGetFunctions(m_dbc.get(), SQL_API_SQLSETPOS, &setPos)) && setPos == SQL_TRUE;
    m_driverName = infoText(SQL_DRIVER_NAME);
    m_serverVersion = infoText(SQL_DBMS_VER);
    // "ParamArrays" = "No" runs parameter arrays one set at a time, for a driver that takes
    // arrays but executes them wrongly. Other drivers than SQL Server's always do: the SQLite
    // driver leaves the status of each set unset and counts the sets it ran in its own way,
    // so a failed run could not tell which sets were applied.
    m_paramArrays = target.kind != OdbcDriverKind::Other
        && params.value(u"ParamArrays"_s).compare(u"No"_s, Qt::CaseInsensitive) != 0;
}

QString OdbcSession::infoText(SQLUSMALLINT what) const
{
    SQLWCHAR buf[256] = {};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(m_dbc.get(), what, buf, sizeof(buf), &len)))
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buf),
                              std::min<qsizetype>(len / qsizetype(sizeof(SQLWCHAR)), 255));
}

QString OdbcSession::currentDatabase() const
{
    if (!m_connected || !m_dbc)
        return QString();
    // SQL Server's drivers answer from the database changes the server reported: no round trip.
    SQLWCHAR buf[256] = {};
    SQLINTEGER len = 0;
    if (!SQL_SUCCEEDED(SQLGetConnectAttrW(m_dbc.get(), SQL_ATTR_CURRENT_CATALOG, buf, sizeof(buf), &len)) || len < 0)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buf),
                              std::min<qsizetype>(len / qsizetype(sizeof(SQLWCHAR)), 255));
}

bool OdbcSession::linkDead() const
{
    if (!m_connected)
        return false;
    if (m_caller->givenUp())
        return true;
    // FreeTDS tells a socket closed while the session was idle as HY000 "Unknown error" on
    // the next request, and only the requests after it as a communication link failure; the
    // driver's own state says at once.
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttrW(m_dbc.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
        && dead == SQL_CD_TRUE;
}

void OdbcSession::disconnect()
{
    m_caller->setHandOver({});
    // Statements go first, the open cursors' and the kept ones: their handles belong to the
    // session's connection.
    if (m_open)
        m_open->releaseAll();
    m_prepared.reset();
    m_probe.reset();
    // A session given up has handed its connection over: the thread of its call ends it.
    if (m_connected && m_dbc && !SQL_SUCCEEDED(SQLDisconnect(m_dbc.get()))) {
        // A driver refuses to leave a session with an open transaction (one whose rollback
        // failed, or that nobody ended); freeing its handle would then fail as well and keep
        // the session, with its locks, until the program ends.
        SQLEndTran(SQL_HANDLE_DBC, m_dbc.get(), SQL_ROLLBACK);
        SQLDisconnect(m_dbc.get());
    }
    m_connected = false;
    m_dbc.reset();
}

std::unique_ptr<DbCursor> OdbcSession::execute(const Command& cmd)
{
    if (!m_connected)
        throw DbError::client(u"データベースに接続していません。"_s);
    m_caller->refuseWhileWaiting();
    // A statement for parameter arrays is kept per database: the same text may name other tables there.
    const bool array = cmd.arraySize > 1 && cmd.params && !cmd.markerParam.empty();
    auto cursor = std::make_unique<OdbcCursor>(m_dbc, cmd, m_paramArrays, m_transactSql || m_blockReread, m_transactSql,
                                               m_prepared, array ? currentDatabase() : QString(), m_open, m_caller);
    if (!cursor->usedParamArrays() && cmd.arraySize > 1)
        m_paramArrays = false;
    return cursor;
}

void OdbcSession::setAutoCommit(bool on)
{
    // Switching it on ends the driver's transaction on the server.
    const SQLRETURN rc = m_caller->run(SQL_NULL_HSTMT, [&] {
        return SQLSetConnectAttrW(m_dbc.get(), SQL_ATTR_AUTOCOMMIT,
                                  reinterpret_cast<SQLPOINTER>(SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
    });
    odbcCheck(rc, m_dbc, m_onMessage);
}

void OdbcSession::commit()
{
    const OdbcCaller::Asking asking(*m_caller, ServerRequest::Commit);
    odbcCheck(endTran(SQL_COMMIT), m_dbc, m_onMessage);
}

void OdbcSession::rollback()
{
    // The server may have ended the transaction itself (a trigger's ROLLBACK ends the batch
    // with error 3609); a rollback request then fails with an error of its own, and the
    // driver, still counting its transaction open, would refuse to go back to autocommit.
    // An empty transaction gives the request something to end, the driver and the server
    // agree again, and the user hears only the failure that ended the work.
    if (m_transactSql && serverTranCount() == 0)
        runPlain(u"BEGIN TRANSACTION"_s);
    const OdbcCaller::Asking asking(*m_caller, ServerRequest::Rollback);
    odbcCheck(endTran(SQL_ROLLBACK), m_dbc, m_onMessage);
}

SQLRETURN OdbcSession::endTran(SQLSMALLINT completion)
{
    return m_caller->run(SQL_NULL_HSTMT, [&] { return SQLEndTran(SQL_HANDLE_DBC, m_dbc.get(), completion); });
}

SQLHSTMT OdbcSession::probe()
{
    m_caller->refuseWhileWaiting();
    if (!m_probe)
        m_probe = OdbcHandle(SQL_HANDLE_STMT, m_dbc.get());
    return m_probe.get();
}

void OdbcSession::closeProbe()
{
    // Closed for the next question, also after a failure; a probe given up is no longer the
    // session's to touch.
    if (m_probe && !m_caller->givenUp())
        SQLFreeStmt(m_probe.get(), SQL_CLOSE);
}

void OdbcSession::handOver()
{
    // The call given up may be on any of these statements; none is freed before it returns.
    if (m_open)
        m_open->handOverAll(*m_caller);
    m_caller->keepUntilAnswered(std::exchange(m_prepared, {}));
    m_caller->keepUntilAnswered(std::make_shared<OdbcHandle>(std::move(m_probe)));
    m_caller->endSession(std::move(m_dbc));
}

int OdbcSession::serverTranCount()
{
    const SQLHSTMT stmt = probe();
    const auto closed = qScopeGuard([this] { closeProbe(); });
    static const QString sql = u"SELECT @@TRANCOUNT"_s;
    odbcCheck(m_caller->run(stmt, [&] { return SQLExecDirectW(stmt, const_cast<SQLWCHAR*>(wideText(sql)), SQL_NTS); }),
              m_probe, m_onMessage);
    SQLINTEGER count = 0;
    SQLLEN ind = 0;
    if (SQL_SUCCEEDED(m_caller->run(stmt, [&] { return SQLFetch(stmt); })))
        SQLGetData(stmt, 1, SQL_C_SLONG, &count, sizeof(count), &ind);
    return ind == SQL_NULL_DATA ? 0 : int(count);
}

ServerTransaction OdbcSession::serverTransaction()
{
    if (!m_transactSql)
        return {};
    // XACT_STATE() came with SQL Server 2005; before it a transaction could not be doomed.
    const bool hasState = m_serverVersion.section(u'.', 0, 0).toInt() >= 9;
    const SQLHSTMT stmt = probe();
    const auto closed = qScopeGuard([this] { closeProbe(); });
    const QString sql = hasState ? u"SELECT @@TRANCOUNT, XACT_STATE()"_s : u"SELECT @@TRANCOUNT"_s;
    odbcCheck(m_caller->run(stmt, [&] { return SQLExecDirectW(stmt, const_cast<SQLWCHAR*>(wideText(sql)), SQL_NTS); }),
              m_probe, m_onMessage);
    SQLINTEGER count = 0;
    SQLSMALLINT state = 0;
    SQLLEN ind = 0;
    SQLLEN stateInd = 0;
    if (SQL_SUCCEEDED(m_caller->run(stmt, [&] { return SQLFetch(stmt); }))) {
        SQLGetData(stmt, 1, SQL_C_SLONG, &count, sizeof(count), &ind);
        if (hasState)
            SQLGetData(stmt, 2, SQL_C_SSHORT, &state, sizeof(state), &stateInd);
    }
    ServerTransaction out;
    out.count = ind == SQL_NULL_DATA ? 0 : int(count);
    out.state = hasState && stateInd != SQL_NULL_DATA ? int(state) : (out.count > 0 ? 1 : 0);
    return out;
}

void OdbcSession::commitLevelsAbove(int keep)
{
    const OdbcCaller::Asking asking(*m_caller, ServerRequest::Commit);
    if (m_transactSql)
        runPlain(u"WHILE @@TRANCOUNT > %1 COMMIT TRANSACTION"_s.arg(keep));
}

void OdbcSession::rollbackServerTransaction()
{
    const OdbcCaller::Asking asking(*m_caller, ServerRequest::Rollback);
    if (m_transactSql)
        runPlain(u"IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"_s);
}

void OdbcSession::runPlain(const QString& sql)
{
    Command cmd;
    cmd.sql = sql;
    cmd.driverText = sql;
    cmd.direct = true;
    cmd.onMessage = m_onMessage;
    const std::unique_ptr<DbCursor> c = execute(cmd);
    while (c->nextResult()) {
    }
}

// With autocommit off SQL Server opens its transaction at the first statement that touches
// a table, and SAVE TRANSACTION needs one open: the empty SELECT opens it when none is
// (sysobjects and TOP without parentheses exist on every version from 2000 on).
void OdbcSession::savepoint(int level)
{
    const QString name = u"qv_sp"_s + QString::number(level);
    runPlain(m_transactSql ? u"IF @@TRANCOUNT = 0 SELECT TOP 0 1 AS x FROM sysobjects;\nSAVE TRANSACTION "_s + name
                           : u"SAVEPOINT "_s + name);
}

void OdbcSession::rollbackToSavepoint(int level)
{
    const QString name = u"qv_sp"_s + QString::number(level);
    runPlain(m_transactSql ? u"IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION "_s + name
                           : u"ROLLBACK TO SAVEPOINT "_s + name);
}

void OdbcSession::releaseSavepoint(int level)
{
    // T-SQL keeps a savepoint until the transaction ends and has no statement to release it.
    if (!m_transactSql)
        runPlain(u"RELEASE SAVEPOINT qv_sp"_s + QString::number(level));
}

QStringList OdbcSession::primaryKey(const QString& catalog, const QString& schema, const QString& table)
{
    const SQLHSTMT stmt = probe();
    const auto closed = qScopeGuard([this] { closeProbe(); });
    auto arg = [](const QString& s) { return s.isEmpty() ? nullptr : const_cast<SQLWCHAR*>(wideText(s)); };
    auto len = [](const QString& s) { return s.isEmpty() ? SQLSMALLINT(0) : SQLSMALLINT(SQL_NTS); };
    odbcCheck(m_caller->run(stmt, [&] {
                  return SQLPrimaryKeysW(stmt, arg(catalog), len(catalog), arg(schema), len(schema), arg(table),
                                         len(table));
              }),
              m_probe, m_onMessage);
    std::vector<std::pair<int, QString>> keys;
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        SQLWCHAR name[256] = {};
        SQLLEN ind = 0;
        SQLSMALLINT seq = 0;
        SQLLEN seqInd = 0;
        SQLGetData(stmt, 4, SQL_C_WCHAR, name, sizeof(name), &ind);
        SQLGetData(stmt, 5, SQL_C_SSHORT, &seq, sizeof(seq), &seqInd);
        if (ind > 0)
            keys.emplace_back(seq, QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                                      std::min<qsizetype>(ind / 2, 255)));
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& k : keys)
        out.append(k.second);
    return out;
}

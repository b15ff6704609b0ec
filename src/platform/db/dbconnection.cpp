#include "platform/db/dbconnection.h"

#include "platform/db/dbodbc.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbscripted.h"

using namespace Qt::StringLiterals;

namespace {
BusyHook& busyHook()
{
    static BusyHook hook;
    return hook;
}
int g_busyDepth = 0;
}

void setBusyHook(BusyHook hook)
{
    busyHook() = std::move(hook);
}

BusyScope::BusyScope()
{
    if (g_busyDepth++ == 0 && busyHook())
        busyHook()(true);
}

BusyScope::~BusyScope()
{
    if (--g_busyDepth == 0 && busyHook())
        busyHook()(false);
}

bool BusyScope::active()
{
    return g_busyDepth > 0;
}

namespace {
ServerWaitHook& waitHook()
{
    static ServerWaitHook hook;
    return hook;
}
}

void setServerWaitHook(ServerWaitHook hook)
{
    waitHook() = std::move(hook);
}

const ServerWaitHook& serverWaitHook()
{
    return waitHook();
}

// ---- ConnectionParams -----------------------------------------------------------------

QString ConnectionParams::value(const QString& name) const
{
    for (const auto& [k, v] : m_items)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return QString();
}

bool ConnectionParams::contains(const QString& name) const
{
    for (const auto& item : m_items)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ConnectionParams::setValue(const QString& name, const QString& value)
{
    for (auto& [k, v] : m_items) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            if (v == value)
                return false;
            v = value;
            return true;
        }
    }
    m_items.emplace_back(name, value);
    return true;
}

QStringList ConnectionParams::names() const
{
    QStringList out;
    for (const auto& item : m_items)
        out.append(item.first);
    return out;
}

// ---- Connection -----------------------------------------------------------------------

Connection::Connection()
{
    m_params.setValue(u"DriverID"_s, u"MSSQL"_s);
}

Connection::Connection(std::unique_ptr<DbSession> backEnd)
    : m_session(std::move(backEnd)), m_ownBackEnd(true)
{
    m_params.setValue(u"DriverID"_s, u"MSSQL"_s);
}

Connection::~Connection()
{
    try {
        close();
    } catch (const std::exception&) {
        // A session already broken (or a scripted one out of answers) has nothing left to
        // release, and a destructor has nobody to tell: the server rolls back what it held.
    }
    // Fetched results stay readable; the queries simply have no connection any more.
    for (Query* q : std::vector<Query*>(m_queries))
        q->setConnection(nullptr);
}

void Connection::attachQuery(Query* q)
{
    if (std::find(m_queries.begin(), m_queries.end(), q) == m_queries.end())
        m_queries.push_back(q);
}

void Connection::detachQuery(Query* q)
{
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), q), m_queries.end());
    if (m_streaming == q)
        m_streaming = nullptr;
}

void Connection::setParam(const QString& name, const QString& value)
{
    if (m_params.setValue(name, value) && connected())
        close();
}

bool Connection::connected() const
{
    return m_session && m_session->connected();
}

bool Connection::lostBy(const DbError& failure) const
{
    return failure.sqlState().startsWith(u"08"_s) || (connected() && m_session->linkDead());
}

void Connection::setMessageCallback(DbMessageCallback cb)
{
    m_onMessage = std::move(cb);
    if (m_session)
        m_session->setMessageCallback(m_onMessage);
}

void Connection::connectNow()
{
    const BusyScope busy;
    if (!m_ownBackEnd) {
        m_session = makeSession(m_params);
        // A wait the user may give up names the connection as its entry does.
        if (auto* odbc = dynamic_cast<OdbcSession*>(m_session.get()))
            odbc->setName([this] { return label(); });
    }
    m_session->setMessageCallback(m_onMessage);
    m_session->connect(m_params, m_loginTimeout);
    m_ownBase = false;
    m_depth = 0;
    m_server = ServerTransaction{};
    m_xactAbortNamed = false;
    if (m_postConnect) {
        try {
            m_postConnect(*this);
        } catch (...) {
            // A session without its set-up would run statements under other rules.
            m_session->disconnect();
            throw;
        }
    }
}

void Connection::open()
{
    if (!connected())
        connectNow();
}

void Connection::close()
{
    if (m_streaming) {
        // A reader still on the session keeps its rows: the rest comes to the client first.
        Query* q = m_streaming;
        try {
            q->fetchRestToClient();
        } catch (const DbError&) {
            q->close();
        }
        m_streaming = nullptr;
    }
    if (!connected())
        return;
    const BusyScope busy;
    if (m_depth > 0 && m_ownBase) {
        try {
            m_session->rollback();
            m_session->setAutoCommit(true);
        } catch (const DbError&) {
            // the session goes away below; the server rolls back what is left
        }
    }
    m_depth = 0;
    m_ownBase = false;
    m_server = ServerTransaction{};
    m_session->disconnect();
}

DbSession& Connection::session(const Query* caller)
{
    if (m_streaming && m_streaming != caller)
        m_streaming->fetchRestToClient();
    open();
    return *m_session;
}

namespace {
// Said wherever the server has ended a transaction the program held: what the user must
// know is that work this session had not committed is gone, whoever ended it.
const QString kEndedText = u"このセッションのトランザクションはサーバー側で終了しています。"
                           "コミットされていなかった作業はロールバックされました。"_s;

bool endedOrDoomed(const ServerTransaction& st)
{
    return st.known() && (st.count == 0 || st.state == -1);
}

// Marks a step of the connection's own for as long as it runs; only counts, so it cannot fail.
class Settling {
public:
    explicit Settling(int& depth) : m_depth(depth) { ++m_depth; }
    ~Settling() { --m_depth; }
    Settling(const Settling&) = delete;
    Settling& operator=(const Settling&) = delete;

private:
    int& m_depth;
};
}

ServerTransaction Connection::askServer(DbSession& s)
{
    m_server = s.serverTransaction();
    return m_server;
}

ServerTransaction Connection::serverTransaction()
{
    DbSession& s = session();
    const BusyScope busy;
    return askServer(s);
}

QString Connection::heldTransactionText()
{
    if (!connected())
        return QString();
    ServerTransaction st;
    try {
        st = serverTransaction();
    } catch (const DbError&) {
        return QString();   // the session cannot be asked; its next statement says why
    }
    if (!st.known())
        return QString();
    if (const QString name = label(); !name.isEmpty())
        return st.count > 0 ? u"%1 では、トランザクションが開いたままです。"_s.arg(name)
                            : u"%1 では、開いているトランザクションはありません。"_s.arg(name);
    return st.count > 0 ? u"サーバーではトランザクションが開いたままです。"_s
                        : u"サーバーで開いているトランザクションはありません。"_s;
}

void Connection::serverEnded(DbSession& s, const QString& why, bool reported)
{
    const bool own = m_ownBase && m_depth > 0;
    const bool doomed = m_server.count > 0;
    m_foundAtLastEnd = m_server;
    m_depth = 0;
    m_ownBase = false;
    try {
        if (own) {
            // The driver still counts its transaction open; its rollback request (after an
            // empty BEGIN where the server holds none) makes both agree again.
            s.rollback();
            s.setAutoCommit(true);
        } else if (doomed) {
            s.rollbackServerTransaction();
        }
    } catch (const DbError&) {
        // The session cannot even roll back: its next statement fails with the server's own
        // text, and the caller reports the end it found.
    }
    if (m_server.known())
        m_server = ServerTransaction{0, 0};
    ++m_endsFound;
    ++m_transactionsEnded;
    if (m_onEnded)
        m_onEnded(*this, why, reported);
}

void Connection::startTransaction()
{
    const Settling settling(m_settling);
    DbSession& s = session();
    const BusyScope busy;
    ServerTransaction st = askServer(s);
    if (m_depth > 0 && endedOrDoomed(st)) {
        // What the program held went earlier (a trigger's ROLLBACK, the user's COMMIT in a
        // SQL window): the hook tells it and may start the next transaction (AutoTran).
        serverEnded(s, QString(), false);
        st = m_server;
    }
    if (m_depth > 0) {
        s.savepoint(m_depth);
        ++m_depth;
        return;
    }
    if (st.count > 0) {
        if (st.state == -1)
            throw DbError::client(u"開いているトランザクションはコミットできない状態です。"
                                  "ロールバックしてから、もう一度実行してください。"_s);
        // The user's own transaction: a savepoint inside it, never a driver request that
        // would nest under it and end it with ours.
        s.savepoint(0);
        m_ownBase = false;
        m_depth = 1;
        return;
    }
    s.setAutoCommit(false);
    m_ownBase = true;
    m_depth = 1;
    if (m_server.known())
        m_server = ServerTransaction{1, 1};
}

void Connection::commit()
{
    if (m_depth == 0)
        return;
    const Settling settling(m_settling);
    DbSession& s = session();
    const BusyScope busy;
    if (m_depth > 1 || !m_ownBase) {
        --m_depth;
        s.releaseSavepoint(m_depth);
        if (m_depth == 0)
            m_ownBase = false;
        return;
    }
    const ServerTransaction st = askServer(s);
    if (endedOrDoomed(st)) {
        serverEnded(s, QString(), true);
        throw DbError::client(u"コミットできませんでした。"_s + kEndedText);
    }
    // Levels the user began inside the program's transaction end with it; a commit request
    // alone would end one of them and leave the rest to the rollback that autocommit sends.
    if (st.count > 1)
        s.commitLevelsAbove(1);
    s.commit();
    m_depth = 0;
    m_ownBase = false;
    ++m_transactionsEnded;
    if (m_server.known())
        m_server = ServerTransaction{0, 0};
    s.setAutoCommit(true);
}

void Connection::rollback()
{
    if (m_depth == 0)
        return;
    const Settling settling(m_settling);
    DbSession& s = session();
    const BusyScope busy;
    const ServerTransaction st = askServer(s);
    if (endedOrDoomed(st)) {
        // Work outside this unit went too when the unit was a savepoint: the caller must say so.
        // Else the transaction was the unit itself, which the caller is undoing for a failure
        // it tells: nothing the user or AutoTran held went with it.
        const bool lost = m_depth > 1 || !m_ownBase;
        serverEnded(s, QString(), true);
        if (lost)
            throw DbError::client(kEndedText);
        return;
    }
    if (m_depth > 1 || !m_ownBase) {
        --m_depth;
        try {
            s.rollbackToSavepoint(m_depth);
        } catch (const DbError& e) {
            // No savepoint to return to: the whole transaction ends, and the caller must hear
            // that the outer work went too.
            m_depth = 1;
            askServer(s);
            serverEnded(s, e.message(), true);
            DbError::Info info = e.info();
            info.message = kEndedText + u"\n"_s + e.message();
            throw DbError(info);
        }
        if (m_depth == 0)
            m_ownBase = false;
        return;
    }
    m_depth = 0;
    m_ownBase = false;
    ++m_transactionsEnded;
    if (m_server.known())
        m_server = ServerTransaction{0, 0};
    s.rollback();
    s.setAutoCommit(true);
}

void Connection::rollbackAll()
{
    const Settling settling(m_settling);
    if (!connected())
        return;
    DbSession& s = session();
    const BusyScope busy;
    const ServerTransaction st = askServer(s);
    if (m_depth == 0 && st.count <= 0)
        return;
    const bool own = m_ownBase && m_depth > 0;
    m_depth = 0;
    m_ownBase = false;
    ++m_transactionsEnded;
    if (m_server.known())
        m_server = ServerTransaction{0, 0};
    if (own) {
        s.rollback();
        s.setAutoCommit(true);
    } else {
        s.rollbackServerTransaction();
    }
}

void Connection::commitAll()
{
    const Settling settling(m_settling);
    if (!connected())
        return;
    DbSession& s = session();
    const BusyScope busy;
    const ServerTransaction st = askServer(s);
    if (m_depth == 0 && st.count <= 0)
        return;
    if (m_depth > 0 && endedOrDoomed(st)) {
        serverEnded(s, QString(), true);
        throw DbError::client(u"コミットできませんでした。"_s + kEndedText);
    }
    if (st.state == -1) {
        // Only a rollback can end a doomed transaction.
        rollbackAll();
        throw DbError::client(u"トランザクションはコミットできない状態だったため、ロールバックしました。"
                              "コミットされていなかった作業は失われました。"_s);
    }
    const bool own = m_ownBase && m_depth > 0;
    if (own) {
        if (st.count > 1)
            s.commitLevelsAbove(1);
        s.commit();
    } else {
        s.commitLevelsAbove(0);
    }
    m_depth = 0;
    m_ownBase = false;
    ++m_transactionsEnded;
    if (m_server.known())
        m_server = ServerTransaction{0, 0};
    if (own)
        s.setAutoCommit(true);
}

bool Connection::syncTransaction(const QString& why)
{
    const Settling settling(m_settling);
    if (!connected())
        return false;
    DbSession& s = session();
    const BusyScope busy;
    ServerTransaction st;
    try {
        st = askServer(s);
    } catch (const DbError&) {
        // A session that cannot be asked keeps the state it had; its next statement tells
        // the server's reason.
        return false;
    }
    if (m_depth > 0 && endedOrDoomed(st)) {
        serverEnded(s, why, false);
        return true;
    }
    return false;
}

void Connection::statementFailed(const DbError& failure, const Query* caller)
{
    if (m_settling > 0 || !connected() || !transactionOpen())
        return;
    const Settling settling(m_settling);
    if (m_depth > 0) {
        // A unit still under way ends with a step that asks the server; a transaction held
        // across the user's actions (AutoTran's) would wait for the next commit. Asked once
        // the road has settled, it is told either way. A back end that cannot tell said so
        // when the level began.
        if (m_server.known() && m_onDoubt)
            m_onDoubt(*this, failure.message());
        return;
    }
    try {
        DbSession& s = session(caller);
        const BusyScope busy;
        if (endedOrDoomed(askServer(s)))
            serverEnded(s, failure.message(), false);
    } catch (const DbError&) {
        // A session that cannot be asked keeps the state it had: the failure itself is what
        // its road tells, and the next step of the transaction asks again.
    }
}

void Connection::statementSent(const QString& sql)
{
    if (!m_xactAbortNamed && sql.contains(u"xact_abort"_s, Qt::CaseInsensitive))
        m_xactAbortNamed = true;
    if (m_programSteps == 0 && m_settling == 0 && m_onStatement)
        m_onStatement(*this, sql);
}

QString Connection::driverName() const
{
    return connected() ? m_session->driverName() : QString();
}

QString Connection::serverVersion() const
{
    return connected() ? m_session->serverVersion() : QString();
}

QStringList Connection::infoReport() const
{
    QStringList out;
    out << u"Connected = "_s + (connected() ? u"True"_s : u"False"_s);
    for (const QString& name : m_params.names()) {
        if (name.compare(u"Password"_s, Qt::CaseInsensitive) == 0)
            out << name + u" = *****"_s;
        else
            out << name + u" = "_s + m_params.value(name);
    }
    if (connected()) {
        out << u"Driver name = "_s + m_session->driverName();
        out << u"Server version = "_s + m_session->serverVersion();
    }
    return out;
}

std::unique_ptr<Connection> Connection::cloneParams() const
{
    auto c = std::make_unique<Connection>();
    for (const QString& name : m_params.names())
        c->m_params.setValue(name, m_params.value(name));
    c->m_loginTimeout = m_loginTimeout;
    c->m_postConnect = m_postConnect;   // a second session needs the same set-up
    return c;
}

std::unique_ptr<DbSession> makeSession(const ConnectionParams& params)
{
    const QString server = params.value(u"Server"_s).trimmed();
    if (server.startsWith(u"scripted:"_s, Qt::CaseInsensitive)) {
        if (qgetenv("QV_ALLOW_SCRIPTED") != "1")
            throw DbError::client(u"サーバー名 \"%1\" は使用できません。"_s.arg(server));
        return std::make_unique<ScriptedBackEnd>(resolveFixturePath(server.mid(9)));
    }
    return std::make_unique<OdbcSession>();
}

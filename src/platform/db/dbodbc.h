#pragma once
// The ODBC back end: wide-character API, UTF-16 buffers, one session per connection.
#include "platform/db/dbconnection.h"
#include "platform/db/dbsession.h"

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// An ODBC handle freed with its owner.
class OdbcHandle {
public:
    OdbcHandle() = default;
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);   // throws DbError
    ~OdbcHandle() { reset(); }
    OdbcHandle(OdbcHandle&& o) noexcept : m_type(o.m_type), m_h(o.m_h) { o.m_h = SQL_NULL_HANDLE; }
    OdbcHandle& operator=(OdbcHandle&& o) noexcept;
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;

    SQLHANDLE get() const { return m_h; }
    SQLSMALLINT type() const { return m_type; }
    explicit operator bool() const { return m_h != SQL_NULL_HANDLE; }
    void reset();
    // How many frees the driver manager refused in this process (a handle freed after its
    // parent, or twice): always 0 in a program that keeps the ODBC order.
    static int freeFailures();

private:
    SQLSMALLINT m_type = 0;
    SQLHANDLE m_h = SQL_NULL_HANDLE;
};

// The process's ODBC environment (ODBC 3), created on first use.
SQLHENV odbcEnvironment();

// Checks a return code: info records go to onMessage, an error throws DbError.
void odbcCheck(SQLRETURN rc, const OdbcHandle& h, const DbMessageCallback& onMessage);

class OdbcPreparedStatements;
class OdbcOpenCursors;

// Runs a session's driver calls that may wait on the server. With a server-wait hook
// installed, a call runs on a thread of the session's own while the caller waits in the hook
// (which may cancel it, or give it up); without one, on the caller's thread. A session serves
// one call at a time: a call made while another waits (from an event the wait let run) is
// refused.
//
// A call given up leaves its caller at once with a lost-connection error, while the driver
// goes on with it on the session's thread: whatever the driver may still use (the
// connection, the statement handles and the buffers bound to them) is handed to the caller
// and kept until the call has returned; the thread then ends the session on the server and
// frees it all. The session is lost from then on.
class OdbcCaller : public std::enable_shared_from_this<OdbcCaller> {
public:
    OdbcCaller() = default;
    ~OdbcCaller();
    OdbcCaller(const OdbcCaller&) = delete;
    OdbcCaller& operator=(const OdbcCaller&) = delete;

    // `stmt`: the statement SQLCancel stops the call on; SQL_NULL_HSTMT for a call of the
    // connection (a commit), which runs to its end. Throws DbError only for a refused call
    // or one given up (givenUpError()).
    SQLRETURN run(SQLHSTMT stmt, const std::function<SQLRETURN()>& call);
    // Throws DbError while a call waits, or once one was given up: the session takes nothing
    // else meanwhile.
    void refuseWhileWaiting() const;
    // A call is waiting on the server now (the caller's thread only).
    [[nodiscard]] bool waiting() const { return m_inFlight; }
    // A call of this session was given up: the session is lost (the caller's thread only).
    [[nodiscard]] bool givenUp() const { return m_givenUp; }
    // What a call given up, and every call after it, fails with: a lost connection (08S01),
    // which for a commit or rollback given up says that its outcome is unknown.
    [[nodiscard]] static DbError givenUpError(ServerRequest request = ServerRequest::Statement);
    // How the hook names the session's connection (the caller's thread only).
    void setName(std::function<QString()> name) { m_name = std::move(name); }
    // Marks the calls of its lifetime as a commit or a rollback request of the session's.
    class Asking {
    public:
        Asking(OdbcCaller& caller, ServerRequest request)
            : m_caller(caller), m_was(std::exchange(caller.m_request, request))
        {
        }
        ~Asking() { m_caller.m_request = m_was; }
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        OdbcCaller& m_caller;
        ServerRequest m_was;
    };

    // Run on the caller's thread when a call is given up, before the caller returns: the
    // session hands over what the driver may still use (keepUntilAnswered, endSession).
    void setHandOver(std::function<void()> handOver) { m_handOver = std::move(handOver); }
    // Kept alive until the call given up has returned, then freed on the session's thread
    // before the connection ends; freed at once when the call has returned already.
    void keepUntilAnswered(std::shared_ptr<void> remains);
    // The connection of the session given up: the session's thread disconnects it (its
    // transaction rolled back on the server) and frees it once the call has returned.
    void endSession(OdbcHandle dbc);

    // How long a call may take before the caller's thread waits through the hook: shorter
    // calls leave the program's events where they were.
    static constexpr int kQuietMs = 20;

private:
    class Pending;
    void serve();
    // After the call given up returned: frees what was kept and ends the session.
    void closeGivenUp(std::unique_lock<std::mutex>& lock);
    void giveUp();

    // A row fetched at a time is a call per row: each side spins a few dozen microseconds for
    // the other before it sleeps, so that handing a call over costs next to nothing.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    bool m_stop = false;                                      // under m_mutex
    std::atomic<const std::function<SQLRETURN()>*> m_job{nullptr};
    std::atomic<bool> m_done{false};
    SQLRETURN m_rc = SQL_SUCCESS;                             // written before m_done is set
    std::function<void()> m_wake;                             // under m_mutex
    bool m_inFlight = false;                                  // the caller's thread only
    bool m_givenUp = false;                                   // the caller's thread only
    std::function<QString()> m_name;                          // the caller's thread only
    ServerRequest m_request = ServerRequest::Statement;       // the caller's thread only
    // What the call given up asked: later calls fail with the same words.
    ServerRequest m_givenUpRequest = ServerRequest::Statement;
    std::function<void()> m_handOver;                         // the caller's thread only
    // The call given up: what it may still use, kept until it returns (under m_mutex).
    bool m_abandoned = false;
    bool m_handedOver = false;
    bool m_closed = false;          // the call returned and the session's thread freed it all
    std::vector<std::shared_ptr<void>> m_remains;
    OdbcHandle m_givenUpDbc;
    // The detached thread keeps its caller alive until it has closed the session.
    std::shared_ptr<OdbcCaller> m_keepAlive;
};

class OdbcSession final : public DbSession {
public:
    OdbcSession() = default;
    ~OdbcSession() override;

    void connect(const ConnectionParams& params, int loginTimeoutSeconds) override;
    void disconnect() override;
    bool connected() const override { return m_connected; }
    std::unique_ptr<DbCursor> execute(const Command& cmd) override;
    void setAutoCommit(bool on) override;
    void commit() override;
    void rollback() override;
    void savepoint(int level) override;
    void rollbackToSavepoint(int level) override;
    void releaseSavepoint(int level) override;
    // SQL Server's @@TRANCOUNT: what is open on the server, whatever the driver believes.
    int serverTranCount();
    ServerTransaction serverTransaction() override;
    void commitLevelsAbove(int keep) override;
    void rollbackServerTransaction() override;
    QString driverName() const override { return m_driverName; }
    QString serverVersion() const override { return m_serverVersion; }
    QStringList primaryKey(const QString& catalog, const QString& schema, const QString& table) override;
    bool supportsParamArrays() const override { return m_paramArrays; }
    bool transactSql() const override { return m_transactSql; }
    QString currentDatabase() const override;
    bool linkDead() const override;
    bool waiting() const override { return m_caller->waiting(); }
    // How a wait on this session names its connection to the user.
    void setName(std::function<QString()> name);

private:
    QString infoText(SQLUSMALLINT what) const;
    void runPlain(const QString& sql);
    // A statement of the session's own questions (@@TRANCOUNT, the primary key), reused.
    SQLHSTMT probe();
    void closeProbe();
    // A call was given up: the driver's objects go to the caller until the call returns.
    void handOver();
    SQLRETURN endTran(SQLSMALLINT completion);

    OdbcHandle m_dbc;
    OdbcHandle m_probe;
    // Statements prepared for parameter arrays, kept for the next run of the same text; the
    // cursors of this session's runs hold them weakly, so none comes back after a disconnect.
    std::shared_ptr<OdbcPreparedStatements> m_prepared;
    std::shared_ptr<OdbcOpenCursors> m_open;
    std::shared_ptr<OdbcCaller> m_caller = std::make_shared<OdbcCaller>();
    bool m_connected = false;
    bool m_paramArrays = true;
    bool m_transactSql = true;   // SQL Server's dialect: savepoints, generated statements
    bool m_blockReread = false;  // SQLGetData works on any row of a block (after SQLSetPos)
    QString m_driverName;
    QString m_serverVersion;
    std::function<QString()> m_name;
};

#pragma once
// One database session with named parameters, reconnecting on demand, and its transaction.
#include "platform/db/dberror.h"
#include "platform/db/dbsession.h"

#include <functional>
#include <memory>

class Query;

// What a call asks of the server, for the words of a wait the user may give up: a commit or a
// rollback given up has reached the server, and whether the server carried it out cannot be
// known.
enum class ServerRequest { Statement, Commit, Rollback };

// A driver call that has not answered at once, as the server-wait hook sees it. The call runs
// on a thread of the session's own while the caller's thread waits in the hook.
class ServerCall {
public:
    virtual ~ServerCall() = default;
    // Whether the call has returned.
    [[nodiscard]] virtual bool finished() const = 0;
    // Runs wake once the call has returned, on the thread that ran it (at once, on the
    // caller's, when it has already): it must only post, never block or run a statement.
    virtual void whenFinished(std::function<void()> wake) = 0;
    // Asks the server to stop the call; it then fails with a DbError whose stopped() is true.
    // A call that cannot be stopped (a commit) goes on to its end.
    virtual void cancel() = 0;
    // Whether cancel() can stop it: a statement can, the driver's commit, rollback and
    // autocommit requests cannot.
    [[nodiscard]] virtual bool stoppable() const = 0;
    // Gives the call up, for a hook that then returns at once: the call goes on to its end on
    // the session's thread with its answer thrown away, the caller fails with a lost
    // connection, and the session is lost from then on (its connection ends on the server as
    // soon as the driver lets go of the call).
    virtual void giveUp() = 0;
    // The connection the call runs on as the user knows it (the entry of its logon); empty
    // where none was given.
    [[nodiscard]] virtual QString connectionName() const { return QString(); }
    [[nodiscard]] virtual ServerRequest request() const { return ServerRequest::Statement; }
};

// Runs on the caller's thread while a call waits on the server, and returns once the call has
// finished. The GUI installs one that keeps the windows painted, swallows input and cancels
// the call at Esc. Without one (tests of this layer, benchmarks) every call runs on the
// caller's thread and waits there.
using ServerWaitHook = std::function<void(ServerCall& call)>;
void setServerWaitHook(ServerWaitHook hook);
[[nodiscard]] const ServerWaitHook& serverWaitHook();

// Called with true before and false after every call that may wait on the server; the GUI
// installs one that shows the wait cursor. Nested calls report only the outermost pair.
using BusyHook = std::function<void(bool busy)>;
void setBusyHook(BusyHook hook);

class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    // Whether a call is waiting on the server now (its busy hook was told true).
    static bool active();
};

class Connection {
public:
    Connection();
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "DriverID", "Server", "Database", "User_Name", "Password", "OSAuthent",
    // "ApplicationName"; for the ODBC mapping also "ODBCDriver", "TDSVersion" and
    // "ParamArrays" ("No": one execution per parameter set). Changing a value while
    // connected closes the session; the next statement reconnects.
    QString param(const QString& name) const { return m_params.value(name); }
    void setParam(const QString& name, const QString& value);
    const ConnectionParams& params() const { return m_params; }

    int loginTimeout() const { return m_loginTimeout; }   // seconds
    void setLoginTimeout(int seconds) { m_loginTimeout = seconds; }

    void open();          // connects now; statements also connect on demand
    void close();         // rolls back an open transaction first
    bool connected() const;

    // Units of work. The first start opens a transaction of the program's own (automatic
    // commit off) when the server holds none, or a savepoint when it holds one the program
    // did not open (the user's BEGIN TRAN): no request of the driver then touches the user's
    // transaction. Inner starts set savepoints; their rollback returns to them and their
    // commit keeps the work for the outer level to end. Every outermost step asks the server
    // first (@@TRANCOUNT, XACT_STATE()), so that a transaction the server has ended or doomed
    // is told, never committed or rolled back as if it stood: the program's state follows
    // the server's, the ended hook hears it, and the step throws DbError saying what went.
    void startTransaction();
    void commit();
    void rollback();
    // Ends whatever the server holds, the user's levels included (rollback of a doomed
    // transaction, the rollback command).
    void rollbackAll();
    // Commits whatever the server holds, the user's levels included (the commit command, a
    // commit the user agreed to).
    void commitAll();
    // The program holds a unit of work (its own transaction or a savepoint in the user's).
    bool inTransaction() const { return m_depth > 0; }
    int transactionDepth() const { return m_depth; }
    // The outermost level is the program's own transaction, not a savepoint in the user's.
    bool ownsTransaction() const { return m_depth > 0 && m_ownBase; }
    // A transaction is open as the server last said, or the program holds one.
    bool transactionOpen() const { return m_depth > 0 || m_server.count > 0; }
    // How many times the program found the server had ended (or doomed) what it held: a road
    // that compares it before and after a step knows whether the step's transaction went.
    quint64 endsFound() const { return m_endsFound; }
    // How many transactions the program saw end on this session: committed or rolled back by
    // its own steps, or found ended by the server (counted before the ended hook hears of it).
    // Work written while the count stays the same is held by one transaction; a user's
    // transaction that a batch ended is not counted here (its road asks the server itself).
    quint64 transactionsEnded() const { return m_transactionsEnded; }
    // What the server held when the program last found it had ended or doomed the
    // transaction, before the program did anything about it (count -1 where it could not tell).
    ServerTransaction foundAtLastEnd() const { return m_foundAtLastEnd; }
    // What the server said when last asked.
    ServerTransaction lastServerTransaction() const { return m_server; }
    // Asks the server now; a back end that cannot tell answers count -1.
    ServerTransaction serverTransaction();
    // What the server holds now, in a line for the user after a statement was stopped (a
    // stopped write may leave the transaction open or ended), naming the session by its label
    // where it has one; empty where it cannot tell.
    QString heldTransactionText();
    // How the user knows the session (the entry of its logon in the main window's box), for
    // every text that must tell one session from another; empty where none was given.
    QString label() const { return m_label ? m_label() : QString(); }
    void setLabel(std::function<QString()> label) { m_label = std::move(label); }
    // The failure came from a session the network or the server dropped: a communication
    // link failure (SQLSTATE 08...), or any text while the driver finds its link dead.
    // Nothing can be written, committed or rolled back on it any more.
    [[nodiscard]] bool lostBy(const DbError& failure) const;
    // A statement of this session waits on the server now: the session takes no other until
    // it has its answer (a timer's statement waits for its next turn).
    [[nodiscard]] bool waiting() const { return m_session && m_session->waiting(); }
    // Brings the program's state in line with the server's after statements the program
    // did not write (a SQL window's batch, with `why` the failure it ended with, if any) or
    // that failed: returns true when the server had
    // ended (or doomed and the program has now rolled back) a transaction the program held;
    // the ended hook has then been told. A session that cannot be asked changes nothing.
    bool syncTransaction(const QString& why = QString());

    // Told, after the program's state is in line, that the server ended a transaction this
    // session held: `why` is the server's text where known; `reported` says the user hears of
    // it already (the step that found it throws a DbError saying so, or the transaction held
    // nothing but the unit its opener is undoing), so the hook need not tell it again.
    using TransactionEndedHook = std::function<void(Connection&, const QString& why, bool reported)>;
    void setTransactionEndedHook(TransactionEndedHook hook) { m_onEnded = std::move(hook); }

    // For Query: a statement on this session failed with `failure`. Where a transaction may be
    // open (the program's, or the user's as last seen), the server may have ended it with the
    // failure (a severe error, SET XACT_ABORT ON): the user's transaction is asked about at
    // once, and an end is told to the ended hook with the server's text. Levels the program
    // holds are left to the doubt hook: a unit still under way asks the server itself when
    // its opener ends it. Nothing is asked where no transaction may be open, while a step of
    // the connection's own runs, or of a back end that cannot tell.
    void statementFailed(const DbError& failure, const Query* caller);
    // Told that a statement failed while the program held levels of work: once the road under
    // way has ended its units, syncTransaction(why) finds whether the server kept them.
    using TransactionDoubtHook = std::function<void(Connection&, const QString& why)>;
    void setTransactionDoubtHook(TransactionDoubtHook hook) { m_onDoubt = std::move(hook); }

    // Every statement a query sends on this session, unless a step of the program's own runs
    // it (ProgramStep), may change the transaction in ways only the server knows: a COMMIT or
    // a ROLLBACK to a savepoint in the user's text, a procedure's, a trigger's. The statement
    // hook hears each such text as it is sent, whatever road sends it, so that the
    // connection's owner asks the server afterwards (a road need not remember to).
    using StatementHook = std::function<void(Connection&, const QString& sql)>;
    void setStatementHook(StatementHook hook) { m_onStatement = std::move(hook); }
    // For Query: `sql` is about to be sent.
    void statementSent(const QString& sql);
    // A statement sent on this session named XACT_ABORT: it may be on, and the server then
    // rolls the transaction back at a stop or a failure. A new session starts without it.
    bool xactAbortNamed() const { return m_xactAbortNamed; }
    // Held while the program runs statements of its own whose effect on the transaction it
    // knows (a grid's write, which asks the server at its end; a read of a written row): the
    // statement hook does not hear them.
    class ProgramStep {
    public:
        explicit ProgramStep(Connection& connection) : m_connection(connection) { ++m_connection.m_programSteps; }
        ~ProgramStep() { --m_connection.m_programSteps; }
        ProgramStep(const ProgramStep&) = delete;
        ProgramStep& operator=(const ProgramStep&) = delete;

    private:
        Connection& m_connection;
    };

    QString driverName() const;      // empty when not connected
    QString serverVersion() const;   // the server's version text; empty when not connected
    // Lines "name = value" describing the session, among them "Driver name = ...".
    QStringList infoReport() const;

    // A new, closed connection with the same parameters and post-connect hook (a second
    // session).
    std::unique_ptr<Connection> cloneParams() const;

    // Info messages of the session that no query collects (the logon's own).
    void setMessageCallback(DbMessageCallback cb);

    // Runs after every physical connect, reconnects included, before the statement that
    // caused it: set-up that must hold for the whole life of a session. When it throws, the
    // session is closed again and the connect fails with that error.
    using PostConnectHook = std::function<void(Connection&)>;
    void setPostConnectHook(PostConnectHook hook) { m_postConnect = std::move(hook); }

    // For Query: the connected back end. A row-by-row query still reading is first fetched
    // to its client side, since a session serves one active statement.
    DbSession& session(const Query* caller = nullptr);
    void setStreamingQuery(Query* q) { m_streaming = q; }
    Query* streamingQuery() const { return m_streaming; }
    // Queries bound to this connection; a connection that goes away unbinds them.
    void attachQuery(Query* q);
    void detachQuery(Query* q);

protected:
    // A connection on a back end of its own (the scripted session).
    explicit Connection(std::unique_ptr<DbSession> backEnd);
    DbSession* backEnd() const { return m_session.get(); }

private:
    void connectNow();

    ConnectionParams m_params;
    std::unique_ptr<DbSession> m_session;
    bool m_ownBackEnd = false;
    // The server ended what the program held: drop its levels, put the driver back in
    // automatic commit and tell the hook.
    void serverEnded(DbSession& s, const QString& why, bool reported);
    ServerTransaction askServer(DbSession& s);

    bool m_ownBase = false;
    int m_depth = 0;
    quint64 m_endsFound = 0;
    quint64 m_transactionsEnded = 0;
    ServerTransaction m_foundAtLastEnd;
    ServerTransaction m_server;
    TransactionEndedHook m_onEnded;
    TransactionDoubtHook m_onDoubt;
    StatementHook m_onStatement;
    int m_programSteps = 0;
    bool m_xactAbortNamed = false;
    // A step of the connection's own (a commit, a rollback, the ended hook) is running: a
    // statement failing inside it asks nothing, the step settles with the server itself.
    int m_settling = 0;
    int m_loginTimeout = 15;
    Query* m_streaming = nullptr;
    std::vector<Query*> m_queries;
    DbMessageCallback m_onMessage;
    PostConnectHook m_postConnect;
    std::function<QString()> m_label;
};

// The back end for a set of parameters: ODBC, or the scripted session for a server named
// "scripted:<fixture>" when the environment variable QV_ALLOW_SCRIPTED is 1.
std::unique_ptr<DbSession> makeSession(const ConnectionParams& params);

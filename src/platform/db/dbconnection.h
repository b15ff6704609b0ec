#pragma once
// One database session with named parameters, reconnecting on demand, and its transaction.
#include "platform/db/dberror.h"
#include "platform/db/dbsession.h"

#include <functional>
#include <memory>

class Query;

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

    // Transactions nest: an inner start sets a savepoint, its rollback returns to it and
    // its commit keeps the work for the outer transaction to end.
    void startTransaction();
    void commit();
    void rollback();
    // Ends the whole transaction whatever its depth, without returning to savepoints: what a
    // doomed transaction, or one the server has already ended, leaves to do.
    void rollbackAll();
    bool inTransaction() const { return m_inTransaction; }
    int transactionDepth() const { return m_depth; }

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
    bool m_inTransaction = false;
    int m_depth = 0;
    int m_loginTimeout = 15;
    Query* m_streaming = nullptr;
    std::vector<Query*> m_queries;
    DbMessageCallback m_onMessage;
    PostConnectHook m_postConnect;
};

// The back end for a set of parameters: ODBC, or the scripted session for a server named
// "scripted:<fixture>" when the environment variable QV_ALLOW_SCRIPTED is 1.
std::unique_ptr<DbSession> makeSession(const ConnectionParams& params);

#pragma once
// The monitors' second session: a short-lived connection with the owner's server, current
// database and credentials, so that reading the process tables or killing a process never
// touches the owner's session or its open transaction.
#include "platform/db/dbconnection.h"

#include <QString>

#include <memory>

// What the owner window knows of its logon. The password lives only in memory, in the
// owner and in the connection built from it; it is never written anywhere.
struct MonitorLogin {
    QString login;
    QString password;
    QString server;
    QString database;        // the owner's current database
    bool windowsAuth = false;
    bool azure = false;
};

// Connected on creation; on scope exit its queries are unbound and the session closed,
// also when the work on it failed.
class MonitorConnection {
public:
    explicit MonitorConnection(std::unique_ptr<Connection> connection);
    ~MonitorConnection();
    MonitorConnection(MonitorConnection&&) noexcept = default;
    MonitorConnection& operator=(MonitorConnection&&) noexcept = delete;
    MonitorConnection(const MonitorConnection&) = delete;
    MonitorConnection& operator=(const MonitorConnection&) = delete;

    Connection& connection() { return *m_connection; }
    Connection* operator->() { return m_connection.get(); }

private:
    std::unique_ptr<Connection> m_connection;
};

// The owner's parameters set for the second session, not yet connected.
[[nodiscard]] std::unique_ptr<Connection> monitorConnectionFor(const Connection& owner, const MonitorLogin& login);
// The same, connected; a failed logon throws the server's error.
[[nodiscard]] MonitorConnection openMonitorConnection(const Connection& owner, const MonitorLogin& login);

// The session id of `db`, 0 when the server answers no row.
[[nodiscard]] int ownSpid(Connection& db);

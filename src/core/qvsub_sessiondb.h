#pragma once
// The session's database kept: a read or run that switches the shared session to another
// database ("use master" in front of a catalog read, a restore run from master) puts it back
// where it was, so that the main window's database box and every later read of another
// window on the same connection still work in the database they name.
#include <QString>

class Connection;

class SessionDatabaseKeeper {
public:
    // Notes the database the session is in: the one the driver last heard of, or, when the
    // driver cannot tell, the connection's own (its "Database" parameter).
    explicit SessionDatabaseKeeper(Connection& db);
    // Puts the session back unless restore() already ran: the way out of a failing read or
    // run, whose error is the one told (a failure here is dropped). A caller that ran through
    // calls restore().
    ~SessionDatabaseKeeper();
    SessionDatabaseKeeper(const SessionDatabaseKeeper&) = delete;
    SessionDatabaseKeeper& operator=(const SessionDatabaseKeeper&) = delete;

    // Puts the session back now, with a "use" line only when it is elsewhere (or the driver
    // cannot tell); the server's error reaches the caller.
    void restore();
    // Leaves the session where it is: the work ran only in the database it was in.
    void dismiss() { m_done = true; }

    [[nodiscard]] const QString& database() const { return m_database; }

private:
    Connection& m_db;
    QString m_database;
    bool m_done = false;
};

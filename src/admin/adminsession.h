#pragma once
// The administration windows share their connection window's session, and their reads and
// statements carry "use" lines (the files of a database are read in it, ALTER DATABASE runs
// from master). Every other window of the connection reads in the session as it finds it,
// under the database the main tool bar names: a window's work puts the session back.
#include <QPointer>
#include <QString>

class TfrmObject;

// Remembers the database owner's session is in (as the driver reports it; the connection's
// database when it cannot tell) and puts the session back there when it goes out of scope,
// with a "use" line only when the session moved. After work that ran through, a failure to
// go back is shown; after a failure the work's own error is what the user is told.
// Keepers nest: an inner one finds the session where the outer one left it.
class WindowDatabaseKeeper {
public:
    explicit WindowDatabaseKeeper(TfrmObject* owner);
    ~WindowDatabaseKeeper();
    WindowDatabaseKeeper(const WindowDatabaseKeeper&) = delete;
    WindowDatabaseKeeper& operator=(const WindowDatabaseKeeper&) = delete;

private:
    QPointer<TfrmObject> m_owner;
    QString m_database;
    int m_exceptions = 0;
};

#include "admin/adminsession.h"

#include "core/widgets/qvsub_error.h"
#include "platform/db/dbconnection.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The database the session works in now; empty when it is closed or the driver cannot tell.
QString sessionDatabase(Connection& db)
{
    return db.connected() ? db.session().currentDatabase() : QString();
}

} // namespace

WindowDatabaseKeeper::WindowDatabaseKeeper(TfrmObject* owner)
    : m_owner(owner), m_exceptions(std::uncaught_exceptions())
{
    if (!owner)
        return;
    m_database = sessionDatabase(owner->dmSQLServer()->Connection());
    if (m_database.isEmpty())
        m_database = owner->dmSQLServer()->DataBase();
}

WindowDatabaseKeeper::~WindowDatabaseKeeper()
{
    if (!m_owner || m_database.isEmpty())
        return;
    Connection& db = m_owner->dmSQLServer()->Connection();
    // A closed session reconnects into the connection's own database.
    if (!db.connected())
        return;
    const QString now = sessionDatabase(db);
    if (!now.isEmpty() && now.compare(m_database, Qt::CaseInsensitive) == 0)
        return;
    try {
        m_owner->ExecuteSQL(m_owner->Use(m_database));
    } catch (const std::exception& e) {
        // Leaving through a failure, that failure is what the user is told: a session that
        // cannot go back has lost its connection, and its next statement says so again.
        if (std::uncaught_exceptions() == m_exceptions)
            ShowErrorBox(e, u"データベース %1 に戻れませんでした。"_s.arg(m_database));
    }
}

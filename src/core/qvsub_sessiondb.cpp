#include "core/qvsub_sessiondb.h"

#include "core/qvsub_text.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

SessionDatabaseKeeper::SessionDatabaseKeeper(Connection& db) : m_db(db)
{
    m_database = db.connected() ? db.session().currentDatabase() : QString();
    if (m_database.isEmpty())
        m_database = db.param(u"Database"_s);
}

SessionDatabaseKeeper::~SessionDatabaseKeeper()
{
    if (m_done)
        return;
    try {
        restore();
    } catch (const std::exception&) {
        // The read or run that switched the session failed or was left early: its own error is
        // the one the user is told, and a second one about the way back would bury it.
    }
}

void SessionDatabaseKeeper::restore()
{
    m_done = true;
    if (m_database.isEmpty() || !m_db.connected())
        return;
    const QString now = m_db.session().currentDatabase();
    if (!now.isEmpty() && now.compare(m_database, Qt::CaseInsensitive) == 0)
        return;
    Query q(&m_db);
    // A database name may hold ":": nothing in the line is a parameter.
    q.setParamCreation(false);
    q.setSQL(Use(m_database, true));
    q.execSQL();
}

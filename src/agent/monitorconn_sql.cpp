#include "agent/monitorconn_sql.h"

#include "platform/db/dbquery.h"
#include "shell/shell_sql.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

MonitorConnection::MonitorConnection(std::unique_ptr<Connection> connection) : m_connection(std::move(connection)) {}

MonitorConnection::~MonitorConnection()
{
    if (!m_connection)
        return;   // moved from
    try {
        m_connection->close();
    } catch (...) {
        // The session is thrown away either way; a failing close has nothing left to save
        // and must not replace the error the work on it may be reporting.
    }
}

std::unique_ptr<Connection> monitorConnectionFor(const Connection& owner, const MonitorLogin& login)
{
    std::unique_ptr<Connection> c = owner.cloneParams();
    c->setParam(u"Server"_s, login.server);
    c->setParam(u"Database"_s, login.database);
    c->setParam(u"ApplicationName"_s, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (login.windowsAuth && !login.azure) {
        // The operating system's logon (Kerberos through FreeTDS): no name or password sent.
        c->setParam(u"User_Name"_s, QString());
        c->setParam(u"Password"_s, QString());
        c->setParam(u"OSAuthent"_s, u"Yes"_s);
    } else {
        // Azure SQL Database knows no Windows logon and wants the server after the login.
        c->setParam(u"User_Name"_s, login.azure ? login.login + u'@' + login.server : login.login);
        c->setParam(u"Password"_s, login.password);
        c->setParam(u"OSAuthent"_s, u"No"_s);
    }
    return c;
}

MonitorConnection openMonitorConnection(const Connection& owner, const MonitorLogin& login)
{
    MonitorConnection held(monitorConnectionFor(owner, login));
    held->open();
    return held;
}

int ownSpid(Connection& db)
{
    Query q(&db);
    q.setParamCreation(false);
    q.setSQL(SessionIdSql());
    q.open();
    return q.loadedCount() > 0 ? q.field(0).asString().trimmed().toInt() : 0;
}

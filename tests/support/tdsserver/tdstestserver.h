#pragma once
// The loopback TDS test server (tdsserver.py beside this file) for one test or benchmark:
// started on a fixture of the scripted session's format, reached through unixODBC and the
// FreeTDS driver registered in a test-local odbcinst.ini, stopped by the destructor.
#include "platform/db/dbconnection.h"

#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class TdsTestServer {
public:
    // Without a record the server answers faster (benchmarks of many statements), but
    // requests() and the report of unexpected statements see nothing.
    enum class Record { On, Off };
    // Starts the server; running() tells whether it came up, error() why not.
    explicit TdsTestServer(const QString& fixturePath, Record record = Record::On);
    // Stops the server and reports every unexpected statement not taken, and any fault of
    // the server itself, to the failure handler.
    ~TdsTestServer();
    TdsTestServer(const TdsTestServer&) = delete;
    TdsTestServer& operator=(const TdsTestServer&) = delete;

    // Python 3 and the FreeTDS driver are installed; otherwise `why` says what is missing.
    static bool available(QString* why = nullptr);
    // Called with the text of each failure; test_main installs one that fails the test.
    static std::function<void(const QString&)> setFailureHandler(std::function<void(const QString&)> handler);

    bool running() const { return m_port != 0; }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }
    QString serverName() const;   // "127.0.0.1,<port>", the Server parameter of a Connection

    // A closed connection to this server through FreeTDS.
    std::unique_ptr<Connection> connection(const QString& user = QStringLiteral("sa"),
                                           const QString& password = QStringLiteral("secret"),
                                           const QString& database = QString()) const;
    // The same server for a raw ODBC loop.
    QString odbcConnectionString(const QString& user = QStringLiteral("sa"),
                                 const QString& password = QStringLiteral("secret")) const;

    // Every request the server recorded so far, in order (see tdsserver.py for the fields).
    std::vector<QJsonObject> requests(const QString& kind = QString()) const;
    // The client connections (numbered from 1 as they came) that sent the statements recorded
    // from requests()[from] on: which logon a window's reads went over.
    QSet<int> sessionsSince(size_t from) const;
    QJsonObject lastLogin() const;
    // Statement texts as the server received them: batches and RPC statements, in order,
    // without the layer's questions for the server's transaction state (isTransactionProbe).
    QStringList statements() const;
    static bool isTransactionProbe(const QString& sql);
    // begin, commit, rollback, save NAME, rollback to NAME, implicit on/off
    QStringList transactionEvents() const;
    // The unexpected statements so far; taken ones are no longer reported as failures.
    QStringList takeUnexpected();

private:
    QTemporaryDir m_dir;   // the request record
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    int m_taken = 0;
};

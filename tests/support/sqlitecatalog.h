/*
 * Splits one session between two back ends by statement text. Statements listed in the fixture are
 * answered by the scripted back end, and the rest, along with transactions, keys and driver facts,
 * go to a real session made on connect. The connection class wraps such a session and takes over
 * the parameters of an existing SQLite connection. Until connect() has run there is no real
 * session, so only the calls that test for it can be used before then.
 */
#pragma once
// A SQLite ODBC session whose server catalog reads come from a fixture: an object list
// window opens on SQLite (its tree asks for the server's databases, which SQLite has no
// catalog for) while every other statement runs for real through the driver.
#include "platform/db/dbconnection.h"
#include "platform/db/dbscripted.h"
#include "platform/db/dbsqltext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <memory>

class SqliteWithCatalog final : public DbSession {
public:
    explicit SqliteWithCatalog(const QJsonObject& catalog) : m_catalog(catalog)
    {
        // Both this set and the lookup in execute() use normalized text, so the two are compared
        // in the same form. A fixture without "statements" leaves the set empty, and everything
        // goes to the driver.
        for (const QJsonValue& e : catalog.value(QStringLiteral("statements")).toArray())
            m_catalogSql.insert(normalizeSql(e.toObject().value(QStringLiteral("sql")).toString()));
    }
    void connect(const ConnectionParams& params, int timeout) override
    {
        m_inner = makeSession(params);
        // The callback is handed over before connecting, so that messages raised during the
        // connect itself can reach it.
        m_inner->setMessageCallback(m_onMessage);
        m_inner->connect(params, timeout);
        // Connected last: if the real connect throws, the scripted side is not connected either.
        m_catalog.connect(params, timeout);
    }
    void disconnect() override
    {
        if (m_inner)
            m_inner->disconnect();
        m_catalog.disconnect();
    }
    bool connected() const override { return m_inner && m_inner->connected(); }
    std::unique_ptr<DbCursor> execute(const Command& cmd) override
    {
        // The text alone decides the route; parameter values play no part in the choice.
        if (m_catalogSql.contains(normalizeSql(cmd.sql)))
            return m_catalog.execute(cmd);
        return m_inner->execute(cmd);
    }
    // Transaction calls reach only the real session, so fixture answers are unaffected by a commit
    // or rollback. These calls need an earlier connect().
    void setAutoCommit(bool on) override { m_inner->setAutoCommit(on); }
    void commit() override { m_inner->commit(); }
    void rollback() override { m_inner->rollback(); }
    void savepoint(int level) override { m_inner->savepoint(level); }
    void rollbackToSavepoint(int level) override { m_inner->rollbackToSavepoint(level); }
    void releaseSavepoint(int level) override { m_inner->releaseSavepoint(level); }
    QString driverName() const override { return m_inner ? m_inner->driverName() : QString(); }
    QString serverVersion() const override { return m_inner ? m_inner->serverVersion() : QString(); }
    QStringList primaryKey(const QString& c, const QString& s, const QString& t) override
    {
        return m_inner->primaryKey(c, s, t);
    }
    bool supportsParamArrays() const override { return m_inner && m_inner->supportsParamArrays(); }
    bool transactSql() const override { return m_inner && m_inner->transactSql(); }
    QString currentDatabase() const override { return m_inner ? m_inner->currentDatabase() : QString(); }
    void setMessageCallback(DbMessageCallback cb) override
    {
        // Kept as well as forwarded, because a callback set before connect() has no session to go
        // to yet, and each connect() makes a new one.
        m_onMessage = std::move(cb);
        if (m_inner)
            m_inner->setMessageCallback(m_onMessage);
    }

private:
    // Null until the first connect(); a later connect() replaces it.
    std::unique_ptr<DbSession> m_inner;
    DbMessageCallback m_onMessage;
    ScriptedBackEnd m_catalog;
    QSet<QString> m_catalogSql;
};

// A connection on the SQLite file with those parameters (DriverID, ODBCDriver, Database).
class SqliteCatalogConnection final : public Connection {
public:
    SqliteCatalogConnection(const QJsonObject& catalog, const Connection& sqlite)
        : Connection(std::make_unique<SqliteWithCatalog>(catalog))
    {
        // The parameters are read once, here, so names added to the source connection later do not
        // appear in this one.
        for (const QString& name : sqlite.params().names())
            setParam(name, sqlite.param(name));
    }
};

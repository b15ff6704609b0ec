#pragma once
// The ODBC back end: wide-character API, UTF-16 buffers, one session per connection.
#include "platform/db/dbsession.h"

#include <sql.h>
#include <sqlext.h>

// An ODBC handle freed with its owner.
class OdbcHandle {
public:
    OdbcHandle() = default;
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);   // throws DbError
    ~OdbcHandle() { reset(); }
    OdbcHandle(OdbcHandle&& o) noexcept : m_type(o.m_type), m_h(o.m_h) { o.m_h = SQL_NULL_HANDLE; }
    OdbcHandle& operator=(OdbcHandle&& o) noexcept;
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;

    SQLHANDLE get() const { return m_h; }
    SQLSMALLINT type() const { return m_type; }
    explicit operator bool() const { return m_h != SQL_NULL_HANDLE; }
    void reset();
    // How many frees the driver manager refused in this process (a handle freed after its
    // parent, or twice): always 0 in a program that keeps the ODBC order.
    static int freeFailures();

private:
    SQLSMALLINT m_type = 0;
    SQLHANDLE m_h = SQL_NULL_HANDLE;
};

// The process's ODBC environment (ODBC 3), created on first use.
SQLHENV odbcEnvironment();

// Checks a return code: info records go to onMessage, an error throws DbError.
void odbcCheck(SQLRETURN rc, const OdbcHandle& h, const DbMessageCallback& onMessage);

class OdbcPreparedStatements;
class OdbcOpenCursors;

class OdbcSession final : public DbSession {
public:
    OdbcSession() = default;
    ~OdbcSession() override;

    void connect(const ConnectionParams& params, int loginTimeoutSeconds) override;
    void disconnect() override;
    bool connected() const override { return m_connected; }
    std::unique_ptr<DbCursor> execute(const Command& cmd) override;
    void setAutoCommit(bool on) override;
    void commit() override;
    void rollback() override;
    void savepoint(int level) override;
    void rollbackToSavepoint(int level) override;
    void releaseSavepoint(int level) override;
    // SQL Server's @@TRANCOUNT: what is open on the server, whatever the driver believes.
    int serverTranCount();
    ServerTransaction serverTransaction() override;
    void commitLevelsAbove(int keep) override;
    void rollbackServerTransaction() override;
    QString driverName() const override { return m_driverName; }
    QString serverVersion() const override { return m_serverVersion; }
    QStringList primaryKey(const QString& catalog, const QString& schema, const QString& table) override;
    bool supportsParamArrays() const override { return m_paramArrays; }
    bool transactSql() const override { return m_transactSql; }
    QString currentDatabase() const override;
    bool linkDead() const override;

private:
    QString infoText(SQLUSMALLINT what) const;
    void runPlain(const QString& sql);

    OdbcHandle m_dbc;
    // Statements prepared for parameter arrays, kept for the next run of the same text; the
    // cursors of this session's runs hold them weakly, so none comes back after a disconnect.
    std::shared_ptr<OdbcPreparedStatements> m_prepared;
    std::shared_ptr<OdbcOpenCursors> m_open;
    bool m_connected = false;
    bool m_paramArrays = true;
    bool m_transactSql = true;   // SQL Server's dialect: savepoints, generated statements
    bool m_blockReread = false;  // SQLGetData works on any row of a block (after SQLSetPos)
    QString m_driverName;
    QString m_serverVersion;
};

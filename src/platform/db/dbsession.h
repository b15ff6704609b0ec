#pragma once
// The back-end interface behind Connection and Query: one implementation talks ODBC, the
// other answers from a test fixture. Callers use Connection and Query, never this.
#include "platform/db/dberror.h"
#include "platform/db/dbparams.h"
#include "platform/db/dbrowstore.h"
#include "platform/db/dbtypes.h"

#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// Named connection parameters; names compare without regard to case.
class ConnectionParams {
public:
    QString value(const QString& name) const;
    bool contains(const QString& name) const;
    // Returns true when the value changed.
    bool setValue(const QString& name, const QString& value);
    QStringList names() const;

private:
    std::vector<std::pair<QString, QString>> m_items;
};

// What the server holds: @@TRANCOUNT and XACT_STATE() (1 committable, -1 doomed, 0 none).
// A count of -1 says the back end cannot tell (a driver that speaks no T-SQL).
struct ServerTransaction {
    int count = -1;
    int state = 0;
    bool known() const { return count >= 0; }
};

enum class ParamRowStatus { Success, SuccessWithInfo, Error, Unused };

// One statement as a back end receives it.
struct Command {
    QString sql;                    // as the caller wrote it
    QString driverText;             // with "?" markers; the text itself when parameters are off
    QString queryId;                // optional name of the statement (the scripted session matches it)
    const Params* params = nullptr; // bound values; nullptr when parameters are off
    std::vector<int> markerParam;   // for each "?" in driverText: index into params
    int arraySize = 1;              // parameter sets to execute
    int arrayOffset = 0;
    bool direct = false;            // a plain batch: no prepare, no column metadata
    FormatOptions format;
    DbMessageCallback onMessage;    // info messages as soon as they arrive
    std::vector<ParamRowStatus>* rowStatus = nullptr;   // filled by array executions, errors too
};

// The results of one executed statement, read in order.
class DbCursor {
public:
    virtual ~DbCursor() = default;
    // The current result has columns (rows can be fetched).
    virtual bool hasColumns() const = 0;
    virtual const std::vector<FieldDef>& fields() const = 0;
    // Appends up to maxRows rows of the current result; 0 at its end.
    virtual int fetch(RowStore& out, int maxRows) = 0;
    // Row count of the current result when it has no columns; -1 when none.
    virtual qint64 rowCount() const = 0;
    // Moves to the next result; false when none is left (output parameters are then set).
    virtual bool nextResult() = 0;
    // Drops all that is left unread.
    virtual void cancel() = 0;
    // Output parameter values, by parameter index, once nextResult returned false.
    virtual std::vector<std::pair<int, QVariant>> outputValues() const { return {}; }
};

class DbSession {
public:
    virtual ~DbSession() = default;
    virtual void connect(const ConnectionParams& params, int loginTimeoutSeconds) = 0;
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;
    virtual std::unique_ptr<DbCursor> execute(const Command& cmd) = 0;
    virtual void setAutoCommit(bool on) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Savepoints of nested transactions, numbered from 1 by nesting depth.
    virtual void savepoint(int level) = 0;
    virtual void rollbackToSavepoint(int level) = 0;
    virtual void releaseSavepoint(int level) = 0;
    // Asks the server what it holds now, whoever opened it (the user's own BEGIN TRAN too).
    virtual ServerTransaction serverTransaction() { return {}; }
    // COMMIT TRANSACTION until the server holds `keep` levels: ends levels that no request of
    // the driver opened (BEGIN TRAN typed by the user) without touching the driver's own.
    virtual void commitLevelsAbove(int keep) { (void)keep; }
    // ROLLBACK TRANSACTION of everything the server holds, where the driver opened none.
    virtual void rollbackServerTransaction() {}
    virtual QString driverName() const = 0;
    virtual QString serverVersion() const = 0;
    // Key columns of a table; empty when it has none or the back end cannot tell.
    virtual QStringList primaryKey(const QString& catalog, const QString& schema,
                                   const QString& table) = 0;
    virtual bool supportsParamArrays() const { return false; }
    // The server speaks T-SQL (SQL Server through any of its drivers, and the scripted
    // session, which stands for one); generated statements may then use its functions.
    virtual bool transactSql() const { return true; }
    // The session's current database as the driver last heard it; empty when unknown.
    virtual QString currentDatabase() const { return QString(); }
    // The driver found the session's link to the server gone (a socket the server or the
    // network closed), whatever text its failure gave. No round trip.
    virtual bool linkDead() const { return false; }
    // A call waits on the server now (through the server-wait hook).
    virtual bool waiting() const { return false; }
    virtual void setMessageCallback(DbMessageCallback cb) { m_onMessage = std::move(cb); }

protected:
    DbMessageCallback m_onMessage;
};

#pragma once
// The scripted session: a back end that answers statements from a JSON fixture, records
// everything sent and fails on any statement the fixture does not expect.
//
// Fixture:
//   { "server": {"version": "13.00.4001", "driver": "scripted"},
//     "database": "master",
//     "primaryKeys": {"dbo.Orders": ["id"]},
//     "statements": [
//       { "sql": "select name from sys.databases",     (whitespace-normalised match)
//         "id": "qryDatabases",                          (or match by query id)
//         "database": "DB1", "params": ["dbo", null],    (optional conditions)
//         "once": true,                                  (answers once, then the next match)
//         "columns": [{"name": "name", "type": "sysname"}], "rows": [["master"]],
//         "rowsAffected": 1, "messages": ["..."],
//         "error": {"number": 208, "state": "42S02", "message": "...", "line": 1},
//         "results": [ {"columns": [...], "rows": [...]}, {"rowsAffected": 2}, {"error": {...}} ],
//                                                       (a result's own "messages" arrive as it is reached)
//         "triggerResults": [ {"columns": [...], "rows": [...]} ],
//                                                       (what a trigger the statement fires returns,
//                                                        sent before the entry's own results)
//         "outputs": {"RET": 0},
//         "delay": 0.5 } ] }                             (seconds before this entry answers,
//                                                        as on the TDS test server)
#include "platform/db/dbconnection.h"
#include "platform/db/dbsession.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <functional>
#include <stdexcept>

// A statement the fixture does not expect. Not a DbError, so no caller that tolerates
// server errors can swallow it. Its text names the statement by its first line with every
// literal masked, as it may reach a box of the program on the demo; the whole statement and
// its bound values go only to failures() and the failure handler, for a test's author.
class ScriptMismatch : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

struct ScriptedCall {
    QString sql;                 // as sent
    QString queryId;
    std::vector<QVariant> params;
    QString database;            // current database when it ran (after its own use lines)
};

class ScriptedBackEnd final : public DbSession {
public:
    explicit ScriptedBackEnd(const QString& fixturePath);   // throws DbError
    explicit ScriptedBackEnd(const QJsonObject& fixture);

    // Called with the full text of every unexpected statement before ScriptMismatch is
    // thrown; test harnesses report a failure from it. Returns the handler it replaces, so
    // that a test that installs its own can put the harness's back.
    static std::function<void(const QString&)> setFailureHandler(std::function<void(const QString&)> handler);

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
    // The server's count as SQL Server keeps it under the driver's requests: a begin nests,
    // a commit request ends one level (and begins the next in manual commit), a rollback
    // request ends every level. An entry's "trancount" sets it after the entry ran (a batch
    // of the user's BEGIN TRAN or COMMIT); an error marked "endsTransaction" ends it.
    ServerTransaction serverTransaction() override;
    void commitLevelsAbove(int keep) override;
    void rollbackServerTransaction() override;
    int tranCount() const { return m_tranCount; }
    QString driverName() const override;
    QString serverVersion() const override;
    QStringList primaryKey(const QString& catalog, const QString& schema, const QString& table) override;
    bool supportsParamArrays() const override { return true; }

    const std::vector<ScriptedCall>& calls() const { return m_calls; }
    QString currentDatabase() const override { return m_database; }
    QStringList failures() const { return m_failures; }
    // Texts (or ids) of "once" entries no statement has used yet: what a test expected to
    // be sent and was not.
    QStringList unusedOnceEntries() const;
    // connect, begin, commit, rollback, savepoint N, rollback to N, release N, disconnect
    QStringList events() const { return m_events; }

    // What every statement sent waits before it is answered, as a round trip to a server
    // would (benchmarks: round trips times latency).
    using Duration = std::chrono::microseconds;
    void setStatementDelay(Duration delay) { m_statementDelay = delay; }
    Duration statementDelay() const { return m_statementDelay; }
    // How the back end waits; a test can record the waits instead of sleeping.
    void setSleeper(std::function<void(Duration)> sleeper) { m_sleep = std::move(sleeper); }

    // From now on every statement fails whatever the fixture says (the failure roads of the
    // program): ServerError answers each with `error`; Dropped answers as a session the
    // server has dropped (SQLSTATE 08S01, from the driver), its commit and rollback too.
    // None answers from the fixture again.
    enum class Fault { None, ServerError, Dropped };
    void setFault(Fault fault, const DbError::Info& error = {});
    [[nodiscard]] Fault fault() const { return m_fault; }
    // Statements answered with the fault so far.
    [[nodiscard]] int faultedStatements() const { return m_faulted; }

    // From now on a statement the fixture does not know is recorded and answered with an
    // empty result instead of failing: for walks that look at where the statements of many
    // windows ran, not at what each was answered.
    void setAnswerUnknown(bool on) { m_answerUnknown = on; }

private:
    const QJsonObject* match(const QString& rest, const Command& cmd, int element);
    [[noreturn]] void fail(const Command& cmd, int element);
    [[noreturn]] void answerFault();

    // A fixture entry's id, and its text without its use lines, as match() compares them.
    struct Entry {
        QString id;
        QString text;          // folded white space
        QString useDatabase;   // the last use line's database
        bool hasText = false;
    };

    QJsonObject m_fixture;
    std::vector<QJsonObject> m_entries;
    std::vector<Entry> m_prepared;
    std::vector<char> m_used;
    std::vector<ScriptedCall> m_calls;
    QString m_database;
    QStringList m_failures;
    QStringList m_events;
    bool m_connected = false;
    Duration m_statementDelay{0};
    std::function<void(Duration)> m_sleep;
    Fault m_fault = Fault::None;
    DbError::Info m_faultError;
    int m_faulted = 0;
    bool m_answerUnknown = false;
    int m_tranCount = 0;
    bool m_manualCommit = false;
};

// A connection on a fixture, for tests: ScriptedSession db(path); loadX(db, ...).
class ScriptedSession : public Connection {
public:
    explicit ScriptedSession(const QString& fixturePath);
    // A fixture built in memory; `name` stands for its path in the "Server" parameter.
    ScriptedSession(const QJsonObject& fixture, const QString& name);
    ScriptedBackEnd& script() { return *static_cast<ScriptedBackEnd*>(backEnd()); }
    const std::vector<ScriptedCall>& calls() { return script().calls(); }
    QString currentDatabase() { return script().currentDatabase(); }
};

// The fixture file for "scripted:<name>": an absolute path, or a name looked up in the
// folders of QV_SCRIPTED_DIR (colon-separated) and the current folder, ".json" optional.
QString resolveFixturePath(const QString& name);

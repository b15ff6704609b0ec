#pragma once
// The table-access matrix's reads and its run, without widgets: the owner's tables, the
// statements of the trace files, and the plan of every distinct statement classified into
// matrix rows. Server errors reach the caller as DbError, except a statement's own plan.
#include "agent/fsqlcrud_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;
struct ServerKind;

// The owner's table names in the database, in the server's order. The connection stays in
// that database.
[[nodiscard]] QStringList loadCrudTables(Connection& db, const ServerKind& server, const QString& database,
                                         const QString& owner, bool showSysObj);

// Appends the statements of one trace file (fileLiteral from traceFileLiteral) recorded in
// the database, each as CrudStatementText makes it and once.
void readCrudTraceFile(Connection& db, const QString& fileLiteral, const QString& database, bool mask,
                       CrudStatementList& statements);

// The rows of one statement's estimated plan (the session in SHOWPLAN_ALL mode), classified
// in the order the server sends them. A plan the server cannot make gives no rows and no
// error: a captured statement may name a temporary table long gone. nullopt when the answer
// has not the plan's columns (the statement may have run).
[[nodiscard]] std::optional<QList<CrudRow>> crudPlanRows(Connection& db, const QString& statement,
                                                         const CrudTableFilter& filter);

// What the run asks of its window.
class CrudRunHooks {
public:
    virtual ~CrudRunHooks() = default;
    // Asked before each file and each statement; throws to end the run (Esc).
    virtual void checkCancel() = 0;
    // The tables asked for, once the files are read.
    virtual CrudTableFilter tableFilter() = 0;
    // The rows of one statement.
    virtual void addRows(QList<CrudRow>&& rows) = 0;
};

struct CrudRunInput {
    QString database;
    QStringList fileLiterals;   // the files to read, in this order
    bool mask = true;           // fold statements that differ only in literals
};

// How a run that did not fail ended.
enum class CrudRunEnd {
    Done,
    PlanModeNotOn,   // the probe came back as rows: no captured statement was sent
    NotAPlan,        // a statement's answer was no plan: the run stopped after it
};

// Reads every file, switches the session to the database and to plan mode, confirms the mode
// with the probe, and hands the classified plan rows of each distinct statement to the hooks:
// files + statements + 4 round trips. A captured statement is sent only while the server
// answers with plans, so an INSERT, UPDATE or DELETE of the trace never runs for real.
// "set showplan_all off" ends it on every way out; its own failure is thrown unless a
// server error is already on its way.
[[nodiscard]] CrudRunEnd runCrudMatrix(Connection& db, const CrudRunInput& input, CrudRunHooks& hooks);

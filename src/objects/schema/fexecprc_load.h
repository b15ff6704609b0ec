#pragma once
// What the procedure execution window reads and runs on its connection, without widgets.
#include "objects/schema/fexecprc_build.h"

#include "platform/db/dberror.h"

#include <optional>

class Connection;

// Whether schema.name in `database` is a table function; the read runs in that database.
[[nodiscard]] bool loadIsTableFunction(Connection& db, const ServerKind& server, const QString& database,
                                       const QString& schema, const QString& name);

// The program's parameters in binding order, each with its default as its first value.
[[nodiscard]] QList<ExecParam> loadExecParams(Connection& db, const ServerKind& server, const QString& database,
                                              const QString& schema, const QString& name, int objectType,
                                              bool tableFunction);

struct ExecRunResult {
    TExecStatus status = esRunning;
    QString output;                 // "【 実行後パラメータ値 】" and a block per parameter
    std::optional<DbError> error;   // what the window shows: the run's or the rows' error
    qint64 elapsedMs = 0;
};

// Runs the program with the typed values and writes the values after the run: a table
// function is not executed, its rows are selected with the same arguments. Throws
// ExecValueError, before anything is sent, for a value its type cannot take.
[[nodiscard]] ExecRunResult runExecProc(Connection& db, const ScriptEnv& env, const QString& database,
                                        const QString& schema, const QString& name, const QList<ExecParam>& params,
                                        bool tableFunction);

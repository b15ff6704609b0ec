#pragma once
// What the procedure execution window reads and runs on its connection, without widgets.
#include "objects/schema/fexecprc_build.h"

#include "platform/db/dberror.h"

#include <optional>

class Connection;

// The catalog type of schema.name in `database` ("P ", "FN", "TF"...), read in that
// database; empty when the catalog does not know the name.
[[nodiscard]] QString loadExecKind(Connection& db, const ServerKind& server, const QString& database,
                                   const QString& schema, const QString& name);

// The program's parameters in binding order, each with its default as its first value.
[[nodiscard]] QList<ExecParam> loadExecParams(Connection& db, const ServerKind& server, const QString& database,
                                              const QString& schema, const QString& name, int objectType,
                                              bool tableFunction);

struct ExecRunResult {
    TExecStatus status = esRunning;
    // "【 実行後パラメータ値 】" and a line per parameter (a table function's rows under its
    // result), then, when the program sent any, "【 実行結果 】" and its result sets,
    // messages and error in the order the server sent them.
    QString output;
    std::optional<DbError> error;   // what the window shows: the run's or the rows' error
    qint64 elapsedMs = 0;
};

// Runs the program with the typed values in the given form (execFormOf) and writes the
// values after the run: a table function is not executed, its rows are selected with the
// same arguments. A run that fails shows no value for its return value and OUTPUT
// parameters, since none came back. Throws ExecValueError, before anything is sent, for a
// value its type cannot take.
[[nodiscard]] ExecRunResult runExecProc(Connection& db, const ScriptEnv& env, const QString& database,
                                        const QString& schema, const QString& name, const QList<ExecParam>& params,
                                        ExecForm form);

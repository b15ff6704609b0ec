#pragma once
// The compile road of the source and trigger windows: the edited text runs inside one
// transaction on the connection (after the old object's drop), and a failure rolls it back
// so the old object survives. Also the error list's lines, their line numbers and the
// permissions an existing procedure or function keeps across its drop. No widgets.
#include "objects/common/fsource_build.h"
#include "objects/common/scriptenv_sql.h"

#include <QString>
#include <QStringList>

#include <functional>

class Connection;

// The error list's lines: the message cut at its line breaks, a line per piece. An error
// that knows its line in the batch starts with "Ln " + line + ": ".
[[nodiscard]] QStringList CompileErrorLines(const QString& message, int line);
// The index of the last editor line holding "CREATE " (capitals, as the header writes it);
// 0 when none does.
[[nodiscard]] int LastCreateLine(const QStringList& editorLines);
// Each line shaped as three characters, a non-zero number and a colon gets the number
// raised by offset: "Ln 12: x" with offset 2 reads "Ln 14: x". Other lines stay.
[[nodiscard]] QStringList ShiftErrorLines(const QStringList& lines, int offset);
// The editor row a double click on the list line jumps to: its number less one, 0 without
// a number, clamped to the editor's rows.
[[nodiscard]] int ErrorLineTarget(const QString& line, int editorLineCount);

// "drop procedure [s].[n]", "drop function …", "drop trigger …" (lower case, as the delete
// command and the compile send it).
[[nodiscard]] QString ModuleDropStatement(const ScriptEnv& env, ModuleKind kind, const QString& schema,
                                          const QString& name);

// The object's explicit permissions as statements to run after its text, each in a batch
// of its own: "go", then each GRANT or DENY (always schema-qualified) and "go". Nothing when
// it has none. Catalog errors reach the caller.
[[nodiscard]] QStringList ModuleGrantLines(Connection& db, const ScriptEnv& env, const QString& database,
                                           const QString& schema, const QString& name);

struct ModuleCompilePlan {
    QString use;         // the use line of the object's database; its failure ends the run
    QString drop;        // the use line and the drop of the old object; empty for a new one
    QStringList text;    // the editor's lines, batches between "go" lines
    QStringList after;   // statements that restore what the drop took; they start a batch
};

struct ModuleCompileResult {
    bool ok = true;
    // The compile ended its own transaction: the change is committed. False when it ran as a
    // savepoint in a transaction that was open already (AutoTran's or the user's BEGIN TRAN),
    // which keeps it until that transaction is committed or rolled back.
    bool committed = false;
    QString message;            // the failure's text
    int line = 0;               // its line in the failing batch, 0 when unknown
    // The compile ran inside a transaction that was open already, and the server left no
    // savepoint to return to: the whole transaction, earlier work included, was undone.
    bool outerUndone = false;
};

// The message of a compile that succeeded: one that ran inside an open transaction says
// that nothing is committed yet.
[[nodiscard]] QString CompileDoneText(const ModuleCompileResult& result);

// Runs one statement; runs a script batch by batch, the first error ending it. Both throw
// DbError.
using ModuleStatementRunner = std::function<void(const QString& statement)>;
using ModuleScriptRunner = std::function<void(const QStringList& lines)>;

// Starts a transaction on db (a savepoint inside one already open), runs the use line,
// drops the old object (its errors ignored), runs the text and the statements after it, and
// commits; on a failure rolls back as RollbackFailedRun does (the server asked whether it
// still holds the open transaction) and answers the failure. A failure to start the
// transaction is thrown.
[[nodiscard]] ModuleCompileResult RunModuleCompile(Connection& db, const ModuleCompilePlan& plan,
                                                   const ModuleStatementRunner& statement,
                                                   const ModuleScriptRunner& script);

#pragma once
// The source history the compile roads feed: the object's script before a compile of an
// existing object runs (before-image) and after a compile succeeded (after-image). The
// program installs the writer of the history files; until one is installed nothing is
// written. Callers pass the connection the compile runs on and the script env of their
// window, so the history reads the object there and names its files by that server.
#include <QString>

class Connection;
struct ScriptEnv;

class SourceHistory {
public:
    virtual ~SourceHistory() = default;
    // Both return when the file is written or skipped; a failure (folder, file, name-table
    // read) is thrown to the caller.
    virtual void SaveBeforeSource(Connection& db, const ScriptEnv& env, const QString& database,
                                  const QString& schema, const QString& name, int objectType) = 0;
    virtual void SaveAfterSource(Connection& db, const ScriptEnv& env, const QString& database,
                                 const QString& schema, const QString& name, int objectType) = 0;
};

// The installed history, or one that writes nothing.
[[nodiscard]] SourceHistory& CurrentSourceHistory();
// Installs `history` (nullptr: none); the caller keeps it alive while installed.
void SetSourceHistory(SourceHistory* history);

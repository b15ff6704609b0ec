#pragma once
// Opening the procedure execution window, whose library sits above the shell: the object
// list's run command, the workspace and the source window call it through the opener the
// program registers at start.
#include <QString>

#include <functional>

class TfrmObject;

using ExecProcOpener = std::function<void(TfrmObject& owner, const QString& database, const QString& schema,
                                          const QString& name, int objectType)>;
void SetExecProcOpener(ExecProcOpener opener);
[[nodiscard]] bool HasExecProcOpener();
// Opens the window for schema.name (type 51 or 52) of database; false when no opener is
// registered. What the opener throws reaches the caller.
bool OpenExecProc(TfrmObject& owner, const QString& database, const QString& schema, const QString& name,
                  int objectType);

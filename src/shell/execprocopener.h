#pragma once
// Opening the procedure execution window, whose library sits above the shell: the object
// list's run command, the workspace and the source window call it through the opener the
// program registers at start.
#include <QString>

#include <functional>

class TfrmObject;

// Builds the window; a failure destroys what was built and is thrown on. SilentAbort: the
// window for that program was open and came to the front.
using ExecProcOpener = std::function<void(TfrmObject& owner, const QString& database, const QString& schema,
                                          const QString& name, int objectType)>;
void SetExecProcOpener(ExecProcOpener opener);
[[nodiscard]] bool HasExecProcOpener();
// The opener registered, empty when none: for a caller that handles its failures itself (the
// object list's run command ends its loop at the first).
[[nodiscard]] ExecProcOpener RegisteredExecProcOpener();
// Opens the window for schema.name (type 51 or 52) of database, or brings it to the front;
// false when no opener is registered or the window could not be built. That failure is told
// here, naming the program, with the server's text; no window stays behind.
bool OpenExecProc(TfrmObject& owner, const QString& database, const QString& schema, const QString& name,
                  int objectType);
// The first line of that message: "プロシージャ dbo.usp の実行画面を開けませんでした。"
[[nodiscard]] QString ExecProcFailureText(const QString& schema, const QString& name, int objectType);

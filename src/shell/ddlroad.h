#pragma once
// The road every schema change of a definition window takes: the preview (when the user asks
// for previews), the caller's before-image, the run in the log window, and the wait for
// that window. The caller learns whether it may go on with its after-image, its new-object
// state and its reload.
#include <QString>
#include <QStringList>

#include <functional>

class TfrmObject;

struct DdlRequest {
    QStringList script;                // lines; a "go" line ends a batch
    // The object's database: the script runs there (a "use" line on top unless its first
    // statement is one for that database), as the preview shows. Empty only for scripts
    // that name every object's database themselves (server-level statements, msdb's).
    QString database;
    QString schema;                    // with objName: the preview's caption and file name
    QString objName;
    std::function<void()> beforeRun;   // saves the before-image once the script is to run
    // The script drops something it creates again: it runs in a transaction of its own (a
    // savepoint inside an open one), the first failing batch ends it whatever the
    // stop-on-error box says, and everything it did is rolled back.
    bool allOrNothing = false;
    // Literals (N'…' passwords) that are never shown or written: the preview and the log
    // show a mask in their place, the batches sent carry them.
    QStringList secrets;
};

enum class DdlOutcome {
    Done,       // ran through and was committed: save the after-image, clear new, reload
    NotRun,     // the preview was cancelled; nothing was sent
    Stopped,    // stopped at an error, aborted, or the commit failed: the road ends here
};

// The shell's services that windows of higher libraries call. Tests of those windows may
// install their own (SetServices) to record what would run.
class IShellServices {
public:
    virtual ~IShellServices() = default;
    // Runs request.script on owner's connection; see DdlOutcome. Errors of the script are
    // shown in the log window, never thrown; the caller's WaitProc is included.
    virtual DdlOutcome runDdl(TfrmObject& owner, DdlRequest request) = 0;
};

[[nodiscard]] IShellServices& services();
// Replaces the services (nullptr: the program's own again).
void SetServices(IShellServices* replacement);

// The program's DDL road, which services() runs unless replaced.
[[nodiscard]] DdlOutcome RunDdl(TfrmObject& owner, DdlRequest request);

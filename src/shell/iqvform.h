#pragma once
#include <QString>

#include <functional>

class QMenu;
class QWidget;

// What the main window asks of a child window. Before the program ends: a window that holds
// unsaved changes offers to compile them in CloseQuery; false keeps the whole program open.
// An object list window answers for the windows it owns as well. CloseQuery only asks: every
// window must stay as it was until the last window has answered, since a later Cancel keeps
// them all.
class IQvForm {
public:
    virtual ~IQvForm() = default;
    // Before any window of a close asks: what would stop the close once the questions began
    // (a cell holding text it refuses, met as the edits being typed are listed) throws here,
    // so that nothing is asked, compiled or sent first.
    virtual void PrepareClose() {}
    virtual bool CloseQuery() = 0;
    // Once every window has answered CloseQuery: what the answers decided that changes the
    // server (an object list window writes or drops the edits being typed in its connection's
    // grids and ends its transaction as the user said). False when it failed and was told:
    // the close stops there.
    virtual bool CarryOutClose() { return true; }
    // CarryOutClose ran but the close stopped at another window: the window goes on from
    // where its own step left it (AutoTran's next transaction opens where one ended).
    virtual void CloseStopped() {}
    // The window goes now: what CloseQuery had to leave in place (results shown in grids,
    // their open reads) is let go here.
    virtual void ReleaseForClose() {}
    // The reload request the main window sends to the active window (F5 outside an editor):
    // a definition window reads its object again, an object list window refills its list.
    virtual void ReloadRequest() {}
    // The object list window whose connection the window works on; nullptr for none.
    virtual QWidget* OwnerForm() const { return nullptr; }
    // The set of open connections changed (a connection window opened or closed).
    virtual void DBChange() {}
    // The window's own menu, shown in the main window's menu bar while the window is active;
    // nullptr for none. The window keeps owning it.
    virtual QMenu* MergedMenu() const { return nullptr; }
};

// One step of a close: a failure (a refusal, a server error, any exception) is told after
// `stopped` ("終了を中止しました。") and stops the close, as a false does; a SilentAbort was
// told where it happened.
bool RunCloseStep(const std::function<bool()>& step, const QString& stopped);

// Asks form whether it may close (RunCloseStep; `stopped` empty: the window's own close). A
// failure keeps the window open: closing would drop what it holds.
bool AskCloseQuery(IQvForm& form, const QString& stopped = QString());

// form.CarryOutClose() as a step of the close; a failure also lets the window go on from
// where the step left it (CloseStopped).
bool CarryOutCloseStep(IQvForm& form, const QString& stopped);

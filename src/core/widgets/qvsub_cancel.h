#pragma once
// Long work runs on the GUI thread. These let it show that it is busy and let the user stop
// it with Esc: a loop holds a CancelScope and calls pollCancel() once per item.
#include <Qt>

#include <functional>

#include <optional>

class QEventLoop;
class QObject;

// Shows a cursor over the whole program for its lifetime; nested ones stack and each
// restores what was before, also when an exception passes.
class OverrideCursor {
public:
    explicit OverrideCursor(Qt::CursorShape shape);
    ~OverrideCursor();
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;
};

class WaitCursor : public OverrideCursor {
public:
    WaitCursor() : OverrideCursor(Qt::WaitCursor) {}
};

// The arrow over a dialog that the user must answer in the middle of work that shows the
// wait cursor; nothing changes when no cursor is overridden.
class ArrowOverBusy {
public:
    ArrowOverBusy();

private:
    std::optional<OverrideCursor> m_arrow;
};

// One operation the user may stop with Esc: the wait cursor shows, and the cancel flag starts
// cleared and is cleared again when the outermost scope ends.
class CancelScope {
public:
    CancelScope();
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    WaitCursor m_wait;
};

// Lets pending events run (paints, timers, status texts), at most every few dozen
// milliseconds, while input to the program's windows is swallowed: Esc sets the cancel flag,
// any other key, click or close request is dropped. A modal box opened meanwhile gets its
// input as usual. Returns the cancel flag, which stays set until the scope ends.
bool pollCancel();

// The cancel poll under the name long loops have always used.
inline bool EscPressed()
{
    return pollCancel();
}

// Runs the pending events now; inside a CancelScope input is swallowed as in pollCancel().
void processPendingEvents();

// Waits on loop (until its exit()) with the program busy as under pollCancel(): events and
// timers run, input to the program's windows is swallowed, and Esc sets the cancel flag and
// calls onCancel. For waits that end on a signal rather than in a loop over items;
// use it inside a CancelScope.
void runBusyLoop(QEventLoop& loop, const std::function<void()>& onCancel = {});

// A step the program is in the middle of (a grid's read, write or sort, a commit or rollback):
// the work WhenIdle holds back waits until every one has ended.
class StepScope {
public:
    StepScope();
    ~StepScope();
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;
    [[nodiscard]] static bool active();
};

// The program waits for the user's input and nothing else: no box or other modal window, no
// menu, no statement on a server, no operation the user may stop with Esc, no StepScope.
[[nodiscard]] bool ProgramIdle();

// Frees now what waits for deferred deletion (a window closed, with its grids) as far as the
// event loop would here: a step that lets events run would otherwise have it freed under it.
// A step that runs when the program is idle calls it first, then checks that what it works
// on is still there.
void DeleteClosedObjects();

// Runs step once, the first time the event loop is about to wait while ProgramIdle: never in
// a box's event loop, nor in the events a long step lets run, nor in the middle of a step.
// Nothing runs when context is gone first, also when it goes with a window closed since the
// step was queued (DeleteClosedObjects). The step catches its own failures: nothing may leave
// an event loop.
void WhenIdle(QObject* context, std::function<void()> step);

// After a failure that no handler caught: gives back the wait cursors and the Esc state that
// a finished operation would have given back. An operation still running (one whose scope is
// pumping events while the failure came) keeps its own until it ends.
void RestoreBusyState();

#pragma once
// The program's wait for a statement the server has not answered yet: the windows keep
// painting, input is swallowed as under pollCancel(), and Esc stops the statement.
#include <functional>

class ServerCall;

// Waits until call has finished, with the program busy as inside runBusyLoop(): events and
// timers run, input to the program's windows is swallowed, and Esc cancels the call on the
// server (it then fails with a DbError whose stopped() is true). Once the call has waited
// ServerWaitNoticeMs(), notice(true) says so (the status line), and notice(false) follows
// when it ends.
void WaitOnServer(ServerCall& call, const std::function<void(bool waiting)>& notice);

// How long a statement waits before the program says so, in milliseconds.
[[nodiscard]] int ServerWaitNoticeMs();
// Tests shorten it, and give the one they found back.
void SetServerWaitNoticeMs(int ms);

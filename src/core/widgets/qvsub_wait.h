#pragma once
// The program's wait for a statement the server has not answered yet: the windows keep
// painting, input is swallowed as under pollCancel(), Esc stops the statement, and a stop the
// server does not answer can be given up.
#include <QString>

#include <functional>

class ServerCall;
enum class ServerRequest;

// What the status line says of a wait.
enum class ServerWaitState {
    Waiting,       // a statement Esc can stop
    WaitingOnly,   // a request of the driver's (commit, rollback, autocommit) Esc cannot stop
    StopAsked,     // Esc was pressed: the program waits for the server to answer the stop
    Ended,
};

// Waits until call has finished, with the program busy as inside runBusyLoop(): events and
// timers run, input to the program's windows is swallowed, and Esc cancels the call on the
// server (it then fails with a DbError whose stopped() is true). Once the call has waited
// ServerWaitNoticeMs(), or at once when Esc is pressed, notice says what the program waits
// for (the status line), and notice(Ended) follows when it ends. When the call has not ended
// ServerGiveUpOfferMs() after Esc, the user is asked whether to give the connection up
// (ServerGiveUpQuestion()); はい gives the call up and the wait ends at once, いいえ waits on,
// and Esc asks again.
void WaitOnServer(ServerCall& call, const std::function<void(ServerWaitState)>& notice);

// The question offering to give up a connection (named as its entry, where it has one) whose
// server does not answer a stop; for a commit or rollback request, that the request has
// reached the server and what became of it will not be known.
[[nodiscard]] QString ServerGiveUpQuestion();
[[nodiscard]] QString ServerGiveUpQuestion(const QString& connection, ServerRequest request);

// How long a statement waits before the program says so, in milliseconds.
[[nodiscard]] int ServerWaitNoticeMs();
// Tests shorten it, and give the one they found back.
void SetServerWaitNoticeMs(int ms);
// How long the program waits for the server to answer a stop before it offers to give the
// connection up, in milliseconds; tests shorten it as they do the notice.
[[nodiscard]] int ServerGiveUpOfferMs();
void SetServerGiveUpOfferMs(int ms);

#pragma once
// A change of the program's own run as one unit of work, so that a failure or a stop takes
// all of it back and the user hears what the server then holds; and the words for a failure
// that lost the session.
#include "platform/db/dbsession.h"

#include <QString>

#include <functional>

class Connection;
class DbError;
enum class ServerRequest;

// Runs body in a transaction of the program's own when the server holds none, or under a
// savepoint of the one it holds (AutoTran's, the user's BEGIN TRAN), and commits (or keeps
// for the outer level) what it did. When body throws, the unit is rolled back and the failure
// goes on: a stop gains `undoneWhenStopped` and what the server then holds (the transaction
// around it may stay open or have ended), a server's refusal `undoneWhenRefused` (empty: the
// refusal alone, where it leaves nothing done to take back), and a unit whose savepoint the
// server had ended says the whole transaction went.
void RunAsUnit(Connection& conn, const std::function<void()>& body, const QString& undoneWhenStopped,
               const QString& undoneWhenRefused);

// The text to tell a failure on conn by: for a session the network or the server dropped
// (Connection::lostBy) that the connection, named by its label, is lost, with the driver's
// text as the reason; any other failure's own text.
[[nodiscard]] QString SessionFailureText(const Connection& conn, const DbError& failure);

// For a failure on a session the user gave up: the commit or rollback request that was on the
// server then (its outcome unknown), also in the failures of every later call; Statement for
// any other failure.
[[nodiscard]] ServerRequest GivenUpRequestOf(const DbError& failure);
// The same for the failure's text, as a box passes it on.
[[nodiscard]] ServerRequest GivenUpRequestOf(const QString& failureText);

// The first words for a statement stopped at Esc where nothing took it back (a SQL window's
// batch, a script's): the stop was asked, and the statement running may have been finished
// before the server took it, since the driver drops what the server sends after the stop,
// that statement's count included. Never a stop alone for work the server may have done.
[[nodiscard]] QString StopAskedText();

// What the program knows of a batch stopped at Esc once the server has answered the stop.
struct StoppedBatch {
    QString text;                  // the batch as it was sent
    bool openBefore = false;       // a transaction was open when it was sent
    bool xactAbortBefore = false;  // an earlier statement of the session named XACT_ABORT
    bool endFound = false;         // meanwhile the program found the server had ended what it held
    ServerTransaction after;       // what the server holds now (count -1: it could not tell)
};

// Why the statements a stopped batch had finished may have been rolled back, where anything
// says so: the batch's own ROLLBACK; XACT_ABORT, which may be on (the server then rolls the
// transaction back at the stop); or a transaction open before the batch that is gone or can
// no longer commit although the batch neither commits nor rolls back (an error ended it).
enum class StoppedWorkRisk { None, Rollback, XactAbort, Error };
[[nodiscard]] StoppedWorkRisk StoppedWorkRiskOf(const StoppedBatch& batch);
// The line that says so; empty for None.
[[nodiscard]] QString StoppedWorkRiskText(StoppedWorkRisk risk);

#pragma once
// The transaction steps of windows that run statements outside the DDL road (administration
// commands, agent and data tools): what is open is committed first, so that the command
// does not run inside uncommitted work, and with AutoTran a new transaction follows, as after
// every commit the program makes. Work the program did not begin (a BEGIN TRAN typed in a
// SQL window, alone or inside AutoTran's transaction) is committed only when the user says
// so; a "no" leaves it open and the command does not run.
#include <QString>

#include <functional>

class Connection;
struct ServerTransaction;

// Asked before a commit would end levels the user began: `text` says what will be committed.
// True commits; false keeps the transaction open and stops the command.
using CommitQuestion = std::function<bool(const QString& text)>;
// Installs the question the steps below ask (the windows' message box; tests their answers)
// and returns the one it replaces. Without one nothing the user began is committed.
CommitQuestion setCommitQuestion(CommitQuestion ask);

// Asks before a commit would end levels the user began, as `held` (the server's answer just
// read) shows them; `purpose` closes the question: why everything must be committed and what
// "no" leaves. True when none of the user's levels is open or the user agreed; false when the
// user kept them (nothing is sent). Throws DbError when the transaction cannot commit any more.
[[nodiscard]] bool askCommitOfUserLevels(Connection& connection, const ServerTransaction& held, const QString& purpose);
// Levels of the server's transaction that the user began (a BEGIN TRAN typed in a SQL
// window), asked now; 0 where the back end cannot tell.
[[nodiscard]] int userTransactionLevels(Connection& connection);
// Commits what the session holds before a command that must not run inside it. AutoTran's
// own transaction is committed as it stands; levels the user began only after the question.
// Returns false when the user kept them open (nothing was sent). A commit the server refuses
// throws DbError saying so (the command cannot run in the transaction it left); a
// transaction the server had already ended is told by the connection's ended hook.
[[nodiscard]] bool commitOpenTransaction(Connection& connection);
// With Option.AutoTran on and no transaction open, starts one; a refused start is dropped:
// the next statements run in automatic commit, and the main window's commands can start
// one again.
void restartAutoTransaction(Connection& connection);
// The whole step around one command: commitOpenTransaction, the command, then
// restartAutoTransaction whatever the command ended with, then its failure if any. Returns
// false (and runs nothing) when the user kept the open work.
[[nodiscard]] bool runOutsideTransaction(Connection& connection, const std::function<void()>& command);

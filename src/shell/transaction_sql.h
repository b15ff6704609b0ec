#pragma once
// The transaction steps of windows that run statements outside the DDL road (administration
// commands, agent and data tools): what is open is committed first, so that the command
// does not run inside the user's uncommitted work, and with AutoTran a new transaction
// follows, as after every commit the program makes.
class Connection;

// Commits the open transaction (its outermost level); a refused commit is dropped: the
// command goes on and the server tells its own error if the transaction still stands in
// its way.
void commitOpenTransaction(Connection& connection);
// With Option.AutoTran on and no transaction open, starts one; a refused start is dropped:
// the next statements run in automatic commit, and the main window's commands can start
// one again.
void restartAutoTransaction(Connection& connection);

#pragma once
// The one handler of the windows' user actions (commands, drop-downs, page changes): what
// a failure the action let through shows, and nothing when the user already answered.
#include <QString>

#include <exception>
#include <functional>

// A file the action could not read or write shows its reason alone (the box names no path
// the user did not see); any other failure shows its text (the server's for a DbError).
// A context (the window's caption) goes first, so the box says where the failure comes from.
void ShowActionError(const std::exception& e, const QString& context = QString());

// Runs action: SilentAbort ends it quietly, any other failure is shown by ShowActionError.
// False when the action did not run through.
bool RunWindowAction(const std::function<void()>& action, const QString& context = QString());

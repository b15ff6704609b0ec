#pragma once
// The one handler of the windows' user actions (commands, drop-downs, page changes): what
// a failure the action let through shows, and nothing when the user already answered.
#include <exception>
#include <functional>

// A file the action could not read or write shows its reason alone (the box names no path
// the user did not see); any other failure shows its text (the server's for a DbError).
void ShowActionError(const std::exception& e);

// Runs action: SilentAbort ends it quietly, any other failure is shown by ShowActionError.
// False when the action did not run through.
bool RunWindowAction(const std::function<void()>& action);

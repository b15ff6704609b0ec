#pragma once
// User commands on an object list window: a named SQL text run once, or once per selected
// object with its placeholders filled, directly or in new SQL windows.
#include "operations/usercmd_model.h"

#include <QString>

class TfrmObject;

// The command's document as the run reads it; SilentAbort when it is missing, not XML,
// refused or holds a Boolean that is none.
[[nodiscard]] UserCommandValue GetCommandValue(const QString& name);

// Runs command `name` on list's connection.
void RunUserCommand(TfrmObject& list, const QString& name);

// Registers RunUserCommand as the object list windows' user-command runner.
void InstallUserCommands();

#pragma once
// The security windows' hidden writers: each window's loader and builder, without a window,
// registered in ScriptWriters() for the window's codes; and a second registry for the
// writers of a principal's permission script, which the principal list's output calls.
#include "objects/common/scriptwriter_sql.h"

#include <QStringList>

#include <functional>
#include <optional>

// Reads the object and builds its script (the DROP script when the env's script option Drop
// is on, else the CREATE script); nullopt when the object is not there.
using SecurityScriptBuilder =
    std::function<std::optional<QStringList>(Connection& db, const ScriptRequest& request, const ScriptEnv& env)>;

// A writer over build: a missing object answers Missing and writes nothing; the items reach
// the sink with repeated "use" lines dropped (unless keepRepeatedUse: a user's script holds
// none, and its own stay as built) and, with the script option NullLine, blank lines.
[[nodiscard]] ScriptWriter SecurityScriptWriter(SecurityScriptBuilder build, bool keepRepeatedUse = false);

// The permission-script writers of logins (119), users (3) and roles (68).
[[nodiscard]] ScriptWriterRegistry& ResourceScriptWriters();

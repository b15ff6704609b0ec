#pragma once
// What a definition window's builders and loaders read of the connection it works on:
// its server (version as the connection reports it, possibly forced; Azure) and the script
// env of the window's source mode and the connection's database, schema and server name.
#include "objects/common/scriptenv_sql.h"

class TqvForm;

// An empty kind without an owner.
[[nodiscard]] ServerKind FormServer(const TqvForm& form);
// The program's options as they stand now; the connection's names are empty without an owner.
[[nodiscard]] ScriptEnv FormScriptEnv(const TqvForm& form);

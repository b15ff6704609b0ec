#pragma once
// The script of one object by its type code, through the writers the window units
// registered: the DROP text and then the CREATE text, or the CREATE text alone.
#include "objects/common/scriptenv_sql.h"
#include "objects/common/scriptwriter_sql.h"

class Connection;

// With AppendDrop the writer runs twice: first with Drop as env carries it (the DROP text
// when on), then with Drop off (the CREATE text); without it only the second time. Each run
// works on its own copy of env, so the caller's options never change, and the CREATE run
// comes also when the first one failed. Never throws: the worse of the two results comes
// back with its reason (a code without a writer fails and writes nothing). A failed or
// missing object leaves the stream as it was, as the registry's sink does; the DROP text
// reaches the stream only together with a CREATE text.
[[nodiscard]] ScriptWriteResult OutputScript(const ScriptWriterRegistry& writers, Connection& db, const ScriptEnv& env,
                                             int ObjectType, const ScriptRequest& request, const ScriptStream& stream,
                                             bool AppendDrop);
// The same through the program's registry (ScriptWriters()).
[[nodiscard]] ScriptWriteResult OutputScript(Connection& db, const ScriptEnv& env, int ObjectType,
                                             const ScriptRequest& request, const ScriptStream& stream,
                                             bool AppendDrop);

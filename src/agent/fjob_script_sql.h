#pragma once
// The job read without a window, and its hidden script writer (type 97), which script
// output and the job list find through the writer registry.
#include "agent/fjob_build.h"
#include "objects/common/scriptwriter_sql.h"

#include <optional>

class Connection;

// The job as its window would show it after a load; nullopt when no job has that name.
[[nodiscard]] std::optional<JobDef> loadJobDef(Connection& db, const QString& jobName);

// request.name is the job. With the script option Drop the delete statement, else the
// creation script; a job that is not there is missing and writes nothing.
ScriptWriteResult writeJobScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env, ScriptSink& sink);

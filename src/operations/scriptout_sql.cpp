#include "operations/scriptout_sql.h"

namespace {

int severity(ScriptWriteStatus status)
{
    switch (status) {
    case ScriptWriteStatus::Written:
        return 0;
    case ScriptWriteStatus::Missing:
        return 1;
    case ScriptWriteStatus::Failed:
        return 2;
    }
    return 2;
}

// The worse status with its reason (the first run's when both are as bad); what Esc ended or left out counts from both runs.
ScriptWriteResult worse(const ScriptWriteResult& first, const ScriptWriteResult& second)
{
    ScriptWriteResult result = severity(first.status) >= severity(second.status) ? first : second;
    result.interrupted = first.interrupted || second.interrupted;
    result.skipped = first.skipped;
    result.skippedReasons = first.skippedReasons;
    for (qsizetype i = 0; i < second.skipped.size(); ++i) {
        if (!result.skipped.contains(second.skipped[i])) {
            result.skipped << second.skipped[i];
            result.skippedReasons << second.skippedReasons.value(i);
        }
    }
    return result;
}

} // namespace

ScriptWriteResult OutputScript(const ScriptWriterRegistry& writers, Connection& db, const ScriptEnv& env,
                               int ObjectType, const ScriptRequest& request, const ScriptStream& stream,
                               bool AppendDrop)
{
    ScriptWriteResult dropResult;
    if (AppendDrop)
        dropResult = writers.write(ObjectType, db, request, env, stream);
    ScriptEnv create = env;
    create.script.Drop = false;
    const ScriptWriteResult createResult = writers.write(ObjectType, db, request, create, stream);
    return AppendDrop ? worse(dropResult, createResult) : createResult;
}

ScriptWriteResult OutputScript(Connection& db, const ScriptEnv& env, int ObjectType, const ScriptRequest& request,
                               const ScriptStream& stream, bool AppendDrop)
{
    return OutputScript(ScriptWriters(), db, env, ObjectType, request, stream, AppendDrop);
}

/*
 * Turns a builder into a writer that touches the sink only after the build has found its object,
 * and keeps the permission-script registry.
 */
#include "security/secscript_sql.h"

ScriptWriter SecurityScriptWriter(SecurityScriptBuilder build, bool keepRepeatedUse)
{
    return [build = std::move(build), keepRepeatedUse](Connection& db, const ScriptRequest& request,
                                                       const ScriptEnv& env, ScriptSink& sink) {
        const std::optional<QStringList> items = build(db, request, env);
        if (!items)
            return ScriptWriteResult::missing();
        WriteScriptItems(sink, *items, env, keepRepeatedUse);
        return ScriptWriteResult::written();
    };
}

ScriptWriterRegistry& ResourceScriptWriters()
{
    // Created on the first call, so registration works however early it runs.
    static ScriptWriterRegistry registry;
    return registry;
}

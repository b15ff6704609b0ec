/*
 * Reads an Agent job from the server into one JobDef and turns it into a creation or delete
 * script. loadJobDef asks for the header first and goes on to the steps and schedules only when
 * there is one. writeJobScript builds on that result, so a job that does not exist is reported as
 * missing before the sink is touched, for a delete script as well.
 */
#include "agent/fjob_script_sql.h"

#include "agent/fjob_load.h"

using namespace Qt::StringLiterals;

std::optional<JobDef> loadJobDef(Connection& db, const QString& jobName)
{
    const std::optional<JobHeader> header = loadJobHeader(db, jobName);
    if (!header)
        return std::nullopt;
    JobDef job;
    job.name = jobName;
    job.enabled = header->enabled;
    job.description = header->description;
    job.category = GetCatName_Ja(header->category);
    job.owner = header->owner;
    job.steps = loadJobSteps(db, jobName);
    for (const QStringList& step : std::as_const(job.steps)) {
        // A step numbered 2 and named "Backup" becomes "2:Backup". The start step takes exactly
        // this text, so it equals one of startStepItems; it keeps its default when no step number
        // matches the header.
        const QString item = step.value(jscNumber) + u':' + step.value(jscName);
        job.startStepItems << item;
        if (step.value(jscNumber) == header->startStepId)
            job.startStepText = item;
    }
    job.schedules = loadJobSchedules(db, jobName);
    return job;
}

ScriptWriteResult writeJobScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env, ScriptSink& sink)
{
    const std::optional<JobDef> job = loadJobDef(db, request.name);
    if (!job)
        return ScriptWriteResult::missing();
    const int version = env.server.version;
    WriteScriptItems(sink, env.script.Drop ? jobDropScript(job->name, version) : jobCreateScript(*job, version), env);
    return ScriptWriteResult::written();
}

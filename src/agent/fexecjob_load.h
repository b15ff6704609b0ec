#pragma once
// The job run window's reads on its connection, without widgets. Server errors reach the
// caller as DbError.
#include "agent/fexecjob_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// The job's id (a GUID as text), nullopt when no job has that name.
[[nodiscard]] std::optional<QString> loadExecJobId(Connection& db, const QString& jobName);
// The Agent service's state text ("Running." while it runs).
[[nodiscard]] QString loadAgentState(Connection& db);

struct JobStepList {
    QStringList names;   // in the server's order
    int start = -1;      // the start step's index in names
};
[[nodiscard]] JobStepList loadExecJobSteps(Connection& db, const QString& jobId);
[[nodiscard]] JobRunClock loadJobRunClock(Connection& db);
// The history rows after instance `afterInstance` written since `since`, in the server's order.
[[nodiscard]] QList<JobHistoryRow> loadJobHistory(Connection& db, const QString& jobId, int afterInstance,
                                                  const JobRunClock& since);
// Whether the Agent reports the job idle (not running, not between retries).
[[nodiscard]] bool loadJobIdle(Connection& db, const QString& jobId);

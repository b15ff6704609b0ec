#pragma once
// The shared schedule window without widgets: its catalog texts, the schedule and its job
// attachments as read, the scripts (create, change, delete) and the hidden script writer
// (type 117).
#include "agent/jobschedule_model.h"
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptwriter_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;
struct ServerKind;

// A job of the server and whether the schedule is attached to it (now and as read).
struct ScheduleJob {
    QString name;
    bool checked = false;
    bool savedChecked = false;
};

struct ScheduleDef {
    QString id;                // empty for a new schedule
    QString savedName;         // the name as read
    ScheduleValues values;
    QList<ScheduleJob> jobs;   // every job of the server, in the server's order
};

// Every job with '1' when the schedule :SCID is attached to it, else '0'.
[[nodiscard]] CatalogQuery scheduleJobsQuery();
// The schedule's name, enabled flag, the ten frequency values and its uid: by :SCHEDULE_ID
// from version 9; below it the schedules of the job :JOB_NAME, by :SCHEDULE_ID.
[[nodiscard]] CatalogQuery scheduleReadQuery(const ServerKind& server);
// The id of the schedule a re-creation made: from 9 the highest id of this login's schedules
// of that name; below 9 the job's schedule of that name.
[[nodiscard]] QString scheduleNewIdSql(const ServerKind& server, const QString& name, const QString& job);

[[nodiscard]] QList<ScheduleJob> loadScheduleJobs(Connection& db, const QString& scheduleId);
// The catalog row of the schedule (the twelve values), nullopt when there is none.
[[nodiscard]] std::optional<QStringList> loadScheduleRow(Connection& db, const ServerKind& server,
                                                         const QString& scheduleId, const QString& firstJob);
// The first column of the first row of scheduleNewIdSql; empty when none came.
[[nodiscard]] QString loadNewScheduleId(Connection& db, const ServerKind& server, const QString& name,
                                        const QString& job);

// The first job checked, from the top; empty when none is.
[[nodiscard]] QString firstCheckedJob(const ScheduleDef& def);
[[nodiscard]] QStringList scheduleCreateScript(const ScheduleDef& def, int version);
[[nodiscard]] QStringList scheduleAlterScript(const ScheduleDef& def, int version);
[[nodiscard]] QStringList scheduleDropScript(const ScheduleDef& def, int version);

// request.name is the schedule id. With the script option Drop the delete statement, else
// the creation script; an id that is not there is missing and writes nothing.
ScriptWriteResult writeScheduleScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                      ScriptSink& sink);

#pragma once
// The job window's catalog reads, one named text each, and their loaders. Server errors
// reach the caller as DbError.
#include "agent/fjob_model.h"
#include "objects/common/catalog_sql.h"

#include <optional>

class Connection;
struct ServerKind;

// Logins that may own a job; in master. syslogins below version 9, the server principals
// from 9 on.
[[nodiscard]] CatalogQuery jobLoginQuery(const ServerKind& server);
// The header of the job named :NAME: owner, category, description, enabled, start step id.
[[nodiscard]] CatalogQuery jobHeaderQuery();
// Every step of :JOBNAME; one step (:JOBNUMB) of it.
[[nodiscard]] CatalogQuery jobStepsQuery();
[[nodiscard]] CatalogQuery jobStepQuery();
// The schedules of :JOBNAME.
[[nodiscard]] CatalogQuery jobSchedulesQuery();
// The server's schedules whose id is like :ID2, in the schedule grid's field order.
[[nodiscard]] CatalogQuery jobScheduleLookupQuery();
// The users of the database a step runs in (read there: the text names no database).
[[nodiscard]] CatalogQuery jobStepUserQuery(const ServerKind& server);
// The job categories; the name is field 2.
[[nodiscard]] CatalogQuery jobCategoryQuery();

[[nodiscard]] std::optional<JobHeader> loadJobHeader(Connection& db, const QString& jobName);
// The name of step `stepId` of the job, nullopt when there is none.
[[nodiscard]] std::optional<QString> loadJobStepName(Connection& db, const QString& jobName, const QString& stepId);
// Step grid rows in the server's order.
[[nodiscard]] QList<QStringList> loadJobSteps(Connection& db, const QString& jobName);
// Schedule grid rows in the server's order.
[[nodiscard]] QList<ScheduleRow> loadJobSchedules(Connection& db, const QString& jobName);
// The server's schedules whose id matches the pattern ("%" for all), as grid rows.
[[nodiscard]] QList<ScheduleRow> loadScheduleLookup(Connection& db, const QString& idPattern);
// The category names as the window shows them.
[[nodiscard]] QStringList loadJobCategories(Connection& db);
[[nodiscard]] QStringList loadJobLogins(Connection& db, const ServerKind& server);
// The users of `database`, read in it (the session stays there).
[[nodiscard]] QStringList loadJobStepUsers(Connection& db, const ServerKind& server, const QString& database);

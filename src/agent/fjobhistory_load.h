#pragma once
// The job history window's reads, without widgets. Server errors reach the caller as DbError.
#include <QString>
#include <QStringList>

#include <vector>

class Connection;

// The names of every job of the server, in name order.
[[nodiscard]] QStringList loadHistoryJobNames(Connection& db);
// The running jobs' rows (the job, all of them for ""), their first three columns.
[[nodiscard]] std::vector<QStringList> loadRunningJobs(Connection& db, const QString& job);
// The history rows of historySql: jobCount entries of the job box, the job ("" for every
// job), with the step lines or the outcomes only.
[[nodiscard]] std::vector<QStringList> loadHistoryRows(Connection& db, int jobCount, const QString& job, bool steps);

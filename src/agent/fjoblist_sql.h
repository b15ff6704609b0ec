#pragma once
// What the job list window sends and shows, without widgets: the reads of the jobs and the
// schedules, the texts of their list items, the delete, enable and disable statements, and
// where a script file of an item goes.
#include <QString>
#include <QStringList>

inline constexpr int kJobListJobType = 97;
inline constexpr int kJobListScheduleType = 117;

// One batch: the categories into a temporary table, then the jobs (name, owner, category,
// enabled, created, last run date, last run time, description, id).
[[nodiscard]] QString jobListSql();
// From version 9 every schedule; below, the schedules of the job bound to :JOBNAME.
[[nodiscard]] QString scheduleListSql(int version);

// "有効" for an enabled value reading "1", else "無効".
[[nodiscard]] QString jobStateText(const QString& enabled);
// "yyyy/MM/dd HH:mm:ss" from msdb's yyyymmdd and hhmmss; empty when the date has not exactly
// eight characters (the job never ran).
[[nodiscard]] QString jobLastRunText(const QString& date, const QString& time);
// A job list item from a row of jobListSql: the caption, then owner, category (in Japanese
// where known), state, created, last run, description and the job id.
[[nodiscard]] QStringList jobItemTexts(const QStringList& row);
// A schedule item from a row of sp_help_schedule (version 9 on): caption, id, created,
// state, job count.
[[nodiscard]] QStringList scheduleItemTexts(const QStringList& row);
// Below version 9 from a row of sp_help_jobschedule and its job: caption, id, created,
// state, job name, job id.
[[nodiscard]] QStringList jobScheduleItemTexts(const QStringList& row, const QString& jobName, const QString& jobId);

// A schedule id as the server gave it, as a number: it goes into statements unquoted.
[[nodiscard]] QString scheduleIdText(const QString& id);

[[nodiscard]] QString deleteJobSql(const QString& jobId, int version);
[[nodiscard]] QString deleteScheduleSql(const QString& scheduleId, bool deleteAttached);
[[nodiscard]] QString deleteJobScheduleSql(const QString& jobId, const QString& name);
[[nodiscard]] QString enableJobSql(const QString& jobId, bool enable);
[[nodiscard]] QString enableScheduleSql(const QString& scheduleId, bool enable);
[[nodiscard]] QString enableJobScheduleSql(const QString& jobId, const QString& name, bool enable);

// The script file of a job ("name.SQL") or a schedule ("name(ID_id).SQL") in folder (ending
// in "/"), inside "JOB/" or "SCHEDULE/" with dir. The name passes FileNamePart, so no name
// leads out of the folder.
[[nodiscard]] QString jobScriptFilePath(const QString& folder, bool dir, int type, const QString& name,
                                        const QString& scheduleId);

#pragma once
// An Agent job as its window shows it: the header, the step and schedule grid rows, the
// Japanese category names and step action texts, and the window's key.
#include "agent/jobschedule_model.h"

#include <QList>
#include <QString>
#include <QStringList>

// The job's header as msdb holds it.
struct JobHeader {
    QString owner;
    QString category;      // the server's name
    QString description;
    bool enabled = false;
    QString startStepId;
};

// Step grid columns.
enum JobStepColumn {
    jscNumber, jscName, jscSubsystem, jscDatabase, jscUser, jscCommand, jscSuccess, jscSuccessStep,
    jscFailure, jscFailureStep, jscRetries, jscRetryInterval, kJobStepColumns
};
// Schedule grid columns are ScheduleRow's.
inline constexpr int kJobScheduleColumns = ScheduleRow::kColumnCount;

// The Japanese text of a category's server name, the name itself when the table has no row
// (exact, case-sensitive).
[[nodiscard]] QString GetCatName_Ja(const QString& CatName);
// The server name of a shown category text, the text itself when the table has no row.
[[nodiscard]] QString GetCatName_En(const QString& Name);

// 1 成功を報告して終了, 2 失敗を報告して終了, 3 次のステップに進む, 4 指定ステップに進む;
// empty for another code.
[[nodiscard]] QString jobStepActionText(int code);
// The texts of the step grid's action pick lists, in list order.
[[nodiscard]] QStringList jobStepActionList();

// A row of sp_help_jobstep (step_id, step_name, subsystem, command, flags, cmdexec_success_code,
// on_success_action, on_success_step_id, on_fail_action, on_fail_step_id, server,
// database_name, database_user_name, retry_attempts, retry_interval, ...) as step grid cells.
[[nodiscard]] QStringList jobStepGridRow(const QStringList& fields);

// "JOB - " + login + "." + job + " @ " + server + "." + database: the key of an existing
// job's window, and with its owner login the caption after a load.
[[nodiscard]] QString jobWindowCaption(const QString& login, const QString& jobName, const QString& server,
                                       const QString& database);

// The schedule grid's hidden values: the changed mark rides in column 0 (1 while the row
// was edited since it was read), the weekly day bits in the day column.
inline constexpr int kScheduleMarkColumn = ScheduleRow::colId;
inline constexpr int kScheduleDayValueColumn = ScheduleRow::colDay;

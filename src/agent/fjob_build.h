#pragma once
// The job's scripts: the creation script, the change script against the schedules read at
// the last load, and the delete statement; each statement followed by a "go" line. Also the
// checks a compile makes before anything is built.
#include "agent/fjob_model.h"

#include <QList>
#include <QString>
#include <QStringList>

// The job as the window holds it.
struct JobDef {
    QString name;
    bool enabled = true;
    QString description;
    QString category;          // as shown: written as its server name
    QString owner;
    QString startStepText;     // the start-step box's text
    QStringList startStepItems;
    QList<QStringList> steps;  // the step grid's data rows
    QList<ScheduleRow> schedules;
};

[[nodiscard]] QStringList jobCreateScript(const JobDef& job, int version);
// savedSchedules: the schedule grid's data rows as read at the last load.
[[nodiscard]] QStringList jobAlterScript(const JobDef& job, const QList<QStringList>& savedSchedules, int version);
[[nodiscard]] QStringList jobDropScript(const QString& jobName, int version);

// The command as it stands in its literal: a line the DDL runner would take for a batch end
// gets one blank after it, as the command editor's OK does.
[[nodiscard]] QString jobCommandLiteralText(const QString& command);

// What a compile refuses before it builds anything: the message and where the user fixes it.
struct JobCheck {
    enum Field { None, Name, Login, Category, Step, Schedule };
    Field field = None;
    QString message;
    int row = -1;   // the grid's row (data rows from 1) and column
    int col = -1;
    [[nodiscard]] bool ok() const { return field == None; }
};
[[nodiscard]] JobCheck checkJob(const JobDef& job, int version);

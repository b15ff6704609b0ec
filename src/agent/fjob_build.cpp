/*
 * Turns a job definition into the T-SQL statements that create, change or delete a SQL Server
 * Agent job, and checks the user's input for them. The create and alter scripts share one writer
 * for steps and one for schedules, so they differ in the job statement itself and in what is
 * cleared first. Versions up to 8 handle schedules by name within the job, while later ones
 * attach, update and detach them by id. Numeric cells go into the statements unquoted and as
 * typed, so checkJob has to pass before a script is built.
 */
#include "agent/fjob_build.h"

#include "core/qvsub_batch.h"
#include "core/qvsub_text.h"

#include <QDate>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

const QString kGo = u"go"_s;

QString Q(const QString& s)
{
    return QuoteSQLString(s);
}

// N'…' for a text value, or NULL for the description when there is none.
QString descriptionArg(const QString& description)
{
    return description.isEmpty() ? u"NULL, "_s : u"N"_s + Q(description) + u", "_s;
}

QString enabledArg(bool enabled)
{
    return enabled ? u"1, "_s : u"0, "_s;
}

// Zero-based place of the chosen start step, or -1 when the text matches no item. Step ids count
// from 1, so both scripts add one to it.
int startStepIndex(const JobDef& job)
{
    return int(job.startStepItems.indexOf(job.startStepText));
}

// Codes are those of sp_add_jobstep: 1 quits with success, 2 quits with failure, 3 goes to the
// next step, 4 goes to a given step. A go-to action without a target falls back to 1, so code 4
// guarantees that the target cell has text to write.
int successCode(const QStringList& row)
{
    const QString action = row.value(jscSuccess);
    if (action == jobStepActionText(2))
        return 2;
    if (action == jobStepActionText(3))
        return 3;
    if (action == jobStepActionText(4))
        return row.value(jscSuccessStep).isEmpty() ? 1 : 4;
    return 1;
}

// Mirror of successCode with 2 as the fallback, because quitting with failure is the server's
// default for a failed step.
int failureCode(const QStringList& row)
{
    const QString action = row.value(jscFailure);
    if (action == jobStepActionText(1))
        return 1;
    if (action == jobStepActionText(3))
        return 3;
    if (action == jobStepActionText(4))
        return row.value(jscFailureStep).isEmpty() ? 2 : 4;
    return 2;
}

// Zero is the server's default for both retry arguments, so an empty cell and a plain "0" are left
// out alike.
bool writtenNumber(const QString& value)
{
    return !value.isEmpty() && value != u"0"_s;
}

// Writes one sp_add_jobstep per named row and leaves out arguments that equal the server's
// defaults. No step id is passed, so the server numbers the steps in the order they are added
// here, and an unnamed row uses up no number.
void stepStatements(QStringList& lines, const JobDef& job)
{
    for (const QStringList& row : job.steps) {
        const QString name = row.value(jscName);
        if (name.isEmpty())
            continue;
        lines << u"EXEC msdb.dbo.sp_add_jobstep @job_name = N"_s + Q(job.name) + u", "_s + u"@step_name = N"_s + Q(name) +
                     u","_s;
        const QString type = row.value(jscSubsystem);
        if (!type.isEmpty() && type != u"TSQL"_s)
            lines << u"@subsystem = "_s + Q(type) + u","_s;
        // The command is adjusted before quoting, since a line inside the literal could otherwise
        // end the batch in the middle of the statement.
        const QString command = row.value(jscCommand);
        if (!command.isEmpty())
            lines << u"    @command            = N"_s + Q(jobCommandLiteralText(command)) + u","_s;
        // The default codes, 1 here and 2 for failure below, are not written. With "go to step"
        // and target 3, the script gets @on_success_action = 4 followed by @on_success_step_id =
        // 3.
        const int success = successCode(row);
        if (success != 1)
            lines << u"    @on_success_action  = %1,"_s.arg(success);
        if (success == 4)
            lines << u"    @on_success_step_id = "_s + row.value(jscSuccessStep) + u","_s;
        const int failure = failureCode(row);
        if (failure != 2)
            lines << u"    @on_fail_action     = %1,"_s.arg(failure);
        if (failure == 4)
            lines << u"    @on_fail_step_id    = "_s + row.value(jscFailureStep) + u","_s;
        const QString database = row.value(jscDatabase);
        if (!database.isEmpty() && database != u"master"_s)
            lines << u"    @database_name      = N"_s + Q(database) + u","_s;
        const QString user = row.value(jscUser);
        if (!user.isEmpty())
            lines << u"    @database_user_name = N"_s + Q(user) + u","_s;
        if (writtenNumber(row.value(jscRetries)))
            lines << u"    @retry_attempts     = "_s + row.value(jscRetries) + u","_s;
        if (writtenNumber(row.value(jscRetryInterval)))
            lines << u"    @retry_interval     = "_s + row.value(jscRetryInterval) + u","_s;
        // Any of the optional lines may be missing, so each one ends in a comma and the last one
        // written loses it here. For a step with nothing but a name, that is the @step_name line.
        lines.last().chop(1);
        lines << kGo;
    }
}

// A row with an id refers to a schedule that already exists on the server, so from version 9 on it
// is attached, and its definition is rewritten only if the row was changed. A row without an id,
// or any row on an older server, is added as a new schedule of the job.
void scheduleStatements(QStringList& lines, const JobDef& job, int version)
{
    for (const ScheduleRow& row : job.schedules) {
        const QString name = row.cells.value(ScheduleRow::colName);
        if (name.isEmpty())
            continue;
        const QString id = row.cells.value(ScheduleRow::colId);
        QString head;
        if (!id.isEmpty() && version > 8) {
            lines << u"EXEC msdb.dbo.sp_attach_schedule NULL, N"_s + Q(job.name) + u", "_s + id << kGo;
            if (!row.changed)
                continue;
            head = u"EXEC msdb.dbo.sp_update_schedule @schedule_id = "_s + Q(id) + u", @new_name = N"_s + Q(name) +
                   u", "_s;
        } else {
            head = u"EXEC msdb.dbo.sp_add_jobschedule @job_name = N"_s + Q(job.name) + u", @name = N"_s + Q(name) +
                   u", "_s;
        }
        lines << scheduleParamLinesFromGrid(head, row) << kGo;
    }
}

// Stricter than toLongLong alone, because the text itself goes into the script: a plus sign or
// surrounding blanks are refused. "-5" passes, while "+5", " 5" and a number beyond 64 bits do
// not.
bool isInteger(const QString& text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok && !text.contains(u'+') && text.trimmed() == text;
}

// The length test demands the fully padded form, and the parse rejects days that don't exist:
// "2024/02/30" has ten characters but fails.
bool isGridDate(const QString& text)
{
    return text.size() == 10 && QDate::fromString(text, u"yyyy/MM/dd"_s).isValid();
}

bool isGridTime(const QString& text)
{
    return text.size() == 8 && QTime::fromString(text, u"HH:mm:ss"_s).isValid();
}

JobCheck fail(JobCheck::Field field, const QString& message, int row = -1, int col = -1)
{
    return JobCheck{field, message, row, col};
}

QString notInteger(const QString& title)
{
    return u"%1には整数を入力して下さい。"_s.arg(title);
}

QString badFormat(const QString& title)
{
    return u"%1の形式が正しくありません。"_s.arg(title);
}

// Unnamed rows are passed over because they produce no statement. A target step is checked only
// while its action is "go to step", so text left behind under another action does not block the
// compile. Empty numbers are accepted, as the writer omits them.
JobCheck checkStepNumbers(const JobDef& job)
{
    const QString goTo = jobStepActionText(4);
    for (int i = 0; i < job.steps.size(); ++i) {
        const QStringList& row = job.steps[i];
        if (row.value(jscName).isEmpty())
            continue;
        const struct {
            int col;
            bool written;
            QString title;
        } cells[] = {
            {jscSuccessStep, row.value(jscSuccess) == goTo, u"ステップ指定"_s},
            {jscFailureStep, row.value(jscFailure) == goTo, u"ステップ指定"_s},
            {jscRetries, true, u"再試行回数"_s},
            {jscRetryInterval, true, u"再試行間隔"_s},
        };
        for (const auto& c : cells) {
            const QString value = row.value(c.col);
            // Grid data rows start at 1, so list index 0 is reported as row 1.
            if (c.written && !value.isEmpty() && !isInteger(value))
                return fail(JobCheck::Step, notInteger(c.title), i + 1, c.col);
        }
    }
    return {};
}

JobCheck checkScheduleCells(const JobDef& job, int version)
{
    for (int i = 0; i < job.schedules.size(); ++i) {
        const QStringList& cells = job.schedules[i].cells;
        if (cells.value(ScheduleRow::colName).isEmpty())
            continue;
        const int kind = scheduleCode(scheduleKinds(), cells.value(ScheduleRow::colUnit));
        const bool recurring = isRecurringSchedule(kind);
        const int subday = scheduleCode(scheduleSubdayTypes(), cells.value(ScheduleRow::colSubday));
        const bool starts = kind != skAgentStart && kind != skCpuIdle;
        const bool ends = recurring && (subday == ssHours || subday == ssMinutes);
        // Each rule pairs a cell with the condition under which it counts for this kind of
        // schedule, and the first failing rule in this order is reported. Leftover text in a cell
        // that doesn't count is ignored: "x" as the day of the month stops a monthly-by-date row
        // but not a weekly one.
        const struct {
            int col;
            bool written;
            QString title;
            bool (*valid)(const QString&);
            QString (*message)(const QString&);
        } rules[] = {
            {ScheduleRow::colId, version > 8, u"ID"_s, isInteger, notInteger},
            {ScheduleRow::colInterval, recurring, u"間隔"_s, isInteger, notInteger},
            {ScheduleRow::colDayOfMonth, kind == skMonthlyDate, u"日付"_s, isInteger, notInteger},
            {ScheduleRow::colSubdayInterval, recurring, u"頻度"_s, isInteger, notInteger},
            {ScheduleRow::colStartDate, starts, u"開始日"_s, isGridDate, badFormat},
            {ScheduleRow::colStartTime, starts, u"開始時間"_s, isGridTime, badFormat},
            {ScheduleRow::colEndDate, ends, u"終了日"_s, isGridDate, badFormat},
            {ScheduleRow::colEndTime, ends, u"終了時間"_s, isGridTime, badFormat},
        };
        for (const auto& r : rules) {
            const QString value = cells.value(r.col);
            if (r.written && !value.isEmpty() && !r.valid(value))
                return fail(JobCheck::Schedule, r.message(r.title), i + 1, r.col);
        }
    }
    return {};
}

} // namespace

QString jobCommandLiteralText(const QString& command)
{
    QStringList lines = command.split(u'\n');
    for (QString& line : lines) {
        // The CR of a CR LF break is set aside for the test and put back after the blank, so
        // "go\r" becomes "go \r" and the line break stays intact.
        const bool cr = line.endsWith(u'\r');
        const QString own = cr ? line.chopped(1) : line;
        if (IsBatchEnd(own, BatchTrim::Untrimmed))
            line = own + u' ' + (cr ? u"\r"_s : QString());
    }
    return lines.join(u'\n');
}

// The job has to exist before steps and schedules can refer to it by name, and the start step is
// set only after the steps are there.
QStringList jobCreateScript(const JobDef& job, int version)
{
    QStringList lines;
    // The arguments are positional, so their order matters: name, enabled, description, start step
    // 1, category name, category id as NULL, owner.
    lines << u"EXEC msdb.dbo.sp_add_job N"_s + Q(job.name) + u", "_s + enabledArg(job.enabled) +
                 descriptionArg(job.description) + u"1, "_s + Q(GetCatName_En(job.category)) + u", NULL, N"_s +
                 Q(job.owner)
          << kGo;
    stepStatements(lines, job);
    scheduleStatements(lines, job, version);
    // The job was added with start step 1, so the first item needs no statement. Choosing the
    // second gives index 1 and writes @start_step_id = 2.
    if (const int index = startStepIndex(job); index > 0)
        lines << u"EXEC msdb.dbo.sp_update_job @job_name = N"_s + Q(job.name) + u", @start_step_id = %1"_s.arg(index + 1)
              << kGo;
    // A job runs only on servers it is assigned to, so without this statement it would exist but
    // never start.
    lines << u"EXEC msdb.dbo.sp_add_jobserver NULL, N"_s + Q(job.name) + u", N'(LOCAL)'"_s << kGo;
    return lines;
}

QStringList jobAlterScript(const JobDef& job, const QList<QStringList>& savedSchedules, int version)
{
    QStringList lines;
    const int index = startStepIndex(job);
    const QString startStep = index >= 0 ? QString::number(index + 1) + u", "_s : u"1, "_s;
    lines << u"EXEC msdb.dbo.sp_update_job NULL, N"_s + Q(job.name) + u", NULL, "_s + enabledArg(job.enabled) +
                 descriptionArg(job.description) + startStep + Q(GetCatName_En(job.category)) + u", N"_s + Q(job.owner)
          << kGo;
    // Step id 0 deletes all steps of the job, which lets stepStatements add the grid's rows again
    // from number 1.
    lines << u"EXEC msdb.dbo.sp_delete_jobstep NULL, N"_s + Q(job.name) + u", 0"_s << kGo;
    stepStatements(lines, job);
    for (int i = 0; i < savedSchedules.size(); ++i) {
        const QStringList& saved = savedSchedules[i];
        // Older servers have no ids to compare, so every saved schedule is deleted by name and the
        // grid's rows are added afresh below.
        if (version < 9) {
            lines << u"EXEC msdb.dbo.sp_delete_jobschedule NULL, N"_s + Q(job.name) + u", "_s +
                         Q(saved.value(ScheduleRow::colName))
                  << kGo;
            continue;
        }
        const QString savedId = saved.value(ScheduleRow::colId);
        const bool removed = i >= job.schedules.size();
        // Rows are compared by position, not searched by id. With saved ids 1, 2, 3 and the second
        // row deleted, the grid holds 1, 3: position 1 detaches 2, and position 2, now past the
        // end, detaches 3. scheduleStatements then attaches 3 again, so the detaching must come
        // first.
        const bool replaced =
            !removed && !savedId.isEmpty() && job.schedules[i].cells.value(ScheduleRow::colId) != savedId;
        // The closing 0 keeps a schedule on the server even when no job uses it any more, so a
        // later attach by id still finds it.
        if (removed || replaced)
            lines << u"EXEC msdb.dbo.sp_detach_schedule NULL, N"_s + Q(job.name) + u", "_s + savedId + u", NULL, 0"_s
                  << kGo;
    }
    scheduleStatements(lines, job, version);
    return lines;
}

QStringList jobDropScript(const QString& jobName, int version)
{
    // From version 9 on, deleting a job also deletes schedules no other job uses unless told
    // otherwise. The 0 keeps them, so a creation script that follows can attach them by id.
    QString drop = u"EXEC msdb.dbo.sp_delete_job @job_name = N"_s + Q(jobName);
    if (version > 8)
        drop += u", @delete_unused_schedule = 0"_s;
    return {drop, kGo};
}

// Returns the first problem found, going from the job's own fields to the steps and then the
// schedules; a result whose field is None means the input passed.
JobCheck checkJob(const JobDef& job, int version)
{
    if (job.name.trimmed().isEmpty())
        return fail(JobCheck::Name, u"名前を入力して下さい。"_s);
    if (job.owner.isEmpty())
        return fail(JobCheck::Login, u"ログイン名を入力して下さい。"_s);
    if (job.category.trimmed().isEmpty())
        return fail(JobCheck::Category, u"カテゴリ名を入力して下さい。"_s);
    for (int i = 0; i < job.steps.size(); ++i) {
        const QStringList& row = job.steps[i];
        if (!row.value(jscName).isEmpty())
            continue;
        // A row that is blank apart from its number and subsystem is let through and later skipped
        // by the writer. Any other text without a name is refused, as that input would otherwise
        // be dropped silently.
        for (int c = 0; c < row.size(); ++c)
            if (c != jscNumber && c != jscSubsystem && !row[c].isEmpty())
                return fail(JobCheck::Step, u"ステップ名を入力して下さい。"_s, i + 1, jscName);
    }
    if (const JobCheck steps = checkStepNumbers(job); !steps.ok())
        return steps;
    return checkScheduleCells(job, version);
}

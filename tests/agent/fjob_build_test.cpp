// The job scripts against golden texts, the compile checks, and the hidden script writer.
#include "agent/fjob_build.h"
#include "agent/fjob_script_sql.h"
#include "agentwindow_test.h"
#include "platform/db/dbconnection.h"
#include "shell/dsqlserver.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QBuffer>

namespace fjob_build_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Gives a row with kJobStepColumns cells, all blank except name and subsystem. A blank cell yields
// no argument in the script, so a test sets just the cells whose lines it wants to see.
QStringList step(const QString& name, const QString& type = u"TSQL"_s)
{
    QStringList row(kJobStepColumns, QString());
    row[jscName] = name;
    row[jscSubsystem] = type;
    return row;
}

// A grid row as a user leaves it: texts in cells.
ScheduleRow schedule(const QString& id, const QString& name, const QString& unit, const QString& subday)
{
    // The id decides how the script treats the row: blank means a new schedule that is added,
    // while a number means one the server already holds, which is attached from version 9 on. The
    // end date and time are filled even for once-a-day rows, so the tests can show that they are
    // left out there.
    ScheduleRow row;
    row.cells[ScheduleRow::colId] = id;
    row.cells[ScheduleRow::colName] = name;
    row.cells[ScheduleRow::colUnit] = unit;
    row.cells[ScheduleRow::colInterval] = u"1"_s;
    row.cells[ScheduleRow::colSubday] = subday;
    row.cells[ScheduleRow::colStartDate] = u"2024/01/01"_s;
    row.cells[ScheduleRow::colStartTime] = u"02:00:00"_s;
    row.cells[ScheduleRow::colEndDate] = u"2024/12/31"_s;
    row.cells[ScheduleRow::colEndTime] = u"23:59:59"_s;
    row.cells[ScheduleRow::colEnabled] = u"1"_s;
    return row;
}

// The job of the worked example: one T-SQL step, one daily schedule, a new job.
JobDef nightly()
{
    // The tests change their own copy of this job, so a field altered here shifts the expected
    // texts of nearly all of them.
    JobDef job;
    job.name = u"nightly"_s;
    job.owner = u"dbadmin"_s;
    // The category is held as its Japanese display text, yet the scripts write '[Uncategorized
    // (Local)]' for it.
    job.category = u"[未カテゴリ化 (ローカル)]"_s;
    QStringList s1 = step(u"s1"_s);
    s1[jscCommand] = u"EXEC dbo.p"_s;
    s1[jscDatabase] = u"sales"_s;
    job.steps << s1;
    // Start step entries have the form "number:name". The chosen text has to be one of the items,
    // otherwise the script falls back to step 1.
    job.startStepItems << u"1:s1"_s;
    job.startStepText = u"1:s1"_s;
    job.schedules << schedule(QString(), u"d1"_s, u"日ごと"_s, u"1回のみ"_s);
    return job;
}

// Ends the last line with a line break too, so a search text that spans several statements matches
// wherever it stands in the script.
QString joined(const QStringList& lines)
{
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

// Compares whole list elements, so indentation and the trailing comma count. The comma shows
// whether an argument is the last one of its statement.
bool has(const QStringList& lines, const QString& line)
{
    return lines.contains(line);
}

} // namespace

TEST(JobScripts, TheWorkedExampleLineForLine)
{
    // Comparing the full list fixes the order of statements as well as their text: job, steps,
    // schedules, then server. Dates and times lose their separators, 2024/01/01 becoming 20240101
    // and 02:00:00 becoming 020000. The T-SQL step gets no @subsystem line, and the once-a-day
    // schedule gets no end lines.
    const QStringList expected = {
        u"EXEC msdb.dbo.sp_add_job N'nightly', 1, NULL, 1, '[Uncategorized (Local)]', NULL, N'dbadmin'"_s,
        u"go"_s,
        u"EXEC msdb.dbo.sp_add_jobstep @job_name = N'nightly', @step_name = N's1',"_s,
        u"    @command            = N'EXEC dbo.p',"_s,
        u"    @database_name      = N'sales'"_s,
        u"go"_s,
        u"EXEC msdb.dbo.sp_add_jobschedule @job_name = N'nightly', @name = N'd1', @enabled = 1, @freq_type = 4,"_s,
        u"    @freq_interval          = 1,"_s,
        u"    @freq_subday_type       = 1,"_s,
        u"    @active_start_date      = 20240101,"_s,
        u"    @active_start_time      = 020000"_s,
        u"go"_s,
        u"EXEC msdb.dbo.sp_add_jobserver NULL, N'nightly', N'(LOCAL)'"_s,
        u"go"_s,
    };
    EXPECT_EQ(jobCreateScript(nightly(), 13), expected);
}

TEST(JobScripts, StepLines)
{
    JobDef job = nightly();
    job.description = QString();
    job.schedules.clear();
    // This step mixes values that must be written with values that must vanish: the database
    // master and a retry count of 0 leave no line, while the retry interval of 5 does.
    QStringList cmd = step(u"other"_s, u"CmdExec"_s);
    cmd[jscCommand] = u"run.exe"_s;
    cmd[jscDatabase] = u"master"_s;
    cmd[jscSuccess] = u"指定ステップに進む"_s;   // without a step number
    cmd[jscFailure] = u"次のステップに進む"_s;
    cmd[jscRetries] = u"0"_s;
    cmd[jscRetryInterval] = u"5"_s;
    job.steps << cmd;
    QStringList jump = step(u"jump"_s);
    jump[jscSuccess] = u"指定ステップに進む"_s;
    jump[jscSuccessStep] = u"1"_s;
    jump[jscFailure] = u"成功を報告して終了"_s;
    // The quote in the user name has to come out doubled, as N'o''neil', or it would end the
    // literal early.
    jump[jscUser] = u"o'neil"_s;
    job.steps << jump;
    // With no saved schedules passed in, the update has nothing to detach, which leaves the job
    // and step statements to look at.
    const QStringList lines = jobAlterScript(job, {}, 13);
    EXPECT_EQ(lines.first(), u"EXEC msdb.dbo.sp_update_job NULL, N'nightly', NULL, 1, NULL, 1, '[Uncategorized (Local)]', "
                             u"N'dbadmin'"_s)
        << "an empty description is NULL in the update too";
    // Step id 0 removes all steps of the job at once. The update then adds every step again
    // instead of comparing old and new ones.
    EXPECT_TRUE(has(lines, u"EXEC msdb.dbo.sp_delete_jobstep NULL, N'nightly', 0"_s));
    const qsizetype other = lines.indexOf(u"EXEC msdb.dbo.sp_add_jobstep @job_name = N'nightly', @step_name = N'other',"_s);
    // Without this stop, a missing statement would give -1, and the slice below would quietly
    // start at the first line of the script.
    ASSERT_GE(other, 0);
    // The slice runs up to the closing go, so an extra argument would show as well as a missing
    // one. "Go to the next step" becomes action 3, and the last argument carries no comma.
    EXPECT_EQ(lines.mid(other + 1, 5), (QStringList{u"@subsystem = 'CmdExec',"_s, u"    @command            = N'run.exe',"_s,
                                                    u"    @on_fail_action     = 3,"_s,
                                                    u"    @retry_interval     = 5"_s, u"go"_s}))
        << "no success lines without a step number, no master, no zero retries";
    const qsizetype jumpAt = lines.indexOf(u"EXEC msdb.dbo.sp_add_jobstep @job_name = N'nightly', @step_name = N'jump',"_s);
    // Jumping to a given step becomes action 4 followed by the step id, and "quit reporting
    // success" becomes action 1.
    EXPECT_EQ(lines.mid(jumpAt + 1, 5), (QStringList{u"    @on_success_action  = 4,"_s, u"    @on_success_step_id = 1,"_s,
                                                     u"    @on_fail_action     = 1,"_s,
                                                     u"    @database_user_name = N'o''neil'"_s, u"go"_s}));
    // The job holds two T-SQL steps beside the CmdExec one, and neither may name its subsystem.
    EXPECT_FALSE(joined(lines).contains(u"@subsystem = 'TSQL'"_s));
}

TEST(JobScripts, CommandsKeepTheirGoLinesInsideTheLiteral)
{
    JobDef job = nightly();
    // Covers a bare go, a GO with a count, and an indented go at the very end. The first two gain
    // a trailing space in the script, and the third stays as it is.
    job.steps[0][jscCommand] = u"select 1\r\ngo\r\nselect 2\r\nGO 2\r\n go"_s;
    const QStringList lines = jobCreateScript(job, 13);
    // The command is one list element that contains its own line breaks, so it is compared as a
    // single string and not line by line.
    EXPECT_TRUE(has(lines, u"    @command            = N'select 1\r\ngo \r\nselect 2\r\nGO 2 \r\n go',"_s))
        << joined(lines).toStdString();
}

TEST(JobScripts, ScheduleStatements)
{
    JobDef job = nightly();
    job.schedules.clear();
    // The CPU idle unit maps to @freq_type = 128 and needs no further arguments, so its whole
    // statement fits on one line.
    ScheduleRow idle = schedule(QString(), u"idle"_s, u"CPUアイドル時"_s, QString());
    ScheduleRow weekly = schedule(QString(), u"w"_s, u"週ごと"_s, u"1回のみ"_s);   // no day value
    ScheduleRow kept = schedule(u"7"_s, u"kept"_s, u"日ごと"_s, u"分指定"_s);
    ScheduleRow edited = schedule(u"8"_s, u"edited"_s, u"日ごと"_s, u"1回のみ"_s);
    // This flag is what separates the two schedules with ids: the edited one is attached and then
    // updated, the other is attached only.
    edited.changed = true;
    job.schedules << kept << edited << idle << weekly;
    QList<QStringList> savedRows;
    // The order matters, because saved rows are matched to the current rows by position. There are
    // five saved rows against four current ones, so the last has no partner.
    for (const QString& id : {u"7"_s, u"5"_s, u"9"_s, u"6"_s, u"3"_s}) {
        QStringList row(14, QString());
        row[ScheduleRow::colId] = id;
        row[ScheduleRow::colName] = u"was "_s + id;
        savedRows << row;
    }

    const QStringList v13 = jobAlterScript(job, savedRows, 13);
    const QString text = joined(v13);
    EXPECT_TRUE(has(v13, u"EXEC msdb.dbo.sp_add_jobschedule @job_name = N'nightly', @name = N'idle', @enabled = 1, "
                         u"@freq_type = 128"_s));
    const qsizetype w = v13.indexOf(u"EXEC msdb.dbo.sp_add_jobschedule @job_name = N'nightly', @name = N'w', "
                                    u"@enabled = 1, @freq_type = 8,"_s);
    ASSERT_GE(w, 0);
    EXPECT_EQ(v13[w + 1], u"    @freq_recurrence_factor = 1,"_s) << "no day, no @freq_interval";
    EXPECT_TRUE(has(v13, u"EXEC msdb.dbo.sp_attach_schedule NULL, N'nightly', 7"_s));
    EXPECT_FALSE(text.contains(u"@schedule_id = '7'"_s)) << "an unedited shared schedule is only attached";
    // Searching the joined text proves that the attach comes directly before the update, which
    // separate line checks could not show.
    EXPECT_TRUE(text.contains(u"EXEC msdb.dbo.sp_attach_schedule NULL, N'nightly', 8\r\ngo\r\n"
                              u"EXEC msdb.dbo.sp_update_schedule @schedule_id = '8', @new_name = N'edited', @enabled = 1, "
                              u"@freq_type = 4,"_s));
    const qsizetype update = v13.indexOf(u"EXEC msdb.dbo.sp_update_schedule @schedule_id = '8', @new_name = N'edited', "
                                         u"@enabled = 1, @freq_type = 4,"_s);
    ASSERT_GE(update, 0);
    // Cuts out the one update statement up to its go, so the check for end lines can't be
    // disturbed by other schedules.
    const QString updateText = joined(v13.mid(update, v13.indexOf(u"go"_s, update) - update));
    EXPECT_FALSE(updateText.contains(u"@active_end"_s)) << "once a day: no end lines";
    // Row 1 kept schedule 7; rows 2 to 4 hold others now and row 5 is gone: 5, 9, 6, 3 go.
    QStringList detached;
    for (const QString& line : v13)
        if (line.startsWith(u"EXEC msdb.dbo.sp_detach_schedule"_s))
            detached << line;
    EXPECT_EQ(detached, (QStringList{u"EXEC msdb.dbo.sp_detach_schedule NULL, N'nightly', 5, NULL, 0"_s,
                                     u"EXEC msdb.dbo.sp_detach_schedule NULL, N'nightly', 9, NULL, 0"_s,
                                     u"EXEC msdb.dbo.sp_detach_schedule NULL, N'nightly', 6, NULL, 0"_s,
                                     u"EXEC msdb.dbo.sp_detach_schedule NULL, N'nightly', 3, NULL, 0"_s}));

    // The same job and saved rows for version 8, where a schedule is removed by its saved name,
    // such as 'was 7', and not detached by id.
    const QStringList v8 = jobAlterScript(job, savedRows, 8);
    qsizetype deletes = 0;
    for (const QString& line : v8)
        deletes += line.startsWith(u"EXEC msdb.dbo.sp_delete_jobschedule NULL, N'nightly', 'was "_s);
    EXPECT_EQ(deletes, 5) << "below 9 every saved schedule is deleted";
    EXPECT_FALSE(joined(v8).contains(u"sp_attach_schedule"_s));
    // Since the old schedules are all deleted, even the unedited one with id 7 has to be added
    // again in full.
    EXPECT_TRUE(has(v8, u"EXEC msdb.dbo.sp_add_jobschedule @job_name = N'nightly', @name = N'kept', @enabled = 1, "
                        u"@freq_type = 4,"_s));
    // Versions 8 and 9 sit on either side of the limit at which @delete_unused_schedule = 0 joins
    // the drop statement.
    EXPECT_EQ(jobDropScript(u"a'b"_s, 8), (QStringList{u"EXEC msdb.dbo.sp_delete_job @job_name = N'a''b'"_s, u"go"_s}));
    EXPECT_EQ(jobDropScript(u"j"_s, 9).first(), u"EXEC msdb.dbo.sp_delete_job @job_name = N'j', @delete_unused_schedule = 0"_s);
}

TEST(JobScripts, StartStepBeyondTheFirst)
{
    JobDef job = nightly();
    job.steps << step(u"s2"_s);
    job.startStepItems << u"2:s2"_s;
    job.startStepText = u"2:s2"_s;
    const QStringList create = jobCreateScript(job, 13);
    // The creation script first writes start step 1 and sets the real one in a later update, after
    // the steps have been added. The index counts back over that update, its go, the
    // sp_add_jobserver line and the final go.
    EXPECT_EQ(create.at(create.size() - 4), u"EXEC msdb.dbo.sp_update_job @job_name = N'nightly', @start_step_id = 2"_s);
    // The update script needs no second statement, as its first line carries the start step
    // directly.
    EXPECT_TRUE(jobAlterScript(job, {}, 13).first().contains(u"NULL, 2, '[Uncategorized"_s));
    // This text is not among the items, so the number 9 in front of it is ignored and step 1 is
    // written.
    job.startStepText = u"9:gone"_s;
    EXPECT_TRUE(jobAlterScript(job, {}, 13).first().contains(u"NULL, 1, '[Uncategorized"_s));
}

TEST(JobChecks, MessagesInOrder)
{
    // A case names one change to a fresh job and the single finding expected from it. Row and col
    // are -1 for fields outside the grids; grid rows count from 1, and col is the column constant.
    struct Case {
        const char* why;
        std::function<void(JobDef&)> change;
        JobCheck::Field field;
        QString message;
        int row, col;
    };
    // The first two cases break two fields at once to prove the order: a missing name is reported
    // before a missing login, and a missing login before a missing category. A name or category of
    // blanks counts as empty.
    const Case cases[] = {
        {"name", [](JobDef& j) { j.name = u"  "_s; j.owner.clear(); }, JobCheck::Name, u"名前を入力して下さい。"_s, -1, -1},
        {"login", [](JobDef& j) { j.owner.clear(); j.category.clear(); }, JobCheck::Login,
         u"ログイン名を入力して下さい。"_s, -1, -1},
        {"category", [](JobDef& j) { j.category = u" "_s; }, JobCheck::Category, u"カテゴリ名を入力して下さい。"_s, -1, -1},
        {"a step without a name",
         [](JobDef& j) {
             QStringList r(kJobStepColumns, QString());
             r[jscSubsystem] = u"TSQL"_s;
             r[jscCommand] = u"x"_s;
             // The nameless step is appended after s1, which is why the finding points to row 2.
             j.steps << r;
         },
         JobCheck::Step, u"ステップ名を入力して下さい。"_s, 2, jscName},
        {"retries not a number", [](JobDef& j) { j.steps[0][jscRetries] = u"a1"_s; }, JobCheck::Step,
         u"再試行回数には整数を入力して下さい。"_s, 1, jscRetries},
        {"a start date that is no date",
         [](JobDef& j) { j.schedules[0].cells[ScheduleRow::colStartDate] = u"2024/13/01"_s; }, JobCheck::Schedule,
         u"開始日の形式が正しくありません。"_s, 1, ScheduleRow::colStartDate},
        {"a time in another format",
         [](JobDef& j) { j.schedules[0].cells[ScheduleRow::colStartTime] = u"2:00"_s; }, JobCheck::Schedule,
         u"開始時間の形式が正しくありません。"_s, 1, ScheduleRow::colStartTime},
        {"an id that is no number", [](JobDef& j) { j.schedules[0].cells[ScheduleRow::colId] = u"7;"_s; },
         JobCheck::Schedule, u"IDには整数を入力して下さい。"_s, 1, ScheduleRow::colId},
    };
    // The unchanged job must pass first, or a finding below could not be put down to the change of
    // its case.
    EXPECT_TRUE(checkJob(nightly(), 13).ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        JobDef job = nightly();
        c.change(job);
        const JobCheck check = checkJob(job, 13);
        EXPECT_EQ(check.field, c.field);
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(check.row, c.row);
        EXPECT_EQ(check.col, c.col);
    }
    JobDef unused = nightly();
    // The schedule runs once a day, so its end date never reaches the script and even a text that
    // is no date passes.
    unused.schedules[0].cells[ScheduleRow::colEndDate] = u"never"_s;
    EXPECT_TRUE(checkJob(unused, 13).ok()) << "an end that is not written is not checked";
}

class JobWriter : public AgentWindowTest {};

TEST_F(JobWriter, WritesTheCreationScriptOrTheDropToMemory)
{
    // Has to come before the connection is fetched from owner on the next line.
    connect(agentFixture(u"job.json"_s));
    Connection& db = owner->dmSQLServer()->Connection();
    ScriptEnv env;
    env.server = ServerKind{13, false, 13};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ScriptRequest request;
    request.name = u"Nightly"_s;
    ScriptWriterRegistry registry;
    // The writer is reached through the registry, so the number given here must be the one passed
    // to each write call below.
    registry.add(97, writeJobScript);
    ASSERT_EQ(registry.write(97, db, request, env, ScriptStream{&buffer, true}).status, ScriptWriteStatus::Written);
    const QByteArray bytes = buffer.data();
    // Makes sure there are two bytes to compare before the check for the mark.
    ASSERT_GE(bytes.size(), 2);
    EXPECT_NE(bytes.left(2), QByteArray("\xFF\xFE", 2)) << "no byte-order mark";
    // The stream holds UTF-16, two bytes to a code unit, so the length passed is half the byte
    // count.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(text.startsWith(u"EXEC msdb.dbo.sp_add_job N'Nightly', 1, N'nightly load, lower case', 1, "
                                u"'[Uncategorized (Local)]', NULL, N'dbadmin'\r\ngo\r\n"_s))
        << text.toStdString();
    // This job starts at its second step, so the written script shows the separate start step
    // update too.
    EXPECT_TRUE(text.contains(u"EXEC msdb.dbo.sp_update_job @job_name = N'Nightly', @start_step_id = 2\r\n"_s));
    EXPECT_TRUE(matchesGolden(text, QStringLiteral(QV_TEST_DATA_DIR), u"job-script-nightly"_s));

    // A fresh buffer keeps the drop text apart from the creation text already written.
    QBuffer drop;
    drop.open(QIODevice::WriteOnly);
    // The flag stays set in env, so the request for the missing job below also runs in drop mode.
    env.script.Drop = true;
    ASSERT_EQ(registry.write(97, db, request, env, ScriptStream{&drop, true}).status, ScriptWriteStatus::Written);
    const QString dropText =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(drop.data().constData()), drop.data().size() / 2);
    // Full equality shows that the drop replaces the creation script and is not put in front of
    // it.
    EXPECT_EQ(dropText, u"EXEC msdb.dbo.sp_delete_job @job_name = N'Nightly', @delete_unused_schedule = 0\r\ngo\r\n"_s);

    QBuffer none;
    none.open(QIODevice::WriteOnly);
    // An unknown job must be reported by status alone, with not a single byte left in the stream.
    request.name = u"missing"_s;
    EXPECT_EQ(registry.write(97, db, request, env, ScriptStream{&none, true}).status, ScriptWriteStatus::Missing);
    EXPECT_TRUE(none.data().isEmpty());
}

} // namespace fjob_build_test

// The job run window: its statements, the log it writes from the job history, the end of a
// run, and closing while a run is followed; over the scripted session, and its poll across
// waits on the server over FreeTDS against the loopback TDS test server.
#include "agent/fexecjob.h"
#include "agent/fexecjob_model.h"
#include "agentwindow_test.h"
#include "controls/qvmemo.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "platform/db/dbquery.h"
#include "support/fixturejson.h"
#include "support/msgboxrecorder.h"
#include "support/tdsserver/tdstestserver.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace fexecjob_test {

using namespace Qt::StringLiterals;

namespace {

// Drives the job run window through its actions, timer and close, and compares the statements
// sent, the log text and the message boxes with expected ones. A run goes from the start statement
// to a poll, which reads new history rows and the Agent's state and repeats on a timer until the
// job is over. The window tests answer from JSON fixtures through a scripted connection, which
// connect() or open() has to set up before owner or script is used. The last suite follows the
// same run over a real connection to a local server that holds back chosen answers.
const QString kJobId = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
// These texts come from the same builders the window uses. The fixtures changed or built below
// name a statement by its text, so a copy typed by hand could stop matching.
const QString kHistorySql = execJobHistoryQuery().sql;
const QString kAgentSql = execJobAgentStateQuery().sql;
const QString kJobIdSql = execJobIdQuery().sql;

// The SQL sent since `from`, without the logon's.
QStringList sentSince(const ScriptedBackEnd& script, size_t from)
{
    // `from` is the number of calls recorded before the step under test. Nothing else is filtered
    // out, so 0 returns every statement since the connection was made.
    QStringList sql;
    for (size_t i = from; i < script.calls().size(); ++i)
        sql << script.calls()[i].sql;
    return sql;
}

class ExecJobWindow : public AgentWindowTest {
protected:
    TfrmExecJOB* open(const QString& job, const QJsonObject& fixture = agentFixture(u"execjob.json"_s))
    {
        // Sets owner and script for the new connection, so it has to run before Create uses the
        // owner.
        connect(fixture);
        return TfrmExecJOB::Create(*owner, job);
    }

    // Answers the next message box with the button `id` and keeps its text.
    void answerNext(int id)
    {
        // The handler must be in place before the step that shows the box, because a modal box
        // holds up that step until a button is clicked.
        whenModal<TqvMsgDialog>([this, id](TqvMsgDialog& box) {
            asked << box.message();
            box.button(id)->click();
        });
    }

    // The questions answered through answerNext, in the order they came.
    QStringList asked;
};

} // namespace

TEST(ExecJobModel, StatementsKeepTheNameAsGiven)
{
    // A quote inside the name is doubled, so s'1 becomes N's''1'. With an empty step name, as in
    // the next check, the @step_name argument is left out altogether.
    EXPECT_EQ(startJobSql(u"Nightly"_s, u"s'1"_s), u"EXEC msdb.dbo.sp_start_job N'Nightly', @step_name = N's''1'"_s);
    EXPECT_EQ(startJobSql(u"夜間"_s, QString()), u"EXEC msdb.dbo.sp_start_job N'夜間'"_s);
    EXPECT_EQ(stopJobSql(u"Nightly"_s), u"EXEC msdb.dbo.sp_stop_job N'Nightly'"_s);
    EXPECT_EQ(execJobStateQuery().sql, u"exec msdb.dbo.sp_help_job  @job_aspect = N'JOB', @job_id = :JOBID"_s);
}

TEST(ExecJobModel, ClockAndLogLines)
{
    // The milliseconds are dropped and the time becomes one HHMMSS number: 9 * 10000 + 30 * 100 +
    // 0 = 93000, without the leading zero.
    const JobRunClock clock = parseJobRunClock(u"20240105"_s, u"09:30:00:123"_s);
    EXPECT_EQ(clock.date, 20240105);
    EXPECT_EQ(clock.time, 93000);

    struct Case {
        int status;
        QString text;
    };
    const Case statuses[] = {{0, u"失敗"_s}, {1, u"成功"_s}, {2, u"再試行"_s}, {3, u"キャンセル"_s}, {4, u"実行中"_s}};
    for (const Case& c : statuses) {
        // History times and durations arrive as numbers without leading zeros: 93000 is padded to
        // 09:30:00 and a duration of 5 to 00:00:05.
        JobHistoryRow row{7, u"s1"_s, u"done"_s, c.status, u"20240105"_s, u"93000"_s, u"5"_s};
        EXPECT_EQ(jobHistoryLogLines(row), (QStringList{u"2024/01/05 09:30:00 (00:00:05 経過)"_s, u"実行ステップ : s1"_s,
                                                        u"状態 : "_s + c.text, u"done"_s}));
    }
    // The last four digits are minutes and seconds and all digits before them are hours, so
    // 1020304 reads 102:03:04.
    JobHistoryRow late{1, QString(), QString(), 1, u"20241231"_s, u"235959"_s, u"1020304"_s};
    EXPECT_EQ(jobHistoryTimeLine(late), u"2024/12/31 23:59:59 (102:03:04 経過)"_s)
        << "a duration of 100 hours or more keeps its hours";
}

TEST_F(ExecJobWindow, OpensOnTheStartStepAndRunsIt)
{
    TfrmExecJOB* w = open(u"Nightly"_s);
    EXPECT_EQ(w->windowTitle(), u"ジョブ実行 - Nightly @ srv.Sales"_s);
    EXPECT_EQ(w->txtName()->text(), u"Nightly"_s);
    EXPECT_EQ(w->jobId(), kJobId);
    EXPECT_EQ(w->cmbstep()->count(), 2);
    EXPECT_EQ(w->cmbstep()->currentText(), u"report"_s);
    EXPECT_FALSE(w->cmbstep()->isEnabled());
    // No row has been shown yet. The first poll sends this -1 as the id after which it wants rows.
    EXPECT_EQ(w->lastInstanceId(), -1);
    EXPECT_EQ(script->calls().back().params, (std::vector<QVariant>{kJobId}));

    MsgBoxRecorder boxes;
    // Later indexes count from here: one statement goes ahead of the start, which is sent[1], and
    // the first history read is the call at from + 2.
    const size_t from = script->calls().size();
    w->actExec()->trigger();
    const QStringList sent = sentSince(*script, from);
    ASSERT_GE(sent.size(), 4);
    EXPECT_EQ(sent[1], u"EXEC msdb.dbo.sp_start_job N'Nightly', @step_name = N'report'"_s);
    const ScriptedCall& history = script->calls()[from + 2];
    // The parameters are the job id, the last instance id shown, the request's date twice and its
    // time as an HHMMSS number.
    EXPECT_EQ(history.params, (std::vector<QVariant>{kJobId, -1, 20240105, 20240105, 93000}));
    // Each history row becomes a block of four lines, with an empty line between blocks.
    EXPECT_EQ(w->txtLog()->text(), u"2024/01/05 09:30:01 (00:00:05 経過)\n実行ステップ : report\n状態 : 実行中\n"
                                   u"Executed as user: dbo.\n\n"
                                   u"2024/01/05 09:30:00 (00:01:05 経過)\n実行ステップ : (Job outcome)\n状態 : 成功\n"
                                   u"The job succeeded."_s);
    EXPECT_EQ(w->lastInstanceId(), 11);
    EXPECT_TRUE(w->tmrEXEC()->isActive()) << "the Agent still reports the job running";
    EXPECT_FALSE(w->actExec()->isEnabled());
    EXPECT_TRUE(boxes.texts().isEmpty());

    // Calls the poll directly instead of waiting for a tick. This time the run is reported as
    // over, which stops the timer, enables the action again and shows the closing message.
    w->tmrEXECTimer();
    EXPECT_FALSE(w->tmrEXEC()->isActive());
    EXPECT_TRUE(w->actExec()->isEnabled());
    EXPECT_EQ(boxes.texts(), QStringList{u"実行を終了しました。"_s});

    // A second run clears the log and asks only for rows after the last one shown, since
    // the new request.
    w->actExec()->trigger();
    // The history read is the last call but one. Its 11 shows that the last instance id survives
    // from run to run although the log is cleared, while date and time are those of the new
    // request.
    EXPECT_EQ(script->calls().at(script->calls().size() - 2).params,
              (std::vector<QVariant>{kJobId, 11, 20240106, 20240106, 80000}));
    EXPECT_EQ(w->txtLog()->text(), u"2024/01/06 08:00:02 (00:00:01 経過)\n実行ステップ : (Job outcome)\n"
                                   u"状態 : キャンセル\nThe job was stopped."_s);
    // One closing message for each run. The second run ended within its first poll, so no tick was
    // needed.
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_FALSE(w->tmrEXEC()->isActive());

    w->subWindow()->resize(600, 340);
    // Lets the resize reach the layout before the window is drawn into the image, which is saved
    // beside the test program.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"execjob-window.png"_s)));
}

TEST_F(ExecJobWindow, AJobWithoutStepsStartsWithoutAStepAndWaitsForItsFirstRow)
{
    TfrmExecJOB* w = open(u"NoSteps"_s);
    EXPECT_EQ(w->cmbstep()->count(), 0);
    MsgBoxRecorder boxes;
    w->actExec()->trigger();
    // Looks through all statements since the connection, as only the presence of the start without
    // a step name matters here.
    EXPECT_TRUE(sentSince(*script, 0).contains(u"EXEC msdb.dbo.sp_start_job N'NoSteps'"_s));
    EXPECT_TRUE(w->tmrEXEC()->isActive()) << "idle before any history row: not started yet";
    EXPECT_TRUE(boxes.texts().isEmpty());
    // The window stays open at the end of the test, so its timer is stopped to keep a late poll
    // from running during teardown.
    w->tmrEXEC()->stop();
}

TEST_F(ExecJobWindow, ClosingWhileFollowingAsksOnceThenStops)
{
    // QPointer turns null when the window is deleted, which is how the test can tell a refused
    // close from a completed one.
    QPointer<TfrmExecJOB> w = open(u"NoSteps"_s);
    w->actExec()->trigger();
    ASSERT_TRUE(w->tmrEXEC()->isActive());
    w->tmrEXEC()->setInterval(std::chrono::hours(1));   // no poll inside the question

    answerNext(IDNO);
    w->close();
    ASSERT_TRUE(w);
    EXPECT_EQ(asked, QStringList{u"実行を中断しますか？"_s});
    // The No leaves this flag set while the timer runs on. The next close then goes straight to
    // the stop statement.
    EXPECT_TRUE(w->checkEndExecFlg());
    EXPECT_TRUE(w->tmrEXEC()->isActive());

    const size_t from = script->calls().size();
    MsgBoxRecorder boxes;
    w->close();
    // No event loop runs here, so a deletion posted by the close has to be delivered by hand
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w) << "the second close stops the job and closes without a question";
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(sentSince(*script, from), QStringList{u"EXEC msdb.dbo.sp_stop_job N'NoSteps'"_s});
}

TEST_F(ExecJobWindow, AFailingStopKeepsTheWindowFollowing)
{
    QPointer<TfrmExecJOB> w = open(u"Nightly"_s);
    w->actExec()->trigger();
    ASSERT_TRUE(w->tmrEXEC()->isActive());
    // The poll must not run inside the modal boxes: on a busy machine it would read the job's
    // end first and close the window.
    w->tmrEXEC()->setInterval(std::chrono::hours(1));
    QString warning;
    // Two boxes appear within the one close() call. The handler for the second is registered
    // before Yes is clicked, since the refusal box can open before close() returns. `warning`
    // outlives both handlers because it belongs to the test body.
    whenModal<TqvMsgDialog>([&warning](TqvMsgDialog& question) {
        // The stop's refusal follows the question.
        whenModal<TqvMsgDialog>([&warning](TqvMsgDialog& box) {
            warning = box.message();
            box.button(IDOK)->click();
        });
        question.button(IDYES)->click();
    });
    w->close();
    QCoreApplication::processEvents();
    // A refused stop must leave the window open and its timer active, as the job may still be
    // running.
    ASSERT_TRUE(w);
    EXPECT_TRUE(warning.startsWith(u"ジョブ Nightly を中断できませんでした。\n"_s)) << warning.toStdString();
    EXPECT_TRUE(warning.contains(u"not currently running"_s)) << warning.toStdString();
    EXPECT_TRUE(w->tmrEXEC()->isActive());
    w->tmrEXEC()->stop();
}

TEST_F(ExecJobWindow, AFailingStartSaysWhichJobDidNotStartWithTheServersText)
{
    // The refused text has to match the statement exactly, including the step report, which the
    // window selects when it opens.
    TfrmExecJOB* w = open(u"Nightly"_s, failing(agentFixture(u"execjob.json"_s),
                                                u"EXEC msdb.dbo.sp_start_job N'Nightly', @step_name = N'report'"_s));
    MsgBoxRecorder boxes;
    w->actExec()->trigger();
    EXPECT_FALSE(w->tmrEXEC()->isActive());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().startsWith(u"ジョブ Nightly を開始できませんでした。\n"_s))
        << boxes.texts().front().toStdString();
    EXPECT_TRUE(boxes.texts().front().contains(u"permission denied"_s));
}

TEST_F(ExecJobWindow, AFailingPollIsToldOnceAndStops)
{
    // Only the history read is refused. The start itself goes through, so this covers a run that
    // began but cannot be followed.
    TfrmExecJOB* w = open(u"Nightly"_s, failing(agentFixture(u"execjob.json"_s), kHistorySql));
    MsgBoxRecorder boxes;
    w->actExec()->trigger();
    // A poll left active would show the same error again at each tick. With the timer stopped and
    // the action enabled, the user can try again.
    EXPECT_FALSE(w->tmrEXEC()->isActive());
    EXPECT_TRUE(w->actExec()->isEnabled());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(u"permission denied"_s));
    EXPECT_EQ(boxes.boxes().front().icon, QMessageBox::Critical);
}

TEST_F(ExecJobWindow, RefusesToOpenWithoutTheJobOrTheAgent)
{
    MsgBoxRecorder boxes;
    // connect() is called by itself, because Create has to stand inside the EXPECT_THROW.
    connect(agentFixture(u"execjob.json"_s));
    EXPECT_THROW(TfrmExecJOB::Create(*owner, u"nightly"_s), SilentAbort) << "another case is another job";
    EXPECT_EQ(boxes.texts(), QStringList{u"定義情報を読み込めませんでした。"_s});
    // A refused open must not leave a half-built window among the main window's children.
    EXPECT_TRUE(main->findChildren<TfrmExecJOB*>().isEmpty());

    // One recorder serves all four cases, so it is emptied before each new one.
    boxes.clear();
    // The job is found, but the Agent's state reads Stopped. instead of the Running. that a run
    // needs.
    connect(withValue(agentFixture(u"execjob.json"_s), kAgentSql, u"Stopped."_s));
    EXPECT_THROW(TfrmExecJOB::Create(*owner, u"Nightly"_s), SilentAbort);
    EXPECT_EQ(boxes.texts(), QStringList{jobAgentNotRunningMessage()});
    EXPECT_TRUE(main->findChildren<TfrmExecJOB*>().isEmpty());

    boxes.clear();
    // With the job id read refused, the same first line as for an unknown job is followed by the
    // server's text.
    connect(failing(agentFixture(u"execjob.json"_s), kJobIdSql));
    EXPECT_THROW(TfrmExecJOB::Create(*owner, u"Nightly"_s), SilentAbort);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().front(), u"定義情報を読み込めませんでした。\npermission denied"_s);

    // The run command's open: a refused Agent state read is told as a read, with the
    // server's text, and ends only the open.
    boxes.clear();
    // Create ends in an exception that its caller has to handle, whereas Open shows the message
    // and returns normally.
    connect(failing(agentFixture(u"execjob.json"_s), kAgentSql));
    EXPECT_NO_THROW(TfrmExecJOB::Open(*owner, u"Nightly"_s));
    EXPECT_EQ(boxes.texts(), QStringList{NoRightsText() + u"\npermission denied"_s});
    EXPECT_TRUE(main->findChildren<TfrmExecJOB*>().isEmpty());
}

TEST_F(ExecJobWindow, ASecondOpenBringsTheFirstForward)
{
    TfrmExecJOB* first = open(u"Nightly"_s);
    // Create has no new window to return for a job already open, so it leaves by SilentAbort and
    // the first window remains the only one.
    EXPECT_THROW(TfrmExecJOB::Create(*owner, u"Nightly"_s), SilentAbort);
    EXPECT_EQ(main->findChildren<TfrmExecJOB*>(), QList<TfrmExecJOB*>{first});
}

namespace {

// How the server holds a statement while the window follows its job: its first poll of the
// history past the next ticks, or another statement of the connection (the user's run in a
// SQL window) while the ticks come.
struct PollAcrossWait {
    // Also the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    double pollHeld;        // seconds the first history poll waits on the server
    double otherHeld;       // seconds another statement waits while the job is followed
};

// GoogleTest finds this by the argument's type and prints the name instead of the struct's raw
// bytes.
void PrintTo(const PollAcrossWait& c, std::ostream* os)
{
    *os << c.name;
}

// Used both for the fixture entry and for the statement the test runs, so that the delay applies
// to it.
const QString kOtherHeld = u"update dbo.w set a = N'x' where id = 1"_s;

// Adds the answers for one whole run to the logon fixture. The Agent reports the job idle
// throughout, so the window can tell the end only once a history row has arrived. The statements
// and parameters must equal what the window sends, in particular the date and time it derives from
// the clock answer.
QJsonObject jobOnTds(const PollAcrossWait& c)
{
    const auto cols = [](std::initializer_list<std::pair<QString, QString>> list) {
        QJsonArray out;
        for (const auto& [name, type] : list)
            out << QJsonObject{{u"name"_s, name}, {u"type"_s, type}};
        return out;
    };
    QJsonObject fx = jsonFile(testDataDir() + u"/shell/fixtures/fobject-tds.json"_s);
    QJsonArray st = fx.value(u"statements"_s).toArray();
    st << QJsonObject{{u"sql"_s, kJobIdSql}, {u"params"_s, QJsonArray{u"Nightly"_s}},
                      {u"columns"_s, cols({{u"job_id"_s, u"nvarchar"_s}})}, {u"rows"_s, QJsonArray{QJsonArray{kJobId}}}};
    st << QJsonObject{{u"sql"_s, kAgentSql}, {u"columns"_s, cols({{u"state"_s, u"nvarchar"_s}})},
                      {u"rows"_s, QJsonArray{QJsonArray{u"Running."_s}}}};
    st << QJsonObject{{u"sql"_s, execJobStepsQuery().sql}, {u"params"_s, QJsonArray{kJobId}},
                      {u"columns"_s, cols({{u"step_name"_s, u"nvarchar"_s}, {u"start"_s, u"nvarchar"_s}})},
                      {u"rows"_s, QJsonArray{QJsonArray{u"report"_s, u"1"_s}}}};
    // This answer becomes 20240105 and 93000, the values the history entries below expect as
    // parameters.
    st << QJsonObject{{u"sql"_s, execJobClockQuery().sql}, {u"columns"_s, cols({{u"d"_s, u"varchar"_s}, {u"t"_s, u"varchar"_s}})},
                      {u"rows"_s, QJsonArray{QJsonArray{u"20240105"_s, u"09:30:00:123"_s}}}};
    st << QJsonObject{{u"sql"_s, startJobSql(u"Nightly"_s, u"report"_s)}};
    const QJsonArray histCols = cols({{u"instance_id"_s, u"int"_s}, {u"step_name"_s, u"nvarchar"_s}, {u"message"_s, u"nvarchar"_s},
                                      {u"run_status"_s, u"int"_s}, {u"run_date"_s, u"int"_s}, {u"run_time"_s, u"int"_s},
                                      {u"run_duration"_s, u"int"_s}});
    // `after` is the last instance id already shown: -1 before the first row, 11 once the outcome
    // has been read.
    const auto history = [&](int after, const QJsonArray& rows) {
        return QJsonObject{{u"sql"_s, kHistorySql}, {u"params"_s, QJsonArray{kJobId, after, 20240105, 20240105, 93000}},
                           {u"columns"_s, histCols}, {u"rows"_s, rows}};
    };
    // Instance 11, status 1 for success, started at 09:30:00, with 105 as HHMMSS for 1 minute 5
    // seconds.
    const QJsonArray outcome{QJsonArray{11, u"(Job outcome)"_s, u"The job succeeded."_s, 1, 20240105, 93000, 105}};
    // The job has written no history yet at the first poll, unless that poll is the one held.
    QJsonObject first = history(-1, c.pollHeld > 0 ? outcome : QJsonArray{});
    // Marked once, so it answers the first poll and a repeat of the same request falls to the next
    // entry. With pollHeld 0.5 the first poll waits and brings the outcome. With pollHeld 0 it
    // brings no rows, and the second poll, still asking after -1, gets the outcome. Polls after 11
    // find nothing.
    first.insert(u"once"_s, true);
    if (c.pollHeld > 0)
        first.insert(u"delay"_s, c.pollHeld);
    st << first << history(-1, outcome) << history(11, {});
    QJsonArray stateCols;
    QJsonArray idle;
    // The answer has 26 integer columns. The last, c25, holds 4 for the idle state and the others
    // hold 0.
    for (int i = 0; i < 26; ++i) {
        stateCols << QJsonObject{{u"name"_s, u"c%1"_s.arg(i)}, {u"type"_s, u"int"_s}};
        idle << (i == 25 ? 4 : 0);
    }
    st << QJsonObject{{u"sql"_s, execJobStateQuery().sql}, {u"params"_s, QJsonArray{kJobId}}, {u"columns"_s, stateCols},
                      {u"rows"_s, QJsonArray{idle}}};
    st << QJsonObject{{u"sql"_s, kOtherHeld}, {u"delay"_s, c.otherHeld}, {u"rowsAffected"_s, 1}};
    // The array taken from fx above is a copy, so the additions count only once it is put back.
    fx.insert(u"statements"_s, st);
    return fx;
}

// Runs the window against a test server started for each parameter.
class ExecJobOnFreeTds : public WindowTest, public ::testing::WithParamInterface<PollAcrossWait> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QString why;
        // Skipping returns before the server and owner exist, yet TearDown still runs, which is
        // why it checks owner.
        if (!TdsTestServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        // The server is started on this file's path, so the file has to be written first and kept
        // while the server runs.
        file = std::make_unique<FixtureFile>(jobOnTds(GetParam()));
        server = std::make_unique<TdsTestServer>(file->path());
        ASSERT_TRUE(server->running()) << server->error().toStdString();
        owner = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(), server->connection());
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        if (owner)
            owner->dmSQLServer()->Connection().close();   // before the server goes
        // The server goes after its client connection is closed and before the base class takes
        // down the windows.
        server.reset();
        WindowTest::TearDown();
    }

    std::unique_ptr<FixtureFile> file;
    std::unique_ptr<TdsTestServer> server;
    TfrmObject* owner = nullptr;
};

} // namespace

// The poll is a timer's statement: a tick that comes while a statement of the connection
// waits on the server (the poll's own, or another window's) is no failure and no second
// statement on the session; the window polls on at the next tick and tells the job's end.
TEST_P(ExecJobOnFreeTds, ThePollFollowsTheJobAcrossAWaitOnTheServer)
{
    const PollAcrossWait c = GetParam();
    MsgBoxRecorder boxes;
    TfrmExecJOB* window = TfrmExecJOB::Create(*owner, u"Nightly"_s);
    // Ticks come many times while the server holds a statement.
    window->findChild<QTimer*>(u"tmrEXEC"_s)->setInterval(10);
    window->findChild<QAction*>(u"btnExec"_s)->trigger();
    if (c.otherHeld > 0) {
        // Holds the connection for half a second while the ticks arrive every 10 ms, so many of
        // them find it busy and have to pass without a statement or an error.
        Query other(&owner->dmSQLServer()->Connection());
        other.setSQL(kOtherHeld);
        other.execSQL();
    }
    // Waiting this way keeps the event loop turning, so the timer goes on polling. It ends at the
    // first box, whether that is the closing message or an error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts().isEmpty(); }, 30000));
    // Comparing the whole list also rules out an error box before the closing message.
    EXPECT_EQ(boxes.texts(), QStringList{u"実行を終了しました。"_s});
    EXPECT_TRUE(window->findChild<TqvMemo*>(u"txtLog"_s)->text().contains(u"The job succeeded."_s));
    EXPECT_TRUE(window->findChild<QAction*>(u"btnExec"_s)->isEnabled());
}

// Each case holds just one of the two statements, for 0.5 seconds, so a failure points to one kind
// of wait.
INSTANTIATE_TEST_SUITE_P(Waits, ExecJobOnFreeTds,
                         ::testing::Values(PollAcrossWait{"ItsOwnPoll", 0.5, 0}, PollAcrossWait{"AnotherStatement", 0, 0.5}),
                         [](const ::testing::TestParamInfo<PollAcrossWait>& info) { return std::string(info.param.name); });

} // namespace fexecjob_test

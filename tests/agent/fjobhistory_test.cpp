// The job history window: its statements, the lines built from the running jobs and the
// history rows and their order, and the window over the scripted session (job choice, a
// refused read, the step lines, the export).
#include "agent/fjobhistory.h"
#include "agent/fjobhistory_model.h"
#include "agentwindow_test.h"
#include "controls/qvgrid.h"
#include "support/menubutton.h"
#include "support/msgboxrecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMdiSubWindow>

namespace fjobhistory_test {

using namespace Qt::StringLiterals;

namespace {

TEST(JobHistoryModel, Statements)
{
    // Separators are inserted from right to left so that the earlier insert does not shift the
    // later position: 20240105 becomes 202401-05, then 2024-01-05. Adding 1000000 to the time
    // restores lost leading zeros: 90305 gives 1090305, its last six digits are 090305, and the
    // colons make 09:03:05. A run date of 0 has no valid date and becomes null.
    const QString head = u"select top 300 job.name, hist.server, case when hist.run_date = 0 then null else convert(datetime, "
                         u"stuff(stuff(cast(hist.run_date as nchar(8)), 7, 0, N'-'), 5, 0, N'-') + N' ' + "
                         u"stuff(stuff(substring(cast(1000000 + hist.run_time as nchar(7)), 2, 6), 5, 0, ':'), 3, 0, ':'), 120) "
                         u"end, hist.run_duration, hist.step_id, hist.step_name, hist.message, hist.sql_severity, "
                         u"hist.retries_attempted, getdate(), hist.run_status from msdb.dbo.sysjobhistory as hist inner join "
                         u"msdb.dbo.sysjobs as job on hist.job_id = job.job_id where hist.step_id LIKE :STID and "_s;
    EXPECT_EQ(historySql(4, false).sql, head + u"job.name LIKE :JOBNAME order by hist.instance_id desc"_s);
    // With a single job the name is compared by equality, so a percent sign or underscore in it
    // counts as an ordinary character and not as a pattern.
    EXPECT_EQ(historySql(4, true).sql, head + u"job.name = :JOBNAME order by hist.instance_id desc"_s);
    EXPECT_TRUE(historySql(2, true).sql.startsWith(u"select top 100 "_s));
    // An empty name leaves the filter out and asks for the running jobs of the whole server. A
    // given name goes into the text itself, so its quotes are doubled.
    EXPECT_EQ(runningJobsSql(QString()), u"exec msdb.dbo.sp_help_job @execution_status = 0"_s);
    EXPECT_EQ(runningJobsSql(u"O'Neil's job"_s),
              u"exec msdb.dbo.sp_help_job @execution_status = 0, @job_aspect = 'JOB', @job_name = N'O''Neil''s job'"_s);
}

// A history row in the columns of historySql.
QStringList hist(const QString& job, const QString& stepId, int status, const QString& date = u"2024-02-29 01:00:00.000"_s,
                 const QString& duration = u"5"_s)
{
    // The order has to follow the select list of historySql. The server time comes tenth and the
    // run status last; both decide how a running job is shown.
    return {job,      u"SRV"_s, date,    duration, stepId, u"step"_s + stepId, u"msg"_s, u"0"_s, u"0"_s,
            u"2024-03-01 12:00:00.000"_s, QString::number(status)};
}

// What a line shows, in grid order: name (heads only), step id, date, duration, executing.
QStringList shown(const std::vector<RecJobHist>& entries, bool steps)
{
    QStringList out;
    // The order comes back as indexes into the entries, which themselves stay where they were
    // read.
    for (int i : historyGridOrder(entries, steps)) {
        const RecJobHist& e = entries[size_t(i)];
        const QStringList cells = historyGridRow(e);
        // Five fields divided by bars, with a star behind them for an executing line. A running
        // head reads "J||2024/03/01 12:00:00||run*", with step id and duration empty.
        out << u"%1|%2|%3|%4|%5%6"_s.arg(cells[0], cells[2], cells[6], cells[7], e.Message == u"実行中"_s ? u"run"_s : QString(),
                                          e.IsExecuting ? u"*"_s : QString());
    }
    return out;
}

struct OrderCase {
    const char* why;
    // The third cell is the job name, so the row id, SRV, R gives a line for R.
    std::vector<QStringList> running;   // sp_help_job rows (step option off)
    std::vector<QStringList> history;
    bool steps;
    // The job asked for; empty means every job. When nothing at all was found, it is also the name
    // on the single line shown.
    QString job;
    QStringList lines;
};

TEST(JobHistoryModel, LinesAndTheirOrder)
{
    // The same moment as the server time in each row of hist, in the form the grid shows. A
    // running head takes its date from there.
    const QString now = u"2024/03/01 12:00:00"_s;
    // History rows arrive newest first. In the first case the two rows before the outcome row
    // (step 0) belong to the unfinished run, so step 1 is starred although its own status is 1,
    // and both steps are turned into running order. The finished run follows with its outcome
    // first. In the second case no outcome row separates the jobs, so A gets a head twice.
    // Durations are digits of hours, minutes and seconds: 100 is 00:01:00 and 1020304 is
    // 102:03:04.
    const OrderCase cases[] = {
        {"a running job's steps under a highlighted head carrying the server time, in the order they ran",
         {},
         {hist(u"J"_s, u"2"_s, 4, u"2024-03-01 11:59:00.000"_s), hist(u"J"_s, u"1"_s, 1, u"2024-03-01 11:58:00.000"_s, u"100"_s),
          hist(u"J"_s, u"0"_s, 1), hist(u"J"_s, u"2"_s, 1), hist(u"J"_s, u"1"_s, 1)},
         true,
         u"J"_s,
         {u"J||%1||run*"_s.arg(now), u"|1|2024/03/01 11:58:00|00:01:00|*"_s, u"|2|2024/03/01 11:59:00|00:00:05|*"_s,
          u"J|0|2024/02/29 01:00:00|00:00:05|"_s, u"|1|2024/02/29 01:00:00|00:00:05|"_s, u"|2|2024/02/29 01:00:00|00:00:05|"_s}},
        {"interleaved runs of two jobs: a head wherever the name changes on a step row",
         {},
         {hist(u"A"_s, u"2"_s, 4), hist(u"B"_s, u"1"_s, 4), hist(u"A"_s, u"1"_s, 1)},
         true,
         QString(),
         {u"A||%1||run*"_s.arg(now), u"|2|2024/02/29 01:00:00|00:00:05|*"_s, u"B||%1||run*"_s.arg(now),
          u"|1|2024/02/29 01:00:00|00:00:05|*"_s, u"A||%1||run*"_s.arg(now), u"|1|2024/02/29 01:00:00|00:00:05|*"_s}},
        {"no run date gives an empty date; a long run keeps every hour digit",
         {},
         {hist(u"J"_s, u"0"_s, 0, QString(), u"1020304"_s)},
         false,
         u"J"_s,
         {u"J|0||102:03:04|"_s}},
        {"running jobs first, without the steps",
         {{u"id"_s, u"SRV"_s, u"R"_s}},
         {hist(u"J"_s, u"0"_s, 1)},
         false,
         QString(),
         {u"R||||run*"_s, u"J|0|2024/02/29 01:00:00|00:00:05|"_s}},
        {"an empty history is one line naming the job", {}, {}, false, u"J"_s, {u"J||||"_s}},
        {"an empty history of every job names none", {}, {}, true, QString(), {u"||||"_s}},
        {"no empty-history line when running jobs were found", {{u"id"_s, u"SRV"_s, u"R"_s}}, {}, false, QString(),
         {u"R||||run*"_s}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<RecJobHist> entries;
        // Running jobs go in before the history, as in the window. Each gets its position in the
        // list as its number, read before the entry is added.
        for (const QStringList& row : c.running)
            entries.push_back(runningJobEntry(row, int(entries.size())));
        // The history is added to the list already filled. The line for an empty history appears
        // only if the list is still empty at this point, so a running job suppresses it.
        addHistoryRows(entries, c.history, c.steps, c.job);
        EXPECT_EQ(shown(entries, c.steps), c.lines);
    }
}

TEST(JobHistoryModel, StatusImages)
{
    // Statuses 2 and 4 share one image. Values outside 0 to 4 give 0, so an unknown status does
    // not pick a wrong picture.
    const std::pair<int, int> cases[] = {{0, 130}, {1, 128}, {2, 127}, {3, 129}, {4, 127}, {5, 0}, {-1, 0}};
    for (const auto& [status, image] : cases)
        EXPECT_EQ(jobHistoryImage(status), image) << status;
}

class JobHistoryWindow : public AgentWindowTest {
protected:
    TfrmJobHistory* open(const QString& job)
    {
        // Connects only when no session exists yet. That allows a second window in the same test,
        // and keeps the refusals that connectAnswering has already set up.
        if (!owner)
            connect(agentFixture(u"jobhistory.json"_s));
        return TfrmJobHistory::Create(*owner, job);
    }

    static QStringList gridRow(const TfrmJobHistory& w, int row) { return w.grdJobHist->Rows(row); }
};

TEST_F(JobHistoryWindow, EveryJobShowsTheRunningJobsThenTheOutcomes)
{
    MsgBoxRecorder boxes;
    TfrmJobHistory* w = open(QString());
    EXPECT_EQ(w->cmbJob->currentText(), u"(すべて)"_s);
    // The entry for every job and the three jobs of the fixture.
    EXPECT_EQ(w->cmbJob->count(), 4);
    EXPECT_TRUE(w->windowTitle().startsWith(u"ジョブ実行履歴 - "_s));
    ASSERT_EQ(w->grdJobHist->RowCount(), 4);
    EXPECT_EQ(gridRow(*w, 0).value(4), u"メッセージ"_s);
    EXPECT_EQ(gridRow(*w, 1).mid(0, 5), (QStringList{u"Nightly"_s, u"SRV"_s, QString(), QString(), u"実行中"_s}));
    // The grid carries data behind its cells: the object in column 2 says whether the line is
    // executing, and the one in column 3 is the status image. 127 is a run in progress, and 130
    // further down a failed one.
    EXPECT_TRUE(w->grdJobHist->Objects(2, 1).toBool());
    EXPECT_EQ(w->grdJobHist->Objects(3, 1).toInt(), 127);
    EXPECT_EQ(gridRow(*w, 3).value(6), QString());
    EXPECT_EQ(w->grdJobHist->Objects(3, 3).toInt(), 130);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(menuOfClick(*w->actOutput), (QStringList{u"Excel出力(&E)"_s, u"クリップボード出力(&C)"_s}));
}

TEST_F(JobHistoryWindow, AChosenJobIsMatchedByItsWholeName)
{
    // The name is chosen for its wildcards: as a LIKE pattern it would also match aXb1, the job of
    // the next test, and the grid would not stop at one line.
    TfrmJobHistory* w = open(u"a_b%"_s);
    EXPECT_EQ(w->cmbJob->currentText(), u"a_b%"_s);
    ASSERT_EQ(w->grdJobHist->RowCount(), 2);
    EXPECT_EQ(gridRow(*w, 1).value(0), u"a_b%"_s);
    EXPECT_EQ(gridRow(*w, 1).value(4), u"a_b% ran."_s);
    // A name the server does not know chooses every job.
    EXPECT_EQ(open(u"gone"_s)->cmbJob->currentText(), u"(すべて)"_s);
}

TEST_F(JobHistoryWindow, ARefusedHistoryIsToldAndTheRunningLinesStay)
{
    MsgBoxRecorder boxes;
    TfrmJobHistory* w = open(u"aXb1"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"権限が不足している為、情報を表示する事が出来ません。\n"
                                         u"The SELECT permission was denied on the object 'sysjobhistory', database "
                                         u"'msdb', schema 'dbo'."_s});
    // The header and the running job. It was read before the history was refused, so the refusal
    // neither clears it nor adds an empty-history line.
    ASSERT_EQ(w->grdJobHist->RowCount(), 2);
    EXPECT_EQ(gridRow(*w, 1).value(0), u"aXb1"_s);
    EXPECT_EQ(gridRow(*w, 1).value(4), u"実行中"_s);
}

TEST_F(JobHistoryWindow, AFailedReadNamesWhatFailedWithTheServersText)
{
    // Neither failure is a missing right: the job names, then the history itself.
    const QString noJobs = u"Invalid object name 'msdb.dbo.sysjobs'."_s;
    const QString noColumn = u"Invalid column name 'retries_attempted'."_s;
    // Each refusal is tied to the exact text sent. The history is expected in its LIKE form
    // although a job was asked for: with no names loaded, the choice falls back to every job.
    connectAnswering({refusedOnce(jobHistoryJobsQuery().sql, 208, noJobs),
                      refusedOnce(historySql(1, false).sql, 207, noColumn)},
                     u"jobhistory.json"_s);
    MsgBoxRecorder boxes;
    TfrmJobHistory* w = open(u"Nightly"_s);
    EXPECT_EQ(boxes.texts(), (QStringList{u"ジョブ名の一覧を読み込めませんでした。\n"_s + noJobs,
                                          u"ジョブの実行履歴を読み込めませんでした。\n"_s + noColumn}));
    EXPECT_EQ(w->cmbJob->count(), 1) << "every job stays on offer";
    EXPECT_EQ(w->grdJobHist->Cells(0, 1), u"Nightly"_s) << "the running job read before the failure stays";
}

TEST_F(JobHistoryWindow, StepLinesThenTheExportOfWhatTheGridShows)
{
    TfrmJobHistory* w = open(QString());
    w->chkStepHist->click();
    ASSERT_EQ(w->grdJobHist->RowCount(), 7);
    // The step ids of the six lines below the header. The empty one is the head of the running job
    // with its steps 1 and 2 under it; 0, 1 and 2 are a finished run, outcome first.
    const QStringList steps{w->grdJobHist->Cells(2, 1), w->grdJobHist->Cells(2, 2), w->grdJobHist->Cells(2, 3),
                            w->grdJobHist->Cells(2, 4), w->grdJobHist->Cells(2, 5), w->grdJobHist->Cells(2, 6)};
    EXPECT_EQ(steps, (QStringList{QString(), u"1"_s, u"2"_s, u"0"_s, u"1"_s, u"2"_s}));
    EXPECT_TRUE(w->grdJobHist->Objects(2, 3).toBool());
    EXPECT_FALSE(w->grdJobHist->Objects(2, 5).toBool());
    w->subWindow()->resize(1000, 320);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"jobhistory.png"_s)));

    // The export works from the grid as it stands, so the step lines switched on above have to
    // appear in it.
    const WorkbookOutput out = exportThroughExcel(*w->actExcel);
    EXPECT_EQ(out.told, QStringList{u"ファイルに出力しました。"_s});
    EXPECT_EQ(out.proposed, QStringList{u"JOBHISTORY.xlsx"_s});
    const QJsonObject& sheet = out.sheet;
    const QJsonObject cells = sheet[u"cells"_s].toObject();
    EXPECT_EQ(cells[u"A1"_s].toObject()[u"v"_s].toString(), u"ジョブ名"_s);
    EXPECT_EQ(cells[u"A2"_s].toObject()[u"v"_s].toString(), u"Nightly"_s);
    // The sheet counts rows from 1 and includes the header, so D4 is column 3 of grid row 3: the
    // name of the running job's second step.
    EXPECT_EQ(cells[u"D4"_s].toObject()[u"v"_s].toString(), u"report"_s);
    const QJsonObject widths = sheet[u"widths"_s].toObject();
    EXPECT_NEAR(widths[u"E"_s].toDouble(), 100, 1);
    EXPECT_NEAR(widths[u"G"_s].toDouble(), 15, 1);
}

} // namespace
} // namespace fjobhistory_test

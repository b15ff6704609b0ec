// The job list window: its statements per server version, the texts of its items, where
// script files go, and the window over the scripted session (delete passes, enabling rules,
// no commit on refresh, script files, one window per connection).
#include "agent/fjob_load.h"
#include "agent/fjob_model.h"
#include "agent/fjoblist.h"
#include "agent/fjoblist_sql.h"
#include "agent/fjobschedule_sql.h"
#include "agentwindow_test.h"
#include "controls/qvcomctrls.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_abort.h"
#include "platform/text/textcodec.h"
#include "shell/fobject_print.h"
#include "shell/fobject_print_fakes_test.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace fjoblist_test {

using namespace Qt::StringLiterals;

namespace {

// The id of job A in the fixture. The statements expected for that job are built from it.
const QString kIdA = u"0A000000-0000-4000-8000-00000000000A"_s;

// One expected text with the reason for the case. The file path test uses it too, with the path in
// the place of the statement.
struct SqlCase {
    const char* why;
    QString sql;
    QString golden;
};

TEST(JobListSql, StatementsPerVersion)
{
    // Names and ids go into the text as literals, so quotes are doubled: id'1 becomes 'id''1'. A
    // schedule id is written as a number, and one that does not parse becomes 0 instead of
    // carrying its text into the statement. Below version 9 a schedule belongs to one job, which
    // is why those forms need the job as well as the schedule name.
    const SqlCase cases[] = {
        {"schedules from 9", scheduleListSql(13), u"EXEC msdb.dbo.sp_help_schedule"_s},
        {"a job's schedules below 9", scheduleListSql(8), u"EXEC msdb.dbo.sp_help_jobschedule NULL, :JOBNAME"_s},
        {"delete a job from 9", deleteJobSql(u"id'1"_s, 13),
         u"EXEC msdb.dbo.sp_delete_job @job_id = 'id''1', @delete_unused_schedule = 0"_s},
        {"delete a job below 9", deleteJobSql(u"id"_s, 8), u"EXEC msdb.dbo.sp_delete_job @job_id = 'id'"_s},
        {"delete a schedule with its attachments", deleteScheduleSql(u"12"_s, true), u"EXEC msdb.dbo.sp_delete_schedule 12, NULL, 1"_s},
        {"delete a schedule, an id that is no number", deleteScheduleSql(u"1; drop"_s, false),
         u"EXEC msdb.dbo.sp_delete_schedule 0, NULL, 0"_s},
        {"delete a job's schedule below 9, the name N-quoted", deleteJobScheduleSql(u"id"_s, u"夜間's"_s),
         u"EXEC msdb.dbo.sp_delete_jobschedule 'id', NULL, N'夜間''s'"_s},
        {"enable a job", enableJobSql(u"id"_s, true), u"EXEC msdb.dbo.sp_update_job @job_id = 'id', @enabled = 1"_s},
        {"disable a schedule", enableScheduleSql(u"12"_s, false), u"EXEC msdb.dbo.sp_update_schedule @schedule_id =12, @enabled = 0"_s},
        {"enable a job's schedule below 9", enableJobScheduleSql(u"id"_s, u"s"_s, true),
         u"EXEC msdb.dbo.sp_update_jobschedule @job_id = 'id', @name = N's', @enabled = 1"_s},
    };
    for (const SqlCase& c : cases)
        EXPECT_EQ(c.sql, c.golden) << c.why;
    // Looked for inside the text and not at its start, because the batch opens with the drop of a
    // table left from an earlier run.
    EXPECT_TRUE(jobListSql().contains(u" set nocount on create table #Categorytemp"_s));
    EXPECT_TRUE(jobListSql().endsWith(u"drop table #Categorytemp set nocount off"_s));
}

TEST(JobListSql, ItemTexts)
{
    // Nine columns become eight texts: the last run's date and time, 20240105 and 90305, are
    // joined into one. The time is a number without its leading zero, so 90305 has to be read as
    // 09:03:05.
    const QStringList job = jobItemTexts({u"A"_s, u"sa"_s, u"Database Maintenance"_s, u"0"_s, u"2024-01-02 03:04:05.000"_s,
                                          u"20240105"_s, u"90305"_s, u"d"_s, kIdA});
    EXPECT_EQ(job, (QStringList{u"A"_s, u"sa"_s, GetCatName_Ja(u"Database Maintenance"_s), u"無効"_s,
                                u"2024/01/02 03:04:05"_s, u"2024/01/05 09:03:05"_s, u"d"_s, kIdA}));
    // The date alone tells whether a job ever ran. A time of 0 proves nothing, since it is also
    // midnight.
    const std::pair<QStringList, QString> lastRuns[] = {
        {{u"0"_s, u"0"_s}, QString()},                                  // never ran
        {{u"20240105"_s, u"0"_s}, u"2024/01/05 00:00:00"_s},             // at midnight
        {{u"20240105"_s, u"235959"_s}, u"2024/01/05 23:59:59"_s},
    };
    for (const auto& [in, out] : lastRuns)
        EXPECT_EQ(jobLastRunText(in[0], in[1]), out) << in.join(u' ').toStdString();
}

TEST(JobListSql, ScriptFilesStayInTheFolder)
{
    // The id in a schedule's file name keeps schedules of the same name from overwriting each
    // other. A slash is dropped, because it would lead into another folder, and the dots of ".."
    // are replaced, because that name means the parent folder.
    const SqlCase cases[] = {
        {"a job", jobScriptFilePath(u"/out/"_s, false, 97, u"nightly"_s, {}), u"/out/nightly.SQL"_s},
        {"a schedule", jobScriptFilePath(u"/out/"_s, false, 117, u"daily"_s, u"12"_s), u"/out/daily(ID_12).SQL"_s},
        {"jobs under JOB/", jobScriptFilePath(u"/out/"_s, true, 97, u"nightly"_s, {}), u"/out/JOB/nightly.SQL"_s},
        {"schedules under SCHEDULE/", jobScriptFilePath(u"/out/"_s, true, 117, u"daily"_s, u"12"_s),
         u"/out/SCHEDULE/daily(ID_12).SQL"_s},
        {"a slash in a name", jobScriptFilePath(u"/out/"_s, false, 97, u"a/b"_s, {}), u"/out/ab.SQL"_s},
        {"a name of dots", jobScriptFilePath(u"/out/"_s, false, 97, u".."_s, {}), u"/out/__.SQL"_s},
    };
    for (const SqlCase& c : cases)
        EXPECT_EQ(c.sql, c.golden) << c.why;
}

// Answers every message box: Yes where it has one, else closes it; keeps the texts.
class BoxAnswers final : public QObject {
public:
    // A filter on the application sees the events of every object, so boxes are caught without
    // knowing who opens them. It works only as long as this object lives.
    BoxAnswers() { qApp->installEventFilter(this); }
    ~BoxAnswers() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<TqvMsgDialog*>(watched)) {
                texts << box->message();
                // The answer waits for the event loop, so the box has finished showing before it
                // is clicked or closed. The box is the timer's context, which cancels the call if
                // the box is gone by then.
                QTimer::singleShot(0, box, [box] {
                    if (QPushButton* yes = box->button(IDYES))
                        yes->click();
                    else
                        box->reject();
                });
            }
        // The event is only observed. Returning true would keep the box from handling its own show
        // event.
        return false;
    }
};

// A script source that writes the request, and a prompt that names a folder or a file.
struct RequestScripts final : IObjectScriptSource {
    QString OutputScript(TfrmObject&, const ObjectScriptRequest& r) override
    {
        // The text repeats the request, so a test can read from the written file which type, name
        // and drop option were asked for.
        return u"-- %1 %2 drop=%3\r\n"_s.arg(r.ObjectType).arg(r.ObjectName).arg(r.AppendDrop ? 1 : 0);
    }
};

class JobListWindow : public AgentWindowTest {
protected:
    // Option and ScriptOption are shared by the whole program. Their values are kept here and put
    // back in TearDown, so a test may change them freely.
    void SetUp() override
    {
        AgentWindowTest::SetUp();
        m_option = Option;
        m_script = ScriptOption;
    }
    void TearDown() override
    {
        // The prompts set by the tests refer to local variables of the test body, which no longer
        // exist here. They are removed before anything else can call them.
        SetObjectScriptSource(nullptr);
        SetScriptOptionPrompt(nullptr);
        Option = m_option;
        ScriptOption = m_script;
        AgentWindowTest::TearDown();
    }

    TfrmJobList* open(const QString& fixture = u"joblist.json"_s)
    {
        connect(agentFixture(fixture));
        return TfrmJobList::Create(*owner);
    }

    static void selectOnly(TqvListView* list, std::initializer_list<int> rows)
    {
        // setSelected adds to the selection, so the old one is cleared first.
        list->clearSelection();
        for (int r : rows)
            list->setSelected(r, true);
    }

    // Takes the number of calls noted before an action and returns the statements sent since then,
    // in order. Whatever opening the window sent is left out that way.
    QStringList sentSince(size_t from) const
    {
        QStringList sql;
        for (size_t i = from; i < script->calls().size(); ++i)
            sql << script->calls()[i].sql;
        return sql;
    }

private:
    TqvOption m_option;
    TScriptOption m_script;
};

TEST_F(JobListWindow, ListsJobsAndSchedulesAndComesForwardForTheSameConnection)
{
    TfrmJobList* w = open();
    ASSERT_EQ(w->lstJob->count(), 3);
    EXPECT_EQ(w->lstJob->item(0).caption, u"A"_s);
    // The first of the job's texts is the caption, so the sub-items are shifted by one: index 4 is
    // the last run, the sixth text.
    EXPECT_EQ(w->lstJob->item(0).subItems.value(4), u"2024/01/05 09:03:05"_s);
    EXPECT_EQ(w->lstJob->item(1).subItems.value(4), QString()) << "never ran";
    ASSERT_EQ(w->lstSchedule->count(), 2);
    EXPECT_EQ(w->lstSchedule->item(0).caption, u"daily"_s);
    EXPECT_EQ(w->lstSchedule->item(0).subItems, (QStringList{u"12"_s, u"2024/02/01 08:00:00"_s, u"有効"_s, u"2"_s}));
    // The list is kept once per connection, so a second request aborts without opening another
    // window.
    EXPECT_THROW(TfrmJobList::Create(*owner), SilentAbort);
    w->subWindow()->resize(900, 300);
    QCoreApplication::processEvents();
    const QDir out(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(w->grab().save(out.filePath(u"joblist-jobs.png"_s)));
    w->pagJob->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(out.filePath(u"joblist-schedules.png"_s)));
}

TEST_F(JobListWindow, AFailedReadSaysWhatFailedWithTheServersTextAndARefreshReadsAgain)
{
    // The batch failed after creating its temporary table; the next one drops what is left.
    const QString missing = u"Could not find stored procedure 'msdb.dbo.sp_help_category'."_s;
    // The first list batch is refused and the same text is answered normally afterwards, which is
    // what the refresh below gets.
    connectAnswering({refusedOnce(jobListSql(), 2812, missing)}, u"joblist.json"_s);
    MsgBoxRecorder boxes;
    TfrmJobList* w = TfrmJobList::Create(*owner);
    EXPECT_EQ(boxes.texts(), QStringList{u"ジョブ一覧を読み込めませんでした。\n"_s + missing}) << "no missing right blamed";
    EXPECT_EQ(w->lstJob->count(), 0);
    w->actRefresh->trigger();
    // Still the one message from opening: a refresh that succeeds tells nothing.
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(w->lstJob->count(), 3);
    EXPECT_EQ(w->lstSchedule->count(), 2);
}

TEST(JobAgentSql, EveryTemporaryTableIsDroppedFirstWhenLeftBehind)
{
    // The schedule window has a different batch on each side of version 9, so both are checked.
    const std::pair<const char*, QString> batches[] = {
        {"job list", jobListSql()},
        {"job header", jobHeaderQuery().sql},
        {"job window's schedule lookup", jobScheduleLookupQuery().sql},
        {"schedule window from 9", scheduleReadQuery(ServerKind{13, false, 13}).sql},
        {"schedule window below 9", scheduleReadQuery(ServerKind{8, false, 8}).sql},
    };
    // Takes the table's name from the batch itself, so the check does not depend on how a table is
    // called.
    static const QRegularExpression create(u"create table (#\\w+)"_s, QRegularExpression::CaseInsensitiveOption);
    for (const auto& [why, sql] : batches) {
        SCOPED_TRACE(why);
        const QRegularExpressionMatch m = create.match(sql);
        ASSERT_TRUE(m.hasMatch());
        const QString table = m.captured(1);
        // A temporary table lives as long as the session, and creating it a second time is an
        // error. The drop has to come first in the batch, before any statement that could fail.
        EXPECT_TRUE(sql.startsWith(u"if object_id('tempdb..%1') is not null drop table %1"_s.arg(table)))
            << sql.toStdString();
    }
}

TEST_F(JobListWindow, ClosesWithItsConnection)
{
    QPointer<TfrmJobList> w = open();
    // Closes the window that holds the connection, not the list itself. The list has to follow on
    // its own.
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (sub->widget() == owner)
            sub->close();
    // One deletion can set off another, so events and deferred deletes are run in several rounds
    // before the pointer is checked.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(w);
}

TEST_F(JobListWindow, DeletePassesRetryAFailureAloneThenShowIt)
{
    TfrmJobList* w = open();
    // Lets a failed deletion be told to the user, which the second box below depends on.
    Option.DelErr = true;
    selectOnly(w->lstJob, {0, 1, 2});
    const size_t from = script->calls().size();
    BoxAnswers boxes;
    w->actDelete->trigger();
    const QString b = u"EXEC msdb.dbo.sp_delete_job @job_id = '0B000000-0000-4000-8000-00000000000B', "
                      u"@delete_unused_schedule = 0"_s;
    // A, B and C are each sent once, and B, which failed, again after the others. The second pass
    // gives it a chance if the failure was caused by something deleted in between.
    EXPECT_EQ(sentSince(from), (QStringList{u"EXEC msdb.dbo.sp_delete_job @job_id = '%1', @delete_unused_schedule = 0"_s.arg(kIdA), b,
                                            u"EXEC msdb.dbo.sp_delete_job @job_id = '0C000000-0000-4000-8000-00000000000C', "
                                            u"@delete_unused_schedule = 0"_s,
                                            b}));
    ASSERT_EQ(w->lstJob->count(), 1);
    EXPECT_EQ(w->lstJob->item(0).caption, u"B"_s);
    // The question and one failure. The first refusal of B is not told, only the one that remains
    // after the second pass.
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], u"ジョブを削除しますか？"_s);
    EXPECT_EQ(boxes.texts[1], u"ジョブ B を削除できませんでした。\nThe specified @job_id ('B') does not exist."_s)
        << "the job not dropped, then the server's text";
}

TEST_F(JobListWindow, OneFailingScheduleIsShownAtOnce)
{
    TfrmJobList* w = open();
    Option.DelErr = true;
    w->pagJob->setCurrentIndex(1);
    selectOnly(w->lstSchedule, {0});
    const size_t from = script->calls().size();
    BoxAnswers boxes;
    w->actDelete->trigger();
    // A single item gets no second pass, because nothing else was deleted that could change the
    // result. The last argument is 0, so a schedule still in use by a job is refused and not
    // detached.
    EXPECT_EQ(sentSince(from), QStringList{u"EXEC msdb.dbo.sp_delete_schedule 12, NULL, 0"_s});
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], u"ジョブスケジュール daily を削除できませんでした。\n"
                              u"The schedule (id 12) cannot be deleted because it is being used by at least one other job."_s);
    EXPECT_EQ(w->lstSchedule->count(), 2);
}

// A job the server would not switch is named with the server's text; the list is not read again.
TEST_F(JobListWindow, ARefusedEnableNamesTheJob)
{
    const QString gone = u"The specified @job_id ('0B000000-0000-4000-8000-00000000000B') does not exist."_s;
    // The refusal applies only to this exact text, so the id and the flag must be written as
    // enableJobSql writes them.
    connectAnswering({refusedOnce(u"EXEC msdb.dbo.sp_update_job @job_id = '0B000000-0000-4000-8000-00000000000B', "
                                  u"@enabled = 1"_s,
                                  14262, gone)},
                     u"joblist.json"_s);
    TfrmJobList* w = TfrmJobList::Create(*owner);
    selectOnly(w->lstJob, {1});   // B, disabled
    // The states of the actions are worked out from the selection here, so they fit the new
    // selection before one of them is triggered.
    w->UpdateActions();
    BoxAnswers boxes;
    w->actEnabled->trigger();
    EXPECT_EQ(boxes.texts, (QStringList{u"ジョブを有効にしますか？"_s, u"ジョブ B を有効にできませんでした。\n"_s + gone}));
}

TEST_F(JobListWindow, EnablingFollowsTheShownStatesAndARefreshCommitsNothing)
{
    TfrmJobList* w = open();
    selectOnly(w->lstJob, {1});   // B, disabled
    w->UpdateActions();
    EXPECT_TRUE(w->actEnabled->isEnabled());
    EXPECT_FALSE(w->actDisabled->isEnabled());
    EXPECT_FALSE(w->actRun->isEnabled());
    // A and C are both enabled, so there is nothing to enable, and the job can be run. The
    // disabled B above gave the opposite for each action.
    selectOnly(w->lstJob, {0, 2});
    w->UpdateActions();
    EXPECT_FALSE(w->actEnabled->isEnabled());
    EXPECT_TRUE(w->actRun->isEnabled());

    Connection& db = owner->dmSQLServer()->Connection();
    // The user's transaction is open on the connection the list shares. Reading the list again
    // must leave it for the user to end.
    db.startTransaction();
    const size_t from = script->calls().size();
    BoxAnswers boxes;
    w->actDisabled->trigger();
    EXPECT_EQ(boxes.texts, QStringList{u"ジョブを無効にしますか？"_s});
    const QStringList sent = sentSince(from);
    // At least the updates for the two selected jobs. The minimum keeps the loop below from
    // passing over an empty list.
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent[0], u"EXEC msdb.dbo.sp_update_job @job_id = '%1', @enabled = 0"_s.arg(kIdA));
    for (const QString& sql : sent)
        EXPECT_FALSE(sql.contains(u"commit"_s, Qt::CaseInsensitive)) << sql.toStdString();
    EXPECT_TRUE(db.inTransaction());
    // Ends the transaction opened above, so the session is not torn down with it pending.
    db.rollback();
}

TEST_F(JobListWindow, BelowVersionNineNewScheduleNeedsAJob)
{
    // Has to be set before the window opens, since the version decides which statements are sent
    // and what the columns mean.
    ForcedDBVersion = 8;
    TfrmJobList* w = open(u"joblist-v8.json"_s);
    ASSERT_EQ(w->lstSchedule->count(), 1);
    // Here the row ends with the name and id of the job that owns the schedule. Those two are
    // needed later to change or delete it.
    EXPECT_EQ(w->lstSchedule->item(0).subItems,
              (QStringList{u"3"_s, u"2023/12/01"_s, u"有効"_s, u"A"_s, u"0A000000-0000-4000-8000-00000000000A"_s}));
    w->pagJob->setCurrentIndex(1);
    EXPECT_TRUE(w->actNew->isEnabled());
}

TEST_F(JobListWindow, BelowVersionNineWithoutJobsNoNewSchedule)
{
    ForcedDBVersion = 8;
    TfrmJobList* w = open(u"joblist-empty.json"_s);
    // A new job can be made with an empty list. Only the schedule page needs an existing job, as
    // the change of page shows.
    EXPECT_TRUE(w->actNew->isEnabled());
    w->pagJob->setCurrentIndex(1);
    EXPECT_FALSE(w->actNew->isEnabled());
}

TEST_F(JobListWindow, ScriptFilesPerItemOrInOneFile)
{
    QTemporaryDir dir;
    TfrmJobList* w = open();
    SetObjectScriptSource(std::make_shared<RequestScripts>());
    QString answer = dir.path() + u'/';
    // The prompt refers to the variable itself, so giving it another value further down changes
    // what the next output is told.
    SetScriptOptionPrompt([&](TfrmObject&, QString& path, QString&) {
        path = answer;
        return true;
    });
    ScriptOption.OneScript = false;
    // Puts the file into a folder by kind, here SCHEDULE, which does not exist yet in the new
    // directory.
    ScriptOption.Dir = true;
    ScriptOption.Drop = true;
    Option.Encoding = int(TextEncoding::Utf8);
    w->pagJob->setCurrentIndex(1);
    selectOnly(w->lstSchedule, {0});
    w->UpdateActions();
    {
        BoxAnswers boxes;
        w->actScript->trigger();
        EXPECT_EQ(boxes.texts, QStringList{u"スクリプトが出力されました。"_s});
    }
    // The file is named after the schedule, but the script is requested by its id, 12, as the text
    // shows.
    EXPECT_EQ(readTextFile(dir.filePath(u"SCHEDULE/daily(ID_12).SQL"_s), TextCodec::of(TextEncoding::Utf8)),
              u"-- 117 12 drop=1\r\n"_s);

    ScriptOption.OneScript = true;
    answer = dir.filePath(u"all.sql"_s);
    // The file exists with other content beforehand, to show that one output replaces it and does
    // not append to it.
    writeTextFile(answer, u"stale"_s, TextCodec::of(TextEncoding::Utf8));
    w->pagJob->setCurrentIndex(0);
    selectOnly(w->lstJob, {0, 2});
    w->UpdateActions();
    {
        BoxAnswers boxes;
        w->actScript->trigger();
    }
    QFile all(answer);
    ASSERT_TRUE(all.open(QIODevice::ReadOnly));
    // The raw bytes are compared, because decoding the text could hide a byte order mark. Both
    // scripts stand in one file in list order, with nothing between them.
    EXPECT_EQ(all.readAll(), QByteArray("-- 97 A drop=1\r\n-- 97 C drop=1\r\n")) << "no BOM, the old file gone";
}

// A job whose script could not be made gets no file and stays selected; the closing message
// names it with the reason.
TEST_F(JobListWindow, ScriptOutputNamesEachJobNotWrittenWithItsReason)
{
    QTemporaryDir dir;
    TfrmJobList* w = open();
    auto scripts = std::make_shared<ScriptsWithFailures>();
    // The script for A fails with this reason, and C is made normally. One failure must not stop
    // the jobs after it.
    scripts->failures.insert(u"A"_s, u"The EXECUTE permission was denied on the object 'sp_help_job'."_s);
    SetObjectScriptSource(scripts);
    SetScriptOptionPrompt([&](TfrmObject&, QString& path, QString&) {
        path = dir.path() + u'/';
        return true;
    });
    ScriptOption.OneScript = false;
    ScriptOption.Dir = false;
    selectOnly(w->lstJob, {0, 2});
    w->UpdateActions();
    MsgBoxRecorder boxes;
    w->actScript->trigger();
    // A single box reports both the success and the failures. Its icon is a warning as soon as one
    // object was not written.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.texts().front(), u"スクリプトが出力されました。\n\n出力できなかったオブジェクト: 1 件\n"
                                     u"A: The EXECUTE permission was denied on the object 'sp_help_job'."_s);
    EXPECT_EQ(boxes.boxes().front().icon, QMessageBox::Warning);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"C.SQL"_s});
    // C was written and is no longer selected. A stays selected, so the output can be repeated for
    // what is left.
    EXPECT_EQ(w->lstJob->selectedRows(), QList<int>{0});
}

} // namespace
} // namespace fjoblist_test

// The job window's compile: which script each page and mode hands to the DDL road, the
// checks before it, and what the window does with the road's outcome.
#include "agent/fjob.h"
#include "agentwindow_test.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/sourcehistory_sql.h"
#include "platform/db/dberror.h"
#include "objects/common/qvpagectl.h"
#include "shell/ddlroad.h"
#include "sqleditor/rmemo.h"
#include "support/msgboxrecorder.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <optional>
#include <vector>

namespace fjob_compile_test {

using namespace Qt::StringLiterals;

namespace {

// Drives TfrmJob over the session scripted in job.json: a test edits controls or grid cells,
// compiles, and reads what reached the DDL road. The inherited services object records each
// request and answers with its outcome, which leaves the window modified unless a test sets Done.
// compiled() covers that recording path, while the image test swaps in its own road with
// SetServices so that the image callbacks really run. A test that compiles twice must clear
// services.requests in between.
class JobCompile : public AgentCompileTest {
protected:
    // A null name opens the window on a new job; any other name loads that job, so the fixture has
    // to be connected before Create.
    TfrmJob* open(const QString& job)
    {
        connect(agentFixture(u"job.json"_s));
        return TfrmJob::Create(*owner, job);
    }
    // The script of the one request the compile made.
    QStringList compiled(TfrmJob& w)
    {
        w.Compile(&w);
        // EXPECT is used because this method returns a value; the empty list below then lets the
        // caller's own ASSERT stop the test instead of back() reading an empty container.
        EXPECT_EQ(services.requests.size(), 1u);
        return services.requests.empty() ? QStringList() : services.requests.back().script;
    }
};

// The road as the program's runs a script: the before-image first, then the run that went
// through.
class ImageRunningServices final : public IShellServices {
public:
    // Sends nothing to a server. An exception from beforeRun leaves before Done is returned, so
    // the window sees a run that never happened; otherwise it sees success and goes on to the
    // after-image.
    DdlOutcome runDdl(TfrmObject&, DdlRequest request) override
    {
        // A request for a new job carries no beforeRun, so it is tested before the call.
        if (request.beforeRun)
            request.beforeRun();
        return DdlOutcome::Done;
    }
};

// A history whose read of its script-name table the server refuses, at the image chosen.
class RefusingHistory final : public SourceHistory {
public:
    void SaveBeforeSource(Connection&, const ScriptEnv&, const QString&, const QString&, const QString&, int) override
    {
        if (refuseBefore)
            throw DbError(kRefusal);
    }
    void SaveAfterSource(Connection&, const ScriptEnv&, const QString&, const QString&, const QString&, int) override
    {
        if (!refuseBefore)
            throw DbError(kRefusal);
    }
    // Picks the one image that throws; the other is accepted without doing anything.
    bool refuseBefore = true;
    inline static const DbError::Info kRefusal{208, u"42S02"_s, u"Invalid object name 'dbo.SCRIPT_NAMES'."_s, 1, true};
};

} // namespace

// An image the compile cannot save is told under the image and the job, never the window's
// caption: a before-image keeps the job from being changed and says so.
TEST_F(JobCompile, AnImageThatCannotBeSavedNamesTheJob)
{
    ImageRunningServices road;
    SetServices(&road);
    RefusingHistory history;
    SetSourceHistory(&history);
    // Declared after history, so it runs first at scope exit and the global pointer is reset
    // before the object it points to is gone, also when an exception leaves the test.
    const auto restore = qScopeGuard([] { SetSourceHistory(nullptr); });
    const QString refused = RefusingHistory::kRefusal.message;
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "before" : "after");
        history.refuseBefore = before;
        TfrmJob* w = open(u"Nightly"_s);
        w->txtDescription->setText(u"changed"_s);
        w->OnChange();
        MsgBoxRecorder boxes;
        w->actCompile->trigger();
        // The before pass expects three lines: the image, the job left unchanged, the server's
        // text. The after pass has no line about the job, because the run had already gone
        // through.
        EXPECT_EQ(boxes.texts(), QStringList{before ? u"ジョブ Nightly の変更前ソースを保存できませんでした。\n"
                                                      u"ジョブ Nightly を変更できませんでした。\n"_s + refused
                                                    : u"ジョブ Nightly の変更後ソースを保存できませんでした。\n"_s + refused});
        // Holds in both passes: even after a run that returned Done, a lost after-image leaves the
        // window modified.
        EXPECT_TRUE(w->Modified());
        w->SetModified(false);
        w->close();
        // close() only posts the deletion, and no event loop runs here to carry it out, so it is
        // forced before the next pass opens a new window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(JobCompile, ANewJobIsCreatedAllOrNothing)
{
    TfrmJob* w = open(QString());
    w->txtName->setText(u"fresh"_s);
    // The category is typed by its Japanese caption, but the script must carry the server's own
    // name, 'Database Maintenance'.
    w->cmbCategory->setEditText(u"データベースのメンテナンス"_s);
    w->grdStep->SetEditText(jscName, 1, u"only"_s);
    w->OnChange();
    const QStringList script = compiled(*w);
    ASSERT_FALSE(script.isEmpty());
    // The arguments are positional: the empty description becomes NULL, and the 1 after it is the
    // start step.
    EXPECT_EQ(script.first(), u"EXEC msdb.dbo.sp_add_job N'fresh', 1, NULL, 1, 'Database Maintenance', NULL, N'sa'"_s);
    EXPECT_EQ(script.last(), u"go"_s);
    EXPECT_EQ(script.at(script.size() - 2), u"EXEC msdb.dbo.sp_add_jobserver NULL, N'fresh', N'(LOCAL)'"_s);
    EXPECT_TRUE(services.requests.back().allOrNothing);
    EXPECT_FALSE(services.requests.back().beforeRun) << "a new job has no before-image";
    EXPECT_EQ(services.requests.back().objName, u"fresh"_s);
    EXPECT_TRUE(w->IsNew()) << "the preview was cancelled";
    EXPECT_TRUE(w->Modified());
}

TEST_F(JobCompile, AnExistingJobIsChangedInPlace)
{
    TfrmJob* w = open(u"Nightly"_s);
    w->txtDescription->setText(u"changed"_s);
    w->OnChange();
    const QStringList script = compiled(*w);
    ASSERT_GE(script.size(), 4);
    // The job is addressed by name, so the id is NULL; the second NULL is the new name, meaning no
    // rename.
    EXPECT_EQ(script[0], u"EXEC msdb.dbo.sp_update_job NULL, N'Nightly', NULL, 1, N'changed', 2, "
                         u"'[Uncategorized (Local)]', N'dbadmin'"_s);
    // Step id 0 makes sp_delete_jobstep remove all steps of the job at once.
    EXPECT_EQ(script[2], u"EXEC msdb.dbo.sp_delete_jobstep NULL, N'Nightly', 0"_s);
    EXPECT_TRUE(services.requests.back().beforeRun);
    EXPECT_TRUE(services.requests.back().allOrNothing);
}

TEST_F(JobCompile, TextModeAndTheSourcePageRecreate)
{
    TfrmJob* w = open(u"Nightly"_s);
    w->SourceMode = smText;
    w->OnChange();
    QStringList script = compiled(*w);
    ASSERT_GE(script.size(), 3);
    // Without the 0 the server would also drop schedules that no other job uses.
    EXPECT_EQ(script[0], u"EXEC msdb.dbo.sp_delete_job @job_name = N'Nightly', @delete_unused_schedule = 0"_s);
    // The first 33 characters end inside the job name, so this checks just which procedure follows
    // the delete and its go line.
    EXPECT_EQ(script[2].left(33), u"EXEC msdb.dbo.sp_add_job N'Nightl"_s);

    services.requests.clear();
    w->SourceMode = smShow;
    w->SetModified(false);
    ASSERT_TRUE(w->ChangePage(w->pagObject->indexOf(w->tabSource)));
    const QString source = w->fraMemo->txtSQL->text();
    EXPECT_TRUE(source.startsWith(u"EXEC msdb.dbo.sp_add_job N'Nightly', 1, N'nightly load, lower case'"_s))
        << source.toStdString();
    w->fraMemo->txtSQL->setText(u"EXEC msdb.dbo.sp_add_job N'Nightly'\r\ngo"_s);
    script = compiled(*w);
    // The typed text is split at its line break and sent as it stands, with the delete batch put
    // in front of it.
    EXPECT_EQ(script, (QStringList{u"EXEC msdb.dbo.sp_delete_job @job_name = N'Nightly', @delete_unused_schedule = 0"_s,
                                   u"go"_s, u"EXEC msdb.dbo.sp_add_job N'Nightly'"_s, u"go"_s}));
}

TEST_F(JobCompile, ChecksStopBeforeAnythingRuns)
{
    TfrmJob* w = open(u"Nightly"_s);
    w->cmbCategory->setEditText(QString());
    MsgBoxRecorder boxes;
    EXPECT_THROW(w->Compile(w), SilentAbort);
    EXPECT_EQ(boxes.texts(), QStringList{u"カテゴリ名を入力して下さい。"_s});
    EXPECT_TRUE(services.requests.empty());

    boxes.clear();
    // The category is made valid again so that the retry cell is the one thing left to refuse.
    w->cmbCategory->setEditText(u"Custom"_s);
    w->grdStep->setCells(jscRetries, 1, u"a1"_s);
    EXPECT_THROW(w->Compile(w), SilentAbort);
    EXPECT_EQ(boxes.texts(), QStringList{u"再試行回数には整数を入力して下さい。"_s});
    // The refused check also selects the offending cell, so the user lands on what has to be
    // corrected.
    EXPECT_EQ(w->grdStep->Row(), 1);
    EXPECT_EQ(w->grdStep->Col(), int(jscRetries));
    EXPECT_TRUE(services.requests.empty());
}

TEST_F(JobCompile, ARunThatWentThroughReloads)
{
    TfrmJob* w = open(u"Nightly"_s);
    services.outcome = DdlOutcome::Done;
    w->txtDescription->setText(u"changed"_s);
    w->OnChange();
    w->Compile(w);
    EXPECT_FALSE(w->Modified());
    // The fixture still answers with the old description, so seeing it in place of the typed text
    // proves that the window was read again.
    EXPECT_EQ(w->txtDescription->text(), u"nightly load, lower case"_s) << "what the server holds, read again";
}

} // namespace fjob_compile_test

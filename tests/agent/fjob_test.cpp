// The Agent job window: its catalog texts, the category names, loading a job into the
// grids, the page change prompt, delete and run; over the scripted session.
#include "agent/fjob.h"
#include "agent/fjob_load.h"
#include "agentwindow_test.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/qvpagectl.h"
#include "shell/ddlroad.h"
#include "shell/fobject_open_model.h"
#include "support/msgboxrecorder.h"
#include "support/objecttest.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

namespace fjob_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Cells takes the column first and the row second. The whole row is returned, so a comparison with
// it also fails when a column is added or lost.
QStringList gridRow(const TqvStringGrid* grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->ColCount(); ++c)
        cells << grid->Cells(c, row);
    return cells;
}

// The fixture whose first answer to `id` for `params` comes once, a server error after it.
QJsonObject failingSecondTime(QJsonObject fixture, const QString& id, const QJsonArray& params)
{
    // The array taken out here is a copy. It is edited in the loop and has to go back into the
    // fixture at the end, or the changes are lost.
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    for (qsizetype i = 0; i < statements.size(); ++i) {
        QJsonObject e = statements[i].toObject();
        // Both the id and the parameters must match, since one statement id can be recorded for
        // several jobs. With no match the fixture goes back with its answers unchanged.
        if (e.value(u"id"_s).toString() != id || e.value(u"params"_s).toArray() != params)
            continue;
        e.insert(u"once"_s, true);
        statements[i] = e;
        // The copy is made after "once" was set, so that mark is taken off again along with the
        // result. The id and parameters stay, which lets the error answer the same request.
        QJsonObject error = e;
        error.remove(u"once"_s);
        error.remove(u"rows"_s);
        error.remove(u"columns"_s);
        error.insert(u"error"_s, QJsonObject{{u"number"_s, 229}, {u"state"_s, u"42000"_s},
                                              {u"message"_s, u"permission denied"_s}});
        statements.append(error);
        // Leaving the loop here is essential: the entry just appended has the same id and
        // parameters, so the loop would reach it, match it and append another without end.
        break;
    }
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// Stands in for the shell when a compile must not succeed: runDdl executes nothing, reports
// Stopped, and counts how often it was asked.
class StoppedRoad final : public IShellServices {
public:
    DdlOutcome runDdl(TfrmObject&, DdlRequest) override
    {
        ++runs;
        return DdlOutcome::Stopped;
    }
    int runs = 0;
};

class JobWindow : public AgentWindowTest {
protected:
    // Connects anew on each call, so a test that needs a second window on the same session calls
    // TfrmJob::Create with the existing owner instead.
    TfrmJob* open(const QString& job, const QJsonObject& fixture = agentFixture(u"job.json"_s))
    {
        connect(fixture);
        return TfrmJob::Create(*owner, job);
    }
};

} // namespace

TEST(JobCatalog, TextsPerServerVersion)
{
    for (const int version : {8, 9, 13}) {
        SCOPED_TRACE(version);
        const ServerKind server{version, false, version};
        QStringList texts;
        // Only the login query is given the server kind. The other six are asked again for each
        // version so that each golden file holds the full set.
        for (const CatalogQuery& q : {jobLoginQuery(server), jobHeaderQuery(), jobStepsQuery(), jobStepQuery(),
                                      jobSchedulesQuery(), jobScheduleLookupQuery(), jobCategoryQuery()})
            texts << u"-- "_s + q.id + u"\r\n"_s + q.sql;
        EXPECT_TRUE(matchesGolden(texts.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"job-catalog-v%1"_s.arg(version)));
    }
}

TEST(JobCatalog, CategoryNamesBothWays)
{
    EXPECT_EQ(GetCatName_Ja(u"[Uncategorized (Local)]"_s), u"[未カテゴリ化 (ローカル)]"_s);
    EXPECT_EQ(GetCatName_Ja(u"[Uncategorized (Multi-Server)]"_s), u"[未カテゴリ化 (マルチサーバー)]"_s);
    EXPECT_EQ(GetCatName_En(u"REPL-ディストリビューション クリーンアップ"_s), u"REPL-Distribution Cleanup"_s);
    // A known name has to survive the trip to Japanese and back. The next two lines cover names
    // the table does not hold: they come back unchanged in either direction.
    EXPECT_EQ(GetCatName_En(GetCatName_Ja(u"Log Shipping"_s)), u"Log Shipping"_s);
    EXPECT_EQ(GetCatName_Ja(u"log shipping"_s), u"log shipping"_s) << "exact, case-sensitive";
    EXPECT_EQ(GetCatName_En(u"Custom"_s), u"Custom"_s);
}

TEST_F(JobWindow, LoadsTheJobIntoItsGrids)
{
    TfrmJob* w = open(u"Nightly"_s);
    EXPECT_EQ(w->windowTitle(), u"JOB - dbadmin.Nightly @ srv.Sales"_s) << "the caption names the job's owner";
    EXPECT_EQ(w->cmbLogin->currentText(), u"dbadmin"_s);
    EXPECT_EQ(w->cmbCategory->currentText(), u"[未カテゴリ化 (ローカル)]"_s);
    EXPECT_EQ(w->txtDescription->text(), u"nightly load, lower case"_s);
    EXPECT_TRUE(w->chkEnabled->isChecked());
    EXPECT_EQ(w->cmbStartStep->currentText(), u"2:report"_s);
    EXPECT_FALSE(w->pnlName->isEnabled());
    EXPECT_FALSE(w->pnlLogin->isEnabled());

    // Four rows are the header, the two steps of the job and the empty entry row at the end.
    ASSERT_EQ(w->grdStep->RowCount(), 4);
    // The command keeps its line break and the blank after "go". The target cell after each action
    // is filled only for a jump to a given step: empty here, 1 and 3 in the next row.
    EXPECT_EQ(gridRow(w->grdStep, 1), (QStringList{u"1"_s, u"load"_s, u"TSQL"_s, u"Sales"_s, u"dbo"_s,
                                                   u"EXEC dbo.load\r\ngo "_s, u"次のステップに進む"_s, u""_s,
                                                   u"失敗を報告して終了"_s, u""_s, u"2"_s, u"5"_s}));
    EXPECT_EQ(gridRow(w->grdStep, 2), (QStringList{u"2"_s, u"report"_s, u"CmdExec"_s, u""_s, u""_s, u"report.exe"_s,
                                                   u"指定ステップに進む"_s, u"1"_s, u"指定ステップに進む"_s, u"3"_s,
                                                   u"0"_s, u"0"_s}));
    EXPECT_EQ(gridRow(w->grdStep, 3), QStringList(12, QString())) << "the entry row";

    ASSERT_EQ(w->grdSchedule->RowCount(), 4);
    EXPECT_EQ(gridRow(w->grdSchedule, 1),
              (QStringList{u"7"_s, u"daily"_s, u"日ごと"_s, u"1"_s, u""_s, u""_s, u""_s, u""_s, u"1回のみ"_s,
                           u"2024/01/01"_s, u"02:00:00"_s, u"9999/12/31"_s, u"23:59:59"_s, u"1"_s}));
    EXPECT_EQ(gridRow(w->grdSchedule, 2),
              (QStringList{u"8"_s, u"weekdays"_s, u"週ごと"_s, u"1"_s, u""_s, u""_s, u"月, 火, 水, 木, 金"_s, u"30"_s,
                           u"分指定"_s, u"2024/01/01"_s, u"08:00:00"_s, u"2024/12/31"_s, u"18:00:00"_s, u"1"_s}));
    // The weekdays are kept as a bit sum behind the shown text: Monday 2, Tuesday 4, Wednesday 8,
    // Thursday 16 and Friday 32 make 62.
    EXPECT_EQ(w->grdSchedule->Objects(kScheduleDayValueColumn, 2), QVariant(62));
    EXPECT_FALSE(w->grdSchedule->Objects(kScheduleMarkColumn, 2).isValid()) << "read rows are unmarked";
    EXPECT_EQ(gridRow(w->grdSchedule, 3), QStringList(14, QString()));
    EXPECT_FALSE(w->grdSchedule->IsChanged()) << "the snapshot is the loaded state";

    EXPECT_FALSE(w->Modified());
    EXPECT_TRUE(w->actRun->isEnabled());
    EXPECT_TRUE(w->actDelete->isEnabled());
    EXPECT_FALSE(w->actCompile->isEnabled());

    // A fixed size and one round of events let the layout settle before the window is drawn into
    // the picture, which is saved beside the test program.
    w->subWindow()->resize(1000, 560);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"job-window.png"_s)));
}

TEST_F(JobWindow, ANewJobStartsEmpty)
{
    // An empty name asks for a new job, so the name can be edited, there is no source page to
    // show, and run and delete stay off until a job exists.
    TfrmJob* w = open(QString());
    EXPECT_EQ(w->windowTitle(), u"JOB - 新規"_s);
    EXPECT_EQ(w->cmbLogin->currentText(), u"sa"_s) << "owned by the login that creates it";
    EXPECT_TRUE(w->chkEnabled->isChecked());
    EXPECT_TRUE(w->pnlName->isEnabled());
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabSource)));
    EXPECT_EQ(w->grdStep->RowCount(), 2);
    EXPECT_FALSE(w->actRun->isEnabled());
    EXPECT_FALSE(w->actDelete->isEnabled());
}

TEST_F(JobWindow, AMissingOrUnreadableJobOpensNoWindow)
{
    MsgBoxRecorder boxes;
    EXPECT_THROW(open(u"missing"_s), SilentAbort);
    EXPECT_EQ(boxes.texts(), QStringList{u"定義情報を読み込めませんでした。"_s});
    boxes.clear();
    // Create is called directly to stay on the session that open set up. The header of this job
    // can be read, but its steps are refused, which gives a different message from a missing job.
    EXPECT_THROW(TfrmJob::Create(*owner, u"Broken"_s), SilentAbort);
    EXPECT_EQ(boxes.texts(), QStringList{u"権限が不足している為、情報を表示する事が出来ません。\n"
                                         u"The EXECUTE permission was denied on the object 'sp_help_jobstep'."_s})
        << "the step read's refusal, told once";
    // The windows were constructed under the main window before the reads failed, so this checks
    // that neither abort leaves one behind.
    EXPECT_TRUE(main->findChildren<TfrmJob*>().isEmpty());
}

TEST_F(JobWindow, AFailedHeaderBatchSaysWhatFailedAndTheNextOpenReadsAgain)
{
    // The batch failed after creating its temporary table; the next one drops what is left.
    const QString missing = u"Could not find stored procedure 'msdb.dbo.sp_help_category'."_s;
    // Only the first header batch is refused. The same text sent again is answered from job.json,
    // which the second open below relies on.
    connectAnswering({refusedOnce(jobHeaderQuery().sql, 2812, missing)}, u"job.json"_s);
    MsgBoxRecorder boxes;
    // The opener tells it as it tells every window that could not open, with the server's text.
    InstallJobWindow();
    owner->OpenObject(97, u"Sales"_s, QString(), u"Nightly"_s, omDefine, false, 100, QString());
    // The opener sits in a registry outside this test, so it is taken out as soon as the one call
    // that needs it is done.
    ClearObjectOpeners();
    EXPECT_EQ(boxes.texts(), QStringList{u"ジョブ Nightly を開けませんでした。\n"_s + missing}) << "no missing right blamed";
    EXPECT_TRUE(main->findChildren<TfrmJob*>().isEmpty());
    EXPECT_EQ(TfrmJob::Create(*owner, u"Nightly"_s)->cmbLogin->currentText(), u"dbadmin"_s);
    EXPECT_EQ(boxes.texts().size(), 1);
}

TEST_F(JobWindow, AFailingReloadKeepsTheEntryRow)
{
    // The first load uses up the good answer for the steps. The reload then meets the appended
    // error 229 for the same statement and job.
    TfrmJob* w = open(u"Nightly"_s, failingSecondTime(agentFixture(u"job.json"_s), u"job.qryStep"_s,
                                                      QJsonArray{u"Nightly"_s}));
    MsgBoxRecorder boxes;
    w->Reload(w);
    EXPECT_EQ(boxes.texts(), QStringList{u"権限が不足している為、情報を表示する事が出来ません。\npermission denied"_s});
    // The header and the entry row are left: the two steps shown before the failed reload are
    // gone, and the grid can still take a new step.
    EXPECT_EQ(w->grdStep->RowCount(), 2);
    EXPECT_EQ(gridRow(w->grdStep, 1), QStringList(12, QString()));
    EXPECT_FALSE(w->Modified());
}

TEST_F(JobWindow, AnOpenWindowOfTheSameKeyComesForward)
{
    TfrmJob* first = open(u"Mine"_s);
    EXPECT_EQ(first->windowTitle(), u"JOB - sa.Mine @ srv.Sales"_s);
    EXPECT_THROW(TfrmJob::Create(*owner, u"Mine"_s), SilentAbort);
    // Nightly is owned by another login: its caption is not the key it is looked for by.
    TfrmJob::Create(*owner, u"Nightly"_s);
    TfrmJob::Create(*owner, u"Nightly"_s);
    // One window for Mine and two for Nightly. The second Mine was turned away, while the second
    // Nightly was not recognised as open.
    EXPECT_EQ(main->findChildren<TfrmJob*>().size(), 3);
}

TEST_F(JobWindow, DeleteAsksWithNoAsDefault)
{
    // The pointer turns null when the window is destroyed, which is how the end of the test can
    // tell that the deletion closed it.
    QPointer<TfrmJob> w = open(u"Nightly"_s);
    int defaultButton = 0;
    // The answer must be arranged before the trigger, because the modal box holds up trigger until
    // it is closed.
    whenModal<TqvMsgDialog>([&defaultButton](TqvMsgDialog& box) {
        defaultButton = box.defaultButtonId();
        box.button(IDNO)->click();
    });
    const size_t before = script->calls().size();
    w->actDelete->trigger();
    EXPECT_EQ(defaultButton, IDNO);
    EXPECT_EQ(script->calls().size(), before);
    ASSERT_TRUE(w);

    QStringList texts;
    whenModal<TqvMsgDialog>([&texts](TqvMsgDialog& box) {
        texts << box.message();
        // The handler for the closing box is set inside the first one, before Yes is clicked,
        // since that box appears in the course of the same trigger.
        whenModal<TqvMsgDialog>([&texts](TqvMsgDialog& done) {
            texts << done.message();
            done.button(IDOK)->click();
        });
        box.button(IDYES)->click();
    });
    w->actDelete->trigger();
    // The window is destroyed by a deferred delete. No event loop runs here, so the event is
    // delivered by hand; without it the pointer checked below would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(texts, (QStringList{u"ジョブを削除しますか？"_s, u"ジョブが削除されました。"_s}));
    EXPECT_EQ(script->calls().back().sql, u"EXEC msdb.dbo.sp_delete_job NULL, N'Nightly'"_s);
    EXPECT_FALSE(w);
}

TEST_F(JobWindow, PageChangeAsksWhileModified)
{
    TfrmJob* w = open(u"Nightly"_s);
    const int source = w->pagObject->indexOf(w->tabSource);
    w->txtDescription->setText(u"edited"_s);
    // The change is reported by a direct call, so the test does not depend on which signal the
    // field sends for text set by code.
    w->OnChange();
    EXPECT_FALSE(w->actRun->isEnabled()) << "no run of a job with unsaved changes";
    EXPECT_TRUE(w->actCompile->isEnabled());

    {
        // The block ends the recorder before the next boxes, which have to be answered by
        // whenModal with a real click.
        MsgBoxRecorder boxes;   // Esc: Cancel
        EXPECT_FALSE(w->ChangePage(source));
        EXPECT_EQ(w->pagObject->currentWidget(), w->tabDefine);
        EXPECT_EQ(boxes.texts(), QStringList{u"情報が変更されています。コンパイルしますか？"_s});
    }

    // A compile that stops at an error leaves the window modified and on its page.
    StoppedRoad stopped;
    SetServices(&stopped);
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) { box.button(IDYES)->click(); });
    EXPECT_FALSE(w->ChangePage(source));
    // The services hold a plain pointer to a local object, so it is withdrawn before that object
    // goes out of scope.
    SetServices(nullptr);
    EXPECT_EQ(stopped.runs, 1);
    EXPECT_EQ(w->pagObject->currentWidget(), w->tabDefine);

    // No gives up the changes: the page change goes through and the job is read again, which
    // brings the old description back and clears the modified state.
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) { box.button(IDNO)->click(); });
    EXPECT_TRUE(w->ChangePage(source));
    EXPECT_EQ(w->pagObject->currentWidget(), w->tabSource);
    EXPECT_EQ(w->txtDescription->text(), u"nightly load, lower case"_s) << "the edits are gone";
    EXPECT_FALSE(w->Modified());
}

} // namespace fjob_test

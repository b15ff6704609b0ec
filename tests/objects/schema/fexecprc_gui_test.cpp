// The procedure execution window as a user drives it, over the scripted session.
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "objects/schema/fexecprc.h"
#include "objects/schema/fexecprc_model.h"
#include "shell/execprocopener.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "objects/schema/schemawindow_test.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace fexecprc_gui_test {

using namespace Qt::StringLiterals;

namespace {

// The object list window's logon answers, then the program's.
QJsonObject fixture()
{
    // The returned object is a copy, so a test can add its own statements to it before building a
    // connection, as the last test does.
    return logonFixtureWith({QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/execproc.json"_s});
}

class ExecProcWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The connection is moved into the object window, so the test can no longer reach it. The
        // script argument is filled by the constructor and is how the tests look at the calls that
        // were sent.
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<FixtureConnection>(fixture(), script));
    }

    // Selecting everything first makes the typed text replace the old value. The closing key then
    // leaves the editor, which is what stores the value; Backtab goes with Shift, as a keyboard
    // sends it.
    void type(TfrmExecProc& w, const QString& text, Qt::Key then)
    {
        w.txtParam()->selectAll();
        QTest::keyClicks(w.txtParam(), text);
        QTest::keyClick(w.txtParam(), then, then == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    }

    int currentRow(TfrmExecProc& w) const
    {
        return w.lstParam()->indexOfTopLevelItem(w.lstParam()->currentItem());
    }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(ExecProcWindow, KeysMoveBetweenValuesAndKeepWhatWasTyped)
{
    TfrmExecProc* w = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"p"_s, 51);
    // A row of the list has the same index as its entry in Params() and in the parameters of the
    // run. Editing starts at row 1.
    ASSERT_EQ(w->lstParam()->topLevelItemCount(), 6);
    EXPECT_EQ(w->lstParam()->topLevelItem(2)->text(1), u"nvarchar(50)"_s);
    w->lstParam()->setCurrentItem(w->lstParam()->topLevelItem(1));
    ASSERT_TRUE(w->txtParam()->isVisible());

    // Tab and Down move forward, Up and Backtab move back, so the rows visited are 1, 2, 3, 2, 1.
    // Each step leaves a value behind, and the two steps back show that these values return to the
    // editor.
    type(*w, u"5"_s, Qt::Key_Tab);
    EXPECT_EQ(currentRow(*w), 2);
    type(*w, u"in"_s, Qt::Key_Down);
    EXPECT_EQ(currentRow(*w), 3);
    type(*w, u"2020-01-02"_s, Qt::Key_Up);
    EXPECT_EQ(currentRow(*w), 2);
    EXPECT_EQ(w->txtParam()->text(), u"in"_s) << "the value typed before comes back";
    type(*w, u"in2"_s, Qt::Key_Backtab);
    EXPECT_EQ(currentRow(*w), 1);
    EXPECT_EQ(w->txtParam()->text(), u"5"_s);

    // The value in the editor when the run starts counts, without leaving it.
    w->txtParam()->selectAll();
    // No key follows the typing, so the 6 exists only in the editor when the run starts. The run
    // has to take it from there, or it would send the 5 stored earlier.
    QTest::keyClicks(w->txtParam(), u"6"_s);
    QString message;
    // The handler must be set before the trigger, because the message box is modal and trigger()
    // does not return until the box is closed.
    whenModal<TqvMsgDialog>([&message](TqvMsgDialog& box) {
        message = box.message();
        box.button(IDOK)->click();
    });
    w->actExec()->trigger();
    EXPECT_EQ(message, u"プログラムを実行しました。"_s);
    EXPECT_EQ(w->ExecStatus, esEndComplite);
    // The run is the last call the session received. Its count of 6 includes row 0, so the indexes
    // below are list rows.
    const ScriptedCall& run = script->calls().back();
    ASSERT_EQ(run.params.size(), 6u);
    EXPECT_EQ(run.params[1], QVariant(qlonglong(6)));
    // in2 was typed on the way back over the first value in, so the later text must be the one
    // sent.
    EXPECT_EQ(run.params[2], QVariant(u"in2"_s));
    EXPECT_EQ(run.params[3], QVariant(QDate(2020, 1, 2)));   // the date, not text a language reads
    EXPECT_TRUE(w->txtOutput()->toPlainText().contains(u"@b : returned\n"_s)) << w->txtOutput()->toPlainText().toStdString();
    EXPECT_EQ(w->Params()[1].value, u"6"_s) << "values stay for the next run";
    EXPECT_TRUE(main->MessageText().startsWith(u"処理時間(HH:MM:SS.Ms)："_s));
}

// A run that does not complete, refused by the server or by a value that does not convert,
// says so in its box and leaves no "running" line behind on the main window's status bar.
TEST_F(ExecProcWindow, ARunThatDoesNotCompleteLeavesNoRunningLine)
{
    // An empty box text means that the wording is not compared; the case still demands exactly one
    // box with the critical icon.
    const struct {
        const char* why;
        QString program;
        QString value;   // typed into the first parameter, when given
        QString box;
    } cases[] = {
        {"the server refuses the run", u"late"_s, QString(), u"late failure"_s},
        {"the value does not convert", u"p"_s, u"x"_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrmExecProc* w = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, c.program, 51);
        if (!c.value.isEmpty()) {
            w->lstParam()->setCurrentItem(w->lstParam()->topLevelItem(1));
            // Leaving the editor stores x without complaint. The conversion is tried when the
            // program is run, and that is where the box comes from.
            type(*w, c.value, Qt::Key_Tab);
        }
        // The recorder has to exist before the trigger so that it catches the box, and it starts
        // after the typing, so the count of one belongs to the run alone.
        const MsgBoxRecorder boxes;
        w->actExec()->trigger();
        // Asserted, not just expected, because the lines below read the first entry.
        ASSERT_EQ(boxes.boxes().size(), 1u) << boxes.texts().join(u" / "_s).toStdString();
        EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(boxes.texts().first(), c.box);
        }
        EXPECT_FALSE(main->MessageText().contains(u"実行中"_s)) << main->MessageText().toStdString();
        w->close();
    }
}

TEST_F(ExecProcWindow, TheNamePanelOnlyShowsWhatRuns)
{
    TfrmExecProc* w = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"p"_s, 51);
    auto* panel = w->findChild<QWidget*>(u"pnlName"_s);
    ASSERT_NE(panel, nullptr);
    const QList<QComboBox*> boxes = panel->findChildren<QComboBox*>();
    ASSERT_EQ(boxes.size(), 2);
    // The combo boxes come in the order in which the panel holds them, database and then schema,
    // and this order has to match the texts in shown.
    const QList<QLineEdit*> name = {boxes[0]->lineEdit(), boxes[1]->lineEdit(), panel->findChild<QLineEdit*>(u"txtName"_s)};
    const QStringList shown = {u"Sales"_s, u"dbo"_s, u"p"_s};
    for (qsizetype i = 0; i < name.size(); ++i) {
        SCOPED_TRACE(shown[i].toStdString());
        ASSERT_NE(name[i], nullptr);
        // The focus request and the keys are sent even though the field is disabled, so the test
        // covers what a user could try and not just the flag.
        name[i]->setFocus();
        QTest::keyClicks(name[i], u"Other"_s);
        EXPECT_EQ(name[i]->text(), shown[i]) << "nothing can be typed there";
        EXPECT_FALSE(name[i]->isEnabled());
    }
}

TEST_F(ExecProcWindow, AnOpenWindowForTheSameProgramComesForward)
{
    TfrmExecProc* first = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"p"_s, 51);
    EXPECT_EQ(first->windowTitle(), u"ストアドプログラム実行 - dbo.p @ srv.Sales"_s);
    // The second request brings the first window forward and ends with SilentAbort, an exception
    // that carries no message for the user. Callers of Create have to expect it.
    EXPECT_THROW(TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"p"_s, 51), SilentAbort);
    InstallExecProc();
    EXPECT_TRUE(OpenExecProc(*owner, u"Sales"_s, u"dbo"_s, u"p"_s, 51)) << "the opener swallows the abort";
    // Three requests for the same program, one of them through the opener, have left a single
    // window.
    EXPECT_EQ(main->findChildren<TfrmExecProc*>().size(), 1);
    // The opener is global and outlives the window, so it is cleared to keep later tests from
    // opening through it.
    SetExecProcOpener({});
}

TEST_F(ExecProcWindow, TheListsRunCommandOpensOneWindowPerSelectedProgram)
{
    InstallExecProc();
    TqvListView* list = owner->lstObject();
    list->clear();
    list->setColumns({{u"データベース"_s}, {u"所有者"_s}});
    // Both rows are selected, but only the second can be run: type 45 is a table and 51 a
    // procedure. The command has to skip the first without giving up on the second.
    list->addItems({TqvListItem{u"t"_s, {u"Sales"_s, u"dbo"_s}, 45}, TqvListItem{u"p"_s, {u"Sales"_s, u"dbo"_s}, 51}});
    list->setSelected(0, true);
    list->setSelected(1, true);
    // The menu handler runs after the selection is made, so the action checked next reflects the
    // selected rows.
    owner->mnuObjectClick();
    QAction* run = owner->ObjectAction(u"actExec"_s);
    ASSERT_TRUE(run->isEnabled());
    run->trigger();
    const QList<TfrmExecProc*> windows = main->findChildren<TfrmExecProc*>();
    ASSERT_EQ(windows.size(), 1) << "the table has nothing to run";
    EXPECT_EQ(windows[0]->windowTitle(), u"ストアドプログラム実行 - dbo.p @ srv.Sales"_s);

    // Its two 78-pixel buttons and the name panel wrap in a narrow window.
    TfrmExecProc& w = *windows[0];
    w.show();
    const int oneRow = w.tolCmd()->height();
    // The height of a single row is read before the bar is narrowed. Two buttons of 78 pixels need
    // 156, so at 100 the second one wraps, and the bar must grow by itself because the resize asks
    // for the old height.
    w.tolCmd()->resize(100, oneRow);
    EXPECT_GT(w.tolCmd()->height(), oneRow);
    for (QToolButton* button : w.tolCmd()->buttons())
        EXPECT_EQ(button->width(), 78);
    // InstallExecProc leaves a command and an opener in global places, and both are removed so
    // that the next test starts without them.
    TfrmObject::SetObjectCommand(u"actExec"_s, {});
    SetExecProcOpener({});
}

// It builds on WindowTest directly because the object window needs a connection with two more
// statements, and these have to be in the fixture before the window is created.
TEST_F(WindowTest, AProgramWhoseParameterReadFailsIsToldOnceAndLeavesNoWindow)
{
    // The kind lookup answers; the parameter read gets the server's error.
    QJsonObject withBroken = fixture();
    // value() returns a copy, so the enlarged array has to be put back with insert, or the session
    // would not know the two statements.
    QJsonArray statements = withBroken.value(u"statements"_s).toArray();
    // The lookup answers as for an existing procedure, so opening goes on past this step and fails
    // at the parameter read, when part of the window already exists.
    statements.append(QJsonObject{{u"id"_s, u"execproc.qryKind"_s},
                                  {u"params"_s, QJsonArray{u"dbo"_s, u"broken"_s}},
                                  {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"type"_s}, {u"type"_s, u"char"_s}}}},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"P "_s}}}});
    statements.append(QJsonObject{
        {u"id"_s, u"execproc.qryParam"_s},
        {u"params"_s, QJsonArray{u"dbo"_s, u"broken"_s}},
        {u"error"_s, QJsonObject{{u"number"_s, 8152},
                                 {u"message"_s, u"value too long for type character varying(0)"_s}}}});
    withBroken.insert(u"statements"_s, statements);
    ScriptedBackEnd* script = nullptr;
    TfrmObject* owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                           std::make_unique<FixtureConnection>(withBroken, script));
    InstallExecProc();
    TqvListView* list = owner->lstObject();
    list->setColumns({{u"データベース"_s}, {u"所有者"_s}});
    list->addItems({TqvListItem{u"broken"_s, {u"Sales"_s, u"dbo"_s}, 51}});
    list->setSelected(0, true);
    owner->mnuObjectClick();
    // Counted after the object window is up, so the comparison at the end is about the execution
    // window alone.
    const int windowsBefore = int(main->mdiArea()->subWindowList().size());

    const MsgBoxRecorder boxes;
    owner->ObjectAction(u"actExec"_s)->trigger();
    // Comparing the whole list also proves that there was just one box. Its first line names the
    // program and the second is the server's own message.
    EXPECT_EQ(boxes.texts(), QStringList{u"プロシージャ dbo.broken の実行画面を開けませんでした。\n"
                                         "value too long for type character varying(0)"_s});
    // The failed window is deleted through a deferred delete, which waits for the event loop.
    // Sending those events here makes the deletion happen now; without it the search below could
    // still find the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->findChildren<TfrmExecProc*>().isEmpty()) << "the half-built window is gone";
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), windowsBefore);
    EXPECT_TRUE(main->isVisible()) << "the program goes on";
    TfrmObject::SetObjectCommand(u"actExec"_s, {});
    SetExecProcOpener({});
}

} // namespace fexecprc_gui_test

// The job window's grids and the step command editor: the cell rules as tables, then what a
// user does in the grids and in the editor, over the scripted session.
#include "agent/fjob.h"
#include "agent/fjob_grid_model.h"
#include "agent/fsqlmemo.h"
#include "agentwindow_test.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "support/cellbutton.h"
#include "support/msgboxrecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include <functional>

namespace fjob_grids_test {

using namespace Qt::StringLiterals;

namespace {

// Checks the job window's cell rules, grids and command editor at three levels. The plain tests
// call the rule functions directly on rows built by the helpers here, with no window or session.
// The JobGrids tests open the window on a scripted connection and act through grid calls, handlers
// or real keys and clicks, then compare cells, row marks and the modified flag. The SqlMemo tests
// run the modal editor and compare the statements recorded by the session. Modal dialogs block the
// call that opens them, so their answers must be arranged beforehand.
QStringList stepRow(const QString& type, const QString& success = QString(), const QString& failure = QString())
{
    QStringList row(kJobStepColumns, QString());
    row[jscName] = u"s"_s;
    row[jscSubsystem] = type;
    row[jscSuccess] = success;
    row[jscFailure] = failure;
    return row;
}

// The rules under test are driven by the unit and the subday kind; the other cells stay empty.
QStringList scheduleRow(const QString& unit, const QString& subday)
{
    QStringList row(ScheduleRow::kColumnCount, QString());
    row[ScheduleRow::colUnit] = unit;
    row[ScheduleRow::colSubday] = subday;
    return row;
}

// The columns of a row that a rule lets through, as a string of 0 and 1.
template <class Rule>
std::string columnsWhere(int count, Rule rule)
{
    // Character i stands for column i, so a failed comparison shows at once which column differs.
    std::string s;
    for (int c = 0; c < count; ++c)
        s += rule(c) ? '1' : '0';
    return s;
}

class JobGrids : public AgentWindowTest {
protected:
    // The command editor is a static hook, and a test's lambda may hold references to its locals.
    // Resetting it here keeps the hook from outliving them; an empty function brings the real
    // dialog back.
    void TearDown() override
    {
        TfrmJob::SetCommandEditor({});
        AgentWindowTest::TearDown();
    }
    TfrmJob* open(const QString& job)
    {
        connect(agentFixture(u"job.json"_s));
        return TfrmJob::Create(*owner, job);
    }
    // Reads a grid-wide option that the window switches as the selection moves, so the cell in
    // question must be made current first.
    static bool editing(const TqvStringGrid* grid) { return grid->Options() & goEditing; }
};

} // namespace

TEST(JobGridRules, StepCells)
{
    const QString goTo = u"指定ステップに進む"_s;
    struct Case {
        const char* why;
        QStringList row;
        const char* editable;   // columns 0..11
    };
    // Read against the first row, "010111101011", a success action of "go to step" turns column 7
    // to 1 and a failure action turns column 9 to 1. The last case sets both and still expects
    // zeros, so the subsystem outranks the actions.
    const Case cases[] = {
        {"a T-SQL step: all but number, type and the two step numbers", stepRow(u"TSQL"_s), "010111101011"},
        {"a new row has no type yet", stepRow(QString()), "010111101011"},
        {"go to a step on success opens its number", stepRow(u"TSQL"_s, goTo), "010111111011"},
        {"go to a step on failure opens its number", stepRow(u"TSQL"_s, QString(), goTo), "010111101111"},
        {"another subsystem is read-only as a whole", stepRow(u"CmdExec"_s, goTo, goTo), "000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(columnsWhere(kJobStepColumns, [&](int col) { return stepCellEditable(c.row, col); }), c.editable);
        // Greyed is the complement, the fixed number column aside.
        std::string greyed = columnsWhere(kJobStepColumns, [&](int col) { return stepCellGreyed(c.row, col); });
        // For the T-SQL row "010111101011" flips to "101000010100", and clearing column 0 gives
        // "001000010100". For the CmdExec row the result is a 0 followed by eleven 1s.
        std::string expected = c.editable;
        for (size_t i = 1; i < expected.size(); ++i)
            expected[i] = expected[i] == '1' ? '0' : '1';
        expected[0] = '0';
        EXPECT_EQ(greyed, expected);
    }
}

TEST(JobGridRules, ScheduleCells)
{
    struct Case {
        QString unit, subday;
        const char* editable;   // columns 0..13 on version 9
        const char* greyed;
    };
    // In these rows columns 0 to 12 are either editable or greyed, and column 13 is neither. Going
    // from a daily row that runs once to one repeating by minutes opens columns 7, 11 and 12. An
    // agent-start or idle row keeps just columns 0 to 2 open, whatever its subday says.
    const Case cases[] = {
        {u"1回のみ"_s, u"1回のみ"_s, "11100000011000", "00011111100110"},
        {u"日ごと"_s, u"1回のみ"_s, "11110000111000", "00001111000110"},
        {u"日ごと"_s, u"分指定"_s, "11110001111110", "00001110000000"},
        {u"週ごと"_s, u"時間指定"_s, "11110011111110", "00001100000000"},
        {u"月ごと(日付指定)"_s, u"1回のみ"_s, "11111000111000", "00000111000110"},
        {u"月ごと(相対指定)"_s, u"分指定"_s, "11110111111110", "00001000000000"},
        {u"SQLServerAgent起動時"_s, u"分指定"_s, "11100000000000", "00011111111110"},
        {u"CPUアイドル時"_s, u""_s, "11100000000000", "00011111111110"},
        {u""_s, u""_s, "11100000011110", "00011111100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.unit + u" / "_s + c.subday).toStdString());
        const QStringList row = scheduleRow(c.unit, c.subday);
        EXPECT_EQ(columnsWhere(14, [&](int col) { return scheduleCellEditable(row, col, 9); }), c.editable);
        EXPECT_EQ(columnsWhere(14, [&](int col) { return scheduleCellGreyed(row, col); }), c.greyed);
    }
    // The version is an argument of the editable rule alone; scheduleCellGreyed takes none, so
    // greying does not depend on it.
    EXPECT_FALSE(scheduleCellEditable(scheduleRow(u"日ごと"_s, u"1回のみ"_s), ScheduleRow::colId, 8))
        << "no shared schedules below version 9";
    // A weekly row can hold several days and needs the dialog, while a relative monthly row takes
    // one entry from a list.
    EXPECT_EQ(scheduleDayEditor(u"週ごと"_s), ScheduleDayEditor::Dialog);
    EXPECT_EQ(scheduleDayEditor(u"月ごと(相対指定)"_s), ScheduleDayEditor::List);
    // Skips the first seven entries to check the three groups that follow them: every day, weekend
    // days, working days.
    EXPECT_EQ(schedulePickList(ScheduleRow::colDay).mid(7),
              (QStringList{u"毎日"_s, u"土日"_s, u"平日"_s}));
    // Of 7, 8 and 9 the used 8 drops out. The empty id among the used ones does not remove the
    // leading blank entry, which lets the user clear the cell.
    EXPECT_EQ(scheduleIdPickList({u"7"_s, u"8"_s, u"9"_s}, {u"8"_s, QString()}),
              (QStringList{QString(), u"7"_s, u"9"_s}));
}

TEST(SqlMemoText, OkRewritesOnlyBareGoLines)
{
    // A line that is just go in any case becomes "go " with a trailing blank, also at the end of
    // the text with no line break. Lines with a leading blank, a comment or the trailing blank
    // already there stay as they are, and the line breaks are kept.
    EXPECT_EQ(sqlMemoOkText(u"select 1\r\nGO\r\n go\r\ngo -- x\r\ngo \r\nGo"_s),
              u"select 1\r\ngo \r\n go\r\ngo -- x\r\ngo \r\ngo "_s);
    // The closing go line ends the second batch and does not produce an empty third one.
    EXPECT_EQ(sqlMemoCheckBatches(u"select 1\ngo\nselect 2\nGO  \n"_s), (QStringList{u"select 1"_s, u"select 2"_s}));
    // Here a leading blank and a trailing comment still make a separator, unlike in the OK rewrite
    // above, which leaves such lines untouched.
    EXPECT_EQ(sqlMemoCheckBatches(u"select 1\n go -- end\nselect 2"_s), (QStringList{u"select 1"_s, u"select 2"_s}))
        << "the program's one rule for go lines";
}

TEST_F(JobGrids, TypingANameMakesATsqlStepAndANewEntryRow)
{
    TfrmJob* w = open(u"Nightly"_s);
    // The header, two steps and the empty entry row, which is therefore row 3.
    ASSERT_EQ(w->grdStep->RowCount(), 4);
    w->grdStep->SetEditText(jscName, 3, u"cleanup"_s);
    EXPECT_EQ(w->grdStep->RowCount(), 5);
    EXPECT_EQ(w->grdStep->Cells(jscNumber, 3), u"3"_s);
    EXPECT_EQ(w->grdStep->Cells(jscSubsystem, 3), u"TSQL"_s);
    // mid(1) leaves out the number column and compares the other eleven of the twelve columns.
    EXPECT_EQ(w->grdStep->Rows(4).mid(1), QStringList(11, QString())) << "a new, empty entry row";
    EXPECT_TRUE(w->Modified());
}

TEST_F(JobGrids, AStepOfAnotherSubsystemMovesButIsNotEdited)
{
    TfrmJob* w = open(u"Nightly"_s);
    w->grdStep->setCurrentCell(jscName, 2);
    EXPECT_FALSE(editing(w->grdStep)) << "CmdExec";
    w->grdStep->setCurrentCell(jscName, 1);
    EXPECT_TRUE(editing(w->grdStep));

    // The selection is still on row 1 from the lines above, so this move has nowhere to go.
    w->btnUPClick();
    EXPECT_EQ(w->grdStep->Cells(jscName, 1), u"load"_s) << "the first row does not move up";
    w->grdStep->setCurrentCell(jscName, 2);
    w->btnDownClick();
    EXPECT_EQ(w->grdStep->Cells(jscName, 2), u"report"_s) << "the last row does not move down";
    // A refused move must not mark the job as changed.
    EXPECT_FALSE(w->Modified());

    // Row 2 is current, and its CmdExec step may change places although its cells are read-only.
    w->btnUPClick();
    EXPECT_EQ(w->grdStep->Cells(jscName, 1), u"report"_s);
    EXPECT_EQ(w->grdStep->Cells(jscNumber, 1), u"1"_s) << "the number stays with the row position";
    EXPECT_EQ(w->grdStep->Cells(jscSuccessStep, 1), u"1"_s) << "step numbers typed in the row stay";
    EXPECT_EQ(w->grdStep->Row(), 1);
    EXPECT_TRUE(w->Modified());
    // The selection followed the moved step to row 1, so this deletes "report" and "load" closes
    // up.
    w->btnColDeleteClick();
    EXPECT_EQ(w->grdStep->RowCount(), 3);
    EXPECT_EQ(w->grdStep->Cells(jscName, 1), u"load"_s);
}

TEST_F(JobGrids, PickListsOfTheStepGrid)
{
    TfrmJob* w = open(u"Nightly"_s);
    // The stale entry shows that the handler empties the list itself instead of leaving the
    // caller's content.
    QStringList items{u"stale"_s};
    w->grdStepGetPickListitems(jscUser, 3, items);
    EXPECT_TRUE(items.isEmpty()) << "no database, no users";
    // Once the row names a database, the user list is read for that database.
    w->grdStep->SetEditText(jscDatabase, 3, u"Sales"_s);
    w->grdStepGetPickListitems(jscUser, 3, items);
    EXPECT_EQ(items, (QStringList{u"dbo"_s, u"guest"_s}));
    w->grdStepGetPickListitems(jscSuccess, 1, items);
    EXPECT_EQ(items.first(), u"次のステップに進む"_s);
}

// The command cell's "…": the editor gets the step's database and its OK replaces the cell.
// The real editor is modal and takes the focus from the cell, closing the cell's editor while
// the button's click is being handled; the window runs on whether it is cancelled or not.
TEST_F(JobGrids, TheCommandEditorReplacesTheCell)
{
    // A QPointer turns null if the window is destroyed while the modal editor runs, so the later
    // check fails cleanly instead of touching freed memory.
    QPointer<TfrmJob> w = open(u"Nightly"_s);
    QString database;
    // Stands in for the dialog: 1 is the result for OK, and the command is handed back through the
    // reference.
    TfrmJob::SetCommandEditor([&database](TfrmObject&, const QString& db, QString& command) {
        database = db;
        command = u"EXEC dbo.other"_s;
        return 1;
    });
    ASSERT_NE(openCellEditor(*w->grdStep, jscCommand, 1), nullptr);
    ASSERT_EQ(w->grdStep->InplaceEditor()->editStyle(), geEllipsis);
    clickCellButton(*w->grdStep);
    EXPECT_EQ(database, u"Sales"_s);
    EXPECT_EQ(w->grdStep->Cells(jscCommand, 1), u"EXEC dbo.other"_s);
    EXPECT_TRUE(w->Modified());

    TfrmJob::SetCommandEditor({});
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "cancelled");
        w->SetModified(false);
        clickCellButtonAnswering<TfrmSqlMemo>(*w->grdStep, jscCommand, 1, [ok](TfrmSqlMemo& d) {
            d.txtComment->setText(u"EXEC dbo.third"_s);
            (ok ? d.btnOk : d.btnCancel)->click();
        });
        ASSERT_TRUE(w);
        EXPECT_EQ(w->grdStep->Cells(jscCommand, 1), ok ? u"EXEC dbo.third"_s : u"EXEC dbo.other"_s);
        EXPECT_EQ(w->Modified(), ok);
    }
}

// The database cell's "▼": a list the server refuses is told in a box, which takes the focus
// from the cell while the editor is still asking for the list (the edit waits for the box and
// goes on); a list it reads drops, a picked name fills the cell and Escape leaves it as it was.
TEST_F(JobGrids, TheStepsDatabaseListIsToldWhenRefusedAndPickedFrom)
{
    const QString list = u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s;
    // Answers to the same statement are used up in order: the logon takes the single Sales row,
    // the first drop gets this refusal, and later drops fall through to the full list in job.json.
    const QString refusal = u"The SELECT permission was denied on the object 'sysdatabases'."_s;
    // The logon reads the list first.
    connectAnswering({QJsonObject{{u"sql"_s, list},
                                  {u"once"_s, true},
                                  {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}}},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"Sales"_s}}}},
                      refusedOnce(list, 229, refusal)},
                     u"job.json"_s);
    QPointer<TfrmJob> w = TfrmJob::Create(*owner, u"Nightly"_s);
    ASSERT_EQ(w->grdStep->Cells(jscDatabase, 1), u"Sales"_s);
    // An ASSERT inside a lambda leaves just the lambda, so the callers check the result again
    // before they rely on it.
    const auto clickDropButton = [&w] {
        ASSERT_NE(openCellEditor(*w->grdStep, jscDatabase, 1), nullptr);
        ASSERT_EQ(w->grdStep->InplaceEditor()->editStyle(), gePickList);
        clickCellButton(*w->grdStep);
        ASSERT_TRUE(w);
    };
    QStringList told;
    // Arranged before the click, because the click does not return until the box has been closed.
    answerWhenActive<TqvMsgDialog>([&told](TqvMsgDialog& box) {
        told << box.message();
        box.button(IDOK)->click();
    });
    clickDropButton();
    ASSERT_EQ(told.size(), 1);
    // Compares the end alone, since the box puts its own text before the server's.
    EXPECT_TRUE(told.front().endsWith(refusal)) << told.front().toStdString();
    EXPECT_TRUE(w->grdStep->isEditorShowing()) << "the box does not end the edit";
    EXPECT_EQ(w->grdStep->InplaceEditor()->text(), u"Sales"_s);
    EXPECT_EQ(w->grdStep->Cells(jscDatabase, 1), u"Sales"_s);

    clickDropButton();
    TqvInplaceEditor* editor = w->grdStep->InplaceEditor();
    ASSERT_TRUE(editor->isDroppedDown());
    // The names are expected in an order that ignores case: Sales stands between msdb and tempdb.
    EXPECT_EQ(editor->pickList(), (QStringList{u"Archive"_s, u"master"_s, u"model"_s, u"msdb"_s, u"Sales"_s, u"tempdb"_s}));
    // The dropped list is a popup with its own keyboard input, so the key goes to it and not to
    // the cell editor.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isDroppedDown());
    EXPECT_EQ(editor->text(), u"Sales"_s);
    EXPECT_FALSE(w->Modified());

    // The list opens at the cell's value: Return keeps it.
    clickDropButton();
    // Fetched again because the button helper opens the cell editor anew.
    editor = w->grdStep->InplaceEditor();
    ASSERT_TRUE(editor->isDroppedDown());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    EXPECT_FALSE(editor->isDroppedDown());
    EXPECT_EQ(editor->text(), u"Sales"_s);
    EXPECT_FALSE(w->Modified());

    clickDropButton();
    editor = w->grdStep->InplaceEditor();
    ASSERT_TRUE(editor->isDroppedDown());
    ASSERT_TRUE(pickFromDroppedList(u"msdb"_s));
    // Picking changes just the editor's text; the Return sent next stores it in the cell.
    EXPECT_EQ(editor->text(), u"msdb"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(w->grdStep->Cells(jscDatabase, 1), u"msdb"_s);
    EXPECT_TRUE(w->Modified());
}

// The id cell typed and left with Escape, as a keyboard user does: Escape stores the text,
// the window looks the schedule up and tells the server's refusal, and Return on the box goes
// back to the cell, which keeps what was typed while the edit goes on.
TEST_F(JobGrids, AnIdTypedThenEscapedIsToldAndTheEditGoesOnAfterReturnOnTheBox)
{
    const QString refusal = u"The EXECUTE permission was denied on the object 'sp_help_schedule'."_s;
    // The error is tied to the parameter x, so just the lookup of the typed id is refused and the
    // window's other schedule reads are answered by the fixture.
    connectAnswering({QJsonObject{{u"id"_s, u"job.qrySchedule2"_s},
                                  {u"params"_s, QJsonArray{u"x"_s}},
                                  {u"error"_s, QJsonObject{{u"number"_s, 50000},
                                                           {u"state"_s, u"42000"_s},
                                                           {u"message"_s, refusal}}}}},
                     u"job.json"_s);
    QPointer<TfrmJob> w = TfrmJob::Create(*owner, u"Nightly"_s);
    QPointer<TqvInplaceEditor> editor = openCellEditor(*w->grdSchedule, ScheduleRow::colId, 1);
    ASSERT_TRUE(editor);
    // The box is really shown and closed with a key press, so the focus leaves the cell and comes
    // back as it would for a user.
    MsgBoxRecorder boxes{MsgBoxRecorder::AnswerWithReturn{}};
    QTest::keyClick(editor, Qt::Key_X);
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(w);
    EXPECT_EQ(boxes.texts(), QStringList{u"スケジュール x を読み込めませんでした。\n"_s + refusal});
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colId, 1), u"x"_s) << "Escape stores the text";
    // The rest of the row must still describe the old schedule, because the refused lookup
    // returned nothing to fill it with.
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colName, 1), u"daily"_s) << "nothing was looked up";
    ASSERT_TRUE(editor) << "the box ended the edit";
    EXPECT_TRUE(w->grdSchedule->isEditorShowing());
    EXPECT_EQ(editor->text(), u"x"_s);
    // Tab must still be handled by the same editor, which proves that the focus came back from the
    // box.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(w->grdSchedule->Col(), ScheduleRow::colName) << "the keys after the box work on";
    w->SetModified(false);
    w->close();
}

// A step's user typed after a database the server does not know: the users are asked for
// once in the edit and the refusal told once, every key lands in the cell, and the session
// stays in its own database.
TEST_F(JobGrids, AStepUserTypedAfterAnUnknownDatabaseIsToldOnceAndKeptAsTyped)
{
    const QString unknown = u"Database 'nodb' does not exist. Make sure that the name is entered correctly."_s;
    // Tied to the database nodb, so reading the users of other databases is not affected.
    connectAnswering({QJsonObject{{u"id"_s, u"job.qryUsers"_s},
                                  {u"database"_s, u"nodb"_s},
                                  {u"error"_s, QJsonObject{{u"number"_s, 911},
                                                           {u"state"_s, u"08004"_s},
                                                           {u"message"_s, unknown}}}}},
                     u"job.json"_s);
    QPointer<TfrmJob> w = TfrmJob::Create(*owner, u"Nightly"_s);
    // Remembered before typing, because the users belong to the step's database and the session
    // must not be left there.
    const QString home = script->currentDatabase();
    QPointer<TqvInplaceEditor> editor = openCellEditor(*w->grdStep, jscDatabase, 1);
    ASSERT_TRUE(editor);
    MsgBoxRecorder boxes{MsgBoxRecorder::AnswerWithReturn{}};
    QTest::keyClicks(editor, u"nodb"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(w->grdStep->Cells(jscDatabase, 1), u"nodb"_s);
    ASSERT_EQ(w->grdStep->Col(), jscUser) << "Return moves to the user";
    editor = w->grdStep->InplaceEditor();
    // Taken after the database cell is stored, so just the reads caused by typing the user are
    // counted.
    const size_t from = script->calls().size();
    // Keys are sent one by one so that each can first check that the editor is alive; a box at an
    // earlier key could have closed it.
    for (const QChar c : u"nouser"_s) {
        ASSERT_TRUE(editor && w->grdStep->isEditorShowing()) << "a box ended the edit";
        QTest::keyClick(editor.data(), c.toLatin1());
    }
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(w->grdStep->Cells(jscUser, 1), u"nouser"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"データベース nodb のユーザーの一覧を読み込めませんでした。\n"_s + unknown});
    // Adds one for each recorded users query; a window that asked at every key would reach six for
    // "nouser".
    long asked = 0;
    for (size_t i = from; i < script->calls().size(); ++i)
        asked += script->calls()[i].queryId == u"job.qryUsers"_s;
    EXPECT_EQ(asked, 1) << "once in the edit, not at every key";
    EXPECT_EQ(script->currentDatabase(), home) << "the session goes on in its own database";
    w->SetModified(false);
    w->close();
}

TEST_F(JobGrids, ScheduleIdsComeFromTheServer)
{
    TfrmJob* w = open(u"Nightly"_s);
    QStringList items;
    w->grdScheduleGetPickListitems(ScheduleRow::colId, 3, items);
    EXPECT_EQ(items, (QStringList{QString(), u"9"_s})) << "7 and 8 are in use";

    // A looked-up schedule fills the row and leaves it unmarked.
    w->grdSchedule->SetEditText(ScheduleRow::colName, 3, u"keep"_s);
    // setCells stores the value directly, while SetEditText goes through the window's handling of
    // an edit, which can mark the row, look up an id or add an entry row.
    w->grdSchedule->setCells(ScheduleRow::colDayOfMonth, 3, u"15"_s);
    // The lookup overwrites the typed name "keep" with the schedule's own.
    w->grdSchedule->SetEditText(ScheduleRow::colId, 3, u"9"_s);
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colName, 3), u"month end"_s);
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colUnit, 3), u"月ごと(相対指定)"_s);
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colDay, 3), u"平日"_s);
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colDayOfMonth, 3), u"15"_s) << "a cell it does not set stays";
    // Typing the name counted as an edit; after the lookup the row equals the server's schedule
    // again, so no mark may remain.
    EXPECT_FALSE(w->grdSchedule->Objects(kScheduleMarkColumn, 3).isValid());
    // The header, the two loaded schedules, the filled row and a new entry row.
    EXPECT_EQ(w->grdSchedule->RowCount(), 5);
    w->grdSchedule->SetEditText(ScheduleRow::colInterval, 3, u"2"_s);
    EXPECT_EQ(w->grdSchedule->Objects(kScheduleMarkColumn, 3), QVariant(1)) << "an edit marks it";

    // An id no schedule has changes nothing else and marks nothing.
    w->grdSchedule->SetEditText(ScheduleRow::colId, 1, u"99"_s);
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colName, 1), u"daily"_s);
    EXPECT_FALSE(w->grdSchedule->Objects(kScheduleMarkColumn, 1).isValid());
}

// A refused schedule read is told with what it read and the server's text; the grid stays
// as it was.
TEST_F(JobGrids, RefusedScheduleReadsAreToldWithWhatTheyRead)
{
    const QString refusal = u"The EXECUTE permission was denied on the object 'sp_help_schedule'."_s;
    struct Case {
        const char* why;
        // The query parameter whose read is refused: "%" asks for all schedules, "9" for the typed
        // one.
        const char* param;
        QString told;
        std::function<void(TfrmJob&)> act;
    };
    const Case cases[] = {
        {"the id pick list", "%", u"スケジュールの一覧を読み込めませんでした。"_s,
         [](TfrmJob& w) {
             QStringList items{u"stale"_s};
             w.grdScheduleGetPickListitems(ScheduleRow::colId, 3, items);
             EXPECT_TRUE(items.isEmpty());
         }},
        {"a typed id", "9", u"スケジュール 9 を読み込めませんでした。"_s,
         [](TfrmJob& w) {
             w.grdSchedule->SetEditText(ScheduleRow::colId, 3, u"9"_s);
             EXPECT_EQ(w.grdSchedule->Cells(ScheduleRow::colName, 3), QString());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each pass needs its own connection, since the scripted refusal is spent after one use.
        connectAnswering({QJsonObject{{u"id"_s, u"job.qrySchedule2"_s},
                                      {u"params"_s, QJsonArray{QString::fromUtf8(c.param)}},
                                      {u"once"_s, true},
                                      {u"error"_s, QJsonObject{{u"number"_s, 50000},
                                                               {u"state"_s, u"42000"_s},
                                                               {u"message"_s, refusal}}}}},
                         u"job.json"_s);
        TfrmJob* w = TfrmJob::Create(*owner, u"Nightly"_s);
        // Created after the window, so the boxes compared below are those of the action alone.
        MsgBoxRecorder boxes;
        c.act(*w);
        EXPECT_EQ(boxes.texts(), QStringList{c.told + u'\n' + refusal});
        w->SetModified(false);
        w->close();
    }
}

// The day cell's "…" on a weekly row opens the days dialog, modal: it takes the focus from
// the cell, closing the cell's editor while the button's click is being handled.
TEST_F(JobGrids, WeeklyRowsGetADayAndTheDialogRefusesNone)
{
    QPointer<TfrmJob> w = open(u"Nightly"_s);
    // Switching the unit to weekly must at once supply a day, because a weekly schedule without
    // one cannot run.
    w->grdSchedule->SetEditText(ScheduleRow::colUnit, 1, u"週ごと"_s);
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colDay, 1), u"日"_s);
    EXPECT_EQ(w->grdSchedule->Objects(kScheduleDayValueColumn, 1), QVariant(kDefaultWeeklyDays));
    const auto clickDayButton = [&w] {
        ASSERT_NE(openCellEditor(*w->grdSchedule, ScheduleRow::colDay, 1), nullptr);
        ASSERT_EQ(w->grdSchedule->InplaceEditor()->editStyle(), geEllipsis);
        clickCellButton(*w->grdSchedule);
        ASSERT_TRUE(w);
    };

    // The Tuesday box is ticked before Cancel, so an unchanged cell shows that the dialog's state
    // was thrown away.
    answerWhenActive<TqvMsgDialog>([](TqvMsgDialog& box) {
        box.checkBoxes().at(2)->setChecked(true);   // 火曜日
        box.button(IDCANCEL)->click();
    });
    clickDayButton();
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colDay, 1), u"日"_s) << "cancelled";

    QStringList texts;
    answerWhenActive<TqvMsgDialog>([&texts](TqvMsgDialog& box) {
        texts << box.message();
        for (QCheckBox* c : box.checkBoxes())
            c->setChecked(false);
        // The warning opens from inside the OK click below and blocks it, so its answer has to be
        // arranged first.
        whenModal<TqvMsgDialog>([&texts](TqvMsgDialog& warning) {
            texts << warning.message();
            warning.button(IDOK)->click();
        });
        box.button(IDOK)->click();
    });
    clickDayButton();
    EXPECT_EQ(texts, (QStringList{u"曜日の設定"_s, u"曜日はどれか一日を必ず選択してください"_s}));
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colDay, 1), u"日"_s);

    // The dialog starts from the cell's value with Sunday ticked, so ticking Monday adds a second
    // day.
    answerWhenActive<TqvMsgDialog>([](TqvMsgDialog& box) {
        box.checkBoxes().at(1)->setChecked(true);   // 月曜日
        box.button(IDOK)->click();
    });
    clickDayButton();
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colDay, 1), u"日, 月"_s);
    // The stored value is a sum of day bits: Sunday 1 plus Monday 2 gives 3.
    EXPECT_EQ(w->grdSchedule->Objects(kScheduleDayValueColumn, 1), QVariant(3));
}

TEST_F(JobGrids, DeletingTheOnlyScheduleLeavesTheEntryRow)
{
    TfrmJob* w = open(u"Mine"_s);
    // This job has no schedules, so row 1 is the entry row and typing in it adds another below.
    w->grdSchedule->SetEditText(ScheduleRow::colName, 1, u"new"_s);
    ASSERT_EQ(w->grdSchedule->RowCount(), 3);
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colEnabled, 1), u"1"_s) << "a new row is enabled";
    w->grdSchedule->setCurrentCell(ScheduleRow::colName, 1);
    w->btnDelScheduleClick();
    EXPECT_EQ(w->grdSchedule->RowCount(), 2);
    // Stored with setCells, so no new entry row appears and row 1 stays the last one although it
    // holds text.
    w->grdSchedule->setCells(ScheduleRow::colName, 1, u"typed"_s);
    w->grdSchedule->setCurrentCell(ScheduleRow::colName, 1);
    // Deleting the entry row clears its cells; the grid always needs a row to type into.
    w->btnDelScheduleClick();
    EXPECT_EQ(w->grdSchedule->Cells(ScheduleRow::colName, 1), QString()) << "the entry row is emptied";
}

TEST_F(JobGrids, BelowVersionNineTheIdIsReadOnly)
{
    // Has to be set before the window opens, since the connection made there takes its version
    // from it.
    ForcedDBVersion = 8;
    TfrmJob* w = open(u"Nightly"_s);
    ASSERT_EQ(owner->DBVer(), 8);
    QStringList items{u"stale"_s};
    w->grdScheduleGetPickListitems(ScheduleRow::colId, 1, items);
    // With no shared schedules to offer, the stale entry must be gone too.
    EXPECT_TRUE(items.isEmpty());
    w->grdSchedule->setCurrentCell(ScheduleRow::colId, 1);
    EXPECT_FALSE(editing(w->grdSchedule));
}

TEST_F(JobGrids, Screenshots)
{
    TfrmJob* w = open(u"Nightly"_s);
    w->subWindow()->resize(1000, 560);
    // Lets the resize and the layout take effect before the picture is taken.
    QCoreApplication::processEvents();
    // Checks just that the image could be written beside the test program; its content is for a
    // person to look at.
    EXPECT_TRUE(w->splDefine->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"job-grids.png"_s)));
}

// Runs the modal command editor. The act passed to edit() has to close the dialog, or ShowWindow
// would not return; the result is 1 for OK and 2 for Cancel, and the text is changed in place on
// OK.
class SqlMemo : public AgentWindowTest {
protected:
    // Opens the editor on text, runs act in it, and answers with the dialog's button.
    int edit(const QString& database, QString& text, std::function<void(TfrmSqlMemo&)> act)
    {
        whenModal<TfrmSqlMemo>([act](TfrmSqlMemo& dlg) { act(dlg); });
        return TfrmSqlMemo::ShowWindow(*owner, database, text);
    }
    QStringList sentSince(size_t from) const
    {
        // Callers note the number of recorded calls beforehand, which keeps the logon's statements
        // out of the list.
        QStringList sql;
        for (size_t i = from; i < script->calls().size(); ++i)
            sql << script->calls()[i].sql;
        return sql;
    }
};

TEST_F(SqlMemo, OkRewritesGoAndCancelKeepsTheText)
{
    connect(agentFixture(u"sqlmemo.json"_s));
    QString text = u"select 1\nGO"_s;
    EXPECT_EQ(edit(u"Sales"_s, text, [](TfrmSqlMemo& d) { d.btnOk->click(); }), 1);
    EXPECT_EQ(text, u"select 1\ngo "_s);
    EXPECT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(u"GUI\\COMMENT"_s))) << "the position is saved";
    // The registry object is shared, so the key opened by the check is closed again.
    Registry->CloseKey();

    QString kept = u"select 2"_s;
    EXPECT_EQ(edit(u"Sales"_s, kept, [](TfrmSqlMemo& d) {
                  d.txtComment->setText(u"changed"_s);
                  d.btnCancel->click();
              }),
              2);
    EXPECT_EQ(kept, u"select 2"_s);
}

TEST_F(SqlMemo, TheParseCheckSendsEachBatchUnderNoexec)
{
    connect(agentFixture(u"sqlmemo.json"_s));
    // The final go line yields no empty batch, so two batches are sent.
    QString text = u"select 1\ngo\nselect 2\ngo\n"_s;
    MsgBoxRecorder boxes;
    size_t from = script->calls().size();
    // An empty database name falls back to master, as the first expected statement shows.
    edit(QString(), text, [](TfrmSqlMemo& d) {
        d.btnAnalyzeClick();
        d.btnCancel->click();
    });
    EXPECT_EQ(sentSince(from), (QStringList{u"USE [master]"_s, u"SET NOEXEC ON"_s, u"select 1"_s, u"select 2"_s,
                                             u"SET NOEXEC OFF"_s}));
    EXPECT_EQ(boxes.texts(), QStringList{u"コマンドが正常に解析されました。"_s});

    boxes.clear();
    // The first batch is refused, so "select 1" is not sent, yet NOEXEC is still switched off;
    // otherwise the session would go on compiling statements without running them.
    text = u"select * from nowhere\ngo\nselect 1"_s;
    from = script->calls().size();
    edit(u"Sales"_s, text, [](TfrmSqlMemo& d) {
        d.btnAnalyzeClick();
        d.btnCancel->click();
    });
    EXPECT_EQ(sentSince(from), (QStringList{u"USE [Sales]"_s, u"SET NOEXEC ON"_s, u"select * from nowhere"_s,
                                             u"SET NOEXEC OFF"_s}));
    // The server's message stands alone: a failed batch must not be followed by the success box.
    EXPECT_EQ(boxes.texts(), QStringList{u"Invalid object name 'nowhere'."_s});
    EXPECT_EQ(boxes.boxes().front().icon, QMessageBox::Warning);
}

TEST_F(SqlMemo, AFailingSetupStillEndsNoexec)
{
    connect(agentFixture(u"sqlmemo-noexec.json"_s));
    QString text = u"select 1"_s;
    MsgBoxRecorder boxes;
    const size_t from = script->calls().size();
    edit(u"[x]; drop table t"_s, text, [](TfrmSqlMemo& d) {
        // The error is caught inside the act so that it does not travel through the dialog's event
        // loop, and so that Cancel can still close the dialog.
        EXPECT_THROW(d.btnAnalyzeClick(), DbError);
        d.btnCancel->click();
    });
    const QStringList sent = sentSince(from);
    ASSERT_EQ(sent.size(), 3);
    // The name is wrapped in brackets and its own closing bracket doubled: [x]; drop table t
    // becomes [[x]]; drop table t], which the server reads as a single identifier.
    EXPECT_EQ(sent[0], u"USE [[x]]; drop table t]"_s) << "one bracketed name";
    // Switching NOEXEC off is the last of the three statements, sent although the setup ended in
    // an exception.
    EXPECT_EQ(sent[2], u"SET NOEXEC OFF"_s);
    EXPECT_TRUE(boxes.texts().isEmpty()) << "no success";
}

TEST_F(SqlMemo, Screenshot)
{
    connect(agentFixture(u"sqlmemo.json"_s));
    QString text = u"EXEC dbo.load\r\ngo\r\nEXEC dbo.report"_s;
    edit(u"Sales"_s, text, [](TfrmSqlMemo& d) {
        // Taken while the dialog is open, since it exists just for the length of the modal call.
        EXPECT_TRUE(d.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"sqlmemo.png"_s)));
        d.btnCancel->click();
    });
}

} // namespace fjob_grids_test

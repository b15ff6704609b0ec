// The constraint window on a scripted connection: a new key from a table, an existing
// foreign key's compile, a failing ADD, a missing constraint.
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/qvpagectl.h"
#include "objects/tables/fconst.h"
#include "platform/db/dbscripted.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "sqleditor/rmemo.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QJsonArray>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

namespace fconst_test {

using namespace Qt::StringLiterals;

namespace {

// The logon's answers, the constraint reads and the window's own statements.
QJsonObject windowFixture()
{
    // The scripted connection takes one fixture, so the statements of three files are joined into
    // one list, the logon's answers first.
    QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    for (const QString& name : {u"constraint.json"_s, u"const-window.json"_s}) {
        for (const QJsonValue& s : readFixture(name).value(u"statements"_s).toArray())
            statements.append(s);
    }
    // toArray() gave a copy, so the longer list has to be put back into the object; without this
    // line the appended statements would be lost.
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// Closes the log window once its run has ended. Each zero timer looks once and, if the log is not
// there or not finished, queues the next look with one try less, so a log that never ends does not
// keep the timers going forever. It has to be called before the action that opens the log, because
// the looks happen while that action is still running.
void closeLogWhenDone(int triesLeft = 100000)
{
    QTimer::singleShot(0, [=] {
        TfrmDDLExec* log = TfrmDDLExec::Current();
        if (log && log->FEndProc())
            log->btnCancel()->click();
        else if (triesLeft > 0)
            closeLogWhenDone(triesLeft - 1);
    });
}

QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Gives each row as its first two cells with a bar between. Row 0 is the heading and is skipped. A
// referenced column with no own column chosen yet reads x| and a complete pair reads y|a.
QStringList gridRows(const TqvStringGrid* grid)
{
    QStringList out;
    for (int row = 1; row < grid->RowCount(); ++row)
        out << grid->Cells(0, row) + u'|' + grid->Cells(1, row);
    return out;
}

// Returns the position of the checked button among the group's radio buttons, or -1 if none is
// checked. The position depends on the order in which the buttons were added to the group.
int checkedAction(const QGroupBox* group)
{
    const QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
    for (int i = 0; i < radios.size(); ++i) {
        if (radios[i]->isChecked())
            return i;
    }
    return -1;
}

class ConstraintWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The base is set up first, since the window created below needs main.
        WindowTest::SetUp();
        // The options are shared by the whole program, so they are set again before each test
        // instead of relying on what an earlier one left.
        Option.ShowDDL = false;
        Option.CloseDDL = true;
        // The connection's constructor fills in script, which is null until then. The connection
        // itself is handed over to the window, so script is a plain pointer for looking at the
        // calls and must not be deleted here.
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<ScriptedConnection>(windowFixture(), script));
    }
    // Statements that change the constraint, in the order sent.
    QStringList ddlSent(qsizetype from = 0) const
    {
        // A search anywhere in the text is needed, because a guarded drop starts with IF EXISTS
        // and has ALTER TABLE further on. Reads sent in between are left out.
        QStringList texts;
        const auto& calls = script->calls();
        // The start is not checked: from must not be greater than the number of calls so far.
        // Callers take it from calls().size() just before the action they look at.
        for (auto it = calls.begin() + from; it != calls.end(); ++it) {
            if (it->sql.contains(u"ALTER TABLE"_s, Qt::CaseInsensitive))
                texts << it->sql;
        }
        return texts;
    }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(ConstraintWindowTest, ANewKeyFromATableStartsEmptyAndNeedsColumns)
{
    // An empty constraint name with a table name opens the window for a new key; the tests further
    // down pass a name to open an existing one.
    TfrmConst* w = TfrmConst::Create(*owner, u"Sales"_s, u"dbo"_s, QString(), u"Orders"_s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u"CONSTRAINT - 新規"_s);
    EXPECT_EQ(w->cmbTableName->currentText(), u"Orders"_s);
    EXPECT_EQ(w->cmbConstType->currentText(), u"PRIMARY KEY"_s);
    EXPECT_EQ(w->pagType->currentWidget(), w->tabPrimary);
    EXPECT_EQ(items(w->lstTabCol), (QStringList{u"id"_s, u"a"_s, u"b"_s, u"qty"_s}));
    EXPECT_EQ(w->lstIdxCol->count(), 0);
    EXPECT_FALSE(w->chkEnabled->isEnabled());
    EXPECT_TRUE(w->pnlObj->isEnabled());
    EXPECT_TRUE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabStorage)));
    EXPECT_EQ(w->mnuTool->title(), u"CONSTRAINT(&O)"_s);
    EXPECT_EQ(w->actSave, nullptr) << "no print or save";
    EXPECT_FALSE(w->actCompile->isEnabled());

    // The name is filled in first, so that the check that stops the compile is the one for missing
    // columns.
    w->txtName->setText(u"PK_Orders2"_s);
    QString text;
    // The reply has to be set up before the call, since Compile shows its message and waits for
    // the answer inside it.
    answer(IDOK, &text);
    // Compile is called directly and not through the action, so the exception arrives at this
    // expectation.
    EXPECT_THROW(w->Compile(w), SilentAbort);
    EXPECT_EQ(text, u"列を指定して下さい。"_s);
    EXPECT_TRUE(ddlSent().isEmpty());

    // The key-column editor: no column twice, removal of the selected ones.
    w->lstTabCol->item(3)->setSelected(true);
    w->btnIns->click();
    // Inserting all adds what is not in the list yet: qty keeps its first place and id, a and b
    // follow in table order.
    w->btnInsAll->click();
    EXPECT_EQ(items(w->lstIdxCol), (QStringList{u"qty"_s, u"id"_s, u"a"_s, u"b"_s}));
    // Rows 1 and 3 are id and b. Both go with one click, and qty and a keep their order, which is
    // the key order in the definition.
    w->lstIdxCol->item(1)->setSelected(true);
    w->lstIdxCol->item(3)->setSelected(true);
    w->btnDel->click();
    EXPECT_EQ(items(w->lstIdxCol), (QStringList{u"qty"_s, u"a"_s}));
    EXPECT_EQ(w->Definition().keyColumns, (QList<KeyColumn>{{u"qty"_s, false}, {u"a"_s, false}}));

    w->cmbConstType->setCurrentText(u"UNIQUE KEY"_s);
    EXPECT_EQ(w->pnlIndex->parentWidget(), w->tabUnique) << "the editor moves to the shown page";
    EXPECT_EQ(w->lstIdxCol->count(), 0) << "the key list is read again: no index of that name yet";
    w->cmbConstType->setCurrentText(u"FOREIGN KEY"_s);
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabStorage)));
    w->SetModified(false);
}

TEST_F(ConstraintWindowTest, ANewForeignKeyProposesTheIndexColumnsInKeyOrder)
{
    TfrmConst* w = TfrmConst::Create(*owner, u"Sales"_s, u"dbo"_s, QString(), u"Orders"_s);
    w->txtName->setText(u"FK_new"_s);
    w->cmbConstType->setCurrentText(u"FOREIGN KEY"_s);
    EXPECT_EQ(w->cmbRefSchema->currentText(), u"dbo"_s);
    // Setting the text does not move the focus, so the exit handler is called by hand below. It
    // reads the columns of the named index and fills the grid.
    w->cmbRefTable->setEditText(u"T"_s);
    w->cmbRefIndex->setEditText(u"UX_T_xy"_s);
    w->cmbRefSchemaExit();
    EXPECT_EQ(gridRows(w->grdForeign), (QStringList{u"x|"_s, u"y|"_s}));
    EXPECT_FALSE(w->grdForeign->Options() & goEditing) << "the referenced column is given";
    // Whether the grid can be edited depends on the current cell: not in the referenced column,
    // but in the column next to it, where the table's own column is chosen.
    w->grdForeign->setCurrentCell(1, 2);
    EXPECT_TRUE(w->grdForeign->Options() & goEditing);
    QString text;
    answer(IDOK, &text);
    EXPECT_THROW(w->Compile(w), SilentAbort);
    EXPECT_EQ(text, u"テーブル項目名を入力して下さい。"_s);
    // Both rows lack an own column; the check goes to the first of them.
    EXPECT_EQ(w->grdForeign->Row(), 1);
    EXPECT_EQ(w->grdForeign->Col(), 1);
    EXPECT_TRUE(w->grdForeign->Options() & goEditing) << "the failed check leaves the cell ready to edit";
    // The arguments are column, then row: b goes to row 1 beside x and a to row 2 beside y, which
    // gives the pairs {x, b} and {y, a}.
    w->grdForeign->SetEditText(1, 1, u"b"_s);
    w->grdForeign->SetEditText(1, 2, u"a"_s);
    EXPECT_EQ(w->Definition().pairs, (QList<ForeignKeyPair>{{u"x"_s, u"b"_s}, {u"y"_s, u"a"_s}}));
    w->SetModified(false);
}

TEST_F(ConstraintWindowTest, ADisabledForeignKeyCompilesAllOrNothingWithBothRules)
{
    TfrmConst* w = TfrmConst::Create(*owner, u"Sales"_s, u"dbo"_s, u"FK_Orders_T"_s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u"CONSTRAINT - Sales.dbo.FK_Orders_T @ srv.Sales"_s);
    EXPECT_EQ(w->cmbConstType->currentText(), u"FOREIGN KEY"_s);
    // For an existing constraint this panel is locked, while the enabled box can be changed; for
    // the new key above it was the other way round.
    EXPECT_FALSE(w->pnlObj->isEnabled());
    EXPECT_TRUE(w->chkEnabled->isEnabled());
    EXPECT_FALSE(w->chkEnabled->isChecked());
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabStorage)));
    EXPECT_EQ(gridRows(w->grdForeign), (QStringList{u"y|a"_s, u"x|b"_s}));
    // Button 0 is CASCADE, 1 is SET NULL and 2 is NO ACTION, as the loaded rules and the script
    // below show.
    EXPECT_EQ(checkedAction(w->rdoDeleteAction), 2);
    EXPECT_EQ(checkedAction(w->rdoUpdateAction), 0);
    EXPECT_FALSE(w->Modified());

    // Leaving a reference field can bring in the index proposal, which would replace the rows with
    // x| and y| and lose the chosen columns. With nothing changed it must not.
    w->cmbRefIndex->setFocus();
    w->cmbRefSchema->setFocus();
    EXPECT_EQ(gridRows(w->grdForeign), (QStringList{u"y|a"_s, u"x|b"_s})) << "passing through keeps the pairs";

    w->rdoUpdateAction->findChildren<QRadioButton*>().at(1)->click();
    ASSERT_TRUE(w->Modified());
    // The counts are taken after loading, so what is compared below comes from the compile alone.
    const qsizetype calls = qsizetype(script->calls().size());
    const qsizetype events = script->events().size();
    w->actCompile->trigger();
    // The key is dropped and added again with the new rule. WITH NOCHECK only skips testing the
    // existing rows; the added key would still be enabled, so the third statement is needed to
    // keep it disabled.
    EXPECT_EQ(ddlSent(calls),
              (QStringList{u"IF EXISTS (SELECT * FROM sysconstraints WHERE constid = object_id(N'[dbo].[FK_Orders_T]') "
                           u"and id = object_id(N'[dbo].[Orders]'))\r\n"
                           u"ALTER TABLE [Sales].[dbo].[Orders] DROP CONSTRAINT [FK_Orders_T]"_s,
                           u"ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_T]\r\n"
                           u"FOREIGN KEY ([a], [b]) REFERENCES [dbo].[T] ([y], [x]) ON DELETE NO ACTION ON UPDATE SET NULL"_s,
                           u"ALTER TABLE [dbo].[Orders] NOCHECK CONSTRAINT [FK_Orders_T]"_s}));
    // One transaction spans all three statements, so the table is not left without its key if a
    // later one fails.
    EXPECT_EQ(script->events().mid(events), (QStringList{u"begin"_s, u"commit"_s}));
    EXPECT_FALSE(w->Modified()) << "reloaded";
}

TEST_F(ConstraintWindowTest, AFailingAddRollsTheDropBack)
{
    TfrmConst* w = TfrmConst::Create(*owner, u"Sales"_s, u"dbo"_s, u"CK_qty"_s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pagType->currentWidget(), w->tabCheck);
    EXPECT_EQ(w->fraMemoC->txtSQL->text(), u"([qty]>(0))"_s);
    // The line break becomes a space in the statement sent, while the editor keeps the text as
    // typed.
    w->fraMemoC->txtSQL->setText(u"qty > 1000\r\nAND qty < 2000"_s);
    const qsizetype calls = qsizetype(script->calls().size());
    const qsizetype events = script->events().size();
    // Queued before the compile starts, because the failure leaves the log open until its button
    // is clicked.
    closeLogWhenDone();
    w->actCompile->trigger();
    const QStringList sent = ddlSent(calls);
    // Stops the test on another count, since the second text is read next. The drop was sent
    // first, then the add that fails.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1], u"ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [CK_qty]\r\nCHECK (qty > 1000 AND qty < 2000)"_s);
    EXPECT_EQ(script->events().mid(events), (QStringList{u"begin"_s, u"rollback"_s}))
        << "the drop goes with the failed add";
    // The window is not reloaded after a failure, so the edit stays and can be corrected.
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(w->fraMemoC->txtSQL->text(), u"qty > 1000\r\nAND qty < 2000"_s);
}

TEST_F(ConstraintWindowTest, AConstraintGoneIsToldAndNoWindowOpens)
{
    QString text;
    answer(IDOK, &text);
    EXPECT_THROW(TfrmConst::Create(*owner, u"Sales"_s, u"dbo"_s, u"gone"_s), SilentAbort);
    EXPECT_EQ(text, u"オブジェクトが見つからないか、参照できませんでした。"_s);
    // A window given up with deleteLater still exists at this point, and processEvents alone does
    // not promise to deliver such deletions. They are sent explicitly, so that the search below
    // does not find a window already on its way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->findChildren<TfrmConst*>().isEmpty());
}

} // namespace fconst_test

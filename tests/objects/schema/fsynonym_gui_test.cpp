// The synonym window as a user drives it, over the scripted session.
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvpagectl.h"
#include "objects/schema/fsynonym.h"
#include "objects/schema/schemawindow_test.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "shell/shell_sql.h"

#include <QPushButton>
#include <QTimer>

namespace fsynonym_gui_test {

using namespace Qt::StringLiterals;

namespace {

// The logon, the synonyms and their DDL, and the list of views in Archive.
QJsonObject fixture()
{
    QJsonObject all = logonFixtureWith({QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/synonym.json"_s});
    // toArray() returns a copy, so the extended array has to be put back into the object below or
    // the added statement would be lost.
    QJsonArray statements = all.value(u"statements"_s).toArray();
    // The SQL comes from ObjectListSql with the current ShowSysObj option, so the scripted text
    // follows the option instead of being fixed here. The two rows are deliberately out of order,
    // which lets a test see that the window sorts them.
    statements.append(QJsonObject{
        {u"sql"_s, ObjectListSql(ServerKind{13, false}, u"Archive"_s, u"VIEW"_s, Option.ShowSysObj)},
        {u"params"_s, QJsonArray{u"dbo"_s}},
        {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}}},
        {u"rows"_s, QJsonArray{QJsonArray{u"vOrders"_s}, QJsonArray{u"vCustomers"_s}}}});
    all.insert(u"statements"_s, statements);
    return all;
}

// Polls for the execution log by posting itself again with a zero timer until the log exists and
// reports its end, then clicks its button. Call it before triggering a compile, since the polling
// has to run while the log is open. The count keeps it from going on forever when no log appears.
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

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

class SynonymWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The scripted connection is handed over to the owner window. The tests reach its recorded
        // calls through script, which is set while the connection is built.
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<FixtureConnection>(fixture(), script));
    }
    TfrmSynonym* open(const QString& name, const QString& type = QString())
    {
        return TfrmSynonym::Create(*owner, u"Sales"_s, u"dbo"_s, name, omDefine, QString(), QString(), QString(), type);
    }
    // Returns the statements sent since from that change something. Catalog queries are recognised
    // by their queryId, and the use statements and the database list, which have none, are
    // filtered by their text.
    QStringList ddlSent(std::size_t from) const
    {
        QStringList sent;
        for (std::size_t i = from; i < script->calls().size(); ++i) {
            const QString& sql = script->calls()[i].sql;
            // The reload lists the databases to find the base object's.
            if (script->calls()[i].queryId.isEmpty() && !sql.startsWith(u"use "_s) &&
                !sql.startsWith(u"select name from master.dbo.sysdatabases"_s))
                sent << sql;
        }
        return sent;
    }

    TfrmObject* owner = nullptr;
    // Null until SetUp has created the connection, so it must not be read before that.
    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(SynonymWindow, LoadsTheBaseObjectAndItsTypeFromItsDatabase)
{
    // The type passed in is wrong on purpose: SynT points to a table, so TABLE in the box below
    // can only come from the catalog and not from the argument.
    TfrmSynonym* w = open(u"SynT"_s, u"VIEW"_s);
    EXPECT_EQ(w->windowTitle(), u"SYNONYM - Sales.dbo.SynT @ srv.Sales"_s);
    EXPECT_EQ(w->cmbDatabaseList->currentText(), u"Archive"_s);
    EXPECT_EQ(w->cmbTableOwner->currentText(), u"dbo"_s);
    EXPECT_EQ(w->cmbTableName->currentText(), u"Orders"_s);
    EXPECT_EQ(w->cmbType->currentText(), u"TABLE"_s) << "read from Archive's catalog";
    EXPECT_EQ(items(w->cmbType), (QStringList{u"TABLE"_s, u"VIEW"_s, u"PROCEDURE"_s, u"FUNCTION"_s}));
    EXPECT_FALSE(w->Modified());
    EXPECT_TRUE(w->actOpen->isEnabled());

    // Here the type cannot be looked up, so the argument is what must remain. It also differs from
    // the first entry of the type list, so a fallback to that entry would fail.
    TfrmSynonym* secret = open(u"SynSecret"_s, u"PROCEDURE"_s);
    EXPECT_EQ(secret->cmbDatabaseList->currentText(), u"Secret"_s);
    EXPECT_EQ(secret->cmbType->currentText(), u"PROCEDURE"_s) << "a database the login cannot open keeps the type";
}

TEST_F(SynonymWindow, ATypeChangeEmptiesTheObjectAndItsListAsksForThatType)
{
    TfrmSynonym* w = open(u"SynT"_s);
    // Picking another type makes the chosen object doubtful, so its name is emptied. With no
    // object left there is nothing to open, and actOpen goes off as well.
    w->cmbType->setEditText(u"VIEW"_s);
    EXPECT_TRUE(w->cmbTableName->currentText().isEmpty());
    EXPECT_TRUE(w->Modified());
    EXPECT_FALSE(w->actOpen->isEnabled());
    // Opening the popup is what fills the list for the new type. It is closed again at once, since
    // just the entries matter here.
    w->cmbTableName->showPopup();
    w->cmbTableName->hidePopup();
    EXPECT_EQ(items(w->cmbTableName), (QStringList{u"vCustomers"_s, u"vOrders"_s})) << "sorted";
    // Filling the list must not choose its first entry, or the user would get a base object
    // without having picked one.
    EXPECT_TRUE(w->cmbTableName->currentText().isEmpty());
}

TEST_F(SynonymWindow, ACompileRecreatesWithThePermissionsAllOrNothing)
{
    TfrmSynonym* w = open(u"SynT"_s);
    w->cmbTableName->setEditText(u"Customers"_s);
    // Taken after the edit and before the trigger, so the statements of loading the window are not
    // counted as part of the compile.
    const std::size_t before = script->calls().size();
    const qsizetype events = script->events().size();
    // Has to be started before the trigger, because the log opens during the compile and waits for
    // its button.
    closeLogWhenDone();
    w->actCompile->trigger();
    // The synonym is recreated to point elsewhere, and the drop takes its permissions with it, so
    // the GRANT must follow the CREATE.
    EXPECT_EQ(ddlSent(before),
              (QStringList{u"IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[SynT]'))\r\n"
                           u"DROP SYNONYM [dbo].[SynT]"_s,
                           u"CREATE SYNONYM [dbo].[SynT]\r\nFOR [Archive].[dbo].[Customers]"_s,
                           u"GRANT SELECT ON [dbo].[SynT] TO [app]"_s}));
    // One begin and one commit surround all three statements, so a failure between the drop and
    // the grant cannot leave the synonym missing or without its permissions.
    EXPECT_EQ(script->events().mid(events), (QStringList{u"begin"_s, u"commit"_s}));
}

TEST_F(SynonymWindow, APrefilledNewSynonymCompilesAtOnce)
{
    TfrmSynonym* w = TfrmSynonym::Create(*owner, u"Sales"_s, u"dbo"_s, QString(), omDefine, u"Sales"_s, u"dbo"_s,
                                         u"Orders"_s, u"TABLE"_s);
    EXPECT_EQ(w->windowTitle(), u"SYNONYM - 新規"_s);
    // The window counts as modified although nothing was typed, because the base object was filled
    // in from the arguments. That is what allows compiling straight away.
    EXPECT_TRUE(w->Modified());
    EXPECT_TRUE(w->actCompile->isEnabled());
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabGrant)));

    QString message;
    // The handler is set up before the trigger, as the box is modal and runs inside it. It keeps
    // the message for the check after the box has closed.
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        message = box.message();
        box.button(IDOK)->click();
    });
    w->actCompile->trigger();
    // The first compile stops at the missing name, and the same window is then used again, so the
    // refusal must not spoil the values already filled in.
    EXPECT_EQ(message, u"名前を入力して下さい。"_s);

    w->txtName->setText(u"SynNew"_s);
    const std::size_t before = script->calls().size();
    closeLogWhenDone();
    w->actCompile->trigger();
    // A new synonym gets neither a DROP nor a GRANT, as nothing exists yet that could be replaced
    // or have permissions.
    EXPECT_EQ(ddlSent(before), QStringList{u"CREATE SYNONYM [dbo].[SynNew]\r\nFOR [Sales].[dbo].[Orders]"_s});
    EXPECT_FALSE(w->IsNew());
    EXPECT_EQ(w->cmbType->currentText(), u"TABLE"_s);
}

TEST_F(SynonymWindow, OpeningTheBaseObjectAsksTheDispatcher)
{
    QVariantList opened;
    // Stands in for the opener of type 45: it records the arguments and returns null, so no other
    // window is created.
    RegisterObjectOpener({45}, [&](TfrmObject&, const QVariantList& a) -> QWidget* {
        opened = a;
        return nullptr;
    });
    Option.OpenMode = omSource;
    TfrmSynonym* w = open(u"SynT"_s);
    w->actOpen->trigger();
    // The base object's own database is passed, not the synonym's Sales, followed by the open mode
    // from the options.
    EXPECT_EQ(opened, (QVariantList{u"Archive"_s, u"dbo"_s, u"Orders"_s, int(omSource), 0}));
    // The registered opener refers to the local opened, so it has to be removed before this test
    // returns.
    ClearObjectOpeners();
}

} // namespace fsynonym_gui_test

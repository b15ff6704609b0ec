// The index window as a user drives it, over the scripted session.
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/rstorage.h"
#include "objects/schema/findex.h"
#include "objects/schema/schemawindow_test.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_open_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace findex_gui_test {

using namespace Qt::StringLiterals;

namespace {

// The object list window's logon answers, the index's catalog rows and the DDL.
QJsonObject fixture()
{
    return logonFixtureWith({testDataDir() + u"/objects/common/fixtures/index.json"_s,
                             QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/index-ddl.json"_s});
}

// Reads the rows top to bottom, so a comparison checks their order as well as their content. A
// key's direction is part of the text, as in "ordered DESC".
QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << list->item(row)->text();
    return out;
}

// Sets the state of every row, so an earlier selection never leaks into the next step. The rows
// keep the list's order whatever the order of `names`, and a name that matches no row is skipped
// silently.
void select(QListWidget* list, const QStringList& names)
{
    list->clearSelection();
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setSelected(names.contains(list->item(row)->text()));
}

// Ends the log window once its run is over.
void closeLogWhenDone(int triesLeft = 100000)
{
    // A zero timer fires only once an event loop runs, so this has to be called before the action
    // that opens the log. Each try that finds no finished log queues the next one, until the tries
    // are used up.
    QTimer::singleShot(0, [=] {
        TfrmDDLExec* log = TfrmDDLExec::Current();
        // The log is looked up anew on each try, since it need not exist yet when the first one
        // fires. FEndProc() keeps Cancel from being clicked while statements are still running.
        if (log && log->FEndProc())
            log->btnCancel()->click();
        else if (triesLeft > 0)
            closeLogWhenDone(triesLeft - 1);
    });
}

// Gives each test its own object list window over a scripted session. The connection is handed
// over to `owner`, while `script` is a plain pointer into the session that tests use to see what
// was sent.
class IndexWindow : public WindowTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the next statement dereferences `main`, which this
        // class does not declare. `script` is filled in by the FixtureConnection constructor, so
        // it can be used only after that.
        WindowTest::SetUp();
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<FixtureConnection>(fixture(), script));
    }
    // An empty name opens the window for a new index, and an empty table leaves it to the window
    // to find the table. Create() takes the mode before the table, the other way round from here.
    TfrmIndex* open(const QString& name, const QString& table, TOpenMode mode = omDefine)
    {
        return TfrmIndex::Create(*owner, u"Sales"_s, u"dbo"_s, name, mode, table);
    }
    // Tells DDL from catalog reads by the missing queryId, since the reads carry one such as
    // index.qryIndex. Callers take calls().size() just before the action and pass it as `from`,
    // which leaves out whatever was sent while the window opened.
    QStringList ddlSent(std::size_t from) const
    {
        QStringList sent;
        for (std::size_t i = from; i < script->calls().size(); ++i) {
            const QString& sql = script->calls()[i].sql;
            if (script->calls()[i].queryId.isEmpty() && !sql.startsWith(u"use "_s))
                sent << sql;
        }
        return sent;
    }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(IndexWindow, OpenedWithoutATableFindsItAndBindsTheStorageToIt)
{
    TfrmIndex* w = open(u"IX_Recent"_s, QString());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u"INDEX - Sales.dbo..IX_Recent @ srv.Sales"_s) << "the table part stays empty";
    EXPECT_EQ(w->cmbTableName->currentText(), u"Orders"_s);
    EXPECT_EQ(w->fraStorage->TableName(), u"Orders"_s);
    EXPECT_EQ(w->fraStorage->cmbFileGroup->currentText(), u"INDEXES"_s);
    // The keys stand in index order, not in table order: the table has id, customer, ordered,
    // while the index begins with ordered.
    EXPECT_EQ(texts(w->lstIdxCol), (QStringList{u"ordered DESC"_s, u"id"_s, u"customer DESC"_s}));
    EXPECT_TRUE(w->chkAddColumn->isChecked());
    EXPECT_EQ(texts(w->lstAddColumn), (QStringList{u"total"_s, u"state"_s}));
    EXPECT_EQ(texts(w->lstTabCol), (QStringList{u"id"_s, u"customer"_s, u"ordered"_s, u"total"_s, u"state"_s}));
    EXPECT_TRUE(w->chkUnique->isChecked());
    EXPECT_TRUE(w->txtFillFactorPercent->isVisible());
    EXPECT_EQ(w->txtFillFactorPercent->text(), u"80"_s);
    EXPECT_FALSE(w->chkColumnStore->isEnabled()) << "unique, included columns and a fill factor rule it out";
    // Filling the controls on load fires the same signals as typing, and that must not leave the
    // window marked as edited.
    EXPECT_FALSE(w->Modified());
    EXPECT_FALSE(w->pnlName->isEnabled());
}

// The exclusion seen from the other side: here the column store box is set, and the four boxes
// that cannot go with it must be both cleared and disabled.
TEST_F(IndexWindow, AColumnStoreIndexLoadsWithTheOtherBoxesClearedAndDisabled)
{
    TfrmIndex* w = open(u"CS_Orders"_s, u"Orders"_s);
    EXPECT_TRUE(w->chkColumnStore->isChecked());
    for (TqvCheckBox* box : {w->chkCluster, w->chkUnique, w->chkAddColumn, w->chkFillFactor}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_FALSE(w->chkEnable->isChecked());
    EXPECT_EQ(texts(w->lstIdxCol), (QStringList{u"customer"_s, u"total"_s}));
    // This is the only input in the test, so both the four boxes coming back and the Modified()
    // mark at the end result from it.
    w->chkColumnStore->setChecked(false);
    for (TqvCheckBox* box : {w->chkCluster, w->chkUnique, w->chkAddColumn, w->chkFillFactor})
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_TRUE(w->Modified());
}

TEST_F(IndexWindow, ClusterEmptiesTheIncludedColumnsAndListsStayApart)
{
    TfrmIndex* w = open(u"IX_Recent"_s, u"Orders"_s);
    // Both names have to be turned down for different reasons, so the included list must come out
    // exactly as it was loaded.
    select(w->lstTabCol, {u"total"_s, u"id"_s});
    w->btnIns2->click();
    EXPECT_EQ(texts(w->lstAddColumn), (QStringList{u"total"_s, u"state"_s})) << "id is a key, total is listed";
    EXPECT_TRUE(w->ColumnUsed(u"total"_s));

    w->btnDelClick();   // nothing selected: nothing removed
    select(w->lstIdxCol, {u"id"_s});
    // Goes through the key press rather than the button handler, so the list's own key handling is
    // covered. Only the selected key goes, and the others keep their order and direction.
    QTest::keyClick(w->lstIdxCol, Qt::Key_Delete);
    EXPECT_EQ(texts(w->lstIdxCol), (QStringList{u"ordered DESC"_s, u"customer DESC"_s}));
    select(w->lstTabCol, {u"id"_s, u"state"_s});
    // Return on the table's columns adds to the keys. With id removed before, the keys are ordered
    // DESC, customer DESC. Then id is appended at the end, without its former place, and state is
    // left out.
    QTest::keyClick(w->lstTabCol, Qt::Key_Return);
    EXPECT_EQ(texts(w->lstIdxCol), (QStringList{u"ordered DESC"_s, u"customer DESC"_s, u"id"_s}))
        << "state stands in the included list";

    // Checking the cluster box has to empty the included columns as well as hide them, otherwise a
    // column could stay listed where the user cannot see it.
    w->chkCluster->setChecked(true);
    EXPECT_FALSE(w->chkAddColumn->isChecked());
    EXPECT_FALSE(w->chkAddColumn->isEnabled());
    EXPECT_TRUE(w->lstAddColumn->count() == 0);
    EXPECT_FALSE(w->pnlGeneralAddColumn->isVisible());
    // Clearing the box only makes included columns available again. Nothing here expects the
    // emptied list to be refilled.
    w->chkCluster->setChecked(false);
    EXPECT_TRUE(w->chkAddColumn->isEnabled());
    EXPECT_TRUE(w->Modified());
}

TEST_F(IndexWindow, TheFillFactorNumberAloneIsAnEditAndItsLimitHoldsWithTheBoxCleared)
{
    TfrmIndex* w = open(u"IX_Recent"_s, u"Orders"_s);
    // 101 is the first whole number above the limit of 100. The text alone has to mark the window,
    // without any box being touched.
    w->txtFillFactorPercent->setText(u"101"_s);
    EXPECT_TRUE(w->Modified()) << "the edit must not be lost on close";
    EXPECT_TRUE(w->actCompile->isEnabled());
    // Hides the number but leaves 101 in it, and the check in Compile() still looks at it.
    w->chkFillFactor->setChecked(false);
    EXPECT_FALSE(w->txtFillFactorPercent->isVisible());
    const std::size_t before = script->calls().size();
    QString message;
    // Has to be armed before Compile(), because the modal box holds up that call until its button
    // is clicked.
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        message = box.message();
        box.button(IDOK)->click();
    });
    // Compile() is called directly instead of through the action, so that the exception reaches
    // the test. Qt does not support exceptions thrown across a signal-slot connection.
    EXPECT_THROW(w->Compile(w), SilentAbort);
    EXPECT_EQ(message, u"100%以内の数値を入力して下さい。"_s);
    EXPECT_TRUE(ddlSent(before).isEmpty());
}

// Changes the loaded 80 to 70 and expects three statements in a fixed order: drop, create with the
// new factor, rebuild.
TEST_F(IndexWindow, AFillFactorChangeRebuildsAfterTheCreateAllOrNothing)
{
    TfrmIndex* w = open(u"IX_Recent"_s, u"Orders"_s);
    const std::size_t before = script->calls().size();
    // Marks the end of the event list, so that mid(events) below yields only what this compile
    // caused.
    const qsizetype events = script->events().size();
    w->txtFillFactorPercent->setText(u"70"_s);
    // Queued before the trigger, because the statements are read right after trigger() returns and
    // the run must be over by then.
    closeLogWhenDone();
    w->actCompile->trigger();
    const QStringList sent = ddlSent(before);
    // Fatal on a wrong count, since the lines below index into the list. The message prints the
    // statements with a bar between them.
    ASSERT_EQ(sent.size(), 3) << sent.join(u"\n|\n"_s).toStdString();
    EXPECT_TRUE(sent[0].contains(u"DROP INDEX [dbo].[Orders].[IX_Recent]"_s));
    EXPECT_TRUE(sent[1].contains(u"WITH FILLFACTOR = 70"_s));
    EXPECT_EQ(sent[2], u"ALTER INDEX [IX_Recent] ON [dbo].[Orders] REBUILD"_s);
    // A single begin and a single commit show that all three statements share one transaction.
    EXPECT_EQ(script->events().mid(events), (QStringList{u"begin"_s, u"commit"_s}));
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(texts(w->lstIdxCol), (QStringList{u"ordered DESC"_s, u"id"_s, u"customer DESC"_s}))
        << "the keys keep their order and direction";
}

// Differs from the successful compile in using 60 instead of 70, a value for which the scripted
// session lets the CREATE fail.
TEST_F(IndexWindow, AFailingCreateRollsTheDropBack)
{
    TfrmIndex* w = open(u"IX_Recent"_s, u"Orders"_s);
    const std::size_t before = script->calls().size();
    const qsizetype events = script->events().size();
    w->txtFillFactorPercent->setText(u"60"_s);
    closeLogWhenDone();
    w->actCompile->trigger();
    const QStringList sent = ddlSent(before);
    // Two statements rather than three: the run stops at the failed CREATE and never reaches the
    // rebuild.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[1].contains(u"WITH FILLFACTOR = 60"_s));
    EXPECT_EQ(script->events().mid(events), (QStringList{u"begin"_s, u"rollback"_s}))
        << "the index dropped before the failing CREATE is back";
    // The window keeps the edit and its mark after the failure, so the user can correct the value
    // and compile again.
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(w->txtFillFactorPercent->text(), u"60"_s);
}

TEST_F(IndexWindow, ScreenshotOfTheDefinitionPage)
{
    TfrmIndex* w = open(u"IX_Recent"_s, u"Orders"_s);
    w->subWindow()->resize(760, 520);
    select(w->lstTabCol, {u"customer"_s});
    // Delivers the pending resize, layout and paint events, so that the picture shows the new size
    // and the selection.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->lstAddColumn->isVisible());
    // The picture goes next to the test program and replaces the one from an earlier run.
    const QString png = QDir(QCoreApplication::applicationDirPath()).filePath(u"index-define.png"_s);
    const QImage shot = w->grab().toImage();
    ASSERT_TRUE(shot.save(png));
    // Reads the file back to prove that it was written and can be decoded. Only the size is
    // compared, not the pixels.
    EXPECT_EQ(QImage(png).size(), shot.size());
}

TEST_F(IndexWindow, ANewIndexOnATableIsCreatedAloneAndThenLoaded)
{
    // The source mode is asked for on purpose: a new index must open on the definition page all
    // the same.
    TfrmIndex* w = open(QString(), u"Orders"_s, omSource);
    EXPECT_EQ(w->windowTitle(), u"INDEX - 新規"_s);
    EXPECT_TRUE(w->pnlName->isEnabled());
    EXPECT_EQ(w->pagObject->currentWidget(), w->tabDefine) << "a new index has no source";
    EXPECT_EQ(texts(w->lstTabCol), (QStringList{u"id"_s, u"customer"_s, u"ordered"_s, u"total"_s, u"state"_s}));
    EXPECT_FALSE(w->actDelete->isEnabled());

    w->txtName->setText(u"IX_New"_s);
    // The columns are added in two steps, because one selection would take them in list order,
    // customer before state. The generated key list must follow the order of insertion.
    select(w->lstTabCol, {u"state"_s});
    w->btnInsClick();
    select(w->lstTabCol, {u"customer"_s});
    w->btnInsClick();
    const std::size_t before = script->calls().size();
    const qsizetype events = script->events().size();
    closeLogWhenDone();
    w->actCompile->trigger();
    EXPECT_EQ(ddlSent(before), (QStringList{u"CREATE INDEX [IX_New]\r\nON [dbo].[Orders]\r\n([state], [customer])"_s}));
    EXPECT_TRUE(script->events().mid(events).isEmpty()) << "nothing dropped, so no transaction of its own";
    // A successful compile turns the window into one for an existing index: the name enters the
    // caption and the keys are shown without an edit mark.
    EXPECT_FALSE(w->IsNew());
    EXPECT_EQ(w->windowTitle(), u"INDEX - Sales.dbo.Orders.IX_New @ srv.Sales"_s);
    EXPECT_EQ(texts(w->lstIdxCol), (QStringList{u"state"_s, u"customer"_s}));
    EXPECT_FALSE(w->Modified());
}

TEST_F(IndexWindow, TheObjectListOpensIndexesThroughTheInstalledOpener)
{
    // OpenObject() can reach TfrmIndex only after this registration. It lies outside the fixture,
    // so the test takes it back at the end to leave nothing for the next one.
    InstallIndexWindow();
    QWidget* opened = owner->OpenObject(46, u"Sales"_s, u"dbo"_s, u"IX_Recent"_s, omSource, false, 0, u"Orders"_s);
    auto* w = qobject_cast<TfrmIndex*>(opened);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pagObject->currentWidget(), w->tabSource);
    EXPECT_TRUE(w->fraMemo->txtSQL->text().startsWith(u"use [Sales]\r\ngo\r\nCREATE UNIQUE INDEX [IX_Recent]"_s));
    EXPECT_FALSE(w->fraMemo->txtSQL->text().contains(u"REBUILD"_s)) << "the source page shows a re-creation";
    // The second call asks for another mode and still yields no new window.
    EXPECT_EQ(owner->OpenObject(46, u"Sales"_s, u"dbo"_s, u"IX_Recent"_s, omDefine, false, 0, u"Orders"_s), nullptr)
        << "the open window comes forward";
    ClearObjectOpeners();
}

TEST_F(IndexWindow, AnIndexMovedToAnotherTableIsFoundThereAfterTheCompile)
{
    TfrmIndex* w = open(u"IX_Recent"_s, u"Orders"_s);
    // Setting the text from code does not move the focus, so the exit handler that reads the new
    // table's columns is called by hand.
    w->cmbTableName->setEditText(u"Archive"_s);
    w->cmbTableNameExit();
    EXPECT_EQ(texts(w->lstTabCol), (QStringList{u"id"_s, u"total"_s, u"state"_s}));
    EXPECT_TRUE(w->lstIdxCol->count() == 0) << "the old table's keys are gone";
    select(w->lstTabCol, {u"id"_s});
    w->btnInsClick();
    const std::size_t before = script->calls().size();
    closeLogWhenDone();
    w->actCompile->trigger();
    const QStringList sent = ddlSent(before);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].endsWith(u"DROP INDEX [dbo].[Orders].[IX_Recent]"_s)) << "the index is dropped where it was";
    EXPECT_TRUE(sent[1].contains(u"ON [dbo].[Archive]"_s));
    QString reloadSql;
    // Keeps the last matching read, the one that decides what the window shows after the compile.
    // It has to name Archive, because the index is no longer found under Orders.
    for (std::size_t i = before; i < script->calls().size(); ++i) {
        if (script->calls()[i].queryId == u"index.qryIndex"_s)
            reloadSql = script->calls()[i].sql;
    }
    EXPECT_TRUE(reloadSql.endsWith(u"object_id(N'[Sales].[dbo].[Archive]')"_s)) << reloadSql.toStdString();
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(w->windowTitle(), u"INDEX - Sales.dbo.Orders.IX_Recent @ srv.Sales"_s)
        << "the caption keeps the table it was opened with";
}

TEST_F(IndexWindow, SaveProposesSchemaTableAndNameAlsoWhenOpenedWithoutTheTable)
{
    QTemporaryDir dir;
    // The folder carries its own trailing slash, since the proposed path is the folder followed
    // directly by the file name.
    Option.FileDir = dir.path() + u'/';
    TfrmIndex* w = open(u"IX_Recent"_s, QString());
    QString proposed;
    // Stands in for the file dialog, records the proposed path and picks no file.
    TqvDefinitionForm::SetSaveFileChooser([&](QWidget*, const QString& p, const QString&) {
        proposed = p;
        return QString();
    });
    w->actSave->trigger();
    // The chooser is static and holds a reference to the local `proposed`, so it must be replaced
    // before this function ends.
    TqvDefinitionForm::SetSaveFileChooser({});
    EXPECT_EQ(proposed, dir.path() + u"/dbo.Orders.IX_Recent.sql"_s);
}

// A table taken from the list is a change: the window is marked, its columns are read and
// 作成 replaces 出力. The entry it showed, taken again, is none.
TEST_F(IndexWindow, AnotherTableTakenFromTheListMarksTheWindowAndReadsItsColumns)
{
    TfrmIndex* w = open(u"IX_Recent"_s, u"Orders"_s);
    ASSERT_NE(w, nullptr);
    TqvComboBox* box = w->cmbTableName;
    box->setFocus();
    // Alt+Down opens the drop-down list, so the entry is taken as a user would take it and not set
    // from code.
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(box->view()->isVisible());
    ASSERT_EQ(box->view()->currentIndex().data().toString(), u"Orders"_s) << "the list opens at the table shown";
    QTest::keyClick(box->view(), Qt::Key_Return);
    // The actions' enabled states are brought up to date here, so the checks need not wait for the
    // window to do it on its own.
    w->UpdateActions();
    EXPECT_FALSE(w->Modified()) << "the table it had";
    EXPECT_TRUE(w->actOutput->isEnabled());

    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    // Archive stands directly above Orders in the list, so one step up from the entry shown
    // reaches it.
    QTest::keyClick(box->view(), Qt::Key_Up);
    QTest::keyClick(box->view(), Qt::Key_Return);
    w->UpdateActions();
    EXPECT_EQ(box->currentText(), u"Archive"_s);
    EXPECT_TRUE(w->Modified());
    EXPECT_TRUE(w->actCompile->isEnabled());
    EXPECT_FALSE(w->actOutput->isEnabled());
    EXPECT_EQ(texts(w->lstTabCol), (QStringList{u"id"_s, u"total"_s, u"state"_s}));
    EXPECT_EQ(w->lstIdxCol->count(), 0) << "the old table's keys are gone";
}

} // namespace findex_gui_test

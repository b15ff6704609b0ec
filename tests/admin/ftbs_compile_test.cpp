// The filegroup and file window's compile, command states and deletes, over a scripted
// connection with the DDL road recorded.
#include "admin/ftbs.h"
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "objects/common/qvpagectl.h"
#include "objects/schema/schemawindow_test.h"
#include "operations/operations_fakes_test.h"
#include "platform/db/dbconnection.h"
#include "shell/ddlroad_fakes_test.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

#include <QAction>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace ftbs_compile_test {

using namespace Qt::StringLiterals;

namespace {

const QString kFixtures = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/");

// DDL requests go to a recorder, so a test can read the script, database and object name a compile
// hands over. Deletes go through the scripted connection instead and are read back with sent().
class FileGroupCompile : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        SetServices(&road);
    }
    void TearDown() override
    {
        // The recorder is a member of this fixture, so it is unregistered before the base class
        // tears down and before it is destroyed itself.
        SetServices(nullptr);
        WindowTest::TearDown();
    }
    QJsonObject fixture() const
    {
        return logonFixtureWith({kFixtures + u"tbs-v13.json"_s, kFixtures + u"tbs-compile-v13.json"_s});
    }
    // The window takes ownership of the connection, and script is filled in while that is built.
    // It is null before this call, so sent() may only be used after connecting.
    TfrmObject* connect(const QJsonObject& with)
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<FixtureConnection>(with, script));
    }
    TfrmObject* connect() { return connect(fixture()); }
    // The statements sent that hold `part`, in order.
    QStringList sent(const QString& part) const
    {
        QStringList out;
        // The match is case-sensitive: "remove" finds the delete script's lower-case statements,
        // while "DROP TABLE" finds the stored objects' drops.
        for (const ScriptedCall& call : script->calls())
            if (call.sql.contains(part))
                out << call.sql;
        return out;
    }
    // The MDI area also holds other kinds of window, so the cast keeps only the filegroup and file
    // windows.
    int windowCount() const
    {
        int n = 0;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            n += qobject_cast<TfrmTBS*>(sub->widget()) ? 1 : 0;
        return n;
    }

    RecordingServices road;
    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(FileGroupCompile, ANewFilegroupWithoutFilesIsCreatedAloneOnlyWhenTheUserSaysSo)
{
    TfrmObject* owner = connect();
    // An empty name opens the window for a new object; a name loads an existing one.
    TfrmTBS* w = TfrmTBS::Create(*owner, u"Sales"_s, QString(), kTbsFileGroupType, omDefine);
    const TbsColumns& c = w->columns();
    w->UpdateActions();
    EXPECT_FALSE(w->actCompile->isEnabled()) << "nothing typed yet";
    EXPECT_FALSE(w->actDelete->isEnabled()) << "a new filegroup exists nowhere";
    w->txtName->setText(u"FG9"_s);
    w->UpdateActions();
    EXPECT_TRUE(w->actCompile->isEnabled());

    // A name without a path makes the row count as data, so the compile stops at the input check
    // and puts the cursor on the cell to fill.
    w->grdFile->SetEditText(c.C_NAME, 1, u"F9"_s);
    {
        AnsweringBoxes boxes;
        w->actCompile->trigger();
        EXPECT_EQ(boxes.texts, QStringList{u"ファイルパスを指定して下さい。"_s});
        EXPECT_EQ(w->grdFile->Col(), c.C_PATH);
        EXPECT_EQ(w->grdFile->Row(), 1);
    }
    // Clearing the name makes the row blank again. The check then passes without any data row, and
    // that leads to the question instead of a fault.
    w->grdFile->SetEditText(c.C_NAME, 1, QString());
    {
        AnsweringBoxes boxes({IDNO});
        w->actCompile->trigger();
        EXPECT_EQ(boxes.texts, QStringList{u"データファイルの入力がありません。\nファイルグループを新規作成しますか？"_s});
        EXPECT_TRUE(road.requests.empty()) << "No ends the compile";
    }
    // Only the filegroup's own batch is handed over, since the blank row adds no file. After a
    // successful compile the window turns into one for an existing object, which changes its title
    // and enables the delete.
    AnsweringBoxes boxes({IDYES});
    w->actCompile->trigger();
    ASSERT_EQ(road.requests.size(), 1u);
    EXPECT_EQ(road.requests[0].script,
              (QStringList{u"ALTER DATABASE [Sales]"_s, u"  ADD FILEGROUP [FG9]"_s, u"go"_s}));
    EXPECT_EQ(road.requests[0].database, u"Sales"_s);
    EXPECT_EQ(road.requests[0].schema, QString());
    EXPECT_EQ(road.requests[0].objName, u"FG9"_s);
    EXPECT_FALSE(w->IsNew());
    EXPECT_EQ(w->windowTitle(), u"FILEGROUP - Sales.FG9 @ srv.Sales"_s);
    EXPECT_TRUE(w->actDelete->isEnabled());
}

TEST_F(FileGroupCompile, EditingOnlyTheFilesPathCompilesToNothingAndReloads)
{
    TfrmObject* owner = connect();
    TfrmTBS* w = TfrmTBS::Create(*owner, u"Sales"_s, u"Sales_log"_s, kTbsFileType, omDefine);
    const TbsColumns& c = w->columns();
    // The path cell counts as an edit and makes the window modified, yet the alter script ignores
    // it. The compile therefore finds nothing to send and reloads.
    w->grdFile->SetEditText(c.C_PATH, 1, u"E:\\logs\\Sales_log.ldf"_s);
    ASSERT_TRUE(w->Modified());
    AnsweringBoxes boxes;
    w->actCompile->trigger();
    EXPECT_EQ(boxes.texts, QStringList{u"変更箇所が見つかりませんでした。"_s});
    EXPECT_TRUE(road.requests.empty());
    EXPECT_EQ(w->grdFile->Cells(c.C_PATH, 1), u"C:\\data\\Sales_log.ldf"_s) << "the reload restores the cell";
    EXPECT_FALSE(w->Modified());
}

TEST_F(FileGroupCompile, ACancelledPreviewRunsNothingAndKeepsTheEdits)
{
    TfrmObject* owner = connect();
    TfrmTBS* w = TfrmTBS::Create(*owner, u"Sales"_s, u"FG2"_s, kTbsFileGroupType, omDefine);
    const TbsColumns& c = w->columns();
    w->grdFile->SetEditText(c.C_SIZE, 1, u"100"_s);
    // A transaction is opened beforehand so that a commit would show: if the compile ended it,
    // inTransaction() would turn false.
    owner->dmSQLServer()->Connection().startTransaction();
    // NotRun is what the road reports for a cancelled preview. The request is still recorded, so
    // its script can be checked: 100 * 1024 = 102400KB.
    road.outcome = DdlOutcome::NotRun;
    w->actCompile->trigger();
    ASSERT_EQ(road.requests.size(), 1u);
    // The loaded maximum (2,097,152 MB) is the server's limit: left out.
    EXPECT_EQ(road.requests[0].script,
              (QStringList{u"ALTER DATABASE [Sales]"_s,
                           u"MODIFY FILE (NAME = N'Sales_2', SIZE = 102400KB, FILEGROWTH = 10%)"_s,
                           u"go"_s}));
    EXPECT_TRUE(owner->dmSQLServer()->Connection().inTransaction()) << "nothing committed";
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(w->grdFile->Cells(c.C_SIZE, 1), u"100"_s);
}

TEST_F(FileGroupCompile, DeletingAFilegroupRemovesItsLoadedFilesOnly)
{
    TfrmObject* owner = connect();
    TfrmTBS* w = TfrmTBS::Create(*owner, u"Sales"_s, u"FG2"_s, kTbsFileGroupType, omDefine);
    // FG2 loads three files into rows 1 to 3, so row 4 is the empty one. The name typed there
    // exists only in the grid and must not reach the server.
    w->grdFile->SetEditText(w->columns().C_NAME, 4, u"Sales_5"_s);
    QPointer<TfrmTBS> alive(w);
    AnsweringBoxes boxes;
    // The handler runs for each box, but only the confirmation has a check box; the completion
    // message has none, hence the test for an empty list.
    boxes.onBox = [](TqvMsgDialog& box) {
        if (!box.checkBoxes().isEmpty())
            box.checkBoxes().first()->setChecked(false);
    };
    w->actDelete->trigger();
    EXPECT_EQ(boxes.checks.value(0), QStringList{u"ファイルグループも削除する"_s});
    // The script is cut at its go lines, and these are not sent. That is why the use line arrives
    // together with the first removal.
    EXPECT_EQ(sent(u"remove"_s), (QStringList{u"use [master]\r\nalter database [Sales] remove file [Sales_2]"_s,
                                             u"alter database [Sales] remove file [Sales_3]"_s,
                                             u"alter database [Sales] remove file [Sales_4]"_s}))
        << "the typed row and the filegroup stay";
    EXPECT_EQ(boxes.texts.value(1), u"オブジェクトが削除されました。"_s);
    // The window closes through the event loop, so it has to run before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0) << "the window closes";
}

TEST_F(FileGroupCompile, AFailingRemovalStopsTheDeleteAndTheWindowStays)
{
    Option.AutoTran = true;
    // Only the removal of Sales_3 is answered with an error. Sales_2 succeeds before it, which
    // shows that the delete stops midway and not at the start.
    const QJsonObject refusing =
        answering(fixture(), u"alter database [Sales] remove file [Sales_3]"_s,
                  QJsonObject{{u"error"_s, QJsonObject{{u"number"_s, 5042},
                                                       {u"state"_s, u"42000"_s},
                                                       {u"message"_s, u"The file 'Sales_3' cannot be removed because it is not empty."_s},
                                                       {u"line"_s, 1}}}});
    TfrmObject* owner = connect(refusing);
    TfrmTBS* w = TfrmTBS::Create(*owner, u"Sales"_s, u"FG2"_s, kTbsFileGroupType, omDefine);
    AnsweringBoxes boxes;
    // The box is ticked here so that the filegroup's removal would follow the files if the error
    // did not stop the run.
    boxes.onBox = [](TqvMsgDialog& box) {
        if (!box.checkBoxes().isEmpty())
            box.checkBoxes().first()->setChecked(true);
    };
    w->actDelete->trigger();
    EXPECT_EQ(sent(u"remove"_s).size(), 2) << "Sales_4 and the filegroup are never sent";
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].contains(u"cannot be removed because it is not empty"_s)) << boxes.texts[1].toStdString();
    EXPECT_TRUE(owner->dmSQLServer()->Connection().inTransaction()) << "AutoTran starts the next transaction";
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 1);
}

TEST_F(FileGroupCompile, StoredObjectsDeleteRetriesTheFailingOneAloneAndRefusesOtherKinds)
{
    TfrmObject* owner = connect();
    TfrmTBS* w = TfrmTBS::Create(*owner, u"Sales"_s, u"FG3"_s, kTbsFileGroupType, omDefine);
    w->pagObject->setCurrentWidget(w->tabContents);
    ASSERT_EQ(w->lstObject->count(), 4);
    {
        // Signals are blocked so that the window does not react to each step of a selection that
        // is still being built.
        const QSignalBlocker quiet(w->lstObject);
        for (int i = 0; i < w->lstObject->count(); ++i)
            w->lstObject->setSelected(i, w->lstObject->item(i).caption != u"TT_OrderList"_s);
    }
    // With this option the delete goes on past the table's error to the index and the view, then
    // sends the table once more by itself. The foreign key still refuses it, so Orders stays
    // listed beside the unselected TT_OrderList.
    Option.DelErr = true;
    AnsweringBoxes boxes;
    w->popDelClick();
    EXPECT_EQ(sent(u"DROP TABLE"_s).size(), 2) << "tried in the first pass and again alone";
    EXPECT_EQ(sent(u"DROP INDEX"_s).size(), 1);
    EXPECT_EQ(sent(u"DROP VIEW"_s).size(), 1);
    ASSERT_EQ(w->lstObject->count(), 2);
    EXPECT_EQ(boxes.texts.size(), 2) << boxes.texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(boxes.texts.value(1).contains(u"referenced by a FOREIGN KEY constraint"_s)) << "no completion message";

    boxes.texts.clear();
    {
        const QSignalBlocker quiet(w->lstObject);
        for (int i = 0; i < w->lstObject->count(); ++i)
            w->lstObject->setSelected(i, w->lstObject->item(i).caption == u"TT_OrderList"_s);
    }
    // No drop statement exists for a table type here, so the object is named in a message.
    w->popDelClick();
    EXPECT_EQ(w->lstObject->count(), 2) << "an object this list cannot drop stays listed";
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], u"次のオブジェクトはここでは削除できません。\nTT_OrderList"_s);
}

} // namespace ftbs_compile_test

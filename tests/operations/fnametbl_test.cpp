// The script-name table window on the scripted session: the entry opens its table, edits go
// to that table through the frame's query only, a table of another layout is told and its
// entry stored, a missing table passes without a message and any other failed read is told.
#include "controls/qvstdctl.h"
#include "controls/rdata.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/schema/schemawindow_test.h"
#include "operations/fnametbl.h"
#include "operations/fnametbl_build.h"
#include "operations/nametable_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/msgboxrecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QToolButton>

namespace fnametbl_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// The fixture with the answers of a table that does not exist yet: the first read fails, the
// creation and the initial rows of every object run, and the read after them finds the table.
// With `refused` the server refuses the creation.
QJsonObject creationFixture(const QJsonObject& base, bool refused = false)
{
    QJsonObject fixture = base;
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    const auto sqlEntry = [](const QString& sql) { return QJsonObject{{u"sql"_s, sql}}; };
    const QString read = NameTableReloadSql(u"Sales"_s, u"dbo"_s, u"NEWNAMES"_s);
    // Several entries answer the same read, so their order matters. This one is marked once: it
    // fails the read made on opening and then gives way to the later entries.
    statements << QJsonObject{{u"sql"_s, read}, {u"once"_s, true},
                              {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"state"_s, u"42S02"_s},
                                                       {u"message"_s, u"Invalid object name 'dbo.NEWNAMES'."_s}}}};
    // The existence query is matched by its id and its two parameters, not by its text. The count
    // of 0 tells the window that the table is missing, which leads to the creation question.
    statements << QJsonObject{{u"id"_s, u"nametable.exists"_s},
                              {u"params"_s, QJsonArray{u"dbo"_s, u"NEWNAMES"_s}},
                              {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"int"_s}}}},
                              {u"rows"_s, QJsonArray{QJsonArray{0}}}};
    // The statements come from the builder the window's texts are made with, so a change of
    // wording there does not break the fixture. The false asks for the on-premises form, in line
    // with the non-Azure ServerKind used for the batch below.
    for (const QString& sql : NameTableCreateStatements(u"Sales"_s, u"dbo"_s, u"NEWNAMES"_s, false)) {
        QJsonObject entry = sqlEntry(sql);
        if (refused) {
            entry.insert(u"error"_s, QJsonObject{{u"number"_s, 262}, {u"state"_s, u"42000"_s},
                                                 {u"message"_s, u"CREATE TABLE permission denied in database 'Sales'."_s}});
        }
        statements << entry;
    }
    // After a refused creation the table is still missing. This entry has no once, so it goes on
    // failing the read and stands ahead of the successful answer added last.
    if (refused) {
        statements << QJsonObject{{u"sql"_s, read},
                                  {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"state"_s, u"42S02"_s},
                                                           {u"message"_s, u"Invalid object name 'dbo.NEWNAMES'."_s}}}};
    }
    // The last argument asks for the rows of every object, so this answer fits only when the box
    // in the offer is ticked.
    statements << sqlEntry(initialDataBatch(ServerKind{13, false, 13}, u"Sales"_s, u"dbo"_s, u"NEWNAMES"_s, true));
    QJsonArray columns;
    for (const QString& name : {u"DATABASE_NAME"_s, u"OWNER"_s, u"OBJECT_NAME"_s, u"OBJECT_TYPE"_s, u"SCRIPT_NAME"_s})
        columns << QJsonObject{{u"name"_s, name}, {u"type"_s, u"nvarchar"_s}};
    // The read that succeeds returns the five columns of the expected layout and no rows, which is
    // enough for the query to count as open.
    statements << QJsonObject{{u"sql"_s, read}, {u"columns"_s, columns}, {u"rows"_s, QJsonArray{}}};
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

class NameTableWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Both option sets are program-wide, so they are copied before anything changes them and
        // put back in TearDown. Otherwise UpdateMode would stay on for the tests that follow.
        m_script = ScriptOption;
        m_option = Option;
        Option.UpdateMode = true;
        // The connection moves into the window, while script is filled in as a plain pointer to
        // its back end. The tests use it to read the calls and to set faults, and do not delete
        // it.
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<FixtureConnection>(
                                       logonFixtureWith({kDir + u"/fixtures/nametable.json"_s}), script));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null owner.
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        ScriptOption = m_script;
        Option = m_option;
        WindowTest::TearDown();
    }
    // Opens the window for the owner and runs act on it while it is shown; act closes it.
    void run(const std::function<void(TfrmNameTable&)>& act)
    {
        // The checks live inside the callback, so a window that never opened would let a test pass
        // without checking anything. The flag turns that case into a failure.
        bool ran = false;
        // The callback has to be registered first, because ShowWindow returns only after the
        // window has been closed.
        whenModal<TfrmNameTable>([&](TfrmNameTable& w) {
            ran = true;
            act(w);
            // This click ends the modal call when act left the window open. It also happens after
            // a failed ASSERT in act, which returns from that lambda alone.
            if (w.isVisible())
                w.btnExit->click();
        });
        TfrmNameTable::ShowWindow(*owner);
        EXPECT_TRUE(ran);
    }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;

private:
    TScriptOption m_script;
    TqvOption m_option;
};

} // namespace

TEST_F(NameTableWindow, TheEntryOpensItsTableAndEditsGoThereOnly)
{
    // The entry is stored before the window opens, since the window takes its boxes from it on
    // opening.
    SetNameTableEntry(u"srv"_s, u"Sales.dbo.SCRIPTNAME"_s);
    run([&](TfrmNameTable& w) {
        EXPECT_EQ(w.windowTitle(), u"スクリプト名テーブル編集 - Sales.dbo.SCRIPTNAME @ srv"_s);
        EXPECT_EQ(w.cmbDatabase->currentText(), u"Sales"_s);
        EXPECT_EQ(w.cmbSchema->currentText(), u"dbo"_s);
        EXPECT_EQ(w.cmbName->currentText(), u"SCRIPTNAME"_s);
        Query& q = w.fraData->qryData;
        ASSERT_TRUE(q.active());
        EXPECT_EQ(q.recordCount(), 2);
        EXPECT_EQ(w.fraData->TableName(), u"dbo.SCRIPTNAME"_s);
        EXPECT_TRUE(w.LayoutMatches());
        EXPECT_EQ(q.editTarget(), u"[Sales].[dbo].[SCRIPTNAME]"_s);
        // Remembering the number of calls leaves out the logon and the opening reads, so only what
        // the edit sends is examined below.
        const std::size_t from = script->calls().size();
        q.setRecNo(1);
        q.edit();
        q.fieldByName(u"SCRIPT_NAME"_s).setAsString(u"受注.sql"_s);
        q.post();
        QStringList sent;
        for (std::size_t i = from; i < script->calls().size(); ++i)
            sent << script->calls()[i].sql;
        // The target carries the database, schema and table, so the update does not depend on the
        // session's current database.
        EXPECT_TRUE(sent.join(u'\n').contains(u"UPDATE [Sales].[dbo].[SCRIPTNAME] SET [SCRIPT_NAME] = "_s))
            << sent.join(u'\n').toStdString();
    });
    EXPECT_TRUE(UpdateTableName.isEmpty()) << "the window never sets the program-wide target";
    // A second query on the same connection must not inherit the window's target. Its join names
    // two tables, and the expected edit target is empty.
    Query other(&owner->dmSQLServer()->Connection());
    other.setSQL(u"use [x]\r\nselect a from t1 join t2 on t1.id = t2.id"_s);
    EXPECT_TRUE(other.editTarget().isEmpty());
}

// The close names the edit not yet posted and writes it when the answer says so.
TEST_F(NameTableWindow, AnEditNotYetPostedIsWrittenBeforeTheWindowCloses)
{
    SetNameTableEntry(u"srv"_s, u"Sales.dbo.SCRIPTNAME"_s);
    std::size_t from = 0;
    QString asked;
    run([&](TfrmNameTable& w) {
        Query& q = w.fraData->qryData;
        ASSERT_TRUE(q.active());
        from = script->calls().size();
        q.setRecNo(1);
        q.edit();
        q.fieldByName(u"SCRIPT_NAME"_s).setAsString(u"受注.sql"_s);
        // Nothing opens this question inside act. It waits for the click on btnExit that run makes
        // after act returns, and that close brings it up because the row is still in edit.
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& question) {
            asked = question.message();
            question.button(IDYES)->click();
        });
    });
    // The message counts rows from 1, matching setRecNo(1) above.
    EXPECT_TRUE(asked.contains(u"1 行目の変更"_s)) << asked.toStdString();
    QStringList sent;
    for (std::size_t i = from; i < script->calls().size(); ++i)
        sent << script->calls()[i].sql;
    EXPECT_TRUE(sent.join(u'\n').contains(u"UPDATE [Sales].[dbo].[SCRIPTNAME] SET [SCRIPT_NAME] = "_s))
        << sent.join(u'\n').toStdString();
}

TEST_F(NameTableWindow, AnotherLayoutIsToldAndItsEntryStoredAnyway)
{
    SetNameTableEntry(u"srv"_s, u"Sales.dbo.OTHERLAYOUT"_s);
    const MsgBoxRecorder boxes;
    run([&](TfrmNameTable& w) {
        EXPECT_FALSE(w.fraData->qryData.active()) << "a failed reload leaves the grid empty";
        EXPECT_FALSE(w.LayoutMatches());
        // The mismatch is silent on opening and is reported only when the user commits, so the
        // recorder has to be empty here and hold exactly one text after the click.
        EXPECT_TRUE(boxes.texts().isEmpty()) << "a failed reload says nothing";
        w.cmbSchema->setEditText(u"dbo"_s);
        w.btnCommit->click();
        EXPECT_EQ(boxes.texts(), QStringList{u"テーブルレイアウトが一致しません。"_s});
    });
    // The layout message does not stop the entry from being stored, so the user's choice is still
    // there afterwards.
    EXPECT_EQ(NameTableEntry(u"srv"_s), u"Sales.dbo.OTHERLAYOUT"_s);
}

// A refused read or a database that is gone would look like a missing table: each is told
// with the server's text, once on opening and once on "登録", which then stops before the
// existence test would fail the same way.
TEST_F(NameTableWindow, AReadThatFailsForAnotherReasonIsToldWithTheServersText)
{
    // The two rows cover two wordings: a denied SELECT gets the text about missing rights, and
    // another error gets a sentence naming the full entry. Both end with the server's own message
    // on a new line.
    const struct {
        QString entry;
        QString told;
    } cases[] = {
        {u"Sales.dbo.LOCKED"_s, u"権限が不足している為、情報を表示する事が出来ません。\n"
                                u"The SELECT permission was denied on the object 'LOCKED', database 'Sales', schema 'dbo'."_s},
        {u"Gone.dbo.SCRIPTNAME"_s, u"スクリプト名テーブル Gone.dbo.SCRIPTNAME を読み込めませんでした。\n"
                                   u"Database 'Gone' does not exist. Make sure that the name is entered correctly."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        SetNameTableEntry(u"srv"_s, c.entry);
        const MsgBoxRecorder boxes;
        run([&](TfrmNameTable& w) {
            EXPECT_FALSE(w.fraData->qryData.active());
            // The whole list is compared, so an extra box fails too. ASSERT protects the front()
            // call below from an empty list.
            ASSERT_EQ(boxes.texts(), QStringList{c.told});
            EXPECT_EQ(boxes.boxes().front().icon, QMessageBox::Critical);
            w.btnCommit->click();
            // The commit reads the table again and fails the same way, so the same text is
            // expected a second time and no creation question may come up.
            EXPECT_EQ(boxes.texts(), (QStringList{c.told, c.told}));
        });
        EXPECT_EQ(NameTableEntry(u"srv"_s), c.entry) << "the entry is stored all the same";
        // This looks through every call of the session so far, including those of the earlier
        // case, because neither failure may be taken for a missing table.
        for (const ScriptedCall& call : script->calls())
            EXPECT_NE(call.queryId, u"nametable.exists"_s);
    }
}

TEST_F(NameTableWindow, BlankBoxesAreRefusedBeforeAnythingRuns)
{
    SetNameTableEntry(u"srv"_s, u"Sales.dbo.SCRIPTNAME"_s);
    const MsgBoxRecorder boxes;
    run([&](TfrmNameTable& w) {
        const std::size_t from = script->calls().size();
        // Each click leaves just one box blank, so each message can be tied to its box. The name
        // is put back before the schema is emptied, and two spaces count as blank.
        w.cmbName->setEditText(QString());
        w.btnCommit->click();
        w.cmbName->setEditText(u"SCRIPTNAME"_s);
        w.cmbSchema->setEditText(u"  "_s);
        w.btnCommit->click();
        EXPECT_EQ(boxes.texts(), (QStringList{u"名前を入力して下さい。"_s, u"スキーマ名を入力して下さい。"_s}));
        // The refusal comes before any statement, so the call count must be the same as before the
        // two clicks.
        EXPECT_EQ(script->calls().size(), from);
        EXPECT_FALSE(w.fraData->qryData.active()) << "a box change closes the query";
    });
    EXPECT_EQ(NameTableEntry(u"srv"_s), u"Sales.dbo.SCRIPTNAME"_s);
}

TEST_F(NameTableWindow, AMissingTableIsCreatedAndFilledWithEveryObject)
{
    // This test logs on to a second server, srv2, because its fixture differs from the one SetUp
    // loaded. The separate name also keeps its entry apart from the one for srv.
    ScriptedBackEnd* created = nullptr;
    TfrmObject* list = TfrmObject::Create(
        *main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv2"_s,
        std::make_unique<FixtureConnection>(
            creationFixture(logonFixtureWith({kDir + u"/fixtures/nametable.json"_s})), created));
    ASSERT_NE(list, nullptr);
    SetNameTableEntry(u"srv2"_s, u"NEWNAMES"_s);
    QStringList asked;
    whenModal<TfrmNameTable>([&](TfrmNameTable& w) {
        EXPECT_FALSE(w.fraData->qryData.active());
        // The creation question, then the initial rows with every object ticked.
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& question) {
            asked << question.message();
            whenModal<TqvMsgDialog>([&](TqvMsgDialog& offer) {
                asked << offer.message();
                // Ticking the box selects the batch for every object, the only initial data batch
                // this fixture adds an answer for.
                offer.checkBoxes().value(0)->setChecked(true);
                offer.button(IDYES)->click();
            });
            question.button(IDYES)->click();
        });
        w.btnCommit->click();
        EXPECT_TRUE(w.fraData->qryData.active()) << "the new table is open";
        w.btnExit->click();
    });
    TfrmNameTable::ShowWindow(*list);
    EXPECT_EQ(asked, (QStringList{u"テーブルが見つかりません。新規作成しますか？"_s, u"初期データを登録しますか？"_s}));
    QStringList sent;
    for (const ScriptedCall& call : created->calls())
        sent << call.sql;
    EXPECT_TRUE(sent.join(u'\n').contains(u"create table [dbo].[NEWNAMES]("_s));
    EXPECT_TRUE(sent.join(u'\n').contains(u"DEALLOCATE CDATA"_s));
    // The entry was typed as NEWNAMES alone. It is stored in full, with the database and schema
    // that filled the other boxes.
    EXPECT_EQ(NameTableEntry(u"srv2"_s), u"Sales.dbo.NEWNAMES"_s);
}

TEST_F(NameTableWindow, ARefusedCreationIsToldWithTheServersText)
{
    ScriptedBackEnd* refused = nullptr;
    TfrmObject* list = TfrmObject::Create(
        *main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv2"_s,
        std::make_unique<FixtureConnection>(
            creationFixture(logonFixtureWith({kDir + u"/fixtures/nametable.json"_s}), true), refused));
    ASSERT_NE(list, nullptr);
    SetNameTableEntry(u"srv2"_s, u"NEWNAMES"_s);
    QStringList told;
    whenModal<TfrmNameTable>([&](TfrmNameTable& w) {
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& question) {
            // The error box takes the place of the initial data offer: after a refused creation
            // there is no table to fill.
            whenModal<TqvMsgDialog>([&](TqvMsgDialog& error) {
                told << error.message();
                error.button(IDOK)->click();
            });
            question.button(IDYES)->click();
        });
        w.btnCommit->click();
        EXPECT_FALSE(w.fraData->qryData.active());
        w.btnExit->click();
    });
    TfrmNameTable::ShowWindow(*list);
    // ASSERT stops the test when no message came, so told[0] below is not read from an empty list.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(u"CREATE TABLE permission denied in database 'Sales'."_s)) << told[0].toStdString();
    EXPECT_EQ(NameTableEntry(u"srv2"_s), u"Sales.dbo.NEWNAMES"_s) << "the entry is stored all the same";
}

TEST_F(NameTableWindow, ARefusedInitialDataBatchIsToldAsWhatFailedWithTheServersText)
{
    QJsonObject fixture = logonFixtureWith({kDir + u"/fixtures/nametable.json"_s});
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    const QString refusal = u"Cannot insert duplicate key row in object 'dbo.SCRIPTNAME'."_s;
    // The refusal is put in front so that it is found before any other answer to the same text.
    // Its last argument is false because this test leaves the offer's box unticked, which asks for
    // the owner's rows only.
    statements.prepend(QJsonObject{
        {u"sql"_s, initialDataBatch(ServerKind{13, false, 13}, u"Sales"_s, u"dbo"_s, u"SCRIPTNAME"_s, false)},
        {u"error"_s, QJsonObject{{u"number"_s, 2601}, {u"state"_s, u"23000"_s}, {u"message"_s, refusal}}}});
    fixture.insert(u"statements"_s, statements);
    ScriptedBackEnd* refused = nullptr;
    TfrmObject* list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv2"_s,
                                          std::make_unique<FixtureConnection>(fixture, refused));
    ASSERT_NE(list, nullptr);
    SetNameTableEntry(u"srv2"_s, u"Sales.dbo.SCRIPTNAME"_s);
    QStringList told;
    whenModal<TfrmNameTable>([&](TfrmNameTable& w) {
        ASSERT_TRUE(w.fraData->qryData.active());
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& offer) {
            whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
                told << box.message();
                box.reject();
            });
            offer.button(IDYES)->click();
        });
        // The handler is called directly, so the offer appears without a creation before it. The
        // table already exists and is open.
        w.mnuInstDataClick();
        w.btnExit->click();
    });
    TfrmNameTable::ShowWindow(*list);
    // The message names the table in full and then gives the server's text, and it must be the
    // only one collected.
    EXPECT_EQ(told, QStringList{u"Sales.dbo.SCRIPTNAME に初期データを登録できませんでした。\n"_s + refusal});
}

TEST_F(NameTableWindow, ARefusedDatabaseListIsToldOnceAndTheTableIsNotRead)
{
    SetNameTableEntry(u"srv"_s, u"Sales.dbo.SCRIPTNAME"_s);
    // A server error and a dropped connection are both tried, since each must end in a single
    // message.
    for (const ScriptedBackEnd::Fault fault : {ScriptedBackEnd::Fault::ServerError, ScriptedBackEnd::Fault::Dropped}) {
        SCOPED_TRACE(int(fault));
        script->setFault(fault, DbError::Info{229, u"42000"_s, u"SELECT permission was denied."_s, 1, true});
        // The counter runs on over both rounds, so the check compares it with its value before the
        // window opens. One more means that the list was asked for and the table read never
        // followed.
        const int before = script->faultedStatements();
        const MsgBoxRecorder boxes;
        run([&](TfrmNameTable& w) {
            EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u" | "_s).toStdString();
            EXPECT_EQ(script->faultedStatements(), before + 1) << "the table is not read after the refusal";
            EXPECT_FALSE(w.fraData->qryData.active());
        });
        // The fault stays set until it is cleared, so it is removed before the next round and
        // before the window is taken down.
        script->setFault(ScriptedBackEnd::Fault::None);
    }
}

TEST_F(NameTableWindow, ScreenshotWithRows)
{
    SetNameTableEntry(u"srv"_s, u"Sales.dbo.SCRIPTNAME"_s);
    run([&](TfrmNameTable& w) {
        w.resize(960, 360);
        // The resize reaches the child widgets through events, so they are handled before the
        // picture is taken.
        QCoreApplication::processEvents();
        const QString png = QDir(QCoreApplication::applicationDirPath()).filePath(u"nametable.png"_s);
        const QImage shot = w.grab().toImage();
        ASSERT_TRUE(shot.save(png));
        // Loading the file again shows that a readable PNG was written, which the return value of
        // save alone does not prove.
        EXPECT_EQ(QImage(png).size(), shot.size());
    });
}

} // namespace fnametbl_test

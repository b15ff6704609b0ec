// The object list's delete, detach and add-to-workspace: the statements, the passes of a
// delete over dependent objects, its endings, the transaction around a detach, and the
// workspace entries.
#include "controls/qvcomctrls.h"
#include "core/qvsub_workspace.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_cancel.h"
#include "operations/objdelete.h"
#include "operations/objdelete_build.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/shell_sql.h"
#include "operations_fakes_test.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace objdelete_test {

using namespace Qt::StringLiterals;

TEST(DeleteStatement, EveryTypeWithItsNamesBracketed)
{
    // The item holds type, schema, name and, for indexes and constraints, the table they belong
    // to. An index is dropped as table.index, or with ON and the table on Azure. In the
    // bracketed-looking case, [v] has its ] doubled and is then enclosed, giving [[v]]].
    const struct {
        const char* why;
        ObjectDeleteItem item;
        bool azure;
        std::optional<QString> sql;
    } cases[] = {
        {"table", {45, u"dbo"_s, u"Orders"_s, {}}, false, u"drop table dbo.Orders"_s},
        {"view", {47, u"dbo"_s, u"v"_s, {}}, false, u"drop view dbo.v"_s},
        {"procedure", {51, u"dbo"_s, u"p"_s, {}}, false, u"drop procedure dbo.p"_s},
        {"function", {52, u"dbo"_s, u"f"_s, {}}, false, u"drop function dbo.f"_s},
        {"trigger", {57, u"dbo"_s, u"tr"_s, {}}, false, u"drop trigger dbo.tr"_s},
        {"sequence", {58, u"dbo"_s, u"s"_s, {}}, false, u"drop sequence dbo.s"_s},
        {"synonym", {60, u"dbo"_s, u"sy"_s, {}}, false, u"drop synonym dbo.sy"_s},
        {"index", {46, u"dbo"_s, u"IX"_s, u"Orders"_s}, false, u"drop index dbo.Orders.IX"_s},
        {"index on Azure", {46, u"dbo"_s, u"IX"_s, u"Orders"_s}, true, u"drop index IX ON dbo.Orders"_s},
        {"constraint", {66, u"dbo"_s, u"PK"_s, u"Orders"_s}, false, u"alter table dbo.Orders DROP CONSTRAINT PK"_s},
        {"names with ] and blanks", {45, u"my schema"_s, u"a]b"_s, {}}, false, u"drop table [my schema].[a]]b]"_s},
        {"a name that looks bracketed", {47, u"dbo"_s, u"[v]"_s, {}}, false, u"drop view dbo.[[v]]]"_s},
        {"a role has no drop here", {68, u"dbo"_s, u"r"_s, {}}, false, std::nullopt},
    };
    const bool saved = Option.UseLowerName;
    Option.UseLowerName = false;   // brackets only where a name needs them
    // The option is a global that deleteStatement reads while building the names, so it is put
    // back after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(deleteStatement(c.item, c.azure), c.sql);
    }
    Option.UseLowerName = saved;
}

TEST(DetachStatement, ArgumentsByVersionAndBoxes)
{
    // The last two arguments are the statistics and full-text boxes, and each is written inverted:
    // a ticked box gives false. Below version 9 only the first is sent, so the full-text value
    // true has no effect here.
    EXPECT_EQ(detachStatement(u"[Old]"_s, 8, false, true), u"sp_detach_db [Old],true"_s);
    EXPECT_EQ(detachStatement(u"[Old]"_s, 8, true, false), u"sp_detach_db [Old],false"_s);
    EXPECT_EQ(detachStatement(u"[Old]"_s, 9, false, false), u"sp_detach_db [Old],true, true"_s);
    EXPECT_EQ(detachStatement(u"[Old]"_s, 13, true, true), u"sp_detach_db [Old],false, false"_s);
}

TEST(DeleteDoneText, SaysWhatWasDroppedAndWhyTheOthersStayed)
{
    // The first argument counts the dropped objects and selects the opening sentence; the list
    // adds one line with a reason for each object that stayed.
    EXPECT_EQ(DeleteDoneText(2, {}), u"オブジェクトが削除されました。"_s);
    const QList<ObjectFailure> stayed{{u"V1"_s, u"Cannot drop the view 'V1'."_s}, {u"R1"_s, NoDropStatementReason()}};
    EXPECT_EQ(DeleteDoneText(1, stayed), u"オブジェクトが削除されました。\n削除できなかったオブジェクト: 2 件\n"
                                         u"V1: Cannot drop the view 'V1'.\nR1: この種類のオブジェクトは一覧から削除できません。"_s);
    // mid(1) keeps only R1. With a count of zero the text must open by saying that nothing was
    // deleted.
    EXPECT_EQ(DeleteDoneText(0, stayed.mid(1)), u"オブジェクトを削除できませんでした。\n削除できなかったオブジェクト: 1 件\n"
                                                u"R1: この種類のオブジェクトは一覧から削除できません。"_s);
    EXPECT_EQ(ConstraintTableSql(8), u"select object_name(parent_obj) from sysobjects"
                                     u" where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))"_s);
}

namespace {

// Runs the object list's commands against a scripted connection. The tests fill the list by hand,
// trigger a command, and then read the statements from backEnd, the messages from AnsweringBoxes
// and the remaining rows from the list.
class ObjectDelete : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Option.UseLowerName = true;
        open();
        InstallObjectDelete();
    }
    // Also called within a test after the window was closed. It replaces both list and backEnd, so
    // the recorded calls and events start afresh with each opening.
    void open()
    {
        list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(listFixtureWith(u"objdelete.json"_s), backEnd));
        ASSERT_NE(list, nullptr);
        // Clears the rows the window may have filled in itself, so that the list holds only what
        // add() puts there.
        list->lstObject()->clear();
        list->lstObject()->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}, {u"e"_s}, {u"f"_s}});
    }
    void TearDown() override
    {
        // The commands and WorkSpaces are shared by all windows, so they are removed here to keep
        // one test from affecting the next.
        for (const QString& name : {u"actDelete"_s, u"actAddWorkSpace"_s})
            TfrmObject::SetObjectCommand(name, {});
        TfrmObject::SetTreeCommand(u"actDetach"_s, {});
        WorkSpaces.clear();
        WindowTest::TearDown();
    }
    void add(const QString& name, int type)
    {
        const int row = list->lstObject()->addItem(TqvListItem{name, {u"Sales"_s, u"dbo"_s, {}}, type});
        list->lstObject()->setSelected(row, true);
    }
    void runDelete()
    {
        // Runs the menu's click handler before the action, in the order a user's click takes.
        // QAction::trigger does nothing on a disabled action.
        list->mnuObjectClick();
        list->ObjectAction(u"actDelete"_s)->trigger();
    }
    // A row still selected gets a trailing *, so one comparison covers both what is left and what
    // is selected.
    QStringList captions() const
    {
        QStringList names;
        for (int row = 0; row < list->lstObject()->count(); ++row)
            names << list->lstObject()->item(row).caption + (list->lstObject()->selectedRows().contains(row) ? u"*"_s : QString());
        return names;
    }
    // Finds the calls that contain the text anywhere and returns only the last line of each, which
    // leaves out any lines sent ahead of the statement.
    QStringList sent(const QString& prefix) const
    {
        QStringList out;
        for (const ScriptedCall& call : backEnd->calls())
            if (call.sql.contains(prefix))
                out << call.sql.section(u'\n', -1);
        return out;
    }

    ScriptedBackEnd* backEnd = nullptr;
    TfrmObject* list = nullptr;
};

} // namespace

TEST_F(ObjectDelete, ADependentViewGoesInTheFirstPassAndItsTableInTheSecond)
{
    // With errors ignored, the first pass is refused T1 because V1 depends on it, then drops V1.
    // Since that pass removed something, a second one tries T1 again and succeeds. R1 is of type
    // 68, which has no drop statement, so it never reaches the server and is only named in the
    // message.
    Option.DelErr = true;
    add(u"T1"_s, 45);
    add(u"V1"_s, 47);
    add(u"R1"_s, 68);
    AnsweringBoxes boxes;
    runDelete();
    EXPECT_EQ(sent(u"drop"_s), (QStringList{u"drop table [dbo].[T1]"_s, u"drop view [dbo].[V1]"_s,
                                            u"drop table [dbo].[T1]"_s}));
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.checks[0], QStringList{u"削除時のエラーを無視する"_s});
    EXPECT_EQ(boxes.texts[1], u"オブジェクトが削除されました。\n削除できなかったオブジェクト: 1 件\n"
                              u"R1: この種類のオブジェクトは一覧から削除できません。"_s);
    EXPECT_EQ(captions(), QStringList{u"R1"_s}) << "an object nothing drops stays, deselected";
}

TEST_F(ObjectDelete, OneRefusedObjectShowsTheServersMessageAndNoCompletion)
{
    // With one object there is no offer to ignore errors: the refusal is shown directly and the
    // row stays selected for another try.
    add(u"Locked"_s, 47);
    AnsweringBoxes boxes;
    runDelete();
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.checks[0].isEmpty()) << "one object: no ignore box";
    EXPECT_EQ(boxes.texts[1], u"ビュー dbo.Locked を削除できませんでした。\nCannot drop the view 'dbo.Locked'."_s)
        << "what was not dropped, then the server's text";
    EXPECT_EQ(captions(), QStringList{u"Locked*"_s});
}

TEST_F(ObjectDelete, EveryObjectFailingWithTheBoxEndsAfterOnePassSayingNothingWasDropped)
{
    Option.DelErr = true;
    add(u"Locked"_s, 47);
    add(u"P1"_s, 51);
    AnsweringBoxes boxes;
    runDelete();
    // Two statements for two objects show that there was no second pass: a pass that drops nothing
    // cannot have freed a dependent object, so repeating it would never end.
    EXPECT_EQ(sent(u"drop"_s).size(), 2) << "one pass";
    EXPECT_EQ(boxes.texts.value(1), u"オブジェクトを削除できませんでした。\n削除できなかったオブジェクト: 2 件\n"
                                    u"Locked: Cannot drop the view 'dbo.Locked'.\nP1: Cannot drop the procedure 'dbo.P1'."_s)
        << "each object is named with the server's text";
    EXPECT_EQ(captions(), (QStringList{u"Locked*"_s, u"P1*"_s}));
}

TEST_F(ObjectDelete, EscAfterTheFirstObjectStillEnds)
{
    Option.DelErr = true;
    add(u"V1"_s, 47);
    add(u"Locked"_s, 47);
    AnsweringBoxes boxes;
    // Esc is pressed while the first object is dropped (its statement waits a moment).
    backEnd->setSleeper([this](ScriptedBackEnd::Duration) {
        // The key event is posted to the window and delivered while the first drop is waiting, so
        // the cancel is noticed between V1 and Locked. Qt takes ownership of the posted event.
        QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        processPendingEvents();
    });
    runDelete();
    EXPECT_EQ(sent(u"drop"_s), QStringList{u"drop view [dbo].[V1]"_s});
    // Locked was never tried, so it is not counted as a failure; it simply stays in the list,
    // selected.
    EXPECT_EQ(boxes.texts.value(1), u"オブジェクトが削除されました。"_s);
    EXPECT_EQ(captions(), QStringList{u"Locked*"_s});
}

TEST_F(ObjectDelete, DetachCommitsOnlyAfterYesAndStartsATransactionAgain)
{
    const struct {
        int version;
        bool statistics;
        bool fullText;
        QString sql;
    } cases[] = {
        {8, false, false, u"sp_detach_db [Old],true"_s},
        {8, true, false, u"sp_detach_db [Old],false"_s},
        {9, false, false, u"sp_detach_db [Old],true, true"_s},
        {9, false, true, u"sp_detach_db [Old],true, false"_s},
        {13, true, false, u"sp_detach_db [Old],false, true"_s},
        {13, true, true, u"sp_detach_db [Old],false, false"_s},
    };
    // With AutoTran a transaction is open from the log-on, and SQL Server does not run
    // sp_detach_db inside one. The detach therefore has to commit first and begin again
    // afterwards.
    Option.AutoTran = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        // Set before the window is opened again, so the new connection works with this version
        // throughout.
        ForcedDBVersion = c.version;
        {
            // The log-off asks before it commits AutoTran's transaction of the last case.
            AnsweringBoxes closing({IDOK});
            list->close();
        }
        open();
        ASSERT_TRUE(list->dmSQLServer()->Connection().inTransaction());
        {
            AnsweringBoxes no({IDNO});
            DetachExecute(*list, u"Old"_s);
            // From version 9 on there is a second box, for full text; version 8 has only the one
            // for statistics.
            EXPECT_EQ(no.checks.value(0).size(), c.version >= 9 ? 2 : 1);
        }
        EXPECT_FALSE(backEnd->events().contains(u"commit"_s)) << "No leaves the transaction alone";

        AnsweringBoxes yes({IDYES, IDOK});
        // Called for each box shown. The closing message has no check boxes, hence the test for an
        // empty list, and version 8 has no second box to set.
        yes.onBox = [&](TqvMsgDialog& box) {
            const QList<QCheckBox*> boxes = box.checkBoxes();
            if (!boxes.isEmpty()) {
                boxes[0]->setChecked(c.statistics);
                if (boxes.size() > 1)
                    boxes[1]->setChecked(c.fullText);
            }
        };
        DetachExecute(*list, u"Old"_s);
        // Exactly one statement is expected although DetachExecute ran twice, so the run answered
        // with No sent none.
        EXPECT_EQ(sent(u"sp_detach_db"_s), QStringList{c.sql});
        EXPECT_EQ(yes.texts.value(1), u"デタッチを実行しました。"_s);
        const QStringList events = backEnd->events();
        // The last two events must be the commit and the new begin, which leaves the window in a
        // transaction as before.
        EXPECT_EQ(events.mid(events.size() - 2), (QStringList{u"commit"_s, u"begin"_s}));
    }
}

TEST_F(ObjectDelete, AFailedDetachRestartsTheTransactionBeforeItIsTold)
{
    Option.AutoTran = true;
    // SetUp opened the window before AutoTran was set here, so it is opened again to have a
    // transaction from the log-on.
    list->close();
    open();
    AnsweringBoxes yes({IDYES});
    // The error reaches the caller, but the transaction committed for the detach must already have
    // been replaced by a new one.
    EXPECT_THROW(DetachExecute(*list, u"Busy"_s), DbError);
    EXPECT_TRUE(list->dmSQLServer()->Connection().inTransaction());
    EXPECT_EQ(yes.texts.size(), 1) << "no success message";
}

TEST_F(ObjectDelete, TheWorkspaceGetsEachObjectOncePerConnection)
{
    add(u"T1"_s, 45);
    list->mnuObjectClick();
    list->ObjectAction(u"actAddWorkSpace"_s)->trigger();
    // The second trigger finds the same object under the same connection and adds nothing.
    list->ObjectAction(u"actAddWorkSpace"_s)->trigger();
    ASSERT_EQ(WorkSpaces.size(), 1);
    EXPECT_EQ(WorkSpaces[0].ObjectName, u"T1"_s);
    EXPECT_EQ(WorkSpaces[0].Connect, list->GetConnectInfo(QString(), QString(), true));
    EXPECT_EQ(captions(), QStringList{u"T1*"_s}) << "items stay selected";

    TfrmObject* first = list;
    // The same server and database, but logged on as other, and suser_sname() is answered to
    // match. The connection is part of what identifies an entry, so the same T1 counts as a second
    // one.
    list = TfrmObject::Create(
        *main, u"Sales"_s, u"other"_s, u"pw"_s, u"srv"_s,
        std::make_unique<ScriptedConnection>(
            answering(listFixtureWith(u"objdelete.json"_s), u"select suser_sname()"_s, QJsonObject{{u"rows"_s, QJsonArray{QJsonArray{u"other"_s}}}}),
            backEnd));
    ASSERT_NE(list, first);
    list->lstObject()->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}});
    list->lstObject()->clear();
    add(u"T1"_s, 45);
    AddWorkSpaceExecute(*list);
    EXPECT_EQ(WorkSpaces.size(), 2) << "another login's connection";
}

} // namespace objdelete_test

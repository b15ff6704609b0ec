// The table window's constraint list commands on a scripted connection (drop, enable, open,
// new), its command bar and menu, and its report items.
#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "core/qvsub_workspace.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/tables/ftable.h"
#include "shell/fmain_workspace_model.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_open_model.h"
#include "shell/shell_sql.h"
#include "support/fixturejson.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

namespace ftable_const_test {

using namespace Qt::StringLiterals;

namespace {

// Makes a scripted answer that is found by statement text instead of by query id. The texts given
// to it leave out the use line that the window sends in front.
QJsonObject statement(const QString& sql, const QJsonArray& rows = {})
{
    QJsonObject e{{u"sql"_s, sql}};
    if (!rows.isEmpty()) {
        // One unnamed column, so each row passed in has to be an array of one value. Without rows
        // the entry gets no result set, as suits a drop or an alter.
        e.insert(u"columns"_s, fixtureColumns({u""_s}));
        e.insert(u"rows"_s, rows);
    }
    return e;
}

// dbo.Orders (id 101, one column) with a check constraint, an index and a trigger of the
// schema "audit".
QJsonArray ordersTable()
{
    const QJsonValue null;
    // Parameters of the queries that look the table up by name. The temporal and column queries
    // take the object id instead, so the 101 returned by the first entry must match the 101 they
    // expect.
    const QJsonArray owner{u"dbo"_s, u"Orders"_s};
    QJsonArray s;
    s << fixtureEntry(u"table.qryTable"_s, owner, {u"id"_s, u"comment"_s, u"seed"_s, u"inc"_s},
                      {QJsonArray{101, null, null, null}});
    s << fixtureEntry(u"storage.qryDataSpace"_s, owner, {u"type"_s}, {QJsonArray{u"FG"_s}});
    s << fixtureEntry(u"storage.qryFileGroup"_s, owner, {u""_s}, {QJsonArray{u"PRIMARY"_s}});
    s << fixtureEntry(u"table.qryTemporal"_s, {101}, {u"temporal_type"_s}, {QJsonArray{0}});
    // Fourteen fields and fourteen values, matched by position; a field added to one list has to
    // be added to the other.
    s << fixtureEntry(u"table.qryColumn"_s, {101},
                      {u"COLUMN_NAME"_s, u"DATA_TYPE"_s, u"CHARACTER_OCTET_LENGTH"_s, u"NUMERIC_PRECISION"_s,
                       u"NUMERIC_SCALE"_s, u"CHARACTER_MAXIMUM_LENGTH"_s, u"IS_NULLABLE"_s, u"COLUMN_DEFAULT"_s,
                       u"comment"_s, u"isIdentity"_s, u"isPrimary"_s, u"scale"_s, u"collation"_s,
                       u"masking_function"_s},
                      {QJsonArray{u"qty"_s, u"int"_s, null, 10, 0, null, u"Y"_s, null, null, 0, u"N"_s, 0, null, null}});
    // No rows, so the table has no primary key and the check constraint is the first child of its
    // group.
    s << fixtureEntry(u"table.sp_pkeys"_s, owner, {u"TABLE_QUALIFIER"_s}, {});
    // The 0 under disabled makes this constraint an enabled one, which is why the menu test
    // expects disable to be offered and enable to be greyed.
    s << fixtureEntry(u"table.qryConst1"_s, owner, {u"s"_s, u"name"_s, u"type"_s, u"disabled"_s, u"ntype"_s},
                      {QJsonArray{u"dbo"_s, u"CK_qty"_s, u"C"_s, 0, u"3"_s}});
    // The parameters are the constraint's name and then its schema, the reverse of the
    // schema-first order used by the index entries.
    s << fixtureEntry(u"table.checkClause"_s, {u"CK_qty"_s, u"dbo"_s}, {u"c"_s}, {QJsonArray{u"([qty]>(0))"_s}});
    s << fixtureEntry(u"table.qryConst2"_s, owner, {u"s"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s},
                      {QJsonArray{u"dbo"_s, u"IX_qty"_s, 0, 0}});
    s << fixtureEntry(u"table.indexColumns"_s, {u"dbo"_s, u"Orders"_s, u"IX_qty"_s}, {u"name"_s},
                      {QJsonArray{u"qty"_s}});
    s << fixtureEntry(u"table.includedColumns"_s, {u"dbo"_s, u"Orders"_s, u"IX_qty"_s}, {u"name"_s}, {});
    // The schema audit differs from the table's dbo, so a statement that took the table's schema
    // for the trigger would show up in the expected texts.
    s << fixtureEntry(u"table.qryConst3"_s, owner,
                      {u"s"_s, u"name"_s, u"d"_s, u"i"_s, u"u"_s, u"del"_s, u"instead"_s, u"after"_s},
                      {QJsonArray{u"audit"_s, u"TR_audit"_s, 0, 1, 0, 0, 0, 1}});
    return s;
}

// Runs the real table window against scripted answers. A test connects, opens the table, selects a
// node, queues the answers to the boxes it expects and then triggers the command; afterwards it
// reads the recorded calls, boxes and opener arguments.
class TableConstraintListTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Clearing comes before the registrations, so each test starts with the recorders below
        // and no opener left from an earlier one.
        ClearObjectOpeners();
        InstallTableWindow();
        // The three windows the list opens, as recorders.
        RegisterObjectOpener({46, 57, 66}, [this](TfrmObject&, const QVariantList& args) -> QWidget* {
            // Keeps the arguments and makes no window, so the tests can check what would have been
            // opened without building the other editors.
            opened << args;
            return nullptr;
        });
    }
    void TearDown() override
    {
        // The report test installs hooks that refer to a list local to its body, and the recorder
        // above captures this fixture. Both have to be removed here so that no later call reaches
        // something already gone.
        TfrmTable::SetReportHooks({});
        ClearObjectOpeners();
        WindowTest::TearDown();
    }
    // Puts the test's own entries first, then the user list and the table, then those of the
    // fixture file. Must be called before the helpers that read the script, which is null until
    // then.
    TfrmObject* connect(const QJsonArray& extra = {})
    {
        QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
        QJsonArray statements = extra;
        statements << statement(UserListSql({13, false, 13}, u"Sales"_s, false), {QJsonArray{u"dbo"_s}});
        for (const QJsonValue& v : ordersTable())
            statements << v;
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            statements << v;
        fixture.insert(u"statements"_s, statements);
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(fixture, script));
    }
    // An empty name opens the window for a table that does not exist yet.
    TfrmTable* open(TfrmObject* owner, const QString& name = u"Orders"_s)
    {
        return TfrmTable::Create(*owner, u"Sales"_s, u"dbo"_s, name, omDefine);
    }
    // The group node, or its first child.
    static void select(TfrmTable* w, int group, bool child = true)
    {
        // Groups stand in the order constraints 0, indexes 1, triggers 2. With child set the group
        // needs at least one child, otherwise the current item would be cleared.
        QTreeWidgetItem* item = w->lstConst->topLevelItem(group);
        w->lstConst->setCurrentItem(child ? item->child(0) : item);
    }
    // Counts how often a catalog query ran. Tests take the count before a command and compare
    // afterwards: one more means the list was reloaded, the same means it was left alone.
    size_t callCount(const QString& id) const
    {
        size_t n = 0;
        for (const ScriptedCall& c : script->calls())
            n += c.queryId == id ? 1 : 0;
        return n;
    }
    // The statements without a query id sent since `from`.
    QStringList sentSince(size_t from) const
    {
        QStringList out;
        for (size_t i = from; i < script->calls().size(); ++i) {
            // Catalog reads carry a query id and are skipped, so a reload after a command does not
            // appear among the statements it sent.
            if (script->calls()[i].queryId.isEmpty())
                out << script->calls()[i].sql;
        }
        return out;
    }
    struct Box {
        QString text;
        int defaultButton = 0;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    // Answers the next message box with the button and records it.
    static void answerBox(int id, Box* box)
    {
        // Has to be queued before the action that opens the box, since that action does not return
        // until the box is closed. The pointer is captured by value and written later, so the Box
        // must outlive the dialog.
        whenModal<TqvMsgDialog>([=](TqvMsgDialog& dialog) {
            *box = Box{dialog.message(), dialog.defaultButtonId(), dialog.icon()};
            // Clicked last, after the text, default button and icon have been copied, because the
            // click closes the dialog.
            dialog.button(id)->click();
        });
    }

    ScriptedBackEnd* script = nullptr;
    // One argument list for each opener call, in the order the calls were made.
    QList<QVariantList> opened;
};

} // namespace

TEST_F(TableConstraintListTest, TheMenuFollowsTheSelectedNode)
{
    TfrmObject* owner = connect();
    // A new table first: even with a group selected, each item of the menu has to be disabled.
    TfrmTable* fresh = open(owner, QString());
    fresh->lstConst->setCurrentItem(fresh->lstConst->topLevelItem(0));
    fresh->popConstPopup();
    for (QAction* item : fresh->popConst->actions())
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString() << " on a new table";
    fresh->close();

    TfrmTable* w = open(owner);
    // Asserted because the later steps rely on the scripted trigger having arrived as the group's
    // only child.
    ASSERT_EQ(w->lstConst->topLevelItem(2)->childCount(), 1);
    select(w, 2, false);
    // Called directly to work out the menu state; the enabled flags and the image are checked only
    // after it has run for the current selection.
    w->popConstPopup();
    EXPECT_FALSE(w->mnuConstOpen->isEnabled());
    EXPECT_TRUE(w->mnuConstNew->isEnabled());
    EXPECT_EQ(w->mnuConstNew->property("imageIndex").toInt(), 57) << "new shows the group's image";
    select(w, 0);
    w->popConstPopup();
    EXPECT_TRUE(w->mnuConstOpen->isEnabled() && w->mnuConstDelete->isEnabled());
    EXPECT_FALSE(w->mnuConstEnable->isEnabled()) << "the check is enabled";
    EXPECT_TRUE(w->mnuConstDisable->isEnabled());
    EXPECT_EQ(w->mnuConstNew->property("imageIndex").toInt(), 66);
}

TEST_F(TableConstraintListTest, DropAsksWithNoPreselectedRunsOneStatementAndReloads)
{
    TfrmObject* owner = connect({statement(u"drop index [dbo].[Orders].[IX_qty]"_s)});
    TfrmTable* w = open(owner);
    select(w, 1);
    // The mark is not moved after the refused question, so the single statement expected further
    // down also proves that No sent nothing.
    size_t from = script->calls().size();
    Box question;
    answerBox(IDNO, &question);
    w->mnuConstDelete->trigger();
    EXPECT_EQ(question.text, u"インデックスを削除しますか？"_s);
    EXPECT_EQ(question.defaultButton, IDNO);
    EXPECT_TRUE(sentSince(from).isEmpty()) << "No drops nothing";

    const size_t loads = callCount(u"table.qryConst2"_s);
    Box done;
    answerBox(IDYES, &question);
    // Two answers are queued for one trigger: the first meets the question, the second the
    // completion message.
    answerBox(IDOK, &done);
    w->mnuConstDelete->trigger();
    EXPECT_EQ(sentSince(from), QStringList{u"use [Sales]\r\ndrop index [dbo].[Orders].[IX_qty]"_s});
    EXPECT_EQ(done.text, u"インデックスが削除されました。"_s);
    EXPECT_EQ(done.icon, QMessageBox::Information);
    // Exactly one more read of the indexes: the list is reloaded once after the drop.
    EXPECT_EQ(callCount(u"table.qryConst2"_s), loads + 1) << "the list is read again";
    EXPECT_EQ(w->lstConst->topLevelItemCount(), 3);
    EXPECT_TRUE(w->lstConst->topLevelItem(1)->isExpanded());
    // The drop goes straight to the server, so it must not count as an uncompiled change to the
    // table definition.
    EXPECT_FALSE(w->Modified());

    // The Delete key on the trigger drops it in the trigger's own schema.
    select(w, 2);
    from = script->calls().size();
    // Answered No, so no scripted drop of the trigger is needed. The event below is delivered
    // synchronously, and the question has been recorded by the time it is checked.
    answerBox(IDNO, &question);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(w->lstConst, &del);
    EXPECT_EQ(question.text, u"トリガーを削除しますか？"_s);
}

TEST_F(TableConstraintListTest, ARefusedDropShowsTheServersErrorAndKeepsTheList)
{
    // The constraint name is double-quoted while the table is bracketed, as the drop builder
    // writes it; the entry has to match that text for the error to be returned.
    QJsonObject refused = statement(u"ALTER TABLE [dbo].[Orders] DROP CONSTRAINT \"CK_qty\""_s);
    refused.insert(u"error"_s, QJsonObject{{u"number"_s, 3728},
                                           {u"state"_s, u"42000"_s},
                                           {u"message"_s, u"'CK_qty' is not a constraint."_s},
                                           {u"line"_s, 1}});
    TfrmObject* owner = connect({refused});
    TfrmTable* w = open(owner);
    select(w, 0);
    const size_t loads = callCount(u"table.qryConst1"_s);
    Box question;
    Box error;
    answerBox(IDYES, &question);
    answerBox(IDOK, &error);
    w->mnuConstDelete->trigger();
    EXPECT_EQ(question.text, u"制約を削除しますか？"_s);
    // The box joins two parts with a line break: the command's own failure text and the message of
    // the server.
    EXPECT_EQ(error.text, u"制約 CK_qty を削除できませんでした。\n'CK_qty' is not a constraint."_s)
        << "what was not dropped, then the server's text";
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(callCount(u"table.qryConst1"_s), loads) << "no reload";
    // The node is still there after the refusal, since the list is changed only by a reload.
    EXPECT_EQ(w->lstConst->topLevelItem(0)->child(0)->text(0), u"CK_qty"_s);
}

TEST_F(TableConstraintListTest, ARefusedDisableNamesTheConstraintItDidNotSwitch)
{
    // Kept in a variable because the same text goes into the scripted error and comes back as the
    // second line of the box.
    const QString noTable =
        u"Cannot find the object \"dbo.Orders\" because it does not exist or you do not have permissions."_s;
    QJsonObject refused = statement(u"alter table [dbo].[Orders] nocheck constraint [CK_qty]"_s);
    refused.insert(u"error"_s, QJsonObject{{u"number"_s, 1088}, {u"state"_s, u"42000"_s}, {u"message"_s, noTable}});
    TfrmObject* owner = connect({refused});
    TfrmTable* w = open(owner);
    select(w, 0);
    // Brings the item's enabled state up to date for the selected check before it is asserted and
    // triggered.
    w->popConstPopup();
    ASSERT_TRUE(w->mnuConstDisable->isEnabled());
    const size_t loads = callCount(u"table.qryConst1"_s);
    Box question;
    Box error;
    answerBox(IDYES, &question);
    answerBox(IDOK, &error);
    w->mnuConstDisable->trigger();
    EXPECT_EQ(question.text, u"制約を無効にしますか？"_s);
    EXPECT_EQ(error.text, u"制約 CK_qty を無効にできませんでした。\n"_s + noTable);
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(callCount(u"table.qryConst1"_s), loads) << "no reload";
}

// The switch exercised here is a disable, on the trigger of the other schema. Only the question is
// answered, as no completion box is expected.
TEST_F(TableConstraintListTest, EnableAsksWithYesPreselectedAndTellsNothing)
{
    TfrmObject* owner = connect({statement(u"DISABLE trigger [audit].[TR_audit] on [Sales].[dbo].[Orders]"_s)});
    TfrmTable* w = open(owner);
    select(w, 2);
    w->popConstPopup();
    ASSERT_TRUE(w->mnuConstDisable->isEnabled());
    // Moves the connection to another database, so the switch works only if it sends its own use
    // line. The mark is taken afterwards to keep this statement out of the count.
    owner->ExecuteSQL(u"use [master]\r\n"_s);   // as another window of the connection may
    const size_t from = script->calls().size();
    const size_t loads = callCount(u"table.qryConst3"_s);
    Box question;
    answerBox(IDYES, &question);
    w->mnuConstDisable->trigger();
    EXPECT_EQ(question.text, u"トリガーを無効にしますか？"_s);
    EXPECT_EQ(question.defaultButton, IDYES);
    const QStringList sent = sentSince(from);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], u"use [Sales]\r\nDISABLE trigger [audit].[TR_audit] on [Sales].[dbo].[Orders]"_s);
    // The first call after the mark is the switch itself, and it must have run in Sales although
    // the connection stood in master.
    EXPECT_EQ(script->calls()[from].database, u"Sales"_s) << "the trigger's name resolves in the table's database";
    EXPECT_EQ(callCount(u"table.qryConst3"_s), loads + 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no completion message";
}

TEST_F(TableConstraintListTest, OpenAndNewReachTheWindowOfTheNodesKindWithTheTable)
{
    TfrmObject* owner = connect();
    TfrmTable* w = open(owner);
    // Set to source after the table was opened in define mode, so the recorded arguments show
    // which commands follow the option and which do not.
    Option.OpenMode = omSource;
    const int source = int(omSource);
    const int define = int(omDefine);

    select(w, 1);
    w->mnuConstOpen->trigger();
    select(w, 2);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return on the list does the same as the open command, here for the trigger.
    QApplication::sendEvent(w->lstConst, &enter);
    select(w, 0);
    w->mnuConstOpen->trigger();
    select(w, 0, false);
    w->mnuConstOpen->trigger();   // a group node opens nothing
    select(w, 1, false);
    w->mnuConstNew->trigger();
    select(w, 2);
    w->mnuConstNew->trigger();
    select(w, 0);
    w->mnuConstNew->trigger();

    // Seven actions leave six records, since open on a group node does nothing. Opening an index
    // or trigger passes the option's mode while new passes define; a constraint gets no mode at
    // all, and only the index is opened with its table.
    const QList<QVariantList> expected{
        {u"Sales"_s, u"dbo"_s, u"IX_qty"_s, source, u"Orders"_s},
        {u"Sales"_s, u"dbo"_s, u"TR_audit"_s, source, QString()},
        {u"Sales"_s, u"dbo"_s, u"CK_qty"_s, QString()},
        {u"Sales"_s, u"dbo"_s, QString(), define, u"Orders"_s},
        {u"Sales"_s, u"dbo"_s, QString(), define, u"Orders"_s},
        {u"Sales"_s, u"dbo"_s, QString(), u"Orders"_s},
    };
    EXPECT_EQ(opened, expected);

    const QList<TqvRecentObject> recent = RecentGroup(owner->GetConnectInfo(QString(), QString(), true));
    // Asserted before the entries are indexed. Three opens and three news were made, and the news
    // must leave no trace here.
    ASSERT_EQ(recent.size(), 3) << "opened objects only";
    // The most recent object comes first, so the index that was opened first is at position 2 and
    // the check opened last at position 0.
    EXPECT_EQ(recent[2].ObjectType, 46);
    EXPECT_EQ(recent[2].ParentObject, u"Orders"_s) << "an index is remembered with its table";
    EXPECT_EQ(recent[1].ObjectType, 57);
    EXPECT_EQ(recent[1].ParentObject, QString());
    EXPECT_EQ(recent[0].ObjectType, 66);
}

TEST_F(TableConstraintListTest, CommandBarAndMenuStandInTheirOrder)
{
    TfrmObject* owner = connect();
    TfrmTable* w = open(owner);
    QStringList buttons;
    for (QToolButton* b : w->tolCmd->buttons())
        buttons << b->defaultAction()->objectName();
    EXPECT_EQ(buttons, (QStringList{u"actCompile"_s, u"actDataGenerate"_s, u"actOutput"_s, u"actDelete"_s,
                                    u"actRefresh"_s, u"actExit"_s}));
    EXPECT_EQ(w->pnlName->parentWidget(), w->tolCmd) << "the name boxes stand in the bar";
    const QLayout* flow = w->tolCmd->layout();
    // The six buttons fill positions 0 to 5 of the layout, which puts the separator at 6 and the
    // name boxes at 7.
    EXPECT_EQ(flow->indexOf(w->tolCmd->buttons().last()), 5);
    EXPECT_EQ(flow->itemAt(6)->widget()->objectName(), u"btnSep"_s);
    EXPECT_EQ(flow->indexOf(w->pnlName), 7);

    QStringList items;
    // Separators have no name worth checking, so a dash marks their place and the grouping is
    // compared along with the order.
    for (QAction* a : w->mnuTool->actions())
        items << (a->isSeparator() ? u"-"_s : a->objectName());
    EXPECT_EQ(items, (QStringList{u"actCompile"_s, u"actDelete"_s, u"actDataGenerate"_s, u"-"_s, u"actPrint"_s}));
    EXPECT_EQ(w->mnuTool->title(), u"TABLE(&O)"_s);
}

TEST_F(TableConstraintListTest, ReportItemsListTheTableReportsLastNameFirst)
{
    QMenu* reports = main->mnuReportMenu();
    // Each item is inserted before this same action, so the main menu ends up in the order A, B,
    // C.
    QAction* separator = reports->actions().value(0);
    for (const QString& name : {u"A表"_s, u"B一覧"_s, u"C表"_s}) {
        auto* item = new QAction(name, reports);
        // A different number for the last item shows whether the data is carried over to the
        // window's own item.
        item->setData(name == u"C表"_s ? 2 : 1);
        reports->insertAction(separator, item);
    }
    QList<std::pair<TfrmTable*, QString>> runs;
    // The first hook decides which reports belong to tables, here names ending in 表, which drops
    // B一覧. The second stands in for running one and records the window and the name.
    TfrmTable::SetReportHooks({[](const QString& name) { return name.endsWith(u"表"_s); },
                               [&](TfrmTable& window, const QString& name) { runs.append({&window, name}); }});
    TfrmObject* owner = connect();
    TfrmTable* w = open(owner);
    const auto reportItems = [](const QMenu* menu) {
        QList<QAction*> out;
        for (QAction* a : menu->actions()) {
            // The window marks its report items with this property, which separates them from the
            // fixed entries of the same menu.
            if (a->property("reportItem").toBool())
                out << a;
        }
        return out;
    };
    const QList<QAction*> inMenu = reportItems(w->mnuTool);
    ASSERT_EQ(inMenu.size(), 2);
    // The reverse of the main menu's order: C表 was added last and comes first, A表 second.
    EXPECT_EQ(inMenu[0]->text(), u"C表"_s);
    EXPECT_EQ(inMenu[0]->data().toInt(), 2);
    EXPECT_EQ(inMenu[1]->text(), u"A表"_s);
    EXPECT_EQ(reportItems(w->popOutput).size(), 2);
    inMenu[1]->trigger();
    ASSERT_EQ(runs.size(), 1);
    // The hook gets the window whose menu was used, so a report runs for that table and not for
    // some other open one.
    EXPECT_EQ(runs[0], (std::pair<TfrmTable*, QString>{w, u"A表"_s}));

    TfrmTable* fresh = open(owner, QString());
    EXPECT_FALSE(reportItems(fresh->mnuTool).first()->isEnabled()) << "no report of a table not yet made";
    // The same report stays enabled in the output menu of a new table, while the item in the table
    // menu is disabled.
    EXPECT_TRUE(reportItems(fresh->popOutput).first()->isEnabled());
}

} // namespace ftable_const_test

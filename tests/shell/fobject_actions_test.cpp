// The object list's commands on the selection as a user runs them: the open road with its
// recent objects and Esc, the record count, the dependency pages, the run and synonym windows,
// the bulk-copy hand-over, the menu's entries for a selected table, and the keys copied from the
// main window.
#include "controls/qvcomctrls.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_shortcut.h"
#include "core/qvsub_workspace.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/execprocopener.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "support/msgboxrecorder.h"
#include "support/qvtest.h"
#include "fobject_fakes_test.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

namespace fobject_actions_test {

using namespace Qt::StringLiterals;

namespace {

struct Opened {
    int type;
    QVariantList arguments;
};

// Each test drives one object list window through its real actions while the windows it would open
// are replaced by record(), which logs the arguments and can inject Esc, an abort or an error
// during a chosen call. fill() sets up the tree and list, run() triggers a command, and selected()
// and recent() read back what the command left behind.
class ListActions : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // RecentObjects is global, so it is emptied before and after each test. Otherwise an entry
        // from an earlier test would satisfy recent() here.
        RecentObjects.clear();
        trace = std::make_shared<SessionTrace>();
        w = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                               std::make_unique<TracingConnection>(readFixture(u"fobject-v13.json"_s), trace));
        ASSERT_NE(w, nullptr);
        // Every type the tests open goes to record(), which returns null instead of building a
        // window. A type missing from this list would not be logged in opened.
        RegisterObjectOpener({45, 46, 47, 51, 52, 57, 58, 60, 66}, [this](TfrmObject&, const QVariantList& args) {
            return record(args);
        });
    }
    void TearDown() override
    {
        // The openers are registered globally and their lambdas hold this fixture, so they have to
        // be dropped before the fixture is destroyed. The bulk-copy opener must also be gone for
        // the next test that expects its command to be disabled.
        ClearObjectOpeners();
        SetExecProcOpener({});
        TfrmObject::SetBulkLoadOpener({});
        RecentObjects.clear();
        WindowTest::TearDown();
    }

    // Each opener call: its type from the argument shape is not needed, the name says it.
    QWidget* record(const QVariantList& args)
    {
        // The call is logged before any injected throw, so opened also counts the call that aborts
        // or fails. With abortAt = 2, opened therefore ends with two entries although the second
        // window never came to be.
        opened << args;
        progress << main->MessageText();
        // The call numbers start at 1. Since the list already holds this call, the size is at
        // least 1 and the default 0 matches no call.
        if (escAfter == int(opened.size()))
            pressEsc();
        if (abortAt == int(opened.size()))
            throw SilentAbort();
        if (failAt == int(opened.size()))
            throw DbError::client(u"no such object"_s);
        return nullptr;
    }
    void pressEsc()
    {
        // The key is posted to the list window and then delivered by running the event loop inside
        // the opener. Esc therefore arrives in the middle of the command's loop, as it would when
        // a user presses it while a window is being built. The event queue takes ownership of the
        // posted event.
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        processPendingEvents();
    }

    // A kind list (the index kind node of Sales, databases first) or the mixed list of the
    // database, with a view, an index of Orders and a table.
    void fill(bool kindList)
    {
        Option.TreeSort = 0;
        TqvTreeView* tree = w->lstTree();
        // The list is filled here, not from the catalog for the node chosen.
        const QSignalBlocker quiet(tree);
        tree->clear();
        TqvTreeNode* server = tree->addNode(nullptr, u"srv"_s);
        server->setImageIndex(5);
        TqvTreeNode* database = tree->addNode(server, u"Sales"_s);
        database->setImageIndex(116);
        TqvTreeNode* kind = tree->addNode(database, u"INDEX"_s);
        kind->setImageIndex(46);
        // The current node decides how the rows are read. With the kind node current the list is
        // an index list, and with the database node it is a mixed list, whose columns mean
        // something else.
        tree->setCurrentItem(kindList ? kind : database);

        TqvListView* list = w->lstObject();
        list->clear();
        list->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}, {u"e"_s}, {u"f"_s}});
        list->addItem(TqvListItem{u"V1"_s, {u"Sales"_s, u"s1"_s, u"VIEW"_s}, 47});
        // Orders and Lines sit in two different columns so that a test can tell which one was
        // taken as the index's table. The index list is expected to yield Orders and the mixed
        // list Lines. The schemas s1 to s3 differ for the same reason: a mixed-up row shows in the
        // arguments.
        list->addItem(TqvListItem{u"IX1"_s, {u"Sales"_s, u"s2"_s, u"INDEX"_s, u"Orders"_s, u"c"_s, u"Lines"_s}, 46});
        list->addItem(TqvListItem{u"T1"_s, {u"Sales"_s, u"s3"_s, u"TABLE"_s}, 45});
        for (int row = 0; row < list->count(); ++row)
            list->setSelected(row, true);
    }
    // As the user runs a command from the menu: the menu is decided as it opens.
    void run(const QString& name)
    {
        // Qt 6 ignores trigger() on an explicitly disabled action, so the menu has to set the
        // enabled states for the present selection first. Without this call the command would run,
        // or not run, on a stale state.
        w->mnuObjectClick();
        w->ObjectAction(name)->trigger();
    }
    QStringList selected() const
    {
        // The captions come in the order of selectedRows(), and the tests compare them with the
        // list order.
        QStringList names;
        for (const int row : w->lstObject()->selectedRows())
            names << w->lstObject()->item(row).caption;
        return names;
    }
    // The recent entry of an object: "name<parent"; empty when not entered.
    static QString recent(const QString& name)
    {
        // The first entry with the name wins, whichever inner list holds it. The '<' is kept even
        // without a parent, so an entered view gives "V1<" and can be told from an object that was
        // not entered, while the index gives "IX1<Orders".
        for (const QList<TqvRecentObject>& list : std::as_const(RecentObjects))
            for (const TqvRecentObject& entry : list)
                if (entry.ObjectName == name)
                    return entry.ObjectName + u'<' + entry.ParentObject;
        return {};
    }

    std::shared_ptr<SessionTrace> trace;
    TfrmObject* w = nullptr;
    QList<QVariantList> opened;
    QStringList progress;   // the status line as each window was being built
    // These three hold the number of the opener call at which Esc, SilentAbort or a database error
    // strikes, with 0 meaning not at all. They keep their values between runs within a test, so a
    // test with several runs has to set them again.
    int escAfter = 0;
    int abortAt = 0;
    int failAt = 0;
};

} // namespace

// The four open commands share one loop over the selection. Each row checks the page handed over,
// the order of the calls, the table found for the index, the recent entries and the final
// selection.
TEST_F(ListActions, OpenRoadOpensInListOrderEntersRecentObjectsAndDeselects)
{
    const struct {
        const char* why;
        const char* action;
        TOpenMode page;
        bool kindList;
        QString indexParent;
        QString indexTable;   // what the index window got as its table
    } cases[] = {
        {"open in the index list", "actOpen", omSource, true, u"Orders"_s, u"Orders"_s},
        {"definition from the mixed list", "actOpenDefine", omDefine, false, u"Lines"_s, u"Lines"_s},
        {"source", "actOpenSource", omSource, true, u"Orders"_s, u"Orders"_s},
        {"data", "actOpenData", omData, false, u"Lines"_s, u"Lines"_s},
    };
    // The plain open command is expected on the page set here, while the other three commands name
    // their page themselves. Another value would break the first row only.
    Option.OpenMode = omSource;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        opened.clear();
        RecentObjects.clear();
        fill(c.kindList);
        run(QString::fromLatin1(c.action));
        ASSERT_EQ(opened.size(), 3);
        EXPECT_EQ(opened[0], (QVariantList{u"Sales"_s, u"s1"_s, u"V1"_s, int(c.page), 0}));
        // The last argument is the table name for an index, where the view and the table get 0. V1
        // has to be deselected before IX1 opens, so that the selection starts with the index at
        // that moment.
        EXPECT_EQ(opened[1], (QVariantList{u"Sales"_s, u"s2"_s, u"IX1"_s, int(c.page), c.indexTable}))
            << "the index is the first selected item while it opens";
        EXPECT_EQ(opened[2], (QVariantList{u"Sales"_s, u"s3"_s, u"T1"_s, int(c.page), 0}));
        EXPECT_EQ(recent(u"IX1"_s), u"IX1<"_s + c.indexParent);
        EXPECT_EQ(recent(u"V1"_s), u"V1<"_s);
        EXPECT_EQ(recent(u"T1"_s), u"T1<"_s);
        EXPECT_TRUE(selected().isEmpty());
    }
}

TEST_F(ListActions, EscAfterTheFirstItemLeavesTheRestSelected)
{
    fill(true);
    // Esc strikes while V1 is being opened. That item is still completed, which means deselected
    // and entered as recent, and the loop stops before IX1.
    escAfter = 1;
    w->OpenSelectedObjects(omDefine);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(selected(), (QStringList{u"IX1"_s, u"T1"_s}));
    EXPECT_EQ(recent(u"V1"_s), u"V1<"_s);
    EXPECT_TRUE(recent(u"IX1"_s).isEmpty());
    // The loop runs with the list's change handler detached. This checks that leaving the loop
    // early attaches it again, as otherwise later selection changes would go unnoticed.
    EXPECT_FALSE(w->lstObject()->changeDetached()) << "the change handler is back";
}

TEST_F(ListActions, RecordCountOpensTheDataPagesWithTheCountTyped)
{
    // The count typed and the default option are separate results. Only a count above 0 with the
    // box ticked changes the option: 250 with the box turns 1000 into 250, while 0 or an empty
    // text with the box leaves 1000.
    const struct {
        const char* why;
        QString typed;
        bool makeDefault;
        int handed;
        int defaultAfter;
    } cases[] = {
        {"empty counts as 0 and leaves the option", QString(), true, 0, 1000},
        {"a count without the box", u"250"_s, false, 250, 1000},
        {"a count that becomes the default", u"250"_s, true, 250, 250},
        {"0 with the box leaves the option", u"0"_s, true, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        opened.clear();
        // The option is set back for each row because the third one changes it to 250, and the
        // dialog is expected to offer 1000 every time.
        Option.DefTopRecord = 1000;
        fill(false);
        QString shown;
        QString title;
        // The handler is set up before the command runs, because the modal dialog blocks run()
        // until it is closed. That also keeps the captured locals valid for as long as the handler
        // needs them.
        whenModal<QDialog>([&](QDialog& dlg) {
            title = dlg.windowTitle();
            auto* edit = namedChild<QLineEdit>(dlg, u"Value"_s);
            shown = edit->text();
            edit->setText(c.typed);
            auto* box = namedChild<QCheckBox>(dlg, u"Check0"_s);
            EXPECT_EQ(box->text(), u"既定値にする"_s);
            EXPECT_FALSE(box->isChecked());
            box->setChecked(c.makeDefault);
            namedChild<QPushButton>(dlg, u"OK"_s)->click();
        });
        run(u"actOpenDataTop"_s);
        EXPECT_EQ(title, u"データを開く(件数指定)"_s);
        EXPECT_EQ(shown, u"1000"_s);
        ASSERT_EQ(opened.size(), 3);
        // Argument 3 is the page and argument 4 the count. Only V1 and T1 are checked for the
        // count, as the open commands use the last argument of an index, here opened[1], for its
        // table.
        EXPECT_EQ(opened[0].value(3).toInt(), int(omData));
        EXPECT_EQ(opened[0].value(4).toInt(), c.handed);
        EXPECT_EQ(opened[2].value(4).toInt(), c.handed);
        EXPECT_EQ(Option.DefTopRecord, c.defaultAfter);
        EXPECT_TRUE(selected().isEmpty());
    }
}

TEST_F(ListActions, ARecordCountThatIsNoWholeNumberOpensNothing)
{
    Option.DefTopRecord = 1000;
    fill(false);
    whenModal<QDialog>([](QDialog& dlg) {
        namedChild<QLineEdit>(dlg, u"Value"_s)->setText(u"1.5"_s);
        // The box is ticked on purpose: a text that is refused must not reach the default option
        // either.
        namedChild<QCheckBox>(dlg, u"Check0"_s)->setChecked(true);
        namedChild<QPushButton>(dlg, u"OK"_s)->click();
    });
    const MsgBoxRecorder boxes;
    run(u"actOpenDataTop"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"'1.5' は有効な整数値ではありません。"_s});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(Option.DefTopRecord, 1000);
    // The count is read before the loop starts, so a refused text leaves all three items selected
    // and the user can repeat the command at once.
    EXPECT_EQ(selected().size(), 3);

    whenModal<QDialog>([](QDialog& dlg) { dlg.reject(); });
    run(u"actOpenDataTop"_s);
    EXPECT_TRUE(opened.isEmpty()) << "cancel ends the command";
    EXPECT_EQ(selected().size(), 3);
}

TEST_F(ListActions, DependencyPagesOpenForTheirKindsAndAnAbortEndsTheLoop)
{
    TqvListView* list = w->lstObject();
    fill(true);
    // Only the tree set up by fill() is kept. The rows are replaced so that the list holds a
    // table, an index, a procedure and a trigger, each with its own schema.
    list->clear();
    list->addItem(TqvListItem{u"T1"_s, {u"Sales"_s, u"s1"_s, u"TABLE"_s}, 45});
    list->addItem(TqvListItem{u"IX1"_s, {u"Sales"_s, u"s2"_s, u"INDEX"_s, u"Orders"_s}, 46});
    list->addItem(TqvListItem{u"P1"_s, {u"Sales"_s, u"s3"_s, u"PROCEDURE"_s}, 51});
    list->addItem(TqvListItem{u"TR1"_s, {u"Sales"_s, u"s4"_s, u"TRIGGER"_s}, 57});
    // The trigger in row 3 is left out here and joins the selection for the second run.
    for (int row = 0; row < 3; ++row)
        list->setSelected(row, true);
    run(u"actCross"_s);
    const int cross = int(omCross);
    // The argument shape depends on the kind. The table gets the page as its fourth argument and 0
    // as its fifth, while the procedure gets its type 51 fourth and the page fifth. The index
    // leads to no call at all.
    EXPECT_EQ(opened, (QList<QVariantList>{{u"Sales"_s, u"s1"_s, u"T1"_s, cross, 0},
                                           {u"Sales"_s, u"s3"_s, u"P1"_s, 51, cross}}));
    EXPECT_TRUE(selected().isEmpty()) << "the index is only deselected";
    // Opening a dependency page does not count as opening the object, so no recent entry is made,
    // unlike with the open commands.
    EXPECT_TRUE(recent(u"T1"_s).isEmpty());

    opened.clear();
    list->setSelected(0, true);
    list->setSelected(2, true);
    list->setSelected(3, true);
    // T1 opens and is deselected, then the call for P1 throws. P1 stays selected because its
    // opening did not finish, and TR1 because the loop never reached it.
    abortAt = 2;
    run(u"actCross"_s);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], (QVariantList{u"Sales"_s, u"s3"_s, u"P1"_s, 51, cross}));
    EXPECT_EQ(selected(), (QStringList{u"P1"_s, u"TR1"_s})) << "the window already open ends the loop";

    opened.clear();
    abortAt = 0;
    // This replaces the fixture's opener for type 51 only. The selection is still P1 and TR1 from
    // the aborted run, so the procedure comes first and fails, and the trigger must remain
    // untouched.
    RegisterObjectOpener({51}, [](TfrmObject&, const QVariantList&) -> QWidget* {
        throw DbError::client(u"no such procedure"_s);
    });
    const MsgBoxRecorder boxes;
    run(u"actCross"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"プロシージャ s3.P1 を開けませんでした。\nno such procedure"_s});
    EXPECT_EQ(selected(), (QStringList{u"P1"_s, u"TR1"_s}));
}

// Both commands walk the same five selected items, but the run command skips the kinds it cannot
// run. The table covers a full pass and the three ways a loop can end early for each command.
TEST_F(ListActions, RunAndSynonymWindowsOpenOnePerItemUntilEscOrAFailingWindow)
{
    // Runs open for the procedure and the function only; a synonym for every item.
    SetExecProcOpener([this](TfrmObject&, const QString& database, const QString& schema, const QString& name,
                             int type) { (void)record({database, schema, name, type}); });
    // The progress text counts selected items and not opened windows, so P1 is 2 of 5 for both
    // commands. It is the first run window but the second synonym window, which is why the check
    // below reads progress[0] or progress[1].
    const QString loop = TfrmMain::LoopMessageText(2, 5);
    const struct {
        const char* why;
        const char* action;
        // Esc lets the current item finish, while an abort or a failure leaves it selected. For
        // the run command, Esc at call 1 leaves IX1, F1 and T1, but an abort at call 1 leaves P1
        // as well. V1 is gone in both cases, having been passed over before the first call.
        int escAfter, abortAt, failAt;
        QStringList opened;
        QStringList selectedAfter;
        QString box;
    } cases[] = {
        {"runs: other kinds are only deselected", "actExec", 0, 0, 0, {u"P1"_s, u"F1"_s}, {}, {}},
        {"runs: Esc after the first", "actExec", 1, 0, 0, {u"P1"_s}, {u"IX1"_s, u"F1"_s, u"T1"_s}, {}},
        {"runs: a window already open ends the loop", "actExec", 0, 1, 0, {u"P1"_s},
         {u"P1"_s, u"IX1"_s, u"F1"_s, u"T1"_s}, {}},
        {"runs: a failing window is told and ends the loop", "actExec", 0, 0, 2, {u"P1"_s, u"F1"_s},
         {u"F1"_s, u"T1"_s}, u"ファンクション s4.F1 の実行画面を開けませんでした。\nno such object"_s},
        {"synonyms: one per item", "actSynonym", 0, 0, 0, {u"V1"_s, u"P1"_s, u"IX1"_s, u"F1"_s, u"T1"_s}, {}, {}},
        {"synonyms: Esc after the second", "actSynonym", 2, 0, 0, {u"V1"_s, u"P1"_s}, {u"IX1"_s, u"F1"_s, u"T1"_s},
         {}},
        {"synonyms: a window already open ends the loop", "actSynonym", 0, 3, 0, {u"V1"_s, u"P1"_s, u"IX1"_s},
         {u"IX1"_s, u"F1"_s, u"T1"_s}, {}},
        {"synonyms: a failing window is told and ends the loop", "actSynonym", 0, 0, 1, {u"V1"_s},
         {u"V1"_s, u"P1"_s, u"IX1"_s, u"F1"_s, u"T1"_s}, u"s1.V1 のシノニムを開けませんでした。\nno such object"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // This local hides the fixture's run(), so the command below has to be started through
        // this->run().
        const bool run = QByteArrayView(c.action) == "actExec";
        fill(false);
        TqvListView* list = w->lstObject();
        list->clear();
        list->addItems({TqvListItem{u"V1"_s, {u"Sales"_s, u"s1"_s, u"VIEW"_s}, 47},
                        TqvListItem{u"P1"_s, {u"Sales"_s, u"s2"_s, u"PROCEDURE"_s}, 51},
                        TqvListItem{u"IX1"_s, {u"Sales"_s, u"s3"_s, u"INDEX"_s, u"Orders"_s}, 46},
                        TqvListItem{u"F1"_s, {u"Sales"_s, u"s4"_s, u"FUNCTION"_s}, 52},
                        TqvListItem{u"T1"_s, {u"Sales"_s, u"s5"_s, u"TABLE"_s}, 45}});
        for (int row = 0; row < list->count(); ++row)
            list->setSelected(row, true);
        opened.clear();
        progress.clear();
        escAfter = c.escAfter;
        abortAt = c.abortAt;
        failAt = c.failAt;
        const MsgBoxRecorder boxes;
        this->run(QString::fromLatin1(c.action));

        QStringList names;
        for (const QVariantList& args : std::as_const(opened))
            names << args.value(run ? 2 : 6).toString();
        EXPECT_EQ(names, c.opened);
        EXPECT_EQ(selected(), c.selectedAfter);
        // Only a failing window brings up a message box. Esc and an abort end the loop without
        // one, so their rows leave box empty.
        EXPECT_EQ(boxes.texts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        EXPECT_FALSE(list->changeDetached()) << "the change handler is back";
        // A run call hands over database, schema, name and type. A synonym call starts with the
        // place of the new synonym, an empty name and the define page, and then names the target
        // by database, schema, name and type.
        const QVariantList first =
            run ? QVariantList{u"Sales"_s, u"s2"_s, u"P1"_s, 51}
                : QVariantList{u"Sales"_s, u"dbo"_s, QString(), int(omDefine), u"Sales"_s, u"s1"_s, u"V1"_s, u"VIEW"_s};
        EXPECT_EQ(opened.value(0), first) << "a new synonym in the session's database and schema, aimed at the item";
        // A row that stops after one synonym has no progress[1], so the text is checked only when
        // at least two windows were tried.
        if (names.size() > 1) {
            EXPECT_EQ(progress[run ? 0 : 1], loop) << "progress before each item";
        }
    }
}

TEST_F(ListActions, BulkCopyGetsEverySelectedObjectInItsParts)
{
    fill(false);
    // The blanks around the caption and its parts must be trimmed before the hand-over. The dot
    // inside the caption must not be taken for a break between schema and name.
    w->lstObject()->addItem(TqvListItem{u" order.lines "_s, {u" Sales"_s, u"dbo "_s, u"TABLE"_s}, 45});
    w->lstObject()->setSelected(3, true);
    w->mnuObjectClick();
    EXPECT_FALSE(w->ObjectAction(u"actLoad"_s)->isEnabled()) << "no bulk-copy window registered";

    QList<BulkLoadItem> handed;
    TfrmObject::SetBulkLoadOpener([&](TfrmObject&, const QList<BulkLoadItem>& objects) { handed = objects; });
    // Registering the opener does not change the action by itself. The menu has to be decided
    // again before the entry becomes enabled.
    w->mnuObjectClick();
    ASSERT_TRUE(w->ObjectAction(u"actLoad"_s)->isEnabled());
    EXPECT_EQ(w->ObjectAction(u"actLoad"_s)->text(), u"BCP(&L)"_s);
    run(u"actLoad"_s);
    EXPECT_EQ(handed, (QList<BulkLoadItem>{{u"Sales"_s, u"s1"_s, u"V1"_s},
                                           {u"Sales"_s, u"s2"_s, u"IX1"_s},
                                           {u"Sales"_s, u"s3"_s, u"T1"_s},
                                           {u"Sales"_s, u"dbo"_s, u"order.lines"_s}}))
        << "views and indexes go like tables; a name holding a dot stays whole";
}

TEST_F(ListActions, NewObjectTakesTheTypeTheSenderCarries)
{
    fill(true);
    // Creating an object needs no selected item. Type and place come from the tree node and the
    // session, so the list is left without a selection here.
    w->lstObject()->clearSelection();
    w->mnuObjectClick();
    QAction* newEntry = w->ObjectAction(u"actNew"_s);
    ASSERT_NE(newEntry, nullptr);
    EXPECT_TRUE(newEntry->isVisible()) << "a kind list shows the single entry";
    EXPECT_FALSE(w->mnuNew1()->menuAction()->isVisible());
    newEntry->trigger();
    ASSERT_EQ(opened.size(), 1);
    // The name is empty because the object does not exist yet. The last argument is the table name
    // that an index window expects, also empty, whereas the new view below gets the number 0 in
    // that place.
    EXPECT_EQ(opened[0], (QVariantList{u"Sales"_s, u"dbo"_s, QString(), int(omDefine), QString()}))
        << "an index, from the index kind node";

    QAction* view = w->mnuNew1()->findChild<QAction*>(u"actNewView"_s);
    ASSERT_NE(view, nullptr);
    // The type travels in the action's data and takes precedence over the current node: 47 yields
    // a view although the tree still stands on the index kind node. The submenu is hidden in a
    // kind list, but its actions can still be triggered.
    EXPECT_EQ(view->data().toInt(), 47);
    view->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], (QVariantList{u"Sales"_s, u"dbo"_s, QString(), int(omDefine), 0}));
}

TEST_F(ListActions, MenuEntriesForATableInAKindList)
{
    fill(true);
    const QSignalBlocker quiet(w->lstTree());
    // The index kind node is turned into a table kind node instead of building another tree. The
    // blocker above keeps this edit from reaching the window as a tree change.
    w->lstTree()->currentItem()->setText(0, u"TABLE"_s);
    static_cast<TqvTreeNode*>(w->lstTree()->currentItem())->setImageIndex(45);
    TqvListView* list = w->lstObject();
    list->clearSelection();
    list->setSelected(2, true);
    w->mnuObjectClick();
    QStringList entries;
    // The menu is flattened to one text per entry, with "x " in front of a disabled one, and
    // hidden entries are dropped. Separators are tested first, so they are listed whether or not
    // they are visible.
    for (QAction* a : w->mnuObject()->actions()) {
        if (a->isSeparator())
            entries << u"-"_s;
        else if (a->isVisible())
            entries << (a->isEnabled() ? QString() : u"x "_s) + a->text();
    }
    EXPECT_EQ(entries,
              (QStringList{u"新規作成(&N)"_s, u"x コピー(&C)"_s, u"x 貼り付け(&V)"_s, u"x 削除(&D)"_s, u"-"_s,
                           u"定義情報を開く"_s, u"データを開く"_s, u"データを開く(件数指定)"_s, u"ソースを開く"_s, u"-"_s,
                           u"x スクリプト出力(&S)"_s, u"x レポート出力(&X)"_s, u"x 印刷(&P)"_s, u"x BCP(&L)"_s, u"-"_s,
                           u"x 表・列"_s, u"x 権限(&G)"_s, u"依存関係 - クロスリファレンス(&F)"_s, u"x マトリックス表(&M)"_s,
                           u"x 統計情報(&A)"_s, u"x コメントチェック(&O)"_s, u"x ユーザー定義コマンド(&U)"_s, u"-"_s,
                           u"x 実行(&E)"_s, u"シノニム作成(&Y)"_s, u"x 全文検索"_s, u"x ワークスペースに追加(&W)"_s}))
        << "commands of other windows (and the main window's 表・列) stay off until they register; the "
           "synonym window's opener is registered here";

    // popup() returns at once, unlike exec(), and the short wait gives the menu time to be laid
    // out and painted before it is grabbed. The picture is saved next to the test program.
    w->mnuObject()->popup(w->mapToGlobal(QPoint(20, 20)));
    QTest::qWait(50);
    const QString png = QDir(QCoreApplication::applicationDirPath()).filePath(u"object-menu.png"_s);
    const QImage shot = w->mnuObject()->grab().toImage();
    // The menu is closed before the assertion, so a failed save does not leave it open for the
    // following tests.
    w->mnuObject()->close();
    ASSERT_TRUE(shot.save(png));
    EXPECT_GT(shot.height(), 300);
}

TEST_F(ListActions, KeysComeFromTheMainWindowsHolders)
{
    main->Action(u"actOpen"_s)->setShortcut(QKeySequence(u"Ctrl+Shift+O"_s));
    // The two delete actions get different keys so that the test shows which one the list's delete
    // entry follows: Ctrl+Shift+D from actEditDelete, not Ctrl+Alt+D from actDelete.
    main->Action(u"actEditDelete"_s)->setShortcut(QKeySequence(u"Ctrl+Shift+D"_s));
    main->Action(u"actDelete"_s)->setShortcut(QKeySequence(u"Ctrl+Alt+D"_s));
    main->Action(u"actComment"_s)->setShortcut(QKeySequence(u"Ctrl+Shift+K"_s));
    main->Action(u"actAddWorkSpace"_s)->setShortcut(QKeySequence(u"Ctrl+Shift+W"_s));
    main->Action(u"actExport"_s)->setShortcut(QKeySequence(u"Ctrl+Shift+B"_s));
    // Setting a key on the main window's actions is not enough. This call copies the keys to the
    // list window that is already open, including the key of actExport to the tree's actBackUp.
    main->SetShortCut();
    EXPECT_EQ(w->ObjectAction(u"actOpen"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+O"_s));
    EXPECT_EQ(w->ObjectAction(u"actDelete"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+D"_s))
        << "the edit menu's delete key";
    EXPECT_EQ(w->ObjectAction(u"actComment"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+K"_s));
    EXPECT_EQ(w->ObjectAction(u"actAddWorkSpace"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+W"_s));
    EXPECT_EQ(w->TreeAction(u"actBackUp"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+B"_s));
    EXPECT_EQ(w->ObjectAction(u"actCopy"_s)->shortcut(), QKeySequence(u"Ctrl+C"_s)) << "not a holder's key";
}

// This follows a key all the way from the stored settings through the main window's actions to the
// list window, where the previous test starts at the actions.
TEST_F(ListActions, StoredKeysReachTheListCommandsThatRun)
{
    struct Stored { const char* value; const char* key; const char* listAction; };
    const Stored stored[] = {
        {"ConstEnable", "Ctrl+Shift+E", "actConstEnable"},
        {"ConstDisable", "Ctrl+Shift+N", "actConstDisable"},
        {"EditDelete", "Ctrl+Shift+D", "actDelete"},
        {"ObjectOpen", "Ctrl+Shift+O", "actOpen"},
        {"AddWorkSpace", "Ctrl+Shift+W", "actAddWorkSpace"},
    };
    Registry->OpenKey(RegistryPath(u"SHORTCUT"_s), true);
    for (const Stored& s : stored)
        Registry->WriteString(QString::fromLatin1(s.value), QString::fromLatin1(s.key));
    // The holder no list takes a key from keeps its stored text but puts it on nothing.
    Registry->WriteString(u"ObjectDelete"_s, u"Ctrl+Alt+X"_s);
    Registry->CloseKey();
    // The order matters: the stored texts are first loaded into the main window's actions, and
    // only then can SetShortCut() pass them on to the list.
    LoadShortcuts();
    main->SetShortCut();
    for (const Stored& s : stored) {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(w->ObjectAction(QString::fromLatin1(s.listAction))->shortcut().toString(), QString::fromLatin1(s.key));
    }
    EXPECT_EQ(main->Action(u"actDelete"_s)->shortcut().toString(), u"Ctrl+Alt+X"_s) << "kept to be saved again";
    // Every action below the list window is searched, not just the delete entry, so the key cannot
    // turn up on some other command unnoticed.
    for (QAction* a : w->findChildren<QAction*>())
        EXPECT_NE(a->shortcut(), QKeySequence(u"Ctrl+Alt+X"_s)) << a->objectName().toStdString();

    // The constraint command behind the key is the one the list's menu runs.
    QAction* enable = w->ObjectAction(u"actConstEnable"_s);
    // The menu is searched for the very same action object, so the key and the menu entry cannot
    // drift apart into two commands.
    EXPECT_TRUE(w->mnuObject()->actions().contains(enable));
}

} // namespace fobject_actions_test

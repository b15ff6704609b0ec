/*
 * Drives a real TfrmMain holding fake child windows and checks which commands are enabled, where
 * F5 and Ctrl+O lead, and how tool bars, panes, task buttons and the window menu react. The fakes
 * count the calls they receive, so a test triggers an action, menu item or key and then reads
 * counters or widget state. Making a window a child and registering it as a connection are
 * separate steps, and connectList does both. Tests that depend on focus first show the main window
 * and wait until it is active, then activate the child and focus its editor.
 */
#include "controls/qvsub_editor.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/fmain.h"
#include "shell/fmain_actions.h"
#include "shell/iexecutewindow.h"
#include "support/msgboxrecorder.h"
#include "support/qvtest.h"
#include "fmain_fakes_test.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include "shell/fmain_workspace_pane.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

namespace fmain_view_test {

using namespace Qt::StringLiterals;

namespace {
// Each test builds its own TfrmMain as a local, so the window is created after the unit and
// destroyed before it. The tools folder is a global outside the unit and is cleared separately.
class MainView : public TempHomeTest {
protected:
    void TearDown() override { SQLToolsDir.clear(); }
    QvSubScope unit;
};

// An SQL editor as the main window tells one apart: a focusable control with the editor's
// option interface.
class FakeSqlEditor : public QWidget, public IMemoOptions {
public:
    FakeSqlEditor() { setFocusPolicy(Qt::StrongFocus); }
    // The interface is implemented so that the control is recognised as an editor; no test here
    // looks at the options, hence the empty bodies.
    void AssignProp(const TqvMemoProp&) override {}
    void SetEditorPopupMenu(QMenu*) override {}
    void SetMacroList(TqvMacroList*) override {}
    void SetWriteBOM(bool) override {}
    bool CaretFreeCaret() const override { return false; }
    void SetDefaultCaretFreeCaret(bool) override {}
    void SetCodeAssist(bool, bool, int) override {}
    void SetKeyDownAltKey(bool) override {}
};

// A window holding an editor: the SQL window kind runs its execute on F5, the other kind
// has a compile command with the accelerator C.
class FakeEditorWindow : public QWidget, public IQvForm {
public:
    explicit FakeEditorWindow(const QString& caption)
    {
        setWindowTitle(caption);
        auto* layout = new QVBoxLayout(this);
        // The layout makes the editor a child of this window and the action is given it as parent,
        // so both are deleted with it. The plain pointers are valid as long as the window lives.
        editor = new FakeSqlEditor;
        layout->addWidget(editor);
        compile = new QAction(u"作成(&C)"_s, this);
        QObject::connect(compile, &QAction::triggered, [this] { ++compiles; });
    }
    // Agrees to being closed, so closing the main window or a child does not stop at a question.
    bool CloseQuery() override { return true; }
    void ReloadRequest() override { ++reloads; }
    FakeSqlEditor* editor = nullptr;
    QAction* compile = nullptr;
    int compiles = 0;
    int reloads = 0;
};

// Adds the execute interface to the editor window and inherits its compile action as well. Having
// both lets a test show that a disabled execute does not fall back to compiling.
class FakeSqlWindow : public FakeEditorWindow, public IExecuteWindow {
public:
    using FakeEditorWindow::FakeEditorWindow;
    bool ExecuteEnabled() const override { return canExecute; }
    void Execute() override { ++executes; }
    bool canExecute = true;
    int executes = 0;
};

// The MDI area wraps the widget in a sub window and takes ownership of it, so tests create
// children with new and do not delete them. The sub window is returned because activation works on
// it and not on the widget.
QMdiSubWindow* addChild(TfrmMain& main, QWidget* w)
{
    QMdiSubWindow* sub = main.mdiArea()->addSubWindow(w);
    sub->show();
    return sub;
}

// Version and edition are set before AddConnection because the commands are updated when the
// connection is added; a later change would not show until the next update. The defaults describe
// an ordinary version 13 server.
FakeObjectList* connectList(TfrmMain& main, const QString& label, int version = 13, bool azure = false)
{
    auto* list = new FakeObjectList(label);
    list->version = version;
    list->azure = azure;
    addChild(main, list);
    main.AddConnection(list, label);
    return list;
}

// Every opener registered, so that the enabling rules alone decide.
void registerAllOpeners(TfrmMain& main)
{
    // A command that has an opener kind stays disabled until an opener is registered, whatever the
    // connection. The registered function does nothing because the commands are not triggered in
    // the tests that use this.
    for (const MainActionDef& def : MainActionTable()) {
        if (def.opener != ActionOpener::None)
            main.SetWindowOpener(QString::fromUtf16(def.name), [](QWidget*) {});
    }
}

// Looks up a name among the actions first and then among the menu and button items; a name found
// in neither fails the test instead of passing as enabled. The result keeps the order of the names
// given, so an expected list has to follow that order too.
QStringList disabledOf(const TfrmMain& main, std::initializer_list<const char*> names)
{
    QStringList off;
    for (const char* name : names) {
        const QString n = QString::fromLatin1(name);
        const QAction* a = main.Action(n) ? main.Action(n) : main.Item(n);
        if (!a)
            ADD_FAILURE() << "no command " << name;
        else if (!a->isEnabled())
            off.append(n);
    }
    return off;
}
}

TEST_F(MainView, MenuUpdateFollowsConnectionVersionAzureAndToolPaths)
{
    // The order here fixes the order of the expected lists below. actToolCommandSetup appears in
    // none of them, which checks that it stays enabled even without a connection.
    const auto controls = {
        "btnNewTable",      "btnNewSynonym",    "btnNewSequence",    "actDBCommit",     "actDBLogoff",
        "actViewSQL",       "actViewComp",      "actViewSQLCatch",   "actViewSQLCRUD",  "actViewMS",
        "actViewMSDTS",     "actViewMSProfiler", "actAdminUser",     "actAdminDatabase", "actAdminStorage",
        "actAdminSession",  "actAdminLock",     "actAdminBackup",    "actAdminLoad",    "actAdminJob",
        "actAdminRestore",  "actAdminAttach",   "actToolCommandSetup", "mnuReload",
    };
    const QStringList toolsOff{u"actViewMS"_s, u"actViewMSDTS"_s, u"actViewMSProfiler"_s};
    struct Case {
        const char* why;
        int version;   // 0: no connection
        bool azure;
        bool tools;
        // Keeps the connection but empties the connection box, a state that differs from having no
        // connection at all.
        bool noSelection;
        QStringList disabled;
    };
    // Synonyms start at version 9 and sequences at 11: version 8 lists both buttons, 9 only the
    // sequence, 11 neither. The Azure case is version 12 and still loses sequences, so the edition
    // counts besides the number. The first case has existing tool files, so its tool commands are
    // off for lack of a connection. In the last case version 13 does not help without a chosen
    // connection, while commands such as btnNewTable and actViewSQL stay enabled because a
    // connection exists.
    const Case cases[] = {
        {"no connection", 0, false, true, false,
         {u"btnNewTable"_s, u"btnNewSynonym"_s, u"btnNewSequence"_s, u"actDBCommit"_s, u"actDBLogoff"_s,
          u"actViewSQL"_s, u"actViewComp"_s, u"actViewSQLCatch"_s, u"actViewSQLCRUD"_s, u"actViewMS"_s,
          u"actViewMSDTS"_s, u"actViewMSProfiler"_s, u"actAdminUser"_s, u"actAdminDatabase"_s,
          u"actAdminStorage"_s, u"actAdminSession"_s, u"actAdminLock"_s, u"actAdminBackup"_s, u"actAdminLoad"_s,
          u"actAdminJob"_s, u"actAdminRestore"_s, u"actAdminAttach"_s, u"mnuReload"_s}},
        {"SQL Server 2000 has neither synonyms nor sequences", 8, false, false, false,
         QStringList{u"btnNewSynonym"_s, u"btnNewSequence"_s} + toolsOff},
        {"version 9 has synonyms", 9, false, false, false, QStringList{u"btnNewSequence"_s} + toolsOff},
        {"version 11 with the client tools has everything", 11, false, true, false, {}},
        {"Azure keeps user and database information only", 12, true, true, false,
         {u"btnNewSequence"_s, u"actViewSQLCatch"_s, u"actViewSQLCRUD"_s, u"actViewMSProfiler"_s,
          u"actAdminStorage"_s, u"actAdminSession"_s, u"actAdminLock"_s, u"actAdminBackup"_s, u"actAdminLoad"_s,
          u"actAdminJob"_s, u"actAdminRestore"_s, u"actAdminAttach"_s}},
        {"connections but none chosen", 13, false, false, true,
         QStringList{u"btnNewSynonym"_s, u"btnNewSequence"_s} + toolsOff
             + QStringList{u"actAdminUser"_s, u"actAdminDatabase"_s, u"actAdminStorage"_s, u"actAdminSession"_s,
                           u"actAdminLock"_s, u"actAdminBackup"_s, u"actAdminLoad"_s}},
    };
    const QString tool = home.path() + u"/tool"_s;
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement. The enabling rule asks only for a file that exists.
    QFile(tool).open(QIODevice::WriteOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new window for each case, so that no connection or opener is left over from the case
        // before.
        TfrmMain main;
        // Set after the window's start, which finds the tools and loads the options.
        Option.MS_EXE = Option.DTS_EXE = Option.SPF_EXE = c.tools ? tool : home.path() + u"/no-tool"_s;
        // Commit and rollback follow the connection box only with the auto-transaction option.
        Option.AutoTran = true;
        // Registered before the connection, so that the update made when the connection is added
        // already sees the openers.
        registerAllOpeners(main);
        if (c.version > 0)
            connectList(main, u"sa @ srv.db"_s, c.version, c.azure);
        if (c.noSelection) {
            // Index -1 means no entry is chosen. The commands are then updated explicitly, so that
            // the check sees the state for the empty box.
            main.cmbDBName()->setCurrentIndex(-1);
            main.MenuUpdate();
        }
        EXPECT_EQ(disabledOf(main, controls), c.disabled);
    }
}

TEST_F(MainView, ToolCommandsNeedTheirProgramPaths)
{
    TfrmMain main;
    Option.MS_EXE = home.path() + u"/ssms"_s;
    QFile(Option.MS_EXE).open(QIODevice::WriteOnly);
    Option.DTS_EXE.clear();
    Option.SPF_EXE.clear();
    // Adding the connection also updates the commands, which picks up the paths set just above. An
    // empty path counts as no program, in the same way as a path to a missing file.
    connectList(main, u"sa @ srv.db"_s);
    EXPECT_EQ(disabledOf(main, {"actViewMS", "actViewMSDTS", "actViewMSProfiler"}),
              (QStringList{u"actViewMSDTS"_s, u"actViewMSProfiler"_s}));
}

TEST_F(MainView, OpenersEnableTheirCommandsAndOpenOnTheCurrentConnection)
{
    TfrmMain main;
    QList<QWidget*> openedOn;
    // Without an opener the command is off even though it needs no connection; registering one
    // updates it without a call to MenuUpdate.
    EXPECT_FALSE(main.Action(u"actToolScriptOption"_s)->isEnabled()) << "no opener yet";
    main.SetWindowOpener(u"actToolScriptOption"_s, [&openedOn](QWidget* current) { openedOn.append(current); });
    ASSERT_TRUE(main.Action(u"actToolScriptOption"_s)->isEnabled()) << "needs no connection";
    main.Action(u"actToolScriptOption"_s)->trigger();
    // The opener receives the current connection's window, or a null pointer when there is none,
    // so openers of commands that work without a connection must accept null.
    EXPECT_EQ(openedOn, QList<QWidget*>{nullptr});

    main.SetWindowOpener(u"actViewSQL"_s, [&openedOn](QWidget* current) { openedOn.append(current); });
    EXPECT_FALSE(main.Action(u"actViewSQL"_s)->isEnabled()) << "no connection";
    FakeObjectList* list = connectList(main, u"sa @ srv.db"_s);
    ASSERT_TRUE(main.Action(u"actViewSQL"_s)->isEnabled());
    EXPECT_FALSE(main.Action(u"actViewScript"_s)->isEnabled()) << "without an opener it stays disabled";
    main.Action(u"actViewSQL"_s)->trigger();
    EXPECT_EQ(openedOn, (QList<QWidget*>{nullptr, list}));

    // A null function takes the opener away, and the command is updated in the same call although
    // the connection is still there.
    main.SetWindowOpener(u"actViewSQL"_s, nullptr);
    EXPECT_FALSE(main.Action(u"actViewSQL"_s)->isEnabled()) << "an opener taken back disables again";
    EXPECT_FALSE(main.HasWindowOpener(u"actViewSQL"_s));
}

TEST_F(MainView, ShortcutsAndListStyleReachEveryObjectList)
{
    TfrmMain main;
    FakeObjectList* first = connectList(main, u"sa @ a.db"_s);
    FakeObjectList* second = connectList(main, u"sa @ b.db"_s);
    // A child that is not an object list sits among the others, so the walk over the windows has
    // to pass over it without trouble.
    addChild(main, new FakeForm(u"not a list"_s));
    main.SetShortCut();
    EXPECT_EQ(first->shortcutCopies, 1);
    EXPECT_EQ(second->shortcutCopies, 1);

    main.Item(u"mnuDispReport"_s)->trigger();
    EXPECT_EQ(first->listStyle, IObjectListWindow::ListStyle::Report);
    EXPECT_EQ(second->listStyle, IObjectListWindow::ListStyle::Report);
    EXPECT_TRUE(main.Item(u"mnuDispReport"_s)->isChecked());
    // The two styles exclude each other: choosing the list style must also remove the check mark
    // from the report item.
    main.Item(u"mnuDispList"_s)->trigger();
    EXPECT_EQ(first->listStyle, IObjectListWindow::ListStyle::List);
    EXPECT_EQ(second->listStyle, IObjectListWindow::ListStyle::List);
    EXPECT_FALSE(main.Item(u"mnuDispReport"_s)->isChecked());
}

TEST_F(MainView, NewObjectButtonsAskTheCurrentListAndTellFailures)
{
    TfrmMain main;
    main.Item(u"btnNewTable"_s)->trigger();   // no connection: nothing to ask
    FakeObjectList* list = connectList(main, u"sa @ srv.db"_s);
    main.Item(u"btnNewSynonym"_s)->trigger();
    main.Item(u"btnNewConst"_s)->trigger();
    // The fake records the code each button passes on: 60 for btnNewSynonym and 66 for
    // btnNewConst. The earlier click without a connection leaves no entry, as there was no list to
    // ask.
    EXPECT_EQ(list->newObjects, (QList<int>{60, 66}));
    list->newObjectFails = true;
    // The recorder must exist before the trigger to catch the message. The failure has to end as a
    // message, since an exception must not travel through Qt's signal delivery.
    const MsgBoxRecorder boxes;
    EXPECT_NO_THROW(main.Item(u"btnNewView"_s)->trigger());
    EXPECT_EQ(boxes.texts(), QStringList{u"no window for that type"_s}) << "told, not swallowed";
}

TEST_F(MainView, ReloadRunsTheSqlWindowsExecuteOnlyForF5InItsEditor)
{
    TfrmMain main;
    FakeObjectList* list = connectList(main, u"sa @ srv.db"_s);
    auto* sqlWindow = new FakeSqlWindow(u"SQL"_s);
    QMdiSubWindow* sqlSub = addChild(main, sqlWindow);
    main.show();
    // Keyboard focus is given out only in an active window, so the focus set below would not take
    // effect earlier. The ASSERT on the focus widget stops the test here, where later failures
    // would be misleading.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.mdiArea()->setActiveSubWindow(sqlSub);
    sqlWindow->editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), sqlWindow->editor);

    // The argument tells the key from the menu: true stands for F5 and takes the focused editor
    // into account, false for a choice from the menu.
    main.mnuReloadClick(true);
    EXPECT_EQ(sqlWindow->executes, 1);
    EXPECT_EQ(sqlWindow->reloads, 0);

    sqlWindow->canExecute = false;
    main.mnuReloadClick(true);
    EXPECT_EQ(sqlWindow->executes, 1) << "a disabled execute runs nothing";
    EXPECT_EQ(sqlWindow->reloads, 0) << "and reloads nothing";
    EXPECT_EQ(sqlWindow->compiles, 0);

    // The editor still has the focus and execute is still disabled, yet the window reloads, so
    // with false the focus is not considered.
    main.mnuReloadClick(false);
    EXPECT_EQ(sqlWindow->reloads, 1) << "chosen from the menu the active window reloads";

    // The key itself, through the shortcut of the menu item.
    sqlWindow->canExecute = true;
    // Sent to the editor as a real key press, so it also proves that the editor's focus does not
    // keep the shortcut from the menu item. The count goes from 1 to 2.
    QTest::keyClick(sqlWindow->editor, Qt::Key_F5);
    EXPECT_EQ(sqlWindow->executes, 2);

    // F5 in the object list reloads the list.
    main.mdiArea()->setActiveSubWindow(main.mdiArea()->subWindowList().first());
    // The list needs to hold the focus itself, otherwise the editor of the SQL window could still
    // be taken as the target of the key.
    list->setFocusPolicy(Qt::StrongFocus);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_EQ(list->reloads, 1);
    EXPECT_EQ(sqlWindow->executes, 2);
}

TEST_F(MainView, F5InAnotherWindowsEditorRunsItsCompileCommand)
{
    TfrmMain main;
    connectList(main, u"sa @ srv.db"_s);
    // This window lacks the execute interface, so F5 in its editor has to find the compile action
    // instead. The active window is not reloaded in that case.
    auto* window = new FakeEditorWindow(u"dbo.T1"_s);
    QMdiSubWindow* sub = addChild(main, window);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.mdiArea()->setActiveSubWindow(sub);
    window->editor->setFocus();
    main.mnuReloadClick(true);
    EXPECT_EQ(window->compiles, 1);
    EXPECT_EQ(window->reloads, 0);
    // Triggering a disabled action has no effect, so the count must stay at 1.
    window->compile->setEnabled(false);
    main.mnuReloadClick(true);
    EXPECT_EQ(window->compiles, 1);
}

TEST_F(MainView, TaskPopupActivatesTheClickedButtonsWindowWhichCloseCloses)
{
    TfrmMain main;
    // QPointer turns null when the sub window is deleted, which lets the test see which window was
    // really closed without touching a dangling pointer.
    QList<QPointer<QMdiSubWindow>> subs;
    for (const QString& caption : {u"first"_s, u"second"_s, u"third"_s}) {
        QMdiSubWindow* sub = addChild(main, new FakeForm(caption));
        subs.append(sub);
        // A task button is a tool bar action whose trigger activates its window. The popup relies
        // on that link to find the window that belongs to the button under the mouse.
        QAction* button = main.tolTask()->addAction(caption);
        QObject::connect(button, &QAction::triggered, &main, [&main, sub] { main.mdiArea()->setActiveSubWindow(sub); });
    }
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.mdiArea()->setActiveSubWindow(subs[2]);

    // The third window is active, so the popup must switch to the second one first. The button's
    // geometry is relative to the tool bar, and the position handed over is in the same
    // coordinates.
    QWidget* second = main.tolTask()->widgetForAction(main.tolTask()->actions()[1]);
    EXPECT_TRUE(main.popTaskPopup(second->geometry().center()));
    EXPECT_EQ(main.mdiArea()->currentSubWindow(), subs[1]);
    main.Item(u"mnuCloseWindow"_s)->trigger();
    // Closing only schedules the deletion. The pending delete events are delivered by hand, since
    // no event loop runs here, and the pointers can then be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(subs[1].isNull());
    EXPECT_FALSE(subs[0].isNull());
    EXPECT_FALSE(subs[2].isNull());
    EXPECT_FALSE(main.popTaskPopup(QPoint(-5, -5))) << "no button there";
}

TEST_F(MainView, ToolBarItemsShowAndHideTheirBarsAndResetAsksFirst)
{
    TfrmMain main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const auto barNamed = [&main](const char* name) { return main.findChild<QToolBar*>(QString::fromLatin1(name)); };
    // Collects the bars in the top area that have a line break before them, in the fixed order of
    // the names. The first row has no break, so two names, pnlTool and pnlNewObj, describe three
    // rows. A bar moved to another area is left out.
    const auto breaks = [&main, &barNamed] {
        QStringList rowStarts;
        for (const char* name : {"pnlDB", "pnlEdit", "pnlTool", "pnlAdmin", "pnlTool2", "pnlNewObj"}) {
            if (main.toolBarArea(barNamed(name)) == Qt::TopToolBarArea && main.toolBarBreak(barNamed(name)))
                rowStarts.append(QString::fromLatin1(name));
        }
        return rowStarts;
    };
    EXPECT_EQ(breaks(), (QStringList{u"pnlTool"_s, u"pnlNewObj"_s})) << "the design rows at start";

    main.Item(u"mnuTool5"_s)->trigger();
    EXPECT_TRUE(barNamed("pnlNewObj")->isHidden());
    // Called directly in place of opening the menu; it brings the check marks in line with the
    // bars that are shown.
    main.mnuDisplayClick();
    EXPECT_FALSE(main.Item(u"mnuTool5"_s)->isChecked());
    EXPECT_TRUE(main.Item(u"mnuTool6"_s)->isChecked());
    // Together with the hidden pnlNewObj this gives the reset two kinds of change to undo, the
    // position and the visibility.
    main.addToolBar(Qt::LeftToolBarArea, barNamed("pnlAdmin"));

    QString question;
    whenModal<TqvMsgDialog>([&question](TqvMsgDialog& box) {
        question = box.message();
        box.button(IDNO)->click();
    });
    main.Item(u"N6"_s)->trigger();
    EXPECT_EQ(question, u"ツールバーの位置を初期化します。よろしいですか？"_s);
    // Both changes have to survive a No, so nothing may be reset before the question is answered.
    EXPECT_EQ(main.toolBarArea(barNamed("pnlAdmin")), Qt::LeftToolBarArea) << "No changes nothing";
    EXPECT_TRUE(barNamed("pnlNewObj")->isHidden());

    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) { box.button(IDYES)->click(); });
    main.Item(u"N6"_s)->trigger();
    EXPECT_EQ(main.toolBarArea(barNamed("pnlAdmin")), Qt::TopToolBarArea);
    EXPECT_FALSE(barNamed("pnlNewObj")->isHidden());
    EXPECT_EQ(breaks(), (QStringList{u"pnlTool"_s, u"pnlNewObj"_s}));

    // A right click on a tool bar offers the same submenu.
    std::unique_ptr<QMenu> popup(main.createPopupMenu());
    // The menu shares the submenu's own action objects, so check marks and handlers are the same
    // in both places. createPopupMenu passes ownership to its caller, hence the unique_ptr.
    EXPECT_EQ(popup->actions(), main.Item(u"mnuToolbar"_s)->menu()->actions());
}

TEST_F(MainView, ViewItemsToggleWorkspaceTaskBarAndStatusBar)
{
    TfrmMain main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.mnuDisplayClick();
    for (const char* item : {"mnuWorkSpace", "mnuTaskBar", "mnuStsbar"})
        EXPECT_TRUE(main.Item(QString::fromLatin1(item))->isChecked()) << item;
    main.Item(u"mnuWorkSpace"_s)->trigger();
    main.Item(u"mnuTaskBar"_s)->trigger();
    main.Item(u"mnuStsbar"_s)->trigger();
    // isHidden reports whether the widget itself was hidden, so the result does not depend on its
    // parents being visible.
    EXPECT_TRUE(main.lstWorkSpace()->isHidden());
    EXPECT_TRUE(main.tolTask()->isHidden());
    EXPECT_TRUE(main.statusBar()->isHidden());
    // The second refresh must clear the marks again, which shows that they follow the widgets'
    // state in both directions.
    main.mnuDisplayClick();
    for (const char* item : {"mnuWorkSpace", "mnuTaskBar", "mnuStsbar"})
        EXPECT_FALSE(main.Item(QString::fromLatin1(item))->isChecked()) << item;
    main.Item(u"mnuWorkSpace"_s)->trigger();
    EXPECT_FALSE(main.lstWorkSpace()->isHidden());
}

TEST_F(MainView, CtrlOInAnSqlEditorJumpsToTheDefinitionOnlyThere)
{
    TfrmMain main;
    int jumps = 0;
    QObject::connect(main.Action(u"actEditJumpDefine"_s), &QAction::triggered, [&jumps] { ++jumps; });
    auto* window = new FakeEditorWindow(u"SQL"_s);
    // The line edit sits in the same window as the editor, so the active window is equal in both
    // key presses and only the focused control differs.
    auto* plain = new QLineEdit;
    window->layout()->addWidget(plain);
    QMdiSubWindow* sub = addChild(main, window);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.mdiArea()->setActiveSubWindow(sub);
    window->editor->setFocus();
    // A real key press with the focus in the editor, so the count covers the whole way from the
    // key to the action's trigger.
    QTest::keyClick(window->editor, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(jumps, 1);
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(jumps, 1) << "outside an SQL editor the key is not the popup item's";
}

TEST_F(MainView, WindowMenuListsTheChildWindowsWithTheCurrentOneChecked)
{
    TfrmMain main;
    addChild(main, new FakeForm(u"first"_s));
    // The ampersand in the caption would otherwise mark a mnemonic. It must be doubled in the menu
    // text, so "a & b" is listed as "&2 a && b", where the single one before the number is the
    // intended accelerator.
    QMdiSubWindow* second = addChild(main, new FakeForm(u"a & b"_s));
    main.mdiArea()->setActiveSubWindow(second);
    auto* menu = main.menuBar()->findChild<QMenu*>(u"mnuWindow"_s, Qt::FindDirectChildrenOnly);
    // Opened twice because the window entries are made anew at each opening. Entries that were
    // appended without removing the old ones would give 12 items the second time instead of 6 + 2
    // + 2 = 10.
    for (int opening = 0; opening < 2; ++opening) {
        // Emits the signal without showing the menu, which would need a visible window and could
        // block the test.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 10) << "six commands, two separators and the windows, made once";
        EXPECT_EQ(items[8]->text(), u"&1 first"_s);
        EXPECT_EQ(items[9]->text(), u"&2 a && b"_s);
        EXPECT_FALSE(items[8]->isChecked());
        EXPECT_TRUE(items[9]->isChecked());
    }
    // The windows follow the eight fixed entries, so index 8 is the first one. Its action must
    // activate that window, while until now the second was current.
    menu->actions()[8]->trigger();
    EXPECT_EQ(main.mdiArea()->currentSubWindow(), main.mdiArea()->subWindowList().first());
}

} // namespace fmain_view_test

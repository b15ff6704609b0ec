// The main window's commands, menus, tool-bar buttons and popup menus, built from the
// action table.
#include "shell/fmain.h"

#include "controls/qvsub_editor.h"
#include "core/qvsub_shortcut.h"
#include "core/widgets/qvhhelp.h"
#include "shell/fmain_actions.h"
#include "shell/iqvform.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// One entry of a menu: an item bound to a command, or a separator (both names null).
struct ItemDef {
    // Key under which Item() finds the entry. addItem files the command itself under this name
    // without renaming it, so its objectName stays the action's. A null here is what makes an
    // entry a separator.
    const char16_t* item;
    // Must be a name from MainActionTable(), as the menu code uses the action it looks up without
    // handling a missing one.
    const char16_t* action;
};
constexpr ItemDef kSep{nullptr, nullptr};

const ItemDef kFileItems[] = {
    {u"mnuDBCommit", u"actDBCommit"}, {u"mnuDBRollback", u"actDBRollback"},
    {u"mnuDBLogon", u"actDBLogon"},   {u"mnuDBLogoff", u"actDBLogoff"},
};

// Order here is menu order. createMenus picks out mnuEditMacroExec by its item name to give it a
// key of its own, so renaming that entry would turn it back into a plain command.
const ItemDef kEditItems[] = {
    {u"mnuEditUndo", u"actEditUndo"},
    {u"mnuEditRedo", u"actEditRedo"},
    kSep,
    {u"mnuEditCut", u"actEditCut"},
    {u"mnuEditCopy", u"actEditCopy"},
    {u"mnuEditPaste", u"actEditPaste"},
    {u"mnuEditDelete", u"actEditDelete"},
    {u"mnuEditSelectAll", u"actEditSelectAll"},
    {u"mnuEditSelectMode", u"actEditSelectMode"},
    kSep,
    {u"mnuEditFind", u"actEditFind"},
    {u"mnuEditFindNext", u"actEditFindNext"},
    {u"mnuEditFindPrev", u"actEditFindPrev"},
    {u"mnuEditReplace", u"actEditReplace"},
    {u"N7", u"actEditFindClear"},
    {u"G1", u"actEditJump"},
    kSep,
    {u"mnuEditUpperCase", u"actEditUpperCase"},
    {u"mnuEditLowerCase", u"actEditLowerCase"},
    {u"N9", u"actEditHanToZen"},
    {u"N10", u"actEditZenToHan"},
    kSep,
    {u"mnuEditIndentF", u"actEditIndentF"},
    {u"mnuEditIndentR", u"actEditIndentR"},
    {u"mnuEditComment", u"actEditComment"},
    {u"SQL1", u"actEditFormat"},
    kSep,
    {u"mnuEditMacroSave", u"actEditMacroRec"},
    {u"mnuEditMacroExec", u"actEditMacroExec"},
    {u"N11", u"actEditMacroSave"},
    {u"N12", u"actEditMacroLoad"},
    kSep,
    {u"mnuEditOpen", u"actEditJumpDefine"},
};

const ItemDef kViewItems[] = {
    {u"mnuViewSQL", u"actViewSQL"},
    {u"mnuViewScript", u"actViewScript"},
    {u"mnuViewField", u"actViewField"},
    {u"mnuViewTmplate", u"actViewTemplate"},
};

const ItemDef kAdminItems[] = {
    {u"mnuAdminUser", u"actAdminUser"},
    {u"mnuAdminSession", u"actAdminSession"},
    {u"mnuAdminLock", u"actAdminLock"},
    {u"mnuAdminStorage", u"actAdminStorage"},
    {u"mnuAdminDatabase", u"actAdminDatabase"},
    {u"mnuAdminJob", u"actAdminJob"},
    kSep,
    {u"mnuAdminBackup", u"actAdminBackup"},
    {u"mnuAdminRestore", u"actAdminRestore"},
    {u"mnuAdminLoad", u"actAdminLoad"},
    {u"mnuAdminAttach", u"actAdminAttach"},
};

const ItemDef kToolItems[] = {
    {u"mnuViewComp", u"actViewComp"},
    {u"I1", u"actToolIndexAdviser"},
    {u"mnuViewSQLCatch", u"actViewSQLCatch"},
    {u"mnuViewSQLCRUD", u"actViewSQLCRUD"},
    kSep,
    {u"ManagementStudio1", u"actViewMS"},
    {u"ManagementStudioDTS1", u"actViewMSDTS"},
    {u"N4", u"actViewMSProfiler"},
    kSep,
    {u"mnuToolOption", u"actToolOption"},
    {u"mnuToolEditorOption", u"actToolEditorOption"},
    {u"mnuToolScriptOption", u"actToolScriptOption"},
};

// These entries must stay ahead of the window list separator: updateWindowList deletes whatever
// follows it.
const ItemDef kWindowItems[] = {
    {u"mnuWindowCascade", u"actWindowCascade"},
    {u"mnuWindowTileH", u"actWindowTileH"},
    {u"mnuWindowTileV", u"actWindowTileV"},
    {u"mnuWindowMinimizeAll", u"actWindowMinimizeAll"},
    {u"mnuWindowArrange", u"actWindowArrange"},
    kSep,
    {u"mnuWindowClose", u"actWindowClose"},
};

// The editor popup lists commands only; its one item with a key of its own is made apart.
const char16_t* const kPopEditor[] = {
    u"actEditUndo",      u"actEditRedo",       nullptr,
    u"actEditCut",       u"actEditCopy",       u"actEditPaste",      u"actEditDelete",
    u"actEditSelectAll", u"actEditSelectMode", nullptr,
    u"actEditFind",      u"actEditFindNext",   u"actEditFindPrev",   u"actEditReplace",
    u"actEditFindClear", u"actEditJump",       nullptr,
    u"actEditUpperCase", u"actEditLowerCase",  u"actEditHanToZen",   u"actEditZenToHan",
    nullptr,
    u"actEditIndentF",   u"actEditIndentR",    u"actEditComment",    u"actEditFormat",
    u"actEditGetSQL",    nullptr,
    u"actEditMacroRec",  u"actEditMacroExec",  u"actEditMacroSave",  u"actEditMacroLoad",
    nullptr,
    u"actEditJumpDefine", u"actViewField",     u"actViewTemplate",
};

// Tool-bar buttons by bar; nullptr is a separator.
struct BarButtons {
    // Object name of a bar in m_bars; createToolBarButtons uses the result of bar() unchecked, so
    // the name must match exactly.
    const char16_t* bar;
    // An initializer_list only refers to its array. The arrays last as long as the program because
    // the table is a namespace-scope constant; a BarButtons filled by assignment inside a function
    // would be left dangling.
    std::initializer_list<const char16_t*> actions;
};
// The bars pnlDB and pnlNewObj are not listed because createToolBarButtons fills them by hand; it
// also appends three more buttons to pnlTool2 after these.
const BarButtons kBarButtons[] = {
    {u"pnlEdit", {u"actEditUndo", nullptr, u"actEditCut", u"actEditCopy", u"actEditPaste"}},
    {u"pnlTool", {u"actViewSQL", u"actViewScript", u"actViewField"}},
    {u"pnlAdmin",
     {u"actAdminUser", u"actAdminSession", u"actAdminLock", u"actAdminStorage", u"actAdminDatabase",
      u"actAdminJob"}},
    {u"pnlTool2", {u"actViewComp", u"actToolIndexAdviser", u"actViewSQLCRUD", u"actViewSQLCatch"}},
};

struct ToolbarItem {
    const char16_t* item;
    const char16_t* caption;
    // Passed to mnuToolClick to tell the bars apart. It is not the position in the menu: the fifth
    // entry has tag 6 and the sixth has tag 5. Tag 7 is taken by the reset item.
    int tag;
};
const ToolbarItem kToolbarItems[] = {
    {u"mnuTool1", u"標準", 1}, {u"mnuTool2", u"編集", 2},   {u"mnuTool3", u"表示", 3},
    {u"mnuTool4", u"管理", 4}, {u"mnuTool6", u"ツール", 6}, {u"mnuTool5", u"新規作成", 5},
};
}

// Gives null for an unknown name. The callers here connect to or dereference the result directly,
// so a name dropped from the action table has to be dropped from the menu and button tables too.
QAction* TfrmMain::Action(const QString& name) const
{
    return m_actions.value(name);
}

QAction* TfrmMain::Item(const QString& name) const
{
    return m_items.value(name);
}

// The commands come first because the menus and the popups look them up by name. The tool-bar
// buttons are added by createToolBarButtons, which needs the commands as well and also the bars.
void TfrmMain::createActions()
{
    createCommands();
    createMenus();
    createPopups();
}

// Makes one QAction per table row. Menus, popups and tool bars then show that same object, so
// enabling it, checking it or changing its key in one place reaches them together; only the
// entries made by proxyItem are separate objects.
void TfrmMain::createCommands()
{
    for (const MainActionDef& def : MainActionTable()) {
        const QString name = QString::fromUtf16(def.name);
        auto* action = new QAction(QString::fromUtf16(def.caption), this);
        action->setObjectName(name);
        // PortableText reads the key names the same way whatever the user's language. An empty
        // text gives an empty sequence, which means no key.
        action->setShortcut(QKeySequence(QString::fromUtf16(def.shortcut), QKeySequence::PortableText));
        const QString hint = QString::fromUtf16(def.hint);
        action->setToolTip(ShortHint(hint));
        action->setStatusTip(LongHint(hint));
        action->setProperty("category", QString::fromUtf16(def.category));
        action->setProperty("imageIndex", def.image);
        m_actions.insert(name, action);
        // Done before the category test, so the object list holders are registered along with the
        // real commands.
        ShortcutActions().Register(action);
        // A holder only keeps a key for the object list windows: it must never answer it.
        if (QString::fromUtf16(def.category) == QString::fromUtf16(kObjectListCategory)) {
            // The key has no widget to work in, since the continue also skips addAction below. It
            // skips the opener too, so a holder stays enabled and has no handler.
            action->setShortcutContext(Qt::WidgetShortcut);
            continue;
        }
        // The commands act on whatever control has the focus, in this window or in one of
        // the program's own top-level windows.
        action->setShortcutContext(Qt::ApplicationShortcut);
        // A shortcut works only while its action belongs to a widget. Adding it to the window
        // gives a key even to commands that are in no menu of the bar, such as actEditGetSQL,
        // which only the editor popup lists.
        addAction(action);
        if (def.opener != ActionOpener::None) {
            // The name is captured by value because the loop's variable is gone by the time the
            // command is triggered.
            action->setEnabled(false);
            connect(action, &QAction::triggered, this, [this, name] { runOpener(name); });
        }
    }
    // Has to come before the menus are built: proxyItem copies the checkable flag once, at
    // creation.
    m_actions.value(u"actEditSelectMode"_s)->setCheckable(true);

    // Goes through closeEvent, so the exit command asks the same questions as the window's close
    // button and can be refused by FormCloseQuery.
    connect(Action(u"actFileExit"_s), &QAction::triggered, this, &QWidget::close);
    connect(Action(u"actWindowClose"_s), &QAction::triggered, this, &TfrmMain::mnuCloseWindowClick);
    connect(Action(u"actWindowCascade"_s), &QAction::triggered, this, [this] { m_mdi->cascadeSubWindows(); });
    connect(Action(u"actHelp"_s), &QAction::triggered, this, [] { ApplicationHelpCommand(HELP_FINDER, 0); });
    // The setting is read at each click, not here, so a changed address takes effect at once. With
    // an empty address the command does nothing.
    const auto openPage = [this](const QString& actionName, const QString& setting) {
        connect(Action(actionName), &QAction::triggered, this, [setting] {
            const QString address = RootSetting(setting);
            if (!address.isEmpty())
                QDesktopServices::openUrl(QUrl(address));
        });
    };
    openPage(u"actHelpHomePageTop"_s, u"HomePageUrl"_s);
    openPage(u"actHelpHomePageTech"_s, u"TechPageUrl"_s);
    openPage(u"actHelpHomePageFAQ"_s, u"FAQPageUrl"_s);
}

// Puts the shared command into a menu and files it under a second name. The assertion is gone in
// release builds, so a mistyped action name must be caught in a debug run.
QAction* TfrmMain::addItem(QMenu* menu, const QString& itemName, const QString& actionName)
{
    QAction* command = Action(actionName);
    Q_ASSERT(command);
    menu->addAction(command);
    // Inserting an existing name replaces the earlier entry, so item names must be unique over the
    // whole menu bar and the popups.
    m_items.insert(itemName, command);
    return command;
}

// Makes a second action for a command that needs another key or caption in one place, since a
// QAction has just one of each. State flows from the command to the item through follow, and a
// click flows back through trigger. An empty caption means the command's own text is used and kept
// up to date.
QAction* TfrmMain::proxyItem(const QString& itemName, QAction* command, const QKeySequence& key,
                             const QString& caption)
{
    auto* item = new QAction(command->text(), this);
    item->setObjectName(itemName);
    item->setShortcut(key);
    item->setShortcutContext(Qt::ApplicationShortcut);
    item->setCheckable(command->isCheckable());
    // The shortcut is left out on purpose of this copying: when the user changes the command's
    // key, the item keeps the one it was given.
    const auto follow = [item, command, caption] {
        item->setText(caption.isEmpty() ? command->text() : caption);
        item->setIcon(command->icon());
        item->setToolTip(command->toolTip());
        item->setStatusTip(command->statusTip());
        item->setEnabled(command->isEnabled());
        item->setChecked(command->isChecked());
        item->setProperty("imageIndex", command->property("imageIndex"));
    };
    follow();
    // The item is the context object, so the connection ends with it and follow never runs on a
    // deleted item.
    connect(command, &QAction::changed, item, follow);
    connect(item, &QAction::triggered, command, [command] {
        if (command->isEnabled())
            command->trigger();
    });
    m_items.insert(itemName, item);
    return item;
}

// Keeps at most one child window's menu in the bar; m_mergedMenu remembers which. When the last
// child is gone, sub and the current window are both null, so wanted becomes null and the old menu
// is taken out without a replacement.
void TfrmMain::MergeChildMenu(QMdiSubWindow* sub)
{
    // Activating a window that is not a child window (a dialog) passes null: the bar keeps
    // the menu of the child that stays current.
    if (!sub && m_mdi->currentSubWindow())
        return;
    auto* form = sub ? dynamic_cast<IQvForm*>(sub->widget()) : nullptr;
    QMenu* menu = form ? form->MergedMenu() : nullptr;
    QAction* wanted = menu ? menu->menuAction() : nullptr;
    // Moving between windows that give the same menu, or none, leaves the bar untouched.
    if (wanted == m_mergedMenu)
        return;
    if (m_mergedMenu)
        menuBar()->removeAction(m_mergedMenu);
    m_mergedMenu = wanted;
    if (wanted) {
        // The menu goes just before mnuAdmin, found by the object name that createMenus gives it.
        // If that name were not found, insertAction with null would append the menu at the end of
        // the bar.
        QMenu* admin = menuBar()->findChild<QMenu*>(u"mnuAdmin"_s);
        menuBar()->insertAction(admin ? admin->menuAction() : nullptr, wanted);
    }
}

// The order of the topMenu calls is the order on the bar, and within a menu the order of the add
// calls is the order shown. Names put into m_items here are the ones Item() answers to.
void TfrmMain::createMenus()
{
    QMenuBar* menus = menuBar();
    menus->setObjectName(u"mnuMain"_s);
    const auto addItems = [this](QMenu* menu, std::span<const ItemDef> items) {
        for (const ItemDef& def : items) {
            if (!def.item)
                menu->addSeparator();
            else
                (void)addItem(menu, QString::fromUtf16(def.item), QString::fromUtf16(def.action));
        }
    };
    const auto topMenu = [menus](const QString& name, const QString& caption) {
        QMenu* menu = menus->addMenu(caption);
        menu->setObjectName(name);
        return menu;
    };

    QMenu* file = topMenu(u"mnuFile"_s, u"ファイル(&F)"_s);
    addItems(file, kFileItems);
    file->addSeparator();
    QMenu* recent = file->addMenu(u"最近開いたオブジェクト"_s);
    recent->setObjectName(u"mnuRecentObject"_s);
    recent->menuAction()->setToolTip(u"現在の接続先で最近表示したオブジェクト10件を表示します。"_s);
    recent->menuAction()->setStatusTip(recent->menuAction()->toolTip());
    // The ten slots are made once and stay hidden while empty. They are filed as mnuRecentObject0
    // to mnuRecentObject9; the name without a digit is the submenu itself.
    for (int i = 0; i < 10; ++i) {
        QAction* slot = recent->addAction(QString());
        slot->setObjectName(u"mnuRecentObject"_s + QString::number(i));
        slot->setVisible(false);
        m_items.insert(slot->objectName(), slot);
    }
    m_items.insert(u"mnuRecentObject"_s, recent->menuAction());
    file->addSeparator();
    (void)addItem(file, u"mnuFileExit"_s, u"actFileExit"_s);

    QMenu* edit = topMenu(u"mnuEdit"_s, u"編集(&E)"_s);
    // Runs its own loop instead of addItems because one entry becomes a proxy.
    for (const ItemDef& def : kEditItems) {
        if (!def.item)
            edit->addSeparator();
        else if (QStringView(def.item) == u"mnuEditMacroExec")
            // The menu item answers Ctrl+M; the command keeps its own key as well.
            edit->addAction(proxyItem(u"mnuEditMacroExec"_s, Action(u"actEditMacroExec"_s), QKeySequence(u"Ctrl+M"_s)));
        else
            (void)addItem(edit, QString::fromUtf16(def.item), QString::fromUtf16(def.action));
    }

    QMenu* view = topMenu(u"mnuDisplay"_s, u"表示(&V)"_s);
    connect(view, &QMenu::aboutToShow, this, &TfrmMain::mnuDisplayClick);
    addItems(view, kViewItems);
    view->addSeparator();
    m_mnuToolbar = view->addMenu(u"ツールバー"_s);
    m_mnuToolbar->setObjectName(u"mnuToolbar"_s);
    m_items.insert(u"mnuToolbar"_s, m_mnuToolbar->menuAction());
    for (const ToolbarItem& t : kToolbarItems) {
        QAction* item = m_mnuToolbar->addAction(QString::fromUtf16(t.caption));
        item->setObjectName(QString::fromUtf16(t.item));
        item->setCheckable(true);
        item->setData(t.tag);
        const int tag = t.tag;
        connect(item, &QAction::triggered, this, [this, tag] { mnuToolClick(tag); });
        m_items.insert(item->objectName(), item);
    }
    m_mnuToolbar->addSeparator();
    QAction* reset = m_mnuToolbar->addAction(u"位置の初期化"_s);
    reset->setObjectName(u"N6"_s);
    reset->setData(7);
    // Shares the handler of the bar items, with 7 as the tag that belongs to no bar.
    connect(reset, &QAction::triggered, this, [this] { mnuToolClick(7); });
    m_items.insert(u"N6"_s, reset);
    // The slot hangs on triggered, which setChecked does not emit. Code can therefore set the
    // check mark to match the real state without running the handler.
    const auto checkItem = [this, view](const QString& name, const QString& caption, void (TfrmMain::*slot)()) {
        QAction* item = view->addAction(caption);
        item->setObjectName(name);
        item->setCheckable(true);
        item->setChecked(true);
        connect(item, &QAction::triggered, this, slot);
        m_items.insert(name, item);
        return item;
    };
    checkItem(u"mnuWorkSpace"_s, u"ワークスペース"_s, &TfrmMain::mnuWorkSpaceClick);
    checkItem(u"mnuTaskBar"_s, u"タスクバー"_s, &TfrmMain::mnuTaskBarClick);
    checkItem(u"mnuStsbar"_s, u"ステータスバー"_s, &TfrmMain::mnuStsbarClick);
    view->addSeparator();
    // Radio items that show the style last chosen here; none is marked before a choice.
    auto* styles = new QActionGroup(view);
    // Elements of a braced list are evaluated left to right, which puts the list item above the
    // report item in the menu.
    for (QAction* style : {checkItem(u"mnuDispList"_s, u"一覧(&L)"_s, &TfrmMain::mnuDispListClick),
                           checkItem(u"mnuDispReport"_s, u"詳細(&D)"_s, &TfrmMain::mnuDispReportClick)}) {
        // checkItem leaves its items checked. The mark is removed before the item joins the
        // exclusive group, so the group starts with no current item.
        style->setChecked(false);
        style->setActionGroup(styles);
    }
    view->addSeparator();
    QAction* reload = view->addAction(u"最新の情報に更新(&R)"_s);
    reload->setObjectName(u"mnuReload"_s);
    reload->setShortcut(QKeySequence(Qt::Key_F5));
    reload->setShortcutContext(Qt::ApplicationShortcut);
    connect(reload, &QAction::triggered, this, [this] {
        // The flag is read and cleared in one step, so one key press counts for one reload and a
        // later click on the menu item passes false.
        const bool byKey = std::exchange(m_reloadByF5, false);
        mnuReloadClick(byKey);
    });
    m_items.insert(u"mnuReload"_s, reload);

    QMenu* admin = topMenu(u"mnuAdmin"_s, u"管理(&A)"_s);
    addItems(admin, kAdminItems);

    QMenu* tool = topMenu(u"mnuTool"_s, u"ツール(&T)"_s);
    m_mnuCommandMenu = tool->addMenu(u"ユーザー定義コマンド"_s);
    m_mnuCommandMenu->setObjectName(u"mnuCommandMenu"_s);
    // Added first, so it stands above the setup item. The kept pointer gives a fixed place before
    // which entries can be inserted; m_mnuTB2 does the same for the report menu.
    m_mnuTB1 = m_mnuCommandMenu->addSeparator();
    m_mnuTB1->setObjectName(u"mnuTB1"_s);
    (void)addItem(m_mnuCommandMenu, u"mnuCommandSetup"_s, u"actToolCommandSetup"_s);
    m_mnuReportMenu = tool->addMenu(u"レポート出力"_s);
    m_mnuReportMenu->setObjectName(u"mnuReportMenu"_s);
    m_mnuTB2 = m_mnuReportMenu->addSeparator();
    m_mnuTB2->setObjectName(u"mnuTB2"_s);
    (void)addItem(m_mnuReportMenu, u"mnuReportSetup"_s, u"actToolReportSetup"_s);
    addItems(tool, kToolItems);

    m_mnuWindow = topMenu(u"mnuWindow"_s, u"ウィンドウ(&W)"_s);
    addItems(m_mnuWindow, kWindowItems);
    // Must be the last thing added to this menu, as it marks where the window list begins.
    m_windowListStart = m_mnuWindow->addSeparator();
    connect(m_mnuWindow, &QMenu::aboutToShow, this, &TfrmMain::updateWindowList);

    QMenu* help = topMenu(u"mnuHelp"_s, u"ヘルプ(&H)"_s);
    (void)addItem(help, u"mnuHelpContents"_s, u"actHelp"_s);
    help->addSeparator();
    m_mnuHelpHomePage = help->addMenu(u"ホームページを開く"_s);
    m_mnuHelpHomePage->setObjectName(u"mnuHelpHomePage"_s);
    m_items.insert(u"mnuHelpHomePage"_s, m_mnuHelpHomePage->menuAction());
    help->addSeparator();
    (void)addItem(help, u"mnuHelpAbout"_s, u"actHelpAbout"_s);
    (void)addItem(help, u"S1"_s, u"actHelpSupport"_s);

    QAction* news = menus->addAction(u"新機能(&N)"_s);
    news->setObjectName(u"mnuNewFeatures"_s);
    // The topic alone: the help window has no contents pane to open beside it.
    connect(news, &QAction::triggered, this, [] { ApplicationHelpContext(50); });
    m_items.insert(u"mnuNewFeatures"_s, news);

    m_mnuQvInfo = menus->addAction(u"Pelmora(&I)"_s);
    m_mnuQvInfo->setObjectName(u"mnuQvInfo"_s);
    m_items.insert(u"mnuQvInfo"_s, m_mnuQvInfo);
}

void TfrmMain::createPopups()
{
    m_popEditor = new QMenu(this);
    m_popEditor->setObjectName(u"popEditor"_s);
    // Apart from the proxy for actEditJumpDefine, the popup shows the same actions as the menu
    // bar, so their state needs no separate update.
    for (const char16_t* name : kPopEditor) {
        if (!name)
            m_popEditor->addSeparator();
        else if (QStringView(name) == u"actEditJumpDefine")
            m_popEditor->addAction(proxyItem(u"popEditJumpDefine"_s, Action(u"actEditJumpDefine"_s),
                                             QKeySequence(u"Ctrl+O"_s)));
        else
            m_popEditor->addAction(Action(QString::fromUtf16(name)));
    }
    // Its key works only inside an SQL editor (see handleEditorKey), never program-wide.
    Item(u"popEditJumpDefine"_s)->setShortcutContext(Qt::WidgetShortcut);
    SetEditorPopupMenu(m_popEditor);

    m_popTask = new QMenu(this);
    m_popTask->setObjectName(u"popTask"_s);
    QAction* close = m_popTask->addAction(u"閉じる"_s);
    close->setObjectName(u"mnuCloseWindow"_s);
    close->setToolTip(u"閉じる"_s);
    close->setStatusTip(u"選択中のウィンドウを閉じます。"_s);
    connect(close, &QAction::triggered, this, &TfrmMain::mnuCloseWindowClick);
    m_items.insert(u"mnuCloseWindow"_s, close);
}

// Needs the commands from createCommands and the bars in m_bars, with the connection box already
// the first entry of pnlDB.
void TfrmMain::createToolBarButtons()
{
    // pnlDB holds the connection box; its commands go around it.
    QToolBar* db = bar(u"pnlDB"_s);
    // Each insertion lands directly before the box, so the bar reads logon, logoff, box, commit,
    // rollback. On an empty bar value(0) is null and insertAction would append instead.
    QAction* box = db->actions().value(0);
    db->insertAction(box, Action(u"actDBLogon"_s));
    db->insertAction(box, Action(u"actDBLogoff"_s));
    db->addAction(Action(u"actDBCommit"_s));
    db->addAction(Action(u"actDBRollback"_s));

    for (const BarButtons& def : kBarButtons) {
        QToolBar* target = bar(QString::fromUtf16(def.bar));
        for (const char16_t* name : def.actions) {
            if (!name)
                target->addSeparator();
            else
                target->addAction(Action(QString::fromUtf16(name)));
        }
    }
    // Two tool buttons have shorter captions than their commands.
    QToolBar* tool2 = bar(u"pnlTool2"_s);
    // The empty key sequence leaves the shortcut to the command alone; the fixed caption survives
    // later changes of the command's text.
    tool2->addAction(proxyItem(u"btnViewMS"_s, Action(u"actViewMS"_s), QKeySequence(), u"Management Studio"_s));
    tool2->addAction(Action(u"actViewMSDTS"_s));
    tool2->addAction(
        proxyItem(u"btnViewMSProfiler"_s, Action(u"actViewMSProfiler"_s), QKeySequence(), u"Profiler"_s));

    QToolBar* newObj = bar(u"pnlNewObj"_s);
    for (const NewObjectButtonDef& def : NewObjectButtons()) {
        auto* button = new QAction(QString::fromUtf16(def.hint), this);
        const QString name = QString::fromUtf16(def.name);
        button->setObjectName(name);
        button->setToolTip(QString::fromUtf16(def.hint));
        button->setStatusTip(QString::fromUtf16(def.hint));
        button->setData(def.objType);
        button->setProperty("imageIndex", def.objType);
        // The object type serves three purposes: action data, picture index and the argument of
        // btnNewClick.
        const int type = def.objType;
        connect(button, &QAction::triggered, this, [this, type] { btnNewClick(type); });
        newObj->addAction(button);
        // The tool button exists only once the action is on the bar, so this has to follow
        // addAction. Button and action share one object name.
        newObj->widgetForAction(button)->setObjectName(name);
        m_items.insert(name, button);
    }
}

// Must run after createCommands and createToolBarButtons, since the new-object buttons are looked
// up through Item(). Setting a command's icon emits changed, which carries the picture on to its
// proxies, so these need no line of their own.
void TfrmMain::SetActionImages()
{
    for (const MainActionDef& def : MainActionTable()) {
        // An index of -1 leaves the action without a picture.
        if (def.image >= 0)
            Action(QString::fromUtf16(def.name))->setIcon(m_imgButton.icon(def.image));
    }
    for (const NewObjectButtonDef& def : NewObjectButtons())
        Item(QString::fromUtf16(def.name))->setIcon(m_imgButton.icon(def.objType));
}

// Gives null when no bar has that object name.
QToolBar* TfrmMain::bar(const QString& name) const
{
    for (QToolBar* b : m_bars) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

void TfrmMain::updateWindowList()
{
    // The list of child windows follows the separator and is made anew at each opening.
    const QList<QAction*> items = m_mnuWindow->actions();
    // The loop walks a copy of the list, so removing actions does not shift the indexes. With the
    // seven fixed entries the separator has index 7 and deletion starts at 8. Were the separator
    // missing, indexOf would give -1 and the fixed commands would be deleted as well.
    for (qsizetype i = items.indexOf(m_windowListStart) + 1; i < items.size(); ++i) {
        m_mnuWindow->removeAction(items[i]);
        // removeAction only detaches the action, which would otherwise live on as a child of the
        // menu and pile up with each opening.
        items[i]->deleteLater();
    }
    // Creation order keeps a window's number steady while the user switches between windows.
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    m_windowListStart->setVisible(!windows.isEmpty());
    int number = 1;
    for (QMdiSubWindow* sub : windows) {
        const QString title = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        // The first nine windows get a digit as mnemonic, later ones just the title. Doubling "&"
        // shows it literally: window 2 titled "A&B" becomes "&2 A&&B" and reads "2 A&B". Both
        // values go into a single arg call, so a "%1" inside a title is not replaced.
        QAction* item = m_mnuWindow->addAction(
            number < 10 ? u"&%1 %2"_s.arg(QString::number(number), QString(title).replace(u'&', u"&&"_s))
                        : QString(title).replace(u'&', u"&&"_s));
        item->setCheckable(true);
        item->setChecked(sub == m_mdi->activeSubWindow());
        // The window can be closed while its entry still exists, because the list is renewed only
        // when the menu opens. The guarded pointer is then null and the click does nothing.
        const QPointer<QMdiSubWindow> target(sub);
        connect(item, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            // Restored before it is activated, so that the chosen window is open when it becomes
            // the active one.
            if (target->isMinimized())
                target->showNormal();
            m_mdi->setActiveSubWindow(target);
        });
        ++number;
    }
}

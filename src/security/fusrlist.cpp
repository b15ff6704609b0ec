/*
 * Shows the logins, users, schemas and roles of one connection in a single list that moves between
 * five tab pages, and creates, opens or drops entries from there. Create builds and first fills
 * the window; later changes of connection, database or tab end in Reload, which sets the columns
 * and calls readPass once for each pass. The open and delete commands take their arguments from
 * the caption and subitems of the rows, so the row layout and these commands must change together.
 * Owner, database box and tab states have to be set, in that order, before a reload.
 */
#include "security/fusrlist.h"

#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "controls/selectionloop.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/qvsub_sqlutil.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/batchfailures.h"
#include "operations/objdelete_build.h"
#include "operations/scriptout.h"
#include "platform/db/dberror.h"
#include "security/flogin.h"
#include "security/frole.h"
#include "security/fschema.h"
#include "security/fusrlist_sql.h"
#include "security/fuser.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "shell/transaction_sql.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kUserListTitle = u"ユーザー情報"_s;
const QString kUserListSizeKey = u"GUI\\USERLIST"_s;
constexpr int kUserListHelpContext = 40100;
constexpr int kUserListIcon = 3;
constexpr int kUserListButtonWidth = 78;

// The image number serves two image lists: the main one for the tab and the button one for the
// icon of actNew.
struct TabDef {
    const char16_t* name;
    const char16_t* caption;
    int image;
};

// The order must follow UserListTab: the enum value is used as the index into this table, into
// m_pages and into the tab widget.
constexpr TabDef kTabs[kUserListTabCount] = {
    {u"tabLogin", u"ログイン", 119},     {u"tabUser", u"ユーザー", 3},
    {u"tabSchema", u"スキーマ", 125},    {u"tabDBRole", u"データベースロール", 68},
    {u"tabSRole", u"サーバーロール", 68},
};

} // namespace

// Either returns a shown window or throws; a window that fails while being filled is deleted
// before the exception goes on.
TfrmUserList* TfrmUserList::Create(TfrmObject& AOwner, const QString& Database)
{
    const TdmSQLServer& dm = *AOwner.dmSQLServer();
    // Built exactly as applyCaptions builds the title, since the search for an open window goes by
    // this text. A change to one needs the same change in the other.
    const QString caption = UserListCaption(AOwner.g_UserID, dm.Server(), dm.DataBase()) + AOwner.ConnectionSuffix();
    if (AOwner.mainForm().FindWindow<TfrmUserList>(caption, true))
        throw SilentAbort();
    auto* window = new TfrmUserList(AOwner.mainForm());
    // While this is set, fillDatabaseBox adds to its failure text that the window could not be
    // opened.
    window->m_opening = true;
    try {
        window->CreateTaskButton();
        window->SetObjectIcon(kUserListIcon);
        window->FormCreate();
        // The connection box has to be filled first: cmbConnectionChange returns without reading
        // anything when no connection is selected.
        window->m_connections->Fill(&AOwner);
        window->SetActiveTab(UserListTab::Login);
        if (Database.trimmed().isEmpty()) {
            window->cmbConnectionChange();
        } else {
            // The tree's database node: that database, with the connection's tabs.
            const QSignalBlocker quiet(window->pagUsrList);
            window->fillDatabaseBox();
            window->applyTabStates();
            // A name that is not in the box leaves the choice fillDatabaseBox made. Setting the
            // index from code does not emit activated, so the Reload below is what fills the list.
            const int index = window->cmbDatabase->findText(Database.trimmed(), Qt::MatchExactly);
            if (index >= 0)
                window->cmbDatabase->setCurrentIndex(index);
            window->Reload(window);
        }
    } catch (...) {
        delete window;
        throw;
    }
    // From here on a failed database list belongs to a connection change and is reported without
    // the opening text.
    window->m_opening = false;
    window->ShowChild();
    return window;
}

// The order matters: the layout puts the actions on the bar and creates the connection box,
// m_connections needs that box, and connectSignals needs all of them.
TfrmUserList::TfrmUserList(TfrmMain& main) : TqvForm(main)
{
    setObjectName(u"frmUserList"_s);
    setWindowTitle(kUserListTitle);
    resize(800, 480);
    SetHelpContext(this, kUserListHelpContext);
    createActions();
    createLayout();
    m_connections = new ServerWindowConnections(*this, cmbConnection);
    connectSignals();
    RegisterQuery(qryObject);
    qryObject.setParamCreation(false);
}

TfrmUserList::~TfrmUserList() = default;

void TfrmUserList::createActions()
{
    const TqvImageList& images = mainForm().imgButton();
    const auto action = [this, &images](const QString& name, const QString& caption, int image) {
        auto* a = new QAction(images.icon(image), caption, this);
        a->setObjectName(name);
        return a;
    };
    // Starts with the login tab's icon, matching the page the list is first placed on; placeList
    // changes both together.
    actNew = action(u"actNew"_s, u"新規(&N)"_s, kTabs[0].image);
    actOpen = action(u"actOpen"_s, u"開く(&O)"_s, 17);
    actScript = action(u"actScript"_s, u"スクリプト出力(&S)"_s, 18);
    actDelete = action(u"actDelete"_s, u"削除(&D)"_s, 41);
    actRefresh = action(u"actRefresh"_s, u"最新(&R)"_s, 16);
    actExit = action(u"actExit"_s, u"終了(&X)"_s, 42);

    mnuObject = new QMenu(u"ユーザー情報(&O)"_s, this);
    mnuObject->setObjectName(u"mnuObject"_s);
    // The item's name goes into a property because the action already carries its own object name
    // and is shared with the command bar.
    const auto item = [this](const QString& name, QAction* a) {
        mnuObject->addAction(a);
        a->setProperty("menuItem", name);
    };
    item(u"mnuNew"_s, actNew);
    item(u"mnuOpen"_s, actOpen);
    item(u"mnuSave"_s, actScript);
    item(u"mnuDelete"_s, actDelete);
}

void TfrmUserList::createLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setButtonWidth(kUserListButtonWidth);
    // actScript is left off the bar and is reached through the menu; actRefresh and actExit are on
    // the bar but not in the menu.
    for (QAction* a : {actNew, actOpen, actDelete, actRefresh, actExit})
        tolCmd->addAction(a);
    tolCmd->addSeparator();
    // This call sets both box pointers, which are null until then.
    QWidget* pnlName = CreateConnectionPanel(tolCmd, cmbConnection, cmbDatabase);
    cmbConnection->setObjectName(u"cmbConnection"_s);
    cmbConnection->setMinimumWidth(300);
    // The panel's second label names the database box; it shows and hides with it.
    const QList<QLabel*> labels = pnlName->findChildren<QLabel*>();
    // value(1) gives null when the panel has fewer than two labels, so each use of lblDatabase
    // tests it.
    lblDatabase = labels.value(1);
    if (lblDatabase)
        lblDatabase->setObjectName(u"lblDatabase"_s);
    tolCmd->addWidget(pnlName);
    root->addWidget(tolCmd);

    pagUsrList = new QTabWidget(this);
    pagUsrList->setObjectName(u"pagUsrList"_s);
    for (int i = 0; i < kUserListTabCount; ++i) {
        auto* page = new QWidget(pagUsrList);
        page->setObjectName(QString::fromUtf16(kTabs[i].name));
        auto* box = new QVBoxLayout(page);
        box->setContentsMargins(0, 0, 0, 0);
        pagUsrList->addTab(page, mainForm().imgMain().icon(kTabs[i].image), QString::fromUtf16(kTabs[i].caption));
        m_pages[i] = page;
    }
    root->addWidget(pagUsrList, 1);

    // The list starts on the first page and is the only one; placeList moves it to the page of the
    // active tab.
    lstObject = new TqvListView(m_pages[0]);
    lstObject->setObjectName(u"lstObject"_s);
    lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstObject->setReadOnly(true);
    lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    // The whole main image list is copied in order, so a row's image number means the same picture
    // as on the tabs.
    QList<QIcon> icons;
    for (int i = 0; i < mainForm().imgMain().count(); ++i)
        icons.append(mainForm().imgMain().icon(i));
    lstObject->setImageList(icons);
    m_pages[0]->layout()->addWidget(lstObject);
}

void TfrmUserList::connectSignals()
{
    // Ties an action to a member function, run through RunUserAction under the window's title as
    // it is at that moment, since the title changes with the connection.
    const auto run = [this](QAction* a, void (TfrmUserList::*handler)()) {
        connect(a, &QAction::triggered, this, [this, a, handler] {
            if (a->isEnabled())
                RunUserAction([this, handler] { (this->*handler)(); }, windowTitle());
        });
    };
    run(actNew, &TfrmUserList::actNewExecute);
    run(actOpen, &TfrmUserList::actOpenExecute);
    run(actScript, &TfrmUserList::actScriptExecute);
    run(actDelete, &TfrmUserList::actDeleteExecute);
    connect(actRefresh, &QAction::triggered, this, [this] { RunUserAction([this] { Reload(this); }, windowTitle()); });
    // Inside the MDI area the surrounding subwindow has to be closed, not just the form in it.
    connect(actExit, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* sub = subWindow())
            sub->close();
        else
            close();
    });
    connect(m_connections, &ServerWindowConnections::connectionChosen, this,
            [this] { RunUserAction([this] { cmbConnectionChange(); }, windowTitle()); });
    // activated comes only from a choice by the user, so filling the box or setting its index from
    // code starts no extra reload.
    connect(cmbDatabase, &QComboBox::activated, this,
            [this] { RunUserAction([this] { Reload(this); }, windowTitle()); });
    connect(pagUsrList, &QTabWidget::currentChanged, this,
            [this] { RunUserAction([this] { pagUsrListChange(); }, windowTitle()); });
    connect(lstObject, &TqvListView::OnChange, this, &TfrmUserList::UpdateActions);
    connect(lstObject, &QAbstractItemView::doubleClicked, this, [this] { actOpen->trigger(); });
    // The states are refreshed before the menu appears, so that its items fit the current
    // selection.
    connect(lstObject, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateActions();
        mnuObject->popup(lstObject->viewport()->mapToGlobal(at));
    });
}

// Takes a copy of the owner's connection values; without an owner the defaults come back. Reload
// takes one copy and hands it to each pass, so the rows are all built from the same values.
UserListSession TfrmUserList::session() const
{
    UserListSession s;
    if (const TfrmObject* owner = OwnerForm()) {
        s.server = owner->serverKind();
        s.database = owner->g_DataBase;
        s.login = owner->g_UserID;
        s.user = owner->g_User;
        s.schema = owner->g_Schema;
    }
    return s;
}

UserListTab TfrmUserList::ActiveTab() const
{
    // The index is -1 when no tab is current; such a value falls back to the login tab instead of
    // indexing outside the tables.
    const int index = pagUsrList->currentIndex();
    return index >= 0 && index < kUserListTabCount ? UserListTab(index) : UserListTab::Login;
}

void TfrmUserList::SetActiveTab(UserListTab tab)
{
    // placeList is called here as well because currentChanged does not fire when the tab is
    // already current or signals are blocked. When the index does change with signals on, the list
    // is also reloaded.
    pagUsrList->setCurrentIndex(int(tab));
    placeList();
}

QWidget* TfrmUserList::TabPage(UserListTab tab) const
{
    return m_pages[int(tab)];
}

void TfrmUserList::placeList()
{
    QWidget* page = m_pages[int(ActiveTab())];
    // The icon of actNew needs no change here either, since it is only ever set along with the
    // page.
    if (lstObject->parentWidget() == page)
        return;
    // Adding the list to another page's layout also gives it a new parent. Qt hides a widget whose
    // parent changes, hence the show.
    page->layout()->addWidget(lstObject);
    lstObject->show();
    actNew->setIcon(mainForm().imgButton().icon(kTabs[int(ActiveTab())].image));
}

void TfrmUserList::applyCaptions()
{
    const TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const TdmSQLServer& dm = *owner->dmSQLServer();
    setWindowTitle(UserListCaption(owner->g_UserID, dm.Server(), dm.DataBase()) + owner->ConnectionSuffix());
    SetTaskCaption(owner->GetConnectInfo(QString(), QString(), false));
}

// Fills the box with the "all databases" entry at index 0, then the server's databases, and
// selects the connection's own. The box is cleared only after the read, so it is not emptied ahead
// of a list that fails to arrive.
void TfrmUserList::fillDatabaseBox()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    // A list the server refuses ends the opening (or the connection change) with its one
    // message: the passes over the databases would only repeat it.
    QStringList databases;
    RunRead([&] { owner->GetDatabase(databases); }, u"データベースの一覧を読み込めませんでした。"_s,
            m_opening ? u"%1を開けませんでした。"_s.arg(kUserListTitle) : QString());
    const QSignalBlocker quiet(cmbDatabase);
    cmbDatabase->clear();
    cmbDatabase->addItem(kAllDatabases);
    cmbDatabase->addItems(databases);
    const int current = cmbDatabase->findText(owner->g_DataBase.trimmed(), Qt::MatchExactly);
    // With databases A and B and a connection on B, the entries are all, A, B and index 2 is
    // chosen. A database that is not listed gives -1 and so falls to index 0, all databases.
    cmbDatabase->setCurrentIndex(current < 0 ? 0 : current);
}

void TfrmUserList::applyTabStates()
{
    const UserListSession s = session();
    const UserListTabs tabs = UserListTabsFor(s);
    // Hiding tabs and setting the index would otherwise fire currentChanged and reload the list
    // halfway through; the callers reload once afterwards.
    const QSignalBlocker quiet(pagUsrList);
    // Has to be read before the loop, because the tab widget moves to another tab when the current
    // one is hidden.
    const UserListTab active = ActiveTab();
    for (int i = 0; i < kUserListTabCount; ++i)
        pagUsrList->setTabVisible(i, tabs.visible[i]);
    cmbDatabase->setEnabled(tabs.databaseBoxEnabled);
    // A tab that is no longer visible gives way to the user tab; for one that is,
    // TabAfterConnectionChange decides.
    pagUsrList->setCurrentIndex(int(tabs.visible[int(active)] ? TabAfterConnectionChange(active, s) : UserListTab::User));
    placeList();
}

void TfrmUserList::cmbConnectionChange()
{
    TfrmObject* owner = m_connections->Selected();
    if (!owner)
        return;
    mainForm().SelectConnection(owner);
    mainForm().MenuUpdate();
    // The owner must be switched before the calls below: the database box, the tab states and the
    // reload all read it through OwnerForm.
    if (owner != OwnerForm())
        SetOwnerForm(owner);
    fillDatabaseBox();
    applyTabStates();
    Reload(this);
}

void TfrmUserList::pagUsrListChange()
{
    // The list moves to the new page first, so the reload fills it where the user is looking.
    placeList();
    Reload(this);
}

void TfrmUserList::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    (void)m_connections->DBChange();
}

void TfrmUserList::SetQuerySQL(const QString& Database)
{
    // Without an owner the text is built for a default ServerKind; Reload returns earlier in that
    // case and never gets here.
    const TfrmObject* owner = OwnerForm();
    qryObject.setSQL(PrincipalListSql(ActiveTab(), owner ? owner->serverKind() : ServerKind{}, Database,
                                 ClientUtcOffsetMinutes()));
}

// Clears the list and sets the columns of the active tab, then reads pass by pass, with each pass
// adding its rows to those before. Without an owner it leaves everything as it is.
void TfrmUserList::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (!OwnerForm())
        return;
    const WaitCursor wait;
    applyCaptions();
    const UserListTab tab = ActiveTab();
    const UserListSession s = session();
    lstObject->clear();
    QList<TqvListColumn> columns;
    for (const UserListColumn& c : UserListColumns(tab, s))
        columns.append({c.caption, c.width, c.right ? Qt::AlignRight : Qt::AlignLeft});
    lstObject->setColumns(columns);
    // Box and label show only on tabs whose rows carry a database; the box keeps its entry while
    // hidden.
    const bool databaseShown = ListsDatabase(tab);
    cmbDatabase->setVisible(databaseShown);
    if (lblDatabase)
        lblDatabase->setVisible(databaseShown);

    QStringList entries;
    for (int i = 0; i < cmbDatabase->count(); ++i)
        entries << cmbDatabase->itemText(i);
    // The passes follow from the tab, all entries of the box and the chosen index, so the box must
    // be filled before a reload.
    const QStringList passes = UserListPasses(tab, entries, cmbDatabase->currentIndex());
    {
        const CancelScope cancel;
        for (qsizetype i = 0; i < passes.size(); ++i) {
            // Esc is asked for before each pass and, in readPass, before each row. Rows already
            // added stay in the list.
            if (EscPressed())
                break;
            // The message counts from 1: the first of three passes is shown as 1 and 3.
            mainForm().SetLoopMessage(int(i) + 1, int(passes.size()));
            readPass(passes[i], s);
        }
    }
    mainForm().SetDefMessage();
    // The rows and with them the selection are new, so the commands' states have to be worked out
    // again.
    UpdateActions();
}

// Adds the rows of one database to the list without clearing it. A failed read is shown in a
// message and not passed on.
void TfrmUserList::readPass(const QString& database, const UserListSession& session)
{
    const UserListTab tab = ActiveTab();
    SetQuerySQL(database);
    // With Option.Progress on, each row is painted as it arrives. With it off, painting is held
    // until the pass ends, so both the normal and the failing path must call EndUpdate.
    const bool bracket = !Option.Progress;
    if (bracket)
        lstObject->BeginUpdate();
    try {
        qryObject.open();
        for (; !qryObject.eof(); qryObject.next()) {
            if (EscPressed())
                break;
            QStringList fields;
            for (int c = 0; c < qryObject.fieldCount(); ++c)
                fields << qryObject.field(c).asString();
            const PrincipalRow row = PrincipalRowFor(tab, fields, session);
            lstObject->addItem(TqvListItem{row.caption, row.subItems, row.image});
            if (!bracket)
                lstObject->viewport()->update();
        }
        qryObject.close();
    } catch (const std::exception& e) {
        // qryObject is shared by all passes and has to be closed here too, before the next one
        // sets its SQL.
        qryObject.close();
        if (bracket)
            lstObject->EndUpdate();
        // One database the login may not read must not hide the others: the next pass runs.
        // Missing privileges are blamed only when the server says so.
        QString headline = isPermissionError(e) ? NoRightsText() : UserListReadFailedText(tab);
        if (ListsDatabase(tab) && !database.isEmpty())
            headline += u"\nデータベース: "_s + database;
        MsgBox(ErrorMessage(e, headline), MB_ICONWARNING);
        return;
    }
    if (bracket)
        lstObject->EndUpdate();
}

void TfrmUserList::UpdateActions()
{
    const QList<int> rows = lstObject->selectedRows();
    // Only the first selected row's subitems are passed on, together with the number of rows; an
    // empty selection gives an empty list and zero.
    const QStringList first = rows.isEmpty() ? QStringList() : lstObject->item(rows.first()).subItems;
    const UserListActions a = UserListActionsFor(ActiveTab(), session(), int(rows.size()), first);
    actNew->setEnabled(a.newEnabled);
    actOpen->setEnabled(a.openEnabled);
    // Scripting has no state of its own: it is allowed exactly when opening is.
    actScript->setEnabled(a.openEnabled);
    actDelete->setEnabled(a.deleteEnabled);
}

bool TfrmUserList::FormKeyDown(QKeyEvent* event)
{
    // The keys act on rows only while the list has the focus, no cell is being edited and no
    // modifier is held; otherwise the base form gets them.
    if (lstObject->hasFocus() && !lstObject->isEditing() && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // A disabled action ignores trigger, so its state must be current first. The key
            // counts as handled even when the action stays silent.
            UpdateActions();
            actOpen->trigger();
            return true;
        }
        if (event->key() == Qt::Key_Delete) {
            UpdateActions();
            actDelete->trigger();
            return true;
        }
    }
    return TqvForm::FormKeyDown(event);
}

// Opens the define window of the active tab's kind with an empty name, which stands for a new
// object. Users, schemas and roles go to the connection's own database, whatever the database box
// shows.
void TfrmUserList::actNewExecute()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const UserListTab tab = ActiveTab();
    RunOpen(
        [&] {
            switch (tab) {
            case UserListTab::Login:
                TfrmLogin::Create(*owner, QString(), omDefine);
                break;
            case UserListTab::User:
                TfrmUser::Create(*owner, owner->g_DataBase, QString(), omDefine);
                break;
            case UserListTab::Schema:
                TfrmSchema::Create(*owner, owner->g_DataBase, QString(), QString(), omDefine);
                break;
            case UserListTab::DBRole:
                // The connection's database user owns the new role.
                TfrmRole::Create(*owner, owner->g_DataBase, owner->g_User, QString(), omDefine);
                break;
            // Server roles have no window for a new one, so the command does nothing on this tab.
            case UserListTab::SRole:
                break;
            }
        },
        OpenFailureText(kTabs[int(tab)].image, QString(), QString()));
}

// Opens a window for each selected row. Each row has its own RunOpen with a failure text naming
// that row's object.
void TfrmUserList::actOpenExecute()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const UserListTab tab = ActiveTab();
    TqvListSelection selection(*lstObject);
    ListLoopScope scope(*lstObject);
    (void)walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
        const TqvListItem item = lstObject->item(row);
        // Read by position: for users, schemas and database roles the first subitem is the
        // database, and for the latter two the second is the argument after it. Logins and server
        // roles need only the caption.
        const QString sub0 = item.subItems.value(0);
        const QString sub1 = item.subItems.value(1);
        RunOpen(
            [&] {
                switch (tab) {
                case UserListTab::Login:
                    TfrmLogin::Create(*owner, item.caption, Option.OpenMode);
                    break;
                case UserListTab::User:
                    TfrmUser::Create(*owner, sub0, item.caption, Option.OpenMode);
                    break;
                case UserListTab::Schema:
                    TfrmSchema::Create(*owner, sub0, sub1, item.caption, Option.OpenMode);
                    break;
                case UserListTab::DBRole:
                    TfrmRole::Create(*owner, sub0, sub1, item.caption, Option.OpenMode);
                    break;
                case UserListTab::SRole:
                    TfrmRole::Create(*owner, QString(), QString(), item.caption, Option.OpenMode);
                    break;
                }
            },
            OpenFailureText(item.imageIndex, QString(), item.caption));
        return StepResult::Done;
    });
}

// Asks once for the whole selection, drops row by row and ends with one message: the error that
// stopped the batch, or the counts.
void TfrmUserList::actDeleteExecute()
{
    TfrmObject* owner = OwnerForm();
    const int selected = int(lstObject->selectedRows().size());
    if (!owner || selected == 0)
        return;
    // The second button is the default, so pressing Enter at once answers No.
    if (!confirmBatch(u"オブジェクトを削除しますか？"_s, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                      DeleteErrorBoxCaption(), Option.DelErr, selected))
        return;
    const UserListTab tab = ActiveTab();
    const ScriptEnv env = ListScriptEnv(*owner);
    // Before 9 the system procedures refuse a user transaction.
    const bool outsideTransaction = env.server.version < 9 && !env.server.azure;
    Connection& connection = owner->dmSQLServer()->Connection();
    // Counted separately because a row without a delete statement also ends as Done, although
    // nothing was dropped.
    int dropped = 0;
    QString failing;   // the principal the last step tried to drop, as a stop names it
    BatchResult result;
    {
        // Selection and scope end with this block, before the states are refreshed and a message
        // box appears.
        TqvListSelection selection(*lstObject);
        ListLoopScope scope(*lstObject);
        result = runBatch(selection, BatchRules{Option.DelErr, true}, ListLoopScope::cancelFn(), scope.progressFn(),
                          [&](int row) {
                              const TqvListItem item = lstObject->item(row);
                              // Set before the statement is built, so that the error box names the
                              // row the batch stopped at.
                              failing = ObjectNameText(item.imageIndex, QString(), item.caption);
                              const std::optional<QString> sql =
                                  PrincipalDeleteStatement(tab, env, item.caption, item.subItems);
                              if (!sql)
                                  return StepResult::Done;   // nothing drops it: it stays listed
                              if (!outsideTransaction) {
                                  owner->ExecuteSQL(*sql);
                              } else if (!runOutsideTransaction(connection, [&] { owner->ExecuteSQL(*sql); })) {
                                  // The statement did not run, so the exception keeps the row from
                                  // being counted and removed.
                                  throw SilentAbort();
                              }
                              ++dropped;
                              // Remove takes the row off the list, so a finished batch needs no
                              // reload.
                              return StepResult::Remove;
                          });
    }
    UpdateActions();
    if (result.stopped) {
        try {
            // Rethrowing is the way to get from the stored exception pointer back to an object the
            // error box can show.
            std::rethrow_exception(result.lastError);
        } catch (const std::exception& e) {
            ShowErrorBox(e, u"%1 を削除できませんでした。"_s.arg(failing));
        }
        return;
    }
    // Three dropped without a failure gives the information icon; a single failure, or nothing
    // dropped at all, gives the warning.
    MsgBox(DeleteDoneText(dropped, ObjectFailures(result)),
           dropped > 0 && result.failures.isEmpty() ? MB_ICONINFORMATION : MB_ICONWARNING);
    owner->ShowTreeTold();
}

// Must use the same key as SaveWindowSize, or the stored size is not found again.
void TfrmUserList::LoadWindowSize()
{
    (void)LoadNormalWindowSize(*this, kUserListSizeKey);
}

void TfrmUserList::SaveWindowSize()
{
    SaveNormalWindowSize(*this, kUserListSizeKey);
}

// Sets up two ways in: the main window's command passes an empty database, which makes Create
// follow the connection, and the tree's command passes the database of its node.
void InstallUserListWindow(TfrmMain& main)
{
    main.SetWindowOpener(u"actAdminUser"_s, [](QWidget* current) {
        // The current window may be the object list itself or a form that belongs to one, in which
        // case its owner is taken. With neither, nothing opens.
        auto* owner = dynamic_cast<TfrmObject*>(current);
        if (!owner) {
            if (auto* form = dynamic_cast<TqvForm*>(current))
                owner = form->OwnerForm();
        }
        if (owner)
            TfrmUserList::Create(*owner, QString());
    });
    TfrmObject::SetTreeCommand(u"actUser"_s,
                               [](TfrmObject& window, const QString& database) { TfrmUserList::Create(window, database); });
}

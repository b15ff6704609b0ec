// The database list window: construction, the list's reload, the connection box and the
// commands on the selected databases. Script output is in fdblist_script.cpp.
#include "admin/fdblist.h"

#include "admin/admin_batch.h"
#include "admin/admin_model.h"
#include "admin/adminaction.h"
#include "admin/adminwidgets.h"
#include "admin/fbackup.h"
#include "admin/fdb.h"
#include "admin/fdblist_load.h"
#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "controls/qvinputdlg.h"
#include "controls/selectionloop.h"
#include "core/qvsub_options.h"
#include "core/qvsub_sqlutil.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "shell/fobject_print.h"
#include "shell/transaction_sql.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kDbListCaption = u"データベース情報"_s;
constexpr int kDbListHelpContext = 41200;
constexpr int kDbListButtonWidth = 78;

// The history goes first in the delete step, so a failure here leaves the step before its drop
// statement is sent. The error is rebuilt from its own info with a second line added; the other
// details of the server's error stay as they were.
void deleteBackupHistory(TfrmObject& form, const QString& database)
{
    try {
        form.ExecuteSQL(dbHistoryStatement(form.DBVer(), database));
    } catch (const DbError& e) {
        // The drop does not run without its history: the server's text alone would leave
        // the user guessing whether the database went.
        DbError::Info kept = e.info();
        kept.message = e.message().trimmed() + u'\n' + u"データベース %1 は削除されていません。"_s.arg(database);
        throw DbError(kept);
    }
}

} // namespace

// The window is built hidden, given its key as title and its connection box filled, and only then
// shown; the first read of the list comes last, through cmbConnectionChange. An abort or error
// while it is being prepared ends in the catch block, so a half-built window does not stay behind.
TfrmDbList* TfrmDbList::Create(TfrmObject& AOwner)
{
    const QString key = ServerWindowKey(kDbListCaption, AOwner);
    if (AOwner.mainForm().FindWindow<TfrmDbList>(key, true))
        throw SilentAbort();
    auto* window = new TfrmDbList(AOwner.mainForm());
    try {
        window->CreateTaskButton();
        window->SetObjectIcon(kDbLogonImage);
        // The one-window key: the caption after the first reload is the trimmed connection text.
        window->setWindowTitle(key);
        if (!window->m_connections->Fill(&AOwner))
            throw SilentAbort();   // the opener's connection has no entry: nothing to list
    } catch (...) {
        // Also reached by the SilentAbort thrown just above. The window has not been shown yet, so
        // it is deleted directly instead of being closed, and closeEvent does not run.
        delete window;
        throw;
    }
    window->ShowChild();
    window->cmbConnectionChange();
    return window;
}

// The order matters: createLayout puts the actions into the command bar, ServerWindowConnections
// takes the combo box that createLayout makes, and connectSignals needs the actions, the list and
// m_connections to exist.
TfrmDbList::TfrmDbList(TfrmMain& main) : TqvForm(main)
{
    setObjectName(u"frmDbList"_s);
    resize(842, 387);
    SetHelpContext(this, kDbListHelpContext);
    createActions();
    createLayout();
    m_connections = new ServerWindowConnections(*this, cmbConnection);
    connectSignals();
    FormCreate();
}

TfrmDbList::~TfrmDbList() = default;

void TfrmDbList::createActions()
{
    // A negative image clears the icon. actNew and actBackup pass -1 and then take theirs straight
    // from the main window's image list.
    const auto make = [this](const QString& name, const QString& caption, int image, const QString& hint) {
        QAction* a = AdminAction(*this, name, caption, image, hint);
        if (image < 0)
            a->setIcon(QIcon());
        return a;
    };
    actNew = make(u"actNew"_s, u"新規(&N)"_s, -1, u"新しいデータベースを作成します。"_s);
    actNew->setIcon(mainForm().imgMain().icon(kDbLogonImage));
    actOpen = make(u"actOpen"_s, u"開く(&O)"_s, 17, u"データベースの定義を開きます。"_s);
    actCopy = make(u"actCopy"_s, u"コピー(&C)"_s, -1, QString());
    actScript = make(u"actScript"_s, u"スクリプト出力(&S)"_s, 18, QString());
    actDelete = make(u"actDelete"_s, u"削除(&D)"_s, 41, u"データベースを削除します。"_s);
    actOnline = make(u"actOnline"_s, u"オンライン(&N)"_s, -1, QString());
    actOffline = make(u"actOffline"_s, u"オフライン(&F)"_s, -1, QString());
    actBackup = make(u"actBackup"_s, u"バックアップ"_s, -1, QString());
    actBackup->setIcon(mainForm().imgMain().icon(7));
    actDetach = make(u"actDetach"_s, u"デタッチ(&D)"_s, -1, QString());
    actShrink = make(u"actShrink"_s, u"最適サイズに縮小"_s, -1, QString());
    actRefresh = make(u"actRefresh"_s, u"最新(&R)"_s, 16, u"最新の情報に更新します。"_s);
    actExit = make(u"actExit"_s, u"終了(&X)"_s, 42, u"画面を閉じます。"_s);

    mnuObject = new QMenu(u"データベース情報(&O)"_s, this);
    mnuObject->setObjectName(u"mnuObject"_s);
    // The menu shows a longer caption than the command bar, so it has an action of its own. It
    // holds no logic: its click triggers actNew, and it follows actNew's enabled state, so
    // UpdateActions has to set actNew only.
    QAction* newItem = mnuObject->addAction(actNew->icon(), u"新規作成(&N)"_s);
    newItem->setObjectName(u"mnuNew"_s);
    connect(newItem, &QAction::triggered, actNew, &QAction::trigger);
    connect(actNew, &QAction::enabledChanged, newItem, &QAction::setEnabled);
    mnuObject->addActions({actOpen, actCopy, actScript, actDelete});
    mnuObject->addSeparator();
    mnuObject->addActions({actOnline, actOffline});
    mnuObject->addSeparator();
    mnuObject->addActions({actBackup, actDetach});
    mnuObject->addSeparator();
    mnuObject->addAction(actShrink);
}

void TfrmDbList::createLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setButtonWidth(kDbListButtonWidth);
    // Only these five are buttons; the other commands are reached through mnuObject, which serves
    // both as the context menu and as the menu returned by MergedMenu.
    for (QAction* a : {actNew, actOpen, actDelete, actRefresh, actExit})
        tolCmd->addAction(a);
    tolCmd->addSeparator();
    auto* pnlName = new QWidget(tolCmd);
    pnlName->setObjectName(u"pnlName"_s);
    auto* row = new QHBoxLayout(pnlName);
    row->setContentsMargins(4, 0, 4, 0);
    auto* label = new QLabel(u"接続"_s, pnlName);
    label->setObjectName(u"lblConnection"_s);
    cmbConnection = new QComboBox(pnlName);
    cmbConnection->setObjectName(u"cmbConnection"_s);
    cmbConnection->setMinimumWidth(330);
    row->addWidget(label);
    row->addWidget(cmbConnection);
    tolCmd->addWidget(pnlName);
    root->addWidget(tolCmd);

    lstDataBase = new TqvListView(this);
    lstDataBase->setObjectName(u"lstDataBase"_s);
    // Several rows can be selected at once, which is why most commands walk the selection instead
    // of reading one row.
    lstDataBase->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstDataBase->setReadOnly(true);
    lstDataBase->setContextMenuPolicy(Qt::CustomContextMenu);
    QList<QIcon> images;
    // The whole main image list is copied in its order, so an index from DbListImage, such as 116,
    // finds the same picture here as in the main window.
    for (int i = 0; i < mainForm().imgMain().count(); ++i)
        images.append(mainForm().imgMain().icon(i));
    lstDataBase->setImageList(images);
    root->addWidget(lstDataBase, 1);
}

void TfrmDbList::connectSignals()
{
    // Turns a command method into a slot: the method runs inside RunUserAction under the window's
    // title, and the action states are worked out again afterwards. Refresh and exit do not use
    // it, as Reload tells its own read errors and ends with UpdateActions, and exit closes the
    // window.
    const auto run = [this](void (TfrmDbList::*command)()) {
        return [this, command] {
            RunUserAction([this, command] { (this->*command)(); }, windowTitle());
            UpdateActions();
        };
    };
    connect(actNew, &QAction::triggered, this, run(&TfrmDbList::actNewExecute));
    connect(actOpen, &QAction::triggered, this, run(&TfrmDbList::actOpenExecute));
    connect(actCopy, &QAction::triggered, this, run(&TfrmDbList::actCopyExecute));
    connect(actScript, &QAction::triggered, this, run(&TfrmDbList::actScriptExecute));
    connect(actDelete, &QAction::triggered, this, run(&TfrmDbList::actDeleteExecute));
    connect(actOnline, &QAction::triggered, this, run(&TfrmDbList::actOnlineExecute));
    connect(actOffline, &QAction::triggered, this, run(&TfrmDbList::actOfflineExecute));
    connect(actBackup, &QAction::triggered, this, run(&TfrmDbList::actBackupExecute));
    connect(actDetach, &QAction::triggered, this, run(&TfrmDbList::actDetachExecute));
    connect(actShrink, &QAction::triggered, this, run(&TfrmDbList::actShrinkExecute));
    connect(actRefresh, &QAction::triggered, this, [this] { Reload(this); });
    connect(actExit, &QAction::triggered, this, [this] { CloseServerWindow(*this); });
    connect(m_connections, &ServerWindowConnections::connectionChosen, this, [this] { cmbConnectionChange(); });
    connect(lstDataBase, &TqvListView::OnChange, this, &TfrmDbList::UpdateActions);
    connect(lstDataBase, &QAbstractItemView::doubleClicked, this, [this] {
        if (actOpen->isEnabled())
            actOpen->trigger();
    });
    // The states are renewed before the menu opens, so it matches the current selection. The
    // position arrives in the viewport's coordinates, not the list's, hence the mapping through
    // viewport().
    connect(lstDataBase, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        UpdateActions();
        mnuObject->exec(lstDataBase->viewport()->mapToGlobal(pos));
    });
}

// Commands call this and may then use the connection without a null test. Code that has to go on
// without a connection, such as Reload, UpdateActions and closeEvent, asks OwnerForm() itself.
TfrmObject& TfrmDbList::owner() const
{
    TfrmObject* form = OwnerForm();
    if (!form)
        throw SilentAbort();   // the connection went; the window is closing
    return *form;
}

// Carries two database names that can differ: the connection's database decides whether Azure's
// list is filtered, and the logon database decides which row gets the logon image.
DbListEnv TfrmDbList::listEnv() const
{
    TfrmObject& form = owner();
    return DbListEnv{form.serverKind(), form.dmSQLServer()->DataBase(), form.g_DataBase, ClientUtcOffsetMinutes()};
}

// The case of the name does not matter, so "Master" counts too. Without a connection the answer is
// false.
bool TfrmDbList::logonIsMaster() const
{
    const TfrmObject* form = OwnerForm();
    return form && form->g_DataBase.toLower() == u"master"_s;
}

// Replaces the key that Create set as the title. It goes through owner() and so throws without a
// connection, which is why Reload tests for one first.
void TfrmDbList::applyCaptions()
{
    const QString connection = owner().ConnectionCaption();
    setWindowTitle(kDbListCaption + u" - "_s + connection);
    SetTaskCaption(connection);
}

void TfrmDbList::cmbConnectionChange()
{
    // The chosen connection becomes the program's current one, as a click in the main box.
    mainForm().SelectConnection(m_connections->Selected());
    mainForm().MenuUpdate();
    // With nothing selected in the box the window keeps its former connection. The owner has to be
    // set before the two calls below, since both the captions and the list are read from it.
    if (TfrmObject* selected = m_connections->Selected())
        SetOwnerForm(selected);
    applyCaptions();
    Reload(this);
}

// Only the connection box is brought up to date here; this method does not read the rows again.
void TfrmDbList::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    (void)m_connections->DBChange();
}

// Rows are added one at a time as loadDbList hands them over, and Esc is offered to it as the way
// to stop. A DbError is caught inside, so the lines after the catch block run for a full and for a
// broken read alike.
void TfrmDbList::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (!OwnerForm())
        return;
    const WaitCursor wait;
    applyCaptions();
    const DbListEnv env = listEnv();
    lstDataBase->clear();
    lstDataBase->setColumns({{u"データベース名"_s, 180}, {u"所有者"_s, 100}, {u"作成日時"_s, 160}, {u"状態"_s, 100},
                             {u"ユーザー数"_s, 100}, {u"照合順序"_s, 150}});
    mainForm().SetLoopMessage(0, 0);
    // Read once into a local, so that BeginUpdate and EndUpdate stay a pair even if the option
    // changes during the load. With progress on, the list is not frozen and each row is painted as
    // it arrives.
    const bool freeze = !Option.Progress;
    if (freeze)
        lstDataBase->BeginUpdate();
    const CancelScope cancel;
    try {
        loadDbList(owner().dmSQLServer()->Connection(), env, [] { return EscPressed(); },
                   [this](const DbListRow& r) {
                       // The name is the item's caption and the other values follow in the order
                       // of the columns set above. The commands take the database name from the
                       // caption, and actOpenExecute takes the owner from sub-item 0, so a change
                       // of order has to be made there too.
                       lstDataBase->addItem(
                           TqvListItem{r.name, {r.owner, r.created, r.state, r.users, r.collation}, r.image});
                       if (Option.Progress)
                           repaint();
                   });
        // Reached only by a read that did not throw; after an error the rows stay in the order
        // they came.
        lstDataBase->Sort();
    } catch (const DbError& e) {
        // The rows read so far stay; the server's own text says why the rest did not come.
        MsgBox(ReadFailureMessage(e, u"データベース一覧を読み込めませんでした。"_s),
               isPermissionError(e) ? MB_ICONWARNING : MB_ICONERROR);
    }
    if (freeze)
        lstDataBase->EndUpdate();
    mainForm().SetDefMessage();
    UpdateActions();
}

// On Azure, creating, copying and deleting need a logon to master, and the last five commands are
// off altogether. For example, on Azure with a logon to "sales" and two rows selected, open stays
// enabled while new, copy and delete are disabled; with a logon to master, new and delete come on,
// but copy still waits for exactly one row.
void TfrmDbList::UpdateActions()
{
    const TfrmObject* form = OwnerForm();
    const bool azure = form && form->IsAzure();
    const int selected = int(lstDataBase->selectedRows().size());
    const bool any = selected > 0;
    actNew->setEnabled(form && (!azure || logonIsMaster()));
    actOpen->setEnabled(any);
    actCopy->setVisible(azure);
    actCopy->setEnabled(azure && selected == 1 && logonIsMaster());
    actScript->setEnabled(any && ObjectScriptSource() && HasScriptOptionPrompt());
    actDelete->setEnabled(any && (!azure || logonIsMaster()));
    for (QAction* a : {actOnline, actOffline, actBackup, actDetach, actShrink})
        a->setEnabled(any && !azure);
}

// Enter and Delete act only while the list has the focus, so the connection box keeps its own use
// of these keys. The key counts as handled even when the action is disabled, and then does
// nothing.
bool TfrmDbList::FormKeyDown(QKeyEvent* event)
{
    if (lstDataBase->hasFocus() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        UpdateActions();
        if (actOpen->isEnabled())
            actOpen->trigger();
        return true;
    }
    if (lstDataBase->hasFocus() && event->key() == Qt::Key_Delete) {
        UpdateActions();
        if (actDelete->isEnabled())
            actDelete->trigger();
        return true;
    }
    return TqvForm::FormKeyDown(event);
}

void TfrmDbList::closeEvent(QCloseEvent* event)
{
    // Uses OwnerForm() and not owner(), because a window whose connection is gone must still close
    // without an exception.
    if (TfrmObject* form = OwnerForm()) {
        try {
            // The commands' "use" lines moved the session: it goes back to its own database.
            form->ExecuteSQL(form->Use(form->dmSQLServer()->DataBase()));
        } catch (const DbError&) {
            // The window closes anyway; the connection's next statement names its database.
        }
    }
    TqvForm::closeEvent(event);
}

// Shared by detach, online, offline and shrink, whose statements SQL Server does not accept inside
// a user transaction. A step that returns normally counts as done, even if it chose to skip its
// row.
void TfrmDbList::walkCommitted(const std::function<void(int row)>& step)
{
    const bool ran = runOutsideTransaction(owner().dmSQLServer()->Connection(), [&] {
        TqvListSelection selection(*lstDataBase);
        ListLoopScope scope(*lstDataBase);
        walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
            step(row);
            return StepResult::Done;
        });
    });
    // A walk that did not run ends the whole command, so the callers do not go on to their reload
    // and their message of success.
    if (!ran)
        throw SilentAbort();
}

// Empty names open the definition window for a new database; actOpenExecute calls the same Create
// with the row's owner and name.
void TfrmDbList::actNewExecute()
{
    RunOpen([this] { Tfrmdb::Create(owner(), QString(), QString(), QString(), omDefine); },
            OpenFailureText(kDbLogonImage, QString(), QString()));
}

void TfrmDbList::actOpenExecute()
{
    TfrmObject& form = owner();
    TqvListSelection selection(*lstDataBase);
    ListLoopScope scope(*lstDataBase);
    // An open definition window comes forward and ends the walk with its silent abort.
    walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
        // Copied: a window being built may refill the list under the loop.
        const TqvListItem item = lstDataBase->item(row);
        RunOpen([&] { Tfrmdb::Create(form, QString(), item.subItems.value(0), item.caption, omDefine); },
                OpenFailureText(kDbLogonImage, QString(), item.caption));
        return StepResult::Done;
    });
}

void TfrmDbList::actCopyExecute()
{
    // The selected row is only a proposal for the source, as the input box receives both names by
    // reference. The tests below trim just to find blank input; the statement gets the names
    // untrimmed.
    QString source = lstDataBase->Selected() >= 0 ? lstDataBase->item(lstDataBase->Selected()).caption : QString();
    QString destination;
    if (!InputCopyDatabases(u"データベースのコピー"_s, u"データベースのコピーを行います。"_s, source, destination))
        return;
    if (source.trimmed().isEmpty()) {
        MsgBox(u"コピー元のデータベースを指定してください。"_s, MB_ICONWARNING);
        return;
    }
    if (destination.trimmed().isEmpty()) {
        MsgBox(u"コピー先のデータベースを指定してください。"_s, MB_ICONWARNING);
        return;
    }
    owner().ExecuteSQL(dbCopyStatement(source, destination));
    Reload(this);
    MsgBox(u"データベースのコピーを実行しました。"_s, MB_ICONINFORMATION);
}

void TfrmDbList::actDetachExecute()
{
    TfrmObject& form = owner();
    bool statistics = false;
    bool fullText = false;
    // The check boxes are bound by reference to the two locals, which the step reads after the
    // dialog has closed. The full-text box is offered from version 9 on; below that fullText stays
    // false.
    TCheckList checks{{u"統計情報を更新する"_s, std::ref(statistics)}};
    if (form.DBVer() > 8)
        checks.append({u"フルテキストインデックスも削除する"_s, std::ref(fullText)});
    if (MsgDlgCheck(u"データベースをデタッチしますか？"_s, MB_YESNO | MB_ICONINFORMATION, checks) != IDYES)
        return;
    walkCommitted([&](int row) {
        form.ExecuteSQL(dbDetachStatement(form.DBVer(), lstDataBase->item(row).caption, statistics, fullText));
    });
    Reload(this);
    MsgBox(u"デタッチを実行しました。"_s, MB_OK);
}

void TfrmDbList::setSelectedState(bool online)
{
    TfrmObject& form = owner();
    const QString connectionDatabase = form.dmSQLServer()->DataBase();
    walkCommitted([&](int row) {
        const QString name = lstDataBase->item(row).caption;
        // Refuses only this row: the step returns normally and the walk goes on to the next
        // database. Setting a database online needs no such test.
        if (!online && name == connectionDatabase) {
            MsgBox(u"接続時に選択したDBはオフライン出来ません。"_s, MB_ICONINFORMATION);
            return;
        }
        form.ExecuteSQL(dbStateStatement(name, online));
    });
    Reload(this);
    form.ShowTreeTold();
}

void TfrmDbList::actOnlineExecute()
{
    setSelectedState(true);
}

void TfrmDbList::actOfflineExecute()
{
    setSelectedState(false);
}

// Opens for the one row that Selected() gives, even when several are selected.
void TfrmDbList::actBackupExecute()
{
    const int row = lstDataBase->Selected();
    if (row >= 0)
        TfrmBackup::ShowWindow(owner(), lstDataBase->item(row).caption);
}

// Every selected database is shrunk, but the free space is measured for the first one only, before
// the question and again after the walk. If it goes from 120 MB to 8 MB, the message shows these
// two figures whatever the others gained.
void TfrmDbList::actShrinkExecute()
{
    TfrmObject& form = owner();
    const int first = lstDataBase->Selected();
    if (first < 0)
        return;
    const QString database = lstDataBase->item(first).caption;
    Connection& conn = form.dmSQLServer()->Connection();
    const QString before = loadDbFreeSpace(conn, form.DBVer(), database);
    if (MsgBox(u"最適サイズに縮小しますか？\n\n(現在の空き領域："_s + before + u")"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    walkCommitted([&](int row) {
        lstDataBase->scrollTo(lstDataBase->model()->index(row, 0));
        form.ExecuteSQL(dbShrinkStatement(lstDataBase->item(row).caption));
    });
    const QString after = loadDbFreeSpace(conn, form.DBVer(), database);
    MsgBox(u"データベースを縮小しました。\n\n(空き領域："_s + before + u" → "_s + after + u")"_s, MB_ICONINFORMATION);
    Reload(this);
}

void TfrmDbList::actDeleteExecute()
{
    TfrmObject& form = owner();
    const bool azure = form.IsAzure();
    // On Azure the check box is not offered and history stays false, so no msdb statement is sent
    // there. Elsewhere the box starts ticked.
    bool history = !azure;
    TCheckList checks;
    if (!azure)
        checks.append({u"バックアップ履歴を削除する"_s, std::ref(history)});
    if (MsgDlgCheck(u"データベースを削除しますか？"_s, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return;
    // Every selected database is tested, not only the first: the logon database never goes.
    for (const int row : lstDataBase->selectedRows()) {
        // The name is compared as well as the image, because DbListImage gives an offline logon
        // database the offline image. The loop ends before the first drop, so one forbidden row in
        // the selection stops the whole command with nothing deleted.
        const int image = lstDataBase->item(row).imageIndex;
        if (image == kDbLogonImage || image == kDbAzureLogonImage
            || lstDataBase->item(row).caption == form.g_DataBase) {
            MsgBox(u"ログインデータベースは削除できません。"_s, MB_ICONERROR);
            throw SilentAbort();
        }
    }
    // Filled from inside the lambda, as runOutsideTransaction itself returns only whether the work
    // ran.
    BatchResult result;
    const bool ran = runOutsideTransaction(form.dmSQLServer()->Connection(), [&] {
        TqvListSelection selection(*lstDataBase);
        ListLoopScope scope(*lstDataBase);
        result = runBatch(selection, AdminBatchRules(true), ListLoopScope::cancelFn(), scope.progressFn(),
                          [&](int row) {
                              const QString name = lstDataBase->item(row).caption;
                              lstDataBase->scrollTo(lstDataBase->model()->index(row, 0));
                              if (history)
                                  deleteBackupHistory(form, name);
                              form.ExecuteSQL(dbDropStatement(name, azure));
                              // Remove and not Done, since the row no longer stands for a
                              // database; this command does not call Reload afterwards.
                              return StepResult::Remove;
                          });
    });
    if (!ran)
        throw SilentAbort();
    // A false result skips both the message of success and the refresh of the tree.
    if (!ReportBatchResult(result))
        return;
    MsgBox(u"データベースが削除されました。"_s, MB_ICONINFORMATION);
    form.ShowTreeTold();
}

void TfrmDbList::LoadWindowSize()
{
    (void)LoadNormalWindowSize(*this, QString::fromUtf16(AdminWindowKey::DatabaseList));
}

// Has to use the same key as LoadWindowSize, or the saved size would not be found again.
void TfrmDbList::SaveWindowSize()
{
    SaveNormalWindowSize(*this, QString::fromUtf16(AdminWindowKey::DatabaseList));
}

// The list can be opened in two ways. The main window's command looks up the connection behind the
// current window and does nothing if there is none; the tree's command already has its connection
// window and passes it on.
void InstallDatabaseList(TfrmMain& main)
{
    main.SetWindowOpener(u"actAdminDatabase"_s, [](QWidget* current) {
        if (TfrmObject* owner = OpenerConnection(current))
            TfrmDbList::Create(*owner);
    });
    TfrmObject::SetTreeCommand(u"actDatabase"_s, [](TfrmObject& window, const QString&) {
        TfrmDbList::Create(window);
    });
}

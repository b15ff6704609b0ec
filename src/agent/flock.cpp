/*
 * Builds a lock monitor window with two pages and keeps its commands in step with the page in
 * front. Create makes the window, fills the connection box and lets StartMonitor begin the work;
 * after that the refresh action, the database box and a return to the lock page lead to Reload.
 * Reload opens a session, runs the lock statement and passes its records through FillLockList,
 * while selecting a row fills the lower pane. The page in front is the shared state: Reload
 * returns at once unless it is the lock page, and pagObjectChange enables the commands to match.
 */
#include "agent/flock.h"

#include "agent/flock_sql.h"
#include "agent/fsession_sql.h"
#include "agent/monitorlist.h"
#include "agent/trace_sql.h"
#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbquery.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kLockCaption = u"ロック情報"_s;
const QString kLockSizeKey = u"GUI\\LOCK"_s;
const QString kLockNotReadable = u"ロック情報を読み込めませんでした。"_s;
constexpr int kLockHelpContext = 41100;
constexpr int kLockImage = 6;
constexpr int kLockButtonWidth = 78;
// Counted from 0 in the setColumns list of createLayout, and the same number for which
// lockCellText gives the request mode; moving the column means changing all three places.
constexpr int kRequestColumn = 7;   // "要求"

} // namespace

// ---- creation -------------------------------------------------------------------------------

TfrmLock* TfrmLock::Create(TfrmObject& AOwner, const QString& Database)
{
    // Asked before anything is built, so the SilentAbort leaves nothing to free.
    if (AOwner.mainForm().FindWindow<TfrmLock>(ServerWindowKey(kLockCaption, AOwner), true))
        throw SilentAbort();
    auto* window = new TfrmLock(AOwner);
    // A throw from any step up to StartMonitor deletes the half-built window and goes on to the
    // caller, who gets either a shown window or an exception.
    try {
        window->CreateTaskButton();
        window->SetObjectIcon(kLockImage);
        window->FormCreate();
        window->m_connections->Fill(&AOwner);
        // Reload does nothing unless the lock page is in front, so the page is settled before the
        // monitor starts.
        window->pagObject->setCurrentWidget(window->tabLock);
        StartMonitor(*window, window->cmbDatabase, Database, kLockCaption, [window] { window->cmbConnectionChange(); });
    } catch (...) {
        delete window;
        throw;
    }
    window->ShowChild();
    return window;
}

TfrmLock::TfrmLock(TfrmObject& owner) : TqvForm(owner)
{
    setObjectName(u"frmLock"_s);
    resize(933, 630);
    SetHelpContext(this, kLockHelpContext);
    // The order matters: createLayout puts the actions on the bar and menu and sets the combo
    // boxes, which the connection helper and the signals then use. Signals come after the layout
    // because adding the first tab emits currentChanged, which would run pagObjectChange on a
    // half-built window.
    createActions();
    createLayout();
    m_connections = new ServerWindowConnections(*this, cmbConnection, NoAzure);
    connectSignals();
    applyCaptions();
}

TfrmLock::~TfrmLock() = default;

void TfrmLock::createActions()
{
    const auto action = [this](const QString& name, const QString& caption, const QString& hint, int image) {
        return MonitorAction(*this, name, caption, hint, image);
    };
    actExec = action(u"actExec"_s, u"解析(&E)"_s, u"解析|トレースファイルのロック情報を解析します。"_s, 28);
    actSelectFolder = action(u"actSelectFolder"_s, u"選択(&D)"_s,
                             u"フォルダ選択|トレースファイルが格納されているフォルダを選択します。"_s, 72);
    actReload = action(u"actReload"_s, u"最新(&R)"_s,
                       u"リストの内容を最新の状態に変更します。|リストの内容を最新の状態に変更します。"_s, 16);
    actExit = action(u"actExit"_s, u"終了(&X)"_s, u"画面を閉じます。|画面を閉じます。"_s, 42);
    // The statistics page's commands, off while the lock page shows.
    actExec->setEnabled(false);
    actSelectFolder->setEnabled(false);
    // These two are not on the command bar: createStatsPage gives them tool buttons above the
    // detail list, and updateDetailActions switches them.
    actExcel = action(u"actExcel"_s, u"Excel出力"_s, u"結果をExcelファイルに出力する"_s, 44);
    actCopy = action(u"actCopy"_s, u"クリップボード出力"_s, u"結果をクリップボードに出力する"_s, 21);
}

void TfrmLock::createLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setButtonWidth(kLockButtonWidth);
    // Names are given by position, so this array and the action list below must keep the same
    // order and length; the third, btnRollback, goes to actReload.
    const QString buttonNames[] = {u"btnExec"_s, u"btnDir"_s, u"btnRollback"_s, u"btnExit"_s};
    int i = 0;
    for (QAction* a : {actExec, actSelectFolder, actReload, actExit})
        tolCmd->addAction(a)->setObjectName(buttonNames[i++]);
    tolCmd->addSeparator();
    QWidget* pnlName = CreateConnectionPanel(tolCmd, cmbConnection, cmbDatabase);
    cmbConnection->setObjectName(u"cmbConnection"_s);
    cmbConnection->setMinimumWidth(330);
    // The label is found by its text; if the panel's caption differs, it just stays without the
    // leading wide space.
    for (QLabel* label : pnlName->findChildren<QLabel*>()) {
        if (label->text() == u"接続"_s)
            label->setText(u"　接続"_s);
    }
    tolCmd->addWidget(pnlName);
    root->addWidget(tolCmd);

    pagObject = new QTabWidget(this);
    pagObject->setObjectName(u"pagObject"_s);
    tabLock = new QWidget(pagObject);
    tabLock->setObjectName(u"tabLock"_s);
    auto* lockBox = new QVBoxLayout(tabLock);
    lockBox->setContentsMargins(0, 0, 0, 0);
    splLock = new QSplitter(Qt::Vertical, tabLock);
    splLock->setObjectName(u"splLock"_s);
    splLock->setChildrenCollapsible(false);
    lstLock = new TqvListView(splLock);
    lstLock->setObjectName(u"lstLock"_s);
    lstLock->setSelectionMode(QAbstractItemView::SingleSelection);
    // The order follows the cases 0 to 9 of lockCellText, not the record: the database shown in
    // column 2 is field 10, and field 4 is not shown.
    lstLock->setColumns({{u"ﾌﾟﾛｾｽID"_s, 70},
                         {u"ユーザー"_s, 90},
                         {u"データベース"_s, 110},
                         {u"マシン名"_s, 110},
                         {u"実行プログラム"_s, 140},
                         {u"オブジェクト名"_s, 160},
                         {u"タイプ"_s, 70},
                         {u"要求"_s, 100},
                         {u"ﾌﾞﾛｯｸ元"_s, 70},
                         {u"経過時間"_s, 80}});
    SetMonitorDelegate(*lstLock, *this, kRequestColumn);
    splLock->addWidget(lstLock);
    lstCursor = CreateStatementPane(*this, splLock, popCursor);
    splLock->addWidget(lstCursor);
    splLock->setStretchFactor(0, 1);
    splLock->setStretchFactor(1, 0);
    lockBox->addWidget(splLock);
    pagObject->addTab(tabLock, u"ロック情報"_s);

    createStatsPage();
    pagObject->addTab(tabStats, u"統計解析"_s);
    root->addWidget(pagObject, 1);

    mnuLock = new QMenu(u"ロック情報(&O)"_s, this);
    mnuLock->setObjectName(u"mnuLock"_s);
    mnuLock->addAction(actExec);
    mnuLock->addAction(actSelectFolder);
}

void TfrmLock::connectSignals()
{
    connect(actReload, &QAction::triggered, this, [this] { Reload(actReload); });
    connect(actExit, &QAction::triggered, this, [this] { CloseMonitor(*this); });
    // activated comes only from a choice by the user, so filling the box or setting its index in
    // code does not reload the list.
    connect(cmbDatabase, &QComboBox::activated, this, [this] { Reload(cmbDatabase); });
    connect(m_connections, &ServerWindowConnections::connectionChosen, this, [this] { cmbConnectionChange(); });
    connect(pagObject, &QTabWidget::currentChanged, this, [this] { pagObjectChange(); });
    connect(lstLock, &TqvListView::OnChange, this, [this] { RunUserAction([this] { lstLockSelectItem(); }, windowTitle()); });
    connectStatsSignals();
}

void TfrmLock::applyCaptions()
{
    ApplyMonitorCaptions(*this, kLockCaption);
}

bool TfrmLock::lockPageShown() const
{
    return pagObject->currentWidget() == tabLock;
}

// ---- connection and pages -------------------------------------------------------------------

void TfrmLock::cmbConnectionChange()
{
    RetargetMonitor(*this, cmbDatabase, *lstLock, kLockCaption, cmbConnection);
}

void TfrmLock::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    (void)m_connections->DBChange();
}

void TfrmLock::pagObjectChange()
{
    const bool lockPage = lockPageShown();
    actReload->setEnabled(lockPage);
    actExec->setEnabled(!lockPage);
    actSelectFolder->setEnabled(!lockPage);
    cmbDatabase->setEnabled(lockPage);
    if (lockPage) {
        Reload(pagObject);
        return;
    }
    // A cancelled choice changes nothing here: the page stays in front and the analysis waits for
    // its command.
    if (TraceServerFolder().isEmpty())
        actSelectFolderExecute();
    // resizeEvent leaves the column alone while the lock page shows, so its width is caught up
    // here.
    fitSqlColumn();
}

// ---- the list -------------------------------------------------------------------------------

void FillLockList(TqvListView& list, Query& q, int ownId)
{
    // Field 0 is req_spid, compared as a number: with ownId 57 a record "57" is dropped and "58"
    // is kept, so the monitor does not list its own reading session.
    FillMonitorList(list, q, lockCellText,
                    [ownId](const RowStore& rows, int row) { return rows.text(row, 0).toInt() != ownId; });
}

void TfrmLock::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    TfrmObject* owner = OwnerForm();
    if (!owner || !lockPageShown())
        return;
    const WaitCursor wait;
    applyCaptions();
    lstCursor->clear();
    // Declared outside the try block because the query below still reads on this session, which
    // lasts until Reload returns.
    std::optional<MonitorConnection> session;
    int ownId = 0;
    try {
        session.emplace(OpenMonitorSession(*owner));
        ownId = ownSpid(session->connection());
    } catch (const std::exception& e) {
        // The list keeps the rows it had: they are older, but not wrong.
        ShowErrorBox(e, kLockNotReadable);
        return;
    }
    const std::optional<QString> database =
        sessionDatabaseFilter(cmbDatabase->currentIndex(), cmbDatabase->currentText());
    // Clearing and refilling would otherwise raise OnChange, and lstLockSelectItem would read a
    // statement for a row on its way out.
    lstLock->detachChange();
    lstLock->BeginUpdate();
    lstLock->clear();
    try {
        Query q(&session->connection());
        q.setParamCreation(true);
        // The same optional decides whether the text holds :DATABASE and whether a value is bound,
        // so the two cannot disagree.
        q.setSQL(lockListSql(owner->DBVer(), database.has_value()));
        if (database)
            q.paramByName(u"DATABASE"_s).setAsWideString(*database);
        q.open();
        FillLockList(*lstLock, q, ownId);
    } catch (const std::exception& e) {
        // A read that fails part way leaves no partial list. Drawing and OnChange are restored
        // before the message box waits for the user.
        lstLock->clear();
        lstLock->Sort();
        lstLock->EndUpdate();
        lstLock->attachChange();
        MsgBox(ReadFailureMessage(e, kLockNotReadable), MB_ICONWARNING);
        return;
    }
    lstLock->Sort();
    lstLock->EndUpdate();
    lstLock->attachChange();
}

void TfrmLock::lstLockSelectItem()
{
    const int row = lstLock->Selected();
    TfrmObject* owner = OwnerForm();
    // A click beside the rows deselects; the pane goes on showing the statement it shows.
    if (row < 0 || !owner)
        return;
    const QString caption = lstLock->text(row, 0);
    if (caption.isEmpty())
        return;
    // Emptied before the read, so a failure cannot leave the former row's statement beside the new
    // selection.
    lstCursor->clear();
    AddLastStatement(*owner, caption, *lstCursor);
}

// ---- window size ----------------------------------------------------------------------------

void TfrmLock::LoadWindowSize()
{
    (void)LoadNormalWindowSize(*this, kLockSizeKey);
}

void TfrmLock::SaveWindowSize()
{
    SaveNormalWindowSize(*this, kLockSizeKey);
}

// ---- registration ---------------------------------------------------------------------------

void InstallLockMonitor(TfrmMain& main)
{
    // Create ends in SilentAbort when a monitor is already open, so an exception out of this
    // lambda is part of ordinary use.
    InstallMonitor(main, u"actAdminLock"_s, u"actLock"_s,
                   [](TfrmObject& owner, const QString& database) { TfrmLock::Create(owner, database); });
}

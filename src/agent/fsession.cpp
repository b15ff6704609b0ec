/*
 * Builds and runs the window that lists one server's processes, shows the last statement of the
 * selected one and can end it. Create assembles the form and hands it to the shared monitor
 * helpers; buttons, combo boxes and keys then lead to Reload, ShowInputBuffer or actKillExecute.
 * Reload rebuilds the list with its change signal detached, puts the selection back by process id
 * and then refreshes the statement pane once. The text of column 0 links the parts: selection,
 * statement lookup and KILL all start from it. Listing and killing each open a short-lived second
 * session, so both need the owner form to exist.
 */
#include "agent/fsession.h"

#include "agent/fsession_sql.h"
#include "agent/monitorlist.h"
#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "platform/settings/settingsstore.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Also part of the key under which Create looks for an open monitor, so the title and the lookup
// change together.
const QString kSessionCaption = u"プロセス情報"_s;
const QString kSessionSizeKey = u"GUI\\SESSION"_s;
constexpr int kSessionHelpContext = 40900;
constexpr int kSessionImage = 124;
constexpr int kSessionButtonWidth = 78;
// Used twice: as the list widget's minimum height and as the floor for the stored height in
// LoadWindowSize.
constexpr int kSessionListMinHeight = 30;

} // namespace

// ---- creation -------------------------------------------------------------------------------

TfrmSession* TfrmSession::Create(TfrmObject& AOwner, const QString& Database)
{
    // Checked before anything is allocated: a second request for the same owner ends here by
    // exception, so callers never receive a pointer to the window already open.
    if (AOwner.mainForm().FindWindow<TfrmSession>(ServerWindowKey(kSessionCaption, AOwner), true))
        throw SilentAbort();
    // Held by a raw pointer while it is being set up; any exception in the steps below deletes the
    // half-built window and passes the error on.
    auto* window = new TfrmSession(AOwner);
    try {
        window->CreateTaskButton();
        window->SetObjectIcon(kSessionImage);
        window->FormCreate();
        window->m_connections->Fill(&AOwner);
        StartMonitor(*window, window->Cmbdatabase, Database, kSessionCaption, [window] { window->cmbDBNameChange(); });
    } catch (...) {
        delete window;
        throw;
    }
    window->ShowChild();
    // The panes take their heights once the window has its own.
    window->spl1->setSizes({window->m_listHeight, std::max(0, window->spl1->height() - window->m_listHeight)});
    return window;
}

TfrmSession::TfrmSession(TfrmObject& owner) : TqvForm(owner)
{
    setObjectName(u"frmSession"_s);
    resize(877, 605);
    SetHelpContext(this, kSessionHelpContext);
    // The order matters: the layout puts the actions on the bar and in the menus, the connection
    // helper needs the combo box the layout creates, and the signals need all of them.
    createActions();
    createLayout();
    m_connections = new ServerWindowConnections(*this, cmbDBName, NoAzure);
    connectSignals();
    applyCaptions();
}

TfrmSession::~TfrmSession() = default;

void TfrmSession::createActions()
{
    const auto action = [this](const QString& name, const QString& caption, const QString& hint, int image) {
        return MonitorAction(*this, name, caption, hint, image);
    };
    actKill = action(u"actKill"_s, u"切断(&D)"_s,
                     u"選択中のセッションをデータベースより切断します。|選択中のセッションをデータベースより切断します。"_s,
                     41);
    actRefresh = action(u"actRefresh"_s, u"最新(&R)"_s,
                        u"リストの内容を最新の状態に変更します。|リストの内容を最新の状態に変更します。"_s, 16);
    actExit = action(u"actExit"_s, u"終了(&X)"_s, u"画面を閉じます。|画面を閉じます。"_s, 42);
    // Nothing is selected yet; actKillUpdate enables it once a row is.
    actKill->setEnabled(false);
}

void TfrmSession::createLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setButtonWidth(kSessionButtonWidth);
    for (QAction* a : {actKill, actRefresh, actExit})
        tolCmd->addAction(a);
    tolCmd->addSeparator();

    auto* views = new QWidget(tolCmd);
    views->setObjectName(u"tolView"_s);
    auto* viewRow = new QHBoxLayout(views);
    viewRow->setContentsMargins(2, 0, 2, 0);
    // The initial state is set here, before connectSignals runs, so building the buttons starts no
    // read.
    const auto viewButton = [this, views, viewRow](const QString& name, const QString& hint, int image, bool down) {
        auto* b = new QToolButton(views);
        b->setObjectName(name);
        b->setIcon(mainForm().imgButton().icon(image));
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setChecked(down);
        b->setAutoRaise(true);
        viewRow->addWidget(b);
        return b;
    };
    btnUser = viewButton(u"btnUser"_s, u"ユーザープロセスを表示"_s, 3, true);
    btnBG = viewButton(u"btnBG"_s, u"バックグラウンドプロセスを表示"_s, 5, false);
    tolCmd->addWidget(views);
    tolCmd->addSeparator();

    // Sets both combo box members, which are null until this call; the lines below already use
    // them.
    QWidget* pnlName = CreateConnectionPanel(tolCmd, cmbDBName, Cmbdatabase);
    Cmbdatabase->setObjectName(u"Cmbdatabase"_s);
    cmbDBName->setMinimumWidth(330);
    tolCmd->addWidget(pnlName);
    root->addWidget(tolCmd);

    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(u"spl1"_s);
    spl1->setChildrenCollapsible(false);
    lstSession = new TqvListView(spl1);
    lstSession->setObjectName(u"lstSession"_s);
    lstSession->setMinimumHeight(kSessionListMinHeight);
    // One row at most, because selectedCaption and the KILL deal with a single process.
    lstSession->setSelectionMode(QAbstractItemView::SingleSelection);
    // The process id has to stay the first column: selectedCaption reads column 0, and Reload
    // compares it to find the row again.
    lstSession->setColumns({{u"ﾌﾟﾛｾｽID"_s, 70},
                            {u"状態"_s, 70},
                            {u"ユーザー"_s, 90},
                            {u"データベース"_s, 110},
                            {u"OSユーザー"_s, 90},
                            {u"マシン名"_s, 100},
                            {u"実行プログラム"_s, 120},
                            {u"実行コマンド"_s, 200}});
    SetMonitorDelegate(*lstSession, *this);
    lstSession->setContextMenuPolicy(Qt::CustomContextMenu);
    spl1->addWidget(lstSession);

    lstCursor = CreateStatementPane(*this, spl1, popCursor);
    spl1->addWidget(lstCursor);
    // Extra height goes to the statement pane when the window grows; the process list keeps its
    // own.
    spl1->setStretchFactor(0, 0);
    spl1->setStretchFactor(1, 1);
    root->addWidget(spl1, 1);

    mnuSession = new QMenu(u"プロセス情報(&O)"_s, this);
    mnuSession->setObjectName(u"mnuSession"_s);
    // The same action sits in the bar, this menu and the popup, so one setEnabled call covers all
    // three.
    mnuSession->addAction(actKill);
    popSession = new QMenu(lstSession);
    popSession->setObjectName(u"popSession"_s);
    popSession->addAction(actKill);
}

void TfrmSession::connectSignals()
{
    connect(actKill, &QAction::triggered, this, [this] { RunUserAction([this] { actKillExecute(); }, windowTitle()); });
    connect(actRefresh, &QAction::triggered, this, [this] { Reload(actRefresh); });
    connect(actExit, &QAction::triggered, this, [this] { CloseMonitor(*this); });
    // The clicked signal comes from the user only, so the setChecked call inside btnUserClick does
    // not lead back here.
    connect(btnUser, &QToolButton::clicked, this, [this] { btnUserClick(btnUser); });
    connect(btnBG, &QToolButton::clicked, this, [this] { btnUserClick(btnBG); });
    // Emitted for a user's choice only, not when code changes the index, and also when the same
    // entry is picked again, which then acts as a refresh.
    connect(Cmbdatabase, &QComboBox::activated, this, [this] { Reload(Cmbdatabase); });
    connect(m_connections, &ServerWindowConnections::connectionChosen, this, [this] { cmbDBNameChange(); });
    connect(lstSession, &TqvListView::OnChange, this, [this] {
        // Done before the statement is read, so the kill action fits the selection even if that
        // read fails.
        actKillUpdate();
        RunUserAction([this] { ShowInputBuffer(); }, windowTitle());
    });
    connect(lstSession, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        actKillUpdate();
        // The requested position is in viewport coordinates, as for any Qt scroll area, hence the
        // mapping through the viewport.
        popSession->popup(lstSession->viewport()->mapToGlobal(at));
    });
}

void TfrmSession::applyCaptions()
{
    ApplyMonitorCaptions(*this, kSessionCaption);
}

// ---- connection -----------------------------------------------------------------------------

void TfrmSession::cmbDBNameChange()
{
    RetargetMonitor(*this, Cmbdatabase, *lstSession, kSessionCaption, cmbDBName);
}

void TfrmSession::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    (void)m_connections->DBChange();
}

MonitorConnection TfrmSession::openSecondSession() const
{
    // Dereferences the owner without a check; callers test OwnerForm() first.
    return OpenMonitorSession(*OwnerForm());
}

// ---- the list -------------------------------------------------------------------------------

QString TfrmSession::selectedCaption() const
{
    // No selection gives an empty string, which callers treat as "no process".
    const int row = lstSession->Selected();
    return row >= 0 ? lstSession->text(row, 0) : QString();
}

void FillSessionList(TqvListView& list, Query& q)
{
    FillMonitorList(list, q, sessionCellText);
}

void TfrmSession::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (!OwnerForm())
        return;
    // Taken before the list is cleared. If "57" was selected and is still listed, its row is
    // selected again; if it has gone, nothing is selected and the statement pane ends up empty.
    const QString remembered = selectedCaption();
    {
        const WaitCursor wait;
        // Clearing, filling and reselecting would otherwise each report a change and read a
        // statement from the server. Both the failure path and the normal one must attach it
        // again.
        lstSession->detachChange();
        lstSession->BeginUpdate();
        lstSession->clear();
        try {
            // The own id keeps the monitor's session out of the list. A session that cannot be
            // opened fails the list below with the server's text.
            std::optional<MonitorConnection> session;
            int ownId = 0;
            std::exception_ptr logon;
            try {
                session.emplace(openSecondSession());
                ownId = ownSpid(session->connection());
            } catch (const std::exception&) {
                logon = std::current_exception();
            }
            // Only a missing session ends the read. If the session opened but asking for its id
            // failed, ownId stays 0 and the list is still read.
            if (!session)
                std::rethrow_exception(logon);
            // Declared after the session it points into, so it is destroyed first.
            Query q(&session->connection());
            q.setParamCreation(false);
            q.setSQL(sessionListSql(sessionViewOf(btnUser->isChecked(), btnBG->isChecked()),
                                    sessionDatabaseFilter(Cmbdatabase->currentIndex(), Cmbdatabase->currentText()),
                                    ownId));
            q.open();
            FillSessionList(*lstSession, q);
            lstSession->Sort();
        } catch (const std::exception& e) {
            // The list is made live again before the message box opens. The statement pane is
            // cleared as well, since its text belonged to a row that is no longer there.
            lstSession->EndUpdate();
            lstSession->attachChange();
            MsgBox(ReadFailureMessage(e, u"プロセス情報を読み込めませんでした。"_s), MB_ICONWARNING);
            lstCursor->clear();
            actKillUpdate();
            return;
        }
        lstSession->EndUpdate();
        for (int row = 0; !remembered.isEmpty() && row < lstSession->count(); ++row) {
            if (lstSession->text(row, 0) == remembered) {
                lstSession->selectOnly(row);
                lstSession->scrollTo(lstSession->model()->index(row, 0));
                break;
            }
        }
        lstSession->attachChange();
    }
    // The change signal was detached during the reselection, so its two effects are carried out
    // here by hand, once.
    actKillUpdate();
    RunUserAction([this] { ShowInputBuffer(); }, windowTitle());
}

void TfrmSession::ShowInputBuffer()
{
    const WaitCursor wait;
    // Cleared first, so that an early return or a failed read leaves an empty pane instead of
    // another process's statement.
    lstCursor->clear();
    const QString caption = selectedCaption();
    if (caption.isEmpty() || !OwnerForm())
        return;
    AddLastStatement(*OwnerForm(), caption, *lstCursor);
}

// The button has already toggled when this runs. With only btnUser down, clicking it leaves both
// up, so it is pressed again and the list is simply read anew.
void TfrmSession::btnUserClick(QToolButton* clicked)
{
    // One of the views is always shown: releasing the only button down keeps it down.
    if (!btnUser->isChecked() && !btnBG->isChecked())
        clicked->setChecked(true);
    Reload(clicked);
}

void TfrmSession::actKillUpdate()
{
    actKill->setEnabled(lstSession->Selected() >= 0);
}

void TfrmSession::actKillExecute()
{
    // Read before the question, so the KILL names the process the user was asked about.
    const QString caption = selectedCaption();
    if (caption.isEmpty() || !OwnerForm())
        return;
    if (MsgBox(u"指定したセッションを切断しますか？"_s, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString kill = sessionKillSql(caption);
    if (kill.isEmpty())
        return;
    // On a session of its own: KILL refuses to run inside a transaction, and the owner's open
    // one holds work the user may still mean to roll back.
    std::exception_ptr failure;
    try {
        MonitorConnection session = openSecondSession();
        Query q(&session.connection());
        q.setParamCreation(false);
        q.setSQL(kill);
        q.execSQL();
    } catch (const std::exception&) {
        // Kept rather than thrown at once, so that the list is refreshed after a refused KILL too;
        // it is raised again below.
        failure = std::current_exception();
    }
    Reload(actKill);
    if (failure)
        RunStep([&failure] { std::rethrow_exception(failure); },
                u"プロセス %1 を切断できませんでした。"_s.arg(caption.trimmed()));
}

bool TfrmSession::FormKeyDown(QKeyEvent* event)
{
    // Only a plain Delete with the focus in the list counts, so the key keeps its usual meaning in
    // the combo boxes. With no row selected, actKillExecute returns without asking.
    if (lstSession->hasFocus() && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        RunUserAction([this] { actKillExecute(); }, windowTitle());
        return true;
    }
    return TqvForm::FormKeyDown(event);
}

// ---- window size ----------------------------------------------------------------------------

void TfrmSession::LoadWindowSize()
{
    (void)LoadNormalWindowSize(*this, kSessionSizeKey);
    // The fallback when no height is stored: a form 605 high gives 302.
    int listHeight = height() / 2;
    if (Registry && Registry->OpenKeyReadOnly(RegistryPath(kSessionSizeKey))) {
        listHeight = Registry->GetInteger(u"ListHeight"_s, listHeight);
        Registry->CloseKey();
    }
    // A stored 10 becomes 30, so a bad or tiny value cannot squeeze the list away.
    m_listHeight = std::max(listHeight, kSessionListMinHeight);
    // Before the first show the splitter has no final height, so the value is only remembered and
    // Create applies it. Later, with a splitter 500 high and a list of 300, the statement pane
    // gets 200; the max keeps the remainder from going negative.
    if (isVisible())
        spl1->setSizes({m_listHeight, std::max(0, spl1->height() - m_listHeight)});
}

void TfrmSession::SaveWindowSize()
{
    SaveNormalWindowSize(*this, kSessionSizeKey);
    if (!Registry)
        return;
    try {
        if (!Registry->OpenKey(RegistryPath(kSessionSizeKey), true))
            return;
        // The list's present height, including any move of the splitter by the user, and not
        // m_listHeight, which only holds the value last loaded.
        Registry->WriteInteger(u"ListHeight"_s, lstSession->height());
        Registry->CloseKey();
    } catch (const SettingsError&) {
        // Kept in memory: the program's save at exit writes it.
    }
}

// ---- registration ---------------------------------------------------------------------------

void InstallSessionMonitor(TfrmMain& main)
{
    // Create's result is not needed here; for a monitor already open, its SilentAbort passes out
    // through this callback.
    InstallMonitor(main, u"actAdminSession"_s, u"actSession"_s,
                   [](TfrmObject& owner, const QString& database) { TfrmSession::Create(owner, database); });
}

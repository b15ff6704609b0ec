// The job list window: controls, the connection box, the two lists and their reads.
#include "agent/fjoblist.h"

#include "agent/agentform.h"
#include "agent/fjoblist_sql.h"
#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/catalog_sql.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "shell/fobject_print.h"
#include "sqleditor/connboxes.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Serves as the title's start and as part of the key by which Create looks for an open window;
// Reload sets the title from the same key.
const QString kJobListCaption = u"ジョブ情報"_s;
const QString kJobListSizeKey = u"GUI\\JOBLIST"_s;
constexpr int kJobListHelpContext = 51000;
// What a failed open or delete says, "%1" the active page's kind (the menu, a double click, keys).
const QString kOpenFailed = u"%1を開けませんでした。"_s;
const QString kDeleteFailed = u"%1を削除できませんでした。"_s;

// Keeps every picture at its own index, so a number valid for ObjectImages() means the same
// picture in the lists.
QList<QIcon> objectIcons()
{
    QList<QIcon> icons;
    for (int i = 0; i < ObjectImages().count(); ++i)
        icons.append(ObjectImages().icon(i));
    return icons;
}

} // namespace

// Allows one window per server key. It returns a window only when a new one was opened and filled;
// with one already open, or no usable connection, it leaves by SilentAbort, so callers must expect
// the exception and not a null pointer.
TfrmJobList* TfrmJobList::Create(TfrmObject& AOwner)
{
    const QString key = ServerWindowKey(kJobListCaption, AOwner);
    if (AOwner.mainForm().FindWindow<TfrmJobList>(key, true))
        throw SilentAbort();
    auto* window = new TfrmJobList(AOwner.mainForm());
    TfrmObject* owner = nullptr;
    try {
        window->CreateTaskButton();
        window->SetObjectIcon(kJobListJobType);
        // Fill yields the connection the window will work on, or null when there is none to offer.
        // The first read needs it, so it runs only after a successful fill.
        owner = window->m_connections->Fill(&AOwner);
        if (owner)
            window->Reload(nullptr);
    } catch (...) {
        delete window;
        throw;
    }
    // This lies outside the try block, so the window is deleted once here and not a second time by
    // the handler. It is gone before the message box waits for the user.
    if (!owner) {
        delete window;
        MsgBox(u"この接続ではジョブ情報を表示できません。"_s, MB_ICONWARNING);
        throw SilentAbort();
    }
    window->ShowChild();
    return window;
}

// The order of the calls matters: the layout places the actions, the connection helper needs the
// combo box made by the layout, and connectSignals needs both the tabs and the helper.
TfrmJobList::TfrmJobList(TfrmMain& main) : TqvForm(main)
{
    setObjectName(u"frmJobList"_s);
    setWindowTitle(kJobListCaption);
    resize(760, 480);
    SetHelpContext(this, kJobListHelpContext);
    createActions();
    createLayout();
    m_connections = new ServerWindowConnections(*this, cmbConnection, NoAzure);
    connectSignals();
    FormCreate();
}

TfrmJobList::~TfrmJobList() = default;

void TfrmJobList::createActions()
{
    const TqvImageList& images = mainForm().imgButton();
    const auto make = [this, &images](const QString& name, const QString& caption, int image, const QString& hint) {
        // An image number of -1 stands for no picture. actNew starts that way because Reload gives
        // it the icon of the page shown.
        auto* a = new QAction(image >= 0 ? images.icon(image) : QIcon(), caption, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    actNew = make(u"actNew"_s, u"新規(&N)"_s, -1, u"新しいジョブ・スケジュールを作成します。"_s);
    actOpen = make(u"actOpen"_s, u"開く(&O)"_s, 17, u"選択中のジョブ・スケジュールを開きます。"_s);
    actScript = make(u"actScript"_s, u"スクリプト出力(&S)"_s, 18, u"選択したオブジェクトのスクリプトを出力します。"_s);
    actDelete = make(u"actDelete"_s, u"削除(&D)"_s, 41, u"選択中のオブジェクトを削除します。"_s);
    actRefresh = make(u"actRefresh"_s, u"最新(&R)"_s, 16, u"リストの内容を最新の状態に変更します。"_s);
    actEnabled = make(u"actEnabled"_s, u"有効にする(&E)"_s, -1, {});
    actDisabled = make(u"actDisabled"_s, u"無効にする(&C)"_s, -1, {});
    actRun = make(u"actRun"_s, u"即時実行(&R)"_s, 28, {});
    actShowHist = make(u"actShowHist"_s, u"履歴(&H)"_s, 86, {});
    actExit = make(u"actExit"_s, u"終了(&X)"_s, 42, u"画面を閉じます。"_s);

    popList = new QMenu(this);
    popList->setObjectName(u"popList"_s);
    popList->addAction(actNew);
    popList->addAction(actOpen);
    popList->addAction(actScript);
    popList->addAction(actShowHist);
    popList->addAction(actDelete);
    // The menu wants a shorter caption than actRun has, so it gets an action of its own.
    // Triggering it triggers actRun, which keeps the handling of failures in one place, and its
    // enabled state follows each change of actRun.
    QAction* run = popList->addAction(actRun->icon(), u"実行(&R)"_s);
    run->setObjectName(u"mnuRun"_s);
    connect(run, &QAction::triggered, actRun, &QAction::trigger);
    connect(actRun, &QAction::changed, run, [run, this] { run->setEnabled(actRun->isEnabled()); });
    popList->addSeparator();
    popList->addAction(actEnabled);
    popList->addAction(actDisabled);
}

// Builds what both lists have in common. The handlers act on the active page and not on the list
// that sent the signal; the two agree because only the list on the current tab can be clicked.
TqvListView* TfrmJobList::createList(const QString& name)
{
    auto* list = new TqvListView(this);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setReadOnly(true);
    list->setImageList(objectIcons());
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses go to the list that has the focus, not to its viewport, so the filter for Enter
    // and Delete sits on the list.
    list->installEventFilter(this);
    // An item view reports the menu position in viewport coordinates, so it is mapped from there;
    // mapping from the list itself would shift the menu by the header's height.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& pos) { popList->popup(list->viewport()->mapToGlobal(pos)); });
    connect(list, &QAbstractItemView::doubleClicked, this, [this] { runCommand([this] { mnuOpenClick(); }, kOpenFailed.arg(kindText())); });
    connect(list, &TqvListView::OnChange, this, &TfrmJobList::UpdateActions);
    return list;
}

void TfrmJobList::createLayout()
{
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    for (QAction* a : {actNew, actOpen, actDelete, actRefresh, actShowHist, actExit})
        tolCmd->addAction(a);
    tolCmd->addSeparator();
    auto* panel = new QWidget(tolCmd);
    panel->setObjectName(u"pnlConnection"_s);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 0, 0, 0);
    row->addWidget(new QLabel(u"　接続"_s, panel));
    cmbConnection = new QComboBox(panel);
    cmbConnection->setObjectName(u"cmbConnection"_s);
    cmbConnection->setFixedWidth(330);
    row->addWidget(cmbConnection);
    tolCmd->addWidget(panel);

    lstJob = createList(u"lstJob"_s);
    // The first column shows an item's caption and the following ones its sub-items, so column n
    // is sub-item n - 1. The state stands in column 3, sub-item 2, in both lists, and
    // UpdateActions relies on that.
    lstJob->setColumns({{u"ジョブ名"_s, 160},
                        {u"所有者"_s, 100},
                        {u"カテゴリ"_s, 160},
                        {u"状態"_s, 100},
                        {u"作成日時"_s, 160, Qt::AlignRight},
                        {u"最終実行日"_s, 160, Qt::AlignRight},
                        {u"説明"_s, 200}});
    lstSchedule = createList(u"lstSchedule"_s);
    lstSchedule->setColumns({{u"スケジュール名"_s, 160},
                             {u"ID"_s, 100},
                             {u"作成日時"_s, 160, Qt::AlignRight},
                             {u"状態"_s, 100},
                             {u"割当済みジョブ"_s, 500}});
    pagJob = new QTabWidget(this);
    pagJob->setObjectName(u"pagJob"_s);
    // The job page must stay the first tab: onJobPage tests for index 0, and the active list, the
    // texts and the object type follow from it.
    pagJob->addTab(lstJob, ObjectImages().icon(kJobListJobType), u"ジョブ"_s);
    pagJob->addTab(lstSchedule, ObjectImages().icon(kJobListScheduleType), u"スケジュール"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(pagJob, 1);
}

void TfrmJobList::connectSignals()
{
    // Each command with what its failure says, "%1" standing for the active page's kind; a
    // failure at one item names that item itself.
    const auto command = [this](QAction* action, void (TfrmJobList::*handler)(), const QString& failed) {
        connect(action, &QAction::triggered, this, [this, handler, failed] {
            // The kind is put in when the action is triggered, so the message names the page
            // active at that moment. Texts without "%1" skip arg, which would print a warning for
            // a missing place marker.
            runCommand([this, handler] { (this->*handler)(); }, failed.contains(u"%1"_s) ? failed.arg(kindText()) : failed);
        });
    };
    command(actNew, &TfrmJobList::mnuNewClick, u"新しい%1を開けませんでした。"_s);
    command(actOpen, &TfrmJobList::mnuOpenClick, kOpenFailed);
    command(actScript, &TfrmJobList::mnuSaveClick, u"%1のスクリプトを出力できませんでした。"_s);
    command(actDelete, &TfrmJobList::mnuDelClick, kDeleteFailed);
    command(actEnabled, &TfrmJobList::mnuUnBrokenClick, u"%1を有効にできませんでした。"_s);
    command(actDisabled, &TfrmJobList::mnuBrokenClick, u"%1を無効にできませんでした。"_s);
    command(actRun, &TfrmJobList::mnuRunClick, u"ジョブを開始できませんでした。"_s);
    command(actShowHist, &TfrmJobList::actShowHistExecute, u"ジョブ実行履歴を開けませんでした。"_s);
    connect(actRefresh, &QAction::triggered, this, [this] { Reload(actRefresh); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    // Connected only after the tabs exist: adding the first tab to a QTabWidget already emits
    // currentChanged, which would start a read while the window is still being built.
    connect(pagJob, &QTabWidget::currentChanged, this, [this] { Reload(pagJob); });
    connect(m_connections, &ServerWindowConnections::connectionChosen, this, [this] { Reload(cmbConnection); });
}

// Common path of menu, toolbar, keys and double click. The actions are set anew afterwards because
// a command can change the rows, their state or the selection.
void TfrmJobList::runCommand(const std::function<void()>& command, const QString& whatFailed)
{
    RunUserAction(command, whatFailed);
    UpdateActions();
}

bool TfrmJobList::onJobPage() const
{
    return pagJob->currentIndex() == 0;
}

TqvListView* TfrmJobList::activeList() const
{
    return onJobPage() ? lstJob : lstSchedule;
}

QString TfrmJobList::kindText() const
{
    return onJobPage() ? u"ジョブ"_s : u"スケジュール"_s;
}

// The object type comes from the active page, so the item must be one of activeList().
QString TfrmJobList::itemText(const TqvListItem& item) const
{
    return ObjectNameText(onJobPage() ? kJobListJobType : kJobListScheduleType, QString(), item.caption);
}

// Reads both lists whatever the sender, also on a mere change of page. Without an owner window
// there is no connection to read from, and the lists stay as they are.
void TfrmJobList::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const WaitCursor wait;
    setWindowTitle(ServerWindowKey(kJobListCaption, *owner));
    SetTaskCaption(owner->GetConnectInfo(QString(), QString(), false));
    actNew->setIcon(ObjectImages().icon(onJobPage() ? kJobListJobType : kJobListScheduleType));
    // The reads run inside the connection's open transaction like any other read: committing
    // here would end work of other windows that the user may still roll back.
    try {
        // Jobs go first: below version 9 readSchedules walks through the job list just filled. A
        // failure here therefore skips the schedules too.
        readJobs(*owner);
        readSchedules(*owner);
    } catch (const std::exception& e) {
        // What was read before the failure stays listed.
        MsgBox(ReadFailureMessage(e, u"ジョブ一覧を読み込めませんでした。"_s), MB_ICONWARNING);
    }
    UpdateActions();
}

// Fills the job list from one query. The rows are gathered first and handed over in one call,
// while updates of the list are held back.
void TfrmJobList::readJobs(TfrmObject& owner)
{
    lstJob->clear();
    lstJob->BeginUpdate();
    // The guard resumes drawing and sorts even when the query throws; without it a failed read
    // would leave the list frozen.
    const auto resume = qScopeGuard([this] {
        lstJob->EndUpdate();
        lstJob->Sort();
    });
    Query q(&owner.dmSQLServer()->Connection());
    // The statement has no parameters, so a ":" in its text must not be taken for one.
    q.setParamCreation(false);
    q.setQueryId(u"joblist.qryJob"_s);
    q.setSQL(jobListSql());
    q.open();
    std::vector<TqvListItem> items;
    items.reserve(size_t(q.loadedCount()));
    for (int row = 0; row < q.loadedCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < 9; ++col)
            cells << CatalogCell(q, row, col);
        QStringList texts = jobItemTexts(cells);
        // The first text is the caption and the remaining ones become the sub-items in column
        // order.
        const QString caption = texts.takeFirst();
        items.push_back({caption, texts, kJobListJobType});
    }
    lstJob->addItems(std::move(items));
}

// Has two ways to the same list. From version 9 on, schedules stand on their own and one query
// returns them all; below that, one query per job is needed.
void TfrmJobList::readSchedules(TfrmObject& owner)
{
    lstSchedule->clear();
    lstSchedule->BeginUpdate();
    const auto resume = qScopeGuard([this] { lstSchedule->EndUpdate(); });
    Query q(&owner.dmSQLServer()->Connection());
    const auto add = [this](QStringList texts) {
        const QString caption = texts.takeFirst();
        lstSchedule->addItem({caption, texts, kJobListScheduleType});
    };
    // The two branches differ in the number of columns read, 17 here and 14 below, and each has
    // its own function to turn the cells into texts.
    if (owner.DBVer() >= 9) {
        q.setParamCreation(false);
        q.setQueryId(u"joblist.qrySchedule"_s);
        q.setSQL(scheduleListSql(owner.DBVer()));
        q.open();
        for (int row = 0; row < q.loadedCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < 17; ++col)
                cells << CatalogCell(q, row, col);
            add(scheduleItemTexts(cells));
        }
        return;
    }
    // Below 9 a schedule belongs to one job: each job's own, in list order.
    for (int j = 0; j < lstJob->count(); ++j) {
        // The reference stays valid through the inner loop because rows are added to lstSchedule
        // only, never to lstJob.
        const TqvListItem& job = lstJob->item(j);
        // The job's name is bound as a parameter, so parameter creation is switched off only in
        // the branch above. The same query object is opened again for each job.
        OpenCatalogQuery(q, {u"joblist.qrySchedule"_s, scheduleListSql(owner.DBVer())}, {job.caption});
        for (int row = 0; row < q.loadedCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < 14; ++col)
                cells << CatalogCell(q, row, col);
            // Sub-item 6 lies past the seven visible columns, which end at sub-item 5, so the job
            // item carries it unseen; value gives an empty string if it is absent.
            add(jobScheduleItemTexts(cells, job.caption, job.subItems.value(6)));
        }
    }
}

void TfrmJobList::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    m_connections->DBChange();
}

// Runs after each read, command and change of a list, and derives every state afresh instead of
// keeping any. It must therefore cope with a missing owner and with empty lists.
void TfrmJobList::UpdateActions()
{
    TfrmObject* owner = OwnerForm();
    const bool version9 = owner && owner->DBVer() >= 9;
    const bool anySelected = !lstJob->selectedRows().isEmpty() || !lstSchedule->selectedRows().isEmpty();
    // Below version 9 a schedule needs a job to belong to: on the schedule page with an empty job
    // list nothing new can be made, while the job page always allows it once there is an owner.
    actNew->setEnabled(owner && (lstJob->count() > 0 || onJobPage() || version9));
    actOpen->setEnabled(anySelected);
    actScript->setEnabled(anySelected && ObjectScriptSource() && HasScriptOptionPrompt());
    actDelete->setEnabled(anySelected);
    TqvListView* list = activeList();
    // Sub-item 2 is the state on both pages.
    const int stateColumn = 2;
    bool shownEnabled = false;
    bool shownDisabled = false;
    // A mixed selection sets both flags. With one enabled and one disabled job selected, enabling,
    // disabling and running are all offered; with only disabled ones, just enabling is.
    for (int row : list->selectedRows()) {
        const QString state = list->item(row).subItems.value(stateColumn);
        // The state is recognised by its displayed text, so these two words must equal what the
        // item texts contain, or the actions stay disabled.
        shownEnabled = shownEnabled || state == u"有効"_s;
        shownDisabled = shownDisabled || state == u"無効"_s;
    }
    actEnabled->setEnabled(shownDisabled);
    actDisabled->setEnabled(shownEnabled);
    actRun->setEnabled(onJobPage() && shownEnabled);
}

// Gives both lists Enter to open and Delete to delete, through runCommand like the menu. Returning
// true ends the handling of the key, so the list does not react to it as well.
bool TfrmJobList::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == lstJob || watched == lstSchedule) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runCommand([this] { mnuOpenClick(); }, kOpenFailed.arg(kindText()));
            return true;
        }
        if (key == Qt::Key_Delete) {
            runCommand([this] { mnuDelClick(); }, kDeleteFailed.arg(kindText()));
            return true;
        }
    }
    return TqvForm::eventFilter(watched, event);
}

void TfrmJobList::LoadWindowSize()
{
    LoadFormSize(*this, kJobListSizeKey);
}

void TfrmJobList::SaveWindowSize()
{
    SaveFormSize(*this, kJobListSizeKey);
}

// Show events can come more than once; the button layout is set at the first only.
void TfrmJobList::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    tolCmd->setButtonWidth(78);
    tolCmd->setWrapable(true);
}

// Registers two ways to open the window. The main window's command first has to find an owner for
// the current window and does nothing without one; the tree command is handed its window and
// ignores the text beside it. Either way Create may throw SilentAbort through the registered
// function.
void InstallJobListWindow(TfrmMain& main)
{
    main.SetWindowOpener(u"actAdminJob"_s, [](QWidget* current) {
        if (TfrmObject* owner = CommandOwner(current))
            TfrmJobList::Create(*owner);
    });
    TfrmObject::SetTreeCommand(u"actJob"_s, [](TfrmObject& window, const QString&) { TfrmJobList::Create(window); });
}

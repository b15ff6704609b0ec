#include "sqleditor/fsql.h"

#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_h.h"
#include "controls/qvgrid.h"
#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "controls/rdata.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbunit.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/fsql_design.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSqlWindowHelpContext = 30100;
constexpr int kSqlWindowImage = 10;

QString sqlWindowKey()
{
    return RegistryPath(u"GUI\\EXECSQL"_s);
}

} // namespace

// A further result of a run lives on a page of its own and is freed by the next run.
class TfrmSQL::ExtraResultHost final : public IDataFrameHost {
public:
    [[nodiscard]] TDataHostKind DataHostKind() const override { return TDataHostKind::ObjectListResult; }
};

TfrmSQL::TfrmSQL(TfrmObject& AOwner)
    : TqvForm(AOwner.mainForm()), m_extraHost(std::make_unique<ExtraResultHost>())
{
    setObjectName(u"frmSQL"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpContext(this, kSqlWindowHelpContext);
    const QString label = AOwner.ConnectionCaption();
    setWindowTitle(u"SQL 実行 - "_s + label);
    createActions();
    createLayout();
    fraBuild = new TfraSQLBuild(*this);
    createMenu();
    connectSignals();
    RegisterQuery(qrySQL);
    RegisterQuery(fraData->qryData, fraData);
    createPlanPage();
    FormCreate();
    CreateTaskButton();
    SetTaskCaption(label);
    SetObjectIcon(kSqlWindowImage);
    applyImages();
    FormCreateSteps();
    createHistoryCommands();
    ShowDesignPane(btnShowDesign->isChecked());
    // A text loaded from the history, a file or a drop is read into the shown design again.
    connect(this, &TfrmSQL::EditorTextLoaded, this, &TfrmSQL::RebuildDesign);
}

// The window's menu leaves the main window's menu bar with its action, a child of this window.
TfrmSQL::~TfrmSQL()
{
    // The further results go first: their host is a member of this window.
    for (const QPointer<TfraData>& frame : std::as_const(m_fraDatas) + std::as_const(m_heldFrames))
        if (frame && frame != fraData)
            delete frame.data();
}

IDataFrameHost* TfrmSQL::extraResultHost() const
{
    return m_extraHost.get();
}

TfrmSQL* TfrmSQL::Create(TfrmObject& AOwner)
{
    auto* window = new TfrmSQL(AOwner);
    window->ShowChild();
    window->fraMemo->txtSQL->setFocus();
    return window;
}

// ---- construction -------------------------------------------------------------------------

void TfrmSQL::createActions()
{
    const auto make = [this](const QString& name, const QString& caption, const QString& hint) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        const qsizetype bar = hint.indexOf(u'|');
        a->setToolTip(bar < 0 ? hint : hint.left(bar));
        a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
        return a;
    };
    actExec = make(u"actExec"_s, u"実行(&E)"_s,
                   u"入力したSQL文を実行します。|入力したSQL文を実行します。複数のSQLを実行する場合は/(スラッシュ)行で区切ります。"_s);
    actPrev = make(u"actPrev"_s, u"前(&P)"_s, u"前の履歴を表示します。|前の履歴を表示します。"_s);
    actNext = make(u"actNext"_s, u"次(&N)"_s, u"次の履歴を表示します。|前の履歴を表示します。"_s);
    actLog = make(u"actLog"_s, u"履歴(&L)"_s,
                  u"過去に実行したSQL文を一覧表示します。|過去に実行したSQL文を一覧表示します。"_s);
    actOpen = make(u"actOpen"_s, u"開く(&O)"_s, u"開く|SQLスクリプトファイルを開きます。"_s);
    actSave = make(u"actSave"_s, u"保存(&S)"_s, u"保存|入力したSQL文をスクリプトファイルとして保存します。"_s);
    actExit = make(u"actExit"_s, u"終了(&X)"_s, u"画面を閉じます。|画面を閉じます。"_s);
    actInsTable = make(u"actInsTable"_s, u"テーブル追加(&I)"_s, u"テーブル追加"_s);
    actDelTable = make(u"actDelTable"_s, u"テーブル削除(&D)"_s, u"テーブル削除"_s);
    actHideResult = make(u"actHideResult"_s, u"結果を閉じる"_s, u"結果を閉じる"_s);
    btnShowDesign = make(u"btnShowDesign"_s, u"SQLビルダ"_s, u"SQLビルダ|SQLビルダを表示します。"_s);
    btnShowDesign->setCheckable(true);
    btnExplan = make(u"btnExplan"_s, u"実行計画"_s, u"実行計画|実行計画を表示します。"_s);
    btnExplan->setCheckable(true);
    // Their work lives with the history, the builder and the plan frame.
    for (QAction* a : {actPrev, actNext, actLog, actOpen, actSave, actInsTable, actDelTable, btnShowDesign, btnExplan})
        a->setEnabled(false);
}

void TfrmSQL::SetCommandHandler(QAction* action, std::function<void()> handler)
{
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, std::move(handler));
}

void TfrmSQL::createToolBar()
{
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tolCmd->addAction(actExec);
    if (auto* btnExec = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actExec))) {
        btnExec->setObjectName(u"btnExec"_s);
        btnExec->setToolTip(u"入力したSQL文を実行します。"_s);
        btnExec->setStatusTip(u"入力したSQL文を実行します。複数のSQLを実行する場合は'go'のみの行で区切ります。"_s);
    }
    for (QAction* a : {actPrev, actNext, actLog, actExit})
        tolCmd->addAction(a);
    if (auto* btnNext = tolCmd->widgetForAction(actNext))
        btnNext->setStatusTip(u"次の履歴を表示します。"_s);
    tolOption = new QToolBar(tolCmd);
    tolOption->setObjectName(u"tolOption"_s);
    tolOption->setIconSize(QSize(16, 16));
    // Each of these buttons shows its picture and its caption, the builder and plan switches too.
    tolOption->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (QAction* a : {actOpen, actSave, actHideResult, btnShowDesign, btnExplan})
        tolOption->addAction(a);
    tolCmd->addWidget(tolOption);
    tolCmd->addWidget(createNamePanel());
}

QWidget* TfrmSQL::createNamePanel()
{
    pnlName = CreateConnectionPanel(this, cmbDBName, cmbDatabase);
    return pnlName;
}

void TfrmSQL::createLayout()
{
    createToolBar();
    pnlSQL = new QWidget(this);
    pnlSQL->setObjectName(u"pnlSQL"_s);
    auto* sqlColumn = new QVBoxLayout(pnlSQL);
    sqlColumn->setContentsMargins(0, 0, 0, 0);
    pnlBuild = new QWidget(pnlSQL);
    pnlBuild->setObjectName(u"pnlBuild"_s);
    pnlBuild->hide();
    sqlColumn->addWidget(pnlBuild);
    splParam = new QSplitter(Qt::Horizontal, pnlSQL);
    splParam->setObjectName(u"splParam"_s);
    splParam->setChildrenCollapsible(false);
    fraMemo = new TfraMemo(this);
    fraMemo->setObjectName(u"fraMemo"_s);
    splParam->addWidget(fraMemo);
    createParamGrid();
    splParam->addWidget(grdParam);
    splParam->setStretchFactor(0, 1);
    sqlColumn->addWidget(splParam, 1);

    pagData = new QTabWidget(this);
    pagData->setObjectName(u"pagData"_s);
    tabData = new QWidget(pagData);
    tabData->setObjectName(u"tabData"_s);
    auto* dataBox = new QVBoxLayout(tabData);
    dataBox->setContentsMargins(0, 0, 0, 0);
    fraData = new TfraData(tabData, this);
    fraData->setObjectName(u"fraData"_s);
    dataBox->addWidget(fraData);
    pagData->addTab(tabData, u"結果"_s);
    txtMessage = new QPlainTextEdit(pagData);
    txtMessage->setObjectName(u"txtMessage"_s);
    txtMessage->setReadOnly(true);
    txtMessage->hide();

    pagExplan = new QTabWidget(this);
    pagExplan->setObjectName(u"pagExplan"_s);
    tabExplan = new QWidget(pagExplan);
    tabExplan->setObjectName(u"tabExplan"_s);
    pagExplan->addTab(tabExplan, u"実行計画"_s);
    pagExplan->hide();

    splResult = new QSplitter(Qt::Vertical, this);
    splResult->setObjectName(u"splResult"_s);
    splResult->setChildrenCollapsible(false);
    splResult->addWidget(pnlSQL);
    splResult->addWidget(pagData);
    splResult->addWidget(pagExplan);
    splResult->setStretchFactor(0, 1);
    splResult->setStyleSheet(u"QSplitter::handle { background: #D2D2D2; }"_s);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tolCmd);
    column->addWidget(splResult, 1);
    // Tall enough that the query builder, opened over the editor beside the result pages,
    // shows a table box's columns and several rows of its grid.
    resize(720, 680);
}

void TfrmSQL::createMenu()
{
    mnuTool = new QMenu(u"SQL実行(&O)"_s, this);
    mnuTool->setObjectName(u"mnuTool"_s);
    mnuTool->addAction(actExec);
    mnuTool->addSeparator();
    for (QAction* a : {actPrev, actNext, actLog})
        mnuTool->addAction(a);
    mnuTool->addSeparator();
    mnuTool->addAction(actOpen);
    mnuTool->addAction(actSave);
}

void TfrmSQL::connectSignals()
{
    // An open code-assist popup goes before the text runs or another text replaces it.
    for (QAction* a : {actExec, actPrev, actNext, btnShowDesign})
        connect(a, &QAction::triggered, fraMemo->txtSQL, &TqvMemo::CloseCodeAssist);
    connect(actExec, &QAction::triggered, this, &TfrmSQL::actExecClick);
    connect(actExit, &QAction::triggered, this, [this] {
        if (subWindow())
            subWindow()->close();
        else
            close();
    });
    connect(actHideResult, &QAction::triggered, this, [this] {
        const bool shown = pagData->isVisible() || pagExplan->isVisible();
        // Closing the results leaves no edit behind for a later run to send: it is posted now
        // (or dropped at the user's word), or the results stay.
        if (shown && !postResultEdits())
            return;
        ShowResultArea(!shown);
    });
    connect(btnExplan, &QAction::triggered, this, [this](bool down) {
        ShowResultArea(down);
        fraMemo->txtSQL->CloseCodeAssist();
    });
    connect(cmbDBName, &QComboBox::activated, this, [this] { cmbDBNameSelect(); });
    connect(fraMemo->txtSQL, &QsciScintilla::textChanged, this, &TfrmSQL::updateExecEnabled);
}

void TfrmSQL::applyImages()
{
    const TqvImageList& images = mainForm().imgButton();
    const std::pair<QAction*, int> pictures[] = {
        {actExec, 28},     {actPrev, 29},     {actNext, 30},       {actLog, 86},
        {actOpen, 17},     {actSave, 18},     {actExit, 42},       {actInsTable, 39},
        {actDelTable, 40}, {actHideResult, 96}, {btnExplan, 112},  {btnShowDesign, 110},
    };
    for (const auto& [action, index] : pictures)
        action->setIcon(images.icon(index));
}

// What follows the controls: the boxes, the result area and the editor's binding.
void TfrmSQL::FormCreateSteps()
{
    L_nResultTabHeight = 0;
    fraData->SetTableName(u"SQL"_s);
    fillConnectionBox();
    if (TfrmObject* owner = OwnerForm())
        SelectOwnerEntry(cmbDBName, m_boxForms, *owner);
    cmbDBNameSelect();
    fraMemo->ShowData();
    ShowResultArea(false);
    updateExecEnabled();
}

void TfrmSQL::fillConnectionBox()
{
    CopyConnectionBox(mainForm(), cmbDBName, m_boxForms);
}

void TfrmSQL::cmbDBNameSelect()
{
    if (TfrmObject* owner = SelectedConnection(cmbDBName, m_boxForms)) {
        SetOwnerForm(owner);
        fraBuild->ConnectionChanged(owner);
        fraMemo->DBChanged();
        const QString label = owner->ConnectionCaption();
        setWindowTitle(u"SQL 実行 - "_s + label);
        SetTaskCaption(label);
        FillDatabaseBox(cmbDatabase, *owner);
    }
    cmbDatabase->setEnabled(!(OwnerForm() && OwnerForm()->IsAzure()));
}

void TfrmSQL::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (!KeepConnectionEntry(mainForm(), cmbDBName, m_boxForms)) {
        // The queries leave the connection now, before it goes; the window closes later,
        // as the broadcast that got here is still walking the child windows.
        SetOwnerForm(nullptr);
        QTimer::singleShot(0, this, [this] { actExit->trigger(); });
    }
}

void TfrmSQL::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (ExecuteEnabled())
        actExecClick();
}

// ---- layout kept in the settings ----------------------------------------------------------

void TfrmSQL::LoadWindowSize()
{
    ShowParamGrid(false);
    if (!Registry || !Registry->OpenKey(sqlWindowKey(), true))
        return;
    if (!isMaximized() && !isMinimized())
        resize(Registry->GetInteger(u"Width"_s, width()), Registry->GetInteger(u"Height"_s, height()));
    const bool build = Registry->GetBool(u"ShowBuild"_s, false);
    btnShowDesign->setChecked(build);
    pnlBuild->setVisible(build);
    Registry->CloseKey();
}

void TfrmSQL::SaveWindowSize()
{
    if (!Registry || !Registry->OpenKey(sqlWindowKey(), true))
        return;
    const QWidget* frame = subWindow() ? static_cast<QWidget*>(subWindow()) : this;
    if (!frame->isMaximized() && !frame->isMinimized()) {
        Registry->WriteInteger(u"Width"_s, width());
        Registry->WriteInteger(u"Height"_s, height());
    }
    Registry->WriteBool(u"ShowBuild"_s, btnShowDesign->isChecked());
    Registry->CloseKey();
}

// ---- events -------------------------------------------------------------------------------

void TfrmSQL::ReleaseForClose()
{
    fraData->grdData1->setDataSet(nullptr);
    fraData->grdData2->setDataSet(nullptr);
    mainForm().SetMessage(QString());
}

void TfrmSQL::closeEvent(QCloseEvent* event)
{
    TqvForm::closeEvent(event);
    if (!event->isAccepted() || m_closeTold || mainForm().ShuttingDown())
        return;
    m_closeTold = true;
    TfrmObject* owner = OwnerForm();
    if (!owner || !owner->dmSQLServer() || !owner->dmSQLServer()->Connection().connected())
        return;
    ::Connection& connection = owner->dmSQLServer()->Connection();
    const QString label = owner->ConnectionCaption();
    const int own = connection.ownsTransaction() ? 1 : 0;
    ServerTransaction held;
    try {
        held = connection.serverTransaction();
    } catch (const DbError& e) {
        // A session the network or the server dropped took the transaction the user began
        // with it: said where one was open when last seen, not left to stand as open. A
        // session that cannot be asked otherwise is told by its next statement.
        // A commit given up may have been carried out: its own words say the outcome is unknown.
        if (connection.lostBy(e) && connection.lastServerTransaction().count > own)
            MsgBox((GivenUpRequestOf(e) == ServerRequest::Statement
                        ? u"%1 への接続が失われています。SQL で開始したトランザクションの作業はコミットされていません。\n%2"_s
                        : u"%1 への接続が失われています。\n%2"_s)
                       .arg(label, e.message()),
                   MB_ICONWARNING);
        return;
    }
    mainForm().UpdateTransactionActions();
    // AutoTran's own level is the program's to end; only levels beyond it are the user's.
    if (held.count <= own)
        return;
    MsgBox(u"%1 には、SQL で開始したトランザクションが開いたままです (@@TRANCOUNT = %2)。\n"
           "コミットまたはロールバックするまで、変更した行のロックは保持されます。"_s
               .arg(label, QString::number(held.count)),
           MB_ICONWARNING);
}

bool TfrmSQL::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        // Queued: the run may free the result frame whose grid has the key.
        if (ExecuteEnabled())
            QMetaObject::invokeMethod(this, &TfrmSQL::actExecClick, Qt::QueuedConnection);
        TqvForm::FormKeyDown(event);
        return true;
    }
    return TqvForm::FormKeyDown(event);
}

void TfrmSQL::FormActivate()
{
    TqvForm::FormActivate();
    // The menu may have been built after the window first became active.
    mainForm().MergeChildMenu(subWindow());
}

void TfrmSQL::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    for (QAction* a : tolCmd->actions())
        if (QWidget* button = tolCmd->widgetForAction(a); qobject_cast<QToolButton*>(button))
            button->setMinimumWidth(78);
    fraMemo->txtSQL->setFocus();
}

bool TfrmSQL::ExecuteEnabled() const
{
    return actExec->isEnabled();
}

void TfrmSQL::updateExecEnabled()
{
    const QString text = fraMemo->txtSQL->text();
    actExec->setEnabled(!text.isEmpty() && text != u"\r\n"_s);
}

void TfrmSQL::ResetSelectionMode()
{
    fraMemo->txtSQL->SetSelectionMode(smLine);
    fraMemo->txtSQL->SetKeyDownAltKey(false);
}

void TfrmSQL::ShowResultArea(bool Visible)
{
    const bool plan = btnExplan->isChecked();
    QTabWidget* current = plan ? pagExplan : pagData;
    const int client = splResult->height();
    if (!Visible) {
        const int height = current->isVisible() ? current->height() : 0;
        if (height > 30 || height < client - 100)
            L_nResultTabHeight = height;
        pagData->hide();
        pagExplan->hide();
        return;
    }
    if (L_nResultTabHeight <= 30 || L_nResultTabHeight > client - 100)
        L_nResultTabHeight = client / 2;
    pagExplan->setVisible(plan);
    pagData->setVisible(!plan);
    QList<int> sizes{qMax(0, client - L_nResultTabHeight), plan ? 0 : L_nResultTabHeight, plan ? L_nResultTabHeight : 0};
    splResult->setSizes(sizes);
}

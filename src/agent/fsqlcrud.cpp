// The table-access matrix window: its controls, the owner and table lists, the trace and the
// matrix run over the trace files.
#include "agent/fsqlcrud.h"

#include "agent/agentform.h"
#include "agent/fsqlcrud_load.h"
#include "agent/ftracefolder.h"
#include "agent/monitorlist.h"
#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvstdctl.h"
#include "controls/qvtableexport.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvdropdown.h"
#include "platform/db/dberror.h"
#include "platform/db/dbtypes.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/fsql.h"
#include "sqleditor/rexplan_model.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCollator>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Serves both as the window title and as part of the key by which Create looks for a window that
// is already open.
const QString kCrudCaption = u"テーブルアクセス表"_s;
const QString kCrudSizeKey = u"GUI\\SQLCRUD"_s;
const QString kCrudAllTables = u"*"_s;
constexpr int kCrudImage = 106;
constexpr int kCrudButtonWidth = 78;
// Position of the SQL column in SetCrudColumns; selectedStatement depends on it, so the two change
// together.
constexpr int kCrudSqlColumn = 5;

// The run's questions to the window: Esc, the table choice, the rows.
class WindowRunHooks final : public CrudRunHooks {
public:
    // The rows are held by reference, so the caller's list has to outlive this object.
    WindowRunHooks(std::function<CrudTableFilter()> filter, QList<CrudRow>& rows)
        : m_filter(std::move(filter)), m_rows(rows)
    {
    }
    // A cancelled run leaves by exception: SilentAbort passes through runCrudMatrix up to
    // BuildMatrix, whose guard still puts the rows gathered so far into the list.
    void checkCancel() override
    {
        if (!pollCancel())
            return;
        MsgBox(u"処理を中断します。"_s, MB_ICONWARNING);
        throw SilentAbort();
    }
    // Goes back to the window at the moment the run asks, because tableFilter also reloads the
    // table list when "*" is checked.
    CrudTableFilter tableFilter() override { return m_filter(); }
    // Rows are only collected here; BuildMatrix moves them into the list view in one go.
    void addRows(QList<CrudRow>&& rows) override { m_rows.append(std::move(rows)); }

private:
    std::function<CrudTableFilter()> m_filter;
    QList<CrudRow>& m_rows;
};

// The item has no parent yet: the caller must insert it into a list widget, which then owns it.
QListWidgetItem* checkItem(const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

void SetCrudColumns(TqvListView& list)
{
    // The first column shows an item's own text and the other five its subItems, in the order
    // AddCrudRows fills them.
    list.setColumns({{u"テーブル名"_s, 140},
                     {u"C"_s, 30, Qt::AlignHCenter},
                     {u"R"_s, 30, Qt::AlignHCenter},
                     {u"U"_s, 30, Qt::AlignHCenter},
                     {u"D"_s, 30, Qt::AlignHCenter},
                     {u"SQL"_s, 400}});
}

void AddCrudRows(TqvListView& list, const QList<CrudRow>& rows)
{
    // The braces follow the column order of SetCrudColumns: C, R, U, D, then the statement. An
    // empty list of rows adds nothing, which BuildMatrix relies on when its guard runs after a
    // normal end.
    std::vector<TqvListItem> items;
    items.reserve(size_t(rows.size()));
    for (const CrudRow& row : rows)
        items.push_back(TqvListItem{row.table, {row.c, row.r, row.u, row.d, row.sql}});
    list.addItems(std::move(items));
}

// ---- creation -------------------------------------------------------------------------------

TfrmSQLCRUD* TfrmSQLCRUD::Create(TfrmObject& AOwner)
{
    // When a window for this key is found, creation ends with SilentAbort, so a normal return
    // always carries a new window.
    if (AOwner.mainForm().FindWindow<TfrmSQLCRUD>(ServerWindowKey(kCrudCaption, AOwner), true))
        throw SilentAbort();
    auto* window = new TfrmSQLCRUD(AOwner.mainForm());
    try {
        // The owner has to be set first: cmbDBNameChange below returns without filling the lists
        // when there is none.
        window->SetOwnerForm(&AOwner);
        window->setCaptions();
        window->CreateTaskButton();
        window->SetObjectIcon(kCrudImage);
        // Without a folder nothing can be read; the user may still choose one later.
        if (TraceServerFolder().isEmpty())
            window->actSelectFolderExecute();
        {
            // The name is set quietly, and the lists are then filled by the one explicit call that
            // follows.
            const QSignalBlocker quiet(window->cmbDBName);
            window->cmbDBName->setEditText(AOwner.dmSQLServer()->DataBase());
        }
        window->cmbDBNameChange();
    } catch (...) {
        // A window whose setup failed was never shown, so it is deleted here before the exception
        // goes on to the caller.
        delete window;
        throw;
    }
    window->ShowChild();
    return window;
}

TfrmSQLCRUD::TfrmSQLCRUD(TfrmMain& main) : TqvForm(main)
{
    setObjectName(u"frmSQLCRUD"_s);
    setWindowTitle(kCrudCaption);
    resize(820, 560);
    // The order matters: the layout places the actions on the command bar, the connections need
    // both actions and controls, and UpdateActions reads the list.
    createActions();
    createLayout();
    connectSignals();
    FormCreate();
    UpdateActions();
}

TfrmSQLCRUD::~TfrmSQLCRUD() = default;

void TfrmSQLCRUD::createActions()
{
    // MonitorAction takes the hint before the image, while this helper takes the image first.
    const auto make = [this](const QString& name, const QString& caption, int image, const QString& hint) {
        return MonitorAction(*this, name, caption, hint, image);
    };
    actStartTrace = make(u"actStartTrace"_s, u"開始(&S)"_s, 108, u"トレースを開始します。|トレースを開始します。"_s);
    actEndTrace = make(u"actEndTrace"_s, u"停止(&E)"_s, 109, u"トレースを終了します。|トレースを終了します。"_s);
    actRefresh = make(u"actRefresh"_s, u"表示(&V)"_s, 86,
                      u"トレースデータを元に、テーブル別のSQL文を表示します。|"
                      u"トレースデータを元に、テーブル別のSQL文を表示します。"_s);
    actSelectFolder = make(u"actSelectFolder"_s, u"トレースフォルダ選択"_s, 17,
                           u"トレースフォルダ選択|トレースファイルが格納されているフォルダを選択します。"_s);
    actOutput = make(u"actOutput"_s, u"出力(&P)"_s, 36, u"表の結果を外部に出力します。|表の結果を外部に出力します。"_s);
    actExcel = make(u"actExcel"_s, u"Excel出力"_s, 44, u"Excel出力|実行結果をExcelに出力します。"_s);
    actCopy = make(u"actCopy"_s, u"クリップボード出力"_s, 21, u"クリップボード出力|実行結果をクリップボードにコピーします。"_s);
    actExplan = make(u"actExplan"_s, u"実行計画(&P)"_s, 89,
                     u"実行計画|トレース情報内で選択中のSQL文に対する実行計画を表示します。"_s);
    actSQLCopy = make(u"actSQLCopy"_s, u"SQL文をコピー(&C)"_s, 21,
                      u"SQL文をコピー|トレース情報内で選択中のSQL文を、クリップボードにコピーします。"_s);
    actExit = make(u"actExit"_s, u"終了(&X)"_s, 42, u"画面を閉じます。|画面を閉じます。"_s);

    popOutput = new QMenu(this);
    popOutput->setObjectName(u"popOutput"_s);
    popOutput->addActions({actExcel, actCopy});
    popTrace = new QMenu(this);
    popTrace->setObjectName(u"popTrace"_s);
    popTrace->addActions({actExplan, actSQLCopy});
    // The menus and the command bar hold the same action objects, so enabling or disabling one in
    // UpdateActions takes effect wherever it appears.
    mnuTool = new QMenu(u"テーブルアクセス表(&O)"_s, this);
    mnuTool->setObjectName(u"mnuTool"_s);
    mnuTool->addActions({actStartTrace, actEndTrace});
    mnuTool->addSeparator();
    mnuTool->addActions({actRefresh, actSelectFolder});
    mnuTool->addSeparator();
    mnuTool->addActions({actExcel, actSQLCopy});
}

void TfrmSQLCRUD::createLayout()
{
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->addAction(actStartTrace);
    tolCmd->addAction(actEndTrace);
    tolCmd->addAction(actRefresh);
    if (QToolButton* select = tolCmd->addAction(actSelectFolder))
        select->setText(u"選択(&D)"_s);
    tolCmd->addSeparator();
    tolCmd->addAction(actOutput, popOutput);
    tolCmd->addAction(actExit);
    tolCmd->addSeparator();
    auto* pnlName = new QWidget(tolCmd);
    pnlName->setObjectName(u"pnlName"_s);
    auto* name = new QHBoxLayout(pnlName);
    name->setContentsMargins(4, 0, 4, 0);
    name->addWidget(new QLabel(u"　データベース"_s, pnlName));
    // The callback goes through TryRead with its own failure text, so a failed read of the
    // database names is reported as such. Its result is not needed, as there is nothing further to
    // do.
    cmbDBName = new DropDownComboBox(
        pnlName, [this] { (void)TryRead([this] { cmbDBNameDropDown(); }, u"データベースの一覧を読み込めませんでした。"_s); });
    cmbDBName->setObjectName(u"cmbDBName"_s);
    cmbDBName->setMaxVisibleItems(20);
    cmbDBName->setMinimumContentsLength(20);
    name->addWidget(cmbDBName);
    tolCmd->addWidget(pnlName);

    pnlFilter = new QWidget(this);
    pnlFilter->setObjectName(u"pnlFilter"_s);
    auto* filter = new QVBoxLayout(pnlFilter);
    auto* moment = new QHBoxLayout;
    moment->addWidget(new QLabel(u"対象トレースファイル更新日時"_s, pnlFilter));
    // Together with the time of 00:00 below, the initial threshold is the start of the current
    // day.
    dtpFromDate = new QDateEdit(QDate::currentDate(), pnlFilter);
    dtpFromDate->setObjectName(u"dtpFromDate"_s);
    dtpFromDate->setDisplayFormat(dateFormat());
    dtpFromTime = new QTimeEdit(QTime(0, 0), pnlFilter);
    dtpFromTime->setObjectName(u"dtpFromTime"_s);
    dtpFromTime->setDisplayFormat(timeFormat());
    moment->addWidget(dtpFromDate);
    moment->addWidget(dtpFromTime);
    moment->addWidget(new QLabel(u"( セッションの初回トレース開始またはセッション切断時刻 )"_s, pnlFilter));
    moment->addStretch(1);
    chkPerseSQL = new QCheckBox(u"固定の数値・文字列情報を無視する"_s, pnlFilter);
    chkPerseSQL->setObjectName(u"chkPerseSQL"_s);
    chkPerseSQL->setChecked(true);
    filter->addLayout(moment);
    filter->addWidget(chkPerseSQL);

    splMain = new QSplitter(Qt::Horizontal, this);
    splMain->setObjectName(u"splMain"_s);
    // Neither pane can be dragged down to nothing, so the table list and the matrix both stay
    // reachable.
    splMain->setChildrenCollapsible(false);
    auto* pnlTable = new QWidget(splMain);
    pnlTable->setObjectName(u"pnlTable"_s);
    auto* tables = new QVBoxLayout(pnlTable);
    tables->setContentsMargins(0, 0, 0, 0);
    tables->addWidget(new QLabel(u"所有者"_s, pnlTable));
    cmbOwner = new TqvComboBox(pnlTable);
    cmbOwner->setObjectName(u"cmbOwner"_s);
    cmbOwner->setDropDownList(true);
    tables->addWidget(cmbOwner);
    lstTable = new QListWidget(pnlTable);
    lstTable->setObjectName(u"lstTable"_s);
    tables->addWidget(lstTable, 1);
    splMain->addWidget(pnlTable);

    lstCRUD = new TqvListView(splMain);
    lstCRUD->setObjectName(u"lstCRUD"_s);
    lstCRUD->setSelectionMode(QAbstractItemView::SingleSelection);
    SetCrudColumns(*lstCRUD);
    lstCRUD->header()->setStretchLastSection(true);
    lstCRUD->setContextMenuPolicy(Qt::CustomContextMenu);
    // A list that loses the focus still shows which row a command will take.
    QPalette palette = lstCRUD->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    lstCRUD->setPalette(palette);
    splMain->addWidget(lstCRUD);
    // Extra width goes to the matrix alone: the table pane has stretch 0 and starts at 180 of the
    // window's 820 pixels.
    splMain->setStretchFactor(0, 0);
    splMain->setStretchFactor(1, 1);
    splMain->setSizes({180, 640});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(pnlFilter);
    layout->addWidget(splMain, 1);
}

void TfrmSQLCRUD::connectSignals()
{
    // Wires an action to a handler: the handler runs inside RunUserAction with the failure text of
    // its command, and the actions' states are refreshed afterwards. The inner lambda copies
    // handler and which, because it outlives this function.
    const auto command = [this](QAction* action, void (TfrmSQLCRUD::*handler)(), TraceCommand which) {
        connect(action, &QAction::triggered, this, [this, handler, which] {
            RunUserAction([this, handler] { (this->*handler)(); }, TraceCommandFailureText(which));
            UpdateActions();
        });
    };
    command(actStartTrace, &TfrmSQLCRUD::actStartTraceExecute, TraceCommand::Start);
    command(actEndTrace, &TfrmSQLCRUD::actEndTraceExecute, TraceCommand::Stop);
    command(actSelectFolder, &TfrmSQLCRUD::actSelectFolderExecute, TraceCommand::SelectFolder);
    command(actExplan, &TfrmSQLCRUD::actExplanExecute, TraceCommand::Plan);
    command(actSQLCopy, &TfrmSQLCRUD::actSQLCopyExecute, TraceCommand::CopySql);
    command(actExcel, &TfrmSQLCRUD::actExcelExecute, TraceCommand::Excel);
    command(actCopy, &TfrmSQLCRUD::actCopyExecute, TraceCommand::Copy);
    // Reload is connected directly, since it brings its own TryRead, failure text and
    // UpdateActions call.
    connect(actRefresh, &QAction::triggered, this, [this] { Reload(actRefresh); });
    connect(actExit, &QAction::triggered, this, [this] { CloseMonitor(*this); });
    // A database typed in changes the lists once the typing is done, not at every key.
    connect(cmbDBName, &QComboBox::activated, this, [this] { cmbDBNameChange(); });
    connect(cmbDBName->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the focus merely leaves the field; isModified is true
        // only after the user has typed. The flag is cleared before the call because a message box
        // shown by cmbDBNameChange takes the focus away, which can raise the signal again and
        // would load the lists a second time.
        if (cmbDBName->lineEdit()->isModified()) {
            cmbDBName->lineEdit()->setModified(false);
            cmbDBNameChange();
        }
    });
    connect(cmbOwner, &QComboBox::activated, this, [this] {
        (void)TryRead([this] { cmbOwnerSelect(); },
                      u"スキーマ %1 のテーブルの一覧を読み込めませんでした。"_s.arg(cmbOwner->currentText()));
    });
    // A double click triggers the action and not its handler, so it does nothing while actExplan
    // is disabled.
    connect(lstCRUD, &QAbstractItemView::doubleClicked, actExplan, &QAction::trigger);
    // The position comes in the viewport's coordinates, not those of the list with its header, so
    // the viewport has to map it.
    connect(lstCRUD, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popTrace->popup(lstCRUD->viewport()->mapToGlobal(pos)); });
    connect(lstCRUD, &TqvListView::OnChange, this, &TfrmSQLCRUD::UpdateActions);
}

void TfrmSQLCRUD::setCaptions()
{
    ApplyMonitorCaptions(*this, kCrudCaption);
}

void TfrmSQLCRUD::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    // A window can be shown many times; the command bar is set up only at the first.
    if (m_shown)
        return;
    m_shown = true;
    tolCmd->setButtonWidth(kCrudButtonWidth);
    tolCmd->setWrapable(true);
}

// Output needs at least one row, while the plan and the copying of a statement need a selected
// one. It runs after commands and on the list's OnChange, so it must stay cheap and free of side
// effects on the list.
void TfrmSQLCRUD::UpdateActions()
{
    const bool rows = lstCRUD->count() > 0;
    const bool selected = lstCRUD->Selected() >= 0;
    actOutput->setEnabled(rows);
    actExcel->setEnabled(rows);
    actCopy->setEnabled(rows);
    actExplan->setEnabled(selected);
    actSQLCopy->setEnabled(selected);
}

QString TfrmSQLCRUD::selectedStatement() const
{
    const int row = lstCRUD->Selected();
    // subItems leaves out the first column, so list column 5 is sub-item 4. Without a selection
    // the result is an empty text.
    return row < 0 ? QString() : lstCRUD->item(row).subItems.value(kCrudSqlColumn - 1);
}

// The moment is in local time; BuildMatrix passes it to ListTraceFiles to choose the files.
QDateTime TfrmSQLCRUD::threshold() const
{
    return QDateTime(dtpFromDate->date(), dtpFromTime->time());
}

// ---- database, owner and tables -------------------------------------------------------------

void TfrmSQLCRUD::cmbDBNameChange()
{
    // The captions are renewed even when there is no owner; only the lists need a connection.
    setCaptions();
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    try {
        QStringList owners;
        // The owners are read into a local list first, so a failure here reaches the catch before
        // cmbOwner has been cleared.
        owner->GetUser(owners, cmbDBName->currentText(), false);
        {
            const QSignalBlocker quiet(cmbOwner);
            cmbOwner->clear();
            cmbOwner->addItems(owners);
            // Without a dbo among the owners indexOf gives -1, which leaves no owner selected.
            cmbOwner->setCurrentIndex(owners.indexOf(u"dbo"_s));
        }
        // Called explicitly because the signals were blocked; a DbError from reading the tables is
        // then reported by the same catch.
        cmbOwnerSelect();
    } catch (const DbError& e) {
        // Told once, with the server's text (a database typed in that does not exist); the
        // lists keep what they had, and the window stays usable.
        MsgBox(ReadFailureMessage(e, u"データベース %1 の情報を読み込めませんでした。"_s.arg(cmbDBName->currentText())),
               MB_ICONERROR);
    }
}

void TfrmSQLCRUD::cmbDBNameDropDown()
{
    if (TfrmObject* owner = OwnerForm()) {
        QStringList databases;
        owner->GetDatabase(databases);
        refillDropDown(cmbDBName, databases);
    }
}

void TfrmSQLCRUD::cmbOwnerSelect()
{
    // After this method row 0 is "*", checked, and the names below it are unchecked, so choosing
    // an owner resets the choice to all tables. tableFilter relies on "*" being at row 0.
    lstTable->clear();
    // "*" heads the list even when the names cannot be read.
    const auto all = qScopeGuard([this] { lstTable->insertItem(0, checkItem(kCrudAllTables, true)); });
    ListTables(cmbDBName->currentText(), cmbOwner->currentText());
}

void TfrmSQLCRUD::ListTables(const QString& Database, const QString& Owner)
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    // The names come from the server before fillTables touches the list, so a failed read adds
    // none of them.
    fillTables(loadCrudTables(owner->dmSQLServer()->Connection(), owner->serverKind(), Database, Owner,
                              Option.ShowSysObj));
}

void TfrmSQLCRUD::fillTables(const QStringList& names)
{
    // Sorts a copy by the locale's rules without regard to case; names that compare equal keep the
    // order they came in.
    QStringList sorted = names;
    QCollator order;
    order.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(sorted.begin(), sorted.end(), order);
    for (const QString& name : sorted)
        lstTable->addItem(checkItem(name, false));
}

CrudTableFilter TfrmSQLCRUD::tableFilter()
{
    // "*" wins over single tables: with "*" and one table checked, the result is the default
    // filter and the reload removes the other check mark. The reload queries the server, so this
    // call can throw a DbError in the middle of a run.
    if (lstTable->count() > 0 && lstTable->item(0)->checkState() == Qt::Checked) {
        // Every table: the list is read again, so that afterwards only "*" is checked.
        cmbOwnerSelect();
        return {};
    }
    QStringList names;
    // Starting at row 0 does no harm, since a checked "*" has already returned above. With only A
    // and C checked, the filter gets those two names.
    for (int i = 0; i < lstTable->count(); ++i) {
        if (lstTable->item(i)->checkState() == Qt::Checked)
            names << lstTable->item(i)->text();
    }
    return CrudTableFilter(names);
}

// ---- the matrix -----------------------------------------------------------------------------

void TfrmSQLCRUD::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    // The matrix is read from the trace files and the statements' plans.
    (void)TryRead([this] {
        if (cmbDBName->currentText().isEmpty()) {
            MsgBox(u"データベースを選択して下さい。"_s, MB_ICONWARNING);
            cmbDBName->setFocus();
            // The user has already been told, so SilentAbort leaves without a further message and
            // BuildMatrix is not reached.
            throw SilentAbort();
        }
        // "*" counts as a checked table here, and the search stops at the first one found.
        bool checked = false;
        for (int i = 0; i < lstTable->count() && !checked; ++i)
            checked = lstTable->item(i)->checkState() == Qt::Checked;
        if (!checked) {
            MsgBox(u"対象テーブルを選択して下さい。"_s, MB_ICONWARNING);
            throw SilentAbort();
        }
        BuildMatrix();
    }, u"テーブルアクセス表を作成できませんでした。"_s);
    UpdateActions();
}

void TfrmSQLCRUD::BuildMatrix()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    // Comes before the list is cleared, so giving up on the folder leaves the previous matrix in
    // place.
    if (!EnsureTraceFolder(this))
        throw SilentAbort();
    // Declared before the guard, so it ends only after the guard has finished the list and
    // restored the message.
    const CancelScope busy;
    mainForm().SetLoopMessage(0, 0);
    lstCRUD->BeginUpdate();
    lstCRUD->clear();
    // Rows reach the list at the end, also after Esc or a failure: those made so far stay.
    QList<CrudRow> rows;
    // Runs on every way out and pairs with BeginUpdate above. rows is declared before the guard
    // and so still exists when the guard reads it; swapping the two would leave it reading a
    // destroyed list.
    const auto restore = qScopeGuard([this, &rows] {
        AddCrudRows(*lstCRUD, rows);
        lstCRUD->EndUpdate();
        mainForm().SetDefMessage();
    });
    CrudRunInput input;
    input.database = cmbDBName->currentText();
    input.mask = chkPerseSQL->isChecked();
    // Only files that ListTraceFiles returns for the threshold take part, each as a literal built
    // from the server's folder and the file name.
    for (const TraceFile& file : ListTraceFiles(threshold()))
        input.fileLiterals << traceFileLiteral(TraceServerFolder(), file.name);
    WindowRunHooks hooks([this] { return tableFilter(); }, rows);
    const CrudRunEnd end = runCrudMatrix(owner->dmSQLServer()->Connection(), input, hooks);
    // After a run that returns, the rows are added here and not by the guard, so that Sort covers
    // them.
    AddCrudRows(*lstCRUD, rows);
    // Emptied because the guard still runs at the end and would otherwise add each row a second
    // time.
    rows.clear();
    lstCRUD->Sort();
    // Both endings are ordinary return values, not exceptions: the rows made before the stop are
    // already in the list, and the message tells why it ended.
    if (end == CrudRunEnd::PlanModeNotOn)
        MsgBox(planModeNotOnText(), MB_ICONWARNING);
    else if (end == CrudRunEnd::NotAPlan)
        MsgBox(notAPlanText() + u"\n処理を中断します。"_s, MB_ICONWARNING);
}

// ---- commands -------------------------------------------------------------------------------

void TfrmSQLCRUD::actStartTraceExecute()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    // The folder matters only for a new trace; with one already running the check is skipped and
    // startTrace receives the running state in m_trace.
    if (!m_trace.running && !TraceFolderChosen())
        return;
    MsgBoxTraceDialogs dialogs;
    // No question and no lock events: the matrix reads statements only.
    startTrace(owner->dmSQLServer()->Connection(), m_trace, {traceBaseNameAt(QDateTime::currentDateTime()), false, false}, dialogs);
}

void TfrmSQLCRUD::actEndTraceExecute()
{
    if (TfrmObject* owner = OwnerForm()) {
        MsgBoxTraceDialogs dialogs;
        // m_trace is the state startTrace filled; it is shared by the start and stop commands and
        // by askToStopTrace.
        stopTrace(owner->dmSQLServer()->Connection(), m_trace, dialogs);
    }
}

void TfrmSQLCRUD::actSelectFolderExecute()
{
    ChooseTraceFolder(this);
}

void TfrmSQLCRUD::actExplanExecute()
{
    TfrmObject* owner = OwnerForm();
    // The selection is tested again although UpdateActions disables the action without one, so the
    // handler does not depend on that state being current.
    if (owner && lstCRUD->Selected() >= 0)
        TfrmSQL::ShowPlanFor(*owner, selectedStatement());
}

void TfrmSQLCRUD::actSQLCopyExecute()
{
    if (lstCRUD->Selected() >= 0)
        QGuiApplication::clipboard()->setText(selectedStatement());
}

void TfrmSQLCRUD::actExcelExecute()
{
    if (lstCRUD->count() > 0)
        ExportTableToExcel(this, ListViewSource(*lstCRUD), u"TBLACCESS"_s);
}

void TfrmSQLCRUD::actCopyExecute()
{
    // Reads the list view itself, so what is copied is the matrix as it stands in the window.
    if (lstCRUD->count() > 0)
        CopyTableToClipboard(ListViewSource(*lstCRUD));
}

// ---- closing --------------------------------------------------------------------------------

void TfrmSQLCRUD::askToStopTrace()
{
    TfrmObject* owner = OwnerForm();
    // Asks only while there is a connection to stop the trace through, a trace is running and the
    // user has not already chosen to leave it.
    if (!owner || !m_trace.running || m_traceLeftRunning)
        return;
    if (MsgBox(u"トレースが実行中です。停止しますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES) {
        // Remembers the refusal, so a DBChange that follows does not ask the same question again;
        // FormCloseQuery clears it, and a new attempt to close asks afresh.
        m_traceLeftRunning = true;
        return;
    }
    MsgBoxTraceDialogs dialogs;
    stopTrace(owner->dmSQLServer()->Connection(), m_trace, dialogs);
}

bool TfrmSQLCRUD::FormCloseQuery()
{
    // Nothing else in the program knows the trace's id: unless it is stopped now, it runs on
    // until the server restarts.
    m_traceLeftRunning = false;
    askToStopTrace();
    // The answer decides only about the trace: the window closes even when the user leaves it
    // running.
    return true;
}

void TfrmSQLCRUD::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    const TfrmObject* owner = OwnerForm();
    const QComboBox* box = mainForm().cmbDBName();
    // Looks for the owner among the main window's connections and stops if it is still there.
    // Without an owner the loop does not run, and the window goes on to close.
    for (int i = 0; owner && i < box->count(); ++i) {
        if (mainForm().ConnectionFormAt(i) == owner)
            return;
    }
    // The connection is still open while its window tells the others it goes.
    askToStopTrace();
    // Dropped only after the question, which needs the connection. From here on the commands that
    // test OwnerForm do nothing, and the close that follows does not ask again.
    SetOwnerForm(nullptr);
    setCaptions();
    // Closed on the next pass: the broadcast that got here is still walking the windows.
    QTimer::singleShot(0, this, [this] { CloseMonitor(*this); });
}

void TfrmSQLCRUD::LoadWindowSize()
{
    // Must use the same key as SaveWindowSize, or a saved size is not found again.
    LoadFormSize(*this, kCrudSizeKey);
}

void TfrmSQLCRUD::SaveWindowSize()
{
    SaveFormSize(*this, kCrudSizeKey);
}

void InstallSQLCRUDWindow(TfrmMain& main)
{
    // Registers how the window is opened for the named action. Nothing happens when CommandOwner
    // finds no connection window for the current one; a SilentAbort from Create passes on to
    // whoever called the opener.
    main.SetWindowOpener(u"actViewSQLCRUD"_s, [](QWidget* current) {
        if (TfrmObject* owner = CommandOwner(current))
            TfrmSQLCRUD::Create(*owner);
    });
}

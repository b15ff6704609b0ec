/*
 * Shows one SQL Server Agent job in a window, lets the user edit its header, steps and schedules,
 * and turns the result into a script that creates or changes the job. TfrmJob::Create builds the
 * window and loads it before it is shown; ShowDefine fills the widgets from the server and
 * snapshots the grids. Compile goes the other way: toModel gathers the widgets into a JobDef,
 * checkJob tests it, and the script is a re-creation or a change measured against the saved
 * schedules. Both grids keep a header row and a blank entry row at the end, which the loops over
 * job rows skip. InstallJobWindow registers the window and the script writer under one object
 * type.
 */
#include "agent/fjob.h"

#include "agent/fexecjob.h"
#include "agent/fjob_load.h"
#include "agent/fjob_script_sql.h"
#include "controls/qvcmdbar.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_gui.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvdropdown.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/scriptwriter_sql.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kJobSizeKey = u"GUI\\JOB"_s;
constexpr int kJobHelpContext = 51500;
// The window's object type, the opener and the script writer use this same value, so they have to
// change together.
constexpr int kJobObjType = 97;
// Serves both a failed header read and a job that was not found.
const QString kJobHeaderNotReadable = u"定義情報を読み込めませんでした。"_s;

// One grid column: its heading, its pixel width and the editor its cells get.
struct GridColumn {
    QString title;
    int width;
    TqvGridEditStyle style;
};

// Titles, widths and editors; the editing rules of each cell are the window's.
const QList<GridColumn>& stepColumns()
{
    // The position in this list is the cell index in a step row. Loaded rows are put in by
    // position and jscNumber and jscName address cells by it, so a column cannot be moved here
    // alone.
    static const QList<GridColumn> columns = {
        {u" "_s, 20, geSimple},           {u"名前"_s, 150, geSimple},      {u"種類"_s, 80, geSimple},
        {u"データベース"_s, 150, gePickList}, {u"ユーザー"_s, 80, gePickList},  {u"コマンド"_s, 150, geEllipsis},
        {u"成功時"_s, 140, gePickList},     {u"ステップ指定"_s, 90, geSimple}, {u"失敗時"_s, 140, gePickList},
        {u"ステップ指定"_s, 90, geSimple},   {u"再試行回数"_s, 80, geSimple},  {u"再試行間隔"_s, 80, geSimple},
    };
    return columns;
}

const QList<GridColumn>& scheduleColumns()
{
    // These positions have to match the cells of ScheduleRow and the kSchedule column constants,
    // which attach hidden values to two of the columns.
    static const QList<GridColumn> columns = {
        {u" ID"_s, 50, gePickList},      {u"名前"_s, 100, geSimple},    {u"単位"_s, 120, gePickList},
        {u"間隔"_s, 50, geSimple},       {u"日付"_s, 50, geSimple},     {u"週"_s, 50, gePickList},
        {u"曜日"_s, 100, gePickList},    {u"頻度"_s, 100, geSimple},    {u"間隔"_s, 70, gePickList},
        {u"開始日"_s, 90, geSimple},     {u"開始時間"_s, 60, geSimple}, {u"終了日"_s, 90, geSimple},
        {u"終了時間"_s, 60, geSimple},   {u"有効"_s, 50, geCheckBox},
    };
    return columns;
}

void setUpGrid(TqvStringGrid* grid, const QList<GridColumn>& columns, int fixedCols)
{
    grid->setColCount(int(columns.size()));
    grid->setFixedRows(1);
    grid->setFixedCols(fixedCols);
    QStringList titles;
    for (int c = 0; c < columns.size(); ++c) {
        titles << columns[c].title;
        grid->setColWidths(c, columns[c].width);
        // Fixed columns get no editor, so the style listed for the first step column is not
        // applied; the schedule grid has no fixed column and uses all its styles.
        if (c >= fixedCols)
            grid->SetEditStyles(c, columns[c].style);
    }
    grid->setHeader(titles);
    grid->verticalHeader()->setDefaultSectionSize(18);
}

// Grid rows are filled and cleared without edit events: a load is no edit.
void putRow(TqvStringGrid* grid, int row, const QStringList& cells)
{
    // The grid's cell calls take the column before the row. Cells beyond the end of the list keep
    // what they held.
    for (int c = 0; c < cells.size(); ++c)
        grid->setCells(c, row, cells[c]);
}

} // namespace

// ---- construction --------------------------------------------------------------------------

TfrmJob* TfrmJob::Create(TfrmObject& AOwner, const QString& JobName)
{
    const TdmSQLServer& dm = *AOwner.dmSQLServer();
    // The key is the window title as well, so the same login, job, server and database lead to the
    // same window. It is looked up before anything is built, and a match ends the call with
    // SilentAbort.
    const QString key = jobWindowCaption(dm.Login(), JobName, dm.Server(), dm.DataBase()) + AOwner.ConnectionSuffix();
    if (AOwner.mainForm().FindWindow<TfrmJob>(key, true))
        throw SilentAbort();
    auto* window = new TfrmJob(AOwner, JobName);
    try {
        window->setWindowTitle(key);
        window->CreateTaskButton();
        window->SetObjType(kJobObjType);
        window->FormCreate();
        // Name and new state have to be set before the page is loaded: ShowDefine reads the job
        // name from txtName and asks IsNew whether there is anything to read.
        window->txtName->setText(JobName);
        // A new job is owned by the login that creates it, unless the user names another.
        window->cmbLogin->setEditText(dm.Login());
        window->SetIsNew(JobName.isEmpty());
        {
            // The page is picked while m_loading is set, and the flag is back to its old value
            // before pagObjectChange is called explicitly below. A new job starts on the
            // definition page whatever the option says, since its source tab is hidden.
            const QScopedValueRollback switching(window->m_loading, true);
            window->pagObject->setCurrentWidget(Option.OpenMode == omSource && !JobName.isEmpty() ? window->tabSource
                                                                                                   : window->tabDefine);
        }
        // While m_opening is set, ShowDefine reads the header without RunRead, so a failed read
        // comes out as an exception and the catch below removes the half-built window.
        const QScopedValueRollback opening(window->m_opening, true);
        window->pagObjectChange();
    } catch (...) {
        delete window;
        throw;
    }
    // Shown last, so a job that cannot be loaded does not leave a window on screen.
    window->ShowChild();
    return window;
}

// The order of the calls matters: the toolbar and menu need the actions, SetupGrids needs the
// grids that createLayout makes, and the signals come last so that setting defaults does not run
// the change handler. The job's name is filled in by Create.
TfrmJob::TfrmJob(TfrmObject& owner, const QString& JobName) : TAgentForm(owner, kJobSizeKey)
{
    Q_UNUSED(JobName);
    setObjectName(u"frmJob"_s);
    setWindowTitle(u"JOB - 新規"_s);
    SetHelpContext(this, kJobHelpContext);
    createActions();
    createLayout();
    SetupGrids();
    connectSignals();
    resize(1092, 603);
}

TfrmJob::~TfrmJob() = default;

void TfrmJob::createActions()
{
    // Has to come first: the tool menu and the common actions are used right below.
    createCommonActions(u"JOB(&O)"_s);
    actRun = newAction(u"actRun"_s, u"実行(&R)"_s, 28, u"ジョブを実行します。"_s);
    mnuTool->addAction(actCompile);
    mnuTool->addAction(actRun);
    mnuTool->addAction(actDelete);
}

void TfrmJob::createLayout()
{
    QVBoxLayout* root = createToolBar({actCompile, actRun, actDelete, actRefresh, actExit});
    tolCmd->addSeparator();
    // The list is read from the server when it is dropped down, not when the window opens. The
    // read can fail, so it runs inside runAction.
    cmbLogin = new DropDownComboBox(nullptr, [this] { runAction([this] { cmbLoginDropDown(); }); });
    cmbLogin->setObjectName(u"cmbLogin"_s);
    cmbLogin->setMaxVisibleItems(20);
    cmbLogin->setMinimumWidth(140);
    pnlLogin = addNamePanel(u"pnlLogin"_s, u"ログイン"_s, cmbLogin);
    txtName = new TqvStrEdit;
    txtName->setObjectName(u"txtName"_s);
    txtName->setMinimumWidth(200);
    pnlName = addNamePanel(u"pnlName"_s, u"名前"_s, txtName);
    root->addWidget(tolCmd);

    createPages(createDefinePage());
    root->addWidget(pagObject, 1);
}

QWidget* TfrmJob::createDefinePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* pnlDefine = new QWidget(page);
    pnlDefine->setObjectName(u"pnlDefine"_s);
    auto* top = new QGridLayout(pnlDefine);
    top->setContentsMargins(0, 0, 0, 0);
    cmbCategory = new DropDownComboBox(pnlDefine, [this] { runAction([this] { cmbCategoryDropDown(); }); });
    cmbCategory->setObjectName(u"cmbCategory"_s);
    chkEnabled = new TqvCheckBox(u"有効"_s, pnlDefine);
    chkEnabled->setObjectName(u"chkEnabled"_s);
    chkEnabled->setChecked(true);
    // The description keeps the case it is typed in: msdb stores it as written.
    txtDescription = new TqvStrEdit(pnlDefine);
    txtDescription->setObjectName(u"txtDescription"_s);
    // msdb keeps a job's description as nvarchar(512), so longer text could not be stored.
    txtDescription->setMaxLength(512);
    // Called without runAction, unlike the category list, because it reads the step grid and not
    // the server.
    cmbStartStep = new DropDownComboBox(pnlDefine, [this] { cmbStartStepDropDown(); });
    cmbStartStep->setObjectName(u"cmbStartStep"_s);
    top->addWidget(new QLabel(u"カテゴリ"_s, pnlDefine), 0, 0);
    top->addWidget(cmbCategory, 0, 1);
    top->addWidget(chkEnabled, 0, 2);
    top->addWidget(new QLabel(u"コメント"_s, pnlDefine), 1, 0);
    top->addWidget(txtDescription, 1, 1, 1, 2);
    top->addWidget(new QLabel(u"開始ステップ"_s, pnlDefine), 2, 0);
    top->addWidget(cmbStartStep, 2, 1);
    top->setColumnStretch(1, 1);
    layout->addWidget(pnlDefine);

    const TqvImageList& images = mainForm().imgButton();
    // The buttons are made without a parent; createGridPanel gives them their owner.
    const auto button = [&images](const QString& name, int image, const QString& hint) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setIcon(images.icon(image));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    btnInsSchedule = button(u"btnInsSchedule"_s, 39, u"列の追加"_s);
    btnDelSchedule = button(u"btnDelSchedule"_s, 40, u"列の削除"_s);
    btnColInsert = button(u"btnColInsert"_s, 39, u"列の追加"_s);
    btnColDelete = button(u"btnColDelete"_s, 40, u"列の削除"_s);
    btnUP = button(u"btnUP"_s, 35, QString());
    btnDown = button(u"btnDown"_s, 36, QString());

    splDefine = new QSplitter(Qt::Vertical, page);
    splDefine->setObjectName(u"splDefine"_s);
    grdSchedule = new TJobGrid;
    grdSchedule->setObjectName(u"grdSchedule"_s);
    grdStep = new TJobGrid;
    grdStep->setObjectName(u"grdStep"_s);
    splDefine->addWidget(createGridPanel(u"スケジュール"_s, grdSchedule, {btnInsSchedule, btnDelSchedule}));
    splDefine->addWidget(createGridPanel(u"ステップ"_s, grdStep, {btnColInsert, btnColDelete, btnUP, btnDown}));
    // The schedule pane on top takes the extra height when the window grows.
    splDefine->setStretchFactor(0, 1);
    splDefine->setSizes({360, 200});
    layout->addWidget(splDefine, 1);
    return page;
}

QWidget* TfrmJob::createGridPanel(const QString& caption, TqvStringGrid* grid, const QList<QToolButton*>& buttons)
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(1);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(caption, panel));
    head->addStretch(1);
    for (QToolButton* b : buttons) {
        // The panel takes over the buttons, and further down the grid, so they are deleted with
        // it.
        b->setParent(panel);
        head->addWidget(b);
    }
    layout->addLayout(head);
    grid->setParent(panel);
    layout->addWidget(grid, 1);
    return panel;
}

void TfrmJob::connectSignals()
{
    connect(actCompile, &QAction::triggered, this,
            [this] { runAction([this] { Compile(this); }, CompileFailureText()); });
    connect(actRun, &QAction::triggered, this, [this] { actRunExecute(); });
    connect(actDelete, &QAction::triggered, this, [this] { actDeleteExecute(); });
    const auto changed = [this] { OnChange(); };
    // textEdited and, for the check box, clicked are raised by the user and not by setText or
    // setChecked, so filling these fields from the server does not report a change.
    connect(txtName, &QLineEdit::textEdited, this, changed);
    connect(txtDescription, &QLineEdit::textEdited, this, changed);
    connect(chkEnabled, &QCheckBox::clicked, this, changed);
    // currentTextChanged also fires when code sets the text, as the source editor's textChanged
    // does. ShowDefine therefore clears the modified state as its last act.
    for (TqvComboBox* box : {cmbLogin, cmbCategory, cmbStartStep})
        connect(box, &QComboBox::currentTextChanged, this, changed);
    connect(fraMemo->txtSQL, &QsciScintilla::textChanged, this, changed);
    connectGrids();
}

void TfrmJob::SetupGrids()
{
    // The columns have to exist before ResetGrid, which clears the cells up to ColCount.
    setUpGrid(grdStep, stepColumns(), 1);
    setUpGrid(grdSchedule, scheduleColumns(), 0);
    ResetGrid(grdStep);
    ResetGrid(grdSchedule);
}

void TfrmJob::ResetGrid(TqvStringGrid* grid)
{
    // Leaves the header and one blank entry row. Readers take rows 1 to RowCount - 2, which is 1
    // to 0 here, so a reset grid counts as having no rows.
    grid->setRowCount(2);
    for (int c = 0; c < grid->ColCount(); ++c) {
        grid->setCells(c, 1, QString());
        // The attached objects hold a schedule's change mark and day value; left in place they
        // would pass to the next row loaded here.
        grid->setObjects(c, 1, QVariant());
    }
    grid->setOptions(grid->Options() & ~TqvGridOptions(goEditing));
    grid->setGridMode(geAccess);
}

// ---- state ---------------------------------------------------------------------------------

void TfrmJob::ChangedIsNew()
{
    // Without an owner form or its connection there is no server to name, so the caption falls
    // back to that of a new job.
    const TdmSQLServer* dm = OwnerForm() ? OwnerForm()->dmSQLServer() : nullptr;
    if (IsNew() || !dm) {
        setWindowTitle(u"JOB - 新規"_s);
        SetTaskCaption(u"新規"_s);
    } else {
        setWindowTitle(jobWindowCaption(cmbLogin->currentText(), txtName->text(), dm->Server(), dm->DataBase())
                       + OwnerForm()->ConnectionSuffix());
        SetTaskCaption(txtName->text());
    }
    // Name and login can be edited only while the job is new. The delete and run commands find the
    // job on the server by the name in this field.
    pnlName->setEnabled(IsNew());
    pnlLogin->setEnabled(IsNew());
    pagObject->setTabVisible(pagObject->indexOf(tabSource), !IsNew());
    UpdateActions();
}

void TfrmJob::UpdateActions()
{
    actCompile->setEnabled(Modified());
    // Running needs the job as it stands on the server, so unsaved edits block it.
    actRun->setEnabled(!Modified() && !IsNew());
    actDelete->setEnabled(!IsNew());
}

QString TfrmJob::MemoNameText() const
{
    return txtName->text();
}

QString TfrmJob::ObjectText() const
{
    return u"ジョブ %1"_s.arg(txtName->text());
}

// ---- loading -------------------------------------------------------------------------------

void TfrmJob::ShowDefine(bool Drop)
{
    // However the load ends, the grids are out of edit mode and nothing counts as edited.
    struct Finish {
        TfrmJob& w;
        // Runs on an exception too. It is declared before the m_loading guard and therefore
        // destroyed after it, so the modified state is cleared once all filling is over.
        ~Finish()
        {
            for (TqvStringGrid* grid : {w.grdStep, w.grdSchedule}) {
                if (grid->InplaceEditor())
                    grid->InplaceEditor()->hide();
                grid->setOptions(grid->Options() & ~TqvGridOptions(goEditing));
            }
            w.SetModified(false);
            w.UpdateActions();
        }
    } finish{*this};
    const QScopedValueRollback loading(m_loading, true);
    const WaitCursor wait;
    Connection& db = OwnerForm()->dmSQLServer()->Connection();
    const QString name = txtName->text();
    if (!IsNew()) {
        std::optional<JobHeader> header;
        // During opening the exception has to reach Create, which deletes the window. On a later
        // reload the window stays, so RunRead handles the failure with its own message.
        if (m_opening)
            header = loadJobHeader(db, name);
        else
            RunRead([&] { header = loadJobHeader(db, name); }, kJobHeaderNotReadable);
        // Still empty when no header came back. The message appears only in smShow mode, while the
        // load is abandoned in any mode.
        if (!header) {
            if (SourceMode == smShow)
                MsgBox(kJobHeaderNotReadable, MB_ICONERROR);
            throw SilentAbort();
        }
        cmbLogin->setEditText(header->owner);
        cmbCategory->setEditText(GetCatName_Ja(header->category));
        txtDescription->setText(header->description);
        chkEnabled->setChecked(header->enabled);
        // The caption names the job's owner from now on, no longer the key's login.
        ChangedIsNew();
        try {
            // Builds the same "number:name" text as the drop-down items, such as "1:Backup", so
            // that the two can be matched.
            if (const std::optional<QString> step = loadJobStepName(db, name, header->startStepId))
                cmbStartStep->setEditText(header->startStepId + u':' + *step);
        } catch (const DbError&) {
            // The start step only labels the list; the steps read below show what the job holds.
        }
    }
    // Emptied before the reads, so a failed read does not leave rows of the previous load
    // standing.
    ResetGrid(grdStep);
    ResetGrid(grdSchedule);
    if (!IsNew()) {
        RunRead([this] { ShowSteps(); }, u"ジョブステップを読み込めませんでした。"_s);
        RunRead([this] { ShowSchedules(); }, u"スケジュールを読み込めませんでした。"_s);
    }
    // Filled here although nobody opened the list, because toModel hands its items to the script
    // along with the chosen text. It must follow ShowSteps, whose rows it lists.
    cmbStartStepDropDown();
    grdStep->viewport()->update();
    grdSchedule->viewport()->update();
    // The snapshot is what savedSchedules returns to Compile for the change script. It has to be
    // taken after the rows are in, or the loaded rows would look like changes.
    grdStep->Save();
    grdSchedule->Save();
    if (!IsNew() && (pagObject->currentWidget() == tabSource || SourceMode == smText)) {
        const int version = serverVersion();
        TqvMemo* editor = fraMemo->txtSQL;
        // The create script comes from toModel, that is from the widgets just filled, so this has
        // to stay behind the grid loads.
        editor->setText((Drop ? jobDropScript(name, version) : jobCreateScript(toModel(), version)).join(u"\r\n"_s));
        // Without this an undo would bring back the text from before the load.
        editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        editor->setCursorPosition(0, 0);
    }
}

void TfrmJob::ShowSteps()
{
    // The rows read stay, and the entry row is there, also when the read fails.
    const QList<QStringList> steps = loadJobSteps(OwnerForm()->dmSQLServer()->Connection(), txtName->text());
    // Two more rows than steps: 3 steps give 5 rows, with the header in row 0, the steps in 1 to 3
    // and the blank entry row in 4.
    grdStep->setRowCount(int(steps.size()) + 2);
    for (int i = 0; i < steps.size(); ++i)
        putRow(grdStep, i + 1, steps[i]);
    putRow(grdStep, grdStep->RowCount() - 1, QStringList(kJobStepColumns, QString()));
}

void TfrmJob::ShowSchedules()
{
    const QList<ScheduleRow> schedules =
        loadJobSchedules(OwnerForm()->dmSQLServer()->Connection(), txtName->text());
    grdSchedule->setRowCount(int(schedules.size()) + 2);
    for (int i = 0; i < schedules.size(); ++i) {
        const ScheduleRow& row = schedules[i];
        putRow(grdSchedule, i + 1, row.cells);
        // A fresh row carries no change mark; toModel takes a row as changed when this object is
        // 1.
        grdSchedule->setObjects(kScheduleMarkColumn, i + 1, QVariant());
        // An invalid QVariant stands for no day value, which keeps it apart from a real 0.
        grdSchedule->setObjects(kScheduleDayValueColumn, i + 1,
                                row.hasDayValue ? QVariant(row.dayValue) : QVariant());
    }
    putRow(grdSchedule, grdSchedule->RowCount() - 1, QStringList(kJobScheduleColumns, QString()));
}

// ---- the model and compile -----------------------------------------------------------------

JobDef TfrmJob::toModel() const
{
    // Compile and the source page both build their scripts from this copy, so the script functions
    // do not touch widgets.
    JobDef job;
    job.name = txtName->text();
    job.enabled = chkEnabled->isChecked();
    job.description = txtDescription->text();
    job.category = cmbCategory->currentText();
    job.owner = cmbLogin->currentText();
    job.startStepText = cmbStartStep->currentText();
    for (int i = 0; i < cmbStartStep->count(); ++i)
        job.startStepItems << cmbStartStep->itemText(i);
    // Stops before the blank entry row: with 5 grid rows it takes 1 to 3, and with 2 rows it takes
    // none.
    for (int row = 1; row <= grdStep->RowCount() - 2; ++row)
        job.steps << grdStep->Rows(row);
    for (int row = 1; row <= grdSchedule->RowCount() - 2; ++row) {
        ScheduleRow schedule;
        schedule.cells = grdSchedule->Rows(row);
        const QVariant day = grdSchedule->Objects(kScheduleDayValueColumn, row);
        schedule.hasDayValue = day.isValid();
        // toInt gives 0 for a missing value, so dayValue means something only together with
        // hasDayValue.
        schedule.dayValue = day.toInt();
        schedule.changed = grdSchedule->Objects(kScheduleMarkColumn, row).toInt() == 1;
        job.schedules << schedule;
    }
    return job;
}

QList<QStringList> TfrmJob::savedSchedules() const
{
    QList<QStringList> rows;
    // Uses the same bounds as toModel, on the snapshot's own row count, since rows may have been
    // added or removed after the load.
    for (int row = 1; row <= grdSchedule->SaveRowCount() - 2; ++row)
        rows << grdSchedule->GetSaveRows(row);
    return rows;
}

bool TfrmJob::IsRecreate() const
{
    // True when the script is to build the whole job: a new job, text mode, or the source page in
    // front. Otherwise Compile sends changes only.
    return IsNew() || SourceMode == smText || pagObject->currentWidget() == tabSource;
}

void TfrmJob::focusCheck(const JobCheck& check)
{
    switch (check.field) {
    case JobCheck::Name: txtName->setFocus(); break;
    case JobCheck::Login: cmbLogin->setFocus(); break;
    case JobCheck::Category: cmbCategory->setFocus(); break;
    case JobCheck::Step:
        grdStep->setFocus();
        // Column first, then row, the reverse of QTableWidget's own order.
        grdStep->setCurrentCell(check.col, check.row);
        break;
    case JobCheck::Schedule:
        grdSchedule->setFocus();
        grdSchedule->setCurrentCell(check.col, check.row);
        break;
    case JobCheck::None: break;
    }
}

void TfrmJob::Compile(QObject* Sender)
{
    Q_UNUSED(Sender);
    // Comes before toModel, which reads the widgets, so that leaving the active control can still
    // affect what is read.
    ExitActiveControl();
    const int version = serverVersion();
    const JobDef job = toModel();
    // The check runs on the definition widgets' values also when the source page's text is what
    // gets executed. A refusal puts the focus on the field or cell at fault, and the abort keeps
    // any script from being built.
    if (const JobCheck check = checkJob(job, version); !check.ok()) {
        MsgBox(check.message, MB_ICONWARNING);
        focusCheck(check);
        throw SilentAbort();
    }
    QStringList script;
    {
        const WaitCursor wait;
        // An existing job on the source page gives a drop followed by the editor's text; on the
        // definition page outside text mode it gives the change script alone. A new job has
        // nothing to drop.
        if (!IsNew() && IsRecreate())
            script << jobDropScript(job.name, version);
        if (pagObject->currentWidget() == tabSource)
            script << fraMemo->txtSQL->text();
        else
            script << (IsRecreate() ? jobCreateScript(job, version) : jobAlterScript(job, savedSchedules(), version));
    }
    // A change script comes out blank when nothing differs, and then nothing is sent to the
    // server.
    if (TrimBlank(script.join(u"\r\n"_s)).isEmpty()) {
        MsgBox(u"変更箇所が見つかりませんでした。"_s, MB_ICONWARNING);
        SetIsNew(false);
        pagObjectChange();
        return;
    }
    // Every change runs all or nothing: the change script deletes the steps before adding
    // them again, and a re-creation deletes the job first.
    if (runScript(script, job.name, true))
        finishCompile(job.name);
}

// ---- drop-downs ----------------------------------------------------------------------------

void TfrmJob::cmbCategoryDropDown()
{
    refillDropDown(cmbCategory, loadJobCategories(OwnerForm()->dmSQLServer()->Connection()));
}

void TfrmJob::cmbLoginDropDown()
{
    refillDropDown(cmbLogin, loadJobLogins(OwnerForm()->dmSQLServer()->Connection(), OwnerForm()->serverKind()));
}

void TfrmJob::cmbStartStepDropDown()
{
    QStringList items;
    // Lists the steps as they stand in the grid, unsaved ones included, but not the entry row. A
    // row numbered 2 and named Load gives "2:Load".
    for (int row = 1; row <= grdStep->RowCount() - 2; ++row)
        items << grdStep->Cells(jscNumber, row) + u':' + grdStep->Cells(jscName, row);
    refillDropDown(cmbStartStep, items);
}

// ---- commands ------------------------------------------------------------------------------

void TfrmJob::actDeleteExecute()
{
    // sp_delete_job takes the job's id first and its name second; NULL for the id makes the name
    // decide. The N prefix keeps characters outside the code page intact.
    deleteObject(u"ジョブを削除しますか？"_s, u"EXEC msdb.dbo.sp_delete_job NULL, N"_s + QuoteSQLString(txtName->text()),
                 u"ジョブが削除されました。"_s);
}

void TfrmJob::actRunExecute()
{
    // Repeats the conditions of UpdateActions and adds the owner form, which is dereferenced
    // below.
    if (!OwnerForm() || IsNew() || Modified())
        return;
    TfrmExecJOB::Open(*OwnerForm(), txtName->text());
}

// ---- registration --------------------------------------------------------------------------

void InstallJobWindow()
{
    RegisterObjectOpener({kJobObjType}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        // value(0) on an empty argument list gives an invalid QVariant and so an empty name, which
        // Create takes as a new job.
        return TfrmJob::Create(owner, a.value(0).toString());
    });
    ScriptWriters().add(kJobObjType, writeJobScript);
}

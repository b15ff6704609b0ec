/*
 * Runs a window that takes one SQL statement, fetches the server's estimated plan for it and shows
 * index information in two trees. Create builds the window, fills the connection and database
 * boxes and only then shows it. A run goes from Execute through actExecExecute to one analysis
 * function shared by the open windows, which is handed the window itself. ExecutePlan switches the
 * connection into plan mode, lets capturePlan fill m_capture, and switches the mode off again. The
 * editor's modified flag links the history methods: loaded text counts as unmodified, and
 * StoreHistory writes modified text only.
 */
#include "agent/findexadviser.h"

#include "agent/findexadviser_analysis.h"
#include "agent/findexadviser_load.h"
#include "agent/indexadviser_opener.h"

#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvreg.h"
#include "core/qvsub_codeassist.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/qvsub_sqlutil.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "platform/text/textcodec.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/fsqllog.h"
#include "sqleditor/fsqllog_model.h"
#include "sqleditor/rexplan_model.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kAdviserSizeKey = u"GUI\\INDEXADVISER"_s;
const QString kAdviserCaption = u"インデックスアドバイザ"_s;
constexpr int kAdviserHelpContext = 10700;
constexpr int kAdviserImage = 134;
constexpr int kIndexImage = 46;
constexpr int kAdviserButtonWidth = 78;

// The function-local static is built on first use, so no start-up order between source files
// matters. It is returned by reference so that SetIndexAnalysis can replace it in place.
TfrmIndexAdviser::Analysis& installedAnalysis()
{
    static TfrmIndexAdviser::Analysis analysis = &IndexAnalysis::run;
    return analysis;
}

// Unused indexes and the no-index marker in red, proposals already created in grey; the
// selected row keeps the highlight's own text colour.
class AdviserTreeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Reads columns 0 and 3 of the row whichever cell is being painted, so the whole row gets one
    // colour. The base call comes first because it fills the option that the colours below then
    // override.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected) {
            option->palette.setColor(QPalette::HighlightedText, Qt::white);
            return;
        }
        const QModelIndex row = index.siblingAtColumn(0);
        const QString state = index.siblingAtColumn(3).data().toString();
        // The marker is recognised by its text in column 0, so such a row turns red whatever its
        // state column holds.
        const bool marker = row.data().toString() == QStringView(kNoIndexMarker);
        if (state == u"未使用"_s || marker)
            option->palette.setColor(QPalette::Text, Qt::red);
        else if (state == u"作成済"_s)
            option->palette.setColor(QPalette::Text, Qt::gray);
    }
};

} // namespace

void TfrmIndexAdviser::SetIndexAnalysis(Analysis analysis)
{
    // An empty function is replaced by the default. Windows already open use the new function at
    // their next run, because they look it up each time.
    installedAnalysis() = analysis ? std::move(analysis) : Analysis(&IndexAnalysis::run);
}

TfrmIndexAdviser* TfrmIndexAdviser::Create(TfrmObject& AOwner)
{
    // Fill has to precede cmbConnectionChange, which reads the selected connection. Both run
    // before ShowChild, so when the database list is refused the half-built window is deleted
    // without having been shown, and the exception goes on to the caller.
    auto* window = new TfrmIndexAdviser(AOwner);
    try {
        window->CreateTaskButton();
        window->SetObjectIcon(kAdviserImage);
        window->FormCreate();
        window->m_connections->Fill(&AOwner);
        window->cmbConnectionChange();
    } catch (...) {
        delete window;
        throw;
    }
    window->ShowChild();
    // The panes take their heights once the window has its own: the statement 183 and the
    // proposals 191 pixels, the current indexes the rest. The command bar's rows depend on its
    // width, so the layout runs twice: once to give the bar its width, once for its height.
    window->layout()->activate();
    window->layout()->activate();
    // With a height of 700 the middle pane gets 700 - 183 - 191 = 326. With 300 the difference is
    // -74, so it is held at 0 and QSplitter fits the three sizes to the room it has.
    const int total = window->splIndex->height();
    window->splIndex->setSizes({183, std::max(0, total - 183 - 191), 191});
    return window;
}

TfrmIndexAdviser::TfrmIndexAdviser(TfrmObject& owner) : TqvForm(owner)
{
    setObjectName(u"frmIndexAdviser"_s);
    resize(1209, 609);
    SetHelpContext(this, kAdviserHelpContext);
    // The order matters: the layout puts the actions into the bar and menus,
    // ServerWindowConnections needs the combo box the layout made, and connectSignals needs
    // m_connections.
    createActions();
    createLayout();
    m_connections = new ServerWindowConnections(*this, cmbConnection);
    connectSignals();
    applyCaptions();
}

TfrmIndexAdviser::~TfrmIndexAdviser()
{
    // The base's destructor deletes the children, which moves the focus and empties the
    // trees: neither the application's signal nor a child's may reach this window's handlers
    // once its own part is gone.
    disconnect(m_focusWatch);
    // findChildren searches recursively, so nested controls are covered as well. Connections made
    // with a lambda count too, because this window was given as their context object.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void TfrmIndexAdviser::createActions()
{
    const TqvImageList& images = mainForm().imgButton();
    const auto action = [this, &images](const QString& name, const QString& caption, const QString& hint, int image) {
        auto* a = new QAction(image >= 0 ? images.icon(image) : QIcon(), caption, this);
        a->setObjectName(name);
        // The hint is split at the bar: "解析|入力した…" gives the tooltip 解析 and the rest as status
        // text. Without a bar indexOf returns -1, and left(-1) returns the whole string, so both
        // get the full hint.
        const qsizetype bar = hint.indexOf(u'|');
        a->setToolTip(hint.left(bar));
        a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
        return a;
    };
    actExec = action(u"actExec"_s, u"解析(&E)"_s, u"解析|入力したSQL文を解析します。"_s, 28);
    actPrev = action(u"actPrev"_s, u"前(&P)"_s, u"前の履歴|過去に実行したSQL文を呼び出します。"_s, 29);
    actNext = action(u"actNext"_s, u"次(&N)"_s, u"次の履歴|過去に実行したSQL文を呼び出します。"_s, 30);
    actLog = action(u"actLog"_s, u"履歴(&L)"_s, u"履歴|過去に実行したSQL文を一覧表示します。"_s, 86);
    actExit = action(u"actExit"_s, u"終了(&X)"_s, u"終了|画面を閉じます。"_s, 42);
    actCreate = action(u"actCreate"_s, u"作成"_s, u"作成|インデックスを作成します。"_s, 15);
    actTest = action(u"actTest"_s, u"テスト"_s, u"テスト|インデックス作成前と作成後の、それぞれの実行コストを計測します。"_s, 43);
    actNameChange = action(u"actNameChange"_s, u"名前の変更"_s, u"名前の変更|インデックス名を変更します。"_s, -1);
    // On only for a selected proposal not yet created (UpdateProposalActions).
    for (QAction* a : {actCreate, actTest, actNameChange})
        a->setEnabled(false);
    mnuOpen = action(u"mnuOpen"_s, u"開く(&O)"_s, QString(), 17);
    mnuDelete = action(u"mnuDelete"_s, u"削除(&D)"_s, QString(), 41);
}

QWidget* TfrmIndexAdviser::createTreePane(const QString& name, TqvTreeView*& tree, const QString& first,
                                          const QString& last)
{
    // Builds either tree with the same four columns; just the first and last captions differ. Keep
    // the name in column 0 and the state in column 3, because AdviserTreeDelegate reads them by
    // position.
    auto* pane = new QWidget(this);
    pane->setObjectName(name);
    auto* box = new QVBoxLayout(pane);
    box->setContentsMargins(0, 0, 0, 0);
    tree = new TqvTreeView(pane);
    tree->setHeaderSections({{first, 220}, {u"タイプ"_s, 120}, {u"パラメータ"_s, 300}, {last, 110}});
    QList<QIcon> images;
    // Icons are appended in their original order, so a node's image index means the same number as
    // in the main image list. actDeleteExecute depends on this when it compares with kIndexImage.
    for (int i = 0; i < mainForm().imgMain().count(); ++i)
        images.append(mainForm().imgMain().icon(i));
    tree->setImageList(images);
    tree->setItemDelegate(new AdviserTreeDelegate(tree));
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // With the last section no longer stretching, the parameter column alone takes up the spare
    // width and the state column keeps its own.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    box->addWidget(tree);
    return pane;
}

void TfrmIndexAdviser::createLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setButtonWidth(kAdviserButtonWidth);
    // At the design width the column limit does not fit beside the connection boxes: it goes
    // to a second row rather than past the right edge.
    tolCmd->setWrapable(true);
    for (QAction* a : {actExec, actPrev, actNext, actLog, actExit})
        tolCmd->addAction(a);
    tolCmd->addSeparator();
    // CreateConnectionPanel hands back two combo boxes through its reference arguments; the one
    // received here becomes cmbConnection.
    QComboBox* unusedName = nullptr;
    QWidget* pnlName = CreateConnectionPanel(tolCmd, unusedName, cmbDatabase);
    cmbConnection = unusedName;
    cmbConnection->setObjectName(u"cmbConnection"_s);
    cmbConnection->setMinimumWidth(330);
    tolCmd->addWidget(pnlName);
    pnlColCount = new QWidget(tolCmd);
    pnlColCount->setObjectName(u"pnlColCount"_s);
    auto* colRow = new QHBoxLayout(pnlColCount);
    colRow->setContentsMargins(8, 0, 4, 0);
    colRow->addWidget(new QLabel(u"作成するインデックス列の上限数"_s, pnlColCount));
    txtColCount = new TqvNumEdit(pnlColCount);
    txtColCount->setObjectName(u"txtColCount"_s);
    // Nine digits give at most 999,999,999, which fits an int, so the toInt in SaveWindowSize
    // cannot overflow. The starting text is set before connectSignals and therefore does not reach
    // txtColCountChange.
    txtColCount->setMaxLength(9);
    txtColCount->setText(u"2"_s);
    colRow->addWidget(txtColCount);
    tolCmd->addWidget(pnlColCount);
    root->addWidget(tolCmd);

    // The panes are added as statement, current indexes, proposals. The size lists in Create and
    // LoadWindowSize rely on that order.
    splIndex = new QSplitter(Qt::Vertical, this);
    splIndex->setObjectName(u"splIndex"_s);
    pnlSQL = new QWidget(splIndex);
    pnlSQL->setObjectName(u"pnlSQL"_s);
    pnlSQL->setMinimumHeight(30);
    auto* sqlBox = new QVBoxLayout(pnlSQL);
    sqlBox->setContentsMargins(0, 0, 0, 0);
    splParam = new QSplitter(Qt::Horizontal, pnlSQL);
    splParam->setObjectName(u"splParam"_s);
    txtSQL = new TqvMemo(splParam);
    txtSQL->setObjectName(u"txtSQL"_s);
    splParam->addWidget(txtSQL);
    grdParam = new TqvStringGrid(splParam);
    grdParam->setObjectName(u"grdParam"_s);
    grdParam->setColCount(2);
    grdParam->setRowCount(2);
    grdParam->setFixedRows(1);
    grdParam->setFixedCols(0);
    grdParam->setHeader({u"バインド変数名"_s, u"値"_s});
    splParam->addWidget(grdParam);
    splParam->setStretchFactor(0, 1);
    splParam->setChildrenCollapsible(false);
    grdParam->hide();
    sqlBox->addWidget(splParam);
    splIndex->addWidget(pnlSQL);

    pnlIndex = createTreePane(u"pnlIndex"_s, lstIndex, u"現在のインデックス"_s, u"使用 / 未使用"_s);
    lstIndex->setObjectName(u"lstIndex"_s);
    splIndex->addWidget(pnlIndex);

    pnlNewIndex = createTreePane(u"pnlNewIndex"_s, lstNewIndex, u"作成するインデックス"_s, u"未作成/作成済"_s);
    lstNewIndex->setObjectName(u"lstNewIndex"_s);
    auto* pnlButton = new QWidget(pnlNewIndex);
    pnlButton->setObjectName(u"pnlButton"_s);
    auto* buttons = new QHBoxLayout(pnlButton);
    buttons->setContentsMargins(4, 2, 4, 2);
    btnCreate = new QPushButton(actCreate->text(), pnlButton);
    btnCreate->setObjectName(u"btnCreate"_s);
    btnTest = new QPushButton(actTest->text(), pnlButton);
    btnTest->setObjectName(u"btnTest"_s);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnTest);
    buttons->addStretch();
    // The cast holds because createTreePane gives the pane a QVBoxLayout; change the two together.
    static_cast<QVBoxLayout*>(pnlNewIndex->layout())->addWidget(pnlButton);
    splIndex->addWidget(pnlNewIndex);
    splIndex->setSizes({183, 235, 191});
    // Only the middle pane has a stretch factor, so extra height from resizing the window goes to
    // the current indexes while the outer panes keep theirs.
    splIndex->setStretchFactor(0, 0);
    splIndex->setStretchFactor(1, 1);
    splIndex->setStretchFactor(2, 0);
    splIndex->setChildrenCollapsible(false);
    root->addWidget(splIndex, 1);

    popIndex = new QMenu(lstIndex);
    popIndex->setObjectName(u"popIndex"_s);
    popIndex->addAction(mnuOpen);
    popIndex->addAction(mnuDelete);
    popNewIndex = new QMenu(lstNewIndex);
    popNewIndex->setObjectName(u"popNewIndex"_s);
    // The menu uses the same QAction objects that the buttons trigger, so enabling or disabling
    // one of them governs both routes.
    for (QAction* a : {actCreate, actTest, actNameChange})
        popNewIndex->addAction(a);
}

void TfrmIndexAdviser::connectSignals()
{
    connect(actExec, &QAction::triggered, this, [this] { Execute(); });
    connect(actPrev, &QAction::triggered, this, [this] { actPrevExecute(); });
    connect(actNext, &QAction::triggered, this, [this] { actNextExecute(); });
    connect(actLog, &QAction::triggered, this, [this] { actLogExecute(); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    connect(mnuOpen, &QAction::triggered, this, [this] { openSelectedIndex(); });
    connect(mnuDelete, &QAction::triggered, this, [this] { actDeleteExecute(); });
    // The click goes through the action instead of calling the command directly, so an action that
    // has been disabled ignores it.
    connect(btnCreate, &QPushButton::clicked, actCreate, &QAction::trigger);
    connect(btnTest, &QPushButton::clicked, actTest, &QAction::trigger);
    connect(txtSQL, &TqvMemo::textChanged, this, [this] { actExec->setEnabled(ExecuteEnabled()); });
    connect(txtColCount, &QLineEdit::textChanged, this, [this] { txtColCountChange(); });
    // A connection chosen by the user is handled inside RunUserAction. Create calls
    // cmbConnectionChange directly instead, so that the exception can abort the creation.
    connect(m_connections, &ServerWindowConnections::connectionChosen, this,
            [this] { RunUserAction([this] { cmbConnectionChange(); }, u"データベースの一覧を読み込めませんでした。"_s); });
    connect(lstIndex, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = lstIndex->itemAt(at))
            lstIndex->setCurrentItem(item);   // a right click selects
        // Runs after the selection has moved, because it judges the selected node. A right click
        // on empty space leaves the selection alone, so the menu then applies to the node selected
        // before.
        updateIndexPopup();
        popIndex->popup(lstIndex->viewport()->mapToGlobal(at));
    });
    connectProposalSignals();
    actExec->setEnabled(false);
}

void TfrmIndexAdviser::applyCaptions()
{
    const TfrmObject* owner = OwnerForm();
    const QString caption = owner ? ServerWindowCaption(kAdviserCaption, *owner) : kAdviserCaption;
    setWindowTitle(caption);
    SetTaskCaption(caption);
}

QString TfrmIndexAdviser::Database() const
{
    return cmbDatabase->currentText();
}

bool TfrmIndexAdviser::ExecuteEnabled() const
{
    // A single line break counts as an empty editor, but spaces or two line breaks count as text.
    // An empty database box also keeps the analysis off, since there is no database to run it in.
    const QString text = txtSQL->text();
    return !text.isEmpty() && text != u"\r\n"_s && text != u"\n"_s && cmbDatabase->count() > 0;
}

void TfrmIndexAdviser::Execute()
{
    RunUserAction([this] { actExecExecute(); }, u"SQL文を解析できませんでした。"_s);
}

void TfrmIndexAdviser::openSelectedIndex()
{
    RunUserAction([this] { actOpenExecute(); }, u"インデックスを開けませんでした。"_s);
}

void TfrmIndexAdviser::actExecExecute()
{
    // Checked again here because F5, the hand-over from the capture window and the rerun after a
    // deletion call Execute without passing through the button's enabled state.
    if (!ExecuteEnabled())
        return;
    if (const Analysis& analysis = installedAnalysis())
        analysis(*this);
}

QString TfrmIndexAdviser::CodeAssistSchema()
{
    return GetDefaultSchema(Database());
}

QString TfrmIndexAdviser::GetDefaultSchema(const QString& database)
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return QString();
    return loadAdviserDefaultSchema(owner->dmSQLServer()->Connection(), owner->serverKind(), database,
                                    owner->dmSQLServer()->DataBase(), owner->GetCurrentSchema());
}

void TfrmIndexAdviser::StoreHistory()
{
    // Text loaded from the history is unmodified, so running it again adds no second entry. A
    // SQLBuf of 0 or less turns the writing off.
    if (txtSQL->isModified() && Option.SQLBuf > 0) {
        QString problem;
        try {
            // Written moves the walk to position 0, where the new entry stands. A locked index or
            // a file error produces a status line message, while Off and NoFreeNumber end quietly.
            switch (AddHistoryEntry(SQLLogIndex, txtSQL->text(), Option.SQLBuf, ProgramHistoryStore(mainForm()))) {
            case HistoryWrite::Written:
                m_history.setPosition(0);
                break;
            case HistoryWrite::IndexLocked:
                problem = u"SQLLOG.IDX を起動時に読み込めなかったため、書き込みませんでした。"_s;
                break;
            case HistoryWrite::Off:
            case HistoryWrite::NoFreeNumber:
                break;
            }
        } catch (const TextFileError& e) {
            problem = QString::fromUtf8(e.what());
        }
        // The analysis matters more than its history entry: the run goes on, the line tells.
        if (!problem.isEmpty())
            mainForm().SetMessage(u"SQL履歴に保存できませんでした。"_s + problem);
    }
    // Cleared even after a failed write, so the same text is not tried again until the user edits
    // it.
    txtSQL->setModified(false);
}

void TfrmIndexAdviser::CheckBind(const Params& params)
{
    // Statements with parameters are refused before this step, so the grid only ever hides.
    if (params.count() == 0) {
        // Handle 1 is the bar between the editor and the grid; handle 0 lies before the first pane
        // and Qt keeps it hidden.
        grdParam->hide();
        if (QSplitterHandle* handle = splParam->handle(1))
            handle->hide();
    }
}

void TfrmIndexAdviser::WMCodeAssist(int x, int y)
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const QString schema = CodeAssistSchema();
    ShowCodeAssist(*txtSQL, this, owner->dmSQLServer()->Connection(), Database(), schema, owner->DBVer(), x, y);
}

namespace {

void runPlanSwitch(Connection& connection, const QString& sql)
{
    // Parameter creation is off because these commands carry no values. They are session settings
    // that must outlast the call, and SQL Server undoes a SET made inside a procedure or
    // sp_executesql when that returns, hence the direct execution.
    Query q(&connection);
    q.setParamCreation(false);
    q.setDirectExecute(true);
    q.setSQL(sql);
    q.execSQL();
}

} // namespace

bool TfrmIndexAdviser::ExecutePlan()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return false;
    Connection& connection = owner->dmSQLServer()->Connection();
    // Splitting at the line feed and removing carriage returns gives the same lines for either
    // line ending: "a\r\nb" and "a\nb" both become a and b.
    const QString text = planStatementText(txtSQL->text().split(u"\n"_s).replaceInStrings(u"\r"_s, QString()),
                                           txtSQL->selectedText(), Option.UsePartial);
    bool captured = false;
    if (!text.isEmpty()) {
        try {
            captured = capturePlan(connection, text);
        } catch (const DbError& e) {
            // The offending token is selected before the message box opens, so the user can see
            // the place in the editor while reading the error.
            txtSQL->setFocus();
            SelectErrorToken(*txtSQL, owner->GetCurrentSchema(), 0, txtSQL->lines() - 1, e.message());
            MsgBox(ErrorMessage(e, u"実行計画を取得できませんでした。"_s), MB_ICONWARNING);
        }
    }
    // Reached after a success, a refusal, a caught database error and an empty text alike. The
    // mode belongs to the session: left on, later statements on this connection would return plans
    // instead of being carried out.
    runPlanSwitch(connection, u"set showplan_all off"_s);
    return captured;
}

bool TfrmIndexAdviser::capturePlan(Connection& connection, const QString& text)
{
    const QString use = Use(Database());
    if (!use.isEmpty())
        runPlanSwitch(connection, use);
    // SQL Server wants SET SHOWPLAN_ALL alone in its batch, so the database switch and this are
    // separate calls. The early returns below leave the mode on and count on ExecutePlan to end
    // it.
    runPlanSwitch(connection, u"set showplan_all on"_s);
    Query plan(&connection);
    // This first setSQL serves to find the parameter markers; the statement is not opened yet. The
    // text is set again further down with parameter creation off, just before it is sent.
    plan.setParamCreation(true);
    plan.setSQL(text);
    if (plan.params().count() > 0) {
        MsgBox(u"バインド変数がある場合インデックスアドバイザを使用できません。"_s, MB_ICONWARNING);
        return false;
    }
    CheckBind(plan.params());
    // Where the plan mode did not take, the statement would run for real (an UPDATE would
    // change rows) and its rows would pass for a plan that uses no index.
    if (!planModeHolds(connection)) {
        MsgBox(planModeNotOnText(), MB_ICONWARNING);
        return false;
    }
    plan.setParamCreation(false);
    plan.setDirectExecute(true);
    plan.setSQL(text);
    plan.open();
    // The column names are checked before any field is read, since the loop below picks fields by
    // position.
    if (!isPlanResult(resultColumnNames(plan))) {
        MsgBox(notAPlanText(), MB_ICONWARNING);
        return false;
    }
    // The list is emptied only once a real plan has arrived, so a refused capture leaves the
    // earlier list in place.
    m_capture.PlanIndexList.clear();
    for (bool first = true; !plan.eof(); plan.next(), first = false) {
        // Counted from 0 in SHOWPLAN_ALL's column order, 4 is PhysicalOp, 6 is Argument and 12 is
        // TotalSubtreeCost. Rows that yield no index are skipped, and an index named by two
        // operators is listed twice.
        if (const auto index = planIndexOf(plan.field(4).asString(), plan.field(6).asString()))
            m_capture.PlanIndexList.append(*index);
        // The first row describes the statement as a whole, so its subtree cost is the cost of the
        // complete plan; the costs of later rows are parts of it.
        if (first && !plan.field(12).isNull())
            m_capture.PlanCost = planCostText(plan.field(12).asFloat());
    }
    return true;
}

void TfrmIndexAdviser::SetStatement(const QString& text)
{
    showLoadedText(text);
}

bool TfrmIndexAdviser::FormKeyDown(QKeyEvent* event)
{
    // F5 works wherever the focus is, but only without modifiers. Enter and Delete are taken only
    // while the index tree has the focus, so that they keep their usual meaning in the editor.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        Execute();
        return true;
    }
    if (lstIndex->hasFocus() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        openSelectedIndex();
        return true;
    }
    if (lstIndex->hasFocus() && event->key() == Qt::Key_Delete) {
        actDeleteExecute();
        return true;
    }
    return TqvForm::FormKeyDown(event);
}

void TfrmIndexAdviser::cmbConnectionChange()
{
    TfrmObject* owner = m_connections->Selected();
    if (!owner)
        return;
    applyCaptions();
    const bool listed = FillDatabaseBox(cmbDatabase, *owner);
    // Recomputed before the exception below, so that the button matches the database box even when
    // the list was refused.
    actExec->setEnabled(ExecuteEnabled());
    // The refusal was told with the server's text; an analysis would run in no chosen
    // database and only fail the same way.
    if (!listed)
        throw SilentAbort();
}

void TfrmIndexAdviser::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (!m_connections->DBChange())
        return;
    applyCaptions();
}

void TfrmIndexAdviser::showLoadedText(const QString& text)
{
    // The flag is cleared after the text is replaced, so StoreHistory treats it as unedited.
    // Emptying the undo buffer keeps undo from bringing back the previous statement.
    txtSQL->setText(text);
    txtSQL->setModified(false);
    txtSQL->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    txtSQL->setCursorPosition(0, 0);
    actExec->setEnabled(ExecuteEnabled());
}

void TfrmIndexAdviser::loadHistoryEntry(const QString& fileName)
{
    showLoadedText(LoadHistoryEntryText(mainForm(), fileName));
}

void TfrmIndexAdviser::actPrevExecute()
{
    // The walk moves its own position first, and the file name is then looked up there. Any step
    // other than Load leaves the editor as it is.
    if (m_history.previous(SQLLogIndex.size()) == AdviserHistoryWalk::Step::Load)
        loadHistoryEntry(SQLLogIndex.value(m_history.position()));
}

void TfrmIndexAdviser::actNextExecute()
{
    switch (m_history.next()) {
    case AdviserHistoryWalk::Step::Load:
        loadHistoryEntry(SQLLogIndex.value(m_history.position()));
        break;
    case AdviserHistoryWalk::Step::Empty:
        showLoadedText(QString());
        break;
    case AdviserHistoryWalk::Step::Nothing:
        break;
    }
}

void TfrmIndexAdviser::actLogExecute()
{
    const auto choice = AdviserLogChoiceOf(TfrmSQLLog::ShowWindow(*this), SQLLogIndex, SQLLogFavoriteIndex);
    if (!choice)
        return;
    // Moving the walk to the chosen entry lets 前 and 次 continue from there. A cancelled choice
    // returned earlier, with position and editor unchanged.
    m_history.setPosition(choice->position);
    loadHistoryEntry(choice->fileName);
}

void TfrmIndexAdviser::txtColCountChange()
{
    if (!AdviserColCountRefused(txtColCount->text()))
        return;
    MsgBox(QString::fromUtf16(kColCountMessage), MB_ICONWARNING);
    // The refused text stays in the box but is selected, so the next key typed replaces it.
    txtColCount->setFocus();
    txtColCount->selectAll();
}

TqvTreeNode* TfrmIndexAdviser::selectedIndexNode() const
{
    TqvTreeNode* node = lstIndex->selectedNode();
    if (!node)
        return nullptr;
    // Gives 0 for a top node, 1 for its child and 2 for anything deeper: a node with parent and
    // grandparent gets 1 + 1 = 2.
    const int level = node->parent() ? 1 + (node->parent()->parent() ? 1 : 0) : 0;
    return IsAdviserIndexNode(level, node->text(0)) ? node : nullptr;
}

void TfrmIndexAdviser::updateIndexPopup()
{
    const bool onIndex = selectedIndexNode() != nullptr;
    mnuOpen->setEnabled(onIndex);
    mnuDelete->setEnabled(onIndex);
}

void TfrmIndexAdviser::actOpenExecute()
{
    TqvTreeNode* node = selectedIndexNode();
    TfrmObject* owner = OwnerForm();
    if (!node || !owner)
        return;
    // SubItems starts at tree column 1, so entry 2 is the state shown in column 3. Entries 3 to 5
    // lie beyond the visible columns and identify the index together with the node's text; value()
    // gives an empty string for a missing entry.
    const QStringList sub = node->SubItems();
    owner->OpenObject(kIndexImage, sub.value(3), sub.value(4), node->text(0), Option.OpenMode, false, 0, sub.value(5));
    mainForm().RecentObjectCheck(owner, kIndexImage, sub.value(3), sub.value(4), node->text(0), sub.value(5));
}

void TfrmIndexAdviser::actDeleteExecute()
{
    TqvTreeNode* node = selectedIndexNode();
    TfrmObject* owner = OwnerForm();
    // The image is checked as well because the Delete key gets here without the popup menu's
    // enabled state.
    if (!node || !owner || node->imageIndex() != kIndexImage)
        return;
    const QStringList sub = node->SubItems();
    const bool used = sub.value(2) == u"使用"_s;
    // The second button, No, is the default, so pressing Enter by reflex does not drop the index.
    if (MsgBox(IndexAdviserDropQuestion(used), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The key and the menu call this method without RunUserAction, so a failure has to be reported
    // here. The return skips both the new analysis and the success message.
    try {
        owner->ExecuteSQL(IndexAdviserDropSql(owner->serverKind(), sub.value(3), sub.value(4), sub.value(5),
                                              node->text(0)));
    } catch (const std::exception& e) {
        ShowErrorBox(e, u"インデックス %1 を削除できませんでした。"_s.arg(node->text(0)));
        return;
    }
    Execute();
    MsgBox(u"インデックスが削除されました。"_s, MB_ICONINFORMATION);
}

void TfrmIndexAdviser::LoadWindowSize()
{
    // Stays empty when the key or the value is missing, which lets AdviserColCount tell "nothing
    // stored" from a stored number.
    std::optional<int> colCount;
    if (Registry && Registry->OpenKeyReadOnly(RegistryPath(kAdviserSizeKey))) {
        resize(Registry->GetInteger(u"Width"_s, width()), Registry->GetInteger(u"Height"_s, height()));
        if (Registry->ValueExists(u"ColCount"_s))
            colCount = Registry->GetInteger(u"ColCount"_s, 2);
        try {
            Registry->CloseKey();
        } catch (...) {
            // reading changes nothing that would need saving
        }
    }
    txtColCount->setText(QString::number(AdviserColCount(colCount)));
    // Only panes already laid out can meet; before the first show they have no heights yet.
    if (!isVisible())
        return;
    const QList<int> sizes = splIndex->sizes();
    // Both panes are children of splIndex, so this bottom edge and the proposals' top edge share
    // one coordinate system and can be compared.
    const int sqlBottom = pnlSQL->geometry().bottom();
    const AdviserPaneHeights split =
        AdviserPaneSplit({sizes.value(0), sizes.value(1), sizes.value(2)}, sqlBottom, pnlNewIndex->geometry().top());
    splIndex->setSizes({split.sql, split.index, split.newIndex});
}

void TfrmIndexAdviser::SaveWindowSize()
{
    if (!Registry || !Registry->OpenKey(RegistryPath(kAdviserSizeKey), true))
        return;
    // Inside an MDI area the subwindow carries the minimized or maximized state, so that frame is
    // asked when there is one.
    const QWidget* frame = subWindow() ? static_cast<QWidget*>(subWindow()) : static_cast<const QWidget*>(this);
    // The size of a minimized or maximized window is not written, so the last normal size stays
    // stored. The column limit is saved in either case.
    if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        Registry->WriteInteger(u"Width"_s, width());
        Registry->WriteInteger(u"Height"_s, height());
    }
    Registry->WriteInteger(u"ColCount"_s, txtColCount->text().toInt());
    try {
        Registry->CloseKey();
    } catch (...) {
        // kept in memory; the program's save at exit writes it
    }
}

void InstallIndexAdviser(TfrmMain& main)
{
    // The capture window's hand-over: a new adviser on its connection analyses the statement.
    SetIndexAdviserOpener([](TfrmObject& owner, const QString& sql) {
        TfrmIndexAdviser* adviser = nullptr;
        // On failure adviser is still null, and the return keeps it from being used.
        if (!RunUserAction([&owner, &adviser] { adviser = TfrmIndexAdviser::Create(owner); },
                           u"インデックスアドバイザを開けませんでした。"_s))
            return;
        // The statement has to be in place before Execute, which does nothing while the editor is
        // empty.
        adviser->SetStatement(sql);
        adviser->Execute();
    });
    main.SetWindowOpener(u"actToolIndexAdviser"_s, [](QWidget* current) {
        // The current window may be a TfrmObject itself or a form that belongs to one. With
        // neither, or with no current window, the casts give null and nothing opens.
        auto* owner = dynamic_cast<TfrmObject*>(current);
        if (!owner) {
            if (auto* form = dynamic_cast<TqvForm*>(current))
                owner = form->OwnerForm();
        }
        if (owner)
            TfrmIndexAdviser::Create(*owner);
    });
}

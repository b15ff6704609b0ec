// The SQL capture window: controls, the connection entries, the trace and the capture list.
#include "agent/fsqlcatch.h"

#include "agent/agentform.h"
#include "agent/fsqlcatch_load.h"
#include "agent/fsqlcatch_model.h"
#include "agent/fsqlcatch_sql.h"
#include "agent/ftracefolder.h"
#include "agent/indexadviser_opener.h"
#include "controls/qvcmdbar.h"
#include "controls/qvimagelist.h"
#include "controls/qvtableexport.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbtypes.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/fsql.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTimeEdit>
#include <QToolButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kSQLCatchCaption = u"SQLキャッチ"_s;
const QString kSQLCatchSizeKey = u"GUI\\SQLCATCH"_s;
constexpr int kSQLCatchHelpContext = 51200;
constexpr int kSQLCatchImage = 105;
// Counted from 0: the second column of the list, which the model fills with the statement text.
constexpr int kStatementColumn = 1;

// The capture list as the table export reads it: the list's captions, its rows as shown.
class TraceListSource final : public TableSource {
public:
    // Keeps a reference, so the model must outlive the source; the export commands build one as a
    // temporary for a single call.
    explicit TraceListSource(const TraceEventModel& model) : m_model(model) {}
    Kind kind() const override { return Kind::List; }
    int columnCount() const override { return kTraceListColumns; }
    int rowCount() const override { return m_model.rowCount(); }
    QString header(int column) const override { return QString::fromUtf16(traceListColumns()[size_t(column)].caption); }
    // Goes through the model's shown positions, so an export follows the current sort order.
    QString cell(int row, int column) const override { return m_model.cellText(row, column); }
    bool isNumeric(int column) const override { return TraceEventModel::isNumericColumn(column); }

private:
    const TraceEventModel& m_model;
};

} // namespace

// Opens the window in steps that can each end the call: an existing window for the key, an
// exception while filling, or no owner from the connection list. The window is shown only after
// all of them, and until then this method owns it and deletes it on failure.
TfrmSQLCatch* TfrmSQLCatch::Create(TfrmObject& AOwner)
{
    const QString key = ServerWindowKey(kSQLCatchCaption, AOwner);
    // Checked before anything is built, so a second window for the same key is never constructed.
    if (AOwner.mainForm().FindWindow<TfrmSQLCatch>(key, true))
        throw SilentAbort();
    auto* window = new TfrmSQLCatch(AOwner.mainForm());
    TfrmObject* owner = nullptr;
    try {
        window->CreateTaskButton();
        window->SetObjectIcon(kSQLCatchImage);
        // Without a folder nothing can be read; the user may still choose one later.
        if (TraceServerFolder().isEmpty())
            ChooseTraceFolder(window);
        // Fill names the connection form the window ends up with; the captions are taken from that
        // form, so they can be set only afterwards.
        owner = window->m_connections->Fill(&AOwner);
        if (owner)
            window->setCaptions();
    } catch (...) {
        // ShowChild has not run yet, so nobody else will dispose of the half-opened window.
        delete window;
        throw;
    }
    if (!owner) {
        // The main window opens it only for a connection of its box.
        delete window;
        throw SilentAbort();
    }
    window->ShowChild();
    return window;
}

TfrmSQLCatch::TfrmSQLCatch(TfrmMain& main) : TqvForm(main)
{
    setObjectName(u"frmSQLCatch"_s);
    setWindowTitle(kSQLCatchCaption);
    resize(858, 517);
    SetHelpContext(this, kSQLCatchHelpContext);
    // The order from here on matters: createLayout puts the model and the actions into its
    // widgets, the connection entries need cmbDBName from createLayout, and connectSignals needs
    // all of them. UpdateActions reads the list's selection model, which exists only once the
    // model is set.
    m_model = new TraceEventModel(this);
    createActions();
    createLayout();
    m_connections = new ServerWindowConnections(*this, cmbDBName);
    connectSignals();
    FormCreate();
    UpdateActions();
}

TfrmSQLCatch::~TfrmSQLCatch() = default;

void TfrmSQLCatch::createActions()
{
    const TqvImageList& images = mainForm().imgButton();
    // Makes one action from a hint in two parts: the text before "|" becomes the tool tip and the
    // rest the status tip. A negative image number leaves the action without an icon.
    const auto make = [this, &images](const QString& name, const QString& caption, int image, const QString& hint) {
        auto* a = new QAction(image >= 0 ? images.icon(image) : QIcon(), caption, this);
        a->setObjectName(name);
        a->setToolTip(hint.section(u'|', 0, 0));
        a->setStatusTip(hint.section(u'|', 1));
        return a;
    };
    actStartTrace = make(u"actStartTrace"_s, u"開始(&S)"_s, 108, u"トレースを開始します。|トレースを開始します。"_s);
    actEndTrace = make(u"actEndTrace"_s, u"停止(&E)"_s, 109, u"トレースを終了します。|トレースを終了します。"_s);
    actRefresh = make(u"actRefresh"_s, u"表示(&V)"_s, 86, u"トレース結果を表示します。|トレース結果を表示します。"_s);
    actSelectFolder = make(u"actSelectFolder"_s, u"トレースフォルダ選択"_s, 17,
                           u"トレースフォルダ選択|トレースファイルが格納されているフォルダを選択します。"_s);
    actExplan = make(u"actExplan"_s, u"実行計画(&P)"_s, 89,
                     u"実行計画|トレース情報内で選択中のSQL文に対する実行計画を表示します。"_s);
    actSQLCopy = make(u"actSQLCopy"_s, u"SQL文をコピー(&C)"_s, 21,
                      u"SQL文をコピー|トレース情報内で選択中のSQL文を、クリップボードにコピーします。"_s);
    actIndexAdviser = make(u"actIndexAdviser"_s, u"インデックスアドバイザ(&I)"_s, -1,
                           u"インデックスアドバイザ|使用されているインデックスを調べ、最適なインデックスを作成します。"_s);
    // Gets no handler of its own in connectSignals; its toolbar button carries popOutput, whose
    // two commands do the work.
    actOutput = make(u"actOutput"_s, u"出力(&P)"_s, 36, u"表の結果を外部に出力します。|表の結果を外部に出力します。"_s);
    actExcel = make(u"actExcel"_s, u"Excel出力"_s, 44, u"Excel出力|実行結果をExcelに出力します。"_s);
    actCopy = make(u"actCopy"_s, u"クリップボード出力"_s, 21, u"クリップボード出力|実行結果をクリップボードにコピーします。"_s);
    actExit = make(u"actExit"_s, u"終了(&X)"_s, 42, u"画面を閉じます。|画面を閉じます。"_s);

    popOutput = new QMenu(this);
    popOutput->setObjectName(u"popOutput"_s);
    popOutput->addAction(actExcel);
    popOutput->addAction(actCopy);
    // The context menu of the list, opened by connectSignals at the clicked point; double-clicking
    // a row runs its first command.
    popTrace = new QMenu(this);
    popTrace->setObjectName(u"popTrace"_s);
    popTrace->addActions({actExplan, actSQLCopy, actIndexAdviser});
    // Handed to the main window through MergedMenu.
    mnuSQLCatch = new QMenu(u"SQLキャッチ(&O)"_s, this);
    mnuSQLCatch->setObjectName(u"mnuSQLCatch"_s);
    mnuSQLCatch->addActions({actStartTrace, actEndTrace});
    mnuSQLCatch->addSeparator();
    mnuSQLCatch->addActions({actRefresh, actSelectFolder});
    mnuSQLCatch->addSeparator();
    mnuSQLCatch->addAction(actSQLCopy);
}

void TfrmSQLCatch::createLayout()
{
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->addAction(actStartTrace);
    tolCmd->addAction(actEndTrace);
    tolCmd->addSeparator();
    tolCmd->addAction(actRefresh);
    // The button gets a shorter text than the action, which keeps its full caption in the menu.
    if (QToolButton* select = tolCmd->addAction(actSelectFolder))
        select->setText(u"選択(&D)"_s);
    tolCmd->addAction(actOutput, popOutput);
    tolCmd->addAction(actExit);

    pnlFilter = new QWidget(this);
    pnlFilter->setObjectName(u"pnlFilter"_s);
    pnlFilter->setFixedHeight(69);
    auto* filter = new QHBoxLayout(pnlFilter);
    filter->addWidget(new QLabel(u"対象トレースファイル更新日時"_s, pnlFilter));
    // Together with midnight in dtpTime, the window starts out with the trace files written since
    // the beginning of today.
    dtpDate = new QDateEdit(QDate::currentDate(), pnlFilter);
    dtpDate->setObjectName(u"dtpDate"_s);
    dtpDate->setDisplayFormat(dateFormat());
    dtpTime = new QTimeEdit(QTime(0, 0), pnlFilter);
    dtpTime->setObjectName(u"dtpTime"_s);
    dtpTime->setDisplayFormat(timeFormat());
    filter->addWidget(dtpDate);
    filter->addWidget(dtpTime);
    filter->addWidget(new QLabel(u"(以降)"_s, pnlFilter));
    filter->addSpacing(16);
    chkExtractSQL = new QCheckBox(u"「sp_executesql」の場合SQL文だけを表示"_s, pnlFilter);
    chkExtractSQL->setObjectName(u"chkExtractSQL"_s);
    // The signal connected later is clicked, which a change made by code does not send, so setting
    // the box here starts no read.
    chkExtractSQL->setChecked(true);
    filter->addWidget(chkExtractSQL);
    filter->addStretch(1);

    auto* side = new QToolBar(this);
    side->setObjectName(u"tolSQL"_s);
    side->setOrientation(Qt::Vertical);
    side->setToolButtonStyle(Qt::ToolButtonIconOnly);
    side->addAction(actExplan);
    side->addAction(actSQLCopy);

    lstTrace = new QTreeView(this);
    lstTrace->setObjectName(u"lstTrace"_s);
    // Setting a model gives the view a new selection model and its header sections. Column widths
    // and selection signals therefore have to come after this line, and setting another model
    // later would lose the signal connections.
    lstTrace->setModel(m_model);
    lstTrace->setRootIsDecorated(false);
    lstTrace->setUniformRowHeights(true);
    lstTrace->setAllColumnsShowFocus(true);
    lstTrace->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstTrace->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstTrace->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTrace->setContextMenuPolicy(Qt::CustomContextMenu);
    lstTrace->header()->setSectionsClickable(true);
    lstTrace->header()->setStretchLastSection(false);
    for (int c = 0; c < kTraceListColumns; ++c)
        lstTrace->setColumnWidth(c, traceListColumns()[size_t(c)].width);
    // A list that loses the focus still shows which row a command will take.
    QPalette palette = lstTrace->palette();
    // Copies the active selection colours to the inactive group, background and text together so
    // that they stay readable as a pair.
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    lstTrace->setPalette(palette);
    // The copy shortcut of the list itself: it takes the first column of the selected rows, one
    // per line, whereas actSQLCopy takes the statement of one row. The widget context limits it to
    // the time the list has the focus.
    auto* copyCaptions = new QAction(lstTrace);
    copyCaptions->setShortcut(QKeySequence::Copy);
    copyCaptions->setShortcutContext(Qt::WidgetShortcut);
    lstTrace->addAction(copyCaptions);
    connect(copyCaptions, &QAction::triggered, this, [this] {
        QStringList captions;
        const QModelIndexList rows = lstTrace->selectionModel()->selectedRows();
        for (const QModelIndex& ix : rows)
            captions << m_model->cellText(ix.row(), 0);
        QGuiApplication::clipboard()->setText(captions.join(u"\r\n"_s));
    });

    // Never seen by the user; it only holds the entries that ServerWindowConnections manages.
    cmbDBName = new QComboBox(this);
    cmbDBName->setObjectName(u"cmbDBName"_s);
    cmbDBName->hide();

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(side);
    body->addWidget(lstTrace, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(pnlFilter);
    layout->addLayout(body, 1);
}

void TfrmSQLCatch::connectSignals()
{
    // Ties an action to a member function: the handler runs inside RunUserAction with the text for
    // its failure, and the commands are enabled anew afterwards, since a handler may have changed
    // what is possible.
    const auto command = [this](QAction* action, void (TfrmSQLCatch::*handler)(), const QString& failed) {
        connect(action, &QAction::triggered, this, [this, handler, failed] {
            RunUserAction([this, handler] { (this->*handler)(); }, failed);
            UpdateActions();
        });
    };
    command(actStartTrace, &TfrmSQLCatch::actStartTraceExecute, TraceCommandFailureText(TraceCommand::Start));
    command(actEndTrace, &TfrmSQLCatch::actEndTraceExecute, TraceCommandFailureText(TraceCommand::Stop));
    command(actSelectFolder, &TfrmSQLCatch::actSelectFolderExecute, TraceCommandFailureText(TraceCommand::SelectFolder));
    command(actExplan, &TfrmSQLCatch::actExplanExecute, TraceCommandFailureText(TraceCommand::Plan));
    command(actSQLCopy, &TfrmSQLCatch::actSQLCopyExecute, TraceCommandFailureText(TraceCommand::CopySql));
    // The adviser tells its own open and analysis.
    command(actIndexAdviser, &TfrmSQLCatch::actIndexAdviserExecute, u"インデックスアドバイザを開けませんでした。"_s);
    command(actExcel, &TfrmSQLCatch::actExcelExecute, TraceCommandFailureText(TraceCommand::Excel));
    command(actCopy, &TfrmSQLCatch::actCopyExecute, TraceCommandFailureText(TraceCommand::Copy));
    // Reload is connected directly because it reports its own read errors and updates the actions
    // itself.
    connect(actRefresh, &QAction::triggered, this, [this] { Reload(actRefresh); });
    // The model keeps just the text it was given after extraction, so switching the box has to
    // read the files again.
    connect(chkExtractSQL, &QCheckBox::clicked, this, [this] { Reload(chkExtractSQL); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    // trigger() does nothing on a disabled action, so the double click obeys the same condition as
    // the button.
    connect(lstTrace, &QAbstractItemView::doubleClicked, actExplan, &QAction::trigger);
    // For a scroll area the position is relative to the viewport, not to the whole widget with its
    // header.
    connect(lstTrace, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popTrace->popup(lstTrace->viewport()->mapToGlobal(pos)); });
    connect(lstTrace->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmSQLCatch::UpdateActions);
    // Clearing the model sends a reset and each appended block sends rowsInserted, so the output
    // commands follow the row count during a read too.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmSQLCatch::UpdateActions);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TfrmSQLCatch::UpdateActions);
    connect(lstTrace->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Must be worked out before m_sortColumn changes. A first click on a column sorts
        // ascending, a second one descending, a third ascending again; another column starts
        // ascending.
        m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_sortColumn = column;
        const WaitCursor wait;
        m_model->sort(column, m_sortOrder);
    });
    connect(m_connections, &ServerWindowConnections::connectionChosen, this, [this] { setCaptions(); });
}

void TfrmSQLCatch::setCaptions()
{
    if (TfrmObject* owner = OwnerForm()) {
        setWindowTitle(ServerWindowCaption(kSQLCatchCaption, *owner));
        SetTaskCaption(owner->GetConnectInfo(QString(), QString(), false));
    }
}

// Sets the commands from the list's state: those that take a statement need a selection, those
// that export need rows. The adviser depends on an installed opener here, and its handler checks
// the selection itself.
void TfrmSQLCatch::UpdateActions()
{
    const bool selected = lstTrace->selectionModel()->hasSelection();
    const bool rows = m_model->rowCount() > 0;
    actExplan->setEnabled(selected);
    actSQLCopy->setEnabled(selected);
    actIndexAdviser->setEnabled(HasIndexAdviserOpener());
    actOutput->setEnabled(rows);
    actExcel->setEnabled(rows);
    actCopy->setEnabled(rows);
}

QString TfrmSQLCatch::selectedStatement() const
{
    const QModelIndexList rows = lstTrace->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    // selectedRows() promises no order by position, so the topmost row is searched: with rows 7, 3
    // and 5 selected, the statement comes from row 3.
    int first = rows.first().row();
    for (const QModelIndex& ix : rows)
        first = std::min(first, ix.row());
    return m_model->cellText(first, kStatementColumn);
}

void TfrmSQLCatch::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    const WaitCursor wait;
    // A guard, so the status message is restored on every way out of the method.
    const auto status = qScopeGuard([this] { mainForm().SetDefMessage(); });
    // The new rows arrive in file order, so no column counts as sorted and the next header click
    // starts ascending.
    m_sortColumn = -1;
    m_model->clear();
    try {
        // An exception ends the loop over the files, but the blocks already appended stay in the
        // model and remain listed behind the message.
        readTraceFiles();
    } catch (const std::exception& e) {
        MsgBox(ReadFailureMessage(e, u"トレースファイルを読み込めませんでした。"_s), MB_ICONERROR);
    }
    UpdateActions();
}

void TfrmSQLCatch::readTraceFiles()
{
    // No connection, or no trace folder after asking, leaves the list empty without a message from
    // here.
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    if (!EnsureTraceFolder(this))
        return;
    // The controls and the version are read once before the loop, so all files of one read are
    // treated alike.
    const QDateTime moment(dtpDate->date(), dtpTime->time());
    const int version = owner->DBVer();
    const bool extract = chkExtractSQL->isChecked();
    lstTrace->setUpdatesEnabled(false);
    // Painting is held back while blocks arrive; the guard turns it on again even when a query
    // throws, without which the list would stay frozen.
    const auto paint = qScopeGuard([this] { lstTrace->setUpdatesEnabled(true); });
    // Each file is read by a query on the owner's connection, so its path goes into the statement
    // as a literal made from TraceServerFolder() and the file name.
    for (const TraceFile& file : ListTraceFiles(moment))
        loadTraceFile(owner->dmSQLServer()->Connection(), version, traceFileLiteral(TraceServerFolder(), file.name),
                      extract, *m_model);
}

void TfrmSQLCatch::actStartTraceExecute()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    // The folder matters only for a new trace; with one already running the call goes straight on
    // to startTrace.
    if (!m_trace.running && !TraceFolderChosen())
        return;
    MsgBoxTraceDialogs dialogs;
    // m_trace carries the state from here to actEndTraceExecute and stopQuietly, which must be
    // given the same object to stop this trace. The base name comes from m_now, which
    // setTraceClock can replace.
    startTrace(owner->dmSQLServer()->Connection(), m_trace, {traceBaseNameAt(m_now()), true, false}, dialogs);
}

void TfrmSQLCatch::actEndTraceExecute()
{
    if (TfrmObject* owner = OwnerForm()) {
        MsgBoxTraceDialogs dialogs;
        stopTrace(owner->dmSQLServer()->Connection(), m_trace, dialogs);
    }
}

void TfrmSQLCatch::actSelectFolderExecute()
{
    ChooseTraceFolder(this);
}

void TfrmSQLCatch::actExplanExecute()
{
    TfrmObject* owner = OwnerForm();
    // The selection is checked here as well, since the method is public and can be called without
    // its action.
    if (!owner || !lstTrace->selectionModel()->hasSelection())
        return;
    TfrmSQL::ShowPlanFor(*owner, selectedStatement());
}

void TfrmSQLCatch::actSQLCopyExecute()
{
    if (lstTrace->selectionModel()->hasSelection())
        QGuiApplication::clipboard()->setText(selectedStatement());
}

void TfrmSQLCatch::actIndexAdviserExecute()
{
    TfrmObject* owner = OwnerForm();
    if (owner && lstTrace->selectionModel()->hasSelection())
        OpenIndexAdviser(*owner, selectedStatement());
}

void TfrmSQLCatch::actExcelExecute()
{
    // Exporting needs at least one row, the same condition UpdateActions uses for the command.
    if (m_model->rowCount() > 0)
        ExportTableToExcel(this, TraceListSource(*m_model), u"SQLCATCH"_s);
}

void TfrmSQLCatch::actCopyExecute()
{
    if (m_model->rowCount() > 0)
        CopyTableToClipboard(TraceListSource(*m_model));
}

// Stops a running trace without the message dialogs that actEndTraceExecute passes, for moments
// when the user did not ask for it. Without an owner or a running trace it does nothing, so
// repeated calls do no harm.
void TfrmSQLCatch::stopQuietly()
{
    if (TfrmObject* owner = OwnerForm(); owner && m_trace.running)
        stopTraceSilently(owner->dmSQLServer()->Connection(), m_trace);
}

void TfrmSQLCatch::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    // The trace runs on the connection that may be going: stop it while the connection is
    // still there, before the window lets go of it.
    const QPointer<TfrmObject> owner = OwnerForm();
    // A negative index means the main window no longer lists the connection; while it is listed, a
    // change in the connections leaves the trace running.
    if (owner && mainForm().ConnectionIndex(owner) < 0)
        stopQuietly();
    // Comes last because it may change which form OwnerForm gives, and stopQuietly still needs the
    // old one.
    m_connections->DBChange();
}

void TfrmSQLCatch::closeEvent(QCloseEvent* event)
{
    // Before the base class handles the close, while the window still has its owner and thus the
    // connection to stop the trace on.
    stopQuietly();
    TqvForm::closeEvent(event);
}

void TfrmSQLCatch::LoadWindowSize()
{
    LoadFormSize(*this, kSQLCatchSizeKey);
}

void TfrmSQLCatch::SaveWindowSize()
{
    SaveFormSize(*this, kSQLCatchSizeKey);
    // Written in any state, as the window always did; the panel keeps its own height.
    if (Registry && pnlFilter && Registry->OpenKey(RegistryPath(kSQLCatchSizeKey), true)) {
        // Holds the height of the filter panel, which createLayout fixes at 69, not that of the
        // list.
        Registry->WriteInteger(u"ListHeight"_s, pnlFilter->height());
        try {
            Registry->CloseKey();
        } catch (...) {
            // kept in memory; the program's save at exit writes it
        }
    }
}

void TfrmSQLCatch::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    // A window gets a show event each time it is shown again; the toolbar is set up on the first
    // one only.
    if (m_shown)
        return;
    m_shown = true;
    tolCmd->setButtonWidth(78);
    tolCmd->setWrapable(true);
}

void InstallSQLCatchWindow(TfrmMain& main)
{
    // The opener is registered under the action's name. With no connection form behind the current
    // window nothing opens, and the result of Create is not needed because it shows the window
    // itself.
    main.SetWindowOpener(u"actViewSQLCatch"_s, [](QWidget* current) {
        if (TfrmObject* owner = CommandOwner(current))
            TfrmSQLCatch::Create(*owner);
    });
}

/*
 * Shows the run history of Agent jobs in a grid, with a box to choose the job and a check box to
 * add the steps. Create builds the window, fills the box and reads once; after that the refresh
 * action and the user's choices lead to Reload. Reload clears the grid, collects running jobs and
 * history rows in m_entries, has them ordered and writes them row by row. Each row also stores an
 * executing flag and a picture number as cell objects, and drawCell works from these alone,
 * without going back to m_entries.
 */
#include "agent/fjobhistory.h"

#include "agent/agentform.h"
#include "agent/fjobhistory_load.h"
#include "controls/qvcmdbar.h"
#include "controls/qvgrid.h"
#include "controls/qvimagelist.h"
#include "controls/qvtableexport.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kJobHistorySizeKey = u"GUI\\JOBHISTORY"_s;
constexpr int kJobHistoryHelpContext = 11000;
constexpr int kJobHistoryImage = 86;
// The cells that carry a row's state beside its text.
constexpr int kExecutingCol = 2;
// Both numbers are grid columns in the order of jobHistoryCaptions: 2 is the step ID and 3 the
// step name. showRow stores the row's state there and drawCell reads it back, so moving a column
// means changing these too.
constexpr int kImageCol = 3;
// Light yellow (stored as 0x00CCFFFF, blue-green-red).
const QColor kExecutingColour(0xFF, 0xFF, 0xCC);

} // namespace

// The box must be filled before Reload, which takes both the chosen job and the row limit from it.
// The window is shown only after the first read; when a step before that throws, the window is
// deleted here, since the caller never receives the pointer, and the exception travels on.
TfrmJobHistory* TfrmJobHistory::Create(TfrmObject& AOwner, const QString& SelectedJob)
{
    auto* window = new TfrmJobHistory(AOwner);
    try {
        window->CreateTaskButton();
        window->SetObjectIcon(kJobHistoryImage);
        window->FormCreate();
        window->fillJobs(SelectedJob);
        window->Reload();
    } catch (...) {
        delete window;
        throw;
    }
    window->ShowChild();
    return window;
}

// The actions come first because createLayout puts them on the command bar. Nothing is read here;
// Create does that once the object is complete.
TfrmJobHistory::TfrmJobHistory(TfrmObject& owner) : TqvForm(owner)
{
    setObjectName(u"frmJobHistory"_s);
    setWindowTitle(u"ジョブ実行履歴"_s);
    createActions();
    createLayout();
    SetHelpContext(this, kJobHistoryHelpContext);
}

TfrmJobHistory::~TfrmJobHistory() = default;

void TfrmJobHistory::createActions()
{
    const TqvImageList& images = mainForm().imgButton();
    const auto make = [this, &images](const QString& name, const QString& caption, int image, const QString& hint) {
        auto* a = new QAction(images.icon(image), caption, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    actRefresh = make(u"actRefresh"_s, u"最新(&R)"_s, 16, u"一覧の内容を最新の状態に更新します。"_s);
    actOutput = make(u"actOutput"_s, u"出力(&P)"_s, 36, u"表の結果を外部に出力します。"_s);
    actExcel = make(u"actExcel"_s, u"Excel出力(&E)"_s, 44, u"実行結果をExcelに出力します。"_s);
    actCopy = make(u"actCopy"_s, u"クリップボード出力(&C)"_s, 21, u"表の内容をクリップボードにコピーします。"_s);
    actExit = make(u"actExit"_s, u"終了(&X)"_s, 42, u"画面を閉じます。"_s);
    popOutput = new QMenu(this);
    popOutput->setObjectName(u"popOutput"_s);
    popOutput->addAction(actExcel);
    popOutput->addAction(actCopy);
    connect(actRefresh, &QAction::triggered, this, [this] { Reload(); });
    connect(actExcel, &QAction::triggered, this, [this] { actExcelExecute(); });
    connect(actCopy, &QAction::triggered, this, [this] { actCopyExecute(); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
}

void TfrmJobHistory::createLayout()
{
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->addAction(actRefresh);
    // actOutput has no handler of its own: it carries popOutput, whose two entries do the work.
    tolCmd->addAction(actOutput, popOutput);
    tolCmd->addAction(actExit);

    auto* pnlJob = new QWidget(this);
    pnlJob->setObjectName(u"pnlJob"_s);
    auto* row = new QHBoxLayout(pnlJob);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(new QLabel(u"ジョブ"_s, pnlJob));
    cmbJob = new QComboBox(pnlJob);
    cmbJob->setObjectName(u"cmbJob"_s);
    cmbJob->setMinimumWidth(200);
    cmbJob->setMaxVisibleItems(20);
    row->addWidget(cmbJob);
    chkStepHist = new QCheckBox(u"ステップの実行履歴を表示する"_s, pnlJob);
    chkStepHist->setObjectName(u"chkStepHist"_s);
    row->addSpacing(12);
    row->addWidget(chkStepHist);
    row->addStretch(1);
    // Only the user's choices reload: filling the box at creation does not.
    connect(cmbJob, &QComboBox::activated, this, [this] { Reload(); });
    connect(chkStepHist, &QCheckBox::clicked, this, [this] { Reload(); });

    grdJobHist = new TqvStringGrid(this);
    grdJobHist->setObjectName(u"grdJobHist"_s);
    grdJobHist->setOptions(goTabs);
    grdJobHist->setFixedRows(1);
    grdJobHist->setFixedCols(0);
    grdJobHist->setColCount(kJobHistoryColumns);
    // One header row and one data row are the least the grid ever holds; resetGrid and Reload keep
    // to the same minimum.
    grdJobHist->setRowCount(2);
    grdJobHist->setDefaultCellSize(64, 18);
    grdJobHist->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grdJobHist->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        drawCell(painter, col, row, option);
    });
    // Mouse events of an item view arrive at its viewport, so a filter on the grid itself would
    // not see the right click that eventFilter looks for.
    grdJobHist->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(pnlJob);
    layout->addWidget(grdJobHist, 1);
    resize(800, 480);
}

// Fills the box with "every job" at index 0 and the job names after it. That fixed place matters:
// readEntries tells a chosen job by an index above 0, not by its text.
void TfrmJobHistory::fillJobs(const QString& selectedJob)
{
    cmbJob->clear();
    cmbJob->addItem(allJobsText());
    try {
        const WaitCursor wait;
        cmbJob->addItems(loadHistoryJobNames(OwnerForm()->dmSQLServer()->Connection()));
    } catch (const std::exception& e) {
        // The box offers every job meanwhile; the history below is read all the same.
        MsgBox(ReadFailureMessage(e, u"ジョブ名の一覧を読み込めませんでした。"_s), MB_ICONWARNING);
    }
    // Without a wanted job, or with one that is not in the box, the index is -1 and the choice
    // falls back to entry 0. The match is exact and case-sensitive, so "Backup" does not select
    // "backup".
    const int at = selectedJob.isEmpty() ? -1 : cmbJob->findText(selectedJob, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cmbJob->setCurrentIndex(at > 0 ? at : 0);
}

void TfrmJobHistory::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    Reload();
}

// The old rows are cleared before the read, so a failing read cannot leave them standing as if
// they were current. The step check box is asked both in readEntries and for the order, and the
// two must agree: the order with steps relies on the heads that reading with steps creates.
void TfrmJobHistory::Reload()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const WaitCursor wait;
    setWindowTitle(u"ジョブ実行履歴 - "_s + owner->ConnectionCaption());
    SetTaskCaption(owner->GetConnectInfo(QString(), QString(), false));
    resetGrid();
    readEntries();
    const std::vector<int> order = historyGridOrder(m_entries, chkStepHist->isChecked());
    // Row 0 is the header, so 5 entries need 6 rows. With no entries the count stays at 2 and the
    // row blanked by resetGrid remains.
    grdJobHist->setRowCount(std::max(2, int(order.size()) + 1));
    // order holds indexes into m_entries, not entries: position k goes to grid row k + 1.
    for (size_t k = 0; k < order.size(); ++k)
        showRow(int(k) + 1, m_entries[size_t(order[k])]);
}

void TfrmJobHistory::resetGrid()
{
    grdJobHist->setColCount(kJobHistoryColumns);
    grdJobHist->setHeader(jobHistoryCaptions());
    for (int c = 0; c < kJobHistoryColumns; ++c)
        grdJobHist->setColWidths(c, jobHistoryWidths()[size_t(c)]);
    // Shrinking to two rows drops the old lines except row 1, which is blanked by hand. Its
    // objects must go as well, or drawCell would paint the empty row with the colour and picture
    // of the line that stood there.
    grdJobHist->setRowCount(2);
    for (int c = 0; c < kJobHistoryColumns; ++c) {
        grdJobHist->setCells(c, 1, QString());
        grdJobHist->setObjects(c, 1, QVariant());
    }
}

// Running jobs are asked for only without the steps. With the steps, buildHistoryEntries
// recognises a running job by its step rows and adds the head itself, so asking here too would
// list the job twice.
void TfrmJobHistory::readEntries()
{
    m_entries.clear();
    const bool steps = chkStepHist->isChecked();
    const QString job = cmbJob->currentIndex() > 0 ? cmbJob->currentText() : QString();
    try {
        Connection& db = OwnerForm()->dmSQLServer()->Connection();
        if (!steps) {
            // The index passed is the size before the insertion, which is the position the new
            // entry gets; it becomes its own EndIndex. The running jobs come first and so stand
            // above the history.
            for (const QStringList& row : loadRunningJobs(db, job))
                m_entries.push_back(runningJobEntry(row, int(m_entries.size())));
        }
        // The box's entry count, "every job" included, sets how many rows historySql asks for.
        addHistoryRows(m_entries, loadHistoryRows(db, cmbJob->count(), job, steps), steps, job);
    } catch (const std::exception& e) {
        // What was read before the failure stays shown.
        MsgBox(ReadFailureMessage(e, u"ジョブの実行履歴を読み込めませんでした。"_s), MB_ICONWARNING);
    }
}

void TfrmJobHistory::showRow(int gridRow, const RecJobHist& entry)
{
    const QStringList cells = historyGridRow(entry);
    for (int c = 0; c < kJobHistoryColumns; ++c)
        grdJobHist->setCells(c, gridRow, cells[c]);
    // These objects are invisible data on the cells; drawCell turns them into the colour and the
    // picture.
    grdJobHist->setObjects(kExecutingCol, gridRow, entry.IsExecuting);
    grdJobHist->setObjects(kImageCol, gridRow, jobHistoryImage(entry.Run_status));
}

// Paints over the cells that need more than plain text: the whole row of a running job, and
// columns 0 and 3, which leave room for a picture. For other cells it returns at once and the
// grid's own drawing stands.
void TfrmJobHistory::drawCell(QPainter* painter, int col, int row, const QStyleOptionViewItem& option) const
{
    if (row < grdJobHist->FixedRows())
        return;
    const bool executing = grdJobHist->Objects(kExecutingCol, row).toBool();
    const bool iconColumn = col == 0 || col == kImageCol;
    if (!executing && !iconColumn)
        return;
    // The grid hands every cell the same painter: whatever is set here must not outlive the cell.
    painter->save();
    const auto restore = qScopeGuard([painter] { painter->restore(); });
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->setClipRect(rect);
    // A running line keeps its yellow ground and black text even when selected; the selection
    // colours apply only to the other lines.
    if (selected && !executing)
        painter->fillRect(rect, option.palette.highlight());
    else
        painter->fillRect(rect, executing ? kExecutingColour : QColor(Qt::white));
    painter->setFont(option.font);
    painter->setPen(selected && !executing ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black));
    const QString text = grdJobHist->Cells(col, row);
    // The picture starts 2 pixels in and is 16 wide, so text at 20 clears it by 2. The indent
    // applies to both picture columns on every row, so texts line up whether or not a picture is
    // drawn.
    const int indent = iconColumn ? 20 : 2;
    painter->drawText(rect.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    const int image = grdJobHist->Objects(kImageCol, row).toInt();
    // The status picture stands before the job name on a head and before the step name on a step.
    const bool head = !grdJobHist->Cells(0, row).isEmpty();
    // A head has its name in column 0 and a step has none there, so exactly one of the two columns
    // gets the picture. An image number of 0 means no picture.
    if (image > 0 && ((col == 0 && head) || (col == kImageCol && !head)))
        mainForm().imgMain().icon(image).paint(painter, QRect(rect.left() + 2, rect.top() + 1, 16, 16));
}

// A right click on a data row first makes the cell under the mouse the current one. The event is
// then passed on rather than swallowed, so the grid still handles the press itself.
bool TfrmJobHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (grdJobHist && watched == grdJobHist->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex ix = grdJobHist->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::RightButton && ix.isValid() && ix.row() >= grdJobHist->FixedRows())
            grdJobHist->setCurrentCell(ix.column(), ix.row());
    }
    return TqvForm::eventFilter(watched, event);
}

void TfrmJobHistory::actExcelExecute()
{
    // The message and the date columns get room of their own on the sheet.
    ExportTableToExcel(this, StringGridSource(*grdJobHist), u"JOBHISTORY"_s, GridWidths{{0, 0, 0, 0, 100, 0, 15}});
}

void TfrmJobHistory::actCopyExecute()
{
    CopyTableToClipboard(StringGridSource(*grdJobHist));
}

void TfrmJobHistory::LoadWindowSize()
{
    LoadFormSize(*this, kJobHistorySizeKey);
}

void TfrmJobHistory::SaveWindowSize()
{
    SaveFormSize(*this, kJobHistorySizeKey);
}

// A window can receive several show events, for instance after being hidden; the command bar is
// set up at the first one only.
void TfrmJobHistory::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    tolCmd->setButtonWidth(78);
    tolCmd->setWrapable(true);
}

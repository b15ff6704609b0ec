// The table window's data page.
#include "objects/tables/ftable_data.h"

#include "controls/ffldlist.h"
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_h.h"
#include "controls/qvgrid.h"
#include "controls/qvimagelist.h"
#include "controls/qvstdctl.h"
#include "controls/rdata.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/qvsub_where.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvpagectl.h"
#include "objects/tables/ftable.h"
#include "objects/tables/ftable_build_names.h"
#include "objects/tables/ftable_dataselect_load.h"
#include "platform/db/dbsqltext.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSplitter>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Runs the data page of a table or view window: condition bar, temporal history row, condition
// grid and result frame. Show drives it: it posts a pending edit, loads the condition history
// once, builds the SELECT through GetDataSQL and opens the frame's query. GetDataSQL commits the
// grid's open editor and then reads the controls through selectSpec, so the controls themselves
// hold the page's state. The window behind the page is reached through IDataPageWindow, which
// TableSubject implements for TfrmTable. A rejected record limit or an edit that cannot be posted
// ends the run with SilentAbort.
constexpr int kNameWidth = 200;
constexpr int kValueWidth = 120;
constexpr int kSortWidth = 80;
constexpr int kRowHeight = 18;
constexpr int kConditionLeft = 45;     // the condition box starts this far in
constexpr int kConditionSlack = 380;   // and is this much narrower than its row

QToolButton* pageButton(QWidget* parent, const QString& name, const QIcon& icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    return button;
}

// The type test guards the cast. Key_Enter is the keypad's key, Key_Return the main one.
bool isEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The table window as the page's window.
class TTableDataPage::TableSubject final : public IDataPageWindow {
public:
    explicit TableSubject(TfrmTable& table) : m_table(table) {}
    DataSelectObject DataObject() const override { return DataSelectObject::Table; }
    int DataTopRecord() const override { return m_table.DefTopRecord(); }
    QList<DataColumn> DataColumns() const override
    {
        QList<DataColumn> columns;
        for (const TableColumn& c : m_table.GridRows())
            columns.append({c.name, c.type, c.length});
        return columns;
    }
    // Row 0 of the grid is the header, so data column 0 is grid row 1.
    QString DataColumnComment(int row) const override { return m_table.grdColumn->Cells(tgComment, row + 1); }
    // Names the columns whose value the server supplies: computed ones, generated-always ones and
    // identities.
    QStringList DataComputedColumns() const override
    {
        QStringList names;
        // An identity is the server's to number: the driver does not always say which it is.
        for (const TableColumn& c : m_table.GridRows())
            if (c.properties.computed || c.properties.generatedAlways != 0 || isIdentityClause(c.defaultValue))
                names << c.name;
        return names;
    }
    // Handed out by reference: the page changes the window's own list through it.
    QStringList& DataShowFields() override { return m_table.FShowFld; }
    ScriptEnv DataScriptEnv() const override { return m_table.scriptEnv(); }
    void DataRunAction(const std::function<void()>& action) override { m_table.runAction(action); }
    // Only warns; Show goes on to open the data afterwards. The index is looked up for an existing
    // Azure table alone, as the tests before the query stop it otherwise.
    void DataBeforeOpen() override
    {
        TfrmObject* owner = m_table.OwnerForm();
        const DefinitionIdentity id = m_table.Identity();
        if (owner && m_table.azure() && !m_table.IsNew()
            && !tableHasClusteredIndex(owner->dmSQLServer()->Connection(), id.schema, id.name))
            MsgBox(u"クラスタインデックスが存在しない為、\nデータを作成することができません。"_s, MB_ICONWARNING);
    }

private:
    TfrmTable& m_table;
};

// Creates the table's subject and passes it on to the owning constructor below.
TTableDataPage::TTableDataPage(TfrmTable& window)
    : TTableDataPage(window, std::make_unique<TableSubject>(window))
{
}

// The reference taken from *own stays valid after the move in the body, because moving a
// unique_ptr leaves the object where it is.
TTableDataPage::TTableDataPage(TqvDefinitionForm& window, std::unique_ptr<IDataPageWindow> own)
    : TTableDataPage(window, *own)
{
    m_own = std::move(own);
}

// The other two constructors end here. The widgets are built before createLayout and
// connectSignals, which dereference them, and the starting state is set after that.
TTableDataPage::TTableDataPage(TqvDefinitionForm& window, IDataPageWindow& subject)
    : QWidget(nullptr), m_window(window), m_subject(subject),
      m_hostKind(subject.DataObject() == DataSelectObject::View ? TDataHostKind::View : TDataHostKind::Table)
{
    setObjectName(u"pnlData"_s);
    createToolBar();
    createConditionRow();
    createHistoryRow();
    createWhereGrid();
    createLayout();
    connectSignals();
    resetHistory();
    // Checking a radio button in code does not emit idClicked, so the enabled states are set by a
    // direct call.
    rdoDataDispModeClick();
    pnlWhereTmp->setVisible(false);
    // A positive limit from the window wins over the option; if neither is positive the box stays
    // empty. With 0 from the window and 500 as the option it shows 500.
    if (const int top = subject.DataTopRecord() > 0 ? subject.DataTopRecord() : Option.DefTopRecord; top > 0)
        txtRecord->setText(QString::number(top));
    window.RegisterQuery(fraData->qryData, fraData);
    // setChecked does not emit clicked either, hence the direct call that follows.
    btnWhere->setChecked(Option.ShowWhereGrid);
    btnWhereClick();
}

TTableDataPage::~TTableDataPage() = default;

// ---- construction ------------------------------------------------------------------------------

void TTableDataPage::createToolBar()
{
    tolField = new QWidget(this);
    tolField->setObjectName(u"tolField"_s);
    auto* bar = new QHBoxLayout(tolField);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setSpacing(0);
    const TqvImageList& images = m_window.mainForm().imgButton();
    btnExec = pageButton(tolField, u"btnExec"_s, images.icon(28), u"データを表示"_s);
    btnField = pageButton(tolField, u"btnField"_s, images.icon(12), u"表示項目の指定"_s);
    btnWhere = pageButton(tolField, u"btnWhere"_s, images.icon(96), u"抽出条件・ソート順設定"_s);
    // The checked state is the switch that btnWhereClick and placeWhereGrid read.
    btnWhere->setCheckable(true);
    btnGrdWhereClear = pageButton(tolField, u"btnGrdWhereClear"_s, images.icon(136), u"抽出条件・ソート順設定クリア"_s);
    btnExecSQL = pageButton(tolField, u"btnExecSQL"_s, images.icon(10), u"指定した条件のSELECT文をクリップボードに出力"_s);
    for (QToolButton* b : {btnExec, btnField, btnWhere, btnGrdWhereClear, btnExecSQL})
        bar->addWidget(b);
    bar->addStretch(1);
}

void TTableDataPage::createConditionRow()
{
    pnlCondition = new QWidget(this);
    pnlCondition->setObjectName(u"pnlCondition"_s);
    auto* row = new QHBoxLayout(pnlCondition);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(0);
    auto* caption = new QLabel(u" 条件"_s, pnlCondition);
    caption->setFixedWidth(kConditionLeft);
    cmbWhere = new TqvComboBox(pnlCondition);
    cmbWhere->setObjectName(u"cmbWhere"_s);
    cmbWhere->setMaxVisibleItems(20);
    chkIncNull = new TqvCheckBox(pnlCondition);
    chkIncNull->setObjectName(u"chkIncNull"_s);
    chkIncNull->setText(u"’’(空)にNULLを含める"_s);
    lblRecord = new QLabel(u"表示件数"_s, pnlCondition);
    lblRecord->setObjectName(u"lblRecord"_s);
    txtRecord = new TqvNumEdit(pnlCondition);
    txtRecord->setObjectName(u"txtRecord"_s);
    // Nine digits cap the number at 999999999, which fits a 32-bit int.
    txtRecord->setMaxLength(9);
    txtRecord->setFixedWidth(80);
    row->addWidget(caption);
    row->addWidget(cmbWhere);
    row->addSpacing(8);
    row->addWidget(chkIncNull);
    row->addSpacing(20);
    row->addWidget(lblRecord);
    row->addSpacing(5);
    row->addWidget(txtRecord);
    row->addStretch(1);
    // Lets eventFilter see the panel's resize, on which the condition box gets its width.
    pnlCondition->installEventFilter(this);
}

void TTableDataPage::createHistoryRow()
{
    pnlWhereTmp = new QWidget(this);
    pnlWhereTmp->setObjectName(u"pnlWhereTmp"_s);
    auto* row = new QHBoxLayout(pnlWhereTmp);
    row->setContentsMargins(0, 1, 0, 1);
    auto* caption = new QLabel(u" 表示データ"_s, pnlWhereTmp);
    rdoCurrent = new QRadioButton(u"現状"_s, pnlWhereTmp);
    rdoCurrent->setObjectName(u"rdoCurrent"_s);
    rdoHistory = new QRadioButton(u"履歴"_s, pnlWhereTmp);
    rdoHistory->setObjectName(u"rdoHistory"_s);
    rdoDataDispMode = new QButtonGroup(pnlWhereTmp);
    rdoDataDispMode->setObjectName(u"rdoDataDispMode"_s);
    rdoDataDispMode->addButton(rdoCurrent, 0);
    rdoDataDispMode->addButton(rdoHistory, 1);
    lblHistoryDispMode = new QLabel(u"履歴の表示方法"_s, pnlWhereTmp);
    cmbHistoryDispMode = new TqvComboBox(pnlWhereTmp);
    cmbHistoryDispMode->setObjectName(u"cmbHistoryDispMode"_s);
    cmbHistoryDispMode->setDropDownList(true);
    // The order must follow HistoryMode, because the combo box index is cast to it.
    cmbHistoryDispMode->addItems({u"AS OF"_s, u"FROM TO"_s, u"BETWEEN AND"_s, u"CONTAINED IN"_s, u"ALL"_s});
    lblHistoryPeriod = new QLabel(u"期間指定"_s, pnlWhereTmp);
    const auto dateBox = [this](const QString& name) {
        auto* box = new QDateEdit(pnlWhereTmp);
        box->setObjectName(name);
        box->setCalendarPopup(true);
        box->setDisplayFormat(u"yyyy/MM/dd"_s);
        return box;
    };
    const auto timeBox = [this](const QString& name) {
        auto* box = new QTimeEdit(pnlWhereTmp);
        box->setObjectName(name);
        box->setDisplayFormat(u"HH:mm:ss"_s);
        return box;
    };
    cmbHistoryStartDate = dateBox(u"cmbHistoryStartDate"_s);
    cmbHistoryStartTime = timeBox(u"cmbHistoryStartTime"_s);
    lblHistoryTo = new QLabel(u"～"_s, pnlWhereTmp);
    cmbHistoryEndDate = dateBox(u"cmbHistoryEndDate"_s);
    cmbHistoryEndTime = timeBox(u"cmbHistoryEndTime"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{caption, rdoCurrent, rdoHistory, lblHistoryDispMode,
                                                      cmbHistoryDispMode, lblHistoryPeriod, cmbHistoryStartDate,
                                                      cmbHistoryStartTime, lblHistoryTo, cmbHistoryEndDate,
                                                      cmbHistoryEndTime})
        row->addWidget(w);
    row->addStretch(1);
}

void TTableDataPage::createWhereGrid()
{
    auto* grid = new TTableColumnGrid(this);
    grdWhere = grid;
    grdWhere->setObjectName(u"grdWhere"_s);
    grdWhere->setColCount(kWhereGridColumns);
    // One header row and one empty body row until columns are loaded.
    grdWhere->setRowCount(2);
    grdWhere->setFixedCols(0);
    grdWhere->setFixedRows(1);
    grdWhere->setHeader({u"項目名"_s, u"＝(一致)"_s, u"＜＞(不一致)"_s, u"≦(下限値)"_s, u"≧(上限値)"_s,
                         u"LIKE(部分一致)"_s, u"ソート順序"_s});
    grdWhere->setColWidths(0, kNameWidth);
    // Column 0 is the name, so the condition cell with index c stands in grid column c + 1.
    for (int c = 1; c <= wcLike + 1; ++c)
        grdWhere->setColWidths(c, kValueWidth);
    grdWhere->setColWidths(1 + wcSort, kSortWidth);
    grdWhere->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grdWhere->setOptions(goEditing | goTabs);
    grdWhere->setGridMode(geAccess);
    // The name is the column's: before the grid opens its editor on a cell, editing follows
    // the cell's column.
    grid->setOnSelectCell([this](int col, int) {
        TqvGridOptions options = grdWhere->Options();
        options.setFlag(goEditing, col != 0);
        grdWhere->setOptions(options);
    });
    // Paints the name column like a button face so that it looks fixed, though FixedCols is 0. The
    // header and the other columns are left alone.
    grdWhere->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        if (col != 0 || row < 1)
            return;
        painter->fillRect(option.rect, option.palette.color(QPalette::Button));
        painter->setPen(option.palette.color(QPalette::WindowText));
        painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, grdWhere->Cells(col, row));
    });

    grdParam = new TqvStringGrid(this);
    grdParam->setObjectName(u"grdParam"_s);
    grdParam->setColCount(2);
    grdParam->setRowCount(2);
    grdParam->setFixedRows(1);
    grdParam->hide();
}

void TTableDataPage::createLayout()
{
    pnlWhere = new QWidget(this);
    pnlWhere->setObjectName(u"pnlWhere"_s);
    auto* where = new QVBoxLayout(pnlWhere);
    where->setContentsMargins(0, 0, 0, 0);
    where->setSpacing(0);
    where->addWidget(tolField);
    where->addWidget(pnlCondition);
    where->addWidget(pnlWhereTmp);
    where->addWidget(grdWhere, 1);
    where->addWidget(grdParam);

    fraData = new TfraData(this, this);
    fraData->setObjectName(u"fraData"_s);
    fraData->SetSideBarWhole(true);
    splWhere = new QSplitter(Qt::Vertical, this);
    splWhere->setObjectName(u"splWhere"_s);
    // Dragging the handle cannot shrink a pane to nothing.
    splWhere->setChildrenCollapsible(false);
    splWhere->addWidget(pnlWhere);
    splWhere->addWidget(fraData);
    // Index 1 is the result frame, which takes the extra height.
    splWhere->setStretchFactor(1, 1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(splWhere);
}

void TTableDataPage::connectSignals()
{
    // Wraps a handler in the window's DataRunAction, so the window governs how it runs, including
    // a SilentAbort thrown out of GetDataSQL.
    const auto run = [this](void (TTableDataPage::*handler)()) {
        return [this, handler] { m_subject.DataRunAction([this, handler] { (this->*handler)(); }); };
    };
    connect(btnExec, &QToolButton::clicked, this, [this] { btnExecClick(); });
    connect(btnField, &QToolButton::clicked, this, run(&TTableDataPage::btnFieldClick));
    connect(btnWhere, &QToolButton::clicked, this, [this] { btnWhereClick(); });
    connect(btnGrdWhereClear, &QToolButton::clicked, this, [this] { btnGrdWhereClearClick(); });
    connect(btnExecSQL, &QToolButton::clicked, this, run(&TTableDataPage::btnExecSQLClick));
    connect(rdoDataDispMode, &QButtonGroup::idClicked, this, [this] { rdoDataDispModeClick(); });
    connect(cmbHistoryDispMode, &QComboBox::currentIndexChanged, this, [this] { cmbHistoryDispModeChange(); });
    for (QObject* box : {static_cast<QObject*>(cmbWhere), static_cast<QObject*>(cmbHistoryDispMode),
                         static_cast<QObject*>(txtRecord)})
        box->installEventFilter(this);
    // An editable combo box has a line edit that receives the keys itself, so it needs the filter
    // too; a non-editable one has none.
    if (cmbWhere->lineEdit())
        cmbWhere->lineEdit()->installEventFilter(this);
    fraData->SetCommandHandler(fraData->btnCopy, [this] { fraData->btnCopyClick(); });
    fraData->SetCommandHandler(fraData->btnExcel, [this] { fraData->btnExcelClick(); });
}

bool TTableDataPage::eventFilter(QObject* watched, QEvent* event)
{
    // Sizes the condition box along with the panel; false lets the panel handle the resize as
    // usual.
    if (watched == pnlCondition && event->type() == QEvent::Resize) {
        layoutConditionRow();
        return false;
    }
    if (isEnterKey(event)
        && (watched == cmbWhere || watched == cmbWhere->lineEdit() || watched == cmbHistoryDispMode
            || watched == txtRecord)) {
        // Queued: the page change may rebuild what holds the key.
        QTimer::singleShot(0, this, [this] { runPageChange(); });
        // The key is consumed, so the control does not act on it too.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TTableDataPage::layoutConditionRow()
{
    // A panel of 1000 gives a box of 620; at 400 the result of 20 is raised to the minimum of 120.
    cmbWhere->setFixedWidth(std::max(120, pnlCondition->width() - kConditionSlack));
}

// ---- history row ---------------------------------------------------------------------------------

void TTableDataPage::resetHistory()
{
    // Callers follow up with rdoDataDispModeClick, since checking the button here does not emit
    // idClicked.
    rdoCurrent->setChecked(true);
    cmbHistoryDispMode->setCurrentIndex(int(HistoryMode::AsOf));
    const QDate today = QDate::currentDate();
    cmbHistoryStartDate->setDate(today);
    cmbHistoryEndDate->setDate(today);
    cmbHistoryStartTime->setTime(QTime(0, 0));
    cmbHistoryEndTime->setTime(QTime(0, 0));
}

void TTableDataPage::rdoDataDispModeClick()
{
    // Switches the mode controls and leaves the date and time boxes to cmbHistoryDispModeChange,
    // because those depend on the mode as well.
    const bool history = rdoHistory->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblHistoryDispMode, cmbHistoryDispMode, lblHistoryPeriod})
        w->setEnabled(history);
    cmbHistoryDispModeChange();
}

void TTableDataPage::cmbHistoryDispModeChange()
{
    const bool history = rdoHistory->isChecked();
    const auto mode = HistoryMode(cmbHistoryDispMode->currentIndex());
    // AS OF needs a single moment, so it enables the start alone; the three range modes enable
    // both ends and ALL neither. The index test covers a box without a selection, where the index
    // is -1.
    const bool start = history && cmbHistoryDispMode->currentIndex() >= 0 && mode != HistoryMode::All;
    const bool end = history
                     && (mode == HistoryMode::FromTo || mode == HistoryMode::BetweenAnd
                         || mode == HistoryMode::ContainedIn);
    cmbHistoryStartDate->setEnabled(start);
    cmbHistoryStartTime->setEnabled(start);
    for (QWidget* w : std::initializer_list<QWidget*>{lblHistoryTo, cmbHistoryEndDate, cmbHistoryEndTime})
        w->setEnabled(end);
}

// ---- the condition grid --------------------------------------------------------------------------

void TTableDataPage::commitWhereEditor()
{
    // Ends an edit in progress so that its text is in the cell before the cells are read or
    // replaced.
    if (TqvInplaceEditor* editor = grdWhere->InplaceEditor(); editor && grdWhere->isEditorShowing())
        editor->InputComplite();
}

// An open editor shows what its cell holds now, or leaving the cell would write its old
// text back.
void TTableDataPage::syncWhereEditor()
{
    if (TqvInplaceEditor* editor = grdWhere->InplaceEditor(); editor && grdWhere->isEditorShowing())
        editor->setText(grdWhere->Cells(editor->col(), editor->row()));
}

// Reads the grid from row 1, below the header, into one WhereRow per grid row. Text in an open
// editor is not seen here, so commitWhereEditor has to run first.
QList<WhereRow> TTableDataPage::whereRows() const
{
    QList<WhereRow> rows;
    rows.reserve(grdWhere->RowCount());
    for (int r = 1; r < grdWhere->RowCount(); ++r) {
        WhereRow row;
        row.name = grdWhere->Cells(0, r);
        for (int c = 0; c < wcCount; ++c)
            row.cells[c] = grdWhere->Cells(c + 1, r);
        rows.append(row);
    }
    return rows;
}

void TTableDataPage::setWhereRows(const QList<WhereRow>& rows)
{
    // Three columns give four grid rows; no columns still give two.
    grdWhere->Clear();
    // One header row and at least one body row, as the grid needs; an empty body row
    // belongs to no column.
    grdWhere->setRowCount(std::max<int>(2, int(rows.size()) + 1));
    for (int i = 0; i < rows.size(); ++i) {
        // Entry i goes to grid row i + 1, the inverse of whereRows.
        grdWhere->setCells(0, i + 1, rows[i].name);
        for (int c = 0; c < wcCount; ++c)
            grdWhere->setCells(c + 1, i + 1, rows[i].cells[c]);
    }
}

// Reduces the table definition to names and types and passes them to the general overload.
void TTableDataPage::ColumnsLoaded(const TableDef& table)
{
    QList<DataColumn> columns;
    columns.reserve(table.columns.size());
    for (const TableColumn& c : table.columns)
        columns.append({c.name, c.type});
    // The history row is offered when the temporal settings were loaded and have create set.
    ColumnsLoaded(columns, table.temporalLoaded && table.temporal.create);
}

// Adapts the page to a new column list. The current conditions are the input of the rebuild, so
// the grid must not be emptied beforehand.
void TTableDataPage::ColumnsLoaded(const QList<DataColumn>& columns, bool history)
{
    // Has to come before whereRows, or text still in the editor would be missing from the rebuilt
    // grid.
    commitWhereEditor();
    setWhereRows(rebuildWhereRows(whereRows(), columns, Option.WhereAutoQuote));
    // A reference, so the assignment below changes the window's list itself.
    QStringList& shown = m_subject.DataShowFields();
    shown = pruneShowFields(shown, columns);
    // selectSpec asks isHidden about this row, which reflects this call even while the page as a
    // whole is not on screen.
    pnlWhereTmp->setVisible(history);
}

// ---- the SELECT ----------------------------------------------------------------------------------

DataSelectSpec TTableDataPage::selectSpec() const
{
    // Collects the controls without changing them; GetDataSQL commits the open editor beforehand.
    const DefinitionIdentity id = m_window.Identity();
    DataSelectSpec request;
    request.object = m_subject.DataObject();
    request.database = id.database;
    request.schema = id.schema;
    request.name = id.name;
    request.columns = m_subject.DataColumns();
    request.showFields = m_subject.DataShowFields();
    request.where = whereRows();
    // Passed as text; dataSelect judges it and reports a bad one through limitRejected.
    request.limit = txtRecord->text();
    request.incNull = chkIncNull->isChecked();
    request.freeCondition = cmbWhere->currentText();
    // The history row counts only where it is offered.
    request.history.history = !pnlWhereTmp->isHidden() && rdoHistory->isChecked();
    request.history.mode = cmbHistoryDispMode->currentIndex();
    // A period column holds no zone: the clock time as picked, whatever the machine's clocks
    // skipped that day.
    request.history.start = QDateTime(cmbHistoryStartDate->date(), cmbHistoryStartTime->time(), Qt::UTC);
    request.history.end = QDateTime(cmbHistoryEndDate->date(), cmbHistoryEndTime->time(), Qt::UTC);
    return request;
}

// Builds the SELECT and changes the page on the way: it may rewrite sort cells, and it adds the
// free condition to the history. Show and btnExecSQLClick both go through it.
QString TTableDataPage::GetDataSQL()
{
    commitWhereEditor();
    const DataSelect built = dataSelect(selectSpec(), m_subject.DataScriptEnv());
    // The exception follows the message so that the caller stops too, with the focus already on
    // the box to correct.
    if (built.limitRejected) {
        MsgBox(kRecordLimitMessage, MB_ICONWARNING);
        txtRecord->setFocus();
        throw SilentAbort();
    }
    // Entry i belongs to grid row i + 1; the builder's sort order replaces what the cell held.
    for (int i = 0; i < built.sortCells.size(); ++i)
        grdWhere->setCells(1 + wcSort, i + 1, built.sortCells[i]);
    // The cell under an open editor may just have been rewritten.
    syncWhereEditor();
    // Comes after selectSpec, since rememberCondition clears and refills the box that the
    // condition is read from. Blank text is not remembered.
    if (!cmbWhere->currentText().trimmed().isEmpty())
        rememberCondition(cmbWhere->currentText());
    return built.sql;
}

void TTableDataPage::loadHistoryOnce()
{
    TfrmObject* owner = m_window.OwnerForm();
    // Without an owner the flag stays false, so a later call can still load.
    if (m_historyLoaded || !owner)
        return;
    // Set before the load, so a failed read is not tried again by this page.
    m_historyLoaded = true;
    const DefinitionIdentity id = m_window.Identity();
    QStringList history;
    try {
        LoadWhereHistory(owner->dmSQLServer()->Server(), id.database, id.schema, id.name, history);
    } catch (const std::exception&) {
        // An unreadable history only leaves the list empty.
    }
    // Refilling the box changes its text, so what the user typed is kept and put back.
    const QString typed = cmbWhere->currentText();
    cmbWhere->clear();
    cmbWhere->addItems(history);
    cmbWhere->setEditText(typed);
}

void TTableDataPage::rememberCondition(const QString& text)
{
    // The box's own items are taken as the history, without reading the stored one again.
    QStringList history;
    for (int i = 0; i < cmbWhere->count(); ++i)
        history << cmbWhere->itemText(i);
    history = whereHistoryAfter(history, text);
    cmbWhere->clear();
    cmbWhere->addItems(history);
    cmbWhere->setCurrentIndex(0);
    // Without an owner the list is still updated on screen; it is just not stored.
    TfrmObject* owner = m_window.OwnerForm();
    if (!owner)
        return;
    const DefinitionIdentity id = m_window.Identity();
    try {
        // Stores at most kWhereHistoryMax entries, counted from the top.
        SaveWhereHistory(owner->dmSQLServer()->Server(), id.database, id.schema, id.name,
                         history.mid(0, kWhereHistoryMax));
    } catch (const std::exception&) {
        // A history that cannot be written only loses this entry for the next session.
    }
}

// ---- the page's work -----------------------------------------------------------------------------

void TTableDataPage::Show()
{
    TfrmObject* owner = m_window.OwnerForm();
    if (!owner)
        return;
    // The statement is run anew: an edit still pending in the result is posted first.
    if (!fraData->PostPendingEdit())
        throw SilentAbort();
    // Must precede GetDataSQL, which saves the list with the new condition: saving before loading
    // would replace the stored entries.
    loadHistoryOnce();
    const DefinitionIdentity id = m_window.Identity();
    TdmSQLServer* dm = owner->dmSQLServer();
    m_subject.DataBeforeOpen();
    fraData->SetTableName(id.schema + u'.' + id.name);
    fraData->SetDBName(dm->Server() + u'.' + dm->DataBase());
    // A close the user turned back from let the grids go.
    if (!fraData->grdData1->dataSet()) {
        // CloseData detaches both grids, so reopening the page has to attach them again.
        fraData->grdData1->setDataSet(&fraData->qryData);
        fraData->grdData2->setDataSet(&fraData->qryData);
    }
    // A rejected limit leaves from here by exception, before the new statement is set or opened.
    fraData->SetSQL(GetDataSQL());
    // The page selects its own object's columns under their own names: edits go to that
    // object by those names, without asking the server where each column comes from.
    fraData->qryData.setUpdateTableName(singleTableOf(fraData->SQL()));
    if (!fraData->SQL().isEmpty()) {
        fraData->Prepare();
        fraData->Open();
    }
    // Column 1 of the first body row, since column 0 holds names and is not editable.
    grdWhere->setCurrentCell(1, 1);
}

void TTableDataPage::CloseData()
{
    // Closing writes the column widths (the frame's BeforeClose).
    fraData->qryData.close();
    fraData->grdData1->setDataSet(nullptr);
    fraData->grdData2->setDataSet(nullptr);
}

void TTableDataPage::runPageChange()
{
    // Enter takes the same route as a change of page.
    m_subject.DataRunAction([this] { m_window.pagObjectChange(); });
}

// ---- buttons -------------------------------------------------------------------------------------

void TTableDataPage::btnExecClick()
{
    m_window.Reload(btnExec);
}

void TTableDataPage::btnFieldClick()
{
    TfrmObject* owner = m_window.OwnerForm();
    if (!owner)
        return;
    const DefinitionIdentity id = m_window.Identity();
    TdmSQLServer* dm = owner->dmSQLServer();
    TfrmFieldList::ShowWindow(owner, dm->Connection(), dm->Server(), owner->DBVer(), id.database, id.schema, id.name,
                              m_subject.DataShowFields());
    // The reload follows without asking whether the field list changed.
    m_window.Reload(btnField);
}

void TTableDataPage::btnWhereClick()
{
    // Shows or hides the grid, its clear button and the splitter handles together.
    const bool shown = btnWhere->isChecked();
    grdWhere->setVisible(shown);
    btnGrdWhereClear->setVisible(shown);
    // handle(1) lies between the first and second widget, so there must be two. After MovePanelTo
    // has moved the panel elsewhere, the page's own splitter holds just the frame.
    if (splWhere->count() > 1)
        splWhere->handle(1)->setVisible(shown);
    if (QSplitter* other = m_otherSplitter.data(); other && other->count() > 1)
        other->handle(1)->setVisible(shown);
    // With the grid hidden the panel is capped at its size hint, so it cannot be stretched into an
    // empty strip; QWIDGETSIZE_MAX lifts the cap.
    pnlWhere->setMaximumHeight(shown ? QWIDGETSIZE_MAX : pnlWhere->sizeHint().height());
    // The page has its size only once it is laid out.
    QTimer::singleShot(0, this, [this] { placeWhereGrid(); });
}

void TTableDataPage::placeWhereGrid()
{
    // The splitter the panel sits in now: the page's own or the one it was moved into.
    auto* splitter = qobject_cast<QSplitter*>(pnlWhere->parentWidget());
    if (!splitter)
        return;
    const int total = splitter->height();
    // A height this small means there is no layout yet to divide.
    if (total <= 2)
        return;
    // At a height of 600 an open grid gives the panel 200 and the data 400; closed, with a size
    // hint of 60, it is 60 and 540.
    const int top = btnWhere->isChecked() ? splitter->height() / 3 : pnlWhere->sizeHint().height();
    // The lower pane gets at least 1 even if the hint exceeds the height.
    splitter->setSizes({top, std::max(1, total - top)});
}

void TTableDataPage::MovePanelTo(QSplitter* splitter)
{
    if (!splitter || pnlWhere->parentWidget() == splitter)
        return;
    // Remembered so that btnWhereClick can reach its handle; the page's own splitter is known as
    // splWhere.
    if (splitter != splWhere)
        m_otherSplitter = splitter;
    // insertWidget reparents the panel, which takes it out of its former splitter; index 0 puts it
    // on top.
    splitter->insertWidget(0, pnlWhere);
    splitter->setStretchFactor(1, 1);
    pnlWhere->show();
    // Applies the current grid state to the handle and sizes of the new splitter.
    btnWhereClick();
}

void TTableDataPage::btnGrdWhereClearClick()
{
    if (MsgBox(u"抽出条件・ソート順をクリアしますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // Ends the pending edit first, or its text could land in the cell after the clearing.
    commitWhereEditor();
    // Column 0 keeps the names. The free condition and the record limit are not touched.
    for (int r = 1; r < grdWhere->RowCount(); ++r)
        for (int c = 1; c < kWhereGridColumns; ++c)
            grdWhere->setCells(c, r, QString());
    syncWhereEditor();
    chkIncNull->setChecked(false);
    resetHistory();
    rdoDataDispModeClick();
}

void TTableDataPage::btnExecSQLClick()
{
    // If this aborts, the clipboard keeps its content and the success message does not appear.
    const QString sql = GetDataSQL();
    QGuiApplication::clipboard()->setText(sql);
    MsgBox(u"指定した条件のSELECT文を、\nクリップボードに出力しました。"_s, MB_ICONINFORMATION);
}

// ---- the frame's host ------------------------------------------------------------------------------

TDataHostKind TTableDataPage::DataHostKind() const
{
    return m_hostKind;
}

QString TTableDataPage::FieldComment(int fieldIndex) const
{
    // The result's fields are the shown columns, which need not be all of them in grid order.
    const QString name = m_subject.DataShowFields().value(fieldIndex);
    // value gives an empty string for an index outside the list, as with no shown fields at all;
    // the field index is then the column's row.
    if (name.isEmpty())
        return m_subject.DataColumnComment(fieldIndex);
    const QList<DataColumn> columns = m_subject.DataColumns();
    // A direct hit when the field stands at its column's own index. Otherwise the name is
    // searched: with columns A, B, C and B, C shown, field 0 is B and is found at row 1.
    if (columns.value(fieldIndex).name.compare(name, Qt::CaseInsensitive) == 0)
        return m_subject.DataColumnComment(fieldIndex);
    for (int r = 0; r < columns.size(); ++r)
        if (columns[r].name.compare(name, Qt::CaseInsensitive) == 0)
            return m_subject.DataColumnComment(r);
    return {};
}

bool TTableDataPage::RefreshBeforeExport()
{
    // Reloads the page so that the export works on rows read anew with the current conditions.
    m_window.Reload(fraData);
    return true;
}

QStringList TTableDataPage::ComputedFields() const
{
    return m_subject.DataComputedColumns();
}

// Gives the defined type of a field that the SELECT reads as text, and an empty string for one
// that is read as it is or not found.
QString TTableDataPage::FieldTypeReadAsText(int fieldIndex) const
{
    // A view's columns are read as they are; a table's are cast by their defined type, the
    // fields being the shown columns in their order.
    if (m_subject.DataObject() != DataSelectObject::Table)
        return {};
    const QList<DataColumn> columns = m_subject.DataColumns();
    QString name = m_subject.DataShowFields().value(fieldIndex);
    // Without a shown name the field stands at its column's own index.
    if (name.isEmpty())
        name = columns.value(fieldIndex).name;
    for (const DataColumn& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (!DataSelectReadsAsText(c.type))
                return {};
            // The varchar the page reads tells no scale, and a NULL or a new row's cell has no
            // digits of its own to show it: the definition's scale is what a typed fraction
            // must fit, or the server would round it.
            bool scaled = false;
            // The number itself is not used, just whether the length is one: "3" gives type(3),
            // while "max" or an empty length gives the bare type.
            c.length.toInt(&scaled);
            return scaled ? u"%1(%2)"_s.arg(c.type, c.length) : c.type;
        }
    return {};
}

std::function<QString(const QString& column)> TTableDataPage::FieldRead(int fieldIndex) const
{
    // An empty function means that the field has no special read expression.
    if (FieldTypeReadAsText(fieldIndex).compare(u"sql_variant"_s, Qt::CaseInsensitive) != 0)
        return {};
    // The server kind is captured by value, so the returned function does not depend on the page.
    return [server = m_subject.DataScriptEnv().server](const QString& column) {
        return DataSelectVariantRead(column, server);
    };
}

TInsertTarget TTableDataPage::InsertTarget() const
{
    const DefinitionIdentity id = m_window.Identity();
    return {id.schema, id.name};
}

// ---- the window's close --------------------------------------------------------------------------

void TfrmTable::ReleaseForClose()
{
    // The page may not exist; if it does, its query is closed and its grids are detached before
    // the window goes.
    if (DataPage)
        DataPage->CloseData();
}

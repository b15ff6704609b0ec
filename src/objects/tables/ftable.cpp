// The table window's construction, pages, load, scripts, compile and size.
#include "objects/tables/ftable.h"

#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "controls/qvstdctl.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/asker.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/rcross.h"
#include "objects/common/rgrant.h"
#include "objects/common/rstorage.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/tables/fconst_load.h"
#include "objects/tables/ftable_build.h"
#include "objects/tables/ftable_data.h"
#include "objects/tables/ftable_load.h"
#include "platform/settings/settingsstore.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Builds the window that shows, edits, scripts and compiles a table. Loading fills a TableDef,
// puts it into the widgets and keeps it as m_loaded; EditedTable goes the other way and lays the
// widgets' values over a copy of m_loaded, and the scripts compare or combine the two. Each grid
// row carries the position of the column it was loaded from, which ties it to its original after
// edits. Snapshots must come after the widgets are filled and m_loaded is set. Failed input checks
// show their message and then throw SilentAbort, which stops the compile.
constexpr int kGridWidths[tgColumnCount] = {48, 180, 100, 100, 60, 100, 147, 118, 64};
constexpr int kGridRowHeight = 18;
constexpr int kCommentColumnSlack = 24;

QToolButton* toolButton(QWidget* parent, const QString& name, const QIcon& icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// ---- the column grid -------------------------------------------------------------------------

int TTableColumnGrid::TopRow() const
{
    // Qt counts data rows only, while callers count the heading row too, hence the added
    // FixedRows: Qt row 4 is grid row 5. rowAt gives -1 when no row lies at the top edge, as in an
    // empty grid, and the first data row is answered then.
    return rowAt(0) < 0 ? FixedRows() : rowAt(0) + FixedRows();
}

int TTableColumnGrid::VisibleRowCount() const
{
    // The height of row 0 stands for all rows; it is 0 when there are no rows, and the default
    // height keeps the division valid. A viewport 200 high with rows of 18 gives 11, the partly
    // visible row not counted, and the result is at least 1.
    const int height = rowHeight(0) > 0 ? rowHeight(0) : kGridRowHeight;
    return std::max(1, viewport()->height() / height);
}

void TTableColumnGrid::setTopRow(int row)
{
    // The scroll bar's value is taken as a row number, which holds only while the grid scrolls by
    // item and not by pixel. Grid row 1 is value 0.
    verticalScrollBar()->setValue(std::max(0, row - FixedRows()));
}

void TTableColumnGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The window decides on the cell's editing before the grid opens its editor there.
    if (m_onSelectCell && current.isValid())
        m_onSelectCell(current.column() + FixedCols(), current.row() + FixedRows());
    TqvStringGrid::currentChanged(current, previous);
}

// ---- construction ----------------------------------------------------------------------------

TfrmTable* TfrmTable::Create(TfrmObject& AOwner, const QString& DataBase, const QString& Schema,
                             const QString& ObjectName, TOpenMode OpenMode, int DefTopRecord)
{
    // The kind number must be the one InstallTableWindow registers, and its kind must exist, since
    // the result is dereferenced. A SilentAbort passes through here to the opener, so
    // SetReportList runs only for a window that did open.
    TfrmTable* window = TqvDefinitionForm::Open<TfrmTable>(
        AOwner, *DefinitionKindOf(45), DefinitionIdentity{DataBase, Schema, ObjectName, {}}, OpenMode, DefTopRecord);
    window->SetReportList();
    return window;
}

TfrmTable::TfrmTable(TfrmObject& owner, const DefinitionKind& kind, int defTopRecord)
    : TqvDefinitionForm(owner, kind), m_defTopRecord(defTopRecord)
{
    // createDefinePage and createPages make the widgets that the later calls use, and createPages
    // already connects txtComment from the first of them, so these two stay in front and in this
    // order.
    setObjectName(u"frmTable"_s);
    createDefinePage();
    createPages();
    connectGrid();
    connectTemporal();
    setupGrid();
    arrangeCommands();
    connectConstraintList();
    if (azure()) {
        cmbDatabase->setEnabled(false);
        txtComment->setEnabled(false);
    }
    chkCreateTmpTbl->setChecked(false);
    setTemporalControlsEnabled(false);
    chkTmpConsistency->setEnabled(false);
    CopySchema.clear();
    CopyTable.clear();
}

TfrmTable::~TfrmTable() = default;

void TfrmTable::createDefinePage()
{
    tabDefine->setObjectName(u"tabDefine"_s);
    const TqvImageList& buttons = mainForm().imgButton();
    auto* define = tabDefine->layout();

    auto* pnlComment = new QWidget(tabDefine);
    pnlComment->setObjectName(u"pnlComment"_s);
    auto* commentRow = new QHBoxLayout(pnlComment);
    commentRow->setContentsMargins(4, 2, 4, 2);
    lblComment = new QLabel(u"コメント"_s, pnlComment);
    txtComment = new TqvStrEdit(pnlComment);
    txtComment->setObjectName(u"txtComment"_s);
    commentRow->addWidget(lblComment);
    commentRow->addWidget(txtComment, 1);
    define->addWidget(pnlComment);

    auto* tolColumn = new QWidget(tabDefine);
    tolColumn->setObjectName(u"tolColumn"_s);
    auto* bar = new QHBoxLayout(tolColumn);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setSpacing(0);
    btnColInsert = toolButton(tolColumn, u"btnColInsert"_s, buttons.icon(39), u"列の追加"_s);
    btnColDelete = toolButton(tolColumn, u"btnColDelete"_s, buttons.icon(40), u"列の削除"_s);
    actColUp = new QAction(buttons.icon(35), u"上へ移動"_s, this);
    actColUp->setObjectName(u"actColUp"_s);
    actColUp->setToolTip(u"上へ移動"_s);
    actColDown = new QAction(buttons.icon(36), u"下へ移動"_s, this);
    actColDown->setObjectName(u"actColDown"_s);
    actColDown->setToolTip(u"下へ移動"_s);
    // No icon or hint is given, because setDefaultAction takes both from the action. Enabling or
    // disabling actColUp then changes the button with it.
    auto* btnColUp = toolButton(tolColumn, u"btnColUp"_s, QIcon(), QString());
    btnColUp->setDefaultAction(actColUp);
    auto* btnColDown = toolButton(tolColumn, u"btnColDown"_s, QIcon(), QString());
    btnColDown->setDefaultAction(actColDown);
    for (QToolButton* b : {btnColInsert, btnColDelete, btnColUp, btnColDown})
        bar->addWidget(b);
    bar->addStretch(1);
    define->addWidget(tolColumn);

    spl1 = new QSplitter(Qt::Vertical, tabDefine);
    spl1->setObjectName(u"spl1"_s);
    spl1->setChildrenCollapsible(false);
    grdColumn = new TTableColumnGrid(spl1);
    grdColumn->setObjectName(u"grdColumn"_s);
    pnlConst = new QWidget(spl1);
    pnlConst->setObjectName(u"pnlConst"_s);
    auto* constLayout = new QVBoxLayout(pnlConst);
    constLayout->setContentsMargins(0, 0, 0, 0);
    lstConst = new TqvTreeView(pnlConst);
    lstConst->setObjectName(u"lstConst"_s);
    lstConst->setHeaderSections({{u"名前"_s, 180}, {u"タイプ"_s, 120}, {u"パラメータ"_s, 100}, {u"状態"_s, 80}});
    lstConst->setColumnCount(5);   // the fifth holds the schema, not shown
    lstConst->setColumnHidden(4, true);
    // The parameter column takes the spare width. Stretching of the last section is switched off
    // so that the state column keeps its own width.
    lstConst->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    lstConst->header()->setStretchLastSection(false);
    lstConst->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QList<QIcon> images;
    // The icons are copied in index order, so an image number set on a constraint node means the
    // same picture as in the main window's list.
    for (int i = 0; i < mainForm().imgMain().count(); ++i)
        images.append(mainForm().imgMain().icon(i));
    lstConst->setImageList(images);
    lstConst->setContextMenuPolicy(Qt::CustomContextMenu);
    constLayout->addWidget(lstConst);
    spl1->addWidget(grdColumn);
    spl1->addWidget(pnlConst);
    // Only the grid has a stretch factor, so a taller window gives the extra height to the grid
    // and the constraint panel keeps its own.
    spl1->setStretchFactor(0, 1);
    define->addWidget(spl1);
    connect(spl1, &QSplitter::splitterMoved, this, [this] { fitCommentColumn(); });

    popConst = new QMenu(this);
    popConst->setObjectName(u"popConst"_s);
    mnuConstOpen = popConst->addAction(buttons.icon(17), u"開く(&O)"_s);
    mnuConstDelete = popConst->addAction(buttons.icon(41), u"削除(&D)"_s);
    mnuConstNew = popConst->addAction(u"新規作成(&N)"_s);
    mnuConstEnable = popConst->addAction(u"有効にする(&E)"_s);
    mnuConstDisable = popConst->addAction(u"無効にする(&S)"_s);
    connect(lstConst, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The clicked node becomes current before the menu opens, so the menu and the selection
        // agree. A click on empty space leaves the current node as it was.
        if (QTreeWidgetItem* item = lstConst->itemAt(at))
            lstConst->setCurrentItem(item);
        popConst->popup(lstConst->viewport()->mapToGlobal(at));
    });
}

void TfrmTable::createPages()
{
    addSourcePage()->setObjectName(u"tabSource"_s);
    DataPage = new TTableDataPage(*this);
    tabData = addPage(PageRole::Data, DataPage);
    tabData->setObjectName(u"tabData"_s);
    fraStorage = new TfraStorage(*this);
    fraStorage->setObjectName(u"fraStorage"_s);
    tabStorage = addPage(PageRole::Storage, fraStorage);
    tabStorage->setObjectName(u"tabStorage"_s);
    fraGrant = new TfraGrant(*this);
    fraGrant->setObjectName(u"fraGrant"_s);
    tabGrant = addPage(PageRole::Grant, fraGrant);
    tabGrant->setObjectName(u"tabGrant"_s);
    fraCross = new TfraCross(*this);
    fraCross->setObjectName(u"fraCross"_s);
    tabCross = addPage(PageRole::Cross, fraCross);
    tabCross->setObjectName(u"tabCross"_s);
    createTemporalPage();
    // Added after the others, so the current page does not change.
    pagObject->addTab(tabTemporal, u"テンポラル"_s);
    // textChanged also fires for the setText in ShowTable, so OnChange runs during a load as well
    // as on typing.
    connect(txtComment, &QLineEdit::textChanged, this, [this] { OnChange(); });
}

void TfrmTable::setupGrid()
{
    grdColumn->setColCount(tgColumnCount);
    // One heading row and one blank row in which a new column can be typed.
    grdColumn->setRowCount(2);
    grdColumn->setFixedCols(0);
    grdColumn->setFixedRows(1);
    grdColumn->setHeader({u"主キー"_s, u"項目名"_s, u"型"_s, u"長さ"_s, u"必須"_s, u"省略時値"_s, u"照合順序"_s,
                          u"動的データマスク"_s, u"コメント"_s});
    for (int c = 0; c < tgColumnCount; ++c)
        grdColumn->setColWidths(c, kGridWidths[c]);
    grdColumn->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    // With the bar shown at all times the viewport's width does not depend on the number of rows,
    // so the width worked out in fitCommentColumn stays right as rows are added.
    grdColumn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grdColumn->setOptions(goEditing | goTabs);
    grdColumn->setGridMode(geAccess);
    // Check box cells hold "1" for checked; fillGrid writes that value and GridRows compares with
    // it, so the two must stay in step.
    for (int c : {tgPrimary, tgNotNull})
        grdColumn->SetEditStyles(c, geCheckBox);
    for (int c : {tgType, tgCollation, tgMask})
        grdColumn->SetEditStyles(c, gePickList);
    grdColumn->SetEditStyles(tgComment, geEllipsis);
    grdColumn->setCurrentCell(tgName, 1);
}

// ---- identity and state ------------------------------------------------------------------------

bool TfrmTable::azure() const
{
    return OwnerForm() && OwnerForm()->IsAzure();
}

int TfrmTable::version() const
{
    // Without an owner the version is 0, so tests such as version() < 13 treat the server as too
    // old.
    return OwnerForm() ? OwnerForm()->DBVer() : 0;
}

ScriptEnv TfrmTable::scriptEnv() const
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return {};
    // The environment is built anew on each call, so a script follows the options, source mode and
    // schema as they are at that moment.
    const TdmSQLServer* dm = owner->dmSQLServer();
    return ScriptEnvFromOptions(SourceMode, owner->serverKind(), dm->DataBase(),
                                owner->GetCurrentSchema(), dm->Server());
}

void TfrmTable::ChangedIsNew()
{
    // The base runs first, so the visibility set below has the last word for the storage and
    // temporal pages.
    TqvDefinitionForm::ChangedIsNew();
    pagObject->setTabVisible(pagObject->indexOf(tabStorage), !azure());
    updateTemporalPageVisibility();
}

void TfrmTable::updateTemporalPageVisibility()
{
    // Temporal tables came with server version 13. All three conditions must hold: a version 12
    // server or Azure hides the page even when m_temporalPageAllowed is set.
    pagObject->setTabVisible(pagObject->indexOf(tabTemporal), version() >= 13 && !azure() && m_temporalPageAllowed);
}

void TfrmTable::SetQuerySQL()
{
    // The catalog texts are chosen at each read (ftable_load); once the database is known,
    // the history schema list is filled.
    if (m_schemasFilled || version() < 13 || !OwnerForm())
        return;
    // Set before the read, so the list is asked for once per window even if GetUser fails.
    m_schemasFilled = true;
    QStringList names;
    OwnerForm()->GetUser(names, cmbDatabase->currentText(), false);
    cmbTmpHistSchema->clear();
    cmbTmpHistSchema->addItems(names);
    // Adding items to an empty combo box makes the first one current; -1 undoes this, so no
    // history schema looks chosen.
    cmbTmpHistSchema->setCurrentIndex(-1);
}

// ---- load ----------------------------------------------------------------------------------

bool TfrmTable::LoadDefinition()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return false;
    const DefinitionIdentity id = Identity();
    // The storage frame is told its table before ShowTable hands it the definition.
    if (!azure())
        fraStorage->Init(id.database, id.schema, id.name, QString());
    TableDef table;
    table.primary = FPrimary;   // kept when the key cannot be read
    // The read goes into a local TableDef, so a table that is not found leaves the grid, the
    // constraint list and m_loaded as they were.
    if (loadTable(owner->dmSQLServer()->Connection(), scriptEnv(), id.database, id.schema, id.name, table) ==
        TableLoadStatus::NotFound)
        return false;
    // Parts that could not be read do not fail the load; each is noted and the rest is shown.
    for (const QString& text : std::as_const(table.unread))
        NotePartialLoad(text);
    ShowTable(table);
    DataPage->ColumnsLoaded(table);
    // m_loaded must be set before takeSnapshots: the snapshot goes through EditedTable and
    // GridRows, which look up each row's column in m_loaded by position. With the old value there,
    // the new rows would be matched to the columns of the previous load.
    m_loaded = table;
    takeSnapshots();
    return true;
}

void TfrmTable::ShowPage(QWidget* activePage)
{
    if (!IsNew()) {
        // For an existing table these three pages are filled when they are shown, not during the
        // load, so opening the window does not pay for reading them.
        if (activePage == tabGrant) {
            const DefinitionIdentity id = Identity();
            fraGrant->ShowData(id.database, id.schema, id.name);
        } else if (activePage == tabCross) {
            const DefinitionIdentity id = Identity();
            fraCross->ShowData(id.database, id.schema, id.name);
        } else if (activePage == tabData) {
            DataPage->Show();
        }
        return;
    }
    // A new table reads nothing: the controls keep what they hold and become the snapshot.
    const DefinitionIdentity id = Identity();
    if (!azure())
        fraStorage->Init(id.database, id.schema, id.name, QString());
    fillConstraints(emptyConstraintGroups());
    takeSnapshots();
}

void TfrmTable::ShowTable(const TableDef& table)
{
    txtComment->setText(table.comment);
    // When the temporal settings were not read, the controls are left as they are instead of being
    // filled with default values.
    if (table.temporalLoaded && version() >= 13)
        showTemporal(table.temporal);
    fillGrid(table.columns);
    FPrimary = table.primary;
    fillConstraints(table.nodes);
    if (!azure())
        fraStorage->SetDefinition(table.storage);
}

namespace {

// Painting of a control stays off while it lives. A control whose window froze painting
// already is left alone: switching it off by itself would keep it off after the window's
// painting comes back.
class PaintingOff {
public:
    // A null m_w records that painting was off already, and the destructor then does nothing. With
    // two of these on one widget, only the outer one switches painting on again.
    explicit PaintingOff(QWidget* w) : m_w(w->updatesEnabled() ? w : nullptr)
    {
        if (m_w)
            m_w->setUpdatesEnabled(false);
    }
    ~PaintingOff()
    {
        if (m_w)
            m_w->setUpdatesEnabled(true);
    }
    // A copy would switch painting back on when the first of the two ended, while the other still
    // counted on it being off.
    PaintingOff(const PaintingOff&) = delete;
    PaintingOff& operator=(const PaintingOff&) = delete;

private:
    QWidget* m_w;
};

} // namespace

void TfrmTable::fillGrid(const QList<TableColumn>& columns)
{
    const PaintingOff frozen(grdColumn);
    grdColumn->Clear();
    // Two rows more than columns: the heading and the blank entry row. Three columns make five
    // rows, with the heading in 0, the columns in 1 to 3 and the entry row in 4.
    grdColumn->setRowCount(int(columns.size()) + 2);
    for (int i = 0; i < columns.size(); ++i) {
        const TableColumn& c = columns[i];
        const int r = i + 1;
        grdColumn->setCells(tgPrimary, r, c.primary ? u"1"_s : QString());
        grdColumn->setCells(tgName, r, c.name);
        // The loaded position is kept as the name cell's object, not as text, so renaming the
        // column does not cut the row's tie to its original.
        grdColumn->setObjects(tgName, r, c.position);
        grdColumn->setCells(tgType, r, ColumnTypeCell(c));
        grdColumn->setCells(tgLength, r, ColumnLengthCell(c));
        grdColumn->setCells(tgNotNull, r, c.notNull ? u"1"_s : QString());
        grdColumn->setCells(tgDefault, r, c.defaultValue);
        grdColumn->setCells(tgCollation, r, c.collation);
        grdColumn->setCells(tgMask, r, c.mask);
        grdColumn->setCells(tgComment, r, c.comment);
    }
    const int last = grdColumn->RowCount() - 1;
    for (int c = 0; c < tgColumnCount; ++c)
        grdColumn->setCells(c, last, QString());
    // The entry row must carry no position. An empty QVariant reads as 0, which loadedRowColumn
    // rejects, so a column typed here counts as new.
    grdColumn->setObjects(tgName, last, QVariant());
    grdColumn->setCurrentCell(tgName, 1);
}

void TfrmTable::fillConstraints(const QList<ConstraintGroup>& groups)
{
    const PaintingOff frozen(lstConst);
    lstConst->clear();
    for (const ConstraintGroup& group : groups) {
        TqvTreeNode* top = lstConst->addNode(nullptr, group.name);
        top->setImageIndex(group.image);
        for (const ConstraintNode& n : group.children) {
            TqvTreeNode* child = lstConst->addNode(top, n.name);
            child->setImageIndex(n.image);
            // These fill tree columns 1 to 4. The schema lands in the hidden column 4, where it is
            // at hand for telling constraints of the same name apart.
            child->setSubItems({n.kind, n.param, n.state, n.schema});
        }
        // The groups of a new table are empty, so there is nothing to open.
        if (!IsNew())
            top->setExpanded(true);
    }
    lstConst->scrollToTop();
}

void TfrmTable::takeSnapshots()
{
    txtComment->Save();
    fraStorage->Save();
    grdColumn->Save();
    for (TqvComboBox* box : {cmbTmpHistSchema, cmbTmpHistStartCol, cmbTmpHistEndCol})
        box->Save();
    txtTmpHistTblName->Save();
    // The temporal settings are read back from the controls and not taken from the load, so a
    // value that a control shows differently does not count as an edit by the user.
    saveTemporal(m_loaded, EditedTable().temporal);
}

// ---- the widgets as a table ------------------------------------------------------------------

QList<TableColumn> TfrmTable::GridRows() const
{
    // Every data row is returned, blank ones and the entry row included, so that list index i is
    // always grid row i + 1. sendTo and CheckInput rely on this; leaving out blank rows here would
    // send them to the wrong row.
    QList<TableColumn> rows;
    rows.reserve(grdColumn->RowCount());
    for (int r = 1; r < grdColumn->RowCount(); ++r) {
        TableColumn c;
        c.primary = grdColumn->Cells(tgPrimary, r) == u"1"_s;
        c.name = grdColumn->Cells(tgName, r);
        c.type = grdColumn->Cells(tgType, r);
        c.length = grdColumn->Cells(tgLength, r);
        c.notNull = grdColumn->Cells(tgNotNull, r) == u"1"_s;
        c.defaultValue = grdColumn->Cells(tgDefault, r);
        c.collation = grdColumn->Cells(tgCollation, r);
        c.mask = grdColumn->Cells(tgMask, r);
        c.comment = grdColumn->Cells(tgComment, r);
        c.position = grdColumn->Objects(tgName, r).toInt();
        // Up to here c holds just what the grid shows. A row that came from the server is
        // completed from its loaded column; a new row has none and stays as typed.
        if (const TableColumn* loaded = loadedRowColumn(r))
            RestoreColumnProperties(c, *loaded);
        rows.append(c);
    }
    return rows;
}

const TableColumn* TfrmTable::loadedRowColumn(int row) const
{
    // Positions count from 1 in the order of m_loaded.columns, so position 3 is columns[2]. A row
    // without a position gives 0 and is taken as new. The pointer leads into m_loaded and must not
    // be kept across a load.
    const int position = grdColumn->Objects(tgName, row).toInt();
    if (position < 1 || position > m_loaded.columns.size())
        return nullptr;
    return &m_loaded.columns[position - 1];
}

TableDef TfrmTable::EditedTable() const
{
    // Starting from a copy of m_loaded carries over what no widget holds, such as the primary key
    // and the constraint nodes. On Azure the storage also stays as loaded, because the storage
    // frame is not used there.
    TableDef t = m_loaded;
    const DefinitionIdentity id = Identity();
    t.database = id.database;
    t.schema = id.schema;
    t.name = id.name;
    t.comment = txtComment->text();
    t.columns.clear();
    // Since blank rows are dropped, an index into these columns is not a grid row. Code that needs
    // to find the row again uses GridRows.
    for (const TableColumn& c : GridRows()) {
        // Rows without a name (the entry row, a blank inserted row) are no columns.
        if (!c.name.trimmed().isEmpty())
            t.columns.append(c);
    }
    t.temporal.create = chkCreateTmpTbl->isChecked();
    t.temporal.historySchema = cmbTmpHistSchema->currentText();
    t.temporal.historyTable = txtTmpHistTblName->text();
    t.temporal.startColumn = cmbTmpHistStartCol->currentText();
    t.temporal.startHidden = chkTmpHistStartColHidden->isChecked();
    t.temporal.endColumn = cmbTmpHistEndCol->currentText();
    t.temporal.endHidden = chkTmpHistEndColHidden->isChecked();
    t.temporal.consistency = chkTmpConsistency->isChecked();
    if (!azure())
        t.storage = fraStorage->Definition();
    return t;
}

// ---- scripts ---------------------------------------------------------------------------------

QStringList TfrmTable::CreateScript()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return {};
    const ScriptEnv env = scriptEnv();
    Connection& db = owner->dmSQLServer()->Connection();
    SessionTableLookups lookups(db, env.server, cmbDatabase->currentText());
    // Each constraint is written for the table being created, which is the copy in copy mode.
    ConstraintStorageScriptWriter writer(db, env);
    // noting stands between the table script and the real writer and collects what was left out
    // while the script is built, so leftOut has an answer only after tableCreateScript has
    // returned.
    NotingConstraintWriter noting(writer);
    QStringList script = tableCreateScript(EditedTable(), m_loaded, env, lookups, noting, false,
                                           TableCopy{CopySchema, CopyTable});
    // A constraint the server would not describe is missing from the script: the script says
    // so in its place, and the status line names it.
    for (const QString& line : noting.leftOut())
        NoteLoad(line);
    return script;
}

QStringList TfrmTable::GrantScript()
{
    QStringList script;
    fraGrant->GetSource(script);
    return script;
}

QStringList TfrmTable::DropScript()
{
    return tableDropScript(EditedTable(), scriptEnv());
}

QString TfrmTable::DropStatement()
{
    const DefinitionIdentity id = Identity();
    const ScriptEnv env = scriptEnv();
    // No database is named, so the statement acts in whichever database the session is using when
    // it runs.
    return u"drop table "_s + env.BracketName(id.schema) + u'.' + env.BracketName(id.name);
}

// A system-versioned table cannot be dropped as it stands: its script switches versioning off
// first and drops the history table only when the user says so.
void TfrmTable::DeleteObject(TfrmObject& owner)
{
    MsgBoxAsker asker;
    // The script is made from the loaded table, not the edited one, so unsaved changes in the
    // window do not affect what is dropped. An empty script means that no special handling applies
    // and the base's plain delete is enough.
    const QStringList script = tableDeleteScript(m_loaded, scriptEnv(), asker);
    if (script.isEmpty())
        TqvDefinitionForm::DeleteObject(owner);
    else
        owner.ExecuteSQL(ScriptLines(script), false);
}

// ---- compile ---------------------------------------------------------------------------------

void TfrmTable::Compile(QObject* Sender)
{
    TqvDefinitionForm::Compile(Sender);
}

void TfrmTable::sendTo(const TableCheckProblem& problem)
{
    const auto focusOnTemporal = [this](QWidget* box) {
        // The page is changed before the focus is set, since a box on a page that is not shown
        // cannot take the keyboard.
        setCurrentPageQuietly(tabTemporal);
        box->setFocus();
    };
    switch (problem.target) {
    case TableCheckTarget::None:
        break;
    case TableCheckTarget::Grid:
        grdColumn->setFocus();
        // problem.row is an index into GridRows, so the heading adds 1: index 0 is grid row 1. A
        // negative row means the problem belongs to no single cell, and the grid gets the focus
        // alone.
        if (problem.row >= 0)
            grdColumn->setCurrentCell(problem.col, problem.row + 1);
        break;
    case TableCheckTarget::DefinePage:
        setCurrentPageQuietly(tabDefine);
        break;
    case TableCheckTarget::HistoryTable:
        focusOnTemporal(txtTmpHistTblName);
        break;
    case TableCheckTarget::StartColumn:
        focusOnTemporal(cmbTmpHistStartCol);
        break;
    case TableCheckTarget::EndColumn:
        focusOnTemporal(cmbTmpHistEndCol);
        break;
    }
}

void TfrmTable::CheckTemporal()
{
    const DefinitionIdentity id = Identity();
    const QWidget* active = pagObject->currentWidget();
    // True when the compile was started from a page other than the temporal or the grant page,
    // which lets the check treat settings the user is not looking at in its own way.
    const bool otherPage = active != tabTemporal && active != tabGrant;
    if (const auto problem = CheckTemporalSettings(!IsNew(), otherPage, id.schema, id.name, EditedTable().temporal,
                                                   GridRows())) {
        MsgBox(problem->message, MB_ICONWARNING);
        sendTo(*problem);
        // The user has been told by now; SilentAbort ends the compile without a second message.
        throw SilentAbort();
    }
}

void TfrmTable::CheckInput()
{
    // The rows are checked only while the definition page is in front, but the temporal check
    // below depends on its check box and runs from any page.
    if (pagObject->currentWidget() == tabDefine) {
        if (const auto problem = CheckColumnRows(GridRows())) {
            MsgBox(problem->message, MB_ICONWARNING);
            sendTo(*problem);
            throw SilentAbort();
        }
    }
    if (chkCreateTmpTbl->isChecked())
        CheckTemporal();
    if (pageActive(PageRole::Storage))
        fraStorage->Check();
    // Typed defaults become literals in the grid, and stay so even when the compile stops.
    const ScriptEnv env = scriptEnv();
    if (env.option.DefaultAutoQuote) {
        // rows takes GridRows and not EditedTable, because the loop writes back by index and needs
        // blank rows counted: rows.columns[2] goes to grid row 3.
        TableDef rows = m_loaded;
        rows.columns = GridRows();
        defaultAutoQuote(rows, m_loaded, env);
        for (int i = 0; i < rows.columns.size(); ++i)
            grdColumn->setCells(tgDefault, i + 1, rows.columns[i].defaultValue);
    }
}

DefinitionScript TfrmTable::CompileScript()
{
    // An existing table takes its own path whichever page is open. For a new one the page decides:
    // from a page not listed below, such as the grants, the base supplies the script.
    if (!IsNew())
        return existingTableCompileScript();
    QWidget* active = pagObject->currentWidget();
    if (IsNew() && (active == tabDefine || active == tabStorage || active == tabTemporal)) {
        // The key, temporal and comment batches follow CREATE TABLE: one failing must not
        // leave a half-made table behind a window that still says new.
        return DefinitionScript{CreateScript(), true};
    }
    return TqvDefinitionForm::CompileScript();
}

void TfrmTable::AfterCompile()
{
    FShowFld.clear();
    if (azure() || fraStorage->Kind() != StorageKind::Temporary)
        return;
    // A temporary table lives in tempdb under its "#" or "##" name.
    const QString prefix = fraStorage->rdoGlobal->isChecked() ? u"##"_s : u"#"_s;
    cmbDatabase->setEditText(u"tempdb"_s);
    // The test keeps a second compile from adding the prefix again: with a local table "work"
    // becomes "#work" and then stays so.
    if (!txtName->text().startsWith(prefix))
        txtName->setText(prefix + txtName->text());
    ChangedIsNew();
}

// ---- size and show ---------------------------------------------------------------------------

void TfrmTable::LoadWindowSize()
{
    TqvDefinitionForm::LoadWindowSize();
    // -1 stands for no stored height and is also the answer when the key or the value is missing;
    // placeConstraintPanel then uses its own share.
    m_constHeight = -1;
    if (Registry && Registry->OpenKeyReadOnly(RegistryPath(Kind().sizeKey))) {
        m_constHeight = Registry->GetInteger(u"ConstHeight"_s, -1);
        Registry->CloseKey();
    }
}

// The constraint panel takes its stored height, else a third of the definition page, with
// the splitter right above it; applied once the page has its real size.
void TfrmTable::placeConstraintPanel()
{
    const int total = spl1->height();
    // A splitter this low has not been laid out yet. The test also keeps the clamp below valid, as
    // its upper bound total - 1 must not fall under 1.
    if (total <= 2)
        return;
    // With a total of 600, a stored height of 700 is cut to 599, so the grid keeps at least one
    // pixel. With nothing stored, a definition page 660 high gives the panel 220.
    const int constHeight = std::clamp(m_constHeight > 0 ? m_constHeight : tabDefine->height() / 3, 1, total - 1);
    spl1->setSizes({total - constHeight, constHeight});
}

void TfrmTable::SaveWindowSize()
{
    TqvDefinitionForm::SaveWindowSize();
    if (!Registry)
        return;
    try {
        if (!Registry->OpenKey(RegistryPath(Kind().sizeKey), true))
            return;
        Registry->WriteInteger(u"ConstHeight"_s, pnlConst->height());
        Registry->CloseKey();
    } catch (const SettingsError&) {
        // Kept in memory: the program's save at exit writes it.
    }
}

void TfrmTable::resizeEvent(QResizeEvent* event)
{
    TqvDefinitionForm::resizeEvent(event);
    // The grid has its new size once the layouts ran.
    QTimer::singleShot(0, this, &TfrmTable::fitCommentColumn);
}

void TfrmTable::fitCommentColumn()
{
    // The comment column gets what the others leave. The default widths before it add up to 853,
    // so a viewport of 1000 gives 1000 - 853 - 24 = 123, or 241 with the mask column hidden. At
    // 900 only 23 would be left, and the column keeps its minimum of 64.
    int used = 0;
    for (int c = 0; c < tgComment; ++c)
        used += grdColumn->isColumnHidden(c) ? 0 : grdColumn->columnWidth(c);
    const int width = grdColumn->viewport()->width() - used - kCommentColumnSlack;
    grdColumn->setColWidths(tgComment, std::max(kGridWidths[tgComment], width));
}

void TfrmTable::showEvent(QShowEvent* event)
{
    TqvDefinitionForm::showEvent(event);
    // The set-up below runs on the first showing only, so hiding and showing the window again
    // keeps the splitter where the user put it.
    if (m_tableShownOnce)
        return;
    m_tableShownOnce = true;
    // Data masking needs server version 13. The column is hidden, not removed, so the column
    // numbers and the reading in GridRows stay the same on every server.
    if (version() < 13 || azure())
        grdColumn->setColumnHidden(tgMask, true);
    // Put off until the event loop runs again, when the layouts have given the splitter and the
    // grid their real sizes; measured here, the heights could still be provisional.
    QTimer::singleShot(0, this, [this] {
        placeConstraintPanel();
        fitCommentColumn();
    });
}

// ---- registration ----------------------------------------------------------------------------

void InstallTableWindow()
{
    RegisterObjectOpener({45}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        try {
            // The arguments are database, schema, name, open mode and top record, in that order.
            // value() answers an empty QVariant for a missing one, so a short list gives empty
            // names and zeros instead of an index error.
            return TfrmTable::Create(owner, a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                                     TOpenMode(a.value(3).toInt()), a.value(4).toInt());
        } catch (const SilentAbort&) {
            // open already (it came forward), or not found (told)
            return nullptr;
        }
    });
}

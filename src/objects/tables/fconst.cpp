// The constraint window's construction, its copy between controls and model, the load, the
// scripts and the registration.
#include "objects/tables/fconst.h"

#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvdropdown.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/rstorage.h"
#include "objects/tables/fconst_build.h"
#include "objects/tables/fconst_load.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rmemo.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The same number is used by InstallConstraintWindow to register the opener. The lookup's result
// is dereferenced at once, so a kind must exist for it before a window opens.
const DefinitionKind& constKind()
{
    return *DefinitionKindOf(66);
}

// Each page gets a QVBoxLayout. createLayout relies on that when it casts the layout of tabDefault
// to add the column row, so another layout class here would break the cast.
QWidget* typePage(QStackedWidget* stack, const QString& name)
{
    auto* page = new QWidget(stack);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    stack->addWidget(page);
    return page;
}

} // namespace

// ---- construction --------------------------------------------------------------------------

TfrmConst* TfrmConst::Create(TfrmObject& owner, const QString& Database, const QString& Schema,
                             const QString& ObjectName, const QString& TableName)
{
    // The table is only a new constraint's.
    const QString table = ObjectName.isEmpty() ? TableName : QString();
    return TqvDefinitionForm::Open<TfrmConst>(owner, constKind(), {Database, Schema, ObjectName, {}}, omDefine, table,
                                              Schema);
}

// The table and schema names are only kept here; ChangedIsNew puts them into the boxes, once it is
// known that the constraint is new.
TfrmConst::TfrmConst(TfrmObject& owner, const DefinitionKind& kind, const QString& tableName, const QString& schema)
    : TqvDefinitionForm(owner, kind), m_newTable(tableName), m_newSchema(schema)
{
    // The controls must exist before they are connected. The order also keeps the starting values
    // set while building, such as the type items and the default actions, from reaching OnChange
    // or the type handler.
    createLayout();
    connectSignals();
}

TfrmConst::~TfrmConst() = default;

void TfrmConst::createLayout()
{
    // The cast needs the define page to come with a QVBoxLayout; the stretch factor given to
    // pagType below is not available through plain QLayout.
    auto* layout = static_cast<QVBoxLayout*>(tabDefine->layout());
    layout->addWidget(createObjectPanel());

    pagType = new QStackedWidget(tabDefine);
    pagType->setObjectName(u"pagType"_s);
    tabPrimary = typePage(pagType, u"tabPrimary"_s);
    tabUnique = typePage(pagType, u"tabUnique"_s);
    tabForeign = typePage(pagType, u"tabForeign"_s);
    tabCheck = typePage(pagType, u"tabCheck"_s);
    tabDefault = typePage(pagType, u"tabDefault"_s);
    layout->addWidget(pagType, 1);

    // There is one key editor for both key types. It starts on the primary key page and tabUnique
    // stays empty here, so code that reads the columns finds them in the same lstIdxCol for either
    // type.
    pnlIndex = createKeyEditor();
    tabPrimary->layout()->addWidget(pnlIndex);
    tabForeign->layout()->addWidget(createForeignPage());

    fraMemoC = new TfraMemo(this);
    fraMemoC->setObjectName(u"fraMemoC"_s);
    tabCheck->layout()->addWidget(fraMemoC);

    auto* columnRow = new QHBoxLayout;
    columnRow->addWidget(new QLabel(u"列"_s, tabDefault));
    cmbDefColumn = new DropDownComboBox(tabDefault, [this] { runAction([this] { cmbDefColumnDropDown(); }); });
    cmbDefColumn->setObjectName(u"cmbDefColumn"_s);
    columnRow->addWidget(cmbDefColumn, 1);
    static_cast<QVBoxLayout*>(tabDefault->layout())->addLayout(columnRow);
    fraMemoD = new TfraMemo(this);
    fraMemoD->setObjectName(u"fraMemoD"_s);
    tabDefault->layout()->addWidget(fraMemoD);

    fraStorage = new TfraStorage(*this);
    fraStorage->setObjectName(u"fraStorage"_s);
    tabStorage = addPage(PageRole::Storage, fraStorage);
    tabStorage->setObjectName(u"tabStorage"_s);
}

QWidget* TfrmConst::createObjectPanel()
{
    pnlObj = new QWidget(tabDefine);
    pnlObj->setObjectName(u"pnlObj"_s);
    auto* grid = new QGridLayout(pnlObj);
    grid->setContentsMargins(4, 4, 4, 0);
    cmbDefDatabase = new DropDownComboBox(pnlObj, [this] { runAction([this] { cmbDefDatabaseDropDown(); }); });
    cmbDefDatabase->setObjectName(u"cmbDefDatabase"_s);
    cmbTableName = new DropDownComboBox(pnlObj, [this] { runAction([this] { cmbTableNameDropDown(); }); });
    cmbTableName->setObjectName(u"cmbTableName"_s);
    cmbConstType = new TqvComboBox(pnlObj);
    cmbConstType->setObjectName(u"cmbConstType"_s);
    cmbConstType->setDropDownList(true);
    cmbConstType->addItems(constraintTypeItems());
    // Captions go to grid row 0 and boxes to row 1. The column advances only with the second
    // addWidget, so a caption and its box stay in the same column.
    const std::pair<QString, QWidget*> boxes[] = {
        {u"データベース"_s, cmbDefDatabase}, {u"テーブル"_s, cmbTableName}, {u"タイプ"_s, cmbConstType}};
    int column = 0;
    for (const auto& [caption, box] : boxes) {
        grid->addWidget(new QLabel(caption, pnlObj), 0, column);
        grid->addWidget(box, 1, column++);
    }
    // Column 1 holds the table box, which takes the spare width.
    grid->setColumnStretch(1, 1);
    chkEnabled = new TqvCheckBox(u"有効"_s, tabDefine);
    chkEnabled->setObjectName(u"chkEnabled"_s);
    chkEnabled->setChecked(true);
    // The check box sits beside pnlObj, not in it: ChangedIsNew disables pnlObj for an existing
    // constraint, and that is just when ShowPage may let the user switch the constraint on or off.
    auto* panel = new QWidget(tabDefine);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(pnlObj, 1);
    row->addWidget(chkEnabled, 0, Qt::AlignBottom);
    return panel;
}

// Builds the two column lists with the move buttons between them. lstTabCol serves more than the
// keys: the pick list of the foreign key grid is filled from it too, so it has to hold the table's
// columns for that type as well.
QWidget* TfrmConst::createKeyEditor()
{
    auto* editor = new QWidget(tabPrimary);
    editor->setObjectName(u"pnlIndex"_s);
    auto* grid = new QGridLayout(editor);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(u"インデックスの列"_s, editor), 0, 0);
    grid->addWidget(new QLabel(u"テーブルの列"_s, editor), 0, 2);
    lstIdxCol = new TqvListBox(editor);
    lstIdxCol->setObjectName(u"lstIdxCol"_s);
    lstIdxCol->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstTabCol = new TqvListBox(editor);
    lstTabCol->setObjectName(u"lstTabCol"_s);
    lstTabCol->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(lstIdxCol, 1, 0);
    grid->addWidget(lstTabCol, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    const auto button = [&](const QString& name, const QString& hint, int image) {
        auto* b = new QToolButton(editor);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setIcon(mainForm().imgButton().icon(image));
        b->setProperty("imageIndex", image);
        buttons->addWidget(b);
        return b;
    };
    btnInsAll = button(u"btnInsAll"_s, u"全て追加"_s, 31);
    btnIns = button(u"btnIns"_s, u"追加"_s, 32);
    btnDel = button(u"btnDel"_s, u"削除"_s, 33);
    btnDelAll = button(u"btnDelAll"_s, u"全て削除"_s, 34);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);
    lstTabCol->installEventFilter(this);
    lstIdxCol->installEventFilter(this);
    return editor;
}

// Makes a box of radio buttons and hands its button group back through the reference. A button's
// id is its index in referentialActionItems, and setAction and actionOf convert between that id
// and ReferentialAction. The order of the items must therefore follow the enum's values, or a
// script would get another action than the one shown.
QGroupBox* TfrmConst::createActionGroup(const QString& caption, QButtonGroup*& group)
{
    auto* box = new QGroupBox(caption, tabForeign);
    auto* layout = new QVBoxLayout(box);
    // The box owns the group, so both go away together with the page.
    group = new QButtonGroup(box);
    const QStringList items = referentialActionItems();
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new TqvRadioButton(items[i], box);
        layout->addWidget(radio);
        group->addButton(radio, i);
    }
    return box;
}

QWidget* TfrmConst::createForeignPage()
{
    auto* page = new QWidget(tabForeign);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* refs = new QGridLayout;
    cmbRefSchema = new DropDownComboBox(page, [this] { runAction([this] { cmbRefSchemaDropDown(); }); });
    cmbRefSchema->setObjectName(u"cmbRefSchema"_s);
    cmbRefTable = new DropDownComboBox(page, [this] { runAction([this] { cmbRefTableDropDown(); }); });
    cmbRefTable->setObjectName(u"cmbRefTable"_s);
    cmbRefIndex = new DropDownComboBox(page, [this] { runAction([this] { cmbRefIndexDropDown(); }); });
    cmbRefIndex->setObjectName(u"cmbRefIndex"_s);
    const std::pair<QString, QWidget*> boxes[] = {
        {u"スキーマ"_s, cmbRefSchema}, {u"テーブル"_s, cmbRefTable}, {u"インデックス"_s, cmbRefIndex}};
    int column = 0;
    for (const auto& [caption, box] : boxes) {
        refs->addWidget(new QLabel(caption, page), 0, column);
        refs->addWidget(box, 1, column++);
    }
    layout->addLayout(refs);

    auto* middle = new QHBoxLayout;
    rdoDeleteAction = createActionGroup(u"親の削除時のアクション"_s, m_deleteActions);
    rdoDeleteAction->setObjectName(u"rdoDeleteAction"_s);
    rdoUpdateAction = createActionGroup(u"親の更新時のアクション"_s, m_updateActions);
    rdoUpdateAction->setObjectName(u"rdoUpdateAction"_s);
    // This is the start value for a new key; showDefinition replaces both actions when a
    // constraint is loaded.
    setAction(m_deleteActions, ReferentialAction::Cascade);
    // A new key changes nothing on update unless asked, as the server's own default.
    setAction(m_updateActions, ReferentialAction::NoAction);
    auto* actions = new QVBoxLayout;
    actions->addWidget(rdoDeleteAction);
    actions->addWidget(rdoUpdateAction);
    actions->addStretch();
    middle->addLayout(actions);

    grdForeign = new TqvStringGrid(page);
    grdForeign->setObjectName(u"grdForeign"_s);
    grdForeign->setColCount(2);
    grdForeign->setFixedCols(0);
    grdForeign->setFixedRows(1);
    // Row 0 is the header, so the smallest grid has two rows: the header and one blank pair.
    grdForeign->setRowCount(2);
    grdForeign->setHeader({u"参照先項目名"_s, u"テーブル項目名"_s});
    grdForeign->setGridMode(geAccess);
    // Only the table's column can be picked. The entries are asked for through OnGetPickListitems,
    // which connectSignals answers.
    grdForeign->SetEditStyles(1, geDropList);
    grdForeign->setColWidths(0, 160);
    grdForeign->setColWidths(1, 160);
    grdForeign->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        // Leaves the header row and the table's column to the grid's normal drawing.
        if (col != 0 || row < 1)
            return;
        // The referenced columns are given by the index: shown as fixed cells.
        painter->fillRect(option.rect, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          grdForeign->Cells(col, row));
    });
    middle->addWidget(grdForeign, 1);
    layout->addLayout(middle, 1);
    return page;
}

void TfrmConst::connectSignals()
{
    // showDefinition and ChangedIsNew set the type while m_reading is on. Without the test, the
    // handler would run in the middle of a load, before the remaining boxes are filled; ShowPage
    // calls it directly instead.
    connect(cmbConstType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_reading)
            runAction([this] { cmbConstTypeChange(); });
    });
    connect(cmbTableName, &QComboBox::editTextChanged, this, [this] { OnChange(); });
    // activated comes only from a choice by the user, not from setEditText. Picking a table from
    // the list is thus handled like leaving the box after typing, and a load does not trigger it.
    connect(cmbTableName, &QComboBox::activated, this, [this] { runAction([this] { cmbTableNameExit(); }); });
    cmbTableName->installEventFilter(this);
    connect(cmbDefDatabase, &QComboBox::editTextChanged, this, [this] { OnChange(); });
    connect(chkEnabled, &QAbstractButton::clicked, this, [this] { OnChange(); });
    connect(m_deleteActions, &QButtonGroup::idClicked, this, [this] { OnChange(); });
    connect(m_updateActions, &QButtonGroup::idClicked, this, [this] { OnChange(); });
    // The three reference boxes and the default's column share one exit handler, so a change to
    // cmbRefSchemaExit affects all four.
    for (TqvComboBox* box : {cmbRefSchema, cmbRefTable, cmbRefIndex, cmbDefColumn}) {
        connect(box, &QComboBox::editTextChanged, this, [this] { OnChange(); });
        connect(box, &QComboBox::activated, this, [this] { runAction([this] { cmbRefSchemaExit(); }); });
        box->installEventFilter(this);
    }
    connect(fraMemoC->txtSQL, &QsciScintilla::textChanged, this, [this] { OnChange(); });
    connect(fraMemoD->txtSQL, &QsciScintilla::textChanged, this, [this] { OnChange(); });
    connect(btnInsAll, &QToolButton::clicked, this, [this] { btnInsAllClick(); });
    connect(btnIns, &QToolButton::clicked, this, [this] { btnInsClick(); });
    connect(btnDel, &QToolButton::clicked, this, [this] { btnDelClick(); });
    connect(btnDelAll, &QToolButton::clicked, this, [this] { btnDelAllClick(); });
    connect(lstTabCol, &QListWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
    connect(lstIdxCol, &QListWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
    // The handler fills the list through a reference that the emitter reads as soon as the signal
    // returns. A direct connection guarantees the entries are there by then; a queued one could
    // not carry the reference.
    connect(grdForeign, &TqvStringGrid::OnGetPickListitems, this,
            [this](int, int, QStringList& items) {
                for (int i = 0; i < lstTabCol->count(); ++i)
                    items << lstTabCol->item(i)->text();
            },
            Qt::DirectConnection);
    connect(grdForeign, &TqvStringGrid::OnSetEditText, this, [this] { OnChange(); });
    // Moving to another cell can change whether typing is allowed, so it is worked out again at
    // each move. showPairs does the same after it has refilled the rows.
    connect(grdForeign->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { updateForeignEditing(); });
}

// ---- state ---------------------------------------------------------------------------------

void TfrmConst::ChangedIsNew()
{
    TqvDefinitionForm::ChangedIsNew();
    // Database, table and type can be chosen only for a new constraint; an existing one keeps
    // them.
    pnlObj->setEnabled(IsNew());
    const bool onAzure = azure();
    // On Azure the connection stays with one database, so neither database box may be changed. For
    // an existing constraint cmbDefDatabase remains disabled even when this enables it, because
    // its parent pnlObj is disabled.
    cmbDatabase->setEnabled(!onAzure);
    cmbDefDatabase->setEnabled(!onAzure);
    if (cmbDefDatabase->currentText().isEmpty()) {
        // The table lives where the constraint does until the user says otherwise.
        const QScopedValueRollback reading(m_reading, true);
        cmbDefDatabase->setEditText(cmbDatabase->currentText());
    }
    // The table box must still be empty, so a repeated call does not overwrite what the user has
    // typed since.
    if (IsNew() && cmbTableName->currentText().isEmpty() && !m_newTable.isEmpty()) {
        const QScopedValueRollback reading(m_reading, true);
        cmbTableName->setEditText(m_newTable);
        cmbRefSchema->setEditText(m_newSchema);
        // With m_reading on, the type handler stays silent, so the matching page has to be brought
        // to the front here as well.
        cmbConstType->setCurrentIndex(0);
        pagType->setCurrentWidget(tabPrimary);
    }
}

bool TfrmConst::azure() const
{
    return OwnerForm() && OwnerForm()->IsAzure();
}

// Throws instead of returning when the owner window is gone, so callers need no null check but
// must allow for SilentAbort. scriptEnv, in contrast, returns an empty environment in that case.
Connection& TfrmConst::connection() const
{
    if (!OwnerForm())
        throw SilentAbort();
    return OwnerForm()->dmSQLServer()->Connection();
}

ScriptEnv TfrmConst::scriptEnv() const
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return {};
    const TdmSQLServer* dm = owner->dmSQLServer();
    return ScriptEnvFromOptions(SourceMode, owner->serverKind(),
                                dm->DataBase(), owner->GetCurrentSchema(), dm->Server());
}

// The combo's index is the enum value, so constraintTypeItems must list the types in enum order.
// The bounds keep the cast in range: an index of -1, when nothing is selected, becomes 0, the
// first type.
ConstraintType TfrmConst::currentType() const
{
    return ConstraintType(qBound(0, cmbConstType->currentIndex(), 4));
}

// Takes a snapshot of all controls, whatever the type, so fields of the other types may hold
// leftovers; a user of the result has to go by def.type. The load, the checks and the scripts all
// start from this snapshot, and nothing is written back to the controls here.
ConstraintDef TfrmConst::Definition() const
{
    ConstraintDef def;
    def.database = UnbracketName(cmbDatabase->currentText().trimmed());
    def.tableDatabase = UnbracketName(cmbDefDatabase->currentText().trimmed());
    def.schema = UnbracketName(cmbSchema->currentText().trimmed());
    def.name = UnbracketName(txtName->text().trimmed());
    def.table = UnbracketName(cmbTableName->currentText().trimmed());
    def.isNew = IsNew();
    def.type = currentType();
    for (int i = 0; i < lstIdxCol->count(); ++i) {
        const QListWidgetItem* item = lstIdxCol->item(i);
        // Name and direction come from the item's data, not from its text, which keyColumnText has
        // composed for display. Code that adds items to lstIdxCol must set both roles, else the
        // name read here is empty.
        def.keyColumns << KeyColumn{item->data(Qt::UserRole).toString(), item->data(Qt::UserRole + 1).toBool()};
    }
    def.refSchema = UnbracketName(cmbRefSchema->currentText().trimmed());
    def.refTable = UnbracketName(cmbRefTable->currentText().trimmed());
    def.refIndex = UnbracketName(cmbRefIndex->currentText().trimmed());
    for (int row = 1; row < grdForeign->RowCount(); ++row) {
        const QString referenced = grdForeign->Cells(0, row);
        const QString column = grdForeign->Cells(1, row);
        // Blank rows are dropped except the first, so a grid with a data row yields at least one
        // pair. A half-filled row is kept for the check to see: the rows (Id, blank) and (blank,
        // blank) give the single pair Id with an empty column.
        if (row > 1 && referenced.isEmpty() && column.isEmpty())
            continue;
        def.pairs << ForeignKeyPair{referenced, column};
    }
    def.deleteRule = actionOf(m_deleteActions);
    def.updateRule = actionOf(m_updateActions);
    def.checkExpression = fraMemoC->txtSQL->text();
    def.defaultExpression = fraMemoD->txtSQL->text();
    def.defaultColumn = UnbracketName(cmbDefColumn->currentText().trimmed());
    def.enabled = chkEnabled->isChecked();
    def.storage = fraStorage->Definition();
    return def;
}

// Checking one button unchecks the others of the exclusive group. This does not emit idClicked, so
// setting an action from code does not count as a change by the user. An action without a button
// leaves the choice as it was.
void TfrmConst::setAction(QButtonGroup* group, ReferentialAction action)
{
    if (QAbstractButton* b = group->button(int(action)))
        b->setChecked(true);
}

ReferentialAction TfrmConst::actionOf(const QButtonGroup* group)
{
    const int id = group->checkedId();
    // checkedId gives -1 while no button is checked, which is no valid enum value; it is read as
    // NoAction.
    return id < 0 ? ReferentialAction::NoAction : ReferentialAction(id);
}

// ---- load ----------------------------------------------------------------------------------

void TfrmConst::useConstraintDatabase()
{
    // Makes the constraint's database the current one for the queries that follow. USE lasts
    // beyond this call, and nothing here switches back. With a blank box or no owner the current
    // database stays as it is.
    TfrmObject* owner = OwnerForm();
    const QString database = cmbDatabase->currentText().trimmed();
    if (owner && !database.isEmpty())
        owner->ExecuteSQL(u"USE "_s + BracketName(database));
}

void TfrmConst::initStorage()
{
    if (!azure())
        fraStorage->Init(cmbDefDatabase->currentText(), cmbSchema->currentText(), txtName->text(), QString());
}

// The order matters: the database is switched before the catalog is read, and the storage frame is
// initialised before showDefinition hands it values. When the constraint is not found, the method
// returns false before showDefinition, so the boxes keep their contents.
bool TfrmConst::LoadDefinition()
{
    useConstraintDatabase();
    initStorage();
    ConstraintDef def = Definition();
    // A constraint always lies in the database of its table, so the lookup uses the constraint's
    // database whatever the table's database box says.
    def.tableDatabase = def.database;
    if (loadConstraint(connection(), scriptEnv(), def) == ConstraintLoadStatus::NotFound)
        return false;
    showDefinition(def);
    return true;
}

void TfrmConst::showDefinition(const ConstraintDef& def)
{
    // Covers the whole fill. The rollback restores the earlier value, not plain false, so a caller
    // that has already set the flag keeps it.
    const QScopedValueRollback reading(m_reading, true);
    cmbTableName->setEditText(def.table);
    cmbConstType->setCurrentIndex(int(def.type));
    lstIdxCol->clear();
    for (const KeyColumn& c : def.keyColumns) {
        // Passing the list as parent appends the item and makes the list its owner. The two data
        // roles are what Definition reads back.
        auto* item = new QListWidgetItem(keyColumnText(c), lstIdxCol);
        item->setData(Qt::UserRole, c.name);
        item->setData(Qt::UserRole + 1, c.descending);
    }
    // Only these two types are backed by an index with storage settings. On Azure the frame was
    // never initialised by initStorage, so it is left alone here too.
    if (!azure() && (def.type == ConstraintType::PrimaryKey || def.type == ConstraintType::Unique))
        fraStorage->SetDefinition(def.storage);
    cmbRefSchema->setEditText(def.refSchema);
    cmbRefTable->setEditText(def.refTable);
    cmbRefIndex->setEditText(def.refIndex);
    setAction(m_deleteActions, def.deleteRule);
    setAction(m_updateActions, def.updateRule);
    showPairs(def.pairs);
    // Remembers which schema, table and index the pairs now in the grid belong to, so it has to be
    // set together with them.
    m_pairsReference = QStringList{def.refSchema, def.refTable, def.refIndex};
    // Arguments are column, then row: this is the first cell the user can fill, since column 0
    // only shows the referenced names.
    if (def.type == ConstraintType::Foreign)
        grdForeign->setCurrentCell(1, 1);
    fraMemoC->txtSQL->setText(def.checkExpression);
    fraMemoD->txtSQL->setText(def.defaultExpression);
    cmbDefColumn->setEditText(def.defaultColumn);
    chkEnabled->setChecked(def.enabled);
}

void TfrmConst::showPairs(const QList<ForeignKeyPair>& pairs)
{
    // Keeps at least one data row under the header: no pairs give 2 rows, three pairs give 4.
    grdForeign->setRowCount(1 + std::max<int>(1, int(pairs.size())));
    for (int row = 1; row < grdForeign->RowCount(); ++row) {
        // value() returns an empty pair beyond the end of the list, so with no pairs the one
        // remaining row is cleared instead of keeping old text.
        const ForeignKeyPair pair = pairs.value(row - 1);
        grdForeign->setCells(0, row, pair.referenced);
        grdForeign->setCells(1, row, pair.column);
    }
    updateForeignEditing();
}

void TfrmConst::ShowPage(QWidget* activePage)
{
    Q_UNUSED(activePage);
    // For an existing constraint LoadDefinition has these two steps; a new one is not read from
    // the catalog, so they are done here.
    if (IsNew()) {
        useConstraintDatabase();
        initStorage();
    }
    {
        // The handler adapts the page to the type. With the flag on, what it sets is marked as
        // reading, not as input by the user.
        const QScopedValueRollback reading(m_reading, true);
        cmbConstTypeChange();
    }
    // SQL Server can disable only foreign key and check constraints, and only once they exist; for
    // the other types the box is shown but locked.
    chkEnabled->setEnabled(!IsNew() && (currentType() == ConstraintType::Foreign || currentType() == ConstraintType::Check));
    ShowTableColumn();
}

// ---- scripts -------------------------------------------------------------------------------

QStringList TfrmConst::CreateScript()
{
    // This and the two methods below take a new snapshot on each call, so the text follows the
    // boxes as they stand now, with edits not yet applied.
    return constraintCreateScript(Definition(), scriptEnv());
}

QStringList TfrmConst::DropScript()
{
    return constraintDropScript(Definition(), scriptEnv());
}

QString TfrmConst::DropStatement()
{
    return constraintDeleteStatement(Definition(), scriptEnv());
}

// Returns normally only when constraintCheck finds no problem. Otherwise it shows the message,
// moves the focus to the control concerned and throws, so code after the call can rely on input
// that passed the check.
void TfrmConst::CheckInput()
{
    const auto problem = constraintCheck(Definition());
    if (!problem)
        return;
    MsgBox(problem->message, MB_ICONWARNING);
    // Stays null for a field without a case; the focus then does not move, but the action is still
    // aborted.
    QWidget* focus = nullptr;
    switch (problem->field) {
    case ConstraintField::Database:
        focus = cmbDatabase;
        break;
    case ConstraintField::Schema:
        focus = cmbSchema;
        break;
    case ConstraintField::Name:
        focus = txtName;
        break;
    case ConstraintField::TableDatabase:
        focus = cmbDefDatabase;
        break;
    case ConstraintField::Table:
        focus = cmbTableName;
        break;
    case ConstraintField::KeyColumns:
        focus = lstIdxCol;
        break;
    case ConstraintField::RefSchema:
        focus = cmbRefSchema;
        break;
    case ConstraintField::RefTable:
        focus = cmbRefTable;
        break;
    case ConstraintField::RefIndex:
        focus = cmbRefIndex;
        break;
    case ConstraintField::PairColumn:
        focus = grdForeign;
        // The problem's row counts from 0 and the grid's row 0 is the header, so problem row 0
        // selects grid row 1. Column 1 is the table's column, the one that can be edited.
        grdForeign->setCurrentCell(1, problem->row + 1);
        break;
    case ConstraintField::CheckExpression:
        focus = fraMemoC->txtSQL;
        break;
    case ConstraintField::DefaultColumn:
        focus = cmbDefColumn;
        break;
    case ConstraintField::DefaultExpression:
        focus = fraMemoD->txtSQL;
        break;
    }
    // Done after the message box, since closing a dialog gives the focus back to the control that
    // had it before.
    if (focus)
        focus->setFocus();
    // The user has already seen the message, so the abort carries none of its own.
    throw SilentAbort();
}

// ---- registration --------------------------------------------------------------------------

void InstallConstraintWindow()
{
    RegisterConstraintScriptWriter();
    // The arguments are database, schema, constraint name and table name, in that order. value()
    // yields an empty string for one left out, so a caller opening an existing constraint may pass
    // three; an empty constraint name opens a new one on the given table.
    RegisterObjectOpener({66}, [](TfrmObject& owner, const QVariantList& args) -> QWidget* {
        return TfrmConst::Create(owner, args.value(0).toString(), args.value(1).toString(), args.value(2).toString(),
                                 args.value(3).toString());
    });
}

// The index window: its controls and their rules, the load into them and the scripts out
// of them.
#include "objects/schema/findex.h"

#include "controls/qvstdctl.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/findex_build.h"
#include "objects/common/findex_load.h"
#include "objects/common/qvdropdown.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/rstorage.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/common/formenv.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Key items carry the plain column name and the sort direction under these roles, because their
// visible text is a caption made by indexKeyCaption. Included items have only their text.
constexpr int kNameRole = Qt::UserRole;
constexpr int kDescendingRole = Qt::UserRole + 1;
constexpr int kListLines = 20;

// Table columns already in the key or included list are written in grey, 2 pixels in.
class TableColumnDelegate final : public QStyledItemDelegate {
public:
    TableColumnDelegate(const TfrmIndex& window, QObject* parent) : QStyledItemDelegate(parent), m_window(window) {}

    // Paints the whole row without the base class, so the selection background has to be filled
    // here too. ColumnUsed is asked for each painted row, which keeps the grey in step with both
    // lists without a flag stored in the items.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        const QString text = index.data(Qt::DisplayRole).toString();
        QColor color = selected ? palette.highlightedText().color() : palette.text().color();
        // Being used wins over being selected: a selected row that already stands in a list still
        // gets the grey text, on the highlight background.
        if (m_window.ColumnUsed(text))
            color = palette.color(QPalette::Disabled, QPalette::Text);
        painter->setPen(color);
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

private:
    const TfrmIndex& m_window;
};

QListWidgetItem* keyItem(const IndexKeyColumn& key)
{
    auto* item = new QListWidgetItem(indexKeyCaption(key));
    item->setData(kNameRole, key.name);
    item->setData(kDescendingRole, key.descending);
    return item;
}

// Gives the column's name for items of either list: the stored name for a key item, the text for
// an item without that role.
QString columnName(const QListWidgetItem* item)
{
    const QVariant name = item->data(kNameRole);
    return name.isValid() ? name.toString() : item->text();
}

TqvListBox* columnList(QWidget* parent, const QString& name)
{
    auto* list = new TqvListBox(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

QLabel* captionFor(QWidget* parent, const QString& text, const QString& name = QString())
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

} // namespace

// Type 46 must be a known definition kind, as the lookup is dereferenced at once. TableName goes
// in twice: in the identity and as the value the constructor keeps in FTableName.
TfrmIndex* TfrmIndex::Create(TfrmObject& owner, const QString& Database, const QString& Schema,
                             const QString& ObjectName, TOpenMode OpenMode, const QString& TableName)
{
    return Open<TfrmIndex>(owner, *DefinitionKindOf(46), {Database, Schema, ObjectName, TableName}, OpenMode,
                           TableName);
}

TfrmIndex::TfrmIndex(TfrmObject& owner, const DefinitionKind& kind, const QString& tableName)
    : TqvDefinitionForm(owner, kind), FTableName(tableName)
{
    createControls();
    connectBoxes();
    const ServerKind srv = server();
    // On Azure the database box is locked, and fill factor and storage are hidden. The storage
    // frame still exists behind its hidden tab, so Definition, showDefinition and CheckInput test
    // azure before they use it.
    if (srv.azure) {
        cmbDatabase->setEnabled(false);
        chkFillFactor->setVisible(false);
        pagObject->setTabVisible(pagObject->indexOf(tabStorage), false);
    }
    // Azure passes whatever its version number; elsewhere version 8 keeps the box disabled and 9
    // enables it. chkClusterClick applies the same test, so the two have to change together.
    chkAddColumn->setEnabled(srv.azure || srv.version >= 9);
    chkColumnStore->setEnabled(indexColumnStoreAvailable(srv));
    chkEnable->setChecked(true);
}

void TfrmIndex::createControls()
{
    auto* page = new QWidget(tabDefine);
    tabDefine->layout()->addWidget(page);
    auto* layout = new QVBoxLayout(page);

    auto* tableRow = new QHBoxLayout;
    lblTableName = captionFor(page, u"テーブル"_s, u"lblTableName"_s);
    cmbTableOwner = new DropDownComboBox(page, [this] { runAction([this] { fillTableOwnerList(); }); });
    cmbTableOwner->setObjectName(u"cmbTableOwner"_s);
    cmbTableName = new DropDownComboBox(page, [this] { runAction([this] { fillTableNameList(); }); });
    cmbTableName->setObjectName(u"cmbTableName"_s);
    for (TqvComboBox* box : {cmbTableOwner, cmbTableName}) {
        box->setMaxVisibleItems(kListLines);
        box->setInsertPolicy(QComboBox::InsertAlphabetically);
    }
    tableRow->addWidget(lblTableName);
    tableRow->addWidget(cmbTableOwner, 1);
    tableRow->addWidget(cmbTableName, 2);
    layout->addLayout(tableRow);

    auto* boxRow = new QHBoxLayout;
    const auto checkBox = [&](TqvCheckBox*& box, const QString& caption, const QString& name) {
        box = new TqvCheckBox(caption, page);
        box->setObjectName(name);
        boxRow->addWidget(box);
    };
    checkBox(chkCluster, u"クラスタ"_s, u"chkCluster"_s);
    checkBox(chkColumnStore, u"カラムストア"_s, u"chkColumnStore"_s);
    checkBox(chkUnique, u"一意"_s, u"chkUnique"_s);
    checkBox(chkEnable, u"有効"_s, u"chkEnable"_s);
    checkBox(chkAddColumn, u"付加列"_s, u"chkAddColumn"_s);
    checkBox(chkFillFactor, u"FillFactorを設定する"_s, u"chkFillFactor"_s);
    txtFillFactorPercent = new TqvNumEdit(page);
    txtFillFactorPercent->setObjectName(u"txtFillFactorPercent"_s);
    // Three characters are enough for 100. The width is measured on four zeros plus 12 pixels, to
    // leave some room around them.
    txtFillFactorPercent->setMaxLength(3);
    txtFillFactorPercent->setMaximumWidth(txtFillFactorPercent->fontMetrics().horizontalAdvance(u"0000"_s) + 12);
    txtFillFactorPercent->setVisible(false);
    txtFillFactorPercent->setEnabled(false);
    lblFillFactorPercent = captionFor(page, u"%"_s, u"lblFillFactorPercent"_s);
    lblFillFactorPercent->setVisible(false);
    boxRow->addWidget(txtFillFactorPercent);
    boxRow->addWidget(lblFillFactorPercent);
    boxRow->addStretch(1);
    layout->addLayout(boxRow);

    // Builds an add and remove pair, centred beside its list by a stretch at either end. The
    // suffix keeps the object names apart: empty gives btnIns and btnDel, 2 gives btnIns2 and
    // btnDel2.
    const auto buttonBar = [&](QWidget* parent, QToolButton*& ins, QToolButton*& del, const QString& suffix) {
        auto* bar = new QVBoxLayout;
        ins = new QToolButton(parent);
        ins->setObjectName(u"btnIns"_s + suffix);
        ins->setToolTip(u"追加"_s);
        ins->setIcon(mainForm().imgButton().icon(32));
        del = new QToolButton(parent);
        del->setObjectName(u"btnDel"_s + suffix);
        del->setToolTip(u"削除"_s);
        del->setIcon(mainForm().imgButton().icon(33));
        bar->addStretch(1);
        bar->addWidget(ins);
        bar->addWidget(del);
        bar->addStretch(1);
        return bar;
    };

    auto* body = new QHBoxLayout;
    auto* lists = new QVBoxLayout;   // the key and included lists
    auto* normal = new QGridLayout;
    normal->addWidget(captionFor(page, u"インデックスの列"_s), 0, 0);
    lstIdxCol = columnList(page, u"lstIdxCol"_s);
    normal->addWidget(lstIdxCol, 1, 0);
    normal->addLayout(buttonBar(page, btnIns, btnDel, QString()), 1, 1);
    lists->addLayout(normal, 1);

    // The included list sits in its own panel with its caption and buttons, so chkAddColumnClick
    // shows or hides them together.
    pnlGeneralAddColumn = new QWidget(page);
    pnlGeneralAddColumn->setObjectName(u"pnlGeneralAddColumn"_s);
    auto* general = new QGridLayout(pnlGeneralAddColumn);
    general->setContentsMargins(0, 0, 0, 0);
    general->addWidget(captionFor(pnlGeneralAddColumn, u"付加列"_s), 0, 0);
    lstAddColumn = columnList(pnlGeneralAddColumn, u"lstAddColumn"_s);
    general->addWidget(lstAddColumn, 1, 0);
    general->addLayout(buttonBar(pnlGeneralAddColumn, btnIns2, btnDel2, u"2"_s), 1, 1);
    pnlGeneralAddColumn->setVisible(false);
    lists->addWidget(pnlGeneralAddColumn, 1);
    body->addLayout(lists, 1);

    auto* tableColumns = new QVBoxLayout;
    tableColumns->addWidget(captionFor(page, u"テーブルの列"_s, u"lbltblcol"_s));
    lstTabCol = columnList(page, u"lstTabCol"_s);
    // setItemDelegate does not take ownership; the list, as parent, frees the delegate.
    lstTabCol->setItemDelegate(new TableColumnDelegate(*this, lstTabCol));
    tableColumns->addWidget(lstTabCol);
    body->addLayout(tableColumns, 1);
    layout->addLayout(body, 1);

    addSourcePage();
    fraStorage = new TfraStorage(*this);
    tabStorage = addPage(PageRole::Storage, fraStorage);
}

void TfrmIndex::connectBoxes()
{
    for (TqvComboBox* box : {cmbTableOwner, cmbTableName})
        connect(box, &QComboBox::editTextChanged, this, [this] { OnChange(); });
    // The number alone is an edit too: without this a changed fill factor was lost on close.
    connect(txtFillFactorPercent, &QLineEdit::textChanged, this, [this] { OnChange(); });
    // Taking an entry and leaving the box end in the same handler. After a pick of Orders the
    // columns are read; on leaving, the table equals m_tabColTable and nothing is read again, so
    // keys chosen in between are not cleared.
    connect(cmbTableOwner, &QComboBox::activated, this, [this] { runAction([this] { cmbTableOwnerExit(); }); });
    connect(cmbTableName, &QComboBox::activated, this, [this] { runAction([this] { cmbTableNameExit(); }); });
    connect(cmbTableOwner, &TqvComboBox::OnExit, this, [this] { runAction([this] { cmbTableOwnerExit(); }); });
    connect(cmbTableName, &TqvComboBox::OnExit, this, [this] { runAction([this] { cmbTableNameExit(); }); });

    // toggled fires for setChecked as well as for a click, but only when the state really changes.
    // Loading and resetting therefore run these handlers too, while setting a box to the state it
    // already has runs nothing.
    connect(chkCluster, &QAbstractButton::toggled, this, [this] { chkClusterClick(); });
    connect(chkUnique, &QAbstractButton::toggled, this, [this] {
        applyColumnStoreRule();
        OnChange();
    });
    connect(chkEnable, &QAbstractButton::toggled, this, [this] { OnChange(); });
    connect(chkFillFactor, &QAbstractButton::toggled, this, [this] { chkFillFactorClick(); });
    connect(chkAddColumn, &QAbstractButton::toggled, this, [this] { chkAddColumnClick(); });
    connect(chkColumnStore, &QAbstractButton::toggled, this, [this] { chkColumnStoreClick(); });

    connect(btnIns, &QToolButton::clicked, this, [this] { btnInsClick(); });
    connect(btnIns2, &QToolButton::clicked, this, [this] { btnIns2Click(); });
    connect(btnDel, &QToolButton::clicked, this, [this] { btnDelClick(); });
    connect(btnDel2, &QToolButton::clicked, this, [this] { btnDel2Click(); });
    connect(lstTabCol, &QListWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
    connect(lstIdxCol, &QListWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
    connect(lstAddColumn, &QListWidget::itemDoubleClicked, this, [this] { btnDel2Click(); });
    for (QListWidget* list : {lstTabCol, lstIdxCol, lstAddColumn})
        list->installEventFilter(this);
}

bool TfrmIndex::eventFilter(QObject* watched, QEvent* event)
{
    // Handled keys return true, so the list does not act on them as well. The main Enter key and
    // the keypad's arrive as different codes, hence the two tests.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == lstTabCol && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            btnInsClick();
            return true;
        }
        if (key == Qt::Key_Delete && watched == lstIdxCol) {
            btnDelClick();
            return true;
        }
        if (key == Qt::Key_Delete && watched == lstAddColumn) {
            btnDel2Click();
            return true;
        }
    }
    return TqvDefinitionForm::eventFilter(watched, event);
}

// ---- environment ---------------------------------------------------------------------------

ServerKind TfrmIndex::server() const
{
    return FormServer(*this);
}

ScriptEnv TfrmIndex::scriptEnv() const
{
    return FormScriptEnv(*this);
}

IndexDef TfrmIndex::Definition() const
{
    IndexDef def;
    def.database = UnbracketName(cmbDatabase->currentText());
    def.schema = UnbracketName(cmbSchema->currentText());
    def.name = UnbracketName(txtName->text());
    def.tableOwner = UnbracketName(cmbTableOwner->currentText());
    def.table = UnbracketName(cmbTableName->currentText());
    def.clustered = chkCluster->isChecked();
    def.unique = chkUnique->isChecked();
    def.columnStore = chkColumnStore->isChecked();
    def.enabled = chkEnable->isChecked();
    def.fillFactorSet = chkFillFactor->isChecked();
    // The number is taken even while chkFillFactor is off, as the box only hides the field.
    // Whoever reads fillFactor has to look at fillFactorSet first.
    def.fillFactor = txtFillFactorPercent->text();
    for (int row = 0; row < lstIdxCol->count(); ++row) {
        const QListWidgetItem* item = lstIdxCol->item(row);
        def.keys.append({columnName(item), item->data(kDescendingRole).toBool()});
    }
    for (int row = 0; row < lstAddColumn->count(); ++row)
        def.included << lstAddColumn->item(row)->text();
    if (!server().azure)
        def.storage = fraStorage->Definition();
    return def;
}

// m_loaded keeps the index as last read while the user edits. If IX_A was loaded and txtName now
// says IX_B, a drop still names IX_A, the one on the server. With nothing loaded, as for a new
// index, the controls are the only source.
IndexDef TfrmIndex::existing() const
{
    return m_loaded ? *m_loaded : Definition();
}

// ---- load ------------------------------------------------------------------------------------

void TfrmIndex::SetQuerySQL()
{
    // Binds the storage frame's drop-down reads to this index and its table.
    if (!server().azure)
        fraStorage->Init(cmbDatabase->currentText(), cmbSchema->currentText(), txtName->text(), FTableName);
}

QWidget* TfrmIndex::FirstPage(TOpenMode mode) const
{
    // A new index has only its definition and storage; it starts on the definition.
    if (mode == omDefine || mode == omData || txtName->text().isEmpty())
        return tabDefine;
    return tabSource;
}

// LoadDefinition and ShowPage both call this first: it puts FTableName into the table box, from
// where one takes the table for its lookup and the other the table whose columns to read.
void TfrmIndex::resetControls()
{
    chkCluster->setChecked(false);
    chkUnique->setChecked(false);
    chkEnable->setChecked(true);
    const ServerKind srv = server();
    chkEnable->setEnabled(srv.azure || srv.version >= 9);
    chkFillFactor->setChecked(false);
    cmbTableOwner->setEditText(cmbSchema->currentText());
    cmbTableName->setEditText(FTableName);
    lstIdxCol->clear();
    lstAddColumn->clear();
    chkAddColumn->setChecked(false);
}

bool TfrmIndex::LoadDefinition()
{
    resetControls();
    // Dropped before the read, so that after a failed lookup existing() does not answer with an
    // index read earlier.
    m_loaded.reset();
    const std::optional<IndexDef> def =
        loadIndex(OwnerForm()->dmSQLServer()->Connection(), server(),
                  {cmbDatabase->currentText(), cmbSchema->currentText(), txtName->text(), cmbTableName->currentText()});
    if (!def)
        return false;
    showDefinition(*def);
    // Taken back from the controls, not copied from def, so that indexIsRecreate compares two
    // values that both went through Definition(). A different spelling that comes only from the
    // controls then does not look like an edit.
    m_loaded = Definition();
    // When the window was opened without a table, SetQuerySQL had no table name to give the
    // storage frame; the load has now found it.
    if (FTableName.isEmpty())
        fraStorage->SetTableName(def->table);
    return true;
}

void TfrmIndex::showDefinition(const IndexDef& def)
{
    cmbDatabase->setEditText(def.database);
    cmbTableName->setEditText(def.table);
    // Each box's handler runs as a click's would, so the rules between them hold.
    chkCluster->setChecked(def.clustered);
    chkColumnStore->setChecked(def.columnStore);
    chkUnique->setChecked(def.unique);
    chkEnable->setChecked(def.enabled);
    chkFillFactor->setChecked(def.fillFactorSet);
    if (def.fillFactorSet)
        txtFillFactorPercent->setText(def.fillFactor);
    if (!server().azure)
        fraStorage->SetDefinition(def.storage);
    // Has to run after the database and table boxes are set, since it reads them, and before the
    // keys are added, since it empties lstIdxCol.
    ShowTableColumn();
    for (const IndexKeyColumn& key : def.keys)
        lstIdxCol->addItem(keyItem(key));
    if (!def.included.isEmpty()) {
        // The tick makes chkAddColumnClick show the panel. Without included columns the box stays
        // unticked from resetControls and the panel stays hidden.
        chkAddColumn->setChecked(true);
        lstAddColumn->addItems(def.included);
    }
    // Adding keys changes nothing in lstTabCol's own items, so the view has to be told to repaint
    // its grey entries.
    lstTabCol->viewport()->update();
}

void TfrmIndex::ShowPage(QWidget* activePage)
{
    Q_UNUSED(activePage);
    // An existing index is filled by LoadDefinition; a new one starts from the defaults set here.
    // cmbTableNameExit then reads the columns of FTableName, and does nothing when that name is
    // empty.
    if (!IsNew())
        return;
    resetControls();
    cmbTableNameExit();
}

void TfrmIndex::ShowTableColumn()
{
    const WaitCursor wait;
    lstTabCol->clear();
    // The texts at the time of the read. The exit handlers compare the boxes with them to see
    // whether a column read is due.
    m_tabColOwner = cmbTableOwner->currentText();
    m_tabColTable = cmbTableName->currentText();
    lstTabCol->addItems(loadIndexTableColumns(OwnerForm()->dmSQLServer()->Connection(), cmbDatabase->currentText(),
                                              m_tabColOwner, m_tabColTable));
    // Keys belong to the table they were picked from, so a newly read column list starts with
    // none.
    lstIdxCol->clear();
}

// ---- table boxes -----------------------------------------------------------------------------

// Leaving a table box or taking an entry from its list marks nothing by itself: a text that
// changed has marked the window already, and one the user only looked at must not offer a
// compile that drops and creates the index unchanged.
void TfrmIndex::cmbTableOwnerExit()
{
    const QString owner = cmbTableOwner->currentText();
    if (owner != m_tabColOwner && !owner.isEmpty() && cmbTableName->currentText().isEmpty())
        ShowTableColumn();
}

// A read empties the key list, so it is done only for a table name that differs from the last one
// read, with owner and table both filled in. Entering the box and leaving it unchanged keeps the
// keys.
void TfrmIndex::cmbTableNameExit()
{
    const QString table = cmbTableName->currentText();
    if (table != m_tabColTable && !cmbTableOwner->currentText().isEmpty() && !table.isEmpty())
        ShowTableColumn();
}

void TfrmIndex::fillTableOwnerList()
{
    QStringList names;
    OwnerForm()->GetUser(names, cmbDatabase->currentText(), false);
    refillDropDown(cmbTableOwner, names);
}

void TfrmIndex::fillTableNameList()
{
    QStringList names;
    OwnerForm()->GetObject(names, cmbDatabase->currentText(), cmbTableOwner->currentText(), u"TABLE"_s);
    refillDropDown(cmbTableName, names);
}

// ---- check boxes -----------------------------------------------------------------------------

void TfrmIndex::applyColumnStoreRule()
{
    // Sets only whether the box can be used, not its tick. The answer depends on all four boxes,
    // so the handler of each one calls this after a change.
    chkColumnStore->setEnabled(indexColumnStoreEnabled(server(), chkCluster->isChecked(), chkUnique->isChecked(),
                                                       chkAddColumn->isChecked(), chkFillFactor->isChecked()));
}

void TfrmIndex::chkClusterClick()
{
    const ServerKind srv = server();
    // A server below version 9 closes chkAddColumn even for a nonclustered index. Unticking a
    // ticked box fires chkAddColumnClick, which hides the panel and empties the included list.
    if (chkCluster->isChecked() || !(srv.azure || srv.version >= 9)) {
        // A clustered index holds every column: it has no included ones.
        chkAddColumn->setChecked(false);
        chkAddColumn->setEnabled(false);
    } else {
        chkAddColumn->setEnabled(true);
    }
    applyColumnStoreRule();
    OnChange();
}

void TfrmIndex::chkFillFactorClick()
{
    const bool on = chkFillFactor->isChecked();
    txtFillFactorPercent->setVisible(on);
    txtFillFactorPercent->setEnabled(on);
    lblFillFactorPercent->setVisible(on);
    applyColumnStoreRule();
    OnChange();
}

void TfrmIndex::chkAddColumnClick()
{
    const bool on = chkAddColumn->isChecked();
    pnlGeneralAddColumn->setVisible(on);
    // With the panel hidden the entries would be out of sight but still reach Definition() as
    // included columns, so they are removed.
    if (!on)
        lstAddColumn->clear();
    lstTabCol->viewport()->update();
    applyColumnStoreRule();
    OnChange();
}

void TfrmIndex::chkColumnStoreClick()
{
    const bool on = chkColumnStore->isChecked();
    // chkCluster has to come before chkAddColumn: unticking it runs chkClusterClick, which enables
    // chkAddColumn, and chkAddColumn's own turn then disables it again. The handlers fired here
    // also recompute the columnstore box as they go.
    for (TqvCheckBox* box : {chkCluster, chkUnique, chkAddColumn, chkFillFactor}) {
        if (on)
            box->setChecked(false);
        box->setEnabled(!on);
    }
    // The rule runs after the four: a ticked columnstore box stays available to clear.
    if (on)
        chkColumnStore->setEnabled(true);
    else
        applyColumnStoreRule();
    // The loop has enabled chkAddColumn without regard to the cluster box or the server version;
    // this puts that rule back.
    if (!on)
        chkClusterClick();
    OnChange();
}

// ---- column lists ----------------------------------------------------------------------------

bool TfrmIndex::ColumnUsed(const QString& name) const
{
    // Compares exact names, case included. Both lists are searched together, so a column standing
    // in one is not added to the other.
    for (const QListWidget* list : {static_cast<const QListWidget*>(lstIdxCol), static_cast<const QListWidget*>(lstAddColumn)}) {
        for (int row = 0; row < list->count(); ++row) {
            if (columnName(list->item(row)) == name)
                return true;
        }
    }
    return false;
}

// Appends in table order, whatever order the rows were clicked in. With A, B and C selected and B
// already a key, the key list becomes B, A, C. New keys start ascending.
void TfrmIndex::addColumns(QListWidget* target, bool keys)
{
    for (int row = 0; row < lstTabCol->count(); ++row) {
        const QListWidgetItem* item = lstTabCol->item(row);
        if (!item->isSelected() || ColumnUsed(item->text()))
            continue;
        if (keys)
            target->addItem(keyItem({item->text(), false}));
        else
            target->addItem(item->text());
    }
    lstTabCol->viewport()->update();
    OnChange();
}

void TfrmIndex::removeSelected(QListWidget* list)
{
    // Goes from the last row up, because takeItem moves the later rows up by one. Counting forward
    // with rows 1 and 2 selected, taking row 1 would turn row 2 into row 1 and the loop would pass
    // over it. takeItem hands over the item, so it is deleted here.
    for (int row = list->count() - 1; row >= 0; --row) {
        if (list->item(row)->isSelected())
            delete list->takeItem(row);
    }
    lstTabCol->viewport()->update();
    OnChange();
}

void TfrmIndex::btnInsClick()
{
    addColumns(lstIdxCol, true);
}

void TfrmIndex::btnIns2Click()
{
    addColumns(lstAddColumn, false);
}

void TfrmIndex::btnDelClick()
{
    removeSelected(lstIdxCol);
}

void TfrmIndex::btnDel2Click()
{
    removeSelected(lstAddColumn);
}

// ---- scripts and compile ---------------------------------------------------------------------

QStringList TfrmIndex::CreateScript()
{
    const ScriptEnv env = scriptEnv();
    const IndexDef now = Definition();
    // Without a loaded index the null pointer tells indexIsRecreate that there is nothing to
    // compare with. Whether the source page is in front counts in the decision too.
    const bool recreate =
        indexIsRecreate(now, m_loaded ? &*m_loaded : nullptr, env, pageActive(PageRole::Source));
    return indexCreateScript(now, env, recreate);
}

// Uses existing() and not Definition(), so edits not yet compiled do not change which index is
// dropped.
QStringList TfrmIndex::DropScript()
{
    return indexDropScript(existing(), scriptEnv());
}

QString TfrmIndex::DropStatement()
{
    return indexDeleteStatement(existing(), scriptEnv());
}

DefinitionIdentity TfrmIndex::OutputIdentity() const
{
    DefinitionIdentity id = Identity();
    id.table = cmbTableName->currentText();
    return id;
}

void TfrmIndex::CheckInput()
{
    // chkAddColumn is passed apart because Definition() carries the included names but not the
    // tick: an empty list alone does not show whether the box is on.
    const std::optional<IndexProblem> problem =
        indexInputProblem(Definition(), chkAddColumn->isChecked(), pageActive(PageRole::Define));
    if (problem) {
        MsgBox(problem->message, MB_ICONWARNING);
        switch (problem->field) {
        case IndexField::TableName:
            cmbTableName->setFocus();
            break;
        case IndexField::Keys:
            lstIdxCol->setFocus();
            break;
        case IndexField::Included:
            lstAddColumn->setFocus();
            break;
        case IndexField::FillFactor:
            txtFillFactorPercent->setFocus();
            break;
        }
        // The user has seen the message and the focus is on the field at fault, so the exception
        // only has to stop the caller's action.
        throw SilentAbort();
    }
    if (!server().azure && pageActive(PageRole::Storage))
        fraStorage->Check();
}

void TfrmIndex::AfterCompile()
{
    // An index lives in its table's schema.
    if (cmbSchema->currentText().trimmed() != cmbTableOwner->currentText().trimmed())
        cmbSchema->setEditText(cmbTableOwner->currentText());
    // The reload narrows its lookup to this table: after a move to another table it must
    // look there, or the index just created is reported missing.
    if (!FTableName.isEmpty())
        FTableName = cmbTableName->currentText();
}

// ---- registration ----------------------------------------------------------------------------

void InstallIndexWindow()
{
    // The arguments come by position: database, schema, name, open mode, table. value() gives an
    // invalid QVariant for a position past the end, which converts to an empty string or 0, so a
    // list without the table yields an empty table name.
    RegisterObjectOpener({46}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        return TfrmIndex::Create(owner, a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                                 TOpenMode(a.value(3).toInt()), a.value(4).toString());
    });
    ScriptWriters().add(46, writeIndexScript);
}

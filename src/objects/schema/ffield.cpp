/*
 * Shows a tool window with the tables, views and synonyms of a schema on the left and the columns
 * of the selected ones on the right, and puts names or SELECT, INSERT and UPDATE texts made from
 * the selection on the clipboard. The database and owner boxes, the kind buttons and the find box
 * feed ReloadObjects, which fills the object model; a change of selection there leads to
 * FillColumns, which reads the columns. The column list's items carry indexes into m_columns, so
 * the two are cleared and filled together. ShowWindow keeps one window per owner form and relies
 * on its order of calls: boxes first, then the object list, then the current row and its columns.
 * Size and splitter position are read when the window is set up and written when it is destroyed.
 */
#include "objects/schema/ffield.h"

#include "controls/qvcomctrls.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/schema/ffield_build.h"
#include "objects/schema/ffield_load.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kFieldSizeKey = u"GUI\\FIELD"_s;
// These numbers are what the registry holds for "WindowState", so changing them would misread
// states saved earlier.
constexpr int kStateNormal = 0, kStateMinimized = 1, kStateMaximized = 2;
constexpr int kTableMinWidth = 30;
constexpr int kTypeColumnWidth = 112;

// One asker serves every window of the program; while it is empty, askAliases puts up its dialog.
// Being a local static, it is constructed at first use and does not depend on the order in which
// other globals are set up.
TfrmField::AliasAsker& aliasAsker()
{
    static TfrmField::AliasAsker asker;
    return asker;
}

} // namespace

// The object list's rows, replaced as a whole on each reload: a schema of tens of thousands
// of tables is filled in one step and sorted once, not kept sorted row by row.
class FieldObjectModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset makes the view drop its selection and current row, and the selection model does so
    // without sending selectionChanged. ReloadObjects therefore empties the column list itself.
    void reset(QList<FieldObject> objects)
    {
        beginResetModel();
        m_objects = std::move(objects);
        endResetModel();
    }
    [[nodiscard]] const QList<FieldObject>& objects() const { return m_objects; }
    // The image list is borrowed, not owned, and has to outlive the model. The views are not told
    // of a change, so it is set before the model is attached.
    void setImages(const TqvImageList* images) { m_images = images; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: an entry has no children, so a valid parent has no rows.
        return parent.isValid() ? 0 : int(m_objects.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_objects.size())
            return {};
        const FieldObject& o = m_objects[index.row()];
        if (role == Qt::DisplayRole)
            return o.name;
        // The object's type doubles as its picture's index in the image list, as kObjTable,
        // kObjView and kObjSynonym do for the kind buttons.
        if (role == Qt::DecorationRole && m_images)
            return m_images->icon(o.type);
        return {};
    }

private:
    QList<FieldObject> m_objects;
    const TqvImageList* m_images = nullptr;
};

namespace {

// Icon 2 pixels in, the name 20 pixels in, as the object list of the program draws them.
class FieldObjectDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the whole row without the base class, so the background comes first and the focus
    // frame last. The colour group follows the window's active state, which gives a selected row
    // its inactive colours while another window is in use.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active
                                                                                : QPalette::Inactive;
        painter->fillRect(option.rect, option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QRect r = option.rect;
        // The icon is centred in the row's height: in a row of 18 pixels it starts (18 - 16) / 2 =
        // 1 pixel down.
        if (!icon.isNull())
            icon.paint(painter, QRect(r.left() + 2, r.top() + (r.height() - 16) / 2, 16, 16));
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(r.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(option.palette.color(group, QPalette::Text), 1, Qt::DotLine));
            // A one-pixel pen draws the right and bottom edges just outside the rectangle it is
            // given, so the frame is made one pixel smaller to stay within its row.
            painter->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize text = option.fontMetrics.size(Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
        // The width is the 20 pixels before the name plus 2 after it; the height leaves room for
        // the 16-pixel icon even with a small font, so text 14 high gives 16 + 2 = 18.
        return {text.width() + 22, std::max(text.height(), 16) + 2};
    }
};

} // namespace

// Replaces the alias dialog for all windows; an empty asker brings the dialog back.
void TfrmField::SetAliasAsker(AliasAsker asker)
{
    aliasAsker() = std::move(asker);
}

// Reuses the owner's window when there is one, so setUp runs once per window while the boxes, the
// lists and the current row are set anew on each call. The name given is made current before the
// window is shown, and its columns are read at the end.
TfrmField* TfrmField::ShowWindow(TfrmObject& AOwner, const QString& TableDatabase, const QString& TableSchema,
                                 const QString& TableName)
{
    const WaitCursor wait;
    auto* window = qobject_cast<TfrmField*>(AOwner.FieldWindow.data());
    if (!window) {
        window = new TfrmField(AOwner);
        AOwner.FieldWindow = window;
        window->setUp();
    }
    window->pointAt(TableDatabase, TableSchema);
    window->ReloadObjects();
    window->makeCurrent(TableName);
    window->show();
    window->raise();
    window->activateWindow();
    window->lstTable->setFocus();
    // makeCurrent only moves the current row; selecting it here is what fills the columns.
    if (window->lstTable->currentIndex().isValid())
        window->SelectObjects({window->lstTable->currentIndex().row()});
    return window;
}

// The owner form is the Qt parent, so the window is destroyed with it at the latest.
TfrmField::TfrmField(TfrmObject& owner)
    : QWidget(&owner, Qt::Tool | Qt::WindowStaysOnTopHint), FOwner(&owner)
{
    setObjectName(u"frmField"_s);
    resize(480, 420);
    // The order matters: createLayout hangs popField, made by createActions, on the copy button,
    // and connectSignals needs every widget and the list's model in place.
    createActions();
    createLayout();
    connectSignals();
}

TfrmField::~TfrmField()
{
    // Saved first, while the splitter and the lists that the sizes are taken from still exist.
    SaveWindowSize();
    // The base class takes the lists down after this part of the window is gone, and hiding
    // them still resizes and reselects: nothing of that may reach this window any more.
    lstColumn->header()->disconnect(this);
    lstTable->selectionModel()->disconnect(this);
    lstTable->removeEventFilter(this);
    lstColumn->removeEventFilter(this);
    lstColumn->viewport()->removeEventFilter(this);
}

void TfrmField::createActions()
{
    // One menu serves the arrow of the copy button and the context menus of both lists.
    popField = new QMenu(this);
    popField->setObjectName(u"popField"_s);
    mnuCopy = popField->addAction(u"コピー(&C)"_s);
    mnuCopy->setObjectName(u"mnuCopy"_s);
    mnuCopy->setToolTip(u"コピー"_s);
    // The key is answered by the lists themselves (eventFilter): the main window's copy
    // command holds the same key for the whole program.
    mnuCopy->setShortcutContext(Qt::WidgetShortcut);
    popField->addSeparator();
    mnuCopySelect = popField->addAction(u"SELECT文生成"_s);
    mnuCopySelect->setObjectName(u"mnuCopySelect"_s);
    mnuCopyInsert = popField->addAction(u"INSERT文生成"_s);
    mnuCopyInsert->setObjectName(u"mnuCopyInsert"_s);
    mnuCopyUpdate = popField->addAction(u"UPDATE文生成"_s);
    mnuCopyUpdate->setObjectName(u"mnuCopyUpdate"_s);
}

void TfrmField::createLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);

    auto* bars = new QHBoxLayout;
    auto* tolCmd = new QToolBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCopy = new QToolButton(tolCmd);
    btnCopy->setObjectName(u"btnCopy"_s);
    btnCopy->setText(u"コピー(&C)"_s);
    btnCopy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCopy->setMenu(popField);
    // A click on the button itself copies at once; the arrow beside it opens the menu.
    btnCopy->setPopupMode(QToolButton::MenuButtonPopup);
    tolCmd->addWidget(btnCopy);
    btnExit = new QToolButton(tolCmd);
    btnExit->setObjectName(u"btnExit"_s);
    btnExit->setText(u"終了(&X)"_s);
    btnExit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->addWidget(btnExit);
    bars->addWidget(tolCmd);

    auto* tolOption = new QToolBar(this);
    tolOption->setObjectName(u"tolOption"_s);
    // Returns the button together with the action the toolbar wraps it in. A widget in a toolbar
    // is shown and hidden through that action, which is why the synonym button's is kept for
    // setUp.
    const auto toggle = [tolOption](const QString& name, const QString& hint) {
        auto* button = new QToolButton(tolOption);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setCheckable(true);
        button->setChecked(true);
        return std::pair{button, tolOption->addWidget(button)};
    };
    btnTable = toggle(u"btnTable"_s, u"テーブル表示"_s).first;
    btnView = toggle(u"btnView"_s, u"ビュー表示"_s).first;
    std::tie(btnSynonym, m_synonymItem) = toggle(u"btnSynonym"_s, u"シノニム表示"_s);
    bars->addWidget(tolOption);
    bars->addStretch();
    root->addLayout(bars);

    auto* boxes = new QHBoxLayout;
    boxes->setContentsMargins(4, 0, 4, 0);
    cmbDatabase = new QComboBox(this);
    cmbDatabase->setObjectName(u"cmbDatabase"_s);
    cmbOwner = new QComboBox(this);
    cmbOwner->setObjectName(u"cmbOwner"_s);
    // Keeps a long database or schema name from widening the box, and the window with it.
    for (auto* box : {cmbDatabase, cmbOwner})
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    boxes->addWidget(new QLabel(u"データベース"_s, this));
    boxes->addWidget(cmbDatabase, 1);
    boxes->addWidget(new QLabel(u"所有者"_s, this));
    boxes->addWidget(cmbOwner, 1);
    root->addLayout(boxes);

    spl1 = new QSplitter(Qt::Horizontal, this);
    spl1->setObjectName(u"spl1"_s);
    spl1->setChildrenCollapsible(false);

    // A panel of the splitter: its find box over its list.
    const auto panel = [this](const QString& findName, QLineEdit*& find) {
        auto* pnl = new QWidget(spl1);
        auto* box = new QVBoxLayout(pnl);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(2);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(u"検索"_s, pnl));
        find = new QLineEdit(pnl);
        find->setObjectName(findName);
        row->addWidget(find, 1);
        box->addLayout(row);
        return std::pair{pnl, box};
    };
    const auto [pnlTable, tableBox] = panel(u"txtFindTable"_s, txtFindTable);
    lstTable = new QListView(pnlTable);
    lstTable->setObjectName(u"lstTable"_s);
    lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row and take its size for the others, which counts with tens of
    // thousands of objects.
    lstTable->setUniformItemSizes(true);
    lstTable->setContextMenuPolicy(Qt::CustomContextMenu);
    lstTable->setMinimumWidth(kTableMinWidth);
    m_objects = new FieldObjectModel(this);
    m_objects->setImages(&FOwner->mainForm().imgMain());
    lstTable->setModel(m_objects);
    lstTable->setItemDelegate(new FieldObjectDelegate(lstTable));
    tableBox->addWidget(lstTable, 1);

    const auto [pnlColumn, columnBox] = panel(u"txtFindColumn"_s, txtFindColumn);
    pnlColumn->setObjectName(u"pnlColumn"_s);
    lstColumn = new TqvListView(pnlColumn);
    lstColumn->setObjectName(u"lstColumn"_s);
    // Two columns are shown although each item gets two sub-items: the second, the column's
    // comment, appears only as the tooltip that lstColumnClick sets.
    lstColumn->setColumns({{u"名前"_s, 160}, {u"型"_s, kTypeColumnWidth}});
    lstColumn->setSortID(0);
    lstColumn->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstColumn->setRootIsDecorated(false);
    lstColumn->setReadOnly(true);
    lstColumn->setContextMenuPolicy(Qt::CustomContextMenu);
    QList<QIcon> images;
    const TqvImageList& imgMain = FOwner->mainForm().imgMain();
    // Copies the main window's whole image list in order, so that kObjIndex means the same picture
    // here as there.
    for (int i = 0; i < imgMain.count(); ++i)
        images.append(imgMain.icon(i));
    lstColumn->setImageList(images);
    columnBox->addWidget(lstColumn, 1);

    spl1->addWidget(pnlTable);
    spl1->addWidget(pnlColumn);
    // Extra width goes to the columns panel; the object list keeps its width when the window
    // grows.
    spl1->setStretchFactor(0, 0);
    spl1->setStretchFactor(1, 1);
    spl1->setSizes({180, 300});
    root->addWidget(spl1, 1);
}

void TfrmField::connectSignals()
{
    connect(btnCopy, &QToolButton::clicked, this, &TfrmField::mnuCopyClick);
    connect(mnuCopy, &QAction::triggered, this, &TfrmField::mnuCopyClick);
    connect(mnuCopySelect, &QAction::triggered, this, &TfrmField::mnuCopySelectClick);
    connect(mnuCopyInsert, &QAction::triggered, this, &TfrmField::mnuCopyInsertClick);
    connect(mnuCopyUpdate, &QAction::triggered, this, &TfrmField::mnuCopyUpdateClick);
    connect(btnExit, &QToolButton::clicked, this, &TfrmField::btnExitClick);
    // clicked and, for the boxes, activated come from the user only. Checking a button or setting
    // an index in code, as setUp, pointAt and chkButtonClick do, thus starts no reload.
    for (QToolButton* button : {btnTable, btnView, btnSynonym})
        connect(button, &QToolButton::clicked, this, [this, button] { chkButtonClick(button); });
    for (QComboBox* box : {cmbDatabase, cmbOwner})
        connect(box, &QComboBox::activated, this, [this] { chkButtonClick(nullptr); });
    connect(txtFindTable, &QLineEdit::returnPressed, this, &TfrmField::ReloadObjects);
    connect(txtFindColumn, &QLineEdit::returnPressed, this, &TfrmField::FillColumns);
    // The selection model is created by setModel, so this connection has to be made after it;
    // another setModel would leave it on the old one.
    connect(lstTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmField::lstTableClick);
    connect(lstColumn, &QAbstractItemView::clicked, this, &TfrmField::lstColumnClick);
    for (QAbstractItemView* list : {static_cast<QAbstractItemView*>(lstTable), static_cast<QAbstractItemView*>(lstColumn)}) {
        list->installEventFilter(this);
        connect(list, &QWidget::customContextMenuRequested, this, [this] { popField->popup(QCursor::pos()); });
    }
    // The lists are watched for the copy key, but the viewport for its size: it also changes when
    // a scroll bar comes or goes, with the window's size unchanged.
    lstColumn->viewport()->installEventFilter(this);
    // Only the type column is answered. pnlColumnResize sets the width of column 0 itself, and
    // reacting to that would call it again from within.
    connect(lstColumn->header(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section == 1)
            pnlColumnResize();
    });
}

// Runs once, from ShowWindow, after the constructor; it takes what depends on the owner's
// connection and on the main window.
void TfrmField::setUp()
{
    TfrmMain& main = FOwner->mainForm();
    setWindowTitle(u"表・列 - "_s + ConnectionBoxText(FOwner->g_UserID, FOwner->g_Server, FOwner->g_DataBase));
    const TqvImageList& images = main.imgMain();
    setWindowIcon(images.icon(12));
    btnCopy->setIcon(images.icon(21));
    btnExit->setIcon(images.icon(42));
    btnTable->setIcon(images.icon(kObjTable));
    btnView->setIcon(images.icon(kObjView));
    btnSynonym->setIcon(images.icon(kObjSynonym));
    mnuCopy->setIcon(images.icon(21));
    // The copy key follows the main window's command. Without that action the shortcut stays
    // empty, and eventFilter then leaves the keys alone.
    if (QAction* copy = main.Action(u"actEditCopy"_s))
        mnuCopy->setShortcut(copy->shortcut());
    cmbDatabase->setEnabled(!FOwner->IsAzure());
    if (FOwner->DBVer() < 9) {
        // No synonyms before version 9: the button goes, and the list shows tables and views.
        btnSynonym->setChecked(false);
        m_synonymItem->setVisible(false);
        if (!btnTable->isChecked() || !btnView->isChecked()) {
            btnTable->setChecked(true);
            btnView->setChecked(true);
        }
    }
    LoadWindowSize();
}

// Sets both boxes without loading any objects; ShowWindow calls ReloadObjects afterwards. The
// names are looked up whole and by case, so "Sales" does not find "SALES".
void TfrmField::pointAt(const QString& database, const QString& schema)
{
    // What cannot be read leaves the boxes showing what the caller asked for.
    cmbDatabase->clear();
    cmbDatabase->addItem(database);
    cmbOwner->clear();
    cmbOwner->addItem(schema);
    try {
        QStringList databases;
        FOwner->GetDatabase(databases);
        cmbDatabase->clear();
        cmbDatabase->addItems(databases);
        int db = cmbDatabase->findText(database, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        // Remembers whether the database asked for was there, since the next step may put the
        // connection's own database in its place.
        bool found = db >= 0;
        if (!found)
            db = cmbDatabase->findText(FOwner->g_DataBase, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        cmbDatabase->setCurrentIndex(db);
        QStringList schemas;
        // Reads the schemas of the database now shown in the box, so its index has to be set
        // before this.
        FOwner->GetUser(schemas, cmbDatabase->currentText(), false);
        cmbOwner->clear();
        cmbOwner->addItems(schemas);
        const int owner = cmbOwner->findText(schema, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        found = found && owner >= 0;
        cmbOwner->setCurrentIndex(owner);
        if (!found) {
            cmbDatabase->setCurrentIndex(
                cmbDatabase->findText(FOwner->g_DataBase, Qt::MatchFixedString | Qt::MatchCaseSensitive));
            cmbOwner->setCurrentIndex(
                cmbOwner->findText(FOwner->GetCurrentSchema(), Qt::MatchFixedString | Qt::MatchCaseSensitive));
        }
    } catch (...) {
        // The lists are a convenience: the window works with whatever the boxes hold.
    }
}

ServerKind TfrmField::server() const
{
    return FOwner->serverKind();
}

FieldKinds TfrmField::kinds() const
{
    // The values are given by position: tables, views, synonyms.
    return {btnTable->isChecked(), btnView->isChecked(), btnSynonym->isChecked()};
}

void TfrmField::ReloadRequest()
{
    ReloadObjects();
}

QWidget* TfrmField::OwnerForm() const
{
    return FOwner;
}

// Reads the objects afresh from the boxes, the kind buttons and the find text. The columns go
// first, since they belong to a selection that the model's reset removes; they stay empty until
// something is selected again.
void TfrmField::ReloadObjects()
{
    const WaitCursor wait;
    m_columns.clear();
    lstColumn->clear();
    QList<FieldObject> objects;
    try {
        objects = loadFieldObjects(FOwner->dmSQLServer()->Connection(), server(), cmbDatabase->currentText(),
                                   cmbOwner->currentText(), kinds(), txtFindTable->text());
    } catch (const DbError& e) {
        // After a failed read the list is emptied, so that it does not show another database's or
        // schema's objects under the names now in the boxes.
        m_objects->reset({});
        MsgBox(ReadFailureMessage(e, u"データベース %1 のオブジェクト一覧を読み込めませんでした。"_s.arg(
                                         cmbDatabase->currentText())),
               MB_ICONERROR);
        return;
    }
    m_objects->reset(std::move(objects));
}

// Makes the object of exactly this name current and scrolls to it. NoUpdate leaves it unselected,
// so no columns are read here; an empty or unknown name leaves no current row.
void TfrmField::makeCurrent(const QString& name)
{
    lstTable->selectionModel()->clear();
    lstTable->setCurrentIndex({});
    if (name.isEmpty())
        return;
    const QList<FieldObject>& objects = m_objects->objects();
    for (qsizetype i = 0; i < objects.size(); ++i) {
        if (objects[i].name == name) {
            lstTable->selectionModel()->setCurrentIndex(m_objects->index(int(i)), QItemSelectionModel::NoUpdate);
            lstTable->scrollTo(m_objects->index(int(i)));
            return;
        }
    }
}

QList<FieldObject> TfrmField::Objects() const
{
    return m_objects->objects();
}

QList<FieldObject> TfrmField::SelectedObjects() const
{
    QList<int> rows;
    for (const QModelIndex& index : lstTable->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model gives rows in the order of its ranges, not of the list. Sorting them,
    // for example 5, 2 to 2, 5, makes names, aliases and generated text follow the list.
    std::sort(rows.begin(), rows.end());
    QList<FieldObject> selected;
    for (int row : rows)
        selected << m_objects->objects().value(row);
    return selected;
}

void TfrmField::SelectObjects(const QList<int>& rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(m_objects->index(row), m_objects->index(row));
    // The first row becomes current without being selected by that, so the selection changes in
    // one step below.
    if (!rows.isEmpty())
        lstTable->selectionModel()->setCurrentIndex(m_objects->index(rows.first()), QItemSelectionModel::NoUpdate);
    // The same selection again signals nothing, and the columns are filled all the same.
    const bool unchanged = lstTable->selectionModel()->selection() == selection;
    // The comparison has to be made before this call. A changed selection reaches FillColumns
    // through selectionChanged and lstTableClick, an unchanged one through the direct call, so the
    // columns are read once either way.
    lstTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (unchanged)
        FillColumns();
}

// Keeps at least one kind switched on: when tables alone are on and their button is clicked, all
// three are off for a moment and that button is checked again. The boxes pass nullptr, as they
// cannot change the kinds.
void TfrmField::chkButtonClick(QToolButton* sender)
{
    if (sender && !btnTable->isChecked() && !btnView->isChecked() && !btnSynonym->isChecked())
        sender->setChecked(true);
    ReloadObjects();
}

void TfrmField::lstTableClick()
{
    FillColumns();
}

void TfrmField::FillColumns()
{
    const QList<FieldObject> selected = SelectedObjects();
    // Without a selection the list and m_columns stay as they are; ReloadObjects is what empties
    // them.
    if (selected.isEmpty())
        return;
    const WaitCursor wait;
    lstColumn->setUpdatesEnabled(false);
    // Turns painting on again on every way out, the return after a failed read included.
    const auto resume = qScopeGuard([this] { lstColumn->setUpdatesEnabled(true); });
    lstColumn->clear();
    m_columns.clear();
    // An INSERT or UPDATE is made for a single object, while a SELECT can take several.
    mnuCopyInsert->setEnabled(selected.size() == 1);
    mnuCopyUpdate->setEnabled(selected.size() == 1);
    try {
        m_columns = loadFieldColumns(FOwner->dmSQLServer()->Connection(), server(), cmbDatabase->currentText(),
                                     cmbOwner->currentText(), selected, txtFindColumn->text());
    } catch (const DbError& e) {
        const QString what = selected.size() == 1 ? selected.first().name : u"選択したオブジェクト"_s;
        MsgBox(ReadFailureMessage(e, u"%1 の列一覧を読み込めませんでした。"_s.arg(what)), MB_ICONERROR);
        return;
    }
    std::vector<TqvListItem> items;
    items.reserve(size_t(m_columns.size()));
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const FieldColumn& c = m_columns[i];
        // The item keeps the column's index in m_columns, so that selectedColumns finds it
        // wherever its row stands: the third column read carries 2 and is fetched as m_columns[2].
        // Key columns get the kObjIndex picture.
        items.push_back(TqvListItem{c.caption, {c.type, c.comment}, c.key ? kObjIndex : -1, int(i)});
    }
    lstColumn->addItems(std::move(items));
}

void TfrmField::lstColumnClick()
{
    const int row = lstColumn->currentRow();
    if (row < 0)
        return;
    // Sub-item 1 is the comment, after the type at 0. The tooltip is set on the window itself and
    // stays until another column is clicked.
    setToolTip(lstColumn->item(row).subItems.value(1));
}

QList<FieldColumn> TfrmField::selectedColumns() const
{
    QList<FieldColumn> columns;
    for (int row : lstColumn->selectedRows())
        columns << m_columns.value(lstColumn->item(row).data.toInt());
    return columns;
}

// Gives one alias per object, in the order of `objects`. Fewer than two objects need none and give
// an empty list without a question; a cancelled question gives nullopt, dropping the answers
// before it, and the callers then leave the clipboard untouched.
std::optional<QStringList> TfrmField::askAliases(const QList<FieldObject>& objects) const
{
    QStringList aliases;
    if (objects.size() < 2)
        return aliases;
    for (const FieldObject& object : objects) {
        std::optional<QString> answer;
        if (aliasAsker()) {
            answer = aliasAsker()(object.name);
        } else {
            // The dialog needs a non-const parent, though asking changes nothing in this window.
            // The result of execModal is tested for null before the answer is read.
            auto* dialog = new QInputDialog(const_cast<TfrmField*>(this));
            dialog->setWindowTitle(u"別名の指定"_s);
            dialog->setLabelText(object.name + u" の別名を指定して下さい。"_s);
            dialog->setTextValue(object.name);
            const std::unique_ptr<QInputDialog> done = execModal(dialog);
            if (done && done->result() == QDialog::Accepted)
                answer = done->textValue();
        }
        if (!answer)
            return std::nullopt;
        // A blank answer is kept as an empty entry, so the aliases still match the objects by
        // position.
        aliases << TrimBlank(*answer);
    }
    return aliases;
}

void TfrmField::putOnClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

// Copies from the list that has the focus: object names from the left, column names with their
// aliases from the right. With the focus elsewhere, as in a find box, nothing is copied.
void TfrmField::mnuCopyClick()
{
    // This is the window's own focus child, which stays the list while the popup menu is open. A
    // click on the copy button does not move it either, since a tool button takes the focus by Tab
    // only.
    QWidget* focused = focusWidget();
    if (focused == lstTable) {
        QStringList names;
        for (const FieldObject& o : SelectedObjects())
            names << o.name;
        putOnClipboard(fieldObjectNamesText(names));
    } else if (focused == lstColumn) {
        const std::optional<QStringList> aliases = askAliases(SelectedObjects());
        if (!aliases)
            return;
        putOnClipboard(fieldColumnNamesText(selectedColumns(), *aliases, true));
    }
}

void TfrmField::mnuCopySelectClick()
{
    const QList<FieldObject> objects = SelectedObjects();
    if (objects.isEmpty())
        return;
    // Asked before anything is built, so that cancelling leaves the clipboard as it was.
    const std::optional<QStringList> aliases = askAliases(objects);
    if (!aliases)
        return;
    QStringList names;
    for (const FieldObject& o : objects)
        names << o.name;
    putOnClipboard(fieldSelectText(names, *aliases, selectedColumns()));
}

void TfrmField::mnuCopyInsertClick()
{
    const QList<FieldObject> objects = SelectedObjects();
    // Checked here as well, because FillColumns sets the menu items' state only once something has
    // been selected.
    if (objects.size() != 1)
        return;
    putOnClipboard(fieldInsertText(cmbOwner->currentText(), FOwner->GetCurrentSchema(), objects.first().name,
                                   selectedColumns()));
}

void TfrmField::mnuCopyUpdateClick()
{
    const QList<FieldObject> objects = SelectedObjects();
    if (objects.size() != 1)
        return;
    putOnClipboard(fieldUpdateText(cmbOwner->currentText(), FOwner->GetCurrentSchema(), objects.first().name,
                                   selectedColumns()));
}

void TfrmField::btnExitClick()
{
    // Nothing here asks for deletion on close, so the window is hidden, and the next ShowWindow
    // finds it again with its size and buttons.
    close();
}

// Handles the copy key for both lists and the resizing of the column list's viewport; the resize
// event is passed on, the key is not.
bool TfrmField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstColumn->viewport() && event->type() == QEvent::Resize)
        pnlColumnResize();
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && (watched == lstTable || watched == lstColumn) && !mnuCopy->shortcut().isEmpty()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (QKeySequence(key->keyCombination()) == mnuCopy->shortcut()) {
            // Accepting the ShortcutOverride makes Qt deliver the key to the list as a KeyPress
            // instead of firing the main window's shortcut. Copying happens at that second event,
            // so one stroke copies once.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                mnuCopyClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    pnlColumnResize();
}

void TfrmField::pnlColumnResize()
{
    // The name column takes what the type column leaves: a viewport of 296 and a type column of
    // 112 give 296 - 112 - 4 = 180. It never falls below 20, however wide the type column is
    // drawn.
    lstColumn->setColumnWidth(0, std::max(lstColumn->viewport()->width() - lstColumn->columnWidth(1) - 4, 20));
}

// Restores the size but opens at the mouse pointer. Without a saved key the constructor's size
// stays.
void TfrmField::LoadWindowSize()
{
    const QPoint mouse = QCursor::pos();
    if (!Registry || !Registry->OpenKeyReadOnly(RegistryPath(kFieldSizeKey)))
        return;
    // A window last saved minimized opens as a normal one, with the size from its last save in the
    // normal state.
    int state = Registry->GetInteger(u"WindowState"_s, kStateNormal);
    if (state == kStateMinimized)
        state = kStateNormal;
    if (state == kStateNormal) {
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // Puts the pointer a title bar's height inside the frame's corner: with a height of 24 and
        // the mouse at (500, 300), the window goes to (476, 276).
        move(mouse.x() - caption, mouse.y() - caption);
        resize(Registry->GetInteger(u"Width"_s, width()), Registry->GetInteger(u"Height"_s, height()));
    } else if (state == kStateMaximized) {
        setWindowState(Qt::WindowMaximized);
    }
    const int tableWidth = std::max(Registry->GetInteger(u"TableWidth"_s, lstTable->width()), kTableMinWidth);
    try {
        Registry->CloseKey();
    } catch (...) {
        // reading changes nothing that would need saving
    }
    // The splitter may not have been laid out yet and then reports too small a width, so the
    // larger of the two is taken. With 480 in all, 180 for the objects and a handle of 4, the
    // columns get 296.
    const int total = std::max(spl1->width(), width());
    spl1->setSizes({tableWidth, std::max(total - tableWidth - spl1->handleWidth(), 1)});
}

void TfrmField::SaveWindowSize()
{
    if (!Registry || !Registry->OpenKey(RegistryPath(kFieldSizeKey), true))
        return;
    const Qt::WindowStates states = windowState();
    // Minimized is tested first, since a window can be minimized and maximized at once.
    const int state = states & Qt::WindowMinimized   ? kStateMinimized
                      : states & Qt::WindowMaximized ? kStateMaximized
                                                     : kStateNormal;
    Registry->WriteInteger(u"WindowState"_s, state);
    // The position and size of a minimized or maximized window are not written, so the values of
    // the last normal state survive.
    if (state == kStateNormal) {
        Registry->WriteInteger(u"Left"_s, x());
        Registry->WriteInteger(u"Top"_s, y());
        Registry->WriteInteger(u"Width"_s, width());
        Registry->WriteInteger(u"Height"_s, height());
    }
    Registry->WriteInteger(u"TableWidth"_s, spl1->sizes().value(0, lstTable->width()));
    try {
        Registry->CloseKey();
    } catch (...) {
        // kept in memory; the program's save at exit writes it
    }
}

// Hands the main window a function that opens this one. It does nothing when the current form is
// not a TfrmObject, or when there is none, since the window needs such a form as its owner.
void InstallFieldWindow(TfrmMain& main)
{
    main.SetFieldWindowOpener([](QWidget* currentForm, const QString& database, const QString& schema,
                                 const QString& table) {
        if (auto* owner = qobject_cast<TfrmObject*>(currentForm))
            (void)TfrmField::ShowWindow(*owner, database, schema, table);
    });
}

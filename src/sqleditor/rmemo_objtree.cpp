// The editor frame's object tree and column lookup: names of the connection's catalog, read
// as the user opens nodes, put into the editor or opened in their definition windows.
#include "sqleditor/rmemo.h"

#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstatusline.h"
#include "core/qvsub.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "core/widgets/qvsub_cancel.h"
#include "platform/db/dberror.h"
#include "core/qvreg.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fproject.h"
#include "shell/fproject_model.h"
#include "shell/qvforms.h"
#include "sqleditor/rmemo_objtree_model.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Caption of the placeholder child that gives an unread node its expander. trvObjectExpanding
// takes it out when it reads the node's real children from the catalog.
constexpr char16_t kDummy[] = u"dummy";
// The index of an entry is the scope number scopeDatabases takes, and for the tree also the value
// saved as SchemaDisp. Index 2 makes both combo boxes ask for the databases first, so the order is
// fixed.
const QStringList kScopes{u"すべてのDB"_s, u"ログインDB"_s, u"設定"_s};
constexpr char16_t kSearchPlaceholder[] = u"(検索)";

// Depth below the top: 0 is the server, 1 a database, 2 an object kind, 3 an object, 4 a column.
// The slots below choose what to do by this number.
int levelOf(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        ++level;
    return level;
}

bool onlyDummy(const QTreeWidgetItem* item)
{
    return item->childCount() == 1 && item->child(0)->text(0) == QStringView(kDummy);
}

int indexAmongSiblings(const QTreeWidgetItem* item)
{
    // The casts are there because Qt's index lookups take non-const pointers; the item is not
    // changed. An item outside any tree counts as index 0.
    if (const QTreeWidgetItem* parent = item->parent())
        return parent->indexOfChild(const_cast<QTreeWidgetItem*>(item));
    return item->treeWidget() ? item->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : 0;
}

// The lookup's "schema.name": a schema name holds no point in practice, an object name may.
TqvObjName schemaAndName(const QString& text)
{
    // Splits at the first point, so "dbo.a.b" becomes schema "dbo" and name "a.b"; text without a
    // point is all name, with an empty schema.
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? TqvObjName{QString(), text} : TqvObjName{text.left(point), text.mid(point + 1)};
}

// The keys of the panels' lists: Enter inserts, Ctrl+Z and Ctrl+Y undo and redo in the editor.
class PanelKeys final : public QObject {
public:
    // The watched widget becomes the parent and deletes this filter with itself, which is why the
    // callers keep no pointer to it.
    PanelKeys(QWidget* target, std::function<bool(QKeyEvent*)> handler) : QObject(target), m_handler(std::move(handler))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool press = event->type() == QEvent::KeyPress;
        // Qt sends ShortcutOverride before it tries shortcuts. Accepting it makes the key arrive
        // here as a KeyPress instead of setting off a shortcut such as the window's undo. Only the
        // KeyPress is then consumed. The type test must stay in front of the handler, as it is
        // what makes the cast to QKeyEvent valid.
        if ((press || event->type() == QEvent::ShortcutOverride) && m_handler(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return press;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent*)> m_handler;
};

} // namespace

// ---- panels -----------------------------------------------------------------------------

QList<QIcon> TfraMemo::objectImages() const
{
    // The icons keep their order from imgMain because nodes and rows use object type numbers
    // directly as image indexes. Without a main window the list is empty.
    QList<QIcon> images;
    if (TfrmMain* main = mainWindow()) {
        for (int i = 0; i < main->imgMain().count(); ++i)
            images.append(main->imgMain().icon(i));
    }
    return images;
}

QWidget* TfraMemo::createObjTreePanel()
{
    // Catalog texts: a colon in a quoted name is no parameter.
    qryObjTree.setParamCreation(false);
    qryObjList.setParamCreation(false);
    auto* panel = new QWidget;
    panel->setObjectName(u"cpnlObjTree"_s);
    cmbTree = new QComboBox(panel);
    cmbTree->setObjectName(u"cmbTree"_s);
    cmbTree->addItems(kScopes);
    trvObject = new TqvTreeView(panel);
    trvObject->setObjectName(u"trvObject"_s);
    trvObject->setHeaderHidden(true);
    // One column as wide as its longest caption: in the narrow palette the kind nodes sit
    // deep enough that a fixed column would cut "PROCEDURE" to "…"; the tree scrolls instead.
    trvObject->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    trvObject->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    trvObject->setDragEnabled(true);
    trvObject->setDragDropMode(QAbstractItemView::DragOnly);
    trvObject->setContextMenuPolicy(Qt::CustomContextMenu);
    trvObject->setImageList(objectImages());
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(cmbTree);
    layout->addWidget(trvObject, 1);

    popObjTree = new QMenu(this);
    // The object name is more than a label: popObjTreePopup looks the actions up by it among the
    // frame's children and uses the result unchecked. Renaming an action here means renaming it
    // there too.
    const auto add = [this](QMenu* menu, const QString& name, const QString& caption, auto slot) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        menu->addAction(action);
        return action;
    };
    add(popObjTree, u"actInsertNodeText"_s, u"エディタへ挿入する(&A)"_s, &TfraMemo::InsertTreeText);
    popObjTree->addSeparator();
    add(popObjTree, u"actTreeSelectAllCol"_s, u"列をすべて選択"_s, &TfraMemo::actTreeSelectAllColExecute);
    add(popObjTree, u"actTreeExpandAllNode"_s, u"ノードをすべて開く"_s, &TfraMemo::actTreeExpandAllNodeExecute);
    add(popObjTree, u"actTreeCollapseAllNode"_s, u"ノードをすべて閉じる"_s, &TfraMemo::actTreeCollapseAllNodeExecute);
    add(popObjTree, u"actRefreshObjectTree"_s, u"ツリーを最新の状態にする(&R)"_s, &TfraMemo::ShowObjTree);
    popObjTree->addSeparator();
    add(popObjTree, u"actOpenDefineForTree"_s, u"定義情報を開く(&O)"_s, &TfraMemo::actOpenDefineForTreeExecute);

    // The signal also comes from setExpanded in code, so BuildObjectTree and the menu commands
    // read nodes through the same slot as a click on the expander.
    connect(trvObject, &QTreeWidget::itemExpanded, this, &TfraMemo::trvObjectExpanding);
    connect(trvObject, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click selects the node under it; the menu works on the focused node alone.
        if (QTreeWidgetItem* item = trvObject->itemAt(at)) {
            if (!item->isSelected())
                trvObject->clearSelection();
            trvObject->setCurrentItem(item);
        }
        // Runs after the current node is set, because it cuts a multiple selection down to that
        // node and enables the actions to match.
        popObjTreePopup();
        popObjTree->popup(trvObject->viewport()->mapToGlobal(at));
    });
    // activated comes from the user's choice, even of the entry already shown, so picking the
    // third entry again reopens the choice of databases.
    connect(cmbTree, &QComboBox::activated, this, &TfraMemo::cmbTreeChange);
    new PanelKeys(trvObject, [this](QKeyEvent* key) { return panelKey(key, true); });
    SetObjTreeSource({trvObject, [this] { return GetTreeInsertText(); }, {}});
    return panel;
}

QWidget* TfraMemo::createRefSearchPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(u"cpnlRefSearch"_s);
    cmbList = new QComboBox(panel);
    cmbList->setObjectName(u"cmbList"_s);
    cmbList->addItems(kScopes);
    txtListSearch = new QLineEdit(panel);
    txtListSearch->setObjectName(u"txtListSearch"_s);
    btnListSearch = new QToolButton(panel);
    btnListSearch->setObjectName(u"btnListSearch"_s);
    btnListSearch->setToolTip(u"項目名を検索"_s);
    btnListSearch->setAutoRaise(true);
    if (TfrmMain* main = mainWindow())
        btnListSearch->setIcon(main->imgButton().icon(23));
    lstObjList = new TqvListView(panel);
    lstObjList->setObjectName(u"lstObject"_s);
    lstObjList->setColumns({{u"親オブジェクト"_s, 120}, {u"検索対象"_s, 120}});
    lstObjList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstObjList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstObjList->setDragEnabled(true);
    lstObjList->setDragDropMode(QAbstractItemView::DragOnly);
    lstObjList->setContextMenuPolicy(Qt::CustomContextMenu);
    lstObjList->setImageList(objectImages());
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(cmbList);
    top->addWidget(txtListSearch, 1);
    top->addWidget(btnListSearch);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(lstObjList, 1);

    popObjList = new QMenu(this);
    auto* insert = new QAction(u"エディタへ挿入する(&A)"_s, this);
    insert->setObjectName(u"actInsertListText"_s);
    connect(insert, &QAction::triggered, this, &TfraMemo::InsertListText);
    popObjList->addAction(insert);
    popObjList->addSeparator();
    auto* open = new QAction(u"定義情報を開く(&O)"_s, this);
    open->setObjectName(u"actOpenDefineforList"_s);
    connect(open, &QAction::triggered, this, &TfraMemo::actOpenDefineForListExecute);
    popObjList->addAction(open);
    // Inserting works on any number of rows, opening a definition from the menu on exactly one;
    // both states are worked out anew each time the menu opens.
    connect(lstObjList, &QWidget::customContextMenuRequested, this, [this, insert, open](const QPoint& at) {
        const qsizetype selected = lstObjList->selectedRows().size();
        insert->setEnabled(selected >= 1);
        open->setEnabled(selected == 1);
        popObjList->popup(lstObjList->viewport()->mapToGlobal(at));
    });
    connect(lstObjList, &QAbstractItemView::doubleClicked, this, &TfraMemo::actOpenDefineForListExecute);
    connect(cmbList, &QComboBox::activated, this, &TfraMemo::cmbListChange);
    connect(btnListSearch, &QToolButton::clicked, this, [this] {
        // With the grey prompt showing, the field is emptied so that the search runs without a
        // text, then the prompt is put back. The flag is copied first so that the second test does
        // not depend on what happened in between.
        const bool placeholder = m_searchPlaceholder;
        if (placeholder)
            txtListSearch->clear();
        SearchColumns();
        if (placeholder)
            showSearchPlaceholder(true);
    });
    connect(txtListSearch, &QLineEdit::returnPressed, this, &TfraMemo::SearchColumns);
    // textEdited reports typing but not setText or clear, so putting the prompt in does not switch
    // its own flag off.
    connect(txtListSearch, &QLineEdit::textEdited, this, [this] {
        if (m_searchPlaceholder)
            showSearchPlaceholder(false);
    });
    txtListSearch->installEventFilter(this);
    showSearchPlaceholder(true);
    new PanelKeys(lstObjList, [this](QKeyEvent* key) { return panelKey(key, false); });
    SetObjListSource({lstObjList, [this] { return GetListInsertText(); }, {}});
    return panel;
}

// Keeps the flag, the colour and the text in step. Switching off leaves the text alone: typed text
// must survive, and a caller that wants the prompt gone clears the field itself.
void TfraMemo::showSearchPlaceholder(bool on)
{
    m_searchPlaceholder = on;
    QPalette palette = txtListSearch->palette();
    palette.setColor(QPalette::Text, on ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
    txtListSearch->setPalette(palette);
    if (on)
        txtListSearch->setText(QString::fromUtf16(kSearchPlaceholder));
}

bool TfraMemo::searchFieldEvent(QEvent* event)
{
    // The prompt gives way when the field gets the focus and returns when the field is left empty.
    if (event->type() == QEvent::FocusIn && m_searchPlaceholder) {
        txtListSearch->clear();
        showSearchPlaceholder(false);
    } else if (event->type() == QEvent::FocusOut && txtListSearch->text().isEmpty()) {
        showSearchPlaceholder(true);
    } else if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        // The second column takes what the first leaves of the view: 300 wide with a first column
        // of 120 gives 300 - 120 - 8 = 172. A result of zero or less, as in a very narrow palette,
        // leaves the width as it was.
        const int second = lstObjList->viewport()->width() - lstObjList->columnWidth(0) - 8;
        if (second > 0)
            lstObjList->setColumnWidth(1, second);
    }
    // The event is only observed; returning false lets the field handle it as usual.
    return false;
}

// Answers whether the panel takes the key. PanelKeys calls it up to twice per key: for
// ShortcutOverride it only claims the key, and the action runs on the KeyPress, so nothing is
// inserted or undone twice. With nothing selected the key is left to the view.
bool TfraMemo::panelKey(QKeyEvent* key, bool tree)
{
    const bool selected = tree ? !trvObject->selectedItems().isEmpty() : !lstObjList->selectedRows().isEmpty();
    if (!selected)
        return false;
    QWidget* panel = tree ? static_cast<QWidget*>(trvObject) : lstObjList;
    if (key->type() == QEvent::ShortcutOverride) {
        // Ctrl must be the sole modifier for undo and redo, so Ctrl+Shift+Z is not claimed. This
        // list has to match the keys handled below.
        return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
               || (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Z || key->key() == Qt::Key_Y));
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        tree ? InsertTreeText() : InsertListText();
        return true;
    }
    if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Z || key->key() == Qt::Key_Y)) {
        // When there is nothing to undo or redo the key is still consumed, and the focus is put
        // back on the panel so the user can go on there.
        if (key->key() == Qt::Key_Z && txtSQL->isUndoAvailable())
            txtSQL->undo();
        else if (key->key() == Qt::Key_Y && txtSQL->isRedoAvailable())
            txtSQL->redo();
        panel->setFocus();
        return true;
    }
    return false;
}

void TfraMemo::ResetObjPanels()
{
    // The entry and m_listScope change together, as cmbListChange goes back to m_listScope when
    // the choice of databases fails. 1 is the login database.
    const QSignalBlocker quiet(cmbList);
    cmbList->setCurrentIndex(1);
    m_listScope = 1;
}

void TfraMemo::ShowObjTree()
{
    // BuildObjectTree lets read errors through, and this is also the slot of the refresh action,
    // so they are caught and shown here rather than passing into Qt's event loop.
    try {
        BuildObjectTree();
    } catch (const std::exception& e) {
        MsgBox(ReadFailureMessage(e, u"オブジェクトツリーを読み込めませんでした。"_s), MB_ICONERROR);
    }
}

void TfraMemo::ClearObjList()
{
    lstObjList->clear();
}

// ---- object tree ------------------------------------------------------------------------

QStringList TfraMemo::scopeDatabases(int scope)
{
    // Scope 0 gives the databases GetDatabase reports, 1 the connection's own database alone, and
    // any other value the ones chosen for this server. Without an owner form the list is empty.
    QStringList databases;
    TfrmObject* owner = L_wOwnerForm;
    if (!owner)
        return databases;
    if (scope == 0)
        owner->GetDatabase(databases);
    else if (scope == 1)
        databases << owner->dmSQLServer()->DataBase();
    else
        databases = ReadChosenDatabases(owner->dmSQLServer()->Server());
    return databases;
}

void TfraMemo::BuildObjectTree()
{
    trvObject->setUpdatesEnabled(false);
    // The guard turns painting on again on the early return and when a read throws; otherwise the
    // tree would stay frozen.
    const auto restore = qScopeGuard([this] { trvObject->setUpdatesEnabled(true); });
    trvObject->clear();
    {
        const QSignalBlocker quiet(cmbTree);
        cmbTree->setCurrentIndex(qBound(0, L_nSchemaDisp, 2));
    }
    TfrmObject* owner = L_wOwnerForm;
    if (!owner)
        return;
    QString version;
    try {
        Query& q = owner->OpenSQL(u"SELECT SERVERPROPERTY(N'productversion')"_s);
        if (!q.eof())
            version = q.field(0).asString();
        q.close();
    } catch (const DbError&) {
        // The version only decorates the server node: "()" shows it is not known.
    }
    TqvTreeNode* root = trvObject->addNode(nullptr, owner->dmSQLServer()->Server() + u'(' + version + u')');
    root->setImageIndex(kObjTreeServerImage);
    QStringList databases = scopeDatabases(L_nSchemaDisp);
    const QString current = owner->dmSQLServer()->DataBase();
    // With databases A, B, C and C as the current one, the order becomes C, A, B.
    if (Option.UserFirst && databases.size() > 1 && databases.contains(current)) {
        databases.removeAll(current);
        databases.prepend(current);
    }
    const bool azure = owner->IsAzure();
    TqvTreeNode* currentNode = nullptr;
    for (const QString& name : std::as_const(databases)) {
        TqvTreeNode* db = trvObject->addNode(root, name);
        const bool isCurrent = name == current;
        // Image 1 marks a database other than the current one. GetTreeInsertText relies on it to
        // decide whether an object carries its database name.
        db->setImageIndex(isCurrent ? (azure ? 137 : 116) : 1);
        // The kind's number is stored as the image and read back in trvObjectExpanding as the type
        // of object to list. The nodes get no placeholder until their database is opened.
        for (const int kind : kObjTreeKinds) {
            TqvTreeNode* node = trvObject->addNode(db, ObjectTypeName(kind));
            node->setImageIndex(kind);
        }
        if (isCurrent)
            currentNode = db;
    }
    root->setExpanded(true);
    if (currentNode && !azure) {
        // Opening the node sends itemExpanded, which gives its kind nodes their placeholders;
        // their objects are not read yet. On Azure the database nodes stay closed.
        currentNode->setExpanded(true);
        trvObject->setCurrentItem(currentNode);
        trvObject->scrollToItem(currentNode, QAbstractItemView::PositionAtTop);
    }
}

// Fills the tree one level at a time. Opening a database prepares its kind nodes, opening a kind
// reads its objects, and opening a table or view reads its columns.
void TfraMemo::trvObjectExpanding(QTreeWidgetItem* item)
{
    TqvTreeNode* node = trvObject->node(item);
    TfrmObject* owner = L_wOwnerForm;
    if (!node || !owner)
        return;
    const int image = node->imageIndex();
    const int level = levelOf(node);
    if (level == 1) {
        // A kind node without children gets a placeholder, and with it an expander. A kind whose
        // read failed or found nothing is therefore read again after its database is closed and
        // reopened.
        for (int i = 0; i < node->childCount(); ++i) {
            if (node->child(i)->childCount() == 0)
                trvObject->addNode(node->child(i), QString::fromUtf16(kDummy));
        }
        return;
    }
    // Any other children mean the node has been read, so closing and reopening it costs no query.
    if (!onlyDummy(node))
        return;
    const bool tableOrView = level == 3 && (image == 45 || image == 47);
    if (level != 2 && !tableOrView)
        return;
    // takeChild hands the item over, so it must be deleted here. The check above ensures that
    // child 0 is the placeholder and not a catalog name.
    delete node->takeChild(0);
    try {
        const WaitCursor wait;
        trvObject->setUpdatesEnabled(false);
        const auto restore = qScopeGuard([this] { trvObject->setUpdatesEnabled(true); });
        if (tableOrView) {
            const QString database = node->parent()->parent()->text(0);
            const TqvObjName parts = objectParts(node);
            // The columns statement gets just the schema and the object name, so the database has
            // to be selected before the query opens.
            owner->ExecuteSQL(ObjTreeUseSql(database));
            qryObjTree.close();
            qryObjTree.setSQL(ObjTreeColumnsSql(parts.schema, parts.Name));
            qryObjTree.open();
            // The items are collected and added in one call, so the tree handles a single
            // insertion instead of one per row.
            QList<QTreeWidgetItem*> columns;
            for (; !qryObjTree.eof(); qryObjTree.next()) {
                auto* column = new TqvTreeNode(qryObjTree.field(0).asString());
                column->setImageIndex(kObjTreeColumnImage);
                columns.append(column);
            }
            qryObjTree.close();
            node->addChildren(columns);
        } else {
            const QString database = node->parent()->text(0);
            owner->ExecuteSQL(ObjTreeUseSql(database));
            qryObjTree.close();
            qryObjTree.setSQL(ObjTreeObjectsSql(image, owner->dmSQLServer()->GetDBVersion(0), Option.ShowSysObj));
            qryObjTree.open();
            QList<QTreeWidgetItem*> objects;
            const bool withColumns = image == 45 || image == 47;
            for (; !qryObjTree.eof(); qryObjTree.next()) {
                const QString name = qryObjTree.field(0).asString();
                const QString schema = qryObjTree.field(1).asString();
                auto* object = new TqvTreeNode(schema + u'.' + name);
                object->setImageIndex(image);
                // Schema and name are kept apart because the caption cannot be split reliably once
                // one of them contains a point. objectParts prefers these two over the caption.
                object->Data = schema;
                object->Data2 = name;
                // Tables and views get a placeholder of their own so that they can be opened for
                // their columns; other objects stay leaves.
                if (withColumns)
                    object->addChild(new TqvTreeNode(QString::fromUtf16(kDummy)));
                objects.append(object);
            }
            qryObjTree.close();
            node->addChildren(objects);
        }
    } catch (const std::exception& e) {
        // Closes the query the failed read may have left open, so that the next node can use it.
        qryObjTree.close();
        const QString what = tableOrView ? u"%1 の列一覧を読み込めませんでした。"_s.arg(node->text(0))
                                         : u"データベース %1 の%2一覧を読み込めませんでした。"_s.arg(
                                               node->parent()->text(0), node->text(0));
        MsgBox(ReadFailureMessage(e, what), MB_ICONERROR);
    }
}

TqvObjName TfraMemo::objectParts(const QTreeWidgetItem* item) const
{
    const TqvTreeNode* node = trvObject->node(const_cast<QTreeWidgetItem*>(item));
    // Nodes made from the catalog's object list carry both parts; for others the caption is all
    // there is to split.
    if (node && node->Data.isValid() && node->Data2.isValid())
        return {node->Data.toString(), node->Data2.toString()};
    return SplitObjectName(item->text(0));
}

QString TfraMemo::GetTreeInsertText() const
{
    // Describes each selected node by type, level and place among its siblings and leaves the
    // wording to TreeInsertText. Parent fields are filled only where there is a parent.
    std::vector<TNodeSelInfo> nodes;
    for (QTreeWidgetItem* item : trvObject->selectedItems()) {
        TNodeSelInfo info;
        info.sText = item->text(0);
        const TqvTreeNode* node = trvObject->node(item);
        info.nObjType = node ? node->imageIndex() : -1;
        info.nLevel = levelOf(item);
        info.nIndex = indexAmongSiblings(item);
        if (const QTreeWidgetItem* parent = item->parent()) {
            info.nParentIndex = indexAmongSiblings(parent);
            info.bParentExpanded = parent->isExpanded();
        }
        if (info.nLevel == 3) {
            // An object at level 3 has its kind as parent and its database above that. sDataBase
            // stays empty for the current database, so the name need not be qualified with it.
            const TqvTreeNode* db = trvObject->node(item->parent()->parent());
            if (db && db->imageIndex() == 1)
                info.sDataBase = db->text(0);
            info.hasParts = true;
            info.parts = objectParts(item);
        }
        nodes.push_back(std::move(info));
    }
    return TreeInsertText(std::move(nodes));
}

void TfraMemo::popObjTreePopup()
{
    QList<QTreeWidgetItem*> selected = trvObject->selectedItems();
    if (selected.size() > 1 && trvObject->currentItem()) {
        trvObject->clearSelection();
        trvObject->currentItem()->setSelected(true);
        selected = trvObject->selectedItems();
    }
    const auto action = [this](const QString& name) { return findChild<QAction*>(name); };
    // With none or several nodes selected, one is null and level and image are -1, which turns off
    // the commands that need a single node.
    QTreeWidgetItem* one = selected.size() == 1 ? selected.first() : nullptr;
    const int level = one ? levelOf(one) : -1;
    const int image = one ? trvObject->node(one)->imageIndex() : -1;
    action(u"actInsertNodeText"_s)->setEnabled(!selected.isEmpty());
    // The level is tested as well as the image because a kind node at level 2 carries the same
    // image as the objects under it.
    action(u"actTreeSelectAllCol"_s)->setEnabled(
        one && (level == 3 || level == 4) && (image == 45 || image == 47 || image == kObjTreeColumnImage));
    action(u"actTreeExpandAllNode"_s)->setEnabled(one && one->childCount() > 0);
    action(u"actTreeCollapseAllNode"_s)->setEnabled(one && one->isExpanded());
    action(u"actOpenDefineForTree"_s)->setEnabled(one && (level == 3 || level == 4));
}

namespace {
// What a Ctrl-click does: the node becomes the current one and joins or leaves the selection.
void toggle(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // Toggle changes this item alone and keeps the rest of the selection, but it also deselects an
    // item that was selected. Callers must know the state beforehand.
    tree->setCurrentItem(item, 0, QItemSelectionModel::Toggle);
}
} // namespace

void TfraMemo::actTreeSelectAllColExecute()
{
    QTreeWidgetItem* node = trvObject->currentItem();
    if (!node || !trvObject->hasFocus() || trvObject->selectedItems().isEmpty())
        return;
    const WaitCursor wait;
    trvObject->setUpdatesEnabled(false);
    const auto restore = qScopeGuard([this] { trvObject->setUpdatesEnabled(true); });
    const int image = trvObject->node(node)->imageIndex();
    // Started on a column, which the popup has left as the sole selected node: its siblings are
    // toggled on, and the column itself is skipped because toggling would switch it off.
    if (image == kObjTreeColumnImage) {
        QTreeWidgetItem* parent = node->parent();
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i) != node)
                toggle(trvObject, parent->child(i));
        }
        return;
    }
    // Opening the node reads its columns before setExpanded returns, so it has to come before the
    // loop that counts the children.
    if (!node->isExpanded())
        node->setExpanded(true);
    // The table was selected, so this takes it out and leaves just its columns: a table with three
    // columns ends with three nodes selected.
    toggle(trvObject, node);
    for (int i = 0; i < node->childCount(); ++i)
        toggle(trvObject, node->child(i));
}

void TfraMemo::actTreeExpandAllNodeExecute()
{
    QTreeWidgetItem* node = trvObject->currentItem();
    if (!node || !trvObject->hasFocus() || trvObject->selectedItems().isEmpty())
        return;
    if (MsgBox(u"情報を取得するのに時間がかかる可能性があります。\r\nノードをすべて開きますか？"_s,
               MB_ICONWARNING | MB_YESNO) != IDYES)
        return;
    const CancelScope busy;
    // Every node may cost a catalog read: Esc between two nodes stops with what was read.
    const std::function<bool(QTreeWidgetItem*)> expand = [&](QTreeWidgetItem* item) {
        if (pollCancel())
            return false;
        // Must precede the loop: opening the node replaces its placeholder with the real children
        // the loop then visits. Children without children of their own are skipped, as they have
        // nothing to read.
        item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i) {
            if (item->child(i)->childCount() > 0 && !expand(item->child(i)))
                return false;
        }
        return true;
    };
    expand(node);
}

void TfraMemo::actTreeCollapseAllNodeExecute()
{
    QTreeWidgetItem* node = trvObject->currentItem();
    if (!node || !trvObject->hasFocus() || trvObject->selectedItems().isEmpty())
        return;
    const WaitCursor wait;
    trvObject->setUpdatesEnabled(false);
    const auto restore = qScopeGuard([this] { trvObject->setUpdatesEnabled(true); });
    // Closes the children as well, so that reopening the node does not show its old open branches.
    // What was read stays in the tree.
    const std::function<void(QTreeWidgetItem*)> collapse = [&](QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i)
            collapse(item->child(i));
        item->setExpanded(false);
    };
    collapse(node);
}

void TfraMemo::actOpenDefineForTreeExecute()
{
    const QList<QTreeWidgetItem*> selected = trvObject->selectedItems();
    if (selected.size() != 1)
        return;
    QTreeWidgetItem* item = selected.first();
    const int level = levelOf(item);
    // A column has no definition window of its own, so its table or view is opened.
    if (level == 4)
        item = item->parent();
    else if (level != 3)
        return;
    // The image index doubles as the object type, and the grandparent of an object is its
    // database.
    openDefinition(trvObject->node(item)->imageIndex(), item->parent()->parent()->text(0), objectParts(item));
}

void TfraMemo::openDefinition(int objectType, const QString& database, const TqvObjName& parts)
{
    TfrmObject* owner = L_wOwnerForm;
    // A list row without stored keys ends here too, since its name comes out empty.
    if (!owner || parts.Name.isEmpty() || objectType < 0)
        return;
    (void)owner->OpenObject(objectType, database, parts.schema, parts.Name, omDefine, false, 0, QString());
}

// True means the databases were chosen. Without an owner form, or after an error, which is shown
// here, the answer is false and the callers put their combo box back.
bool TfraMemo::chooseDatabases()
{
    try {
        return L_wOwnerForm && TfrmProject::ShowWindow(L_wOwnerForm);
    } catch (const std::exception& e) {
        ShowErrorBox(e, TfrmProject::OpenFailureText());
    }
    return false;
}

void TfraMemo::cmbTreeChange(int index)
{
    if (index == 2) {
        if (!chooseDatabases()) {
            // L_nSchemaDisp still holds the former scope at this point, so it names the entry to
            // go back to.
            const QSignalBlocker quiet(cmbTree);
            cmbTree->setCurrentIndex(L_nSchemaDisp);
            return;
        }
    }
    // Set before the rebuild, because BuildObjectTree takes both the databases and the combo box
    // entry from it.
    L_nSchemaDisp = index;
    ShowObjTree();
    // Saving the scope is optional: without a registry or its key the choice simply holds for this
    // frame.
    if (Registry && Registry->OpenKey(RegistryPath(u"EDITOR"_s), false)) {
        Registry->WriteInteger(u"SchemaDisp"_s, index);
        Registry->CloseKey();
    }
    trvObject->setFocus();
}

// ---- column lookup ----------------------------------------------------------------------

void TfraMemo::cmbListChange(int index)
{
    if (index == 2) {
        if (!chooseDatabases()) {
            const QSignalBlocker quiet(cmbList);
            cmbList->setCurrentIndex(m_listScope);
            return;
        }
    }
    // Remembered as the entry to return to when a later choice fails; SearchColumns reads the
    // combo box itself.
    m_listScope = index;
    ShowObjTree();
    cmbList->setFocus();
}

void TfraMemo::SearchColumns()
{
    TfrmObject* owner = L_wOwnerForm;
    lstObjList->setUpdatesEnabled(false);
    const auto restore = qScopeGuard([this] { lstObjList->setUpdatesEnabled(true); });
    // Cleared before the checks, so a search that cannot run leaves no rows of the previous one
    // behind.
    lstObjList->clear();
    if (!owner)
        return;
    if (owner->DBVer() <= 9) {
        if (IStatusLine* status = StatusLine())
            status->SetMessage(u"逆引き検索はバージョン10 (SQL Server 2008) 以降のサーバーで使用できます。"_s);
        return;
    }
    // The prompt counts as no text only while the flag is set; the same characters typed by the
    // user are searched for.
    const bool placeholder = m_searchPlaceholder && txtListSearch->text() == QStringView(kSearchPlaceholder);
    const QString text = placeholder ? QString() : txtListSearch->text();
    const int scope = cmbList->currentIndex();
    try {
        const WaitCursor wait;
        for (const QString& database : scopeDatabases(scope)) {
            qryObjList.close();
            qryObjList.setSQL(SearchColumnsSql(database, text));
            // The database is selected before the query opens, once for each database in the
            // scope.
            owner->ExecuteSQL(ObjTreeUseSql(database));
            qryObjList.open();
            // Rows are handed to the list after each database, so when a later one fails the
            // results already found stay visible.
            std::vector<TqvListItem> rows;
            for (; !qryObjList.eof(); qryObjList.next()) {
                const QString refDb = qryObjList.field(4).asString();
                const QString refName = qryObjList.field(5).asString();
                TqvListItem row;
                // Scope 1 covers a single database, so its name is left out; in the other scopes
                // the caption reads like "db.schema.name".
                row.caption = scope == 1 ? refName : refDb + u'.' + refName;
                row.imageIndex = ObjectTypeOfXType(qryObjList.field(3).asString());
                row.subItems = QStringList{qryObjList.field(2).asString()};
                // Inserting and opening work from these two keys, database first, because the
                // caption's form depends on the scope.
                row.data = QStringList{refDb, refName};
                rows.push_back(std::move(row));
            }
            qryObjList.close();
            lstObjList->addItems(std::move(rows));
        }
    } catch (const std::exception& e) {
        qryObjList.close();
        MsgBox(ReadFailureMessage(e, u"逆引き検索の結果を読み込めませんでした。"_s), MB_ICONERROR);
    }
}

QString TfraMemo::GetListInsertText() const
{
    QList<TObjListRow> rows;
    for (const int r : lstObjList->selectedRows()) {
        const TqvListItem& item = lstObjList->item(r);
        // value() returns an empty string for a missing key, so a row without data causes no
        // out-of-range access.
        const QStringList keys = item.data.toStringList();
        rows.append({keys.value(0), schemaAndName(keys.value(1))});
    }
    // The current database goes along so that ListInsertText can tell its rows from those of other
    // databases.
    const QString current = L_wOwnerForm ? L_wOwnerForm->dmSQLServer()->DataBase() : QString();
    return ListInsertText(rows, current);
}

void TfraMemo::actOpenDefineForListExecute()
{
    const QList<int> selected = lstObjList->selectedRows();
    if (selected.isEmpty())
        return;
    // The first selected row counts; a double click gets here without the menu's check for a
    // single row.
    const TqvListItem& item = lstObjList->item(selected.first());
    const QStringList keys = item.data.toStringList();
    openDefinition(item.imageIndex, keys.value(0), schemaAndName(keys.value(1)));
}

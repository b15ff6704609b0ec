/*
 * Builds and drives two dependency trees for a database object. ShowData keeps the object's names,
 * gathers Settings, lets buildUsesTree and buildUsedByTree fill CrossNode trees through a
 * ConnectionCrossCatalog, and insertNodes copies these into the widgets. One number serves as icon
 * index and object type, from the filter buttons to the call that opens an object. The menu
 * handlers work on the tree focusedTree() finds, so the signal handlers give a tree the focus
 * first. The chosen databases live in FDbSelectNames and in the registry under a key per server.
 */
#include "objects/common/rcross.h"

#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/fdbselect.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/qvforms.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The hook is one static shared by all frames and made on first use; returning a reference lets
// setOnObjectOpened replace it for each of them.
TfraCross::OpenedHook& openedHook()
{
    // An object opened from the trees joins the main window's recent objects, as one
    // opened from the object list does.
    static TfraCross::OpenedHook hook = [](TfrmObject& owner, int objType, const QString& database,
                                           const QString& schema, const QString& name) {
        owner.mainForm().RecentObjectCheck(&owner, objType, database, schema, name, QString());
    };
    return hook;
}

// Keeps the order of ObjectImages, so a node's object type can be used directly as its image
// index.
QList<QIcon> objectIcons()
{
    QList<QIcon> icons;
    for (int i = 0; i < ObjectImages().count(); ++i)
        icons.append(ObjectImages().icon(i));
    return icons;
}

TqvTreeView* newTree(QWidget* parent, const QString& name)
{
    auto* tree = new TqvTreeView(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setImageList(objectIcons());
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A double click opens the object through popOpenClick, so it must not also fold the node.
    tree->setExpandsOnDoubleClick(false);
    return tree;
}

QWidget* treePanel(QWidget* parent, const QString& name, const QString& caption, QLabel*& header, TqvTreeView*& tree,
                   const QString& treeName)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    header = new QLabel(caption, panel);
    header->setObjectName(name + u"Top"_s);
    header->setFrameShape(QFrame::Panel);
    header->setFrameShadow(QFrame::Raised);
    tree = newTree(panel, treeName);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(tree, 1);
    return panel;
}

// A node's line comes before those of its children: dbo.A with a child dbo.B gives "dbo.A", then a
// TAB and "dbo.B", each ended by CR LF.
void appendTreeText(const QTreeWidgetItem* item, int level, QString& out)
{
    out += QString(level, u'\t') + item->text(0) + u"\r\n"_s;
    for (int i = 0; i < item->childCount(); ++i)
        appendTreeText(item->child(i), level + 1, out);
}

void setSubtreeExpanded(QTreeWidgetItem* item, bool expanded)
{
    for (int i = 0; i < item->childCount(); ++i)
        setSubtreeExpanded(item->child(i), expanded);
    item->setExpanded(expanded);
}

} // namespace

// The form is kept by reference and must outlive the frame. connectSignals comes last because it
// uses the buttons, trees and actions that the two calls before it create.
TfraCross::TfraCross(TqvForm& owner, QWidget* parent) : QFrame(parent ? parent : &owner), m_owner(owner)
{
    setObjectName(u"fraCross"_s);
    createLayout();
    createMenu();
    connectSignals();
}

TfraCross::~TfraCross() = default;

void TfraCross::setOnObjectOpened(OpenedHook hook)
{
    openedHook() = std::move(hook);
}

QString TfraCross::DbSelectKey(const QString& server)
{
    return QString::fromUtf16(kRegistryKey) + u"\\CROSSDB\\"_s + server;
}

void TfraCross::createLayout()
{
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(u"pnlTop"_s);
    auto* grpShowObject = new QGroupBox(u" 表示対象オブジェクト "_s, pnlTop);
    grpShowObject->setObjectName(u"grpShowObject"_s);
    auto* buttons = new QHBoxLayout(grpShowObject);
    const struct {
        QToolButton** button;
        const char16_t* name;
        const char16_t* hint;
        int image;
    } kinds[] = {
        {&btnTree1Table, u"btnTree1Table", u"テーブル", 45},       {&btnTree1Index, u"btnTree1Index", u"インデックス", 46},
        {&btnTree1View, u"btnTree1View", u"ビュー", 47},           {&btnTree1Proc, u"btnTree1Proc", u"プロシージャ", 51},
        {&btnTree1Func, u"btnTree1Func", u"ファンクション", 52},   {&btnTree1Trigger, u"btnTree1Trigger", u"トリガー", 57},
        {&btnTree1Sequence, u"btnTree1Sequence", u"シーケンス", 58}, {&btnTree1Synonym, u"btnTree1Synonym", u"シノニム", 60},
    };
    for (const auto& k : kinds) {
        auto* b = new QToolButton(grpShowObject);
        b->setObjectName(QString::fromUtf16(k.name));
        b->setToolTip(QString::fromUtf16(k.hint));
        b->setIcon(ObjectImages().icon(k.image));
        b->setCheckable(true);
        b->setChecked(true);
        b->setAutoRaise(true);
        // The icon number doubles as the object type; Settings() reads it back from this property
        // to list the kinds to hide. The table button, for one, stands for type 45.
        b->setProperty("objType", k.image);
        buttons->addWidget(b);
        *k.button = b;
    }
    buttons->addStretch();
    btnDbSelect = new QToolButton(pnlTop);
    btnDbSelect->setObjectName(u"btnDbSelect"_s);
    btnDbSelect->setText(u"別DBのオブジェクトを対象にする"_s);
    btnDbSelect->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(grpShowObject);
    top->addStretch();
    top->addWidget(btnDbSelect, 0, Qt::AlignBottom);

    splTree = new QSplitter(Qt::Horizontal, this);
    splTree->setObjectName(u"splTree"_s);
    splTree->setChildrenCollapsible(false);
    // The caption's space between 参 and 照 is an ideographic one.
    pnlTree1 = treePanel(splTree, u"pnlTree1"_s, u" 【 参\u3000照 】"_s, pnlTree1Top, lstTree1, u"lstTree1"_s);
    pnlTree1->setMinimumWidth(30);
    pnlTree2 = treePanel(splTree, u"pnlTree2"_s, u" 【 被参照 】"_s, pnlTree2Top, lstTree2, u"lstTree2"_s);
    splTree->addWidget(pnlTree1);
    splTree->addWidget(pnlTree2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlTop);
    layout->addWidget(splTree, 1);
}

void TfraCross::createMenu()
{
    popTree = new QMenu(this);
    popTree->setObjectName(u"popTree"_s);
    popOpen = popTree->addAction(ObjectImages().icon(17), u"オブジェクト情報を表示"_s);
    popOpen->setObjectName(u"popOpen"_s);
    popTree->addSeparator()->setObjectName(u"popB1"_s);
    popExpand = popTree->addAction(u"開く"_s);
    popExpand->setObjectName(u"popExpand"_s);
    popCollapse = popTree->addAction(u"閉じる"_s);
    popCollapse->setObjectName(u"popCollapse"_s);
    popExpandAll = popTree->addAction(u"全て開く"_s);
    popExpandAll->setObjectName(u"popExpandAll"_s);
    popCollapseAll = popTree->addAction(u"全て閉じる"_s);
    popCollapseAll->setObjectName(u"popCollapseAll"_s);
}

void TfraCross::connectSignals()
{
    connect(btnDbSelect, &QToolButton::clicked, this, [this] { btnDbSelectClick(); });
    connect(popOpen, &QAction::triggered, this, [this] { popOpenClick(); });
    connect(popExpand, &QAction::triggered, this, [this] { popExpandClick(); });
    connect(popCollapse, &QAction::triggered, this, [this] { popCollapseClick(); });
    connect(popExpandAll, &QAction::triggered, this, [this] { popExpandAllClick(); });
    connect(popCollapseAll, &QAction::triggered, this, [this] { popCollapseAllClick(); });
    for (TqvTreeView* tree : {lstTree1, lstTree2}) {
        // popOpenClick takes its node from the focused tree, so the focus is set before the call.
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, tree] {
            tree->setFocus();
            popOpenClick();
        });
        // A right click selects the node under it before the menu shows.
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
            // The menu's actions find their tree by focus too, so it is set even when the click
            // hits no node.
            tree->setFocus();
            if (QTreeWidgetItem* item = tree->itemAt(at))
                tree->setCurrentItem(item);
            popTree->popup(tree->viewport()->mapToGlobal(at));
        });
    }
}

void TfraCross::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    FrameResize();
}

// Each resize of the frame halves the splitter again, undoing a split the user dragged. An odd
// pixel goes to the right: a width of 1006 with a handle of 5 gives 500 and 501.
void TfraCross::FrameResize()
{
    const int half = (splTree->width() - splTree->handleWidth()) / 2;
    splTree->setSizes({half, splTree->width() - splTree->handleWidth() - half});
}

// The names are stored before anything is read, so btnDbSelectClick can repeat the call for the
// same object. Without an owner form nothing changes, and the trees keep what they show.
void TfraCross::ShowData(const QString& DataBase, const QString& Schema, const QString& ObjName)
{
    TfrmObject* owner = m_owner.OwnerForm();
    if (!owner)
        return;
    const int objType = m_owner.ObjType();
    FSchema = Schema;
    FObjName = ObjName;
    FDatabase = DataBase;
    const ServerKind server = owner->serverKind();
    btnDbSelect->setVisible(!server.azure && server.version >= 10);
    btnTree1Synonym->setEnabled(server.version >= 9);
    btnTree1Sequence->setEnabled(server.version >= 11 && !server.azure);

    const CancelScope busy;
    for (TqvTreeView* tree : {lstTree1, lstTree2}) {
        tree->setUpdatesEnabled(false);
        tree->clear();
    }
    // Runs on every way out, also when a catalog error leaves the method; without it the trees
    // would stay frozen. It is declared before the build calls, so painting resumes only after
    // they have filled the trees.
    const auto thaw = qScopeGuard([this] {
        lstTree1->setUpdatesEnabled(true);
        lstTree2->setUpdatesEnabled(true);
    });
    const CrossSettings settings = Settings();
    ConnectionCrossCatalog catalog(owner->dmSQLServer()->Connection(), server);

    // Fills one tree through walk, which is buildUsesTree or buildUsedByTree, and returns its
    // result: false when the user cancelled. The root stands for the object itself and is shown
    // even if nothing was found under it.
    const auto build = [&](TqvTreeView* tree, const auto& walk) {
        CrossNode root;
        root.text = Schema + u'.' + ObjName;
        root.image = objType;
        root.schema = Schema;
        root.name = ObjName;
        // What was read before a failure or Esc stays on show.
        const auto show = qScopeGuard([&] {
            insertNodes(tree, nullptr, root);
            // Sub-items only carry the keys of opening; the text takes the whole width.
            tree->setColumnCount(1);
            tree->header()->setStretchLastSection(true);
            tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
            tree->expandAll();
        });
        return walk(catalog, settings, DataBase, Schema, ObjName, root);
    };
    // A cancelled first walk skips the second, which leaves the right tree cleared; a thrown error
    // skips it as well.
    if (build(lstTree1, buildUsesTree))
        build(lstTree2, buildUsedByTree);
}

// Copies node first and then its children, in the order the walk found them. popOpenClick reads
// back what is stored here: Data and Data2 hold schema and name, and the sub-items, where there
// are any, also the database.
void TfraCross::insertNodes(TqvTreeView* tree, TqvTreeNode* parent, const CrossNode& node)
{
    TqvTreeNode* item = tree->addNode(parent, node.text);
    item->setImageIndex(node.image);
    item->Data = node.schema;
    item->Data2 = node.name;
    if (!node.subItems.isEmpty())
        item->setSubItems(node.subItems);
    for (const CrossNode& child : node.children)
        insertNodes(tree, item, child);
}

namespace {

// The list is one registry value with CR LF between the names; empty parts are dropped, so a
// missing or empty value gives an empty list.
QStringList savedDbSelectNames(TfrmObject& owner)
{
    TqvRegistry reg;
    QStringList names;
    if (reg.OpenKey(TfraCross::DbSelectKey(owner.dmSQLServer()->Server()), false)) {
        names = reg.GetString(u"DataBase"_s, QString()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        reg.CloseKey();
    }
    return names;
}

QStringList accessibleDbSelectNames(TfrmObject& owner, const QStringList& names)
{
    // An empty list returns at once and saves asking the owner for its databases.
    if (names.isEmpty())
        return names;
    QStringList accessible;
    owner.GetDatabase(accessible);
    return pruneDbSelectNames(names, accessible);
}

} // namespace

void TfraCross::loadDbSelectNames(TfrmObject& owner)
{
    if (FDbSelectNames.isEmpty())
        FDbSelectNames = savedDbSelectNames(owner);
    FDbSelectNames = accessibleDbSelectNames(owner, FDbSelectNames);
}

// Changes the frame as well: loadDbSelectNames rewrites FDbSelectNames before it is copied.
CrossSettings TfraCross::Settings()
{
    TfrmObject* owner = m_owner.OwnerForm();
    if (!owner)
        return {};
    loadDbSelectNames(*owner);
    CrossSettings settings;
    settings.server = owner->serverKind();
    settings.crossLevel = Option.CrossLevel;
    settings.dbSelectNames = FDbSelectNames;
    settings.cancelled = [] { return pollCancel(); };
    // btnDbSelect is also a child of pnlTop but is not checkable, so without the test it would
    // count as unchecked and, lacking objType, add type 0 to the hidden ones.
    for (QToolButton* b : pnlTop->findChildren<QToolButton*>())
        if (b != btnDbSelect && !b->isChecked())
            settings.hiddenTypes.insert(b->property("objType").toInt());
    return settings;
}

// Leaves hiddenTypes empty, which hides nothing, and reads the saved names without touching a
// frame's FDbSelectNames.
CrossSettings TfraCross::DefaultSettings(TfrmObject& owner)
{
    CrossSettings settings;
    settings.server = owner.serverKind();
    settings.crossLevel = Option.CrossLevel;
    settings.dbSelectNames = accessibleDbSelectNames(owner, savedDbSelectNames(owner));
    settings.cancelled = [] { return pollCancel(); };
    return settings;
}

void TfraCross::saveDbSelectNames(TfrmObject& owner) const
{
    TqvRegistry reg;
    if (reg.OpenKey(DbSelectKey(owner.dmSQLServer()->Server()), true)) {
        reg.WriteString(u"DataBase"_s, FDbSelectNames.join(u"\r\n"_s));
        reg.CloseKey();
    }
}

// When ShowWindow returns false, nothing is read again or saved.
void TfraCross::btnDbSelectClick()
{
    TfrmObject* owner = m_owner.OwnerForm();
    if (!owner || !Tfrmdbselect::ShowWindow(owner, FDatabase, FDbSelectNames))
        return;
    RunUserAction([this] { ShowData(FDatabase, FSchema, FObjName); }, u"依存関係を取得できませんでした。"_s);
    saveDbSelectNames(*owner);
}

TqvTreeView* TfraCross::focusedTree() const
{
    if (lstTree1->hasFocus())
        return lstTree1;
    if (lstTree2->hasFocus())
        return lstTree2;
    // Offscreen and before the window is active no widget holds the focus: the tree that
    // would get it is the focus widget of the window.
    QWidget* focus = window()->focusWidget();
    if (focus == lstTree1 || focus == lstTree2)
        return static_cast<TqvTreeView*>(focus);
    return nullptr;
}

void TfraCross::popOpenClick()
{
    TfrmObject* owner = m_owner.OwnerForm();
    TqvTreeView* tree = focusedTree();
    TqvTreeNode* node = tree ? tree->selectedNode() : nullptr;
    if (!owner || !node)
        return;
    // The parts as read: "a.b.t" may be schema "a.b" and name "t".
    QString schema = node->Data.toString();
    QString name = node->Data2.toString();
    QString database;
    const QStringList& sub = node->SubItems();
    // The two trees order their sub-items differently: left is schema, name, database, as in dbo,
    // T, Sales; right is database, schema, name, as in Sales, dbo, V. A right node without
    // sub-items keeps Data and Data2. value() gives an empty string for a missing entry, so a left
    // node without sub-items ends at the check below.
    if (tree == lstTree1) {
        schema = sub.value(0);
        name = sub.value(1);
        database = sub.value(2);
    } else if (!sub.isEmpty()) {
        database = sub.value(0);
        schema = sub.value(1);
        name = sub.value(2);
    }
    if (schema.isEmpty() || name.isEmpty())
        return;
    if (database.isEmpty())
        database = FDatabase;
    // A window that does not open (an object gone since the tree was read) tells it itself.
    owner->OpenObject(node->imageIndex(), database, schema, name, Option.OpenMode, true, 0, QString());
    // An empty hook turns this step off; calling an empty std::function would throw.
    if (openedHook())
        RunUserAction([&] { openedHook()(*owner, node->imageIndex(), database, schema, name); });
}

void TfraCross::popExpandClick()
{
    if (TqvTreeView* tree = focusedTree())
        if (TqvTreeNode* node = tree->selectedNode())
            node->setExpanded(true);
}

void TfraCross::popCollapseClick()
{
    if (TqvTreeView* tree = focusedTree())
        if (TqvTreeNode* node = tree->selectedNode())
            node->setExpanded(false);
}

// Starts at the selected node, so the rest of the tree keeps its state; without a focused tree or
// a selection nothing happens.
void TfraCross::popExpandAllClick()
{
    TqvTreeView* tree = focusedTree();
    if (TqvTreeNode* node = tree ? tree->selectedNode() : nullptr)
        setSubtreeExpanded(node, true);
}

// The nodes below are collapsed too, so opening this one again shows just its direct children.
void TfraCross::popCollapseAllClick()
{
    TqvTreeView* tree = focusedTree();
    if (TqvTreeNode* node = tree ? tree->selectedNode() : nullptr)
        setSubtreeExpanded(node, false);
}

// Walks the items, not what is visible, so collapsed branches are in the text as well. The tab
// count comes from the depth in the widget, starting at 0 for the root.
QString TfraCross::TreeText(const TqvTreeView* tree) const
{
    QString out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        appendTreeText(tree->topLevelItem(i), 0, out);
    return out;
}

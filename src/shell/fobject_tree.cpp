// The object tree of a connection window: its rebuild, its tool bar and its popup.
#include "shell/fobject.h"

#include "controls/qvcomctrls.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "platform/settings/settingsstore.h"
#include "shell/dsqlserver.h"
#include "shell/flogon.h"
#include "shell/fmain.h"
#include "shell/fmain_actions.h"
#include "shell/fproject.h"
#include "shell/fproject_model.h"
#include "shell/shell_sql.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The delay between a change of the tree's selection and the refill of the list, so that
// moving through the tree with the keys refills the list once where the user stops.
constexpr int kTreeChangeDelayMs = 50;

struct TreeItemDef {
    const char16_t* name;
    const char16_t* caption;
};

// The popup in its order; a null name is a separator.
constexpr TreeItemDef kTreeItems[] = {
    {u"actLogon", u"接続(&C)"},
    {u"actNew", u"新規作成(&N)"},
    {nullptr, nullptr},
    {u"actUser", u"ユーザー情報(&U)"},
    {u"actSession", u"プロセス情報(&S)"},
    {u"actLock", u"ロック情報(&L)"},
    {u"actStorage", u"ファイルグループ情報(&F)"},
    {u"actDatabase", u"データベース情報(&D)"},
    {u"actJob", u"ジョブ情報(&J)"},
    {nullptr, nullptr},
    {u"actBackUp", u"バックアップ(&B)"},
    {u"actRestore", u"復元(&R)"},
    {u"actDetach", u"デタッチ(&T)"},
};

// Commands that Azure SQL Database does not offer.
bool serverSideCommand(const QString& name)
{
    return name != u"actLogon"_s && name != u"actNew"_s && name != u"actUser"_s && name != u"actDatabase"_s;
}

QHash<QString, TfrmObject::TreeCommand>& treeCommands()
{
    static QHash<QString, TfrmObject::TreeCommand> commands;
    return commands;
}

int levelOf(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}

} // namespace

void TfrmObject::SetTreeCommand(const QString& actionName, TreeCommand command)
{
    if (command)
        treeCommands().insert(actionName, std::move(command));
    else
        treeCommands().remove(actionName);
}

void TfrmObject::setUpTree()
{
    QList<QIcon> images;
    for (int i = 0; i < m_main.imgMain().count(); ++i)
        images.append(m_main.imgMain().icon(i));
    m_lstTree->setImageList(images);
    m_lstTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // One column as wide as its longest caption; a narrow panel scrolls instead of cutting names.
    m_lstTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    m_popTree = new QMenu(this);
    m_popTree->setObjectName(u"popTree"_s);
    for (const TreeItemDef& def : kTreeItems) {
        if (!def.name) {
            m_popTree->addSeparator();
            continue;
        }
        auto* action = new QAction(QString::fromUtf16(def.caption), this);
        const QString name = QString::fromUtf16(def.name);
        action->setObjectName(name);
        m_popTree->addAction(action);
        // Their keys (copied by SetShortCut) act while the tree has the focus.
        action->setShortcutContext(Qt::WidgetShortcut);
        m_lstTree->addAction(action);
        if (name == u"actLogon"_s)
            connect(action, &QAction::triggered, this, &TfrmObject::actLogonExecute);
        else if (name == u"actNew"_s)
            connect(action, &QAction::triggered, this, [this] { actNewExecute(); });
        else
            connect(action, &QAction::triggered, this, [this, name] { runTreeCommand(name); });
    }
    TreeAction(u"actDetach"_s)->setToolTip(u"デタッチ"_s);
    TreeAction(u"actDetach"_s)->setStatusTip(u"データベースのデタッチを行ないます。"_s);
}

void TfrmObject::connectTreeSignals()
{
    m_treeChangeDelay = new QTimer(this);
    m_treeChangeDelay->setSingleShot(true);
    m_treeChangeDelay->setInterval(kTreeChangeDelayMs);
    connect(m_treeChangeDelay, &QTimer::timeout, this, &TfrmObject::lstTreeChange);
    m_treeChange = connect(m_lstTree, &QTreeWidget::currentItemChanged, m_treeChangeDelay, qOverload<>(&QTimer::start));

    connect(m_btnTree1, &QToolButton::clicked, this, &TfrmObject::btnTreeClick);
    connect(m_btnTree2, &QToolButton::clicked, this, &TfrmObject::btnTreeClick);
    connect(m_btnLevel0, &QToolButton::clicked, this, &TfrmObject::btnLevel0Click);
    connect(m_btnLevel1, &QToolButton::clicked, this, &TfrmObject::btnLevel1Click);
    connect(m_cmbTree, &QComboBox::activated, this, &TfrmObject::cmbTreeChange);
    connect(m_lstTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right click selects the node under it before the popup reads the selection.
        if (QTreeWidgetItem* item = m_lstTree->itemAt(pos))
            m_lstTree->setCurrentItem(item);
        popTreePopup();
        m_popTree->exec(m_lstTree->viewport()->mapToGlobal(pos));
    });
}

QAction* TfrmObject::TreeAction(const QString& name) const
{
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

TreeOrder TfrmObject::treeOrder() const
{
    return m_btnTree2->isChecked() ? TreeOrder::KindsFirst : TreeOrder::DatabasesFirst;
}

// ---- rebuild ----------------------------------------------------------------------------

void TfrmObject::ShowTree()
{
    const WaitCursor wait;
    ObjectTreeInput in;
    GetDatabase(in.databases);
    in.server = m_dm->Server();
    in.loginDatabase = m_dm->DataBase();
    in.chosen = ReadChosenDatabases(m_dm->Server());
    in.disp = Disp;
    in.order = treeOrder();
    in.userFirst = Option.UserFirst;
    in.kind = ServerKind{m_dbVer, m_isAzure};

    // The start node is selected with the change event detached, so a rebuild never refills
    // the list; a change still pending belongs to a node that is about to go.
    disconnect(m_treeChange);
    m_treeChangeDelay->stop();
    m_lstTree->setUpdatesEnabled(false);
    struct Reattach {
        TfrmObject& w;
        ~Reattach()
        {
            w.m_treeChange = QObject::connect(w.m_lstTree, &QTreeWidget::currentItemChanged, w.m_treeChangeDelay,
                                     qOverload<>(&QTimer::start));
            w.m_lstTree->setUpdatesEnabled(true);
        }
    } reattach{*this};
    m_frSelected = nullptr;
    m_lstTree->clear();

    // The version only decorates the server node; a server that will not tell leaves "()".
    try {
        in.productVersion = ReadFirstValue(m_dm->qryGeneral(), TreeVersionSql()).value_or(QString());
    } catch (const DbError&) {
        // "()" shows that the version is not known.
    }
    fillTree(BuildObjectTree(in, ShownObjectKinds(Option, in.kind)));
}

void TfrmObject::fillTree(const ObjectTreeNode& server)
{
    TqvTreeNode* selected = nullptr;
    const std::function<void(QTreeWidgetItem*, const ObjectTreeNode&)> add = [&](QTreeWidgetItem* parent,
                                                                               const ObjectTreeNode& n) {
        TqvTreeNode* node = m_lstTree->addNode(parent, n.caption);
        node->setImageIndex(n.image);
        for (const ObjectTreeNode& child : n.children)
            add(node, child);
        if (n.expand)
            node->setExpanded(true);
        if (n.select && !selected)
            selected = node;
    };
    add(nullptr, server);
    if (selected) {
        m_lstTree->setCurrentItem(selected);
        m_lstTree->scrollToItem(selected, QAbstractItemView::PositionAtTop);
    }
}

void TfrmObject::lstTreeChange()
{
    // The delay runs out while another statement of the session waits on the server (timers
    // run during a wait): the refill waits its turn rather than meet the waiting session's
    // refusal.
    if (dmSQLServer() && dmSQLServer()->Connection().waiting()) {
        m_treeChangeDelay->start();
        return;
    }
    RefillList();
}

void TfrmObject::RefillList()
{
    refillTold(false);
}

void TfrmObject::refillTold(bool IsGrep)
{
    // Called from the user's clicks and keys. The refill tells the reads the server refused
    // itself; anything else that stops it is told here, and the list keeps what it has.
    RunUserAction([this, IsGrep] { ShowObject(IsGrep); }, u"オブジェクト一覧を取得できませんでした。"_s);
}

void TfrmObject::ShowTreeTold()
{
    RunUserAction([this] { ShowTree(); }, u"オブジェクトツリーを表示できませんでした。"_s);
}

// ---- tool bar ---------------------------------------------------------------------------

void TfrmObject::btnTreeClick()
{
    const bool databasesFirst = m_btnTree1->isChecked();
    Option.TreeSort = databasesFirst ? 0 : 1;
    m_btnLevel1->setToolTip(databasesFirst ? u"ユーザー選択時にオブジェクト一覧を表示する"_s
                                           : u"オブジェクトタイプ選択時にオブジェクト一覧を表示する"_s);
    ShowTreeTold();
}

void TfrmObject::btnLevel0Click()
{
    Option.ShowLevel0 = m_btnLevel0->isChecked();
}

void TfrmObject::btnLevel1Click()
{
    Option.ShowLevel1 = m_btnLevel1->isChecked();
}

void TfrmObject::cmbTreeChange(int index)
{
    if (!m_isAzure && index == kDispChosen) {
        bool confirmed = false;
        RunUserAction([&] { confirmed = TfrmProject::ShowWindow(this); },
                      TfrmProject::OpenFailureText());
        if (!confirmed) {
            m_cmbTree->setCurrentIndex(Disp);
            m_lstTree->setFocus();
            return;
        }
    }
    Disp = m_isAzure ? kDispLogin : index;
    ShowTreeTold();
    m_lstTree->setFocus();
}

// ---- popup ------------------------------------------------------------------------------

void TfrmObject::popTreePopup()
{
    m_frSelected = m_lstTree->selectedNode();
    const int image = m_frSelected ? m_frSelected->imageIndex() : -1;
    const int level = m_frSelected ? levelOf(m_frSelected) : -1;
    const TreePopupState state = TreePopupFor(image, level, treeOrder(), m_isAzure);

    bool firstSeparator = true;
    for (QAction* a : m_popTree->actions()) {
        const QString name = a->objectName();
        if (a->isSeparator()) {
            // The first separator belongs to the database commands, the second always shows.
            a->setVisible(!firstSeparator || state.databaseItems);
            firstSeparator = false;
            continue;
        }
        if (name == u"actNew"_s) {
            a->setVisible(state.newVisible && m_frSelected);
            a->setIcon(m_main.imgMain().icon(image));
            a->setData(image);
            continue;
        }
        a->setVisible(state.databaseItems);
        bool enabled = !serverSideCommand(name) || state.serverCommands;
        if (name != u"actLogon"_s)
            enabled = enabled && treeCommands().contains(name);
        a->setEnabled(enabled);
    }
}

void TfrmObject::actLogonExecute()
{
    Connection& c = m_dm->Connection();
    TfrmLogon::ShowWindow(m_main, m_dm->DataBase(), g_UserID, QString(), m_dm->Server(), false,
                          c.param(u"ODBCDriver"_s));
}

void TfrmObject::actNewExecute()
{
    actNewExecute(TreeAction(u"actNew"_s));
}

void TfrmObject::runTreeCommand(const QString& actionName)
{
    const auto it = treeCommands().constFind(actionName);
    if (!m_frSelected || it == treeCommands().cend())
        return;
    // Copied: the window that opens may replace the command while it runs.
    const TreeCommand command = it.value();
    const QAction* action = TreeAction(actionName);
    RunUserAction([&] { command(*this, m_frSelected->text(0)); },
                  CommandFailureText(action ? action->text() : actionName));
}

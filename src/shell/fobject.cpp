/*
 * Builds the object list window of one connection and passes its user commands and reports on to
 * registered functions. The constructor makes the data module from the given connection, binds the
 * window's queries to it, and then lays out a tree panel and a list panel side by side in a
 * splitter. The find controls all lead to RefillList. Menu items are copied from the main window's
 * menus, and a click on a copy reaches a function shared by all windows, which gets this window as
 * its argument. BroadcastDBChange works on the main window's children instead.
 */
#include "shell/fobject.h"

#include "controls/qvcomctrls.h"
#include "core/qvsub_options.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject_print.h"
#include "shell/shell_sql.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

namespace {

QToolButton* toolButton(QWidget* parent, const TfrmMain& main, int image, const QString& hint, bool checkable)
{
    auto* button = new QToolButton(parent);
    button->setIcon(main.imgMain().icon(image));
    button->setToolTip(hint);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    return button;
}

} // namespace

void BroadcastDBChange(TfrmMain& main)
{
    // A window may close in answer; guarded pointers skip it.
    std::vector<QPointer<QWidget>> children;
    // The list is taken before any call is made, because DBChange may change the set of child
    // windows.
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList(QMdiArea::CreationOrder))
        children.emplace_back(sub->widget());
    for (const QPointer<QWidget>& child : children) {
        // The cast gives null both for a child that has closed meanwhile and for one that is no
        // IQvForm, so both are passed over.
        if (auto* form = dynamic_cast<IQvForm*>(child.data()))
            form->DBChange();
    }
}

TfrmObject::TfrmObject(TfrmMain& main, std::unique_ptr<Connection> connection)
    : m_main(main), m_dm(new TdmSQLServer(&main, std::move(connection)))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(main.imgMain().icon(94));
    Connection& c = m_dm->Connection();
    // All of these queries work on the one connection of the module, so they share its session and
    // its transaction.
    for (auto* q : {&m_qryObject, &m_qryExec, &m_qryIdxFragment, &m_qryIdxCol, &m_qryFragmentPerms})
        *q = std::make_unique<Query>(&c);
    m_qryExec->setParamCreation(false);
    createLayout();
    InstallPrintCommand(*this);
    createObjectMenu();
}

TfrmObject::~TfrmObject()
{
    // The queries are bound to the module's connection, which outlives this window.
    m_qryObject.reset();
    m_qryExec.reset();
    m_qryIdxFragment.reset();
    m_qryIdxCol.reset();
    m_qryFragmentPerms.reset();
    // The action is held by the task bar, which may have destroyed it already; the guarded pointer
    // is then null and the delete does nothing.
    delete m_taskAction;
}

void TfrmObject::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Together with the minimum width of 30 set on the tree panel, this keeps the user from
    // dragging the tree away completely.
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);

    m_splitter->setObjectName(u"spl1"_s);
    auto* treePanel = new QWidget(m_splitter);
    treePanel->setObjectName(u"pnlTree"_s);
    treePanel->setMinimumWidth(30);
    m_pnlTree = treePanel;
    auto* treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    // Must run before the next line, which adds the m_pnlTool it creates; createFindPanel stands
    // in the same relation to m_pnlFind below.
    createToolBar();
    treeLayout->addWidget(m_pnlTool);
    m_lstTree = new TqvTreeView(treePanel);
    m_lstTree->setObjectName(u"lstTree"_s);
    m_lstTree->setHeaderHidden(true);
    treeLayout->addWidget(m_lstTree);
    setUpTree();
    // Comes after createToolBar has set the initial checks and filled the combo box, so those
    // settings cannot reach a slot connected here.
    connectTreeSignals();

    auto* listPanel = new QWidget(m_splitter);
    auto* listLayout = new QVBoxLayout(listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    createFindPanel();
    listLayout->addWidget(m_pnlFind);
    m_lstObject = new TqvListView(listPanel);
    m_lstObject->setObjectName(u"lstObject"_s);
    m_lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstObject->setDragEnabled(true);
    InstallListDrawing();
    listLayout->addWidget(m_lstObject);
    // Index 1 is the list panel: it takes the extra width when the window grows, while the tree
    // panel keeps its own.
    m_splitter->setStretchFactor(1, 1);

    // Both menus start empty; SetCommandList and SetReportList fill them, and refill them whenever
    // they are called again.
    m_mnuCommand = new QMenu(u"ユーザーコマンド(&U)"_s, this);
    m_mnuReport = new QMenu(u"レポート(&R)"_s, this);
}

void TfrmObject::createToolBar()
{
    m_pnlTool = new QToolBar(this);
    m_pnlTool->setObjectName(u"pnlTool"_s);
    m_btnTree1 = toolButton(m_pnlTool, m_main, 121, u"データベース→オブジェクト順に表示"_s, true);
    m_btnTree2 = toolButton(m_pnlTool, m_main, 122, u"オブジェクト→データベース順に表示"_s, true);
    // Auto-exclusive buttons under the same parent form one group, so checking one order unchecks
    // the other. The two level buttons lack the setting and switch independently.
    m_btnTree1->setAutoExclusive(true);
    m_btnTree2->setAutoExclusive(true);
    m_btnTree1->setChecked(true);
    m_btnLevel0 = toolButton(m_pnlTool, m_main, 123, u"サーバー選択時にオブジェクト一覧を表示する"_s, true);
    m_btnLevel1 = toolButton(m_pnlTool, m_main, 94, u"データベース選択時に従属オブジェクトを表示する"_s, true);
    m_btnLevel0->setChecked(true);
    m_btnLevel1->setChecked(true);
    m_cmbTree = new QComboBox(m_pnlTool);
    m_cmbTree->setObjectName(u"cmbTree"_s);
    // The item index is the display mode kept in Disp (0 all databases, 1 the logon database, 2
    // chosen), so the order of these texts must not change.
    m_cmbTree->addItems({u"すべてのDB"_s, u"ログインDB"_s, u"設定"_s});
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnTree1, m_btnTree2, m_btnLevel0, m_btnLevel1})
        m_pnlTool->addWidget(w);
    m_pnlTool->addWidget(new QLabel(u"表示"_s, m_pnlTool));
    m_pnlTool->addWidget(m_cmbTree);
}

void TfrmObject::createFindPanel()
{
    m_pnlFind = new QWidget(this);
    m_pnlFind->setObjectName(u"pnlFind"_s);
    auto* findLayout = new QHBoxLayout(m_pnlFind);
    findLayout->setContentsMargins(2, 2, 2, 2);
    m_btnWhere = toolButton(m_pnlFind, m_main, 23, u"オブジェクト名検索"_s, false);
    m_btnGrep = toolButton(m_pnlFind, m_main, 24, u"全文検索"_s, false);
    m_cmbFind = new QComboBox(m_pnlFind);
    m_cmbFind->setObjectName(u"cmbFind"_s);
    // Needed before the line edit is used below: a combo box that is not editable has none, and
    // lineEdit would return null.
    m_cmbFind->setEditable(true);
    m_cmbFind->setMaxVisibleItems(20);
    // Without a completer the search text stays exactly as typed instead of being completed to an
    // earlier entry.
    m_cmbFind->setCompleter(nullptr);
    m_btnShowFragment = toolButton(m_pnlFind, m_main, 138, u"断片化の割合を表示します。(インデックス一覧)"_s, true);
    findLayout->addWidget(m_btnWhere);
    findLayout->addWidget(m_btnGrep);
    findLayout->addWidget(m_cmbFind, 1);
    findLayout->addWidget(m_btnShowFragment);
    // The history is kept by the refill itself, in its own order.
    m_cmbFind->setInsertPolicy(QComboBox::NoInsert);
    connect(m_cmbFind->lineEdit(), &QLineEdit::returnPressed, this, &TfrmObject::RefillList);
    connect(m_btnWhere, &QToolButton::clicked, this, &TfrmObject::RefillList);
    // The clicked signal comes from the user's click and not from setChecked, so code can set the
    // button without starting a refill.
    connect(m_btnShowFragment, &QToolButton::clicked, this, &TfrmObject::RefillList);
}

// ---- IObjectListWindow ------------------------------------------------------------------

QString TfrmObject::GetConnectInfo(const QString& Schema, const QString& ObjectName, bool IsAddDB) const
{
    return ConnectInfo(m_dm->Login(), m_dm->Server(), m_dm->DataBase(), Schema, ObjectName, IsAddDB);
}

int TfrmObject::ObjectCount() const
{
    return m_lstObject->count();
}

int TfrmObject::SelectedObjectCount() const
{
    return int(m_lstObject->selectedRows().size());
}

namespace {
// Copies the items of a main-window menu above its first separator (the user commands or
// reports; the fixed items follow it) into the window's own, each calling back with itself.
void copyMenu(const QMenu* from, QMenu* to, const std::function<void(QAction*)>& onClick)
{
    // Clearing deletes the copies of the previous call, so repeated calls do not pile up items. It
    // comes before the null test, so a missing source menu leaves an empty one.
    to->clear();
    if (!from)
        return;
    for (QAction* source : from->actions()) {
        // With the items A, B, a separator and C, only A and B are copied.
        if (source->isSeparator())
            break;
        QAction* copy = to->addAction(source->icon(), source->text());
        copy->setShortcut(source->shortcut());
        copy->setData(source->data());
        // Text, shortcut and enabled state are taken as they are now; a later change in the main
        // window's menu shows here only after another copy.
        copy->setEnabled(source->isEnabled());
        QObject::connect(copy, &QAction::triggered, to, [copy, onClick] { onClick(copy); });
    }
}
}

void TfrmObject::SetCommandList()
{
    // The command's name travels in the item's data: its caption shows "&" doubled.
    copyMenu(m_main.mnuCommandMenu(), m_mnuCommand, [this](QAction* a) { UserCommandClick(a->data().toString()); });
}

void TfrmObject::SetReportList()
{
    // A report is identified by its caption, and the number in the item's data goes along as the
    // output type; a user command is identified by its data alone.
    copyMenu(m_main.mnuReportMenu(), m_mnuReport,
             [this](QAction* a) { ReportClick(a->text(), a->data().toInt()); });
}

namespace {
// A static inside the function is created on first use, so a registration made during program
// start works whatever the order of initialization. There is one runner for all windows.
TfrmObject::UserCommandRunner& userCommandRunner()
{
    static TfrmObject::UserCommandRunner runner;
    return runner;
}
} // namespace

void TfrmObject::SetUserCommandRunner(UserCommandRunner runner)
{
    // A new runner replaces the earlier one, and an empty function takes it away.
    userCommandRunner() = std::move(runner);
}

void TfrmObject::UserCommandClick(const QString& caption)
{
    // Copied: a run may open windows that register again.
    if (const UserCommandRunner run = userCommandRunner())
        run(*this, caption);
}

namespace {
// Kept in the same way as the user command runner: one for the whole program, created on first
// use.
TfrmObject::ReportCommand& reportCommand()
{
    static TfrmObject::ReportCommand command;
    return command;
}
} // namespace

void TfrmObject::SetReportCommand(ReportCommand command)
{
    reportCommand() = std::move(command);
}

void TfrmObject::ReportClick(const QString& caption, int outputType)
{
    // Copied: a report may open windows whose libraries register again.
    if (const ReportCommand run = reportCommand())
        run(*this, caption, outputType);
}

void TfrmObject::Reload()
{
    // False keeps the find box's condition in force, unlike RefillForGrep, which passes true. An
    // error goes on to the caller.
    ShowObject(false);
}

QToolButton* TfrmObject::FTaskButton() const
{
    // Gives null when the task bar has destroyed the action, or when the action or its widget is
    // of another type, so callers must test the result.
    auto* action = qobject_cast<QWidgetAction*>(m_taskAction.data());
    return action ? qobject_cast<QToolButton*>(action->defaultWidget()) : nullptr;
}

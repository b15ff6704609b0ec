// The table window's command bar and menu, its constraint list's commands (open, new, drop,
// enable, disable) and its report items.
#include "objects/tables/ftable.h"
#include "objects/tables/reportitems.h"

#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/tables/ftable_const_build.h"
#include "objects/tables/ftable_load.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Arranges the table window's command bar and tool menu, runs the commands of its constraint list
// and fills its report items. connectConstraintList ties the menu, double click and keys to shared
// handlers. Open and new go to the owner window; drop, enable and disable build a
// ConstraintListCommand that runConstraintCommand asks about, executes and follows with a reload
// of the list. The report hooks sit in one function-local static shared by the table windows, so
// SetReportHooks has to run before SetReportList for its hooks to count there.
TfrmTable::ReportHooks& reportHooks()
{
    static TfrmTable::ReportHooks hooks;
    return hooks;
}

// Hands the list's key presses to the window before the tree sees them.
class KeyForwarder final : public QObject {
public:
    // The parent owns the filter, so it is deleted together with the list it is created for.
    KeyForwarder(QObject* parent, std::function<bool(const QKeyEvent*)> onKey)
        : QObject(parent), m_onKey(std::move(onKey))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type test comes first because the cast is valid for key events alone; a true result
        // from the callback swallows the key.
        if (event->type() == QEvent::KeyPress && m_onKey(static_cast<const QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QKeyEvent*)> m_onKey;
};

ConstraintNode nodeOf(const TqvTreeNode& node)
{
    // QStringList::value gives an empty string for a missing sub item, so a node with fewer of
    // them does not fail.
    const QStringList& sub = node.SubItems();
    return ConstraintNode{node.text(0), node.imageIndex(), sub.value(0), sub.value(1), sub.value(2), sub.value(3)};
}

} // namespace

// ---- command bar and menu ----------------------------------------------------------------------

void TfrmTable::arrangeCommands()
{
    // Finds the bar's button through its default action; null when the bar has none for it.
    const auto buttonOf = [this](QAction* action) -> QWidget* {
        for (QToolButton* button : tolCmd->buttons()) {
            if (button->defaultAction() == action)
                return button;
        }
        return nullptr;
    };
    tolCmd->reorder({buttonOf(actCompile), buttonOf(actDataGenerate), buttonOf(actOutput), buttonOf(actDelete),
                     buttonOf(actRefresh), buttonOf(actExit)});
    tolCmd->addSeparator();
    // The name boxes stand in the bar, right of the commands.
    tolCmd->addWidget(pnlName);

    // Cleared first so that a second call does not double the entries.
    mnuTool->clear();
    mnuTool->addAction(actCompile);
    mnuTool->addAction(actDelete);
    mnuTool->addAction(actDataGenerate);
    mnuTool->addSeparator();
    mnuTool->addAction(actPrint);
}

// ---- constraint list ---------------------------------------------------------------------------

void TfrmTable::connectConstraintList()
{
    // The selected node keeps the highlight while the focus is elsewhere, in white text.
    QPalette palette = lstConst->palette();
    // Read before the loop, so the inactive group gets the active group's colour.
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    lstConst->setPalette(palette);

    connect(popConst, &QMenu::aboutToShow, this, &TfrmTable::popConstPopup);
    connect(mnuConstOpen, &QAction::triggered, this, &TfrmTable::mnuConstOpenClick);
    connect(mnuConstDelete, &QAction::triggered, this, &TfrmTable::mnuConstDeleteClick);
    connect(mnuConstNew, &QAction::triggered, this, &TfrmTable::mnuConstNewClick);
    connect(mnuConstEnable, &QAction::triggered, this, &TfrmTable::mnuConstEnableClick);
    connect(mnuConstDisable, &QAction::triggered, this, &TfrmTable::mnuConstDisableClick);
    connect(lstConst, &QTreeWidget::itemDoubleClicked, this, [this] { mnuConstOpenClick(); });
    lstConst->installEventFilter(
        new KeyForwarder(lstConst, [this](const QKeyEvent* event) { return lstConstKeyDown(event); }));
}

// Works out the menu state anew at each opening, because the selection and the objects' states
// change in between. Without a selected node the optional stays empty and the commands are off.
void TfrmTable::popConstPopup()
{
    std::optional<ConstraintListSelection> selection;
    if (const TqvTreeNode* node = lstConst->selectedNode()) {
        const QStringList& sub = node->SubItems();
        // A node with a parent is an object (level 1), one without is a group (level 0). Sub items
        // 0 and 2 carry the kind and the state.
        selection = ConstraintListSelection{node->parent() ? 1 : 0, node->imageIndex(), sub.value(0), sub.value(2)};
    }
    const ConstraintMenuState state = constraintMenuState(IsNew(), selection, scriptEnv().server);
    mnuConstOpen->setEnabled(state.open);
    mnuConstDelete->setEnabled(state.drop);
    mnuConstNew->setEnabled(state.create);
    mnuConstEnable->setEnabled(state.enable);
    mnuConstDisable->setEnabled(state.disable);
    // newImage is -1 when nothing can be created, which removes the icon.
    mnuConstNew->setIcon(state.newImage >= 0 ? mainForm().imgMain().icon(state.newImage) : QIcon());
    mnuConstNew->setProperty("imageIndex", state.newImage);
}

bool TfrmTable::lstConstKeyDown(const QKeyEvent* event)
{
    // The keypad's Enter arrives with KeypadModifier, so that one is let through; combinations
    // with Ctrl, Shift or Alt stay with the tree.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key counts as handled even if the command finds nothing to act on, so the tree does
        // not react to it as well.
        mnuConstOpenClick();
        return true;
    case Qt::Key_Delete:
        mnuConstDeleteClick();
        return true;
    default:
        return false;
    }
}

namespace {

// The selected object of the list (not a group node), or null.
TqvTreeNode* selectedObject(const TqvTreeView* list)
{
    TqvTreeNode* node = list->selectedNode();
    return node && node->parent() ? node : nullptr;
}

} // namespace

void TfrmTable::mnuConstOpenClick()
{
    TfrmObject* owner = OwnerForm();
    const TqvTreeNode* node = selectedObject(lstConst);
    // Checked here as well as in the menu state, since double click and keys arrive without
    // passing the menu.
    if (IsNew() || !owner || !node)
        return;
    const DefinitionIdentity id = Identity();
    const int type = node->imageIndex();
    const QString name = node->text(0);
    // An index is known by its table; triggers and constraints by their own names.
    const QString parent = type == 46 ? id.name : QString();
    (void)owner->OpenObject(type, id.database, id.schema, name, Option.OpenMode, false, 0, parent);
    mainForm().RecentObjectCheck(owner, type, id.database, id.schema, name, parent);
}

void TfrmTable::mnuConstNewClick()
{
    TfrmObject* owner = OwnerForm();
    const TqvTreeNode* node = lstConst->selectedNode();
    // A group node is enough here, unlike for the other commands: its image gives the kind of the
    // new object.
    if (IsNew() || !owner || !node)
        return;
    const DefinitionIdentity id = Identity();
    (void)owner->OpenObject(node->imageIndex(), id.database, id.schema, QString(), omDefine, false, 0, id.name);
}

// Builds the drop statement from the table's identity and the selected node, and leaves the
// question, execution and reload to runConstraintCommand.
void TfrmTable::mnuConstDeleteClick()
{
    const TqvTreeNode* node = selectedObject(lstConst);
    if (IsNew() || !node)
        return;
    const DefinitionIdentity id = Identity();
    runConstraintCommand(
        constraintListDropCommand(ConstraintListTable{id.database, id.schema, id.name}, nodeOf(*node), scriptEnv()));
}

void TfrmTable::mnuConstEnableClick()
{
    switchConstraint(true);
}

void TfrmTable::mnuConstDisableClick()
{
    switchConstraint(false);
}

// Shared by enable and disable; the flag picks the wording and the statement in
// constraintListSwitchCommand.
void TfrmTable::switchConstraint(bool enable)
{
    const TqvTreeNode* node = selectedObject(lstConst);
    if (IsNew() || !node)
        return;
    const DefinitionIdentity id = Identity();
    runConstraintCommand(constraintListSwitchCommand(ConstraintListTable{id.database, id.schema, id.name},
                                                     nodeOf(*node), enable, scriptEnv()));
}

void TfrmTable::runConstraintCommand(const ConstraintListCommand& command)
{
    TfrmObject* owner = OwnerForm();
    // An empty statement means that the node's image is of no known kind.
    if (!owner || command.sql.isEmpty())
        return;
    // MB_DEFBUTTON2 puts the default on No, so a stray Enter does not confirm a drop.
    const int flags = MB_ICONQUESTION | MB_YESNO | (command.defaultNo ? MB_DEFBUTTON2 : 0);
    if (MsgBox(command.question, flags) != IDYES)
        return;
    // A refused statement is told under what it did not do; the list stays as it was.
    const bool ran = RunUserAction(
        [&] {
            // Lives inside the lambda, so the wait cursor is gone before a message about the
            // outcome appears.
            const WaitCursor wait;
            owner->ExecuteSQL(command.sql);
        },
        command.failed);
    if (!ran)
        return;
    // Drops set this text; switches leave it empty and show their result through the reloaded
    // list.
    if (!command.done.isEmpty())
        MsgBox(command.done, MB_ICONINFORMATION);
    (void)TryRead([this] { reloadConstraints(); }, u"%1 の制約の一覧を読み込めませんでした。"_s.arg(ObjectText()));
}

// Reads the groups from the server again, stores them in m_loaded.nodes and refills the list. The
// table's identity is taken at the time of the call.
void TfrmTable::reloadConstraints()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const DefinitionIdentity id = Identity();
    QList<ConstraintGroup> groups;
    {
        // The inner block ends the wait cursor before the list is refilled.
        const WaitCursor wait;
        groups = loadConstraintNodes(owner->dmSQLServer()->Connection(), scriptEnv(), id.database, id.schema, id.name);
    }
    // The scripts read the list from the loaded table; the edits stay as they are.
    m_loaded.nodes = groups;
    fillConstraints(groups);
}

// ---- report items ------------------------------------------------------------------------------

void TfrmTable::SetReportHooks(ReportHooks hooks)
{
    reportHooks() = std::move(hooks);
}

void TfrmTable::SetReportList()
{
    // Clicks come back through ReportClick with the menu item, whose text names the report to run.
    FillReportItems(*this, mnuTool, popOutput, !IsNew(), reportHooks().isTableReport,
                    [this](const QAction* item) { ReportClick(item); });
}

void TfrmTable::ReportClick(const QAction* Sender)
{
    const QString definition = Sender ? Sender->text() : QString();
    // A null sender, an empty text or an unset run hook ends the click silently.
    if (definition.isEmpty() || !reportHooks().run)
        return;
    runAction([&] { reportHooks().run(*this, definition); });
}

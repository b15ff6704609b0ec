// Enabling of the connection-bound commands, the window openers, the View menu, the reload
// command and the task bar's popup.
#include "shell/fmain.h"

#include "controls/qvsub_editor.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/fmain_actions.h"
#include "shell/iexecutewindow.h"
#include "shell/iobjectlistwindow.h"
#include "shell/iqvform.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include "shell/fmain_workspace_pane.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcutEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <exception>

using namespace Qt::StringLiterals;

namespace {
// The bar each tool-bar item of the View menu shows, by the item's tag.
const char16_t* const kBarOfTag[] = {nullptr, u"pnlDB", u"pnlEdit", u"pnlTool", u"pnlAdmin", u"pnlNewObj", u"pnlTool2"};

// Design rows of the top tool-bar area, top to bottom, each from left to right.
const std::initializer_list<const char16_t*> kDesignRows[] = {
    {u"pnlDB", u"pnlEdit"},
    {u"pnlTool", u"pnlAdmin", u"pnlTool2"},
    {u"pnlNewObj"},
};

// The SQL editor that has the focus through w: the editor itself, or the editor whose
// viewport holds the focus.
QWidget* sqlEditorOf(QWidget* w)
{
    if (!w)
        return nullptr;
    if (dynamic_cast<IMemoOptions*>(w))
        return w;
    auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
    if (area && area->viewport() == w && dynamic_cast<IMemoOptions*>(area))
        return area;
    return nullptr;
}

// The window a control belongs to: the child window of the document area that holds it, or
// its own top-level window.
QWidget* owningWindow(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return w;
        if (w->isWindow())
            return w;
    }
    return nullptr;
}

bool carriesAcceleratorC(const QString& caption)
{
    return QKeySequence::mnemonic(caption) == QKeySequence(Qt::ALT | Qt::Key_C);
}

// A definition window's compile command is the one whose caption carries the accelerator C
// ("作成(&C)"): its action, else its button.
void triggerCompileCommand(QWidget* window)
{
    if (!window)
        return;
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->isEnabled() && carriesAcceleratorC(action->text())) {
            action->trigger();
            return;
        }
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isEnabled() && button->isVisibleTo(window) && carriesAcceleratorC(button->text())) {
            button->click();
            return;
        }
    }
}
}

void TfrmMain::MenuUpdate()
{
    m_cmbDBName->setToolTip(m_cmbDBName->currentIndex() >= 0 ? m_cmbDBName->currentText() : QString());

    const bool any = m_cmbDBName->count() >= 1;
    QWidget* current = CurrentForm();
    const IObjectListWindow* list = objectList(current);
    const bool azure = list && list->IsAzure();
    const int version = list ? list->DBVer() : 0;

    for (const NewObjectButtonDef& def : NewObjectButtons()) {
        bool enabled = any;
        if (def.objType == 60)
            enabled = any && version >= 9;
        else if (def.objType == 58)
            enabled = any && !azure && version >= 11;
        Item(QString::fromUtf16(def.name))->setEnabled(enabled);
    }
    const auto each = [this](std::initializer_list<const char16_t*> names, bool enabled) {
        for (const char16_t* name : names)
            enableCommand(QString::fromUtf16(name), enabled);
    };
    each({u"actDBLogoff"}, any);
    UpdateTransactionActions();
    each({u"actViewComp", u"actViewSQL", u"actViewScript", u"actViewField", u"actToolIndexAdviser"}, any);
    each({u"actViewSQLCatch", u"actViewSQLCRUD"}, any && !azure);
    each({u"actAdminUser", u"actAdminDatabase"}, current != nullptr);
    each({u"actAdminStorage", u"actAdminSession", u"actAdminLock", u"actAdminBackup", u"actAdminLoad"},
         current && !azure);
    each({u"actAdminJob", u"actAdminRestore", u"actAdminAttach"}, current ? !azure : any);
    // Windows that need no connection depend on their opener alone.
    for (const MainActionDef& def : MainActionTable()) {
        if (def.opener == ActionOpener::Free)
            enableCommand(QString::fromUtf16(def.name), true);
    }
    // The View menu's list commands and F5 re-decide here too, so that F5 follows the
    // connections before that menu was ever opened.
    for (const char16_t* name : {u"mnuDispList", u"mnuDispReport", u"mnuReload"})
        Item(QString::fromUtf16(name))->setEnabled(any);
    // The external tools and the report setup follow state that changes without telling.
    UpdateIdleActions();
}

void TfrmMain::enableCommand(const QString& actionName, bool enabled)
{
    QAction* action = Action(actionName);
    const MainActionDef* def = FindMainAction(actionName);
    if (!action || !def)
        return;
    action->setEnabled(enabled && (def->opener == ActionOpener::None || m_openers.contains(actionName)));
}

void TfrmMain::SetWindowOpener(const QString& actionName, WindowOpener opener)
{
    const MainActionDef* def = FindMainAction(actionName);
    if (!def || def->opener == ActionOpener::None)
        return;
    if (opener)
        m_openers.insert(actionName, std::move(opener));
    else
        m_openers.remove(actionName);
    MenuUpdate();
}

bool TfrmMain::HasWindowOpener(const QString& actionName) const
{
    return m_openers.contains(actionName);
}

void TfrmMain::runOpener(const QString& actionName)
{
    const auto it = m_openers.constFind(actionName);
    const MainActionDef* def = FindMainAction(actionName);
    if (it == m_openers.cend() || !def)
        return;
    QWidget* current = CurrentForm();
    if (def->opener == ActionOpener::OnConnection && !current)
        return;
    // Copied: the window that opens may replace the opener while it runs.
    const WindowOpener open = it.value();
    (void)RunUserAction([&] { open(current); }, CommandFailureText(QString::fromUtf16(def->caption)));
}

void TfrmMain::SetShortCut()
{
    forEachObjectListInOrder([](IObjectListWindow& list) { list.SetShortCut(); });
}

void TfrmMain::btnNewClick(int objType)
{
    IObjectListWindow* list = objectList(CurrentForm());
    if (!list)
        return;
    // The object list tells a window that could not be opened.
    RunUserAction([&] { list->NewObject(objType); });
}

void TfrmMain::mnuDisplayClick()
{
    const bool any = m_cmbDBName->count() >= 1;
    for (const char16_t* name : {u"mnuDispList", u"mnuDispReport", u"mnuReload"})
        Item(QString::fromUtf16(name))->setEnabled(any);
    for (QAction* item : m_mnuToolbar->actions()) {
        const int tag = item->data().toInt();
        if (tag >= 1 && tag <= 6)
            item->setChecked(!bar(QString::fromUtf16(kBarOfTag[tag]))->isHidden());
    }
    Item(u"mnuWorkSpace"_s)->setChecked(!m_lstWorkSpace->isHidden());
    Item(u"mnuTaskBar"_s)->setChecked(!m_tolTask->isHidden());
    Item(u"mnuStsbar"_s)->setChecked(!statusBar()->isHidden());
}

void TfrmMain::mnuToolClick(int tag)
{
    if (tag == 7) {
        if (MsgBox(u"ツールバーの位置を初期化します。よろしいですか？"_s, MB_ICONINFORMATION | MB_YESNO) == IDYES)
            ResetToolBars();
        return;
    }
    if (tag < 1 || tag > 6)
        return;
    QToolBar* target = bar(QString::fromUtf16(kBarOfTag[tag]));
    const bool show = target->isHidden();
    target->setVisible(show);
    for (QAction* item : m_mnuToolbar->actions()) {
        if (item->data().toInt() == tag)
            item->setChecked(show);
    }
}

void TfrmMain::ResetToolBars()
{
    // Floating bars dock again, and every bar takes its design row and place.
    for (QToolBar* b : m_bars)
        removeToolBar(b);
    bool firstRow = true;
    for (const auto& row : kDesignRows) {
        if (!firstRow)
            addToolBarBreak(Qt::TopToolBarArea);
        firstRow = false;
        for (const char16_t* name : row) {
            QToolBar* b = bar(QString::fromUtf16(name));
            addToolBar(Qt::TopToolBarArea, b);
            b->show();
        }
    }
}

QMenu* TfrmMain::createPopupMenu()
{
    mnuDisplayClick();
    auto* popup = new QMenu(this);
    popup->addActions(m_mnuToolbar->actions());
    return popup;
}

void TfrmMain::mnuWorkSpaceClick()
{
    const bool show = m_lstWorkSpace->isHidden();
    m_lstWorkSpace->setVisible(show);
    Item(u"mnuWorkSpace"_s)->setChecked(show);
    if (show)
        SetWorkSpaceAlign(m_workSpaceAlign);
}

void TfrmMain::mnuTaskBarClick()
{
    // The task bar sits in the bottom bar area, directly above the status bar.
    const bool show = m_tolTask->isHidden();
    m_tolTask->setVisible(show);
    Item(u"mnuTaskBar"_s)->setChecked(show);
}

void TfrmMain::mnuStsbarClick()
{
    const bool show = statusBar()->isHidden();
    statusBar()->setVisible(show);
    Item(u"mnuStsbar"_s)->setChecked(show);
}

void TfrmMain::mnuDispListClick()
{
    Item(u"mnuDispList"_s)->setChecked(true);
    forEachObjectListInOrder([](IObjectListWindow& list) { list.SetListStyle(IObjectListWindow::ListStyle::List); });
}

void TfrmMain::mnuDispReportClick()
{
    Item(u"mnuDispReport"_s)->setChecked(true);
    forEachObjectListInOrder([](IObjectListWindow& list) { list.SetListStyle(IObjectListWindow::ListStyle::Report); });
}

void TfrmMain::forEachObjectListInOrder(const std::function<void(IObjectListWindow&)>& visit) const
{
    for (QMdiSubWindow* sub : childWindows()) {
        if (IObjectListWindow* list = objectList(sub->widget()))
            visit(*list);
    }
}

void TfrmMain::mnuReloadClick(bool f5Key)
{
    QWidget* editor = f5Key ? sqlEditorOf(QApplication::focusWidget()) : nullptr;
    if (!editor) {
        // The active window: a top-level tool window of the program, else the current child.
        QWidget* target = QApplication::activeWindow();
        if (!target || target == this) {
            QMdiSubWindow* sub = m_mdi->currentSubWindow();
            target = sub ? sub->widget() : nullptr;
        }
        if (auto* form = dynamic_cast<IQvForm*>(target))
            form->ReloadRequest();
        return;
    }
    QWidget* window = owningWindow(editor);
    for (QWidget* w = editor; w; w = w->parentWidget()) {
        if (auto* runner = dynamic_cast<IExecuteWindow*>(w)) {
            if (runner->ExecuteEnabled())
                runner->Execute();
            return;
        }
        if (w == window)
            break;
    }
    triggerCompileCommand(window);
}

bool TfrmMain::popTaskPopup(const QPoint& pos)
{
    QAction* button = m_tolTask->actionAt(pos);
    if (!button)
        return false;
    if (auto* widget = qobject_cast<QAbstractButton*>(m_tolTask->widgetForAction(button)))
        widget->click();
    else
        button->trigger();
    return true;
}

void TfrmMain::mnuCloseWindowClick()
{
    if (QMdiSubWindow* sub = m_mdi->currentSubWindow())
        sub->close();
}

bool TfrmMain::handleEditorKey(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Shortcut && watched == Item(u"mnuReload"_s)) {
        // The reload item learns that F5 chose it; the flag lives for this event only.
        m_reloadByF5 = static_cast<QShortcutEvent*>(event)->key() == QKeySequence(Qt::Key_F5);
        QTimer::singleShot(0, this, [this] { m_reloadByF5 = false; });
        return false;
    }
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    // Ctrl+O belongs to the editor popup's jump item, inside SQL editors only.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->keyCombination() != QKeyCombination(Qt::ControlModifier, Qt::Key_O))
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (watched != focus || !sqlEditorOf(focus))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (QAction* jump = Item(u"popEditJumpDefine"_s); jump->isEnabled())
        jump->trigger();
    return true;
}

// The workspace pane: objects the user dragged in from object lists, shown for the open
// connections, with its popup commands. The stored workspace is its only lasting copy: it is
// saved after every change and read back at every refill.
#include "shell/fmain.h"

#include "controls/qvcomctrls.h"
#include "core/qvsub_options.h"
#include "core/qvsub_workspace.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/settings/settingsstore.h"
#include "shell/execprocopener.h"
#include "shell/fobject_drag.h"
#include "shell/fmain_workspace_model.h"
#include "shell/fmain_workspace_pane.h"
#include "shell/fobject.h"
#include "shell/iobjectlistwindow.h"
#include "shell/objactions_model.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// One command of the popup menu: its object name, its caption and the member function that its
// triggered signal calls.
struct PopupItem {
    const char16_t* name;
    const char16_t* caption;
    void (TfrmMain::*handler)();
};

const PopupItem kOpenItems[] = {
    {u"mnuWorkSpaceOpenDefine", u"定義情報を開く(&O)", &TfrmMain::mnuWorkSpaceOpenDefineClick},
    {u"mnuWorkSpaceOpenSource", u"ソースを開く(&S)", &TfrmMain::mnuWorkSpaceOpenSourceClick},
    {u"mnuWorkSpaceOpenData", u"データを開く(&T)", &TfrmMain::mnuWorkSpaceOpenDataClick},
    {u"mnuWorkSpaceOpenDataTopRecord", u"データを開く(件数指定)(&M)", &TfrmMain::mnuWorkSpaceOpenDataTopRecordClick},
    {u"mnuWorkSpaceExec", u"実行(&E)", &TfrmMain::mnuWorkSpaceExecClick},
    {u"mnuWorkSpaceRename", u"名前の変更(&R)", &TfrmMain::mnuWorkSpaceRenameClick},
};
// The order must follow the alignment constants from kAlignTop to kAlignRight, because
// popWorkSpacePopup finds an item by its alignment minus kAlignTop.
const PopupItem kAlignItems[] = {
    {u"mnuWorkSpaceTop", u"上(&T)", &TfrmMain::mnuWorkSpaceTopClick},
    {u"mnuWorkSpaceBottom", u"下(&B)", &TfrmMain::mnuWorkSpaceBottomClick},
    {u"mnuWorkSpaceLeft", u"左(&L)", &TfrmMain::mnuWorkSpaceLeftClick},
    {u"mnuWorkSpaceRight", u"右(&R)", &TfrmMain::mnuWorkSpaceRightClick},
};

// Object types that decide which commands the popup enables: tables and views can open data,
// procedures and functions can be executed.
constexpr int kTableType = 45;
constexpr int kViewType = 47;
constexpr int kProcedureType = 51;
constexpr int kFunctionType = 52;

// The connection label of an object list window. A null window, or one without the
// IObjectListWindow interface, gives an empty string, which ShowWorkSpace leaves out of its
// labels.
QString labelOf(QWidget* window)
{
    const auto* list = dynamic_cast<const IObjectListWindow*>(window);
    return list ? list->GetConnectInfo(QString(), QString(), true) : QString();
}

// The object list window whose object list the widget is or lies in.
TfrmObject* objectListOwning(QObject* source)
{
    // Climbs the parents to the nearest TfrmObject and decides there. The source must be that
    // form's list or a widget inside it, so a drag from another control of the same form gives
    // null.
    for (QObject* o = source; o; o = o->parent()) {
        if (auto* form = qobject_cast<TfrmObject*>(o)) {
            const QWidget* list = form->lstObject();
            const auto* widget = qobject_cast<const QWidget*>(source);
            return widget && list && (widget == list || list->isAncestorOf(widget)) ? form : nullptr;
        }
    }
    return nullptr;
}

} // namespace

// Builds the popup and ties the pane, the File menu and the opened-object hook to their handlers.
// The popup's commands enter m_items under their object names, the same names popWorkSpacePopup
// uses to set their state.
void TfrmMain::createWorkSpaceCommands()
{
    m_lstWorkSpace->setStatusTip(u"頻繁に利用するオブジェクトを登録する事で、すばやくオブジェクト情報を参照できます。"_s);
    m_lstWorkSpace->SetDropCheck([this](QObject* source, const QMimeData*) { return lstWorkSpaceDragOver(source); });
    connect(m_lstWorkSpace, &TWorkSpaceList::dropped, this, &TfrmMain::lstWorkSpaceDragDrop);
    connect(m_lstWorkSpace, &TWorkSpaceList::openRequested, this, &TfrmMain::lstWorkSpaceDblClick);
    connect(m_lstWorkSpace, &TWorkSpaceList::deleteRequested, this, &TfrmMain::mnuWorkSpaceDeleteClick);
    connect(m_lstWorkSpace, &TWorkSpaceList::captionEdited, this, &TfrmMain::lstWorkSpaceEdited);

    m_popWorkSpace = new QMenu(this);
    m_popWorkSpace->setObjectName(u"popWorkSpace"_s);
    const auto add = [this](QMenu* menu, const PopupItem& def) {
        QAction* item = menu->addAction(QString::fromUtf16(def.caption));
        item->setObjectName(QString::fromUtf16(def.name));
        connect(item, &QAction::triggered, this, def.handler);
        m_items.insert(item->objectName(), item);
        return item;
    };
    for (const PopupItem& def : kOpenItems)
        (void)add(m_popWorkSpace, def);
    m_popWorkSpace->addSeparator();
    (void)add(m_popWorkSpace, {u"mnuWorkSpaceDelete", u"ワークスペースからオブジェクトを削除する(&D)",
                               &TfrmMain::mnuWorkSpaceDeleteClick});
    m_popWorkSpace->addSeparator();
    QMenu* align = m_popWorkSpace->addMenu(u"表示位置(&A)"_s);
    align->setObjectName(u"mnuWorkSpaceAlign"_s);
    // The submenu's own action is registered too, so that the whole submenu can be disabled as one
    // item.
    m_items.insert(align->objectName(), align->menuAction());
    // An action group is exclusive by default, so checking one position clears the other three.
    auto* group = new QActionGroup(align);
    for (const PopupItem& def : kAlignItems) {
        QAction* item = add(align, def);
        item->setCheckable(true);
        group->addAction(item);
    }
    // The two style items are in no group. A click toggles only the clicked one, and
    // popWorkSpacePopup sets both again from m_workSpaceStyle before the menu shows.
    add(m_popWorkSpace, {u"mnuWorkSpaceIcon", u"アイコン表示(&V)", &TfrmMain::mnuWorkSpaceIconClick})->setCheckable(true);
    add(m_popWorkSpace, {u"mnuWorkSpaceList", u"リスト表示(&L)", &TfrmMain::mnuWorkSpaceListClick})->setCheckable(true);
    connect(m_popWorkSpace, &QMenu::aboutToShow, this, &TfrmMain::popWorkSpacePopup);
    connect(m_lstWorkSpace, &TWorkSpaceList::popupRequested, this,
            [this](const QPoint& pos) { m_popWorkSpace->popup(pos); });

    // The recent objects: the File menu lists them when it opens; the jump to definition
    // enters what it opened.
    if (auto* file = menuBar()->findChild<QMenu*>(u"mnuFile"_s))
        connect(file, &QMenu::aboutToShow, this, &TfrmMain::SetRecentObjectMenu);
    // The ten slots mnuRecentObject0 to mnuRecentObject9 match kRecentObjectsShown. Each
    // connection captures its own action, which tells the handler which slot was chosen.
    for (int j = 0; j < 10; ++j) {
        QAction* slot = Item(u"mnuRecentObject"_s + QString::number(j));
        connect(slot, &QAction::triggered, this, [this, slot] { mnuRecentObjectClick(slot); });
    }
    SetOpenedObjectHook([this](QWidget* form, int type, const QString& database, const QString& schema,
                               const QString& name, const QString& parent) {
        RecentObjectCheck(form, type, database, schema, name, parent);
    });
}

// Turns every exception of the save into a message and false, so none escapes into the Qt event
// handling that calls the slots.
bool TfrmMain::saveWorkSpace()
{
    try {
        SaveWorkSpace();
        return true;
    } catch (const SettingsError& e) {
        MsgBox(u"設定を保存できませんでした。\n"_s + e.message(), MB_ICONWARNING);
    } catch (...) {
        MsgBox(u"設定を保存できませんでした。"_s, MB_ICONWARNING);
    }
    return false;
}

// Refills the pane with the stored entries whose connection still has a window. EraseForm is left
// out of that search, so its connection drops out unless another window has the same label; null
// leaves out nothing.
void TfrmMain::ShowWorkSpace(QWidget* EraseForm)
{
    QStringList labels;
    const auto collect = [&](QWidget* w) {
        if (!w || w == EraseForm)
            return;
        const QString label = labelOf(w);
        if (!label.isEmpty() && !labels.contains(label))
            labels.append(label);
    };
    for (QMdiSubWindow* sub : childWindows())
        collect(sub->widget());
    // These are guarded pointers that become null when their window is destroyed; collect skips
    // null. A form already met among the child windows adds no second label.
    for (const QPointer<QWidget>& form : m_dbForms)
        collect(form);
    // Reading the store again comes before the filter, so a change to WorkSpaces has to be saved
    // before this method is called.
    LoadWorkSpace();
    // While the pane is filled its signals are blocked, so the refill cannot reach the slots
    // connected to it, such as lstWorkSpaceEdited.
    const QSignalBlocker quiet(m_lstWorkSpace);
    m_lstWorkSpace->setUpdatesEnabled(false);
    m_lstWorkSpace->SetEntries(ShownWorkSpaceEntries(WorkSpaces, labels));
    m_lstWorkSpace->setUpdatesEnabled(true);
}

bool TfrmMain::lstWorkSpaceDragOver(QObject* Source) const
{
    TfrmObject* form = objectListOwning(Source);
    if (!form)
        return false;
    // The form must also be one of m_dbForms. As form is not null here, a cleared pointer in that
    // list cannot match it.
    return std::any_of(m_dbForms.begin(), m_dbForms.end(), [form](const QPointer<QWidget>& w) { return w == form; });
}

void TfrmMain::lstWorkSpaceDragDrop(QObject* Source, const QMimeData* data)
{
    // The same test as during the drag; it also guarantees that objectListOwning finds a window
    // for the call at the end.
    if (!lstWorkSpaceDragOver(Source))
        return;
    QList<TqvWorkSpace> objects;
    // Connect and Title stay empty here because AddToWorkSpace fills both in, the label coming
    // from the window the drag started in.
    for (const DraggedObject& o : DecodeDraggedObjects(data)) {
        TqvWorkSpace e;
        e.ObjectType = o.objectType;
        e.ObjectName = o.name;
        e.DataBase = o.database;
        e.Schema = o.schema;
        e.ParentObject = o.parent;
        objects.append(e);
    }
    AddObjectsToWorkSpace(objectListOwning(Source), objects);
}

void TfrmMain::AddObjectsToWorkSpace(QWidget* objectListWindow, const QList<TqvWorkSpace>& objects)
{
    // When every object was listed already, there is nothing to save or redraw. Otherwise the save
    // must precede ShowWorkSpace, which reads the stored entries back.
    if (AddToWorkSpace(WorkSpaces, objects, labelOf(objectListWindow)) == 0)
        return;
    (void)saveWorkSpace();
    ShowWorkSpace(nullptr);
}

// Opens each selected entry in the given mode. The count is 0 here; only the command that asks for
// a number of records passes another one.
void TfrmMain::openWorkSpaceSelection(int openMode)
{
    for (const int row : m_lstWorkSpace->selectedRows())
        (void)openRemembered(m_lstWorkSpace->entry(row), openMode, 0);
}

void TfrmMain::lstWorkSpaceDblClick()
{
    openWorkSpaceSelection(int(Option.OpenMode));
}

void TfrmMain::lstWorkSpaceEdited(int row, const QString& text)
{
    // The pane keeps the edited caption; only the stored entry needs the new title.
    if (RenameWorkSpaceEntry(WorkSpaces, m_lstWorkSpace->entry(row), text))
        (void)saveWorkSpace();
}

// Runs just before the popup shows and sets every command afresh. With several rows selected, the
// type of the first alone decides about data and execution, though those commands then go through
// all the rows.
void TfrmMain::popWorkSpacePopup()
{
    const QList<int> rows = m_lstWorkSpace->selectedRows();
    // With no selection the type is -1, which equals none of the type constants, so the data and
    // execute commands are disabled.
    const int type = rows.isEmpty() ? -1 : m_lstWorkSpace->entry(rows.first()).ObjectType;
    const bool selected = !rows.isEmpty();
    for (const char16_t* name : {u"mnuWorkSpaceOpenDefine", u"mnuWorkSpaceOpenSource", u"mnuWorkSpaceRename",
                                 u"mnuWorkSpaceDelete"})
        Item(QString::fromUtf16(name))->setEnabled(selected);
    const bool data = type == kTableType || type == kViewType;
    Item(u"mnuWorkSpaceOpenData"_s)->setEnabled(data);
    Item(u"mnuWorkSpaceOpenDataTopRecord"_s)->setEnabled(data);
    Item(u"mnuWorkSpaceExec"_s)->setEnabled(type == kProcedureType || type == kFunctionType);
    Item(u"mnuWorkSpaceAlign"_s)->setEnabled(!m_lstWorkSpace->isHidden());
    // Works only while the alignment constants are consecutive and in the order of kAlignItems.
    for (int align = kAlignTop; align <= kAlignRight; ++align)
        Item(QString::fromUtf16(kAlignItems[align - kAlignTop].name))->setChecked(align == m_workSpaceAlign);
    Item(u"mnuWorkSpaceIcon"_s)->setChecked(m_workSpaceStyle == 0);
    Item(u"mnuWorkSpaceList"_s)->setChecked(m_workSpaceStyle == 3);
}

void TfrmMain::mnuWorkSpaceOpenDefineClick()
{
    openWorkSpaceSelection(omDefine);
}

void TfrmMain::mnuWorkSpaceOpenSourceClick()
{
    openWorkSpaceSelection(omSource);
}

void TfrmMain::mnuWorkSpaceOpenDataClick()
{
    openWorkSpaceSelection(omData);
}

void TfrmMain::mnuWorkSpaceOpenDataTopRecordClick()
{
    for (const int row : m_lstWorkSpace->selectedRows()) {
        // A copy, so the object opened below is still the one asked about even if the pane changes
        // while the user answers.
        const TqvWorkSpace entry = m_lstWorkSpace->entry(row);
        // An entry without an open connection window is passed over before the user is asked for a
        // number.
        if (!GetDBForm(entry.Connect))
            continue;
        QString value = QString::number(Option.DefTopRecord);
        bool makeDefault = false;
        // Cancelling ends the whole command: rows already handled stay open, the remaining ones
        // are not asked about.
        if (!AskRecordCount(value, makeDefault))
            return;
        bool ok = false;
        // Text such as "abc" or "1.5", an empty answer or a number too large for an int clears ok,
        // which ends the command with a message.
        const int count = value.trimmed().toInt(&ok);
        if (!ok) {
            MsgBox(NotWholeNumberText(value), MB_ICONERROR);
            return;
        }
        // Only a positive count becomes the default. It applies from the next row on: after 500 is
        // kept as default, the next question starts with 500.
        if (makeDefault && count > 0)
            Option.DefTopRecord = count;
        (void)openRemembered(entry, omData, count);
    }
}

void TfrmMain::mnuWorkSpaceExecClick()
{
    for (const int row : m_lstWorkSpace->selectedRows()) {
        const TqvWorkSpace entry = m_lstWorkSpace->entry(row);
        // The cast gives null both for a missing window and for one that is not a TfrmObject, so
        // either way the row is skipped.
        auto* form = qobject_cast<TfrmObject*>(GetDBForm(entry.Connect));
        if (!form)
            continue;
        // Tells its own failure, naming the program.
        (void)OpenExecProc(*form, entry.DataBase, entry.Schema, entry.ObjectName, entry.ObjectType);
    }
}

void TfrmMain::mnuWorkSpaceRenameClick()
{
    const QList<int> rows = m_lstWorkSpace->selectedRows();
    // Only the first selected row is edited. The new caption comes back through captionEdited to
    // lstWorkSpaceEdited, which stores it.
    if (!rows.isEmpty())
        m_lstWorkSpace->EditCaption(rows.first());
}

void TfrmMain::mnuWorkSpaceDeleteClick()
{
    const QList<int> rows = m_lstWorkSpace->selectedRows();
    if (rows.isEmpty())
        return;
    // Entries leave WorkSpaces while the pane stays as it is, so the row numbers remain valid
    // throughout the loop. One save and one refill then cover all the rows.
    for (const int row : rows)
        (void)RemoveWorkSpaceEntry(WorkSpaces, m_lstWorkSpace->entry(row));
    (void)saveWorkSpace();
    ShowWorkSpace(nullptr);
}

void TfrmMain::mnuWorkSpaceIconClick()
{
    // 0 is the icon style and 3 the list style; popWorkSpacePopup compares m_workSpaceStyle with
    // the same two numbers.
    SetWorkSpaceStyle(0);
}

void TfrmMain::mnuWorkSpaceListClick()
{
    SetWorkSpaceStyle(3);
}

// The common path of the four position commands. A hidden pane is left alone, matching the
// disabled submenu, and the refill is skipped when there are no child windows.
void TfrmMain::alignWorkSpace(int align)
{
    if (m_lstWorkSpace->isHidden())
        return;
    SetWorkSpaceAlign(align);
    if (!childWindows().empty())
        ShowWorkSpace(nullptr);
}

void TfrmMain::mnuWorkSpaceTopClick()
{
    alignWorkSpace(kAlignTop);
}

void TfrmMain::mnuWorkSpaceBottomClick()
{
    alignWorkSpace(kAlignBottom);
}

void TfrmMain::mnuWorkSpaceLeftClick()
{
    alignWorkSpace(kAlignLeft);
}

void TfrmMain::mnuWorkSpaceRightClick()
{
    alignWorkSpace(kAlignRight);
}

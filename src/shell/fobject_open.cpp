// Opening an object: the window of its kind, owned by this connection's window.
#include "shell/fobject.h"

#include "controls/qvcomctrls.h"
#include "controls/selectionloop.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject_open_model.h"
#include "shell/objactions_model.h"

using namespace Qt::StringLiterals;

int TfrmObject::listTreeLevel() const
{
    QTreeWidgetItem* item = m_lstTree ? m_lstTree->currentItem() : nullptr;
    if (!item)
        return -1;
    int level = 0;
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        ++level;
    return level;
}

QWidget* TfrmObject::OpenObject(int ObjectType, const QString& DataBase, const QString& Schema,
                                const QString& ObjectName, TOpenMode OpenMode, bool ShowRefObject, int DefTopRecord,
                                const QString& ParentObject)
{
    Q_UNUSED(ShowRefObject);
    // A trigger or constraint gets its table only from a caller that knows it (a new one
    // started from its table's window).
    QString tableName = ParentObject;
    if (ObjectType == 46) {
        const int selected = m_lstObject->Selected();
        const QStringList subItems = selected >= 0 ? m_lstObject->item(selected).subItems : QStringList();
        tableName = IndexTableName(ParentObject, selected >= 0, subItems, listTreeLevel(), Option.TreeSort);
    }
    const std::optional<QVariantList> arguments =
        ObjectOpenArguments(ObjectType, DataBase, Schema, ObjectName, OpenMode, DefTopRecord, tableName);
    const ObjectOpener* opener = ObjectOpenerFor(ObjectType);
    if (!arguments || !opener)
        return nullptr;
    try {
        return (*opener)(*this, *arguments);
    } catch (const SilentAbort&) {
        // A window of the same caption is open and came to the front, or the window told the
        // user why it gave up (an object that is not there).
    } catch (const std::exception& e) {
        // The opener destroyed what it had built; the user hears what did not open and why.
        ShowErrorBox(e, OpenFailureText(ObjectType, Schema, ObjectName));
    } catch (...) {
        MsgBox(OpenFailureText(ObjectType, Schema, ObjectName), MB_ICONERROR);
    }
    return nullptr;
}

void TfrmObject::NewObject(int ObjType)
{
    (void)OpenObject(ObjType, m_dm->DataBase(), g_Schema, QString(), omDefine, false, 0, QString());
}

void TfrmObject::OpenSelectedObjects()
{
    OpenSelectedObjects(Option.OpenMode);
}

void TfrmObject::OpenSelectedObjects(TOpenMode mode, int defTopRecord)
{
    if (m_lstObject->Selected() < 0)
        return;
    TqvListSelection selection(*m_lstObject);
    ListLoopScope scope(*m_lstObject);
    const bool kindList = IsKindList(listTreeLevel(), Option.TreeSort);
    (void)walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
        // Copied: opening a window may refill the list under the loop. The item stays the
        // first selected one while its window is built, which is where an index finds its
        // table.
        const TqvListItem item = m_lstObject->item(row);
        (void)OpenObject(item.imageIndex, item.subItems.value(0), item.subItems.value(1), item.caption, mode, false,
                         defTopRecord, QString());
        const QString parent = item.imageIndex == 46 ? item.subItems.value(kindList ? 3 : 5) : QString();
        m_main.RecentObjectCheck(this, item.imageIndex, item.subItems.value(0), item.subItems.value(1), item.caption,
                                 parent);
        return StepResult::Done;
    });
}

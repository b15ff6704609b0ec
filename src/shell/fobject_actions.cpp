// The object list's commands that open windows for the selection: a new object, the data
// page with a record count, the dependency pages, the run and synonym windows and the
// bulk-copy window.
#include "shell/fobject.h"

#include "controls/qvcomctrls.h"
#include "controls/qvinputdlg.h"
#include "controls/selectionloop.h"
#include "core/qvsub_objtype.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/dsqlserver.h"
#include "shell/execprocopener.h"
#include "shell/fmain_actions.h"
#include "shell/fobject_open_model.h"
#include "shell/objactions_model.h"

using namespace Qt::StringLiterals;

namespace {

TfrmObject::BulkLoadOpener& bulkLoadOpener()
{
    static TfrmObject::BulkLoadOpener opener;
    return opener;
}

} // namespace

void TfrmObject::SetBulkLoadOpener(BulkLoadOpener opener)
{
    bulkLoadOpener() = std::move(opener);
}

bool TfrmObject::HasBulkLoadOpener()
{
    return bool(bulkLoadOpener());
}

bool AskRecordCount(QString& value, bool& makeDefault)
{
    QString noOwner;
    return InputCopyOwner(u"データを開く(件数指定)"_s, u"レコード件数"_s, value, {{u"既定値にする"_s, makeDefault}}, {},
                          noOwner, true);
}

void TfrmObject::actNewExecute(const QAction* sender)
{
    if (sender)
        NewObject(sender->data().toInt());
}

void TfrmObject::actOpenDataTopExecute()
{
    if (m_lstObject->Selected() < 0)
        return;
    QString value = QString::number(Option.DefTopRecord);
    bool makeDefault = false;
    if (!AskRecordCount(value, makeDefault))
        return;
    // Checked before anything opens or the default changes.
    const std::optional<int> count = RecordCountOf(value);
    if (!count) {
        MsgBox(NotWholeNumberText(value), MB_ICONERROR);
        return;
    }
    if (RecordCountBecomesDefault(*count, makeDefault))
        Option.DefTopRecord = *count;
    OpenSelectedObjects(omData, *count);
}

void TfrmObject::launchForSelection(const LaunchStep& step)
{
    if (m_lstObject->Selected() < 0)
        return;
    QString failing;
    try {
        TqvListSelection selection(*m_lstObject);
        ListLoopScope scope(*m_lstObject);
        (void)walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
            // Copied: a window being built may refill the list under the loop.
            const TqvListItem item = m_lstObject->item(row);
            failing.clear();
            step(item, failing);
            return StepResult::Done;
        });
    } catch (const SilentAbort&) {
        // An equal window was open and came to the front, or the window told why it gave up.
        // Either way the loop ends there and the rest stays selected.
    } catch (const std::exception& e) {
        ShowErrorBox(e, failing);
    }
}

void TfrmObject::actCrossExecute()
{
    launchForSelection([this](const TqvListItem& item, QString& failing) {
        if (!OpensOnDependencyPage(item.imageIndex))
            return;
        const ObjectOpener* opener = ObjectOpenerFor(item.imageIndex);
        // A trigger opens without its table: its window finds it.
        const std::optional<QVariantList> arguments = ObjectOpenArguments(
            item.imageIndex, item.subItems.value(0), item.subItems.value(1), item.caption, omCross, 0, QString());
        if (opener && arguments) {
            failing = OpenFailureText(item.imageIndex, item.subItems.value(1), item.caption);
            (void)(*opener)(*this, *arguments);
        }
    });
}

void TfrmObject::actExecExecute()
{
    // Copied: the window that opens may register another opener while the loop runs.
    const ExecProcOpener open = RegisteredExecProcOpener();
    if (!open)
        return;
    launchForSelection([&](const TqvListItem& item, QString& failing) {
        // Other selected objects have nothing to run: they are only deselected.
        if (item.imageIndex != 51 && item.imageIndex != 52)
            return;
        failing = ExecProcFailureText(item.subItems.value(1), item.caption, item.imageIndex);
        open(*this, item.subItems.value(0), item.subItems.value(1), item.caption, item.imageIndex);
    });
}

void TfrmObject::actSynonymExecute()
{
    const ObjectOpener* found = ObjectOpenerFor(60);
    if (!found)
        return;
    // Copied: the window that opens may register another opener while the loop runs.
    const ObjectOpener open = *found;
    launchForSelection([&](const TqvListItem& item, QString& failing) {
        // A new synonym in the session's database and schema, aimed at the item.
        const QVariantList arguments =
            NewSynonymArguments(m_dm->DataBase(), GetCurrentSchema(), item.subItems.value(0),
                                item.subItems.value(1), item.caption, ObjectTypeName(item.imageIndex));
        failing = SynonymFailureText(item.subItems.value(1), item.caption);
        (void)open(*this, arguments);
    });
}

void TfrmObject::actLoadExecute()
{
    // Copied: the window that opens may register another opener.
    const BulkLoadOpener opener = bulkLoadOpener();
    if (!opener || m_isAzure)
        return;
    QList<BulkLoadItem> objects;
    for (const int row : m_lstObject->selectedRows()) {
        const TqvListItem& item = m_lstObject->item(row);
        objects.append(BulkLoadItemOf(item.subItems.value(0), item.subItems.value(1), item.caption));
    }
    if (objects.isEmpty())
        return;
    const QAction* action = ObjectAction(u"actLoad"_s);
    RunUserAction([&] { opener(*this, objects); }, CommandFailureText(action ? action->text() : u"BCP"_s));
}

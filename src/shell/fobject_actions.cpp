// The object list's commands that open windows for the selection: a new object, the data
// page with a record count, the dependency pages and the bulk-copy window.
#include "shell/fobject.h"

#include "controls/qvcomctrls.h"
#include "controls/qvinputdlg.h"
#include "controls/selectionloop.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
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

void TfrmObject::actCrossExecute()
{
    if (m_lstObject->Selected() < 0)
        return;
    QString failing;
    try {
        TqvListSelection selection(*m_lstObject);
        ListLoopScope scope(*m_lstObject);
        (void)walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
            const TqvListItem item = m_lstObject->item(row);
            if (!OpensOnDependencyPage(item.imageIndex))
                return StepResult::Done;
            const ObjectOpener* opener = ObjectOpenerFor(item.imageIndex);
            // A trigger opens without its table: its window finds it.
            const std::optional<QVariantList> arguments =
                ObjectOpenArguments(item.imageIndex, item.subItems.value(0), item.subItems.value(1), item.caption,
                                    omCross, 0, QString());
            if (opener && arguments) {
                failing = OpenFailureText(item.imageIndex, item.subItems.value(1), item.caption);
                (void)(*opener)(*this, *arguments);
            }
            return StepResult::Done;
        });
    } catch (const SilentAbort&) {
        // An equal window was open and came to the front, or the window told why it gave up.
        // Either way the loop ends there and the rest stays selected.
    } catch (const std::exception& e) {
        ShowErrorBox(e, failing);
    }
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

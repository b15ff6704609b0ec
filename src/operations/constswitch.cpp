#include "operations/constswitch.h"

#include "controls/qvcomctrls.h"
#include "controls/selectionloop.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/constswitch_build.h"
#include "operations/objdelete.h"
#include "shell/fobject.h"
#include "shell/objactions_model.h"

#include <exception>

using namespace Qt::StringLiterals;

void ConstraintSwitchExecute(TfrmObject& list, bool enable)
{
    TqvListView& view = *list.lstObject();
    const int first = view.Selected();
    if (first < 0)
        return;
    const bool kindList = IsKindList(list.listTreeLevel(), Option.TreeSort);
    // A constraint list shows the kind after the type column; a list of every kind shows it
    // as the type itself.
    const TqvListItem& head = view.item(first);
    if (!ConstraintKindSwitches(head.subItems.value(kindList ? 3 : 2)))
        return;
    bool ignore = false;
    const int selected = int(view.selectedRows().size());
    if (!confirmBatch(ConstraintSwitchQuestion(enable), MB_YESNO | MB_ICONQUESTION, IgnoreErrorBoxCaption(), ignore,
                      selected))
        return;
    BatchResult result;
    {
        TqvListSelection selection(view);
        ListLoopScope scope(view);
        result = runBatch(selection, BatchRules{.ignoreErrors = ignore, .countAtStart = true},
                          ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
                              const TqvListItem item = view.item(row);
                              if (item.imageIndex == 66) {
                                  const QString table = ConstraintTableOf(list, item, kindList);
                                  list.ExecuteSQL(ConstraintSwitchSql(item.subItems.value(0), item.subItems.value(1),
                                                                      table, item.caption, enable));
                              }
                              return StepResult::Done;
                          });
    }
    if (result.stopped)
        std::rethrow_exception(result.lastError);
    MsgBox(ConstraintSwitchDoneText(enable), MB_ICONINFORMATION);
}

void InstallConstraintSwitch()
{
    TfrmObject::SetObjectCommand(u"actConstEnable"_s, [](TfrmObject& list) { ConstraintSwitchExecute(list, true); });
    TfrmObject::SetObjectCommand(u"actConstDisable"_s, [](TfrmObject& list) { ConstraintSwitchExecute(list, false); });
}

/*
 * Switches the checking of the constraints selected in an object list on or off, with one ALTER
 * TABLE per constraint. The first selected constraint is resolved to its kind and table before the
 * question is asked, and its kind decides whether the command goes on. The walk then reuses that
 * table for the first constraint and finds the table of each later one as it gets there. Failures
 * that the walk passes over come back in the batch result and end up in the closing message.
 */
#include "operations/constswitch.h"

#include "controls/qvcomctrls.h"
#include "controls/selectionloop.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/batchfailures.h"
#include "operations/constswitch_build.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "shell/fobject.h"
#include "shell/objactions_model.h"

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The image index that marks a list row as a constraint; both the search for the first one and the
// walk test it.
constexpr int kConstraintType = 66;

// The constraint as the messages name it: "dbo.CK_a".
QString constraintName(const TqvListItem& item)
{
    return ObjectFailureName(item.subItems.value(1), item.caption);
}

struct SwitchTarget {
    QString kind;    // the catalog's letters ("C", "F ", "PK" ...)
    QString table;
};

// A constraint list shows a constraint's kind and table; a list of every kind shows only
// that the row is a constraint, so the catalog tells them, in the constraint's database.
SwitchTarget switchTargetOf(TfrmObject& list, const TqvListItem& item, bool kindList)
{
    if (kindList)
        return {item.subItems.value(3), item.subItems.value(4)};
    // The use line goes in front of the lookup, so that object_id and object_name resolve in the
    // constraint's database.
    Query& q = list.OpenSQL(list.Use(item.subItems.value(0)) + ConstraintKindTableSql(list.DBVer()),
                            {item.subItems.value(1), item.caption});
    SwitchTarget target;
    if (!q.eof()) {
        target.kind = q.field(0).asString();
        target.table = q.field(1).asString();
    }
    // The query is only borrowed by reference, so it is closed here, ahead of both the throw and
    // the return.
    q.close();
    // No row leaves target at its empty defaults, so this one test also covers a constraint that
    // is gone. Without a table no ALTER TABLE can be built.
    if (target.table.isEmpty())
        throw DbError::client(u"制約 %1 が見つかりません。"_s.arg(constraintName(item)));
    return target;
}

} // namespace

void ConstraintSwitchExecute(TfrmObject& list, bool enable)
{
    TqvListView& view = *list.lstObject();
    const QList<int> rows = view.selectedRows();
    const auto first =
        std::ranges::find_if(rows, [&view](int row) { return view.item(row).imageIndex == kConstraintType; });
    if (first == rows.end())
        return;
    const bool kindList = IsKindList(list.listTreeLevel(), Option.TreeSort);
    // Only checks and foreign keys switch: the first selected constraint decides.
    const int headRow = *first;
    const QString headName = constraintName(view.item(headRow));
    SwitchTarget head;
    RunRead([&] { head = switchTargetOf(list, view.item(headRow), kindList); },
            u"制約 %1 の情報を読み込めませんでした。"_s.arg(headName));
    if (!ConstraintKindSwitches(head.kind)) {
        MsgBox(ConstraintNoSwitchText(enable, headName, head.kind), MB_ICONWARNING);
        return;
    }
    bool ignore = false;
    if (!confirmBatch(ConstraintSwitchQuestion(enable), MB_YESNO | MB_ICONQUESTION, IgnoreErrorBoxCaption(), ignore,
                      int(rows.size())))
        return;
    BatchResult result;
    // Set in each step before anything that can fail, so after the walk it names the constraint
    // tried last.
    QString current;
    {
        // The block ends the selection and loop scopes before the messages below are shown.
        TqvListSelection selection(view);
        ListLoopScope scope(view);
        result = runBatch(selection, BatchRules{.ignoreErrors = ignore, .countAtStart = true},
                          ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
                              const TqvListItem item = view.item(row);
                              if (item.imageIndex == kConstraintType) {
                                  current = constraintName(item);
                                  // The first constraint's table is known from the check above.
                                  // The others are looked up inside the step, so a lookup that
                                  // throws counts as the failure of that row.
                                  const QString table =
                                      row == headRow ? head.table : switchTargetOf(list, item, kindList).table;
                                  list.ExecuteChange(ConstraintSwitchSql(item.subItems.value(0), item.subItems.value(1),
                                                                         table, item.caption, enable));
                              }
                              return StepResult::Done;
                          });
    }
    TellStoppedBatch(result, (enable ? u"制約 %1 を有効にできませんでした。"_s : u"制約 %1 を無効にできませんでした。"_s)
                                 .arg(current));
    MsgBox(ConstraintSwitchDoneText(enable, ObjectFailures(result)),
           result.failures.isEmpty() ? MB_ICONINFORMATION : MB_ICONWARNING);
}

void InstallConstraintSwitch()
{
    TfrmObject::SetObjectCommand(u"actConstEnable"_s, [](TfrmObject& list) { ConstraintSwitchExecute(list, true); });
    TfrmObject::SetObjectCommand(u"actConstDisable"_s, [](TfrmObject& list) { ConstraintSwitchExecute(list, false); });
}

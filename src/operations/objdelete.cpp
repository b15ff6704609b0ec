#include "operations/objdelete.h"

#include "controls/qvcomctrls.h"
#include "controls/selectionloop.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "core/qvsub_workspace.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/batchfailures.h"
#include "operations/objdelete_build.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "shell/objactions_model.h"
#include "shell/shell_sql.h"
#include "shell/transaction_sql.h"

using namespace Qt::StringLiterals;

QString ConstraintTableOf(TfrmObject& list, const TqvListItem& item, bool kindList)
{
    if (kindList)
        return item.subItems.value(4);
    Query& q = list.OpenSQL(list.Use(item.subItems.value(0)) + ConstraintTableSql(list.DBVer()),
                            {item.subItems.value(1), item.caption});
    const QString table = q.eof() ? QString() : q.field(0).asString();
    q.close();
    return table;
}

void DeleteExecute(TfrmObject& list)
{
    TqvListView& view = *list.lstObject();
    const int selected = int(view.selectedRows().size());
    if (selected == 0)
        return;
    if (!confirmBatch(u"オブジェクトを削除しますか？"_s, 292, DeleteErrorBoxCaption(), Option.DelErr, selected))
        return;
    const int level = list.listTreeLevel();
    const bool kindList = IsKindList(level, Option.TreeSort);
    int dropped = 0;
    QList<ObjectFailure> noStatement;
    BatchResult result;
    QString failing;
    {
        TqvListSelection selection(view);
        ListLoopScope scope(view);
        result = runBatch(selection, BatchRules{Option.DelErr, true}, ListLoopScope::cancelFn(), scope.progressFn(),
                          [&](int row) {
                              const TqvListItem item = view.item(row);
                              failing = ObjectNameText(item.imageIndex, item.subItems.value(1), item.caption);
                              ObjectDeleteItem target{item.imageIndex, item.subItems.value(1), item.caption, {}};
                              if (item.imageIndex == 46)
                                  target.table = IndexTableName(QString(), true, item.subItems, level, Option.TreeSort);
                              else if (item.imageIndex == 66)
                                  target.table = ConstraintTableOf(list, item, kindList);
                              const std::optional<QString> sql = deleteStatement(target, list.IsAzure());
                              if (!sql) {
                                  // Nothing drops it: it is not gone, so it stays in the list.
                                  noStatement << ObjectFailure{item.caption, NoDropStatementReason()};
                                  return StepResult::Done;
                              }
                              list.ExecuteChange(list.Use(item.subItems.value(0)) + *sql);
                              ++dropped;
                              return StepResult::Remove;
                          });
    }
    TellStoppedBatch(result, u"%1 を削除できませんでした。"_s.arg(failing));
    const QList<ObjectFailure> notDropped = ObjectFailures(result) + noStatement;
    MsgBox(DeleteDoneText(dropped, notDropped), dropped > 0 && notDropped.isEmpty() ? MB_ICONINFORMATION : MB_ICONWARNING);
}

void DetachExecute(TfrmObject& list, const QString& database)
{
    bool statistics = false;
    bool fullText = false;
    TCheckList checks{{u"統計情報を更新する"_s, std::ref(statistics)}};
    if (list.DBVer() >= 9)
        checks.append({u"フルテキストインデックスも削除する"_s, std::ref(fullText)});
    if (MsgDlgCheck(u"データベースをデタッチしますか？"_s, 4, checks) != IDYES)
        return;
    // A detach cannot run inside a transaction: open work is committed first (the user's
    // only when the user agrees), and AutoTran's next transaction follows.
    if (!runOutsideTransaction(list.dmSQLServer()->Connection(), [&] {
            list.ExecuteSQL(detachStatement(BracketRawName(database), list.DBVer(), statistics, fullText));
        }))
        return;
    MsgBox(u"デタッチを実行しました。"_s, MB_OK);
    list.ShowTree();
}

void AddWorkSpaceExecute(TfrmObject& list)
{
    const TqvListView& view = *list.lstObject();
    const int level = list.listTreeLevel();
    QList<TqvWorkSpace> objects;
    for (const int row : view.selectedRows()) {
        const TqvListItem& item = view.item(row);
        TqvWorkSpace entry;
        entry.ObjectType = item.imageIndex;
        entry.ObjectName = item.caption;
        entry.DataBase = item.subItems.value(0);
        entry.Schema = item.subItems.value(1);
        if (item.imageIndex == 46)
            entry.ParentObject = IndexTableName(QString(), true, item.subItems, level, Option.TreeSort);
        objects.append(entry);
    }
    if (!objects.isEmpty())
        list.mainForm().AddObjectsToWorkSpace(&list, objects);
}

void InstallObjectDelete()
{
    TfrmObject::SetObjectCommand(u"actDelete"_s, DeleteExecute);
    TfrmObject::SetObjectCommand(u"actAddWorkSpace"_s, AddWorkSpaceExecute);
    TfrmObject::SetTreeCommand(u"actDetach"_s, DetachExecute);
}

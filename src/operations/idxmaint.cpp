#include "operations/idxmaint.h"

#include "controls/qvcomctrls.h"
#include "controls/selectionloop.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/batchfailures.h"
#include "operations/failurelist_model.h"
#include "operations/idxmaint_build.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/transaction_sql.h"

using namespace Qt::StringLiterals;

namespace {

enum class IndexCommand { Reorganize, Rebuild, Threshold };

IndexTarget indexTargetOf(const TqvListItem& item)
{
    return IndexTarget{item.subItems.value(0), item.subItems.value(1), item.subItems.value(3), item.caption};
}

// The edition test: an edition that rebuilds online offers the online box. The box is an
// offer; without the server's answer the rebuild is simply offline.
bool editionOffersOnline(TfrmObject& list)
{
    try {
        Query& q = list.OpenSQL(EditionIdSql());
        const bool online = !q.eof() && EditionRebuildsOnline(q.field(0).asString().toLongLong());
        q.close();
        return online;
    } catch (const DbError&) {
        return false;
    }
}

// One run of a command: what the user ticked, and the script the preview gets.
class IndexMaintenanceRun {
public:
    IndexMaintenanceRun(TfrmObject& list, IndexCommand command) : m_list(list), m_command(command) {}
    ~IndexMaintenanceRun()
    {
        if (m_command != IndexCommand::Reorganize)
            m_list.qryIdxCol().close();
    }
    IndexMaintenanceRun(const IndexMaintenanceRun&) = delete;
    IndexMaintenanceRun& operator=(const IndexMaintenanceRun&) = delete;

    void execute();

private:
    [[nodiscard]] QString question() const;
    void step(const TqvListItem& item);
    void alter(const IndexTarget& target, IndexAlter alter);
    void defragment(const IndexTarget& target);
    [[nodiscard]] bool hasKeyColumns(const IndexTarget& target);
    void finish(const BatchResult& result);
    [[nodiscard]] QString doneText() const;
    void tellDone(const BatchResult& result);

    TfrmObject& m_list;
    IndexCommand m_command;
    bool m_preview = Option.ShowDDL;
    bool m_ignore = false;
    bool m_online = false;
    bool m_qualified = false;
    bool m_commitFirst = false;   // the previewed script holds DBCC INDEXDEFRAG
    QStringList m_script;
    QString m_notDone;   // what the step under way did not do, should it fail
};

QString IndexMaintenanceRun::question() const
{
    switch (m_command) {
    case IndexCommand::Reorganize: return IndexReorganizeQuestion();
    case IndexCommand::Rebuild: return IndexRebuildQuestion(m_list.DBVer());
    case IndexCommand::Threshold: return IndexThresholdQuestion(Option.IdxReorganize, Option.IdxRebuild);
    }
    return {};
}

QString IndexMaintenanceRun::doneText() const
{
    switch (m_command) {
    case IndexCommand::Reorganize: return IndexReorganizeDoneText();
    case IndexCommand::Rebuild: return IndexRebuildDoneText();
    case IndexCommand::Threshold: return IndexThresholdDoneText(Option.IdxReorganize, Option.IdxRebuild);
    }
    return {};
}

void IndexMaintenanceRun::execute()
{
    TqvListView& view = *m_list.lstObject();
    const int selected = int(view.selectedRows().size());
    if (selected == 0)
        return;
    TCheckList checks;
    if (selected > 1 && !m_preview)
        checks.append({IgnoreErrorBoxCaption(), std::ref(m_ignore)});
    if (m_command != IndexCommand::Reorganize && m_list.DBVer() >= 9 && editionOffersOnline(m_list)) {
        checks.append({m_command == IndexCommand::Rebuild ? IndexRebuildOnlineCaption() : IndexThresholdOnlineCaption(),
                       std::ref(m_online)});
    }
    if (MsgDlgCheck(question(), MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
        return;
    BatchResult result;
    {
        TqvListSelection selection(view);
        ListLoopScope scope(view);
        // The box is offered only while more than one index is selected, so a ticked box
        // passes over every failing index, the last one still selected included; it stays
        // selected.
        result = runBatch(selection, BatchRules{.ignoreErrors = m_ignore, .countAtStart = true}, ListLoopScope::cancelFn(), scope.progressFn(),
                          [&](int row) {
                              step(view.item(row));
                              return StepResult::Done;
                          });
    }
    // Statements already run stay done; a collected script is dropped with this run.
    TellStoppedBatch(result, m_notDone);
    finish(result);
}

// What a step did not do to its index, named with its table: "dbo.T2 のインデックス Bad を再編成
// できませんでした。".
QString IndexNotDoneText(const IndexTarget& target, const QString& verb)
{
    return u"%1 のインデックス %2 %3"_s.arg(ObjectFailureName(target.schema, target.table), target.index, verb);
}

QString AlterNotDoneVerb(IndexAlter alter)
{
    return alter == IndexAlter::Reorganize ? u"を再編成できませんでした。"_s : u"を再構築できませんでした。"_s;
}

void IndexMaintenanceRun::step(const TqvListItem& item)
{
    const IndexTarget target = indexTargetOf(item);
    const bool from9 = m_list.DBVer() >= 9;
    switch (m_command) {
    case IndexCommand::Reorganize:
        m_notDone = IndexNotDoneText(target, AlterNotDoneVerb(IndexAlter::Reorganize));
        if (from9)
            alter(target, IndexAlter::Reorganize);
        return;
    case IndexCommand::Rebuild:
        m_notDone = IndexNotDoneText(target, AlterNotDoneVerb(IndexAlter::Rebuild));
        if (from9)
            alter(target, m_online ? IndexAlter::RebuildOnline : IndexAlter::Rebuild);
        else
            defragment(target);
        return;
    case IndexCommand::Threshold:
        // Until the fragmentation has chosen a statement, the index is only not defragmented.
        m_notDone = IndexNotDoneText(target, u"の断片化を解消できませんでした。"_s);
        if (const std::optional<IndexAlter> chosen = ThresholdAlter(
                FragmentRatio(item.subItems.value(4)), Option.IdxReorganize, Option.IdxRebuild, m_online)) {
            // Before the statement: an index above a threshold whose statement fails is a
            // failure to tell, not a run without a target.
            m_qualified = true;
            m_notDone = IndexNotDoneText(target, AlterNotDoneVerb(*chosen));
            alter(target, *chosen);
        }
        return;
    }
}

void IndexMaintenanceRun::alter(const IndexTarget& target, IndexAlter alter)
{
    if (m_preview)
        m_script << IndexAlterScript(target, alter);
    else
        m_list.ExecuteSQL(IndexAlterBatch(target, alter));
}

bool IndexMaintenanceRun::hasKeyColumns(const IndexTarget& target)
{
    Query& q = m_list.qryIdxCol();
    q.close();
    q.setParamCreation(true);
    q.setSQL(IndexKeyColumnSql(target.database));
    q.paramByName(u"OWNER"_s).setAsWideString(target.schema);
    q.paramByName(u"TABLENAME"_s).setAsWideString(target.table);
    q.paramByName(u"IDXNAME"_s).setAsWideString(target.index);
    q.open();
    const bool found = !q.eof();
    q.close();
    return found;
}

void IndexMaintenanceRun::defragment(const IndexTarget& target)
{
    if (!hasKeyColumns(target))
        return;
    if (m_preview) {
        // Committed once the preview is confirmed: a cancelled preview leaves the user's
        // transaction as it was.
        m_script << IndexDefragStatement(target);
        m_commitFirst = true;
        return;
    }
    // DBCC INDEXDEFRAG refuses to run inside a user transaction.
    if (!runOutsideTransaction(m_list.dmSQLServer()->Connection(),
                               [&] { m_list.ExecuteSQL(IndexDefragStatement(target)); }))
        throw SilentAbort();
}

void IndexMaintenanceRun::finish(const BatchResult& result)
{
    if (m_command == IndexCommand::Threshold && !m_qualified) {
        MsgBox(IndexNoTargetText(Option.IdxReorganize, Option.IdxRebuild), MB_ICONINFORMATION);
        return;
    }
    if (!m_preview) {
        tellDone(result);
        return;
    }
    DdlRequest request;
    request.script = m_script;
    request.objName = IndexMaintenancePreviewName();
    if (m_commitFirst) {
        Connection& connection = m_list.dmSQLServer()->Connection();
        request.beforeRun = [&connection] {
            if (!commitOpenTransaction(connection))
                throw SilentAbort();
        };
    }
    // A cancelled preview ran nothing and a stopped run was told in the log window; a failure
    // of the preview or the log window itself reaches the command's error box.
    if (services().runDdl(m_list, std::move(request)) != DdlOutcome::Done)
        return;
    tellDone(result);
}

// The refill, then the closing message, which names every index passed over with why.
void IndexMaintenanceRun::tellDone(const BatchResult& result)
{
    m_list.Reload();
    QString text = doneText();
    if (!result.failures.isEmpty())
        text += u"\r\n\r\n"_s + FailureListText(u"処理できなかったインデックス"_s, ObjectFailures(result));
    MsgBox(text, result.failures.isEmpty() ? MB_ICONINFORMATION : MB_ICONWARNING);
}

} // namespace

void IndexReorganizeExecute(TfrmObject& list)
{
    IndexMaintenanceRun(list, IndexCommand::Reorganize).execute();
}

void IndexRebuildExecute(TfrmObject& list)
{
    IndexMaintenanceRun(list, IndexCommand::Rebuild).execute();
}

void IndexThresholdExecute(TfrmObject& list)
{
    IndexMaintenanceRun(list, IndexCommand::Threshold).execute();
}

void InstallIndexMaintenance()
{
    TfrmObject::SetObjectCommand(u"actIndexReorganize"_s, IndexReorganizeExecute);
    TfrmObject::SetObjectCommand(u"actIndexRebuild"_s, IndexRebuildExecute);
    TfrmObject::SetObjectCommand(u"actIndexThreshold"_s, IndexThresholdExecute);
}

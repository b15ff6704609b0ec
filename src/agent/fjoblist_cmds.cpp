// The job list window's commands over the selected items: open, delete, enable and disable,
// run, history and script files.
#include "agent/fexecjob.h"
#include "agent/fjob.h"
#include "agent/fjobhistory.h"
#include "agent/fjoblist.h"
#include "agent/fjoblist_sql.h"
#include "agent/fjobschedule.h"
#include "controls/qvcomctrls.h"
#include "controls/selectionloop.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/scriptout_model.h"
#include "platform/text/textcodec.h"
#include "shell/fobject.h"
#include "shell/fobject_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Walks the selected items of list, first to last, until Esc, each deselected after step.
void forEachSelected(TqvListView& list, const std::function<void(const TqvListItem&)>& step)
{
    // The selection and the scope live for the length of the walk. Each step reports Done whatever
    // it met inside, so a step has to tell its own failures; an exception that leaves it ends the
    // walk.
    TqvListSelection selection(list);
    ListLoopScope scope(list);
    walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
        step(list.item(row));
        return StepResult::Done;
    });
}

} // namespace

// Opens an empty editor of the kind shown on the active page. For a schedule the empty id matters:
// Tfrmjobschedule::Create takes it as the sign of a new one.
void TfrmJobList::mnuNewClick()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    if (onJobPage())
        TfrmJob::Create(*owner, QString());
    else
        Tfrmjobschedule::Create(*owner, QString(), QString());
}

void TfrmJobList::mnuOpenClick()
{
    TfrmObject* owner = OwnerForm();
    if (!owner || (lstJob->selectedRows().isEmpty() && lstSchedule->selectedRows().isEmpty()))
        return;
    // Read once before the walk, so the whole selection is opened as one kind even if the page
    // changes while windows come up.
    const bool jobs = onJobPage();
    forEachSelected(*activeList(), [&](const TqvListItem& item) {
        // Tfrmjobschedule::Create throws SilentAbort when the schedule is already open, so the
        // call sits inside RunOpen and not bare in the walk.
        RunOpen(
            [&] {
                if (jobs)
                    TfrmJob::Create(*owner, item.caption);
                else
                    Tfrmjobschedule::Create(*owner, item.subItems.value(0), item.caption);
            },
            u"%1 を開けませんでした。"_s.arg(itemText(item)));
    });
}

void TfrmJobList::mnuDelClick()
{
    TfrmObject* owner = OwnerForm();
    if (!owner || (lstJob->selectedRows().isEmpty() && lstSchedule->selectedRows().isEmpty()))
        return;
    const bool jobs = onJobPage();
    const int version = owner->DBVer();
    // The dialog gets this by reference and writes the check box into it; it stays false when the
    // box is not offered, which is the case for jobs and below version 9.
    bool deleteAttached = false;
    TCheckList checks;
    if (!jobs && version >= 9)
        checks.append({u"ジョブにアタッチされたスケジュールを削除する"_s, std::ref(deleteAttached)});
    // Bound to the option itself, so a changed check box changes Option.DelErr, which the batch
    // rules below read.
    checks.append({DeleteErrorBoxCaption(), std::ref(Option.DelErr)});
    if (MsgDlgCheck(kindText() + u"を削除しますか？"_s, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2, checks) != IDYES)
        return;
    TqvListView& list = *activeList();
    BatchResult result;
    // Declared outside the loop because the message after it names the item that was being deleted
    // when the batch stopped.
    QString failing;
    {
        TqvListSelection selection(list);
        ListLoopScope scope(list);
        result = runBatch(selection, BatchRules{Option.DelErr, true}, ListLoopScope::cancelFn(), scope.progressFn(),
                          [&](int row) {
                              const TqvListItem& item = list.item(row);
                              failing = itemText(item);
                              // The sub-item numbers follow the texts built in fjoblist_sql.cpp. A
                              // job has its id at 6, a schedule its id at 0, and below version 9 a
                              // schedule is addressed by the job id at 4 together with its own
                              // name.
                              if (jobs)
                                  owner->ExecuteChange(deleteJobSql(item.subItems.value(6), version));
                              else if (version >= 9)
                                  owner->ExecuteChange(deleteScheduleSql(item.subItems.value(0), deleteAttached));
                              else
                                  owner->ExecuteChange(deleteJobScheduleSql(item.subItems.value(4), item.caption));
                              // The lists are not read again after deleting, unlike after
                              // enabling, so the row has to go here.
                              return StepResult::Remove;
                          });
    }
    TellStoppedBatch(result, u"%1 を削除できませんでした。"_s.arg(failing));
    MsgBox(kindText() + u"が削除されました。"_s, MB_ICONINFORMATION);
}

// Shared body of the enable and disable commands: one question for the whole selection, then one
// statement for each item walked.
void TfrmJobList::setEnabledState(bool enable)
{
    TfrmObject* owner = OwnerForm();
    if (!owner || (lstJob->selectedRows().isEmpty() && lstSchedule->selectedRows().isEmpty()))
        return;
    const QString question = kindText() + (enable ? u"を有効にしますか？"_s : u"を無効にしますか？"_s);
    if (MsgBox(question, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    const bool jobs = onJobPage();
    const int version = owner->DBVer();
    forEachSelected(*activeList(), [&](const TqvListItem& item) {
        // Runs the item's statement on its own, with a failure text that names the item and the
        // direction of the change.
        RunStep(
            [&] {
                if (jobs)
                    owner->ExecuteChange(enableJobSql(item.subItems.value(6), enable));
                else if (version >= 9)
                    owner->ExecuteChange(enableScheduleSql(item.subItems.value(0), enable));
                else
                    owner->ExecuteChange(enableJobScheduleSql(item.subItems.value(4), item.caption, enable));
            },
            (enable ? u"%1 を有効にできませんでした。"_s : u"%1 を無効にできませんでした。"_s).arg(itemText(item)));
    });
    // The state column holds text made when the list was read, so it shows the new state after a
    // fresh read.
    Reload(nullptr);
}

void TfrmJobList::mnuBrokenClick()
{
    setEnabledState(false);
}

void TfrmJobList::mnuUnBrokenClick()
{
    setEnabledState(true);
}

// Works on the job list whatever page is active, since a schedule has nothing to run.
void TfrmJobList::mnuRunClick()
{
    TfrmObject* owner = OwnerForm();
    if (!owner || lstJob->selectedRows().isEmpty())
        return;
    forEachSelected(*lstJob, [&](const TqvListItem& item) {
        // A job that cannot run says so itself; the others still start.
        TfrmExecJOB::Open(*owner, item.caption);
    });
    // Fetches the jobs again so that the last run column can follow the runs just started.
    Reload(nullptr);
}

void TfrmJobList::actShowHistExecute()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const QList<int> selected = lstJob->selectedRows();
    // Exactly one selected job opens its own history; with none or several selected the name
    // passed is empty.
    TfrmJobHistory::Create(*owner, selected.size() == 1 ? lstJob->item(selected.first()).caption : QString());
}

// Writes the scripts of the active page's selection, either appended to one file or as one file
// per item. With OneScript the path from the prompt is that file, otherwise it is the folder the
// file names are built on.
void TfrmJobList::mnuSaveClick()
{
    TfrmObject* owner = OwnerForm();
    IObjectScriptSource* source = ObjectScriptSource();
    if (!owner || !source || !actScript->isEnabled())
        return;
    QString path;
    QString nameTable;
    if (!PromptScriptOptions(*owner, path, nameTable))
        return;
    const WaitCursor wait;
    const bool oneScript = ScriptOption.OneScript;
    // Items are appended one by one below, so an old file has to go first or its content would
    // stay in front of the new scripts.
    if (oneScript)
        QFile::remove(path);   // a file that cannot go is opened for appending below and says so there
    const bool jobs = onJobPage();
    const int type = jobs ? kJobListJobType : kJobListScheduleType;
    const TextCodec& codec = TextCodec::fromCode(Option.Encoding);
    ScriptRunFailures run;
    TqvListView& list = *activeList();
    {
        TqvListSelection selection(list);
        ListLoopScope scope(list);
        walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
            const TqvListItem& item = list.item(row);
            // The script source gets a job by its name but a schedule by its number.
            const QString id = jobs ? item.caption : scheduleIdText(item.subItems.value(0));
            // A job or schedule whose script could not be made gets no file and stays selected.
            const ObjectScriptText script =
                source->ScriptForFile(*owner, {type, {}, {}, id, {}, {}, ScriptOption.Drop, {}});
            if (!run.note(item.caption, script.failure, script.skipped))
                return StepResult::Keep;
            if (oneScript) {
                // Opened anew for each item and closed when the step returns, so the scripts
                // written before a failure stay in the file.
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(codec.encode(script.text)) < 0)
                    throw TextFileError(path, file.errorString());
                return StepResult::Done;
            }
            // For a job, sub-item 0 is the owner and not an id; that does no harm because
            // jobScriptFilePath uses its last argument for schedules alone.
            const QString file = jobScriptFilePath(path, ScriptOption.Dir, type, item.caption, item.subItems.value(0));
            // With ScriptOption.Dir the path contains a type folder that may not exist yet. mkpath
            // also succeeds when the folder is already there.
            if (!QDir().mkpath(QFileInfo(file).absolutePath()))
                throw TextFileError(file, u"フォルダを作成できません。"_s);
            writeFileBytes(file, codec.encode(script.text));
            return StepResult::Done;
        });
    }
    // The icon turns to a warning when the run was not complete, for example after a script that
    // could not be made.
    MsgBox(run.doneText(), run.complete() ? MB_ICONINFORMATION : MB_ICONWARNING);
}

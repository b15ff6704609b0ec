// The principal list's script output: each selected principal's script, and its permission
// script from its own window's writer, into files named after the principal.
#include "controls/qvcomctrls.h"
#include "controls/selectionloop.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/scriptout.h"
#include "security/fusrlist.h"
#include "security/secscript_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_print.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// Writes one principal's permissions to Stream through the writer that ResourceWriterCode names. A
// type without a writer, such as a schema, counts as written with nothing put out, so the run
// doesn't list it as a failure.
ScriptWriteResult TfrmUserList::OutputResource(int ObjectType, const QString& Database, const QString& Schema,
                                               const QString& ObjectName, QIODevice& Stream)
{
    TfrmObject* owner = OwnerForm();
    const std::optional<int> code = ResourceWriterCode(ObjectType, ActiveTab());
    if (!owner || !code)
        return ScriptWriteResult::written();
    return ResourceScriptWriters().write(*code, owner->dmSQLServer()->Connection(),
                                         ScriptRequest{Database, Schema, ObjectName, {}, {}, {}},
                                         ListScriptEnv(*owner), ScriptStream{&Stream, false});
}

// Scripts the selected rows one by one: plan the paths, open the file, write the script, then the
// permissions. A row that fails is noted in failed and the walk goes on; the closing message
// reports these rows together.
void TfrmUserList::actScriptExecute()
{
    TfrmObject* owner = OwnerForm();
    if (!owner || lstObject->selectedRows().isEmpty())
        return;
    QString scriptPath;
    QString nameTable;
    if (!PromptScriptOptions(*owner, scriptPath, nameTable))
        return;
    const UserListTab tab = ActiveTab();
    ScriptRunOptions options;
    options.oneScript = ScriptOption.OneScript;
    options.dir = ScriptOption.Dir;
    options.grant = ScriptOption.Grant;
    options.grantMode = ScriptOption.GrantMode;
    options.scriptPath = scriptPath;
    // Removed once before the loop, because each principal then appends to this same file;
    // otherwise the output of an earlier run would stay in front.
    if (options.oneScript)
        QFile::remove(scriptPath);   // a file that cannot go is emptied when it opens

    ScriptFileSet files;
    QList<ObjectFailure> failed;
    {
        // The inner block ends the selection walk and its loop scope before the command states are
        // refreshed and the message box opens.
        TqvListSelection selection(*lstObject);
        ListLoopScope scope(*lstObject);
        (void)walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
            const TqvListItem item = lstObject->item(row);
            const PrincipalScriptTarget target = PrincipalScriptTargetFor(tab, item.caption, item.imageIndex, item.subItems);
            const QString shownName = target.database.isEmpty() ? target.name : target.database + u'.' + target.name;
            const ScriptFilePlan plan = PlanPrincipalScriptFiles(options, tab, target);
            if (plan.outside) {
                failed << ObjectFailure{shownName, OutsideFolderReason(plan.path)};
                return StepResult::Keep;
            }
            // Stays false when the run writes one common file, which keeps the clean-up below from
            // removing that file.
            bool created = false;
            // A principal's file begins anew in every run; one that another principal of this
            // run already wrote to (names that meet after sanitising) is appended to.
            const std::unique_ptr<QFile> file = options.oneScript
                                                    ? ScriptFileSet::openAppending(plan.path)
                                                    : files.open(plan.folder, plan.path, true, &created);
            const ScriptWriteResult script =
                OutputScript(*owner, target.type, target.database, target.scriptSchema, target.name,
                             ScriptStream{file.get(), false}, QString(), QString(), ScriptOption.Drop);
            // Starts as written so that a principal without a permission script passes the failure
            // test below.
            ScriptWriteResult grant = ScriptWriteResult::written();
            if (options.grant && tab != UserListTab::SRole) {
                if (plan.grantPlace == GrantPlace::OwnStream) {
                    grant = OutputResource(target.type, target.database, target.schema, target.name, *file);
                } else {
                    const std::unique_ptr<QFile> grantFile = files.open(plan.grantFolder, plan.grantPath, true);
                    grant = OutputResource(target.type, target.database, target.schema, target.name, *grantFile);
                }
            }
            // Closing flushes the buffered output first; the size is read from the file system and
            // could still show 0 for a file with pending text. Windows also refuses to remove a
            // file that is open.
            file->close();
            if (created && QFileInfo(plan.path).size() == 0) {
                // A file this principal alone would have held: nothing of it was written.
                QFile::remove(plan.path);
                // The set must not go on counting the removed file as written in this run, since a
                // later principal may lead to the same path.
                files.forget(plan.path);
            }
            // For the script, any status but Written is a failure; for the permissions, only
            // Failed is. When both went wrong, the script's reason is the one reported.
            if (script.status != ScriptWriteStatus::Written || grant.status == ScriptWriteStatus::Failed) {
                failed << ObjectFailure{shownName, ScriptFailureReason(script.status != ScriptWriteStatus::Written
                                                                           ? script : grant)};
                return StepResult::Keep;
            }
            return StepResult::Done;
        });
    }
    UpdateActions();
    MsgBox(ScriptRunDoneText(failed), failed.isEmpty() ? MB_ICONINFORMATION : MB_ICONWARNING);
}

// The filegroup and file list's commands on its rows.
#include "admin/fstorage.h"

#include "admin/admin_batch.h"
#include "admin/adminsession.h"
#include "admin/fstorage_build.h"
#include "admin/ftbs.h"
#include "controls/qvcomctrls.h"
#include "controls/selectionloop.h"
#include "core/qvsub_file.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/common/scriptwriter_sql.h"
#include "operations/scriptout_model.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_print.h"
#include "shell/transaction_sql.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>

#include <exception>

using namespace Qt::StringLiterals;

// Carries a Qt message out of the row walk in actScriptExecute. The text is stored as UTF-8 by
// toStdString, so whoever reads what() has to decode it as UTF-8.
class StorageScriptError : public std::runtime_error {
public:
    explicit StorageScriptError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The database put in here is the session's, not the one chosen in the box; the commands pass the
// chosen one to the SQL builders as a separate argument.
ScriptEnv TfrmStorage::scriptEnv() const
{
    TfrmObject* owner = OwnerForm();
    const TdmSQLServer& dm = *owner->dmSQLServer();
    return ScriptEnvFromOptions(smShow, owner->serverKind(), dm.DataBase(), owner->GetCurrentSchema(), dm.Server());
}

// Availability follows from the number of selected rows, the page and the server version. Two
// files selected on a version 9 server, for example, enable online, offline and shrink, while
// default and read-only stay off because they need exactly one filegroup.
void TfrmStorage::UpdateActions()
{
    const int selected = int(lstObject->selectedRows().size());
    const bool groups = page() == StoragePage::FileGroup;
    const bool files = !groups;
    const TfrmObject* owner = OwnerForm();
    // Without an owner this is false, so online and offline stay off instead of reading a version
    // from nothing.
    const bool v9 = owner && owner->DBVer() >= 9;
    actOpen->setEnabled(selected > 0);
    actScript->setEnabled(selected > 0 && ObjectScriptSource());
    actDelete->setEnabled(selected > 0);
    actOnline->setEnabled(selected > 0 && v9 && files);
    actOffline->setEnabled(selected > 0 && v9 && files);
    actDefault->setEnabled(selected == 1 && groups);
    actReadOnly->setEnabled(selected == 1 && groups);
    actShrink->setEnabled(selected > 0 && files);
    // The caption comes from the row's flag, so it is touched only while there is a row to read;
    // with nothing selected the last text stays.
    if (selected > 0)
        actReadOnly->setText(StorageReadOnlyCaption(rowOf(lstObject->Selected()).readOnly));
}

void TfrmStorage::actNewExecute()
{
    // The name is empty and the image comes from the shown page, so the page decides whether the
    // window defines a filegroup or a file.
    if (TfrmObject* owner = OwnerForm())
        TfrmTBS::Create(*owner, cmbDatabase->currentText(), QString(), StorageImage(page()), omDefine);
}

void TfrmStorage::actOpenExecute()
{
    TfrmObject* owner = OwnerForm();
    if (!owner || lstObject->Selected() < 0)
        return;
    // Read once before the walk, so that each window of this command gets the same database.
    const QString database = cmbDatabase->currentText();
    TqvListSelection selection(*lstObject);
    ListLoopScope scope(*lstObject);
    // A window open already comes forward and its SilentAbort ends the walk.
    (void)walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
        const StorageRow& r = rowOf(row);
        TfrmTBS::Create(*owner, database, r.name, r.image, Option.OpenMode);
        return StepResult::Done;
    });
}

namespace {

// One administration statement outside the DDL road: open work committed first, the next
// transaction started after it whatever the outcome, then its error if any. Open work the
// user keeps stops the whole command.
void runCommitted(TfrmObject& owner, const QString& sql)
{
    // Its "use" line is the chosen database's, not the session's.
    const WindowDatabaseKeeper keep(&owner);
    // False means the open work was kept. The abort then unwinds the caller's walk as well, so
    // later rows are not run and the reload after it is not reached.
    if (!runOutsideTransaction(owner.dmSQLServer()->Connection(), [&] { owner.ExecuteSQL(sql); }))
        throw SilentAbort();
}

} // namespace

// The statement text is built row by row, just before it runs. An exception leaves at once and
// skips the reload; statements already run for earlier rows are not undone.
void TfrmStorage::runOnSelection(const std::function<QString(const StorageRow&)>& statement)
{
    TfrmObject* owner = OwnerForm();
    if (!owner || lstObject->Selected() < 0)
        return;
    {
        // The selection and the loop scope live in this inner block so that both are gone before
        // Reload fills the list again.
        TqvListSelection selection(*lstObject);
        ListLoopScope scope(*lstObject);
        (void)walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
            runCommitted(*owner, statement(rowOf(row)));
            return StepResult::Done;
        });
    }
    Reload(nullptr);
}

void TfrmStorage::actOnlineExecute()
{
    const QString database = cmbDatabase->currentText();
    const ScriptEnv env = scriptEnv();
    // The lambda holds references to the two locals, which is sound because runOnSelection calls
    // it only before returning.
    runOnSelection([&](const StorageRow& r) { return storageOnlineSql(database, r.name, r.fileGroup, env); });
}

void TfrmStorage::actOfflineExecute()
{
    const QString database = cmbDatabase->currentText();
    const ScriptEnv env = scriptEnv();
    runOnSelection([&](const StorageRow& r) { return storageOfflineSql(database, r.name, env); });
}

void TfrmStorage::actShrinkExecute()
{
    // The selection is tested first, so the question is not asked when there is nothing to shrink.
    if (lstObject->Selected() < 0 || MsgBox(u"最適サイズに縮小しますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    const QString database = cmbDatabase->currentText();
    const ScriptEnv env = scriptEnv();
    runOnSelection([&](const StorageRow& r) { return storageShrinkSql(database, r.name, env); });
}

void TfrmStorage::actDefaultExecute()
{
    TfrmObject* owner = OwnerForm();
    if (!owner || lstObject->selectedRows().size() != 1)
        return;
    // A copy, since rowOf returns a reference into the window's own rows.
    const StorageRow row = rowOf(lstObject->Selected());
    {
        const WaitCursor wait;
        runCommitted(*owner, storageDefaultSql(cmbDatabase->currentText(), row.name, scriptEnv()));
    }
    Reload(nullptr);
    MsgBox(u"既定のファイルグループを変更しました。"_s, MB_ICONINFORMATION);
}

void TfrmStorage::actReadOnlyExecute()
{
    TfrmObject* owner = OwnerForm();
    if (!owner || lstObject->selectedRows().size() != 1)
        return;
    // The row's own flag decides, as the menu's caption says, whatever columns are shown.
    const StorageRow row = rowOf(lstObject->Selected());
    {
        const WaitCursor wait;
        // The new state is the opposite of the row's flag: a read-only group is sent false and
        // becomes writable, another one is sent true.
        runCommitted(*owner, storageReadOnlySql(cmbDatabase->currentText(), row.name, !row.readOnly, scriptEnv()));
    }
    Reload(nullptr);
}

void TfrmStorage::actScriptExecute()
{
    TfrmObject* owner = OwnerForm();
    // The writers read each object in its database.
    const WindowDatabaseKeeper keep(owner);
    IObjectScriptSource* source = ObjectScriptSource();
    if (!owner || !source || lstObject->Selected() < 0)
        return;
    QString path;
    QString nameTable;
    if (!PromptScriptOptions(*owner, path, nameTable))
        return;
    const WaitCursor wait;
    const QString database = cmbDatabase->currentText();
    // Each row appends to the one common file, so the output of an earlier run has to go first or
    // the new scripts would follow the old ones.
    if (ScriptOption.OneScript)
        QFile::remove(path);   // a file that cannot go is appended to
    ScriptRunFailures run;
    {
        TqvListSelection selection(*lstObject);
        ListLoopScope scope(*lstObject);
        (void)walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
            const StorageRow& r = rowOf(row);
            // A filegroup or file whose script could not be made gets no file and stays selected.
            const ObjectScriptText script = source->ScriptForFile(
                *owner, ObjectScriptRequest{r.image, database, QString(), r.name, {}, {}, ScriptOption.Drop, {}});
            if (!run.note(r.name, script.failure, script.skipped))
                return StepResult::Keep;
            QString file = path;
            if (!ScriptOption.OneScript) {
                // The parts are joined without a separator after path, so path has to end in one.
                // With D:/out/ and the Dir option, row DATA of Sales goes to D:/out/Sales/, then
                // the type's folder, then DATA.SQL, provided FileNamePart leaves the names as they
                // are.
                QString folder = path;
                if (ScriptOption.Dir)
                    folder += FileNamePart(database) + u'/' + ObjectTypeName(r.image) + u'/';
                // mkpath creates missing parents and also succeeds on an existing folder, so it
                // can run again for each row.
                if (!QDir().mkpath(folder))
                    throw StorageScriptError(u"フォルダ %1 を作成できません。"_s.arg(QDir::toNativeSeparators(folder)));
                file = folder + FileNamePart(r.name) + u".SQL"_s;
            }
            QFile out(file);
            const QIODevice::OpenMode mode =
                ScriptOption.OneScript ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
            // Unlike a script that could not be made, an output error ends the whole walk; files
            // written for earlier rows remain.
            if (!out.open(mode))
                throw StorageScriptError(u"ファイル %1 を開けません。\n%2"_s.arg(file, out.errorString()));
            // The file is closed when this step ends, so the next row can open the same one and
            // append to it.
            WriteScriptText(ScriptStream{&out, false}, script.text, Option.Encoding);
            return StepResult::Done;
        });
    }
    MsgBox(run.doneText(), run.complete() ? MB_ICONINFORMATION : MB_ICONWARNING);
}

void TfrmStorage::actDeleteExecute()
{
    TfrmObject* owner = OwnerForm();
    const WindowDatabaseKeeper keep(owner);
    if (!owner || lstObject->Selected() < 0)
        return;
    // Fixed before the walk, so every row is treated as the kind that was confirmed.
    const bool groups = page() == StoragePage::FileGroup;
    bool withFiles = false;
    TCheckList checks;
    // Only filegroups offer this box. The dialog writes the answer through the reference; on the
    // file page withFiles stays false.
    if (groups)
        checks << TCheckItem{u"データファイルも同時に削除する"_s, std::ref(withFiles)};
    if (MsgDlgCheck(u"オブジェクトを削除しますか？"_s, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return;
    const QString database = cmbDatabase->currentText();
    const ScriptEnv env = scriptEnv();
    Connection& connection = owner->dmSQLServer()->Connection();
    BatchResult result;
    {
        TqvListSelection selection(*lstObject);
        ListLoopScope scope(*lstObject);
        result = runBatch(selection, AdminBatchRules(Option.DelErr), ListLoopScope::cancelFn(), scope.progressFn(),
                          [&](int row) {
                              const StorageRow r = rowOf(row);
                              // All statements for one row share a single call, so open work is
                              // dealt with once per row and not once per file.
                              const bool ran = runOutsideTransaction(connection, [&] {
                                  if (!groups) {
                                      owner->ExecuteSQL(storageRemoveFileSql(database, r.name, env));
                                      return;
                                  }
                                  if (withFiles) {
                                      QStringList files;
                                      {
                                          // The names are read into a list and the query is closed
                                          // by its block before the removals use the same
                                          // connection.
                                          Query q(&connection);
                                          OpenCatalogQuery(q, storageGroupFilesQuery(), {r.name}, database);
                                          files = CatalogColumn(q);
                                      }
                                      for (const QString& file : std::as_const(files))
                                          owner->ExecuteSQL(storageRemoveFileSql(database, file, env));
                                  }
                                  // SQL Server refuses to remove a filegroup that still holds
                                  // files, hence the order: for files a and b it is a, b, then the
                                  // group. With the box unticked, a group that has files fails
                                  // here. If a later statement fails, the files already removed
                                  // stay removed.
                                  owner->ExecuteSQL(storageRemoveFileGroupSql(database, r.name, env));
                              });
                              if (!ran)
                                  throw SilentAbort();
                              // No reload follows a delete; the list is kept current through this
                              // result for each row that succeeded.
                              return StepResult::Remove;
                          });
    }
    if (ReportBatchResult(result))
        MsgBox(u"オブジェクトが削除されました。"_s, MB_ICONINFORMATION);
}

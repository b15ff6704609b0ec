// The filegroup and file window's statements at work: the compile road, the command states,
// the delete of the window's object and of the objects stored in a filegroup.
#include "admin/ftbs.h"

#include "admin/admin_batch.h"
#include "admin/adminsession.h"
#include "admin/ftbs_build.h"
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/selectionloop.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_gui.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/sourcehistory_sql.h"
#include "platform/db/dbconnection.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/transaction_sql.h"
#include "sqleditor/rmemo.h"

#include <QAction>
#include <QMdiSubWindow>

#include <exception>

using namespace Qt::StringLiterals;

// Built anew on each call from the session's database and schema of that moment, so the result can
// differ once the shared session has moved.
ScriptEnv TfrmTBS::scriptEnv() const
{
    const TdmSQLServer& dm = *OwnerForm()->dmSQLServer();
    return ScriptEnvFromOptions(SourceMode, m_server, dm.DataBase(), OwnerForm()->GetCurrentSchema(), dm.Server());
}

// Row 0 of the grid is the heading, so grid row n becomes rows[n - 1]. A filegroup's empty last
// row is carried along, and the builders and the input check skip it themselves.
TbsDef TfrmTBS::EditedDef() const
{
    TbsDef def{m_kind, cmbDatabase->currentText(), txtName->text(), {}, IsNew()};
    for (int row = 1; row < grdFile->RowCount(); ++row)
        def.rows << TbsFileRowOf(grdFile->Rows(row), m_cols);
    return def;
}

// Only the rows come from the last load; database and name are the boxes as they stand now, which
// is why tbsAlterScript compares rows alone. The saved cells are gathered up to m_cols.count and
// go through the same TbsFileRowOf as the edited ones, so both sides can be compared.
TbsDef TfrmTBS::LoadedDef() const
{
    TbsDef def{m_kind, cmbDatabase->currentText(), txtName->text(), {}, IsNew()};
    for (int row = 1; row < grdFile->SaveRowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < m_cols.count; ++col)
            cells << grdFile->GetSaveCells(col, row);
        def.rows << TbsFileRowOf(cells, m_cols);
    }
    return def;
}

QStringList TfrmTBS::GetCreateSource() const
{
    return tbsCreateScript(EditedDef(), scriptEnv());
}

QStringList TfrmTBS::GetDropSource() const
{
    // The files of the last load are the filegroup's files on the server.
    const TbsDef loaded = LoadedDef();
    // The grid's empty last row adds an empty name here, which tbsDropScript passes over.
    QStringList files;
    for (const TbsFileRow& row : loaded.rows)
        files << row.name;
    return tbsDropScript(loaded, files, scriptEnv());
}

QStringList TfrmTBS::GetAlterSource() const
{
    return tbsAlterScript(LoadedDef(), EditedDef(), scriptEnv());
}

// Returns only when the compile may go on. A fault, or a "no" to the question about a filegroup
// without files, leaves by SilentAbort, so Compile needs no result to test.
void TfrmTBS::checkInput(const TbsDef& def)
{
    const TbsInputCheck check = tbsCheckInput(def);
    if (check.fault) {
        const TbsInputFault& fault = *check.fault;
        MsgBox(fault.message, MB_ICONWARNING);
        switch (fault.field) {
        case TbsInputField::Database:
            cmbDatabase->setFocus();
            break;
        case TbsInputField::Name:
            txtName->setFocus();
            break;
        default: {
            // FileGroup is the fallback of this chain: a new row field in TbsInputField needs its
            // own branch, or the cursor lands in C_FG.
            const int col = fault.field == TbsInputField::RowName ? m_cols.C_NAME
                            : fault.field == TbsInputField::Path  ? m_cols.C_PATH
                            : fault.field == TbsInputField::Type  ? m_cols.C_TYPE
                                                                  : m_cols.C_FG;
            grdFile->setFocus();
            // fault.row counts from 0 below the heading, so 0 stands for grid row 1.
            grdFile->setCurrentCell(col, fault.row + 1);
        }
        }
        throw SilentAbort();
    }
    // An existing filegroup without files has nothing to create; only a new one is asked.
    if (m_kind == TbsKind::FileGroup && !check.hasDataRow && IsCreate() &&
        MsgBox(u"データファイルの入力がありません。\r\nファイルグループを新規作成しますか？"_s,
               MB_ICONQUESTION | MB_YESNO) != IDYES)
        throw SilentAbort();
}

// The definition tab builds the script from the grid and the source tab takes the text as the user
// left it. Another tab gives an empty list, which Compile reports as nothing changed.
QStringList TfrmTBS::compileScript() const
{
    if (pageActive(tabDefine))
        return IsCreate() ? GetCreateSource() : GetAlterSource();
    if (!pageActive(tabSource))
        return {};
    QStringList lines = fraMemo->txtSQL->text().split(u'\n');
    // Text with "\r\n" line ends splits into pieces such as "go\r"; cutting the "\r" gives plain
    // lines like those of the builders.
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

void TfrmTBS::Compile(QObject* Sender)
{
    Q_UNUSED(Sender);
    // The run's "use" lines and the reload move the shared session.
    const WindowDatabaseKeeper keep(OwnerForm());
    ExitActiveControl();
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();
    // Only the generated script depends on the boxes and the grid; text from the source tab goes
    // on without this check.
    if (pageActive(tabDefine))
        checkInput(EditedDef());
    QStringList script = compileScript();
    // The ALTER script can be empty although the grid differs, for instance when only a name cell
    // was edited or a new row has no path yet.
    if (TrimBlank(script.join(u"\r\n"_s)).isEmpty()) {
        MsgBox(u"変更箇所が見つかりませんでした。"_s, MB_ICONWARNING);
        SetIsNew(false);
        pagObjectChange();
        return;
    }
    // Taken before the run, so that the history entries before and after it name the same object
    // even if the boxes change meanwhile.
    const QString database = cmbDatabase->currentText();
    const QString name = txtName->text();
    const bool existing = !IsNew();
    const int type = ObjType();
    Connection* connection = &owner->dmSQLServer()->Connection();
    const ScriptEnv env = scriptEnv();
    DdlRequest request{std::move(script), database, QString(), name, {}, false, {}};
    // The old source has to be saved before the statements change it; a new object has none. The
    // lambda copies what it captures, but the connection only as a pointer, so the owner's
    // Connection must outlive the run.
    request.beforeRun = [=] {
        if (existing)
            CurrentSourceHistory().SaveBeforeSource(*connection, env, database, QString(), name, type);
        // ALTER DATABASE runs outside any open work.
        if (!commitOpenTransaction(*connection))
            throw SilentAbort();
    };
    // Any other outcome leaves the new state and the edited grid as they are, so the user can
    // correct the input and compile again.
    if (services().runDdl(*owner, std::move(request)) != DdlOutcome::Done)
        return;
    CurrentSourceHistory().SaveAfterSource(*connection, env, database, QString(), name, type);
    // A new object lives where its boxes said; the window reads it there from now on.
    FDatabase = database;
    SetIsNew(false);
    pagObjectChange();
}

void TfrmTBS::UpdateActions()
{
    // The source tab keeps Compile enabled without an edit, since its text can be run as it
    // stands.
    actCompile->setEnabled(Modified() || pageActive(tabSource));
    actDelete->setEnabled(!IsNew());
}

void TfrmTBS::actDeleteExecute()
{
    const WindowDatabaseKeeper keep(OwnerForm());
    TfrmObject* owner = OwnerForm();
    if (IsNew() || !owner)
        return;
    // The check box writes through the reference, so dropGroup must outlive the dialog. For a file
    // no box is offered and it stays false.
    bool dropGroup = false;
    TCheckList checks;
    if (m_kind == TbsKind::FileGroup)
        checks << TCheckItem{u"ファイルグループも削除する"_s, std::ref(dropGroup)};
    if (MsgDlgCheck(u"オブジェクトを削除しますか？"_s, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return;
    const QStringList script = tbsDeleteScript(LoadedDef(), dropGroup, scriptEnv());
    Connection& connection = owner->dmSQLServer()->Connection();
    // The exception is held until the block ends, so the wait cursor is gone before the error
    // reaches the user.
    std::exception_ptr failure;
    {
        const WaitCursor wait;
        try {
            // Shown once the session is back in its transaction; the batches before it stay done.
            if (!runOutsideTransaction(connection, [&] { owner->ExecuteSQL(script, false); }))
                return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    MsgBox(u"オブジェクトが削除されました。"_s, MB_ICONINFORMATION);
    // The remaining edits concern files just removed, so the flag is cleared before the window
    // closes.
    SetModified(false);
    if (subWindow())
        subWindow()->close();
    else
        close();
}

void TfrmTBS::popDelClick()
{
    const WindowDatabaseKeeper keep(OwnerForm());
    TfrmObject* owner = OwnerForm();
    // Counted up front for the question, because the batch takes rows off the list as it goes.
    const int selected = int(lstObject->selectedRows().size());
    if (!owner || selected == 0)
        return;
    if (!confirmBatch(u"オブジェクトを削除しますか？"_s, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                      DeleteErrorBoxCaption(), Option.DelErr, selected))
        return;
    const ScriptEnv env = scriptEnv();
    // The stored objects live in the window's database, wherever the session was left.
    const QString use = owner->Use(FDatabase);
    QStringList refused;
    BatchResult result;
    {
        TqvListSelection selection(*lstObject);
        ListLoopScope scope(*lstObject);
        result = runBatch(selection, AdminBatchRules(Option.DelErr), ListLoopScope::cancelFn(), scope.progressFn(),
                          [&](int row) {
                              // The caption is the object's name, sub item 0 its schema and sub
                              // item 2 its parent; value() gives an empty text where a column is
                              // missing.
                              const TqvListItem item = lstObject->item(row);
                              const std::optional<QString> sql = tbsStoredObjectDrop(
                                  item.imageIndex, item.subItems.value(0), item.caption, item.subItems.value(2), env);
                              if (!sql) {
                                  // Nothing here drops it: it stays listed and is told below.
                                  refused << item.caption;
                                  return StepResult::Done;
                              }
                              // Each statement carries its own "use", so no row depends on where
                              // the one before left the session.
                              owner->ExecuteSQL(use + *sql);
                              return StepResult::Remove;
                          });
    }
    // With three objects selected and one refused, two can be dropped; the warning then names the
    // third and the success message is withheld.
    const bool ranThrough = ReportBatchResult(result);
    if (!refused.isEmpty())
        MsgBox(u"次のオブジェクトはここでは削除できません。"_s + u'\n' + refused.join(u'\n'), MB_ICONWARNING);
    if (ranThrough && refused.isEmpty())
        MsgBox(u"オブジェクトが削除されました。"_s, MB_ICONINFORMATION);
}

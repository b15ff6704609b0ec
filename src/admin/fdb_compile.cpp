// The database window's compile, revert and command states.
#include "admin/fdb.h"

#include "admin/adminsession.h"
#include "admin/fdb_build.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "platform/db/dbconnection.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_action.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_gui.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/rgrant.h"
#include "objects/common/sourcehistory_sql.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/transaction_sql.h"
#include "sqleditor/rmemo.h"

#include <QAction>
#include <QTabWidget>

using namespace Qt::StringLiterals;

// Picks the script by the page on show. The source page gives its text exactly as typed, so a
// carriage return can stay at a line's end until Compile cuts it. Any other page gives a script
// built from the edits, and the grant page puts its grants after that.
QStringList Tfrmdb::CompileScript()
{
    const WaitCursor wait;
    QWidget* page = pagObject->currentWidget();
    if (page == tabSource)
        return fraMemo->txtSQL->text().split(u"\n"_s);
    QStringList lines = IsSourceHidden() ? CreateScript() : AlterScript();
    if (page == tabGrant) {
        QStringList grants;
        fraGrant->GetSource(grants);
        lines << databaseGrantScript(txtName->text(), grants, scriptEnv());
    }
    return lines;
}

// Works in a fixed order: check the input, build the script, run it, then read the database again.
// A refusal throws SilentAbort after any message has been shown, while an empty script is a normal
// return.
void Tfrmdb::Compile(QObject* Sender)
{
    Q_UNUSED(Sender);
    // The ALTER script's reads and the run's "use" lines move the shared session.
    const WindowDatabaseKeeper keep(OwnerForm());
    // The panel's edit is checked before anything is read (a refused value stops here).
    if (m_server.azure) {
        ExitActiveControl();
    } else {
        if (!exitActiveControl())
            throw SilentAbort();
        StoreFileGrowth(grdFile->Row());
    }
    if (txtName->text().trimmed().isEmpty()) {
        MsgBox(u"名前を入力して下さい。"_s, MB_ICONWARNING);
        txtName->setFocus();
        throw SilentAbort();
    }
    if (!m_server.azure)
        ValidateFileRows();
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();
    QStringList script = CompileScript();
    for (QString& line : script)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // With nothing to run, the window drops its new state and reads the definition again instead
    // of calling runDdl.
    if (TrimBlank(script.join(u"\r\n"_s)).isEmpty()) {
        MsgBox(u"変更箇所が見つかりませんでした。"_s, MB_ICONINFORMATION);
        SetIsNew(false);
        ShowDefine(false);
        owner->ShowTreeTold();
        return;
    }
    const QString schema = cmbUser->currentText();
    const QString name = txtName->text();
    // Read before the run, because SetIsNew(false) below would change the answer. The callback
    // holds copies of the flag, names and environment, but only a pointer to the connection, which
    // must outlive the run.
    const bool existing = !IsNew();
    DdlRequest request{script, QString(), schema, name, {}, false, {}};
    Connection* connection = &owner->dmSQLServer()->Connection();
    const ScriptEnv env = scriptEnv();
    // An existing database has its earlier source saved before any statement replaces it; a new
    // one has none to save. A failed commit stops the run here.
    request.beforeRun = [existing, schema, name, connection, env] {
        if (existing)
            CurrentSourceHistory().SaveBeforeSource(*connection, env, QString(), schema, name, 116);
        // The database statements run outside any open work.
        if (!commitOpenTransaction(*connection))
            throw SilentAbort();
    };
    DdlOutcome outcome = DdlOutcome::Stopped;
    try {
        outcome = services().runDdl(*owner, std::move(request));
    } catch (...) {
        // A throw skips the call at the end of the method, so the tree is told here before the
        // exception goes on.
        owner->ShowTreeTold();
        throw;
    }
    // Any other outcome leaves the new flag and the edits alone, so the user can correct them and
    // compile again.
    if (outcome == DdlOutcome::Done) {
        CurrentSourceHistory().SaveAfterSource(*connection, env, QString(), schema, name, 116);
        SetIsNew(false);
        try {
            ShowDefine(false);
        } catch (...) {
            owner->ShowTreeTold();
            throw;
        }
    }
    owner->ShowTreeTold();
}

void Tfrmdb::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    // The grant frame tracks its changes apart from Modified(), so both are asked before the edits
    // are dropped.
    const bool grantChanged = pagObject->currentWidget() == tabGrant && fraGrant->IsChanged();
    if ((Modified() || grantChanged)
        && MsgBox(u"全ての変更を取り消しますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    ShowDefine(false);
}

void Tfrmdb::UpdateActions()
{
    QWidget* page = pagObject->currentWidget();
    bool compile = Modified() || page == tabSource || (page == tabGrant && fraGrant->IsChanged());
    // On Azure, pages other than the grant page also need a connection to master, and the option
    // page cannot compile at all.
    if (m_server.azure && page != tabGrant)
        compile = compile && IsMasterConnection() && page != taboption;
    actCompile->setEnabled(compile);
    actRefresh->setEnabled(true);
}

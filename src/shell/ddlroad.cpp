#include "shell/ddlroad.h"

#include "core/qvsub_sqlutil.h"
#include "core/widgets/qvsub_abort.h"
#include "shell/ddlmask_sql.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/fobject.h"

namespace {

class ProgramServices final : public IShellServices {
public:
    DdlOutcome runDdl(TfrmObject& owner, DdlRequest request) override { return RunDdl(owner, std::move(request)); }
};

ProgramServices& programServices()
{
    static ProgramServices services;
    return services;
}

IShellServices* installed = nullptr;

} // namespace

IShellServices& services()
{
    return installed ? *installed : programServices();
}

void SetServices(IShellServices* replacement)
{
    installed = replacement;
}

DdlOutcome RunDdl(TfrmObject& owner, DdlRequest request)
{
    // The windows of a connection share its session, and any of them (a SQL window, a click
    // in the object tree) may have left it in another database: the script names its own,
    // whether the preview shows it or not. An Azure SQL Database session never leaves its
    // database (the server refuses "use" of another one).
    if (!owner.serverKind().azure)
        PrependUse(request.script, request.database);
    MaskedScript shown = MaskSecrets(request.script, request.secrets);
    if (!TfrmDDLPreview::ShowWindow(owner.mainForm(), shown.lines, request.database, request.schema,
                                    request.objName))
        return DdlOutcome::NotRun;
    request.script = UnmaskSecrets(shown.lines, shown.order);
    if (request.beforeRun)
        request.beforeRun();
    // The caller continues only once the log window is gone, whatever the run ended with.
    DdlOutcome outcome = DdlOutcome::Done;
    try {
        TfrmDDLExec::ShowWindow(owner, request.script, request.allOrNothing, request.secrets);
    } catch (const SilentAbort&) {
        outcome = DdlOutcome::Stopped;
    } catch (...) {
        TfrmDDLExec::WaitProc();
        throw;
    }
    TfrmDDLExec::WaitProc();
    return outcome;
}

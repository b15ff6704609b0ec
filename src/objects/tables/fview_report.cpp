// The view report constructors: no window is built, the view is read on the connection
// window's session exactly as the view window reads it, so a view window open on the same
// view keeps its edits and no window is left behind.
#include "objects/tables/fview_report.h"

#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/rcross.h"
#include "objects/tables/fview.h"
#include "objects/tables/fview_report_sql.h"
#include "objects/tables/reportitems.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Keeps one set of hooks for all view windows, created on first use so that no start-up order
// between source files matters. Until SetReportHooks fills it, both functions are empty:
// SetReportList then adds no items and ReportClick returns at once.
TfrmView::ReportHooks& viewReportHooks()
{
    static TfrmView::ReportHooks hooks;
    return hooks;
}

// Any script text the writer asks for is built as for a script file.
ScriptEnv reportEnv(const TfrmObject& owner)
{
    const TdmSQLServer* dm = owner.dmSQLServer();
    return ScriptEnvFromOptions(smText, owner.serverKind(), dm->DataBase(), owner.GetCurrentSchema(), dm->Server());
}

void tellNotFound()
{
    MsgBox(u"オブジェクトが見つからないか、参照できませんでした。"_s, MB_ICONERROR);
}

// A constructor's end: whatever was to be said is said, and the silent abort is the caller's
// sign that this object is done.
[[noreturn]] void endReport(const ViewReportRun& run)
{
    if (run.outcome == ViewReportOutcome::NotFound)
        tellNotFound();
    else if (run.outcome == ViewReportOutcome::NoFileName)
        MsgBox(reportFileNameMessage(run.file), MB_ICONERROR);
    // Reached after a written report too, so neither constructor that ends here returns normally,
    // and success looks the same to its caller as a view that was not found.
    throw SilentAbort();
}

// Runs one report and turns its outcome into a result the caller can count, where endReport would
// throw. Only a missing view is announced with a message box here; a file name that could not be
// found travels as text in the failed result.
ReportObjectResult resultOf(const QString& object, const std::function<ViewReportRun()>& write)
{
    ViewReportRun run;
    try {
        run = write();
    } catch (const SilentAbort&) {
        // This handler stands before the one for std::exception, so an abort leaves here unchanged
        // whatever its base class is.
        throw;
    } catch (const std::exception& e) {
        // Other standard exceptions, such as the one for a report writer that was not registered,
        // become a failed result, so a run over many objects can go on.
        return ReportObjectResult::failed(object, ErrorText(e));
    }
    switch (run.outcome) {
    case ViewReportOutcome::NotFound:
        tellNotFound();
        return ReportObjectResult::notFound(object);
    case ViewReportOutcome::NoFileName:
        return ReportObjectResult::failed(object, reportFileNameMessage(run.file));
    case ViewReportOutcome::Written:
        break;
    }
    return ReportObjectResult::written(object, run.file);
}

} // namespace

void TfrmView::GetExcelFile(TfrmObject& AOwner, const QString& RepName, const QString& Database,
                            const QString& Schema, const QString& ObjectName, const QString& Path)
{
    const ScriptEnv env = reportEnv(AOwner);
    // The dependency settings are passed as a function, so DefaultSettings runs only if the report
    // asks for them. Both env and AOwner are held by reference during the call and must outlive
    // it.
    endReport(writeViewReportFile(AOwner.dmSQLServer()->Connection(), env, RepName, Database, Schema, ObjectName,
                                  Path, kReportFileExtension, [&AOwner] { return TfraCross::DefaultSettings(AOwner); }));
}

void TfrmView::GetExcelSheet(TfrmObject& AOwner, const QString& RepName, const QString& Database,
                             const QString& Schema, const QString& ObjectName, Worksheet& Sheet)
{
    const ScriptEnv env = reportEnv(AOwner);
    endReport(fillViewReportSheet(AOwner.dmSQLServer()->Connection(), env, RepName, Database, Schema, ObjectName,
                                  Sheet, [&AOwner] { return TfraCross::DefaultSettings(AOwner); }));
}

ReportObjectResult reportViewToFile(TfrmObject& owner, const QString& definition, const QString& database,
                                    const QString& schema, const QString& name, const QString& folder)
{
    // The environment is built inside the lambda, so an exception from that step is also turned
    // into a result by resultOf.
    return resultOf(reportObjectName(database, schema, name), [&] {
        const ScriptEnv env = reportEnv(owner);
        return writeViewReportFile(owner.dmSQLServer()->Connection(), env, definition, database, schema, name,
                                   folder, kReportFileExtension, [&owner] { return TfraCross::DefaultSettings(owner); });
    });
}

ReportObjectResult reportViewToSheet(TfrmObject& owner, const QString& definition, const QString& database,
                                     const QString& schema, const QString& name, Worksheet& sheet)
{
    // The result carries an empty file name on success, since the sheet belongs to the caller's
    // workbook.
    return resultOf(reportObjectName(database, schema, name), [&] {
        const ScriptEnv env = reportEnv(owner);
        return fillViewReportSheet(owner.dmSQLServer()->Connection(), env, definition, database, schema, name,
                                   sheet, [&owner] { return TfraCross::DefaultSettings(owner); });
    });
}

void TfrmView::SetReportHooks(ReportHooks hooks)
{
    viewReportHooks() = std::move(hooks);
}

void TfrmView::SetReportList()
{
    // The state of the view is read once, here: after a new view is saved, the object menu's items
    // stay disabled until this is called again.
    FillReportItems(*this, mnuTool, popOutput, !IsNew(), viewReportHooks().isViewReport,
                    [this](const QAction* item) { ReportClick(item); });
}

void TfrmView::ReportClick(const QAction* Sender)
{
    // The item's text is the definition name, the same text the isViewReport filter accepted. A
    // null sender gives an empty name and ends the click on the next check.
    const QString definition = Sender ? Sender->text() : QString();
    if (definition.isEmpty() || !viewReportHooks().run)
        return;
    runAction([&] { viewReportHooks().run(*this, definition); });
}

/*
 * Connects the view report to the view window code and to open windows. At start-up a pair of
 * callbacks is registered, one writing a file and one filling a sheet, and both build their source
 * from the subject they are handed. For an open window the source comes from the edited view, with
 * trees and script deferred until the report asks for them. File and sheet reports end in the same
 * fill routine.
 */
#include "datatools/viewreport.h"

#include "core/widgets/qvsub_cancel.h"
#include "datatools/xlsreport.h"
#include "objects/common/formenv.h"
#include "objects/common/rcross.h"
#include "objects/tables/fview.h"
#include "objects/tables/fview_report_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

// Until this has run, the writer defined here is not known to the view report constructors, so it
// belongs before the first view report.
void InstallViewReportWriter()
{
    SetViewReportWriter({[](const ViewReportSubject& subject, const QString& file) {
                             ViewReportSource source = viewReportSourceFrom(subject);
                             // A form the layer cannot read was told; the object ends as every one does.
                             (void)writeViewReportFile(subject.definition, source, file);
                         },
                         [](const ViewReportSubject& subject, Worksheet& sheet) {
                             const WaitCursor wait;
                             ViewReportSource source = viewReportSourceFrom(subject);
                             fillViewReportSheet(sheet, sheetDefinitionOrStop(subject.definition), source);
                         }});
}

ViewReportSource viewReportSourceOf(TfrmView& window)
{
    ViewReportSource source;
    source.view = window.EditedView();
    TfrmObject* owner = window.OwnerForm();
    // Without an owner form there is no connection, so the report still has the view's names and
    // columns but empty trees and an empty script.
    if (!owner)
        return source;
    Connection* db = &owner->dmSQLServer()->Connection();
    TfraCross* frame = window.fraCross;
    const ViewDef& v = source.view;
    source.cross = sessionCrossTexts(*db, [frame] { return frame->Settings(); }, v.database, v.schema, v.name, 47);
    ScriptEnv env = FormScriptEnv(window);
    // The mode has to be set before the next line, because the lambda takes its own copy of env.
    env.sourceMode = smText;
    // The view is captured by value, so the script is built from the comments as they stand now
    // even if the window is edited before the report reads it. The connection is a bare pointer
    // and must outlive the source.
    source.ddl = CachedText([db, env, v] { return viewReportDdl(*db, env, v); });
    return source;
}

bool writeViewReportFile(const QString& definition, ViewReportSource& source, const QString& file)
{
    return writeReportFile(definition, file, [&](Worksheet& sheet) {
        fillViewReportSheet(sheet, sheetDefinitionOrStop(definition), source);
    });
}

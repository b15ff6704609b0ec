/*
 * Reports one table, either as a file in a folder or into a sheet the caller supplies. Both ways
 * hand a lambda to one shared routine, which parses the definition, loads the table and turns
 * ordinary exceptions into a failed result, so a run can go on to its next object. The report of
 * an open window takes its source from the window's current state instead of the server, and can
 * then use the same file writer. Dependency trees are not read at load time but while the sheet is
 * filled, so the connection has to stay usable until then.
 */
#include "datatools/tablereport.h"

#include "core/qvsub_file.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "datatools/xlsreport.h"
#include "objects/common/rcross.h"
#include "objects/common/rstorage.h"
#include "objects/tables/ftable.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

ScriptEnv reportEnv(const TfrmObject& owner)
{
    const TdmSQLServer* dm = owner.dmSQLServer();
    return ScriptEnvFromOptions(smText, owner.serverKind(), dm->DataBase(), owner.GetCurrentSchema(), dm->Server());
}

// One object of a run: the table read, then `write` with it; NotFound told, failures kept.
ReportObjectResult reportTable(TfrmObject& owner, const QString& definition, const QString& database,
                               const QString& schema, const QString& name,
                               const std::function<ReportObjectResult(TableReportSource&, const ReportDefinition&)>& write)
{
    const QString object = reportObjectName(database, schema, name);
    try {
        // The definition is parsed before the table is read: a bad one stops the run without a
        // query, and its body 2 items decide whether the constraints are loaded.
        const ReportDefinition def = sheetDefinitionOrStop(definition);
        std::optional<TableReportSource> source =
            loadTableReportSource(owner.dmSQLServer()->Connection(), reportEnv(owner),
                                  [&owner] { return TfraCross::DefaultSettings(owner); }, def, database, schema, name);
        if (!source) {
            MsgBox(u"オブジェクトが見つからないか、参照できませんでした。"_s, MB_ICONERROR);
            return ReportObjectResult::notFound(object);
        }
        // The call stays inside the try, so an error while the sheet is filled or the file saved
        // also comes back as this object's failed result.
        return write(*source, def);
    } catch (const SilentAbort&) {
        // The two rethrows must stand before the std::exception handler: ReportDefinitionError
        // derives from std::runtime_error and would otherwise be counted as a failure of this one
        // object.
        throw;
    } catch (const ReportDefinitionError&) {
        throw;
    } catch (const std::exception& e) {
        return ReportObjectResult::failed(object, ErrorText(e));
    }
}

} // namespace

// The form is filled by the callback, which parses the definition anew because the source carries
// no part of it. The source should have been loaded for the same definition, since one loaded
// without body 2 items was read with its constraints skipped.
bool writeTableReportFile(const QString& definition, TableReportSource& source, const QString& file)
{
    return writeReportFile(definition, file, [&](Worksheet& sheet) {
        fillTableReportSheet(sheet, sheetDefinitionOrStop(definition), source);
    });
}

ReportObjectResult tableReportFile(TfrmObject& owner, const QString& definition, const QString& database,
                                   const QString& schema, const QString& name, const QString& folder)
{
    return reportTable(owner, definition, database, schema, name,
                       [&](TableReportSource& source, const ReportDefinition&) {
                           const QString object = reportObjectName(database, schema, name);
                           // The file is named after the table name as loaded, not the name passed
                           // in. An empty result means no usable name, and the object fails before
                           // anything is written.
                           const QString file = ReportFileName(folder, source.table.name, kReportFileExtension);
                           if (file.isEmpty()) {
                               // This path is put together only for the message. A folder "/out"
                               // becomes "/out/" before the name is added, while "/out/" is left
                               // as it is.
                               QString dir = folder;
                               if (!dir.isEmpty() && !dir.endsWith(u'/'))
                                   dir += u'/';
                               return ReportObjectResult::failed(
                                   object, reportFileNameMessage(dir + FileNamePart(source.table.name) +
                                                                 kReportFileExtension));
                           }
                           if (!writeTableReportFile(definition, source, file))
                               return ReportObjectResult::failed(object, u"フォームファイルを読めません。"_s);
                           return ReportObjectResult::written(object, file);
                       });
}

ReportObjectResult tableReportSheet(TfrmObject& owner, const QString& definition, const QString& database,
                                    const QString& schema, const QString& name, Worksheet& sheet)
{
    return reportTable(owner, definition, database, schema, name,
                       [&](TableReportSource& source, const ReportDefinition& def) {
                           // The wait cursor also covers the dependency trees, which are first
                           // queried while the sheet is being filled.
                           const WaitCursor wait;
                           fillTableReportSheet(sheet, def, source);
                           return ReportObjectResult::written(reportObjectName(database, schema, name));
                       });
}

TableReportSource tableReportSourceOf(TfrmTable& window)
{
    TableReportSource source;
    source.table = window.EditedTable();
    // The text shown in the storage box wins; without the frame, or with an empty box, the text is
    // derived from the table's storage kind.
    source.storage = window.fraStorage ? window.fraStorage->cmbStorageType->currentText() : QString();
    if (source.storage.isEmpty())
        source.storage = storageTypeText(source.table.storage.kind);
    // Without an owner form there is no connection to walk, so the trees stay empty texts. With
    // one, the lambda holds the frame pointer and asks for its settings when a tree is first read,
    // so the window must live until the report is filled.
    if (TfrmObject* owner = window.OwnerForm()) {
        TfraCross* frame = window.fraCross;
        source.cross = sessionCrossTexts(owner->dmSQLServer()->Connection(), [frame] { return frame->Settings(); },
                                         source.table.database, source.table.schema, source.table.name, 45);
    }
    return source;
}

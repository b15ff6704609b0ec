#pragma once
// The view's definition report without a window: the view is loaded as its window loads
// it and handed to the report writer, which lives in a library above this one and registers
// itself here. The file of a file report is chosen here, so no report ever replaces a file.
#include "objects/common/rcross_load.h"
#include "objects/common/report_model.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/tables/fview_model.h"

#include <QString>

#include <functional>

class Connection;
class Worksheet;

// What the writer gets of one view: the view as its window would show it after a load, the
// session anything more is read on (the stored text for a DDL item) and the environment
// script texts are built in (the script-file mode).
struct ViewReportSubject {
    Connection& db;
    const ScriptEnv& env;
    QString definition;   // the report definition's name
    ViewDef view;
    CrossSettingsSource crossSettings;   // for the dependency trees, when an item shows one
};

// The writer's two entry points: a workbook file of its own, or a sheet the caller holds
// (one workbook with a sheet per object). Both throw on failure.
struct ViewReportWriter {
    std::function<void(const ViewReportSubject& subject, const QString& file)> file;
    std::function<void(const ViewReportSubject& subject, Worksheet& sheet)> sheet;
};
void SetViewReportWriter(ViewReportWriter writer);

enum class ViewReportOutcome {
    Written,
    NotFound,     // the view is not there (or not visible): nothing written
    NoFileName,   // every free name for the file is taken: nothing written
};
struct ViewReportRun {
    ViewReportOutcome outcome = ViewReportOutcome::Written;
    QString file;   // the file written; for NoFileName the name every number was tried on
};

// Writes the report of view database.schema.name into ReportFileName(folder, the view's
// name, extension). Throws when no writer is registered (before anything is read), and
// whatever the load or the writer throws.
[[nodiscard]] ViewReportRun writeViewReportFile(Connection& db, const ScriptEnv& env, const QString& definition,
                                                const QString& database, const QString& schema,
                                                const QString& name, const QString& folder,
                                                const QString& extension, CrossSettingsSource cross = {});
// Fills the caller's sheet with the report of the view; throws as writeViewReportFile.
[[nodiscard]] ViewReportRun fillViewReportSheet(Connection& db, const ScriptEnv& env, const QString& definition,
                                                const QString& database, const QString& schema,
                                                const QString& name, Worksheet& sheet,
                                                CrossSettingsSource cross = {});

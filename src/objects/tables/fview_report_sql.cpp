/*
 * Loads a view without a window and hands it to a report writer registered at run time, with
 * either a file path or the caller's sheet. Both routes check the writer first, then load the
 * view, then write; the file route also picks a free file name before writing. The writer sits in
 * one slot shared by the whole program, so it has to be registered before the first report. A
 * missing view or file name comes back as an outcome, other failures as exceptions.
 */
#include "objects/tables/fview_report_sql.h"

#include "core/qvsub_file.h"
#include "objects/tables/fview_load.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

ViewReportWriter& registeredWriter()
{
    static ViewReportWriter writer;
    return writer;
}

// The message names the part of the program that is missing, so a build without the report
// library says why a report command does nothing.
void requireWriter(bool present)
{
    if (!present)
        throw std::runtime_error(u"ビュー定義のレポート出力処理が組み込まれていません。"_s.toStdString());
}

} // namespace

void SetViewReportWriter(ViewReportWriter writer)
{
    registeredWriter() = std::move(writer);
}

ViewReportRun writeViewReportFile(Connection& db, const ScriptEnv& env, const QString& definition,
                                  const QString& database, const QString& schema, const QString& name,
                                  const QString& folder, const QString& extension, CrossSettingsSource cross)
{
    const ViewReportWriter& writer = registeredWriter();
    // Each entry point tests only the function it needs, so a writer registered with just one of
    // the two still serves that one.
    requireWriter(bool(writer.file));
    // The subject refers to db and env without copying them, so a writer must not keep it after
    // the call returns.
    ViewReportSubject subject{db, env, definition, ViewDef{database, schema, name, {}, {}, {}}, std::move(cross)};
    if (!loadView(db, env.server, subject.view))
        return {ViewReportOutcome::NotFound, {}};
    const QString file = ReportFileName(folder, subject.view.name, extension);
    // The name is rebuilt only for the message: folder "out", view "V1" and extension "xlsx" give
    // "out/V1.xlsx" if FileNamePart leaves the name as it is. An empty folder gets no slash, which
    // keeps the name relative.
    if (file.isEmpty()) {
        QString dir = folder;
        if (!dir.isEmpty() && !dir.endsWith(u'/'))
            dir += u'/';
        const QString ext = extension.isEmpty() || extension.startsWith(u'.') ? extension : u'.' + extension;
        return {ViewReportOutcome::NoFileName, dir + FileNamePart(subject.view.name) + ext};
    }
    writer.file(subject, file);
    return {ViewReportOutcome::Written, file};
}

ViewReportRun fillViewReportSheet(Connection& db, const ScriptEnv& env, const QString& definition,
                                  const QString& database, const QString& schema, const QString& name,
                                  Worksheet& sheet, CrossSettingsSource cross)
{
    const ViewReportWriter& writer = registeredWriter();
    requireWriter(bool(writer.sheet));
    ViewReportSubject subject{db, env, definition, ViewDef{database, schema, name, {}, {}, {}}, std::move(cross)};
    if (!loadView(db, env.server, subject.view))
        return {ViewReportOutcome::NotFound, {}};
    writer.sheet(subject, sheet);
    return {ViewReportOutcome::Written, {}};
}

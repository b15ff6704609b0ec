/*
 * Walks the selection and passes each table or view to a writer, collecting the results and the
 * number written; other objects leave no result. The two runs differ in the step alone: one gives
 * the writer a folder, the other a fresh copy of the form sheet, which stays in the book only if
 * it was written. Saving the book is left to the caller.
 */
#include "datatools/reportcmd_run.h"

#include "datatools/xlsreport_sql.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"

#include <QSet>

namespace {

constexpr int kTableImage = 45;
constexpr int kViewImage = 47;

using ObjectStep = std::function<ReportObjectResult(const ReportRunObject& object)>;

ReportRun walkObjects(ReportWalk& walk, const ObjectStep& write)
{
    ReportRun run;
    const WalkResult walked = walkSelection(walk.selection, walk.cancelled, walk.progress, [&](int row) {
        const ReportRunObject object = walk.objectAt(row);
        if (isReportableObject(object.image)) {
            run.results.append(write(object));
            if (run.results.constLast().status == ReportObjectResult::Status::Written)
                ++run.written;
        }
        // Given for skipped and failed objects too, so one failure does not stop the rows after
        // it.
        return StepResult::Done;
    });
    run.cancelled = walked.cancelled;
    return run;
}

} // namespace

bool isReportableObject(int image)
{
    return image == kTableImage || image == kViewImage;
}

ReportRun reportFilePerObject(ReportWalk& walk, ReportObjectWriter& writer, const QString& folder)
{
    return walkObjects(walk, [&](const ReportRunObject& object) { return writer.toFile(object, folder); });
}

ReportRun reportSheetPerObject(ReportWalk& walk, ReportObjectWriter& writer, Workbook& book)
{
    Worksheet& form = book.activeSheet();
    // The names in use, case-folded as the workbook compares them: a run of a thousand
    // objects asks for a free name a thousand times.
    QSet<QString> used;
    for (int i = 0; i < book.sheetCount(); ++i)
        used.insert(book.sheet(i).name().toCaseFolded());
    ReportRun run = walkObjects(walk, [&](const ReportRunObject& object) {
        const QString name = uniqueReportSheetName(reportObjectName(object.database, object.schema, object.name),
                                                   [&used](const QString& n) { return used.contains(n.toCaseFolded()); });
        Worksheet& sheet = book.copySheet(form, form, name);
        const ReportObjectResult result = writer.toSheet(object, sheet);
        // A dropped sheet's name is not marked as used, so a later object may take it.
        if (result.status != ReportObjectResult::Status::Written)
            book.deleteSheet(sheet);
        else
            used.insert(name.toCaseFolded());
        return result;
    });
    // With nothing written the form stays, as it may be the book's only sheet.
    if (run.written > 0)
        book.deleteSheet(form);
    return run;
}

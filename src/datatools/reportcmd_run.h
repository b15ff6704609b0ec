#pragma once
// The two loops of a report run over the selected objects of a list: a file per table and
// view in a folder, or a sheet per table and view in one workbook. Each selected item is
// counted in the progress and deselected once handled, whatever its kind; the writer's
// result of each table and view is kept, so a run tells which objects failed instead of
// passing over every failure. Widget-free: the list is a SelectionSource, the writer an
// interface.
#include "controls/selectionloop_model.h"
#include "objects/common/report_model.h"

#include <QList>
#include <QString>

#include <functional>

class Workbook;
class Worksheet;

struct ReportRunObject {
    int image = 0;   // the object's type code
    QString database;
    QString schema;
    QString name;
};

// Writes one object's report. A failure of the object comes back as its result; what ends
// the whole run (SilentAbort after a message, a refused definition) is thrown.
class ReportObjectWriter {
public:
    virtual ~ReportObjectWriter() = default;
    [[nodiscard]] virtual ReportObjectResult toFile(const ReportRunObject& object, const QString& folder) = 0;
    [[nodiscard]] virtual ReportObjectResult toSheet(const ReportRunObject& object, Worksheet& sheet) = 0;
};

struct ReportWalk {
    SelectionSource& selection;
    std::function<ReportRunObject(int row)> objectAt;
    LoopCancelled cancelled;   // polled before each item
    LoopProgress progress;
};

struct ReportRun {
    QList<ReportObjectResult> results;   // of the tables and views met, in selection order
    int written = 0;
    bool cancelled = false;
};

// Whether the report runs have a writer for the object's kind: tables and views.
[[nodiscard]] bool isReportableObject(int image);

// A file of its own for each table and view, in folder.
[[nodiscard]] ReportRun reportFilePerObject(ReportWalk& walk, ReportObjectWriter& writer, const QString& folder);

// A sheet for each table and view in book: a copy of the form (the active sheet when
// called) placed before it and named after database.schema.name (cut to 31 characters, a
// repeated name numbered); the copy of an object that was not written is deleted again.
// Once a sheet was written the form sheet is deleted; with none the book keeps only the
// form and the caller saves nothing.
[[nodiscard]] ReportRun reportSheetPerObject(ReportWalk& walk, ReportObjectWriter& writer, Workbook& book);

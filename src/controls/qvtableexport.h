#pragma once
// The one table export of the result windows: a table of captions and rows handed on as an
// .xlsx workbook or as clipboard text. The comparison list, the comment check, the matrix
// and the monitoring windows build an ExportTable and say their differences in the rules.
#include "controls/selectionloop_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;
class TqvListView;
class Worksheet;

struct ExportTable {
    QStringList captions;
    std::vector<QStringList> rows;   // each row's first cell is its caption
};

// The list's rows as a table of `columns` columns: the caption, then sub-items 1 to columns-1.
// Sub-items beyond those (a row's hidden keys) never leave the list.
[[nodiscard]] ExportTable fromListView(const TqvListView& list, int columns);

struct ClipboardRules {
    bool header = false;              // the captions as the first line
    bool replaceLineBreaks = true;    // a CR LF pair in a cell after the first becomes one blank
};
struct ClipboardExport {
    QString text;
    int done = 0;                     // rows gathered
    bool cancelled = false;
};
// One line per row, ended by CR LF (the last too), the cells joined by exactly one
// separator. A cell holding the separator, a double quote, a tab, or a CR or LF left after
// the line-break rule is put in double quotes (inner quotes doubled, CR LF and CR made LF),
// so it stays one field; other cells go out as they are. `cancelled` is polled and
// `progress` told before each row.
[[nodiscard]] ClipboardExport clipboardText(const ExportTable& table, QChar separator, const ClipboardRules& rules = {},
                                            const LoopCancelled& cancelled = {}, const LoopProgress& progress = {});

struct WorkbookRules {
    QList<double> columnWidths;       // in characters, from column 1; 0 or none: the sheet's own
};
// Row 1 the captions, row i+1 the i-th row, every value a string cell ("=1+1" and "007"
// stay text); a CR LF pair in a cell after the first becomes one blank.
void writeWorkbook(const ExportTable& table, Worksheet& sheet, const WorkbookRules& rules = {});

// The Excel export of a window: the save dialog on UniqueFileName(ExcelDir + baseName +
// ".xlsx"), a new workbook with the table, saved atomically (its folder made first), the
// message, and ExcelDir set to the file's folder. Cancel ends it; a failure is shown and
// leaves ExcelDir and any older file as they were. True when a file was written.
bool ExportTableToExcel(QWidget* parent, const ExportTable& table, const QString& baseName,
                        const WorkbookRules& rules = {});

// The clipboard export of a window: the separator from PasteColumn (1 comma, else tab),
// the question when PasteDialog is on (anything but Yes changes nothing), PasteColumn
// stored as 1 or 0, the rows gathered with Esc and progress, the text on the clipboard (the
// rows so far after Esc), then the message. True when the clipboard was written.
bool ExportTableToClipboard(const ExportTable& table, const ClipboardRules& rules = {});

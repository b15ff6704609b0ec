#pragma once
// What the table, view and object-list reports share: where a definition puts each record
// on the sheet, how the form's body block is repeated, the value forms, and the writing of a
// report workbook from a form. A report is an in-memory workbook of the workbook layer:
// the form opened (or a blank workbook), one sheet filled, saved under the output's name.
#include "datatools/xlsdef_sql.h"
#include "platform/workbook/xlsxcell.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Workbook;
class Worksheet;

enum class ReportSection { Header, Body, Body2 };
// The sections a writer reads: the table writer places body 2, the others never read it.
enum class ReportSections { HeaderBody, HeaderBodyBody2 };
// The table and view reports write their header before the body, so a header item inside
// the body rectangle is overwritten; the object list writes it after, and it survives.
enum class HeaderWhen { BeforeBody, AfterBody };

// Record k occupies rows bodyTop + k × h .. bodyTop + (k + 1) × h − 1; its item of row r
// and column c lands in row bodyTop + k × h + r − 1, column c.
struct ReportLayout {
    int h = 1;            // rows of one record: the largest body row, at least 1
    int w = 1;            // columns of the body rectangle: the largest column read, at least 1
    int bodyTop = 1;
    int blockCount = 1;   // records of one form block

    // Columns the form block spans whatever w is.
    static constexpr int kBlockColumns = 255;

    // Whether a body can be placed and blocks repeated: a hand-edited document may hold
    // numbers below 1, which are passed over.
    [[nodiscard]] bool hasBody() const { return bodyTop >= 1; }
    [[nodiscard]] bool repeatsBlocks() const { return bodyTop >= 1 && blockCount >= 1; }
    // Form blocks n records fill: (n + blockCount − 1) div blockCount.
    [[nodiscard]] int blocks(int records) const;
    // The form's block: rows bodyTop .. bodyTop + blockCount × h − 1, columns 1 .. 255.
    [[nodiscard]] CellRect templateBlock() const;
    // The first row of block i (0 the form's own).
    [[nodiscard]] int blockTop(int i) const { return bodyTop + i * blockCount * h; }
    [[nodiscard]] int sheetRow(int record, int itemRow) const { return bodyTop + record * h + itemRow - 1; }
};
[[nodiscard]] ReportLayout layoutFor(const ReportDefinition& def, ReportSections sections);

// What a writer supplies: its records and the value of each item it knows. No value (nullopt)
// means the writer does not know the item, which is passed over.
class ReportRecords {
public:
    virtual ~ReportRecords() = default;
    [[nodiscard]] virtual int recordCount() = 0;
    // Called before the body values of each record, in record order (the object list reads
    // an object's dates there, whatever items the definition has).
    virtual void beginRecord(int record) { (void)record; }
    [[nodiscard]] virtual std::optional<CellValue> headerValue(const QString& key) = 0;
    [[nodiscard]] virtual std::optional<CellValue> bodyValue(ReportSection section, const QString& key, int record) = 0;
};

// Repeats the form block for the records past the first block, writes the header items one
// cell each, the body as one rectangle of N × h rows and w columns (its cells without a
// value are cleared, their styles kept), and leaves A1 the active cell. No records: no
// body rectangle. Values are gathered record by record; when a record's value fails, the
// records gathered before it are written and the failure goes on to the caller.
void fillReportSheet(Worksheet& sheet, const ReportDefinition& def, ReportRecords& records, HeaderWhen header,
                     ReportSections sections);

// Value forms. Texts stay text as they are (an empty text empties the cell, as a blank
// entry does); sequence numbers and key positions are integers; flags "Y" or nothing. A
// column comment that starts with "=" once trimmed is marked as text with a leading
// apostrophe, which is not part of the value.
[[nodiscard]] CellValue reportText(const QString& text);
[[nodiscard]] CellValue reportInteger(qint64 value);
// A server's "yyyy/MM/dd" date: a real date in a cell the form formats as a date, the text in
// any other; a text that is no such date stays text.
[[nodiscard]] CellValue reportDate(const QString& text);
[[nodiscard]] CellValue reportFlag(bool set);
[[nodiscard]] CellValue reportColumnComment(const QString& comment);

// A length cell ("20", "max", "10,2") as the LENGTH and SCALE items show it: the part before
// the first comma (all of it without one), and the part after it ("" without one).
[[nodiscard]] QString reportLengthPart(const QString& length);
[[nodiscard]] QString reportScalePart(const QString& length);

// The sheet name of a report's key (a group, an object): its first 31 characters; a name
// `taken` already (which compares without regard to case, as the workbook does) gets " (2)",
// " (3)" ... with the key cut so that the whole stays within 31 characters.
[[nodiscard]] QString uniqueReportSheetName(const QString& key, const std::function<bool(const QString&)>& taken);

// The definition as a sheet writer reads it: the last XLSDEF of AppDataDir/xlsdef/<name>.def.
[[nodiscard]] ReportDefinition readSheetDefinition(const QString& definitionName);

enum class ReportWorkbookStatus {
    Written,
    FormUnreadable,   // the form is no workbook the layer reads (.xls, damaged): nothing written
};
struct ReportWorkbookResult {
    ReportWorkbookStatus status = ReportWorkbookStatus::Written;
    QString message;   // the layer's reason for an unreadable form
};

// The form workbook a report starts from: the file when form names one, else a blank
// workbook. A file the layer cannot read (.xls, damaged) gives no book and the layer's
// reason; other failures are thrown.
struct ReportForm {
    std::unique_ptr<Workbook> book;
    QString unreadable;
};
[[nodiscard]] ReportForm openReportForm(const QString& form);

// The report workbook of one object: the form of the definition's first XLSDEF (found for
// outputFile's extension), else a blank workbook; fill gets its active sheet; the workbook
// is saved as outputFile (missing folders created, an older file replaced only by a complete
// new one). Throws ReportDefinitionError, and whatever fill or the save throws, and then
// saves nothing.
[[nodiscard]] ReportWorkbookResult writeReportWorkbook(const QString& definitionName, const QString& outputFile,
                                                       const std::function<void(Worksheet&)>& fill);

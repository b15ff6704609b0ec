#pragma once
// The data frame's export of a result into an .xlsx workbook, apart from its dialogs: where
// the result goes on the sheet, whether it fits there, the cell each value becomes, and the
// workbook written. `TfraData::btnExcelClick` (rdata_excel_cmd.cpp) puts the settings dialog
// and the messages around it.
#include "controls/rdata_export.h"
#include "platform/db/dbtypes.h"
#include "platform/workbook/xlsxcell.h"

#include <QString>
#include <QStringList>

class DataSet;
class Worksheet;

// Where one export writes on its sheet.
struct TExcelPlacement {
    int left = 0;              // start column index, 0 = A
    int top = 0;               // start row - 1
    bool horizontal = false;   // one record per column instead of one per row
    bool titles = true;        // a title row (or column) before the records
};

struct TExcelTarget {
    QString file;      // the workbook written
    QString sheet;     // "" for the template's active sheet or a new workbook's first
    QString form;      // template workbook; "" or a missing file for a new workbook
    TExcelPlacement at;
};

// "" when fieldCount fields of recordCount records fit on a sheet from the start cell,
// otherwise the message that refuses the export.
[[nodiscard]] QString ExcelLimitText(const TExcelPlacement& at, int fieldCount, int recordCount);

// The cell a stored value of a field becomes: integers and exact decimals as numbers where a
// sheet holds them exactly (else their text, right-aligned), floats as numbers, dates and
// times as date values, binary values empty, everything else as text kept verbatim with its
// line breaks as line feeds. NULL is an empty cell.
[[nodiscard]] CellValue ExcelCellValue(const FieldDef& def, QStringView stored, bool isNull);
// The number format of a field's column (or row): "@" for varchar and nvarchar, the
// application's date and time formats for date and time kinds, "" for the rest.
[[nodiscard]] QString ExcelNumberFormat(const FieldDef& def);

// The visible fields of ds on sheet: titles (when placed) with column widths and number
// formats, then every record in blocks. Esc stops before a record; the records so far stay.
TExportCount WriteExcelSheet(Worksheet& sheet, const DataSet& ds, const TExcelPlacement& at,
                             const QStringList& titles);

// The template (or a new workbook) and its sheet, the result written there, A1 selected and
// the workbook saved atomically under target.file. Throws WorkbookError; an existing file
// stays whole when the save fails.
TExportCount WriteExcelFile(const DataSet& ds, const TExcelTarget& target, const QStringList& titles);

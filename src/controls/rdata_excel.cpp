// The Excel export's work without dialogs: limits, value cells, sheet and workbook.
#include "controls/rdata_excel.h"

#include "controls/rdata_export_loop.h"
#include "platform/db/dbdataset.h"
#include "platform/workbook/workbook.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Records gathered before they go to the sheet in one block.
constexpr int kBlockRecords = 512;
// Excel's own limit for a column width, in characters; WriteExcelSheet clamps to it.
constexpr int kMaxColumnWidth = 255;
// The title column of a record-per-column export.
constexpr double kTitleColumnWidth = 20;

// Told by the type name, in any letter case. dateCell and ExcelNumberFormat both ask it, so a
// value that stays text gets no date format either.
bool isDateTimeOffset(const FieldDef& def)
{
    return def.typeName.compare(u"datetimeoffset"_s, Qt::CaseInsensitive) == 0;
}

// A line break inside a cell is a lone line feed, so stored CR LF pairs and lone CRs are both
// turned into one.
CellValue textCell(QStringView stored)
{
    if (!stored.contains(u'\r'))
        return CellValue::verbatim(stored.toString());
    QString text = stored.toString();
    // The pairs must go first: with the lone CR replaced before them, "a\r\nb" would end up with
    // two line feeds.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return CellValue::verbatim(text);
}

// Gives the serial number when there is one, else the displayed text; `serial` stays empty for a
// datetimeoffset and for a time that does not parse.
CellValue dateCell(const FieldDef& def, QStringView stored)
{
    const QString text = stored.toString();
    std::optional<double> serial;
    if (def.type == FieldType::Time) {
        const QTime t = typedValue(def.type, text, false).toTime();
        if (t.isValid())
            serial = timeSerial(t);
    } else if (!isDateTimeOffset(def)) {
        const QVariant v = typedValue(def.type, text, false);
        // A plain date becomes midnight in UTC, which no daylight-saving change can skip; only the
        // date and time parts are read from it.
        const QDateTime at = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0), Qt::UTC)
                                                             : v.toDateTime();
        serial = dateSerial(at.date(), at.time());
    }
    // A zone, or a date a sheet cannot hold, stays as the grid shows it.
    return serial ? CellValue(*serial) : CellValue::verbatim(displayText(def.type, text));
}

// The records of one block, placed as they will stand on the sheet.
class RecordBlock {
public:
    RecordBlock(Worksheet& sheet, int fields, int firstRow, int firstCol, bool horizontal)
        : m_sheet(sheet), m_fields(fields), m_row(firstRow), m_col(firstCol), m_horizontal(horizontal)
    {
    }

    // The reference is good only until recordDone(), which may replace the array. Field 0 of a
    // block's third record is cell (2, 0), or (0, 2) when horizontal.
    CellValue& at(int field) { return m_horizontal ? m_cells.at(field, m_count) : m_cells.at(m_count, field); }
    void recordDone()
    {
        if (++m_count == kBlockRecords)
            flush();
    }

    void flush()
    {
        if (m_count == 0)
            return;
        // A full block is moved out whole, which leaves m_cells unusable until it is rebuilt
        // below; a partial one is copied down to its filled size.
        const CellArray part = m_count == kBlockRecords ? std::move(m_cells) : filledPart();
        // With 1000 records from row 2, the first block fills rows 2 to 513 and the second, of 488
        // records, starts at row 514.
        m_sheet.setRange(m_row, m_col, part);
        (m_horizontal ? m_col : m_row) += m_count;
        m_count = 0;
        m_cells = emptyBlock();
    }

private:
    CellArray emptyBlock() const
    {
        return m_horizontal ? CellArray(m_fields, kBlockRecords) : CellArray(kBlockRecords, m_fields);
    }

    // Cuts the array after the last record, so the range handed to the sheet does not run on over
    // unused lines.
    CellArray filledPart() const
    {
        CellArray part = m_horizontal ? CellArray(m_fields, m_count) : CellArray(m_count, m_fields);
        for (int r = 0; r < part.rows(); ++r)
            for (int c = 0; c < part.columns(); ++c)
                part.at(r, c) = m_cells.at(r, c);
        return part;
    }

    Worksheet& m_sheet;
    int m_fields;
    int m_row;
    int m_col;
    bool m_horizontal;
    int m_count = 0;
    // Must stay the last member: its initializer reads m_fields and m_horizontal, which are set in
    // order of declaration.
    CellArray m_cells = emptyBlock();
};

// A new workbook's active sheet takes the target name; a template's sheet is looked up by name and
// added if absent. The sheet belongs to `book`, so the reference must not outlive it.
Worksheet& targetSheet(Workbook& book, const TExcelTarget& target, bool fromTemplate)
{
    if (!fromTemplate) {
        Worksheet& sheet = book.activeSheet();
        if (!target.sheet.isEmpty())
            sheet.setName(target.sheet);
        return sheet;
    }
    if (target.sheet.isEmpty())
        return book.activeSheet();
    if (Worksheet* found = book.findSheet(target.sheet))
        return *found;
    Worksheet& added = book.addSheet();
    added.setName(target.sheet);
    return added;
}

} // namespace

// An empty result means the export fits. Titles take one line along the records' direction: top 2,
// titles and 10 records end at row 13. Ending exactly on a limit is allowed, and columns are
// reported before rows.
QString ExcelLimitText(const TExcelPlacement& at, int fieldCount, int recordCount)
{
    // 64-bit sums: a start cell near the edge plus a million records must not wrap.
    const qint64 lines = qint64(at.titles ? 1 : 0) + recordCount;
    const qint64 columns = at.horizontal ? at.left + lines : qint64(at.left) + fieldCount;
    const qint64 rows = at.horizontal ? qint64(at.top) + fieldCount : at.top + lines;
    if (columns > kMaxColumns)
        return u"Excelの最大列数を超えているため、出力できません。"_s;
    if (rows > kMaxRows)
        return u"Excelの最大行数を超えているため、出力できません。"_s;
    return {};
}

// NULL and binary values both give an empty cell.
CellValue ExcelCellValue(const FieldDef& def, QStringView stored, bool isNull)
{
    if (isNull)
        return {};
    switch (def.type) {
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
        return {};
    case FieldType::Byte:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        // The stored digits are passed on as text, since a double keeps only 15 to 17 significant
        // digits and a long integer or decimal can have more.
        return CellValue::exactNumber(stored);
    case FieldType::Single:
    case FieldType::Float: {
        bool ok = false;
        const double v = stored.toDouble(&ok);
        return ok ? CellValue(v) : CellValue::verbatim(stored.toString());
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return dateCell(def, stored);
    default:
        return textCell(stored);
    }
}

// An empty result leaves the sheet's format alone; "@" is Excel's text format.
QString ExcelNumberFormat(const FieldDef& def)
{
    switch (def.type) {
    case FieldType::String:
    case FieldType::WideString:
        return u"@"_s;
    case FieldType::Date:
        return dateNumberFormat(dateFormat());
    case FieldType::Time:
        return dateNumberFormat(timeFormat());
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return isDateTimeOffset(def) ? QString() : dateNumberFormat(dateFormat() + u' ' + timeFormat());
    default:
        return {};
    }
}

// `titles` runs parallel to the visible fields, not to all fields; a missing entry gives an empty
// title.
TExportCount WriteExcelSheet(Worksheet& sheet, const DataSet& ds, const TExcelPlacement& at, const QStringList& titles)
{
    const QList<int> cols = visibleFields(ds);
    // The placement counts from 0 and the sheet from 1, so top 0 is row 1.
    const int firstRow = at.top + 1;
    const int firstCol = at.left + 1;
    std::vector<FieldDef> defs;
    for (qsizetype k = 0; k < cols.size(); ++k) {
        const Field& f = ds.field(cols[k]);
        defs.push_back(f.def());
        const QString format = ExcelNumberFormat(f.def());
        const int line = int(k);
        if (at.horizontal) {
            if (!format.isEmpty())
                sheet.setRowNumberFormat(firstRow + line, format);
            if (at.titles)
                sheet.setCell(firstRow + line, firstCol, CellValue::verbatim(titles.value(k)));
        } else {
            sheet.setColumnWidth(firstCol + line, std::clamp(f.displayWidth(), 1, kMaxColumnWidth));
            if (!format.isEmpty())
                sheet.setColumnNumberFormat(firstCol + line, format);
            if (at.titles)
                sheet.setCell(firstRow, firstCol + line, CellValue::verbatim(titles.value(k)));
        }
    }
    if (at.horizontal)
        sheet.setColumnWidth(1, kTitleColumnWidth);

    const int skip = at.titles ? 1 : 0;
    RecordBlock block(sheet, int(cols.size()), at.horizontal ? firstRow : firstRow + skip,
                      at.horizontal ? firstCol + skip : firstCol, at.horizontal);
    // `defs` is indexed by position among the visible fields, the data set by the field index in
    // cols[k].
    const TExportCount count = forEachRecord(ds, [&](int row) {
        for (qsizetype k = 0; k < cols.size(); ++k)
            block.at(int(k)) = ExcelCellValue(defs[size_t(k)], ds.cellText(row, cols[k]), ds.cellIsNull(row, cols[k]));
        block.recordDone();
    });
    // Writes the records after the last full block; without it up to 511 would be lost.
    block.flush();
    return count;
}

// A template that is not an existing file is passed over and a new workbook is used. Saving comes
// after all changes to the sheet, as `book` is gone on return.
TExportCount WriteExcelFile(const DataSet& ds, const TExcelTarget& target, const QStringList& titles)
{
    const bool fromTemplate = !target.form.isEmpty() && QFileInfo(target.form).isFile();
    const std::unique_ptr<Workbook> book = fromTemplate ? std::make_unique<Workbook>(target.form)
                                                        : std::make_unique<Workbook>();
    Worksheet& sheet = targetSheet(*book, target, fromTemplate);
    sheet.activate();
    const TExportCount count = WriteExcelSheet(sheet, ds, target.at, titles);
    sheet.selectA1();
    book->saveAs(target.file);
    return count;
}

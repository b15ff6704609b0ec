/*
 * Turns a definition and a writer's records into cells, and opens and saves the workbook around
 * that. layoutFor derives the geometry from the items; fillReportSheet repeats the form block,
 * gathers the body in an array and writes it in one piece, with the header before or after it.
 * writeReportWorkbook reads the definition, opens the form, lets the callback fill the active
 * sheet and only then saves.
 */
#include "datatools/xlsreport_sql.h"

#include "platform/workbook/workbook.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/worksheet.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Excel allows at most 31 characters in a sheet name.
constexpr int kSheetNameLength = 31;

// Items of a hand-edited document may name no cell; they are passed over.
bool placed(const ReportItem& item)
{
    return item.row >= 1 && item.col >= 1;
}

void writeHeader(Worksheet& sheet, const ReportDefinition& def, ReportRecords& records)
{
    for (const ReportItem& item : def.header) {
        if (!placed(item))
            continue;
        if (const std::optional<CellValue> value = records.headerValue(item.key))
            sheet.setCell(item.row, item.col, *value);
    }
}

void fillRecord(CellArray& body, const ReportLayout& layout, const QList<ReportItem>& items, ReportSection section,
                ReportRecords& records, int record)
{
    for (const ReportItem& item : items) {
        if (!placed(item))
            continue;
        // Records count from 0, item rows and columns from 1, the array from 0: with h = 2, record
        // 3's item at row 2, column 5 lands in at(7, 4). The index stays inside the array because
        // layoutFor took h and w from these same items.
        if (std::optional<CellValue> value = records.bodyValue(section, item.key, record))
            body.at(record * layout.h + item.row - 1, item.col - 1) = std::move(*value);
    }
}

// The first `rows` rows of body.
CellArray topRows(const CellArray& body, int rows)
{
    CellArray part(rows, body.columns());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < body.columns(); ++c)
            part.at(r, c) = body.at(r, c);
    return part;
}

} // namespace

int ReportLayout::blocks(int records) const
{
    // Rounds up: 25 records at 10 a block give (25 + 9) / 10 = 3 blocks, and no records give 9 /
    // 10 = 0.
    return blockCount >= 1 ? (records + blockCount - 1) / blockCount : 0;
}

CellRect ReportLayout::templateBlock() const
{
    return {bodyTop, 1, bodyTop + blockCount * h - 1, kBlockColumns};
}

ReportLayout layoutFor(const ReportDefinition& def, ReportSections sections)
{
    ReportLayout layout;
    layout.bodyTop = def.bodyTop;
    layout.blockCount = def.bodyCount;
    const bool body2 = sections == ReportSections::HeaderBodyBody2;
    for (const ReportItem& item : def.body)
        layout.h = std::max(layout.h, item.row);
    if (body2) {
        for (const ReportItem& item : def.body2)
            layout.h = std::max(layout.h, item.row);
    }
    // Header items count towards the width too: a header item in column 12 makes the body
    // rectangle 12 columns wide even if the body items end at column 8.
    for (const QList<ReportItem>* items : {&def.header, &def.body, &def.body2}) {
        if (items == &def.body2 && !body2)
            continue;
        for (const ReportItem& item : *items)
            layout.w = std::max(layout.w, item.col);
    }
    return layout;
}

void fillReportSheet(Worksheet& sheet, const ReportDefinition& def, ReportRecords& records, HeaderWhen header,
                     ReportSections sections)
{
    const ReportLayout layout = layoutFor(def, sections);
    const int count = records.recordCount();
    if (layout.repeatsBlocks()) {
        const CellRect block = layout.templateBlock();
        const int blocks = layout.blocks(count);
        // Block 0 is the form's own, so copying starts at 1. It comes before any value is written;
        // otherwise a header item inside the block would be repeated in every copy.
        for (int i = 1; i < blocks; ++i)
            sheet.copyRange(block, layout.blockTop(i), 1);
    }
    if (header == HeaderWhen::BeforeBody)
        writeHeader(sheet, def, records);
    if (count > 0 && layout.hasBody()) {
        CellArray body(count * layout.h, layout.w);
        int done = 0;
        try {
            for (int k = 0; k < count; ++k) {
                records.beginRecord(k);
                fillRecord(body, layout, def.body, ReportSection::Body, records, k);
                if (sections == ReportSections::HeaderBodyBody2)
                    fillRecord(body, layout, def.body2, ReportSection::Body2, records, k);
                // Raised only after all sections of the record are in, so it counts whole records.
                done = k + 1;
            }
        } catch (...) {
            // If the fourth record fails, done is 3 and the first 3 × h rows are written; the
            // fourth's partly filled rows are cut off. A header due after the body is then not
            // written.
            if (done > 0)
                sheet.setRange(layout.bodyTop, 1, topRows(body, done * layout.h));
            throw;
        }
        sheet.setRange(layout.bodyTop, 1, body);
    }
    if (header == HeaderWhen::AfterBody)
        writeHeader(sheet, def, records);
    sheet.selectA1();
}

CellValue reportText(const QString& text)
{
    // Entering an empty text leaves an empty cell; any other text stays exactly as it is,
    // a leading apostrophe included.
    return text.isEmpty() ? CellValue() : CellValue::verbatim(text);
}

CellValue reportDate(const QString& text)
{
    // The text must match the format and be a calendar date: "2024/02/30" is invalid and goes in
    // as text.
    const QDate date = QDate::fromString(text, u"yyyy/MM/dd"_s);
    return date.isValid() ? CellValue::date(date, text) : reportText(text);
}

CellValue reportInteger(qint64 value)
{
    return CellValue(value);
}

CellValue reportFlag(bool set)
{
    return set ? CellValue(u"Y"_s) : CellValue();
}

CellValue reportColumnComment(const QString& comment)
{
    // A spreadsheet user reads "=..." as a formula; the apostrophe marks the cell as text.
    if (comment.trimmed().startsWith(u'='))
        return CellValue(u'\'' + comment);
    return reportText(comment);
}

QString reportLengthPart(const QString& length)
{
    const qsizetype comma = length.indexOf(u',');
    return comma < 0 ? length : length.left(comma);
}

QString reportScalePart(const QString& length)
{
    const qsizetype comma = length.indexOf(u',');
    return comma < 0 ? QString() : length.mid(comma + 1);
}

QString uniqueReportSheetName(const QString& key, const std::function<bool(const QString&)>& taken)
{
    QString name = key.left(kSheetNameLength);
    // Each try cuts the key afresh, so suffixes do not pile up: " (2)" leaves 27 characters of the
    // key, " (10)" leaves 26. The loop ends only when taken returns false for some name.
    for (int n = 2; taken(name); ++n) {
        const QString suffix = u" (%1)"_s.arg(n);
        name = key.left(kSheetNameLength - suffix.size()) + suffix;
    }
    return name;
}

ReportDefinition readSheetDefinition(const QString& definitionName)
{
    return readReportDefinition(reportDefinitionPath(definitionName), Merge::Last);
}

ReportWorkbookResult writeReportWorkbook(const QString& definitionName, const QString& outputFile,
                                         const std::function<void(Worksheet&)>& fill)
{
    const ReportDefinition def = readReportDefinition(reportDefinitionPath(definitionName), Merge::FirstSettings);
    ReportForm form = openReportForm(resolveFormForWriter(def.xlsFile, outputFile, false));
    // Leaves before fill runs, so the callback is not called and no output file is touched.
    if (!form.book)
        return {ReportWorkbookStatus::FormUnreadable, form.unreadable};
    fill(form.book->activeSheet());
    form.book->saveAs(outputFile);
    return {};
}

ReportForm openReportForm(const QString& form)
{
    if (form.isEmpty() || !QFileInfo(form).isFile())
        return {std::make_unique<Workbook>(), {}};
    try {
        return {std::make_unique<Workbook>(form), {}};
    } catch (const WorkbookError& e) {
        if (e.kind() != WorkbookError::Kind::OldFormat && e.kind() != WorkbookError::Kind::Damaged)
            throw;
        return {nullptr, e.message()};
    }
}

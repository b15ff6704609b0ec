/*
 * Reads any table through the TableSource interface and turns it into clipboard text or sheet
 * cells. The list, grid and gathered-rows sources only map rows and columns; clipboardText and
 * writeWorkbook do the conversion and take cancelling and progress as callbacks.
 * ExportTableToExcel and CopyTableToClipboard wrap them with dialogs, option values and the status
 * line. Throughout, a list keeps its captions apart from its rows, while a grid's header is its
 * row 0, so row counts and offsets differ by one between the two kinds.
 */
#include "controls/qvtableexport.h"

#include "controls/fxlssql.h"
#include "controls/qvcomctrls.h"
#include "controls/qvdbgrid.h"
#include "controls/qvgrid.h"
#include "controls/qvstatusline.h"
#include "controls/rdata_excel.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/workbookerror.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;

int ExportTable::columnCount() const
{
    // Captions decide the width even when rows are longer. An empty table without captions has 0
    // columns, which writeWorkbook takes as nothing to write.
    if (!captions.isEmpty())
        return int(captions.size());
    return rows.empty() ? 0 : int(rows.front().size());
}

// A negative count is resolved here, once, so columns added to the list later are not exported.
// Only a reference is kept: the list must outlive the source.
ListViewSource::ListViewSource(const TqvListView& list, int columns)
    : m_list(list), m_columns(columns < 0 ? int(list.columns().size()) : columns)
{
}

int ListViewSource::rowCount() const
{
    return m_list.count();
}

QString ListViewSource::header(int column) const
{
    // A column past the list's last one gets an empty caption, so a caller may ask for more
    // columns than are shown.
    return m_list.columns().value(column).caption;
}

QString ListViewSource::cell(int row, int column) const
{
    const TqvListItem& item = m_list.item(row);
    // Sub-items are shifted by one: column 3 is subItems[2]. A row with fewer sub-items yields an
    // empty cell.
    return column == 0 ? item.caption : item.subItems.value(column - 1);
}

bool ListViewSource::isNumeric(int column) const
{
    // The size test must come first, because indexing past the last column is not allowed; such
    // extra columns count as text.
    return column < m_list.columns().size() && (m_list.columns()[column].alignment & Qt::AlignRight);
}

StringGridSource::StringGridSource(const TqvStringGrid& grid, QList<int> numeric)
    : m_grid(grid), m_numeric(std::move(numeric))
{
}

int StringGridSource::columnCount() const
{
    return m_grid.ColCount();
}

int StringGridSource::rowCount() const
{
    return m_grid.RowCount();
}

QString StringGridSource::cell(int row, int column) const
{
    // Cells takes the column first, the reverse of this method's order.
    return m_grid.Cells(column, row);
}

ExportTable fromListView(const TqvListView& list, int columns)
{
    // Going through ListViewSource keeps the column mapping the same. The result owns its strings
    // and no longer depends on the list, but alignment is not carried over: ExportTable reports no
    // numeric columns, so counts reach a sheet as text.
    const ListViewSource source(list, columns);
    ExportTable table;
    for (int c = 0; c < columns; ++c)
        table.captions << source.header(c);
    table.rows.reserve(size_t(list.count()));
    for (int r = 0; r < list.count(); ++r) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells << source.cell(r, c);
        table.rows.push_back(std::move(cells));
    }
    return table;
}

namespace {

QString withoutCrLf(const QString& value)
{
    // Only the CR LF pair is replaced; a lone CR or LF stays. Without a pair the string is
    // returned shared, not copied.
    return value.contains(u"\r\n"_s) ? QString(value).replace(u"\r\n"_s, u" "_s) : value;
}

// A list row's caption is its name and keeps its text; a grid has no caption column.
bool keepsLineBreaks(const TableSource& table, int column)
{
    return column == 0 && table.kind() == TableSource::Kind::List;
}

// The first row of the table's body: a grid's row 0 is its header.
int firstBodyRow(const TableSource& table)
{
    return table.kind() == TableSource::Kind::Grid ? 1 : 0;
}

} // namespace

ClipboardExport clipboardText(const TableSource& table, QChar separator, const ClipboardRules& rules,
                              const LoopCancelled& cancelled, const LoopProgress& progress)
{
    ClipboardExport out;
    const int columns = table.columnCount();
    const int first = firstBodyRow(table);
    // A grid with just its header gives 1 - 1 = 0 rows; one with no rows would give -1, which the
    // lower bound turns into 0.
    const int count = std::max(0, table.rowCount() - first);
    // Shared by the header and body lines. The header passes false for replace, so line breaks in
    // captions stay and are left to the quoting in AppendClipboardValue.
    const auto appendLine = [&](int cells, auto&& valueAt, bool replace) {
        for (int c = 0; c < cells; ++c) {
            if (c > 0)
                out.text += separator;
            const QString value = valueAt(c);
            AppendClipboardValue(out.text, replace && !keepsLineBreaks(table, c) ? withoutCrLf(value) : value,
                                 separator);
        }
        out.text += u"\r\n"_s;
    };
    // The text grows to about the first row's length times the row count: reserve it once
    // instead of copying it at every doubling.
    if (count > 0) {
        // Starts at 2 for the CR LF and adds one separator per cell. First-row cells of 3 and 4
        // characters give 2 + 4 + 5 = 11; for 1000 rows 13750 characters are reserved, a quarter
        // spare for longer rows.
        qsizetype line = 2;
        for (int c = 0; c < table.rowLength(first); ++c)
            line += table.cell(first, c).size() + 1;
        out.text.reserve(line * qsizetype(count) * 5 / 4);
    }
    if (rules.header)
        appendLine(columns, [&](int c) { return table.header(c); }, false);
    for (int k = 0; k < count; ++k) {
        // Polled between rows, so a cancelled text still ends with a complete line and done counts
        // whole rows.
        if (cancelled && cancelled()) {
            out.cancelled = true;
            break;
        }
        if (progress)
            progress(k + 1, count);
        appendLine(table.rowLength(first + k), [&](int c) { return table.cell(first + k, c); }, rules.replaceLineBreaks);
        ++out.done;
    }
    return out;
}

namespace {

// Rows gathered before they go to the sheet in one call.
constexpr int kBlockRows = 512;

CellValue sheetCell(const TableSource& table, const QString& text, int column, bool numeric)
{
    if (numeric)
        return CellValue::exactNumber(text);
    // Verbatim: a value of the table that starts with an apostrophe keeps it.
    return CellValue::verbatim(keepsLineBreaks(table, column) ? text : withoutCrLf(text));
}

} // namespace

TExportCount writeWorkbook(const TableSource& table, Worksheet& sheet, const GridWidths& widths,
                           const LoopCancelled& cancelled, const LoopProgress& progress)
{
    // The list counts from 0 and the sheet from 1, so the first width goes to column 1.
    for (qsizetype c = 0; c < widths.columnWidths.size(); ++c)
        if (widths.columnWidths[c] > 0)
            sheet.setColumnWidth(int(c) + 1, widths.columnWidths[c]);
    const int columns = table.columnCount();
    TExportCount count;
    count.total = table.rowCount();
    if (columns == 0)
        return count;
    // The next free sheet row. For a list of 1000 rows the captions take row 1, the first block
    // rows 2 to 513 and the second, of 488, rows 514 to 1001.
    int sheetRow = 1;
    if (table.kind() == TableSource::Kind::List) {
        CellArray header(1, columns);
        for (int c = 0; c < columns; ++c)
            header.at(0, c) = CellValue::verbatim(table.header(c));
        sheet.setRange(sheetRow++, 1, header);
    }
    // Asked once per column instead of once per cell.
    std::vector<bool> numeric(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        numeric[size_t(c)] = table.isNumeric(c);
    for (int first = 0; first < count.total; first += kBlockRows) {
        // Polled per block, so up to 512 rows may still be written after the user cancels.
        if (cancelled && cancelled()) {
            count.cancelled = true;
            break;
        }
        if (progress)
            progress(first + 1, count.total);
        const int n = std::min(kBlockRows, count.total - first);
        CellArray block(n, columns);
        for (int r = 0; r < n; ++r) {
            // A grid's header row is text whatever its column holds.
            const bool header = table.kind() == TableSource::Kind::Grid && first + r == 0;
            for (int c = 0; c < columns; ++c)
                block.at(r, c) = sheetCell(table, table.cell(first + r, c), c, numeric[size_t(c)] && !header);
        }
        sheet.setRange(sheetRow, 1, block);
        sheetRow += n;
        count.done = first + n;
    }
    return count;
}

namespace {

void restoreStatus()
{
    if (IStatusLine* line = StatusLine())
        line->SetDefMessage();
}

// The status line repaints at once: four reports a second tell the user enough.
class StatusProgress {
public:
    // The first call reports at once because the clock is not yet valid. The clock restarts after
    // the repaint, so time spent painting does not count towards the 250 ms.
    void operator()(int done, int total)
    {
        IStatusLine* line = StatusLine();
        if (!line || (m_clock.isValid() && m_clock.elapsed() < 250))
            return;
        line->SetLoopMessage(done, total);
        m_clock.start();
    }

private:
    QElapsedTimer m_clock;
};

} // namespace

bool ExportTableToExcel(QWidget* window, const TableSource& table, const QString& stem, const GridWidths& widths)
{
    // Workbooks are .xlsx whatever extension the options name: this program writes no .xls.
    const QString suggested = UniqueFileName(QDir(Option.ExcelDir).filePath(stem + u".xlsx"_s));
    const std::optional<QString> file = AskExportFile(window, suggested, ExcelFileFilters());
    if (!file)
        return false;
    TExcelPlacement at;
    // A list's captions need a sheet row beyond rowCount; a grid's header is already counted in
    // it. The limit is checked before any cell is built.
    at.titles = table.kind() == TableSource::Kind::List;
    const QString tooLarge = ExcelLimitText(at, table.columnCount(), table.rowCount());
    if (!tooLarge.isEmpty()) {
        MsgBox(tooLarge, MB_ICONWARNING);
        return false;
    }
    TExportCount count;
    try {
        // Both guards live inside the try block, so cancelling has ended and the status line is
        // restored before any message box below opens, after a failure too.
        const CancelScope busy;
        const auto status = qScopeGuard(restoreStatus);
        Workbook book;
        count = writeWorkbook(table, book.activeSheet(), widths, [] { return pollCancel(); }, StatusProgress());
        // Reached after a cancel as well: the partial workbook is saved and the message then tells
        // how many rows it holds.
        book.saveAs(*file);
    } catch (const WorkbookError& e) {
        MsgBox(e.message(), MB_ICONWARNING);
        return false;
    } catch (const std::exception& e) {
        ShowErrorBox(e, u"ファイル %1 を出力できませんでした。"_s.arg(QDir::toNativeSeparators(*file)));
        return false;
    }
    if (count.cancelled)
        MsgBox(ExportInterruptedText(count.done, count.total), MB_ICONWARNING);
    else
        MsgBox(u"ファイルに出力しました。"_s, MB_ICONINFORMATION);
    // Reached only after a successful save. The folder is stored with a closing slash:
    // /data/out/a.xlsx leaves /data/out/.
    Option.ExcelDir = QFileInfo(*file).absolutePath() + u'/';
    return true;
}

bool CopyTableToClipboard(const TableSource& table, const ClipboardRules& rules)
{
    bool comma = Option.PasteColumn == 1;
    if (Option.PasteDialog) {
        bool ticked = comma;
        if (MsgDlgCheck(u"結果をクリップボードにコピーしますか？"_s, MB_ICONQUESTION | MB_YESNO,
                        {{u"カンマ区切りにする(非チェック時はタブ区切り)"_s, ticked}})
            != IDYES)
            return false;
        comma = ticked;
    }
    // A stored value of 2 reads as tab and is written back as 0, with or without the question.
    Option.PasteColumn = comma ? 1 : 0;
    const auto status = qScopeGuard(restoreStatus);
    ClipboardExport out;
    {
        // The inner block ends the cancel scope before the clipboard and the message box; the
        // status guard lasts until the function returns.
        const CancelScope busy;
        out = clipboardText(table, comma ? u',' : u'\t', rules, [] { return EscPressed(); }, StatusProgress());
    }
    QGuiApplication::clipboard()->setText(out.text);
    MsgBox(u"クリップボードに出力しました。"_s, MB_ICONINFORMATION);
    return true;
}

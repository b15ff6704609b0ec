#include "controls/qvtableexport.h"

#include "controls/fxlssql.h"
#include "controls/qvcomctrls.h"
#include "controls/qvdbgrid.h"
#include "controls/qvstatusline.h"
#include "controls/rdata_export.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/workbook/workbook.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

ExportTable fromListView(const TqvListView& list, int columns)
{
    ExportTable table;
    for (int c = 0; c < columns; ++c)
        table.captions << list.columns().value(c).caption;
    table.rows.reserve(size_t(list.count()));
    for (int r = 0; r < list.count(); ++r) {
        const TqvListItem& item = list.item(r);
        QStringList cells;
        cells.reserve(columns);
        cells << item.caption;
        for (int c = 1; c < columns; ++c)
            cells << item.subItems.value(c - 1);
        table.rows.push_back(std::move(cells));
    }
    return table;
}

namespace {

QString withoutCrLf(const QString& value)
{
    return value.contains(u"\r\n"_s) ? QString(value).replace(u"\r\n"_s, u" "_s) : value;
}

void appendLine(QString& out, const QStringList& cells, QChar separator, bool replaceLineBreaks)
{
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            out += separator;
        AppendClipboardValue(out, c > 0 && replaceLineBreaks ? withoutCrLf(cells[c]) : cells[c], separator);
    }
    out += u"\r\n"_s;
}

} // namespace

ClipboardExport clipboardText(const ExportTable& table, QChar separator, const ClipboardRules& rules,
                              const LoopCancelled& cancelled, const LoopProgress& progress)
{
    ClipboardExport out;
    // The text grows to about the first row's length times the row count: reserve it once
    // instead of copying it at every doubling.
    if (!table.rows.empty()) {
        qsizetype first = 2;
        for (const QString& cell : table.rows.front())
            first += cell.size() + 1;
        out.text.reserve(first * qsizetype(table.rows.size()) * 5 / 4);
    }
    if (rules.header)
        appendLine(out.text, table.captions, separator, false);
    const int count = int(table.rows.size());
    for (int r = 0; r < count; ++r) {
        if (cancelled && cancelled()) {
            out.cancelled = true;
            break;
        }
        if (progress)
            progress(r, count);
        appendLine(out.text, table.rows[size_t(r)], separator, rules.replaceLineBreaks);
        ++out.done;
    }
    return out;
}

void writeWorkbook(const ExportTable& table, Worksheet& sheet, const WorkbookRules& rules)
{
    const int columns = int(table.captions.size());
    if (columns == 0)
        return;
    CellArray header(1, columns);
    for (int c = 0; c < columns; ++c)
        header.at(0, c) = CellValue(table.captions[c]);
    sheet.setRange(1, 1, header);
    // Blocks keep the array of cells small for long tables.
    constexpr int kBlock = 1024;
    const int count = int(table.rows.size());
    for (int first = 0; first < count; first += kBlock) {
        const int n = std::min(kBlock, count - first);
        CellArray block(n, columns);
        for (int r = 0; r < n; ++r) {
            const QStringList& cells = table.rows[size_t(first + r)];
            for (int c = 0; c < columns; ++c)
                block.at(r, c) = CellValue(c == 0 ? cells.value(0) : withoutCrLf(cells.value(c)));
        }
        sheet.setRange(first + 2, 1, block);
    }
    for (qsizetype c = 0; c < rules.columnWidths.size(); ++c)
        if (rules.columnWidths[c] > 0)
            sheet.setColumnWidth(int(c) + 1, rules.columnWidths[c]);
}

namespace {

void restoreStatus()
{
    if (IStatusLine* line = StatusLine())
        line->SetDefMessage();
}

} // namespace

bool ExportTableToExcel(QWidget* parent, const ExportTable& table, const QString& baseName, const WorkbookRules& rules)
{
    // Workbooks are .xlsx whatever extension the options name: no .xls is written.
    const QString suggested = UniqueFileName(QDir(Option.ExcelDir).filePath(baseName + u".xlsx"_s));
    const std::optional<QString> file = AskExportFile(parent, suggested, ExcelFileFilters());
    if (!file)
        return false;
    try {
        const CancelScope busy;
        const auto status = qScopeGuard(restoreStatus);
        Workbook book;
        writeWorkbook(table, book.activeSheet(), rules);
        book.saveAs(*file);
    } catch (const std::exception& e) {
        ShowErrorBox(e);
        return false;
    }
    MsgBox(u"ファイルに出力しました。"_s, MB_ICONINFORMATION);
    Option.ExcelDir = QFileInfo(*file).absolutePath() + u'/';
    return true;
}

bool ExportTableToClipboard(const ExportTable& table, const ClipboardRules& rules)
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
    Option.PasteColumn = comma ? 1 : 0;
    const auto status = qScopeGuard(restoreStatus);
    ClipboardExport out;
    {
        const CancelScope busy;
        out = clipboardText(table, comma ? u',' : u'\t', rules, [] { return EscPressed(); },
                            [](int done, int count) {
                                if (IStatusLine* line = StatusLine())
                                    line->SetLoopMessage(done, count);
                            });
    }
    QGuiApplication::clipboard()->setText(out.text);
    MsgBox(u"クリップボードに出力しました。"_s, MB_ICONINFORMATION);
    return true;
}

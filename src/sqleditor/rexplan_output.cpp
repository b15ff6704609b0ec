// The plan frame's copy to the clipboard and its workbook.
#include "sqleditor/rexplan.h"

#include "controls/fxlssql.h"
#include "controls/qvstatusline.h"
#include "controls/rdata_export.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "sqleditor/rexplan_model.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

void restoreStatusLine()
{
    if (IStatusLine* status = StatusLine())
        status->SetDefMessage();
}

constexpr double kTextColumnWidth = 50;

} // namespace

void TfraExplan::btnCopyClick()
{
    // Runs on every way out, a declined dialog and exceptions included, so no loop message stays
    // behind.
    const auto status = qScopeGuard(restoreStatusLine);
    bool comma = Option.PasteColumn == 1;
    // With PasteDialog off the stored separator choice applies unasked. Any answer but yes leaves
    // here, before the option or the clipboard is touched.
    if (Option.PasteDialog
        && MsgDlgCheck(u"結果をクリップボードにコピーしますか？"_s, MB_ICONQUESTION | MB_YESNO,
                       {{u"カンマ区切りにする(非チェック時はタブ区切り)"_s, comma}})
               != IDYES)
        return;
    Option.PasteColumn = comma ? 1 : 0;
    const QChar separator = comma ? u',' : u'\t';
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    QString text = PlanHeaderLine(Captions());
    {
        const CancelScope busy;
        const QList<Line> lines = PlanLines();
        IStatusLine* progress = StatusLine();
        for (int j = 0; j < lines.size(); ++j) {
            // Esc stops the collecting, not the copy: the header and the lines gathered so far
            // still reach the clipboard.
            if (EscPressed())
                break;
            if (progress)
                progress->SetLoopMessage(j + 1, int(lines.size()));
            const Line& line = lines[j];
            text += PlanCopyLine(line.text, line.level, line.subItems, separator);
        }
    }
    clipboard->setText(text);
    MsgBox(u"クリップボードに出力しました。"_s, MB_ICONINFORMATION);
}

void TfraExplan::btnExcelClick()
{
    const auto status = qScopeGuard(restoreStatusLine);
    // Workbooks are .xlsx whatever extension the options name, like every other export.
    const QString suggested = UniqueFileName(QDir(Option.ExcelDir).filePath(u"EXECUTEPLAN.xlsx"_s));
    const std::optional<QString> file = AskExportFile(this, suggested, ExcelFileFilters());
    // Without a file name nothing is written and ExcelDir keeps its value.
    if (!file)
        return;
    try {
        {
            // The inner block ends the wait cursor before the success message, and unwinding ends
            // it before a handler shows an error.
            const WaitCursor wait;
            WritePlanWorkbook(*file, Captions(), PlanLines());
        }
        MsgBox(u"ファイルに出力しました。"_s, MB_ICONINFORMATION);
        // Reached only after the workbook was saved, so a failed export does not change the folder
        // suggested next time.
        Option.ExcelDir = QFileInfo(*file).absolutePath() + u'/';
    } catch (const SilentAbort&) {
        // Told where it happened, or the user cancelled: nothing more to say.
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
    }
}

void WritePlanWorkbook(const QString& file, const QStringList& captions, const QList<TfraExplan::Line>& lines)
{
    Workbook book;
    Worksheet& sheet = book.activeSheet();
    sheet.setColumnWidth(1, kTextColumnWidth);
    sheet.setColumnWidth(2, kTextColumnWidth);
    for (int c = 0; c < captions.size(); ++c)
        sheet.setCell(1, c + 1, PlanFlatText(captions[c]));
    for (int j = 0; j < lines.size(); ++j) {
        const TfraExplan::Line& line = lines[j];
        sheet.setCell(j + 3, 1, PlanFlatText(PlanIndentedText(line.text, line.level)));
        // Sub-item 0 (the object) lands in column 2 and sub-item 4 (the share) in column 6, under
        // their captions; the node id at index 5 is left out.
        for (int c = 0; c < kPlanNodeIdItem; ++c)
            sheet.setCell(j + 3, c + 2, PlanFlatText(line.subItems.value(c)));
    }
    sheet.selectA1();
    // The target is named only here, after all cells are filled, so a failure before this point
    // leaves an existing file alone.
    book.saveAs(file);
}

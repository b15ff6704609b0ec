// The frame's Excel command: the settings (the plain save dialog or TfrmXlsSQL), the refresh,
// the limits, the messages and the state restored around the work of rdata_excel.
#include "controls/fxlssql.h"
#include "controls/qvdbgrid.h"
#include "controls/rdata.h"
#include "controls/rdata_excel.h"
#include "controls/rdata_export_loop.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

TExcelPlacement optionPlacement()
{
    TExcelPlacement at;
    at.horizontal = Option.ExcelMode == 1;
    at.titles = Option.ExcelTitle != tmNone;
    return at;
}

// Where the export goes, nullopt when the user cancels. The plain save dialog starts at A1
// of a new workbook; the settings dialog stores its own choices in the options.
std::optional<TExcelTarget> askExcelTarget(TfraData& frame, const QString& suggested)
{
    TExcelTarget target;
    if (Option.ExcelDialog) {
        const std::optional<QString> file = AskExportFile(&frame, suggested, ExcelFileFilters());
        if (!file)
            return std::nullopt;
        target.file = *file;
        target.at = optionPlacement();
        return target;
    }
    auto* dialog = new TfrmXlsSQL(&frame, frame.HostKind());
    // A result whose statement cannot run again is exported as it is shown.
    dialog->SetRefreshEnabled(frame.qryData.isOpen() && frame.RereadsOnServer());
    dialog->SetSaveFile(suggested);
    const std::unique_ptr<TfrmXlsSQL> done = execModal(dialog);
    if (!done || done->result() != QDialog::Accepted)
        return std::nullopt;
    target.file = done->SaveFile();
    target.sheet = done->SheetName();
    target.form = done->FormFile();
    target.at = optionPlacement();
    target.at.left = done->StartColumn();
    target.at.top = done->StartRow() - 1;
    return target;
}

} // namespace

void TfraData::btnExcelClick()
{
    try {
        // Workbooks are written as .xlsx whatever extension the options name, and the name of
        // the result never reaches outside the export folder.
        const QString suggested =
            UniqueFileName(QDir(Option.ExcelDir).filePath(ValidFileName(FTableName) + u".xlsx"_s));
        const std::optional<TExcelTarget> target = askExcelTarget(*this, suggested);
        if (!target)
            return;
        // Only a SELECT that reads is run again; any other result is exported as shown, and
        // the user is told so.
        bool shownRows = false;
        if (!qryData.isOpen() || Option.ExcelRefresh) {
            if (!RereadsOnServer())
                shownRows = qryData.isOpen();
            else if (!m_host || !m_host->RefreshBeforeExport()) {
                // Closing the result would drop an edit still typed into it.
                if (!PostPendingEdit())
                    return;
                rereadKeepingRows(FSort, FDesc, btnUpdate->isChecked());
            }
        }
        if (!qryData.isOpen()) {
            MsgBox(u"SQL が結果を返しませんでした。"_s, MB_ICONWARNING);
            return;
        }
        qryData.checkBrowseMode();
        const QString tooLarge = ExcelLimitText(target->at, int(visibleFields(qryData).size()), qryData.loadedCount());
        if (!tooLarge.isEmpty()) {
            MsgBox(tooLarge, MB_ICONWARNING);
            return;
        }
        const QStringList titles = copyTitles(Option.ExcelTitle == tmComment);
        TExportCount count;
        {
            const CancelScope busy;
            const ControlsOff off(qryData);
            const auto status = qScopeGuard(restoreStatusLine);
            count = WriteExcelFile(qryData, *target, titles);
        }
        reportDone(count, shownRows ? u"ファイルに出力しました。\nこの結果は読み直せないため、表示中のデータを出力しました。"_s
                                    : u"ファイルに出力しました。"_s);
        Option.ExcelDir = QFileInfo(target->file).absolutePath() + u'/';
    } catch (const std::exception& e) {
        TqvDBGridV::showErrorBox(e);
    }
}

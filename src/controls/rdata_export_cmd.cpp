// The frame's INSERT script and clipboard commands: their dialogs, messages and the state they
// restore around the work of rdata_export.
#include "controls/qvdbgrid.h"
#include "controls/qvstatusline.h"
#include "controls/rdata.h"
#include "controls/rdata_export.h"
#include "controls/rdata_export_loop.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> askSaveFile(QWidget* parent, const QString& suggested)
{
    return AskExportFile(parent, suggested,
                         {u"SQLファイル(*.sql)"_s, u"テキストファイル(*.txt)"_s, u"すべてのファイル(*.*)"_s});
}

std::optional<QString> askTableName(QWidget* parent)
{
    // An installed answer replaces the dialog altogether, and its nullopt reaches the caller as
    // Cancel.
    if (const auto& ask = ExportPrompts().tableName)
        return ask(parent);
    auto* dialog = new QInputDialog(parent);
    dialog->setWindowTitle(u"INSERT文出力"_s);
    dialog->setLabelText(u"テーブル名を指定してください。"_s);
    dialog->setTextValue(QString());
    const std::unique_ptr<QInputDialog> done = execModal(dialog);
    if (!done || done->result() != QDialog::Accepted)
        return std::nullopt;
    // The name goes into the script exactly as typed, without added brackets, so a qualified or
    // bracketed name can be entered here.
    return done->textValue();
}

} // namespace

std::optional<QString> AskExportFile(QWidget* parent, const QString& suggested, const QStringList& filters)
{
    if (const auto& ask = ExportPrompts().saveFile)
        return ask(parent, suggested);
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    // Only the folder part of suggested sets the directory; selectFile then preselects the name in
    // it.
    dialog->setDirectory(QFileInfo(suggested).absolutePath());
    dialog->selectFile(suggested);
    const std::unique_ptr<QFileDialog> done = execModal(dialog);
    if (!done || done->result() != QDialog::Accepted || done->selectedFiles().isEmpty())
        return std::nullopt;
    return done->selectedFiles().constFirst();
}

// Finds the table the script names, by the kind of host. A table or view host gives its own target
// or, when that is empty, the frame's name split at its first dot: "dbo.T1" becomes schema dbo and
// name T1, then [dbo].[T1]. A data generator host has no such fallback. Other hosts rely on the
// statement's text. Whatever stays unresolved is asked of the user, so nullopt here means that the
// user cancelled.
std::optional<QString> TfraData::insertTarget()
{
    TInsertTarget host;
    switch (HostKind()) {
    case TDataHostKind::Table:
    case TDataHostKind::View:
        host = m_host->InsertTarget();
        if (host.isEmpty())
            host = SplitTableName(FTableName);
        break;
    case TDataHostKind::DataGenerator:
        host = m_host->InsertTarget();
        break;
    default:
        // A parsed name is returned as the statement writes it and skips the bracketing below,
        // which would otherwise treat a dotted name as one identifier.
        if (std::optional<QString> parsed = InsertTargetOfSQL(qryData.sql()))
            return parsed;
        return askTableName(this);
    }
    if (host.isEmpty())
        return askTableName(this);
    return InsertTargetOfHost(host);
}

void TfraData::btnInsertClick()
{
    try {
        // Called only on an open result, and ahead of the emptiness test, so that the test and the
        // export see the records as this call leaves them.
        if (qryData.isOpen())
            qryData.checkBrowseMode();
        if (!qryData.isOpen() || qryData.isEmpty()) {
            MsgBox(u"出力可能なデータがありません。"_s, MB_ICONWARNING);
            return;
        }
        const std::optional<QString> table = insertTarget();
        if (!table)
            return;
        const std::optional<QString> path = askSaveFile(this, QDir(Option.FileDir).filePath(u"insert.sql"_s));
        if (!path)
            return;
        // The folder is remembered before anything is written, so it stays chosen even if the
        // export fails. absolutePath gives no closing slash, hence the one added.
        Option.FileDir = QFileInfo(*path).absolutePath() + u'/';
        TExportCount count;
        {
            // The guards end in reverse order: status line, grids, then the cancel scope. The
            // block closes before reportDone, so the message box appears with everything restored;
            // an exception unwinds them too before the error box shows.
            const CancelScope busy;
            const ControlsOff off(qryData);
            const auto status = qScopeGuard(restoreStatusLine);
            count = WriteInsertScript(qryData, *table, InsertColumns(qryData, *table), *path, OptionEncoding());
        }
        reportDone(count, u"ファイルに出力しました。"_s);
    } catch (const std::exception& e) {
        TqvDBGridV::showErrorBox(e);
    }
}

// Gives one title per visible field in field order, the same order as visibleFields, so title k
// belongs to exported column k. With field 1 of three hidden, the list holds the titles of fields
// 0 and 2. The Excel export uses it as well.
QStringList TfraData::copyTitles(bool comments) const
{
    QStringList titles;
    for (int i = 0; i < qryData.fieldCount(); ++i) {
        const Field& f = qryData.field(i);
        if (!f.visible())
            continue;
        // The host is asked by field index, not by position among the visible fields. Without a
        // host or a comment the label stands in, so no column drops out of the list.
        QString title = comments && m_host ? m_host->FieldComment(i) : QString();
        titles << (title.isEmpty() ? f.displayLabel() : title);
    }
    return titles;
}

void TfraData::btnCopyClick()
{
    if (!qryData.isOpen())
        return;
    bool header = Option.PasteTitle == tmColumnName || Option.PasteTitle == tmComment;
    bool comma = Option.PasteColumn == 1;
    if (Option.PasteDialog
        && MsgDlgCheck(u"結果をクリップボードにコピーしますか？"_s, MB_YESNO | MB_ICONQUESTION,
                       {{u"見出しを出力する"_s, header}, {u"カンマ区切りにする(非チェック時はタブ区切り)"_s, comma}})
               != IDYES)
        return;
    try {
        qryData.checkBrowseMode();
        // Only the separator is written back to the options; the header choice holds for this copy
        // alone.
        Option.PasteColumn = comma ? 1 : 0;
        std::optional<QStringList> titles;
        // Any PasteTitle other than tmComment gives the field labels.
        if (header)
            titles = copyTitles(Option.PasteTitle == tmComment);
        TClipboardText copied;
        {
            const CancelScope busy;
            const ControlsOff off(qryData);
            const auto status = qScopeGuard(restoreStatusLine);
            copied = ResultClipboardText(qryData, titles, comma ? u',' : u'\t');
            // After Esc the records gathered so far still replace the clipboard's content. A
            // result without records is not refused here: it copies the header line alone, or an
            // empty text.
            QGuiApplication::clipboard()->setText(copied.text);
        }
        reportDone(copied.count, u"クリップボードに出力しました。"_s);
    } catch (const std::exception& e) {
        TqvDBGridV::showErrorBox(e);
    }
}

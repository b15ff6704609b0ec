/*
 * Runs a chosen report definition for the selected objects or for one table or view window, and
 * tells the user how it ended. A run first asks for its file or folder, so Cancel leaves before
 * any object is read, then writes, then shows the closing message, and remembers the folder last,
 * so a run that returns early or throws leaves it unchanged. For a selection the tag picks the
 * kind of run, and the two per-object kinds walk the list and feed the table and view writer. The
 * table and view windows come in through the hooks installed at the end.
 */
#include "datatools/reportcmd.h"

#include "controls/fxlssql.h"
#include "controls/qvcomctrls.h"
#include "controls/qvstdctl.h"
#include "controls/rdata_export.h"
#include "controls/selectionloop.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "datatools/objlistreport.h"
#include "datatools/reportcmd_model.h"
#include "datatools/reportcmd_run.h"
#include "datatools/tablereport.h"
#include "datatools/viewreport.h"
#include "datatools/xlsreport.h"
#include "objects/tables/ftable.h"
#include "objects/tables/fview.h"
#include "objects/tables/fview_report.h"
#include "platform/workbook/workbook.h"
#include "shell/fobject.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The tag decides what the target is: a file for the object list and the sheet run, a folder for
// the file run.
constexpr int kObjectListTag = 0;
constexpr int kFilePerObjectTag = 1;
constexpr int kSheetPerObjectTag = 2;

ReportFolderAsker& folderAsker()
{
    static ReportFolderAsker asker;
    return asker;
}

std::optional<QString> askFolder(QWidget* parent, const QString& start)
{
    if (const ReportFolderAsker& ask = folderAsker())
        return ask(parent, start);
    const QString chosen = QFileDialog::getExistingDirectory(parent, u"出力先を選択して下さい。"_s, start);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

// The save dialog of a report written to one file, suggesting a free name after `stem`.
std::optional<QString> askReportFile(QWidget* parent, const QString& stem)
{
    const QString suggested = UniqueFileName(QDir(Option.ExcelDir).filePath(FileNamePart(stem) + kReportFileExtension));
    return AskExportFile(parent, suggested, ExcelFileFilters());
}

QString folderOfFile(const QString& file)
{
    // absolutePath leaves off the closing slash, which reportOutputFolder also sees to, so both
    // ways of remembering a folder agree.
    return QFileInfo(file).absolutePath() + u'/';
}

// The connection window's writers of one table or view: the object is read on its session.
class ListReportWriter final : public ReportObjectWriter {
public:
    ListReportWriter(TfrmObject& window, const QString& definition) : m_window(window), m_definition(definition) {}

    ReportObjectResult toFile(const ReportRunObject& o, const QString& folder) override
    {
        // The walk passes only tables and views on, so whatever is not a view here is a table.
        if (o.image == 47)
            return reportViewToFile(m_window, m_definition, o.database, o.schema, o.name, folder);
        return tableReportFile(m_window, m_definition, o.database, o.schema, o.name, folder);
    }
    ReportObjectResult toSheet(const ReportRunObject& o, Worksheet& sheet) override
    {
        if (o.image == 47)
            return reportViewToSheet(m_window, m_definition, o.database, o.schema, o.name, sheet);
        return tableReportSheet(m_window, m_definition, o.database, o.schema, o.name, sheet);
    }

private:
    TfrmObject& m_window;
    QString m_definition;
};

// The definition read once before a run: a malformed one is told and ends the run quietly,
// a refused one ends it with its message, before any object is read.
ReportDefinition runDefinition(const QString& definition)
{
    try {
        return readReportDefinition(reportDefinitionPath(definition), Merge::FirstSettings);
    } catch (const std::exception&) {
        // Called inside the handler and expected to leave by an exception, as no definition is
        // returned after it.
        tellReportDefinitionError();
    }
}

// One workbook with a sheet per table and view, saved as file once a sheet was written.
// nullopt when the form could not be read (told).
std::optional<ReportRun> sheetPerObjectReport(const QString& definition, const QString& file, ReportWalk& walk,
                                              ReportObjectWriter& writer)
{
    const ReportDefinition def = runDefinition(definition);
    ReportForm form = openReportForm(resolveFormForWriter(def.xlsFile, file, true));
    if (!form.book) {
        MsgBox(form.unreadable, MB_ICONWARNING);
        return std::nullopt;
    }
    ReportRun run = reportSheetPerObject(walk, writer, *form.book);
    // With no sheet written, no file is made; the caller still learns of the failures from
    // run.results.
    if (run.written > 0)
        form.book->saveAs(file);
    return run;
}

// Whether the selection held a table or view; a run stopped with Esc met what it met.
bool metNothingReportable(const ReportRun& run)
{
    return run.results.isEmpty() && !run.cancelled;
}

void runSelectionReport(TfrmObject& window, TqvListView& list, const QString& definition, int tag)
{
    QString target;
    if (tag == kObjectListTag || tag == kSheetPerObjectTag) {
        const std::optional<QString> file = askReportFile(&window, definition);
        if (!file)
            return;
        target = *file;
    } else {
        const std::optional<QString> folder = askFolder(&window, Option.ExcelDir);
        if (!folder)
            return;
        target = reportOutputFolder(*folder);
    }

    ReportRun run;
    {
        // The handler comes back, the status line gets its text and the cursor its shape on
        // every way out.
        ListLoopScope scope(list);
        TqvListSelection selection(list);
        ListReportWriter writer(window, definition);
        // Ties the walk to the list without showing it the control: it gets a row as a plain
        // record, a test for stopping and a place to report progress.
        ReportWalk walk{selection,
                        [&list](int row) {
                            const TqvListItem& item = list.item(row);
                            return ReportRunObject{item.imageIndex, item.subItems.value(0), item.subItems.value(1),
                                                   item.caption};
                        },
                        ListLoopScope::cancelFn(), scope.progressFn()};
        switch (tag) {
        case kObjectListTag:
            // False ends the command without the closing message, as objectListReport has shown
            // its own.
            if (!objectListReport(window, definition, target))
                return;
            break;
        // Run for its check alone: a broken definition is told once before the first object, and
        // the writer goes by the name, not by this result.
        case kFilePerObjectTag:
            (void)runDefinition(definition);
            run = reportFilePerObject(walk, writer, target);
            break;
        case kSheetPerObjectTag: {
            std::optional<ReportRun> sheets = sheetPerObjectReport(definition, target, walk, writer);
            // The form could not be read and the user knows, so no closing message follows.
            if (!sheets)
                return;
            run = std::move(*sheets);
            break;
        }
        default:
            return;
        }
    }

    // The list scope has ended, so the boxes below open with the handler, status line and cursor
    // already restored.
    if (tag == kSheetPerObjectTag && metNothingReportable(run)) {
        MsgBox(u"出力できるテーブル・ビューが選択されていません。"_s, MB_ICONINFORMATION);
        return;
    }
    // For the object list run is still empty, so only the completion line is shown.
    const ReportRunEnd end = reportRunEnd(definition, run.results);
    MsgBox(end.text, end.warning ? MB_ICONWARNING : MB_ICONINFORMATION);
    // A folder target already ends in a slash; a file target is cut down to its folder.
    Option.ExcelDir = tag == kFilePerObjectTag ? target : folderOfFile(target);
}

// The report of a definition window: its own file, named after the name box.
void windowReport(QWidget& window, const QString& definition, const QString& name,
                  const std::function<bool(const QString& file)>& write)
{
    if (definition.isEmpty())
        return;
    const std::optional<QString> file = askReportFile(&window, name);
    // A false from write ends here without the success box, and the remembered folder stays.
    if (!file || !write(*file))
        return;
    MsgBox(u"ファイルが出力されました。"_s, MB_ICONINFORMATION);
    Option.ExcelDir = folderOfFile(*file);
}

} // namespace

void SetReportFolderAsker(ReportFolderAsker asker)
{
    folderAsker() = std::move(asker);
}

void reportForSelection(TfrmObject& window, const QString& definition, int tag)
{
    TqvListView* list = window.lstObject();
    if (!list || definition.isEmpty() || list->selectedRows().isEmpty())
        return;
    // SilentAbort stands for a failure already shown, so it ends without a second box; other
    // standard exceptions are shown here with the definition's name.
    try {
        runSelectionReport(window, *list, definition, tag);
    } catch (const SilentAbort&) {
        // The step that stopped the report told the user why.
    } catch (const std::exception& e) {
        ShowErrorBox(e, u"レポート %1 を作成できませんでした。"_s.arg(definition));
    }
}

void reportForTable(TfrmTable& window, const QString& definition)
{
    // The source is taken in the callback, so apart from its name the window is read only once a
    // file has been chosen.
    windowReport(window, definition, window.txtName->text(), [&](const QString& file) {
        TableReportSource source = tableReportSourceOf(window);
        return writeTableReportFile(definition, source, file);
    });
}

void reportForView(TfrmView& window, const QString& definition)
{
    windowReport(window, definition, window.txtName->text(), [&](const QString& file) {
        ViewReportSource source = viewReportSourceOf(window);
        return writeViewReportFile(definition, source, file);
    });
}

void InstallReportCommands()
{
    TfrmObject::SetReportCommand(reportForSelection);
    // Each pair is a filter and a command: the filter opens the definition file to learn its kind,
    // so the window can pass over definitions of another kind.
    TfrmTable::SetReportHooks({[](const QString& definition) { return isReportDefinitionOf(definition, rtTable); },
                               reportForTable});
    TfrmView::SetReportHooks({[](const QString& definition) { return isReportDefinitionOf(definition, rtView); },
                              reportForView});
}

/*
 * Writes the objects selected in an object window's list to a workbook, one sheet per group, laid
 * out by a report definition. The selection is taken and sorted, the definition read and the form
 * workbook opened; a failure in reading or opening ends the report before anything is saved. After
 * that the sheets are created and filled group by group. An exception while filling is held back
 * until the workbook has been saved, and only then told.
 */
#include "datatools/objlistreport.h"

#include "controls/qvcomctrls.h"
#include "controls/qvstatusline.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "datatools/objlistreport_sql.h"
#include "datatools/xlsreport.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/worksheet.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

#include <QFileInfo>

#include <exception>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The selected items in list order, each deselected as it is taken.
QList<ObjectListEntry> takeSelection(TqvListView& list)
{
    QList<ObjectListEntry> entries;
    for (const int row : list.selectedRows()) {
        const TqvListItem& item = list.item(row);
        entries.append({item.caption, item.subItems.value(0), item.subItems.value(1), item.subItems.value(2)});
        list.setSelected(row, false);
    }
    return entries;
}

// The form sheet takes the first group's name; every further group gets a copy of the form
// as it was opened, placed before it, so the first group ends up last.
void makeGroupSheets(Workbook& book, Worksheet& form, const QList<ObjectListGroup>& groups)
{
    // Without groups the form sheet keeps its name and nothing is filled.
    if (groups.isEmpty())
        return;
    form.setName(groups.first().sheetName);
    // All copies are made before any sheet is filled, so none carries another group's rows. Groups
    // A, B, C give the sheet order B, C, A.
    for (qsizetype i = 1; i < groups.size(); ++i)
        book.copySheet(form, form).setName(groups[i].sheetName);
}

QString definitionNotRead(const QString& definition)
{
    return u"レポート定義 %1 を読み込めませんでした。"_s.arg(definition);
}

QString formNotOpened(const QString& form)
{
    return u"様式ファイル %1 を開けませんでした。"_s.arg(form);
}

} // namespace

// The result says whether the file was saved, not whether the report is complete: a failure while
// filling is told, yet the answer is still true once the save succeeds.
bool objectListReport(TfrmObject& window, const QString& definition, const QString& file)
{
    const WaitCursor wait;
    // Runs on each way out, the early returns included, and puts the status line's default message
    // back if there is a status line.
    const auto status = qScopeGuard([] {
        if (IStatusLine* line = StatusLine())
            line->SetDefMessage();
    });
    // Taking the selection clears it in the list, so the items are deselected even if a later step
    // fails.
    const QList<ObjectListEntry> entries = sortObjectListEntries(takeSelection(*window.lstObject()));
    ReportDefinition def;
    try {
        def = readReportDefinition(reportDefinitionPath(definition), Merge::Last);
    } catch (const ReportDefinitionError& e) {
        if (e.kind() == ReportDefinitionError::Kind::Malformed)
            tellReportDefinitionError();
        ShowErrorBox(e, definitionNotRead(definition));
        return false;
    } catch (const std::exception& e) {
        ShowErrorBox(e, definitionNotRead(definition));
        return false;
    }
    // Body 2 is no part of an object list.
    def.body2.clear();

    std::unique_ptr<Workbook> book;
    const QString form = resolveFormForWriter(def.xlsFile, file, true);
    try {
        // Without a form, or with one that is not an existing file, the report starts from an
        // empty workbook. Only an existing form that cannot be opened ends the report.
        book = !form.isEmpty() && QFileInfo(form).isFile() ? std::make_unique<Workbook>(form)
                                                            : std::make_unique<Workbook>();
    } catch (const WorkbookError& e) {
        // An old format or a damaged file is a matter of the user's form and gets a plain warning;
        // other workbook errors go to the error box.
        if (e.kind() == WorkbookError::Kind::OldFormat || e.kind() == WorkbookError::Kind::Damaged)
            MsgBox(ErrorMessage(e, formNotOpened(form)), MB_ICONWARNING);
        else
            ShowErrorBox(e, formNotOpened(form));
        return false;
    }

    // Held instead of handled at once, so that the save below still runs and the boxes appear
    // after it.
    std::exception_ptr failure;
    try {
        const QList<ObjectListGroup> groups = groupObjectListEntries(entries);
        makeGroupSheets(*book, book->activeSheet(), groups);
        SessionObjectListCatalog catalog(window.dmSQLServer()->Connection(), window.serverKind());
        for (const ObjectListGroup& group : groups) {
            // Looked up by name, because the sheets are not in the order of the groups.
            Worksheet& sheet = book->sheet(group.sheetName);
            book->activate(sheet);
            ObjectListRecords records(entries, group, catalog);
            fillReportSheet(sheet, def, records, HeaderWhen::AfterBody, ReportSections::HeaderBody);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // What was written until a failure is kept: the workbook is saved in every case.
    std::exception_ptr saveFailure;
    try {
        book->saveAs(file);
    } catch (...) {
        // Kept apart from the first failure, since both can happen in one run and each has its own
        // message.
        saveFailure = std::current_exception();
    }
    const std::pair<std::exception_ptr, QString> failures[] = {
        {failure, u"オブジェクト一覧のレポートを最後まで作成できませんでした。"_s},
        {saveFailure, u"ファイル %1 を保存できませんでした。"_s.arg(file)}};
    // Told in the order they happened, the filling before the save.
    for (const auto& [f, whatFailed] : failures) {
        if (!f)
            continue;
        // Rethrowing gives the held exception its type back, so that a SilentAbort can be told
        // from a real error.
        try {
            std::rethrow_exception(f);
        } catch (const SilentAbort&) {
            // The step that stopped already told the user why.
        } catch (const std::exception& e) {
            ShowErrorBox(e, whatFailed);
        }
    }
    return !saveFailure;
}

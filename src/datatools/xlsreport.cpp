/*
 * Puts the user's side around the workbook functions. A definition error caught here goes to one
 * function, which rethrows the exception in flight, shows a malformed definition and replaces it
 * with SilentAbort. An unreadable form arrives as a result value instead, and becomes a warning
 * and a return of false.
 */
#include "datatools/xlsreport.h"

#include "controls/qvstatusline.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "datatools/xlsreport_sql.h"

namespace {

// Gives the status line its own text back however the report ends.
class DefaultStatusAtEnd {
public:
    DefaultStatusAtEnd() = default;
    ~DefaultStatusAtEnd()
    {
        if (IStatusLine* line = StatusLine())
            line->SetDefMessage();
    }
    DefaultStatusAtEnd(const DefaultStatusAtEnd&) = delete;
    DefaultStatusAtEnd& operator=(const DefaultStatusAtEnd&) = delete;
};

} // namespace

void tellReportDefinitionError()
{
    try {
        // The bare throw picks up the exception being handled, so this must run inside a catch
        // block; with none in flight the program would terminate.
        throw;
    } catch (const ReportDefinitionError& e) {
        if (e.kind() != ReportDefinitionError::Kind::Malformed)
            throw;
        MsgBox(e.message(), MB_ICONERROR);
        throw SilentAbort();
    }
}

ReportDefinition sheetDefinitionOrStop(const QString& definitionName)
{
    try {
        return readSheetDefinition(definitionName);
    } catch (const ReportDefinitionError&) {
        tellReportDefinitionError();
    }
}

bool writeReportFile(const QString& definitionName, const QString& outputFile,
                     const std::function<void(Worksheet&)>& fill)
{
    // Being a local object, it restores the text on a normal return and equally when an exception
    // leaves the function.
    const DefaultStatusAtEnd status;
    const WaitCursor wait;
    ReportWorkbookResult result;
    try {
        result = writeReportWorkbook(definitionName, outputFile, fill);
    } catch (const ReportDefinitionError&) {
        tellReportDefinitionError();
    }
    if (result.status == ReportWorkbookStatus::FormUnreadable) {
        MsgBox(result.message, MB_ICONWARNING);
        return false;
    }
    return true;
}

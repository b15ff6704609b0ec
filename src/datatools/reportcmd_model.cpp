/*
 * Decides which definitions a window offers, shapes the output folder, and turns a run's results
 * into its closing text, with failures listed under the completion line.
 */
#include "datatools/reportcmd_model.h"

#include "datatools/xlsdef_sql.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {

constexpr int kListedFailures = 20;

} // namespace

bool isReportDefinitionOf(const QString& definition, TqvRepData kind)
{
    try {
        const ReportDefinition def = readReportDefinition(reportDefinitionPath(definition), Merge::FirstSettings);
        // An unknown key reads as rtObject, so it matches neither rtTable nor rtView.
        return RepDataOfTitle(def.type, 1) == kind;
    } catch (const std::exception&) {
        // A menu lists what it can run; a broken file shows its message when it is run from
        // the main window's menu, which lists every definition.
        return false;
    }
}

QString reportOutputFolder(const QString& chosen)
{
    // "/out" becomes "/out/", and "/out/" stays as it is.
    QString folder = chosen.trimmed();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString reportFailureList(const QList<ReportObjectResult>& results)
{
    QStringList lines;
    int failed = 0;
    for (const ReportObjectResult& r : results) {
        if (r.status != ReportObjectResult::Status::Failed)
            continue;
        // Later failures are still counted for the last line: 23 of them give 20 names and a
        // closing line for 3.
        if (++failed > kListedFailures)
            continue;
        const QString reason = r.error.section(u'\n', 0, 0).trimmed();
        lines << (reason.isEmpty() ? r.object : r.object + u": "_s + reason);
    }
    if (failed > kListedFailures)
        lines << u"ほか %1 件"_s.arg(failed - kListedFailures);
    return lines.join(u'\n');
}

ReportRunEnd reportRunEnd(const QString& definition, const QList<ReportObjectResult>& results)
{
    ReportRunEnd end{definition + u" の出力が完了しました。"_s, false};
    const QString failures = reportFailureList(results);
    // A list with text means at least one object failed, which also turns the closing box into a
    // warning.
    if (!failures.isEmpty()) {
        end.text += u"\n\n出力できなかったオブジェクト:\n"_s + failures;
        end.warning = true;
    }
    return end;
}

/*
 * Supplies the values of a view report: names, comment, dependency trees, the view's script and
 * its columns. The source is put together without querying, since trees and script are held as
 * texts read on first use. The records object answers the name and script keys itself and leaves
 * the rest to helpers the table report uses too. One section of column records is all it offers,
 * so the sheet is filled with header and first body only.
 */
#include "datatools/viewreport_sql.h"

#include "objects/tables/fview_build.h"
#include "objects/tables/fview_load.h"
#include "objects/tables/fview_report_sql.h"

using namespace Qt::StringLiterals;

QString viewReportDdl(Connection& db, const ScriptEnv& env, const ViewDef& view)
{
    QStringList lines;
    const ModuleText text = readViewText(db, env, view.database, view.schema, view.name);
    // When the view is not found its text is left out, and the script consists of the comment
    // statements alone.
    if (text.status != ModuleTextStatus::NotFound)
        lines << viewTextLines(text.text);
    // Every comment as a statement that sets it: against no comments read before, each one
    // there is new.
    ViewDef comments = view;
    // This works on a copy, so the caller's view keeps its saved comments and can still tell what
    // was edited.
    comments.savedComment.clear();
    for (ViewColumn& c : comments.columns)
        c.savedComment.clear();
    for (const QString& item : viewCommentScript(env, comments))
        lines << viewTextLines(item);
    QString ddl;
    // The last line gets its CR LF too, and with no lines at all the script is an empty string.
    for (const QString& line : lines)
        ddl += line + u"\r\n"_s;
    return ddl;
}

ViewReportSource viewReportSourceFrom(const ViewReportSubject& subject)
{
    ViewReportSource source;
    source.view = subject.view;
    const ViewDef& v = subject.view;
    source.cross = sessionCrossTexts(subject.db, subject.crossSettings, v.database, v.schema, v.name, 47);
    Connection* db = &subject.db;
    const ScriptEnv env = subject.env;
    // env and the view are copied because the subject may be gone when the script is read; the
    // connection is only pointed to and has to live that long.
    source.ddl = CachedText([db, env, v] { return viewReportDdl(*db, env, v); });
    return source;
}

int ViewReportRecords::recordCount()
{
    return int(m_source.view.columns.size());
}

std::optional<CellValue> ViewReportRecords::headerValue(const QString& key)
{
    const ViewDef& v = m_source.view;
    if (key == u"VIEWNAME"_s)
        return reportText(v.name);
    // Asking for the text here is what triggers the query, so a form without a DDL item does not
    // read the script.
    if (key == u"DDL"_s)
        return reportText(m_source.ddl.text());
    return objectHeaderValue(key, v.database, v.schema, v.comment, m_source.cross);
}

std::optional<CellValue> ViewReportRecords::bodyValue(ReportSection section, const QString& key, int record)
{
    // The record number indexes the view's columns directly. Unlike in the table report, columns
    // with a blank name are not filtered out and keep their record and number.
    if (section != ReportSection::Body || record >= m_source.view.columns.size())
        return std::nullopt;
    const ViewColumn& c = m_source.view.columns[record];
    return columnBodyValue(key, record, {c.name, c.type, c.length, c.notNull, c.defaultValue, c.comment});
}

void fillViewReportSheet(Worksheet& sheet, const ReportDefinition& def, ViewReportSource& source)
{
    ViewReportRecords records(source);
    fillReportSheet(sheet, def, records, HeaderWhen::BeforeBody, ReportSections::HeaderBody);
}

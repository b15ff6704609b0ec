#include "datatools/viewreport_sql.h"

#include "objects/tables/fview_build.h"
#include "objects/tables/fview_load.h"
#include "objects/tables/fview_report_sql.h"

using namespace Qt::StringLiterals;

QString viewReportDdl(Connection& db, const ScriptEnv& env, const ViewDef& view)
{
    QStringList lines;
    const ModuleText text = readViewText(db, env, view.database, view.schema, view.name);
    if (text.status != ModuleTextStatus::NotFound)
        lines << viewTextLines(text.text);
    // Every comment as a statement that sets it: against no comments read before, each one
    // there is new.
    ViewDef comments = view;
    comments.savedComment.clear();
    for (ViewColumn& c : comments.columns)
        c.savedComment.clear();
    for (const QString& item : viewCommentScript(env, comments))
        lines << viewTextLines(item);
    QString ddl;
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
    if (key == u"SCHEMA"_s)
        return reportText(v.schema);
    if (key == u"DATABASE"_s)
        return reportText(v.database);
    if (key == u"COMMENT"_s)
        return reportText(v.comment);
    if (key == u"CROSS"_s)
        return reportText(m_source.cross.uses());
    if (key == u"COVERCROSS"_s)
        return reportText(m_source.cross.usedBy());
    if (key == u"VIEWNAME"_s)
        return reportText(v.name);
    if (key == u"DDL"_s)
        return reportText(m_source.ddl.text());
    return std::nullopt;
}

std::optional<CellValue> ViewReportRecords::bodyValue(ReportSection section, const QString& key, int record)
{
    if (section != ReportSection::Body || record >= m_source.view.columns.size())
        return std::nullopt;
    const ViewColumn& c = m_source.view.columns[record];
    if (key == u"SEQ"_s)
        return reportInteger(record + 1);
    if (key == u"COMMENT"_s)
        return reportColumnComment(c.comment);
    if (key == u"COLUMNNAME"_s)
        return reportText(c.name);
    if (key == u"DTYPE"_s)
        return reportText(c.type);
    if (key == u"LENGTH"_s)
        return reportText(reportLengthPart(c.length));
    if (key == u"SCALE"_s)
        return reportText(reportScalePart(c.length));
    if (key == u"NOTNULL"_s)
        return reportFlag(c.notNull);
    if (key == u"DEFAULT"_s)
        return reportText(c.defaultValue);
    return std::nullopt;
}

void fillViewReportSheet(Worksheet& sheet, const ReportDefinition& def, ViewReportSource& source)
{
    ViewReportRecords records(source);
    fillReportSheet(sheet, def, records, HeaderWhen::BeforeBody, ReportSections::HeaderBody);
}

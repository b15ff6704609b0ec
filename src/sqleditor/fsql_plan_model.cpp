/*
 * Builds one plan text; the lines are copied first because StripSQLComments changes the list it is
 * given.
 */
#include "sqleditor/fsql_plan_model.h"

#include "core/qvsub_parser.h"

using namespace Qt::StringLiterals;

QString PlanStatementText(const QStringList& runLines)
{
    QStringList lines;
    for (const QString& line : runLines) {
        if (line.trimmed() == u"/"_s)
            break;
        lines.append(line);
    }
    StripSQLComments(lines, true);
    return lines.join(u"\r\n"_s);
}

/*
 * Builds two texts from plain arguments: a statement with its sort clause, and a column-width
 * file's path.
 */
#include "controls/rdata_sql.h"

#include "core/qvsub_file.h"
#include "core/qvsub_parser.h"

using namespace Qt::StringLiterals;

QString SortedSQL(const QString& sql, const QString& sort, bool desc)
{
    if (sort.isEmpty() || !CanAppendOrderBy(sql))
        return sql;
    // "SELECT a FROM t;" with sort "1" and desc gives "SELECT a FROM t", a line break, then "
    // ORDER BY 1 DESC".
    QString text = sql.left(OrderByInsertPoint(sql));
    if (!text.endsWith(u'\n'))
        text += u"\r\n"_s;
    text += u" ORDER BY "_s + sort;
    if (desc)
        text += u" DESC"_s;
    return text;
}

QString ColumnWidthFileName(const QString& folder, const QString& dbName, const QString& tableName)
{
    return FitFileName(folder + ValidFileName(dbName + u'.' + tableName) + u".ini"_s);
}

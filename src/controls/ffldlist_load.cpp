/*
 * Reads the column names of one table or view from the server's catalog and divides them into
 * chosen and available ones for the column chooser.
 */
#include "controls/ffldlist_load.h"

#include "core/qvsub_text.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

QString fieldListSql(const QString& database, int serverMajorVersion)
{
    // schema_name exists from SQL Server 2005, major version 9; older servers know only owners.
    const QString owner = serverMajorVersion >= 9 ? u"schema_name(a.uid)"_s : u"user_name(a.uid)"_s;
    return Use(database) + u"select b.name "_s + u"from dbo.sysobjects as a "_s
           + u"inner join syscolumns b on a.id = b.id "_s + u"where "_s + owner
           + u" = :OWNER collate database_default "_s + u"  and a.name = :NAME "_s
           + u"  and a.xtype in (N'U',N'S',N'V')"_s + u"order by b.colorder"_s;
}

QStringList loadFieldNames(Connection& db, const QString& database, const QString& schema,
                           const QString& table, int serverMajorVersion)
{
    Query query(&db);
    query.setSQL(fieldListSql(database, serverMajorVersion));
    // Schema and table travel as parameters, so quotes in a name cannot break the statement.
    query.paramByName(u"OWNER"_s).setAsWideString(schema);
    query.paramByName(u"NAME"_s).setAsWideString(table);
    query.open();
    QStringList names;
    for (query.first(); !query.eof(); query.next())
        names << query.field(0).asString();
    query.close();
    return names;
}

FieldChoice splitFieldList(const QStringList& columns, const QStringList& fieldList)
{
    FieldChoice choice;
    // An entry matches plain or quoted, in any case. Both results follow the table's column order,
    // not that of fieldList.
    for (const QString& c : columns) {
        const bool chosen = fieldList.contains(c, Qt::CaseInsensitive)
                            || fieldList.contains(QuoteName(c), Qt::CaseInsensitive);
        (chosen ? choice.chosen : choice.available) << c;
    }
    // When every column is chosen, all of them go to the available side and the choice starts
    // empty.
    if (choice.available.isEmpty()) {
        choice.available = std::move(choice.chosen);
        choice.chosen.clear();
    }
    return choice;
}

/*
 * Sorts the selected objects into runs that each become a sheet, and answers a report's cell keys
 * from the catalog. Sorting has to come before grouping, which joins neighbours only, and a group
 * points into the sorted list by index, so the list must stay unchanged while its groups are in
 * use. The record source keeps references to list, group and catalog, which must all outlive it,
 * and loads a record's dates before its cells ask for them. The statements are chosen by server
 * kind, and where there is none the session catalog answers with empty text.
 */
#include "datatools/objlistreport_sql.h"

#include "core/qvsub_objtype.h"
#include "core/qvsub_text.h"
#include "platform/db/dbquery.h"

#include <QCollator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString sortKey(const ObjectListEntry& e)
{
    return e.type + u',' + e.schema + u',' + e.database + u',' + e.name;
}

} // namespace

QList<ObjectListEntry> sortObjectListEntries(QList<ObjectListEntry> entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The whole key is compared, as one text: type, then schema, database and name.
    std::stable_sort(entries.begin(), entries.end(), [&](const ObjectListEntry& a, const ObjectListEntry& b) {
        // Equal keys give false both ways, so the stable sort leaves them in the order they came
        // in.
        return collator.compare(sortKey(a), sortKey(b)) < 0;
    });
    return entries;
}

// One pass that either extends the last group or opens a new one. Two tables and then a view of
// one schema give a group with first 0 and count 2, then one with first 2 and count 1.
QList<ObjectListGroup> groupObjectListEntries(const QList<ObjectListEntry>& sorted)
{
    QList<ObjectListGroup> groups;
    QStringList used;
    const auto taken = [&](const QString& name) {
        return std::any_of(used.begin(), used.end(),
                           [&](const QString& u) { return u.compare(name, Qt::CaseInsensitive) == 0; });
    };
    for (int i = 0; i < sorted.size(); ++i) {
        const ObjectListEntry& e = sorted[i];
        if (!groups.isEmpty()) {
            ObjectListGroup& last = groups.last();
            if (last.type == e.type && last.database == e.database && last.schema == e.schema) {
                ++last.count;
                continue;
            }
        }
        const QString key = e.type + u'.' + e.database + u'.' + e.schema;
        const QString name = uniqueReportSheetName(key, taken);
        used << name;
        groups.append({e.type, e.database, e.schema, name, i, 1});
    }
    return groups;
}

std::optional<CatalogQuery> objectDatesQuery(const ServerKind& server, int objType)
{
    // Chooses sys.objects, which has schemas and a modify date, over the older sysobjects, where
    // the owner is a user id and only the creation date is read.
    const bool modern = server.azure || server.version >= 9;
    if (objType == 46) {
        // A key constraint's index has dates of its own object; another index has its table's.
        if (modern)
            return CatalogQuery{
                u"objlist.indexDates"_s,
                u"select CONVERT(char, isnull(c.create_date, t.create_date), 111), CONVERT(char, isnull(c.modify_date, t.modify_date), 111) from sysindexes b inner join sys.objects t on t.object_id = b.id left outer join sys.objects c on c.parent_object_id = b.id and c.name = b.name where t.schema_id = schema_id(:OWNER) and b.name = :NAME"_s};
        return CatalogQuery{
            u"objlist.indexDates"_s,
            u"select CONVERT(char, a.crdate, 111), ' ' from sysindexes b inner join sysobjects a on a.id = b.id where a.uid = user_id(:OWNER) and b.name = :NAME"_s};
    }
    QStringList kinds;
    XTypesOfObjectType(objType, kinds);
    // An empty list would leave the condition below as empty brackets, which is not valid SQL.
    if (kinds.isEmpty())
        return std::nullopt;
    const QString column = modern ? u"type"_s : u"xtype"_s;
    // The brackets keep the or terms together, so the schema and name conditions hold for each
    // kind: two kinds A and B read and (type = A or type = B), with both values quoted.
    QString condition = u" and ("_s;
    for (qsizetype i = 0; i < kinds.size(); ++i)
        condition += (i ? u" or "_s : QString()) + column + u" = "_s + QuoteSQLString(kinds[i]);
    condition += u") "_s;
    if (modern)
        return CatalogQuery{
            u"objlist.dates"_s,
            u"select CONVERT(char, create_date, 111), CONVERT(char, modify_date, 111) from sys.objects where schema_id = schema_id(:OWNER) and name = :NAME"_s +
                condition};
    return CatalogQuery{
        u"objlist.dates"_s,
        u"select CONVERT(char, crdate, 111), ' ' from sysobjects where uid = user_id(:OWNER) and name = :NAME"_s +
            condition};
}

std::optional<CatalogQuery> objectCommentQuery(const ServerKind& server)
{
    if (server.azure)
        return std::nullopt;
    // Each part quoted on the server, so a name holding "." or "]" still finds its object.
    if (server.version >= 9)
        return CatalogQuery{
            // minor_id 0 is the object itself; its columns' descriptions carry the column number
            // there.
            u"objlist.comment"_s,
            u"select cast(value as nvarchar(4000)) from sys.extended_properties where name = N'MS_Description' and minor_id = 0 and major_id = object_id(quotename(:OWNER) + N'.' + quotename(:NAME))"_s};
    return CatalogQuery{
        u"objlist.comment"_s,
        u"select cast(value as nvarchar(4000)) from sysproperties where name = N'MS_Description' and smallid = 0 and id = object_id(quotename(:OWNER) + N'.' + quotename(:NAME))"_s};
}

std::pair<QString, QString> SessionObjectListCatalog::dates(const ObjectListEntry& entry)
{
    const std::optional<CatalogQuery> query = objectDatesQuery(m_server, ObjectTypeOfName(entry.type));
    if (!query)
        return {};
    Query q(&m_db);
    OpenCatalogQuery(q, *query, {entry.schema, entry.name}, entry.database);
    if (q.isEmpty())
        return {};
    // CONVERT(char, ..., 111) pads the date to 30 characters, and before version 9 the
    // second column is a lone blank: the report writes the date alone.
    const QString created = CatalogCell(q, 0, 0).trimmed();
    const QString modified = CatalogCell(q, 0, 1).trimmed();
    // The texts hold the day only, so a change made on the day of creation also leaves the second
    // date empty.
    return {created, modified == created ? QString() : modified};
}

QString SessionObjectListCatalog::comment(const ObjectListEntry& entry)
{
    const std::optional<CatalogQuery> query = objectCommentQuery(m_server);
    if (!query)
        return {};
    Query q(&m_db);
    OpenCatalogQuery(q, *query, {entry.schema, entry.name}, entry.database);
    return q.isEmpty() ? QString() : CatalogCell(q, 0, 0);
}

void ObjectListRecords::beginRecord(int record)
{
    // Emptied first, so that a read that throws does not leave the previous record's dates behind.
    m_created.clear();
    m_updated.clear();
    // record counts within the group: with first 5, record 2 is entry 7 of the whole list.
    std::tie(m_created, m_updated) = m_catalog.dates(m_entries[m_group.first + record]);
}

std::optional<CellValue> ObjectListRecords::headerValue(const QString& key)
{
    if (key == u"OBJECTTYPE"_s)
        return reportText(m_group.type);
    if (key == u"SCHEMA"_s)
        return reportText(m_group.schema);
    if (key == u"DATABASE"_s)
        return reportText(m_group.database);
    return std::nullopt;
}

std::optional<CellValue> ObjectListRecords::bodyValue(ReportSection section, const QString& key, int record)
{
    if (section != ReportSection::Body)
        return std::nullopt;
    const ObjectListEntry& e = m_entries[m_group.first + record];
    if (key == u"SEQ"_s)
        return reportText(QString::number(record + 1));
    if (key == u"OBJECTNAME"_s)
        return reportText(e.name);
    if (key == u"SCHEMA"_s)
        return reportText(e.schema);
    // The dates are those of the last beginRecord, whatever record is passed here, so the two must
    // agree.
    if (key == u"CDATE"_s)
        return reportDate(m_created);
    if (key == u"UDATE"_s)
        return reportDate(m_updated);
    if (key == u"COMMENT"_s)
        return reportText(m_catalog.comment(e));
    return std::nullopt;
}

/*
 * Reads filegroups and files from the server's catalog, with one set of queries from version 9 on
 * and another for older servers. The query functions only build SQL text and a label; the loaders
 * bind the values, open the query and turn its cells into plain records. Both sets return their
 * columns in the same order, since the loaders fetch cells by position and do not look at the
 * version again. The number and order of bound values must follow the markers in the text.
 */
#include "admin/ftbs_load.h"

#include "core/qvsub_text.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

// From version 9 on, master_files covers all databases, so the text has a second marker,
// :DATABASE, after the name. The older sysfiles knows only the current database and takes the name
// alone; loadTbsFiles builds its values to match. Both branches return ten columns in one order,
// so a column added to one must be added to the other. A log file has no filegroup name, so the
// filegroup condition leaves it out.
CatalogQuery tbsFileQuery(int version, TbsKind kind)
{
    const bool group = kind == TbsKind::FileGroup;
    QStringList lines;
    if (version >= 9) {
        lines << u"select name, physical_name, filegroup_name(data_space_id), size, growth, max_size, "
                 u"fileproperty(name, 'SpaceUsed'), state_desc, is_percent_growth, fileproperty(name, 'IsLogFile') "
                 u"from master.sys.master_files"_s
              << (group ? u"where filegroup_name(data_space_id) = :FILEGROUP "_s : u"where name = :FILE"_s)
              << u"and database_id = db_id(:DATABASE)"_s << u" and is_name_reserved = 'False'"_s;
    } else {
        lines << u"select name, filename, filegroup_name(groupid), size, growth, maxsize, "
                 u"fileproperty(name, 'SpaceUsed'), 'ONLINE', case when status > 1048576 then 1 else 0 end "
                 u"is_percent_growth, fileproperty(name, 'IsLogFile') from sysfiles"_s
              << (group ? u"where filegroup_name(groupid) = :FILEGROUP"_s : u"where name = :FILE"_s);
    }
    return {u"tbs.qryFile"_s, lines.join(u"\r\n"_s)};
}

namespace {

// The parts in which the SELECTs of one union differ, each as SQL text. The condition starts with
// " AND" because it is appended to a WHERE.
struct ContentsBlock {
    QString type;
    QString name;
    QString parent;
    QString condition;
};

// "WHERE 0 = 0" lets each following condition start with AND, including an empty filter. DISTINCT
// stands only in the first block, the one for tables: a heap with a nonclustered primary key in
// the same filegroup matches through two index rows and would be listed twice.
QString contentsBlock(bool first, const ContentsBlock& b, const QString& typeDesc, const QString& schema,
                      const QString& source, const QString& groupCondition, const QString& filter)
{
    return (first ? u" SELECT DISTINCT"_s : u" SELECT"_s) + u' ' + b.type + u" AS \"OBJECT_TYPE\""_s + u" , "_s +
           typeDesc + u" AS \"OBJECT_TYPE_DESC\""_s + u" , "_s + b.name + u" AS \"OBJECT_NAME\""_s + u" , "_s + schema +
           u" AS \"SCHEMA_NAME\""_s + u" , "_s + b.parent + u" AS \"PARENT_OBJECT_NAME\""_s + u" FROM"_s + source +
           u" WHERE 0 = 0"_s + b.condition + groupCondition + filter;
}

// The constraint test of the older catalog: an index that carries a constraint's name.
QString constraintExists(const QString& head)
{
    // Uses the aliases idx and obj of the surrounding block, so it fits only the older source
    // text. The head decides between EXISTS and NOT EXISTS and supplies the bracket closed here.
    return head + u" SELECT con.constid, con.id FROM sysconstraints con"_s +
           u" INNER JOIN dbo.sysobjects AS conobj ON conobj.id = con.constid"_s +
           u" WHERE conobj.name = idx.name AND con.id = obj.id"_s + u" )"_s;
}

} // namespace

CatalogQuery tbsContentsQuery(int version, bool showSysObj)
{
    // Fills the parent column for objects without a parent, so that the blocks of the union keep
    // the same five columns.
    const QString none = u"cast(null as nvarchar)"_s;
    QString typeDesc, schema, source, groupCondition, filter;
    QList<ContentsBlock> blocks;
    if (version >= 9) {
        typeDesc = u"obj.type_desc"_s;
        schema = u"schema_name(obj.schema_id)"_s;
        source = u" sys.indexes idx INNER JOIN sys.objects obj ON idx.object_id = obj.object_id"_s;
        groupCondition = u" AND idx.data_space_id = filegroup_id(:FILEGROUP)"_s;
        if (!showSysObj)
            filter = u" and obj.type <> N'S' and obj.name <> N'dtproperties' and (obj.is_ms_shipped <> 1"
                     u" and (select major_id from sys.extended_properties where major_id = obj.object_id"
                     u" and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support' ) is null)"_s;
        // Fields in the order type, name, parent, condition. The first block takes tables through
        // their primary key or heap row, the next two list indexes and constraints with their
        // table as parent, and the last takes the other object types.
        blocks = {
            {u"obj.type"_s, u"obj.name"_s, none,
             u" AND obj.type IN ('U', 'S') AND ( (idx.is_primary_key = 1) or (idx.type = 0) )"_s},
            {u"'IX'"_s, u"idx.name"_s, u"obj.name"_s, u" AND NOT( (idx.is_primary_key = 1) or (idx.type = 0) )"_s},
            {u"'PK'"_s, u"idx.name"_s, u"obj.name"_s,
             u" AND ( (idx.is_primary_key = 1) or (idx.is_unique_constraint = 1) )"_s},
            {u"obj.type"_s, u"obj.name"_s, none, u" AND obj.type NOT IN ('U', 'S')"_s},
        };
    } else {
        typeDesc = u"'UNKNOWN'"_s;
        // The older server knows owners, not schemas: the owner's name fills the column.
        schema = u"user_name(obj.uid)"_s;
        source = u" sysindexes idx INNER JOIN sysobjects obj ON idx.id = obj.id"_s;
        groupCondition = u" AND idx.groupid = filegroup_id(:FILEGROUP)"_s;
        if (!showSysObj)
            filter = u" AND obj.xtype NOT IN (N'S', N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF')"
                     u" AND obj.name <> N'dtproperties' AND objectproperty(obj.id, N'IsMSShipped') <> 1"
                     u" AND objectproperty(obj.id, N'IsSystemTable') <> 1"_s;
        // Here a constraint is told from a plain index by its name: the two middle blocks run the
        // same test, once negated.
        blocks = {
            {u"obj.type"_s, u"obj.name"_s, none, u" AND obj.type IN ('U', 'S')"_s},
            {u"'IX'"_s, u"idx.name"_s, u"obj.name"_s, u" AND (idx.indid <> 0)"_s + constraintExists(u" AND NOT EXISTS("_s)},
            {u"'PK'"_s, u"idx.name"_s, u"obj.name"_s, u" AND (idx.indid <> 0)"_s + constraintExists(u" AND EXISTS("_s)},
            {u"obj.type"_s, u"obj.name"_s, none, u" AND obj.type NOT IN ('U', 'S')"_s},
        };
    }
    QStringList parts;
    // Each block begins with a space, so joining with " UNION ALL" leaves the words apart.
    for (qsizetype i = 0; i < blocks.size(); ++i)
        parts << contentsBlock(i == 0, blocks[i], typeDesc, schema, source, groupCondition, filter);
    return {u"tbs.qryContents"_s, parts.join(u" UNION ALL"_s)};
}

// An empty list means that nothing matched. For a file that is a missing file, but a filegroup may
// simply have no files, which is why fileGroupExists asks separately.
QList<TbsFileRead> loadTbsFiles(Connection& db, int version, TbsKind kind, const QString& database, const QString& name)
{
    Query q(&db);
    QVariantList values{name};
    if (version >= 9)
        values << database;
    OpenCatalogQuery(q, tbsFileQuery(version, kind), values, database);
    QList<TbsFileRead> files;
    for (int row = 0; row < q.loadedCount(); ++row) {
        const auto cell = [&](int col) { return CatalogCell(q, row, col); };
        // Column 7, the state, is read by the query but skipped here, so the positions go from 6
        // to 8.
        files << TbsFileRead{cell(0), cell(1), cell(2), cell(3), cell(4), cell(5), cell(6), cell(8), cell(9)};
    }
    return files;
}

CatalogQuery tbsFileGroupIdQuery()
{
    return {u"tbs.qryFileGroupId"_s, u"select filegroup_id(:FILEGROUP)"_s};
}

bool fileGroupExists(Connection& db, const QString& database, const QString& group)
{
    Query q(&db);
    OpenCatalogQuery(q, tbsFileGroupIdQuery(), {group}, database);
    // The query returns a row even for an unknown filegroup, with null as its id, so the null test
    // is what decides.
    return !q.isEmpty() && !q.cellIsNull(0, 0);
}

void openStoredObjects(Query& q, int version, bool showSysObj, const QString& database, const QString& group)
{
    const CatalogQuery query = tbsContentsQuery(version, showSysObj);
    // Every block names the filegroup; however the markers are counted, each gets it.
    q.close();
    // The text is set once just to count its markers: the four blocks give one or four, depending
    // on whether repeated names are counted, and the value list gets that length.
    q.setParamCreation(true);
    q.setSQL(query.sql);
    const int markers = q.params().count();
    OpenCatalogQuery(q, query, QVariantList(markers, group), database);
}

TbsStoredObject storedObjectAt(const Query& q, int row)
{
    // The positions follow the aliases in contentsBlock: type, type description, name, schema,
    // parent.
    return TbsStoredObjectOf(CatalogCell(q, row, 0), CatalogCell(q, row, 1), CatalogCell(q, row, 2),
                             CatalogCell(q, row, 3), CatalogCell(q, row, 4));
}

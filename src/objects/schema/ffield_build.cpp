/*
 * Builds the catalog queries that fill an object list and its column list, and turns the selection
 * into names or statement text. The query functions pick between system tables by server version
 * and Azure, and keep the result columns in the same places either way, so a reader can use one
 * set of positions. The text functions work on plain lists: a column points to its object by
 * index, and that index also finds the alias. Nothing here runs a query or keeps state between
 * calls.
 */
#include "objects/schema/ffield_build.h"

#include "core/qvsub_format.h"
#include "core/qvsub_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Builds the inside of an "in (...)" list from the chosen kinds. At least one kind must be set,
// since none gives an empty string and SQL Server does not accept "in ()".
QString typeList(const ServerKind& server, FieldKinds kinds)
{
    QString types;
    if (kinds.tables)
        types += server.version >= 10 ? u", 'U', 'S'"_s : u", 'U'"_s;
    if (kinds.views)
        types += u",'V'"_s;
    if (kinds.synonyms)
        types += u",'SN'"_s;
    // Each piece starts with its own comma, so dropping the first character is enough whichever
    // kind comes first: tables and views at version 9 give ", 'U','V'" and then " 'U','V'".
    return types.mid(1);
}

// The object's name as the statements write it: a schema other than the login's default
// goes in front.
QString qualifiedName(const QString& schema, const QString& defaultSchema, const QString& object)
{
    // The comparison is exact, so a schema that differs from the default in letter case alone is
    // still written out. With default "dbo", object "Orders" of schema "sales" becomes
    // sales.Orders, while that of "dbo" stays Orders.
    if (schema != defaultSchema)
        return BracketRawName(schema) + u'.' + BracketRawName(object);
    return BracketRawName(object);
}

} // namespace

CatalogQuery fieldTableQuery(const ServerKind& server, FieldKinds kinds)
{
    const QString types = typeList(server, kinds);
    // Azure gets a literal null where the other form returns the comment, so the third column
    // exists in both.
    if (server.azure)
        return {u"field.qryTable"_s, u" select a.name, a.xtype, null from sysobjects as a "_s
                                         + u"where a.xtype in ("_s + types
                                         + u") and schema_name(a.uid) = :OWNER collate database_default "_s};
    // The outer join keeps objects that have no comment. The 0 in minor_id or smallid picks the
    // property of the object itself; without it the comments of its columns would add further
    // rows.
    const QString comments =
        server.version >= 9
            ? u"left outer join sys.extended_properties as b on a.id = b.major_id and b.minor_id = 0 and b.name = N'MS_Description' "_s
            : u"left outer join sysproperties as b on a.id = b.id and b.smallid = 0 and b.name = N'MS_Description' "_s;
    return {u"field.qryTable"_s, u" select a.name, a.xtype, b.value from sysobjects as a "_s + comments
                                     + u"where a.xtype in ("_s + types + u") and "_s
                                     + VerStr(server, 9, u"schema_name(a.uid)"_s, u"user_name(a.uid)"_s)
                                     + u" = :OWNER collate database_default "_s};
}

// The result names the base object, not the synonym, and its two values fit :OWNER and :NAME of
// fieldColumnQuery. The inner join gives no row when object_id cannot resolve the base name.
CatalogQuery fieldSynonymQuery()
{
    return {u"field.qrySynonym"_s,
            u"select schema_name(b.uid), b.name from sys.synonyms a             "
            u"inner join sysobjects b on b.id = object_id(a.base_object_name) "
            u"where schema_name(a.schema_id) = :OWNER collate database_default and a.name = :NAME "_s};
}

CatalogQuery fieldColumnQuery(const ServerKind& server)
{
    // ORDINAL_POSITION must stay in the select list of both forms: SQL Server rejects a select
    // distinct ordered by a column it does not select.
    const QString head =
        u"select distinct a.COLUMN_NAME, a.DATA_TYPE, a.CHARACTER_OCTET_LENGTH, a.NUMERIC_PRECISION, a.NUMERIC_SCALE, "_s;
    const QString where = u"where a.TABLE_SCHEMA = :OWNER and a.TABLE_NAME = :NAME order by a.ORDINAL_POSITION"_s;
    if (server.azure)
        return {u"field.qryColumn"_s,
                head + u"a.CHARACTER_MAXIMUM_LENGTH , null, a.ORDINAL_POSITION from INFORMATION_SCHEMA.COLUMNS as a                  "_s
                    + where};
    // Each part quoted, or the comments of a table whose name holds "." are not found.
    const QString object = u"object_id("_s + QuotedNameExpr({u"a.TABLE_SCHEMA"_s, u"a.TABLE_NAME"_s}) + u')';
    // Here the second key is the column's position, where fieldTableQuery uses 0 for the object.
    // The outer join keeps columns without a comment.
    const QString comments =
        server.version >= 9
            ? u"left outer join sys.extended_properties as b on "_s + object
                  + u" = b.major_id and b.minor_id = a.ORDINAL_POSITION and b.name = N'MS_Description' "_s
            : u"left outer join sysproperties as b on "_s + object
                  + u" = b.id and b.smallid = a.ORDINAL_POSITION and b.name = N'MS_Description' "_s;
    return {u"field.qryColumn"_s,
            head + u"a.CHARACTER_MAXIMUM_LENGTH , b.value, a.ORDINAL_POSITION from INFORMATION_SCHEMA.COLUMNS as a                                   "_s
                + comments + where};
}

// KEY_COLUMN_USAGE also lists foreign and unique keys, so the xtype test on the joined constraint
// narrows the rows to primary keys. There is no order by, so callers cannot rely on the order of
// the key columns.
CatalogQuery fieldIndexQuery(const ServerKind& server)
{
    return {u"field.qryIndex"_s,
            u"select b.COLUMN_NAME  from sysobjects a              "
            u"inner join INFORMATION_SCHEMA.KEY_COLUMN_USAGE b     "
            u"on a.name = b.CONSTRAINT_NAME                        "_s
                + (server.azure ? u"inner join sys.indexes c                             "_s
                                : u"inner join sysindexes c                              "_s)
                + u"on b.CONSTRAINT_NAME  = c.name                       "
                  u"where a.xtype = N'PK' and TABLE_SCHEMA = :TableSchema and TABLE_NAME = :TableName "_s};
}

bool fieldFindMatches(const QString& name, const QString& find)
{
    // Trimming serves the blank test alone; the search keeps the typed blanks, so " ID" does not
    // match "ORDER_ID".
    return find.trimmed().isEmpty() || name.contains(find, Qt::CaseSensitive);
}

void sortFieldObjects(QList<FieldObject>& objects)
{
    // Names equal but for case fall back to an exact comparison, which puts "Item" before "item"
    // whatever order they arrived in. Identical names keep their incoming order through the stable
    // sort.
    std::stable_sort(objects.begin(), objects.end(), [](const FieldObject& a, const FieldObject& b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
}

QString fieldColumnTypeText(const QString& dataType, const QString& maxLength, const QString& precision,
                            const QString& scale, int version)
{
    // The upper-case copy is for matching; the result keeps the spelling passed in. So "nvarchar"
    // with length "-1" gives nvarchar(max) at version 9, and "decimal" with "10" and "2" gives
    // decimal(10,2).
    const QString type = dataType.toUpper();
    QString size;
    if (type == u"CHAR"_s || type == u"NCHAR"_s || type == u"BINARY"_s)
        size = maxLength;
    else if (type == u"VARCHAR"_s || type == u"NVARCHAR"_s || type == u"VARBINARY"_s)
        size = maxLength == u"-1"_s && version >= 9 ? u"max"_s : maxLength;
    else if (type == u"NUMERIC"_s || type == u"DECIMAL"_s)
        size = precision.isEmpty() ? QString() : precision + u',' + scale;
    else if (type == u"FLOAT"_s || type == u"REAL"_s)
        size = precision;
    return size.isEmpty() ? dataType : dataType + u'(' + size + u')';
}

QString fieldObjectNamesText(const QStringList& objects)
{
    QStringList names;
    names.reserve(objects.size());
    for (const QString& object : objects)
        names << BracketRawName(object);
    return names.join(u',');
}

QString fieldColumnNamesText(const QList<FieldColumn>& columns, const QStringList& aliases, bool bracketAlias)
{
    QStringList names;
    names.reserve(columns.size());
    for (const FieldColumn& column : columns) {
        // value() returns an empty string for an index past the end, so a short or empty alias
        // list yields bare column names. With aliases "a" and "b", column id of object 0 and qty
        // of object 1 give a.id,b.qty.
        const QString alias = aliases.value(column.object);
        QString name;
        if (!alias.isEmpty())
            name = (bracketAlias ? BracketName(alias) : alias) + u'.';
        names << name + BracketRawName(column.name);
    }
    return names.join(u',');
}

// Objects and aliases run in parallel, and FieldColumn::object must index that same order, or a
// column gets another table's alias. The alias is written unbracketed both here and in the column
// list, so the two spellings agree.
QString fieldSelectText(const QStringList& objects, const QStringList& aliases, const QList<FieldColumn>& columns)
{
    QStringList from;
    from.reserve(objects.size());
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const QString alias = aliases.value(i);
        from << (alias.isEmpty() ? BracketRawName(objects[i]) : BracketRawName(objects[i]) + u' ' + alias);
    }
    const QString list = columns.isEmpty() ? u"*"_s : fieldColumnNamesText(columns, aliases, false);
    return FormatSQL(u"SELECT "_s + list + u" FROM "_s + from.join(u','));
}

QString fieldInsertText(const QString& schema, const QString& defaultSchema, const QString& object,
                        const QList<FieldColumn>& columns)
{
    // The empty alias list keeps the names unqualified, as an INSERT column list needs. Without
    // columns the parentheses go too, since "()" after the table name is not valid.
    const QString list = columns.isEmpty() ? QString() : u" ("_s + fieldColumnNamesText(columns, {}, false) + u')';
    return FormatSQL(u"INSERT INTO "_s + qualifiedName(schema, defaultSchema, object) + list + u" VALUES()"_s);
}

QString fieldUpdateText(const QString& schema, const QString& defaultSchema, const QString& object,
                        const QList<FieldColumn>& columns)
{
    QStringList sets;
    sets.reserve(columns.size());
    for (const FieldColumn& column : columns)
        sets << QuoteName(column.name) + u"= "_s;
    // The separator stands between the assignments, so the last one has no trailing comma. Columns
    // a and b give "a= ,", a line break and "b= " ahead of FormatSQL; without columns the text
    // ends after SET.
    return FormatSQL(u"UPDATE "_s + qualifiedName(schema, defaultSchema, object) + u" SET\r\n"_s
                     + sets.join(u",\r\n"_s));
}

/*
 * Builds the Transact-SQL texts that read what an object uses and what uses it; nothing here runs
 * a query. crossUsesSql picks one of three builders by server version and Azure, and they join
 * their arms with union, so a row found by two arms comes back once. Object names are mostly
 * written in as literals, while the parent to leave out stays the marker :PARENT, whose value
 * crossParentName makes. The arms of one union need the same columns in the same order, so a
 * column added to one arm has to go into the others too.
 */
#include "objects/common/rcross_sql.h"

#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

// Gives the literal without a prefix. A caller that wants a Unicode literal writes the N itself,
// as usesFromTen does before dbx.
QString lit(const QString& s)
{
    return QuoteSQLString(s);
}

QString objectLit(const QString& schema, const QString& name)
{
    return ObjectNameLiteral({schema, name});
}

// From version 9 a schema is separate from its owner, so uid is resolved with schema_name();
// before that the owner's user name stands for the schema. Alias b on version 8 gives
// user_name(b.uid).
QString own(const ServerKind& server, QChar alias)
{
    return (server.version >= 9 ? u"schema_name(%1.uid)"_s : u"user_name(%1.uid)"_s).arg(alias);
}

bool isTableType(const QString& type)
{
    // The catalog's type columns are char(2), so a table can arrive as "U" and a blank; without
    // the trim neither comparison would match.
    const QString t = type.trimmed();
    return t == u"U"_s || t == u"S"_s;
}

// Three arms are written for every object: its own references (for a synonym, the base object),
// what its triggers refer to, and the tables its foreign keys point to. The database goes in as a
// constant fourth column, so the rows have the shape of CrossRow.
QString usesAzure(const CrossUsesArgs& a)
{
    const QString o = objectLit(a.schema, a.name);
    const QString db = lit(a.database);
    QString s;
    if (a.type.trimmed() != u"SN"_s) {
        s += u"select schema_name(b.schema_id), a.referenced_entity_name, b.type, "_s + db + u" "_s
             + u"from sys.sql_expression_dependencies a "_s + u"inner join sys.objects b "_s
             + u"on b.object_id = object_id(a.referenced_entity_name) "_s + u"where a.referencing_id = object_id("_s + o
             + u") "_s;
        // Only the first arm leaves the parent out, so the text holds :PARENT at most once and one
        // bound value is enough. A parent that is also the target of a foreign key still comes
        // back through that arm.
        if (a.hasParent)
            s += u"and object_id(a.referenced_entity_name) <> object_id(:PARENT)"_s;
    } else {
        s += u"select schema_name(b.schema_id), object_name(b.object_id), b.type, "_s + db + u" "_s
             + u"from sys.synonyms a "_s + u"inner join sys.objects b "_s
             + u"on b.object_id = object_id(a.base_object_name) "_s + u"where a.object_id = object_id("_s + o
             + u") "_s;
        if (a.hasParent)
            s += u"and b.object_id <> object_id(:PARENT)"_s;
    }
    // These arms need no test of the type: they start from parent_id and parent_object_id, so an
    // object without triggers or foreign keys gets no rows from them.
    s += u"union "_s + u"select schema_name(c.schema_id), object_name(c.object_id), c.type, "_s + db + u" "_s
         + u"from sys.triggers a "_s + u"inner join sys.sql_expression_dependencies b "_s
         + u"on a.object_id = b.referencing_id "_s + u"inner join sys.objects c "_s
         + u"on b.referenced_id = c.object_id "_s + u"where a.parent_id = object_id("_s + o + u") "_s + u"union "_s
         + u"select schema_name(b.schema_id), object_name(a.referenced_object_id), b.type, "_s + db + u" "_s
         + u"from sys.foreign_keys a "_s + u"inner join sys.objects b "_s
         + u"on a.referenced_object_id = b.object_id "_s + u"where a.parent_object_id = object_id("_s + o
         + u") "_s;
    // The type 'IX' is set here because sys.indexes holds no object type code. A table without a
    // clustered index has an entry with a null name; "not like" is not true for null, so that
    // entry drops out together with the _WA_Sys names.
    if (isTableType(a.type))
        s += u"union "_s + u"select schema_name(b.schema_id), a.name, 'IX', "_s + db + u" "_s
             + u"from sys.indexes a "_s + u"inner join sys.objects b on a.object_id = b.object_id "_s
             + u"where a.object_id = object_id("_s + o + u") "_s + u"and a.name not like N'_WA_Sys%' "_s;
    return s;
}

// Local references come from sysdepends, which knows objects only by their id in the current
// database. Names in other databases come from sys.sql_expression_dependencies, which keeps them
// as text.
QString usesFromTen(const CrossUsesArgs& a)
{
    const QString o = objectLit(a.schema, a.name);
    // Names the database the rows are found in. With database Sales and expandDatabase Stock the
    // fourth column is N'Stock'; with expandDatabase empty it is N'Sales'.
    const QString dbx = lit(a.expandDatabase.isEmpty() ? a.database : a.expandDatabase);
    QString s;
    // A trigger is answered with the table it hangs on, through parent_obj, instead of its
    // sysdepends rows.
    if (a.type.trimmed() != u"TR"_s) {
        s += u"select distinct schema_name(b.uid), object_name(a.depid), b.xtype, N"_s + dbx + u" "_s
             + u"from sysdepends a                                               "_s
             + u"join sysobjects b                                               "_s
             + u"on a.depid = b.id                                               "_s
             + u"where a.id = object_id("_s + o + u") and b.xtype <> 'V' "_s;
        if (a.hasParent)
            s += u"and a.depid <> object_id(:PARENT)"_s;
    } else {
        s += u"select schema_name(b.uid), object_name(a.parent_obj), b.xtype, N"_s + dbx + u" "_s
             + u"from sysobjects a                                           "_s
             + u"join sysobjects b                                           "_s
             + u"on a.parent_obj = b.id                                      "_s + u"where a.id = object_id("_s + o
             + u") "_s;
        if (a.hasParent)
            s += u"and a.parent_obj <> object_id(:PARENT)"_s;
    }
    // A trigger often names its own table. For dbo.Orders the comparison drops the rows that come
    // out as "dbo.Orders", which would otherwise list the table as using itself.
    s += u"union "_s + u"select schema_name(b.uid), object_name(a.depid), c.xtype, N"_s + dbx + u" "_s
         + u"from sysdepends a inner join sysobjects b on a.id = b.id "_s
         + u"inner join sysobjects c on a.depid = c.id "_s + u"where b.xtype = 'TR' "_s
         + u"and schema_name(b.uid) + '.' + object_name(a.depid) <> N"_s + lit(a.schema) + u" + '.' + N"_s
         + lit(a.name) + u" "_s + u"and b.parent_obj = object_id("_s + o + u") "_s + u"union "_s
         + u"select schema_name(c.uid), object_name(a.rkeyid), c.xtype, N"_s + dbx + u" "_s
         + u"from sysreferences a "_s + u"inner join sysconstraints b on a.constid = b.constid "_s
         + u"inner join sysobjects c on a.rkeyid = c.id "_s + u"where b.id = object_id("_s + o + u") "_s;
    // With Sales as the own database and the list {Sales}, the arm for other databases is left
    // out; the loop below would skip that one name and leave "in()", a syntax error.
    const bool onlyOwn = a.dbSelectNames.size() == 1 && a.dbSelectNames.first() == a.database;
    if (!onlyOwn) {
        s += u"union "_s + u"select referenced_schema_name, referenced_entity_name, ' ', referenced_database_name "_s
             + u"from sys.sql_expression_dependencies "_s + u"where referencing_id = object_id("_s + o + u")"_s;
        // An empty list sets no limit on the database. The list {Sales, Stock} in database Sales
        // gives in(N'Stock'), which also drops references without a database name, as null matches
        // no list.
        if (!a.dbSelectNames.isEmpty()) {
            QStringList names;
            for (const QString& g : a.dbSelectNames)
                if (g != a.database)
                    names << u'N' + lit(g);
            s += u" and referenced_database_name in("_s + names.join(u',') + u')';
        }
    }
    if (isTableType(a.type))
        s += u"union "_s + u"select schema_name(b.schema_id), a.name, 'IX', N"_s + dbx + u" "_s
             + u"from sys.indexes a "_s + u"inner join sys.objects b on a.object_id = b.object_id "_s
             + u"where a.object_id = object_id("_s + o + u") "_s + u"and a.name not like N'_WA_Sys%' "_s;
    return s;
}

QString usesBeforeTen(const ServerKind& server, const CrossUsesArgs& a)
{
    const QString o = objectLit(a.schema, a.name);
    const QString db = lit(a.database);
    const QString ownB = own(server, u'b');
    QString s;
    if (a.type.trimmed() != u"TR"_s) {
        // The distinct matters here: sysdepends can hold several rows for one pair of objects, and
        // for types other than "U" no union follows to fold them.
        s += u"select distinct "_s + ownB + u", object_name(a.depid), b.xtype, "_s + db
             + u"from sysdepends a                                               "_s
             + u"join sysobjects b                                               "_s
             + u"on a.depid = b.id                                               "_s + u"where a.id = object_id("_s
             + o + u")"_s;
        if (a.hasParent)
            s += u"and a.depid <> object_id(:PARENT)"_s;
    } else {
        s += u"select "_s + ownB + u", object_name(a.parent_obj), b.xtype, "_s + db
             + u"from sysobjects a                                           "_s
             + u"join sysobjects b                                           "_s
             + u"on a.parent_obj = b.id                                      "_s + u"where a.id = object_id("_s + o
             + u")"_s;
        if (a.hasParent)
            s += u"and a.parent_obj <> object_id(:PARENT)"_s;
    }
    // For types other than a user table the text stays a single select. The part before ends with
    // a closing parenthesis, so "union" may follow without a blank.
    if (a.type.trimmed() == u"U"_s)
        s += u"union "_s + u"select "_s + ownB + u", object_name(a.depid), c.xtype, "_s + db + u" "_s
             + u"from sysdepends a inner join sysobjects b on a.id = b.id "_s
             + u"inner join sysobjects c on a.depid = c.id "_s + u"where b.xtype = 'TR' "_s
             + u"and schema_name(b.uid) + '.' + object_name(a.depid) <> N"_s + lit(a.schema) + u" + '.' + N"_s
             + lit(a.name) + u" "_s + u"and b.parent_obj = object_id("_s + o + u")"_s + u"union "_s + u"select "_s
             + own(server, u'c') + u", object_name(a.rkeyid), c.xtype, "_s + db + u" "_s + u"from sysreferences a "_s
             + u"inner join sysconstraints b on a.constid = b.constid "_s
             + u"inner join sysobjects c on a.rkeyid = c.id "_s + u"where b.id = object_id("_s + o + u")"_s;
    return s;
}

} // namespace

CatalogQuery crossTypeQuery()
{
    return {u"cross.qryType"_s,
            u"select xtype from sysobjects where id = object_id("_s + QuotedNameExpr({u":OWNER"_s, u":NAME"_s})
                + u")"_s};
}

// An object that is not in the database gives no row rather than an error: object_id() returns
// null, and a comparison with null matches nothing.
QString crossRowTypeSql(const QString& schema, const QString& name)
{
    return u"select xtype from sysobjects "_s + u"where id = object_id("_s + objectLit(schema, name) + u")"_s;
}

QString crossUsesSql(const ServerKind& server, const CrossUsesArgs& args)
{
    // The Azure test has to come first, since the next test is true for the same versions. Version
    // 12 on Azure takes usesAzure, version 12 elsewhere usesFromTen, and version 9 usesBeforeTen.
    if (server.version >= 10 && server.azure)
        return usesAzure(args);
    if (server.version >= 10)
        return usesFromTen(args);
    return usesBeforeTen(server, args);
}

QString crossUsedBySql(const ServerKind& server, const QString& schema, const QString& name, bool hasType,
                       bool hasParent)
{
    const QString o = objectLit(schema, name);
    QString s;
    if (server.azure) {
        // Constraints are left out as users. A table that points here by a foreign key is found by
        // the sys.foreign_keys arm below and listed as the table itself.
        s += u"select schema_name(b.schema_id), object_name(a.referencing_id), b.type from "
             u"sys.sql_expression_dependencies a inner join sys.objects b on a.referencing_id = b.object_id "
             u"inner join sys.objects c on object_id(a.referenced_entity_name) = c.object_id where "
             u"object_id(a.referenced_entity_name) = object_id("_s
             + o + u") "_s + u"and b.type not in ('PK', 'UQ', 'F', 'D', 'C') "_s;
        if (hasType)
            s += u" and c.type = :TYPE"_s;
        if (hasParent)
            s += u" and b.object_id <> object_id(:PARENT) "_s;
        s += u"union "_s + u"select schema_name(schema_id), name, type from sys.synonyms "_s
             + u"where object_id(base_object_name) = object_id("_s + o + u") "_s + u"union "_s
             + u"select schema_name(b.schema_id), a.name, a.type from sys.triggers a "_s + u"inner join sys.objects b "_s
             + u"on a.parent_id = b.object_id "_s + u"where a.parent_id = object_id("_s + o + u") "_s + u"union "_s
             + u"select schema_name(b.schema_id), object_name(a.parent_object_id), b.type "_s
             + u"from sys.foreign_keys a "_s + u"inner join sys.objects b "_s
             + u"on a.parent_object_id = b.object_id "_s + u"where referenced_object_id = object_id("_s + o
             + u") "_s;
        return s;
    }
    s += u"select distinct "_s + own(server, u'b') + u", object_name(a.id), b.xtype "_s + u"from sysdepends a "_s
         + u"join sysobjects b "_s + u"on a.id = b.id "_s + u"where a.depid = object_id("_s + o + u") "_s
         + u"and b.xtype not in ('PK', 'UQ', 'F', 'D', 'C')"_s;
    // Both filters belong to the sysdepends arm and must be added before the next union; after it
    // they would restrict another arm. Each marker appears only when its flag is set, so the
    // values bound have to match the flags passed.
    if (hasType)
        s += u" and b.xtype = :TYPE"_s;
    if (hasParent)
        s += u" and a.id <> object_id(:PARENT) "_s;
    // Here fkeyid is the table holding the key and rkeyid the one it points to, so the relation is
    // read in the opposite direction to the uses query.
    s += u"\r\n"_s + u"union "_s + u"select "_s + own(server, u'b') + u", object_name(a.fkeyid), b.xtype "_s
         + u"from sysreferences a "_s + u"inner join sysobjects b on a.fkeyid = b.id "_s
         + u"where a.rkeyid = object_id("_s + o + u") "_s + u"union "_s + u"select "_s + own(server, u'c')
         + u", c.name, c.xtype "_s + u"from sysobjects c "_s
         + u"inner join sysobjects d on c.parent_obj = d.id and c.xtype = 'TR' "_s
         + u"where c.parent_obj = object_id("_s + o + u")"_s;
    // The view sys.synonyms exists from version 9. On an older server naming it would fail the
    // whole statement, not just this arm.
    if (server.version >= 9)
        s += u"\r\n"_s + u"union "_s + u"select schema_name(f.uid), e.name, f.xtype "_s + u"from sys.synonyms e "_s
             + u"inner join sysobjects f on e.object_id = f.id "_s
             + u"where object_id(e.base_object_name) = object_id("_s + o + u")"_s;
    return s;
}

// The sys views describe the current database, so the text has to run in `other`. With other Stock
// and database Sales, code naming Sales.dbo.Item is kept, while code naming just Item counts as
// Stock and is dropped.
QString crossReferencesSql(const QString& other, const QString& database)
{
    // The outer select is needed because a where clause cannot use the column aliases of its own
    // select.
    return u"select * from (select object_name(a.referencing_id) object_name ,schema_name(b.schema_id) schema_name "
           u",isnull(a.referenced_database_name,"_s
           + lit(other) + u") referenced_database_name "_s + u",isnull(a.referenced_schema_name, "_s + lit(u"dbo"_s)
           + u") referenced_schema_name "_s + u",a.referenced_entity_name "_s + u",b.type "_s
           + u"from sys.sql_expression_dependencies a "_s + u"inner join sys.objects b "_s
           + u"on a.referencing_id = b.object_id ) aa "_s + u"where aa.referenced_database_name = N"_s + lit(database);
}

// Returns the bare bracketed name without quotes around it, since it is bound as a value and not
// written into the text.
QString crossParentName(const QString& schema, const QString& name)
{
    return BracketIdentifier(schema, {true, true}) + u'.' + BracketIdentifier(name, {true, true});
}

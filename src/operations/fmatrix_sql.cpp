/*
 * Composes the catalog queries behind the three matrix pages. Each text starts with the caller's
 * line that selects the database and carries two markers, schema before name, which the reader
 * fills by position. The object queries join several selects with union, so a related object found
 * in more than one way comes back once, as database, name and type letters. Which selects take
 * part depends on the kind of server, its version and the object's own type letters.
 */
#include "operations/fmatrix_sql.h"

#include "objects/common/catalog_sql.h"

using namespace Qt::StringLiterals;

QString MatrixPageCaption(MatrixPage page)
{
    switch (page) {
    case MatrixPage::UsedBy: return u"OBJECT＼被参照"_s;
    case MatrixPage::Uses: return u"OBJECT＼参照"_s;
    default: return u"項目＼表"_s;
    }
}

QString matrixXTypeSql(const QString& useLine)
{
    return useLine + u"select xtype from sysobjects where id = object_id("_s
           + QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')';
}

namespace {

constexpr qsizetype kPad62 = 62;
constexpr qsizetype kPad74 = 74;

// Fills a fragment with blanks up to the width. The blanks also separate it from the next
// fragment, so the width must exceed the fragment's length; a longer one is returned unchanged.
QString pad(const QString& fragment, qsizetype width)
{
    return fragment.leftJustified(width, u' ');
}

// What a trigger of the object's table uses, and the tables its foreign keys reference.
QString usesOfTable(const ServerKind& server, const QString& literal)
{
    // Both variants ask the same two things: what the table's triggers depend on, and which tables
    // its foreign keys point to. A table Orders with a key to Customers and a trigger writing to
    // Log yields Customers and Log. They differ in the catalog views that hold dependencies and
    // constraints.
    if (server.azure)
        return u"union select db_name(), object_name(a.referenced_id), c.xtype from sys.sql_expression_dependencies a "
               u"inner join sysobjects b on a.referencing_id = b.id inner join sysobjects c on a.referenced_id = c.id "
               u"where b.xtype = 'TR' and b.parent_obj = object_id(%1)\r\n"
               u"union select db_name(), object_name(a.rkeyid), c.xtype from sysreferences a "
               u"inner join sys.all_objects b on a.constid = b.object_id inner join sysobjects c on a.rkeyid = c.id "
               u"where b.parent_object_id = object_id(%1)"_s.arg(literal);
    const QString joinC = server.version >= 9 ? u"inner join sys.sysobjects c on a.depid = c.id "_s
                                              : u"inner join sysobjects c on a.depid = c.id "_s;
    // Both places are filled by one arg() call. With two chained calls, a "%2" inside the first
    // text put in would be taken for a place of its own.
    return u"union select db_name(), object_name(a.depid), c.xtype from sysdepends a inner join sysobjects b on a.id = "
           u"b.id %1where b.xtype = 'TR' and b.parent_obj = object_id(%2)\r\n"
           u"union select db_name(), object_name(a.rkeyid), c.xtype from sysreferences a inner join sysconstraints b "
           u"on a.constid = b.constid inner join sysobjects c on a.rkeyid = c.id where b.id = object_id(%2)"_s.arg(
               joinC, literal);
}

QString usesSql(const ServerKind& server, const QString& xtype, const QString& literal)
{
    const QString owner = QuotedNameExpr({u":OWNER"_s, u":NAME"_s});
    // For a trigger the answer is the table it belongs to, and the selects below are not used.
    if (xtype == u"TR"_s)
        return u"select distinct db_name(), object_name(a.parent_obj), b.xtype "_s + pad(u"from sysobjects a"_s, kPad62)
               + pad(u"join sysobjects b"_s, kPad62) + pad(u"on a.parent_obj = b.id"_s, kPad62)
               + u"where a.id = object_id("_s + owner + u") "_s;
    // The second marker is called :TABLE here but still receives the object's name, as parameters
    // are set by position. Further selects take the name as a literal, so the text keeps exactly
    // two markers.
    const QString table = QuotedNameExpr({u":OWNER"_s, u":TABLE"_s});
    QString sql = server.azure
                      ? u"select distinct db_name(), object_name(a.referenced_id), b.xtype from "
                        u"sys.sql_expression_dependencies a join sysobjects b on a.referenced_id = b.id where "
                        u"a.referencing_id = object_id("_s
                            + table + u") "_s
                      : u"select distinct db_name(), object_name(a.depid), b.xtype from sysdepends a join sysobjects "
                        u"b on a.depid = b.id where a.id = object_id("_s
                            + table + u") "_s;
    // Gives the base object when the object itself is a synonym; for other objects this select
    // finds no row. sys.synonyms exists from version 9 on, hence the condition. A base object that
    // cannot be resolved in the current database drops out through the inner join.
    if (server.azure || server.version >= 9)
        sql += u"\r\nunion select db_name(), object_name(object_id(e.base_object_name)), f.xtype from sys.synonyms e "
               u"inner join sysobjects f on object_id(e.base_object_name) = f.id where object_id("
               u"quotename(schema_name(e.schema_id)) + '.' + quotename(e.name)) = object_id(%1) "_s.arg(literal);
    // Holds only for letters without padding, which matrixObjectSql provides.
    if (xtype == u"U"_s)
        sql += u"\r\n"_s + usesOfTable(server, literal);
    return sql;
}

QString usedBySql(const ServerKind& server, const QString& xtype, const QString& literal)
{
    const QString owner = QuotedNameExpr({u":OWNER"_s, u":NAME"_s});
    // The same dependency source as in usesSql, read the other way round: the object is now the
    // one referred to, and the rows name those that refer to it.
    QString sql = server.azure
                      ? u"select distinct db_name(), object_name(a.referencing_id), b.xtype from "
                        u"sys.sql_expression_dependencies a join sysobjects b "_s
                            + pad(u"on a.referencing_id = b.id"_s, kPad74) + u"where a.referenced_id = object_id("_s
                            + owner + u") "_s
                      : u"select distinct db_name(), object_name(a.id), b.xtype from sysdepends a join sysobjects b "_s
                            + pad(u"on a.id = b.id"_s, kPad62) + u"where a.depid = object_id("_s + owner + u") "_s;
    // Adds the tables whose foreign keys point to this one. The name comes from the constraint's
    // own table, while the type letters are read from the referenced table; both ends of a foreign
    // key are user tables, so the letters fit.
    if (xtype == u"U"_s)
        sql += server.azure
                   ? u"\r\nunion select db_name(), object_name(b.parent_object_id), c.xtype from sysreferences a "
                     u"inner join sys.all_objects b on a.constid = b.object_id inner join sysobjects c on a.rkeyid = "
                     u"c.id where a.rkeyid = object_id(%1)"_s.arg(literal)
                   : u"\r\nunion select db_name(), object_name(b.id), c.xtype from sysreferences a inner join "
                     u"sysconstraints b on a.constid = b.constid inner join sysobjects c on a.rkeyid = c.id where "
                     u"a.rkeyid = object_id(%1)"_s.arg(literal);
    if (server.azure || server.version >= 9) {
        // Synonyms that stand for this object, named by the synonym and not by its base object.
        sql += u"\r\nunion select db_name(), e.name, f.xtype from sys.synonyms e inner join sysobjects f on "
               u"e.object_id = f.id where object_id(e.base_object_name) = object_id(%1)"_s.arg(literal);
        // Triggers count as users of the table they belong to, even when no dependency is recorded
        // for them.
        sql += u"\r\nunion select db_name() , a.name, a.xtype from sysobjects a inner join sysobjects b on "
               u"a.parent_obj = b.id and a.xtype ='TR' where a.parent_obj = object_id(%1)"_s.arg(literal);
    }
    return sql;
}

} // namespace

QString matrixObjectSql(MatrixPage page, const ServerKind& server, const QString& useLine, const QString& xtype,
                        const QString& schema, const QString& name)
{
    // xtype is a two-character column, so a table arrives as "U" followed by a blank and would not
    // equal "U" in the comparisons.
    const QString letters = xtype.trimmed();
    const QString literal = ObjectNameLiteral({schema, name});
    return useLine + (page == MatrixPage::Uses ? usesSql(server, letters, literal) : usedBySql(server, letters, literal));
}

QString matrixKeySql(const QString& useLine)
{
    // EXEC cannot be left out: a bare procedure name is accepted only as the first statement of a
    // batch, and here the database line stands before it.
    return useLine + u"EXEC sp_pkeys  @table_owner = :OWNER, @table_name = :NAME"_s;
}

QString matrixColumnSql(const ServerKind& server, const QString& useLine, bool index)
{
    // The reader takes these six columns by position, so their order must match in both variants
    // and in readFieldItem.
    if (!index)
        return useLine
               + u"select COLUMN_NAME, DATA_TYPE, CHARACTER_OCTET_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
                 u"CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = :OWNER AND "
                 u"TABLE_NAME = :NAME ORDER BY COLUMN_NAME"_s;
    // The index's table is found by its schema and name together: a same-named table of
    // another schema is not it.
    const QString table = u"object_id(quotename(cml.TABLE_SCHEMA) + '.' + quotename(cml.TABLE_NAME))"_s;
    // Yields the columns of the table that carries the index, found through the index's name. An
    // index name is unique only within its table, so several tables of the schema may match;
    // distinct then folds columns with equal name and type data into one row.
    return useLine
           + u"select distinct cml.COLUMN_NAME, cml.DATA_TYPE, cml.CHARACTER_OCTET_LENGTH, cml.NUMERIC_PRECISION, "
             u"cml.NUMERIC_SCALE, cml.CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS cml "_s
           + (server.azure ? u"inner join sys.indexes ind on cml.TABLE_SCHEMA = :OWNER and ind.name = :NAME and "_s
                                 + table + u" = ind.object_id "_s
                           : u"inner join sysindexes ind on cml.TABLE_SCHEMA = :OWNER and ind.name = :NAME and "_s
                                 + table + u" = ind.id "_s)
           + u"ORDER BY cml.COLUMN_NAME "_s;
}

// The constraint window's catalog texts. Names the server assembles from parts go through
// quotename, or a schema or name holding "." or "]" finds another object or none.
#include "objects/tables/fconst_load.h"

using namespace Qt::StringLiterals;

namespace {

// Builds the SQL texts that find a constraint, its key columns, a table's columns and a referenced
// table's indexes. Nothing runs here: each function returns its text with a label, and where the
// server matters it chooses between the sys views and the older system tables by server.azure and
// server.version. The texts share objectOf, which turns a schema and a name into an object_id()
// call. Its arguments are SQL expressions, not plain names, so it takes bind names such as :OWNER
// as well as columns such as c.CONSTRAINT_SCHEMA.
QString objectOf(const QString& schemaExpr, const QString& nameExpr)
{
    return u"object_id("_s + QuotedNameExpr({schemaExpr, nameExpr}) + u')';
}

} // namespace

// Both variants must return the same aliases, since the reader of the row cannot tell which text
// ran. The INFORMATION_SCHEMA views carry names and no ids, so each is matched by turning its
// schema and name back into an object id. The joins are outer because a constraint appears only in
// the views for its own kind: an inner join to CHECK_CONSTRAINTS, for example, would lose every
// primary key.
CatalogQuery constraintQuery(const ServerKind& server)
{
    // uid holds a schema id from version 9 on and a user id before it, so the function that turns
    // it into a name has to change with the version.
    const QString owner = VerStr(server, 9, u"schema_name(b.uid)"_s, u"user_name(b.uid)"_s);
    // Azure is tested on its own, so it takes this branch whatever version number it reports. The
    // limit is 10 here but 9 in constraintKeyColumnsQuery: a version 9 server reads the constraint
    // from sysconstraints and its key columns from the sys views.
    if (server.azure || server.version >= 10) {
        // DEF_COLUMN_NAME hangs on aa.parent_column_id, which only a default constraint has, so it
        // is null for the other kinds. R_TABLE_NAME comes by id from sys.foreign_keys. The type
        // list at the end is needed because sys.all_objects also holds tables, views and
        // procedures, and :NAME could resolve to one of them.
        return {u"const.qryConst"_s,
                u"select object_name(a.parent_object_id)               TABLE_NAME,               "
                u"b.xtype                                       CONSTRAINT_TYPE,          "
                u"c.CHECK_CLAUSE                                SEARCH_CONDITION,         "
                u"d.UNIQUE_CONSTRAINT_SCHEMA                    R_OWNER,                  "
                u"d.UNIQUE_CONSTRAINT_NAME                      R_CONSTRAINT_NAME,        "
                u"d.DELETE_RULE                                 DELETE_RULE,              "
                u"object_name(g.referenced_object_id)               R_TABLE_NAME,             "
                u"e.COLUMN_NAME                                 DEF_COLUMN_NAME,          "
                u"e.COLUMN_DEFAULT                              DEF_VALUE,                "
                u"objectproperty(a.object_id, 'CnstIsDisabled') STATUS,                   "
                u"d.UPDATE_RULE                                 UPDATE_RULE           "
                u"from sys.all_objects a                                                                   "
                u"left outer join sys.default_constraints aa on a.object_id = aa.object_id "
                u"left outer join sysobjects b                                                                   "
                u"on a.object_id = "_s +
                    objectOf(owner, u"b.name"_s) +
                    u"                               "
                    u"left outer join INFORMATION_SCHEMA.CHECK_CONSTRAINTS c                                       "
                    u"  on a.object_id = "_s +
                    objectOf(u"c.CONSTRAINT_SCHEMA"_s, u"c.CONSTRAINT_NAME"_s) +
                    u"                "
                    u"left outer join INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS d                                 "
                    u"  on a.object_id = "_s +
                    objectOf(u"d.CONSTRAINT_SCHEMA"_s, u"d.CONSTRAINT_NAME"_s) +
                    u"                "
                    u"left outer join INFORMATION_SCHEMA.COLUMNS e                                                 "
                    u"on a.parent_object_id = "_s +
                    objectOf(u"e.TABLE_SCHEMA"_s, u"e.TABLE_NAME"_s) +
                    u" and aa.parent_column_id = e.ORDINAL_POSITION "
                    u"left outer join sys.key_constraints f                                                        "
                    u"  on f.object_id = "_s +
                    objectOf(u"d.CONSTRAINT_SCHEMA"_s, u"d.UNIQUE_CONSTRAINT_NAME"_s) +
                    u"         "
                    u"left outer join sys.foreign_keys g "
                    u"  on a.object_id = g.object_id "
                    u"where a.object_id = "_s +
                    objectOf(u":OWNER"_s, u":NAME"_s) +
                    u" and A.TYPE IN('PK', 'UQ', 'C', 'F', 'D')                                        "_s};
    }
    // No type list is needed here, as sysconstraints holds constraints alone: constid is the
    // constraint, id its table and colid its column. The referenced table takes a second step
    // through f: a foreign key that refers to PK_B gets that name from d, f finds the row of PK_B,
    // and f.id is the table PK_B belongs to.
    return {u"const.qryConst"_s,
            u"select object_name(a.id)                             TABLE_NAME,               "
            u"b.xtype                                       CONSTRAINT_TYPE,          "
            u"c.CHECK_CLAUSE                                SEARCH_CONDITION,         "
            u"d.UNIQUE_CONSTRAINT_SCHEMA                    R_OWNER,                  "
            u"d.UNIQUE_CONSTRAINT_NAME                      R_CONSTRAINT_NAME,        "
            u"d.DELETE_RULE                                 DELETE_RULE,              "
            u"object_name(f.id)                             R_TABLE_NAME,             "
            u"e.COLUMN_NAME                                 DEF_COLUMN_NAME,          "
            u"e.COLUMN_DEFAULT                              DEF_VALUE,                "
            u"objectproperty(a.constid, 'CnstIsDisabled') STATUS,                     "
            u"d.UPDATE_RULE                                 UPDATE_RULE             "
            u"from sysconstraints a                                                                       "
            u"left outer join sysobjects b                                                                  "
            u"on a.constid = "_s +
                objectOf(owner, u"b.name"_s) +
                u"                               "
                u"left outer join INFORMATION_SCHEMA.CHECK_CONSTRAINTS c                                      "
                u"  on a.constid = "_s +
                objectOf(u"c.CONSTRAINT_SCHEMA"_s, u"c.CONSTRAINT_NAME"_s) +
                u"                 "
                u"left outer join INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS d                                "
                u"  on a.constid = "_s +
                objectOf(u"d.CONSTRAINT_SCHEMA"_s, u"d.CONSTRAINT_NAME"_s) +
                u"                 "
                u"left outer join INFORMATION_SCHEMA.COLUMNS e                                                "
                u"on a.id = "_s +
                objectOf(u"e.TABLE_SCHEMA"_s, u"e.TABLE_NAME"_s) +
                u" and a.colid = e.ORDINAL_POSITION "
                u"left outer join sysconstraints f                                                            "
                u"  on f.constid = "_s +
                objectOf(u"d.CONSTRAINT_SCHEMA"_s, u"d.UNIQUE_CONSTRAINT_NAME"_s) +
                u"          "
                u"where a.constid = "_s +
                objectOf(u":OWNER"_s, u":NAME"_s)};
}

// The table is bound besides the index name because an index name is unique only within its table.
CatalogQuery constraintKeyColumnsQuery(const ServerKind& server)
{
    const QString table = objectOf(u":OWNER"_s, u":TABLENAME"_s);
    if (server.azure || server.version >= 9) {
        // Included columns have key_ordinal 0 and would sort ahead of the real key columns, so
        // they are filtered out. Ordering by key_ordinal matters because a key on (B, A) need not
        // follow the table's column order.
        return {u"const.qryIdxCol"_s,
                u"select b.name, a.is_descending_key from sys.index_columns a ,sys.columns b , sys.indexes c "
                u"where a.object_id = b.object_id   and b.object_id = c.object_id   and a.column_id = b.column_id   "
                u"and a.index_id  = c.index_id   and a.is_included_column = 0   and a.object_id = "_s +
                    table + u"   and c.name      = :IDXNAME order by a.key_ordinal"_s};
    }
    // sysindexkeys has no column for the direction, so indexkey_property supplies it for each key
    // position, 1 meaning descending.
    return {u"const.qryIdxCol"_s,
            u"select b.name, indexkey_property(a.id, a.indid, c.keyno, 'IsDescending') from sysindexes a, "
            u"syscolumns b, sysindexkeys c where a.id    = b.id   and b.id    = c.id   and a.indid = c.indid   "
            u"and b.colid = c.colid   and b.id    = "_s +
                table + u"   and a.name  = :IDXNAME order by c.keyno"_s};
}

CatalogQuery constraintTableColumnsQuery()
{
    // Without the order by, the server would be free to return the columns in another order than
    // the table's.
    return {u"const.qryTabCol"_s,
            u"select name from syscolumns where id = "_s + objectOf(u":OWNER"_s, u":NAME"_s) + u" order by colorder"_s};
}

CatalogQuery referencedIndexesQuery(const ServerKind& server)
{
    const QString table = objectOf(u":OWNER"_s, u":NAME"_s);
    // Only Azure reads sys.indexes. Unlike the key column text there is no version limit, so every
    // other server takes the sysindexes text below.
    if (server.azure)
        return {u"const.qryRefIndex"_s, u"select name from sys.indexes where object_id = "_s + table};
    return {u"const.qryRefIndex"_s, u"select name from sysindexes where id = "_s + table};
}

/*
 * Builds the catalog query texts as plain strings; nothing here talks to the server. Names to look
 * up stay parameters, while the database is written into the text as a leading use line, so the
 * select behind it reads that database's catalog. Two flags pick the catalog: isOld swaps schemas
 * for users, azure swaps the views read for databases and indexes. The name lookups compare
 * upper(...) with the parameter, so a value bound in mixed case finds nothing on a case-sensitive
 * collation.
 */
#include "core/qvsub_codeassist_sql.h"

#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

const QString kNewLine = u"\r\n"_s;

// Servers before version 9 keep an object's owning user in uid; later ones its schema.
QString ownerOf(const QString& uid, bool isOld)
{
    // uid is pasted in as SQL, so it must be a column expression from this code: "d.uid" on a
    // later server gives upper(schema_name(d.uid)).
    return (isOld ? u"upper(user_name("_s : u"upper(schema_name("_s) + uid + u"))"_s;
}

} // namespace

QString codeAssistEditionSql()
{
    return u"select serverproperty('Edition')"_s;
}

QString codeAssistCurrentDatabaseSql()
{
    return u"select db_name()"_s;
}

QString codeAssistUseSql(const QString& database)
{
    // forced: a name the server returned may be a reserved word or hold any character
    return Use(database, true);
}

QString codeAssistDatabaseLookupSql(bool azure)
{
    // The Azure text does not go through master and has no access filter.
    if (azure)
        return u"select name from sys.sysdatabases where upper(name) = :NAME"_s;
    // has_dbaccess leaves out databases the login cannot open, which a later use line would fail
    // on.
    return u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1 and upper(name) = :NAME "_s;
}

QString codeAssistTableLookupSql(const QString& database, bool isOld)
{
    // Only tables (U), system tables (S) and views (V) count here, the objects whose columns can
    // be listed. The collate clause puts the parameter side of the owner comparison in the
    // collation of the database the use line chose.
    return codeAssistUseSql(database) + u"select name from sysobjects where xtype in (N'U', N'S', N'V') and "_s
           + ownerOf(u"uid"_s, isOld) + u" = :OWNER collate database_default and upper(name) = :NAME "_s;
}

QString codeAssistSynonymLookupSql(const QString& database)
{
    // Returns the name of the base object, not of the synonym; it can have several parts and
    // brackets, as in [dbo].[Orders], and splitCodeAssistObject takes such a name apart. The inner
    // join drops a synonym whose base does not resolve, and the type filter one whose base is not
    // a table or view. :OWNER is the synonym's own schema. There is no isOld choice because
    // sys.synonyms first came with version 9.
    return codeAssistUseSql(database)
           + u"select a.base_object_name from sys.synonyms as a                                "_s
           + u"inner join sys.objects as b on b.object_id = object_id(a.base_object_name)      "_s
           + u"where b.type in (N'U', N'S', N'V') and                                    "_s
           + u"upper(schema_name(a.schema_id)) = :OWNER collate database_default and upper(a.name) = :NAME "_s;
}

QString codeAssistSchemaLookupSql(const QString& database, bool isOld)
{
    return codeAssistUseSql(database)
           + (isOld ? u"select name from sysusers where upper(name) = :NAME "_s
                    : u"select name from sys.schemas where upper(name) = :NAME "_s);
}

QString codeAssistRoutineLookupSql(bool isOld)
{
    // Covers procedures (P, RF, X) and functions (FN, IF, TF). With no use line of its own, it
    // searches whatever database the session is in at that moment, so the order of the lookups
    // matters.
    return u"select name from sysobjects where xtype in (N'P', N'RF', N'X', N'FN', N'IF', N'TF') and "_s
           + ownerOf(u"uid"_s, isOld) + u" = :OWNER collate database_default and upper(name) = :NAME "_s;
}

QString codeAssistSchemasSql(const QString& database, bool isOld)
{
    return codeAssistUseSql(database)
           + (isOld ? u"select name from sysusers order by name "_s : u"select name from sys.schemas order by name "_s);
}

QString codeAssistDatabasesSql()
{
    // Has no order by, so the rows come in whatever order the server returns them.
    return u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s;
}

QString codeAssistObjectsSql(const QString& database, bool isOld, bool azure)
{
    // Either text yields name, xtype and Sort in this order, as the union below needs. IX is a
    // constant supplied here to mark index rows.
    const QString indexes =
        azure ? u"select c.name, N'IX' as xtype, 3 as Sort from sys.indexes c inner join sys.sysobjects d on object_id(c.name) = d.id "_s
              : u"select c.name, N'IX' as xtype, 3 as Sort from sysindexes c inner join sysobjects d on d.id = c.id "_s;
    // Sort groups the list by type before name: tables 1, views 2, indexes 3, constraints 4, and
    // so on to synonyms 9. A type added to the where list needs a branch in the case as well, or
    // its Sort is null and it comes first. :OWNER stands once in each half of the union, and both
    // need a value. The _WA_Sys filter hides the statistics the server creates by itself, which
    // sysindexes lists among the indexes.
    return codeAssistUseSql(database)
           + u"select name, xtype ,                                              "_s
           + u"case                                                              "_s
           + u"when xtype in (N'U', N'S') then 1                             "_s
           + u"when xtype = N'V' then 2                                        "_s
           + u"when xtype in (N'PK', N'F', N'C', N'D', N'UQ') then 4 "_s
           + u"when xtype in (N'P', N'RF', N'X') then 5                    "_s
           + u"when xtype in (N'FN', N'IF', N'TF') then 6                  "_s
           + u"when xtype = N'TR' then 7                                       "_s
           + u"when xtype = N'SO' then 8                                       "_s
           + u"when xtype = N'SN' then 9                                       "_s
           + u"end as Sort                                                       "_s
           + u"from sysobjects                                                   "_s
           + u"where xtype in(N'U', N'S', N'V', N'PK', N'F', N'C', N'D', N'UQ', N'P', N'RF', N'X', N'FN', N'IF', N'TF', N'TR', N'SN', N'SO') "_s
           + kNewLine + u"and "_s + ownerOf(u"uid"_s, isOld) + u" = :OWNER collate database_default "_s
           + kNewLine + u"union "_s + indexes + u"where c.name not like N'_WA_Sys%' and "_s
           + kNewLine + ownerOf(u"d.uid"_s, isOld) + u" = :OWNER collate database_default "_s
           + kNewLine + u"order by Sort, name "_s;
}

QString codeAssistColumnsSql(const QString& database)
{
    // The octet length counts bytes and the maximum length characters: nvarchar(10) has 20 and 10.
    // ORDINAL_POSITION keeps the columns in table order.
    return codeAssistUseSql(database)
           + u"select COLUMN_NAME, DATA_TYPE, CHARACTER_OCTET_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "_s
           + u"CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS                                 "_s
           + u"where upper(TABLE_SCHEMA) = :OWNER and upper(TABLE_NAME) = :TABLENAME order by ORDINAL_POSITION "_s;
}

QString codeAssistPrimaryKeySql(const QString& database, bool azure)
{
    // KEY_COLUMN_USAGE also holds the columns of unique and foreign keys; the join to sysobjects
    // with xtype PK keeps just the primary key's. Without an order by, the rows tell which columns
    // belong to the key, not their order in it.
    return codeAssistUseSql(database)
           + u"select b.COLUMN_NAME  from sysobjects a                                        "_s
           + u"inner join INFORMATION_SCHEMA.KEY_COLUMN_USAGE b on a.name = b.CONSTRAINT_NAME "_s
           + (azure ? u"inner join sys.indexes c on b.CONSTRAINT_NAME  = c.name                        "_s
                    : u"inner join sysindexes c on b.CONSTRAINT_NAME  = c.name                         "_s)
           + u"where a.xtype = N'PK' and upper(TABLE_SCHEMA) = :OWNER and upper(TABLE_NAME) = :TableNae  "_s;
}

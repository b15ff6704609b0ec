/*
 * Builds the statements and captions of the script-name table window from plain strings, without
 * touching a connection. Names enter the SQL as bracketed identifiers or Unicode literals, or as
 * bound values in the existence test. Reading, creating and filling start with a use line, which
 * makes the two-part table name resolve in the chosen database; the edit target carries the
 * database in its name instead. The five columns appear in the read, the CREATE and the INSERT,
 * and the three must agree.
 */
#include "operations/fnametbl_build.h"

#include "core/qvsub_text.h"
#include "operations/nametable_sql.h"
#include "platform/db/dberror.h"

using namespace Qt::StringLiterals;

namespace {

// Brackets even a name that would not need it, so that a reserved word passes as an identifier:
// order becomes [order].
QString forced(const QString& name)
{
    return BracketRawName(name, true);
}

QString tableSql(const QString& schema, const QString& table)
{
    return forced(schema) + u'.' + forced(table);
}

// Callers append their statement directly, so the text returned here has to end with its own
// separator.
QString useLine(const QString& database)
{
    return Use(database, BracketRule{true, true});
}

// The N prefix keeps characters outside the database's code page, such as Japanese names, from
// being lost.
QString nLiteral(const QString& text)
{
    return u'N' + QuoteSQLString(text);
}

} // namespace

NameTableBoxes SplitNameTableBoxes(const QString& entry, const QString& connectionDatabase,
                                   const QString& defaultSchema)
{
    const std::optional<QStringList> parts = SplitNameTableName(entry);
    // For "a.b.c.d" the table box gets "d". Without a dot lastIndexOf gives -1, and -1 + 1 = 0
    // keeps the whole entry.
    if (!parts) {
        // Not a name the lookups could read: the boxes show what they can of it.
        return {std::nullopt, std::nullopt, entry.mid(entry.lastIndexOf(u'.') + 1)};
    }
    // With connection database app and default schema dbo, "names" gives app, dbo, names, and
    // "x.names" gives app, x, names. The default case takes three parts, relying on the split to
    // refuse longer names.
    switch (parts->size()) {
    case 1:
        return {connectionDatabase, defaultSchema, parts->at(0)};
    case 2:
        return {connectionDatabase, parts->at(0), parts->at(1)};
    default:
        return {parts->at(0), parts->at(1), parts->at(2)};
    }
}

QString NameTableCaption(const QString& database, const QString& schema, const QString& table, const QString& server)
{
    // The arg call with four values replaces the markers in one pass, so a name that itself
    // contains "%2" is left as it is.
    return u"スクリプト名テーブル編集 - %1.%2.%3 @ %4"_s.arg(database, schema, table, server);
}

QString NameTableEntryText(const QString& database, const QString& schema, const QString& table)
{
    return database + u'.' + schema + u'.' + table;
}

QString NameTableReloadSql(const QString& database, const QString& schema, const QString& table)
{
    // Listing the columns instead of using * makes the server refuse a table that lacks one, which
    // IsNameTableAbsent then recognizes.
    return useLine(database) + u"SELECT DATABASE_NAME, OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM "_s +
           tableSql(schema, table);
}

bool IsNameTableAbsent(const std::exception& e)
{
    constexpr int kInvalidColumnName = 207;
    constexpr int kInvalidObjectName = 208;
    const auto* db = dynamic_cast<const DbError*>(&e);
    // The number counts only when the server raised the error, since a driver may use the same
    // number for something else.
    return db && db->fromServer() && (db->native() == kInvalidObjectName || db->native() == kInvalidColumnName);
}

QString NameTableEditTarget(const QString& database, const QString& schema, const QString& table)
{
    return forced(database) + u'.' + tableSql(schema, table);
}

CatalogQuery NameTableExistsQuery()
{
    // object_id gives null for an unknown name and count skips nulls, so the single row holds 0 or
    // 1. An object of another kind with that name, such as a view, counts too.
    return {u"nametable.exists"_s,
            u"select count(object_id("_s + QuotedNameExpr({u":SCHEMA"_s, u":TABLE"_s}) + u"))"_s};
}

QStringList NameTableCreateStatements(const QString& database, const QString& schema, const QString& table,
                                      bool azure)
{
    QStringList statements{useLine(database) + u"create table "_s + tableSql(schema, table) +
                           u"(\r\n"
                           "  DATABASE_NAME    nvarchar(128),\r\n"
                           "  OWNER            nvarchar(128),\r\n"
                           "  OBJECT_NAME      nvarchar(128),\r\n"
                           "  OBJECT_TYPE      nvarchar(30),\r\n"
                           "  SCRIPT_NAME      nvarchar(128))"_s};
    if (azure) {
        // The prefix is joined before bracketing so that the result is one identifier: names gives
        // [IX_names].
        statements << useLine(database) + u"create clustered index "_s + BracketName(u"IX_"_s + table, true) +
                          u" on "_s + tableSql(schema, table) + u" ([DATABASE_NAME])"_s;
    }
    return statements;
}

QString initialDataBatch(const ServerKind& server, const QString& database, const QString& schema,
                         const QString& table, bool all)
{
    // Version 9 is SQL Server 2005, the first with schemas apart from users and with the sys
    // catalog views. Older servers get user names and the old system tables.
    const bool schemas = server.azure || server.version >= 9;
    const QString objectOwner = schemas ? u"schema_name(a.uid)"_s : u"user_name(a.uid)"_s;
    const QString indexOwner = schemas ? u"schema_name(o.schema_id)"_s : u"user_name(o.uid)"_s;
    // The collation clause makes the comparison follow the current database's rules.
    const QString onlySchema = nLiteral(schema) + u" collate database_default"_s;

    // Types outside the list become 'Unknown' and are skipped in the loop below.
    QString objects = u"  SELECT "_s + objectOwner +
                      u", a.name,\r\n"
                      "    CASE\r\n"
                      "      WHEN a.xtype IN ('U', 'S') THEN N'TABLE'\r\n"
                      "      WHEN a.xtype = 'V' THEN N'VIEW'\r\n"
                      "      WHEN a.xtype IN ('PK', 'UQ', 'F', 'C', 'D') THEN N'CONSTRAINT'\r\n"
                      "      WHEN a.xtype IN ('P', 'RF', 'X') THEN N'PROCEDURE'\r\n"
                      "      WHEN a.xtype IN ('FN', 'IF', 'TF') THEN N'FUNCTION'\r\n"
                      "      WHEN a.xtype = 'TR' THEN N'TRIGGER'\r\n"
                      "      WHEN a.xtype = 'SN' THEN N'SYNONYM'\r\n"
                      "      ELSE N'Unknown'\r\n"
                      "    END\r\n"
                      "  FROM dbo.sysobjects a"_s;
    // This SELECT has no condition yet and needs WHERE; the index SELECT already has one, so its
    // filter is added with AND.
    if (!all)
        objects += u"\r\n  WHERE "_s + objectOwner + u" = "_s + onlySchema;

    QString indexes;
    if (schemas) {
        // index_id 0 is a table without a clustered index, which has no index name to register.
        indexes = u"  SELECT "_s + indexOwner +
                  u", i.name, N'INDEX'\r\n"
                  "  FROM sys.indexes i JOIN sys.objects o ON o.object_id = i.object_id\r\n"
                  "  WHERE i.index_id > 0 AND i.is_hypothetical = 0 AND o.is_ms_shipped = 0"_s;
    } else {
        // In sysindexes, 0 marks a heap and 255 text or image data, and statistics are listed
        // beside real indexes, hence the range and the indexproperty tests.
        indexes = u"  SELECT "_s + indexOwner +
                  u", i.name, N'INDEX'\r\n"
                  "  FROM sysindexes i JOIN sysobjects o ON o.id = i.id\r\n"
                  "  WHERE i.indid BETWEEN 1 AND 254 AND indexproperty(i.id, i.name, 'IsStatistics') = 0"
                  " AND indexproperty(i.id, i.name, 'IsHypothetical') = 0"_s;
    }
    if (!all)
        indexes += u" AND "_s + indexOwner + u" = "_s + onlySchema;

    // UNION drops equal rows, but a primary key stays twice, as CONSTRAINT and as INDEX, because
    // the types differ. A view v1 in dbo gives the row database, dbo, v1, VIEW, v1.sql. DEALLOCATE
    // frees the cursor name, so the batch can run again on the same connection.
    return useLine(database) +
           u"DECLARE @OWNER nvarchar(128), @OBJECT_NAME nvarchar(128), @OBJECT_TYPE nvarchar(30)\r\n"
           "DECLARE CDATA CURSOR FOR\r\n"_s +
           objects + u"\r\n  UNION\r\n"_s + indexes +
           u"\r\n"
           "OPEN CDATA\r\n"
           "FETCH NEXT FROM CDATA INTO @OWNER, @OBJECT_NAME, @OBJECT_TYPE\r\n"
           "WHILE @@FETCH_STATUS = 0\r\n"
           "BEGIN\r\n"
           "  IF @OBJECT_TYPE <> N'Unknown'\r\n"
           "    INSERT INTO "_s +
           tableSql(schema, table) +
           u" (DATABASE_NAME, OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME)\r\n"
           "    VALUES ("_s + nLiteral(database) +
           u", @OWNER, @OBJECT_NAME, @OBJECT_TYPE, @OBJECT_NAME + '.sql')\r\n"
           "  FETCH NEXT FROM CDATA INTO @OWNER, @OBJECT_NAME, @OBJECT_TYPE\r\n"
           "END\r\n"
           "CLOSE CDATA\r\n"
           "DEALLOCATE CDATA"_s;
}

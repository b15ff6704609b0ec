/*
 * Checks the two halves of SQL code assistance. One half is the query texts, which differ between
 * servers before version 9, later ones and Azure. The other is the pure text rules: cutting the
 * token at the cursor into parts, removing quotes from a part, choosing what to list from the
 * kinds of the parts, splitting a table name and showing a column's type. Nothing here needs a
 * connection, since the functions take names and server flags as arguments and return values.
 */
#include "core/qvsub_codeassist_sql.h"
#include "core/qvsub_options.h"
#include "support/qvtest.h"

#include <span>

namespace qvsub_codeassist_sql_test {

using namespace Qt::StringLiterals;

namespace {

// The text is produced while the table is being built, so a row is just a finished pair to
// compare.
struct TextCase {
    const char* why;
    QString text;
    QString golden;
};

void expectGolden(std::span<const TextCase> cases)
{
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.text, c.golden);
    }
}

TEST(CodeAssistSql, QueryTextsAreExact)
{
    // The comparison is exact, down to the runs of blanks and the parameter names, which the code
    // binding the values must match: the columns query has :TABLENAME, the primary key query
    // :TableNae. Names are compared through upper(), so a bound value has to be in upper case to
    // match under a case-sensitive collation. The boolean argument differs by function: for the
    // database lookup and the primary key it means Azure, for the others a server before 9, where
    // the owner is a user and not a schema. The routine lookups have no use line and run in the
    // session's current database.
    const TextCase cases[] = {
        {"edition", codeAssistEditionSql(), u"select serverproperty('Edition')"_s},
        {"session database", codeAssistCurrentDatabaseSql(), u"select db_name()"_s},
        {"use line always bracketed", codeAssistUseSql(u"DB1"_s), u"use [DB1]\r\n"_s},
        {"use line doubles ]", codeAssistUseSql(u"a]b"_s), u"use [a]]b]\r\n"_s},
        {"no use line without a database", codeAssistUseSql(QString()), QString()},
        {"database lookup", codeAssistDatabaseLookupSql(false),
         u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1 and upper(name) = :NAME "_s},
        {"database lookup on Azure", codeAssistDatabaseLookupSql(true),
         u"select name from sys.sysdatabases where upper(name) = :NAME"_s},
        {"table lookup", codeAssistTableLookupSql(u"DB1"_s, false),
         u"use [DB1]\r\nselect name from sysobjects where xtype in (N'U', N'S', N'V') and upper(schema_name(uid)) "
         u"= :OWNER collate database_default and upper(name) = :NAME "_s},
        {"table lookup before 9", codeAssistTableLookupSql(u"DB1"_s, true),
         u"use [DB1]\r\nselect name from sysobjects where xtype in (N'U', N'S', N'V') and upper(user_name(uid)) "
         u"= :OWNER collate database_default and upper(name) = :NAME "_s},
        {"synonym lookup", codeAssistSynonymLookupSql(u"DB1"_s),
         u"use [DB1]\r\nselect a.base_object_name from sys.synonyms as a                                "
         u"inner join sys.objects as b on b.object_id = object_id(a.base_object_name)      "
         u"where b.type in (N'U', N'S', N'V') and                                    "
         u"upper(schema_name(a.schema_id)) = :OWNER collate database_default and upper(a.name) = :NAME "_s},
        {"schema lookup", codeAssistSchemaLookupSql(u"DB1"_s, false),
         u"use [DB1]\r\nselect name from sys.schemas where upper(name) = :NAME "_s},
        {"schema lookup before 9", codeAssistSchemaLookupSql(u"DB1"_s, true),
         u"use [DB1]\r\nselect name from sysusers where upper(name) = :NAME "_s},
        {"routine lookup", codeAssistRoutineLookupSql(false),
         u"select name from sysobjects where xtype in (N'P', N'RF', N'X', N'FN', N'IF', N'TF') and "
         u"upper(schema_name(uid)) = :OWNER collate database_default and upper(name) = :NAME "_s},
        {"routine lookup before 9", codeAssistRoutineLookupSql(true),
         u"select name from sysobjects where xtype in (N'P', N'RF', N'X', N'FN', N'IF', N'TF') and "
         u"upper(user_name(uid)) = :OWNER collate database_default and upper(name) = :NAME "_s},
        {"schemas", codeAssistSchemasSql(u"DB1"_s, false), u"use [DB1]\r\nselect name from sys.schemas order by name "_s},
        {"schemas before 9", codeAssistSchemasSql(u"DB1"_s, true), u"use [DB1]\r\nselect name from sysusers order by name "_s},
        {"databases", codeAssistDatabasesSql(), u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s},
        {"columns", codeAssistColumnsSql(u"DB1"_s),
         u"use [DB1]\r\nselect COLUMN_NAME, DATA_TYPE, CHARACTER_OCTET_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
         u"CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS                                 "
         u"where upper(TABLE_SCHEMA) = :OWNER and upper(TABLE_NAME) = :TABLENAME order by ORDINAL_POSITION "_s},
        {"primary key", codeAssistPrimaryKeySql(u"DB1"_s, false),
         u"use [DB1]\r\nselect b.COLUMN_NAME  from sysobjects a                                        "
         u"inner join INFORMATION_SCHEMA.KEY_COLUMN_USAGE b on a.name = b.CONSTRAINT_NAME "
         u"inner join sysindexes c on b.CONSTRAINT_NAME  = c.name                         "
         u"where a.xtype = N'PK' and upper(TABLE_SCHEMA) = :OWNER and upper(TABLE_NAME) = :TableNae  "_s},
        {"primary key on Azure", codeAssistPrimaryKeySql(u"DB1"_s, true),
         u"use [DB1]\r\nselect b.COLUMN_NAME  from sysobjects a                                        "
         u"inner join INFORMATION_SCHEMA.KEY_COLUMN_USAGE b on a.name = b.CONSTRAINT_NAME "
         u"inner join sys.indexes c on b.CONSTRAINT_NAME  = c.name                        "
         u"where a.xtype = N'PK' and upper(TABLE_SCHEMA) = :OWNER and upper(TABLE_NAME) = :TableNae  "_s},
    };
    expectGolden(cases);
}

// The part shared by all servers. Sort groups the result by kind: tables 1, views 2, constraints 4
// and so on; 3 is left out because indexes come from the second half of the union. It ends inside
// the where clause, so what follows must begin with a further condition.
const QString kObjectsHead = u"select name, xtype ,                                              "
                             u"case                                                              "
                             u"when xtype in (N'U', N'S') then 1                             "
                             u"when xtype = N'V' then 2                                        "
                             u"when xtype in (N'PK', N'F', N'C', N'D', N'UQ') then 4 "
                             u"when xtype in (N'P', N'RF', N'X') then 5                    "
                             u"when xtype in (N'FN', N'IF', N'TF') then 6                  "
                             u"when xtype = N'TR' then 7                                       "
                             u"when xtype = N'SO' then 8                                       "
                             u"when xtype = N'SN' then 9                                       "
                             u"end as Sort                                                       "
                             u"from sysobjects                                                   "
                             u"where xtype in(N'U', N'S', N'V', N'PK', N'F', N'C', N'D', N'UQ', N'P', N'RF', N'X', "
                             u"N'FN', N'IF', N'TF', N'TR', N'SN', N'SO') \r\n"_s;

TEST(CodeAssistSql, ObjectsQueryPerServer)
{
    // The flags after the database name are before 9 and Azure. The owner filter appears once in
    // each half of the union, since neither half restricts the other, while the closing order by
    // covers the combined rows. Both halves must yield name, xtype and Sort in this order. The
    // condition on _WA_Sys leaves out the statistics the server creates by itself, which are
    // listed among the indexes.
    const TextCase cases[] = {
        {"from 9", codeAssistObjectsSql(u"DB1"_s, false, false),
         u"use [DB1]\r\n"_s + kObjectsHead
             + u"and upper(schema_name(uid)) = :OWNER collate database_default \r\n"
               u"union select c.name, N'IX' as xtype, 3 as Sort from sysindexes c inner join sysobjects d on d.id = c.id "
               u"where c.name not like N'_WA_Sys%' and \r\n"
               u"upper(schema_name(d.uid)) = :OWNER collate database_default \r\n"
               u"order by Sort, name "_s},
        {"before 9", codeAssistObjectsSql(u"DB1"_s, true, false),
         u"use [DB1]\r\n"_s + kObjectsHead
             + u"and upper(user_name(uid)) = :OWNER collate database_default \r\n"
               u"union select c.name, N'IX' as xtype, 3 as Sort from sysindexes c inner join sysobjects d on d.id = c.id "
               u"where c.name not like N'_WA_Sys%' and \r\n"
               u"upper(user_name(d.uid)) = :OWNER collate database_default \r\n"
               u"order by Sort, name "_s},
        {"Azure", codeAssistObjectsSql(u"a]b"_s, false, true),
         u"use [a]]b]\r\n"_s + kObjectsHead
             + u"and upper(schema_name(uid)) = :OWNER collate database_default \r\n"
               u"union select c.name, N'IX' as xtype, 3 as Sort from sys.indexes c inner join sys.sysobjects d on "
               u"object_id(c.name) = d.id where c.name not like N'_WA_Sys%' and \r\n"
               u"upper(schema_name(d.uid)) = :OWNER collate database_default \r\n"
               u"order by Sort, name "_s},
    };
    expectGolden(cases);
}

TEST(CodeAssistSql, UseLineBracketsEvenWhenAutoQuoteIsOff)
{
    // Option is global, so it is copied and put back for the tests that follow. The checks between
    // are EXPECTs, which do not return early and so cannot skip the restoring line.
    const TqvOption saved = Option;
    Option.UseLowerName = false;
    EXPECT_EQ(codeAssistUseSql(u"select"_s), u"use [select]\r\n"_s);
    // Doubling the ] keeps the whole text one identifier. With a single ] the name would end after
    // x, and the rest would run as a statement of its own.
    EXPECT_EQ(codeAssistUseSql(u"x] drop database y --"_s), u"use [x]] drop database y --]\r\n"_s);
    Option = saved;
}

// What codeAssistToken should make of the text before the cursor. hasPrefix tells whether the last
// part is still being typed, which a closing dot rules out.
struct TokenCase {
    const char* why;
    QString token;
    std::optional<QStringList> parts;   // none: no list at all
    bool hasPrefix = false;
    bool lists = false;                 // databases and schemas switched on
};

TEST(CodeAssistToken, CutsAndDefaultsParts)
{
    // A dot ends a part, so dbo. is one complete part, while dbo.ord is a part and a prefix. Empty
    // parts before the last are filled in by position: ..t. becomes DB1, DBO and t. In ... the
    // third part has no default and stays empty. A lone dot is a case of its own and gives the
    // default schema as it was passed, in lower case. Four parts are the limit, with or without a
    // closing dot; a.b.c.d.e and .... give no token at all.
    const TokenCase cases[] = {
        {"empty token: one empty prefix", u""_s, QStringList{u""_s}, true, true},
        {"lone dot: the default schema", u"."_s, QStringList{u"dbo"_s}, false, false},
        {"schema and dot", u"dbo."_s, QStringList{u"dbo"_s}, false, false},
        {"schema and prefix", u"dbo.ord"_s, QStringList{u"dbo"_s, u"ord"_s}, true, true},
        {"empty database and schema", u"..t."_s, QStringList{u"DB1"_s, u"DBO"_s, u"t"_s}, false, false},
        {"empty schema between", u"DB2..ord"_s, QStringList{u"DB2"_s, u"DBO"_s, u"ord"_s}, true, true},
        {"four parts", u"a.b.c.d"_s, QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}, true, true},
        {"four parts and a dot", u"a.b.c.d."_s, QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}, false, false},
        {"five parts", u"a.b.c.d.e"_s, std::nullopt},
        {"four empty parts", u"...."_s, std::nullopt},
        {"three empty parts", u"..."_s, QStringList{u"DB1"_s, u"DBO"_s, u""_s}, false, false},
        {"dot inside brackets stays", u"[a.b].c"_s, QStringList{u"[a.b]"_s, u"c"_s}, true, true},
        {"dot inside quotes stays", u"\"x.y\"."_s, QStringList{u"\"x.y\""_s}, false, false},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.why);
        // The last two arguments are the current database and the default schema, from which empty
        // parts are filled.
        const std::optional<CodeAssistToken> t = codeAssistToken(c.token, u"DB1"_s, u"dbo"_s);
        ASSERT_EQ(t.has_value(), c.parts.has_value());
        // By now both sides are known to agree, so no token means none was expected and there is
        // nothing more to compare.
        if (!t)
            continue;
        EXPECT_EQ(t->parts, *c.parts);
        EXPECT_EQ(t->hasPrefix, c.hasPrefix);
        EXPECT_EQ(t->listDatabases, c.lists);
        // The lone dot is the exception: schemas are offered after it but databases are not.
        EXPECT_EQ(t->listSchemas, c.lists || c.token == u"."_s);
    }
}

TEST(CodeAssistToken, NormalisesParts)
{
    // Brackets and double quotes are removed, and a doubled closing mark inside them becomes one,
    // so [a]]b] gives a]b. A part may be half typed, so a missing closing mark is accepted: [ord
    // gives ord. A semicolon after the part is dropped.
    const std::pair<QString, QString> cases[] = {
        {u"orders"_s, u"orders"_s},        {u"orders;"_s, u"orders"_s},      {u"[order details]"_s, u"order details"_s},
        {u"[a]]b]"_s, u"a]b"_s},           {u"[ord"_s, u"ord"_s},            {u"\"a\"\"b\""_s, u"a\"b"_s},
        {u"\"x\";"_s, u"x"_s},             {u"\"half"_s, u"half"_s},        {u""_s, u""_s},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalizeCodeAssistPart(in), out) << in.toStdString();
}

TEST(CodeAssistToken, ListOfKinds)
{
    using K = CodeAssistKind;
    using L = CodeAssistListKind;
    // A prefix is the text still being typed, so the kinds before it mostly decide. A schema leads
    // to its objects, and an alias or synonym followed by a prefix leads to columns. A complete
    // database alone leads to schemas, but a database followed directly by a prefix leads to
    // nothing. Combinations that make no valid name, such as a table after a table, and an empty
    // list of kinds give None.
    const std::pair<std::vector<K>, L> cases[] = {
        {{K::Database}, L::Schemas},
        {{K::Prefix}, L::Objects},
        {{K::Schema}, L::Objects},
        {{K::Alias, K::Prefix}, L::Columns},
        {{K::Database, K::Schema, K::Prefix}, L::Objects},
        {{K::Database, K::Schema, K::Synonym, K::Prefix}, L::Columns},
        {{K::Routine}, L::None},
        {{K::Database, K::Prefix}, L::None},
        {{K::Schema, K::Alias}, L::None},
        {{K::Table, K::Table}, L::None},
        {{}, L::None},
    };
    for (const auto& [kinds, list] : cases)
        EXPECT_EQ(codeAssistListOf(kinds), list) << kinds.size();
}

TEST(CodeAssistToken, SplitsTableNames)
{
    struct Case {
        QString text;
        QString db, owner, table;
    };
    // Parts are assigned from the right: table, owner, database. Whatever is missing or empty
    // comes from the arguments, so DB2..orders gets the owner dbo. A fourth part, the server, is
    // dropped. Brackets are removed after the cutting, which is why the dot in [a.b] stays within
    // the owner and ]] turns into a single ].
    const Case cases[] = {
        {u"orders"_s, u"DB1"_s, u"dbo"_s, u"orders"_s},
        {u"sales.orders"_s, u"DB1"_s, u"sales"_s, u"orders"_s},
        {u"[DB2].[dbo].[orders]"_s, u"DB2"_s, u"dbo"_s, u"orders"_s},
        {u"DB2..orders"_s, u"DB2"_s, u"dbo"_s, u"orders"_s},
        {u"[a.b].[c]]d]"_s, u"DB1"_s, u"a.b"_s, u"c]d"_s},
        {u"srv.DB2.sales.orders"_s, u"DB2"_s, u"sales"_s, u"orders"_s},
    };
    for (const Case& c : cases) {
        const CodeAssistObjectName n = splitCodeAssistObject(c.text, u"DB1"_s, u"dbo"_s);
        // The rows have no description, so the input text names the failing one.
        EXPECT_EQ(n.database, c.db) << c.text.toStdString();
        EXPECT_EQ(n.owner, c.owner) << c.text.toStdString();
        EXPECT_EQ(n.table, c.table) << c.text.toStdString();
    }
}

TEST(CodeAssistToken, ColumnTypes)
{
    // Length, precision and scale are texts as a query returns them, empty where the type has
    // none.
    struct Case {
        QString type, length, precision, scale;
        bool isOld;
        QString shown;
    };
    // The type decides which numbers are shown, not which are present: int has a precision of 10
    // and datetime2 a scale of 7, yet both are shown bare. A length of -1 means max, except with
    // isOld, where the number is kept. VarChar shows that the type is recognised regardless of
    // case and displayed as given. A char without a length gets no empty parentheses.
    const Case cases[] = {
        {u"int"_s, {}, u"10"_s, u"0"_s, false, u"int"_s},
        {u"nvarchar"_s, u"-1"_s, {}, {}, false, u"nvarchar(max)"_s},
        {u"varbinary"_s, u"-1"_s, {}, {}, true, u"varbinary(-1)"_s},
        {u"VarChar"_s, u"30"_s, {}, {}, false, u"VarChar(30)"_s},
        {u"nchar"_s, u"5"_s, {}, {}, false, u"nchar(5)"_s},
        {u"binary"_s, u"8"_s, {}, {}, false, u"binary(8)"_s},
        {u"decimal"_s, {}, u"10"_s, u"2"_s, false, u"decimal(10,2)"_s},
        {u"numeric"_s, {}, u"18"_s, u"0"_s, false, u"numeric(18,0)"_s},
        {u"float"_s, {}, u"53"_s, {}, false, u"float(53)"_s},
        {u"real"_s, {}, u"24"_s, {}, false, u"real(24)"_s},
        {u"datetime2"_s, {}, {}, u"7"_s, false, u"datetime2"_s},
        {u"char"_s, {}, {}, {}, false, u"char"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codeAssistColumnType(c.type, c.length, c.precision, c.scale, c.isOld), c.shown);
}

} // namespace

} // namespace qvsub_codeassist_sql_test

// The query builder's catalog statements as the server gets them, and the reads that
// must not fail.
#include "platform/db/dbquery.h"
#include "platform/db/dbscripted.h"
#include "sqleditor/qvsqlbld_load.h"
#include "support/qvtest.h"

#include <QJsonDocument>

namespace qvsqlbld_load_test {

using namespace Qt::StringLiterals;

namespace {

// Compares the complete text, runs of spaces included, so even a change of layout in a catalog
// statement shows up here. The owner and object names stay as parameters, while the database name
// is written into the text and therefore has to be quoted.
TEST(BuilderLoad, CatalogTextsAreExact)
{
    struct Case {
        const char* why;
        QString got;
        QString want;
    };
    // The Azure variant differs from the plain key column statement in reading sys.indexes instead
    // of sysindexes. Quoting doubles each closing bracket and then wraps the name, with no
    // exception for names that already look quoted: a]b gives [a]]b] and [x] gives [[x]]].
    const Case cases[] = {
        {"version", builderVersionSql(), u"select SERVERPROPERTY('productversion')"_s},
        {"default schema", builderDefSchemaSql(),
         u"select default_schema_name from sys.database_principals where name = user_name()"_s},
        {"synonym", builderSynonymSql(u"Sales"_s),
         u"Use [Sales] select base_object_name from sys.synonyms where object_id = object_id(:OWNER + '.' + :NAME)"_s},
        {"columns", builderColumnSql(u"Sales"_s),
         u"Use [Sales] select name from syscolumns where id = object_id(:OWNER + '.' + :NAME) ORDER BY colid"_s},
        {"key columns",
         builderKeyColumnSql(u"Sales"_s, false),
         u"Use [Sales] select b.COLUMN_NAME  from sysobjects a              inner join "
         "INFORMATION_SCHEMA.KEY_COLUMN_USAGE b     on a.name = b.CONSTRAINT_NAME                        inner join "
         "sysindexes c                              on b.CONSTRAINT_NAME  = c.name                       where "
         "a.xtype = N'PK' and TABLE_SCHEMA = :OWNER and TABLE_NAME = :TABLE "_s},
        {"key columns on Azure",
         builderKeyColumnSql(u"Sales"_s, true),
         u"Use [Sales] select b.COLUMN_NAME  from sysobjects a              inner join "
         "INFORMATION_SCHEMA.KEY_COLUMN_USAGE b     on a.name = b.CONSTRAINT_NAME                        inner join "
         "sys.indexes c                             on b.CONSTRAINT_NAME  = c.name                       where "
         "a.xtype = N'PK' and TABLE_SCHEMA = :OWNER and TABLE_NAME = :TABLE "_s},
        {"a closing bracket in the database is doubled", builderUseSql(u"a]b"_s, u"select 1"_s),
         u"Use [a]]b] select 1"_s},
        {"a database that looks bracketed is still quoted", builderUseSql(u"[x]"_s, u"select 1"_s),
         u"Use [[x]]] select 1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.got, c.want);
    }
}

// Malformed JSON isn't reported: Qt returns a null document, whose object() is empty, so a typo in
// a fixture shows up as a session with no scripted statements.
QJsonObject fixture(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Neither read may fail, whatever the server answers. The version falls back to 99 and the default
// schema to dbo, both when the statement raises an error and when its result is unusable.
TEST(BuilderLoad, VersionAndDefaultSchemaFallBack)
{
    struct Case {
        const char* why;
        const char* json;
        int ver;
        QString schema;
    };
    // The version is the number before the first dot, so 15.0.2000.5 gives 15, while x.1 has no
    // number there and gives 99. For version 8 the schema is the login passed in, and that fixture
    // scripts no schema statement. The 99 from a failed version read still takes the path that
    // queries the schema, which is why the last two cases script that statement as well.
    const Case cases[] = {
        {"read", R"js({"statements": [
            {"sql": "select SERVERPROPERTY('productversion')", "columns": [{"name": "", "type": "nvarchar"}], "rows": [["15.0.2000.5"]]},
            {"sql": "select default_schema_name from sys.database_principals where name = user_name()",
             "columns": [{"name": "default_schema_name", "type": "sysname"}], "rows": [["app"]]}]})js",
         15, u"app"_s},
        {"old server: the login", R"js({"statements": [
            {"sql": "select SERVERPROPERTY('productversion')", "columns": [{"name": "", "type": "nvarchar"}], "rows": [["8.00.2039"]]}]})js",
         8, u"sa"_s},
        {"errors", R"js({"statements": [
            {"sql": "select SERVERPROPERTY('productversion')", "error": {"number": 1, "message": "x"}},
            {"sql": "select default_schema_name from sys.database_principals where name = user_name()",
             "error": {"number": 1, "message": "x"}}]})js",
         99, u"dbo"_s},
        {"no number, no row", R"js({"statements": [
            {"sql": "select SERVERPROPERTY('productversion')", "columns": [{"name": "", "type": "nvarchar"}], "rows": [["x.1"]]},
            {"sql": "select default_schema_name from sys.database_principals where name = user_name()",
             "columns": [{"name": "default_schema_name", "type": "sysname"}], "rows": []}]})js",
         99, u"dbo"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new session for each case, so that no scripted answer carries over to the next.
        ScriptedSession db(fixture(c.json), u"builder"_s);
        Query q(&db);
        // The version has to be read first, because readBuilderDefSchema takes it to choose
        // between the login and the query.
        const int ver = readBuilderDBVer(q);
        EXPECT_EQ(ver, c.ver);
        EXPECT_EQ(readBuilderDefSchema(q, ver, u"sa"_s), c.schema);
    }
}

// The field names of a derived table come from the result's column descriptions, not from its
// rows: three rows of data still give just a and b.
TEST(BuilderLoad, DerivedTableFieldsAndIgnoredErrors)
{
    ScriptedSession db(fixture(R"js({"statements": [
        {"sql": "select a, b from big", "columns": [{"name": "a", "type": "int"}, {"name": "b", "type": "int"}],
         "rows": [["1", "2"], ["3", "4"], ["5", "6"]]},
        {"sql": "select nope", "error": {"number": 207, "message": "Invalid column name 'nope'."}}]})js"),
                       u"builder"_s);
    // The same query object serves both reads; the good one comes first, so the empty list after
    // the error also shows that no names from it are left over.
    Query q(&db);
    EXPECT_EQ(readDerivedFields(q, u"select a, b from big"_s), QStringList({u"a"_s, u"b"_s}));
    // An invalid statement gives an empty list instead of an error, so a caller can't tell it from
    // a statement without columns.
    EXPECT_TRUE(readDerivedFields(q, u"select nope"_s).isEmpty());
}

} // namespace

} // namespace qvsqlbld_load_test

#include "sqleditor/qvsqlbld_load.h"

#include "core/qvsub_text.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

// A query closed on every exit, so the next catalog read finds the session free.
class Closing {
public:
    explicit Closing(Query& q) : m_query(q) {}
    ~Closing() { m_query.close(); }
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;

private:
    Query& m_query;
};

void bind(Query& q, const QString& name, const QString& value)
{
    q.paramByName(name).setValue(value);
}

QStringList firstColumn(Query& q)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out.append(q.field(0).asString());
    return out;
}

} // namespace

QString builderUseSql(const QString& database, const QString& statement)
{
    // The name comes from the catalog or the user's text: a "]" in it is doubled.
    return u"Use "_s + BracketIdentifier(database, {.always = true, .raw = true}) + u' ' + statement;
}

QString builderVersionSql()
{
    return u"select SERVERPROPERTY('productversion')"_s;
}

QString builderDefSchemaSql()
{
    return u"select default_schema_name from sys.database_principals where name = user_name()"_s;
}

QString builderSynonymSql(const QString& database)
{
    return builderUseSql(
        database, u"select base_object_name from sys.synonyms where object_id = object_id(:OWNER + '.' + :NAME)"_s);
}

QString builderKeyColumnSql(const QString& database, bool azure)
{
    if (azure) {
        return builderUseSql(database,
                             u"select b.COLUMN_NAME  from sysobjects a              "
                             "inner join INFORMATION_SCHEMA.KEY_COLUMN_USAGE b     "
                             "on a.name = b.CONSTRAINT_NAME                        "
                             "inner join sys.indexes c                             "
                             "on b.CONSTRAINT_NAME  = c.name                       "
                             "where a.xtype = N'PK' and TABLE_SCHEMA = :OWNER and TABLE_NAME = :TABLE "_s);
    }
    return builderUseSql(database,
                         u"select b.COLUMN_NAME  from sysobjects a              "
                         "inner join INFORMATION_SCHEMA.KEY_COLUMN_USAGE b     "
                         "on a.name = b.CONSTRAINT_NAME                        "
                         "inner join sysindexes c                              "
                         "on b.CONSTRAINT_NAME  = c.name                       "
                         "where a.xtype = N'PK' and TABLE_SCHEMA = :OWNER and TABLE_NAME = :TABLE "_s);
}

QString builderColumnSql(const QString& database)
{
    return builderUseSql(database,
                         u"select name from syscolumns where id = object_id(:OWNER + '.' + :NAME) ORDER BY colid"_s);
}

int readBuilderDBVer(Query& query)
{
    try {
        const Closing closing(query);
        query.setSQL(builderVersionSql());
        query.open();
        if (query.isEmpty())
            return 99;
        bool ok = false;
        const int ver = query.field(0).asString().section(u'.', 0, 0).toInt(&ok);
        return ok ? ver : 99;
    } catch (const DbError&) {
        // As the object list's session reads: an unknown version takes the newest catalog.
        return 99;
    }
}

QString readBuilderDefSchema(Query& query, int dbVer, const QString& login)
{
    if (dbVer < 9)
        return login;
    try {
        const Closing closing(query);
        query.setSQL(builderDefSchemaSql());
        query.open();
        return query.isEmpty() ? u"dbo"_s : query.field(0).asString();
    } catch (const DbError&) {
        // Names without a schema resolve as the server's own default would.
        return u"dbo"_s;
    }
}

std::optional<QString> readSynonymBase(Query& query, const QString& database, const QString& schema,
                                       const QString& name)
{
    const Closing closing(query);
    query.setSQL(builderSynonymSql(database));
    bind(query, u"OWNER"_s, schema);
    bind(query, u"NAME"_s, name);
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    return query.field(0).asString();
}

QStringList readKeyColumns(Query& query, const QString& database, const QString& schema, const QString& table,
                           bool azure)
{
    const Closing closing(query);
    query.setSQL(builderKeyColumnSql(database, azure));
    bind(query, u"OWNER"_s, schema);
    bind(query, u"TABLE"_s, table);
    query.open();
    return firstColumn(query);
}

QStringList readColumnNames(Query& query, const QString& database, const QString& schema, const QString& table)
{
    const Closing closing(query);
    query.setSQL(builderColumnSql(database));
    bind(query, u"OWNER"_s, schema);
    bind(query, u"NAME"_s, table);
    query.open();
    return firstColumn(query);
}

// Only the fields are wanted: one row is read and the rest of the result is dropped, so a
// large derived table costs no more than a small one.
QStringList readDerivedFields(Query& query, const QString& statement)
{
    QStringList out;
    try {
        const Closing closing(query);
        query.setSQL(statement);
        query.openFirstRow();
        for (int i = 0; i < query.fieldCount(); ++i)
            out.append(query.field(i).displayLabel());
    } catch (const DbError&) {
        // The box still stands for the user's own text; its error shows when the SQL runs.
        return out;
    }
    return out;
}

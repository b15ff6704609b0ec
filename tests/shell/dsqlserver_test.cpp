/*
 * Checks the SQL Server data module against a scripted session, so no server is needed. Each test
 * lists the statements the session may receive with their answers, wraps them in a Module, calls
 * the data module, and compares both the result and the recorded steps. The connection and the
 * test share one trace, so a test reads it after the call it is about.
 */
#include "shell/dsqlserver.h"
#include "support/qvtest.h"
#include "fobject_fakes_test.h"

#include <QJsonArray>

namespace dsqlserver_test {

using namespace Qt::StringLiterals;

namespace {

QJsonObject column(const QString& type)
{
    return QJsonObject{{u"name"_s, u""_s}, {u"type"_s, type}};
}

// One column; each value a row.
QJsonObject entry(const QString& sql, const QStringList& values, const QString& type = u"nvarchar"_s)
{
    QJsonArray rows;
    for (const QString& v : values)
        rows.append(QJsonArray{v});
    return QJsonObject{{u"sql"_s, sql}, {u"columns"_s, QJsonArray{column(type)}}, {u"rows"_s, rows}};
}

QJsonObject fixture(const QJsonArray& statements)
{
    QJsonArray all = statements;
    // A connect also sends this session set-up statement, so it is added to every fixture; it has
    // neither rows nor an error.
    all.append(QJsonObject{{u"sql"_s, u"SET ANSI_NULLS, ANSI_PADDING, ANSI_WARNINGS, ARITHABORT, CONCAT_NULL_YIELDS_NULL, QUOTED_IDENTIFIER ON"_s}});
    return QJsonObject{{u"statements"_s, all}};
}

// Members are initialised in declaration order, and dm's initialiser copies trace, so trace has to
// stay declared first.
struct Module {
    explicit Module(const QJsonObject& fx)
        : trace(std::make_shared<SessionTrace>()), dm(nullptr, std::make_unique<TracingConnection>(fx, trace))
    {
    }
    std::shared_ptr<SessionTrace> trace;
    TdmSQLServer dm;
};

const QString kVersion = u"select SERVERPROPERTY('productversion')"_s;
const QString kDefSchema =
    u"SELECT default_schema_name   FROM sys.database_principals  WHERE type in ('U', 'S', 'G', 'C', 'K')   AND name = N'o''neil'"_s;

} // namespace

TEST(TdmSQLServer, VersionIsTheMajorNumberOr99)
{
    // "10.50.6000.34" gives 10, the part before the first dot. "abc" has no number and "15" has no
    // dot, and both fall back to 99.
    const std::pair<QString, int> cases[] = {
        {u"10.50.6000.34"_s, 10}, {u"8.00.2039"_s, 8}, {u"abc"_s, 99}, {u"15"_s, 99}};
    for (const auto& [text, major] : cases) {
        SCOPED_TRACE(text.toStdString());
        Module m(fixture({entry(kVersion, {text}, u"sql_variant"_s)}));
        EXPECT_EQ(m.dm.GetDBVersion(0), major);
        EXPECT_EQ(m.trace->steps.last(), kVersion);
    }
    // No connection can be made for this module, and a server error on the version query follows
    // below; both give 99 instead of an exception.
    TdmSQLServer unreachable(nullptr);
    unreachable.Connection().setParam(u"Server"_s, u"scripted:none"_s);
    EXPECT_EQ(unreachable.GetDBVersion(0), 99);
    Module failing(fixture({QJsonObject{{u"sql"_s, kVersion}, {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"message"_s, u"x"_s}}}}}));
    EXPECT_EQ(failing.dm.GetDBVersion(0), 99);
}

TEST(TdmSQLServer, DefaultSchemaQuotesTheUserAndTellsNoRowFromAnError)
{
    Module found(fixture({entry(u"select User_Name()"_s, {u"o'neil"_s}),
                          entry(kDefSchema, {u"sales"_s})}));
    EXPECT_EQ(found.dm.GetDefSchema(), u"sales"_s);
    EXPECT_TRUE(found.trace->steps.last().endsWith(u"N'o''neil'"_s));

    // The query succeeds with zero rows here, which gives an empty schema, not the "dbo" that a
    // failed query gives.
    Module none(fixture({entry(u"select User_Name()"_s, {u"o'neil"_s}), entry(kDefSchema, {})}));
    EXPECT_EQ(none.dm.GetDefSchema(), QString()) << "a user without a row has no default schema";

    // User_Name() fails, so the login user becomes "dbo"; the schema query is then built with
    // N'dbo', fails too, and the schema also becomes "dbo".
    Module broken(fixture({QJsonObject{{u"sql"_s, u"select User_Name()"_s}, {u"error"_s, QJsonObject{{u"number"_s, 229}, {u"message"_s, u"x"_s}}}},
                           QJsonObject{{u"sql"_s, u"SELECT default_schema_name   FROM sys.database_principals  WHERE type in ('U', 'S', 'G', 'C', 'K')   AND name = N'dbo'"_s},
                                       {u"error"_s, QJsonObject{{u"number"_s, 229}, {u"message"_s, u"x"_s}}}}}));
    EXPECT_EQ(broken.dm.GetLoginUser(), u"dbo"_s);
    EXPECT_EQ(broken.dm.GetDefSchema(), u"dbo"_s);
}

TEST(TdmSQLServer, DriverNameNeverConnects)
{
    Module m(fixture({}));
    EXPECT_EQ(m.dm.GetSQLDriverName(), QString());
    EXPECT_TRUE(m.trace->steps.isEmpty()) << "asking a closed connection must not open it";
    m.dm.Connection().open();
    EXPECT_EQ(m.dm.GetSQLDriverName(), u"scripted"_s);
}

TEST(TdmSQLServer, SessionSetUpFollowsEveryConnectOfASqlServerConnectionOnly)
{
    Module m(fixture({}));
    m.dm.Connection().open();
    m.dm.Connection().setParam(u"Database"_s, u"Sales"_s);
    m.dm.Connection().open();
    // value(1) gives an empty string when the step is missing, so a missing set-up fails the
    // checks below instead of reading past the list.
    const QString set = m.trace->steps.value(1);
    EXPECT_TRUE(set.startsWith(u"SET ANSI_NULLS"_s));
    // Opening again with another database is a full reconnect, and the settings belong to a
    // session, so the same SET has to follow the second connect.
    EXPECT_EQ(m.trace->steps, (QStringList{u"connect "_s, set, u"disconnect"_s, u"connect Sales"_s, set}));

    Module other(fixture({}));
    other.dm.Connection().setParam(u"DriverID"_s, u"ODBC"_s);
    other.dm.Connection().open();
    EXPECT_EQ(other.trace->steps, QStringList{u"connect "_s}) << "not sent to other drivers";
}

} // namespace dsqlserver_test

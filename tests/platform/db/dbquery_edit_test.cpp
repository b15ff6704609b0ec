// Edits of a result posted through generated statements: identity values read back, dates
// bound typed, keys of tables in another database. Each scenario runs on the scripted
// session and, through unixODBC and FreeTDS, on the loopback TDS test server.
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include "platform/db/dbquery.h"
#include "platform/db/dbscripted.h"

#include <QJsonArray>

namespace dbquery_edit_test {

using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/"_s + name;
}

void openEditable(Query& q, const QString& sql)
{
    q.setReadOnly(false);
    q.setSQL(sql);
    q.open();
    ASSERT_TRUE(q.canModify()) << sql.toStdString();
}

void insertReadsTheIdentityBack(Connection& db)
{
    Query q(&db);
    openEditable(q, u"select id, cust from dbo.Orders"_s);
    q.append();
    q.fieldByName(u"cust"_s).setAsString(u"N"_s);
    q.post();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName(u"id"_s).asString(), u"43"_s);
    // The new record is found again by the value the server gave it.
    q.edit();
    q.fieldByName(u"cust"_s).setAsString(u"M"_s);
    q.post();
    EXPECT_EQ(q.fieldByName(u"cust"_s).asString(), u"M"_s);
}

void datesAreBoundTyped(Connection& db)
{
    Query q(&db);
    openEditable(q, u"select at, day, note from dbo.Events"_s);
    q.edit();
    q.fieldByName(u"day"_s).setAsString(u"2024/03/04"_s);
    q.post();
    EXPECT_EQ(q.fieldByName(u"day"_s).value().toDate(), QDate(2024, 3, 4));
}

// Renames the one record of a table's result; the fixture expects the UPDATE keyed by id.
void renameTheRecord(Connection& db, const QString& table, const QString& name)
{
    Query q(&db);
    openEditable(q, u"select * from "_s + table);
    q.edit();
    q.fieldByName(u"name"_s).setAsString(name);
    q.post();
    EXPECT_EQ(q.fieldByName(u"name"_s).asString(), name);
}

class ScriptedEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness = ScriptedBackEnd::setFailureHandler([this](const QString& text) { reported << text; });
    }
    void TearDown() override
    {
        EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
        ScriptedBackEnd::setFailureHandler(harness);
    }
    // The values bound to the last statement whose text starts with `prefix`.
    static std::vector<QVariant> boundTo(ScriptedSession& db, const QString& prefix)
    {
        for (auto it = db.calls().rbegin(); it != db.calls().rend(); ++it)
            if (it->sql.startsWith(prefix))
                return it->params;
        ADD_FAILURE() << "nothing sent starting with " << prefix.toStdString();
        return {};
    }

    std::function<void(const QString&)> harness;
    QStringList reported;
};

TEST_F(ScriptedEdits, InsertSendsTheIdentityReadBackAndTheNewRecordCanBeEdited)
{
    ScriptedSession db(fixture(u"edit-v13.json"_s));
    insertReadsTheIdentityBack(db);
    const std::vector<QVariant> where = boundTo(db, u"UPDATE [dbo].[Orders]"_s);
    ASSERT_EQ(where.size(), 2u);
    EXPECT_EQ(where[1].toLongLong(), 43);
}

TEST_F(ScriptedEdits, DateKeyAndDateValueAreBoundAsDatesNotText)
{
    ScriptedSession db(fixture(u"edit-v13.json"_s));
    datesAreBoundTyped(db);
    const std::vector<QVariant> bound = boundTo(db, u"UPDATE [dbo].[Events]"_s);
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[0].metaType().id(), QMetaType::QDate);
    EXPECT_EQ(bound[0].toDate(), QDate(2024, 3, 4));
    EXPECT_EQ(bound[1].metaType().id(), QMetaType::QDateTime);
    EXPECT_EQ(bound[1].toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 123), Qt::UTC));
}

// Bound dates match a fixture's text by what they say, as on the TDS test server.
TEST_F(ScriptedEdits, FixtureDatesMatchBoundDatesWhateverTheirForm)
{
    ScriptedSession db(fixture(u"edit-v13.json"_s));
    Query q(&db);
    q.setSQL(u"select :D as d, :T as t"_s);
    q.paramByName(u"D"_s).setValue(QDate(2024, 3, 4));
    q.paramByName(u"T"_s).setValue(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_F(ScriptedEdits, TableOfAnotherDatabaseGetsItsKeyFromThatCatalog)
{
    for (const char* name : {"edit-v13.json", "edit-v8.json"}) {
        SCOPED_TRACE(name);
        ScriptedSession db(fixture(QString::fromLatin1(name)));
        renameTheRecord(db, u"DB2.dbo.T"_s, u"b"_s);
            // The UPDATE names the row by its key alone.
        EXPECT_EQ(boundTo(db, u"UPDATE [DB2]"_s).size(), 2u);
    }
    ScriptedSession db(fixture(u"edit-v13.json"_s));
    renameTheRecord(db, u"DB1.dbo.T"_s, u"c"_s);
    for (const ScriptedCall& c : db.calls())
        EXPECT_FALSE(c.sql.contains(u"sys.indexes"_s)) << c.sql.toStdString();
}

class TdsEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!TdsTestServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        server = std::make_unique<TdsTestServer>(fixture(u"edit-v13.json"_s));
        ASSERT_TRUE(server->running()) << server->error().toStdString();
        db = server->connection();
    }
    void TearDown() override
    {
        if (server) {
            EXPECT_TRUE(server->takeUnexpected().isEmpty());
        }
    }
    // The RPC that carried the statement starting with `prefix`.
    QJsonObject rpcOf(const QString& prefix) const
    {
        for (const QJsonObject& rpc : server->requests(u"rpc"_s))
            if (rpc.value(u"sql"_s).toString().startsWith(prefix))
                return rpc;
        ADD_FAILURE() << "no statement starting with " << prefix.toStdString();
        return {};
    }

    std::unique_ptr<TdsTestServer> server;
    std::unique_ptr<Connection> db;
};

TEST_F(TdsEdits, InsertReadsTheIdentityBackInItsOwnBatch)
{
    insertReadsTheIdentityBack(*db);
    EXPECT_EQ(rpcOf(u"INSERT"_s).value(u"sql"_s).toString(),
              u"INSERT INTO [dbo].[Orders] ([cust]) VALUES (@P1);\nSELECT SCOPE_IDENTITY()"_s);
}

TEST_F(TdsEdits, DatesTravelAsDateAndDateTimeParameters)
{
    datesAreBoundTyped(*db);
    const QJsonArray params = rpcOf(u"UPDATE [dbo].[Events]"_s).value(u"params"_s).toArray();
    ASSERT_EQ(params.size(), 4);   // statement, declarations, the two values
    EXPECT_EQ(params[2].toObject().value(u"type"_s).toString(), u"date"_s);
    EXPECT_EQ(params[3].toObject().value(u"type"_s).toString(), u"datetime2"_s);
    EXPECT_EQ(params[3].toObject().value(u"value"_s).toString(), u"2024-01-02 03:04:05.1230000"_s);
}

TEST_F(TdsEdits, TableOfAnotherDatabaseGetsItsKeyFromThatCatalog)
{
    renameTheRecord(*db, u"DB2.dbo.T"_s, u"b"_s);
    renameTheRecord(*db, u"DB1.dbo.T"_s, u"c"_s);
}

} // namespace

} // namespace dbquery_edit_test

// What the layer keeps to over FreeTDS, checked against the loopback TDS test server: logon
// values arrive as typed, every message of a batch arrives in order, and every error raises.
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"

#include <QJsonObject>

namespace dbodbc_freetds_rules_test {

using namespace Qt::StringLiterals;

namespace {

// Starts a loopback TDS server from a fixture for each test and drives the database layer against
// it through Connection and Query. The logon test opens a new connection per awkward value and
// compares it with what the server recorded. The other tests share one connection, which their
// first query opens, and check the messages, row counts, statuses and DbError that a batch or
// parameter array leaves behind.
class FreeTdsRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so no test meets the null
        // server and db.
        QString why;
        if (!TdsTestServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        server = std::make_unique<TdsTestServer>(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/tds-rules.json"_s);
        ASSERT_TRUE(server->running()) << server->error().toStdString();
        db = server->connection();
    }

    // The texts of a query's messages, and of those its callback heard, which must agree.
    static QStringList texts(const Query& q, const QStringList& heard)
    {
        QStringList kept;
        for (const DbMessage& m : q.messages())
            kept << m.text;
        EXPECT_EQ(kept, heard) << "the callback heard other messages";
        return kept;
    }

    // Declared before db so that it is destroyed after it: the connection goes while its server
    // still exists.
    std::unique_ptr<TdsTestServer> server;
    std::unique_ptr<Connection> db;
};

TEST_F(FreeTdsRules, LogonValuesArriveAsTypedOrAreRefusedBeforeConnecting)
{
    // The values hold characters with a meaning in an ODBC connection string. Put between braces
    // without escaping, "x};Port=5000;" would end at its own brace and leave Port=5000 as a
    // separate attribute.
    struct Hostile { const char* why; QString value; };
    const Hostile values[] = {
        {"\"};\" then an attribute", u"x};Port=5000;"_s}, {"\"};\" then APP", u"x};APP=y;"_s},
        {"inner \"}\"", u"a}b"_s}, {"lone \"{\"", u"{"_s}, {"braced whole", u"{a}"_s},
        {"\"=\"", u"a=b"_s}, {"\";\"", u"a;b"_s}, {"blanks at the ends", u"  x  "_s},
        {"Japanese", u"日本語"_s}, {"Japanese with \"};\"", u"日本};語"_s}};
    const QString params[] = {u"User_Name"_s, u"Password"_s, u"Database"_s};
    for (const QString& param : params) {
        for (const Hostile& h : values) {
            SCOPED_TRACE(param.toStdString() + ": " + h.why);
            // Counted before the attempt, so that a refusal on the client can be told from a logon
            // the server received and turned down.
            const int loginsBefore = int(server->requests(u"login"_s).size());
            auto c = server->connection();
            c->setParam(param, h.value);
            // A user name or password passes either way, by arriving unchanged or by being refused
            // here. A database name has to arrive.
            try {
                c->open();
            } catch (const DbError& e) {
                // Refused here, never sent altered: the server saw no logon.
                EXPECT_FALSE(e.fromServer());
                EXPECT_EQ(int(server->requests(u"login"_s).size()), loginsBefore) << e.message().toStdString();
                EXPECT_NE(param, u"Database"_s) << "any database name can travel";
                continue;
            }
            const QJsonObject login = server->lastLogin();
            // Checked for every value, because a value that broke out of its braces could replace
            // another attribute: "x};APP=y;" would show up here as y.
            EXPECT_EQ(login.value(u"app"_s).toString(), c->param(u"ApplicationName"_s));
            if (param == u"User_Name"_s) {
                EXPECT_EQ(login.value(u"user"_s).toString(), h.value);
            } else if (param == u"Password"_s) {
                EXPECT_EQ(login.value(u"password"_s).toString(), h.value);
            }
            Query q(c.get());
            q.setSQL(u"select 1 as ok"_s);
            q.open();
            // The database is checked on the batch just run, so the test sees the name the session
            // works under.
            if (param == u"Database"_s) {
                EXPECT_EQ(server->requests(u"batch"_s).back().value(u"database"_s).toString(), h.value);
            }
        }
    }
}

TEST_F(FreeTdsRules, EveryMessageOfABatchArrivesInOrderWithBlockFetches)
{
    // rows is the count of the result set the query holds after open, so two selects of one row
    // each give 1, not 2.
    struct Case { const char* sql; QStringList messages; int rows; };
    const Case cases[] = {
        {"print 'a'; select 1 as x; print 'b'; select 2 as y", {u"a"_s, u"b"_s}, 1},
        {"raiserror('n', 10, 1) with nowait; select 1 as x; print 'tail'", {u"n"_s, u"tail"_s}, 1},
        {"select id from dbo.Ids300; print 'after 300'", {u"after 300"_s}, 300},   // a short last block
        {"select id from dbo.Ids512; print 'after 512'", {u"after 512"_s}, 512},   // full blocks only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Query q(db.get());
        QStringList heard;
        // Set before open, since messages are delivered while the batch runs.
        q.setMessageCallback([&](const DbMessage& m) { heard << m.text; });
        q.setSQL(QString::fromUtf8(c.sql));
        q.open();
        EXPECT_EQ(q.recordCount(), c.rows);
        EXPECT_EQ(texts(q, heard), c.messages);
    }
}

TEST_F(FreeTdsRules, ABatchWhoseSecondStatementFailsRaisesItsError)
{
    Query ins(db.get());
    ins.setParamCreation(false);
    ins.setSQL(u"insert into dbo.Log (msg) values ('x'); select * from missing"_s);
    try {
        ins.execSQL();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.native(), 208);
        EXPECT_TRUE(e.fromServer());
    }
    // The insert took effect before the second statement failed, so its row is still counted
    // although the call raised.
    EXPECT_EQ(ins.rowsAffected(), 1);

    Query sel(db.get());
    sel.setSQL(u"select 1 as a; select * from missing"_s);
    EXPECT_THROW(sel.open(), DbError);
    ASSERT_TRUE(sel.isOpen());   // the first result stays beside the error
    EXPECT_EQ(sel.field(0).asInteger(), 1);

    // An error before a result set is an error, whatever the driver returns with it.
    Query first(db.get());
    first.setParamCreation(false);
    // Severity 16 makes this an error, while the raiserror with severity 10 in the message test is
    // only a message. An error raised from a text has number 50000.
    first.setSQL(u"raiserror('bad', 16, 1); select 1 as x"_s);
    try {
        first.openOrExecute();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.native(), 50000);
    }

    Query ok(db.get());   // the session goes on
    ok.setSQL(u"select 1 as ok"_s);
    ok.open();
    EXPECT_EQ(ok.field(0).asInteger(), 1);
}

TEST_F(FreeTdsRules, AFailedSetOfAnArrayFailsTheRunAndTheStatusesTellWhatWasApplied)
{
    Query q(db.get());
    q.setSQL(u"insert into dbo.Keys (id) values (:ID)"_s);
    q.params().setArraySize(10);
    // Set i carries id i, so the sets insert the ids 0 to 9.
    for (int i = 0; i < 10; ++i)
        q.params()[0].setValueAt(i, i);
    try {
        q.execute(10);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.native(), 2627);
        EXPECT_TRUE(e.fromServer());
    }
    using S = ParamRowStatus;
    std::vector<S> expected(10, S::Success);
    // The index counts from zero: the fifth set, with id 4, is the one refused as a duplicate key.
    // Sets 5 to 9 still run after it, which leaves 10 - 1 = 9 rows affected.
    expected[4] = S::Error;
    EXPECT_EQ(q.rowStatus(), expected);
    EXPECT_EQ(q.rowsAffected(), 9);
}

} // namespace

} // namespace dbodbc_freetds_rules_test

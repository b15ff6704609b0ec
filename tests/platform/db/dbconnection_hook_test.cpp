// The post-connect hook: session set-up after every physical connect.
#include "platform/db/dbquery.h"
#include "platform/db/dbscripted.h"
#include "support/qvtest.h"

namespace dbconnection_hook_test {

using namespace Qt::StringLiterals;

namespace {
// QV_TEST_DATA_DIR has to be a string literal from the build, as QStringLiteral accepts nothing
// else.
QString basicFixture()
{
    return QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/scripted-basic.json"_s;
}
}

TEST(PostConnectHook, RunsAfterEveryConnectBeforeTheStatementThatCausedIt)
{
    ScriptedSession db(basicFixture());
    QStringList seen;
    // The hook and the test write to the same list, so its order shows which came first.
    db.setPostConnectHook([&seen](Connection& c) {
        seen << u"hook"_s;
        EXPECT_TRUE(c.connected());
    });
    Query q(&db);
    q.setSQL(u"select SERVERPROPERTY('productversion')"_s);
    q.open();
    seen << u"query"_s;
    // With the session closed, the second q.open() has to connect again, which brings the second
    // "hook" entry.
    db.setParam(u"Database"_s, u"Sales"_s);   // closes the session
    q.open();
    seen << u"query"_s;
    EXPECT_EQ(seen, (QStringList{u"hook"_s, u"query"_s, u"hook"_s, u"query"_s}));
}

TEST(PostConnectHook, AFailingSetUpFailsTheConnect)
{
    ScriptedSession db(basicFixture());
    // The exception thrown in the hook has to come out of open() itself.
    db.setPostConnectHook([](Connection&) { throw DbError::client(u"set-up refused"_s); });
    EXPECT_THROW(db.open(), DbError);
    EXPECT_FALSE(db.connected()) << "a session without its set-up is not kept";
}

} // namespace dbconnection_hook_test

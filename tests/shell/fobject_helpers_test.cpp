// The shared SQL helpers for real: on the SQLite ODBC driver, and the whole window on
// FreeTDS against the loopback TDS test server.
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/db/dbquery.h"
#include "platform/db/sqliteodbc.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/shell_sql.h"
#include "support/qvtest.h"
#include "support/sqlitecatalog.h"
#include "support/tdsserver/tdstestserver.h"
#include "fobject_fakes_test.h"

#include <QJsonArray>
#include <QTest>

namespace fobject_helpers_test {

using namespace Qt::StringLiterals;

namespace {

// The SQLite driver with the server's database list answered from a fixture: the tree that
// every connection window builds when it opens asks for it, and SQLite has no such catalog.
std::unique_ptr<Connection> sqliteWithDatabaseList(const SqliteOdbc& sqlite)
{
    // The fixture's statements are narrowed to those whose text equals the database list query
    // exactly. The rest of the catalog object is kept, because insert replaces the value under an
    // existing key.
    QJsonObject catalog = readFixture(u"fobject-v13.json"_s);
    QJsonArray list;
    for (const QJsonValue& e : catalog.value(u"statements"_s).toArray())
        if (e.toObject().value(u"sql"_s).toString() == DatabaseListSql(ServerKind{}))
            list.append(e);
    catalog.insert(u"statements"_s, list);
    return std::make_unique<SqliteCatalogConnection>(catalog, *sqlite.connect());
}

// Runs the window's SQL helpers against a real SQLite file. SetUp opens the window on that file,
// the tests write through ExecuteSQL, and values() reads the outcome back through OpenSQL, so both
// directions pass through the code under test.
class HelpersOnSqlite : public WindowTest {
protected:
    void SetUp() override
    {
        // A skip inside SetUp returns at once and GoogleTest then leaves out the test body, so w
        // is not used while it is still null.
        if (!SqliteOdbc::driverInstalled())
            GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        WindowTest::SetUp();
        // The SQL Server reads of the logon fail on SQLite and are skipped as on a server
        // that refuses them.
        w = TfrmObject::Create(*main, sqlite.databaseFile(), u"sa"_s, u"pw"_s, u"srv"_s,
                               sqliteWithDatabaseList(sqlite));
    }
    QStringList values(const QString& sql)
    {
        // The query comes back by reference and belongs to the window. The texts are therefore
        // copied into out first and the query is closed afterwards, so that no open result is left
        // for the next call.
        Query& q = w->OpenSQL(sql);
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.cellText(r, 0).toString();
        q.close();
        return out;
    }

    // A member rather than a local of SetUp, because the window opened on its database file is
    // still in use while the test body runs.
    SqliteOdbc sqlite;
    TfrmObject* w = nullptr;
};

} // namespace

TEST_F(HelpersOnSqlite, ScriptStopsAtTheFailingBatchUnlessErrorsAreIgnored)
{
    // The separator appears as GO, as go and with blanks around it, which makes four batches:
    // create, insert 1, the failing insert, insert 3. The third one throws, so the value 3 is
    // missing from the table while 1 is there.
    const QStringList script{u"create table t (a int, name text)"_s, u"GO"_s, u"insert into t values (1, 'one')"_s,
                             u"  go  "_s,   u"insert into nosuch values (2)"_s,    u"go"_s,
                             u"insert into t values (3, 'three')"_s};
    EXPECT_THROW(w->ExecuteSQL(script, false), DbError);
    EXPECT_EQ(values(u"select a from t order by a"_s), QStringList{u"1"_s}) << "earlier batches stay applied";

    // With errors ignored the middle batch still fails, but the loop goes on to insert 5. The
    // expected 1, 4, 5 also confirms that the 3 of the first script was not sent late.
    w->ExecuteSQL(QStringList{u"insert into t values (4, 'four')"_s, u"go"_s, u"insert into nosuch values (2)"_s,
                              u"go"_s, u"insert into t values (5, 'five')"_s},
                  true);
    EXPECT_EQ(values(u"select a from t order by a"_s), (QStringList{u"1"_s, u"4"_s, u"5"_s}));

    // Were :x taken for a parameter marker or {fn y} for an ODBC escape, the statement would fail
    // or store another text. Reading the name back shows that neither happened.
    w->ExecuteSQL(u"insert into t values (6, ':x {fn y}')"_s);
    EXPECT_EQ(values(u"select name from t where a = 6"_s), QStringList{u":x {fn y}"_s})
        << "a colon and braces go to the server as written";
}

TEST_F(HelpersOnSqlite, OpenSQLBindsValuesByPosition)
{
    w->ExecuteSQL(QStringList{u"create table t (a int, name text)"_s, u"go"_s, u"insert into t values (1, 'one')"_s,
                              u"go"_s, u"insert into t values (2, 'two')"_s, u"go"_s, u"insert into t values (5, 'five')"_s},
                  false);
    // The values come as a bare list without names, five for the first marker and one for the
    // second. The rows are ordered by a, so 1 comes before 5 although its name was passed last.
    Query& q = w->OpenSQL(u"select a from t where name = :FIRST or name = :SECOND order by a"_s,
                          {u"five"_s, u"one"_s});
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.cellText(0, 0).toString(), u"1"_s);
    EXPECT_EQ(q.cellText(1, 0).toString(), u"5"_s);
    // A surplus value has to raise an error rather than be dropped silently, and the general query
    // must be closed after the throw, so a caller that catches the error finds it ready for the
    // next statement.
    EXPECT_THROW(w->OpenSQL(u"select a from t where name = :ONLY"_s, {u"one"_s, u"two"_s}), DbError)
        << "more values than markers";
    EXPECT_FALSE(w->dmSQLServer()->qryGeneral().isOpen());
}

TEST_F(WindowTest, ListFillersSortAndBindTheSchema)
{
    // Fixed before any statement text is built, so that the texts registered here and those the
    // window sends later are made under the same option.
    Option.UseLowerName = false;
    const QString objects = ObjectListSql(ServerKind{13, false}, u"Sales"_s, u"TABLE"_s, false);
    QJsonObject fx = readFixture(u"fobject-v13.json"_s);
    QJsonArray statements = fx.value(u"statements"_s).toArray();
    const QJsonArray nameColumn{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}};
    // The same statement is registered twice and told apart by its bound parameter: % answers no
    // rows, dbo answers three. A blank schema that was bound as anything else would not meet this
    // empty answer.
    statements.append(QJsonObject{{u"sql"_s, objects}, {u"params"_s, QJsonArray{u"%"_s}}, {u"columns"_s, nameColumn},
                                  {u"rows"_s, QJsonArray{}}});
    // The rows arrive as b, C, a. A sort by character code would put C first, so the expected a,
    // b, C shows that case is disregarded.
    statements.append(QJsonObject{{u"sql"_s, objects}, {u"params"_s, QJsonArray{u"dbo"_s}}, {u"columns"_s, nameColumn},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"b"_s}, QJsonArray{u"C"_s}, QJsonArray{u"a"_s}}}});
    statements.append(QJsonObject{{u"sql"_s, FileGroupListSql()}, {u"columns"_s, nameColumn},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"PRIMARY"_s}, QJsonArray{u"ARCHIVE"_s}}}});
    fx.insert(u"statements"_s, statements);
    fx = answering(fx, DatabaseListSql(ServerKind{13, false}),
                   QJsonObject{{u"rows"_s, QJsonArray{QJsonArray{u"sales"_s}, QJsonArray{u"Master"_s}, QJsonArray{u"model"_s}}}});
    auto trace = std::make_shared<SessionTrace>();
    auto* w = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s, std::make_unique<TracingConnection>(fx, trace));

    // The list starts with an entry to show that a filler empties it even when the server returns
    // no row.
    QStringList list{u"stale"_s};
    w->GetObject(list, u"Sales"_s, u"  "_s, u"TABLE"_s);
    EXPECT_TRUE(list.isEmpty()) << "an empty schema binds %, which names no schema";
    w->GetObject(list, u"Sales"_s, u"dbo"_s, u"TABLE"_s);
    EXPECT_EQ(list, (QStringList{u"a"_s, u"b"_s, u"C"_s}));
    w->GetDatabase(list);
    EXPECT_EQ(list, (QStringList{u"Master"_s, u"model"_s, u"sales"_s})) << "sorted without regard to case";
    w->GetFileGroup(list);
    EXPECT_EQ(list, (QStringList{u"PRIMARY"_s, u"ARCHIVE"_s})) << "in the server's order";
    // The session is version 13 and the threshold is 9, so the first of the two texts is chosen.
    EXPECT_EQ(w->VerStr(9, u"new"_s, u"old"_s), u"new"_s);
    // Order is a T-SQL keyword and could not follow use without its brackets.
    EXPECT_EQ(w->Use(u"Order"_s), u"use [Order]\r\n"_s);
}

TEST_F(WindowTest, OpensOnFreeTdsWithTheSessionSetUpAfterEveryLogin)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    TdsTestServer server(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fobject-tds.json"_s);
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    // The database argument is empty, so the window has to learn from the server which database
    // the login landed in. The checks below expect it to find Sales and to show it in the title.
    auto* w = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    EXPECT_EQ(w->DBVer(), 15) << "the version arrives as sql_variant";
    EXPECT_FALSE(w->IsAzure());
    EXPECT_EQ(w->g_DataBase, u"Sales"_s);
    EXPECT_EQ(w->g_UserID, u"sa"_s);
    EXPECT_EQ(w->g_Schema, u"dbo"_s);
    EXPECT_EQ(w->MYSID, 51);
    EXPECT_EQ(w->windowTitle(), u"オブジェクトリスト - sa @ "_s + server.serverName() + u".Sales"_s);
    EXPECT_FALSE(w->dmSQLServer()->GetSQLDriverName().isEmpty());

    // Each login (the second moved to the login's database) is followed by the set-up
    // before any statement of the program.
    int logins = 0;
    // Walks the server's request log in order as a small state machine: a login clears the flag,
    // the set-up statement sets it, and a select that meets a cleared flag is reported together
    // with its text.
    bool setUp = true;
    for (const QJsonObject& r : server.requests()) {
        const QString kind = r.value(u"kind"_s).toString();
        const QString sql = r.value(u"sql"_s).toString();
        if (kind == u"login"_s) {
            ++logins;
            setUp = false;
        } else if (sql == SessionSetupSql()) {
            setUp = true;
        } else if (sql.startsWith(u"select"_s, Qt::CaseInsensitive)) {
            EXPECT_TRUE(setUp) << sql.toStdString() << " ran before the session set-up";
        }
    }
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(server.lastLogin().value(u"database"_s).toString(), u"Sales"_s);
    // The test server is a local that is destroyed at the end of this body, while the window is
    // not deleted here and would otherwise still hold a connection to it.
    w->dmSQLServer()->Connection().close();   // before the server goes
}

} // namespace fobject_helpers_test

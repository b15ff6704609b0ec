// Edits of a result posted through generated statements: identity values read back, dates
// bound typed, keys of tables in another database. Each scenario runs on the scripted
// session and, through unixODBC and FreeTDS, on the loopback TDS test server.
#include "support/describefixture.h"
#include "support/fixturejson.h"
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include "platform/db/dbquery.h"
#include "platform/db/dbscripted.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace dbquery_edit_test {

using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/"_s + name;
}

// edit-v13.json with SQL Server's descriptions of its editable results.
QString editV13()
{
    static const FixtureFile file = [] {
        QFile f(fixture(u"edit-v13.json"_s));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonObject fx = QJsonDocument::fromJson(f.readAll()).object();
        QJsonArray st = fx.value(u"statements"_s).toArray();
        st.append(describeResultEntry(u"select id, cust from dbo.Orders"_s, u"DB1"_s, u"dbo"_s,
                                      {{u"id"_s, u"int"_s, u"Orders"_s, u"id"_s, true, true},
                                       {u"cust"_s, u"nvarchar(10)"_s, u"Orders"_s, u"cust"_s}}));
        st.append(describeResultEntry(u"select at, day, note from dbo.Events"_s, u"DB1"_s, u"dbo"_s,
                                      {{u"at"_s, u"datetime"_s, u"Events"_s, u"at"_s, true},
                                       {u"day"_s, u"date"_s, u"Events"_s, u"day"_s},
                                       {u"note"_s, u"nvarchar(10)"_s, u"Events"_s, u"note"_s}}));
        for (const QString& db : {u"DB1"_s, u"DB2"_s})
            st.append(describeResultEntry(u"select * from "_s + db + u".dbo.T"_s, db, u"dbo"_s,
                                          {{u"id"_s, u"int"_s, u"T"_s, u"id"_s, true},
                                           {u"name"_s, u"nvarchar(10)"_s, u"T"_s, u"name"_s}}));
        fx.insert(u"statements"_s, st);
        return FixtureFile(fx);
    }();
    return file.path();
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
    ScriptedSession db(editV13());
    insertReadsTheIdentityBack(db);
    const std::vector<QVariant> where = boundTo(db, u"UPDATE [dbo].[Orders]"_s);
    ASSERT_EQ(where.size(), 2u);
    EXPECT_EQ(where[1].toLongLong(), 43);
}

TEST_F(ScriptedEdits, DateKeyAndDateValueAreBoundAsDatesNotText)
{
    ScriptedSession db(editV13());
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
    ScriptedSession db(editV13());
    Query q(&db);
    q.setSQL(u"select :D as d, :T as t"_s);
    q.paramByName(u"D"_s).setValue(QDate(2024, 3, 4));
    q.paramByName(u"T"_s).setValue(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_F(ScriptedEdits, TableOfAnotherDatabaseGetsItsKeyFromThatCatalog)
{
    for (const QString& path : {editV13(), fixture(u"edit-v8.json"_s)}) {
        SCOPED_TRACE(path.toStdString());
        ScriptedSession db(path);
        renameTheRecord(db, u"DB2.dbo.T"_s, u"b"_s);
            // The UPDATE names the row by its key alone.
        EXPECT_EQ(boundTo(db, u"UPDATE [DB2]"_s).size(), 2u);
    }
    ScriptedSession db(editV13());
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
        server = std::make_unique<TdsTestServer>(editV13());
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

// ---- which column an edit writes ---------------------------------------------------------
// dbo.t (id int primary key, a nvarchar(10), b nvarchar(10)) holding (1, 'A1', 'B1'), and
// dbo.t2 (id int primary key, c AS id * 2) beside it. SQL Server 2012 and later describe each
// statement; older servers leave the layer to the statement's own column list.

struct SourceCase {
    const char* why;
    QString sql;
    std::vector<QJsonObject> columns;        // the result's columns
    QJsonArray row;
    std::vector<DescribedColumn> described;  // what SQL Server 2012+ says of them
    QString edited;                          // the column typed into (by label); empty: none can be
    QString update;                          // the statement sent; empty: the field refuses the value
    QJsonArray params;
};

QJsonObject col(const QString& name, const QString& type)
{
    return QJsonObject{{u"name"_s, name}, {u"type"_s, type}};
}

std::vector<SourceCase> sourceCases()
{
    const DescribedColumn id{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true};
    const DescribedColumn hiddenId{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true, false, false, true};
    return {
        {"an alias naming another column writes the column it shows",
         u"select id, a as b from dbo.t"_s, {col(u"id"_s, u"int"_s), col(u"b"_s, u"nvarchar"_s)}, {1, u"A1"_s},
         {id, {u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}},
         u"b"_s, u"UPDATE [dbo].[t] SET [a] = :P1 WHERE [id] = :P2"_s, {u"X1"_s, 1}},
        {"swapped aliases write where the user typed",
         u"select a as b, b as a from dbo.t"_s, {col(u"b"_s, u"nvarchar"_s), col(u"a"_s, u"nvarchar"_s)},
         {u"A1"_s, u"B1"_s},
         {{u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"b"_s}, hiddenId},
         u"b"_s, u"UPDATE [dbo].[t] SET [a] = :P1 WHERE [a] = :P2 AND [b] = :P3"_s, {u"X1"_s, u"A1"_s, u"B1"_s}},
        {"an expression is read-only, the plain column beside it is written",
         u"select id, a, cast(id * 1.25 as decimal(10,2)) as amt from dbo.t"_s,
         {col(u"id"_s, u"int"_s), col(u"a"_s, u"nvarchar"_s),
          QJsonObject{{u"name"_s, u"amt"_s}, {u"type"_s, u"decimal"_s}, {u"precision"_s, 10}, {u"scale"_s, 2}}},
         {1, u"A1"_s, u"1.25"_s},
         {id, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}, {u"amt"_s, u"decimal(10,2)"_s, QString(), QString()}},
         u"amt"_s, QString(), {}},
        {"a description that names no source for any column reads the statement's column list",
         u"select id, b from dbo.t"_s, {col(u"id"_s, u"int"_s), col(u"b"_s, u"nvarchar"_s)}, {1, u"B1"_s},
         {{u"id"_s, u"int"_s, QString(), QString()}, {u"b"_s, u"nvarchar(10)"_s, QString(), QString()}},
         u"b"_s, u"UPDATE [dbo].[t] SET [b] = :P1 WHERE [id] = :P2"_s, {u"X1"_s, 1}},
    };
}

// The fixture of the cases: with the server's descriptions from version 11 on.
QJsonObject sourceFixture(const QString& version)
{
    const bool describes = version.left(2).toInt() >= 11;
    QJsonArray statements;
    for (const SourceCase& c : sourceCases()) {
        QJsonArray columns;
        for (const QJsonObject& o : c.columns)
            columns.append(o);
        statements.append(QJsonObject{{u"sql"_s, c.sql}, {u"columns"_s, columns}, {u"rows"_s, QJsonArray{c.row}}});
        if (describes)
            statements.append(describeResultEntry(c.sql, u"DB1"_s, u"dbo"_s, c.described));
        if (!c.update.isEmpty())
            statements.append(QJsonObject{{u"sql"_s, c.update}, {u"params"_s, c.params}, {u"once"_s, true},
                                          {u"rowsAffected"_s, 1}});
    }
    // A join is not written to, and not described either.
    statements.append(QJsonObject{
        {u"sql"_s, u"select t.id, u.name from dbo.t join dbo.u on u.id = t.id"_s},
        {u"columns"_s, QJsonArray{col(u"id"_s, u"int"_s), col(u"name"_s, u"nvarchar"_s)}},
        {u"rows"_s, QJsonArray{QJsonArray{1, u"N"_s}}}});
    if (describes) {
        // A computed column is no column to write, and the result has no other.
        statements.append(QJsonObject{{u"sql"_s, u"select id, c from dbo.t2"_s},
                                      {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s},
                                                                            {u"identity"_s, true}},
                                                                col(u"c"_s, u"int"_s)}},
                                      {u"rows"_s, QJsonArray{QJsonArray{1, 2}}}});
        statements.append(describeResultEntry(
            u"select id, c from dbo.t2"_s, u"DB1"_s, u"dbo"_s,
            {{u"id"_s, u"int"_s, u"t2"_s, u"id"_s, true, true}, {u"c"_s, u"int"_s, u"t2"_s, u"c"_s, false, false, true}}));
    }
    return QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, version}, {u"driver"_s, u"scripted"_s}}},
                       {u"database"_s, u"DB1"_s},
                       {u"primaryKeys"_s, QJsonObject{{u"dbo.t"_s, QJsonArray{u"id"_s}}, {u"dbo.t2"_s, QJsonArray{u"id"_s}}}},
                       {u"statements"_s, statements}};
}

// Types into each case's column and posts: the statement the fixture expects is the only
// write; a column without one of its own refuses the value and nothing is sent.
void editEachCase(Connection& db, bool describes)
{
    for (const SourceCase& c : sourceCases()) {
        SCOPED_TRACE(c.why);
        Query q(&db);
        openEditable(q, c.sql);
        Field& f = q.fieldByName(c.edited);
        q.edit();
        if (c.update.isEmpty()) {
            EXPECT_TRUE(f.readOnly());
            EXPECT_THROW(f.setAsString(u"9"_s), DbError);
            q.cancel();
            for (int i = 0; i < q.fieldCount(); ++i)
                EXPECT_EQ(q.field(i).readOnly(), &q.field(i) == &f) << i;
            continue;
        }
        f.setAsString(u"X1"_s);
        q.post();
        EXPECT_EQ(f.asString(), u"X1"_s);
    }
    Query join(&db);
    join.setReadOnly(false);
    join.setSQL(u"select t.id, u.name from dbo.t join dbo.u on u.id = t.id"_s);
    join.open();
    EXPECT_FALSE(join.canModify());
    EXPECT_THROW(join.edit(), DbError);
    if (describes) {
        Query computed(&db);
        computed.setReadOnly(false);
        computed.setSQL(u"select id, c from dbo.t2"_s);
        computed.open();
        EXPECT_FALSE(computed.canModify());
        EXPECT_TRUE(computed.fieldByName(u"c"_s).readOnly());
    }
}

TEST_F(ScriptedEdits, EachColumnWritesTheColumnItShowsOnEveryServerVersion)
{
    for (const QString& version : {u"13.00.4001"_s, u"11.00.2100"_s, u"10.50.1600"_s, u"09.00.5000"_s}) {
        SCOPED_TRACE(version.toStdString());
        const FixtureFile file(sourceFixture(version));
        ScriptedSession db(file.path());
        editEachCase(db, version.left(2).toInt() >= 11);
        EXPECT_TRUE(db.script().unusedOnceEntries().isEmpty()) << db.script().unusedOnceEntries().join(u'\n').toStdString();
    }
}

TEST(TdsSourceEdits, EachColumnWritesTheColumnItShowsThroughFreeTds)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    for (const QString& version : {u"13.00.4001"_s, u"10.50.1600"_s}) {
        SCOPED_TRACE(version.toStdString());
        const FixtureFile file(sourceFixture(version));
        TdsTestServer server(file.path());
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        auto db = server.connection();
        editEachCase(*db, version.left(2).toInt() >= 11);
        QStringList updates;
        for (const QString& s : server.statements())
            if (s.startsWith(u"UPDATE"_s))
                updates << s;
        EXPECT_EQ(updates, (QStringList{u"UPDATE [dbo].[t] SET [a] = @P1 WHERE [id] = @P2"_s,
                                        u"UPDATE [dbo].[t] SET [a] = @P1 WHERE [a] = @P2 AND [b] = @P3"_s,
                                        u"UPDATE [dbo].[t] SET [b] = @P1 WHERE [id] = @P2"_s}));
        EXPECT_TRUE(server.takeUnexpected().isEmpty());
        db->close();
    }
}

// A trigger refuses the update: it raises its text and rolls back, so the server ends the
// batch with error 3609 and no transaction is left open. The user hears the trigger once; the
// layer asks for no rollback the server would refuse, and the next edit runs in a transaction
// of its own again.
TEST(TdsRefusedEdits, ATriggersRefusalLeavesNoSecondErrorAndTheNextEditWorks)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const QString sql = u"select id, a from dbo.t"_s;
    const QString update = u"UPDATE [dbo].[t] SET [a] = :P1 WHERE [id] = :P2"_s;
    const QJsonObject refusal{{u"number"_s, 50000}, {u"message"_s, u"a may not become X1"_s},
                              {u"procedure"_s, u"t_guard"_s}, {u"endsTransaction"_s, true}};
    const QJsonObject aborted{{u"number"_s, 3609}, {u"message"_s, u"The transaction ended in the trigger. The batch has been aborted."_s}};
    const FixtureFile file(QJsonObject{
        {u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}}},
        {u"database"_s, u"DB1"_s},
        {u"primaryKeys"_s, QJsonObject{{u"dbo.t"_s, QJsonArray{u"id"_s}}}},
        {u"statements"_s, QJsonArray{
            QJsonObject{{u"sql"_s, sql}, {u"columns"_s, QJsonArray{col(u"id"_s, u"int"_s), col(u"a"_s, u"nvarchar"_s)}},
                        {u"rows"_s, QJsonArray{QJsonArray{1, u"A1"_s}}}},
            describeResultEntry(sql, u"DB1"_s, u"dbo"_s,
                                {{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true}, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}}),
            QJsonObject{{u"sql"_s, update}, {u"params"_s, QJsonArray{u"X1"_s, 1}},
                        {u"results"_s, QJsonArray{QJsonObject{{u"error"_s, refusal}}, QJsonObject{{u"error"_s, aborted}}}}},
            QJsonObject{{u"sql"_s, update}, {u"params"_s, QJsonArray{u"X2"_s, 1}}, {u"once"_s, true},
                        {u"rowsAffected"_s, 1}}}}});
    TdsTestServer server(file.path());
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    auto db = server.connection();
    std::vector<DbMessage> heard;
    db->setMessageCallback([&heard](const DbMessage& m) { heard.push_back(m); });
    Query q(db.get());
    openEditable(q, sql);
    q.edit();
    q.fieldByName(u"a"_s).setAsString(u"X1"_s);
    try {
        q.post();
        ADD_FAILURE() << "the refused update was taken";
    } catch (const DbError& e) {
        EXPECT_EQ(e.native(), 50000);
        EXPECT_TRUE(e.message().contains(u"a may not become X1"_s)) << e.message().toStdString();
    }
    // The edit stays for another try; cancelling it shows the record as it was.
    EXPECT_EQ(q.state(), DataSet::State::Edit);
    q.cancel();
    EXPECT_EQ(q.fieldByName(u"a"_s).asString(), u"A1"_s);
    EXPECT_FALSE(db->inTransaction());
    for (const DbMessage& m : heard)
        EXPECT_NE(m.native, 3903) << m.text.toStdString();
    EXPECT_FALSE(server.transactionEvents().contains(u"none to roll back"_s))
        << server.transactionEvents().join(u", "_s).toStdString();

    const qsizetype before = server.transactionEvents().size();
    q.edit();
    q.fieldByName(u"a"_s).setAsString(u"X2"_s);
    q.post();
    EXPECT_EQ(q.fieldByName(u"a"_s).asString(), u"X2"_s);
    const QStringList after = server.transactionEvents().mid(before);
    EXPECT_EQ(after.first(), u"begin"_s) << after.join(u", "_s).toStdString();
    EXPECT_FALSE(after.contains(u"none to commit"_s)) << after.join(u", "_s).toStdString();
    EXPECT_FALSE(db->inTransaction());
    db->close();
}

} // namespace

} // namespace dbquery_edit_test

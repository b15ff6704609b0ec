// Edits of a result posted through generated statements: identity values read back, dates
// bound typed, keys of tables in another database. Each scenario runs on the scripted
// session and, through unixODBC and FreeTDS, on the loopback TDS test server.
#include "support/describefixture.h"
#include "support/fixturejson.h"
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"
#include "support/writefixture.h"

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

// A SQL Server 2008 R2 session of DB1 answering `statements`, where `table` is keyed by id.
QJsonObject idKeyedSession(const QString& table, const QJsonArray& statements)
{
    return QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, u"10.50.1600"_s}, {u"driver"_s, u"scripted"_s}}},
                       {u"database"_s, u"DB1"_s},
                       {u"primaryKeys"_s, QJsonObject{{table, QJsonArray{u"id"_s}}}},
                       {u"statements"_s, statements}};
}

void openEditable(Query& q, const QString& sql)
{
    q.setReadOnly(false);
    q.setSQL(sql);
    q.open();
    ASSERT_TRUE(q.canModify()) << sql.toStdString();
}

// dbo.Orders has an insert trigger that returns a result, which comes before the insert's own.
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
    ASSERT_EQ(where.size(), 3u);
    EXPECT_EQ(where[1].toLongLong(), 43);
    EXPECT_EQ(where[2].toString(), u"N"_s);
}

TEST_F(ScriptedEdits, DateKeyAndDateValueAreBoundAsDatesNotText)
{
    ScriptedSession db(editV13());
    datesAreBoundTyped(db);
    const std::vector<QVariant> bound = boundTo(db, u"UPDATE [dbo].[Events]"_s);
    ASSERT_EQ(bound.size(), 3u);   // the new day, the key, the old day
    EXPECT_EQ(bound[0].metaType().id(), QMetaType::QDate);
    EXPECT_EQ(bound[0].toDate(), QDate(2024, 3, 4));
    EXPECT_EQ(bound[1].metaType().id(), QMetaType::QDateTime);
    EXPECT_EQ(bound[1].toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 123), Qt::UTC));
    EXPECT_EQ(bound[2].metaType().id(), QMetaType::QDate);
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
        // The UPDATE names the row by its key and the name it had.
        EXPECT_EQ(boundTo(db, u"UPDATE [DB2]"_s).size(), 3u);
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
              u"INSERT INTO [dbo].[Orders] ([cust]) VALUES (@P1);\n"
              u"SELECT @@ROWCOUNT AS [written], SCOPE_IDENTITY() AS [scope_identity]"_s);
}

// The typed dates reach the server as text it reads into the column's type the same way under
// every DATEFORMAT and language (the driver, given a date to convert, moves days before 1600).
TEST_F(TdsEdits, DatesTravelAsTextTheServerReadsUnderEverySetting)
{
    datesAreBoundTyped(*db);
    const QJsonArray params = rpcOf(u"UPDATE [dbo].[Events]"_s).value(u"params"_s).toArray();
    ASSERT_EQ(params.size(), 5);   // statement, declarations, the three values
    QStringList arrived;
    for (qsizetype i = 2; i < params.size(); ++i)
        arrived << params[i].toObject().value(u"type"_s).toString() + u' '
                + params[i].toObject().value(u"value"_s).toString();
    EXPECT_EQ(arrived, (QStringList{u"nvarchar 20240304"_s, u"nvarchar 2024-01-02T03:04:05.123"_s,
                                    u"nvarchar 20240102"_s}));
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
    QJsonObject readBack;                    // the server's answer to the row read after it
};

QJsonObject col(const QString& name, const QString& type)
{
    return QJsonObject{{u"name"_s, name}, {u"type"_s, type}};
}

// An entry answering `sql` once with one row of nvarchar columns but the first, an int when
// `intFirst`.
QJsonObject rowAnswer(const QString& sql, const QJsonArray& params, const QStringList& names, const QJsonArray& row,
                      bool intFirst)
{
    QJsonArray columns;
    for (const QString& n : names)
        columns.append(col(n, columns.isEmpty() && intFirst ? u"int"_s : u"nvarchar"_s));
    return QJsonObject{{u"sql"_s, sql}, {u"params"_s, params}, {u"once"_s, true}, {u"columns"_s, columns},
                       {u"rows"_s, QJsonArray{row}}};
}

std::vector<SourceCase> sourceCases()
{
    const DescribedColumn id{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true};
    const DescribedColumn hiddenId{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true, false, false, true};
    return {
        {"an alias naming another column writes the column it shows",
         u"select id, a as b from dbo.t"_s, {col(u"id"_s, u"int"_s), col(u"b"_s, u"nvarchar"_s)}, {1, u"A1"_s},
         {id, {u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}},
         u"b"_s, u"UPDATE [dbo].[t] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s, {u"X1"_s, 1, u"A1"_s},
         rowAnswer(u"SELECT [id], [a] FROM [dbo].[t] WHERE [id] = :P1"_s, {1}, {u"id"_s, u"a"_s}, {1, u"X1"_s}, true)},
        // Without its key the row is read as the statement wrote it.
        {"swapped aliases write where the user typed",
         u"select a as b, b as a from dbo.t"_s, {col(u"b"_s, u"nvarchar"_s), col(u"a"_s, u"nvarchar"_s)},
         {u"A1"_s, u"B1"_s},
         {{u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"b"_s}, hiddenId},
         u"b"_s, u"UPDATE [dbo].[t] SET [a] = :P1 OUTPUT inserted.[a], inserted.[b] WHERE [a] = :P2 AND [b] = :P3"_s,
         {u"X1"_s, u"A1"_s, u"B1"_s}, {}},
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
         u"b"_s, u"UPDATE [dbo].[t] SET [b] = :P1 WHERE [id] = :P2 AND [b] = :P3"_s, {u"X1"_s, 1, u"B1"_s},
         rowAnswer(u"SELECT [id], [b] FROM [dbo].[t] WHERE [id] = :P1"_s, {1}, {u"id"_s, u"b"_s}, {1, u"X1"_s}, true)},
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
        if (c.update.contains(u" OUTPUT "_s))
            statements.append(rowAnswer(c.update, c.params, {u"a"_s, u"b"_s}, {u"X1"_s, u"B1"_s}, false));
        else if (!c.update.isEmpty())
            statements.append(countedWriteEntry(c.update, c.params));
        if (!c.readBack.isEmpty())
            statements.append(c.readBack);
    }
    // A write without the key looks for the table's triggers first.
    statements.append(triggersEntry(u"[dbo].[t]"_s));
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
        EXPECT_EQ(updates, (QStringList{countedSql(u"UPDATE [dbo].[t] SET [a] = @P1 WHERE [id] = @P2 AND [a] = @P3"_s),
                                        u"UPDATE [dbo].[t] SET [a] = @P1 OUTPUT inserted.[a], inserted.[b] "
                                        u"WHERE [a] = @P2 AND [b] = @P3"_s,
                                        countedSql(u"UPDATE [dbo].[t] SET [b] = @P1 WHERE [id] = @P2 AND [b] = @P3"_s)}));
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
    const QString update = countedSql(u"UPDATE [dbo].[t] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s);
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
            QJsonObject{{u"sql"_s, update}, {u"params"_s, QJsonArray{u"X1"_s, 1, u"A1"_s}},
                        {u"results"_s, QJsonArray{QJsonObject{{u"error"_s, refusal}}, QJsonObject{{u"error"_s, aborted}}}}},
            countedWriteEntry(update.left(update.indexOf(u';')), {u"X2"_s, 1, u"A1"_s}),
            rowAnswer(u"SELECT [id], [a] FROM [dbo].[t] WHERE [id] = :P1"_s, {1}, {u"id"_s, u"a"_s}, {1, u"X2"_s}, true)}}});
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


// ---- the row a write reads back --------------------------------------------------------
// dbo.u (id uniqueidentifier primary key default newid(), a nvarchar(10)) holding one row;
// dbo.m (id int primary key, d decimal(10,4), c AS d * 2) holding (1, 1.0000, 2.0000);
// dbo.w (id int identity primary key, a, c AS ..., v) whose result FreeTDS does not flag.

const QString kGuid = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;

QJsonObject oneRow(const QString& sql, const QJsonArray& params, const QJsonArray& columns, const QJsonArray& row)
{
    return QJsonObject{{u"sql"_s, sql}, {u"params"_s, params}, {u"once"_s, true}, {u"columns"_s, columns},
                       {u"rows"_s, QJsonArray{row}}};
}

QJsonObject readBackFixture(const QString& version)
{
    const QJsonArray ua{col(u"id"_s, u"uniqueidentifier"_s), col(u"a"_s, u"nvarchar"_s)};
    const QJsonObject dec{{u"name"_s, u"d"_s}, {u"type"_s, u"decimal"_s}, {u"precision"_s, 10}, {u"scale"_s, 4}};
    const QJsonObject cdec{{u"name"_s, u"c"_s}, {u"type"_s, u"decimal"_s}, {u"precision"_s, 11}, {u"scale"_s, 4}};
    const QJsonArray mcols{col(u"id"_s, u"int"_s), dec, cdec};
    QJsonArray st{
        QJsonObject{{u"sql"_s, u"select id, a from dbo.u"_s}, {u"columns"_s, ua},
                    {u"rows"_s, QJsonArray{QJsonArray{u"0E984725-C51C-4BF4-9960-E1C80E27ABA0"_s, u"old"_s}}}},
        describeResultEntry(u"select id, a from dbo.u"_s, u"DB1"_s, u"dbo"_s,
                            {{u"id"_s, u"int"_s, u"u"_s, u"id"_s, true}, {u"a"_s, u"nvarchar(10)"_s, u"u"_s, u"a"_s}}),
        // The key a default made comes back through OUTPUT INTO, which a trigger allows.
        QJsonObject{{u"sql"_s, u"DECLARE @k TABLE ([id] uniqueidentifier);\nINSERT INTO [dbo].[u] ([a]) OUTPUT inserted.[id] "
                               u"INTO @k VALUES (:P1);\nSELECT [id] FROM @k"_s},
                    {u"params"_s, QJsonArray{u"x"_s}}, {u"once"_s, true},
                    {u"results"_s, QJsonArray{QJsonObject{{u"rowsAffected"_s, 1}},
                                              QJsonObject{{u"columns"_s, QJsonArray{col(u"id"_s, u"uniqueidentifier"_s)}},
                                                          {u"rows"_s, QJsonArray{QJsonArray{kGuid}}}}}}},
        oneRow(u"SELECT [id], [a] FROM [dbo].[u] WHERE [id] = :P1"_s, {kGuid}, ua, {kGuid, u"x"_s}),
        countedWriteEntry(u"DELETE FROM [dbo].[u] WHERE [id] = :P1"_s, {kGuid}),

        QJsonObject{{u"sql"_s, u"select id, d, c from dbo.m"_s}, {u"columns"_s, mcols},
                    {u"rows"_s, QJsonArray{QJsonArray{1, u"1.0000"_s, u"2.0000"_s}}}},
        describeResultEntry(u"select id, d, c from dbo.m"_s, u"DB1"_s, u"dbo"_s,
                            {{u"id"_s, u"int"_s, u"m"_s, u"id"_s, true}, {u"d"_s, u"decimal(10,4)"_s, u"m"_s, u"d"_s},
                             {u"c"_s, u"decimal(11,4)"_s, u"m"_s, u"c"_s, false, false, true}}),
        countedWriteEntry(u"UPDATE [dbo].[m] SET [d] = :P1 WHERE [id] = :P2 AND [d] = :P3"_s, {u"2.5"_s, 1, u"1.0000"_s}),
        // The server writes the value in the column's scale and computes c from what it stored.
        oneRow(u"SELECT [id], [d], [c] FROM [dbo].[m] WHERE [id] = :P1"_s, {1}, mcols, {1, u"2.5000"_s, u"5.0000"_s}),

        QJsonObject{{u"sql"_s, u"select id, a, c, v from dbo.w"_s},
                    {u"columns"_s, QJsonArray{col(u"id"_s, u"int"_s), col(u"a"_s, u"nvarchar"_s), col(u"c"_s, u"int"_s),
                                              col(u"v"_s, u"nvarchar"_s)}},
                    {u"rows"_s, QJsonArray{QJsonArray{1, u"A"_s, 2, u"V"_s}}}},
        describeResultEntry(u"select id, a, c, v from dbo.w"_s, u"DB1"_s, u"dbo"_s,
                            {{u"id"_s, u"int"_s, u"w"_s, u"id"_s, true, true}, {u"a"_s, u"nvarchar(10)"_s, u"w"_s, u"a"_s},
                             {u"c"_s, u"int"_s, u"w"_s, u"c"_s, false, false, true},
                             {u"v"_s, u"nvarchar(10)"_s, u"w"_s, u"v"_s, false, false, false, false, true}}),
    };
    return QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, version}, {u"driver"_s, u"scripted"_s}}},
                       {u"database"_s, u"DB1"_s},
                       {u"primaryKeys"_s, QJsonObject{{u"dbo.u"_s, QJsonArray{u"id"_s}}, {u"dbo.m"_s, QJsonArray{u"id"_s}},
                                                      {u"dbo.w"_s, QJsonArray{u"id"_s}}}},
                       {u"statements"_s, st}};
}

// A key made by the server's default is read through the insert itself; the new record holds
// it, and its delete names the row by it.
void insertReadsADefaultKey(Connection& db)
{
    Query q(&db);
    openEditable(q, u"select id, a from dbo.u"_s);
    q.append();
    q.fieldByName(u"a"_s).setAsString(u"x"_s);
    q.post();
    EXPECT_EQ(q.fieldByName(u"id"_s).asString(), kGuid);
    EXPECT_TRUE(q.recordRefusal().isEmpty());
    q.deleteRecord();
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_F(ScriptedEdits, TheRowAWriteStoredIsWhatTheRecordHolds)
{
    const FixtureFile file(readBackFixture(u"13.00.4001"_s));
    ScriptedSession db(file.path());
    insertReadsADefaultKey(db);

    Query m(&db);
    openEditable(m, u"select id, d, c from dbo.m"_s);
    m.edit();
    m.fieldByName(u"d"_s).setAsString(u"2.5"_s);
    m.post();
    EXPECT_EQ(m.fieldByName(u"d"_s).asString(), u"2.5000"_s);
    EXPECT_EQ(m.fieldByName(u"c"_s).asString(), u"5.0000"_s);
    EXPECT_TRUE(db.script().unusedOnceEntries().isEmpty()) << db.script().unusedOnceEntries().join(u'\n').toStdString();
}

TEST(TdsReadBack, ADefaultKeyComesBackThroughFreeTds)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const FixtureFile file(readBackFixture(u"13.00.4001"_s));
    TdsTestServer server(file.path());
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    auto db = server.connection();
    insertReadsADefaultKey(*db);
    EXPECT_TRUE(server.takeUnexpected().isEmpty());
    db->close();
}

// What the server's description says cannot be written is read-only as the result opens,
// with the reason, though the driver flags none of it.
TEST_F(ScriptedEdits, TheDescriptionsIdentityComputedAndRefusedColumnsAreReadOnly)
{
    const FixtureFile file(readBackFixture(u"13.00.4001"_s));
    ScriptedSession db(file.path());
    Query q(&db);
    openEditable(q, u"select id, a, c, v from dbo.w"_s);
    const struct {
        const char* field;
        QString reason;   // empty: writable
    } cases[] = {
        {"id", u"列 id には書き込み出来ません。IDENTITY 列です。"_s},
        {"a", QString()},
        {"c", u"列 c には書き込み出来ません。計算列です。"_s},
        {"v", u"列 v には書き込み出来ません。サーバーがこの列を更新できない列としています。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const Field& f = q.fieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(f.readOnly(), !c.reason.isEmpty());
        EXPECT_EQ(q.readOnlyReason(f.index()), c.reason);
    }
}

// A server without OUTPUT cannot give back the row of a table without a key: the record is
// kept as typed, marked, and neither edited nor deleted again until the result is read anew.
TEST_F(ScriptedEdits, AKeylessRowThatCannotBeReadBackIsRefusedUntilReadAgain)
{
    const QString sql = u"select a, n from dbo.h"_s;
    const FixtureFile file(QJsonObject{
        {u"server"_s, QJsonObject{{u"version"_s, u"08.00.2039"_s}, {u"driver"_s, u"scripted"_s}}},
        {u"database"_s, u"DB1"_s},
        {u"statements"_s, QJsonArray{
            QJsonObject{{u"sql"_s, sql}, {u"columns"_s, QJsonArray{col(u"a"_s, u"nvarchar"_s), col(u"n"_s, u"int"_s)}},
                        {u"rows"_s, QJsonArray{QJsonArray{u"z"_s, 1}}}},
            triggersEntry(u"[dbo].[h]"_s, 0, 0, true),
            countedWriteEntry(u"UPDATE [dbo].[h] SET [a] = :P1 WHERE [a] = :P2 AND [n] = :P3"_s, {u"y"_s, u"z"_s, 1})}}});
    ScriptedSession db(file.path());
    Query q(&db);
    openEditable(q, sql);
    q.edit();
    q.fieldByName(u"a"_s).setAsString(u"y"_s);
    q.post();
    const QString why = q.recordRefusal();
    EXPECT_TRUE(why.contains(u"読み直せていません"_s)) << why.toStdString();
    for (const auto& write : {std::function<void()>([&q] { q.edit(); }), std::function<void()>([&q] { q.deleteRecord(); })}) {
        try {
            write();
            ADD_FAILURE() << "a write of the unread row was taken";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), why);
        }
    }
    // Rows put back after a re-read that failed are no read: the mark stays with its row.
    std::vector<FieldDef> fields{q.field(0).def(), q.field(1).def()};
    const std::vector<QString> marks = q.recordRefusals();
    RowStore rows = q.takeRows();
    q.openWithOwnRows(std::move(fields), std::move(rows));
    q.setRecordRefusals(marks);
    EXPECT_EQ(q.recordRefusal(), why);
    q.close();
    q.open();
    EXPECT_TRUE(q.recordRefusal().isEmpty());
    EXPECT_EQ(db.calls().size(), 4u);   // the select twice, the catalog's triggers and the one update
}

// Inside the user's transaction a statement that changed other than one row goes back to the
// savepoint set before it: the user's earlier work stays, the transaction stays open.
TEST_F(ScriptedEdits, AWrongCountInTheUsersTransactionIsUndoneToItsSavepoint)
{
    ScriptedSession db(fixture(u"scripted-basic.json"_s));
    Query q(&db);
    q.setReadOnly(false);
    q.setSQL(u"select id, customer from dbo.Orders"_s);
    q.open();
    db.startTransaction();
    q.first();
    try {
        q.deleteRecord();
        ADD_FAILURE() << "a delete that found no row was taken";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(u"対象のレコードが見つかりません。"_s)) << e.message().toStdString();
    }
    EXPECT_TRUE(db.inTransaction());
    const QStringList events = db.script().events();
    EXPECT_EQ(events.mid(events.size() - 3), (QStringList{u"begin"_s, u"savepoint 1"_s, u"rollback to 1"_s}));
    db.rollback();
}

// ---- counts whatever the session's NOCOUNT ------------------------------------------------
// dbo.n (id int primary key, a nvarchar(10)) holding (1, 'A1'); dbo.d (a nvarchar(10), n int),
// no key, holding (x, 1) twice, with an AFTER INSERT and an AFTER UPDATE trigger. The session
// is under NOCOUNT: the server sends no count of its own, and every write is judged by the
// count its own batch selects.

struct CountCase {
    const char* why;
    QString sql;                             // the result written to
    std::function<void(Query&)> write;       // what the user does to its first record
    QString statement;                       // the write sent
    QJsonArray params;
    int rows;                                // the rows it touched
};

std::vector<CountCase> countCases()
{
    const auto setA = [](const QString& a) {
        return [a](Query& q) {
            q.edit();
            q.fieldByName(u"a"_s).setAsString(a);
            q.post();
        };
    };
    return {
        {"an update of a row another session changed since it was read", u"select id, a from dbo.n"_s, setA(u"mine"_s),
         u"UPDATE [dbo].[n] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s, {u"mine"_s, 1, u"A1"_s}, 0},
        {"a delete of a row another session deleted", u"select id, a from dbo.n"_s, [](Query& q) { q.deleteRecord(); },
         u"DELETE FROM [dbo].[n] WHERE [id] = :P1"_s, {1}, 0},
        {"an insert a trigger took back", u"select id, a from dbo.n"_s,
         [](Query& q) {
             q.append();
             q.fieldByName(u"id"_s).setAsString(u"2"_s);
             q.fieldByName(u"a"_s).setAsString(u"B"_s);
             q.post();
         },
         u"INSERT INTO [dbo].[n] ([id], [a]) VALUES (:P1, :P2)"_s, {2, u"B"_s}, 0},
        {"a delete of one of two identical rows", u"select a, n from dbo.d"_s, [](Query& q) { q.deleteRecord(); },
         u"DELETE FROM [dbo].[d] WHERE [a] = :P1 AND [n] = :P2"_s, {u"x"_s, 1}, 2},
        {"an update of one of two identical rows under a trigger", u"select a, n from dbo.d"_s, setA(u"y"_s),
         u"UPDATE [dbo].[d] SET [a] = :P1 WHERE [a] = :P2 AND [n] = :P3"_s, {u"y"_s, u"x"_s, 1}, 2},
    };
}

// `statementCounts`: the server would send the statements' own counts (the TDS test server
// holds them back under NOCOUNT); else they are missing, as NOCOUNT leaves them.
QJsonObject countFixture(bool statementCounts)
{
    const QJsonArray ia{col(u"id"_s, u"int"_s), col(u"a"_s, u"nvarchar"_s)};
    const QJsonArray an{col(u"a"_s, u"nvarchar"_s), col(u"n"_s, u"int"_s)};
    QJsonArray st{
        QJsonObject{{u"sql"_s, u"select id, a from dbo.n"_s}, {u"columns"_s, ia}, {u"rows"_s, QJsonArray{QJsonArray{1, u"A1"_s}}}},
        QJsonObject{{u"sql"_s, u"select a, n from dbo.d"_s}, {u"columns"_s, an},
                    {u"rows"_s, QJsonArray{QJsonArray{u"x"_s, 1}, QJsonArray{u"x"_s, 1}}}},
        triggersEntry(u"[dbo].[d]"_s, 1, 1),
    };
    for (const CountCase& c : countCases()) {
        QJsonObject e = countedWriteEntry(c.statement, c.params, c.rows);
        if (!statementCounts) {
            QJsonArray results = e.value(u"results"_s).toArray();
            results[0] = QJsonObject{{u"rowsAffected"_s, -1}};
            e.insert(u"results"_s, results);
        }
        e.remove(u"once"_s);
        st.append(e);
    }
    // The insert trigger is known before the write: the row goes without OUTPUT.
    st.append(countedWriteEntry(u"INSERT INTO [dbo].[d] ([a], [n]) VALUES (:P1, :P2)"_s, {u"z"_s, 3}));
    // dbo.e is dbo.d without triggers as the catalog tells, yet its insert brings a result
    // besides its OUTPUT (a trigger made since): the row OUTPUT saw is not taken as stored.
    st.append(QJsonObject{{u"sql"_s, u"select a, n from dbo.e"_s}, {u"columns"_s, an}, {u"rows"_s, QJsonArray{}}});
    st.append(triggersEntry(u"[dbo].[e]"_s));
    st.append(QJsonObject{{u"sql"_s, u"INSERT INTO [dbo].[e] ([a], [n]) OUTPUT inserted.[a], inserted.[n] VALUES (:P1, :P2)"_s},
                          {u"params"_s, QJsonArray{u"z"_s, 3}}, {u"once"_s, true},
                          {u"triggerResults"_s, QJsonArray{QJsonObject{{u"columns"_s, QJsonArray{col(u"seen"_s, u"int"_s)}},
                                                                       {u"rows"_s, QJsonArray{QJsonArray{1}}}}}},
                          {u"columns"_s, an}, {u"rows"_s, QJsonArray{QJsonArray{u"z"_s, 3}}}});
    return QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, u"10.50.1600"_s}, {u"driver"_s, u"scripted"_s}}},
                       {u"database"_s, u"DB1"_s},
                       {u"primaryKeys"_s, QJsonObject{{u"dbo.n"_s, QJsonArray{u"id"_s}}}},
                       {u"statements"_s, st}};
}

// Each write of a wrong count is refused with the reason and undone; the record stays as it
// was; the keyless insert under a trigger is written without OUTPUT and marked at once, and
// one whose batch brings a result besides its OUTPUT is marked as well.
void refuseEachWrongCount(Connection& db)
{
    for (const CountCase& c : countCases()) {
        SCOPED_TRACE(c.why);
        Query q(&db);
        openEditable(q, c.sql);
        const int records = q.recordCount();
        try {
            c.write(q);
            ADD_FAILURE() << "the write was taken";
        } catch (const DbError& e) {
            if (c.rows == 0) {
                EXPECT_TRUE(e.message().startsWith(u"対象のレコードが見つかりません。"_s)) << e.message().toStdString();
                EXPECT_TRUE(e.message().endsWith(u"結果を読み直してください。"_s)) << e.message().toStdString();
            } else {
                EXPECT_EQ(e.message(), u"2 件のレコードが対象になったため更新を取り消しました。"_s);
            }
        }
        EXPECT_FALSE(db.inTransaction());
        q.cancel();
        EXPECT_EQ(q.recordCount(), records);
        EXPECT_EQ(q.cellText(0, 0).toString(), c.sql.contains(u"dbo.n"_s) ? u"1"_s : u"x"_s);
        EXPECT_EQ(q.cellText(0, 1).toString(), c.sql.contains(u"dbo.n"_s) ? u"A1"_s : u"1"_s);
    }
    for (const QString& sql : {u"select a, n from dbo.d"_s, u"select a, n from dbo.e"_s}) {
        SCOPED_TRACE(sql.toStdString());
        Query q(&db);
        openEditable(q, sql);
        q.append();
        q.fieldByName(u"a"_s).setAsString(u"z"_s);
        q.fieldByName(u"n"_s).setAsString(u"3"_s);
        q.post();
        EXPECT_TRUE(q.recordRefusal().contains(u"トリガー"_s)) << q.recordRefusal().toStdString();
    }
}

// A delete is told before it is sent (the record still current and readable) and once the
// server took it, even with controls disabled, as a delete of selected records runs: a holder
// keeps it only then. A delete the server refuses (no row touched) is told before, never after.
TEST_F(ScriptedEdits, ADeleteIsToldBeforeAndOnlyATakenOneAfter)
{
    const QString select = u"select id, a from dbo.n"_s;
    const QJsonArray deletes{countedWriteEntry(u"DELETE FROM [dbo].[n] WHERE [id] = :P1"_s, {1}, 1),
                             countedWriteEntry(u"DELETE FROM [dbo].[n] WHERE [id] = :P1"_s, {2}, 0)};
    QJsonArray st{QJsonObject{{u"sql"_s, select}, {u"columns"_s, QJsonArray{col(u"id"_s, u"int"_s), col(u"a"_s, u"nvarchar"_s)}},
                              {u"rows"_s, QJsonArray{QJsonArray{1, u"A1"_s}, QJsonArray{2, u"A2"_s}}}}};
    for (const QJsonValue& d : deletes)
        st.append(d);
    const FixtureFile file(idKeyedSession(u"dbo.n"_s, st));
    ScriptedSession db(file.path());
    Query q(&db);
    openEditable(q, select);
    QStringList heard;
    q.addListener([&](DataSet::Event e, int row) {
        if (e == DataSet::Event::BeforeDelete)
            heard << u"before %1 (id %2)"_s.arg(row).arg(q.cellText(row, 0));
        else if (e == DataSet::Event::Deleted)
            heard << u"deleted %1"_s.arg(row);
    });
    q.disableControls();
    q.deleteRecord();
    EXPECT_THROW(q.deleteRecord(), DbError);
    q.enableControls();
    EXPECT_EQ(heard, (QStringList{u"before 0 (id 1)"_s, u"deleted 0"_s, u"before 0 (id 2)"_s}));
    EXPECT_EQ(q.recordCount(), 1) << "the refused record stays";
}

TEST_F(ScriptedEdits, AWriteIsJudgedByTheCountItsBatchSelectsUnderNocount)
{
    const FixtureFile file(countFixture(false));
    ScriptedSession db(file.path());
    refuseEachWrongCount(db);
}

TEST(TdsCounts, AWriteIsJudgedByTheCountItsBatchSelectsUnderNocount)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const FixtureFile file(countFixture(true));
    TdsTestServer server(file.path());
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    auto db = server.connection();
    Query nocount(db.get());
    nocount.setSQL(u"SET NOCOUNT ON"_s);
    nocount.execSQL();
    refuseEachWrongCount(*db);
    EXPECT_TRUE(server.takeUnexpected().isEmpty());
    db->close();
}

// A text typed into a new row's sql_variant is a string. One past the 4,000 characters
// nvarchar holds there would cross as nvarchar(max), which the server never converts to
// sql_variant ("Operand type clash"): ASCII goes as varchar, anything else is refused with a
// word before anything is sent, and the new row stays as typed.
TEST_F(ScriptedEdits, ALongTextInsertedIntoASqlVariantGoesAsVarcharOrIsRefused)
{
    const QString ascii = QString(u"0123456789"_s).repeated(500);
    const QJsonArray columns{col(u"id"_s, u"int"_s), col(u"v"_s, u"sql_variant"_s)};
    const QJsonArray st{
        QJsonObject{{u"sql"_s, u"select id, v from dbo.sv"_s}, {u"columns"_s, columns},
                    {u"rows"_s, QJsonArray{QJsonArray{1, u"a"_s}}}},
        countedWriteEntry(u"INSERT INTO [dbo].[sv] ([id], [v]) VALUES (:P1, CAST(:P2 AS varchar(5000)))"_s, {2, ascii}),
        oneRow(u"SELECT [id], [v] FROM [dbo].[sv] WHERE [id] = :P1"_s, {2}, columns, {2, ascii}),
    };
    const FixtureFile file(idKeyedSession(u"dbo.sv"_s, st));
    ScriptedSession db(file.path());
    Query q(&db);
    openEditable(q, u"select id, v from dbo.sv"_s);
    q.append();
    q.fieldByName(u"id"_s).setAsString(u"2"_s);
    q.fieldByName(u"v"_s).setAsString(ascii);
    q.post();
    EXPECT_EQ(q.fieldByName(u"v"_s).asString(), ascii);
    EXPECT_TRUE(q.recordRefusal().isEmpty());

    const QString wide = ascii.left(4000) + u"日本"_s;
    q.append();
    q.fieldByName(u"id"_s).setAsString(u"3"_s);
    q.fieldByName(u"v"_s).setAsString(wide);
    try {
        q.post();
        ADD_FAILURE() << "the insert was taken";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), u"4002 文字の文字列は sql_variant に書き込めません。sql_variant が持てる文字列は、4,000 文字まで、"
                               u"半角の英数字と記号だけなら 8,000 文字までです。"_s);
    }
    EXPECT_EQ(q.state(), DataSet::State::Insert);
    EXPECT_EQ(q.fieldByName(u"v"_s).asString(), wide);
    EXPECT_TRUE(db.script().unusedOnceEntries().isEmpty()) << db.script().unusedOnceEntries().join(u'\n').toStdString();
}

} // namespace

} // namespace dbquery_edit_test

// How parameters reach SQL Server through FreeTDS: the types they are declared with (each
// declaration is a plan of its own in the server's cache) and how often a statement is
// prepared, read from what the loopback TDS test server received.
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"

#include <QJsonArray>

#include <functional>

namespace dbodbc_freetds_params_test {

using namespace Qt::StringLiterals;

namespace {

class FreeTdsParameters : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!TdsTestServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        server = std::make_unique<TdsTestServer>(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/tds-params.json"_s);
        ASSERT_TRUE(server->running()) << server->error().toStdString();
        db = server->connection();
    }

    // The remote procedure calls of one kind (sp_executesql, sp_prepare, sp_execute, ...).
    std::vector<QJsonArray> calls(const QString& proc) const
    {
        std::vector<QJsonArray> out;
        for (const QJsonObject& rpc : server->requests(u"rpc"_s))
            if (rpc.value(u"proc"_s).toString() == proc)
                out.push_back(rpc.value(u"params"_s).toArray());
        return out;
    }

    static QString text(const QJsonValue& param) { return param.toObject().value(u"value"_s).toString(); }

    // The last parameter of every execution of a prepared statement, in order.
    QStringList lastValuesExecuted() const
    {
        QStringList out;
        for (const QJsonObject& rpc : server->requests(u"rpc"_s)) {
            const QString proc = rpc.value(u"proc"_s).toString();
            if (proc == u"sp_execute"_s || proc == u"sp_prepexec"_s)
                out << text(rpc.value(u"params"_s).toArray().last());
        }
        return out;
    }

    std::unique_ptr<TdsTestServer> server;
    std::unique_ptr<Connection> db;
};

}

// Whatever the length of a value, a text is declared nvarchar(4000) and bytes varbinary(8000)
// up to those limits, and max types beyond: a statement run with values of many lengths makes
// two plans on the server at most. The value itself arrives whole.
TEST_F(FreeTdsParameters, TextsAndBytesAreDeclaredAtTheLimitOfTheirType)
{
    struct Case {
        QVariant value;
        QString declared;
    };
    const QString text4000(4000, u'あ');
    const QString text4001 = text4000 + u'x';
    const std::vector<Case> cases = {
        {u""_s, u"@P1 NVARCHAR(4000)"_s},
        {QVariant(QMetaType::fromType<QString>()), u"@P1 NVARCHAR(4000)"_s},
        {u"seven c"_s, u"@P1 NVARCHAR(4000)"_s},
        {u"twelve chars"_s, u"@P1 NVARCHAR(4000)"_s},
        {text4000, u"@P1 NVARCHAR(4000)"_s},
        {text4001, u"@P1 NVARCHAR(MAX)"_s},
        {QByteArray(), u"@P1 VARBINARY(8000)"_s},
        {QByteArray(7, '\x07'), u"@P1 VARBINARY(8000)"_s},
        {QByteArray(8000, '\x08'), u"@P1 VARBINARY(8000)"_s},
        {QByteArray(8001, '\x09'), u"@P1 VARBINARY(MAX)"_s},
    };
    for (const Case& c : cases) {
        const bool bytes = c.value.metaType() == QMetaType::fromType<QByteArray>();
        Query q(db.get());
        q.setSQL(bytes ? u"insert into dbo.Blobs (data) values (:DATA)"_s : u"insert into dbo.Notes (body) values (:BODY)"_s);
        q.params()[0].setValue(c.value);
        q.execSQL();
        EXPECT_EQ(q.rowsAffected(), 1);
    }
    const std::vector<QJsonArray> sent = calls(u"sp_executesql"_s);
    ASSERT_EQ(sent.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(sent[i][1]), cases[i].declared);
        const QJsonValue arrived = sent[i][2].toObject().value(u"value"_s);
        if (cases[i].value.isNull())
            EXPECT_TRUE(arrived.isNull());
        else if (cases[i].value.metaType() == QMetaType::fromType<QByteArray>())
            EXPECT_EQ(arrived.toString(), u"0x"_s + QString::fromLatin1(cases[i].value.toByteArray().toHex().toUpper()));
        else
            EXPECT_EQ(arrived.toString(), cases[i].value.toString());
    }
}

// Batches of a parameter array declare the same types whatever lengths their values have.
TEST_F(FreeTdsParameters, EveryBatchOfAnArrayDeclaresTheSameTypes)
{
    Query q(db.get());
    q.setSQL(u"insert into dbo.Pairs (id, body) values (:ID, :BODY)"_s);
    const int batch = 3;
    QStringList values;
    for (int n = 0; n < 3; ++n) {
        q.params().setArraySize(batch);
        for (int i = 0; i < batch; ++i) {
            values << QString(1 + n * 5 + i, u'y');
            q.params()[0].setValueAt(i, n * batch + i);
            q.params()[1].setValueAt(i, values.back());
        }
        q.execute(batch);
        EXPECT_EQ(q.rowsAffected(), batch);
    }
    EXPECT_EQ(lastValuesExecuted(), values);
    for (const QJsonArray& p : calls(u"sp_prepare"_s))
        EXPECT_EQ(text(p[1]), u"@P1 BIGINT,@P2 NVARCHAR(4000)"_s);
}

// A statement run batch after batch on one connection is prepared once, across commits and
// batches of any size; it is prepared again only when its parameters are bound another way,
// after a run that failed, or in another database.
TEST_F(FreeTdsParameters, ArrayRunsOfOneStatementArePreparedOnce)
{
    Query q(db.get());
    q.setSQL(u"insert into dbo.Pairs (id, body) values (:ID, :BODY)"_s);
    QStringList values;
    int id = 0;
    const auto run = [&](std::vector<QString> bodies) {
        q.params().setArraySize(int(bodies.size()));
        for (int i = 0; i < int(bodies.size()); ++i) {
            q.params()[0].setValueAt(i, bodies[size_t(i)] == u"duplicate"_s ? 99 : ++id);
            q.params()[1].setValueAt(i, bodies[size_t(i)]);
        }
        q.execute(int(bodies.size()));
        values << QStringList(bodies.begin(), bodies.end());
        EXPECT_EQ(q.rowsAffected(), int(bodies.size()));
    };
    const auto prepares = [&] {
        std::vector<QString> declared;
        for (const QString& proc : {u"sp_prepare"_s, u"sp_prepexec"_s})
            for (const QJsonArray& p : calls(proc))
                declared.push_back(text(p[1]));
        return declared;
    };

    db->startTransaction();
    run({u"a"_s, u"bb"_s, u"ccc"_s});
    db->commit();
    db->startTransaction();
    run({u"dddd"_s, QString(), u"ffffff"_s});
    run({u"g"_s, u""_s});
    db->commit();
    EXPECT_EQ(prepares(), std::vector<QString>{u"@P1 BIGINT,@P2 NVARCHAR(4000)"_s});
    EXPECT_TRUE(calls(u"sp_unprepare"_s).empty());
    EXPECT_EQ(lastValuesExecuted(), values);

    // A value past nvarchar(4000) changes the declared type; a longer one still fits.
    run({QString(4001, u'h'), u"i"_s});
    run({QString(4002, u'j'), u"k"_s});
    EXPECT_EQ(prepares().size(), 2u);
    EXPECT_EQ(prepares().back(), u"@P1 BIGINT,@P2 NVARCHAR(MAX)"_s);
    run({u"l"_s, u"m"_s});
    EXPECT_EQ(prepares().size(), 3u);
    EXPECT_EQ(prepares().back(), u"@P1 BIGINT,@P2 NVARCHAR(4000)"_s);

    EXPECT_THROW(run({u"n"_s, u"duplicate"_s}), DbError);
    EXPECT_EQ(prepares().size(), 3u);
    run({u"o"_s, u"p"_s});
    EXPECT_EQ(prepares().size(), 4u);

    Query use(db.get());
    use.setParamCreation(false);
    use.setSQL(u"use tempdb"_s);
    use.execSQL();
    run({u"q"_s, u"r"_s});
    EXPECT_EQ(prepares().size(), 5u);
    EXPECT_EQ(calls(u"sp_execute"_s).back().last().toObject().value(u"value"_s).toString(), u"r"_s);
}

// Run one set at a time, the statement is prepared once too, and every set arrives in turn.
TEST_F(FreeTdsParameters, SetsRunOneAtATimeShareOnePreparedStatement)
{
    db->setParam(u"ParamArrays"_s, u"No"_s);
    Query q(db.get());
    q.setSQL(u"insert into dbo.Pairs (id, body) values (:ID, :BODY)"_s);
    const QStringList bodies = {u"a"_s, QString(), u"a longer text than the others"_s, u""_s, u"b"_s};
    for (int first : {0, 3}) {
        const int n = first == 0 ? 3 : 2;
        q.params().setArraySize(n);
        for (int i = 0; i < n; ++i) {
            q.params()[0].setValueAt(i, first + i);
            q.params()[1].setValueAt(i, bodies[first + i]);
        }
        q.execute(n);
        EXPECT_EQ(q.rowsAffected(), n);
    }
    EXPECT_EQ(calls(u"sp_prepare"_s).size() + calls(u"sp_prepexec"_s).size(), 1u);
    EXPECT_EQ(lastValuesExecuted(), bodies);
}


// A day of any year from 1 to 9999 reaches the server as the day it was given, whichever way it
// is bound: as a date, as a date and time, or as the text of a date parameter read back (a
// procedure's OUTPUT). The driver converts none of them (it moves many days before 1600-03-01,
// and reads text before 1753 as another year): they arrive as text in a form SQL Server reads
// into any date type the same way under every DATEFORMAT and language. A later day of a value
// read back is declared in its type, so that it comes back in that type's form.
TEST_F(FreeTdsParameters, DaysOfEveryYearArriveAsTheDaysGiven)
{
    const QStringList days = {u"0001-01-01"_s, u"0001-01-02"_s, u"0050-06-01"_s, u"0100-01-01"_s,
                              u"0300-01-01"_s, u"1000-01-01"_s, u"1582-10-15"_s, u"1599-12-31"_s,
                              u"1600-01-01"_s, u"1600-02-29"_s, u"1600-03-01"_s, u"1753-01-01"_s,
                              u"2024-02-29"_s, u"9999-12-31"_s};
    const auto early = [](const QString& day) { return day < u"1753"_s; };
    struct Road {
        const char* why;
        std::function<void(Param&, QDate)> bind;
        std::function<QString(const QString&)> arrives;   // "type value" for the day
    };
    const std::vector<Road> roads = {
        {"a date", [](Param& p, QDate d) { p.setValue(d); },
         [](const QString& day) { return u"nvarchar "_s + QString(day).remove(u'-'); }},
        {"a date and time",
         [](Param& p, QDate d) { p.setValue(QDateTime(d, QTime(12, 34, 56, 789), Qt::UTC)); },
         [](const QString& day) { return u"nvarchar "_s + day + u"T12:34:56.789"_s; }},
        {"the text of a date read back",
         [](Param& p, QDate d) {
             p.setKind(ParamKind::InOut);
             p.setDataType(FieldType::Date);
             p.setValue(d.toString(u"yyyy-MM-dd"_s));
         },
         [&](const QString& day) { return (early(day) ? u"nvarchar "_s : u"date "_s) + day; }},
        {"the text of a date and time read back",
         [](Param& p, QDate d) {
             p.setKind(ParamKind::InOut);
             p.setDataType(FieldType::TimeStamp);
             p.setScale(3);
             p.setValue(d.toString(u"yyyy-MM-dd"_s) + u" 12:34:56.789"_s);
         },
         [&](const QString& day) {
             return (early(day) ? u"nvarchar "_s : u"datetime2 "_s) + day + u" 12:34:56.789"_s;
         }},
    };
    QStringList expected;
    for (const Road& road : roads) {
        for (const QString& day : days) {
            Query q(db.get());
            q.setSQL(u"{call dbo.set_day(:D)}"_s);
            road.bind(q.params()[0], QDate::fromString(day, u"yyyy-MM-dd"_s));
            q.execSQL();
            expected << road.why + u": "_s + road.arrives(day);
        }
    }
    const std::vector<QJsonArray> sent = calls(u"dbo.set_day"_s);
    ASSERT_EQ(sent.size(), size_t(expected.size()));
    for (size_t i = 0; i < sent.size(); ++i) {
        const QJsonObject p = sent[i][0].toObject();
        QString value = p.value(u"value"_s).toString();
        const qsizetype dot = value.indexOf(u'.');
        if (dot > 0)
            value = value.left(dot + 4);   // the milliseconds given, whatever scale they came in
        EXPECT_EQ(expected[qsizetype(i)].section(u':', 0, 0) + u": "_s + p.value(u"type"_s).toString() + u' ' + value,
                  expected[qsizetype(i)]);
    }
}
}

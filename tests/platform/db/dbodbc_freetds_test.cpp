// The ODBC back end for real through unixODBC and the FreeTDS driver, against the loopback
// TDS test server answering from a fixture.
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"

#include <sql.h>
#include <sqlext.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QScopeGuard>

#include <thread>

namespace dbodbc_freetds_test {

using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/"_s + name;
}

// A connection of the driver's own, for what the layer has no call for.
struct RawOdbc {
    explicit RawOdbc(const QString& connectionString)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        const QByteArray cs = connectionString.toUtf8();
        connected = SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.constData(), SQL_NTS, nullptr, 0,
                                                   nullptr, SQL_DRIVER_NOPROMPT))
                    && SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt));
    }
    ~RawOdbc()
    {
        if (stmt != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    RawOdbc(const RawOdbc&) = delete;
    RawOdbc& operator=(const RawOdbc&) = delete;

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    bool connected = false;
};

class FreeTdsServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!TdsTestServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        server = std::make_unique<TdsTestServer>(fixture(u"tds-basic.json"_s));
        ASSERT_TRUE(server->running()) << server->error().toStdString();
        db = server->connection();
    }

    // Every cell of the open query's rows, row by row, NULL as "<null>".
    static std::vector<QStringList> cells(Query& q)
    {
        std::vector<QStringList> out;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList row;
            for (int c = 0; c < q.fieldCount(); ++c)
                row << (q.cellIsNull(r, c) ? u"<null>"_s : q.cellText(r, c).toString());
            out.push_back(row);
        }
        return out;
    }

    std::vector<QStringList> select(const QString& sql)
    {
        Query q(db.get());
        q.setSQL(sql);
        q.open();
        return cells(q);
    }

    std::unique_ptr<TdsTestServer> server;
    std::unique_ptr<Connection> db;
};

TEST_F(FreeTdsServer, LoginCarriesWhatTheUserTypedAndTheSessionReportsTheServer)
{
    db->setParam(u"Database"_s, u"売上DB"_s);
    db->setParam(u"ApplicationName"_s, u"quarvel test"_s);
    db->open();
    EXPECT_TRUE(db->connected());
    const QJsonObject login = server->lastLogin();
    EXPECT_EQ(login.value(u"user"_s).toString(), u"sa"_s);
    EXPECT_EQ(login.value(u"password"_s).toString(), u"secret"_s);
    EXPECT_EQ(login.value(u"database"_s).toString(), u"売上DB"_s);
    EXPECT_EQ(login.value(u"app"_s).toString(), u"quarvel test"_s);
    EXPECT_EQ(login.value(u"server"_s).toString(), u"127.0.0.1"_s);
    EXPECT_EQ(login.value(u"tdsVersion"_s).toString(), u"74000004"_s);   // TDS 7.4
    EXPECT_FALSE(login.value(u"host"_s).toString().isEmpty());
    EXPECT_TRUE(db->serverVersion().startsWith(u"15.00"_s)) << db->serverVersion().toStdString();
    EXPECT_TRUE(db->driverName().contains(u"tdsodbc"_s)) << db->driverName().toStdString();
    // The driver's own set-up after the login needs no fixture entry.
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

TEST_F(FreeTdsServer, RefusedLoginIsTheServersLoginError)
{
    TdsTestServer refusing(fixture(u"tds-login-refused.json"_s));
    ASSERT_TRUE(refusing.running()) << refusing.error().toStdString();
    const auto c = refusing.connection(u"sa"_s, u"wrong"_s);
    try {
        c->open();
        FAIL() << "a refused login connected";
    } catch (const DbError& e) {
        EXPECT_EQ(e.native(), 18456) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"Login failed for user 'sa'"_s)) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(u"wrong"_s));
    }
    EXPECT_FALSE(c->connected());
    EXPECT_EQ(refusing.lastLogin().value(u"password"_s).toString(), u"wrong"_s);
}

TEST_F(FreeTdsServer, NumbersOfEveryTypeWithNulls)
{
    Query q(db.get());
    q.setSQL(u"select ti, si, i, bi, b, d, n, m, sm, f, r from dbo.Numbers"_s);
    q.open();
    ASSERT_EQ(q.fieldCount(), 11);
    const std::vector<FieldType> types = {FieldType::Byte, FieldType::SmallInt, FieldType::Integer,
                                          FieldType::LargeInt, FieldType::Boolean, FieldType::FMTBcd,
                                          FieldType::BCD, FieldType::Currency, FieldType::Currency,
                                          FieldType::Float, FieldType::Single};
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(q.field(c).dataType(), types[size_t(c)]) << q.field(c).fieldName().toStdString();
    const std::vector<QStringList> rows = cells(q);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{u"255"_s, u"-32768"_s, u"2147483647"_s, u"9223372036854775807"_s, u"True"_s,
                                    u"12345678901234567890.1234567891"_s, u"-123.45"_s, u"922337203685477.5807"_s,
                                    u"-214748.3648"_s, u"1.5"_s, u"0.5"_s}));
    EXPECT_EQ(rows[1], (QStringList{u"0"_s, u"0"_s, u"-2147483648"_s, u"-9223372036854775808"_s, u"False"_s,
                                    u"-0.0000000001"_s, u"0.00"_s, u"-1.0000"_s, u"0.0001"_s, u"-2.25E-300"_s,
                                    u"-3.5"_s}));
    EXPECT_EQ(rows[2], QStringList(11, u"<null>"_s));
}

TEST_F(FreeTdsServer, TextsInEveryWidthWithJapaneseAndNulls)
{
    const std::vector<QStringList> rows = select(u"select c, vc, nc, nv, vm, nvm, x from dbo.Texts"_s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{u"ab   "_s, u"hello"_s, u"日本 "_s, u"日本語テキスト①"_s, u"plain max"_s,
                                    u"全角の長い文字列、そして ASCII"_s, u"<a>日本</a>"_s}));
    EXPECT_EQ(rows[1], (QStringList{u"     "_s, QString(), u"   "_s, QString(), QString(), QString(), u"<b/>"_s}));
    EXPECT_EQ(rows[2], QStringList(7, u"<null>"_s));
}

// Trimming takes the server's padding off char and nchar values; blanks a user stored in a
// varchar or nvarchar value are data and stay.
TEST_F(FreeTdsServer, TrimTakesOnlyThePaddingOfFixedLengthValues)
{
    for (const bool trim : {true, false}) {
        SCOPED_TRACE(trim);
        Query q(db.get());
        q.formatOptions().strsTrim = trim;
        q.setSQL(u"select c, nc, vc, nv from dbo.Padded"_s);
        q.open();
        const QStringList padded{u"ab   "_s, u"日本 "_s, u"ab  "_s, u"日本  "_s};
        const QStringList trimmed{u"ab"_s, u"日本"_s, u"ab  "_s, u"日本  "_s};
        EXPECT_EQ(cells(q).at(0), trim ? trimmed : padded);
    }
}

TEST_F(FreeTdsServer, BytesAndGuids)
{
    const std::vector<QStringList> rows = select(u"select bin, vb, vbm, g from dbo.Bytes"_s);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{u"0x01020304"_s, u"0x00FF"_s, u"0xDEADBEEF"_s,
                                    u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s}));
    EXPECT_EQ(rows[1], QStringList(4, u"<null>"_s));
}

TEST_F(FreeTdsServer, DatesAndTimesInEveryPrecision)
{
    Query q(db.get());
    q.setSQL(u"select dt, tm, dtm, sdt, dt2, dto from dbo.Times"_s);
    q.open();
    const std::vector<QStringList> rows = cells(q);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(q.field(0).dataType(), FieldType::Date);
    EXPECT_EQ(q.field(1).dataType(), FieldType::Time);
    EXPECT_EQ(q.field(5).dataType(), FieldType::TimeStamp);
    // The driver names both datetime; the column size tells a smalldatetime, whose dates are
    // its own.
    EXPECT_EQ(q.field(2).def().typeName, u"datetime"_s);
    EXPECT_EQ(q.field(3).def().typeName, u"smalldatetime"_s);
    EXPECT_EQ(q.field(2).def().size, 23);
    EXPECT_EQ(q.field(3).def().size, 16);
    EXPECT_EQ(rows[0], (QStringList{u"2024-02-29"_s, u"23:59:59.1234567"_s, u"2024-01-02 03:04:05.123"_s,
                                    u"2024-01-02 03:04:00"_s, u"2024-01-02 03:04:05.1234567"_s,
                                    u"2024-01-02 03:04:05.1234567 +09:00"_s}));
    EXPECT_EQ(rows[1], QStringList(6, u"<null>"_s));
}

// FreeTDS answers SQLGetData on a sql_variant column with SQL_SUCCESS_WITH_INFO and the same
// piece again and again: the read must stop once it has the whole value.
TEST_F(FreeTdsServer, VariantsCarryTheirValues)
{
    const std::vector<QStringList> rows = select(u"select v from dbo.Variants"_s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], QStringList{u"42"_s});
    EXPECT_EQ(rows[1], QStringList{u"日本"_s});
    EXPECT_EQ(rows[2], QStringList{u"<null>"_s});
}

// FreeTDS writes a binary value in a sql_variant as bare hex digits and a float as plain
// digits, and tells no base type: the values come as "0x..." and with an exponent, as the
// family they belong to, while strings, integers, decimals, money and dates keep the
// driver's text. A zero float cannot be told from an integer zero.
TEST_F(FreeTdsServer, VariantsTellBinaryAndFloatsByTheirText)
{
    const std::vector<QStringList> rows = select(u"select v from dbo.VariantKinds"_s);
    QStringList got;
    for (const QStringList& row : rows)
        got << row.value(0);
    EXPECT_EQ(got, (QStringList{u"0x0102"_s, u"0xFF"_s, u"0x00000000"_s, u"0102"_s, u"ff"_s, u"102"_s, u"12345678"_s,
                                u"1.5E0"_s, u"2.25E0"_s, u"-2.5E-10"_s, u"1E300"_s, u"1.2345678E7"_s, u"12.50"_s,
                                u"3.5000"_s, u"123456789012"_s, u"2020-01-01 10:00:00.000"_s, u"0"_s}));
}

TEST_F(FreeTdsServer, ErrorsCarryTheServersFieldsAndTheSessionGoesOn)
{
    Query q(db.get());
    q.setSQL(u"select * from missing"_s);
    try {
        q.open();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.fromServer());
        EXPECT_EQ(e.native(), 208);
        EXPECT_EQ(e.sqlState(), u"42S02"_s);
        EXPECT_EQ(e.message(), u"Invalid object name 'missing'."_s);
        EXPECT_EQ(e.line(), 1);
    }
    q.setSQL(u"exec dbo.fails"_s);
    try {
        q.execSQL();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.native(), 50000);
        EXPECT_EQ(e.message(), u"custom failure"_s);
        EXPECT_EQ(e.line(), 7);
    }
    EXPECT_EQ(select(u"select 1 as ok"_s), std::vector<QStringList>{QStringList{u"1"_s}});
}

// An error is an error on every statement of a batch, the last one's included.
TEST_F(FreeTdsServer, ErrorOfALaterStatementFailsTheBatch)
{
    Query q(db.get());
    q.setSQL(u"insert into dbo.Keys (id) values (1); insert into dbo.Keys (id) values (1)"_s);
    try {
        q.execSQL();
        FAIL() << "the duplicate key raised nothing";
    } catch (const DbError& e) {
        EXPECT_EQ(e.native(), 2627);
        EXPECT_TRUE(e.message().startsWith(u"Violation of PRIMARY KEY constraint"_s)) << e.message().toStdString();
    }
    EXPECT_EQ(select(u"select 1 as ok"_s), std::vector<QStringList>{QStringList{u"1"_s}});
}

// The server's side of info messages: PRINT before and between result sets reaches the
// driver in order when it reads one row per fetch.
TEST_F(FreeTdsServer, MessagesBetweenResultSetsReachTheDriver)
{
    const RawOdbc raw(server->odbcConnectionString());
    ASSERT_TRUE(raw.connected);
    QStringList messages;
    auto collect = [&](SQLRETURN rc) {
        if (rc != SQL_SUCCESS_WITH_INFO)
            return;
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[512] = {};
        SQLSMALLINT len = 0;
        for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, raw.stmt, i, state, &native, text,
                                                             sizeof(text), &len));
             ++i) {
            const QString t = QString::fromUtf8(reinterpret_cast<const char*>(text), len);
            messages << t.mid(t.lastIndexOf(u']') + 1);
        }
    };
    SQLRETURN rc = SQLExecDirect(raw.stmt, (SQLCHAR*)"print 'a'; select 1 as x; print 'b'; select 2 as y", SQL_NTS);
    collect(rc);
    int results = 0;
    while (SQL_SUCCEEDED(rc)) {
        ++results;
        while (SQL_SUCCEEDED(rc = SQLFetch(raw.stmt)))
            collect(rc);
        collect(rc = SQLMoreResults(raw.stmt));
    }
    EXPECT_EQ(rc, SQL_NO_DATA);
    EXPECT_EQ(results, 2);
    EXPECT_EQ(messages, (QStringList{u"a"_s, u"b"_s}));
}

TEST_F(FreeTdsServer, UnexpectedStatementFailsWithItsFullText)
{
    Query q(db.get());
    q.setSQL(u"select something\n  from nowhere"_s);
    EXPECT_THROW(q.open(), DbError);
    const QStringList unexpected = server->takeUnexpected();
    ASSERT_EQ(unexpected.size(), 1);
    EXPECT_TRUE(unexpected[0].contains(u"select something\n  from nowhere"_s)) << unexpected[0].toStdString();
}

TEST_F(FreeTdsServer, RowCountsOfEveryStatementOfABatch)
{
    Query q(db.get());
    q.setSQL(u"update dbo.Orders set done = 1; update dbo.Lines set done = 1"_s);
    q.execSQL();
    EXPECT_EQ(q.rowsAffected(), 5);
}

TEST_F(FreeTdsServer, TypedParametersArriveAsTypedValues)
{
    Query q(db.get());
    q.setSQL(u"select name from dbo.People where id = :ID and name = :NAME"_s);
    q.paramByName(u"ID"_s).setValue(7);
    q.paramByName(u"NAME"_s).setAsWideString(u"日本語"_s);
    q.open();
    EXPECT_EQ(cells(q), std::vector<QStringList>{QStringList{u"日本語"_s}});
    const std::vector<QJsonObject> rpcs = server->requests(u"rpc"_s);
    ASSERT_FALSE(rpcs.empty());
    const QJsonObject rpc = rpcs.back();
    EXPECT_EQ(rpc.value(u"sql"_s).toString(), u"select name from dbo.People where id = @P1 and name = @P2"_s);
    const QJsonArray params = rpc.value(u"params"_s).toArray();
    ASSERT_GE(params.size(), 2);
    EXPECT_EQ(params[params.size() - 2].toObject().value(u"type"_s).toString(), u"bigint"_s);
    EXPECT_EQ(params[params.size() - 1].toObject().value(u"value"_s).toString(), u"日本語"_s);

    Query typed(db.get());
    typed.setSQL(u"select :A as a, :B as b, :C as c, :D as d, :E as e, :F as f"_s);
    typed.paramByName(u"A"_s).setValue(1.5);
    typed.paramByName(u"B"_s).setValue(true);
    typed.paramByName(u"C"_s).setValue(QDate(2024, 1, 2));
    typed.paramByName(u"D"_s).setValue(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 123)));
    typed.paramByName(u"E"_s).setValue(QByteArray("\x00\xff\x10", 3));
    typed.paramByName(u"F"_s).setDataType(FieldType::Integer);
    typed.open();
    EXPECT_EQ(cells(typed), std::vector<QStringList>{QStringList{u"1.5"_s}});
}

// A procedure runs through the ODBC call, which FreeTDS sends as a remote procedure call:
// the return status and the OUTPUT parameters come back in its reply. (Written as "exec :RET
// = proc :A, :B output" it would go through sp_executesql, whose "?" markers FreeTDS declares
// without OUTPUT, and the server refuses the call with error 8162.)
TEST_F(FreeTdsServer, OutputParametersAndReturnValueArrive)
{
    Query q(db.get());
    q.setSQL(u"{:RET = call dbo.next_key(:TABLE, :KEY)}"_s);
    q.paramByName(u"RET"_s).setKind(ParamKind::Result);
    q.paramByName(u"RET"_s).setDataType(FieldType::Integer);
    q.paramByName(u"TABLE"_s).setAsWideString(u"Orders"_s);
    q.paramByName(u"KEY"_s).setKind(ParamKind::InOut);
    q.paramByName(u"KEY"_s).setValue(0);
    q.execSQL();
    EXPECT_EQ(q.paramByName(u"RET"_s).value(), QVariant(qlonglong(5)));
    EXPECT_EQ(q.paramByName(u"KEY"_s).value(), QVariant(qlonglong(1042)));
    EXPECT_EQ(q.rowsAffected(), 1);
    const std::vector<QJsonObject> rpcs = server->requests(u"rpc"_s);
    ASSERT_FALSE(rpcs.empty());
    EXPECT_EQ(rpcs.back().value(u"proc"_s).toString(), u"dbo.next_key"_s) << "a call of its own, no sp_executesql";
}

// Each type comes back whole and as its kind: integers as integers, exact decimals and dates
// as their full text, binary as bytes, nvarchar(max) beyond 4000 characters, NULL as NULL.
TEST_F(FreeTdsServer, OutputParametersComeBackInTheirTypes)
{
    Query q(db.get());
    q.setSQL(u"{:RET = call [dbo].[typed](:I, :BI, :D, :M, :NV, :NMAX, :VB, :DT2, :G, :N)}"_s);
    const auto out = [&q](const char* name, FieldType type, int size = 0) -> Param& {
        Param& p = q.paramByName(QString::fromLatin1(name));
        p.setKind(ParamKind::Out);
        p.setDataType(type);
        p.setSize(size);
        return p;
    };
    out("RET", FieldType::Integer).setKind(ParamKind::Result);
    out("I", FieldType::Integer).setKind(ParamKind::InOut);
    q.paramByName(u"I"_s).setValue(1);
    out("BI", FieldType::LargeInt);
    out("D", FieldType::BCD).setPrecision(18);
    q.paramByName(u"D"_s).setScale(4);
    out("M", FieldType::Currency).setPrecision(19);
    q.paramByName(u"M"_s).setScale(4);
    out("NV", FieldType::WideString, 50);
    const QString longIn = QString(u"入力"_s).repeated(2500);
    out("NMAX", FieldType::WideMemo).setKind(ParamKind::InOut);
    q.paramByName(u"NMAX"_s).setValue(longIn);
    out("VB", FieldType::VarBytes, 10);
    out("DT2", FieldType::TimeStamp).setScale(7);
    out("G", FieldType::Guid);
    out("N", FieldType::WideString, 10);
    q.execSQL();

    struct Expect {
        const char* name;
        QVariant value;
    };
    const Expect expected[] = {
        {"RET", QVariant(qlonglong(7))},
        {"I", QVariant(qlonglong(2147483647))},
        {"BI", QVariant(qlonglong(9223372036854775807))},
        {"D", QVariant(u"12345678901234.5678"_s)},
        {"M", QVariant(u"-922337203685477.5808"_s)},
        {"NV", QVariant(u"日本語テキスト"_s)},
        {"NMAX", QVariant(QString(u"日本語"_s).repeated(1500))},
        {"VB", QVariant(QByteArray("\x00\xff\x10", 3))},
        {"DT2", QVariant(u"2024-01-02 03:04:05.1234567"_s)},
        {"G", QVariant(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s)},
        {"N", QVariant()},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        const QVariant got = q.paramByName(QString::fromLatin1(e.name)).value();
        EXPECT_EQ(got.isNull(), e.value.isNull());
        if (!e.value.isNull()) {
            EXPECT_EQ(got.metaType(), e.value.metaType());
            EXPECT_EQ(got, e.value);
        }
    }
    // The parameters travel in their own types, the long text whole.
    const QJsonArray sent = server->requests(u"rpc"_s).back().value(u"params"_s).toArray();
    ASSERT_EQ(sent.size(), 10);
    QStringList types;
    for (const QJsonValue& p : sent)
        types << p.toObject().value(u"type"_s).toString();
    EXPECT_EQ(types, (QStringList{u"bigint"_s, u"bigint"_s, u"decimal"_s, u"decimal"_s, u"nvarchar"_s, u"nvarchar"_s,
                                  u"varbinary"_s, u"datetime2"_s, u"uniqueidentifier"_s, u"nvarchar"_s}));
    EXPECT_EQ(sent[5].toObject().value(u"value"_s).toString(), longIn);

    // A value longer than the room made for it is no value: the run says so.
    q.paramByName(u"NMAX"_s).setValue(u"x"_s);
    q.paramByName(u"NMAX"_s).setSize(4001);
    try {
        q.execSQL();
        FAIL() << "a cut value passed";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.fromServer());
        EXPECT_TRUE(e.message().contains(u"出力パラメータ 7"_s)) << e.message().toStdString();
    }
    EXPECT_TRUE(q.paramByName(u"NMAX"_s).isNull());
}

// A procedure that fails after a result set: the result set, then the message and the error in
// the order the server sent them, and no value for its OUTPUT parameters, though the server
// still sent them.
TEST_F(FreeTdsServer, FailureAfterAResultSetLeavesNoOutputValue)
{
    Query q(db.get());
    q.setSQL(u"{:RET = call dbo.fails_late(:KEY)}"_s);
    q.paramByName(u"RET"_s).setKind(ParamKind::Result);
    q.paramByName(u"KEY"_s).setKind(ParamKind::InOut);
    q.paramByName(u"KEY"_s).setValue(4);
    QStringList seen;
    q.setResultHandler([&seen](const std::vector<FieldDef>& fields, const RowStore& rows, const DbError*) {
        seen << u"rows %1: %2"_s.arg(fields.at(0).name, rows.text(0, 0).toString());
    });
    q.setMessageCallback([&seen](const DbMessage& m) { seen << u"message: "_s + m.text; });
    try {
        q.execSQL();
        FAIL() << "no error";
    } catch (const DbError& e) {
        seen << u"error %1"_s.arg(e.native());
    }
    EXPECT_EQ(seen, (QStringList{u"rows a: 1"_s, u"message: before the error"_s, u"error 50001"_s}));
    EXPECT_TRUE(q.paramByName(u"RET"_s).isNull());
    EXPECT_TRUE(q.paramByName(u"KEY"_s).isNull()) << "what went in is no value that came back";
    EXPECT_EQ(select(u"select 1 as ok"_s), std::vector<QStringList>{QStringList{u"1"_s}});
}

// The server's side of output parameters and return status, through the driver's own
// procedure call: the values come back in the reply to the RPC.
TEST_F(FreeTdsServer, ProcedureCallReturnsStatusAndOutputValues)
{
    const RawOdbc raw(server->odbcConnectionString());
    ASSERT_TRUE(raw.connected);
    const SQLHSTMT stmt = raw.stmt;
    SQLINTEGER ret = -1, key = 0;
    SQLLEN retInd = 0, tableInd = SQL_NTS, keyInd = 0;
    char table[] = "Orders";
    SQLBindParameter(stmt, 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &ret, 0, &retInd);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 6, 0, table, sizeof(table), &tableInd);
    SQLBindParameter(stmt, 3, SQL_PARAM_INPUT_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &key, 0, &keyInd);
    const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)"{? = call dbo.next_key(?, ?)}", SQL_NTS);
    EXPECT_TRUE(SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) << rc;   // no result set: no data
    while (SQL_SUCCEEDED(SQLMoreResults(stmt))) {
    }
    EXPECT_EQ(ret, 5);
    EXPECT_EQ(key, 1042);
}

TEST_F(FreeTdsServer, UseLinesMoveTheSessionsDatabase)
{
    Query q(db.get());
    q.setSQL(u"use [Sales]\nselect name from sys.tables"_s);
    q.open();
    EXPECT_EQ(cells(q), std::vector<QStringList>{QStringList{u"Orders"_s}});
    // The next statement runs in the database the server moved to.
    EXPECT_EQ(select(u"select db_name() as db"_s), std::vector<QStringList>{QStringList{u"Sales"_s}});
}

TEST_F(FreeTdsServer, TransactionsCommitRollBackAndNest)
{
    auto insert = [this] {
        Query q(db.get());
        q.setSQL(u"insert into dbo.Log (msg) values (:MSG)"_s);
        q.paramByName(u"MSG"_s).setAsWideString(u"x"_s);
        q.execSQL();
        EXPECT_EQ(q.rowsAffected(), 1);
    };
    db->startTransaction();
    insert();
    db->commit();
    db->startTransaction();
    insert();
    db->startTransaction();   // nested: a savepoint
    insert();
    db->rollback();           // back to the savepoint
    EXPECT_TRUE(db->inTransaction());
    db->rollback();
    EXPECT_FALSE(db->inTransaction());
    // FreeTDS runs transactions with the protocol's own requests: a commit or rollback with
    // autocommit off begins the next transaction at once, and switching autocommit back on
    // rolls that empty one back.
    EXPECT_EQ(server->transactionEvents(),
              (QStringList{u"begin"_s, u"commit"_s, u"begin"_s, u"rollback"_s, u"begin"_s, u"save qv_sp1"_s,
                           u"rollback to qv_sp1"_s, u"rollback"_s, u"begin"_s, u"rollback"_s}));
    // Every insert ran inside a transaction.
    int inserts = 0;
    for (const QJsonObject& rpc : server->requests(u"rpc"_s)) {
        if (!rpc.value(u"sql"_s).toString().startsWith(u"insert"_s))
            continue;
        ++inserts;
        EXPECT_EQ(rpc.value(u"trancount"_s).toInt(), 1);
    }
    EXPECT_EQ(inserts, 3);
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

// A unit of work follows what the server holds, whoever opened it: inside the user's own
// BEGIN TRAN it is a savepoint that never ends the user's transaction; a transaction the
// server ended is told and the next unit starts afresh.
TEST_F(FreeTdsServer, UnitsOfWorkFollowTheServersTransaction)
{
    auto run = [this](const QString& sql) {
        Query q(db.get());
        q.setParamCreation(false);
        q.setSQL(sql);
        q.execSQL();
    };
    auto insert = [this] {
        Query q(db.get());
        q.setSQL(u"insert into dbo.Log (msg) values (:MSG)"_s);
        q.paramByName(u"MSG"_s).setAsWideString(u"x"_s);
        q.execSQL();
    };
    struct Ended { QString why; bool reported; };
    std::vector<Ended> ended;
    db->setTransactionEndedHook([&](Connection&, const QString& why, bool reported) {
        ended.push_back({why, reported});
    });
    const auto count = [this] { return db->serverTransaction().count; };

    // The user's BEGIN TRAN: a committed and a rolled-back unit leave it open, at one level.
    run(u"BEGIN TRANSACTION"_s);
    db->startTransaction();
    EXPECT_FALSE(db->ownsTransaction());
    insert();
    db->commit();
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(db->transactionOpen());
    db->startTransaction();
    insert();
    db->rollback();
    EXPECT_EQ(count(), 1);
    // The commit command ends the user's transaction with its work.
    db->commitAll();
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(db->transactionOpen());
    EXPECT_EQ(server->transactionEvents(),
              (QStringList{u"begin"_s, u"save qv_sp0"_s, u"save qv_sp0"_s, u"rollback to qv_sp0"_s, u"commit"_s}));

    // The program's transaction with the user's BEGIN TRAN inside: its commit commits both
    // levels before the driver's requests, so nothing is rolled back.
    db->startTransaction();
    EXPECT_TRUE(db->ownsTransaction());
    run(u"BEGIN TRANSACTION"_s);
    insert();
    db->commit();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(server->transactionEvents().mid(5),
              (QStringList{u"begin"_s, u"commit level"_s, u"commit"_s, u"begin"_s, u"rollback"_s}));

    // A trigger's ROLLBACK inside a savepoint ends the outer work too: the rollback says so.
    db->startTransaction();
    insert();
    db->startTransaction();
    EXPECT_THROW(run(u"insert into dbo.Audited (msg) values (N'x')"_s), DbError);
    try {
        db->rollback();
        ADD_FAILURE() << "a rollback past the server's end reported nothing";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(u"サーバー側で終了"_s)) << e.message().toStdString();
    }
    EXPECT_FALSE(db->inTransaction());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(ended[0].reported);
    EXPECT_EQ(count(), 0);
    // The next unit is a transaction of its own again, no SAVE outside a transaction (628).
    db->startTransaction();
    EXPECT_TRUE(db->ownsTransaction());
    insert();
    db->commit();

    // Statements the program did not write end its transaction: the sync tells the hook.
    db->startTransaction();
    EXPECT_THROW(run(u"insert into dbo.Audited (msg) values (N'x')"_s), DbError);
    EXPECT_TRUE(db->syncTransaction(u"trigger"_s));
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_FALSE(ended[1].reported);
    EXPECT_EQ(ended[1].why, u"trigger"_s);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

// A failed statement on any road asks the server once where a transaction may be open: the
// user's transaction ended with the error is told at once with the server's text; levels the
// program holds are left to the doubt hook, whose later sync tells the end; where nothing may
// be open nothing is asked.
TEST_F(FreeTdsServer, AFailedStatementAsksTheServerOnlyWhereATransactionMayBeOpen)
{
    const QString kMissing = u"select * from missing"_s;
    const QString kAudited = u"insert into dbo.Audited (msg) values (N'x')"_s;
    const QString kTrigger = u"The transaction ended in the trigger. The batch has been aborted."_s;
    enum class Open { Nothing, Users, Programs };
    struct Case {
        const char* why;
        Open open;
        QString failing;
        int probes;
        QStringList ended;   // the hook's texts, told at once
        QStringList doubts;
        bool openAfter;
    };
    const Case cases[] = {
        {"nothing open: nothing is asked", Open::Nothing, kMissing, 0, {}, {}, false},
        {"the user's transaction outlives an error that keeps it", Open::Users, kMissing, 1, {}, {}, true},
        {"the user's transaction ended with the error is told", Open::Users, kAudited, 1, {kTrigger}, {}, false},
        {"the program's levels wait for their road", Open::Programs, kAudited, 0, {}, {kTrigger}, true},
    };
    auto run = [this](const QString& sql) {
        Query q(db.get());
        q.setParamCreation(false);
        q.setSQL(sql);
        q.execSQL();
    };
    auto probes = [this] {
        int n = 0;
        for (const QJsonObject& r : server->requests())
            n += TdsTestServer::isTransactionProbe(r.value(u"sql"_s).toString());
        return n;
    };
    QStringList ended, doubts;
    db->setTransactionEndedHook([&](Connection&, const QString& why, bool reported) {
        EXPECT_FALSE(reported);
        ended << why;
    });
    db->setTransactionDoubtHook([&](Connection&, const QString& why) { doubts << why; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        db->close();
        ended.clear();
        doubts.clear();
        if (c.open == Open::Users) {
            run(u"BEGIN TRANSACTION"_s);
            db->syncTransaction();   // as a SQL window does after its batch
        } else if (c.open == Open::Programs) {
            db->startTransaction();
        }
        const int before = probes();
        EXPECT_THROW(run(c.failing), DbError);
        EXPECT_EQ(probes() - before, c.probes);
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(doubts, c.doubts);
        EXPECT_EQ(db->transactionOpen(), c.openAfter);
    }
    // The doubt's sync finds the program's transaction gone and tells it with the server's text.
    EXPECT_TRUE(db->syncTransaction(kTrigger));
    EXPECT_EQ(ended, QStringList{kTrigger});
    EXPECT_FALSE(db->transactionOpen());
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

TEST_F(FreeTdsServer, ParameterArraysRunEverySet)
{
    Query q(db.get());
    q.setSQL(u"insert into dbo.Log (msg) values (:MSG)"_s);
    q.params().setArraySize(10);
    for (int i = 0; i < 10; ++i)
        q.params()[0].setValueAt(i, u"行 %1"_s.arg(i));
    q.execute(10);
    EXPECT_EQ(q.rowsAffected(), 10);
    EXPECT_EQ(q.rowStatus(), std::vector<ParamRowStatus>(10, ParamRowStatus::Success));
    QStringList sent;
    for (const QJsonObject& rpc : server->requests(u"rpc"_s)) {
        const QJsonArray params = rpc.value(u"params"_s).toArray();
        if (rpc.value(u"proc"_s).toString() != u"sp_prepare"_s && rpc.value(u"sql"_s).toString().startsWith(u"insert"_s))
            sent << params.last().toObject().value(u"value"_s).toString();
    }
    ASSERT_EQ(sent.size(), 10);
    EXPECT_EQ(sent.front(), u"行 0"_s);
    EXPECT_EQ(sent.back(), u"行 9"_s);
}

TEST_F(FreeTdsServer, PrimaryKeysComeFromTheFixture)
{
    db->open();
    EXPECT_EQ(db->session().primaryKey(QString(), u"dbo"_s, u"Orders"_s), (QStringList{u"id"_s, u"line"_s}));
    EXPECT_TRUE(db->session().primaryKey(QString(), u"dbo"_s, u"Lines"_s).isEmpty());
}

TEST_F(FreeTdsServer, FetchesAHundredThousandRows)
{
    Query q(db.get());
    q.setSQL(u"select id, name from dbo.Big"_s);
    q.open();
    ASSERT_EQ(q.recordCount(), 100000);
    EXPECT_EQ(q.cellText(0, 0), u"1"_s);
    EXPECT_EQ(q.cellText(99999, 0), u"100000"_s);
    EXPECT_EQ(q.cellText(99999, 1), u"名前 100000"_s);
}

TEST_F(FreeTdsServer, StoppedFetchCancelsTheRestAndTheSessionGoesOn)
{
    Query q(db.get());
    q.setSQL(u"select id, name from dbo.Big"_s);
    q.setFetchProgress([](int records) { return records < 1000; });
    q.open();
    EXPECT_TRUE(q.fetchCancelled());
    EXPECT_LT(q.recordCount(), 100000);
    EXPECT_EQ(select(u"select 1 as ok"_s), std::vector<QStringList>{QStringList{u"1"_s}});
}

// A statement still running on the server (a delayed answer) is cancelled from another
// thread the way the cancel service does it: the server acknowledges the attention and the
// connection serves the next statement.
TEST_F(FreeTdsServer, CancelEndsALongBatchOnTheServer)
{
    const RawOdbc raw(server->odbcConnectionString());
    ASSERT_TRUE(raw.connected);
    const SQLHSTMT stmt = raw.stmt;
    QElapsedTimer clock;
    clock.start();
    // Cancels once the server holds the statement, however slow the machine is.
    std::thread canceller([stmt, this] {
        QElapsedTimer wait;
        wait.start();
        while (!server->statements().contains(u"waitfor delay '00:00:30'"_s) && wait.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SQLCancel(stmt);
    });
    const SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)"waitfor delay '00:00:30'", SQL_NTS);
    canceller.join();
    EXPECT_EQ(rc, SQL_ERROR);
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(state), "HY008");   // operation cancelled
    EXPECT_LT(clock.elapsed(), 25000);   // well before the 30 s delay ends
    SQLFreeStmt(stmt, SQL_CLOSE);
    EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"select 1 as ok", SQL_NTS)));
    SQLINTEGER ok = 0;
    SQLLEN ind = 0;
    EXPECT_TRUE(SQL_SUCCEEDED(SQLFetch(stmt)));
    SQLGetData(stmt, 1, SQL_C_SLONG, &ok, 0, &ind);
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(server->requests(u"attention"_s).empty());
}

// With a wait hook installed (the GUI's), a statement the server holds runs on the session's
// own thread while the caller waits in the hook: the hook's cancel stops it on the server as
// the user's stop, a second statement on the same session meanwhile is refused before it
// reaches the driver while another session serves one, and the session goes on afterwards.
TEST_F(FreeTdsServer, AStatementWaitingInTheHookStopsAtItsCancelAndTheSessionGoesOn)
{
    const QString held = u"waitfor delay '00:00:30'"_s;
    const std::unique_ptr<Connection> other = server->connection();
    db->open();
    other->open();
    int waits = 0;
    QString refused;
    std::vector<QStringList> otherRows;
    setServerWaitHook([&](ServerCall& call) {
        // Another session's statement slow to answer comes here too: its caller waits itself.
        if (++waits > 1)
            return;
        try {
            select(u"select 1 as ok"_s);
        } catch (const DbError& e) {
            refused = e.message();
        }
        Query q(other.get());
        q.setSQL(u"select 1 as ok"_s);
        q.open();
        otherRows = cells(q);
        QElapsedTimer wait;
        wait.start();
        while (!server->statements().contains(held) && wait.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        call.cancel();
        while (!call.finished())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    const auto unhook = qScopeGuard([] { setServerWaitHook({}); });
    Query q(db.get());
    q.setSQL(held);
    try {
        q.execSQL();
        ADD_FAILURE() << "the held statement ran to its end";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.stopped()) << e.message().toStdString();
        EXPECT_EQ(e.message(), DbError::stoppedText());
    }
    EXPECT_GE(waits, 1);
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_EQ(otherRows, std::vector<QStringList>{QStringList{u"1"_s}});
    EXPECT_FALSE(server->requests(u"attention"_s).empty());
    EXPECT_EQ(select(u"select 1 as ok"_s), std::vector<QStringList>{QStringList{u"1"_s}});
}

} // namespace

} // namespace dbodbc_freetds_test

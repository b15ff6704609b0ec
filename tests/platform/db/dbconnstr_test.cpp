// Connection parameters mapped to driver connection strings, and a refused FreeTDS login.
#include "support/qvtest.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dbconnstr.h"
#include "platform/db/dbquery.h"

#include <QElapsedTimer>
#include <QTcpServer>

using namespace Qt::StringLiterals;

namespace {

ConnectionParams params(std::initializer_list<std::pair<QString, QString>> values)
{
    ConnectionParams p;
    p.setValue(u"DriverID"_s, u"MSSQL"_s);
    for (const auto& [k, v] : values)
        p.setValue(k, v);
    return p;
}

// Splits a connection string the way drivers read it: braces quote, "}}" is one "}".
std::vector<std::pair<QString, QString>> parseConnectionString(const QString& s)
{
    std::vector<std::pair<QString, QString>> out;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype eq = s.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = s.mid(i, eq - i);
        QString value;
        i = eq + 1;
        if (i < s.size() && s[i] == u'{') {
            ++i;
            while (i < s.size()) {
                if (s[i] == u'}') {
                    if (i + 1 < s.size() && s[i + 1] == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
        } else {
            const qsizetype semi = s.indexOf(u';', i);
            value = s.mid(i, semi < 0 ? -1 : semi - i);
            i = semi < 0 ? s.size() : semi;
        }
        if (i < s.size() && s[i] == u';')
            ++i;
        out.emplace_back(key, value);
    }
    return out;
}

QString valueOf(const std::vector<std::pair<QString, QString>>& kv, const QString& key)
{
    for (const auto& [k, v] : kv)
        if (k == key)
            return v;
    return u"<missing>"_s;
}

TEST(ConnectionString, HostileValuesStayInsideTheirKey)
{
    const QString hostile[] = {u"p;UID=sa"_s, u"a}b"_s, u"{x}}"_s, u" lead"_s, u"x=y"_s, u"日本語;}"_s};
    for (const QString& pw : hostile) {
        SCOPED_TRACE(pw.toStdString());
        const OdbcTarget t = odbcTarget(params({{u"Server"_s, u"db1"_s}, {u"User_Name"_s, u"u"_s}, {u"Password"_s, pw}}),
                                        {}, u"FreeTDS"_s);
        const auto kv = parseConnectionString(t.connectionString);
        EXPECT_EQ(valueOf(kv, u"PWD"_s), pw);
        EXPECT_EQ(valueOf(kv, u"UID"_s), u"u"_s);
        int uids = 0;
        for (const auto& item : kv)
            uids += item.first == u"UID"_s;
        EXPECT_EQ(uids, 1);
    }
    EXPECT_THROW(odbcTarget(params({{u"Password"_s, QString(QChar(0))}}), {}, u"FreeTDS"_s), DbError);
}

TEST(ConnectionString, MapsServerFormsAndLoginPerDriver)
{
    const QStringList installed = {u"FreeTDS"_s, u"ODBC Driver 17 for SQL Server"_s, u"ODBC Driver 18 for SQL Server"_s};
    const OdbcTarget port = odbcTarget(params({{u"Server"_s, u"host,1533"_s}, {u"Database"_s, u"db"_s},
                                               {u"ApplicationName"_s, u"quarvel"_s}}), installed, u"FreeTDS"_s);
    EXPECT_EQ(port.kind, OdbcDriverKind::FreeTDS);
    EXPECT_EQ(port.connectionString,
              u"Driver=FreeTDS;Server=host;Port=1533;TDS_Version=auto;ClientCharset=UTF-8;Database=db;UID=;PWD=;APP=quarvel;"_s);

    const auto inst = parseConnectionString(odbcTarget(params({{u"Server"_s, u"host\\SQL1"_s}}), installed, u"FreeTDS"_s).connectionString);
    EXPECT_EQ(valueOf(inst, u"Server"_s), u"host\\SQL1"_s);

    const OdbcTarget ms = odbcTarget(params({{u"Server"_s, u"host,1533"_s}, {u"OSAuthent"_s, u"Yes"_s}}), installed, u"Microsoft"_s);
    EXPECT_EQ(ms.driver, u"ODBC Driver 18 for SQL Server"_s);
    EXPECT_EQ(ms.connectionString, u"Driver=ODBC Driver 18 for SQL Server;Server=host,1533;Trusted_Connection=Yes;"_s);

    // Without a Microsoft driver the choice falls back to FreeTDS (by its library path).
    EXPECT_EQ(odbcTarget(params({{u"Server"_s, u"h"_s}}), {}, u"Microsoft"_s).kind, OdbcDriverKind::FreeTDS);
    EXPECT_THROW(odbcTarget(params({{u"Server"_s, u"host,12x"_s}}), installed, u"FreeTDS"_s), DbError);

    ConnectionParams generic;
    generic.setValue(u"DriverID"_s, u"ODBC"_s);
    generic.setValue(u"ODBCDriver"_s, u"SQLite3"_s);
    generic.setValue(u"OSAuthent"_s, u"Yes"_s);
    EXPECT_THROW(odbcTarget(generic, installed, u"FreeTDS"_s), DbError);
}

TEST(FreeTds, RefusedLoginFailsWithinTheTimeoutWithAClearMessage)
{
    if (!QFile::exists(u"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"_s))
        GTEST_SKIP() << "FreeTDS ODBC driver (tdsodbc) not installed";
    // A port that was free a moment ago: nothing listens on it.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    Connection c;
    c.setParam(u"Server"_s, u"127.0.0.1,%1"_s.arg(port));
    c.setParam(u"User_Name"_s, u"sa"_s);
    c.setParam(u"Password"_s, u"secret;}"_s);
    c.setLoginTimeout(3);
    QElapsedTimer clock;
    clock.start();
    try {
        c.open();
        FAIL() << "connected to a closed port";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.fromServer());
        EXPECT_TRUE(e.message().contains(u"127.0.0.1,%1"_s.arg(port))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(u"secret"_s));
    }
    EXPECT_LT(clock.elapsed(), 3 * 1000 + 15000);   // the login timeout, not a hang
    EXPECT_FALSE(c.connected());
}

} // namespace

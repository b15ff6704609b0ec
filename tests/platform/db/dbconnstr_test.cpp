// Connection parameters mapped to driver connection strings, and a refused FreeTDS login.
#include "support/qvtest.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dbconnstr.h"
#include "platform/db/dbquery.h"

#include <QElapsedTimer>
#include <QTcpServer>

namespace dbconnstr_test {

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

using Pairs = std::vector<std::pair<QString, QString>>;

// The driver manager's reading (and the standard one, which the Microsoft driver follows):
// braces quote, "}}" is one "}", a bare value runs to the next ";".
Pairs parseStandard(const QString& s)
{
    Pairs out;
    qsizetype i = 0;
    for (;;) {
        while (i < s.size() && (s[i].isSpace() || s[i] == u';'))
            ++i;
        const qsizetype eq = s.indexOf(u'=', i);
        if (i >= s.size() || eq < 0)
            break;
        const QString key = s.mid(i, eq - i);
        QString value;
        i = eq + 1;
        if (i < s.size() && s[i] == u'{') {
            for (++i; i < s.size() && (s[i] != u'}' || (i + 1 < s.size() && s[i + 1] == u'}')); ++i) {
                if (s[i] == u'}')
                    ++i;
                value += s[i];
            }
            ++i;
        } else {
            const qsizetype semi = s.indexOf(u';', i);
            value = s.mid(i, semi < 0 ? -1 : semi - i);
            i = semi < 0 ? s.size() : semi;
        }
        out.emplace_back(key, value);
    }
    return out;
}

// FreeTDS 1.3's reading: a braced value ends at the first "};" and "}}" stays as it is.
Pairs parseFreeTds(const QString& s)
{
    Pairs out;
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == u';')
            ++i;
        const qsizetype eq = s.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = s.mid(i, eq - i).trimmed();
        i = eq + 1;
        qsizetype end = -1;
        if (i < s.size() && s[i] == u'{') {
            end = s.indexOf(u"};"_s, i);
            end = end < 0 ? s.size() : end + 1;
            out.emplace_back(key, s.mid(i + 1, end - i - 2));
        } else {
            end = s.indexOf(u';', i);
            end = end < 0 ? s.size() : end;
            out.emplace_back(key, s.mid(i, end - i));
        }
        i = end + 1;
    }
    return out;
}

// The SQLite driver's reading: no braces, every value runs to the next ";". (It has no wide
// functions, and the driver manager garbles what is not ASCII on the way.)
Pairs parseSqlite(const QString& s)
{
    Pairs out;
    for (const QString& item : s.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        out.emplace_back(item.left(eq), item.mid(eq + 1));
    }
    return out;
}

QStringList keysOf(const Pairs& kv)
{
    QStringList out;
    for (const auto& item : kv)
        out << item.first;
    return out;
}

QString valueOf(const Pairs& kv, const QString& key)
{
    for (const auto& [k, v] : kv)
        if (k == key)
            return v;
    return u"<missing>"_s;
}

struct HostileValue {
    const char* why;
    QString value;
    bool viaFreeTds;   // FreeTDS can be given it in its connection string
    bool viaSqlite;    // so can the SQLite driver, which knows no quoting
};

const HostileValue kHostile[] = {
    {"\"};\" ends a FreeTDS value",     u"x};Port=5000;"_s, false, false},
    {"\"};\" adding an attribute",      u"x};APP=y;"_s,     false, false},
    {"inner \"}\"",                    u"a}b"_s,           true,  true},
    {"lone \"}\"",                     u"}"_s,             true,  true},
    {"leading \"{\"",                  u"{x"_s,            true,  false},
    {"braced whole",                   u"{a}"_s,           false, false},
    {"\"=\"",                          u"a=b=c"_s,         true,  true},
    {"\";\" adding an attribute",       u"a;APP=evil"_s,    true,  false},
    {"blanks at the ends",             u"  pw x  "_s,      true,  true},
    {"Japanese",                       u"日本語の値"_s,     true,  false},
};

struct DriverCase {
    const char* name;
    OdbcDriverKind kind;
    Pairs (*parse)(const QString&);
    bool HostileValue::*travels;   // nullptr: every value travels
};

const DriverCase kDrivers[] = {
    {"FreeTDS", OdbcDriverKind::FreeTDS, parseFreeTds, &HostileValue::viaFreeTds},
    {"ODBC Driver 18 for SQL Server", OdbcDriverKind::Microsoft, parseStandard, nullptr},
    {"SQLite3", OdbcDriverKind::Other, parseSqlite, &HostileValue::viaSqlite},
};

// The parameters of one logon to `driver` with `key` set to `value`.
ConnectionParams logon(const DriverCase& driver, const QString& key, const QString& value)
{
    ConnectionParams p;
    const bool sqlServer = driver.kind != OdbcDriverKind::Other;
    p.setValue(u"DriverID"_s, sqlServer ? u"MSSQL"_s : u"ODBC"_s);
    p.setValue(u"ODBCDriver"_s, QString::fromUtf8(driver.name));
    p.setValue(u"Server"_s, u"db1"_s);
    p.setValue(u"Database"_s, u"sales"_s);
    p.setValue(u"User_Name"_s, u"u"_s);
    p.setValue(u"Password"_s, u"p"_s);
    if (key == u"ODBCDriver"_s)
        p.setValue(key, value + QString::fromUtf8(driver.name));   // still names a driver of that kind
    else
        p.setValue(key, value);
    return p;
}

TEST(ConnectionString, HostileValuesArriveExactlyOrAreRefusedPerDriver)
{
    // What the driver and the driver manager each read back from the string, for every value
    // a user types: the same attributes as for a harmless value, and this one exactly as typed.
    const std::pair<QString, QString> typed[] = {
        {u"User_Name"_s, u"UID"_s}, {u"Password"_s, u"PWD"_s}, {u"Database"_s, u"Database"_s},
        {u"Server"_s, u"Server"_s}, {u"ODBCDriver"_s, u"Driver"_s}};
    for (const DriverCase& d : kDrivers) {
        for (const auto& [param, key] : typed) {
            if (d.kind == OdbcDriverKind::Other && param == u"Server"_s)
                continue;   // the SQLite driver has no server
            const OdbcTarget harmless = odbcTarget(logon(d, param, u"x"_s), {}, u"FreeTDS"_s);
            for (const HostileValue& h : kHostile) {
                SCOPED_TRACE(std::string(d.name) + " " + param.toStdString() + ": " + h.why);
                const ConnectionParams p = logon(d, param, h.value);
                // Blanks around a host or driver name are not part of it.
                const bool trimmed = param == u"Server"_s || param == u"ODBCDriver"_s;
                const QString expected = trimmed ? p.value(param).trimmed() : p.value(param);
                // FreeTDS moves to a database its string cannot carry once connected.
                const bool viaCatalog = d.kind == OdbcDriverKind::FreeTDS && param == u"Database"_s && !h.viaFreeTds;
                if (!viaCatalog && d.travels && !(h.*d.travels)) {
                    try {
                        odbcTarget(p, {}, u"FreeTDS"_s);
                        ADD_FAILURE() << "accepted";
                    } catch (const DbError& e) {
                        EXPECT_FALSE(e.message().contains(h.value)) << "a refusal never shows the value";
                    }
                    continue;
                }
                const OdbcTarget t = odbcTarget(p, {}, u"FreeTDS"_s);
                EXPECT_EQ(t.kind, d.kind);
                const Pairs byDriver = d.parse(t.connectionString);
                const Pairs byManager = parseStandard(t.connectionString);
                QStringList keys = keysOf(d.parse(harmless.connectionString));
                if (viaCatalog)
                    keys.removeOne(u"Database"_s);
                EXPECT_EQ(keysOf(byDriver), keys);
                EXPECT_EQ(keysOf(byManager), keysOf(byDriver)) << "the driver manager reads other attributes";
                // The manager loads the driver it reads; the driver reads every other value.
                EXPECT_EQ(valueOf(byManager, u"Driver"_s), key == u"Driver"_s ? expected : QString::fromUtf8(d.name));
                if (viaCatalog) {
                    EXPECT_EQ(t.catalog, expected);
                } else if (key != u"Driver"_s) {
                    EXPECT_EQ(valueOf(byDriver, key), expected);
                }
            }
        }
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

    const auto inst = parseStandard(odbcTarget(params({{u"Server"_s, u"host\\SQL1"_s}}), installed, u"FreeTDS"_s).connectionString);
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

TEST(ConnectionString, DriverOptionsOfAnotherDriverTravelAsTheirOwnPairsOnly)
{
    const auto target = [](const QString& driverId, const QString& options) {
        ConnectionParams p;
        p.setValue(u"DriverID"_s, driverId);
        p.setValue(u"ODBCDriver"_s, u"SQLite3"_s);
        p.setValue(u"Database"_s, u"/tmp/a.db"_s);
        p.setValue(u"ODBCOptions"_s, options);
        return odbcTarget(p, {}, u"FreeTDS"_s);
    };
    EXPECT_EQ(target(u"ODBC"_s, u" StepAPI=1; NoWCHAR = 0 ;"_s).connectionString,
              u"Driver=SQLite3;Database=/tmp/a.db;StepAPI=1;NoWCHAR=0;"_s);
    // A SQL Server driver's string stays what the other parameters make it.
    EXPECT_FALSE(target(u"MSSQL"_s, u"StepAPI=1"_s).connectionString.contains(u"StepAPI"_s));
    // No name may take over another parameter, and every value must reach the driver as written.
    for (const QString& refused : {u"Database=/etc/x"_s, u"dsn=other"_s, u"PWD=x"_s, u"=1"_s, u"StepAPI"_s,
                                   u"Step API=1"_s, u"StepAPI={1}"_s, u"Name=名前"_s})
        EXPECT_THROW(target(u"ODBC"_s, refused), DbError) << refused.toStdString();
}

TEST(ConnectionString, OffersFreeTdsThenTheInstalledSqlServerDrivers)
{
    EXPECT_EQ(sqlServerDrivers({u"SQLite3"_s, u"ODBC Driver 18 for SQL Server"_s, u"FreeTDS"_s,
                                u"ODBC Driver 17 for SQL Server"_s, u"ODBC Driver 18 for SQL Server (old)"_s}),
              (QStringList{u"FreeTDS"_s, u"ODBC Driver 18 for SQL Server"_s, u"ODBC Driver 17 for SQL Server"_s}));
    EXPECT_EQ(sqlServerDrivers({}), QStringList{u"FreeTDS"_s});
}

TEST(ConnectionString, UnregisteredFreeTdsIsTheLibraryOfThisArchitecture)
{
    // tdsodbc is one of the build's packages: its library lies beside this process's driver
    // manager, whatever the architecture.
    const QString library = freeTdsLibraryPath();
    EXPECT_TRUE(QFile::exists(library)) << library.toStdString();
    EXPECT_TRUE(library.endsWith(u"/libtdsodbc.so"_s));
    const OdbcTarget t = odbcTarget(params({{u"Server"_s, u"h"_s}}), {u"SQLite3"_s}, u"FreeTDS"_s);
    EXPECT_EQ(t.driver, library);
    EXPECT_EQ(t.kind, OdbcDriverKind::FreeTDS);
}

TEST(FreeTds, RefusedLoginFailsWithinTheTimeoutWithAClearMessage)
{
    if (!QFile::exists(freeTdsLibraryPath()))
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
    c.setParam(u"Password"_s, u"secret;{"_s);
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

} // namespace dbconnstr_test

/*
 * Turns connection parameters into an ODBC connection string, together with the driver it names
 * and that driver's kind. odbcTarget settles the driver first, since the kind decides how values
 * are written and which attributes are sent. Pairs then go through addPair, which asks
 * connStringValue for the form the driver reads back unaltered and throws DbError when there is
 * none. The preferred driver is kept in one process-wide string, but odbcTarget does not read it:
 * the caller passes the choice in, along with the list of installed drivers.
 */
#include "platform/db/dbconnstr.h"

#include "platform/db/dberror.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <dlfcn.h>

#include <sql.h>
#include <sqlext.h>

using namespace Qt::StringLiterals;

namespace {

// The string is built on first use and handed out by reference, so the setter and the getter share
// one object without depending on static initialisation order.
QString& driverChoiceSetting()
{
    static QString choice = u"FreeTDS"_s;
    return choice;
}

// Decides the Microsoft form. Inner spaces are fine bare, outer ones are not: "a b" stays as it
// is, while " a" and "a=b" need braces. An empty value returns early because front() and back()
// need at least one character.
bool needsBraces(const QString& v)
{
    if (v.isEmpty())
        return false;
    if (v.front().isSpace() || v.back().isSpace())
        return true;
    for (QChar c : v)
        if (c == u';' || c == u'{' || c == u'}' || c == u'=')
            return true;
    return false;
}

// Read the same way by every parser we meet: up to the next ";", no braces.
bool travelsBare(const QString& v)
{
    return !v.contains(u';') && !v.startsWith(u'{');
}

// The user-facing name of a parameter, for messages that must not show its value.
QString paramCaption(const QString& key)
{
    static const std::pair<QString, QString> captions[] = {
        {u"UID"_s, u"ユーザー名"_s},         {u"PWD"_s, u"パスワード"_s},
        {u"Database"_s, u"データベース名"_s}, {u"Driver"_s, u"ドライバー名"_s},
        {u"APP"_s, u"アプリケーション名"_s},  {u"Port"_s, u"ポート番号"_s},
        {u"TDS_Version"_s, u"TDS バージョン"_s}};
    for (const auto& [k, caption] : captions)
        if (k == key)
            return caption;
    // "Server" has no row in the table and is named here. ClientCharset and Trusted_Connection
    // would end here too, but their fixed values pass connStringValue for the kinds they are sent
    // to.
    return u"サーバー名"_s;
}

// Throws before touching the output, so no half-written pair is left behind. The message names the
// parameter by its caption because the value may be the password.
void addPair(QString& out, const QString& key, const QString& value, OdbcDriverKind kind)
{
    const std::optional<QString> v = connStringValue(value, kind);
    if (!v) {
        const QString what = paramCaption(key);
        const QString driver = kind == OdbcDriverKind::FreeTDS ? u"FreeTDS"_s : u"この ODBC"_s;
        throw DbError::client(
            u"%1に、%2 ドライバーの接続文字列では正しく渡せない文字 (\";\"、先頭の \"{\" と \"}\" の組み合わせ、"
            u"ASCII 以外の文字など) が含まれています。%1を確かめるか、別のドライバーを使用してください。"_s.arg(what, driver));
    }
    out += key + u'=' + *v + u';';
}

// Attributes of a driver other than SQL Server's, "Name=Value" pairs separated by ";" (the
// SQLite driver's "StepAPI=1" reads rows as they are fetched instead of the whole result at
// once). Each name is a plain word and none may replace what the other parameters set.
void addDriverOptions(QString& out, const QString& options)
{
    static const QRegularExpression word(u"^[A-Za-z][A-Za-z0-9_]*$"_s);
    static const QStringList taken{u"Driver"_s, u"DSN"_s, u"FileDSN"_s, u"SaveFile"_s, u"Database"_s,
                                   u"UID"_s, u"PWD"_s};
    for (const QString& pair : options.split(u';', Qt::SkipEmptyParts)) {
        if (pair.trimmed().isEmpty())
            continue;
        // Without "=" the index is -1, and for "=1" it is 0. Both leave the name empty, which the
        // word pattern below refuses.
        const qsizetype eq = pair.indexOf(u'=');
        const QString name = eq > 0 ? pair.left(eq).trimmed() : QString();
        const std::optional<QString> value = connStringValue(pair.mid(eq + 1).trimmed(), OdbcDriverKind::Other);
        // The reserved names are compared without regard to case, so "pwd=x" is refused just like
        // "PWD=x".
        if (!word.match(name).hasMatch() || taken.contains(name, Qt::CaseInsensitive) || !value)
            throw DbError::client(u"ドライバーのオプション \"%1\" は使用できません。"_s.arg(pair.trimmed()));
        out += name + u'=' + *value + u';';
    }
}

const QRegularExpression& microsoftDriverName()
{
    static const QRegularExpression re(u"^ODBC Driver (\\d+) for SQL Server$"_s);
    return re;
}

// Versions are compared as numbers, so 18 beats 17 and a two-digit version beats a one-digit one,
// which text order would get wrong. An empty result means no name matched, and odbcTarget then
// falls back to FreeTDS.
QString pickMicrosoftDriver(const QStringList& installed)
{
    const QRegularExpression& re = microsoftDriverName();
    QString best;
    int bestVersion = -1;
    for (const QString& d : installed) {
        const auto m = re.match(d);
        if (m.hasMatch() && m.captured(1).toInt() > bestVersion) {
            bestVersion = m.captured(1).toInt();
            best = d;
        }
    }
    return best;
}

// Returns a registered driver in the spelling the list uses, otherwise a library path or file
// name. The result is not empty in either case, which odbcTarget relies on as its last resort.
QString pickFreeTdsDriver(const QStringList& installed)
{
    for (const QString& d : installed)
        if (d.compare(u"FreeTDS"_s, Qt::CaseInsensitive) == 0)
            return d;
    return freeTdsLibraryPath();
}

// Recognises both registered names and library file names, as the driver may be given either way.
// FreeTDS is tested first and wins if a name fits both tests.
OdbcDriverKind kindOf(const QString& driver)
{
    if (driver.contains(u"FreeTDS"_s, Qt::CaseInsensitive) || driver.contains(u"tdsodbc"_s))
        return OdbcDriverKind::FreeTDS;
    if (driver.contains(u"for SQL Server"_s, Qt::CaseInsensitive) || driver.contains(u"msodbcsql"_s))
        return OdbcDriverKind::Microsoft;
    return OdbcDriverKind::Other;
}

// A missing or empty parameter counts as no, so the logon then goes by user name and password.
bool yes(const QString& v)
{
    const QString l = v.trimmed().toLower();
    return l == u"yes"_s || l == u"true"_s || l == u"1"_s;
}

} // namespace

QStringList sqlServerDrivers(const QStringList& installedDrivers)
{
    QStringList out{u"FreeTDS"_s};
    for (const QString& d : installedDrivers)
        if (microsoftDriverName().match(d).hasMatch())
            out << d;
    return out;
}

QString freeTdsLibraryPath()
{
    // Debian's FreeTDS driver lives in the "odbc" folder beside the driver manager of the same
    // architecture (/usr/lib/<multiarch>/odbc); the driver manager itself tells where that is.
    Dl_info info{};
    // dladdr reports which loaded library holds SQLDriversW, and that library is the driver
    // manager in use.
    if (dladdr(reinterpret_cast<void*>(&SQLDriversW), &info) && info.dli_fname) {
        const QString dir = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
        for (const QString& candidate : {dir + u"/odbc/libtdsodbc.so"_s, dir + u"/libtdsodbc.so"_s})
            if (QFileInfo::exists(candidate))
                return candidate;
        // Neither file exists, yet the usual place is still returned so that the connection string
        // names a definite path.
        return dir + u"/odbc/libtdsodbc.so"_s;
    }
    return u"libtdsodbc.so"_s;
}

void setSqlServerDriverChoice(const QString& choice)
{
    // Blank text restores the default, so the stored choice is never empty.
    driverChoiceSetting() = choice.trimmed().isEmpty() ? u"FreeTDS"_s : choice.trimmed();
}

QString sqlServerDriverChoice()
{
    return driverChoiceSetting();
}

std::optional<QString> connStringValue(const QString& value, OdbcDriverKind kind)
{
    switch (kind) {
    case OdbcDriverKind::Microsoft: {
        if (!needsBraces(value))
            return value;
        // A closing brace inside the value would end it early, so it is doubled: "a}b" becomes
        // "{a}}b}".
        QString v = value;
        v.replace(u"}"_s, u"}}"_s);
        return u'{' + v + u'}';
    }
    case OdbcDriverKind::FreeTDS:
        // "p{x" goes bare because the brace is not in front, and "a;b" becomes "{a;b}". "a;b}" has
        // no form this driver reads back and gives nothing.
        if (travelsBare(value))
            return value;
        if (!value.contains(u'}'))
            return u'{' + value + u'}';
        return std::nullopt;
    case OdbcDriverKind::Other:
        break;
    }
    // The driver manager narrows the string for a driver without wide functions (the SQLite
    // driver) before it knows any character set, which garbles every non-ASCII character.
    for (QChar c : value)
        if (c.unicode() >= 0x80)
            return std::nullopt;
    return travelsBare(value) ? std::optional<QString>(value) : std::nullopt;
}

OdbcTarget odbcTarget(const ConnectionParams& p, const QStringList& installed, const QString& choice)
{
    // Checked before the string is built, since a NUL would end it early for a reader that takes
    // it as a C string.
    for (const QString& name : p.names())
        if (p.value(name).contains(QChar(0)))
            throw DbError::client(u"接続パラメータ %1 に使用できない文字があります。"_s.arg(name));

    OdbcTarget t;
    const QString driverId = p.value(u"DriverID"_s).trimmed();
    const bool sqlServer = driverId.isEmpty() || driverId.compare(u"MSSQL"_s, Qt::CaseInsensitive) == 0;
    QString driver = p.value(u"ODBCDriver"_s).trimmed();
    // A driver named in the parameters wins over the choice. "Microsoft" with no such driver
    // installed leaves the name empty, and FreeTDS then steps in.
    if (driver.isEmpty() && sqlServer) {
        if (choice.compare(u"Microsoft"_s, Qt::CaseInsensitive) == 0)
            driver = pickMicrosoftDriver(installed);
        else if (!choice.isEmpty() && choice.compare(u"FreeTDS"_s, Qt::CaseInsensitive) != 0)
            driver = choice;
        if (driver.isEmpty())
            driver = pickFreeTdsDriver(installed);
    }
    // Reached for a DriverID other than MSSQL without an ODBCDriver, as the SQL Server branch
    // above always finds a name.
    if (driver.isEmpty())
        throw DbError::client(u"ODBC ドライバーが指定されていません。"_s);
    t.driver = driver;
    // The name is examined for SQL Server logons alone. With another DriverID the kind is Other
    // even if the driver's name mentions FreeTDS.
    t.kind = sqlServer ? kindOf(driver) : OdbcDriverKind::Other;
    if (sqlServer && t.kind == OdbcDriverKind::Other)
        t.kind = OdbcDriverKind::Microsoft;   // another vendor-compatible SQL Server driver

    QString& s = t.connectionString;
    addPair(s, u"Driver"_s, driver, t.kind);
    const QString server = p.value(u"Server"_s).trimmed();
    const bool integrated = yes(p.value(u"OSAuthent"_s));
    if (t.kind == OdbcDriverKind::FreeTDS) {
        // FreeTDS takes the port apart from the host; host\instance it resolves itself.
        const qsizetype comma = server.lastIndexOf(u',');
        // "host,1433" becomes Server=host and Port=1433. "host," leaves an empty port, which the
        // digits pattern refuses.
        if (comma >= 0) {
            const QString port = server.mid(comma + 1).trimmed();
            static const QRegularExpression digits(u"^\\d{1,5}$"_s);
            if (!digits.match(port).hasMatch())
                throw DbError::client(u"サーバー名のポート番号 \"%1\" が正しくありません。"_s.arg(port));
            addPair(s, u"Server"_s, server.left(comma).trimmed(), t.kind);
            addPair(s, u"Port"_s, port, t.kind);
        } else {
            addPair(s, u"Server"_s, server, t.kind);
        }
        const QString tds = p.value(u"TDSVersion"_s).trimmed();
        addPair(s, u"TDS_Version"_s, tds.isEmpty() ? u"auto"_s : tds, t.kind);
        addPair(s, u"ClientCharset"_s, u"UTF-8"_s, t.kind);
    } else if (t.kind == OdbcDriverKind::Microsoft) {
        addPair(s, u"Server"_s, server, t.kind);
    }
    const QString database = p.value(u"Database"_s);
    // A database called "a;b}" takes this way, as it fits neither bare nor in braces. An empty
    // name is expressible, so it falls through to the next test and is left out.
    if (t.kind == OdbcDriverKind::FreeTDS && !connStringValue(database, t.kind))
        t.catalog = database;   // FreeTDS moves there itself with a quoted "use" once connected
    else if (!database.isEmpty())
        addPair(s, u"Database"_s, database, t.kind);
    if (integrated) {
        if (t.kind == OdbcDriverKind::Other)
            throw DbError::client(u"このドライバーでは Windows 認証 (Kerberos) を使用できません。"_s);
        addPair(s, u"Trusted_Connection"_s, u"Yes"_s, t.kind);
    } else {
        const QString user = p.value(u"User_Name"_s);
        // The SQL Server kinds get UID and PWD even when the user name is empty. Other drivers get
        // neither without a user name, as a file database may have no logon.
        if (!user.isEmpty() || t.kind != OdbcDriverKind::Other) {
            addPair(s, u"UID"_s, user, t.kind);
            addPair(s, u"PWD"_s, p.value(u"Password"_s), t.kind);
        }
    }
    const QString app = p.value(u"ApplicationName"_s);
    if (!app.isEmpty() && t.kind != OdbcDriverKind::Other)
        addPair(s, u"APP"_s, app, t.kind);
    if (t.kind == OdbcDriverKind::Other)
        addDriverOptions(s, p.value(u"ODBCOptions"_s));
    return t;
}

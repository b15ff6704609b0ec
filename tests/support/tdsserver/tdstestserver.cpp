/*
 * Runs the Python server as a child process and reads back what it recorded. The constructor
 * registers the ODBC drivers, starts the script and waits for the line naming its port; a port of
 * 0 means that it did not come up. Tests then connect through that port, while the query methods
 * read the record file afresh on each call and filter it by kind. The destructor first ends the
 * process, then passes leftover unexpected statements and server faults to the failure handler
 * shared by all instances.
 */
#include "support/tdsserver/tdstestserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

const QString kFreeTdsDriver = u"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"_s;
const QString kSqliteDriver = u"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"_s;

// A function-local static is built on first use, so a handler can be installed whatever the order
// of static initialization. The reference lets setFailureHandler() replace it in place.
std::function<void(const QString&)>& failureHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

void reportFailure(const QString& text)
{
    if (failureHandler())
        failureHandler()(text);
    else
        qWarning("%s", qPrintable(text));
}

QString python()
{
    // Debian's own interpreter first: the packages list installs it there.
    const QString system = QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s});
    return system.isEmpty() ? QStandardPaths::findExecutable(u"python3"_s) : system;
}

QString recordPath(const QTemporaryDir& dir)
{
    return dir.filePath(u"requests.jsonl"_s);
}

} // namespace

bool TdsTestServer::available(QString* why)
{
    // Only the first missing item is named. On success `why` is set to an empty string, so text
    // from an earlier call does not linger.
    QString missing;
    if (python().isEmpty())
        missing = u"python3 not installed"_s;
    else if (!QFile::exists(kFreeTdsDriver))
        missing = u"FreeTDS ODBC driver (tdsodbc) not installed"_s;
    if (why)
        *why = missing;
    return missing.isEmpty();
}

std::function<void(const QString&)> TdsTestServer::setFailureHandler(std::function<void(const QString&)> handler)
{
    // The previous handler is returned so that a caller can put it back; installing an empty one
    // sends failures to qWarning.
    return std::exchange(failureHandler(), std::move(handler));
}

// The driver manager reads its odbcinst.ini from the first ODBCSYSINI it sees and keeps that
// folder for the life of the process, so the folder lives as long as the process does and
// registers the SQLite driver beside FreeTDS for suites that use both. FreeTDS reads the
// empty freetds.conf instead of the machine's.
void registerDrivers()
{
    static QTemporaryDir dir;
    static bool done = false;
    if (done)
        return;
    done = true;
    QFile ini(dir.filePath(u"odbcinst.ini"_s));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(("[FreeTDS]\nDriver=" + kFreeTdsDriver + "\n\n[SQLite3]\nDriver=" + kSqliteDriver + "\n").toUtf8());
    ini.close();
    QFile(dir.filePath(u"odbc.ini"_s)).open(QIODevice::WriteOnly);
    QFile(dir.filePath(u"freetds.conf"_s)).open(QIODevice::WriteOnly);
    qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
    qputenv("ODBCINI", QFile::encodeName(dir.filePath(u"odbc.ini"_s)));
    qputenv("FREETDSCONF", QFile::encodeName(dir.filePath(u"freetds.conf"_s)));
    // FreeTDS lets these two variables override the protocol version and port, so values from the
    // user's shell could change how the tests connect.
    qunsetenv("TDSVER");
    qunsetenv("TDSPORT");
}

TdsTestServer::TdsTestServer(const QString& fixturePath, Record record)
{
    // Done before anything can return early, so the environment is in place before this object's
    // users open an ODBC connection.
    registerDrivers();
    QString why;
    if (!available(&why)) {
        m_error = why;
        return;
    }
    m_process.setProgram(python());
    QStringList args{QStringLiteral(QV_TDS_SERVER_SCRIPT), u"--fixture"_s, fixturePath};
    if (record == Record::On)
        args << u"--record"_s << recordPath(m_dir);
    m_process.setArguments(args);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = u"the TDS test server did not start: "_s + m_process.errorString();
        return;
    }
    const QDeadlineTimer deadline(20000);
    // Waits for a whole line, since a read may deliver only part of it. The loop also ends after
    // 20 seconds or when the process stops, and whatever has arrived by then is examined below.
    // The floor of 1 ms covers a deadline that runs out between the check and the wait.
    while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    // "port 40123" gives "40123" after the first five characters. A different line, or text that
    // is no number, leaves 0 and takes the error path, which adds the server's error output.
    if (line.startsWith(u"port "_s))
        m_port = quint16(line.mid(5).toUInt());
    if (m_port == 0)
        m_error = u"the TDS test server did not report its port: "_s + line
                  + QString::fromUtf8(m_process.readAllStandardError());
}

TdsTestServer::~TdsTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();   // the server ends when its input closes
        // The server gets five seconds to end by itself before it is killed. The record and error
        // output are read only after this, so that entries written during shutdown are included.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // QV_TDS_DUMP=1 prints what the server received, for writing a fixture.
    if (qEnvironmentVariableIntValue("QV_TDS_DUMP") == 1)
        for (const QJsonObject& o : requests())
            qWarning("%s", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    for (const QString& text : takeUnexpected())
        reportFailure(u"TDS test server: "_s + text);
    // A fault inside the server (a Python traceback) is a failure of the test as well.
    const QString err = QString::fromUtf8(m_process.readAllStandardError());
    if (err.contains(u"Traceback"_s))
        reportFailure(u"TDS test server failed:\n"_s + err);
}

QString TdsTestServer::serverName() const
{
    return u"127.0.0.1,%1"_s.arg(m_port);
}

std::unique_ptr<Connection> TdsTestServer::connection(const QString& user, const QString& password,
                                                      const QString& database) const
{
    // The connection is only configured here; opening it is left to the caller. An empty database
    // name sets no parameter at all.
    auto c = std::make_unique<Connection>();
    c->setParam(u"Server"_s, serverName());
    c->setParam(u"User_Name"_s, user);
    c->setParam(u"Password"_s, password);
    if (!database.isEmpty())
        c->setParam(u"Database"_s, database);
    c->setLoginTimeout(10);
    return c;
}

QString TdsTestServer::odbcConnectionString(const QString& user, const QString& password) const
{
    // The driver by its library: found whatever odbcinst.ini the driver manager settled on.
    return u"Driver=%1;Server=127.0.0.1;Port=%2;TDS_Version=7.4;ClientCharset=UTF-8;UID=%3;PWD=%4;"_s.arg(kFreeTdsDriver)
        .arg(m_port)
        .arg(user, password);
}

// A record file that cannot be opened, as when recording is off, gives an empty list. Blank lines
// are skipped, and a line that does not parse becomes an empty object, which is returned only when
// no kind is asked for.
std::vector<QJsonObject> TdsTestServer::requests(const QString& kind) const
{
    std::vector<QJsonObject> out;
    QFile f(recordPath(m_dir));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (kind.isEmpty() || o.value(u"kind"_s).toString() == kind)
            out.push_back(o);
    }
    return out;
}

// `from` indexes the unfiltered record: take requests().size() before an action and pass it here
// afterwards. With 5 entries recorded before, passing 5 looks at the sixth onwards. An index past
// the end gives an empty set, and entries without a session are passed over.
QSet<int> TdsTestServer::sessionsSince(size_t from) const
{
    QSet<int> out;
    const std::vector<QJsonObject> all = requests();
    for (size_t i = from; i < all.size(); ++i) {
        if (all[i].contains(u"session"_s))
            out.insert(all[i].value(u"session"_s).toInt());
    }
    return out;
}

QJsonObject TdsTestServer::lastLogin() const
{
    const std::vector<QJsonObject> logins = requests(u"login"_s);
    return logins.empty() ? QJsonObject() : logins.back();
}

bool TdsTestServer::isTransactionProbe(const QString& sql)
{
    // The comparison is exact, so the same question with other spacing or letter case counts as an
    // ordinary statement.
    return sql == u"SELECT @@TRANCOUNT, XACT_STATE()"_s || sql == u"SELECT @@TRANCOUNT"_s;
}

QStringList TdsTestServer::statements() const
{
    QStringList out;
    for (const QJsonObject& o : requests()) {
        const QString kind = o.value(u"kind"_s).toString();
        const QJsonValue sql = o.value(u"sql"_s);
        // The layer asks the server's transaction state around every unit of work; tests of
        // what a window sends read that through transactionEvents() and the recorded counts.
        if ((kind == u"batch"_s || kind == u"rpc"_s) && sql.isString() && !isTransactionProbe(sql.toString()))
            out << sql.toString();
    }
    return out;
}

QStringList TdsTestServer::transactionEvents() const
{
    QStringList out;
    for (const QJsonObject& o : requests(u"tran"_s))
        out << o.value(u"event"_s).toString();
    return out;
}

QStringList TdsTestServer::takeUnexpected()
{
    const std::vector<QJsonObject> all = requests(u"unexpected"_s);
    QStringList out;
    // m_taken counts entries of the "unexpected" kind, not lines of the record. With 3 recorded
    // and 1 taken before, this returns the last 2 and stores 3, so the next call returns only
    // newer ones. The destructor uses the same counter.
    for (size_t i = size_t(m_taken); i < all.size(); ++i)
        out << all[i].value(u"text"_s).toString();
    m_taken = int(all.size());
    return out;
}

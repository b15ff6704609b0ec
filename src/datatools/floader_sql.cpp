/*
 * Turns the fields of a bulk-copy window into command lines ready to start, and reads back what
 * the tool prints. The two build functions first ask bcpRefused whether the tool can do the job
 * and return just a refusal text if it cannot. Otherwise a LineBuilder adds the shared switches,
 * the display text and the credentials to the head they pass in. The dialect, taken from the
 * tool's file name, decides the port separator, the packet-size switch and the way to log in.
 * BcpOutputReader stands apart: fed one line at a time, it holds at most one open message until a
 * later line closes it.
 */
#include "datatools/floader_sql.h"

#include "core/qvsub_file.h"
#include "core/qvsub_text.h"
#include "platform/text/textcodec.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString kNoFileKind = u"出力するファイルの種類を選択して下さい。"_s;
const QString kNoFormatFiles = u"使用ツール (freebcp) ではフォーマットファイルを出力できません。"_s;
const QString kNoSafePassword = u"使用ツールにはパスワードを安全に渡せないため、SQL Server 認証では実行できません。"
                                u"Windows認証を使用するか、freebcp を指定して下さい。"_s;

bool isBlank(const QString& field)
{
    return field.trimmed().isEmpty();
}

// A file as the tool gets it: always the full path, so a missing folder never turns the
// argument into a bare name that the tool resolves against its own working folder.
QString fullPath(const QString& typed)
{
    return QDir::cleanPath(QFileInfo(typed.trimmed()).absoluteFilePath());
}

// Quotes serve the reader of the display text alone; the argument list keeps the bare value. A
// path "/a b/x.dat" is shown in quotes, "/ab/x.dat" as it is.
QString displayArgument(const QString& argument)
{
    return argument.contains(u' ') ? u'"' + argument + u'"' : argument;
}

// The server as the dialect names a port: freebcp takes "host:port".
QString serverArgument(const QString& server, BcpDialect dialect)
{
    // "db01,1433" becomes "db01:1433" for freebcp and keeps its comma for bcp.
    QString s = server.trimmed();
    if (dialect == BcpDialect::FreeBcp)
        s.replace(u',', u':');
    return s;
}

// Adds the switches every line ends with, then builds the display text, then the
// credentials (which the display never shows).
class LineBuilder {
public:
    LineBuilder(const BcpFields& fields, const BcpConnection& connection)
        : m_fields(fields), m_connection(connection), m_dialect(bcpDialect(fields.tool))
    {
    }

    BcpLine line(const QStringList& head, const QString& object, bool withLog) const
    {
        BcpLine out;
        out.program = m_fields.tool.trimmed();
        out.object = object;
        out.arguments = head;
        const auto add = [&out](const QString& sw, const QString& value) { out.arguments << sw << value; };
        if (withLog && !isBlank(m_fields.logFile))
            add(u"-o"_s, fullPath(m_fields.logFile));
        if (!isBlank(m_fields.badFile))
            add(u"-e"_s, fullPath(m_fields.badFile));
        // A blank field adds no switch, which leaves the choice to the tool. Values go in as
        // typed, trimmed but not checked to be numbers. Packet size is the one switch whose letter
        // case depends on the dialect.
        const std::pair<const char16_t*, const QString*> numbers[] = {
            {u"-F", &m_fields.firstRow}, {u"-L", &m_fields.lastRow}, {u"-m", &m_fields.errors},
            {u"-b", &m_fields.rows},
            {m_dialect == BcpDialect::FreeBcp ? u"-A" : u"-a", &m_fields.packetSize},
        };
        for (const auto& [sw, value] : numbers)
            if (!isBlank(*value))
                add(QString::fromUtf16(sw), value->trimmed());
        add(u"-S"_s, serverArgument(m_connection.server, m_dialect));

        // Must stay above the credential block: built any later, the text would carry the login
        // name into the display.
        QStringList shown{displayArgument(out.program)};
        for (const QString& a : std::as_const(out.arguments))
            shown << displayArgument(a);
        out.display = shown.join(u' ');

        if (!bcpNeedsPassword(m_fields, m_connection)) {
            // freebcp has no switch for it: without a user name it tries the domain login.
            if (m_dialect == BcpDialect::Bcp)
                out.arguments << u"-T"_s;
        } else {
            const QString login = m_fields.currentUser ? m_connection.login : m_fields.login;
            const QString password = m_fields.currentUser ? m_connection.password : m_fields.password;
            // "-P -" makes freebcp read the password from standard input, hence the newline that
            // ends it. The build functions reach this branch with freebcp only, because bcpRefused
            // has already turned away bcp with a password.
            out.arguments << u"-U"_s << login.trimmed() << u"-P"_s << u"-"_s;
            out.standardInput = password.toUtf8() + '\n';
        }
        return out;
    }

private:
    // References, not copies: the fields and the connection must outlive the builder, as they do
    // in both build functions.
    const BcpFields& m_fields;
    const BcpConnection& m_connection;
    BcpDialect m_dialect;
};

QString folderOf(const QString& file)
{
    return QFileInfo(fullPath(file)).absolutePath();
}

} // namespace

BcpDialect bcpDialect(const QString& tool)
{
    return QFileInfo(tool.trimmed()).fileName().contains(u"freebcp"_s, Qt::CaseInsensitive) ? BcpDialect::FreeBcp
                                                                                             : BcpDialect::Bcp;
}

QString bcpObjectArgument(const BcpObject& object)
{
    QStringList parts;
    for (const QString& p : {object.database, object.schema, object.name})
        if (!p.isEmpty())
            parts << BracketIdentifier(p, BracketRule{false, true});   // catalog names: brackets only where needed
    return parts.join(u'.');
}

QString bcpObjectEntry(const BcpObject& object)
{
    QStringList parts;
    // Empty parts leave no stray dot: without a database, schema "dbo" and name "T" give "dbo.T".
    // No brackets here, since the result is shown and also becomes a file name.
    for (const QString& p : {object.database, object.schema, object.name})
        if (!p.isEmpty())
            parts << p;
    return parts.join(u'.');
}

bool bcpNeedsPassword(const BcpFields& fields, const BcpConnection& connection)
{
    // With the current user, a connection that is integrated or has a blank login needs no
    // password, so line() gives bcp "-T" instead. The typed login and the windowsAuth field count
    // only when currentUser is off.
    if (fields.currentUser)
        return !connection.integrated && !connection.login.trimmed().isEmpty();
    return !fields.windowsAuth;
}

BcpRefused bcpRefused(const BcpFields& fields, const BcpConnection& connection, bool unload)
{
    if (unload && !fields.writeFormat && !fields.writeData)
        return BcpRefused::NoFileKind;
    if (unload && fields.writeFormat && !bcpWritesFormatFiles(fields.tool))
        return BcpRefused::NoFormatFiles;
    if (bcpDialect(fields.tool) == BcpDialect::Bcp && bcpNeedsPassword(fields, connection))
        return BcpRefused::NoSafePassword;
    return BcpRefused::Nothing;
}

QString bcpRefusalText(BcpRefused refused)
{
    // Nothing yields an empty string, and the build functions take an empty string as leave to go
    // on. A new reason therefore needs its own text here, or the run would start in spite of it.
    switch (refused) {
    case BcpRefused::Nothing:
        break;
    case BcpRefused::NoFileKind:
        return kNoFileKind;
    case BcpRefused::NoFormatFiles:
        return kNoFormatFiles;
    case BcpRefused::NoSafePassword:
        return kNoSafePassword;
    }
    return {};
}

bool bcpWritesFormatFiles(const QString& tool)
{
    return bcpDialect(tool) != BcpDialect::FreeBcp;
}

BcpBuild buildUnloadLines(const BcpFields& fields, const BcpConnection& connection)
{
    BcpBuild build;
    build.refusal = bcpRefusalText(bcpRefused(fields, connection, true));
    if (!build.refusal.isEmpty())
        return build;
    const LineBuilder builder(fields, connection);
    // cleanPath drops a trailing slash, so it is put back before file names are appended:
    // "/tmp/out/" becomes "/tmp/out" and then "/tmp/out/" again.
    const QString folder = fullPath(fields.outputFolder) + u'/';
    const auto fileOf = [&folder](const BcpObject& o, const QString& ext) {
        return folder + ValidFileName(bcpObjectEntry(o)) + ext;
    };
    if (fields.writeFormat) {
        for (const BcpObject& o : fields.objects) {
            // "nul" fills the place of the data file, as a format line moves no rows; the flag set
            // below records that.
            build.lines << builder.line(
                {bcpObjectArgument(o), u"format"_s, u"nul"_s, u"-f"_s, fileOf(o, u".fmt"_s), u"-n"_s},
                bcpObjectEntry(o), false);
            build.lines.last().copiesRows = false;
        }
    }
    if (fields.writeData)
        for (const BcpObject& o : fields.objects)
            build.lines << builder.line({bcpObjectArgument(o), u"out"_s, fileOf(o, u".dat"_s), u"-n"_s},
                                        bcpObjectEntry(o), false);
    return build;
}

BcpBuild buildLoadLine(const BcpFields& fields, const BcpConnection& connection)
{
    BcpBuild build;
    build.refusal = bcpRefusalText(bcpRefused(fields, connection, false));
    if (!build.refusal.isEmpty())
        return build;
    const LineBuilder builder(fields, connection);
    // The target is passed as typed, without added brackets. "-n" and "-f" exclude each other:
    // with no format file the data is read in native format, the one buildUnloadLines writes.
    QStringList head{fields.target.trimmed(), u"in"_s, fullPath(fields.dataFile)};
    if (isBlank(fields.formatFile))
        head << u"-n"_s;
    else
        head << u"-f"_s << fullPath(fields.formatFile);
    build.lines << builder.line(head, fields.target.trimmed(), true);
    return build;
}

QStringList bcpOutputFolders(const BcpFields& fields, bool unload)
{
    QStringList folders;
    if (!isBlank(fields.logFile))
        folders << folderOf(fields.logFile);
    if (!isBlank(fields.badFile))
        folders << folderOf(fields.badFile);
    if (unload)
        folders << fullPath(fields.outputFolder);
    // Paths are already cleaned, so equal folders compare equal: "/t/a.log" and "/t/./b.bad" leave
    // one "/t".
    folders.removeDuplicates();
    return folders;
}

QString bcpPrmPath(const QString& tempDir)
{
    return tempDir + u"BCP.PRM"_s;
}

void writeBcpPrm(const QString& tempDir, const QStringList& displays)
{
    if (!QDir().mkpath(tempDir))
        throw TextFileError(bcpPrmPath(tempDir), u"フォルダを作成できません。"_s);
    writeTextLines(bcpPrmPath(tempDir), displays, TextCodec::of(TextEncoding::Ansi));
}

namespace {

// "Msg 4815, Level 16, State 1" (a server message) or "Msg 20018, Level 16" (the library's).
const QRegularExpression kMessageHead(u"^Msg (\\d+), Level (\\d+)(, State \\d+)?$"_s);
// bcp's ODBC diagnostics: this line, then "Error = [driver][SQL Server]text".
const QRegularExpression kStateHead(u"^SQLState = (\\w{5}), NativeError = -?\\d+$"_s);
const QRegularExpression kRowsCopied(u"^(\\d+) rows copied\\.?$"_s);
// Lines that are the tool's own progress, never part of a message.
const QRegularExpression kProgress(u"^(\\d+ rows (copied|sent to SQL Server)|Starting copy)"_s);
// The most lines a message is taken to have: freebcp prints a server message in three
// (head, server and line, text), its library's in two; one more for a text that wraps.
constexpr int kMessageLines = 4;
constexpr int kLastLines = 3;
constexpr int kKeptErrors = 100;

} // namespace

void BcpOutputReader::addLine(QStringView raw)
{
    const QString line = raw.trimmed().toString();
    if (!line.isEmpty()) {
        if (m_last.size() == kLastLines)
            m_last.removeFirst();
        m_last << line;
    }
    // The line after a SQLState line settles its fate. A server error completes a two-line
    // message; otherwise the held line is dropped and the new one goes through the ordinary checks
    // below.
    if (m_pendingState) {
        m_pendingState = false;
        if (line.startsWith(u"Error = "_s) && line.contains(u"[SQL Server]"_s)) {
            m_message << line;
            closeMessage();
            return;
        }
        m_message.clear();
    }
    // No return here: a row count must also reach the progress check, which closes a message still
    // open.
    if (const QRegularExpressionMatch rows = kRowsCopied.match(line); rows.hasMatch())
        m_rows = rows.captured(1).toLongLong();
    if (const QRegularExpressionMatch head = kMessageHead.match(line); head.hasMatch()) {
        closeMessage();
        // A new head ends the message before it, whatever its level. "Level 16" opens a message;
        // "Level 10" opens none, so the lines after it fall out at the isEmpty test.
        if (head.captured(2).toInt() > 10)
            m_message << line;
        return;
    }
    if (const QRegularExpressionMatch state = kStateHead.match(line); state.hasMatch()) {
        closeMessage();
        if (!state.captured(1).startsWith(u"01"_s)) {
            m_message << line;
            m_pendingState = true;
        }
        return;
    }
    if (m_message.isEmpty())
        return;
    if (line.isEmpty() || kProgress.match(line).hasMatch()) {
        closeMessage();
        return;
    }
    m_message << line;
    if (m_message.size() >= kMessageLines)
        closeMessage();
}

bool BcpOutputReader::inMessage() const
{
    return !m_message.isEmpty() && !m_pendingState;
}

QStringList BcpOutputReader::errors() const
{
    QStringList out = m_errors;
    // Adds the unfinished message to a copy under the same tests as closeMessage, so asking for
    // the errors midway does not disturb the reading.
    if (inMessage() && !m_seen.contains(m_message.join(u'\n')) && out.size() < kKeptErrors)
        out << m_message.join(u'\n');
    return out;
}

qint64 BcpOutputReader::errorCount() const
{
    return m_errorCount + (inMessage() ? 1 : 0);
}

void BcpOutputReader::closeMessage()
{
    if (!m_message.isEmpty()) {
        const QString text = m_message.join(u'\n');
        // Counted before the duplicate and limit tests: one message printed 500 times gives a
        // count of 500 and a single kept entry.
        ++m_errorCount;
        if (m_errors.size() < kKeptErrors && !m_seen.contains(text)) {
            m_errors << text;
            m_seen.insert(text);
        }
    }
    m_message.clear();
}

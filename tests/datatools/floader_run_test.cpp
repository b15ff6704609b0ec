// Bulk-copy runs against a fake tool installed as "bcp" and "freebcp": what reaches the
// result log, which message ends a run, background starts and finding the tool. And the real
// freebcp, where installed, against the loopback TDS server.
#include "datatools/floader_run.h"

#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "platform/text/textcodec.h"
#include "shell/fmain_start.h"
#include "support/msgboxrecorder.h"
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace floader_run_test {

using namespace Qt::StringLiterals;

namespace {

// Prints its arguments and its standard input, a line to standard error, and exits with
// FAKE_BCP_EXIT; with FAKE_BCP_RECORD it also records its input there after FAKE_BCP_SLEEP.
// What a real tool says comes from the files FAKE_BCP_OUT (to standard output, or to the
// "-o" file when given, as the tools do) and FAKE_BCP_ERR (to standard error).
const char kFakeTool[] = R"(#!/bin/sh
prev=""; log=""
for a in "$@"; do echo "arg:$a"; [ "$prev" = "-o" ] && log="$a"; prev="$a"; done
while IFS= read -r line; do echo "in:$line"; input="$line"; done
echo "to stderr" >&2
if [ -n "$FAKE_BCP_OUT" ]; then
  if [ -n "$log" ]; then cat "$FAKE_BCP_OUT" > "$log"; else cat "$FAKE_BCP_OUT"; fi
fi
if [ -n "$FAKE_BCP_ERR" ]; then cat "$FAKE_BCP_ERR" >&2; fi
if [ -n "$FAKE_BCP_RECORD" ]; then
  sleep "${FAKE_BCP_SLEEP:-0}"
  echo "$input" > "$FAKE_BCP_RECORD/$$"
fi
exit "${FAKE_BCP_EXIT:-0}"
)";

// What freebcp does when it cannot reach the server: it creates the "-o" file and leaves it
// empty, prints its library's messages on standard error and ends with 1.
const char kFreebcpUnreachable[] = R"(#!/bin/sh
prev=""
for a in "$@"; do [ "$prev" = "-o" ] && : > "$a"; prev="$a"; done
cat > /dev/null
for i in 1 2; do
  printf 'Msg 20009, Level 9\nUnable to connect: Adaptive Server is unavailable or does not exist (dbhost)\n\n' >&2
done
echo 'Can'"'"'t connect to server "dbhost".' >&2
exit 1
)";

class RecordingLog final : public BcpResultLog {
public:
    void appendLine(QStringView line) override { lines << line.toString(); }
    void clearLog() override { lines.clear(); }
    QStringList logLines() override { return lines; }
    // Splits on CR LF alone, so text with bare line feeds stays one entry, and a final CR LF
    // leaves an empty entry at the end: "a\r\nb\r\n" gives "a", "b" and "".
    void setLogText(const QString& text) override { lines = text.split(u"\r\n"_s); }
    QStringList lines;
};

// Writes the script over whatever is at the path and makes it executable. The file is closed
// before that, since Linux refuses to execute a file still open for writing. An ASSERT in here
// ends only this helper; the calling test goes on with a failure recorded.
void installTool(const QString& path, const char* script = kFakeTool)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Gives each test a home of its own with both tool names installed, fields for a two-object
// unload, a login with a password, and recorders for the log and the message boxes. Tests change
// the fields they care about and then call RunUnload or RunLoad, so both the field values and the
// environment variables must be in place before the call.
class BcpRun : public TempHomeTest {
protected:
    void SetUp() override
    {
        bin = home.path() + u"/bin/"_s;
        ASSERT_TRUE(QDir().mkpath(bin));
        installTool(bin + u"bcp"_s);
        installTool(bin + u"freebcp"_s);
        // Option is shared by the whole process, so the old folder is kept for TearDown. The
        // redirected folder is where the run writes BCP.PRM, which prm() reads back.
        savedTempDir = Option.TempDir;
        Option.TempDir = home.path() + u"/qvtemp/"_s;
        fields.outputFolder = home.path() + u"/out/"_s;
        // Two objects, so that anything done once per line can be counted: two passwords read, two
        // records in BCP.PRM.
        fields.objects = {{u"S"_s, u"dbo"_s, u"A"_s}, {u"S"_s, u"dbo"_s, u"B"_s}};
        // With format files on, freebcp would be refused before it ran; with them off, each object
        // gives exactly one command line.
        fields.writeFormat = false;
        fields.errors = u"50"_s;
    }
    void TearDown() override
    {
        Option.TempDir = savedTempDir;
        // The fake tools inherit these variables from the test process. One left set would change
        // the exit code, delay or output of the tools in a later test.
        qunsetenv("FAKE_BCP_EXIT");
        qunsetenv("FAKE_BCP_RECORD");
        qunsetenv("FAKE_BCP_SLEEP");
        qunsetenv("FAKE_BCP_OUT");
        qunsetenv("FAKE_BCP_ERR");
    }
    // The tool will print out on standard output and err on standard error.
    void toolSays(const QByteArray& out, const QByteArray& err)
    {
        // The variable's name doubles as the name of the file that holds the text. Both files are
        // rewritten on each call, even with an empty text, so nothing from an earlier case is
        // printed again. Each file is closed at the end of its pass through the loop, before a
        // tool can read it.
        for (const auto& [name, text] : {std::pair{"FAKE_BCP_OUT", out}, std::pair{"FAKE_BCP_ERR", err}}) {
            const QString path = home.path() + u'/' + QString::fromLatin1(name);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
            qputenv(name, path.toUtf8());
        }
    }
    QString prm() const
    {
        // An absent file and an empty one both give an empty string, so a test that expects no
        // record can simply check isEmpty().
        QFile f(Option.TempDir + u"BCP.PRM"_s);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QString bin;
    QString savedTempDir;
    BcpFields fields;
    // The last member false means an SQL login rather than a Windows connection. With it, freebcp
    // gets the password on standard input, while bcp is refused unless the test switches to
    // Windows authentication.
    const BcpConnection sql{u"dbhost"_s, u"sa"_s, u"Pw#7q!z"_s, false};
    RecordingLog log;
    MsgBoxRecorder boxes;
};

} // namespace

TEST_F(BcpRun, OutputOfEveryLineReachesTheLogAndTheExitCodesDecide)
{
    fields.tool = bin + u"freebcp"_s;
    fields.logFile = home.path() + u"/logs/new/unload.log"_s;
    // The fake tool exits with 0 and prints nothing that looks like an error or a row count, so
    // the closing message is the bare completion text. Each of the two runs prints "to stderr"
    // once, hence the count of 2 below.
    EXPECT_TRUE(RunUnload(fields, sql, log));
    EXPECT_EQ(boxes.texts(), QStringList{u"BCPを完了しました。"_s});
    EXPECT_EQ(log.lines.count(u"to stderr"_s), 2);
    EXPECT_TRUE(log.lines.contains(u"arg:S.dbo.B"_s));
    EXPECT_TRUE(log.lines.contains(u"arg:"_s + fields.outputFolder + u"S.dbo.A.dat"_s));
    EXPECT_EQ(log.lines.count(u"in:Pw#7q!z"_s), 2) << "the password arrives on standard input";
    EXPECT_TRUE(QDir(fields.outputFolder).exists()) << "output folder created";
    QFile written(fields.logFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the result log written to the log file, its folder created";
    EXPECT_TRUE(written.readAll().contains("arg:S.dbo.B"));
    // One CR LF ends each recorded command line, and two objects without format files make two
    // lines.
    EXPECT_EQ(prm().count(u"\r\n"_s), 2);
    // The temporary folder's random name may hold any two letters: look for the secret and
    // for "-U" as an argument of its own.
    EXPECT_FALSE(prm().contains(u"Pw#7q!z"_s));
    EXPECT_FALSE(prm().contains(QRegularExpression(u"(^|\\s)-U(\\s|$)"_s)));

    boxes.clear();
    // The script's exit code comes from this variable, so both tools now end with 3. The expected
    // message names A and B alike: a tool that ran and failed does not keep the next line from
    // running, unlike one that could not be started.
    qputenv("FAKE_BCP_EXIT", "3");
    EXPECT_FALSE(RunUnload(fields, sql, log));
    EXPECT_EQ(boxes.texts(), QStringList{u"BCPでエラーが発生しました。結果ログを確認して下さい。\n"
                                         u"S.dbo.A:\n終了コード 3\nto stderr\nS.dbo.B:\n終了コード 3\nto stderr"_s})
        << "without an error message, the tool's last words";
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Warning);
}

// freebcp prints the server's messages on standard output and its library's on standard
// error, says how many rows it copied, and ends with 0 even when the server refused them.
TEST_F(BcpRun, TheToolsMessagesDecideAndTheClosingMessageTellsTheRows)
{
    // The tab before the third line is part of what the tool prints; the closing message is
    // expected without it.
    const QByteArray refusedRow = "Msg 4815, Level 16, State 1\nServer 'TDSTEST', Line 1\n"
                                  "\tReceived an invalid column length from the bcp client for colid 2.\n";
    const QByteArray libraryError = "Msg 20018, Level 16\nGeneral SQL Server error: Check messages from the SQL Server\n\n";
    // Each case pairs what the tool prints with the exact closing message, and the exit code stays
    // 0 throughout, so the text alone decides. In the first case three refused rows and three
    // library errors make six; the message quotes one of each kind and counts the other 6 - 2 = 4.
    // In the third, level 10 is no failure, and the total comes from "1200 rows copied", not from
    // the progress line's 1000.
    const struct {
        const char* why;
        const char* tool;
        QByteArray out;
        QByteArray err;
        bool withLogFile;
        bool succeeded;
        QString message;
    } cases[] = {
        {"rows refused by the server, exit 0", "freebcp",
         "Starting copy...\n" + refusedRow + refusedRow + refusedRow + "\n3 rows copied.\n",
         libraryError + libraryError + libraryError, false, false,
         u"BCPでエラーが発生しました。結果ログを確認して下さい。\nS.dbo.A:\n"
         u"Msg 4815, Level 16, State 1\nServer 'TDSTEST', Line 1\n"
         u"Received an invalid column length from the bcp client for colid 2.\n"
         u"Msg 20018, Level 16\nGeneral SQL Server error: Check messages from the SQL Server\n"
         u"(ほか 4 件のエラーは結果ログを確認して下さい。)"_s},
        {"the same written to the log file", "freebcp",
         "Starting copy...\n" + refusedRow + "\n1 rows copied.\n", QByteArray(), true, false,
         u"BCPでエラーが発生しました。結果ログを確認して下さい。\nS.dbo.A:\n"
         u"Msg 4815, Level 16, State 1\nServer 'TDSTEST', Line 1\n"
         u"Received an invalid column length from the bcp client for colid 2."_s},
        {"an informational message is no failure", "freebcp",
         "Starting copy...\nMsg 50000, Level 10, State 1\nServer 'TDSTEST', Line 1\n\tnote\n"
         "1000 rows sent to SQL Server.\n1200 rows copied.\n",
         QByteArray(), false, true, u"BCPを完了しました。\nS.dbo.A: 1200 行を読み込みました。"_s},
        {"bcp: a server error fails, the driver's warning does not", "bcp",
         "SQLState = S1000, NativeError = 0\nError = [Microsoft][ODBC Driver 18 for SQL Server]Warning: BCP import "
         "with a format file will convert empty strings in delimited columns to NULL.\n"
         "SQLState = 42000, NativeError = 8152\nError = [Microsoft][ODBC Driver 18 for SQL Server][SQL Server]"
         "String or binary data would be truncated.\n\n0 rows copied.\n",
         QByteArray(), false, false,
         u"BCPでエラーが発生しました。結果ログを確認して下さい。\nS.dbo.A:\nSQLState = 42000, NativeError = 8152\n"
         u"Error = [Microsoft][ODBC Driver 18 for SQL Server][SQL Server]String or binary data would be truncated."_s},
        {"bcp: a warning alone", "bcp",
         "SQLState = S1000, NativeError = 0\nError = [Microsoft][ODBC Driver 18 for SQL Server]Warning: BCP import "
         "with a format file will convert empty strings in delimited columns to NULL.\n\n5 rows copied.\n",
         QByteArray(), false, true, u"BCPを完了しました。\nS.dbo.A: 5 行を読み込みました。"_s},
    };
    fields.target = u"S.dbo.A"_s;
    fields.dataFile = home.path() + u"/in.dat"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fields.tool = bin + QString::fromLatin1(c.tool);
        // freebcp runs with the connection's own login. bcp has to use Windows authentication,
        // since a password would have it refused before it printed anything. The string_view makes
        // this a comparison of the text and not of two pointers.
        fields.currentUser = c.tool != std::string_view("bcp");
        fields.windowsAuth = !fields.currentUser;
        // Without a log file the tool's messages come through standard output. With one, the fake
        // tool writes them to the "-o" file instead, and the run has to read them from there to
        // judge the result.
        fields.logFile = c.withLogFile ? home.path() + u"/load.log"_s : QString();
        toolSays(c.out, c.err);
        boxes.clear();
        EXPECT_EQ(RunLoad(fields, sql, log), c.succeeded);
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        // Stops here if there is not exactly one box, because the next check indexes the first
        // one.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].icon, c.succeeded ? QMessageBox::Information : QMessageBox::Warning);
        if (c.withLogFile)
            EXPECT_TRUE(log.lines.join(u'\n').contains(u"1 rows copied."_s)) << "the log file's text is the result log";
    }
}

// The fake tool has no text set for its "-o" file, so it leaves the file alone and the lines
// written here in advance stand for the tool's own log. They must end up in the result log in
// place of the arguments the script echoes.
TEST_F(BcpRun, LoadShowsTheToolsLogFileAfterwards)
{
    fields.tool = bin + u"bcp"_s;
    fields.target = u"S.dbo.A"_s;
    fields.dataFile = home.path() + u"/in.dat"_s;
    fields.logFile = home.path() + u"/load.log"_s;
    fields.currentUser = false;
    // Without Windows authentication this bcp would be refused for the password and the log file
    // never looked at.
    fields.windowsAuth = true;
    QFile logFile(fields.logFile);
    ASSERT_TRUE(logFile.open(QIODevice::WriteOnly));
    logFile.write("rows copied: 3\r\nend\r\n");
    logFile.close();
    EXPECT_TRUE(RunLoad(fields, sql, log));
    // The file's first line is also the log's first, so the echoed "arg:" lines no longer stand
    // before it. "rows copied: 3" does not have the form "3 rows copied.", and the closing message
    // accordingly gives no row count.
    EXPECT_EQ(log.lines.value(0), u"rows copied: 3"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"BCPを完了しました。"_s});
}

// A load that fails with a log file: the closing message sends the user to the log, so the
// tool's messages are in the result log and in the file, whichever of them the tool wrote.
TEST_F(BcpRun, AFailedFreebcpLoadLeavesItsMessagesInTheResultLogAndTheLogFile)
{
    // Replaces the tool SetUp installed under the same name with one that leaves its "-o" file
    // empty, so the messages reach the run through standard error only.
    installTool(bin + u"freebcp"_s, kFreebcpUnreachable);
    fields.tool = bin + u"freebcp"_s;
    fields.target = u"S.dbo.A"_s;
    fields.dataFile = home.path() + u"/in.dat"_s;
    // The "logs" folder does not exist yet, so the run has to create it for the file to be
    // readable at the end.
    fields.logFile = home.path() + u"/logs/load.log"_s;
    const QString unreachable = u"Unable to connect: Adaptive Server is unavailable or does not exist (dbhost)"_s;
    // The script prints its two-line message twice, each time with a blank line after it, and then
    // one closing line: 3 + 3 + 1 = 7 entries. The blank lines in between belong to the
    // comparison.
    const QStringList said{u"Msg 20009, Level 9"_s, unreachable, QString(), u"Msg 20009, Level 9"_s, unreachable,
                           QString(), u"Can't connect to server \"dbhost\"."_s};
    EXPECT_FALSE(RunLoad(fields, sql, log));
    EXPECT_EQ(log.lines, said);
    QStringList written = readTextLines(fields.logFile, OptionEncoding());
    // Line ends at the close of the file can read back as empty entries. Dropping them lets the
    // file be compared with the same list as the result log.
    while (!written.isEmpty() && written.last().isEmpty())
        written.removeLast();
    EXPECT_EQ(written, said);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The exit code is part of the message here, as it was for the tools that ended with 3. Only
    // the beginning and one later phrase are checked, not the whole text.
    EXPECT_TRUE(boxes.texts()[0].startsWith(u"BCPでエラーが発生しました。結果ログを確認して下さい。\nS.dbo.A:\n終了コード 1\n"_s))
        << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(u"Can't connect to server"_s)) << boxes.texts()[0].toStdString();
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Warning);
}

TEST_F(BcpRun, AToolThatCannotStartStopsTheRun)
{
    // The folder does not exist, so the process cannot start at all. Windows authentication is
    // chosen below because a file called bcp would otherwise be refused for the password first,
    // with a different message.
    fields.tool = bin + u"missing/bcp"_s;
    fields.currentUser = false;
    fields.windowsAuth = true;
    EXPECT_FALSE(RunUnload(fields, sql, log));
    EXPECT_EQ(boxes.texts(), QStringList{fields.tool + u" の実行に失敗しました。"_s});
    // A's line is on record although its start failed; going on to B would have made the count 2.
    EXPECT_EQ(prm().count(u"\r\n"_s), 1) << "no later line was even prepared";
}

TEST_F(BcpRun, RefusalsTellAndRunNothing)
{
    fields.tool = bin + u"bcp"_s;
    // The fields are left on the connection's SQL login, which bcp cannot be given without putting
    // the password in an argument. The fake bcp would echo its arguments if it ran, so an empty
    // log shows that it did not, and the empty record shows that no line was prepared.
    EXPECT_FALSE(RunUnload(fields, sql, log));
    EXPECT_EQ(boxes.texts().value(0).left(20), u"使用ツールにはパスワードを安全に渡せないため"_s.left(20));
    EXPECT_TRUE(prm().isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(BcpRun, BackgroundStartsEveryLineAndLeavesNoPasswordFile)
{
    // The variable names a folder, and each tool writes a file named after its own process number
    // there. Tools running at the same time therefore never share a record, and the files can be
    // counted.
    const QString records = home.path() + u"/records"_s;
    ASSERT_TRUE(QDir().mkpath(records));
    qputenv("FAKE_BCP_RECORD", records.toUtf8());
    // Long enough that a loaded machine still sees the run return before any tool ends.
    qputenv("FAKE_BCP_SLEEP", "3");
    fields.tool = bin + u"freebcp"_s;
    fields.background = true;
    // A third object, so three tools start and three records are awaited below.
    fields.objects << BcpObject{u"S"_s, u"dbo"_s, u"C"_s};
    EXPECT_TRUE(RunUnload(fields, sql, log));
    EXPECT_EQ(boxes.texts(), QStringList{u"BCPを開始しました。\n終了確認はプロセス情報画面で行って下さい。"_s})
        << "one box; it shows the CR LF as one line break";
    EXPECT_TRUE(QDir(records).isEmpty()) << "returned before the tools finished";
    // Password files are looked for where the runtime folder is, or in the temporary folder if the
    // platform reports none. The look is taken while the tools still sleep, so the names must be
    // gone before the tools end, not after.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    EXPECT_TRUE(QDir(runtime.isEmpty() ? QDir::tempPath() : runtime)
                    .entryList({u"qv-bcp-*"_s}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    QElapsedTimer waited;
    waited.start();
    // Polls until all three records exist, giving up after 20 seconds so that a tool that never
    // finishes fails the count below instead of hanging the test.
    while (QDir(records).entryList(QDir::Files).size() < 3 && waited.elapsed() < 20000)
        QThread::msleep(50);
    const QStringList done = QDir(records).entryList(QDir::Files);
    ASSERT_EQ(done.size(), 3);
    // The shell creates the record file before echo fills it, so a file that is already counted
    // may still be empty for a moment.
    QThread::msleep(100);   // the last record's write
    for (const QString& name : done) {
        QFile f(records + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The script's read loop keeps only a line that ends in a line feed, so a password sent
        // without one would be recorded as an empty line.
        EXPECT_EQ(f.readAll(), "Pw#7q!z\n") << "each tool read the password from its file";
    }
}

// freebcp reads the table's columns, then its rows; the password reaches the server from the
// tool's standard input. An unload the server refuses fails with the server's own lines.
TEST_F(BcpRun, TheRealFreebcpAgainstTheTdsServer)
{
    QString why;
    // Both the tool and the test server are optional on a machine. Lacking either skips the test
    // with a reason and does not fail it.
    const QString freebcp = QStandardPaths::findExecutable(u"freebcp"_s);
    if (freebcp.isEmpty())
        GTEST_SKIP() << "freebcp (freetds-bin) not installed";
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const QJsonArray columns{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                             QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}};
    // freebcp's first statement asks for the column layout alone, which is why the answer has
    // columns but no rows. The second case scripts only this one, so the server answers the read
    // that follows with its "unexpected statement" error.
    const QJsonObject layout{{u"sql"_s, u"SET FMTONLY ON select * from S.dbo.A SET FMTONLY OFF"_s},
                             {u"columns"_s, columns}, {u"rows"_s, QJsonArray()}};
    const QJsonObject rows{{u"sql"_s, u"select * from S.dbo.A"_s}, {u"columns"_s, columns},
                           {u"rows"_s, QJsonArray{QJsonArray{1, u"a"_s}, QJsonArray{2, u"b"_s}, QJsonArray{3, u"c"_s}}}};
    const struct {
        const char* why;
        QJsonArray statements;
        bool succeeded;
        QString message;
    } cases[] = {
        {"the rows arrive", {layout, rows}, true, u"BCPを完了しました。\nS.dbo.A: 3 行を出力しました。"_s},
        {"the server refuses the read", {layout}, false,
         u"BCPでエラーが発生しました。結果ログを確認して下さい。\nS.dbo.A:\n"
         u"Msg 50000, Level 16, State 1\nServer 'TDSTEST', Line 1\nunexpected statement in database master:\n"
         u"select * from S.dbo.A\nMsg 20018, Level 16\nGeneral SQL Server error: Check messages from the SQL Server"_s},
    };
    fields.tool = freebcp;
    fields.objects = {{u"S"_s, u"dbo"_s, u"A"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = home.path() + u"/bcp-tds.json"_s;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(QJsonObject{{u"statements"_s, c.statements}}).toJson());
        // Closed before the server starts, so that the whole script is on disk when it is read.
        // Every case gets a server of its own on the rewritten file.
        f.close();
        TdsTestServer server(path);
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        // Without this, the refused case could find the 24 bytes left by the case before it.
        QFile::remove(fields.outputFolder + u"S.dbo.A.dat"_s);
        boxes.clear();
        EXPECT_EQ(RunUnload(fields, BcpConnection{server.serverName(), u"sa"_s, u"secret"_s, false}, log), c.succeeded);
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        EXPECT_EQ(server.lastLogin().value(u"password"_s).toString(), u"secret"_s);
        // 24 bytes for three rows is 8 a row. QFileInfo reports 0 for a missing file as well as
        // for an empty one, so the refused case accepts either.
        EXPECT_EQ(QFileInfo(fields.outputFolder + u"S.dbo.A.dat"_s).size(), c.succeeded ? 24 : 0)
            << "three rows of a 4-byte int and a 1-character nvarchar, each with its length";
        (void)server.takeUnexpected();
    }
}

TEST(BcpPath, FieldThenClientToolsThenPathBcpBeforeFreebcp)
{
    QTemporaryDir temp;
    // Folder a holds both tools, b only freebcp, and the client tools' Binn only bcp. Whichever
    // path comes back therefore tells which place was searched first and for which name.
    const QString a = temp.path() + u"/a"_s;
    const QString b = temp.path() + u"/b"_s;
    const QString tools = temp.path() + u"/tools"_s;
    for (const QString& d : {a, b, tools + u"/Binn"_s})
        ASSERT_TRUE(QDir().mkpath(d));
    installTool(a + u"/bcp"_s);
    installTool(a + u"/freebcp"_s);
    installTool(b + u"/freebcp"_s);
    installTool(tools + u"/Binn/bcp"_s);
    // PATH belongs to the whole process and is put back on the last line. Only EXPECT checks
    // follow from here, so a failed one cannot return early and leave the changed PATH to later
    // tests.
    const QByteArray savedPath = qgetenv("PATH");
    const ToolsLookup none{[](const QString&) { return false; }, [](const QString&, const QString&) { return QString(); }};
    const ToolsLookup client{[](const QString&) { return true; },
                             [&tools](const QString& key, const QString& name) {
                                 return key.endsWith(u"\\110\\Tools\\ClientSetup"_s) && name == u"SQLPath"_s ? tools
                                                                                                             : QString();
                             }};

    qputenv("PATH", (b + u':' + a).toUtf8());
    EXPECT_EQ(FindBcpPath(QString(), false, QString(), none, {}), a + u"/bcp"_s) << "bcp anywhere on PATH comes first";
    EXPECT_EQ(FindBcpPath(b + u"/freebcp"_s, false, QString(), none, {}), b + u"/freebcp"_s) << "a set field is kept";
    // a/bcp is on PATH, yet the client tools' bcp is taken once the field names a file that does
    // not exist.
    EXPECT_EQ(FindBcpPath(u"/nowhere/bcp"_s, false, u"/opt/mssql/110/Tools/"_s, client, {}), tools + u"/Binn/bcp"_s);
    qputenv("PATH", b.toUtf8());
    EXPECT_EQ(FindBcpPath(u"/nowhere/bcp"_s, false, QString(), none, {}), b + u"/freebcp"_s);
    // The same PATH as the line before, with only freebcp on it: a bcp in a default install folder
    // still goes ahead of it.
    EXPECT_EQ(FindBcpPath(u"/nowhere/bcp"_s, false, QString(), none, {a}), a + u"/bcp"_s) << "a default install folder";
    qputenv("PATH", temp.path().toUtf8());
    EXPECT_EQ(FindBcpPath(u"/nowhere/bcp"_s, false, QString(), none, {}), u"/nowhere/bcp"_s) << "nothing found: unchanged";

    // A run with a password: freebcp before every bcp, a bcp in the field included.
    qputenv("PATH", (b + u':' + a).toUtf8());
    // From here the second argument is true and the order turns round. PATH and the client tools
    // both offer a bcp in every case, and none of them may be chosen. The last case keeps
    // a/freebcp although b/freebcp comes first on PATH, so a field that already fits is not
    // replaced.
    const struct {
        const char* why;
        QString field;
        QString want;
    } withPassword[] = {
        {"freebcp before bcp on PATH", QString(), b + u"/freebcp"_s},
        {"and before the client tools' bcp", u"/nowhere/bcp"_s, b + u"/freebcp"_s},
        {"and before a bcp in the field", a + u"/bcp"_s, b + u"/freebcp"_s},
        {"a freebcp in the field stays", a + u"/freebcp"_s, a + u"/freebcp"_s},
    };
    for (const auto& c : withPassword) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FindBcpPath(c.field, true, u"/opt/mssql/110/Tools/"_s, client, {}), c.want);
    }
    qputenv("PATH", a.toUtf8());
    // PATH is searched before the default install folders: a/freebcp wins over b/freebcp, and also
    // over the bcp beside it.
    EXPECT_EQ(FindBcpPath(QString(), true, QString(), none, {b}), a + u"/freebcp"_s);
    qputenv("PATH", temp.path().toUtf8());
    EXPECT_EQ(FindBcpPath(a + u"/bcp"_s, true, QString(), none, {}), a + u"/bcp"_s)
        << "no freebcp: a bcp in the field stays, to be refused with its reason";
    qputenv("PATH", savedPath);
}

} // namespace floader_run_test

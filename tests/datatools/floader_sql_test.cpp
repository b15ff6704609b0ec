// The bulk-copy command lines: argument lists per dialect, credentials that never travel in
// an argument, and the "BCP.PRM" record.
#include "datatools/floader_sql.h"

#include "platform/text/textcodec.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace floader_sql_test {

using namespace Qt::StringLiterals;

namespace {

// The window's fields as a first run opens them: maximum errors 50, packet size 4096.
BcpFields firstRun(const QString& tool)
{
    // Only the tool, the folder and the two numbers are set; the other fields keep the defaults of
    // BcpFields, and each test changes what it is about.
    BcpFields f;
    f.tool = tool;
    f.outputFolder = u"/data/out/"_s;
    f.errors = u"50"_s;
    f.packetSize = u"4096"_s;
    return f;
}

const BcpConnection kWindowsConnection{u"dbhost"_s, QString(), QString(), true};
// The blanks and the comma before the port are deliberate: the server argument for freebcp is
// expected as "dbhost:1433", trimmed and with a colon.
const BcpConnection kSqlConnection{u" dbhost,1433 "_s, u"sa"_s, u"conn-secret"_s, false};

// Looks in the arguments and in the display text, since either could give a secret away. The
// separator keeps the end of one argument and the start of the next from forming a match that
// neither holds.
bool mentions(const BcpLine& line, const QString& secret)
{
    return line.arguments.join(u'\x1f').contains(secret) || line.display.contains(secret);
}

} // namespace

TEST(BcpLines, UnloadRunsFormatLinesFirstAndKeepsCredentialsOut)
{
    BcpFields f = firstRun(u"/usr/bin/bcp"_s);
    // The second name has a blank and a closing bracket. As a table argument it becomes [my t]]x],
    // with the bracket doubled as SQL Server's quoting requires, while the file name keeps it as
    // it stands.
    f.objects = {{u"Sales"_s, u"dbo"_s, u"Orders"_s}, {u"Sales"_s, u"dbo"_s, u"my t]x"_s}};
    const BcpBuild b = buildUnloadLines(f, kWindowsConnection);
    ASSERT_TRUE(b.refusal.isEmpty()) << b.refusal.toStdString();
    ASSERT_EQ(b.lines.size(), 4);
    EXPECT_EQ(b.lines[0].program, u"/usr/bin/bcp"_s);
    EXPECT_EQ(b.lines[0].arguments,
              (QStringList{u"Sales.dbo.Orders"_s, u"format"_s, u"nul"_s, u"-f"_s, u"/data/out/Sales.dbo.Orders.fmt"_s,
                           u"-n"_s, u"-m"_s, u"50"_s, u"-a"_s, u"4096"_s, u"-S"_s, u"dbhost"_s, u"-T"_s}));
    EXPECT_EQ(b.lines[1].arguments.mid(0, 5), (QStringList{u"Sales.dbo.[my t]]x]"_s, u"format"_s, u"nul"_s, u"-f"_s,
                                                           u"/data/out/Sales.dbo.my t]x.fmt"_s}))
        << "one bracketed argument, blanks and all";
    EXPECT_EQ(b.lines[2].arguments.mid(0, 4),
              (QStringList{u"Sales.dbo.Orders"_s, u"out"_s, u"/data/out/Sales.dbo.Orders.dat"_s, u"-n"_s}));
    EXPECT_EQ(b.lines[3].arguments[0], u"Sales.dbo.[my t]]x]"_s);
    // The display text ends at the server name, without the -T that the arguments carry. Parts
    // with a blank are put in double quotes here only; the argument list needs none.
    EXPECT_EQ(b.lines[0].display, u"/usr/bin/bcp Sales.dbo.Orders format nul -f /data/out/Sales.dbo.Orders.fmt -n "
                                  u"-m 50 -a 4096 -S dbhost"_s);
    EXPECT_EQ(b.lines[1].display, u"/usr/bin/bcp \"Sales.dbo.[my t]]x]\" format nul -f \"/data/out/Sales.dbo.my "
                                  u"t]x.fmt\" -n -m 50 -a 4096 -S dbhost"_s);

    QTemporaryDir temp;
    QStringList displays;
    for (const BcpLine& l : b.lines)
        displays << l.display;
    // This subfolder does not exist yet, so writing the record has to create it.
    const QString tempDir = temp.path() + u"/tmp/"_s;
    writeBcpPrm(tempDir, displays);
    QFile prm(bcpPrmPath(tempDir));
    ASSERT_TRUE(prm.open(QIODevice::ReadOnly));
    const QByteArray bytes = prm.readAll();
    // CR LF follows each line, the last one too, and the text is in the ANSI encoding.
    EXPECT_EQ(bytes, TextCodec::of(TextEncoding::Ansi).encode(displays.join(u"\r\n"_s) + u"\r\n"_s));
    EXPECT_FALSE(bytes.contains("-T"));
}

TEST(BcpLines, CredentialsOfBothDialects)
{
    // One row holds the expectation for both tools under the same fields and connection. The lists
    // are what follows the server name, so an empty list means that no credential argument is
    // passed at all.
    struct Case {
        const char* why;
        bool currentUser;
        bool windowsAuth;
        BcpConnection connection;
        QStringList bcp;        // credentials after -S; empty list with bcpRefused
        bool bcpRefused;
        QStringList freebcp;
        QByteArray freebcpInput;
    };
    const BcpConnection noLogin{u"h"_s, QString(), QString(), false};
    const BcpConnection sql{u"h"_s, u"sa"_s, u"conn-secret"_s, false};
    // A Windows connection that still carries a login and a password, to show that neither is used
    // or passed on.
    const BcpConnection windows{u"h"_s, u"ignored"_s, u"ignored-secret"_s, true};
    const Case cases[] = {
        {"typed, Windows ticked", false, true, sql, {u"-T"_s}, false, {}, {}},
        {"typed login", false, false, sql, {}, true, {u"-U"_s, u"typed"_s, u"-P"_s, u"-"_s}, "pw\n"},
        {"current user on a Windows connection", true, false, windows, {u"-T"_s}, false, {}, {}},
        {"current user with the connection's login", true, false, sql, {}, true,
         {u"-U"_s, u"sa"_s, u"-P"_s, u"-"_s}, "conn-secret\n"},
        {"current user without a login", true, false, noLogin, {u"-T"_s}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (const QString& tool : {u"/opt/mssql-tools18/bin/bcp"_s, u"/usr/bin/freebcp"_s}) {
            SCOPED_TRACE(tool.toStdString());
            BcpFields f = firstRun(tool);
            f.currentUser = c.currentUser;
            f.windowsAuth = c.windowsAuth;
            // The typed login has blanks around it and is expected back as "typed".
            f.login = u" typed "_s;
            f.password = u"pw"_s;
            f.target = u"Sales.dbo.Orders"_s;
            f.dataFile = u"/data/in/orders.dat"_s;
            const BcpBuild b = buildLoadLine(f, c.connection);
            const bool freebcp = bcpDialect(tool) == BcpDialect::FreeBcp;
            // bcp has no way to take a password here, so the two cases that need one give a
            // refusal and no line. freebcp goes on to the checks below in every case.
            if (!freebcp && c.bcpRefused) {
                EXPECT_TRUE(b.lines.isEmpty());
                EXPECT_EQ(b.refusal, u"使用ツールにはパスワードを安全に渡せないため、SQL Server 認証では実行できません。"
                                     u"Windows認証を使用するか、freebcp を指定して下さい。"_s);
                continue;
            }
            ASSERT_EQ(b.lines.size(), 1);
            const BcpLine& l = b.lines[0];
            // Credentials come last, so everything after -S and its value is compared. An extra
            // argument at the end would fail as well as a missing one.
            const qsizetype server = l.arguments.indexOf(u"-S"_s);
            ASSERT_GE(server, 0);
            EXPECT_EQ(l.arguments.mid(server + 2), freebcp ? c.freebcp : c.bcp);
            // "-P -" makes freebcp read the password from standard input, so it is sent there as a
            // line with its line feed. Without a login there is nothing to send and the input is
            // empty.
            EXPECT_EQ(l.standardInput, freebcp ? c.freebcpInput : QByteArray());
            for (const QString& secret : {u"pw"_s, u"conn-secret"_s, u"ignored-secret"_s})
                EXPECT_FALSE(mentions(l, secret)) << secret.toStdString();
            EXPECT_FALSE(l.display.contains(u"-U"_s) || l.display.contains(u"-T"_s));
        }
    }
}

TEST(BcpLines, SwitchesAsTypedAndByDialect)
{
    BcpFields f = firstRun(u"bcp"_s);
    f.target = u"Sales.dbo.Orders"_s;
    f.dataFile = u"/data/in/orders.dat"_s;
    // A typed 0 counts as a value and gives "-b 0", while a field of blanks counts as empty, so no
    // first-row switch appears in the list below.
    f.rows = u"0"_s;
    f.firstRow = u"  "_s;
    f.lastRow = u"100"_s;
    f.logFile = u"/data/log/load.log"_s;
    f.badFile = u"/data/log/bad.txt"_s;
    EXPECT_EQ(buildLoadLine(f, kWindowsConnection).lines.value(0).arguments,
              (QStringList{u"Sales.dbo.Orders"_s, u"in"_s, u"/data/in/orders.dat"_s, u"-n"_s, u"-o"_s,
                           u"/data/log/load.log"_s, u"-e"_s, u"/data/log/bad.txt"_s, u"-L"_s, u"100"_s, u"-m"_s,
                           u"50"_s, u"-b"_s, u"0"_s, u"-a"_s, u"4096"_s, u"-S"_s, u"dbhost"_s, u"-T"_s}));

    // A format file takes the place of -n. Target, direction and data file fill positions 0 to 2,
    // so the pair is expected at 3 and 4 for both tools.
    f.formatFile = u"/data/in/orders.fmt"_s;
    f.tool = u"/usr/bin/freebcp"_s;
    const QStringList free = buildLoadLine(f, kSqlConnection).lines.value(0).arguments;
    EXPECT_EQ(free.mid(3, 2), (QStringList{u"-f"_s, u"/data/in/orders.fmt"_s}));
    EXPECT_TRUE(free.contains(u"-A"_s) && !free.contains(u"-a"_s)) << "freebcp's packet size switch";
    EXPECT_EQ(free.value(free.indexOf(u"-S"_s) + 1), u"dbhost:1433"_s);
    f.tool = u"bcp"_s;
    EXPECT_EQ(buildLoadLine(f, kWindowsConnection).lines.value(0).arguments.mid(3, 2),
              (QStringList{u"-f"_s, u"/data/in/orders.fmt"_s}));

    BcpFields u = firstRun(u"bcp"_s);
    u.logFile = u"/data/log/unload.log"_s;
    u.writeFormat = false;
    // A slash in a file name would start a new folder, so it is dropped there and the file is
    // S.dbo.ab.dat. The table argument keeps it, inside brackets.
    u.objects = {{u"S"_s, u"dbo"_s, u"a/b"_s}};
    const QStringList unload = buildUnloadLines(u, kWindowsConnection).lines.value(0).arguments;
    EXPECT_FALSE(unload.contains(u"-o"_s)) << "the unload's log file is the result log, written by the program";
    EXPECT_EQ(unload.value(2), u"/data/out/S.dbo.ab.dat"_s);
    EXPECT_EQ(unload.value(0), u"S.dbo.[a/b]"_s);

    // The folders of the log file and of the data files, without their trailing slash.
    EXPECT_EQ(bcpOutputFolders(u, true), (QStringList{u"/data/log"_s, u"/data/out"_s}));
}

TEST(BcpLines, RefusedBeforeAnythingRuns)
{
    BcpFields f = firstRun(u"bcp"_s);
    f.objects = {{u"S"_s, u"dbo"_s, u"T"_s}};
    // Neither kind of file is wanted, so there is nothing to write and the run is refused whatever
    // the tool.
    f.writeFormat = false;
    f.writeData = false;
    EXPECT_EQ(buildUnloadLines(f, kWindowsConnection).refusal, u"出力するファイルの種類を選択して下さい。"_s);
    f.writeFormat = true;
    // With format files now wanted, the refusal depends on the tool: freebcp cannot write them,
    // and no line is built.
    f.tool = u"/usr/local/bin/freebcp"_s;
    const BcpBuild b = buildUnloadLines(f, kWindowsConnection);
    EXPECT_EQ(b.refusal, u"使用ツール (freebcp) ではフォーマットファイルを出力できません。"_s);
    EXPECT_TRUE(b.lines.isEmpty());
}

} // namespace floader_sql_test

// The session monitor's statements and row texts, and the monitors' second connection
// against a scripted server.
#include "agent/fsession_sql.h"
#include "agent/monitorconn_sql.h"

#include "platform/db/dberror.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace fsession_sql_test {

using namespace Qt::StringLiterals;

namespace {

// QV_TEST_DATA_DIR has to expand to a string literal, since QStringLiteral builds the text at
// compile time.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Lets "scripted:<fixture>" servers connect for the life of one test.
class ScriptedServers {
public:
    // The member is initialised before the body runs, so the old value is saved ahead of being
    // overwritten. Declare the guard before the first connection that needs it.
    ScriptedServers() : m_old(qgetenv("QV_ALLOW_SCRIPTED")) { qputenv("QV_ALLOW_SCRIPTED", "1"); }
    ~ScriptedServers() { qputenv("QV_ALLOW_SCRIPTED", m_old); }
    // A copy would put the old value back at its own end, while the first guard is still meant to
    // hold.
    ScriptedServers(const ScriptedServers&) = delete;
    ScriptedServers& operator=(const ScriptedServers&) = delete;

private:
    QByteArray m_old;
};

// The fixture's full path follows the prefix, so the result can be used wherever a server name is
// expected.
QString scriptedServer(const QString& fixture)
{
    return u"scripted:"_s + kDir + u"/fixtures/"_s + fixture + u".json"_s;
}

} // namespace

TEST(SessionListSql, ViewsAndFiltersAsGoldens)
{
    struct Case {
        SessionView view;
        QString database;
        QString golden;
    };
    // The name holds a quote and characters outside Latin, so the goldens also fix how a database
    // name is written into each view's statement.
    const Case cases[] = {
        {SessionView::User, QString(), u"session-user-all"_s},
        {SessionView::Both, QString(), u"session-both-all"_s},
        {SessionView::Background, QString(), u"session-bg-all"_s},
        {SessionView::User, u"O'Brien売上"_s, u"session-user-db"_s},
        {SessionView::Both, u"O'Brien売上"_s, u"session-both-db"_s},
        {SessionView::Background, u"O'Brien売上"_s, u"session-bg-db"_s},
    };
    for (const Case& c : cases) {
        // An empty text in the table stands for no filter at all. A filter that is itself empty is
        // a different case, covered by the next test.
        const std::optional<QString> database = c.database.isEmpty() ? std::nullopt : std::optional(c.database);
        const QString sql = sessionListSql(c.view, database, 57);
        EXPECT_TRUE(matchesGolden(sql, kDir, c.golden));
        EXPECT_TRUE(sql.contains(u"spid <> 57"_s)) << sql.toStdString();
        // Only the background view matches the name as a pattern.
        EXPECT_EQ(sql.contains(u"LIKE"_s), c.view == SessionView::Background && !c.database.isEmpty())
            << sql.toStdString();
    }
}

TEST(SessionListSql, OnlyTheFirstEntryListsAllDatabases)
{
    // Three results to keep apart: nullopt sets no condition, a name sets one, and an empty name
    // still sets one.
    EXPECT_EQ(sessionDatabaseFilter(0, u"(すべて)"_s), std::nullopt);
    EXPECT_EQ(sessionDatabaseFilter(2, u"Sales"_s), std::optional(u"Sales"_s));
    // A database the box did not hold leaves it without a selection: compared with "", it
    // lists nothing rather than every database.
    EXPECT_EQ(sessionDatabaseFilter(-1, QString()), std::optional(QString()));
    // QString() becomes an optional that holds an empty text, not nullopt, so the comparison with
    // N'' is written.
    EXPECT_TRUE(sessionListSql(SessionView::User, QString(), 57).contains(u"end = N'' and spid <> 57"_s));
}

TEST(SessionRowTexts, EveryColumnTrimmedInTheListsOrder)
{
    // Eight cells give seven subitems, because domain and user are joined into one; the program
    // keeps just its file name, and blanks go from both ends.
    const SessionRowTexts row = sessionRowTexts(
        57, {u"sleeping  "_s, u"sa "_s, u" Sales"_s, u"CORP"_s, u"taro"_s, u"WS01  "_s, u"C:\\bin\\app.exe"_s, u"AWAITING COMMAND "_s});
    EXPECT_EQ(row.caption, u"      57"_s);
    EXPECT_EQ(row.subItems, (QStringList{u"sleeping"_s, u"sa"_s, u"Sales"_s, u"CORP\\taro"_s, u"WS01"_s, u"app.exe"_s,
                                         u"AWAITING COMMAND"_s}));
}

TEST(SessionRowTexts, CellsOfManyRecordsAsEachRowAlone)
{
    // Records as the list keeps them, read cell by cell when painted or sorted: each row's
    // texts are its own even where cells look alike (the OS user's two cells split
    // differently), and a column past the list's reads as nothing.
    const QStringList rows[] = {
        {u"sleeping "_s, u"sa"_s, u"Sales"_s, u"CORP"_s, u"taro"_s, u"WS01"_s, u"C:\\bin\\app.exe"_s, u"AWAITING COMMAND"_s},
        {u"runnable"_s, u"sa"_s, u"Sales"_s, u"CORPt"_s, u"aro"_s, u"WS01"_s, u"/usr/bin/app.exe"_s, u"SELECT"_s},
        {u"sleeping "_s, u"sa"_s, u"master"_s, u""_s, u"CORPtaro"_s, u"WS02"_s, u"app.exe"_s, u"AWAITING COMMAND"_s},
    };
    RowStore store;
    // Nine cells to a record: the process id followed by the eight texts of a row.
    store.reset(9);
    for (int r = 0; r < 3; ++r) {
        store.appendCell(QString::number(51 + r));
        for (const QString& cell : rows[r])
            store.appendCell(cell);
        store.endRow();
    }
    for (int r = 0; r < 3; ++r) {
        // The row built alone serves as the yardstick: whatever sessionRowTexts gives, the cell
        // read from the store must equal.
        const SessionRowTexts alone = sessionRowTexts(51 + r, rows[r]);
        EXPECT_EQ(sessionCellText(store, r, 0), alone.caption);
        for (int c = 1; c <= 7; ++c)
            EXPECT_EQ(sessionCellText(store, r, c), alone.subItems.value(c - 1)) << r << ' ' << c;
        // The record has a ninth cell, yet the list ends at column 7, because domain and user
        // share column 4.
        EXPECT_TRUE(sessionCellText(store, r, 8).isEmpty());
    }
    // Run together, domain and user spell CORPtaro in all three records; the boundary between the
    // two cells alone decides where the backslash goes, or whether there is one.
    EXPECT_EQ(sessionCellText(store, 0, 4), u"CORP\\taro"_s);
    EXPECT_EQ(sessionCellText(store, 1, 4), u"CORPt\\aro"_s);
    EXPECT_EQ(sessionCellText(store, 2, 4), u"CORPtaro"_s);
    EXPECT_EQ(sessionCellText(store, 1, 6), u"app.exe"_s);
}

TEST(SessionListSql, ButtonsPickTheView)
{
    // The first flag stands for the user sessions, the second for the background ones.
    EXPECT_EQ(sessionViewOf(true, false), SessionView::User);
    EXPECT_EQ(sessionViewOf(true, true), SessionView::Both);
    EXPECT_EQ(sessionViewOf(false, true), SessionView::Background);
}

TEST(SessionRowTexts, CaptionUserProgramAndStatement)
{
    EXPECT_EQ(sessionCaption(57), u"      57"_s);
    EXPECT_EQ(sessionInputBufferSql(sessionCaption(57)), u"dbcc inputbuffer (      57)"_s);
    // The number is read out and padded again, so blanks around it do not change the statement; a
    // text that is not a number gives an empty statement.
    EXPECT_EQ(sessionInputBufferSql(u" 57 "_s), u"dbcc inputbuffer (      57)"_s) << "the id, as the list writes it";
    EXPECT_EQ(sessionInputBufferSql(u"57) select 1 --"_s), QString()) << "nothing but a number goes into the text";

    // The domain is trimmed before it is tested, so one made of blanks counts as missing and no
    // backslash is written.
    const struct {
        QString domain, user, want;
    } users[] = {{u"CORP "_s, u" taro "_s, u"CORP\\taro"_s}, {u"   "_s, u" taro "_s, u"taro"_s}, {QString(), QString(), QString()}};
    for (const auto& u : users)
        EXPECT_EQ(sessionOsUser(u.domain, u.user), u.want) << u.domain.toStdString();

    // What follows the last backslash, slash or colon is kept: a/b\c gives c and D:app gives app.
    // A name with none of these passes whole, blanks inside included.
    const struct {
        QString raw, want;
    } programs[] = {{u" C:\\Tools\\sqlcmd.exe "_s, u"sqlcmd.exe"_s},
                    {u"/usr/bin/isql"_s, u"isql"_s},
                    {u"D:app"_s, u"app"_s},
                    {u"Microsoft SQL Server Management Studio"_s, u"Microsoft SQL Server Management Studio"_s},
                    {u"a/b\\c"_s, u"c"_s}};
    for (const auto& p : programs)
        EXPECT_EQ(sessionProgram(p.raw), p.want) << p.raw.toStdString();

    // Each line break, a pair of characters, becomes one blank. The one at the end does too and is
    // not trimmed, hence the blank after t.
    EXPECT_EQ(sessionStatementLine(u"select 1\r\nfrom t\r\n"_s), u"select 1 from t "_s);
}

TEST(SessionKill, OnlyAProcessIdBecomesAKill)
{
    // The padded caption is accepted as it stands, and the number goes into the statement without
    // its blanks.
    EXPECT_EQ(sessionKillSql(u"      57"_s), u"KILL 57"_s);
    // An empty result means there is nothing to run. 0 and -3 are numbers but not accepted as
    // process ids, and 5 7 is not drawn together into 57.
    for (const QString& bad : {QString(), u"   "_s, u"57; drop table t"_s, u"0"_s, u"-3"_s, u"5 7"_s})
        EXPECT_TRUE(sessionKillSql(bad).isEmpty()) << bad.toStdString();
}

TEST(MonitorConnection, ParametersFollowTheOwnersLogon)
{
    // Database, user and password differ from those of the logins below, so a value wrongly taken
    // over from the owner would show.
    Connection owner;
    owner.setParam(u"Server"_s, u"db1"_s);
    owner.setParam(u"Database"_s, u"master"_s);
    owner.setParam(u"User_Name"_s, u"sa"_s);
    owner.setParam(u"Password"_s, u"old"_s);
    owner.setParam(u"TDSVersion"_s, u"7.4"_s);
    const QString app = QFileInfo(QCoreApplication::applicationFilePath()).fileName();

    const struct {
        MonitorLogin login;
        QString user, password, osAuth;
    } cases[] = {
        {{u"taro"_s, u"pw"_s, u"db1"_s, u"Sales"_s, false, false}, u"taro"_s, u"pw"_s, u"No"_s},
        {{QString(), u"stale"_s, u"db1"_s, u"Sales"_s, true, false}, QString(), QString(), u"Yes"_s},
        {{u"taro"_s, u"pw"_s, u"x.database.windows.net"_s, u"Sales"_s, false, true},
         u"taro@x.database.windows.net"_s, u"pw"_s, u"No"_s},
        // Azure has no Windows logon, whatever the owner's flag says.
        {{u"taro"_s, u"pw"_s, u"x.database.windows.net"_s, u"Sales"_s, true, true},
         u"taro@x.database.windows.net"_s, u"pw"_s, u"No"_s},
    };
    for (const auto& c : cases) {
        // This step only sets the parameters, so it can be tested without a server;
        // openMonitorConnection is what connects.
        const std::unique_ptr<Connection> m = monitorConnectionFor(owner, c.login);
        EXPECT_FALSE(m->connected());
        EXPECT_EQ(m->param(u"Server"_s), c.login.server);
        EXPECT_EQ(m->param(u"Database"_s), u"Sales"_s);
        EXPECT_EQ(m->param(u"ApplicationName"_s), app);
        EXPECT_EQ(m->param(u"User_Name"_s), c.user);
        EXPECT_EQ(m->param(u"Password"_s), c.password);
        EXPECT_EQ(m->param(u"OSAuthent"_s), c.osAuth);
        EXPECT_EQ(m->param(u"TDSVersion"_s), u"7.4"_s);   // the owner's driver settings kept
    }
    EXPECT_FALSE(owner.connected());
    EXPECT_EQ(owner.param(u"User_Name"_s), u"sa"_s);   // the owner is left as it was
}

TEST(MonitorConnection, OpensInTheOwnersDatabaseAndReadsItsOwnId)
{
    const ScriptedServers allow;
    Connection owner;
    const MonitorLogin login{u"taro"_s, u"pw"_s, scriptedServer(u"session-monitor"_s), u"Sales"_s, false, false};
    {
        // The inner block ends this connection's life before the owner is checked and the second
        // one is opened.
        MonitorConnection m = openMonitorConnection(owner, login);
        EXPECT_TRUE(m->connected());
        EXPECT_EQ(ownSpid(m.connection()), 57);
    }
    EXPECT_FALSE(owner.connected());   // the owner's session is never used

    const MonitorLogin noRow{u"taro"_s, u"pw"_s, scriptedServer(u"session-monitor-norow"_s), u"Sales"_s, false, false};
    MonitorConnection m = openMonitorConnection(owner, noRow);
    // An answer without a row gives 0, not an error, so a caller has to expect 0 as an id that is
    // not known.
    EXPECT_EQ(ownSpid(m.connection()), 0);
}

TEST(MonitorConnection, AFailedLogonThrowsTheError)
{
    const ScriptedServers allow;
    Connection owner;
    // Scripted servers are allowed here, so the logon fails for want of the fixture and not
    // because the prefix is refused.
    const MonitorLogin login{u"taro"_s, u"pw"_s, u"scripted:no-such-fixture"_s, u"Sales"_s, false, false};
    EXPECT_THROW((void)openMonitorConnection(owner, login), DbError);
}

} // namespace fsession_sql_test

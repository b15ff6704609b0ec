// The lock monitor's lock page against the loopback TDS server through unixODBC and FreeTDS:
// its own session's locks left out, the owner's in blue with the request red, the database
// condition bound, a refused second session, and the statement of a chosen lock.
#include "agent/flock.h"

#include "agent/flock_stats_sql.h"
#include "agent/trace_sql.h"
#include "agentwindow_test.h"
#include "core/qvsub_options.h"
#include "controls/qvcomctrls.h"
#include "core/widgets/qvsub_abort.h"
#include "platform/db/dbtypes.h"
#include "support/msgboxrecorder.h"
#include "support/tdsserver/tdstestserver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMdiSubWindow>
#include <QTabWidget>

namespace flock_test {

using namespace Qt::StringLiterals;

namespace {

// Spelled out here instead of being taken from the page, so the tests notice a change to the
// page's text, down to a space. The filtered form differs by its where line alone: the name stays
// a :DATABASE marker, and its value goes into the fixture's params.
QString lockSql(bool filtered)
{
    return u"select l.req_spid, rtrim(p.loginame) as loginname, rtrim(p.hostname) as hostname, "
           u"rtrim(p.program_name) as program_name, p.cmd, object_name(l.rsc_objid, l.rsc_dbid) as objectname, "
           u"l.rsc_type, l.req_mode, p.blocked, max(p.waittime), db_name(rsc_dbid) from master.dbo.syslockinfo l "
           u"with (NOLOCK) left outer join master.dbo.sysprocesses p on p.spid = l.req_spid "_s
        + (filtered ? u"where db_name(rsc_dbid) = :DATABASE "_s : QString())
        + u"group by l.req_spid, rtrim(p.loginame), rtrim(p.hostname), rtrim(p.program_name), p.cmd, "
          u"object_name(l.rsc_objid, l.rsc_dbid), l.rsc_type, l.req_mode, p.blocked, db_name(rsc_dbid) "
          u"order by l.req_spid "_s;
}

// Eleven columns in the order of the select list in lockSql. The last two have no name because
// max(p.waittime) and db_name(rsc_dbid) carry no alias there, so they can be told apart by
// position only. All are nullable, which the last row of lockRows needs.
QJsonArray lockColumns()
{
    const auto col = [](const QString& name, const QString& type) {
        return QJsonObject{{u"name"_s, name}, {u"type"_s, type}, {u"nullable"_s, true}};
    };
    return {col(u"req_spid"_s, u"smallint"_s),   col(u"loginname"_s, u"nvarchar"_s), col(u"hostname"_s, u"nvarchar"_s),
            col(u"program_name"_s, u"nvarchar"_s), col(u"cmd"_s, u"nvarchar"_s),      col(u"objectname"_s, u"nvarchar"_s),
            col(u"rsc_type"_s, u"tinyint"_s),      col(u"req_mode"_s, u"tinyint"_s),    col(u"blocked"_s, u"smallint"_s),
            col(u""_s, u"int"_s),                  col(u""_s, u"nvarchar"_s)};
}

// Cells follow lockColumns. Process 51 is the monitor's own session, 57 the owner's, and 60 is
// blocked by 57 with a wait of 1500. The tests expect the type and mode codes back as words: 5 and
// 8 as TABLE and 排他ｲﾝﾃﾝﾄ, 7 and 4 as KEY and 更新, 6 and 3 as PAGE and 共有.
QJsonArray lockRows()
{
    const QJsonValue null;
    return {
        QJsonArray{51, u"sa"_s, u"WS01"_s, u"agent_tests"_s, u"SELECT"_s, null, 2, 3, 0, 0, u"Sales"_s},
        QJsonArray{57, u"sa"_s, u"WS01"_s, u"quarvel"_s, u"AWAITING COMMAND"_s, u"Orders"_s, 5, 8, 0, 0, u"Sales"_s},
        QJsonArray{60, u"taro"_s, u"WS02"_s, u"app"_s, u"UPDATE"_s, u"Orders"_s, 7, 4, 57, 1500, u"Sales"_s},
        // The process has gone since it took the lock: no login, host or program.
        QJsonArray{61, null, null, null, null, u"Items"_s, 6, 3, null, null, u"Sales"_s},
    };
}

// Gives each test its own loopback server and an object list logged on to it, the owner from which
// TfrmLock is made. A test calls start first and skips when it returns false; server and owner can
// be used only after that.
class LockMonitor : public AgentWindowTest {
protected:
    // TrcOption and LockOption are globals, so what one test sets would reach the next. They are
    // put back after the base's teardown, which also undoes anything that teardown writes into
    // them.
    void TearDown() override
    {
        AgentWindowTest::TearDown();
        TrcOption = m_trace;
        LockOption = m_lock;
    }

    // login, when given, is the fixture's "login" (the logons it accepts).
    bool start(const QJsonArray& statements, const QJsonObject& login = {})
    {
        QString why;
        // A machine that cannot run the loopback server gives false with the cause in skipReason,
        // and the calling test is skipped instead of failing.
        if (!TdsTestServer::available(&why)) {
            skipReason = why;
            return false;
        }
        QFile logon(testDataDir() + u"/shell/fixtures/fobject-tds.json"_s);
        logon.open(QIODevice::ReadOnly);
        QJsonObject fixture = QJsonDocument::fromJson(logon.readAll()).object();
        // The object list's session is 57; every later one (the monitor's) 51.
        QJsonArray all{QJsonObject{{u"sql"_s, u"select @@SPID"_s},
                                   {u"once"_s, true},
                                   {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"smallint"_s}}}},
                                   {u"rows"_s, QJsonArray{QJsonArray{57}}}}};
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            all << v;
        for (const QJsonValue& v : statements)
            all << v;
        // insert replaces the value under an existing key, so the joined array takes the place of
        // the logon's own list.
        fixture.insert(u"statements"_s, all);
        if (!login.isEmpty())
            fixture.insert(u"login"_s, login);
        const QString path = QDir(home.path()).filePath(u"lock-tds.json"_s);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QJsonDocument(fixture).toJson());
        // QFile buffers its writes, so the file is closed before the server is given its path;
        // otherwise the server could read a part of the fixture.
        f.close();
        server = std::make_unique<TdsTestServer>(path);
        EXPECT_TRUE(server->running()) << server->error().toStdString();
        // Made here, before any lock page, so that the object list's session is the one that gets
        // id 57.
        owner = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(), server->connection());
        // A server that was available but did not start has already failed the test through the
        // EXPECT above; the false then keeps the caller from going on.
        return server->running();
    }

    // The caption is the list's first column, here the process id padded to eight characters: 57
    // reads as six blanks and two digits.
    static QStringList captions(const TqvListView* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i).caption;
        return out;
    }

    // A test may reset this to take the server away while its windows are still open.
    std::unique_ptr<TdsTestServer> server;
    QString skipReason;

private:
    // Copied while the fixture object is being built, before the test body can change the globals.
    // GoogleTest builds a new object for each test, so the copies are fresh every time.
    TTrcOption m_trace = TrcOption;
    TLockOption m_lock = LockOption;
};

// The colours of a cell's text: whether any of its pixels is clearly blue or red.
struct CellInk {
    bool blue = false;
    bool red = false;
};

// The cell is given in the image's own coordinates. Its part outside the image is cut off, and a
// cell wholly outside leaves both flags false, so a check that a colour is missing says something
// only while the cell is in view.
CellInk inkOf(const QImage& image, const QRect& cell)
{
    CellInk ink;
    const QRect r = cell & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // One channel must be above 160 with both others below 90. Pure blue (0, 0, 255)
            // passes; black, white and grey do not, as their three channels are equal. Smoothed
            // edges of a letter may fall short, so a single full pixel is enough for the cell.
            ink.blue |= c.blue() > 160 && c.red() < 90 && c.green() < 90;
            ink.red |= c.red() > 160 && c.blue() < 90 && c.green() < 90;
        }
    return ink;
}

} // namespace

TEST_F(LockMonitor, ListsTheLocksButItsOwnWithTheOwnersInBlueAndRequestsInRed)
{
    // The dbcc text carries the id padded to eight characters, just as the row's caption shows it.
    const QJsonArray statements{
        QJsonObject{{u"sql"_s, lockSql(false)}, {u"columns"_s, lockColumns()}, {u"rows"_s, lockRows()}},
        QJsonObject{{u"sql"_s, u"dbcc inputbuffer (      60)"_s},
                    {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"EventType"_s}, {u"type"_s, u"nvarchar"_s}},
                                              QJsonObject{{u"name"_s, u"Parameters"_s}, {u"type"_s, u"smallint"_s}},
                                              QJsonObject{{u"name"_s, u"EventInfo"_s}, {u"type"_s, u"nvarchar"_s}}}},
                    {u"rows"_s, QJsonArray{QJsonArray{u"Language Event"_s, 0, u"update Orders\r\nset a = 1"_s}}}},
    };
    if (!start(statements))
        GTEST_SKIP() << skipReason.toStdString();
    // An empty database name asks for the locks of all databases, so the statement without the
    // where line is the one that has to be sent.
    TfrmLock* w = TfrmLock::Create(*owner, QString());
    EXPECT_EQ(w->windowTitle(), u"ロック情報 - sa @ "_s + server->serverName() + u".Sales"_s);
    EXPECT_EQ(w->pagObject->currentWidget(), w->tabLock);
    EXPECT_TRUE(w->actReload->isEnabled());
    ASSERT_EQ(captions(w->lstLock), (QStringList{u"      57"_s, u"      60"_s, u"      61"_s}))
        << "the monitor's own session (51) left out";
    // The database comes second here although the statement selects it last. Blocker 0 and wait 0
    // are shown as empty texts, the same as the nulls of process 61 below.
    EXPECT_EQ(w->lstLock->item(0).subItems, (QStringList{u"sa"_s, u"Sales"_s, u"WS01"_s, u"quarvel"_s, u"Orders"_s,
                                                         u"TABLE"_s, u"排他ｲﾝﾃﾝﾄ"_s, QString(), QString()}));
    // From the sixth subitem on: type, mode, blocker and wait. Here the last two are not zero and
    // so appear as 57 and 1500.
    EXPECT_EQ(w->lstLock->item(1).subItems.mid(5), (QStringList{u"KEY"_s, u"更新"_s, u"57"_s, u"1500"_s}));
    EXPECT_EQ(w->lstLock->item(2).subItems, (QStringList{QString(), u"Sales"_s, QString(), QString(), u"Items"_s,
                                                         u"PAGE"_s, u"共有"_s, QString(), QString()}));

    // The request column in view, whatever the test's screen size.
    for (int column = 2; column <= 5; ++column)
        w->lstLock->setColumnHidden(column, true);
    // The viewport is grabbed and not the whole list, because visualRect answers in viewport
    // coordinates; the header and frame would shift every cell.
    const QImage shot = w->lstLock->viewport()->grab().toImage();
    // Column 0 is the caption, so column n holds subitem n - 1: column 1 is the login and column 7
    // the requested mode.
    const auto cell = [w](int row, int column) {
        return w->lstLock->visualRect(w->lstLock->model()->index(row, column));
    };
    EXPECT_TRUE(inkOf(shot, cell(0, 1)).blue) << "the owner's own session";
    EXPECT_TRUE(inkOf(shot, cell(0, 7)).red) << "a request, even on the owner's row";
    EXPECT_FALSE(inkOf(shot, cell(1, 1)).blue);
    EXPECT_TRUE(inkOf(shot, cell(1, 7)).red);

    // Counted just before the row is chosen, so the logons of the object list and of the page
    // itself are already in the number and the difference is the statement's session alone.
    const qsizetype logins = server->requests(u"login"_s).size();
    // Row 1 is process 60, the one with a dbcc answer in the fixture. The checks follow at once,
    // so the statement must have been read by the time selectOnly returns.
    w->lstLock->selectOnly(1);
    EXPECT_EQ(server->requests(u"login"_s).size(), size_t(logins + 1)) << "a fresh session for the statement";
    ASSERT_EQ(w->lstCursor->count(), 1);
    // The line break in the event text is shown as one blank, which keeps the statement on a
    // single row.
    EXPECT_EQ(w->lstCursor->item(0).caption, u"update Orders set a = 1"_s);
    w->lstLock->clearSelection();
    EXPECT_EQ(w->lstCursor->count(), 1) << "a click beside the rows keeps the pane";

    SetTraceFolder(home.path() + u"/"_s, QString());   // no folder would ask for one first
    w->pagObject->setCurrentWidget(w->tabStats);
    EXPECT_FALSE(w->actReload->isEnabled());
    EXPECT_TRUE(w->actExec->isEnabled());
    EXPECT_FALSE(w->cmbDatabase->isEnabled());
    // The owner's first lock page is still open at this point. Create then leaves by SilentAbort
    // and returns no window, so code after such a call does not run.
    EXPECT_THROW(TfrmLock::Create(*owner, QString()), SilentAbort);
    // Asked for last, when the window has sent all its statements: one that matches no entry of
    // the fixture is reported here.
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

TEST_F(LockMonitor, TheDatabaseIsBoundAndARefusedSessionKeepsTheRows)
{
    // Both entries have the same text and differ in the bound value, so the answer itself shows
    // what was bound: no rows for an empty name, the lock rows for Sales.
    const QJsonArray statements{
        QJsonObject{{u"sql"_s, lockSql(true)}, {u"params"_s, QJsonArray{u""_s}}, {u"columns"_s, lockColumns()},
                    {u"rows"_s, QJsonArray{}}},
        QJsonObject{{u"sql"_s, lockSql(true)}, {u"params"_s, QJsonArray{u"Sales"_s}}, {u"columns"_s, lockColumns()},
                    {u"rows"_s, lockRows()}},
    };
    if (!start(statements))
        GTEST_SKIP() << skipReason.toStdString();

    // A database the box does not hold: nothing chosen, an empty name bound, nothing listed.
    TfrmLock* w = TfrmLock::Create(*owner, u"Nowhere"_s);
    EXPECT_EQ(w->cmbDatabase->currentIndex(), -1);
    EXPECT_EQ(w->lstLock->count(), 0);

    w->cmbDatabase->setCurrentIndex(w->cmbDatabase->findText(u"Sales"_s));
    // QComboBox sends activated when a user picks an entry, not when the index is set from code,
    // so the test sends it itself to start the read.
    emit w->cmbDatabase->activated(w->cmbDatabase->currentIndex());
    ASSERT_EQ(w->lstLock->count(), 3);

    // A server that no longer answers: told, and the rows already shown stay.
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
    // Destroying the object is what takes the server away. The pointer is null from here on, which
    // is why the unexpected statements are asked for above and not at the end.
    server.reset();
    MsgBoxRecorder boxes;
    w->actReload->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // Only the beginning is compared, because the rest is the driver's own text for a lost
    // connection and may differ between machines.
    EXPECT_TRUE(boxes.texts().front().startsWith(u"ロック情報を読み込めませんでした。"_s))
        << boxes.texts().front().toStdString();
    EXPECT_EQ(w->lstLock->count(), 3);
}

// A row chosen when the server refuses the statement's session: told as that process's
// statement not read, not under the window's caption; the pane stays empty.
TEST_F(LockMonitor, ARefusedSessionForARowsStatementIsNamedByItsProcess)
{
    // No dbcc inputbuffer answer is listed: if a session were opened after all, its statement
    // would turn up among the unexpected ones.
    const QJsonArray statements{
        QJsonObject{{u"sql"_s, lockSql(false)}, {u"columns"_s, lockColumns()}, {u"rows"_s, lockRows()}},
    };
    // The accepted password is the one start logs on with, so the object list and the page open
    // normally before a later session is refused.
    if (!start(statements, QJsonObject{{u"password"_s, u"secret"_s}}))
        GTEST_SKIP() << skipReason.toStdString();
    TfrmLock* w = TfrmLock::Create(*owner, QString());
    ASSERT_EQ(w->lstLock->count(), 3);
    // The choice of process 60 is handed over as a function, so the helper decides when it happens
    // and can check the pane afterwards.
    expectRefusedStatementSession(*owner, [w] { w->lstLock->selectOnly(1); }, *w->lstCursor);
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

TEST_F(LockMonitor, AFailedReadBlamesMissingRightsOnlyWhenTheServerSaysSo)
{
    const QString noColumn = u"Invalid column name 'rsc_objid'."_s;
    const QString refused = u"VIEW SERVER STATE permission was denied on object 'server', database 'master'."_s;
    // Two answers to the same text, each good for one use: error 207 meets the read made while the
    // window opens, error 300 the reload. Swapping them would swap the expected boxes.
    if (!start({refusedOnce(lockSql(false), 207, noColumn), refusedOnce(lockSql(false), 300, refused)}))
        GTEST_SKIP() << skipReason.toStdString();
    // The first refusal is told from within Create, so the recorder has to exist before the window
    // does.
    MsgBoxRecorder boxes;
    TfrmLock* w = TfrmLock::Create(*owner, QString());
    w->actReload->trigger();
    // In both cases the server's own text follows on the second line; the first line alone depends
    // on the kind of error.
    EXPECT_EQ(boxes.texts(), (QStringList{u"ロック情報を読み込めませんでした。\n"_s + noColumn,
                                          u"権限が不足している為、情報を表示する事が出来ません。\n"_s + refused}));
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

TEST_F(LockMonitor, OpenedFromTheMenuAfterItsFailedReadItComesToTheFrontWithTheFocus)
{
    const QString noColumn = u"Invalid column name 'rsc_objid'."_s;
    if (!start({refusedOnce(lockSql(false), 207, noColumn)}))
        GTEST_SKIP() << skipReason.toStdString();
    // The other tests call Create themselves. This one reaches the page through the main window's
    // actAdminLock, so the monitor is installed there first.
    InstallLockMonitor(*main);
    expectInFrontAfterItsBox<TfrmLock>(*main, *owner, u"actAdminLock"_s,
                                       u"ロック情報を読み込めませんでした。\n"_s + noColumn);
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

namespace {

// Takes plain u"" literals, which keeps the long column tables below short; fromUtf16 without a
// length reads up to the closing zero.
QJsonArray namedColumns(std::initializer_list<std::pair<const char16_t*, const char16_t*>> columns)
{
    QJsonArray out;
    for (const auto& [name, type] : columns)
        out << QJsonObject{{u"name"_s, QString::fromUtf16(name)}, {u"type"_s, QString::fromUtf16(type)},
                           {u"nullable"_s, true}};
    return out;
}

// The statistics of the one recent file in folder, answering rows.
QJsonObject lockStatsAnswer(const QString& folder, const QJsonArray& rows)
{
    // The expected text comes from the page's own builder, so what is checked here is its
    // arguments and not its wording. With recent.trc as the one file listed, a page that also
    // counted old.trc would send another text and get no answer.
    return {{u"sql"_s, lockStatsSql(folder, {u"recent.trc"_s}, LockStatsKind::All, true, 15)},
            {u"columns"_s, namedColumns({{u"EventName", u"nvarchar"}, {u"ObjectName", u"nvarchar"}, {u"LockCount", u"int"},
                                         {u"FirstStartDate", u"nvarchar"}, {u"LastStartDate", u"nvarchar"},
                                         {u"Average", u"bigint"}, {u"IsDeadLock", u"int"}})},
            {u"rows"_s, rows}};
}

// A trace file in folder, last written at `modified`.
void traceFile(const QString& folder, const QString& name, const QDateTime& modified)
{
    QFile f(QDir(folder).filePath(name));
    // A failed ASSERT leaves this function only, not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("trace");
    f.close();   // a write still pending would stamp the file again when it goes out
    // setFileTime needs an open file; opened for reading, it has nothing left to write that could
    // change the time again.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

TEST_F(LockMonitor, StatisticsCountTheRecentFilesAndADeadlockListsItsObjects)
{
    const QString folder = home.path() + u"/trace/"_s;
    QDir().mkpath(folder);
    // One file of this moment and one of 2020. The page's from date starts at today, so the second
    // lies outside the range and must not reach the statement.
    traceFile(folder, u"recent.trc"_s, QDateTime::currentDateTime());
    traceFile(folder, u"old.trc"_s, QDateTime(QDate(2020, 1, 1), QTime(9, 0)));
    SetTraceFolder(folder, QString());
    // The expected statements below are built from folder, so a different server folder would make
    // them all miss; the test stops here instead.
    ASSERT_EQ(TraceServerFolder(), folder);
    const QJsonValue null;
    // The lock list is read as the window opens and needs an answer even though this test uses
    // none of its rows. Of the five statistics rows, the one whose object is blank is dropped.
    const QJsonArray statements{
        QJsonObject{{u"sql"_s, lockSql(false)}, {u"columns"_s, lockColumns()}, {u"rows"_s, QJsonArray{}}},
        lockStatsAnswer(folder, QJsonArray{
                                    QJsonArray{u"ロック:取得"_s, u"Orders"_s, 5, u"10:00"_s, u"11:00"_s, 1234567, 0},
                                    QJsonArray{u"デッドロック"_s, u"Orders"_s, 2, u"10:05"_s, u"10:06"_s, 999, 1},
                                    QJsonArray{u"デッドロック"_s, u"(不明)"_s, 1, u"10:07"_s, u"10:07"_s, 0, 1},
                                    QJsonArray{u"デッドロック"_s, u"Items"_s, 1, u"10:08"_s, u"10:08"_s, 0, 1},
                                    QJsonArray{u"ロック:取得"_s, u"  "_s, 9, u"10:00"_s, u"10:00"_s, 0, 0},
                                }),
        QJsonObject{{u"sql"_s, lockDetailSql(folder, {u"recent.trc"_s}, 15)},
                    {u"columns"_s, namedColumns({{u"EventName", u"nvarchar"}, {u"SPID", u"int"},
                                                 {u"ObjectName", u"nvarchar"}, {u"TextData", u"nvarchar"},
                                                 {u"StartTime", u"nvarchar"}, {u"EndTime", u"nvarchar"},
                                                 {u"Duration", u"bigint"}, {u"IsLock", u"int"},
                                                 {u"IsDeadLock", u"int"}})},
                    {u"rows"_s, QJsonArray{
                                    QJsonArray{u"Lock:Deadlock"_s, 60, u"Orders"_s, null, u"10:05"_s, u"10:05"_s, 2000, 1, 1},
                                    QJsonArray{u"SQL:BatchCompleted"_s, 61, null, u"update items\r\nset a = 1"_s,
                                               u"10:04"_s, u"10:05"_s, 1500, 0, 0},
                                    QJsonArray{u"SQL:BatchCompleted"_s, 62, null, u"select 1 -- Orders"_s, u"10:03"_s,
                                               u"10:03"_s, 10, 0, 0},
                                    QJsonArray{u"Lock:Acquired"_s, 63, u"Stock"_s, null, u"10:02"_s, u"10:02"_s, 0, 1, 0},
                                }}},
    };
    if (!start(statements))
        GTEST_SKIP() << skipReason.toStdString();
    TfrmLock* w = TfrmLock::Create(*owner, QString());
    w->pagObject->setCurrentWidget(w->tabStats);
    EXPECT_EQ(w->dtpFromDate->text(), QDate::currentDate().toString(dateFormat())) << "the application's format";
    {
        // A box here means the run has failed; stopping with its text tells more than the wrong
        // row count that would follow.
        MsgBoxRecorder told;
        w->actExec->trigger();
        ASSERT_TRUE(told.texts().isEmpty()) << told.texts().join(u'\n').toStdString();
    }
    ASSERT_EQ(w->lstLockStats->count(), 4) << "a row without an object is left out";
    // The average arrives in microseconds and is shown in milliseconds, cut and not rounded:
    // 1234567 gives 1,234, and 999 in the next row gives 0.
    EXPECT_EQ(w->lstLockStats->item(0).subItems,
              (QStringList{u"ロック:取得"_s, u"5"_s, u"10:00"_s, u"11:00"_s, u"1,234"_s, u"0"_s}));
    EXPECT_EQ(w->lstLockStats->item(1).subItems.value(4), u"0"_s) << "999 microseconds";
    EXPECT_FALSE(w->actCopy->isEnabled());

    w->lstLockStats->selectOnly(1);   // a deadlock: Orders and Items, never "(不明)"
    // Process 60 matches by its object Orders. Process 61 has no object, but its text names items,
    // found although the case differs from Items. Process 62 mentions Orders merely in an SQL
    // comment and 63 locks Stock, so both are left out.
    ASSERT_EQ(w->lstLockDetail->count(), 2);
    EXPECT_EQ(w->lstLockDetail->item(0).imageIndex, 114);
    EXPECT_EQ(w->lstLockDetail->item(1).imageIndex, 10);
    // 1500 microseconds are cut to 1. The statement stands there twice, first on one line for
    // reading, then as it came with its line break; the SQL copy below uses the second.
    EXPECT_EQ(w->lstLockDetail->item(1).subItems,
              (QStringList{u"61"_s, QString(), u"10:04"_s, u"10:05"_s, u"1"_s, u"update items set a = 1"_s,
                           u"update items\r\nset a = 1"_s}));
    EXPECT_TRUE(w->actCopy->isEnabled());

    // The deadlock rows in red, in both lists.
    const auto red = [](TqvListView* list, int row) {
        // Grabbed anew on each call, because the two lists are different widgets.
        const QImage shot = list->viewport()->grab().toImage();
        return inkOf(shot, list->visualRect(list->model()->index(row, 0))).red;
    };
    EXPECT_TRUE(red(w->lstLockStats, 2)) << "a deadlock row (the selected one shows the highlight)";
    EXPECT_FALSE(red(w->lstLockStats, 0));
    EXPECT_TRUE(red(w->lstLockDetail, 0));
    EXPECT_FALSE(red(w->lstLockDetail, 1));
    w->subWindow()->resize(1000, 560);
    // The resize reaches the layouts through events, so they are handled before the picture is
    // taken; otherwise it could show the old arrangement.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"lockstats.png"_s)));

    w->lstLockDetail->selectAll();
    w->mnuSQLCopyClick();
    // Both rows are selected, but the deadlock row has no text and adds nothing. The one statement
    // keeps its line break and is closed by a go line.
    EXPECT_EQ(QApplication::clipboard()->text(), u"update items\r\nset a = 1\r\ngo\r\n"_s);
    EXPECT_TRUE(w->lstLockDetail->selectedRows().isEmpty()) << "the rows copied are deselected";

    {
        MsgBoxRecorder told;
        // No row is selected any more, and the copy still begins with the first detail row, its
        // cells parted by tabs and no heading line before it.
        w->actCopy->trigger();
    }
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(u"Lock:Deadlock\t60\tOrders\t"_s))
        << QApplication::clipboard()->text().toStdString();

    // The detail list as a workbook, read back by an independent reader.
    {
        const WorkbookOutput out = exportThroughExcel(*w->actExcel);
        EXPECT_EQ(out.told, QStringList{u"ファイルに出力しました。"_s});
        EXPECT_EQ(out.proposed, QStringList{u"LOCKDETAIL.xlsx"_s});
        const QJsonObject cells = out.sheet[u"cells"_s].toObject();
        // A cell that is missing reads as an empty value here, not as an error, so absence is
        // checked with contains on the sheet instead.
        const auto cell = [&](const char* at) { return cells[QString::fromLatin1(at)].toObject()[u"v"_s].toVariant(); };
        // Headings take row 1, so detail row 0 is in sheet row 2 and row 1 in sheet row 3; with
        // two rows, A4 has to be missing.
        EXPECT_EQ(cell("A1").toString(), u"イベント名"_s);
        EXPECT_EQ(cell("G1").toString(), u"SQL"_s);
        EXPECT_EQ(cell("A2").toString(), u"Lock:Deadlock"_s);
        EXPECT_EQ(cell("C2").toString(), u"Orders"_s);
        EXPECT_EQ(cell("G3").toString(), u"update items set a = 1"_s);
        EXPECT_FALSE(cells.contains(u"H2"_s)) << "the raw text stays in the window";
        EXPECT_FALSE(cells.contains(u"A4"_s));
    }

    // A folder without any trace file is told.
    const QString empty = home.path() + u"/empty/"_s;
    QDir().mkpath(empty);
    SetTraceFolder(empty, QString());
    MsgBoxRecorder boxes;
    w->actExec->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u"トレースファイルが見つかりませんでした。\n"
                                         u"選択ボタンよりトレースファイル格納フォルダを指定してください。"_s});
    // The four rows of the earlier run are cleared, unlike the lock list, which keeps its rows
    // when a reload fails.
    EXPECT_EQ(w->lstLockStats->count(), 0);
    // This also shows that the empty folder led to no query: the fixture has no answer for one.
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

// The statistics and a row's detail are reads of the trace files: a file the server cannot
// open is told as that read, with the server's text.
TEST_F(LockMonitor, ARefusedStatisticsOrDetailReadIsNamed)
{
    const QString folder = home.path() + u"/trace/"_s;
    QDir().mkpath(folder);
    traceFile(folder, u"recent.trc"_s, QDateTime::currentDateTime());
    SetTraceFolder(folder, QString());
    const QString unreadable = u"File '%1recent.trc' either does not exist or is not a recognizable trace file. "
                               u"Or there was an error opening the file."_s.arg(folder);
    // The refusal and the good answer share one text. The refusal serves once, so the first run
    // fails and the second gets its row, which is then chosen to reach the refused detail read.
    const QJsonArray statements{
        QJsonObject{{u"sql"_s, lockSql(false)}, {u"columns"_s, lockColumns()}, {u"rows"_s, QJsonArray{}}},
        refusedOnce(lockStatsSql(folder, {u"recent.trc"_s}, LockStatsKind::All, true, 15), 567, unreadable),
        lockStatsAnswer(folder, QJsonArray{QJsonArray{u"ロック:取得"_s, u"Orders"_s, 5, u"10:00"_s, u"11:00"_s, 1000, 0}}),
        refusedOnce(lockDetailSql(folder, {u"recent.trc"_s}, 15), 567, unreadable),
    };
    if (!start(statements))
        GTEST_SKIP() << skipReason.toStdString();
    TfrmLock* w = TfrmLock::Create(*owner, QString());
    w->pagObject->setCurrentWidget(w->tabStats);
    MsgBoxRecorder boxes;
    w->actExec->trigger();
    EXPECT_EQ(w->lstLockStats->count(), 0);
    w->actExec->trigger();
    ASSERT_EQ(w->lstLockStats->count(), 1);
    w->lstLockStats->selectOnly(0);
    // The recorder spans all three actions, so the order of the texts is checked too; the second
    // names the object of the chosen row.
    EXPECT_EQ(boxes.texts(), (QStringList{u"ロックの統計情報を読み込めませんでした。\n"_s + unreadable,
                                          u"Orders のロックの詳細を読み込めませんでした。\n"_s + unreadable}));
    EXPECT_EQ(w->lstLockDetail->count(), 0);
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

} // namespace flock_test

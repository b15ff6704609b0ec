// The session monitor against the loopback TDS server through unixODBC and FreeTDS: the
// second session per refresh and per selection, the own session kept out and the owner's in
// blue, the database filter and the views, KILL beside the owner's transaction, and the
// window's size settings.
#include "agent/fsession.h"

#include "agentwindow_test.h"
#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_abort.h"
#include "platform/db/dbconnection.h"
#include "shell/dsqlserver.h"
#include "support/msgboxrecorder.h"
#include "support/tdsserver/tdstestserver.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace fsession_test {

using namespace Qt::StringLiterals;

namespace {

// The statement of the user view with the monitor's own id, which the test server gives
// every session but the first.
const QString kSelect = u"select spid, status, loginame, case when dbid = 0 then db_name(2) else db_name(dbid) end "
                        u"dbname, nt_domain, nt_username, hostname, program_name, cmd from master..sysprocesses where "_s;
// The text of kSelect's dbname column, needed again because a where clause cannot use a column's
// alias. A process whose dbid is 0 is therefore filtered under the same name it is listed with.
const QString kDbExpr = u"case when dbid = 0 then db_name(2) else db_name(dbid) end"_s;

// The nine columns stand in the order of kSelect's list, and process() gives its values in that
// same order; a change to one belongs in all three.
QJsonArray processColumns()
{
    const auto col = [](const QString& name, const QString& type, int size) {
        return QJsonObject{{u"name"_s, name}, {u"type"_s, type}, {u"size"_s, size}};
    };
    return {QJsonObject{{u"name"_s, u"spid"_s}, {u"type"_s, u"smallint"_s}},
            col(u"status"_s, u"nchar"_s, 30),
            col(u"loginame"_s, u"nchar"_s, 128),
            col(u"dbname"_s, u"nvarchar"_s, 128),
            col(u"nt_domain"_s, u"nchar"_s, 128),
            col(u"nt_username"_s, u"nchar"_s, 128),
            col(u"hostname"_s, u"nchar"_s, 128),
            col(u"program_name"_s, u"nchar"_s, 128),
            col(u"cmd"_s, u"nchar"_s, 32)};
}

// What varies is the id, the status and the program. Login, database, domain, user, host and
// command are fixed, so the expected rows in the tests can repeat them.
QJsonArray process(int spid, const QString& status, const QString& program)
{
    return {spid, status, u"sa"_s, u"Sales"_s, u"CORP"_s, u"taro"_s, u"WS01"_s, program, u"AWAITING COMMAND"_s};
}

// (A braced single array would be taken for a copy of that array, not a list holding it.)
QJsonObject listEntry(const QString& where, std::initializer_list<QJsonArray> processes)
{
    QJsonArray rows;
    for (const QJsonArray& p : processes)
        rows.append(p);
    // kSelect ends in "where ", so the callers pass the bare condition. Its wording and the order
    // of its terms are part of what is tested.
    return {{u"sql"_s, kSelect + where}, {u"columns"_s, processColumns()}, {u"rows"_s, rows}};
}

// start() writes the fixture, runs the server and logs the owner on; a test then opens the monitor
// on that owner and reads the server's record of logins, closings and statements. A test must stop
// when start() returns false, as there may be no server or owner.
class SessionMonitor : public AgentWindowTest {
protected:
    // The object list's logon (its session id 57), then the monitor's statements.
    // login, when given, is the fixture's "login" (the logons it accepts).
    std::unique_ptr<TdsTestServer> serve(const QJsonArray& statements, const QJsonObject& login = {})
    {
        QFile logon(testDataDir() + u"/shell/fixtures/fobject-tds.json"_s);
        logon.open(QIODevice::ReadOnly);
        QJsonObject fixture = QJsonDocument::fromJson(logon.readAll()).object();
        // Put first and marked once, so the owner's logon, which asks first, is told 57. Later
        // sessions no longer meet this entry and get the server's own answer, the 51 in the
        // conditions below.
        QJsonArray all{QJsonObject{{u"sql"_s, u"select @@SPID"_s},
                                   {u"once"_s, true},
                                   {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"smallint"_s}}}},
                                   {u"rows"_s, QJsonArray{QJsonArray{57}}}}};
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            all << v;
        for (const QJsonValue& v : statements)
            all << v;
        fixture.insert(u"statements"_s, all);
        if (!login.isEmpty())
            fixture.insert(u"login"_s, login);
        const QString path = QDir(home.path()).filePath(u"session-tds.json"_s);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QJsonDocument(fixture).toJson());
        // Closed before the server is given the path, so that it finds the whole text and nothing
        // is left in the buffer.
        f.close();
        return std::make_unique<TdsTestServer>(path);
    }

    bool start(const QJsonArray& statements, const QJsonObject& login = {})
    {
        QString why;
        if (!TdsTestServer::available(&why)) {
            // The reason is kept instead of skipping here: GTEST_SKIP returns from the function it
            // stands in, so it has to be written in the test's own body.
            skipReason = why;
            return false;
        }
        server = serve(statements, login);
        EXPECT_TRUE(server->running()) << server->error().toStdString();
        owner = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(), server->connection());
        return server->running();
    }

    // Counts from the server's start, the owner's logon included, so the tests take a base first
    // and compare the difference.
    int logins() const { return int(server->requests(u"login"_s).size()); }
    // Sessions end on the server's side a moment after the client lets them go.
    int closedSoon(int want) const
    {
        QElapsedTimer t;
        t.start();
        // Asks again every 20 ms for up to 5 seconds and returns the last count, reached or not.
        // qWait keeps events running meanwhile, so the client can finish letting go.
        int closed = 0;
        while ((closed = int(server->requests(u"close"_s).size())) < want && t.elapsed() < 5000)
            QTest::qWait(20);
        return closed;
    }

    static QStringList captions(const TqvListView* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i).caption;
        return out;
    }

    static int rowOf(const TqvListView* list, const QString& caption)
    {
        return int(captions(list).indexOf(caption));
    }

    std::unique_ptr<TdsTestServer> server;
    QString skipReason;
};

// Clicks the button `id` of every message box that shows while it lives, and keeps the texts.
class BoxAnswer final : public QObject {
public:
    // Filtering at qApp catches boxes the test holds no pointer to. It works until the destructor
    // runs, so the tests give it a block of its own around the one trigger it answers.
    explicit BoxAnswer(int id) : m_id(id) { qApp->installEventFilter(this); }
    ~BoxAnswer() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<TqvMsgDialog*>(watched)) {
                // Show comes before a dialog's exec() starts its event loop, so the click waits in
                // a zero timer until that loop turns. The box is the timer's context, so a box
                // destroyed earlier takes the pending click with it.
                texts << box->message();
                // A box without that button (an error box) is dismissed as the user does.
                QTimer::singleShot(0, box, [box, id = m_id] {
                    if (QPushButton* button = box->button(id))
                        button->click();
                    else
                        box->reject();
                });
            }
        return false;
    }

private:
    int m_id;
};

bool hasBlueText(const QImage& image, const QRect& cells)
{
    // Clipped so that pixelColor is not asked for a point outside the image. With no overlap the
    // rectangle is empty, bottom lies above top, the loops do not run and the answer is false.
    const QRect rect = cells & image.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pure blue (0, 0, 255) passes; black fails on blue, and white on red and green. The
            // margins also let in darker or slightly mixed blues at the edges of letters.
            if (c.blue() > 160 && c.red() < 90 && c.green() < 90)
                return true;
        }
    return false;
}

} // namespace

TEST_F(SessionMonitor, EachReadHasItsOwnSessionAndTheOwnersRowIsBlue)
{
    // Two answers: the list with the owner's 57 and a foreign 60, and the statement of 60. The
    // dbcc text carries the id padded to eight places, the same form as the list's caption.
    const QJsonArray statements{
        listEntry(u"status <> 'background' and spid <> 51"_s,
                  {process(57, u"runnable"_s, u"/usr/bin/quarvel"_s), process(60, u"sleeping"_s, u"C:\\bin\\app.exe"_s)}),
        QJsonObject{{u"sql"_s, u"dbcc inputbuffer (      60)"_s},
                    {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"EventType"_s}, {u"type"_s, u"nvarchar"_s}},
                                              QJsonObject{{u"name"_s, u"Parameters"_s}, {u"type"_s, u"smallint"_s}},
                                              QJsonObject{{u"name"_s, u"EventInfo"_s}, {u"type"_s, u"nvarchar"_s}}}},
                    {u"rows"_s, QJsonArray{QJsonArray{u"Language Event"_s, 0, u"select 1\r\nfrom t"_s}}}},
    };
    if (!start(statements))
        GTEST_SKIP() << skipReason.toStdString();
    ASSERT_EQ(owner->MYSID, 57);
    // The logon itself opens and closes a session before the one it keeps.
    const int base = logins();
    const int closedBase = int(server->requests(u"close"_s).size());

    TfrmSession* w = TfrmSession::Create(*owner, QString());
    EXPECT_EQ(w->windowTitle(), u"プロセス情報 - sa @ "_s + server->serverName() + u".Sales"_s);
    EXPECT_EQ(w->Cmbdatabase->currentText(), u"(すべて)"_s);
    EXPECT_EQ(w->Cmbdatabase->count(), 3);
    // The monitor's own session (51 on this server) is asked to stay out of the list.
    ASSERT_EQ(captions(w->lstSession), (QStringList{u"      57"_s, u"      60"_s}));
    // Domain and user become one cell, and the program is cut to its file name: C:\bin\app.exe
    // shows as app.exe. Status and command stand unchanged.
    EXPECT_EQ(w->lstSession->item(1).subItems,
              (QStringList{u"sleeping"_s, u"sa"_s, u"Sales"_s, u"CORP\\taro"_s, u"WS01"_s, u"app.exe"_s,
                           u"AWAITING COMMAND"_s}));
    EXPECT_EQ(logins(), base + 1) << "one session for the refresh";
    const QJsonObject monitorLogin = server->lastLogin();
    EXPECT_EQ(monitorLogin.value(u"user"_s).toString(), u"sa"_s);
    EXPECT_EQ(monitorLogin.value(u"database"_s).toString(), u"Sales"_s);
    EXPECT_EQ(monitorLogin.value(u"app"_s).toString(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(closedSoon(closedBase + 1), closedBase + 1) << "closed after the refresh";
    EXPECT_FALSE(w->actKill->isEnabled());

    // The owner's session in blue, any other row in the list's own colours.
    const QImage shot = w->lstSession->viewport()->grab().toImage();
    // Column 0 is the caption and 7 the last of the seven sub items, so the rectangle covers all
    // cells of the row. visualRect counts from the viewport's corner, as the grabbed picture does.
    const auto rowRect = [w](int row) {
        const QRect a = w->lstSession->visualRect(w->lstSession->model()->index(row, 0));
        const QRect b = w->lstSession->visualRect(w->lstSession->model()->index(row, 7));
        return a.united(b);
    };
    EXPECT_TRUE(hasBlueText(shot, rowRect(0)));
    EXPECT_FALSE(hasBlueText(shot, rowRect(1)));

    w->lstSession->selectOnly(1);
    EXPECT_EQ(logins(), base + 2) << "one session for the selection";
    ASSERT_EQ(w->lstCursor->count(), 1);
    EXPECT_EQ(w->lstCursor->item(0).caption, u"select 1 from t"_s);
    EXPECT_TRUE(w->actKill->isEnabled());
    EXPECT_EQ(closedSoon(closedBase + 2), closedBase + 2);

    w->actRefresh->trigger();
    EXPECT_EQ(w->lstSession->Selected(), 1) << "the process still exists";
    EXPECT_EQ(w->lstCursor->count(), 1);
    // Base + 2 before the refresh, one more for the list, and one for the statement of 60, read
    // again because its row is selected again.
    EXPECT_EQ(logins(), base + 4) << "the refresh and the statement of the row selected again";
    EXPECT_EQ(closedSoon(closedBase + 4), closedBase + 4) << "every monitor session closed, the owner's open";
    EXPECT_TRUE(server->takeUnexpected().isEmpty());

    // One monitor per connection: a second command brings the first forward.
    EXPECT_THROW(TfrmSession::Create(*owner, QString()), SilentAbort);
}

TEST_F(SessionMonitor, DatabaseFilterAndViews)
{
    const QString own = u" and spid <> 51"_s;
    const QJsonArray one = process(60, u"sleeping"_s, u"app"_s);
    // One entry for each different condition, in the order the test reaches them: no database
    // chosen, Sales in the user view, both views, background alone. With both views on, the status
    // term falls away and the spid term moves to the front.
    const QJsonArray statements{
        listEntry(u"status <> 'background' and "_s + kDbExpr + u" = N''"_s + own, {}),
        listEntry(u"status <> 'background' and "_s + kDbExpr + u" = N'Sales'"_s + own, {one}),
        listEntry(u"spid <> 51 and "_s + kDbExpr + u" = N'Sales'"_s, {one}),
        listEntry(u"status = 'background' and "_s + kDbExpr + u" LIKE N'Sales'"_s + own, {}),
    };
    if (!start(statements))
        GTEST_SKIP() << skipReason.toStdString();

    // A database the box does not hold: no entry chosen, and nothing listed.
    TfrmSession* w = TfrmSession::Create(*owner, u" Nowhere "_s);
    EXPECT_EQ(w->Cmbdatabase->currentIndex(), -1);
    EXPECT_EQ(w->lstSession->count(), 0);

    // setCurrentIndex from code does not emit activated, which Qt keeps for a choice by the user,
    // so the test emits it to set off the read.
    w->Cmbdatabase->setCurrentIndex(w->Cmbdatabase->findText(u"Sales"_s));
    emit w->Cmbdatabase->activated(w->Cmbdatabase->currentIndex());
    EXPECT_EQ(w->lstSession->count(), 1);

    w->btnUser->click();   // the only view shown stays shown
    EXPECT_TRUE(w->btnUser->isChecked());
    EXPECT_FALSE(w->btnBG->isChecked());
    EXPECT_EQ(server->statements().count(kSelect + u"status <> 'background' and "_s + kDbExpr + u" = N'Sales'"_s + own), 2)
        << "and it refreshes";

    w->btnBG->click();
    EXPECT_TRUE(w->btnUser->isChecked() && w->btnBG->isChecked());
    EXPECT_EQ(w->lstSession->count(), 1);
    w->btnUser->click();
    EXPECT_EQ(w->lstSession->count(), 0) << "background only, the name as a pattern";
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

TEST_F(SessionMonitor, AFailedReadBlamesMissingRightsOnlyWhenTheServerSaysSo)
{
    const QString where = u"status <> 'background' and spid <> 51"_s;
    const QString noView = u"Invalid object name 'master..sysprocesses'."_s;
    const QString refused = u"VIEW SERVER STATE permission was denied on object 'server', database 'master'."_s;
    // Both entries are for the same statement and serve once each: the read on opening meets 208,
    // the refresh meets 300.
    if (!start({refusedOnce(kSelect + where, 208, noView), refusedOnce(kSelect + where, 300, refused)}))
        GTEST_SKIP() << skipReason.toStdString();
    // In place before Create, as the first read and its box come while the window is being made.
    MsgBoxRecorder boxes;
    TfrmSession* w = TfrmSession::Create(*owner, QString());
    w->actRefresh->trigger();
    EXPECT_EQ(boxes.texts(), (QStringList{u"プロセス情報を読み込めませんでした。\n"_s + noView,
                                          u"権限が不足している為、情報を表示する事が出来ません。\n"_s + refused}));
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

TEST_F(SessionMonitor, OpenedFromTheMenuAfterItsFailedReadItComesToTheFrontWithTheFocus)
{
    const QString noView = u"Invalid object name 'master..sysprocesses'."_s;
    if (!start({refusedOnce(kSelect + u"status <> 'background' and spid <> 51"_s, 208, noView)}))
        GTEST_SKIP() << skipReason.toStdString();
    InstallSessionMonitor(*main);
    expectInFrontAfterItsBox<TfrmSession>(*main, *owner, u"actAdminSession"_s,
                                          u"プロセス情報を読み込めませんでした。\n"_s + noView);
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

TEST_F(SessionMonitor, KillRunsBesideTheOwnersOpenTransaction)
{
    // Set before start(), because the owner's transaction is opened with its logon. The assertion
    // below makes sure one is open, without which the rest would prove nothing.
    Option.AutoTran = true;
    const QJsonArray statements{
        listEntry(u"status <> 'background' and spid <> 51"_s, {process(60, u"sleeping"_s, u"app"_s)}),
        QJsonObject{{u"sql"_s, u"dbcc inputbuffer (      60)"_s}, {u"error"_s, QJsonObject{{u"number"_s, 7940}, {u"message"_s, u"gone"_s}}}},
        QJsonObject{{u"sql"_s, u"KILL 60"_s}},
    };
    if (!start(statements))
        GTEST_SKIP() << skipReason.toStdString();
    ASSERT_TRUE(owner->dmSQLServer()->Connection().inTransaction());
    TfrmSession* w = TfrmSession::Create(*owner, QString());

    {
        MsgBoxRecorder no;   // nothing selected: not even a question
        w->actKill->trigger();
        EXPECT_TRUE(no.texts().isEmpty());
    }
    w->lstSession->selectOnly(0);
    EXPECT_EQ(w->lstCursor->count(), 0) << "a statement that cannot be read leaves the pane empty";
    const int before = logins();
    {
        MsgBoxRecorder no;
        w->actKill->trigger();
        EXPECT_EQ(no.texts(), QStringList{u"指定したセッションを切断しますか？"_s});
    }
    EXPECT_EQ(logins(), before) << "No sends nothing";
    EXPECT_FALSE(server->statements().contains(u"KILL 60"_s));

    {
        BoxAnswer yes(IDYES);
        w->actKill->trigger();
        EXPECT_EQ(yes.texts, QStringList{u"指定したセッションを切断しますか？"_s});
    }
    // The KILL came on a fresh monitor session, outside any transaction.
    const std::vector<QJsonObject> all = server->requests();
    // Index of the last KILL in the server's record, -1 when none came. The assertion asks for
    // more than 0 because a login must stand before it.
    qsizetype kill = -1;
    for (qsizetype i = 0; i < qsizetype(all.size()); ++i)
        if (all[size_t(i)].value(u"sql"_s).toString() == u"KILL 60"_s)
            kill = i;
    ASSERT_GT(kill, 0);
    EXPECT_EQ(all[size_t(kill)].value(u"trancount"_s).toInt(), 0);
    qsizetype opened = kill - 1;   // past the session's own set-up
    // With login, SET, SET and KILL at 10 to 13, the walk starts at 12 and stops at 10. A session
    // taken over from an earlier read would stop at some other statement instead of a login.
    while (opened > 0 && all[size_t(opened)].value(u"sql"_s).toString().startsWith(u"SET "_s))
        --opened;
    EXPECT_EQ(all[size_t(opened)].value(u"kind"_s).toString(), u"login"_s);
    EXPECT_FALSE(server->transactionEvents().contains(u"commit"_s));
    EXPECT_TRUE(owner->dmSQLServer()->Connection().inTransaction());
    EXPECT_EQ(w->lstSession->Selected(), 0) << "refreshed, the row selected again";
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

// A refused KILL is told under the process it did not end; a second session the server
// refuses on choosing a row is told as that process's statement not read.
TEST_F(SessionMonitor, ARefusedKillOrSessionIsNamedByItsProcess)
{
    const QString noKill = u"User does not have permission to use the KILL statement."_s;
    const QJsonArray statements{
        listEntry(u"status <> 'background' and spid <> 51"_s, {process(60, u"sleeping"_s, u"app"_s)}),
        QJsonObject{{u"sql"_s, u"dbcc inputbuffer (      60)"_s}, {u"error"_s, QJsonObject{{u"number"_s, 7940}, {u"message"_s, u"gone"_s}}}},
        refusedOnce(u"KILL 60"_s, 6102, noKill),
    };
    // Naming the password the server accepts lets it refuse another one later. It has to be the
    // "secret" that start() logs on with, or the owner itself would not get in.
    if (!start(statements, QJsonObject{{u"password"_s, u"secret"_s}}))
        GTEST_SKIP() << skipReason.toStdString();
    TfrmSession* w = TfrmSession::Create(*owner, QString());
    w->lstSession->selectOnly(0);
    {
        BoxAnswer yes(IDYES);
        w->actKill->trigger();
        // BoxAnswer meets two boxes here: the question, where it clicks Yes, and the error that
        // follows, which it closes after keeping the text.
        EXPECT_EQ(yes.texts, (QStringList{u"指定したセッションを切断しますか？"_s,
                                          u"プロセス 60 を切断できませんでした。\n"_s + noKill}));
    }
    // Selecting a row that is selected already changes nothing and would start no read, so the
    // selection is emptied first.
    w->lstSession->clearSelection();
    expectRefusedStatementSession(*owner, [w] { w->lstSession->selectOnly(0); }, *w->lstCursor);
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
}

TEST_F(SessionMonitor, ListHeightRoundTripsAndTheMonitorLeavesWithItsConnection)
{
    if (!start({listEntry(u"status <> 'background' and spid <> 51"_s, {})}))
        GTEST_SKIP() << skipReason.toStdString();
    TfrmSession* w = TfrmSession::Create(*owner, QString());
    EXPECT_EQ(w->tolCmd->buttonWidth(), 78);
    const int half = w->lstSession->height();
    EXPECT_GE(half, 30);
    w->spl1->setSizes({130, w->spl1->height() - 130});
    w->subWindow()->close();
    // The first monitor must be gone before the next Create, which aborts while one is open on the
    // connection.
    QCoreApplication::processEvents();

    w = TfrmSession::Create(*owner, QString());
    EXPECT_EQ(w->lstSession->height(), 130);
    QPointer<TfrmSession> watched = w;
    owner->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(watched.isNull()) << "its connection is gone";
}

} // namespace fsession_test

// Closing a SQL window on FreeTDS against the loopback TDS test server while its grid waits to
// be read again, or while a cell holds text the cell refuses: every close road keeps the
// program running, and a close that meets a refusal stops with the window and the typed row.
#include "controls/qvdbgrid.h"
#include "controls/rdata.h"
#include "support/describefixture.h"
#include "support/writefixture.h"
#include "fsql_tds_test.h"
#include "sqleditor_boxes_test.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

namespace fsql_close_test {

using namespace Qt::StringLiterals;

namespace {

// dbo.c (id int primary key, a nvarchar(10)) holding (1, a) and (2, b); its update trigger
// rolls back when a row gets `bad`, ending the transaction.
const QString kSelect = u"select * from dbo.c order by id"_s;
const QString kUpdate = u"UPDATE [dbo].[c] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s;
const QString kTriggerText = u"The transaction ended in the trigger. The batch has been aborted."_s;
// dbo.z (id int primary key, t time(7)) holding (1, 10:00).
const QString kTimes = u"select id, t from dbo.z"_s;


QJsonObject fixture()
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    st.append(QJsonObject{{u"sql"_s, kSelect},
                          {u"columns"_s, QJsonArray{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"a"_s, u"nvarchar"_s)}},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"a"_s}, QJsonArray{2, u"b"_s}}}});
    st.append(describeResultEntry(kSelect, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"c"_s, u"id"_s, true},
                                   {u"a"_s, u"nvarchar(10)"_s, u"c"_s, u"a"_s}}));
    st.append(QJsonObject{{u"sql"_s, countedSql(kUpdate)},
                          {u"params"_s, QJsonArray{u"bad"_s, 1, u"a"_s}},
                          {u"error"_s, QJsonObject{{u"number"_s, 3609}, {u"state"_s, u"25000"_s},
                                                   {u"message"_s, kTriggerText}, {u"endsTransaction"_s, true}}}});
    st.append(QJsonObject{{u"sql"_s, kTimes},
                          {u"columns"_s, QJsonArray{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"t"_s, u"time"_s)}},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"10:00:00.0000000"_s}}}});
    st.append(describeResultEntry(kTimes, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"z"_s, u"id"_s, true}, {u"t"_s, u"time(7)"_s, u"z"_s, u"t"_s}}));
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.c"_s, QJsonArray{u"id"_s}}, {u"dbo.z"_s, QJsonArray{u"id"_s}}});
    return fx;
}

// A close road as the user takes it: the window's close button, ウィンドウ→閉じる, データベース切断
// or ファイル→終了 (last: the program ends with it).
struct Road {
    const char* why;
    std::function<void()> close;
};

class SqlWindowCloseOnFreeTds : public SqlWindowOnFreeTds {
protected:
    SqlWindowCloseOnFreeTds() : SqlWindowOnFreeTds(fixture()) {}
    void setOptions() override
    {
        Option.UpdateMode = true;
        Option.AutoTran = true;
    }

    Query& q() const { return window->fraData->qryData; }
    std::vector<Road> roads()
    {
        return {
            {"the window's close button", [this] { window->subWindow()->close(); }},
            {"ウィンドウ→閉じる", [this] { main->Action(u"actWindowClose"_s)->trigger(); }},
            {"log-off", [this] { main->Action(u"actDBLogoff"_s)->trigger(); }},
            {"exit", [this] { main->Action(u"actFileExit"_s)->trigger(); }},
        };
    }
    // The user goes back to the window and its grid.
    void backToGrid()
    {
        QApplication::setActiveWindow(main.get());
        window->subWindow()->mdiArea()->setActiveSubWindow(window->subWindow());
        grid()->setFocus();
    }
    // The program's event loop runs until it would wait for input `passes` times (a box's own
    // loop does not count): the user's `act` (if any) comes from inside it, as a click does,
    // not from outside any loop.
    static void runLoop(const std::function<void()>& act = {}, int passes = 3)
    {
        QEventLoop loop;
        int left = passes;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                         [&loop, &left] {
                             if (!QApplication::activeModalWidget() && --left <= 0)
                                 loop.quit();
                         });
        if (act)
            QTimer::singleShot(0, &loop, act);
        loop.exec();
    }
};

} // namespace

// AutoTran on. The trigger refuses `bad` typed into row 1 and ends the transaction; the row
// stays typed and the grid waits to be read again once the edit is posted or dropped. Each
// close road, taken from the event loop and answered いいえ (drop the edit), frees the grid
// while that read waits: the program runs on, nothing more is read or written for the gone
// window, and the next window (of a new connection after a log-off) reads the rows.
TEST_F(SqlWindowCloseOnFreeTds, ClosedWithNoWhileItsGridWaitsToBeReadAgainTheProgramRunsOn)
{
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.why);
        if (!window) {
            // The last road took the window, or the connection with it: the user opens them
            // again.
            if (!owner) {
                owner = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(),
                                           server->connection());
                ASSERT_NE(owner, nullptr);
            }
            window = TfrmSQL::Create(*owner);
            QApplication::setActiveWindow(main.get());
        }
        runOpening(kSelect);
        {
            BoxAnswers refused;
            typeInto(0, 1, u"bad"_s);
            key(Qt::Key_Down);
            runLoop();
            ASSERT_FALSE(refused.texts.isEmpty());
            EXPECT_TRUE(refused.texts[0].contains(kTriggerText)) << refused.texts[0].toStdString();
        }
        ASSERT_EQ(q().state(), DataSet::State::Edit) << "the refused row stays typed";
        backToGrid();
        const qsizetype sent = server->statements().size();
        {
            BoxAnswers answers{{IDNO}};
            runLoop(road.close);
            EXPECT_FALSE(answers.texts.isEmpty());
        }
        // A window closed from inside a wait on the server (the log-off's and the exit's
        // transaction end) is freed when the loop it was closed in next turns.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window; })) << "the window went";
        const QStringList after = server->statements().mid(sent);
        EXPECT_EQ(after.filter(kSelect).size(), 0) << after.join(u'\n').toStdString();
        EXPECT_TRUE(after.filter(u"UPDATE"_s).isEmpty()) << "the dropped edit is not written";
        runLoop();
    }
}

// The user types `bad` into row 1 and clicks Run: the write the run posts first is refused and
// a box asks whether to drop the edit. While it is up another road closes the window (いいえ:
// drop the edit), and the window goes in the box's event loop. The box answered, the run finds
// its window gone and stops: the program runs on and nothing more is sent.
TEST_F(SqlWindowCloseOnFreeTds, ARunWhoseWindowGoesWhileItsPostingBoxIsUpStopsAndTheProgramRunsOn)
{
    runOpening(kSelect);
    backToGrid();
    typeInto(0, 1, u"bad"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    QTimer answering;
    QStringList asked;
    bool closing = false;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TqvMsgDialog*>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool())
            return;
        const QString text = box->message();
        if (text.contains(u"変更を破棄して続けますか"_s) && window) {
            if (!std::exchange(closing, true)) {
                asked << text;
                QTimer::singleShot(0, window->subWindow(), [sub = window->subWindow()] { sub->close(); });
            }
            return;
        }
        asked << text;
        box->setProperty("answered", true);
        const int id = text.contains(u"入力中の変更があります"_s) ? int(IDNO)
                     : text.contains(u"変更を破棄して続けますか"_s) ? int(IDCANCEL)
                                                                    : box->defaultButtonId();
        box->button(id)->click();
    });
    answering.start(5);
    const qsizetype sent = server->statements().size();
    runLoop([this] { window->actExec->trigger(); });
    answering.stop();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window; })) << "the other road closed it";
    ASSERT_GE(asked.size(), 2) << asked.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(asked[0].contains(kTriggerText)) << asked[0].toStdString();
    EXPECT_TRUE(asked.join(u'\n').contains(u"このウィンドウには入力中の変更があります。"_s)) << asked.join(u"\n--\n"_s).toStdString();
    const QStringList after = server->statements().mid(sent);
    EXPECT_EQ(after.filter(u"UPDATE"_s).size(), 1) << "only the refused write: " << after.join(u'\n').toStdString();
    EXPECT_EQ(after.filter(kSelect).size(), 0) << "the run stopped" << after.join(u'\n').toStdString();
    // The program runs on: a new window of the connection reads the rows.
    window = TfrmSQL::Create(*owner);
    QApplication::setActiveWindow(main.get());
    runOpening(kSelect);
    EXPECT_EQ(q().recordCount(), 2);
}

// A time(7) cell holds 24:00:00, which the cell refuses, when the user takes a close road:
// the close stops before it asks or sends anything, the refusal is told, and the window, its
// grid and the typed text stay; once the user puts a time the cell takes, the same road asks
// and goes on.
TEST_F(SqlWindowCloseOnFreeTds, ACloseMeetingARefusedCellTextStopsAndKeepsTheWindowAndTheTypedText)
{
    runOpening(kTimes);
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.why);
        backToGrid();
        typeInto(0, 1, u"24:00:00"_s);
        ASSERT_EQ(q().state(), DataSet::State::Edit);
        const QStringList sent = server->statements();
        const QStringList events = server->transactionEvents();
        QPointer<TfrmObject> alive(owner);
        BoxAnswers answers;
        runLoop(road.close);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(alive && window) << "every window stays";
        EXPECT_TRUE(main->isVisible());
        ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(answers.texts[0].contains(u"'24:00:00' は正しい日付または時刻ではありません。"_s))
            << answers.texts[0].toStdString();
        EXPECT_TRUE(answers.texts[0].contains(u"中止しました"_s)) << answers.texts[0].toStdString();
        EXPECT_EQ(server->statements(), sent) << "nothing sent";
        EXPECT_EQ(server->transactionEvents(), events);
        EXPECT_EQ(q().state(), DataSet::State::Edit) << "the row stays typed";
        EXPECT_EQ(grid()->dataSet(), &q()) << "the grid stays bound";
        // The user leaves the text the cell refused: Esc leaves the editor, Esc drops the edit.
        backToGrid();
        BoxAnswers dropped;
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        runLoop();
        ASSERT_EQ(q().state(), DataSet::State::Browse);
    }
}

} // namespace fsql_close_test

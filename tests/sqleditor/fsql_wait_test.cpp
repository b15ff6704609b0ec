// A statement the server holds (a lock another session keeps) freezes no window, on FreeTDS
// against the loopback TDS test server: the status line says it waits, Esc stops it on the
// server, and the program tells the stop with what the server then holds; an edit stays typed.
#include "core/widgets/qvsub_wait.h"
#include "support/describefixture.h"
#include "support/writefixture.h"
#include "fsql_tds_test.h"
#include "sqleditor_boxes_test.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace fsql_wait_test {

using namespace Qt::StringLiterals;

namespace {

const QString kSelect = u"select * from dbo.w"_s;
const QString kHeldBatch = u"update dbo.w set a = N'x' where id = 1"_s;
const QString kOpen = u"サーバーではトランザクションが開いたままです。"_s;
const QString kNone = u"サーバーで開いているトランザクションはありません。"_s;
// The server holds its answers this long unless an attention ends the wait first: the old
// program ran them to their end and told no stop.
constexpr int kHeldSeconds = 5;

// dbo.w (id int primary key, a nvarchar(10)) holding (1, a); its update and the batch wait on
// a lock until the server lets go. `ignored`: how the server takes an attention on the
// update (see "ignoreAttention" in tdsserver.py); null: at once.
QJsonObject fixture(const QJsonValue& ignored = QJsonValue())
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    const QJsonArray cols{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"a"_s, u"nvarchar"_s)};
    st.append(QJsonObject{{u"sql"_s, kSelect}, {u"columns"_s, cols}, {u"rows"_s, QJsonArray{QJsonArray{1, u"a"_s}}}});
    st.append(describeResultEntry(kSelect, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"w"_s, u"id"_s, true}, {u"a"_s, u"nvarchar(10)"_s, u"w"_s, u"a"_s}}));
    QJsonObject update = countedWriteEntry(u"UPDATE [dbo].[w] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s,
                                           QJsonArray{u"c"_s, 1, u"a"_s});
    update.insert(u"delay"_s, kHeldSeconds);
    if (!ignored.isNull())
        update.insert(u"ignoreAttention"_s, ignored);
    st.append(update);
    st.append(QJsonObject{{u"sql"_s, u"SELECT [id], [a] FROM [dbo].[w] WHERE [id] = :P1"_s}, {u"params"_s, QJsonArray{1}},
                          {u"columns"_s, cols}, {u"rows"_s, QJsonArray{QJsonArray{1, u"c"_s}}}});
    st.append(QJsonObject{{u"sql"_s, kHeldBatch}, {u"delay"_s, kHeldSeconds}, {u"rowsAffected"_s, 1}});
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.w"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class HeldOnFreeTds : public SqlWindowOnFreeTds {
protected:
    explicit HeldOnFreeTds(const QJsonValue& ignored = QJsonValue()) : SqlWindowOnFreeTds(fixture(ignored)) {}
    void setOptions() override { Option.UpdateMode = true; }
    void SetUp() override
    {
        // No real second before the status line speaks.
        m_noticeMs = ServerWaitNoticeMs();
        SetServerWaitNoticeMs(0);
        // Nor real seconds before the program offers to give up a stop the server ignores.
        m_giveUpMs = ServerGiveUpOfferMs();
        SetServerGiveUpOfferMs(0);
        SqlWindowOnFreeTds::SetUp();
    }
    void TearDown() override
    {
        SqlWindowOnFreeTds::TearDown();
        SetServerWaitNoticeMs(m_noticeMs);
        SetServerGiveUpOfferMs(m_giveUpMs);
    }

    Query& q() const { return window->fraData->qryData; }

    // Once the server holds a statement that `held` names and the status line says the
    // program waits, the user types a key, then presses Esc, to whatever has the focus.
    void escOnceHeld(const std::function<bool(const QString&)>& held)
    {
        auto* poll = new QTimer(main.get());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, held] {
            const QStringList sent = server->statements();
            if (!main->MessageText().contains(ServerWaitText()) || std::none_of(sent.begin(), sent.end(), held))
                return;
            poll->stop();
            statusWhileHeld = main->MessageText();
            QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : main.get();
            QTest::keyClick(to, Qt::Key_X);
            QTest::keyClick(to, Qt::Key_Escape);
        });
        poll->start(10);
    }
    // The road up to the question to give the connection up, answered はい: the user
    // types into row 1 and moves down, the write waits, and Esc asks the server to stop it.
    // Returns the status line the question found; a null text when no question came.
    QString giveUpTheHeldWrite()
    {
        runOpening(kSelect);
        escOnceHeld([](const QString& sql) { return sql.startsWith(u"UPDATE [dbo].[w]"_s); });
        QString statusAtQuestion;
        BoxAnswers answers;
        answers.choose = [&](const QString& text) {
            if (text != ServerGiveUpQuestion())
                return 0;
            statusAtQuestion = main->MessageText();
            return IDYES;
        };
        typeInto(0, 1, u"c"_s);
        key(Qt::Key_Down);
        waitForInput();
        return statusAtQuestion;
    }
    // The program waits for input once, as its main loop does between the user's actions.
    static void waitForInput()
    {
        QEventLoop loop;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                         [&loop] { loop.quit(); });
        loop.exec();
    }

    QString statusWhileHeld;

private:
    int m_noticeMs = 0;
    int m_giveUpMs = 0;
};

class HeldInAutoTranOnFreeTds : public HeldOnFreeTds {
protected:
    void setOptions() override
    {
        Option.UpdateMode = true;
        Option.AutoTran = true;
    }
};

// The road: AutoTran off, the user types into row 1 and moves down; the UPDATE waits
// on another session's lock. The status line says so, the key typed meanwhile reaches no
// window, Esc stops the write on the server, the box says it was stopped and undone and that
// no transaction is open, and the record keeps what the user typed.
TEST_F(HeldOnFreeTds, AGridWriteTheServerHoldsStopsAtEscAndTheEditStaysTyped)
{
    runOpening(kSelect);
    escOnceHeld([](const QString& sql) { return sql.startsWith(u"UPDATE [dbo].[w]"_s); });
    BoxAnswers answers;
    typeInto(0, 1, u"c"_s);
    key(Qt::Key_Down);
    waitForInput();
    EXPECT_EQ(statusWhileHeld, ServerWaitText());
    ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u'\n').toStdString();
    const QString told = answers.texts[0];
    EXPECT_TRUE(told.startsWith(DbError::stoppedText())) << told.toStdString();
    EXPECT_TRUE(told.contains(u"この書き込みは取り消されました。"_s)) << told.toStdString();
    EXPECT_TRUE(told.contains(kNone)) << told.toStdString();
    EXPECT_FALSE(server->requests(u"attention"_s).empty());
    EXPECT_EQ(q().state(), DataSet::State::Edit);
    EXPECT_EQ(q().fieldByName(u"a"_s).asString(), u"c"_s);
    EXPECT_NE(main->MessageText(), ServerWaitText());
    EXPECT_FALSE(owner->dmSQLServer()->Connection().transactionOpen());
}

// A SQL window's batch inside AutoTran's transaction, held by the server: Esc stops it, the
// box says it was stopped and that the transaction is still open (the server's word), and the
// session serves the next statement.
TEST_F(HeldInAutoTranOnFreeTds, ARunTheServerHoldsStopsAtEscAndSaysTheTransactionStaysOpen)
{
    escOnceHeld([](const QString& sql) { return sql == kHeldBatch; });
    window->fraMemo->txtSQL->setText(kHeldBatch);
    {
        BoxAnswers answers;
        window->actExecExecute();
        EXPECT_EQ(statusWhileHeld, ServerWaitText());
        ASSERT_FALSE(answers.texts.isEmpty());
        const QString told = answers.texts.join(u'\n');
        EXPECT_TRUE(told.contains(DbError::stoppedText())) << told.toStdString();
        EXPECT_TRUE(told.contains(kOpen)) << told.toStdString();
    }
    EXPECT_FALSE(server->requests(u"attention"_s).empty());
    EXPECT_TRUE(owner->dmSQLServer()->Connection().transactionOpen());
    runOpening(kSelect);
}

// The server takes the update's attention and then answers nothing more, as one that stopped
// answering does.
class IgnoredOnFreeTds : public HeldOnFreeTds {
protected:
    IgnoredOnFreeTds() : HeldOnFreeTds(true) {}
};

// The server answers the update's attention seconds late, long after the user gave it up.
class AnsweredLateOnFreeTds : public HeldOnFreeTds {
protected:
    AnsweredLateOnFreeTds() : HeldOnFreeTds(3000) {}
};

// The road on a server that never answers the stop: after Esc the status line says the
// stop was asked, and the program offers to give the connection up. はい ends the wait at
// once: the record keeps what the user typed, the connection is lost from then on (its
// statements fail as on a lost link, and no statement of it reaches the server), another
// connection to the server still runs, and the program can exit while the call still waits.
TEST_F(IgnoredOnFreeTds, AGridWriteWhoseStopTheServerIgnoresIsGivenUpAndTheEditStaysTyped)
{
    const QString statusAtQuestion = giveUpTheHeldWrite();
    ASSERT_FALSE(statusAtQuestion.isNull()) << "no question to give the connection up";
    EXPECT_EQ(statusAtQuestion, ServerWaitText(ServerWaitState::StopAsked));
    EXPECT_NE(main->MessageText(), ServerWaitText(ServerWaitState::StopAsked));
    EXPECT_EQ(q().state(), DataSet::State::Edit);
    EXPECT_EQ(q().fieldByName(u"a"_s).asString(), u"c"_s);
    Connection& given = owner->dmSQLServer()->Connection();
    const size_t sent = server->statements().size();
    Query again(&given);
    again.setSQL(kSelect);
    try {
        again.open();
        ADD_FAILURE() << "a statement ran on the connection given up";
    } catch (const DbError& e) {
        EXPECT_TRUE(given.lostBy(e)) << e.message().toStdString();
    }
    EXPECT_EQ(server->statements().size(), sent);
    const std::unique_ptr<Connection> other = server->connection();
    Query read(other.get());
    read.setSQL(kSelect);
    read.open();
    EXPECT_EQ(read.loadedCount(), 1);
    // The program leaves while the call given up still waits on the server: the exit asks the
    // lost connection's question, naming the edit that cannot be written, and OK ends it.
    const QPointer<TfrmObject> logon = owner;
    {
        BoxAnswers answers{{IDOK}};
        main->Action(u"actFileExit"_s)->trigger();
        for (int pass = 0; pass < 2; ++pass)
            waitForInput();
        ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(answers.texts[0].contains(u"への接続が失われています"_s)) << answers.texts[0].toStdString();
        EXPECT_TRUE(answers.texts[0].contains(u"[dbo].[w] の1 行目の変更"_s)) << answers.texts[0].toStdString();
    }
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(logon.isNull());
    if (logon.isNull())
        owner = nullptr;   // its connection went with it
}

// A connection given up ends on the server as soon as the driver lets go of the call, while
// the program still holds it: the server's session goes (and with it what it held).
TEST_F(AnsweredLateOnFreeTds, AConnectionGivenUpEndsOnTheServerOnceTheCallReturns)
{
    const size_t closed = server->requests(u"close"_s).size();
    ASSERT_FALSE(giveUpTheHeldWrite().isNull()) << "no question to give the connection up";
    EXPECT_EQ(server->requests(u"close"_s).size(), closed) << "the server had not answered yet";
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->requests(u"close"_s).size() > closed; }, 30000));
    EXPECT_TRUE(owner->dmSQLServer()->Connection().lostBy(DbError::client(QString())));
}

} // namespace

} // namespace fsql_wait_test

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
// The lock ends just before the cancel reaches the server: it finishes the update, then
// answers the cancel.
const QString kFinishedBatch = u"update dbo.w set a = N'r' where id = 1"_s;
// A batch that began a transaction and rolled it back before its last statement, which the
// server finishes just before it answers the cancel.
const QString kRolledBackBatch = u"begin tran; update dbo.w set a = N'r' where id = 1; rollback; "
                                 u"update dbo.w set a = N's' where id = 1"_s;
// The server's word on its transaction after a stop, naming the connection as its entry does.
QString openHeld(const QString& connection)
{
    return u"%1 では、トランザクションが開いたままです。"_s.arg(connection);
}
QString noneHeld(const QString& connection)
{
    return u"%1 では、開いているトランザクションはありません。"_s.arg(connection);
}
// F2 in the object list renames dbo.w to w2; the server finishes the rename just before it
// answers the cancel, as when the lock on the table ends at that moment.
const QString kRename = u"exec sp_rename N'[dbo].[w]',N'w2',N'OBJECT'"_s;
// The server holds its answers this long unless an attention ends the wait first: the old
// program ran them to their end and told no stop.
constexpr int kHeldSeconds = 5;
// How long the program waits for the answer to a stop before it offers to give the connection
// up, where the server answers the stop: past any held answer, so that the question never
// races the answer a test waits for however slow the machine.
constexpr int kOfferAfterTheAnswerMs = 4 * kHeldSeconds * 1000;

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
    st.append(QJsonObject{{u"sql"_s, kRename}, {u"delay"_s, kHeldSeconds}, {u"finishBeforeAttention"_s, true}});
    st.append(QJsonObject{{u"sql"_s, kFinishedBatch}, {u"delay"_s, kHeldSeconds}, {u"finishBeforeAttention"_s, true},
                          {u"rowsAffected"_s, 1}});
    st.append(QJsonObject{{u"sql"_s, kRolledBackBatch}, {u"delay"_s, kHeldSeconds}, {u"finishBeforeAttention"_s, true},
                          {u"rowsAffected"_s, 1}});
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.w"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class HeldOnFreeTds : public SqlWindowOnFreeTds {
protected:
    explicit HeldOnFreeTds(const QJsonValue& ignored = QJsonValue())
        : SqlWindowOnFreeTds(fixture(ignored)), m_offerMs(ignored.isNull() ? kOfferAfterTheAnswerMs : 0)
    {
    }
    void setOptions() override { Option.UpdateMode = true; }
    void SetUp() override
    {
        // No real second before the status line speaks.
        m_noticeMs = ServerWaitNoticeMs();
        SetServerWaitNoticeMs(0);
        // Nor real seconds before the program offers to give up a stop the server leaves
        // unanswered; where the server answers it, the test waits for that answer.
        m_giveUpMs = ServerGiveUpOfferMs();
        SetServerGiveUpOfferMs(m_offerMs);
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
    int m_offerMs;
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

// AutoTran off, the user types into row 1 and moves down; the UPDATE waits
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
    EXPECT_TRUE(told.contains(noneHeld(owner->ConnectionCaption()))) << told.toStdString();
    EXPECT_FALSE(server->requests(u"attention"_s).empty());
    EXPECT_EQ(q().state(), DataSet::State::Edit);
    EXPECT_EQ(q().fieldByName(u"a"_s).asString(), u"c"_s);
    EXPECT_NE(main->MessageText(), ServerWaitText());
    EXPECT_FALSE(owner->dmSQLServer()->Connection().transactionOpen());
}

// A SQL window's batch inside AutoTran's transaction, held by the server: Esc stops it, the
// box says the stop was asked and that the transaction is still open (the server's word), and
// the session serves the next statement.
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
        EXPECT_TRUE(told.startsWith(u"中断を要求しました。"_s)) << told.toStdString();
        EXPECT_TRUE(told.contains(openHeld(owner->ConnectionCaption()))) << told.toStdString();
    }
    EXPECT_FALSE(server->requests(u"attention"_s).empty());
    EXPECT_TRUE(owner->dmSQLServer()->Connection().transactionOpen());
    runOpening(kSelect);
}

// The server finished the update before it answered the cancel, and the driver dropped the
// count it sent: the box never says only that the run was stopped. It says the statement may
// have been finished, and where such work went as the server tells: committed by itself with
// AutoTran off, held by the open transaction with it on.
struct FinishedCase {
    const char* name;
    bool autoTran;
    QString whereItWent;
};

class FinishedBeforeStopOnFreeTds : public HeldOnFreeTds, public ::testing::WithParamInterface<FinishedCase> {
protected:
    void setOptions() override
    {
        Option.UpdateMode = true;
        Option.AutoTran = GetParam().autoTran;
    }
};

TEST_P(FinishedBeforeStopOnFreeTds, ARunTheServerFinishedBeforeTheStopIsToldAsPossiblyDone)
{
    escOnceHeld([](const QString& sql) { return sql == kFinishedBatch; });
    window->fraMemo->txtSQL->setText(kFinishedBatch);
    BoxAnswers answers;
    window->actExecExecute();
    EXPECT_FALSE(server->requests(u"attention"_s).empty());
    ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u'\n').toStdString();
    const QString told = answers.texts[0];
    const QString connection = owner->ConnectionCaption();
    EXPECT_TRUE(told.startsWith(u"中断を要求しました。実行中だった文は、サーバーが中断を受け付ける前に実行を終えていることがあります。"_s))
        << told.toStdString();
    EXPECT_FALSE(told.contains(DbError::stoppedText())) << told.toStdString();
    EXPECT_TRUE(told.contains(GetParam().whereItWent)) << told.toStdString();
    EXPECT_TRUE(told.endsWith(GetParam().autoTran ? openHeld(connection) : noneHeld(connection))) << told.toStdString();
    EXPECT_EQ(owner->dmSQLServer()->Connection().transactionOpen(), GetParam().autoTran);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinishedBeforeStopOnFreeTds,
    ::testing::Values(FinishedCase{"AutoTranOff", false, u"実行を終えた文の変更はコミットされています。"_s},
                      FinishedCase{"AutoTranOn", true, u"実行を終えた文の変更は、開いているトランザクションの中にあります。"_s}),
    [](const ::testing::TestParamInfo<FinishedCase>& info) { return std::string(info.param.name); });

// AutoTran off, no transaction open before the run or after the stop, yet the finished work
// is never told as committed where it may have been rolled back: first a batch whose own
// ROLLBACK came before the statement the stop met, then, once SET XACT_ABORT ON ran on the
// session, a batch the server rolls back at the stop.
TEST_F(HeldOnFreeTds, AStopAfterTheBatchsRollbackOrUnderXactAbortIsNotToldAsCommitted)
{
    const QString committed = u"実行を終えた文の変更はコミットされています。"_s;
    const auto stopped = [this](const QString& batch) {
        escOnceHeld([batch](const QString& sql) { return sql == batch; });
        window->fraMemo->txtSQL->setText(batch);
        const size_t attentions = server->requests(u"attention"_s).size();
        BoxAnswers answers;
        window->actExecExecute();
        EXPECT_GT(server->requests(u"attention"_s).size(), attentions);
        EXPECT_EQ(answers.texts.size(), 1) << answers.texts.join(u'\n').toStdString();
        return answers.texts.value(0);
    };
    const QString afterRollback = stopped(kRolledBackBatch);
    EXPECT_TRUE(afterRollback.contains(u"バッチに ROLLBACK が含まれているため、実行を終えた文の変更はロールバックされていることがあります。"_s))
        << afterRollback.toStdString();
    EXPECT_FALSE(afterRollback.contains(committed)) << afterRollback.toStdString();
    EXPECT_TRUE(afterRollback.endsWith(noneHeld(owner->ConnectionCaption()))) << afterRollback.toStdString();
    window->fraMemo->txtSQL->setText(u"set xact_abort on"_s);
    {
        BoxAnswers done;
        window->actExecExecute();
    }
    const QString underXactAbort = stopped(kFinishedBatch);
    EXPECT_TRUE(underXactAbort.contains(u"XACT_ABORT がオンのときは中断でトランザクションがロールバックされるため、"
                                        u"実行を終えた文の変更はロールバックされていることがあります。"_s))
        << underXactAbort.toStdString();
    EXPECT_FALSE(underXactAbort.contains(committed)) << underXactAbort.toStdString();
    EXPECT_TRUE(underXactAbort.endsWith(noneHeld(owner->ConnectionCaption()))) << underXactAbort.toStdString();
}

// F2 rename of a table whose lock the server holds, Esc: the rename runs as a unit of its own
// (a transaction of its own with AutoTran off, a savepoint in AutoTran's), so the stop takes it
// back even though the server had finished it: the server holds the old name, the list shows
// it, and the box says the change was undone and what the connection's transaction holds.
struct RenameCase {
    const char* name;
    bool autoTran;
    QString undo;   // the transaction event that takes the rename back
    bool heldOpen;
};

class RenameStoppedOnFreeTds : public HeldOnFreeTds, public ::testing::WithParamInterface<RenameCase> {
protected:
    void setOptions() override { Option.AutoTran = GetParam().autoTran; }
};

TEST_P(RenameStoppedOnFreeTds, ARenameStoppedAtEscIsTakenBackAndToldSo)
{
    TqvListView* list = owner->lstObject();
    list->setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}, {u"タイプ"_s}});
    list->addItem(TqvListItem{u"w"_s, {u"Sales"_s, u"dbo"_s, u"TABLE"_s}, 45});
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(owner->parentWidget()));
    list->setFocus();
    list->selectOnly(0);
    escOnceHeld([](const QString& sql) { return sql.contains(kRename); });
    BoxAnswers answers;
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_TRUE(list->isEditing());
    QWidget* editor = QApplication::focusWidget();
    QTest::keySequence(editor, QKeySequence::SelectAll);
    QTest::keyClicks(editor, u"w2"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    waitForInput();
    waitForInput();
    EXPECT_FALSE(server->requests(u"attention"_s).empty());
    QStringList events;
    bool renamed = false;
    for (const QJsonObject& r : server->requests()) {
        renamed = renamed || r.value(u"sql"_s).toString().contains(kRename);
        if (renamed && r.value(u"kind"_s).toString() == u"tran"_s)
            events << r.value(u"event"_s).toString();
    }
    const QString undo = GetParam().undo;
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&undo](const QString& e) { return e.startsWith(undo); }))
        << events.join(u", "_s).toStdString();
    EXPECT_FALSE(events.contains(u"commit"_s)) << events.join(u", "_s).toStdString();
    EXPECT_EQ(list->item(0).caption, u"w"_s);
    ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u'\n').toStdString();
    const QString told = answers.texts[0];
    const QString connection = owner->ConnectionCaption();
    EXPECT_TRUE(told.startsWith(u"w の名前を w2 に変更できませんでした。\n"_s + DbError::stoppedText()))
        << told.toStdString();
    EXPECT_TRUE(told.contains(u"この変更は取り消されました。"_s)) << told.toStdString();
    EXPECT_TRUE(told.contains(GetParam().heldOpen ? openHeld(connection) : noneHeld(connection))) << told.toStdString();
    EXPECT_EQ(owner->dmSQLServer()->Connection().transactionOpen(), GetParam().heldOpen);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenameStoppedOnFreeTds,
                         ::testing::Values(RenameCase{"AutoTranOff", false, u"rollback"_s, false},
                                           RenameCase{"AutoTranOn", true, u"rollback to qv_sp"_s, true}),
                         [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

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

// A grid write on a server that never answers the stop: after Esc the status line says the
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
    EXPECT_TRUE(QTest::qWaitFor([&logon] { return logon.isNull(); }));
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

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
            if (text != ServerGiveUpQuestion(owner->ConnectionCaption(), ServerRequest::Statement))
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

// ---- a commit or a rollback given up while it is on the server ---------------------------

namespace {

const QString kSelectV = u"select * from dbo.v"_s;
// The user's own transaction inside AutoTran's (two levels), whose commit the server then holds.
const QString kUsersTran = u"begin tran update dbo.v set a = N'u' where id = 2"_s;

// dbo.v (id int primary key, a nvarchar(10)) holding (1, a) and (2, b). A write of `c` or `e`
// into row 1 or of `d` into row 2 is answered at once, and the server then holds the session's
// next commit or rollback and never answers it, nor the stop: a server that stopped answering
// while the request was on it, which may have carried it out or not.
QJsonObject endHeldFixture()
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    const QJsonArray cols{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"a"_s, u"nvarchar"_s)};
    st.append(QJsonObject{{u"sql"_s, kSelectV}, {u"columns"_s, cols},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"a"_s}, QJsonArray{2, u"b"_s}}}});
    st.append(describeResultEntry(kSelectV, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"v"_s, u"id"_s, true}, {u"a"_s, u"nvarchar(10)"_s, u"v"_s, u"a"_s}}));
    const QList<std::pair<int, QString>> writes{{1, u"c"_s}, {2, u"d"_s}, {1, u"e"_s}};
    for (const auto& [id, value] : writes) {
        QJsonObject update = countedWriteEntry(u"UPDATE [dbo].[v] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s,
                                               QJsonArray{value, id, id == 1 ? u"a"_s : u"b"_s});
        update.insert(u"holdNextEnd"_s, true);
        st.append(update);
        st.append(QJsonObject{{u"sql"_s, u"SELECT [id], [a] FROM [dbo].[v] WHERE [id] = :P1"_s}, {u"params"_s, QJsonArray{id}},
                              {u"once"_s, true}, {u"columns"_s, cols}, {u"rows"_s, QJsonArray{QJsonArray{id, value}}}});
    }
    st.append(QJsonObject{{u"sql"_s, kUsersTran}, {u"rowsAffected"_s, 1}, {u"trancount"_s, 2}, {u"holdNextEnd"_s, true}});
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.v"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class EndHeldOnFreeTds : public SqlWindowOnFreeTds {
protected:
    EndHeldOnFreeTds() : SqlWindowOnFreeTds(endHeldFixture()) {}
    void SetUp() override
    {
        m_noticeMs = ServerWaitNoticeMs();
        SetServerWaitNoticeMs(0);
        // The server never answers the held request: the question cannot come before an answer.
        m_giveUpMs = ServerGiveUpOfferMs();
        SetServerGiveUpOfferMs(0);
        SqlWindowOnFreeTds::SetUp();
    }
    void TearDown() override
    {
        // A test that failed before its give-up leaves a held request for the close's rollback:
        // given up too, the tear-down cannot wait on it for ever.
        QTimer esc;
        QObject::connect(&esc, &QTimer::timeout, [this] {
            if (main && main->MessageText() == ServerWaitText(ServerWaitState::WaitingOnly))
                QTest::keyClick(main.get(), Qt::Key_Escape);
        });
        esc.start(50);
        BoxAnswers answers;
        answers.choose = [](const QString& text) { return text.contains(u"接続を切断しますか？"_s) ? IDYES : 0; };
        for (TfrmObject* logon : {second.data(), third.data(), fourth.data()}) {
            if (logon)
                logon->dmSQLServer()->Connection().close();   // before the server goes
        }
        SqlWindowOnFreeTds::TearDown();
        SetServerWaitNoticeMs(m_noticeMs);
        SetServerGiveUpOfferMs(m_giveUpMs);
    }

    // Once the server holds a commit or rollback and the status line says the program waits,
    // the user presses Esc; the question to give the connection up is answered はい. The
    // question and the boxes after it are kept.
    struct GivenUp {
        QString question;
        QStringList boxes;
    };
    GivenUp giveUpTheHeldEnd(const std::function<void()>& action)
    {
        const size_t held = server->requests(u"held"_s).size();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const QString status = main->MessageText();
            if (server->requests(u"held"_s).size() == held
                || (status != ServerWaitText(ServerWaitState::WaitingOnly) && status != ServerWaitText()))
                return;
            poll.stop();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : main.get(), Qt::Key_Escape);
        });
        poll.start(10);
        GivenUp seen;
        BoxAnswers answers;
        answers.choose = [&](const QString& text) {
            if (!text.contains(u"接続を切断しますか？"_s))
                return 0;
            seen.question = text;
            return IDYES;
        };
        action();
        waitForInput();
        for (const QString& text : std::as_const(answers.texts)) {
            if (text != seen.question)
                seen.boxes << text;
        }
        return seen;
    }

    QPointer<TfrmObject> second;
    QPointer<TfrmObject> third;
    QPointer<TfrmObject> fourth;

private:
    int m_noticeMs = 0;
    int m_giveUpMs = 0;
};

class EndHeldInAutoTranOnFreeTds : public EndHeldOnFreeTds {
protected:
    void setOptions() override
    {
        Option.UpdateMode = true;
        Option.AutoTran = true;
    }
};

class EndHeldOnItsOwnOnFreeTds : public EndHeldOnFreeTds {
protected:
    void setOptions() override { Option.UpdateMode = true; }
};

} // namespace

// AutoTran on: a grid edit posted, then the tool bar's commit, which the server holds. The
// question names the connection and says the commit has reached the server and its outcome
// will not be known, never that the work will be rolled back; after はい the box says the
// connection is lost, names it, says it is not known whether the server committed and how to
// find out, and closes the written result with that word. The same for the rollback of a
// second logon of the same label, named with its " (2)", whose result holds an edit being
// typed and stays open with that word, for the COMMIT that ends the user's
// own transaction on a third, and for the commit of a fourth's close.
TEST_F(EndHeldInAutoTranOnFreeTds, ACommitOrRollbackGivenUpIsToldAsUnknownNamingItsConnection)
{
    struct Road {
        const char* name;
        TfrmSQL* window;
        int record;
        QString typed;
        Qt::Key leave;   // the key that leaves the typed row
        const char* action;
        QString what;
    };
    runOpening(kSelectV);
    typeInto(0, 1, u"c"_s);
    key(Qt::Key_Down);
    const Road commit{"commit", window, 0, u"c"_s, Qt::Key_Down, "actDBCommit", u"コミット"_s};
    for (const Road& road :
         {commit, Road{"rollback", nullptr, 1, u"d"_s, Qt::Key_Up, "actDBRollback", u"ロールバック"_s}}) {
        SCOPED_TRACE(road.name);
        TfrmSQL* on = road.window;
        if (!on) {
            second = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(), server->connection());
            ASSERT_TRUE(second);
            on = TfrmSQL::Create(*second);
            on->fraMemo->txtSQL->setText(kSelectV);
            BoxAnswers answers;
            on->actExecExecute();
            ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
            TqvDBGridV* g = on->fraData->grdData1;
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(road.record, 1)).center());
            QTest::keyClicks(QApplication::focusWidget(), road.typed);
            key(road.leave);
            ASSERT_EQ(on->fraData->qryData.state(), DataSet::State::Browse);
            // An edit typed into the first row and not left: its result stays with it.
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 1)).center());
            QTest::keyClicks(QApplication::focusWidget(), u"x"_s);
        }
        ASSERT_TRUE(on->fraData->qryData.isOpen());
        main->mdiArea()->setActiveSubWindow(on->subWindow());
        auto* logon = qobject_cast<TfrmObject*>(main->CurrentForm());
        ASSERT_EQ(logon, road.window ? owner.data() : second.data());
        const QString connection = logon->ConnectionCaption();
        const GivenUp seen = giveUpTheHeldEnd([&] { main->Action(QString::fromLatin1(road.action))->trigger(); });
        EXPECT_TRUE(seen.question.startsWith(u"%1 のサーバーが%2の要求に応答しません。"_s.arg(connection, road.what)))
            << seen.question.toStdString();
        EXPECT_TRUE(seen.question.contains(u"サーバーが%1したかどうかはわからなくなります。"_s.arg(road.what)))
            << seen.question.toStdString();
        EXPECT_FALSE(seen.question.contains(u"ロールバックされます"_s)) << seen.question.toStdString();
        ASSERT_EQ(seen.boxes.size(), 1) << seen.boxes.join(u"\n--\n"_s).toStdString();
        const QString told = seen.boxes[0];
        EXPECT_TRUE(told.contains(u"%1 への接続が失われています。"_s.arg(connection))) << told.toStdString();
        EXPECT_TRUE(told.contains(u"サーバーが%1したかどうかはわかりません。"_s.arg(road.what))) << told.toStdString();
        EXPECT_TRUE(told.contains(u"もう一度ログオンして"_s)) << told.toStdString();
        EXPECT_FALSE(told.contains(u"残っていません"_s)) << told.toStdString();
        EXPECT_FALSE(told.contains(u"できませんでした"_s)) << told.toStdString();
        EXPECT_EQ(told.count(u"応答を待たずに接続を切断しました。"_s), 1) << told.toStdString();
        if (road.window) {
            EXPECT_TRUE(told.contains(u"書き込んだ値がサーバーにあるかどうかわからないため、次のウィンドウの結果を閉じました:\n・"_s
                                      + on->windowTitle()))
                << told.toStdString();
            EXPECT_FALSE(on->fraData->qryData.isOpen());
        } else {
            EXPECT_TRUE(told.contains(u"次のウィンドウの結果は入力中の変更があるため閉じていません。その中の書き込んだ値が"
                                      u"サーバーにあるかどうかはわかりません:\n・"_s
                                      + on->windowTitle()))
                << told.toStdString();
            EXPECT_EQ(on->fraData->qryData.state(), DataSet::State::Edit);
            EXPECT_EQ(on->fraData->qryData.fieldByName(u"a"_s).asString(), u"x"_s);
        }
    }
    EXPECT_TRUE(owner->dmSQLServer()->Connection().lostBy(DbError::client(QString())));

    // The user's BEGIN TRAN on a third logon, ended by the commit button with the user's own
    // COMMIT: the same words; and the SQL window's close on the lost connection calls the
    // transaction's work neither uncommitted nor gone.
    SCOPED_TRACE("the user's transaction");
    third = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(), server->connection());
    ASSERT_TRUE(third);
    QPointer<TfrmSQL> users = TfrmSQL::Create(*third);
    users->fraMemo->txtSQL->setText(kUsersTran);
    {
        BoxAnswers answers;
        users->actExecExecute();
    }
    ASSERT_EQ(third->dmSQLServer()->Connection().serverTransaction().count, 2);
    ASSERT_TRUE(third->dmSQLServer()->Connection().ownsTransaction());
    main->mdiArea()->setActiveSubWindow(users->subWindow());
    ASSERT_EQ(main->CurrentForm(), third.data());
    const QString connection = third->ConnectionCaption();
    const GivenUp seen = giveUpTheHeldEnd([&] { main->Action(u"actDBCommit"_s)->trigger(); });
    EXPECT_TRUE(seen.question.startsWith(u"%1 のサーバーがコミットの要求に応答しません。"_s.arg(connection)))
        << seen.question.toStdString();
    ASSERT_EQ(seen.boxes.size(), 1) << seen.boxes.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(seen.boxes[0].contains(u"%1 への接続が失われています。"_s.arg(connection))) << seen.boxes[0].toStdString();
    EXPECT_TRUE(seen.boxes[0].contains(u"サーバーがコミットしたかどうかはわかりません。"_s)) << seen.boxes[0].toStdString();
    QStringList closing;
    {
        BoxAnswers answers;
        users->subWindow()->close();
        waitForInput();
        closing = answers.texts;
    }
    EXPECT_FALSE(users) << "the window went";
    ASSERT_EQ(closing.size(), 1) << closing.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(closing[0].startsWith(u"%1 への接続が失われています。"_s.arg(connection))) << closing[0].toStdString();
    EXPECT_TRUE(closing[0].contains(u"サーバーがコミットしたかどうかはわかりません。"_s)) << closing[0].toStdString();
    EXPECT_FALSE(closing[0].contains(u"コミットされていません"_s)) << closing[0].toStdString();

    // A fourth logon's close, which commits AutoTran's work as it goes (the user told and
    // answering OK): the same words, and the logon goes.
    SCOPED_TRACE("the close's commit");
    fourth = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(), server->connection());
    ASSERT_TRUE(fourth);
    TfrmSQL* closed = TfrmSQL::Create(*fourth);
    closed->fraMemo->txtSQL->setText(kSelectV);
    {
        BoxAnswers answers;
        closed->actExecExecute();
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    TqvDBGridV* g = closed->fraData->grdData1;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 1)).center());
    QTest::keyClicks(QApplication::focusWidget(), u"e"_s);
    key(Qt::Key_Down);
    ASSERT_EQ(closed->fraData->qryData.state(), DataSet::State::Browse);
    main->mdiArea()->setActiveSubWindow(closed->subWindow());
    ASSERT_EQ(main->CurrentForm(), fourth.data());
    const QString fourths = fourth->ConnectionCaption();
    const GivenUp atClose = giveUpTheHeldEnd([&] { main->Action(u"actDBLogoff"_s)->trigger(); });
    EXPECT_TRUE(atClose.question.startsWith(u"%1 のサーバーがコミットの要求に応答しません。"_s.arg(fourths)))
        << atClose.question.toStdString();
    ASSERT_EQ(atClose.boxes.size(), 2) << atClose.boxes.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(atClose.boxes[1].startsWith(u"%1 のトランザクションをコミットしたかどうかはわかりません。\n%1 への接続が失われています。"_s
                                                .arg(fourths)))
        << atClose.boxes[1].toStdString();
    EXPECT_TRUE(atClose.boxes[1].contains(u"サーバーがコミットしたかどうかはわかりません。"_s)) << atClose.boxes[1].toStdString();
    EXPECT_FALSE(fourth) << "the logon went";
}

// AutoTran off: the grid's write of row 1 runs in a transaction of its own, whose commit the
// server holds. Given up, the box says the connection is lost and names it, that it is not
// known whether the server committed, and the record stays typed with that word, never ready
// to be written again as if nothing were written. Leaving the row again says the same, without
// reaching the server, and so does the object list read again.
TEST_F(EndHeldOnItsOwnOnFreeTds, AGridWritesOwnCommitGivenUpKeepsTheEditTypedWithTheWordThatItMayBeWritten)
{
    runOpening(kSelectV);
    typeInto(0, 1, u"c"_s);
    const QString connection = owner->ConnectionCaption();
    const GivenUp seen = giveUpTheHeldEnd([&] { key(Qt::Key_Down); });
    EXPECT_TRUE(seen.question.startsWith(u"%1 のサーバーがコミットの要求に応答しません。"_s.arg(connection)))
        << seen.question.toStdString();
    Query& q = window->fraData->qryData;
    const auto check = [&](const QStringList& boxes) {
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
        const QString told = boxes[0];
        EXPECT_TRUE(told.startsWith(u"%1 への接続が失われています。\n"_s.arg(connection))) << told.toStdString();
        EXPECT_TRUE(told.contains(u"サーバーがコミットしたかどうかはわかりません。"_s)) << told.toStdString();
        EXPECT_TRUE(told.contains(u"この変更は入力したまま残しています。この接続で書き込んだ変更がサーバーにあるかどうかはわかりません。"_s))
            << told.toStdString();
        EXPECT_EQ(q.state(), DataSet::State::Edit);
        EXPECT_EQ(q.fieldByName(u"a"_s).asString(), u"c"_s);
    };
    check(seen.boxes);
    const size_t sent = server->statements().size();
    {
        SCOPED_TRACE("leaving the row again");
        check(giveUpTheHeldEnd([&] {
                  QApplication::setActiveWindow(main.get());
                  grid()->setFocus();
                  QTest::keyClick(grid(), Qt::Key_Down);
              }).boxes);
    }
    EXPECT_EQ(server->statements().size(), sent);
    // The object list read again on the lost connection says the same.
    BoxAnswers answers;
    owner->ReloadRequest();
    waitForInput();
    ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(answers.texts[0].startsWith(u"オブジェクト一覧を取得できませんでした。\n%1 への接続が失われています。"_s.arg(connection)))
        << answers.texts[0].toStdString();
    EXPECT_TRUE(answers.texts[0].contains(u"サーバーがコミットしたかどうかはわかりません。"_s)) << answers.texts[0].toStdString();
}

} // namespace fsql_wait_test

// The DDL log window and the road around it, against the scripted session and, for the
// server's own errors and transactions, through FreeTDS against the loopback TDS server.
#include "controls/qvmemo.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_wait.h"
#include "platform/db/dbscripted.h"
#include "platform/db/dbunit.h"
#include "shell/ddlmask_sql.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/fobject.h"
#include "support/tdsserver/tdstestserver.h"
#include "fobject_fakes_test.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace fddlexec_test {

using namespace Qt::StringLiterals;

namespace {

// A connection that also tells the test where its scripted back end is. The connection keeps
// ownership, so the pointer handed out is good only as long as the connection lives.
class ScriptedConnection final : public Connection {
public:
    explicit ScriptedConnection(const QJsonObject& fixture, ScriptedBackEnd*& backEnd)
        : Connection(std::make_unique<ScriptedBackEnd>(fixture))
    {
        backEnd = static_cast<ScriptedBackEnd*>(Connection::backEnd());
    }
};

const QString kBatchA = u"create table a (x int)"_s;
const QString kBatchB = u"create table b (x int)"_s;
const QString kBatchC = u"create table c (x int)"_s;
// Lines as a script editor would give them: three batches with a separator line between each pair.
// threeBatches() lets the middle one fail, so a test can tell stopping from going on.
const QStringList kThreeBatches{kBatchA, u"go"_s, kBatchB, u"go"_s, kBatchC};
const QString kErrorText = u"There is already an object named 'b' in the database."_s;

// The logon statements of the object list window, then the statements of a script.
QJsonObject withStatements(QJsonObject fixture, const QJsonArray& more)
{
    // toArray() returns a copy, so the extended array has to be inserted again below for the
    // fixture to change.
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    for (const QJsonValue& entry : more)
        statements.append(entry);
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

QJsonObject threeBatches(const QString& base)
{
    // The message has two lines on purpose: the log must show each as a line of its own.
    const QJsonObject error{{u"number"_s, 2714}, {u"state"_s, u"42S01"_s},
                            {u"message"_s, kErrorText + u"\nSecond line."_s}, {u"line"_s, 1}};
    return withStatements(readFixture(base), {QJsonObject{{u"sql"_s, kBatchA}},
                                              QJsonObject{{u"sql"_s, kBatchB}, {u"error"_s, error}},
                                              QJsonObject{{u"sql"_s, kBatchC}}});
}

// Acts on the log window once it exists and test holds for it. The log lets events run
// after every line it shows, and each of those runs checks once, so a test knows which
// line the user acted after.
void whenLog(std::function<bool(TfrmDDLExec&)> test, std::function<void(TfrmDDLExec&)> act, int triesLeft = 100000)
{
    // A zero timer fires on the next pass of the event loop, so each try waits for one pass. The
    // captures are copies because whenLog() has returned by then; triesLeft ends the chain with a
    // test failure instead of polling forever.
    QTimer::singleShot(0, [=] {
        TfrmDDLExec* log = TfrmDDLExec::Current();
        if (log && test(*log))
            act(*log);
        else if (triesLeft > 0)
            whenLog(test, act, triesLeft - 1);
        else
            ADD_FAILURE() << "the log window never reached the expected state";
    });
}

void answer(int id, QString* message = nullptr, int* defaultId = nullptr)
{
    // Registers the reply and returns before the box exists. The pointers are written when the box
    // appears, so their targets must live until then, and the box is read before the click that
    // ends it.
    whenModal<TqvMsgDialog>([=](TqvMsgDialog& box) {
        if (message)
            *message = box.message();
        if (defaultId)
            *defaultId = box.defaultButtonId();
        box.button(id)->click();
    });
}

// Opens an object window on a scripted session and guards against log windows that outlive their
// test, since TfrmDDLExec::Current() is shared by all tests.
class DdlExecTest : public WindowTest {
protected:
    void TearDown() override
    {
        // A leftover window would be found by the next test's Current() and keep the main window
        // disabled. It is reported and deleted before the base class takes the main window down.
        if (TfrmDDLExec* log = TfrmDDLExec::Current()) {
            ADD_FAILURE() << "a log window was left open";
            delete log;
        }
        WindowTest::TearDown();
    }
    TfrmObject* open(const QJsonObject& fixture)
    {
        // Each call points script at the new connection's back end, so after a second open()
        // sent() and events() tell about the newest window.
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(fixture, script));
    }
    // The statements the script sent: everything after the logon's.
    QStringList sent() const
    {
        QStringList texts;
        for (const ScriptedCall& call : script->calls()) {
            // The comparison is case-sensitive: "create table a" counts, while the logon's
            // statements, "use Sales" and "CREATE LOGIN" do not.
            if (call.sql.startsWith(u"create"_s) || call.sql.startsWith(u"print"_s))
                texts << call.sql;
        }
        return texts;
    }
    ::Connection& connection(TfrmObject& w) const { return w.dmSQLServer()->Connection(); }
    // The fixture written under the test's home, where the loopback TDS server reads it.
    QString writtenFixture(const QString& name, const QJsonObject& fixture) const
    {
        const QString path = QDir(home.path()).filePath(name);
        // The file is closed, and so fully written, when f goes out of scope, before the caller
        // hands the path to the server.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(fixture).toJson());
        return path;
    }

    // Not owned, and null until open() is called.
    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(DdlExecTest, StopsAtTheFailingBatchAndContinuesWithoutCommitting)
{
    // With this option a run without errors closes its window; it is set here to show that a run
    // with an error stays open all the same.
    Option.CloseDDL = true;
    TfrmObject* w = open(threeBatches(u"fobject-v13.json"_s));
    connection(*w).startTransaction();

    // The exception ends the caller's work, but the log window survives it and holds what is
    // needed to continue.
    EXPECT_THROW(TfrmDDLExec::ShowWindow(*w, kThreeBatches), SilentAbort) << "the caller's road ends";
    TfrmDDLExec* log = TfrmDDLExec::Current();
    ASSERT_NE(log, nullptr);
    EXPECT_FALSE(main->isEnabled());
    // Each batch is logged as its text, its result, any error lines and an empty line. The first
    // batch takes 3 lines and the failing one 5, so the continued run starts at index 8 below.
    EXPECT_EQ(log->LogLines(), (QStringList{kBatchA, u"《正常終了》"_s, QString(), kBatchB, u"《エラー》"_s, kErrorText,
                                            u"Second line."_s, QString()}));
    EXPECT_TRUE(log->btnOK()->isEnabled());
    EXPECT_EQ(log->focusWidget(), log->btnOK());
    EXPECT_EQ(sent(), (QStringList{kBatchA, kBatchB})) << "the third waits for the user";
    EXPECT_FALSE(script->events().contains(u"commit"_s));

    // The remaining batches run inside the click, so their effects can be checked as soon as it
    // returns.
    log->btnOK()->click();
    EXPECT_EQ(sent(), (QStringList{kBatchA, kBatchB, kBatchC})) << "the failed batch is not retried";
    EXPECT_EQ(log->LogLines().mid(8), (QStringList{kBatchC, u"《正常終了》"_s, QString(),
                                                   u"スクリプト実行が完了しました。"_s, u"エラー: 1 件"_s}));
    EXPECT_EQ(TfrmDDLExec::Current(), log) << "a run with errors does not close itself";
    EXPECT_EQ(log->btnCancel()->text(), u"終了(&X)"_s);
    EXPECT_FALSE(log->btnOK()->isEnabled());
    EXPECT_FALSE(script->events().contains(u"commit"_s)) << "a continued run leaves the transaction to the user";
    EXPECT_TRUE(connection(*w).inTransaction());

    log->btnCancel()->click();   // ended: no question
    EXPECT_EQ(TfrmDDLExec::Current(), nullptr);
    EXPECT_TRUE(main->isEnabled());
    // With no log window left, WaitProc() has to return at once; a hang here would mean it waits
    // for something else.
    TfrmDDLExec::WaitProc();
}

TEST_F(DdlExecTest, WithoutStoppingRunsEveryBatchCommitsAndLetsTheCallerGoOn)
{
    TfrmObject* w = open(threeBatches(u"fobject-v13.json"_s));
    connection(*w).startTransaction();
    // The stop box starts ticked. It is cleared as soon as the window exists, before the run gets
    // to the failing second batch.
    whenLog([](TfrmDDLExec&) { return true; }, [](TfrmDDLExec& log) { log.chkErrorStop()->setChecked(false); });
    QStringList finalLines;
    // The run has an error, so the window stays until someone closes it. This second watcher waits
    // for the end of the run, copies the lines while the window still exists, and closes it so
    // that runDdl() can return.
    whenLog([](TfrmDDLExec& log) { return log.FEndProc(); },
            [&](TfrmDDLExec& log) {
                EXPECT_FALSE(main->isEnabled()) << "disabled while the log exists";
                finalLines = log.LogLines();
                log.btnCancel()->click();
            });

    bool beforeImage = false;
    // The callback stands for recording the state before the change, and the false after it asks
    // for an ordinary run, not an all-or-nothing one.
    const DdlOutcome outcome = services().runDdl(
        *w, DdlRequest{kThreeBatches, u"Sales"_s, u"dbo"_s, u"t"_s, [&] { beforeImage = true; }, false, {}});
    EXPECT_EQ(outcome, DdlOutcome::Done);
    EXPECT_TRUE(beforeImage);
    EXPECT_EQ(sent(), (QStringList{kBatchA, kBatchB, kBatchC}));
    EXPECT_EQ(finalLines.mid(finalLines.size() - 2), (QStringList{u"スクリプト実行が完了しました。"_s, u"エラー: 1 件"_s}));
    // The failed batch does not prevent the commit here because the run went through without a
    // stop; compare the continued run, which leaves the transaction open.
    EXPECT_TRUE(script->events().contains(u"commit"_s));
    EXPECT_FALSE(connection(*w).inTransaction());
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(DdlExecTest, OnlyALineThatIsExactlyGoInAnyCaseSeparates)
{
    Option.CloseDDL = true;
    // The second entry is one batch holding a "go " line. It is written with LF though the batch
    // is sent with CR LF, and the scripted session still finds it.
    const QJsonArray entries{QJsonObject{{u"sql"_s, u"print 1"_s}}, QJsonObject{{u"sql"_s, u"print 2\ngo \nprint 3"_s}},
                             QJsonObject{{u"sql"_s, u"print 4"_s}}, QJsonObject{{u"sql"_s, u"print 5"_s}}};
    TfrmObject* w = open(withStatements(readFixture(u"fobject-v13.json"_s), entries));
    // "GO" ends print 1. "go " has a trailing blank, so it stays inside the batch of print 2 and
    // print 3. The next two separators enclose nothing, and the last item is split at its CR LF,
    // where "Go" parts print 4 from print 5. This local hides the member script, which sent()
    // still reads.
    const QStringList script{u"print 1"_s, u"GO"_s, u"print 2"_s, u"go "_s, u"print 3"_s, u"go"_s,
                             u"go"_s,      u"print 4\r\nGo\r\nprint 5"_s};

    TfrmDDLExec::ShowWindow(*w, script);
    EXPECT_EQ(sent(), (QStringList{u"print 1"_s, u"print 2\r\ngo \r\nprint 3"_s, u"print 4"_s, u"print 5"_s}))
        << "two separators in a row make no batch; a line holding CR LF is two lines";
    EXPECT_EQ(TfrmDDLExec::Current(), nullptr) << "no errors: the window closed itself";
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(DdlExecTest, AutoTranStartsTheNextTransactionAndAFailedCommitStopsTheCaller)
{
    // Set before the window is created, because the logon already opens the first automatic
    // transaction.
    Option.AutoTran = true;
    auto trace = std::make_shared<SessionTrace>();
    const QJsonObject fx = withStatements(readFixture(u"fobject-v13.json"_s), {QJsonObject{{u"sql"_s, kBatchA}}});
    auto* w = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                 std::make_unique<TracingConnection>(fx, trace));
    ASSERT_TRUE(connection(*w).inTransaction()) << "the window opened one";
    TfrmDDLExec::ShowWindow(*w, {kBatchA});
    EXPECT_TRUE(connection(*w).inTransaction());
    // The steps are cut from the batch on, which drops the logon's own begin. The commit has to
    // come before the next begin, or the batch would stay uncommitted.
    EXPECT_EQ(trace->steps.mid(trace->steps.indexOf(kBatchA)), (QStringList{kBatchA, u"commit"_s, u"begin"_s}));

    // The batch itself still succeeds in this second run; only its commit fails. That has to reach
    // the caller as Stopped, since a caller told Done would go on as if the change were stored.
    trace->failCommit = true;
    QString message;
    answer(IDOK, &message);
    EXPECT_EQ(services().runDdl(*w, DdlRequest{{kBatchA}, {}, {}, u"t"_s, {}, false, {}}), DdlOutcome::Stopped)
        << "no after-image, no reload";
    EXPECT_TRUE(message.contains(u"commit refused"_s)) << message.toStdString();
    EXPECT_EQ(TfrmDDLExec::Current(), nullptr);
    // Commits work again before the window and its connection are taken down.
    trace->failCommit = false;
}

TEST_F(DdlExecTest, ClosingAStoppedWindowAsksAndWaitProcReturnsOnceItIsGone)
{
    TfrmObject* w = open(threeBatches(u"fobject-v13.json"_s));
    EXPECT_THROW(TfrmDDLExec::ShowWindow(*w, kThreeBatches), SilentAbort);
    TfrmDDLExec* log = TfrmDDLExec::Current();
    ASSERT_NE(log, nullptr);

    QString message;
    int defaultId = 0;
    // The box is modal inside close(), so the reply is registered first. The default button must
    // be No, so that a stray Enter does not abandon the script.
    answer(IDNO, &message, &defaultId);
    log->close();
    EXPECT_EQ(message, u"処理を中断しますか？"_s);
    EXPECT_EQ(defaultId, IDNO);
    EXPECT_EQ(TfrmDDLExec::Current(), log) << "No keeps the window";

    // WaitProc() does not return while the window exists, so the click that closes it is queued
    // beforehand and runs from within the wait. The reply is registered inside the same step, just
    // before the click that raises the question.
    QTimer::singleShot(0, [log] {
        answer(IDYES);
        log->btnCancel()->click();
    });
    TfrmDDLExec::WaitProc();
    EXPECT_EQ(TfrmDDLExec::Current(), nullptr);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(sent(), (QStringList{kBatchA, kBatchB}));
}

// A statement the session cannot answer at all (the demo meets a login it does not know) is
// a failed batch like a server's error: the run stops there with the failure in the log, the
// secret of the statement masked, and the window waits for the user as after any error.
TEST_F(DdlExecTest, AStatementTheSessionCannotAnswerStopsTheRunLikeAServerError)
{
    // The secret is the whole literal with its N prefix and quotes, just as it stands in the
    // script, so the mask replaces all of it.
    const QString secret = u"N'S3cret!'"_s;
    const QStringList script{u"CREATE LOGIN [bob] WITH"_s, u"    PASSWORD = "_s + secret, u"go"_s, kBatchC};
    QStringList reported;
    // The handler is shared by all scripted sessions and this one refers to a local list. The
    // previous handler is kept and put back after the run, before that list goes away.
    const auto harness = ScriptedBackEnd::setFailureHandler([&reported](const QString& text) { reported << text; });
    TfrmObject* w = open(threeBatches(u"fobject-v13.json"_s));
    bool stopped = false;
    try {
        TfrmDDLExec::ShowWindow(*w, script, false, {secret});
    } catch (const SilentAbort&) {
        // SilentAbort is the expected way out; anything else means the failure passed the log
        // window by, and its text is put into the test's report.
        stopped = true;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the failure left the log window: " << e.what();
    }
    ScriptedBackEnd::setFailureHandler(harness);
    EXPECT_TRUE(stopped) << "the caller's road ends";
    EXPECT_EQ(reported.size(), 1);
    TfrmDDLExec* log = TfrmDDLExec::Current();
    ASSERT_NE(log, nullptr);
    const QStringList lines = log->LogLines();
    // Index 4 is read below, so a shorter log ends the test here with its text shown.
    ASSERT_GE(lines.size(), 5) << lines.join(u'\n').toStdString();
    // The mask takes the place of the literal alone; the rest of the line stays readable. The
    // failure text repeats the statement from index 4 on, so the whole log is searched for the
    // secret as well.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{u"CREATE LOGIN [bob] WITH"_s, u"    PASSWORD = "_s + kSecretMask, u"《エラー》"_s}))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[4], u"CREATE LOGIN [bob] WITH"_s) << "the failure names the statement";
    EXPECT_FALSE(lines.join(u'\n').contains(u"S3cret"_s)) << lines.join(u'\n').toStdString();
    EXPECT_EQ(log->ErrorCount(), 1);
    EXPECT_TRUE(log->btnOK()->isEnabled()) << "stopped as at a server's error";
    // sent() skips the upper-case CREATE LOGIN, so an empty list means that the third table's
    // batch was not sent.
    EXPECT_TRUE(sent().isEmpty()) << "the batch after it waits for the user";
    answer(IDYES);
    log->close();
    TfrmDDLExec::WaitProc();
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(DdlExecTest, AbortDuringTheRunEndsItBeforeTheNextBatchAndKeepsTheTransaction)
{
    TfrmObject* w = open(threeBatches(u"fobject-v13.json"_s));
    connection(*w).startTransaction();
    // The first success line appears after batch A and before batch B is sent. Closing the window
    // at that moment asks its question in the middle of the run, and Yes must take effect before
    // the next batch.
    whenLog([](TfrmDDLExec& log) { return log.LogLines().contains(u"《正常終了》"_s); },
            [](TfrmDDLExec& log) {
                answer(IDYES);
                log.close();
            });
    EXPECT_THROW(TfrmDDLExec::ShowWindow(*w, kThreeBatches), SilentAbort);
    EXPECT_EQ(sent(), QStringList{kBatchA});
    // Unlike a stop at an error, an abort leaves nothing to continue, so the window is already
    // gone when the exception arrives.
    EXPECT_EQ(TfrmDDLExec::Current(), nullptr);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_FALSE(script->events().contains(u"commit"_s));
    EXPECT_TRUE(connection(*w).inTransaction()) << "what ran stays for the user to commit or roll back";
}

TEST_F(DdlExecTest, TheLogShowsInOneColourAndCannotBeEdited)
{
    TfrmObject* w = open(threeBatches(u"fobject-v13.json"_s));
    EXPECT_THROW(TfrmDDLExec::ShowWindow(*w, kThreeBatches), SilentAbort);
    TfrmDDLExec* log = TfrmDDLExec::Current();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->txtLog()->isReadOnly());
    const TqvMemoProp& prop = log->txtLog()->Prop();
    // The memo can colour SQL by kind of token. Giving every kind the font's own colour switches
    // that off, so messages mixed with statements are not coloured as if they were code.
    for (const int kind : {ccComment, ccStr, ccSymbol, ccInt, ccReserve})
        EXPECT_EQ(prop.View.Colors[std::size_t(kind)].Color, prop.Font.Color) << kind;
    EXPECT_TRUE(prop.View.Brackets.empty());
    EXPECT_EQ(log->windowTitle(), u"スクリプト実行"_s);
    EXPECT_FALSE(log->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The run is still waiting for the user, so closing asks first; without this the fixture's
    // TearDown would report an open window.
    answer(IDYES);
    log->close();
}

TEST_F(DdlExecTest, OnFreeTdsAFailingBatchIsLoggedWithTheServersMessageAndTheRunCommits)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const QString fixture = writtenFixture(u"ddl-tds.json"_s, threeBatches(u"fobject-tds.json"_s));
    // A local of the test body, so the server ends before TearDown() does; the connection is
    // closed at the end of the test for that reason.
    TdsTestServer server(fixture);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    Option.AutoTran = true;
    auto* w = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    // The same pair of watchers as in the scripted run: one clears the stop box early, the other
    // reads the lines at the end and closes the window.
    whenLog([](TfrmDDLExec&) { return true; }, [](TfrmDDLExec& log) { log.chkErrorStop()->setChecked(false); });
    QStringList lines;
    whenLog([](TfrmDDLExec& log) { return log.FEndProc(); },
            [&](TfrmDDLExec& log) {
                lines = log.LogLines();
                log.btnCancel()->click();
            });

    EXPECT_EQ(services().runDdl(*w, DdlRequest{kThreeBatches, {}, {}, u"t"_s, {}, false, {}}), DdlOutcome::Done);
    // FreeTDS's commit begins again at once and ends that empty transaction when automatic
    // commit returns, so the road's own begin comes last.
    const QStringList tran = server.transactionEvents();
    // The first two events are the logon's begin and the commit after the run. The ones between
    // them and the last depend on the driver, so they are left unchecked.
    EXPECT_EQ(tran.mid(0, 2), (QStringList{u"begin"_s, u"commit"_s})) << tran.join(u", "_s).toStdString();
    EXPECT_EQ(tran.value(tran.size() - 1), u"begin"_s) << tran.join(u", "_s).toStdString();
    const qsizetype error = lines.indexOf(u"《エラー》"_s);
    // indexOf() gives -1 when nothing is found, and error - 1 is read below, so the index has to
    // be above 0.
    ASSERT_GT(error, 0) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[error - 1], kBatchB) << "the failing batch stands above its error";
    EXPECT_TRUE(lines[error + 1].contains(kErrorText)) << lines[error + 1].toStdString();
    EXPECT_TRUE(lines.contains(u"エラー: 1 件"_s));
    const QStringList statements = server.statements();
    EXPECT_TRUE(statements.contains(kBatchC));
    EXPECT_TRUE(connection(*w).inTransaction());
    // Closed by hand while the server still runs.
    connection(*w).close();
}

// Esc while the server holds the script's second batch, which it finishes before it takes the
// stop (the lock it waited on ended at that moment): the log never says only that the batch
// was stopped. It says the stop was asked and that the batch may have been done, and what the
// connection's transaction holds, naming the connection.
TEST_F(DdlExecTest, OnFreeTdsABatchStoppedAtEscIsLoggedAsPossiblyDone)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    // The delay keeps batch B at the server long enough for Esc to meet it, and the flag lets the
    // batch finish before the stop is taken. That makes the outcome unclear to the client, which
    // is the case under test.
    const QJsonObject held{{u"sql"_s, kBatchB}, {u"delay"_s, 5}, {u"finishBeforeAttention"_s, true}};
    const QString fixture = writtenFixture(u"ddl-stop.json"_s, withStatements(readFixture(u"fobject-tds.json"_s),
                                                                             {QJsonObject{{u"sql"_s, kBatchA}}, held,
                                                                              QJsonObject{{u"sql"_s, kBatchC}}}));
    TdsTestServer server(fixture);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    const int noticeMs = ServerWaitNoticeMs();
    const int offerMs = ServerGiveUpOfferMs();
    // With no delay the waiting text shows at once, and the timer below looks for that text before
    // it presses Esc.
    SetServerWaitNoticeMs(0);
    // The server answers the stop: the offer to give the connection up never races that answer.
    SetServerGiveUpOfferMs(20000);
    // Both times are global settings. The guard puts them back however the test ends, including
    // through a failed ASSERT, which returns early.
    const auto restore = qScopeGuard([noticeMs, offerMs] {
        SetServerWaitNoticeMs(noticeMs);
        SetServerGiveUpOfferMs(offerMs);
    });
    Option.AutoTran = false;
    auto* w = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, [&] {
        // Esc must not come too soon: the server has to have received batch B and the main window
        // has to show that it is waiting. Until both hold, the timer tries again 10 ms later.
        if (!server.statements().contains(kBatchB) || !main->MessageText().contains(ServerWaitText()))
            return;
        // Stopped before the key is sent, so a later tick cannot press Esc a second time.
        esc.stop();
        // keyClick() needs a widget, and the application may have none with the focus, so the main
        // window stands in.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : main.get(), Qt::Key_Escape);
    });
    esc.start(10);
    QStringList lines;
    whenLog(
        [](TfrmDDLExec& log) {
            // The error line alone is not enough, because the lines explaining it follow. The run
            // is settled once it has ended or the continue button is enabled.
            return log.LogLines().contains(u"《エラー》"_s) && (log.FEndProc() || log.btnOK()->isEnabled());
        },
        [&](TfrmDDLExec& log) {
            lines = log.LogLines();
            // Cancelling a run that waits for the user raises a question, while an ended one
            // closes without asking; a reply registered for the latter would be left over.
            if (!log.FEndProc())
                answer(IDYES);
            log.btnCancel()->click();
        });
    (void)services().runDdl(*w, DdlRequest{kThreeBatches, {}, {}, u"t"_s, {}, false, {}});
    // Shows that the stop really reached the server as a request and was not just handled on the
    // client.
    EXPECT_FALSE(server.requests(u"attention"_s).empty());
    const qsizetype error = lines.indexOf(u"《エラー》"_s);
    ASSERT_GT(error, 0) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[error - 1], kBatchB);
    EXPECT_EQ(lines.value(error + 1), StopAskedText()) << lines.join(u'\n').toStdString();
    // The server's word on the transaction comes after the stop notice, and the connection is
    // named because several may be open.
    EXPECT_EQ(lines.value(error + 2), w->ConnectionCaption() + u" では、開いているトランザクションはありません。"_s)
        << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.contains(DbError::stoppedText())) << lines.join(u'\n').toStdString();
    connection(*w).close();
}

// A batch stopped at Esc after its own ROLLBACK: the log never leaves the finished
// statements' work to look done, it says that work may have been rolled back, before the
// server's word on its transaction.
TEST_F(DdlExecTest, ABatchStoppedAfterItsOwnRollbackIsLoggedAsPossiblyRolledBack)
{
    // Everything is one batch, so the log cannot tell which statements ran. The ROLLBACK in the
    // middle would undo table r but not s.
    const QString batch = u"begin tran; create table r (x int); rollback; create table s (x int)"_s;
    // The entry carries the state of a stopped statement, so the log treats it as a stop and not
    // as a server error; the message text itself does not appear in the expected lines.
    const QJsonObject stop{{u"number"_s, 0}, {u"state"_s, DbError::stoppedState()}, {u"message"_s, u"Operation canceled"_s}};
    TfrmObject* w = open(withStatements(readFixture(u"fobject-v13.json"_s), {QJsonObject{{u"sql"_s, batch}, {u"error"_s, stop}}}));
    EXPECT_THROW(TfrmDDLExec::ShowWindow(*w, QStringList{batch}), SilentAbort);
    TfrmDDLExec* log = TfrmDDLExec::Current();
    ASSERT_NE(log, nullptr);
    // The order matters to the reader: the stop, then the warning about the batch's own ROLLBACK,
    // then the state of the transaction.
    EXPECT_EQ(log->LogLines(),
              (QStringList{batch, u"《エラー》"_s, StopAskedText(),
                           u"バッチに ROLLBACK が含まれているため、実行を終えた文の変更はロールバックされていることがあります。"_s,
                           w->ConnectionCaption() + u" では、開いているトランザクションはありません。"_s, QString()}));
    answer(IDYES);   // the run left waiting for the user ends
    log->btnCancel()->click();
    TfrmDDLExec::WaitProc();
}

TEST_F(DdlExecTest, ThePreviewDecidesWhetherAndWhatRuns)
{
    Option.ShowDDL = true;
    Option.UseLowerName = false;
    TfrmObject* w = open(withStatements(readFixture(u"fobject-v13.json"_s), {QJsonObject{{u"sql"_s, kBatchA}}}));
    int beforeImages = 0;
    const DdlRequest request{{kBatchA}, u"Sales"_s, u"dbo"_s, u"a"_s, [&] { ++beforeImages; }, false, {}};

    // Cancelling the preview must leave no trace: NotRun is returned, the callback is not called
    // and nothing is sent.
    whenModal<TfrmDDLPreview>([](TfrmDDLPreview& preview) { preview.btnCancel()->click(); });
    EXPECT_EQ(services().runDdl(*w, request), DdlOutcome::NotRun);
    EXPECT_EQ(beforeImages, 0);
    EXPECT_TRUE(sent().isEmpty());

    // The same request is used again, so the count of 1 below comes from this run alone; the
    // callback runs after the preview is accepted.
    whenModal<TfrmDDLPreview>([](TfrmDDLPreview& preview) { preview.btnOK()->click(); });
    EXPECT_EQ(services().runDdl(*w, request), DdlOutcome::Done);
    EXPECT_EQ(beforeImages, 1);
    ASSERT_GE(script->calls().size(), 2u);
    // One past the last call, so last - 2 and last - 1 are the final two statements; the size
    // check above makes both valid.
    const auto last = script->calls().end();
    EXPECT_EQ((last - 2)->sql, u"use Sales"_s) << "the previewed use line runs first";
    EXPECT_EQ((last - 1)->sql, kBatchA);
}

namespace {

const QString kUndone = u"エラーが発生したため、すべての変更を取り消しました。"_s;
// Logged in addition to the line above when work from before the run was lost too.
const QString kOuterUndone = u"実行前から開いていたトランザクションの変更も、すべて取り消されました。"_s;

// One way for an all-or-nothing run to fail, with the transaction events it must cause and whether
// earlier work is lost with it.
struct AllOrNothingCase {
    const char* why;
    // Whether the test opens a transaction before the run, which decides between a transaction of
    // the run's own and a savepoint.
    bool openTransaction;
    bool serverEnds;      // the failing batch ends the server's transaction (a trigger's ROLLBACK)
    QStringList events;   // after the logon's
    bool outerUndone;
};

// The failing batch as a trigger's ROLLBACK answers it: the server's transaction is gone.
QJsonObject endingTransaction(QJsonObject fixture)
{
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    for (qsizetype i = 0; i < statements.size(); ++i) {
        // A copy again: the changed entry is put back into the array, and the array into the
        // fixture. Entries other than batch B stay as they are.
        QJsonObject entry = statements[i].toObject();
        if (entry.value(u"sql"_s).toString() != kBatchB)
            continue;
        entry.insert(u"error"_s, QJsonObject{{u"number"_s, 3609},
                                             {u"message"_s, u"The transaction ended in the trigger. The batch has been aborted."_s},
                                             {u"endsTransaction"_s, true}});
        statements[i] = entry;
    }
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

} // namespace

TEST_F(DdlExecTest, AllOrNothingRollsBackAtTheFirstFailureWhateverTheStopBoxSays)
{
    // Without an open transaction the run begins one and rolls it back. Inside one it sets
    // savepoint 1 and returns to it, keeping the earlier work. When the server has ended the
    // transaction the savepoint is gone with it, so a plain rollback is expected and the loss of
    // the earlier work is logged.
    const AllOrNothingCase cases[] = {
        {"no transaction open: one of its own", false, false, {u"begin"_s, u"rollback"_s}, false},
        {"an open transaction: a savepoint", true, false, {u"begin"_s, u"savepoint 1"_s, u"rollback to 1"_s}, false},
        {"the server already ended it", true, true, {u"begin"_s, u"savepoint 1"_s, u"rollback"_s}, true},
    };
    for (const AllOrNothingCase& c : cases) {
        SCOPED_TRACE(c.why);
        const QJsonObject fixture = threeBatches(u"fobject-v13.json"_s);
        TfrmObject* w = open(c.serverEnds ? endingTransaction(fixture) : fixture);
        // The logon leaves events of its own, so the count is taken before the test's begin and
        // the comparison starts there.
        const qsizetype before = script->events().size();
        if (c.openTransaction)
            connection(*w).startTransaction();
        // Clearing the stop box would let an ordinary run go on to batch C; an all-or-nothing run
        // has to ignore it.
        whenLog([](TfrmDDLExec&) { return true; }, [](TfrmDDLExec& log) { log.chkErrorStop()->setChecked(false); });
        QStringList lines;
        bool continuable = true;
        // The run counts as ended right at the failure, so the window offers closing and not
        // continuing. Closing it lets runDdl() return.
        whenLog([](TfrmDDLExec& log) { return log.FEndProc(); },
                [&](TfrmDDLExec& log) {
                    lines = log.LogLines();
                    continuable = log.btnOK()->isEnabled();
                    log.btnCancel()->click();
                });

        bool beforeImage = false;
        DdlRequest request{kThreeBatches, u"Sales"_s, u"dbo"_s, u"t"_s, [&] { beforeImage = true; }, true, {}};
        EXPECT_EQ(services().runDdl(*w, request), DdlOutcome::Stopped);
        EXPECT_TRUE(beforeImage);
        EXPECT_EQ(sent(), (QStringList{kBatchA, kBatchB})) << "the third batch is never sent";
        EXPECT_EQ(script->events().mid(before), c.events);
        EXPECT_FALSE(continuable) << "nothing is left to continue";
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), kUndone);
        EXPECT_EQ(lines.contains(kOuterUndone), c.outerUndone);
        // True in the second case alone: the first had no transaction of the user's, and in the
        // third the server ended it.
        EXPECT_EQ(connection(*w).inTransaction(), c.openTransaction && !c.outerUndone);
        EXPECT_TRUE(main->isEnabled());
    }
}

TEST_F(DdlExecTest, AllOrNothingCommitsOrForgetsItsSavepointBeforeTheCallerGoesOn)
{
    // Nobody closes the window in this test; a run without errors has to do it by itself.
    Option.CloseDDL = true;
    const struct {
        const char* why;
        bool openTransaction;
        QStringList events;
    } cases[] = {
        {"its own transaction is committed", false, {u"begin"_s, u"commit"_s}},
        {"the savepoint is released, then the connection commits", true,
         {u"begin"_s, u"savepoint 1"_s, u"release 1"_s, u"commit"_s}},
    };
    // Batch B is left out, so nothing fails.
    const QJsonArray good{QJsonObject{{u"sql"_s, kBatchA}}, QJsonObject{{u"sql"_s, kBatchC}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrmObject* w = open(withStatements(readFixture(u"fobject-v13.json"_s), good));
        const qsizetype before = script->events().size();
        if (c.openTransaction)
            connection(*w).startTransaction();
        DdlRequest request{{kBatchA, u"go"_s, kBatchC}, u"Sales"_s, u"dbo"_s, u"t"_s, {}, true, {}};
        EXPECT_EQ(services().runDdl(*w, request), DdlOutcome::Done);
        // In the second case the savepoint is released before the commit, so the run ends what it
        // set up first and the connection's commit then covers the earlier work as well.
        EXPECT_EQ(script->events().mid(before), c.events);
        EXPECT_FALSE(connection(*w).inTransaction());
    }
}

// Through FreeTDS: a run inside work the session already holds. Inside the user's own BEGIN
// TRAN the run is a savepoint: its success and its failure leave the user's transaction open
// and the log says nothing is committed; a trigger that ends the server's transaction is
// told as the end of the earlier work too. AutoTran's transaction is committed after the run
// and the next one starts; with the user's BEGIN TRAN inside it, only when the user agrees.
TEST_F(DdlExecTest, OnFreeTdsARunInsideOpenWorkEndsNothingItDidNotBegin)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    // Stands for a statement whose trigger rolls back; its answer carries the flag that ends the
    // server's transaction.
    const QString kTrigger = u"insert into audited values (1)"_s;
    const QJsonObject trigger{{u"number"_s, 3609},
                              {u"message"_s, u"The transaction ended in the trigger. The batch has been aborted."_s},
                              {u"endsTransaction"_s, true}};
    const QString fixture = writtenFixture(u"ddl-open.json"_s, withStatements(threeBatches(u"fobject-tds.json"_s),
                                                                             {QJsonObject{{u"sql"_s, kTrigger}, {u"error"_s, trigger}}}));
    TdsTestServer server(fixture);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    const QString kNotCommitted = u"開いているトランザクションの中で実行したため、変更はまだコミットされていません。"_s;

    enum class Answer { NotAsked, Yes, No };
    // One situation of open work around the run. The script is batch A, the optional second batch,
    // then batch C.
    struct Case {
        const char* why;
        bool autoTran;
        bool allOrNothing;
        QString second;     // the batch between A and C
        Answer answer;
        DdlOutcome outcome;
        int countAfter;     // @@TRANCOUNT once the caller goes on
        bool notCommitted;  // the log says so
        bool outerUndone;
    };
    // The user's BEGIN TRAN makes the count 1, and a savepoint does not change it, so success and
    // failure both leave 1; the trigger makes it 0. With AutoTran the same BEGIN makes it 2:
    // answering No keeps 2, while Yes commits both levels and begins the next automatic
    // transaction, giving 1.
    const Case cases[] = {
        {"the user's BEGIN TRAN: a run that succeeds keeps it open", false, true, QString(), Answer::NotAsked,
         DdlOutcome::Done, 1, true, false},
        {"the user's BEGIN TRAN: a failure undoes the run alone", false, true, kBatchB, Answer::NotAsked,
         DdlOutcome::Stopped, 1, false, false},
        {"the user's BEGIN TRAN ended by a trigger: said", false, true, kTrigger, Answer::NotAsked,
         DdlOutcome::Stopped, 0, false, true},
        {"AutoTran with the user's BEGIN TRAN inside, kept", true, false, QString(), Answer::No, DdlOutcome::Done, 2,
         true, false},
        {"AutoTran with the user's BEGIN TRAN inside, agreed", true, false, QString(), Answer::Yes, DdlOutcome::Done,
         1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Has to be set before the window is created, since the logon acts on it.
        Option.AutoTran = c.autoTran;
        // Keeps the window open after a run without errors, so the watcher below can read its
        // lines.
        Option.CloseDDL = false;
        auto* w = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
        ASSERT_NE(w, nullptr);
        {
            // Sent as plain SQL, as a user would type it, and not through startTransaction(). The
            // run has to learn of this transaction from the server's count.
            Query q(&connection(*w));
            q.setParamCreation(false);
            q.setSQL(u"BEGIN TRANSACTION"_s);
            q.execSQL();
        }
        // Starts as true when no question is expected, so the watcher below does not wait for one.
        bool answered = c.answer == Answer::NotAsked;
        QString question;
        if (!answered) {
            whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
                question = box.message();
                answered = true;
                box.button(c.answer == Answer::Yes ? IDYES : IDNO)->click();
            });
        }
        QStringList lines;
        whenLog(
            [&](TfrmDDLExec& log) {
                // The run can count as ended before the question is answered or the last line is
                // written. Waiting for all three keeps the lines from being read too early and the
                // window from being closed under the question.
                return log.FEndProc() && answered
                       && (!c.notCommitted || log.LogLines().contains(kNotCommitted));
            },
            [&](TfrmDDLExec& log) {
                lines = log.LogLines();
                log.btnCancel()->click();
            });
        QStringList script{kBatchA};
        // An empty second batch adds no separator either, giving A, go, C; otherwise the script is
        // A, go, second, go, C.
        if (!c.second.isEmpty())
            script << u"go"_s << c.second;
        script << u"go"_s << kBatchC;
        EXPECT_EQ(services().runDdl(*w, DdlRequest{script, {}, {}, u"t"_s, {}, c.allOrNothing, {}}), c.outcome);
        EXPECT_EQ(connection(*w).serverTransaction().count, c.countAfter);
        // The question must appear in the two AutoTran cases and in none of the others.
        EXPECT_EQ(!question.isEmpty(), c.answer != Answer::NotAsked);
        EXPECT_EQ(lines.contains(kNotCommitted), c.notCommitted) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.contains(kOuterUndone), c.outerUndone) << lines.join(u'\n').toStdString();
        if (c.autoTran && c.answer == Answer::Yes) {
            EXPECT_TRUE(connection(*w).ownsTransaction()) << "AutoTran's next transaction";
        }
        // Ends whatever the case left open, up to two levels in the one that answers No, before
        // the window closes.
        connection(*w).rollbackAll();
        w->close();
        // A closed window is deleted through a posted event, which this loop would not reach by
        // itself. Sending those events now removes the window before the next case creates its
        // own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The server received no statement that the fixture does not list, over all the cases.
    EXPECT_TRUE(server.takeUnexpected().isEmpty());
}

TEST_F(DdlExecTest, AllOrNothingAbortRollsBack)
{
    TfrmObject* w = open(threeBatches(u"fobject-v13.json"_s));
    const qsizetype before = script->events().size();
    // The same abort as in the ordinary run above, right after batch A succeeded, but with the
    // all-or-nothing flag passed as true.
    whenLog([](TfrmDDLExec& log) { return log.LogLines().contains(u"《正常終了》"_s); },
            [](TfrmDDLExec& log) {
                answer(IDYES);
                log.close();
            });
    EXPECT_THROW(TfrmDDLExec::ShowWindow(*w, kThreeBatches, true), SilentAbort);
    EXPECT_EQ(sent(), QStringList{kBatchA});
    // The ordinary run keeps its transaction for the user to decide on; here the run began its
    // own, so the abort has to roll batch A back.
    EXPECT_EQ(script->events().mid(before), (QStringList{u"begin"_s, u"rollback"_s}));
    EXPECT_EQ(TfrmDDLExec::Current(), nullptr);
}

} // namespace fddlexec_test

// The connection box of the server-level windows over a main window with three connections
// (SQL Server 2016, Azure SQL Database, SQL Server 2000), the window keys and captions, and
// the transaction steps around an administration command.
#include "core/qvsub_options.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/qvforms.h"
#include "shell/shell_sql.h"
#include "shell/transaction_sql.h"
#include "sqleditor/connboxes.h"
#include "support/fixturejson.h"
#include "support/tdsserver/tdstestserver.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace admin_connection_test {

using namespace Qt::StringLiterals;

namespace {

QJsonObject logon()
{
    QFile f(testDataDir() + u"/shell/fixtures/fobject-v13.json"_s);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A server-level window as the administration windows build theirs.
class ServerWindow final : public TqvForm {
public:
    ServerWindow(TfrmMain& main, ConnectionFilter filter) : TqvForm(main)
    {
        // The box has to exist before the connections object, which is given a pointer to it.
        cmbConnection = new QComboBox(this);
        connections = new ServerWindowConnections(*this, cmbConnection, filter);
        FormCreate();
    }
    void DBChange(QObject*) override { (void)connections->DBChange(); }

    QComboBox* cmbConnection;
    ServerWindowConnections* connections;
};

// Opens three connections before each test, in the order v13, azure, v8, which is also the order
// of their entries in the boxes. Tests then open server-level windows with a filter and compare
// the box's entries and OwnerForm() with these forms.
class ServerWindowBox : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        v13 = open(logon(), u"Sales"_s, u"srv13"_s);
        // The logons start from one fixture; changing the edition answer makes this one Azure. No
        // database is named here, yet its entry ends in master.
        azure = open(withValue(logon(), EditionSql(), u"SQL Azure"_s), QString(), u"x.database.windows.net"_s);
        // The version is replaced under two statements, so that both report 8.00.2039; the check
        // below expects DBVer() to be 8.
        QJsonObject old = withValue(logon(), ProductVersionSql(), u"8.00.2039"_s);
        v8 = open(withValue(old, TreeVersionSql(), u"8.00.2039"_s), u"Sales"_s, u"srv8"_s);
        // A fatal failure here keeps GoogleTest from running the test body, so the bodies may use
        // the three pointers without checking them.
        ASSERT_TRUE(v13 && azure && v8);
        ASSERT_TRUE(azure->IsAzure());
        ASSERT_EQ(v8->DBVer(), 8);
    }
    TfrmObject* open(const QJsonObject& fixture, const QString& database, const QString& server)
    {
        return TfrmObject::Create(*main, database, u"sa"_s, u"pw"_s, server,
                                  std::make_unique<TracingConnection>(fixture, std::make_shared<SessionTrace>()));
    }
    // The box is filled with owner as the starting choice before the window is shown. The caller
    // gets a plain pointer; tests in which the window may close hold it in a QPointer, which turns
    // null on deletion.
    ServerWindow* window(ConnectionFilter filter, const TfrmObject* owner)
    {
        auto* w = new ServerWindow(*main, filter);
        w->connections->Fill(owner);
        w->ShowChild();
        return w;
    }
    static QStringList entries(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Closes the sub-window around form and then delivers what that posted, so the caller sees the
    // other windows already updated.
    void closeConnection(TfrmObject* form) const
    {
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (sub->widget() == form)
                sub->close();
        // Outside a running event loop processEvents() alone does not deliver deferred deletions,
        // so they are sent by hand. Delivering one round can post the next, hence several rounds.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    TfrmObject* v13 = nullptr;
    TfrmObject* azure = nullptr;
    TfrmObject* v8 = nullptr;
};

const QString kV13 = u"sa @ srv13.Sales"_s;
const QString kAzure = u"sa @ x.database.windows.net.master"_s;
const QString kV8 = u"sa @ srv8.Sales"_s;

} // namespace

// The filter shortens the box and leaves the order alone. An owner that the filter drops leaves
// the window with no selection and no owner, instead of falling back to another connection.
TEST_F(ServerWindowBox, NoAzureDropsTheAzureConnectionOnly)
{
    ASSERT_EQ(entries(main->cmbDBName()), (QStringList{kV13, kAzure, kV8}));
    ServerWindow* all = window(nullptr, v13);
    EXPECT_EQ(entries(all->cmbConnection), (QStringList{kV13, kAzure, kV8}));
    ServerWindow* noAzure = window(NoAzure, v8);
    EXPECT_EQ(entries(noAzure->cmbConnection), (QStringList{kV13, kV8}));
    EXPECT_EQ(noAzure->cmbConnection->currentText(), kV8);
    EXPECT_EQ(noAzure->OwnerForm(), v8);
    ServerWindow* onAzure = window(NoAzure, azure);
    EXPECT_EQ(onAzure->cmbConnection->currentIndex(), -1) << "an Azure owner has no entry to start on";
    EXPECT_EQ(onAzure->OwnerForm(), nullptr);
}

TEST_F(ServerWindowBox, TheOwnersEntryIsSelectedOnAzureByTheServersLoginName)
{
    ASSERT_EQ(azure->dmSQLServer()->Login(), u"sa@x.database.windows.net"_s);
    ServerWindow* w = window(nullptr, azure);
    EXPECT_EQ(w->cmbConnection->currentText(), kAzure);
    EXPECT_EQ(w->OwnerForm(), azure);
}

TEST_F(ServerWindowBox, ChoosingAnEntryRebindsTheWindow)
{
    ServerWindow* w = window(NoAzure, v13);
    QList<TfrmObject*> chosen;
    QObject::connect(w->connections, &ServerWindowConnections::connectionChosen,
                     [&](TfrmObject* owner) { chosen << owner; });
    // With NoAzure the entries are v13 and v8, so index 1 is v8. Qt emits activated only for
    // choices made by the user, not for setCurrentIndex(), so the test emits it itself.
    w->cmbConnection->setCurrentIndex(1);
    emit w->cmbConnection->activated(1);
    EXPECT_EQ(w->OwnerForm(), v8);
    EXPECT_EQ(chosen, QList<TfrmObject*>{v8});
    emit w->cmbConnection->activated(1);
    EXPECT_EQ(chosen.size(), 1) << "the same entry again changes nothing";
}

TEST_F(ServerWindowBox, TheWindowKeepsItsEntryThenClosesWithItsConnection)
{
    QPointer<ServerWindow> w = window(nullptr, v8);
    // The entry of v8 moves from index 2 to 1 and then to 0 as the connections before it go; the
    // window has to follow its connection and not the index.
    closeConnection(v13);
    ASSERT_TRUE(w);
    EXPECT_EQ(entries(w->cmbConnection), (QStringList{kAzure, kV8}));
    EXPECT_EQ(w->cmbConnection->currentText(), kV8);
    closeConnection(azure);
    ASSERT_TRUE(w);
    EXPECT_EQ(entries(w->cmbConnection), QStringList{kV8});
    closeConnection(v8);
    EXPECT_FALSE(w) << "the last connection went";
}

TEST_F(ServerWindowBox, AWindowKeepsItsConnectionsEntryWhateverItsText)
{
    QPointer<ServerWindow> w = window(nullptr, v13);
    // The same form is taken out and added again under another text, and the broadcast follows
    // both steps. The owner has to be found by the form itself, as its old text is gone.
    main->RemoveConnection(v13);
    main->AddConnection(v13, u"sa @ srv13.master"_s);
    BroadcastDBChange(*main);
    // A window that closed itself would still await its deletion; these rounds carry it out, so
    // the check below can notice it.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_TRUE(w) << "its connection is still open";
    EXPECT_EQ(w->cmbConnection->currentText(), u"sa @ srv13.master"_s);
    EXPECT_EQ(w->OwnerForm(), v13);
}

// A second logon with the first's login, server and database: its entry, window key and
// caption carry its number, and a window opened on it starts on its entry, not the first's.
TEST_F(ServerWindowBox, ASecondLogonWithOneLabelHasItsOwnEntryKeyAndCaption)
{
    TfrmObject* again = open(logon(), u"Sales"_s, u"srv13"_s);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->GetConnectInfo(QString(), QString(), true), v13->GetConnectInfo(QString(), QString(), true));
    // The first logon keeps the bare text and the later one gets (2), at the end of the box
    // because it was opened last.
    EXPECT_EQ(entries(main->cmbDBName()), (QStringList{kV13, kAzure, kV8, kV13 + u" (2)"_s}));
    EXPECT_EQ(ServerWindowKey(u"データベース一覧"_s, *again), u"データベース一覧 - sa @ srv13.Sales (2)"_s);
    EXPECT_EQ(ServerWindowCaption(u"バックアップ"_s, *again), u"バックアップ - sa @ srv13.Sales (2)"_s);
    ServerWindow* w = window(NoAzure, again);
    EXPECT_EQ(w->cmbConnection->currentText(), kV13 + u" (2)"_s);
    EXPECT_EQ(w->OwnerForm(), again);
    // The number stays (2) even when the first logon is gone, so the open window's entry does not
    // change under it.
    closeConnection(v13);
    EXPECT_EQ(w->OwnerForm(), again) << "the first's going leaves the second's window on it";
    EXPECT_EQ(w->cmbConnection->currentText(), kV13 + u" (2)"_s);
}

TEST_F(ServerWindowBox, KeysAreUntrimmedAndCaptionsTrimmed)
{
    EXPECT_EQ(ServerWindowKey(u"データベース一覧"_s, *v13), u"データベース一覧 - sa @ srv13.Sales"_s);
    EXPECT_EQ(ServerWindowKey(u"バックアップ"_s, *azure),
              u"バックアップ - sa@x.database.windows.net @ x.database.windows.net.master"_s);
    EXPECT_EQ(ServerWindowCaption(u"バックアップ"_s, *v8), u"バックアップ - sa @ srv8.Sales"_s);
}

// Runs the transaction steps on a connection that notes each commit and begin in trace, whose
// flags can also make a commit or a start fail.
class AdminTransaction : public ::testing::Test {
protected:
    // Option is global, so what a test sets in it is undone here; TearDown runs even after a
    // failed assertion.
    void TearDown() override { Option = m_saved; }

    // Declared before db because members are built in that order and db's initializer uses it.
    std::shared_ptr<SessionTrace> trace = std::make_shared<SessionTrace>();
    TracingConnection db{QJsonObject{{u"database"_s, u"master"_s}}, trace};

private:
    TqvOption m_saved = Option;
};

TEST_F(AdminTransaction, CommitsWhatIsOpenThenStartsAgainWithAutoTran)
{
    Option.AutoTran = true;
    db.startTransaction();
    db.startTransaction();   // a nested start: a savepoint
    trace->steps.clear();
    // One call has to end both levels: the record then holds a single commit, followed by the
    // begin of the restart.
    EXPECT_TRUE(commitOpenTransaction(db));
    EXPECT_FALSE(db.inTransaction()) << "the outermost level ends too";
    restartAutoTransaction(db);
    EXPECT_EQ(trace->steps, (QStringList{u"commit"_s, u"begin"_s}));
    EXPECT_TRUE(db.inTransaction());
    restartAutoTransaction(db);
    EXPECT_EQ(trace->steps.size(), 2) << "an open transaction is left alone";
}

// The command cannot run in the transaction a refused commit left: it is told and stops. A
// refused start only leaves the session in automatic commit.
TEST_F(AdminTransaction, ARefusedCommitIsToldAndARefusedStartDropped)
{
    Option.AutoTran = true;
    db.startTransaction();
    trace->failCommit = true;
    // The failure has to reach the caller as a DbError, and ran shows that the command behind it
    // was not started.
    bool ran = false;
    try {
        (void)runOutsideTransaction(db, [&ran] { ran = true; });
        ADD_FAILURE() << "a refused commit was dropped";
    } catch (const DbError& e) {
        EXPECT_EQ(e.native(), 3902);
        EXPECT_TRUE(e.message().contains(u"commit refused"_s)) << e.message().toStdString();
    }
    EXPECT_FALSE(ran);
    // The transaction is still open after the refused commit, so it is committed for real before
    // the refused start is tried.
    trace->failCommit = false;
    db.commit();
    trace->failBegin = true;
    EXPECT_NO_THROW(restartAutoTransaction(db));
    EXPECT_FALSE(db.inTransaction());
}

// With AutoTran off and nothing open, the commit step reports success without sending a commit,
// and the restart does nothing either, so the trace stays empty.
TEST_F(AdminTransaction, WithoutAutoTranNothingStarts)
{
    Option.AutoTran = false;
    EXPECT_TRUE(commitOpenTransaction(db));
    restartAutoTransaction(db);
    EXPECT_TRUE(trace->steps.isEmpty());
    EXPECT_FALSE(db.inTransaction());
}

// Through FreeTDS on the loopback server, as the administration commands commit before they
// run: AutoTran's own transaction is committed as it stands; levels the user began are
// committed only when the user agrees, and a "no" runs nothing and ends nothing. After the
// command AutoTran's next transaction starts.
TEST_F(AdminTransaction, TheUsersOpenWorkIsCommittedOnlyWhenTheUserAgrees)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const QJsonObject trigger{{u"number"_s, 50000}, {u"message"_s, u"audited rows may not change"_s},
                              {u"procedure"_s, u"audited_guard"_s}, {u"endsTransaction"_s, true}};
    const QJsonObject aborted{{u"number"_s, 3609},
                              {u"message"_s, u"The transaction ended in the trigger. The batch has been aborted."_s}};
    const FixtureFile file(QJsonObject{
        {u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}}},
        {u"statements"_s,
         QJsonArray{QJsonObject{{u"sql"_s, u"insert into dbo.t values (1)"_s}, {u"rowsAffected"_s, 1}},
                    QJsonObject{{u"sql"_s, u"insert into dbo.audited values (1)"_s},
                                {u"results"_s, QJsonArray{QJsonObject{{u"error"_s, trigger}},
                                                          QJsonObject{{u"error"_s, aborted}}}}},
                    QJsonObject{{u"sql"_s, u"dbcc checkdb"_s}}}}});
    TdsTestServer server(file.path());
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    // AutoTran is on in every case, so a finished command leaves one open transaction; a case's
    // autoTran field only says whether one was open before.
    Option.AutoTran = true;

    // The table crosses who opened the transaction with the user's answer. For example, AutoTran's
    // start and one BEGIN TRANSACTION make two levels: a yes ends both, the command runs at 0 and
    // the next automatic start gives 1; a no leaves them at 2.
    enum class Answer { NotAsked, Yes, No };
    struct Case {
        const char* why;
        bool autoTran;        // AutoTran's transaction is open first
        int userBegins;       // BEGIN TRANSACTION typed after it
        QString statement;    // run inside before the command
        Answer answer;
        bool ran;             // the command ran
        // It is -1 where the command must not run, the start value of countAsRun.
        int countBefore;      // @@TRANCOUNT as the command ran
        int countAfter;
    };
    const QString insert = u"insert into dbo.t values (1)"_s;
    const Case cases[] = {
        {"nothing open", false, 0, QString(), Answer::NotAsked, true, 0, 1},
        {"AutoTran's own work: committed without a question", true, 0, insert, Answer::NotAsked, true, 0, 1},
        {"the user's BEGIN TRAN, kept: nothing runs, nothing ends", false, 1, insert, Answer::No, false, -1, 1},
        {"the user's BEGIN TRAN, agreed: committed", false, 1, insert, Answer::Yes, true, 0, 1},
        {"the user's BEGIN TRAN inside AutoTran's, kept", true, 1, insert, Answer::No, false, -1, 2},
        {"the user's BEGIN TRAN inside AutoTran's, agreed: both levels", true, 1, insert, Answer::Yes, true, 0, 1},
        {"AutoTran's transaction ended by a trigger: told, not asked",
         true, 0, u"insert into dbo.audited values (1)"_s, Answer::NotAsked, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::unique_ptr<Connection> conn = server.connection();
        int ended = 0;
        conn->setTransactionEndedHook([&ended](Connection&, const QString&, bool) { ++ended; });
        const auto run = [&conn](const QString& sql) {
            Query q(conn.get());
            q.setParamCreation(false);
            q.setSQL(sql);
            q.execSQL();
        };
        // A transaction from startTransaction() counts as AutoTran's own, while the typed BEGIN
        // TRANSACTION goes through as a plain statement and counts as the user's work. The order
        // puts the user's level inside.
        if (c.autoTran)
            conn->startTransaction();
        for (int i = 0; i < c.userBegins; ++i)
            run(u"BEGIN TRANSACTION"_s);
        if (!c.statement.isEmpty()) {
            try {
                run(c.statement);
            } catch (const DbError&) {
                // the trigger's refusal, as the SQL window shows it
            }
        }
        QStringList questions;
        // The question is replaced by one that records its text and gives the case's answer; the
        // former one is put back right after the command, before the checks.
        const CommitQuestion saved = setCommitQuestion([&](const QString& text) {
            questions << text;
            return c.answer == Answer::Yes;
        });
        int countAsRun = -1;
        bool ran = false;
        try {
            ran = runOutsideTransaction(*conn, [&] {
                // Read inside the command, because the count afterwards already includes
                // AutoTran's next transaction.
                countAsRun = conn->serverTransaction().count;
                run(u"dbcc checkdb"_s);
            });
        } catch (const DbError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        (void)setCommitQuestion(saved);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(countAsRun, c.countBefore);
        EXPECT_EQ(conn->serverTransaction().count, c.countAfter);
        EXPECT_EQ(questions.size(), c.answer == Answer::NotAsked ? 0 : 1);
        // The text mentions the automatically started transaction exactly when one was open around
        // the user's, since a yes commits that one too.
        if (!questions.isEmpty())
            EXPECT_EQ(questions[0].contains(u"自動で開始したトランザクション"_s), c.autoTran) << questions[0].toStdString();
        EXPECT_EQ(ended, c.statement.contains(u"audited"_s) ? 1 : 0) << "a transaction the server ended is told";
        if (c.ran)
            EXPECT_TRUE(conn->ownsTransaction()) << "AutoTran's next transaction";
        // Cases answered with no still have open levels; they are rolled back before the
        // connection closes.
        conn->rollbackAll();
        conn->close();
    }
    EXPECT_TRUE(server.takeUnexpected().isEmpty());
}

} // namespace admin_connection_test

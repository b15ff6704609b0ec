// The object list window's opening, activation and closing against the scripted session.
#include "controls/qvcomctrls.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fmain_edit_model.h"
#include "shell/fobject.h"
#include "shell/shell_sql.h"
#include "support/qvtest.h"
#include "fobject_fakes_test.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"

#include <QComboBox>
#include <QJsonArray>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace fobject_test {

using namespace Qt::StringLiterals;

namespace {

// The fixture pins these texts; the trace is compared with the functions that write them.
const QString kSet = SessionSetupSql();
// These run once, before the tests. The trace is compared by whole text, so a changed statement
// must be changed in the fixture as well.
const QString kVersion = ProductVersionSql();
const QString kEdition = EditionSql();
const QString kLogin = LoginNameSql();
const QString kDbName = CurrentDatabaseSql();
const QString kUser = SessionUserSql();
const QString kSchema = SessionSchemaSql();
const QString kSpid = SessionIdSql();
// The login is part of the text, so this answers for sa alone; a test with another login has to
// script its own lookup.
const QString kLoginDb = u"select dbname from master.dbo.syslogins where name = N'sa'"_s;
// Built for version 13 without Azure, so it matches the trace only of a session that ends up with
// that kind.
const QString kDbList = DatabaseListSql(ServerKind{13, false});
const QString kTreeVersion = TreeVersionSql();

// Opens object list windows on scripted connections and keeps the trace of the latest one, so a
// test can compare what was sent to the server with what the window shows.
class ObjectWindow : public WindowTest {
protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        // CopyObjects is shared by the whole program, so entries left here would show up in the
        // next test.
        CopyObjects.clear();
    }

    TfrmObject* open(const QJsonObject& fixture, const QString& sid, const QString& user,
                     const QString& server = u"srv"_s)
    {
        // Each call starts a new trace and drops the fixture's hold on the old one. A test with
        // two windows must copy the pointer before the second open.
        trace = std::make_shared<SessionTrace>();
        return TfrmObject::Create(*main, sid, user, u"pw"_s, server, std::make_unique<TracingConnection>(fixture, trace));
    }
    QStringList boxEntries() const
    {
        QStringList out;
        for (int i = 0; i < main->cmbDBName()->count(); ++i)
            out << main->cmbDBName()->itemText(i);
        return out;
    }
    QMdiSubWindow* subOf(QWidget* w) const
    {
        // The MDI area wraps each window in a QMdiSubWindow, so the wrapper is found by the widget
        // it holds; null means the widget is not in the area.
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (sub->widget() == w)
                return sub;
        return nullptr;
    }
    // Read anew on each call, so a test can alter its copy without touching another's.
    static QJsonObject base() { return readFixture(u"fobject-v13.json"_s); }
    // Closes the window as the user does; a closed window frees itself on the next pass of
    // the event loop.
    void closeWindow(QWidget* w) const
    {
        // The widget must still be in the MDI area. A refused close leaves it there, so the call
        // can be repeated.
        subOf(w)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<SessionTrace> trace;
};

} // namespace

TEST_F(ObjectWindow, OpensReadingTheSessionInOrder)
{
    // The database is typed in lower case and the login read is made to differ from the typed sa,
    // so each of the two corrections forces a reconnect of its own.
    auto* w = open(withValue(base(), kLogin, u"administrator"_s), u"sales"_s, u"sa"_s, u"server01"_s);
    EXPECT_EQ(trace->steps, (QStringList{u"connect sales"_s, kSet, kVersion, kEdition, kDbName, u"disconnect"_s,
                                         u"connect Sales"_s, kSet, kLogin, u"disconnect"_s, u"connect Sales"_s, kSet,
                                         kUser, kSchema, kSpid, kDbList, kTreeVersion}))
        << "the database and the login as the server writes them reconnect, the session set-up follows "
           "every connect, and the tree is built last";
    EXPECT_EQ(w->DBVer(), 13);
    EXPECT_FALSE(w->IsAzure());
    EXPECT_FALSE(w->g_Win_Attest);
    EXPECT_EQ(w->g_UserID, u"administrator"_s);
    EXPECT_EQ(w->g_DataBase, u"Sales"_s);
    EXPECT_EQ(w->g_User, u"dbo"_s);
    EXPECT_EQ(w->g_Schema, u"dbo"_s);
    // The session id comes from the last connection, as kSpid is read after both reconnects.
    EXPECT_EQ(w->MYSID, 57);
    EXPECT_EQ(w->dmSQLServer()->Login(), u"administrator"_s);
    EXPECT_EQ(w->dmSQLServer()->Connection().param(u"OSAuthent"_s), u"No"_s);
    EXPECT_EQ(w->windowTitle(), u"オブジェクトリスト - sa @ server01.Sales"_s) << "the caption precedes the login read";
    EXPECT_EQ(boxEntries(), QStringList{u"administrator @ server01.Sales"_s});
    EXPECT_EQ(main->CurrentForm(), w);
    // The connection text, the box entry and the lookup key must be the same string, otherwise
    // GetDBForm could not find the window.
    EXPECT_EQ(w->GetConnectInfo(QString(), QString(), true), u"administrator @ server01.Sales"_s);
    EXPECT_EQ(main->GetDBForm(u"administrator @ server01.Sales"_s), w);
    ASSERT_NE(w->FTaskButton(), nullptr);
    // The 13 letters of administrator are cut to the first 10 and an ellipsis; the tool tip keeps
    // the whole caption.
    EXPECT_EQ(w->FTaskButton()->text(), u"administra…"_s);
    EXPECT_EQ(w->FTaskButton()->toolTip(), w->windowTitle());
    EXPECT_TRUE(w->FTaskButton()->isChecked());
    EXPECT_TRUE(subOf(w)->isVisible());
}

TEST_F(ObjectWindow, EmptyLoginIsWindowsAuthenticationNamedByTheServer)
{
    QJsonObject fx = withValue(base(), kLogin, u"CORP\\taro"_s);
    QJsonArray statements = fx.value(u"statements"_s).toArray();
    // The default database is looked up under the name the server reported, which the base fixture
    // does not script. The doubled backslash is a single one in the text sent.
    statements.append(QJsonObject{{u"sql"_s, u"select dbname from master.dbo.syslogins where name = N'CORP\\taro'"_s},
                                  {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"dbname"_s}, {u"type"_s, u"nvarchar"_s}}}},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"Sales"_s}}}});
    fx.insert(u"statements"_s, statements);
    // Two blanks stand for no login, so the user name is trimmed before it is tested for being
    // empty.
    auto* w = open(fx, QString(), u"  "_s);
    EXPECT_TRUE(w->g_Win_Attest);
    EXPECT_EQ(w->dmSQLServer()->Connection().param(u"OSAuthent"_s), u"Yes"_s);
    // Without a typed name the login is read straight after the set-up, because the caption and
    // the default database lookup both need it.
    EXPECT_EQ(trace->steps.mid(0, 3), (QStringList{u"connect master"_s, kSet, kLogin}));
    EXPECT_EQ(w->windowTitle(), u"オブジェクトリスト - CORP\\taro @ srv.Sales"_s);
    EXPECT_EQ(boxEntries(), QStringList{u"CORP\\taro @ srv.Sales"_s});
}

TEST_F(ObjectWindow, EmptyDatabaseMovesToTheLoginsDefault)
{
    auto* w = open(base(), QString(), u"sa"_s);
    // Only the first eight steps are compared. The lookup runs in master, and its answer, Sales,
    // causes the reconnect.
    EXPECT_EQ(trace->steps.mid(0, 8), (QStringList{u"connect master"_s, kSet, kVersion, kEdition, kLoginDb,
                                                   u"disconnect"_s, u"connect Sales"_s, kSet}));
    EXPECT_EQ(w->g_DataBase, u"Sales"_s);
    EXPECT_EQ(w->dmSQLServer()->DataBase(), u"Sales"_s);
}

TEST_F(ObjectWindow, AzureLogsOnAsLoginAtServerAndStaysInMaster)
{
    // Switched on so that the unchecked button below shows the effect of Azure and not of the
    // option.
    Option.ShowFragment = true;
    const QString server = u"x.database.windows.net"_s;
    auto* azure = open(withValue(base(), kEdition, u"SQL Azure"_s), QString(), u"sa"_s, server);
    EXPECT_TRUE(azure->IsAzure());
    EXPECT_FALSE(trace->steps.contains(kLoginDb)) << "Azure has no syslogins to ask";
    EXPECT_EQ(azure->dmSQLServer()->Login(), u"sa@x.database.windows.net"_s);
    EXPECT_EQ(azure->dmSQLServer()->DataBase(), u"master"_s);
    // The entry carries the plain login while the module logs on with the server appended, so the
    // two names must not be compared directly.
    EXPECT_EQ(boxEntries(), QStringList{u"sa @ x.database.windows.net.master"_s});
    // The mode box has a single entry, so its index is 0 while Disp is 1: here the index cannot
    // stand in for the mode.
    EXPECT_EQ(azure->Disp, 1);
    EXPECT_EQ(azure->cmbTree()->count(), 1);
    EXPECT_EQ(azure->cmbTree()->currentText(), u"ログインDB"_s);
    EXPECT_FALSE(azure->btnShowFragment()->isChecked());

    // A second window takes over as the current one, so activating the first again is a real
    // change.
    auto* other = open(base(), u"Sales"_s, u"sa"_s);
    EXPECT_EQ(main->CurrentForm(), other);
    main->mdiArea()->setActiveSubWindow(subOf(azure));
    EXPECT_EQ(main->CurrentForm(), azure) << "activation finds the entry by the login without the server";
    EXPECT_TRUE(azure->FTaskButton()->isChecked());
    EXPECT_FALSE(other->FTaskButton()->isChecked());
}

TEST_F(ObjectWindow, ForcedVersionSkipsTheVersionAndEditionReads)
{
    ForcedDBVersion = 8;
    // The user differs from the fixture's schema, so the schema checked below can only have come
    // from the user.
    auto* w = open(withValue(base(), kUser, u"sales_user"_s), u"Sales"_s, u"sa"_s);
    EXPECT_EQ(w->DBVer(), 8);
    EXPECT_FALSE(w->IsAzure());
    EXPECT_FALSE(trace->steps.contains(kVersion));
    EXPECT_FALSE(trace->steps.contains(kEdition));
    EXPECT_FALSE(trace->steps.contains(kSchema));
    EXPECT_EQ(w->g_Schema, u"sales_user"_s) << "before version 9 the schema is the user";
}

// What the windows build their scripts for: the forced version for catalog texts, and the
// server's own for statements that have a form per version (comments, trigger states).
TEST_F(ObjectWindow, TheServerKindCarriesTheServersOwnVersion)
{
    struct Case {
        const char* why;
        int forced;
        QString version;   // the server's productversion, empty when the read fails
        ServerKind kind;
    };
    // Only the major part of the version counts: "9.00.5000.00" gives 9. With 13 forced, version
    // becomes 13 while serverVer stays 9; a failed read gives 99 for both.
    const Case cases[] = {
        {"as the server reports it", 0, u"9.00.5000.00"_s, ServerKind{9, false, 9}},
        {"a forced version leaves the server's own", 13, u"9.00.5000.00"_s, ServerKind{13, false, 9}},
        {"unknown", 0, QString(), ServerKind{99, false, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Has to be set before the window opens, because opening decides by it whether to read the
        // version.
        ForcedDBVersion = c.forced;
        const QJsonObject fx =
            c.version.isEmpty() ? failing(base(), kVersion) : withValue(base(), kVersion, c.version);
        auto* w = open(fx, u"Sales"_s, u"sa"_s);
        const ServerKind kind = w->serverKind();
        EXPECT_EQ(kind.version, c.kind.version);
        EXPECT_EQ(kind.azure, c.kind.azure);
        EXPECT_EQ(kind.serverVer, c.kind.serverVer);
        // Opening with a forced version does not read it, so in that case serverKind() sends the
        // one read itself. In the others opening has done so and the result is reused, even when
        // the read failed.
        EXPECT_EQ(trace->steps.count(kVersion), 1) << "read once";
    }
    // The forced version is global and would otherwise carry over into later tests.
    ForcedDBVersion = 0;
}

TEST_F(ObjectWindow, FailingSessionReadsKeepWhatTheLogonGave)
{
    // Each pass wraps the result of the one before, so all seven reads fail in the same session.
    QJsonObject fx = base();
    for (const QString& sql : {kLogin, kVersion, kEdition, kLoginDb, kUser, kSchema, kSpid})
        fx = failing(fx, sql);
    auto* w = open(fx, QString(), u"sa"_s);
    // 99 stands for an unknown version and is kept as a number, so version comparisons treat the
    // server as newer than any listed.
    EXPECT_EQ(w->DBVer(), 99);
    EXPECT_FALSE(w->IsAzure());
    EXPECT_EQ(w->g_UserID, u"sa"_s);
    EXPECT_EQ(w->g_User, QString());
    EXPECT_EQ(w->g_Schema, QString());
    EXPECT_EQ(w->MYSID, 0);
    // The default database was not found, so the caption and the entry end in a bare dot although
    // the session itself is in master.
    EXPECT_EQ(w->windowTitle(), u"オブジェクトリスト - sa @ srv."_s);
    EXPECT_EQ(boxEntries(), QStringList{u"sa @ srv."_s});
    EXPECT_EQ(w->dmSQLServer()->DataBase(), u"master"_s);
}

TEST_F(ObjectWindow, AutoTranOpensATransactionAndClosingCommitsIt)
{
    // Set before opening, since the first transaction begins while the window is being opened.
    Option.AutoTran = true;
    auto* parent = new BroadcastChild;
    main->mdiArea()->addSubWindow(parent)->show();
    // The tree's display mode is stored per server name. Writing 2 here lets the check on the
    // box's index prove that opening reads it.
    Registry->OpenKey(RegistryPath(u"OBJECTTREE\\srv"_s), true);
    Registry->WriteInteger(u"Disp"_s, 2);
    Registry->CloseKey();
    CopyObjects = {{u"a"_s, u"dbo"_s, u"t1"_s, 45}, {u"a"_s, u"dbo"_s, u"t2"_s, 45}, {u"a"_s, u"dbo"_s, u"v"_s, 47}};
    // The task bar may already hold other actions, so the tests compare against this count and not
    // against a fixed number.
    const int buttons = int(main->tolTask()->actions().size());

    auto* w = open(base(), u"Sales"_s, u"sa"_s);
    EXPECT_TRUE(w->dmSQLServer()->Connection().inTransaction());
    // The transaction begins once the session is settled, after the last reconnect; a begin on an
    // earlier connection would be lost with it.
    EXPECT_EQ(trace->steps.mid(trace->steps.indexOf(kSpid)), (QStringList{kSpid, u"begin"_s, kDbList, kTreeVersion}));
    EXPECT_EQ(parent->changes, 1) << "the new connection is announced to every window";
    EXPECT_EQ(w->cmbTree()->currentIndex(), 2);
    EXPECT_EQ(int(main->tolTask()->actions().size()), buttons + 1);

    // Differs from the stored 2, so the value read back at the end proves that closing wrote it.
    w->Disp = 1;
    QPointer<TfrmObject> guard(w);
    QString asked;
    // Armed before the close, because the box is modal and closeWindow does not return until it is
    // answered.
    whenModal<TqvMsgDialog>([&asked](TqvMsgDialog& box) {
        asked = box.message();
        box.button(IDOK)->click();
    });
    closeWindow(w);
    EXPECT_TRUE(asked.contains(u"切断する前に、その作業をコミットします。"_s)) << asked.toStdString();
    EXPECT_TRUE(guard.isNull()) << "the window frees itself";
    // The commit must come before the disconnect, as a server rolls back an open transaction when
    // its session ends.
    EXPECT_EQ(trace->steps.mid(trace->steps.size() - 2), (QStringList{u"commit"_s, u"disconnect"_s}));
    EXPECT_TRUE(boxEntries().isEmpty());
    EXPECT_TRUE(CopyObjects.empty());
    EXPECT_EQ(parent->changes, 2);
    EXPECT_EQ(int(main->tolTask()->actions().size()), buttons) << "the task button went with the window";
    ASSERT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(u"OBJECTTREE\\srv"_s)));
    EXPECT_EQ(Registry->ReadInteger(u"Disp"_s), 1);
    Registry->CloseKey();
}

TEST_F(ObjectWindow, FailingCommitWarnsNamingTheConnectionAndStillCloses)
{
    Option.AutoTran = true;
    auto* w = open(base(), u"Sales"_s, u"sa"_s);
    // Set after opening, so only the commit on the way out fails.
    trace->failCommit = true;
    QString shown;
    // The warning follows the answer to the question, so its handler is armed inside the first
    // one, before the click that leads to it.
    whenModal<TqvMsgDialog>([&shown](TqvMsgDialog& question) {
        // AutoTran's work is committed as the window goes, said first.
        whenModal<TqvMsgDialog>([&shown](TqvMsgDialog& box) {
            shown = box.message();
            EXPECT_EQ(box.icon(), QMessageBox::Warning);
            box.button(IDOK)->click();
        });
        question.button(IDOK)->click();
    });
    closeWindow(w);
    EXPECT_TRUE(shown.contains(u"sa @ srv.Sales"_s)) << shown.toStdString();
    EXPECT_TRUE(boxEntries().isEmpty());
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    // The failed commit does not hold up the close: the session still ends and no entry is left
    // pointing at it.
    EXPECT_EQ(trace->steps.last(), u"disconnect"_s);
}

// ファイル→終了 with an insert pending in AutoTran's transaction: before any window goes the
// box says the work is committed (the program is gone before a status line could say it);
// Cancel keeps the program, the connection and the work, OK commits and disconnects.
TEST_F(ObjectWindow, ExitWithAutoTransPendingWorkSaysItCommitsBeforeTheWindowGoes)
{
    Option.AutoTran = true;
    const QString insert = u"insert into dbo.t values (1)"_s;
    QJsonObject fixture = base();
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    // An unscripted statement would have no answer, so the insert is added with one affected row
    // before the session is created.
    statements.append(QJsonObject{{u"sql"_s, insert}, {u"rowsAffected"_s, 1}});
    fixture.insert(u"statements"_s, statements);
    auto* w = open(fixture, u"Sales"_s, u"sa"_s);
    trace->serverCount = true;
    Connection& connection = w->dmSQLServer()->Connection();
    Query q(&connection);
    q.setParamCreation(false);
    q.setSQL(insert);
    q.execSQL();
    // The rest of the test needs a pending transaction, so it stops here if there is none.
    ASSERT_EQ(connection.serverTransaction().count, 1);

    // Cancel has to come first: it leaves the window and its connection in place for the second
    // pass, while OK ends both.
    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        // Cleared on each pass, so the steps compared below belong to this exit alone.
        trace->steps.clear();
        QStringList told;
        QStringList stepsWhenTold;
        whenModal<TqvMsgDialog>([&, answer](TqvMsgDialog& box) {
            told << box.message();
            // A copy taken while the box is open; the trace itself goes on growing after the
            // click.
            stepsWhenTold = trace->steps;
            box.button(answer)->click();
        });
        main->Action(u"actFileExit"_s)->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Exactly one box may appear: the windows closed by the exit must not ask again. The
        // assert also guards told[0] below.
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(u"sa @ srv.Sales"_s)) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(u"コミットします"_s)) << told[0].toStdString();
        EXPECT_EQ(stepsWhenTold, QStringList()) << "nothing sent before the user saw it";
        if (answer == IDCANCEL) {
            EXPECT_TRUE(main->isVisible());
            EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
            EXPECT_EQ(trace->steps, QStringList()) << "the work stays for a rollback";
            // The connection reference is valid on this branch only because the refused exit kept
            // the window.
            EXPECT_EQ(connection.serverTransaction().count, 1);
            EXPECT_FALSE(main->Exiting()) << "a later log-off is no exit";
        } else {
            EXPECT_FALSE(main->isVisible());
            EXPECT_EQ(trace->steps.mid(trace->steps.size() - 2), (QStringList{u"commit"_s, u"disconnect"_s}));
        }
    }
}

// Two connections, each holding the user's BEGIN TRAN inside AutoTran's transaction; both exit
// boxes are answered はい and nothing ends before the second answer. The second commit fails:
// the program stays, told why, and the first connection, whose work went, has AutoTran's next
// transaction open again and the status line saying what was committed.
TEST_F(ObjectWindow, AnExitStoppedByAFailedCommitOpensAutoTransNextTransactionWhereOneEnded)
{
    Option.AutoTran = true;
    const QString userBegin = u"begin tran"_s;
    QJsonObject fixture = base();
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    // The count is 2 because AutoTran holds one level and the user's begin adds another.
    statements.append(QJsonObject{{u"sql"_s, userBegin}, {u"trancount"_s, 2}});
    fixture.insert(u"statements"_s, statements);
    auto* first = open(fixture, u"Sales"_s, u"sa"_s);
    // open() replaces the fixture's trace, so the first one is kept before the second window is
    // opened.
    const std::shared_ptr<SessionTrace> firstTrace = trace;
    auto* second = open(fixture, u"Sales"_s, u"sa"_s, u"srv2"_s);
    const std::shared_ptr<SessionTrace> secondTrace = trace;
    for (TfrmObject* w : {first, second}) {
        Query q(&w->dmSQLServer()->Connection());
        q.setParamCreation(false);
        q.setSQL(userBegin);
        q.execSQL();
    }
    firstTrace->serverCount = true;
    secondTrace->serverCount = true;
    // Only the second connection fails, so the first has already committed when the exit is called
    // off.
    secondTrace->failCommit = true;
    firstTrace->steps.clear();
    secondTrace->steps.clear();

    // Yes for each connection's question, then OK for the message about the failed commit.
    const std::vector<int> answers{IDYES, IDYES, IDOK};
    QStringList told;
    QStringList firstStepsAtLastAnswer;
    // A std::function, because the handler arms itself again by name for the next box.
    std::function<void(TqvMsgDialog&)> answer = [&](TqvMsgDialog& box) {
        told << box.message();
        // At the second box one answer has been given. A step recorded by now would mean the first
        // connection was ended before the user had finished answering.
        if (told.size() == 2)
            firstStepsAtLastAnswer = firstTrace->steps;
        // Armed before the click, which can bring up the next box. With three answers it is armed
        // again at boxes 1 and 2 but not at 3.
        if (told.size() < qsizetype(answers.size()))
            whenModal<TqvMsgDialog>(answer);
        box.button(answers[told.size() - 1])->click();
    };
    whenModal<TqvMsgDialog>(answer);
    main->Action(u"actFileExit"_s)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(told.size(), 3) << told.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(told[0].contains(u"@@TRANCOUNT = 2"_s)) << told[0].toStdString();
    EXPECT_TRUE(told[1].contains(u"@@TRANCOUNT = 2"_s)) << told[1].toStdString();
    EXPECT_TRUE(told[2].contains(u"commit refused"_s)) << told[2].toStdString();
    EXPECT_EQ(firstStepsAtLastAnswer, QStringList()) << "nothing ended before the last answer";
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->Exiting());
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
    // The user's inner level is committed first, then AutoTran's own, which is the one that makes
    // the work permanent. The begin follows because the window stays in use.
    EXPECT_EQ(firstTrace->steps, (QStringList{u"commit levels above 1"_s, u"commit"_s, u"begin"_s}))
        << "the user's work and AutoTran's committed, and AutoTran's next transaction open";
    EXPECT_TRUE(first->dmSQLServer()->Connection().ownsTransaction());
    EXPECT_EQ(main->MessageText(),
              TransactionEndedText(first->GetConnectInfo(QString(), QString(), true), true) + NextTransactionText());
}

TEST_F(ObjectWindow, OwnedWindowsAreAskedAndCloseWithTheirOwner)
{
    auto* w = open(base(), u"Sales"_s, u"sa"_s);
    auto* owned = new BroadcastChild;
    // The owner link is what brings this window into the close of w; mayClose = false makes it
    // refuse.
    owned->owner = w;
    owned->mayClose = false;
    main->mdiArea()->addSubWindow(owned)->show();

    closeWindow(w);
    // The owned window was asked once and refused, so w stays open and can be closed again below.
    EXPECT_EQ(owned->asked, 1);
    EXPECT_EQ(boxEntries().size(), 1) << "a refusal keeps the connection open";

    owned->mayClose = true;
    QPointer<BroadcastChild> guard(owned);
    // One call is enough for both windows, as the pass that frees w also frees what it owned.
    closeWindow(w);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

TEST_F(ObjectWindow, RefusedOrFailedOpenLeavesNothingBehind)
{
    const int buttons = int(main->tolTask()->actions().size());
    // Counts only the connection modules that are direct children of the main window, where a
    // failed open could leave one behind.
    const auto modules = [this] { return main->findChildren<TdmSQLServer*>(Qt::FindDirectChildrenOnly).size(); };
    const qsizetype before = modules();
    // A plain connection, so the failure here is the connect itself, before there is a session to
    // close.
    auto refused = std::make_unique<Connection>();
    EXPECT_THROW(TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"scripted:none"_s, std::move(refused)),
                 DbError);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(boxEntries().isEmpty());
    EXPECT_EQ(modules(), before) << "no connection module stays with the main window";

    Option.AutoTran = true;
    trace = std::make_shared<SessionTrace>();
    // Here the connect succeeds and the begin fails, so the half-opened session has to be undone
    // as well.
    trace->failBegin = true;
    EXPECT_THROW(TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                    std::make_unique<TracingConnection>(base(), trace)),
                 DbError);
    EXPECT_EQ(trace->steps.last(), u"disconnect"_s) << "the session opened is closed again";
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(boxEntries().isEmpty());
    EXPECT_EQ(modules(), before);
    EXPECT_EQ(int(main->tolTask()->actions().size()), buttons);
}

} // namespace fobject_test

// The logon dialog: its boxes and checks, the profile list, and the logon through the real
// connection road (the scripted demo session and FreeTDS against the loopback TDS server).
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/secrets/secretstore.h"
#include "shell/dsqlserver.h"
#include "shell/flogon.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"
#include "fobject_fakes_test.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>

namespace flogon_test {

using namespace Qt::StringLiterals;

namespace {

// Gives each test a main window and a secret store in memory, so that logons open real windows
// while passwords stay inside the test.
class LogonDialog : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_saved = SecretStore::instance();
        secrets = std::make_shared<MemorySecretStore>();
        SecretStore::setInstance(secrets);
    }
    void TearDown() override
    {
        // Sessions close before a test server they may talk to goes away.
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (auto* w = qobject_cast<TfrmObject*>(sub->widget()))
                w->dmSQLServer()->Connection().close();
        // The test's secret store stays in place until the base has finished its own teardown;
        // only then does the earlier one return.
        WindowTest::TearDown();
        SecretStore::setInstance(m_saved);
    }

    // The helpers find widgets by object name, so renaming one in the dialog breaks these tests at
    // run time and not at compile time.
    static QLineEdit* edit(QWidget& dlg, const QString& name) { return namedChild<QLineEdit>(dlg, name); }
    static QCheckBox* check(QWidget& dlg, const QString& name) { return namedChild<QCheckBox>(dlg, name); }
    static QAction* action(QWidget& dlg, const QString& name) { return namedChild<QAction>(dlg, name); }
    static QTreeWidget* list(QWidget& dlg) { return namedChild<QTreeWidget>(dlg, u"lstUserID"_s); }
    static void fill(QWidget& dlg, const QString& user, const QString& password, const QString& server,
                     const QString& database = QString())
    {
        edit(dlg, u"txtUserID"_s)->setText(user);
        edit(dlg, u"txtPassword"_s)->setText(password);
        edit(dlg, u"txtServer"_s)->setText(server);
        // Looked up as a line edit in spite of its cmb name.
        edit(dlg, u"cmbDataBase"_s)->setText(database);
    }
    // Writes text values only. The PassInKeyring flag is a boolean, so tests that need it write it
    // separately.
    static void writeProfile(const QString& key, const QMap<QString, QString>& values)
    {
        Registry->OpenKey(RegistryPath(u"DATABASE\\"_s + key), true);
        for (auto it = values.begin(); it != values.end(); ++it)
            Registry->WriteString(it.key(), it.value());
        Registry->CloseKey();
    }
    QStringList windowTitles() const
    {
        QStringList out;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            out << sub->widget()->windowTitle();
        return out;
    }

    // Held by its concrete type so that tests can look at the stored contents.
    std::shared_ptr<MemorySecretStore> secrets;

private:
    std::shared_ptr<SecretStore> m_saved;
};

} // namespace

TEST_F(LogonDialog, OkNeedsALoginOrWindowsAndAServer)
{
    // The dialog is built directly and never executed, so its boxes can be driven without a modal
    // loop.
    TfrmLogon dlg(main.get());
    // With empty arguments and no stored logon there is nothing to fill in, which gives the state
    // of a first start.
    dlg.Prepare(QString(), QString(), QString(), QString(), QString());
    EXPECT_EQ(dlg.windowTitle(), u"データベース接続"_s);
    QAction* ok = action(dlg, u"actOk"_s);
    EXPECT_FALSE(ok->isEnabled()) << "first start: everything empty";
    EXPECT_FALSE(check(dlg, u"chkSQLWindow"_s)->isChecked());
    edit(dlg, u"txtUserID"_s)->setText(u"sa"_s);
    EXPECT_FALSE(ok->isEnabled());
    edit(dlg, u"txtServer"_s)->setText(u"srv"_s);
    EXPECT_TRUE(ok->isEnabled());
    // Entered so that the switch to Windows authentication below has a password to clear as well
    // as a login.
    edit(dlg, u"txtPassword"_s)->setText(u"pw"_s);

    check(dlg, u"chkSQLWindow"_s)->setChecked(true);
    EXPECT_TRUE(ok->isEnabled()) << "Windows authentication needs no login";
    EXPECT_TRUE(edit(dlg, u"txtUserID"_s)->text().isEmpty());
    EXPECT_TRUE(edit(dlg, u"txtPassword"_s)->text().isEmpty());
    EXPECT_FALSE(edit(dlg, u"txtUserID"_s)->isEnabled());
    EXPECT_FALSE(edit(dlg, u"txtPassword"_s)->isEnabled());
    check(dlg, u"chkSQLWindow"_s)->setChecked(false);
    EXPECT_TRUE(edit(dlg, u"txtUserID"_s)->isEnabled());
    // Switching back enables the boxes but does not bring the cleared login back, so OK stays off
    // although the server is still there.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(edit(dlg, u"txtComment"_s)->maxLength(), 255);
    EXPECT_EQ(edit(dlg, u"txtPassword"_s)->echoMode(), QLineEdit::Password);
}

TEST_F(LogonDialog, BlankLoginIsRefusedWithAMessageAndNothingTried)
{
    TfrmLogon dlg(main.get());
    dlg.Prepare(QString(), QString(), QString(), QString(), QString());
    // The user name is blanks only and becomes empty once trimmed. Server and password carry outer
    // spaces to show that one is trimmed and the other is not.
    fill(dlg, u"   "_s, u" pw "_s, u" srv "_s);
    QString shown;
    whenModal<TqvMsgDialog>([&shown](TqvMsgDialog& box) {
        shown = box.message();
        box.button(IDOK)->click();
    });
    // Called directly, so the check inside it is reached whether or not the action is enabled. It
    // returns only after the handler above has closed the message.
    dlg.actOkExecute();
    EXPECT_EQ(shown, u"ユーザー名を入力して下さい。"_s);
    // Rejected is also the result a QDialog starts with, so this shows that the dialog was not
    // accepted.
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected)) << "the dialog stays";
    EXPECT_EQ(edit(dlg, u"txtServer"_s)->text(), u"srv"_s) << "trimmed in place";
    EXPECT_EQ(edit(dlg, u"txtPassword"_s)->text(), u" pw "_s) << "the password stays as typed";
    EXPECT_FALSE(action(dlg, u"actOk"_s)->isEnabled());
}

TEST_F(LogonDialog, LastValuesFillTheBoxesAndAMatchingProfileItsPassword)
{
    // The profile differs from the last logon values below only in the case of user, server and
    // database. It must still match and supply its comment and password, while the boxes keep the
    // spelling of the last logon.
    writeProfile(u"DB000"_s, {{u"UserID"_s, u"SA"_s}, {u"Server"_s, u"SRV"_s}, {u"Database"_s, u"Sales"_s},
                              {u"Comment"_s, u"from profile"_s}, {u"Driver"_s, u"ODBC Driver 17 for SQL Server"_s}});
    Registry->OpenKey(RegistryPath(u"DATABASE\\DB000"_s), true);
    // Marks the profile as having a kept password. Without a kept password the secret service is
    // not asked.
    Registry->WriteBool(u"PassInKeyring"_s, true);
    Registry->CloseKey();
    // The secret's key separates its parts with a slash, unlike the backslash of the settings
    // path.
    secrets->write(u"DATABASE/DB000"_s, u" kept "_s);
    // The last logon values lie in the DATABASE key itself, the profiles in keys below it.
    Registry->OpenKey(RegistryPath(u"DATABASE"_s), true);
    Registry->WriteString(u"UserID"_s, u"sa"_s);
    Registry->WriteString(u"Database"_s, u"sales"_s);
    Registry->WriteString(u"Server"_s, u"srv"_s);
    Registry->WriteString(u"Driver"_s, u"ODBC Driver 17 for SQL Server"_s);
    Registry->CloseKey();

    TfrmLogon dlg(main.get());
    dlg.Prepare(QString(), QString(), QString(), QString(), QString());
    const TLogonValues v = dlg.values();
    EXPECT_EQ(v.UserID, u"sa"_s);
    EXPECT_EQ(v.Server, u"srv"_s);
    EXPECT_EQ(v.Comment, u"from profile"_s);
    EXPECT_EQ(v.Password, u" kept "_s);
    EXPECT_EQ(v.Driver, u"ODBC Driver 17 for SQL Server"_s) << "a driver not installed here stays chosen";
    ASSERT_EQ(list(dlg)->topLevelItemCount(), 1);
    // The list shows the profile's own spelling, not that of the last logon.
    EXPECT_EQ(list(dlg)->topLevelItem(0)->text(1), u"SRV.Sales"_s);
    EXPECT_EQ(namedChild<QComboBox>(dlg, u"cmbDriver"_s)->itemText(0), u"FreeTDS"_s);
}

TEST_F(LogonDialog, PickingProfilesFillsTheBoxes)
{
    writeProfile(u"DB000"_s, {{u"UserID"_s, QString()}, {u"Server"_s, u"corp"_s}, {u"Windows"_s, u"-1"_s}});
    writeProfile(u"DB001"_s, {{u"UserID"_s, u"sa"_s}, {u"Server"_s, u"srv"_s}, {u"Database"_s, u"db"_s},
                              {u"Comment"_s, u"c"_s}});
    Registry->OpenKey(RegistryPath(u"DATABASE\\DB001"_s), true);
    Registry->WriteBool(u"PassInKeyring"_s, true);
    Registry->CloseKey();
    secrets->write(u"DATABASE/DB001"_s, u"pw1"_s);

    TfrmLogon dlg(main.get());
    // Fills the boxes as if the user had typed, so that picking a profile has something to
    // replace.
    dlg.Prepare(QString(), u"typed"_s, u"typed-pw"_s, u"other"_s, QString());
    // The SQL login is picked before the Windows profile, so the second pick has a filled login
    // and password to clear.
    list(dlg)->setCurrentItem(list(dlg)->topLevelItem(1));
    EXPECT_EQ(dlg.values().UserID, u"sa"_s);
    EXPECT_EQ(dlg.values().Password, u"pw1"_s);
    EXPECT_EQ(dlg.values().DataBase, u"db"_s);
    EXPECT_EQ(dlg.values().Comment, u"c"_s);

    list(dlg)->setCurrentItem(list(dlg)->topLevelItem(0));
    EXPECT_TRUE(check(dlg, u"chkSQLWindow"_s)->isChecked());
    EXPECT_TRUE(dlg.values().UserID.isEmpty());
    EXPECT_TRUE(dlg.values().Password.isEmpty());
    EXPECT_FALSE(edit(dlg, u"txtUserID"_s)->isEnabled());
    EXPECT_EQ(dlg.values().Server, u"corp"_s);
    // The Windows profile needs only its server, so OK is on with both login boxes empty.
    EXPECT_TRUE(action(dlg, u"actOk"_s)->isEnabled());
}

TEST_F(LogonDialog, UpDownAndDeleteKeyReorderAndRemoveProfiles)
{
    // The user name equals the key, so the first column tells which profile a row holds.
    for (const QString& key : {u"DB000"_s, u"DB001"_s, u"DB002"_s})
        writeProfile(key, {{u"UserID"_s, key}, {u"Server"_s, u"srv"_s}});
    // Only DB001 gets a stored password, because it is the one deleted later.
    Registry->OpenKey(RegistryPath(u"DATABASE\\DB001"_s), true);
    Registry->WriteBool(u"PassInKeyring"_s, true);
    Registry->CloseKey();
    secrets->write(u"DATABASE/DB001"_s, u"pw"_s);

    TfrmLogon dlg(main.get());
    dlg.Prepare(QString(), QString(), QString(), QString(), QString());
    QTreeWidget* lst = list(dlg);
    lst->setCurrentItem(lst->topLevelItem(0));
    EXPECT_FALSE(action(dlg, u"actUp"_s)->isEnabled());
    // Two steps down take DB000 from the top to the end: DB001, DB002, DB000. The step up further
    // below gives DB001, DB000, DB002.
    action(dlg, u"actDown"_s)->trigger();
    action(dlg, u"actDown"_s)->trigger();
    EXPECT_EQ(lst->topLevelItem(2)->text(0), u"DB000"_s);
    EXPECT_TRUE(lst->topLevelItem(2)->isSelected()) << "the moved profile stays selected";
    EXPECT_FALSE(action(dlg, u"actDown"_s)->isEnabled());
    action(dlg, u"actUp"_s)->trigger();

    lst->setCurrentItem(lst->topLevelItem(0));   // DB001
    lst->setFocus();
    QTest::keyClick(lst, Qt::Key_Delete);
    EXPECT_EQ(lst->topLevelItemCount(), 2);
    EXPECT_FALSE(secrets->contents().contains(u"DATABASE/DB001"_s)) << "its password goes with it";
    // The profile is gone from the settings before SaveProfiles is called.
    EXPECT_EQ(LoadLogonProfiles().size(), 2) << "deleted at once";

    // With DB001 deleted, the moved list reads DB000, DB002, and loading must return that order.
    dlg.SaveProfiles(false);
    QStringList order;
    for (const TLogonProfile& p : LoadLogonProfiles())
        order << p.Key;
    EXPECT_EQ(order, (QStringList{u"DB000"_s, u"DB002"_s}));
}

TEST_F(LogonDialog, DemoFixtureLogsOnAndStoresTheProfile)
{
    // Environment variables belong to the whole process, so the old values are kept and put back
    // as soon as the dialog is done.
    const QByteArray oldAllow = qgetenv("QV_ALLOW_SCRIPTED");
    const QByteArray oldDir = qgetenv("QV_SCRIPTED_DIR");
    qputenv("QV_ALLOW_SCRIPTED", "1");
    qputenv("QV_SCRIPTED_DIR", QV_SOURCE_DIR "/demo");
    // Armed before ShowWindow, which blocks until the dialog has been answered.
    whenModal<TfrmLogon>([](TfrmLogon& dlg) {
        fill(dlg, u"sa"_s, u"pw"_s, u"scripted:demo-v13"_s);
        // The store box; without it the logon would leave neither a profile nor a password behind.
        check(dlg, u"chkSave"_s)->setChecked(true);
        namedChild<QPushButton>(dlg, u"btnOk"_s)->click();
    });
    const bool opened = TfrmLogon::ShowWindow(*main, QString(), QString(), QString(), QString(), false);
    qputenv("QV_ALLOW_SCRIPTED", oldAllow);
    qputenv("QV_SCRIPTED_DIR", oldDir);

    EXPECT_TRUE(opened);
    // The database box was left empty, so the name in the title comes from the session and not
    // from the input.
    EXPECT_EQ(windowTitles(), QStringList{u"オブジェクトリスト - sa @ scripted:demo-v13.Sales"_s}) << "sa's default database";
    const QList<TLogonProfile> stored = LoadLogonProfiles();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Server, u"scripted:demo-v13"_s);
    // No driver was chosen in the dialog; the stored one is the first entry of the driver box.
    EXPECT_EQ(stored[0].Driver, u"FreeTDS"_s);
    EXPECT_EQ(secrets->contents().value(u"DATABASE/DB000"_s), u"pw"_s);
    EXPECT_EQ(ReadLastLogon()->UserID, u"sa"_s);
}

TEST_F(LogonDialog, WithoutASecretServiceTheUserIsToldOnceAndNoPasswordKept)
{
    // Takes the place of the fixture's store. TearDown still restores the one that was there
    // before the test.
    SecretStore::setInstance(std::make_shared<MemorySecretStore>(false));
    const QByteArray oldAllow = qgetenv("QV_ALLOW_SCRIPTED");
    const QByteArray oldDir = qgetenv("QV_SCRIPTED_DIR");
    qputenv("QV_ALLOW_SCRIPTED", "1");
    qputenv("QV_SCRIPTED_DIR", QV_SOURCE_DIR "/demo");
    // Whatever message box comes up is noted and closed.
    QStringList told;
    // A repeating timer is used because the number of messages is what is being tested: one is
    // expected in the first run and none in the second. It is declared after the list it fills, so
    // it is destroyed first and cannot write to a list that is gone.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&told] {
        // The cast leaves the logon dialog alone when that is the active modal window.
        if (auto* box = qobject_cast<TqvMsgDialog*>(QApplication::activeModalWidget())) {
            told << box->message();
            box->button(IDOK)->click();
        }
    });
    closer.start(5);
    // Both logons must succeed. The missing secret service costs only the stored password, and the
    // user hears of it in the first run alone.
    for (int run = 0; run < 2; ++run) {
        whenModal<TfrmLogon>([](TfrmLogon& dlg) {
            fill(dlg, u"sa"_s, u"pw"_s, u"scripted:demo-v13"_s);
            check(dlg, u"chkSave"_s)->setChecked(true);
            namedChild<QPushButton>(dlg, u"btnOk"_s)->click();
        });
        EXPECT_TRUE(TfrmLogon::ShowWindow(*main, QString(), QString(), QString(), QString(), false));
    }
    qputenv("QV_ALLOW_SCRIPTED", oldAllow);
    qputenv("QV_SCRIPTED_DIR", oldDir);
    // Comparing the whole list checks the text and the count together, so a second message would
    // fail here.
    EXPECT_EQ(told, QStringList{PasswordStorageProblem()});
    const QList<TLogonProfile> stored = LoadLogonProfiles();
    // The second run logs on with the same values and must update the profile instead of adding
    // another.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_FALSE(stored[0].PasswordKept);
}

TEST_F(LogonDialog, FailedConnectShowsTheErrorAndReopensWithEverythingEntered)
{
    QString why;
    // The loopback server may not be available on this machine; the test is then skipped with the
    // reason.
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    quint16 closedPort = 0;
    {
        // The system picks a free port for the probe. The probe closes at the end of this block,
        // so nothing listens there and the connect below is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // SQL Server notation puts a comma between host and port.
    const QString server = u"127.0.0.1,%1"_s.arg(closedPort);
    const QString password = u" Secret-Pw "_s;
    QString error;
    TLogonValues reopened;
    // Three dialogs follow each other: logon, error message, logon again. Each handler is armed
    // before the click that leads to its dialog, because that click does not return until the
    // later ones are closed.
    whenModal<TfrmLogon>([&](TfrmLogon& dlg) {
        fill(dlg, u"sa"_s, password, server, u"Sales"_s);
        edit(dlg, u"txtComment"_s)->setText(u"note"_s);
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
            error = box.message();
            whenModal<TfrmLogon>([&](TfrmLogon& again) {
                // The values are copied out here, since the reopened dialog can be reached only
                // while it is up. Cancelling it then ends ShowWindow with false.
                reopened = again.values();
                namedChild<QPushButton>(again, u"btnCancel"_s)->click();
            });
            box.button(IDOK)->click();
        });
        namedChild<QPushButton>(dlg, u"btnOk"_s)->click();
    });
    EXPECT_FALSE(TfrmLogon::ShowWindow(*main, QString(), QString(), QString(), QString(), false));
    EXPECT_TRUE(error.contains(server)) << error.toStdString();
    // Searched without the outer spaces, so a trimmed password in the message would be found too.
    EXPECT_FALSE(error.contains(u"Secret-Pw"_s)) << "never the password";
    EXPECT_EQ(reopened.UserID, u"sa"_s);
    // Comes back with its spaces, so a second attempt sends what was first typed.
    EXPECT_EQ(reopened.Password, password);
    EXPECT_EQ(reopened.Server, server);
    EXPECT_EQ(reopened.DataBase, u"Sales"_s);
    EXPECT_EQ(reopened.Comment, u"note"_s);
    EXPECT_TRUE(windowTitles().isEmpty());
    EXPECT_FALSE(ReadLastLogon()) << "nothing is stored for a failed logon";
}

TEST_F(LogonDialog, LogsOnThroughFreeTdsWithThePasswordAsTyped)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    // The fixture supplies the answers this server gives to the object list window.
    TdsTestServer server(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fobject-tds.json"_s);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    whenModal<TfrmLogon>([&server](TfrmLogon& dlg) {
        fill(dlg, u"sa"_s, u" secret "_s, server.serverName());
        namedChild<QPushButton>(dlg, u"btnOk"_s)->click();
    });
    EXPECT_TRUE(TfrmLogon::ShowWindow(*main, QString(), QString(), QString(), QString(), false));
    EXPECT_EQ(windowTitles(), QStringList{u"オブジェクトリスト - sa @ "_s + server.serverName() + u".Sales"_s});
    // Read from the login the server received, so this covers the whole way from the box through
    // FreeTDS, spaces included.
    EXPECT_EQ(server.lastLogin().value(u"password"_s).toString(), u" secret "_s);
    // Closed here and not left to TearDown: the server is a local of this test and is destroyed
    // before TearDown runs, while the sessions would still be open.
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        qobject_cast<TfrmObject*>(sub->widget())->dmSQLServer()->Connection().close();
}

TEST_F(LogonDialog, InstallRegistersTheConnectCommand)
{
    // Before InstallLogon the main window has no opener for the command, which shows that the call
    // below is what registers it.
    EXPECT_FALSE(main->HasWindowOpener(u"actDBLogon"_s));
    InstallLogon(*main);
    EXPECT_TRUE(main->HasWindowOpener(u"actDBLogon"_s));
    EXPECT_TRUE(main->Action(u"actDBLogon"_s)->isEnabled());
    // Armed first, because the trigger opens the dialog and blocks until it is closed.
    whenModal<TfrmLogon>([](TfrmLogon& dlg) { namedChild<QPushButton>(dlg, u"btnCancel"_s)->click(); });
    main->Action(u"actDBLogon"_s)->trigger();
    // Cancelling the dialog must leave no object window behind.
    EXPECT_TRUE(windowTitles().isEmpty());
}

} // namespace flogon_test

// The principal list as a user drives it, over scripted connections: the passes over every
// database, batch deletes, Azure's tabs and script output into a temporary folder.
#include "controls/qvcomctrls.h"
#include "core/qvsub_options.h"
#include "core/qvsub_sqlutil.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/defform_fakes_test.h"
#include "security/fusrlist.h"
#include "security/fusrlist_sql.h"
#include "security/secscript_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_print.h"
#include "shell/shell_sql.h"
#include "support/msgboxrecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMdiArea>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTemporaryDir>

#include <optional>

namespace fusrlist_gui_test {

using namespace Qt::StringLiterals;

namespace {

const ServerKind kV13{13, false, 13};
// The scripted session finds its answers by statement text, so this has to match the query sent by
// the program character for character.
const QString kDatabasesSql = u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s;

// Builds one scripted answer with the columns c0, c1 and so on, all typed nvarchar. The number of
// columns is passed in, not taken from the rows, so an empty result still has its columns; it
// should equal the length of each row.
QJsonObject rowsEntry(const QString& sql, const QList<QStringList>& rows, int columns)
{
    QJsonArray cols;
    for (int i = 0; i < columns; ++i)
        cols << QJsonObject{{u"name"_s, u"c%1"_s.arg(i)}, {u"type"_s, u"nvarchar"_s}};
    QJsonArray data;
    for (const QStringList& row : rows)
        data << QJsonArray::fromStringList(row);
    return QJsonObject{{u"sql"_s, sql}, {u"columns"_s, cols}, {u"rows"_s, data}};
}

// The number matters where a test looks at the wording: 916 and 229 lead to the text about missing
// privileges, 942 and 208 to the one naming the failed read.
QJsonObject errorEntry(const QString& sql, const QString& message, int number = 15138)
{
    return QJsonObject{{u"sql"_s, sql},
                       {u"error"_s, QJsonObject{{u"number"_s, number}, {u"state"_s, u"42000"_s}, {u"message"_s, message}}}};
}

// The object list's logon on version 13 (database Sales, login sa, user and schema dbo), the
// databases given, then the entries.
QJsonObject fixtureWith(const QStringList& databases, const QJsonArray& entries)
{
    QList<QStringList> rows;
    for (const QString& d : databases)
        rows << QStringList{d};
    // Just the rows of the helper's entry are taken over, so the statement text passed to it plays
    // no part.
    QJsonObject all = answering(readDefFormFixture(u"defform-v13.json"_s), kDatabasesSql,
                                QJsonObject{{u"rows"_s, rowsEntry(QString(), rows, 1).value(u"rows"_s)}});
    // QJsonObject::value returns a copy, so entries appended here reach the fixture through the
    // insert further down and not before.
    QJsonArray statements = all.value(u"statements"_s).toArray();
    for (const QJsonValue& v : entries)
        statements << v;
    all.insert(u"statements"_s, statements);
    return all;
}

// The statement comes from the program's own SQL builder with the client's UTC offset, so the key
// follows the query when that changes. Logins belong to the server, hence no database name.
QJsonObject loginsOf(const ServerKind& server, const QList<QStringList>& rows)
{
    return rowsEntry(PrincipalListSql(UserListTab::Login, server, QString(), ClientUtcOffsetMinutes()), rows, 5);
}

// Before version 9 a user row has four values, without the default schema; from 9 on it has five.
// The rows passed in must have the matching length.
QJsonObject usersOf(const ServerKind& server, const QString& database, const QList<QStringList>& rows)
{
    return rowsEntry(PrincipalListSql(UserListTab::User, server, database, ClientUtcOffsetMinutes()), rows,
                     server.version < 9 ? 4 : 5);
}

// Joins the caption and the first sub item, as in dbo@A, so that one comparison covers the rows,
// their order and where they come from. A row without sub items gives an empty second half.
QStringList captions(const TqvListView& list)
{
    QStringList out;
    for (int r = 0; r < list.count(); ++r)
        out << list.item(r).caption + u'@' + list.item(r).subItems.value(0);
    return out;
}

QStringList selectedCaptions(const TqvListView& list)
{
    QStringList out;
    for (const int r : list.selectedRows())
        out << list.item(r).caption;
    return out;
}

// Where the screenshots go: beside the test executable, never into the source tree.
void screenshot(QWidget& window, const QString& name)
{
    // Fixed sizes keep the pictures comparable between runs. A window inside the MDI area needs
    // its own frame resized as well.
    window.window()->resize(1000, 500);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget()))
        sub->resize(900, 360);
    // Lets the pending resize, layout and paint events run before the window is grabbed.
    QCoreApplication::processEvents();
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
    // Saving a picture does not create its folder, so the folder is made first.
    QDir().mkpath(dir);
    window.grab().save(dir + name);
}

// connect() opens an object list over a scripted connection and leaves that connection's back end
// in script, where the tests count statements. A second connect() points script at the newer one.
// Tests that build a tracing connection themselves do not go through it, so script stays null
// there.
class UserListTest : public WindowTest {
protected:
    TfrmObject* connect(const QJsonObject& fixture, const QString& server = u"srv"_s)
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, server,
                                  std::make_unique<ScriptedConnection>(fixture, script));
    }
    // Calls of the object tree's rebuild (its version read) from `from` on.
    int treeRebuilds(std::size_t from) const
    {
        int n = 0;
        // The caller takes the number of calls before the action and passes it as the start, which
        // leaves out the rebuild done at logon.
        for (std::size_t i = from; i < script->calls().size(); ++i)
            n += script->calls()[i].sql == TreeVersionSql() ? 1 : 0;
        return n;
    }

    ScriptedBackEnd* script = nullptr;
};

// In the second column 2 is shown as a SQL Server login and 1 as a Windows login; True in the
// fourth is shown as denied. The first test checks these readings.
const QList<QStringList> kLogins{{u"sa"_s, u"2"_s, u"master"_s, u"False"_s, u"2020-01-01"_s},
                                 {u"DOM\\alice"_s, u"1"_s, u"Sales"_s, u"True"_s, u"2020-01-02"_s}};

} // namespace

TEST_F(UserListTest, AllDatabasesListEveryReadableDatabaseAndWarnOfTheOnesThatFail)
{
    const auto usersSql = [](const QString& database) {
        return PrincipalListSql(UserListTab::User, kV13, database, ClientUtcOffsetMinutes());
    };
    // The failing databases B and D stand between and after the readable ones. A pass that gave up
    // at the first error would lose the user of C.
    const QJsonObject fixture = fixtureWith(
        {u"A"_s, u"B"_s, u"C"_s, u"D"_s},
        {loginsOf(kV13, kLogins),
         usersOf(kV13, u"A"_s, {{u"dbo"_s, u"A"_s, u"sa"_s, u"dbo"_s, u"d"_s}, {u"ua"_s, u"A"_s, u"la"_s, u"dbo"_s, u"d"_s}}),
         errorEntry(usersSql(u"B"_s), u"The server principal \"sa\" is not able to access the database \"B\"."_s, 916),
         usersOf(kV13, u"C"_s, {{u"uc"_s, u"C"_s, u"lc"_s, u"dbo"_s, u"d"_s}}),
         errorEntry(usersSql(u"D"_s), u"Database 'D' cannot be opened because it is offline."_s, 942)});
    TfrmObject* owner = connect(fixture);
    TfrmUserList* w = TfrmUserList::Create(*owner, QString());
    EXPECT_EQ(w->windowTitle(), u"ユーザー情報 - sa @ srv.Sales"_s);
    EXPECT_EQ(w->ActiveTab(), UserListTab::Login);
    EXPECT_EQ(captions(*w->lstObject), (QStringList{u"sa@SQLServer ログイン"_s, u"DOM\\alice@Windows ログイン"_s}));
    // The session is logged on as sa, so that row gets the icon of the own login.
    EXPECT_EQ(w->lstObject->item(0).imageIndex, 119) << "the connection's own login";
    EXPECT_EQ(w->lstObject->item(1).subItems.value(2), u"拒否"_s);
    EXPECT_FALSE(w->cmbDatabase->isVisibleTo(w)) << "logins belong to no database";
    EXPECT_EQ(w->cmbDatabase->itemText(0), u"(すべて)"_s);
    screenshot(*w, u"fusrlist-logins.png"_s);

    EXPECT_THROW(TfrmUserList::Create(*owner, QString()), SilentAbort) << "one window per connection";

    // In place before the tab changes, because that change reads the users and raises the
    // warnings.
    MsgBoxRecorder boxes;
    // Index 0 is the entry for all databases checked above. It is chosen while the logins are
    // still shown, so the switch to the users already covers A to D.
    w->cmbDatabase->setCurrentIndex(0);
    w->SetActiveTab(UserListTab::User);
    EXPECT_TRUE(w->cmbDatabase->isVisibleTo(w));
    EXPECT_TRUE(w->lstObject->isVisibleTo(w->TabPage(UserListTab::User))) << "the one list moved onto the tab";
    // Two users from A and one from C, in the order of the databases; the failed reads add no
    // rows.
    EXPECT_EQ(captions(*w->lstObject), (QStringList{u"dbo@A"_s, u"ua@A"_s, u"uc@C"_s}));
    EXPECT_EQ(w->lstObject->item(0).imageIndex, 2) << "dbo of another database than the connection's";
    // One box for each failing database. The count is asserted because the lines below index into
    // the list.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.texts()[0], u"権限が不足している為、情報を表示する事が出来ません。\nデータベース: B\n"
                                u"The server principal \"sa\" is not able to access the database \"B\"."_s)
        << "a refusal blames the missing privileges and tells the server's reason";
    EXPECT_EQ(boxes.texts()[1], u"ユーザー一覧を読み込めませんでした。\nデータベース: D\n"
                                u"Database 'D' cannot be opened because it is offline."_s)
        << "any other failure says what was not read, not that privileges are missing";
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Warning);
    screenshot(*w, u"fusrlist-users-all.png"_s);
}

TEST_F(UserListTest, DeletingFiveUsersWithTwoRefusedRetriesThemAndKeepsThemSelected)
{
    QList<QStringList> users;
    QJsonArray entries{loginsOf(kV13, kLogins)};
    for (int i = 1; i <= 5; ++i) {
        const QString name = u"u%1"_s.arg(i);
        users << QStringList{name, u"Sales"_s, name, u"dbo"_s, u"d"_s};
        // The line break and the blank after it belong to the key, since the statement is looked
        // up by its whole text.
        const QString drop = u"use [Sales]\r\n DROP USER [%1]"_s.arg(name);
        entries << (i == 2 || i == 4 ? errorEntry(drop, u"The database principal owns a schema."_s)
                                     : QJsonObject{{u"sql"_s, drop}});
    }
    // This answer goes on naming all five users. That two rows are left after the delete therefore
    // comes from the window taking rows out, not from reading the list again.
    entries << usersOf(kV13, u"Sales"_s, users);
    TfrmObject* owner = connect(fixtureWith({u"master"_s, u"Sales"_s}, entries));
    TfrmUserList* w = TfrmUserList::Create(*owner, u"Sales"_s);
    EXPECT_EQ(w->cmbDatabase->currentText(), u"Sales"_s) << "the tree's database chosen";
    w->SetActiveTab(UserListTab::User);
    ASSERT_EQ(w->lstObject->count(), 5);
    w->lstObject->selectAll();
    // Starts as off, so that finding it on later proves that the tick in the question reached the
    // option.
    Option.DelErr = false;

    QString question;
    bool boxOffered = false;
    // Filled once the question has been answered, so it records the boxes that follow and not the
    // question. It also shows whether the question came up at all.
    std::optional<MsgBoxRecorder> boxes;
    // After the question every box is recorded (and dismissed).
    const auto confirm = [&](bool tick) {
        // tick is captured by value because the handler runs after confirm has returned; the
        // variables captured by reference belong to the test and outlive it.
        whenModal<TqvMsgDialog>([&, tick](TqvMsgDialog& box) {
            question = box.message();
            boxOffered = box.checkBoxes().size() == 1;
            // The box must be ticked before Yes is clicked, as the click ends the dialog.
            if (boxOffered && tick)
                box.checkBoxes()[0]->setChecked(true);
            box.button(IDYES)->click();
            boxes.emplace();
        });
    };
    std::size_t from = script->calls().size();
    confirm(true);
    w->actDelete->trigger();
    EXPECT_EQ(question, u"オブジェクトを削除しますか？"_s);
    EXPECT_TRUE(boxOffered);
    ASSERT_TRUE(boxes);
    EXPECT_EQ(boxes->texts(), QStringList{u"オブジェクトが削除されました。\n削除できなかったオブジェクト: 2 件\n"
                                          u"u2: The database principal owns a schema.\n"
                                          u"u4: The database principal owns a schema."_s});
    EXPECT_TRUE(Option.DelErr) << "the box is bound to the option";
    // u1, u3 and u5 are gone. The two refused users stay listed and selected, ready for another
    // try.
    EXPECT_EQ(captions(*w->lstObject), (QStringList{u"u2@Sales"_s, u"u4@Sales"_s}));
    EXPECT_EQ(selectedCaptions(*w->lstObject), (QStringList{u"u2"_s, u"u4"_s}));
    int drops = 0;
    // Counts the drops of u2 since the delete began: one from the first pass and one from the
    // retry make two.
    for (std::size_t i = from; i < script->calls().size(); ++i)
        drops += script->calls()[i].sql.contains(u"DROP USER [u2]"_s) ? 1 : 0;
    EXPECT_EQ(drops, 2) << "a second pass tried the refused ones again";
    // Three users were dropped, yet the object tree is rebuilt once for the whole batch.
    EXPECT_EQ(treeRebuilds(from), 1);

    // One item alone: its error shows, nothing else follows.
    w->lstObject->selectOnly(0);
    from = script->calls().size();
    // Ends the first recording before the next question opens, and lets the later check tell that
    // the second question really appeared.
    boxes.reset();
    confirm(false);
    w->actDelete->trigger();
    EXPECT_FALSE(boxOffered) << "no errors to ignore with one item";
    ASSERT_TRUE(boxes);
    ASSERT_EQ(boxes->boxes().size(), 1u);
    EXPECT_TRUE(boxes->texts()[0].contains(u"The database principal owns a schema."_s));
    EXPECT_EQ(boxes->boxes()[0].icon, QMessageBox::Critical);
    // Nothing was deleted, so there is no reason to rebuild the tree, and u2 keeps its selection.
    EXPECT_EQ(treeRebuilds(from), 0);
    EXPECT_EQ(selectedCaptions(*w->lstObject), QStringList{u"u2"_s});
}

TEST_F(UserListTest, ALoginThatCannotBeReadNamesTheReadAndStaysShut)
{
    struct Case {
        const char* why;
        bool fresh;          // 新規 instead of 開く on the listed login
        QString statement;   // its query id or text
        int number;
        QString message;
        QString told;
    };
    // This query is addressed by its full text, while the other cases use the query id
    // login.qryLogin.
    const QString defaultLanguage = u"select alias from master.dbo.syslanguages where langid = @@default_langid"_s;
    const QString noLanguages =
        u"The SELECT permission was denied on the object 'syslanguages', database 'mssqlsystemresource', schema 'sys'."_s;
    // The expected text has three parts: what could not be read, which window did not open, and
    // the server's message. With error 229 the first part gives way to the sentence about missing
    // privileges; 208 keeps the name of the read.
    const Case cases[] = {
        {"the login's properties", false, u"login.qryLogin"_s, 208, u"Invalid object name 'sys.sql_logins'."_s,
         u"ログイン app のプロパティを読み込めませんでした。\nログイン app を開けませんでした。\n"
         u"Invalid object name 'sys.sql_logins'."_s},
        {"a permission error blames the rights", false, u"login.qryLogin"_s, 229, noLanguages,
         u"権限が不足している為、情報を表示する事が出来ません。\nログイン app を開けませんでした。\n"_s + noLanguages},
        {"a new login's default language", true, defaultLanguage, 208, u"Invalid object name 'master.dbo.syslanguages'."_s,
         u"既定の言語を読み込めませんでした。\n新しいログインを開けませんでした。\n"
         u"Invalid object name 'master.dbo.syslanguages'."_s},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QJsonArray entries{loginsOf(kV13, {{u"app"_s, u"2"_s, u"master"_s, u"False"_s, u"2020-01-01"_s}})};
        QFile login(testDataDir() + u"/security/fixtures/login.json"_s);
        ASSERT_TRUE(login.open(QIODevice::ReadOnly));
        for (const QJsonValue& v : QJsonDocument::fromJson(login.readAll()).object().value(u"statements"_s).toArray())
            entries << v;
        const QJsonObject error{{u"number"_s, c.number}, {u"state"_s, u"42000"_s}, {u"message"_s, c.message}};
        // The refusal is laid over the finished fixture, after the entries of login.json have been
        // added, so it covers the statement whichever part brought it in. A new server name in
        // each round, srv-login1 to srv-login3, keeps the connections apart.
        TfrmObject* owner = connect(answering(fixtureWith({u"master"_s, u"Sales"_s}, entries), c.statement,
                                              QJsonObject{{u"error"_s, error}}),
                                    u"srv-login%1"_s.arg(++n));
        TfrmUserList* w = TfrmUserList::Create(*owner, QString());
        ASSERT_EQ(w->lstObject->count(), 1);
        w->lstObject->selectOnly(0);
        // Brings the actions in line with the new selection. Triggering a disabled QAction does
        // nothing, and no box would appear.
        w->UpdateActions();
        MsgBoxRecorder boxes;
        (c.fresh ? w->actNew : w->actOpen)->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{c.told});
        // A window closed with deleteLater exists until its deferred delete event is handled.
        // Sending those events now keeps a window already on its way out from being taken for one
        // that stayed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            EXPECT_FALSE(sub->widget()->inherits("TfrmLogin")) << "no login window stays";
    }
}

TEST_F(UserListTest, ARefusedDatabaseListIsNamedAndTheListDoesNotOpen)
{
    const QString offline = u"Database 'master' cannot be opened because it is offline."_s;
    // The logon reads the databases once; the list's own read is refused.
    TfrmObject* owner = connect(answeringAfterTheFirst(
        fixtureWith({u"master"_s, u"Sales"_s}, {}), kDatabasesSql,
        QJsonObject{{u"error"_s, QJsonObject{{u"number"_s, 942}, {u"state"_s, u"42000"_s}, {u"message"_s, offline}}}}));
    // Counted once the object list is open, so the comparison at the end concerns the principal
    // list alone.
    const int before = int(main->mdiArea()->subWindowList().size());
    MsgBoxRecorder boxes;
    EXPECT_THROW(TfrmUserList::Create(*owner, QString()), SilentAbort) << "told once: the opener adds nothing";
    EXPECT_EQ(boxes.texts(),
              QStringList{u"データベースの一覧を読み込めませんでした。\nユーザー情報を開けませんでした。\n"_s + offline});
    // The half-made window has to be really gone before the windows are counted again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(int(main->mdiArea()->subWindowList().size()), before);
}

TEST_F(UserListTest, ARefusedDropNamesThePrincipalItCouldNotDrop)
{
    const QString loggedIn = u"Could not drop login 'app' as the user is currently logged in."_s;
    TfrmObject* owner = connect(fixtureWith(
        {u"master"_s, u"Sales"_s}, {loginsOf(kV13, {{u"app"_s, u"2"_s, u"master"_s, u"False"_s, u"2020-01-01"_s}}),
                                    errorEntry(u"DROP LOGIN [app]"_s, loggedIn, 15434)}));
    TfrmUserList* w = TfrmUserList::Create(*owner, QString());
    ASSERT_EQ(w->lstObject->count(), 1);
    w->lstObject->selectOnly(0);
    w->UpdateActions();
    // As in the batch delete, recording starts after Yes, so the question is not among the texts
    // compared below.
    std::optional<MsgBoxRecorder> boxes;
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& question) {
        question.button(IDYES)->click();
        boxes.emplace();
    });
    w->actDelete->trigger();
    ASSERT_TRUE(boxes);
    // A single refused item gives one box that names the login and then quotes the server, without
    // the summary used for several items.
    EXPECT_EQ(boxes->texts(), QStringList{u"ログイン app を削除できませんでした。\n"_s + loggedIn});
    EXPECT_EQ(w->lstObject->count(), 1) << "the login stays listed";
}

TEST_F(UserListTest, Version8DropsAUserOutsideTheTransaction)
{
    Option.AutoTran = true;
    ForcedDBVersion = 8;
    // The version in use is 8, while the third value stays 13 as on the scripted server; the SQL
    // built here must match what the window asks under the forced version.
    const ServerKind v8{8, false, 13};
    // Here the denied column holds 0 where the version 13 rows hold False. It must still be shown
    // as allowed, which is checked below.
    const QList<QStringList> logins{{u"sa"_s, u"2"_s, u"master"_s, u"0"_s, u"d"_s}};
    QJsonObject fixture = fixtureWith({u"master"_s, u"Sales"_s},
                                      {loginsOf(v8, logins), usersOf(v8, u"Sales"_s, {{u"u1"_s, u"Sales"_s, u"u1"_s, u"d"_s}}),
                                       QJsonObject{{u"sql"_s, u"use [Sales]\r\n EXEC sp_revokedbaccess [u1]"_s}}});
    auto trace = std::make_shared<SessionTrace>();
    TfrmObject* owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv8"_s,
                                           std::make_unique<TracingConnection>(fixture, trace));
    TfrmUserList* w = TfrmUserList::Create(*owner, QString());
    EXPECT_FALSE(w->pagUsrList->isTabVisible(int(UserListTab::Schema))) << "no schemas before 9";
    EXPECT_EQ(w->lstObject->item(0).subItems.value(2), u"許可"_s);
    // The database is chosen before the tab is changed, so the users are read for Sales, the one
    // user list this fixture answers.
    w->cmbDatabase->setCurrentIndex(w->cmbDatabase->findText(u"Sales"_s));
    w->SetActiveTab(UserListTab::User);
    ASSERT_EQ(w->lstObject->count(), 1);
    w->lstObject->selectOnly(0);
    Connection& db = owner->dmSQLServer()->Connection();
    // Makes sure that a transaction is open, so the first expected step is a commit whatever the
    // logon left behind.
    if (!db.inTransaction())
        db.startTransaction();
    const qsizetype from = trace->steps.size();
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) {
        box.button(IDYES)->click();
        answer(IDOK);
    });
    w->actDelete->trigger();
    QStringList steps;
    // Looks at the steps since the mark and keeps the commit, the drop and the begin. The drop has
    // to stand between the other two, and afterwards the session is in a transaction again.
    for (const QString& step : trace->steps.mid(from)) {
        if (step == u"commit"_s || step == u"begin"_s || step.contains(u"sp_revokedbaccess"_s))
            steps << step;
    }
    EXPECT_EQ(steps, (QStringList{u"commit"_s, u"use [Sales]\r\n EXEC sp_revokedbaccess [u1]"_s, u"begin"_s}));
    EXPECT_EQ(w->lstObject->count(), 0);
}

TEST_F(UserListTest, AzureHidesServerRolesDisablesTheDatabaseBoxAndListsLoginsOnlyInMaster)
{
    const ServerKind azure{12, true, 12};
    // The one user query answered is that for Sales, the database the connection works in.
    const QString users = PrincipalListSql(UserListTab::User, azure, u"Sales"_s, ClientUtcOffsetMinutes());
    QJsonObject fixture = fixtureWith({u"master"_s, u"Sales"_s},
                                      {rowsEntry(users, {{u"app"_s, u"Sales"_s, u"app"_s, u"dbo"_s, u"d"_s}}, 5)});
    fixture = withValue(fixture, EditionSql(), u"SQL Azure"_s);
    TfrmObject* owner = connect(fixture, u"x.database.windows.net"_s);
    // The checks below mean something only if the session counts as Azure, so the test stops here
    // if it does not.
    ASSERT_TRUE(owner->IsAzure());
    TfrmUserList* w = TfrmUserList::Create(*owner, QString());
    EXPECT_FALSE(w->pagUsrList->isTabVisible(int(UserListTab::SRole)));
    EXPECT_FALSE(w->pagUsrList->isTabVisible(int(UserListTab::Login))) << "the connection works in Sales";
    // On other servers the window opens on the logins. With that tab hidden it has to start on the
    // users.
    EXPECT_EQ(w->ActiveTab(), UserListTab::User);
    // The box is locked although master is among the databases: the list stays with the
    // connection's own.
    EXPECT_FALSE(w->cmbDatabase->isEnabled());
    EXPECT_EQ(captions(*w->lstObject), QStringList{u"app@Sales"_s});
    w->lstObject->selectOnly(0);
    EXPECT_FALSE(w->actOpen->isEnabled()) << "Azure users are opened only from master";
    EXPECT_FALSE(w->actNew->isEnabled());
    // Deleting remains possible where opening and creating are not, so the three actions must be
    // enabled separately.
    EXPECT_TRUE(w->actDelete->isEnabled());
}

TEST_F(UserListTest, ScriptOutputWritesEachPrincipalAndEachDatabasesPermissionFileAnew)
{
    // The names test how file names are made: one has a backslash, one a slash, and a/b without
    // its slash becomes ab, which is the third name.
    const QList<QStringList> inA{{u"DOM\\alice"_s, u"A"_s, u"l1"_s, u"dbo"_s, u"d"_s},
                                 {u"a/b"_s, u"A"_s, u"l2"_s, u"dbo"_s, u"d"_s},
                                 {u"ab"_s, u"A"_s, u"l3"_s, u"dbo"_s, u"d"_s}};
    TfrmObject* owner = connect(fixtureWith({u"A"_s, u"C"_s},
                                            {loginsOf(kV13, kLogins), usersOf(kV13, u"A"_s, inA),
                                             usersOf(kV13, u"C"_s, {{u"uc"_s, u"C"_s, u"l4"_s, u"dbo"_s, u"d"_s}})}));
    TfrmUserList* w = TfrmUserList::Create(*owner, QString());
    w->cmbDatabase->setCurrentIndex(0);
    w->SetActiveTab(UserListTab::User);
    ASSERT_EQ(w->lstObject->count(), 4);

    // The writers and the options are global to the program. These copies are put back at the end
    // so that later tests find them as they were.
    const ScriptWriterRegistry writers = ScriptWriters();
    const ScriptWriterRegistry resources = ResourceScriptWriters();
    const TScriptOption options = ScriptOption;
    const auto writer = [](const QString& what) {
        return [what](Connection&, const ScriptRequest& r, const ScriptEnv&, ScriptSink& sink) {
            sink.write(u"-- %1 %2.%3\r\n"_s.arg(what, r.database, r.name));
            return ScriptWriteResult::written();
        };
    };
    ScriptWriters().add(2, writer(u"user"_s));
    ResourceScriptWriters().add(3, writer(u"grant"_s));
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    // Takes the place of the option dialog: it supplies the temporary folder and returns true to
    // go on, so no dialog waits for the user.
    SetScriptOptionPrompt([root](TfrmObject&, QString& path, QString&) {
        path = root;
        return true;
    });
    // With these settings each principal goes to a file under its database and USER, and the
    // grants of a database are gathered in its _GRANT.SQL.
    ScriptOption.OneScript = false;
    ScriptOption.Dir = true;
    ScriptOption.Grant = true;
    ScriptOption.GrantMode = 2;
    QDir().mkpath(root + u"A"_s);
    // A file left from before. The line in it must be missing after the run, while the grants of
    // the three users of A must all be there: the file is begun anew once per run and then
    // appended to.
    QFile stale(root + u"A/_GRANT.SQL"_s);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("-- an earlier run\r\n");
    // Closed before the run, so that the old line is on disk and the file is not held open.
    stale.close();

    w->lstObject->selectAll();
    MsgBoxRecorder boxes;
    w->actScript->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u"スクリプトが出力されました。"_s});
    const auto read = [&](const QString& path) {
        // The byte order mark is removed so the texts compare plainly. A file that is not there
        // reads as (missing), which tells it apart from an empty one.
        QFile f(root + path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)) : u"(missing)"_s;
    };
    EXPECT_EQ(read(u"A/USER/DOMalice.SQL"_s), u"-- user A.DOM\\alice\r\n"_s) << "the backslash makes no folder";
    EXPECT_EQ(read(u"A/USER/ab.SQL"_s), u"-- user A.a/b\r\n-- user A.ab\r\n"_s) << "two names meeting in one file";
    EXPECT_EQ(read(u"C/USER/uc.SQL"_s), u"-- user C.uc\r\n"_s);
    EXPECT_EQ(read(u"A/_GRANT.SQL"_s), u"-- grant A.DOM\\alice\r\n-- grant A.a/b\r\n-- grant A.ab\r\n"_s);
    EXPECT_EQ(read(u"C/_GRANT.SQL"_s), u"-- grant C.uc\r\n"_s);
    // Everything was written, so the selection is cleared; the second run below relies on that.
    EXPECT_TRUE(w->lstObject->selectedRows().isEmpty());

    // A principal the server will not describe is named with the server's text.
    ScriptWriters().add(2, [](Connection&, const ScriptRequest&, const ScriptEnv&, ScriptSink&) {
        return ScriptWriteResult::failed(u"VIEW DEFINITION permission denied"_s);
    });
    // Rows 0 to 2 are the users of A, so row 3 is uc of C, the single item of this run.
    w->lstObject->setSelected(3, true);
    MsgBoxRecorder refused;
    w->actScript->trigger();
    // The closing message still appears, followed by the number of failures and a line made of
    // database, name and reason.
    EXPECT_EQ(refused.texts(), QStringList{u"スクリプトが出力されました。\n\n出力できなかったオブジェクト: 1 件\n"
                                           u"C.uc: VIEW DEFINITION permission denied"_s});

    ScriptWriters() = writers;
    ResourceScriptWriters() = resources;
    ScriptOption = options;
    // Takes the prompt out again, since it holds the path of a temporary folder that is removed
    // when the test ends.
    SetScriptOptionPrompt({});
}

} // namespace fusrlist_gui_test

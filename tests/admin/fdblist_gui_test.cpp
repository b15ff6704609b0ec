// The database list as a user reads it and runs its commands, over a scripted connection.
#include "adminwindow_test.h"
#include "admin/fdblist.h"
#include "controls/qvcomctrls.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/schema/schemawindow_test.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_print.h"
#include "shell/fobject_print_fakes_test.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace fdblist_gui_test {

using namespace Qt::StringLiterals;

namespace {

const QString kFixtures = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/");

// Returns one line that holds just the object's name, so a test can read from the output file
// which databases were written and in what order.
class FakeScripts final : public IObjectScriptSource {
public:
    QString OutputScript(TfrmObject&, const ObjectScriptRequest& request) override
    {
        return u"CREATE DATABASE "_s + request.ObjectName + u"\r\ngo\r\n"_s;
    }
};

// Opens a main window with one connection to the database Sales, and gives the tests helpers that
// find rows by name and read back the statements sent.
class DatabaseList : public WindowTest {
protected:
    void SetUp() override
    {
        // Has to come first: the connection is created in the main window that the base class sets
        // up.
        WindowTest::SetUp();
        owner = connectTo(u"srv"_s, listFixture());
        // Many tests rest on Sales being the logon database, for its image, the skipped offline
        // command and the refused delete, so a fixture that logs on elsewhere stops them here.
        ASSERT_EQ(owner->g_DataBase, u"Sales"_s);
    }
    static QJsonObject listFixture() { return logonFixtureWith({kFixtures + u"dblist-v13.json"_s}); }
    // The login is the same each time. Tests that open a second connection pass another server
    // name and usually a fixture with one answer changed.
    TfrmObject* connectTo(const QString& server, const QJsonObject& fixture)
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, server,
                                  std::make_unique<FixtureConnection>(fixture, script));
    }
    // Finds a row by its exact caption and gives -1 if it is not listed. Look it up again after a
    // command, since a deleted database shifts the rows below it.
    int row(const TfrmDbList& w, const QString& name) const
    {
        for (int r = 0; r < w.lstDataBase->count(); ++r)
            if (w.lstDataBase->item(r).caption == name)
                return r;
        return -1;
    }
    // Replaces the selection; the order of the names makes no difference, as the commands work
    // down the list. The actions are refreshed at once because trigger() does nothing on a
    // disabled action.
    void select(TfrmDbList& w, const QStringList& names) const
    {
        w.lstDataBase->clearSelection();
        for (const QString& name : names)
            w.lstDataBase->setSelected(row(w, name), true);
        w.UpdateActions();
    }
    QStringList captions(const TfrmDbList& w) const
    {
        QStringList out;
        for (int r = 0; r < w.lstDataBase->count(); ++r)
            out << w.lstDataBase->item(r).caption;
        return out;
    }
    // Answers the question with Yes, then records every box after it.
    void confirm(std::unique_ptr<MsgBoxRecorder>& boxes)
    {
        // The recorder is made inside the handler, just before the click, so the question itself
        // is not recorded but the boxes that follow are. If the question never appears, the
        // pointer stays null, which the tests check.
        whenModal<TqvMsgDialog>([&boxes](TqvMsgDialog& question) {
            boxes = std::make_unique<MsgBoxRecorder>();
            question.button(IDYES)->click();
        });
    }
    // Finds the text anywhere in a statement, not only at its start: "set offline" is at the end
    // of what it matches. The result keeps the order of sending.
    QStringList sent(const QString& prefix) const
    {
        QStringList out;
        for (const ScriptedCall& call : script->calls())
            if (call.sql.contains(prefix))
                out << call.sql;
        return out;
    }

    // Set by the FixtureConnection made in connectTo, which is handed this member; sent() reads
    // the statements through it.
    ScriptedBackEnd* script = nullptr;
    TfrmObject* owner = nullptr;
};

} // namespace

// One window over a fixture with an online, an offline, a locked and an oddly named database. Cell
// 3 of a row is the user count and cell 4 the collation.
TEST_F(DatabaseList, ListsEveryDatabaseWithItsImageAndUsers)
{
    TfrmDbList* w = TfrmDbList::Create(*owner);
    EXPECT_EQ(w->windowTitle(), u"データベース情報 - sa @ srv.Sales"_s);
    // Capitals come before small letters, so a]b follows Sales and stands before master.
    EXPECT_EQ(captions(*w), (QStringList{u"Locked"_s, u"Old"_s, u"Sales"_s, u"a]b"_s, u"master"_s}))
        << "sorted by name as the list compares texts";
    const auto at = [&](const QString& name) { return w->lstDataBase->item(row(*w, name)); };
    EXPECT_EQ(at(u"Sales"_s).imageIndex, 116);
    EXPECT_EQ(at(u"master"_s).imageIndex, 1);
    EXPECT_EQ(at(u"Old"_s).imageIndex, 118);
    EXPECT_EQ(at(u"master"_s).subItems.value(3), u"3"_s);
    EXPECT_EQ(at(u"a]b"_s).subItems.value(3), u"1"_s) << "a \"]\" in the name is doubled";
    EXPECT_EQ(at(u"Old"_s).subItems.value(3), QString()) << "no count for an offline database";
    EXPECT_EQ(at(u"Locked"_s).subItems.value(3), QString()) << "a refused count leaves its cell only";
    // The count is a query of its own for each database, so its refusal leaves the other cells of
    // the row filled.
    EXPECT_EQ(at(u"Locked"_s).subItems.value(4), u"Japanese_CI_AS"_s);
    select(*w, {u"Old"_s});
    w->subWindow()->resize(880, 420);
    saveAdminScreenshot(*w, u"fdblist.png"_s);
    // The first window is still open for this connection, so a second one is refused by an
    // exception that shows no message.
    EXPECT_THROW(TfrmDbList::Create(*owner), SilentAbort);
    EXPECT_TRUE(script->failures().isEmpty()) << script->failures().join(u'\n').toStdString();
}

// The error number decides the headline: 229 is a refused permission and blames the rights, 207 is
// another failure and says only that the list could not be read. The server's own message follows
// in both cases.
TEST_F(DatabaseList, AFailedReadBlamesRightsOnlyForAPermissionError)
{
    struct Case {
        const char* why;
        int number;
        QString message;
        QString told;
    };
    const Case cases[] = {
        {"refused", 229, u"The SELECT permission was denied on the object 'databases'."_s,
         u"権限が不足している為、情報を表示する事が出来ません。\nThe SELECT permission was denied on the object 'databases'."_s},
        {"failed otherwise", 207, u"Invalid column name 'state_desc'."_s,
         u"データベース一覧を読み込めませんでした。\nInvalid column name 'state_desc'."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QJsonObject error{{u"number"_s, c.number}, {u"state"_s, u"42000"_s}, {u"message"_s, c.message}};
        // The number goes into the server name, so each case has a connection of its own with the
        // failing answer in place.
        TfrmObject* other = connectTo(u"srv%1"_s.arg(c.number),
                                      answering(listFixture(), u"dblist.databases"_s, QJsonObject{{u"error"_s, error}}));
        // Must exist before the window is created, because the list is read, and the box shown,
        // during Create.
        MsgBoxRecorder boxes;
        TfrmDbList* w = TfrmDbList::Create(*other);
        EXPECT_EQ(boxes.texts(), QStringList{c.told});
        // The window still opens after the failed read, with an empty list.
        EXPECT_EQ(w->lstDataBase->count(), 0);
    }
}

// Each case makes one query of the opening fail, and the headline names the part that query
// belongs to. Error 916 falls on the same query as 942 but is a permission error, so the headline
// speaks of the rights.
TEST_F(DatabaseList, OpeningADatabaseWhosePartCannotBeReadNamesThePartAndOpensNoWindow)
{
    struct Case {
        const char* why;
        QString query;
        int number;
        QString message;
        QString headline;
    };
    const QString offline = u"Database 'Sales' cannot be opened because it is offline."_s;
    const QString noEntry =
        u"The server principal \"sa\" is not able to access the database \"Sales\" under the current security context."_s;
    const Case cases[] = {
        {"the files of a database the session cannot enter", u"db.qryDataFile"_s, 942, offline,
         u"データベース Sales のファイル情報を読み込めませんでした。"_s},
        {"the options", u"db.qryOption"_s, 208, u"Invalid object name 'sys.databases'."_s,
         u"データベース Sales のオプションを読み込めませんでした。"_s},
        {"a permission error blames the rights", u"db.qryDataFile"_s, 916, noEntry,
         u"権限が不足している為、情報を表示する事が出来ません。"_s},
        {"the choices the window is built on", u"db.logins"_s, 208, u"Invalid object name 'master..syslogins'."_s,
         u"所有者、照合順序などの選択肢を読み込めませんでした。"_s},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QJsonObject error{{u"number"_s, c.number}, {u"state"_s, u"42000"_s}, {u"message"_s, c.message}};
        // Both fixtures are needed: one answers for the list, the other for the window of a single
        // database.
        TfrmObject* other = connectTo(u"srv-open%1"_s.arg(++n),
                                      answering(logonFixtureWith({kFixtures + u"dblist-v13.json"_s,
                                                                  kFixtures + u"database-v13.json"_s}),
                                                c.query, QJsonObject{{u"error"_s, error}}));
        TfrmDbList* w = TfrmDbList::Create(*other);
        select(*w, {u"Sales"_s});
        // Made only after the list is open, so it holds just the boxes that come from opening the
        // database.
        MsgBoxRecorder boxes;
        w->actOpen->trigger();
        // One box with three parts: what could not be read, which database was not opened and the
        // server's message. A second box for the same failure would fail the comparison.
        EXPECT_EQ(boxes.texts(), QStringList{c.headline + u"\nデータベース Sales を開けませんでした。\n"_s + c.message});
        // A window dropped by deleteLater is still there until this event is delivered, and would
        // be counted below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int windows = 0;
        // Compared by class name, since the list windows of this and the earlier cases are still
        // open and must not be counted.
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            windows += sub->widget() && sub->widget()->inherits("Tfrmdb") ? 1 : 0;
        EXPECT_EQ(windows, 0);
    }
}

// The selection is worked through in list order: Old, Sales, a]b. Sales is the logon database and
// gives only a message, and a]b after it still goes offline.
TEST_F(DatabaseList, OfflineSkipsTheConnectionDatabaseAndGoesOn)
{
    TfrmDbList* w = TfrmDbList::Create(*owner);
    select(*w, {u"a]b"_s, u"Sales"_s, u"Old"_s});
    MsgBoxRecorder boxes;
    w->actOffline->trigger();
    EXPECT_TRUE(boxes.texts().contains(u"接続時に選択したDBはオフライン出来ません。"_s)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(sent(u"set offline"_s),
              (QStringList{u"use [master]\r\nalter database [Old] set offline"_s,
                           u"use [master]\r\nalter database [a]]b] set offline"_s}));
}

// Old goes offline, Sales shows its box, and the key pressed then stops the run before a]b. What
// has already been done is not taken back.
TEST_F(DatabaseList, EscStopsTheBatchAfterTheCurrentDatabase)
{
    TfrmDbList* w = TfrmDbList::Create(*owner);
    select(*w, {u"Old"_s, u"Sales"_s, u"a]b"_s});
    // The box about the connection database comes second: Esc pressed while it is answered
    // lets no further database go offline.
    whenModal<TqvMsgDialog>([w](TqvMsgDialog& box) {
        box.button(box.defaultButtonId())->click();
        // Posted, not sent, so the key waits in the queue until the batch looks for it between two
        // databases.
        QCoreApplication::postEvent(w->lstDataBase, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QThread::msleep(100);   // past the poll's rate limit: the next poll reads the key
    });
    w->actOffline->trigger();
    EXPECT_EQ(sent(u"set offline"_s), QStringList{u"use [master]\r\nalter database [Old] set offline"_s});
}

// The edition query answers "SQL Azure", which turns the connection into an Azure one, and its
// database is Sales, not master. Commands on the server as a whole are disabled, while opening a
// database stays possible.
TEST_F(DatabaseList, AzureOutsideMasterOffersNoServerCommands)
{
    TfrmObject* azure = TfrmObject::Create(
        *main, u"Sales"_s, u"sa"_s, u"pw"_s, u"x.database.windows.net"_s,
        std::make_unique<FixtureConnection>(
            withValue(logonFixtureWith({kFixtures + u"dblist-v13.json"_s}), EditionSql(), u"SQL Azure"_s), script));
    ASSERT_TRUE(azure->IsAzure());
    TfrmDbList* w = TfrmDbList::Create(*azure);
    EXPECT_EQ(w->listEnv().server.azure, true);
    select(*w, {u"Old"_s});
    EXPECT_FALSE(w->actNew->isEnabled());
    EXPECT_FALSE(w->actDelete->isEnabled());
    // Copy is an Azure command, so it is shown here, but it cannot be used outside master.
    EXPECT_TRUE(w->actCopy->isVisible());
    EXPECT_FALSE(w->actCopy->isEnabled());
    for (QAction* a : {w->actOnline, w->actOffline, w->actBackup, w->actDetach, w->actShrink})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(w->actOpen->isEnabled());
}

// Old and a]b are dropped in the first pass and leave the list. Locked fails, is tried once more
// on its own, and only then is its error shown.
TEST_F(DatabaseList, DeleteRetriesAFailureThenTellsItWithoutCompletion)
{
    TfrmDbList* w = TfrmDbList::Create(*owner);
    select(*w, {u"a]b"_s, u"Locked"_s, u"Old"_s});
    std::unique_ptr<MsgBoxRecorder> boxes;
    confirm(boxes);
    w->actDelete->trigger();
    ASSERT_TRUE(boxes);
    EXPECT_EQ(captions(*w), (QStringList{u"Locked"_s, u"Sales"_s, u"master"_s}));
    EXPECT_EQ(sent(u"drop database [Locked]"_s).size(), 2) << "a second pass retries it alone";
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains(u"currently in use"_s));
    // The completion message is held back as soon as one database could not be deleted.
    EXPECT_FALSE(boxes->texts().contains(u"データベースが削除されました。"_s));
    // The backup history is deleted before each attempt: three times in the first pass and once
    // more for the retry of Locked makes four.
    EXPECT_EQ(sent(u"sp_delete_database_backuphistory"_s).size(), 4);
}

// The history goes first and the drop depends on it. When it fails for Old, no drop is sent for
// that database, while a]b is deleted as usual.
TEST_F(DatabaseList, AFailedHistoryDeletionSaysTheDatabaseWasKept)
{
    TfrmObject* other =
        connectTo(u"srv2"_s, failing(listFixture(), u"exec msdb.dbo.sp_delete_database_backuphistory @database_name = N'Old'"_s));
    TfrmDbList* w = TfrmDbList::Create(*other);
    select(*w, {u"Old"_s, u"a]b"_s});
    std::unique_ptr<MsgBoxRecorder> boxes;
    confirm(boxes);
    w->actDelete->trigger();
    ASSERT_TRUE(boxes);
    EXPECT_EQ(boxes->texts(), QStringList{u"permission denied\nデータベース Old は削除されていません。"_s})
        << "told once its retry alone failed too";
    EXPECT_TRUE(sent(u"drop database [Old]"_s).isEmpty());
    EXPECT_EQ(captions(*w), (QStringList{u"Locked"_s, u"Old"_s, u"Sales"_s, u"master"_s}));
}

// The whole selection is checked before the first statement. Old stands before Sales in the list,
// and still it is not dropped.
TEST_F(DatabaseList, TheLogonDatabaseAnywhereInTheSelectionStopsTheDelete)
{
    TfrmDbList* w = TfrmDbList::Create(*owner);
    select(*w, {u"Old"_s, u"Sales"_s});
    std::unique_ptr<MsgBoxRecorder> boxes;
    confirm(boxes);
    w->actDelete->trigger();
    ASSERT_TRUE(boxes);
    EXPECT_EQ(boxes->texts(), QStringList{u"ログインデータベースは削除できません。"_s});
    EXPECT_TRUE(sent(u"drop database"_s).isEmpty());
}

// The names are selected as master, a]b, Old, but the file has them from top to bottom of the
// list.
TEST_F(DatabaseList, ScriptOutputToOneFileKeepsTheSelectionOrder)
{
    SetObjectScriptSource(std::make_shared<FakeScripts>());
    const QString file = QDir(home.path()).filePath(u"all.sql"_s);
    {
        QFile stale(file);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // Content from an earlier run: if the output were appended to the file, this text would
        // show up in the comparison.
        stale.write("left from before");
    }
    // Takes the place of the options dialog. It sets the global options and the path as a user
    // would, and returning true lets the output go on.
    SetScriptOptionPrompt([file](TfrmObject&, QString& path, QString&) {
        ScriptOption.OneScript = true;
        ScriptOption.Grant = false;
        path = file;
        return true;
    });
    // Copied before the command runs, since the prompt changes the global options only when it is
    // called.
    const TScriptOption saved = ScriptOption;
    TfrmDbList* w = TfrmDbList::Create(*owner);
    select(*w, {u"master"_s, u"a]b"_s, u"Old"_s});
    EXPECT_TRUE(w->actScript->isEnabled());
    MsgBoxRecorder boxes;
    w->actScript->trigger();
    // The script source, the prompt and the options are global, so they are put back before the
    // checks: a failed ASSERT leaves the test at once and would hand them on to the next one.
    SetObjectScriptSource(nullptr);
    SetScriptOptionPrompt(nullptr);
    ScriptOption = saved;
    EXPECT_EQ(boxes.texts(), QStringList{u"スクリプトが出力されました。"_s});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).toUtf8(),
              QByteArray("CREATE DATABASE Old\r\ngo\r\nCREATE DATABASE a]b\r\ngo\r\nCREATE DATABASE master\r\ngo\r\n"))
        << "in list order, the stale file replaced";
}

// A database whose script could not be made gets no file and stays selected; the closing
// message names it with the reason, and one written without a part with that part's.
TEST_F(DatabaseList, ScriptOutputNamesEachDatabaseNotWrittenWithItsReason)
{
    // Two kinds of trouble: an entry in failures yields no script at all, one in skipped yields a
    // script that lacks a part.
    auto scripts = std::make_shared<ScriptsWithFailures>();
    scripts->failures.insert(u"Old"_s, u"Database 'Old' cannot be opened because it is offline."_s);
    scripts->skipped.insert(u"master"_s, u"files: VIEW SERVER STATE permission was denied."_s);
    SetObjectScriptSource(scripts);
    QTemporaryDir out;
    SetScriptOptionPrompt([&out](TfrmObject&, QString& path, QString&) {
        ScriptOption.OneScript = false;
        ScriptOption.Dir = false;
        ScriptOption.Grant = false;
        // With one file per database the path is a folder, so it ends in a separator to which the
        // file name is added.
        path = out.path() + u'/';
        return true;
    });
    const TScriptOption saved = ScriptOption;
    TfrmDbList* w = TfrmDbList::Create(*owner);
    select(*w, {u"master"_s, u"Old"_s, u"Sales"_s});
    MsgBoxRecorder boxes;
    w->actScript->trigger();
    SetObjectScriptSource(nullptr);
    SetScriptOptionPrompt(nullptr);
    ScriptOption = saved;
    // The completion and both lists of problems share a single box, so the user is not led through
    // one message per database.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.texts().front(),
              u"スクリプトが出力されました。\n\n出力できなかったオブジェクト: 1 件\n"
              u"Old: Database 'Old' cannot be opened because it is offline.\n\n"
              u"一部を出力できなかったオブジェクト: 1 件\nmaster: files: VIEW SERVER STATE permission was denied."_s);
    EXPECT_EQ(boxes.boxes().front().icon, QMessageBox::Warning);
    // Sorted without regard to case, so the result does not depend on the order in which the
    // folder is listed. Old must be missing, while master has its file despite the missing part.
    QStringList files = QDir(out.path()).entryList(QDir::Files);
    files.sort(Qt::CaseInsensitive);
    EXPECT_EQ(files, (QStringList{u"master.SQL"_s, u"Sales.SQL"_s}));
    // The databases that were written are deselected, so running the command again repeats only
    // the failed one.
    EXPECT_EQ(w->lstDataBase->selectedRows(), QList<int>{row(*w, u"Old"_s)});
}

// The list cannot outlive the connection it reads from. QPointer turns null when the window is
// destroyed, so the last check sees real deletion and not just hiding.
TEST_F(DatabaseList, ClosingTheLastConnectionClosesTheWindow)
{
    QPointer<TfrmDbList> w = TfrmDbList::Create(*owner);
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (sub->widget() == owner)
            sub->close();
    // Closing one window can post the deletion of another, and deferred deletes are delivered here
    // only by the explicit call, so the loop goes round a few times.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(w);
}

} // namespace fdblist_gui_test

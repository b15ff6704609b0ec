// The restore window as a user fills and runs it, over a scripted connection whose backup
// files answer RESTORE HEADERONLY and FILELISTONLY.
#include "adminwindow_test.h"
#include "admin/frestore.h"
#include "admin/fbackup_load.h"
#include "admin/frestore_build.h"
#include "admin/frestore_load.h"
#include "admin/fserverpath.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/schema/schemawindow_test.h"
#include "platform/db/dbconnection.h"
#include "shell/ddlroad_fakes_test.h"
#include "shell/dsqlserver.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "support/cellbutton.h"
#include "support/msgboxrecorder.h"
#include "support/objecttest.h"
#include "support/tdsserver/tdstestserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace frestore_gui_test {

using namespace Qt::StringLiterals;

namespace {

const QString kFixtures = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/");
// The server's backup folder with "MSSQL\Backup" turned into "MSSQL\Data", as RestoreDataFolder
// does it. The trailing backslash lets the expectations append the bare file name.
const QString kData = u"C:\\Program Files\\MSSQL13.MSSQLSERVER\\MSSQL\\Data\\"_s;

// Starts at row 1 because row 0 holds the headings of the set and file grids. The list of backup
// files has no heading row and is read from row 0 with Cells instead.
QStringList column_(const TqvStringGrid& grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid.RowCount(); ++r)
        out << grid.Cells(col, r);
    return out;
}

// Gives each test a logged-on owner window over a scripted connection and replaces the services
// that take the finished script, so that 実行 records a request instead of restoring anything. The
// helpers drive the backup file grid through its editor, its button and the keyboard, because much
// of what is tested depends on how an edit ends.
class RestoreWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        SetServices(&services);
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<FixtureConnection>(
                                       logonFixtureWith({kFixtures + u"restore-v13.json"_s}), script));
    }
    void TearDown() override
    {
        // services is a member of the fixture, so the pointer handed out in SetUp is withdrawn
        // before the fixture goes away.
        SetServices(nullptr);
        WindowTest::TearDown();
    }
    // The file dialog of row's "…" button, clicked as a user clicks it, answers path.
    static void choose(TfrmRestore& w, int row, const QString& path)
    {
        ASSERT_NE(openCellEditor(*w.grdBackupFile, 0, row), nullptr);
        // The answer is set up before the click, since the dialog opens from within the click and
        // has to be closed for the test to go on.
        answerWhenActive<ServerPathDialog>([path](ServerPathDialog& d) {
            EXPECT_EQ(d.windowTitle(), u"復元対象ファイルの選択"_s);
            d.txtPath->setText(path);
            d.btnOK->click();
        });
        clickCellButton(*w.grdBackupFile);
    }

    // Types text into row's cell as a user does: Enter opens the editor, the keys go into it;
    // the editor stays open.
    static void type(TfrmRestore& w, int row, const QString& text)
    {
        QApplication::setActiveWindow(w.window());
        w.activateWindow();
        w.grdBackupFile->setFocus();
        w.grdBackupFile->setCurrentCell(0, row);
        QTest::keyClick(w.grdBackupFile, Qt::Key_Return);
        TqvInplaceEditor* editor = w.grdBackupFile->InplaceEditor();
        ASSERT_TRUE(editor && w.grdBackupFile->isEditorShowing());
        // Typing then replaces the cell's old text instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    // Enter in the open editor stores its text, as the user ends an edit.
    static void endEdit(TfrmRestore& w)
    {
        QTest::keyClick(w.grdBackupFile->InplaceEditor(), Qt::Key_Return);
        // Lets work that the end of the edit has queued run before the caller looks at boxes and
        // grids.
        QCoreApplication::processEvents();
    }
    // A mouse click on the bar's 実行 button, which takes no focus from the grid.
    static void clickExec(TfrmRestore& w)
    {
        // The action itself could be triggered, but a real click on its visible button is what
        // leaves the cell's editor open and focused, so that 実行 has to deal with the unfinished
        // edit.
        for (QObject* shown : w.btnExec->associatedObjects()) {
            if (auto* button = qobject_cast<QToolButton*>(shown); button && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                QCoreApplication::processEvents();
                return;
            }
        }
        // Without this a missing button would go unnoticed in the tests that expect no request.
        ADD_FAILURE() << "no button shows 実行";
    }

    ScriptedBackEnd* script = nullptr;
    TfrmObject* owner = nullptr;
    // requests collects the scripts handed over by 実行, and outcome is the result the window is
    // told; NotRun stands for a preview the user cancelled.
    RecordingServices services;
};

} // namespace

TEST_F(RestoreWindow, ABackupFileListsItsSetsAndProposesFiles)
{
    TfrmRestore* w = TfrmRestore::ShowWindow(*owner, u"Target"_s);
    EXPECT_EQ(w->windowTitle(), u"復元 - sa @ srv.Sales"_s);
    EXPECT_EQ(w->cmbDatabase->currentText(), u"Target"_s);
    EXPECT_FALSE(w->grpBackupSet->isEnabled()) << "nothing is read before a file is named";
    // An owner has one restore window at a time, so a second call is given up while the first is
    // open. Tests that open several in a loop must therefore close and delete the previous one.
    EXPECT_THROW(TfrmRestore::ShowWindow(*owner, QString()), SilentAbort);

    choose(*w, 0, u"C:\\bak\\a.bak"_s);
    EXPECT_EQ(column_(*w->grdBackupSet, 1), (QStringList{u"SalesFull"_s, u"SalesDiff"_s}));
    EXPECT_EQ(column_(*w->grdBackupSet, 2), (QStringList{u"データベース"_s, u"データベースの差分"_s}));
    // Row 2 is the differential set, as row 0 holds the headings: sets read from a file start out
    // ticked.
    EXPECT_TRUE(w->grdBackupSet->GetChecked(0, 2));
    EXPECT_EQ(w->cmbDatabase->currentText(), u"Sales"_s) << "the target becomes the set's database";
    w->btnColInsertClick();
    // a2.bak is accepted next to a.bak, whereas b.bak in the next test is refused as belonging to
    // another backup.
    choose(*w, 1, u"C:\\bak\\a2.bak"_s);
    // The names are built from Sales, the target taken over from the set, and not from the Target
    // the window was opened with.
    EXPECT_EQ(column_(*w->grdDatabaseFile, 1),
              (QStringList{kData + u"Sales.mdf"_s, kData + u"Sales_0.ndf"_s, kData + u"Sales_1.ndf"_s,
                           kData + u"Sales_log_0.ldf"_s}));
    saveAdminScreenshot(*w, u"frestore-select.png"_s);
    w->pagRestore->setCurrentWidget(w->tabOption);
    saveAdminScreenshot(*w, u"frestore-option.png"_s);

    // RESTORE cannot run inside a user transaction, so the window has to commit an open one before
    // it hands the script over. One is opened here to make that commit visible at the end of the
    // test.
    owner->dmSQLServer()->Connection().startTransaction();
    services.outcome = DdlOutcome::NotRun;
    w->btnExec->trigger();
    ASSERT_EQ(services.requests.size(), 1u);
    const QStringList& script = services.requests[0].script;
    // Proves that the window adds nothing to what the builder makes of its form. The literal
    // comparison after it catches a mistake that both sides would share.
    EXPECT_EQ(script, restoreStatements(w->form()));
    // Index 4 is the first set's WITH line, after use, go, RESTORE and FROM. NORECOVERY shows that
    // the differential set still follows.
    EXPECT_EQ(script.value(4), u"WITH FILE = 1, NORECOVERY, MOVE N'Sales' TO N'"_s + kData
                                   + u"Sales.mdf', MOVE N'Sales_2' TO N'"_s + kData + u"Sales_0.ndf', MOVE N'Sales_3' TO N'"_s
                                   + kData + u"Sales_1.ndf', MOVE N'Sales_log' TO N'"_s + kData
                                   + u"Sales_log_0.ldf', NOUNLOAD, STATS = 10"_s);
    EXPECT_EQ(services.requests[0].objName, u"Sales"_s);
    EXPECT_FALSE(owner->dmSQLServer()->Connection().inTransaction())
        << "a cancelled preview still commits what was open";
}

// A second file of another backup, or one named twice, is refused whether chosen through the
// cell's button or typed, and the row gets its text back; refused at 実行, nothing runs.
TEST_F(RestoreWindow, AFileOfAnotherSetIsRefusedAndTheRowRestored)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "chosen");
        TfrmRestore* w = TfrmRestore::ShowWindow(*owner, QString());
        choose(*w, 0, u"C:\\bak\\a.bak"_s);
        w->btnColInsertClick();
        // thenExec matters only for typed text, where the click on 実行 ends the edit; a chosen path
        // is already checked when its dialog closes.
        const auto name = [&](const QString& path, bool thenExec) {
            if (!typed)
                return choose(*w, 1, path);
            type(*w, 1, path);
            if (thenExec)
                clickExec(*w);
            else
                endEdit(*w);
        };
        MsgBoxRecorder boxes;
        name(u"C:\\bak\\b.bak"_s, false);
        EXPECT_EQ(boxes.texts(), QStringList{u"異なるバックアップセットのファイルを指定することはできません。"_s});
        EXPECT_EQ(w->grdBackupFile->Cells(0, 1), QString());
        boxes.clear();
        // The trailing blank must not make it a different file: paths are compared trimmed, so
        // this is row 0 again.
        name(u"C:\\bak\\a.bak "_s, true);
        EXPECT_EQ(boxes.texts(), QStringList{u"同一ファイルを指定することはできません。"_s});
        EXPECT_EQ(w->grdBackupFile->Cells(0, 1), QString());
        EXPECT_TRUE(services.requests.empty());
        w->close();
        // The deletion that close() posted is carried out now instead of waiting for an event
        // loop; otherwise ShowWindow in the next pass could still meet the old window and give up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RestoreWindow, AFileWithoutASetOfTheKindLeavesNothingToRestore)
{
    TfrmRestore* w = TfrmRestore::ShowWindow(*owner, u"Logs"_s);
    // The file holds only a log backup, while a new window starts with the database kind. The read
    // succeeds but lists nothing, and that empties the target as well, unlike a failed read, which
    // keeps it.
    choose(*w, 0, u"C:\\bak\\logs.bak"_s);
    EXPECT_EQ(w->cmbDatabase->currentText(), QString());
    EXPECT_FALSE(w->grdBackupSet->isEnabled());
    // The target has to be typed again, because a missing target is refused before missing sets
    // and would hide the message wanted here.
    w->cmbDatabase->setEditText(u"Logs"_s);
    MsgBoxRecorder boxes;
    w->btnExec->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u"復元可能なバックアップセットがありません。"_s});
    EXPECT_TRUE(services.requests.empty());

    // The same file now has something to offer: the sets on view are those that RestoreKindLists
    // admits for the chosen kind.
    w->rdoRestoreType->button(int(RestoreKind::Log))->click();
    EXPECT_EQ(column_(*w->grdBackupSet, 1), QStringList{u"LogOnly"_s});
    EXPECT_TRUE(w->grdBackupSet->isEnabled());
}

TEST_F(RestoreWindow, TheStateFollowsTheKind)
{
    TfrmRestore* w = TfrmRestore::ShowWindow(*owner, u"Sales"_s);
    choose(*w, 0, u"C:\\bak\\a.bak"_s);
    w->rdoRestoreState->button(int(RestoreState::Standby))->click();
    EXPECT_TRUE(w->txtStandbyFile->isEnabled());
    // Put together from the server's default backup folder, "ROLLBACK_UNDO_", the target and
    // ".bak".
    EXPECT_EQ(w->txtStandbyFile->text(),
              u"C:\\Program Files\\MSSQL13.MSSQLSERVER\\MSSQL\\Backup\\ROLLBACK_UNDO_Sales.bak"_s)
        << "the server's folder and the target keep their case";
    // A file restore does not allow standby, so changing the kind sets the state back to Recovery
    // and locks the standby box. Choosing standby afterwards is answered with a message and falls
    // back to Recovery too.
    w->rdoRestoreType->button(int(RestoreKind::Files))->click();
    EXPECT_EQ(w->state(), RestoreState::Recovery);
    EXPECT_FALSE(w->txtStandbyFile->isEnabled());
    MsgBoxRecorder boxes;
    w->rdoRestoreState->button(int(RestoreState::Standby))->click();
    EXPECT_EQ(boxes.texts(),
              QStringList{u"ファイル・グループの復元において、このオプションを指定することはできません。"_s});
    EXPECT_EQ(w->state(), RestoreState::Recovery);
}

TEST_F(RestoreWindow, TheStandbyFileGoesAsTypedAndABlankOneIsRefused)
{
    TfrmRestore* w = TfrmRestore::ShowWindow(*owner, u"Sales"_s);
    choose(*w, 0, u"C:\\bak\\a.bak"_s);
    w->cmbDatabase->setEditText(u"Sales2"_s);
    w->rdoRestoreState->button(int(RestoreState::Standby))->click();
    services.outcome = DdlOutcome::NotRun;

    // Choosing standby has already filled in a proposed path, so blanks must be set over it to
    // reach the refusal.
    w->txtStandbyFile->setText(u"   "_s);
    MsgBoxRecorder boxes;
    w->btnExec->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u"スタンバイファイルを指定して下さい。"_s});
    // The refusal names the page of the faulty field, and the window turns to it so that the user
    // sees the box to fill in.
    EXPECT_EQ(w->pagRestore->currentWidget(), w->tabOption);
    EXPECT_TRUE(services.requests.empty());

    // Typed as a user would, key by key: the box must not change the case.
    w->txtStandbyFile->clear();
    QTest::keyClicks(w->txtStandbyFile, u" /var/opt/mssql/Undo/Rollback_Sales.bak "_s);
    w->btnExec->trigger();
    ASSERT_EQ(services.requests.size(), 1u);
    // Keeps the WITH lines alone, one per ticked set: the first must stay NORECOVERY, and only the
    // second carries the standby file.
    const QStringList withs = services.requests[0].script.filter(u"WITH "_s);
    ASSERT_EQ(withs.size(), 2);
    // The blanks typed around the path are gone and its capitals kept, which matters on a server
    // whose file names are case-sensitive. The two spaces before STANDBY come from the builder.
    EXPECT_TRUE(withs[1].startsWith(u"WITH FILE = 2,  STANDBY = N'/var/opt/mssql/Undo/Rollback_Sales.bak', MOVE "_s))
        << withs[1].toStdString();
}

// The cell's "…" starts in the server's default folder: a folder the server will not tell is
// named with its text, and no dialog opens.
TEST_F(RestoreWindow, ARefusedDefaultFolderIsNamedAtTheCellsButton)
{
    const QString regread = u"xp_instance_regread() returned error 2, 'The system cannot find the file specified.'"_s;
    // The error is put ahead of the normal fixture's answers and concerns the folder query alone,
    // so the logon and the opening of the window still succeed and only the button fails.
    const QJsonObject fixture =
        answeredFirst(logonFixtureWith({kFixtures + u"restore-v13.json"_s}),
                      {QJsonObject{{u"id"_s, u"backup.folder"_s}, {u"error"_s, fixtureError(22001, u"42000"_s, regread)}}});
    TfrmObject* refusing = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"refusing"_s,
                                              std::make_unique<FixtureConnection>(fixture, script));
    TfrmRestore* w = TfrmRestore::ShowWindow(*refusing, u"Sales"_s);
    ASSERT_NE(openCellEditor(*w->grdBackupFile, 0, 0), nullptr);
    MsgBoxRecorder boxes(true);
    clickCellButton(*w->grdBackupFile);
    EXPECT_EQ(boxes.texts(), QStringList{u"既定のバックアップフォルダーを読み込めませんでした。\n"_s + regread});
    EXPECT_TRUE(boxes.dialogs().isEmpty()) << boxes.dialogs().join(u", "_s).toStdString();
}

// A session the server dropped refuses the commit that must come before RESTORE: told as the
// restore that did not run, with the driver's text.
TEST_F(RestoreWindow, ARunThatCannotStartNamesTheDatabaseNotRestored)
{
    TfrmRestore* w = TfrmRestore::ShowWindow(*owner, u"Sales"_s);
    choose(*w, 0, u"C:\\bak\\a.bak"_s);
    Connection& db = owner->dmSQLServer()->Connection();
    // The dropped session is noticed at the commit, so there must be a transaction to commit; one
    // that is already open is used as it is.
    if (!db.inTransaction())
        db.startTransaction();
    script->setFault(ScriptedBackEnd::Fault::Dropped);
    MsgBoxRecorder boxes;
    w->btnExec->trigger();
    // Cleared before the checks, so that whatever the window and its owner still send while
    // closing does not meet the fault as well.
    script->setFault(ScriptedBackEnd::Fault::None);
    // One box for the whole failure, with the restore that did not happen first and the driver's
    // reason below it. The assertion stops the test before first() is called on an empty list.
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.texts().first().startsWith(u"データベース Sales を復元できませんでした。\n"_s))
        << boxes.texts().first().toStdString();
    EXPECT_TRUE(boxes.texts().first().contains(u"Communication link failure"_s)) << boxes.texts().first().toStdString();
}

TEST_F(RestoreWindow, ALinuxServersFolderIsJoinedWithItsOwnSeparator)
{
    TfrmObject* linux = TfrmObject::Create(
        *main, u"Sales"_s, u"sa"_s, u"pw"_s, u"linux"_s,
        std::make_unique<FixtureConnection>(logonFixtureWith({kFixtures + u"paths-linux.json"_s}), script));
    TfrmRestore* w = TfrmRestore::ShowWindow(*linux, u"Sales"_s);
    ASSERT_NE(openCellEditor(*w->grdBackupFile, 0, 0), nullptr);
    QString start;
    answerWhenActive<ServerPathDialog>([&](ServerPathDialog& d) {
        start = d.txtPath->text();
        d.btnOK->click();
    });
    clickCellButton(*w->grdBackupFile);
    // With no file named yet, the dialog proposes the default folder joined with the target and
    // ".bak". OK takes it unchanged, so this is also the file whose sets are read next.
    EXPECT_EQ(start, u"/var/opt/mssql/data/Sales.bak"_s);
    // The Linux folder does not contain "MSSQL\Backup", so RestoreDataFolder leaves it alone and
    // the database files are proposed in the same folder as the backups.
    EXPECT_EQ(column_(*w->grdDatabaseFile, 1),
              (QStringList{u"/var/opt/mssql/data/Sales.mdf"_s, u"/var/opt/mssql/data/Sales_log_0.ldf"_s}));
    w->rdoRestoreState->button(int(RestoreState::Standby))->click();
    EXPECT_EQ(w->txtStandbyFile->text(), u"/var/opt/mssql/data/ROLLBACK_UNDO_Sales.bak"_s);
    QString dialogStart;
    // Cancelled after noting where it starts: the standby dialog must open on the path already in
    // the box, not on the bare folder.
    whenModal<ServerPathDialog>([&](ServerPathDialog& d) {
        dialogStart = d.txtPath->text();
        d.btnCancel->click();
    });
    w->btnStandbyFileClick();
    EXPECT_EQ(dialogStart, u"/var/opt/mssql/data/ROLLBACK_UNDO_Sales.bak"_s);
    services.outcome = DdlOutcome::NotRun;
    w->btnExec->trigger();
    ASSERT_EQ(services.requests.size(), 1u);
    EXPECT_TRUE(matchesGolden(services.requests[0].script.join(u"\r\n"_s), QStringLiteral(QV_TEST_DATA_DIR),
                              u"restore-linux"_s));
}

TEST_F(RestoreWindow, EveryFilesSetsAreListedUnnamedOnesByPositionEachRestoredFromItsFile)
{
    TfrmObject* files = TfrmObject::Create(
        *main, u"Sales"_s, u"sa"_s, u"pw"_s, u"files"_s,
        std::make_unique<FixtureConnection>(logonFixtureWith({kFixtures + u"restore-files-v13.json"_s}), script));
    TfrmRestore* w = TfrmRestore::ShowWindow(*files, u"Sales"_s);
    MsgBoxRecorder boxes;
    w->grdBackupFile->setRowCount(2);
    // The blanks around both paths must be cut off before the files are read and again in the
    // script.
    w->grdBackupFile->setCells(0, 0, u" /bak/full.bak"_s);
    w->grdBackupFile->setCells(0, 1, u"/bak/diff.bak "_s);
    // Clicked once both rows are filled, so that the lists are read for the two files together.
    // The kind itself does not change by it.
    w->rdoRestoreType->button(int(RestoreKind::Database))->click();
    // The set in full.bak was made without a name and is shown by its position, as
    // RestoreSetCaption words it; an empty cell would leave the user nothing to tell it by.
    EXPECT_EQ(column_(*w->grdBackupSet, 1), (QStringList{u"(名前なし: 位置 1)"_s, u"SalesDiff"_s}));
    EXPECT_TRUE(w->grdBackupSet->isEnabled());
    w->grdDatabaseFile->setCells(1, 1, u" /var/opt/mssql/data/Sales_new.mdf "_s);
    services.outcome = DdlOutcome::NotRun;
    w->btnExec->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    ASSERT_EQ(services.requests.size(), 1u);
    // The recorded script has each set read from the file it was found in, where two files of one
    // striped backup would both stand in every FROM.
    EXPECT_TRUE(matchesGolden(services.requests[0].script.join(u"\r\n"_s), QStringLiteral(QV_TEST_DATA_DIR),
                              u"restore-sets-by-file"_s));
    EXPECT_TRUE(script->failures().isEmpty()) << script->failures().join(u'\n').toStdString();
}

TEST_F(RestoreWindow, AFailedReadIsToldOnceAndKeepsTheTypedTarget)
{
    TfrmObject* files = TfrmObject::Create(
        *main, u"Sales"_s, u"sa"_s, u"pw"_s, u"files"_s,
        std::make_unique<FixtureConnection>(logonFixtureWith({kFixtures + u"restore-files-v13.json"_s}), script));
    TfrmRestore* w = TfrmRestore::ShowWindow(*files, u"Mine"_s);
    w->activateWindow();
    w->grdBackupFile->setFocus();
    MsgBoxRecorder boxes;
    // Choosing the same unreadable file again must read it again and report it again, but once per
    // attempt: the number of boxes has to equal the attempt.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        choose(*w, 0, u"/bak/missing.bak"_s);
        ASSERT_EQ(boxes.texts().size(), attempt) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(boxes.texts().last(), u"バックアップセットを読み込めませんでした。\nCannot open backup device '/bak/missing.bak'. "
                                        u"Operating system error 2(The system cannot find the file specified.)."_s);
        // Only a read that succeeds may change the target, so the name given at the start survives
        // both failures.
        EXPECT_EQ(w->cmbDatabase->currentText(), u"Mine"_s);
        EXPECT_FALSE(w->grdBackupSet->isEnabled());
    }
}

// A path typed into the file cell is read as a chosen one: when the edit ends, or at the
// latest before 実行 decides; an unreadable one is told once with the server's text. A read
// at 実行 that renames the target stops it, so that no restore goes to a database unseen.
TEST_F(RestoreWindow, ATypedPathIsReadAsAChosenOne)
{
    const QString unreadable = u"バックアップセットを読み込めませんでした。\nCannot open backup device 'C:\\bak\\missing.bak'. "
                               u"Operating system error 2(The system cannot find the file specified.)."_s;
    const QString renamed = u"復元先データベースをバックアップセットのデータベース Sales にしました。確認してから実行して下さい。"_s;
    struct Case {
        const char* why;
        QString target;
        QString typed;
        bool enter;             // Enter ends the edit before 実行; else 実行 itself does
        QStringList afterEdit;  // the boxes once Enter has ended the edit
        QStringList afterExec;  // the boxes 実行 adds
        bool runs;
        QString targetAfter;
    };
    // The second and third cases differ only in the target. With Sales the read changes nothing
    // the user has seen, so 実行 goes on; with Target it renames the database and stops. In the
    // first case Enter has already shown the new name, so 実行 runs without asking.
    const Case cases[] = {
        {"Enter", u"Target"_s, u" C:\\bak\\a.bak"_s, true, {}, {}, true, u"Sales"_s},
        {"実行 straight after typing", u"Sales"_s, u"C:\\bak\\a.bak"_s, false, {}, {}, true, u"Sales"_s},
        {"実行 straight after typing, the target renamed", u"Target"_s, u"C:\\bak\\a.bak"_s, false, {}, {renamed},
         false, u"Sales"_s},
        {"an unreadable file, 実行 straight after typing", u"Target"_s, u"C:\\bak\\missing.bak"_s, false, {},
         {unreadable}, false, u"Target"_s},
        {"an unreadable file, Enter: 実行 asks again", u"Target"_s, u"C:\\bak\\missing.bak"_s, true, {unreadable},
         {unreadable}, false, u"Target"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // services lives as long as the test, so requests from the previous pass would otherwise
        // be counted in this one.
        services.requests.clear();
        services.outcome = DdlOutcome::NotRun;
        TfrmRestore* w = TfrmRestore::ShowWindow(*owner, c.target);
        MsgBoxRecorder boxes{MsgBoxRecorder::AnswerWithReturn{}};
        type(*w, 0, c.typed);
        if (c.enter) {
            endEdit(*w);
            EXPECT_EQ(boxes.texts(), c.afterEdit);
        }
        // Drops what Enter has already reported, so that afterExec holds only the boxes 実行 adds.
        boxes.clear();
        clickExec(*w);
        EXPECT_EQ(boxes.texts(), c.afterExec);
        // An unread list still has one blank row under its headings, so first() is valid there and
        // yields an empty text. A target of Sales afterwards marks the cases in which the read
        // succeeded.
        EXPECT_EQ(column_(*w->grdBackupSet, 1).first(), c.targetAfter == u"Sales"_s ? u"SalesFull"_s : QString());
        ASSERT_EQ(services.requests.size(), c.runs ? 1u : 0u);
        if (c.runs) {
            // contains compares whole lines, so this also shows that the blank typed before the
            // path in the first case is gone and that no second file has slipped in.
            EXPECT_TRUE(services.requests[0].script.contains(u"FROM DISK = N'C:\\bak\\a.bak'"_s))
                << services.requests[0].script.join(u'|').toStdString();
        }
        EXPECT_EQ(w->cmbDatabase->currentText(), c.targetAfter);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The cell's button over a typed path: a chosen file replaces it unread; a cancelled dialog
// leaves the typed path, which is then read as if the edit had ended.
TEST_F(RestoreWindow, TheButtonOverATypedPathReadsOneFileOnce)
{
    // Counts the header reads of one file over everything the connection has been sent so far. The
    // total runs on across the passes, so the test compares it with the number taken before
    // typing.
    const auto headerReads = [this](const QString& file) {
        qsizetype n = 0;
        for (const ScriptedCall& call : script->calls())
            n += call.sql.startsWith(u"restore headeronly from disk = N'"_s + file + u"'"_s) ? 1 : 0;
        return n;
    };
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "chosen");
        TfrmRestore* w = TfrmRestore::ShowWindow(*owner, QString());
        MsgBoxRecorder boxes;
        const qsizetype missingBefore = headerReads(u"C:\\bak\\missing.bak"_s);
        type(*w, 0, u"C:\\bak\\missing.bak"_s);
        whenModal<ServerPathDialog>([&](ServerPathDialog& d) {
            // The other path is entered even when the dialog is then cancelled, to show that
            // Cancel drops it and the typed text stays in the cell.
            d.txtPath->setText(u"C:\\bak\\a.bak"_s);
            (cancel ? d.btnCancel : d.btnOK)->click();
        });
        w->grdBackupFileEditButtonClick();
        QCoreApplication::processEvents();
        // With OK the typed path is replaced before anyone reads it: no read and no message. With
        // Cancel the edit counts as ended, so the missing file is read once and its error told
        // once.
        EXPECT_EQ(headerReads(u"C:\\bak\\missing.bak"_s) - missingBefore, cancel ? 1 : 0);
        EXPECT_EQ(boxes.texts().size(), cancel ? 1 : 0) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(w->grdBackupFile->Cells(0, 0), cancel ? u"C:\\bak\\missing.bak"_s : u"C:\\bak\\a.bak"_s);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RestoreWindow, TheOptionsPageWithoutAFileGoesBack)
{
    TfrmRestore* w = TfrmRestore::ShowWindow(*owner, u"Sales"_s);
    w->pagRestore->setCurrentWidget(w->tabOption);
    EXPECT_EQ(w->pagRestore->currentWidget(), w->tabSelect);
    // Clicked on the tab as a user clicks it, the focus in the file list: each click goes
    // back, and the tab bar marks the page shown.
    w->grdBackupFile->setFocus();
    QTabBar* bar = w->pagRestore->tabBar();
    // Repeated because the window's way back happens while the tab bar is still handling the
    // click; a bar and page that drift apart may show it only at the next click on the same tab.
    for (int click = 0; click < 4; ++click) {
        SCOPED_TRACE(click);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pagRestore->indexOf(w->tabOption)).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(w->pagRestore->currentWidget(), w->tabSelect);
        // The tab bar keeps a current index of its own, so checking the page alone would miss a
        // bar that still marks the options tab.
        EXPECT_EQ(bar->currentIndex(), w->pagRestore->indexOf(w->pagRestore->currentWidget()))
            << "the tab bar marks the page shown";
    }
}

TEST_F(RestoreWindow, OnFreeTdsEverySetButTheLastIsRestoredWithoutRecovery)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    // The recording services are taken out, so 実行 really sends its script, here over FreeTDS to a
    // local test server.
    SetServices(nullptr);
    // Without the preview the script runs at once, and without the automatic close its window
    // stays open until closeLog below shuts it.
    Option.ShowDDL = false;
    Option.CloseDDL = false;
    const QString file = u"C:\\bak\\a.bak"_s;
    const QString folder = u"C:\\SQL\\MSSQL\\Backup"_s;
    const auto column = [](const QString& name, const QString& type) {
        return QJsonObject{{u"name"_s, name}, {u"type"_s, type}};
    };
    QJsonArray header;
    for (const QString& name : {u"BackupName"_s, u"BackupDescription"_s, u"BackupType"_s, u"ExpirationDate"_s,
                                u"Compressed"_s, u"Position"_s, u"DeviceType"_s, u"UserName"_s, u"ServerName"_s,
                                u"DatabaseName"_s})
        header.append(column(name, name == u"BackupType"_s || name == u"Position"_s ? u"int"_s : u"nvarchar"_s));
    // The values follow the column order of header above, with the type third and the position
    // sixth; a column added there needs its value here at the same place.
    const auto set = [](const QString& name, int type, int position) {
        return QJsonArray{name, QString(), type, QString(), u"0"_s, position, u"2"_s, u"sa"_s, u"SRV"_s, u"Sales"_s};
    };
    // What the server should receive: the lines of one batch joined by CRLF, without "go", which
    // only separates batches and is not sent. The files go to Data although the folder query
    // answers Backup.
    const QStringList golden{
        u"RESTORE DATABASE [Sales]\r\nFROM DISK = N'C:\\bak\\a.bak'\r\nWITH FILE = 1, NORECOVERY, "
        u"MOVE N'Sales' TO N'C:\\SQL\\MSSQL\\Data\\Sales.mdf', MOVE N'Sales_log' TO N'C:\\SQL\\MSSQL\\Data\\Sales_log_0.ldf', "
        u"NOUNLOAD, STATS = 10"_s,
        u"RESTORE DATABASE [Sales]\r\nFROM DISK = N'C:\\bak\\a.bak'\r\nWITH FILE = 2, RECOVERY, "
        u"MOVE N'Sales' TO N'C:\\SQL\\MSSQL\\Data\\Sales.mdf', MOVE N'Sales_log' TO N'C:\\SQL\\MSSQL\\Data\\Sales_log_0.ldf', "
        u"NOUNLOAD, STATS = 10"_s,
    };
    QJsonObject fixture = jsonFile(testDataDir() + u"/shell/fixtures/fobject-tds.json"_s);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    // The SQL of the scripted answers comes from the same query functions the window uses, so a
    // change in their wording does not leave the fixture behind.
    statements.append(QJsonObject{{u"sql"_s, backupFolderQuery().sql},
                                  {u"columns"_s, QJsonArray{column(u"d"_s, u"nvarchar"_s)}},
                                  {u"rows"_s, QJsonArray{QJsonArray{folder}}}});
    statements.append(QJsonObject{{u"sql"_s, restoreHeaderQuery(file).sql},
                                  {u"columns"_s, header},
                                  {u"rows"_s, QJsonArray{set(u"Full"_s, 1, 1), set(u"Diff"_s, 5, 2)}}});
    statements.append(QJsonObject{
        {u"sql"_s, restoreFileListQuery({file}).sql},
        {u"columns"_s, QJsonArray{column(u"LogicalName"_s, u"nvarchar"_s), column(u"PhysicalName"_s, u"nvarchar"_s),
                                  column(u"Type"_s, u"nvarchar"_s)}},
        {u"rows"_s, QJsonArray{QJsonArray{u"Sales"_s, u"D:\\old\\Sales.mdf"_s, u"D"_s},
                               QJsonArray{u"Sales_log"_s, u"D:\\old\\Sales_log.ldf"_s, u"L"_s}}}});
    for (const QString& batch : golden)
        statements.append(QJsonObject{{u"sql"_s, batch}, {u"messages"_s, QJsonArray{u"100 percent processed."_s}}});
    // toArray() gave a copy, so the extended list has to be put back into the fixture.
    fixture.insert(u"statements"_s, statements);
    const QString path = QDir(home.path()).filePath(u"restore-tds.json"_s);
    {
        // The inner block ends the file's life, and with it flushes and closes it, before the
        // server reads the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(fixture).toJson());
    }
    TdsTestServer server(path);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    TfrmObject* tds =
        TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    TfrmRestore* w = TfrmRestore::ShowWindow(*tds, QString());
    choose(*w, 0, file);
    ASSERT_EQ(column_(*w->grdBackupSet, 1), (QStringList{u"Full"_s, u"Diff"_s}));
    std::function<void()> closeLog;
    // Looks every 10 ms whether the execution window exists and has finished, then closes it. It
    // refers to itself by reference, so the function object must live until the last timer has
    // fired.
    closeLog = [&] {
        TfrmDDLExec* exec = TfrmDDLExec::Current();
        if (exec && exec->FEndProc())
            exec->close();
        else
            QTimer::singleShot(10, closeLog);
    };
    // Started before the trigger, which does not come back until the execution window has been
    // closed.
    QTimer::singleShot(0, closeLog);
    w->btnExec->trigger();
    QStringList restores;
    // The match is case-sensitive: the window's own header read begins with a lower-case "restore"
    // and is therefore not taken for a restore.
    for (const QString& sql : server.statements())
        if (sql.startsWith(u"RESTORE"_s))
            restores << sql;
    EXPECT_EQ(restores, golden);
    const QStringList sent = server.statements();
    // The session leaves the target first, because a database cannot be restored while a
    // connection is using it.
    EXPECT_TRUE(sent.contains(u"use [master]"_s));
    // The search begins at the last restore, so an earlier switch to Sales, such as one at logon,
    // does not count as the way back.
    const qsizetype back = sent.indexOf(u"use [Sales]\r\n"_s, sent.lastIndexOf(golden.last()));
    EXPECT_GT(back, 0) << "the session goes back to the connection's database: " << sent.join(u'|').toStdString();
    // The server is a local of this test and ends with it, while the owner window lives on into
    // TearDown; closing here spares it a connection whose other end has gone.
    tds->dmSQLServer()->Connection().close();
}

} // namespace frestore_gui_test

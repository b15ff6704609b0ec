// The backup window as a user opens, fills and runs it, over scripted connections; the run
// through FreeTDS against the loopback TDS server shows the server's messages in the log.
#include "adminwindow_test.h"
#include "admin/fbackup.h"
#include "admin/fbackup_build.h"
#include "admin/fbackup_load.h"
#include "admin/fserverpath.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/schema/schemawindow_test.h"
#include "platform/db/dbconnection.h"
#include "shell/ddlroad_fakes_test.h"
#include "shell/dsqlserver.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "shell/shell_sql.h"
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
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace fbackup_gui_test {

using namespace Qt::StringLiterals;

namespace {

const QString kFixtures = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/");

// The file group grid has a heading in row 0 and is read from row 1; the destination grid has
// none, hence the default of 0.
QStringList column(const TqvStringGrid& grid, int col, int from = 0)
{
    QStringList out;
    for (int r = from; r < grid.RowCount(); ++r)
        out << grid.Cells(col, r);
    return out;
}

// Opens the backup window over a scripted connection. Runs go to the recording services, so a test
// can read the statement the window would send and choose the outcome it gets back.
class BackupWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The window code reaches the services through this global pointer, which refers to a
        // member of the fixture. TearDown clears it again before that member is destroyed.
        SetServices(&services);
    }
    void TearDown() override
    {
        SetServices(nullptr);
        WindowTest::TearDown();
    }
    // The default argument is evaluated on each call, so every connection gets its own fixture
    // object. Tests that need a server with other answers pass a changed one.
    TfrmObject* connect(QJsonObject fixture = logonFixtureWith({kFixtures + u"backup-v13.json"_s}))
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<FixtureConnection>(fixture, script));
    }
    int windowCount() const
    {
        int n = 0;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            n += qobject_cast<TfrmBackup*>(sub->widget()) ? 1 : 0;
        return n;
    }
    // The button ids are the values of BackupKind. A click is used and not setChecked because it
    // runs the window's handler even when the button is already chosen, which the test of the file
    // ticks depends on.
    static void chooseKind(TfrmBackup& w, BackupKind kind)
    {
        w.rdoBackupType->button(int(kind))->click();
    }

    // Null until connect has run.
    ScriptedBackEnd* script = nullptr;
    // Keeps each request in order and answers with outcome, without executing the statement.
    RecordingServices services;
};

} // namespace

TEST_F(BackupWindow, OpensOncePerConnectionWithTheLatestBackupsFiles)
{
    TfrmObject* owner = connect();
    TfrmBackup* w = TfrmBackup::ShowWindow(*owner, QString());
    EXPECT_EQ(w->windowTitle(), u"バックアップ - sa @ srv.Sales"_s);
    EXPECT_EQ(w->TaskCaption(), u"sa @ srv"_s);
    EXPECT_EQ(w->cmbConnection->currentText(), u"sa @ srv.Sales"_s);
    EXPECT_EQ(w->cmbDatabase->currentText(), u"Sales"_s) << "blank: the connection's database";
    EXPECT_EQ(w->txtName->text(), u"Sales-完全 データベース バックアップ"_s);
    EXPECT_EQ(column(*w->grdOutput, 0),
              (QStringList{u"C:\\bak\\Sales_1.bak"_s, u"C:\\bak\\Sales_2.bak"_s, u"C:\\bak\\Sales_3.bak"_s}));
    EXPECT_TRUE(w->chkBackupCheck->isChecked());
    EXPECT_FALSE(w->chkOverwrite->isEnabled());
    EXPECT_FALSE(w->grpFilegroup->isEnabled());
    saveAdminScreenshot(*w, u"fbackup-select.png"_s);
    w->pagBackup->setCurrentWidget(w->tabOption);
    saveAdminScreenshot(*w, u"fbackup-option.png"_s);

    // Asking for a different database does not allow a second window either: the call ends in
    // SilentAbort and the count stays at one.
    EXPECT_THROW(TfrmBackup::ShowWindow(*owner, u"Other"_s), SilentAbort);
    EXPECT_EQ(windowCount(), 1);
    EXPECT_TRUE(script->failures().isEmpty()) << script->failures().join(u'\n').toStdString();
}

TEST_F(BackupWindow, ADatabaseWithoutHistoryGetsTheDefaultFolderAndTypingReadsAgain)
{
    TfrmObject* owner = connect();
    TfrmBackup* w = TfrmBackup::ShowWindow(*owner, u"Empty"_s);
    EXPECT_EQ(column(*w->grdOutput, 0), QStringList{u"C:\\Backup\\Empty.bak"_s});
    // The box for the log is usable only with this kind, and choosing the kind also rewrites the
    // default name.
    chooseKind(*w, BackupKind::Log);
    EXPECT_TRUE(w->chkDeleteTRN->isEnabled());
    EXPECT_EQ(w->txtName->text(), u"Empty-トランザクション ログ  バックアップ"_s);
    w->txtName->setText(u"mine"_s);
    // Editing the database text is enough to read the history again: the single default
    // destination gives way to the three files of the latest Sales backup, and the name typed
    // above is replaced.
    w->cmbDatabase->setEditText(u"Sales"_s);
    EXPECT_EQ(w->txtName->text(), u"Sales-トランザクション ログ  バックアップ"_s) << "typing rewrites the name";
    EXPECT_EQ(w->grdOutput->RowCount(), 3);
    EXPECT_EQ(script->currentDatabase(), u"Sales"_s) << "the history's use master is undone";
    EXPECT_EQ(main->cmbDBName()->currentText(), u"sa @ srv.Sales"_s);
    EXPECT_TRUE(script->failures().isEmpty()) << script->failures().join(u'\n').toStdString();
}

TEST_F(BackupWindow, TheFileKindListsDataFilesAndKeepsTicks)
{
    TfrmObject* owner = connect();
    TfrmBackup* w = TfrmBackup::ShowWindow(*owner, u"Sales"_s);
    chooseKind(*w, BackupKind::Files);
    EXPECT_TRUE(w->grpFilegroup->isEnabled());
    // Column 3 holds the logical file name, the one that ends up in the FILE clause.
    EXPECT_EQ(column(*w->grdFilegroup, 3, 1), (QStringList{u"Sales"_s, u"Sales_2"_s, u"Sales_3"_s}));
    // Row 3 is Sales_3, counting the heading as row 0.
    w->grdFilegroup->SetChecked(0, 3, true);
    // Choosing the same kind again fills the list anew, which is where a tick could get lost.
    chooseKind(*w, BackupKind::Files);
    EXPECT_TRUE(w->grdFilegroup->GetChecked(0, 3)) << "a row that keeps its place keeps its tick";
    w->btnExec->trigger();
    ASSERT_EQ(services.requests.size(), 1u);
    // Index 1 is the line after BACKUP DATABASE. Only the ticked file appears on it.
    EXPECT_EQ(services.requests[0].script.value(1), u"FILE = N'Sales_3'"_s);
    EXPECT_EQ(services.requests[0].objName, u"Sales"_s);
    EXPECT_TRUE(services.requests[0].database.isEmpty());
}

// The cases share one window and run in order. The second first puts a valid name back, because
// the name is checked before the destinations and would otherwise be refused again.
TEST_F(BackupWindow, RefusalsSayWhyAndFocusTheControl)
{
    TfrmObject* owner = connect();
    TfrmBackup* w = TfrmBackup::ShowWindow(*owner, u"Sales"_s);
    struct Case {
        const char* why;
        std::function<void()> change;
        QString message;
        QWidget* focus;
    };
    const Case cases[] = {
        {"blank name", [&] { w->txtName->setText(u"  "_s); }, u"名前を入力して下さい。"_s, w->txtName},
        {"no destination",
         [&] {
             w->txtName->setText(u"n"_s);
             for (int r = 0; r < w->grdOutput->RowCount(); ++r)
                 w->grdOutput->setCells(0, r, QString());
         },
         u"出力先を1つ以上指定してください。"_s, w->grdOutput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.change();
        MsgBoxRecorder boxes;
        w->btnExec->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Warning);
        // The window's own focus widget is compared, which does not require the window to be the
        // active one on the desktop.
        EXPECT_EQ(w->focusWidget(), c.focus);
    }
    EXPECT_TRUE(services.requests.empty());
}

TEST_F(BackupWindow, ARunCommitsOnlyWhenConfirmed)
{
    TfrmObject* owner = connect();
    TfrmBackup* w = TfrmBackup::ShowWindow(*owner, u"Sales"_s);
    Connection& db = owner->dmSQLServer()->Connection();
    // Whether the logon already opened a transaction depends on the options, so one is started if
    // needed. Without it the checks on keeping and ending it would prove nothing.
    if (!db.inTransaction())
        db.startTransaction();
    // The services report that the statement was not run, as after a cancelled preview. The
    // request is still recorded, and its text must equal what backupStatement makes of the
    // window's form.
    services.outcome = DdlOutcome::NotRun;
    w->btnExec->trigger();
    ASSERT_EQ(services.requests.size(), 1u);
    EXPECT_EQ(services.requests[0].script, backupStatement(w->form()));
    EXPECT_TRUE(db.inTransaction()) << "a cancelled preview leaves the open work as it was";
    // The same click with a successful outcome has to leave the connection without a transaction.
    services.outcome = DdlOutcome::Done;
    w->btnExec->trigger();
    EXPECT_FALSE(db.inTransaction()) << "a backup runs outside the user's transaction";
}

TEST_F(BackupWindow, ALogBackupTruncatesUnlessTheUserUnticksAndConfirms)
{
    TfrmObject* owner = connect();
    TfrmBackup* w = TfrmBackup::ShowWindow(*owner, u"Sales"_s);
    EXPECT_TRUE(w->chkDeleteTRN->isChecked()) << "an ordinary log backup frees the log";
    chooseKind(*w, BackupKind::Log);
    {
        // With the box still ticked the run must not ask anything; the recorder would catch a
        // question.
        MsgBoxRecorder boxes;
        w->btnExec->trigger();
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
    ASSERT_EQ(services.requests.size(), 1u);
    EXPECT_FALSE(services.requests[0].script.join(u'\n').contains(u"NO_TRUNCATE"_s));

    w->chkDeleteTRN->click();
    QString asked;
    // The handler has to be in place before the trigger, because the question is shown and
    // answered while the trigger is being handled. Its text is copied out for the check
    // afterwards.
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& question) {
        asked = question.message();
        question.button(IDNO)->click();
    });
    w->btnExec->trigger();
    EXPECT_TRUE(asked.contains(u"NO_TRUNCATE"_s)) << asked.toStdString();
    EXPECT_EQ(services.requests.size(), 1u) << "answered No: nothing runs";
    whenModal<TqvMsgDialog>([](TqvMsgDialog& question) { question.button(IDYES)->click(); });
    w->btnExec->trigger();
    // The refused run added nothing, so the confirmed one is the second request and not the third.
    ASSERT_EQ(services.requests.size(), 2u);
    EXPECT_TRUE(services.requests[1].script.join(u'\n').contains(u", NO_TRUNCATE"_s));
}

TEST_F(BackupWindow, ALinuxServersFolderIsJoinedWithItsOwnSeparator)
{
    TfrmObject* owner = connect(logonFixtureWith({kFixtures + u"paths-linux.json"_s}));
    TfrmBackup* w = TfrmBackup::ShowWindow(*owner, u"Sales"_s);
    EXPECT_EQ(column(*w->grdOutput, 0), QStringList{u"/var/opt/mssql/data/Sales.bak"_s});
    // An emptied cell makes the button propose a path of its own, built from the server's default
    // folder. With text in the cell, this proposal would not be tested.
    w->grdOutput->setCells(0, 0, QString());
    w->grdOutput->setCurrentCell(0, 0);
    QString start;
    whenModal<ServerPathDialog>([&](ServerPathDialog& d) {
        start = d.txtPath->text();
        d.btnCancel->click();
    });
    // Cancel leaves the cell empty, so the proposal kept in start is written back below to give
    // the run a destination.
    w->grdOutputEditButtonClick();
    EXPECT_EQ(start, u"/var/opt/mssql/data/Sales.bak"_s);
    w->grdOutput->setCells(0, 0, start);
    chooseKind(*w, BackupKind::Log);
    MsgBoxRecorder boxes;
    w->btnExec->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    ASSERT_EQ(services.requests.size(), 1u);
    // The lines are joined with CRLF before the comparison, so the stored golden text is compared
    // as one string.
    EXPECT_TRUE(matchesGolden(services.requests[0].script.join(u"\r\n"_s), QStringLiteral(QV_TEST_DATA_DIR),
                              u"backup-log-linux"_s));
}

// The user's road: a double click opens the destination cell, its "…" button opens the
// path dialog, which takes the focus from the cell (closing its editor) while the button's
// click is still being handled.
TEST_F(BackupWindow, TheCellButtonsDialogReturnsAndTheWindowRunsOn)
{
    TfrmObject* owner = connect();
    // The window could be destroyed while its button's click is still being handled. The QPointer
    // makes that visible, and it is tested after each click before the window is used again.
    QPointer<TfrmBackup> w = TfrmBackup::ShowWindow(*owner, u"Sales"_s);
    // The button style comes with a selection in the grid, so another row is selected before the
    // editor is opened on row 0.
    w->grdOutput->setCurrentCell(0, 1);
    ASSERT_NE(openCellEditor(*w->grdOutput, 0, 0), nullptr);
    ASSERT_EQ(w->grdOutput->InplaceEditor()->editStyle(), geEllipsis);
    // Prepared before the click, since the dialog opens and has to be answered within it.
    answerWhenActive<ServerPathDialog>([](ServerPathDialog& d) {
        d.txtPath->setText(u"/backups/picked.bak"_s);
        d.btnOK->click();
    });
    clickCellButton(*w->grdOutput);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->grdOutput->Cells(0, 0), u"/backups/picked.bak"_s);

    ASSERT_NE(openCellEditor(*w->grdOutput, 0, 0), nullptr);
    answerWhenActive<ServerPathDialog>([](ServerPathDialog& d) { d.btnCancel->click(); });
    clickCellButton(*w->grdOutput);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->grdOutput->Cells(0, 0), u"/backups/picked.bak"_s) << "a cancelled dialog changes nothing";

    // A path already in another row: the refusal's box shows after the dialog.
    ASSERT_NE(openCellEditor(*w->grdOutput, 0, 0), nullptr);
    // Created only for this last part, where a box is expected. C:\bak\Sales_2.bak still stands in
    // row 1, so choosing it for row 0 is a duplicate and the cell keeps the path picked earlier.
    MsgBoxRecorder boxes;
    answerWhenActive<ServerPathDialog>([](ServerPathDialog& d) {
        d.txtPath->setText(u"C:\\bak\\Sales_2.bak"_s);
        d.btnOK->click();
    });
    clickCellButton(*w->grdOutput);
    ASSERT_TRUE(w);
    EXPECT_EQ(boxes.texts(), QStringList{u"同一ファイルを指定することはできません。"_s});
    EXPECT_EQ(w->grdOutput->Cells(0, 0), u"/backups/picked.bak"_s);
}

TEST_F(BackupWindow, AFileAlreadyInAnotherRowIsRefused)
{
    TfrmObject* owner = connect();
    TfrmBackup* w = TfrmBackup::ShowWindow(*owner, u"Sales"_s);
    // The grid starts with plain cells. Moving to row 1 and back gives row 0 the button and leaves
    // it selected for the calls below, which work on the current row.
    EXPECT_EQ(w->grdOutput->GetEditStyles(0), geSimple);
    w->grdOutput->setCurrentCell(0, 1);
    w->grdOutput->setCurrentCell(0, 0);
    EXPECT_EQ(w->grdOutput->GetEditStyles(0), geEllipsis) << "the first selection brings the button";
    // Puts a path in through the row's button. The dialog accepts any text; the refusal of a
    // duplicate comes from the window after the dialog has closed.
    const auto choose = [&](const QString& path) {
        whenModal<ServerPathDialog>([path](ServerPathDialog& d) {
            EXPECT_EQ(d.windowTitle(), u"出力ファイルの追加"_s);
            d.txtPath->setText(path);
            d.btnOK->click();
        });
        w->grdOutputEditButtonClick();
    };
    MsgBoxRecorder boxes;
    choose(u"C:\\bak\\Sales_2.bak"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"同一ファイルを指定することはできません。"_s});
    EXPECT_EQ(w->grdOutput->Cells(0, 0), u"C:\\bak\\Sales_1.bak"_s);
    choose(u"\\\\nas\\share\\new.bak"_s);
    EXPECT_EQ(w->grdOutput->Cells(0, 0), u"\\\\nas\\share\\new.bak"_s) << "a server path is never looked for here";
    // Deletes the current row 0, leaving Sales_2 and Sales_3. The insert then adds its empty row
    // at the end, after both of them.
    w->btnColDeleteClick();
    EXPECT_EQ(w->grdOutput->RowCount(), 2);
    w->btnColInsertClick();
    EXPECT_EQ(column(*w->grdOutput, 0), (QStringList{u"C:\\bak\\Sales_2.bak"_s, u"C:\\bak\\Sales_3.bak"_s, QString()}));
}

// A destination typed into a row goes through the check of one chosen through the row's
// button: a file another row names (blanks aside, as the statement sends it) is refused with
// the same box, the row keeps its text, and a run started over it sends nothing.
TEST_F(BackupWindow, ADestinationTypedAsAnotherRowsFileIsRefusedLikeAChosenOne)
{
    TfrmObject* owner = connect();
    TfrmBackup* w = TfrmBackup::ShowWindow(*owner, u"Sales"_s);
    // The destinations as loaded. They serve as the expected grid after each refusal and supply
    // the text of row 1 to type into row 0.
    const QStringList loaded = column(*w->grdOutput, 0);
    ASSERT_EQ(loaded.size(), 3);
    // The ways in which an open editor's text can reach its cell: a key that ends the edit, a key
    // that moves to another row, or a run started while the editor is still open.
    struct Road {
        const char* why;
        std::function<void(TqvInplaceEditor&)> store;
    };
    const Road roads[] = {
        {"Return", [](TqvInplaceEditor& e) { QTest::keyClick(&e, Qt::Key_Return); }},
        {"Down to the next row", [](TqvInplaceEditor& e) { QTest::keyClick(&e, Qt::Key_Down); }},
        {"実行 with the editor open", [w](TqvInplaceEditor&) { w->btnExec->trigger(); }},
    };
    // Each box is answered with Return, as a user at the keyboard does.
    MsgBoxRecorder boxes{MsgBoxRecorder::AnswerWithReturn{}};
    // The grid handles its editor differently by mode, so each road is taken in both modes, six
    // passes in all.
    for (const TqvGridEditorMode mode : {geAccess, geNormal}) {
        w->grdOutput->setGridMode(mode);
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.why) + (mode == geAccess ? " (geAccess)" : " (geNormal)"));
            boxes.clear();
            TqvInplaceEditor* editor = openCellEditor(*w->grdOutput, 0, 0);
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            // The trailing blank makes the text differ from row 1 character by character, so the
            // refusal only comes if blanks are left out of the comparison.
            QTest::keyClicks(editor, loaded[1] + u" "_s);
            road.store(*editor);
            // Lets anything still queued by the key or the click run before the boxes and cells
            // are checked.
            QCoreApplication::processEvents();
            EXPECT_EQ(boxes.texts(), QStringList{u"同一ファイルを指定することはできません。"_s});
            EXPECT_EQ(column(*w->grdOutput, 0), loaded);
            // Depending on the road, the editor may be closed or open on another cell by now. If
            // it is open, it has to show the stored text of its cell and not the refused one.
            if (TqvInplaceEditor* open = w->grdOutput->InplaceEditor(); open && w->grdOutput->isEditorShowing())
                EXPECT_EQ(open->text(), w->grdOutput->Cells(open->col(), open->row())) << "the editor shows its cell";
            EXPECT_TRUE(services.requests.empty());
        }
    }
    // A file no other row names is taken as typed.
    boxes.clear();
    // The same typing with a name that is in no row: the duplicate check must not reject it, and
    // the cell has to change.
    TqvInplaceEditor* editor = openCellEditor(*w->grdOutput, 0, 0);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"C:\\bak\\Sales_4.bak"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(w->grdOutput->Cells(0, 0), u"C:\\bak\\Sales_4.bak"_s);
}

// The backup fixture with the statement of `id` refused by the server whatever its parameters.
QJsonObject withRefused(const QJsonObject& fixture, const QString& id, const QString& text)
{
    // The refusal is placed ahead of the fixture's own entries, so it answers the query instead of
    // the regular result. The entry names the query by id and gives no parameters.
    return answeredFirst(fixture, {QJsonObject{{u"id"_s, id}, {u"error"_s, fixtureError(208, u"42S02"_s, text)}}});
}

// Each kind of read fails at its own moment: the history and the default folder while the window
// opens, the file groups only when the file kind is chosen. The box must name that read and carry
// the server's text below it.
TEST_F(BackupWindow, AFailingReadIsToldAsWhichReadFailedWithTheServersText)
{
    struct Case {
        const char* why;
        QString id;
        QString database;
        BackupKind kind;
        QString headline;
    };
    const Case cases[] = {
        {"history", u"backup.history"_s, u"Sales"_s, BackupKind::Full,
         u"データベース Sales のバックアップ履歴を読み込めませんでした。"_s},
        {"default folder of a database without history", u"backup.folder"_s, u"Empty"_s, BackupKind::Full,
         u"既定のバックアップフォルダーを読み込めませんでした。"_s},
        {"file groups", u"backup.files"_s, u"Sales"_s, BackupKind::Files,
         u"データベース Sales のファイルグループを読み込めませんでした。"_s},
    };
    const QString refusal = u"Invalid object name 'msdb.dbo.backupset'."_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The refusal is part of the connection's fixture, so each case needs a connection of its
        // own.
        TfrmObject* owner = connect(withRefused(logonFixtureWith({kFixtures + u"backup-v13.json"_s}), c.id, refusal));
        ASSERT_NE(owner, nullptr);
        // Has to exist before ShowWindow, since two of the cases already show their box while the
        // window opens.
        MsgBoxRecorder boxes;
        TfrmBackup* w = TfrmBackup::ShowWindow(*owner, c.database);
        ASSERT_NE(w, nullptr) << "the window stays for destinations typed by hand";
        // A full backup is what the window opens with. Only the file group case has to change the
        // kind to bring about its read.
        if (c.kind != BackupKind::Full)
            chooseKind(*w, c.kind);
        EXPECT_EQ(boxes.texts(), QStringList{c.headline + u'\n' + refusal});
        // The backup window and its connection are both closed before the next case, so that no
        // connection with the previous refusal is left for the new window to list.
        w->close();
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (sub->widget() == owner)
                sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Choosing another connection reads its databases: a list the server refuses is named.
TEST_F(BackupWindow, AnotherConnectionsRefusedDatabaseListIsNamed)
{
    TfrmObject* first = connect();
    ASSERT_NE(first, nullptr);
    // The logon reads the list once; the window's read is refused.
    const QString list = u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s;
    // Two answers to one query, in order: the first is marked once and serves the logon with a
    // single database, after which the second refuses it. Refusing from the start would already
    // affect the logon.
    const QJsonObject refusing = answeredFirst(
        logonFixtureWith({kFixtures + u"backup-v13.json"_s}),
        {QJsonObject{{u"sql"_s, list},
                     {u"once"_s, true},
                     {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}}},
                     {u"rows"_s, QJsonArray{QJsonArray{u"Sales"_s}}}},
         QJsonObject{{u"sql"_s, list},
                     {u"error"_s, fixtureError(208, u"42S02"_s, u"Invalid object name 'master.dbo.sysdatabases'."_s)}}});
    TfrmObject* second = TfrmObject::Create(*main, u"Sales"_s, u"app"_s, u"pw"_s, u"srv"_s,
                                            std::make_unique<FixtureConnection>(refusing, script));
    ASSERT_NE(second, nullptr);
    TfrmBackup* w = TfrmBackup::ShowWindow(*first, u"Sales"_s);
    ASSERT_EQ(w->cmbConnection->count(), 2);
    const int entry = 1;   // the connections in the order they were made
    MsgBoxRecorder boxes;
    w->cmbConnection->setCurrentIndex(entry);
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the test
    // emits it to run the window's handler.
    emit w->cmbConnection->activated(entry);
    // The window has moved to the chosen connection even though its database list could not be
    // read.
    EXPECT_EQ(w->OwnerForm(), second);
    EXPECT_EQ(boxes.texts(), QStringList{u"データベースの一覧を読み込めませんでした。\n"
                                         u"Invalid object name 'master.dbo.sysdatabases'."_s});
}

TEST_F(BackupWindow, AnAzureConnectionIsToldWhyNoWindowOpens)
{
    // The answer to the edition query is replaced, which is what makes the connection count as
    // Azure; the remaining fixture stays the same.
    TfrmObject* azure = connect(withValue(logonFixtureWith({kFixtures + u"backup-v13.json"_s}), EditionSql(),
                                          u"SQL Azure"_s));
    ASSERT_TRUE(azure->IsAzure());
    MsgBoxRecorder boxes;
    // The reason is shown in a box and the call then ends in SilentAbort, so the caller gets no
    // window.
    EXPECT_THROW(TfrmBackup::ShowWindow(*azure, u"Sales"_s), SilentAbort);
    EXPECT_EQ(boxes.texts(), QStringList{u"Azure SQL Database の接続ではバックアップを使用できません。"_s});
    EXPECT_EQ(windowCount(), 0);
}

TEST_F(BackupWindow, OnlyAzureLeftClosesTheWindow)
{
    TfrmObject* owner = connect();
    TfrmObject* azure = connect(withValue(logonFixtureWith({kFixtures + u"backup-v13.json"_s}), EditionSql(),
                                          u"SQL Azure"_s));
    ASSERT_TRUE(azure->IsAzure());
    // Selects the first connection, since the Azure one was made after it.
    main->cmbDBName()->setCurrentIndex(0);
    QPointer<TfrmBackup> w = TfrmBackup::ShowWindow(*owner, u"Sales"_s);
    ASSERT_EQ(w->cmbConnection->count(), 1) << "no Azure entry";
    // Closes the one connection the window could offer. Azure connections are kept out of its
    // list, so it has nothing to switch to although a connection remains open.
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (sub->widget() == owner)
            sub->close();
    // The window goes by deferred deletion, so the events are worked through in several rounds
    // before the QPointer is tested.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(w);
}

TEST_F(BackupWindow, OnFreeTdsTheLogShowsTheServersMessagesInOrder)
{
    QString why;
    // The test needs the TDS server at run time and is skipped with the reason where it is not
    // available.
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    // Takes the recorder away, so the run goes through the real execution window and over the
    // network connection.
    SetServices(nullptr);
    Option.ShowDDL = false;
    Option.CloseDDL = false;
    // Built to match the form the window will have: the same name, and the destination that the
    // history answer below supplies. The server's script can then contain the exact text the
    // window sends.
    BackupForm form;
    form.database = u"Sales"_s;
    form.name = u"Sales-完全 データベース バックアップ"_s;
    form.destinations = {u"C:\\bak\\Sales_1.bak"_s};
    const QStringList lines = backupStatement(form);
    const qsizetype go = lines.indexOf(u"go"_s);
    const QString backup = lines.mid(0, go).join(u"\r\n"_s);
    const QString verify = lines.mid(go + 1, lines.size() - go - 2).join(u"\r\n"_s);
    const QStringList backupMessages{u"10 percent processed."_s, u"100 percent processed."_s,
                                     u"BACKUP DATABASE successfully processed 298 pages in 0.050 seconds."_s};
    const QString valid = u"The backup set on file 1 is valid."_s;
    QJsonObject fixture = jsonFile(testDataDir() + u"/shell/fixtures/fobject-tds.json"_s);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    // Makes the window start with this one destination. Another path here would change the BACKUP
    // text and the server would not recognise it.
    statements.append(QJsonObject{{u"sql"_s, backupHistoryQuery().sql},
                                  {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"f"_s}, {u"type"_s, u"nvarchar"_s}}}},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"C:\\bak\\Sales_1.bak"_s}}}});
    statements.append(QJsonObject{{u"sql"_s, backup}, {u"messages"_s, QJsonArray::fromStringList(backupMessages)}});
    statements.append(QJsonObject{{u"sql"_s, verify}, {u"messages"_s, QJsonArray{valid}}});
    fixture.insert(u"statements"_s, statements);
    const QString path = QDir(home.path()).filePath(u"backup-tds.json"_s);
    {
        // The block closes the file, and so writes it out completely, before the server opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(fixture).toJson());
    }
    TdsTestServer server(path);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    TfrmObject* owner =
        TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    TfrmBackup* w = TfrmBackup::ShowWindow(*owner, QString());
    QStringList log;
    // Declared before it is assigned because the lambda hands itself to the timer again and needs
    // a name to refer to.
    std::function<void()> closeLog;
    closeLog = [&] {
        TfrmDDLExec* exec = TfrmDDLExec::Current();
        // The log is complete only when the run has ended. Until then, or while the window does
        // not exist yet, the check is repeated every 10 ms.
        if (exec && exec->FEndProc()) {
            log = exec->LogLines();
            exec->close();
        } else {
            QTimer::singleShot(10, closeLog);
        }
    };
    // Started before the trigger, which does not return until the execution window is closed;
    // closeLog is what closes it.
    QTimer::singleShot(0, closeLog);
    w->btnExec->trigger();
    EXPECT_TRUE(server.statements().contains(backup)) << "the BACKUP goes as one batch";
    const qsizetype first = log.indexOf(backupMessages[0]);
    ASSERT_GE(first, 0) << log.join(u'\n').toStdString();
    // The three server messages and the line for a normal end have to follow one another with
    // nothing in between.
    EXPECT_EQ(log.mid(first, 4), (QStringList{backupMessages[0], backupMessages[1], backupMessages[2], u"《正常終了》"_s}));
    const qsizetype checked = log.indexOf(valid);
    // The verification is a batch of its own: its message comes after those of the backup and is
    // followed by its own line for a normal end.
    ASSERT_GT(checked, first);
    EXPECT_EQ(log.value(checked + 1), u"《正常終了》"_s);
    // The server is a local object and is destroyed when the test body ends, before the fixture
    // takes the windows down, so the connection is closed while the server is still there.
    owner->dmSQLServer()->Connection().close();
}

} // namespace fbackup_gui_test

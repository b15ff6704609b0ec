// The database window as a user opens and edits it, over scripted connections of several
// server versions.
#include "admin/fdb.h"
#include "admin/fserverpath.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "sqleditor/rmemo.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/schema/schemawindow_test.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "shell/ddlroad_fakes_test.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/shell_sql.h"
#include "support/cellbutton.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QPushButton>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QRadioButton>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QToolButton>

namespace fdb_gui_test {

using namespace Qt::StringLiterals;

namespace {

// The build passes the directory in as a string literal, which joins the rest at compile time. The
// trailing slash lets file names be appended directly.
const QString kFixtures = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/");

// Answers both version queries with the same text, so the two places that read a version cannot
// disagree within a test.
QJsonObject versioned(QJsonObject logon, const QString& version)
{
    logon = withValue(std::move(logon), ProductVersionSql(), version);
    return withValue(std::move(logon), TreeVersionSql(), version);
}

// The fixture with the first file's growth and maximum in pages that make no whole megabytes
// (1000 pages are 7.8125 MB, 1000000 pages 7812.5 MB).
QJsonObject withPageExactGrowth(QJsonObject fixture)
{
    // Qt's JSON arrays and objects are values, so each level taken out below is a copy. The
    // changed row has to be put back into its rows, those into the entry, that into the statements
    // and those into the fixture; leaving out one step would lose the edit.
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    for (qsizetype i = 0; i < statements.size(); ++i) {
        QJsonObject entry = statements[i].toObject();
        if (entry.value(u"id"_s).toString() != u"db.qryDataFile"_s)
            continue;
        QJsonArray rows = entry.value(u"rows"_s).toArray();
        QJsonArray first = rows[0].toArray();
        first[3] = 1000000;   // maxsize
        first[4] = 1000;      // growth
        rows[0] = first;
        entry.insert(u"rows"_s, rows);
        statements[i] = entry;
    }
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// Where the screenshots go: beside the test executable, never into the source tree.
void screenshot(QWidget& window, const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
    QDir().mkpath(dir);
    // Rendering the widget itself, rather than the screen, leaves out other windows that overlap
    // it.
    window.grab().save(dir + name);
}

// Opens connection windows over scripted answers in the main window that WindowTest provides. The
// tests then create database windows on such an owner and read both the widgets and the script's
// record.
class DatabaseWindow : public WindowTest {
protected:
    TfrmObject* connect(const QJsonObject& fixture, const QString& server = u"srv"_s)
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, server,
                                  std::make_unique<FixtureConnection>(fixture, script));
    }
    TfrmObject* connectV13() { return connect(logonFixtureWith({kFixtures + u"database-v13.json"_s})); }
    TfrmObject* connectVersion(const QString& version)
    {
        // Only the reported version changes; the other answers remain those of the version 13
        // fixture, so a difference in the window comes from the version alone.
        return connect(versioned(logonFixtureWith({kFixtures + u"database-v13.json"_s}), version));
    }
    int windowCount() const
    {
        // Connection windows live in the same MDI area, so the cast picks out the database windows
        // and leaves the others uncounted.
        int n = 0;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            n += qobject_cast<Tfrmdb*>(sub->widget()) ? 1 : 0;
        return n;
    }
    // Finds an option by its label, so tests do not depend on row numbers that shift with the
    // server version. Row 0 is the header and is skipped; -1 means there is no such option.
    static int optionRow(const Tfrmdb& w, const QString& label)
    {
        for (int r = 1; r < w.grdSetting->RowCount(); ++r)
            if (w.grdSetting->Cells(0, r) == label)
                return r;
        return -1;
    }
    static bool editableAt(Tfrmdb& w, const QString& label)
    {
        // A selection, as the user makes one: the cell is reached from its label.
        w.grdSetting->setCurrentCell(0, optionRow(w, label));
        // Coming from the label makes this a real change of cell even if the value cell was
        // current before. The grid's editing flag is set for the current cell, so it has to be
        // read after this move.
        w.grdSetting->setCurrentCell(1, optionRow(w, label));
        return w.grdSetting->Options().testFlag(goEditing);
    }

    // Not owned here: the connection made in connect fills it in, so it is null until then and may
    // be read only after connecting.
    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(DatabaseWindow, ANewDatabaseNamesItsFilesAfterItself)
{
    TfrmObject* owner = connectV13();
    // An empty database name asks for a new database; the other tests pass a name to open an
    // existing one.
    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), QString(), QString(), omDefine);
    EXPECT_EQ(w->windowTitle(), u"データベース - 新規"_s);
    EXPECT_EQ(w->TaskCaption(), u"新規"_s);
    EXPECT_EQ(w->grdFile->RowCount(), 4) << "header, two files, the empty row";
    EXPECT_EQ(w->grdFile->Cells(kFileName, 1), QString());
    EXPECT_EQ(w->grdFile->Cells(kFileName, 2), u"_log"_s);
    // Nobody typed this folder: a new file starts with the one the scripted server reports.
    EXPECT_EQ(w->grdFile->Cells(kFilePath, 1), u"C:\\Program Files\\MSSQL13.MSSQLSERVER\\MSSQL\\DATA\\"_s);
    for (int col = 0; col < kFileColumnCount; ++col)
        EXPECT_EQ(w->grdFile->isColumnHidden(col), col >= kFileGrowth) << "growth columns belong to the panel: " << col;
    EXPECT_FALSE(w->Modified());
    EXPECT_TRUE(w->IsSourceHidden());
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabGrant)));
    // A new database takes the level of its server, 130 for version 13.
    EXPECT_EQ(w->cmbGokan->currentText(), u"SQL Server 2016 (130)"_s);
    screenshot(*w, u"fdb-new-general.png"_s);

    // Typing the name renames both files at once: the first takes it as it stands, the log puts it
    // in front of its suffix, so "Sales" gives "Sales_log".
    w->txtName->setText(u"Sales"_s);
    EXPECT_EQ(w->grdFile->Cells(kFileName, 1), u"Sales"_s);
    EXPECT_EQ(w->grdFile->Cells(kFileName, 2), u"Sales_log"_s);
    EXPECT_TRUE(w->Modified());

    Tfrmdb::Create(*owner, QString(), QString(), QString(), omDefine);
    EXPECT_EQ(windowCount(), 2) << "every New opens a window of its own";
}

// The path cell's "…" opens the folder dialog, which takes the focus from the cell (its
// editor closes under the button's click); OK writes the folder, Cancel leaves the cell.
TEST_F(DatabaseWindow, ThePathCellsButtonChoosesAFolderAndTheWindowRunsOn)
{
    TfrmObject* owner = connectV13();
    // The dialog runs its own event loop, in which the window could be destroyed. The guarded
    // pointer would then turn null and the assertion after the click would report it, rather than
    // the test reading freed memory.
    QPointer<Tfrmdb> w = Tfrmdb::Create(*owner, QString(), QString(), QString(), omDefine);
    ASSERT_NE(openCellEditor(*w->grdFile, kFilePath, 1), nullptr);
    // The answer has to be set up before the click, because the click does not return until the
    // dialog has closed.
    answerWhenActive<ServerPathDialog>([](ServerPathDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"ファイル作成先を選択して下さい。"_s);
        d.txtPath->setText(u"/var/opt/mssql/data/"_s);
        d.btnOK->click();
    });
    clickCellButton(*w->grdFile);
    ASSERT_TRUE(w);
    // The folder was entered with a slash at its end; the cell receives it without one.
    EXPECT_EQ(w->grdFile->Cells(kFilePath, 1), u"/var/opt/mssql/data"_s);
    EXPECT_TRUE(w->Modified());

    // The second row is used for Cancel, so its folder is still the untouched default and can be
    // compared before and after.
    ASSERT_NE(openCellEditor(*w->grdFile, kFilePath, 2), nullptr);
    const QString before = w->grdFile->Cells(kFilePath, 2);
    answerWhenActive<ServerPathDialog>([](ServerPathDialog& d) { d.btnCancel->click(); });
    clickCellButton(*w->grdFile);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->grdFile->Cells(kFilePath, 2), before);
}

TEST_F(DatabaseWindow, TheDemoSessionOpensADatabase)
{
    // Reads the demo session from the source tree itself, so a window query that the demo cannot
    // answer shows up here as a script failure.
    TfrmObject* owner = connect(jsonFile(QStringLiteral(QV_SOURCE_DIR "/demo/demo-v13.json")));
    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Sales"_s, omDefine);
    EXPECT_EQ(w->grdFile->Cells(kFileName, 1), u"Sales"_s);
    w->pagObject->setCurrentWidget(w->tabSource);
    EXPECT_TRUE(w->fraMemo->txtSQL->text().startsWith(u"CREATE DATABASE"_s));
    EXPECT_TRUE(script->failures().isEmpty()) << script->failures().join(u'\n').toStdString();
}

TEST_F(DatabaseWindow, AnExistingDatabaseOpensOncePerOwnerAndName)
{
    TfrmObject* owner = connectV13();
    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Sales"_s, omDefine);
    EXPECT_EQ(w->windowTitle(), u"データベース - sa.Sales @ srv.Sales"_s);
    EXPECT_EQ(w->TaskCaption(), u"Sales"_s);
    EXPECT_FALSE(w->Modified());
    EXPECT_FALSE(w->pnlUser->isEnabled());
    EXPECT_FALSE(w->pnlName->isEnabled());
    // Filling the controls goes through the same widgets a user edits. The change marks must be
    // clear after the load, or the compile would take loaded values for edits.
    EXPECT_FALSE(w->grdFile->IsChanged());
    EXPECT_FALSE(w->grdSetting->IsChanged());
    EXPECT_FALSE(w->cmbGokan->IsChanged());
    // Sizes are shown without rounding: 137 pages of 8 KB are 137 / 128 = 1.0703125 MB.
    EXPECT_EQ(w->grdFile->Cells(kFileSize, 1), u"1.0703125"_s);
    // An existing database shows its own level, 120, although the server's is 130.
    EXPECT_EQ(w->cmbGokan->currentText(), u"SQL Server 2014 (120)"_s);
    EXPECT_TRUE(w->grdFile->isColumnHidden(kFileMaxSize)) << "the load keeps the growth columns hidden";
    EXPECT_EQ(w->G_FGrpRowCnt, 3);
    EXPECT_EQ(w->grdSetting->RowCount(), 48);

    w->pagObject->setCurrentWidget(w->tabSource);
    EXPECT_TRUE(w->fraMemo->txtSQL->text().startsWith(u"CREATE DATABASE [Sales] ON  PRIMARY \r\n"_s))
        << w->fraMemo->txtSQL->text().left(80).toStdString();
    EXPECT_FALSE(w->Modified()) << "showing the source changes nothing";
    w->pagObject->setCurrentWidget(w->tabDefine);

    // A second request for the same owner and name ends in SilentAbort without a message and
    // leaves the one window in place.
    EXPECT_THROW(Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Sales"_s, omDefine), SilentAbort);
    EXPECT_EQ(windowCount(), 1);
    Tfrmdb::Create(*owner, QString(), u"dbo"_s, u"Sales"_s, omDefine);
    EXPECT_EQ(windowCount(), 2) << "the key holds the owner string";

    w->grdSetting->setCurrentCell(1, 1);
    // The signal is emitted by hand to stand for the mouse press, so the test needs no cell
    // coordinates.
    emit w->grdSetting->pressed(w->grdSetting->currentIndex());
    EXPECT_TRUE(w->Modified()) << "a click in the option grid marks the window";
}

TEST_F(DatabaseWindow, TheOptionsPageFollowsTheReportedVersion)
{
    // In each case, forced is the version set by hand, with 0 for none, and shot names a
    // screenshot, with null for none. The flags say which controls the options page shows.
    struct Case {
        const char* why;
        QString version;
        int forced;
        bool grid;
        bool containment;
        const char* shot;
    };
    const Case cases[] = {
        {"version 8: the fixed controls", u"8.00.2039"_s, 0, false, false, "fdb-options-v8.png"},
        {"version 10: the grid", u"10.50.1600.1"_s, 0, true, false, nullptr},
        {"version 11: the grid and containment", u"11.0.2100.60"_s, 0, true, true, "fdb-options-v11.png"},
        {"forced 8 on a server reporting 11", u"11.0.2100.60"_s, 8, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // This is a global setting that the connection takes up, so it has to be set before
        // connecting.
        ForcedDBVersion = c.forced;
        TfrmObject* owner = connectVersion(c.version);
        Tfrmdb* w = Tfrmdb::Create(*owner, QString(), QString(), QString(), omDefine);
        w->pagObject->setCurrentWidget(w->taboption);
        // isVisibleTo asks whether the control would show once its window does, so the answer does
        // not depend on the window being on screen.
        EXPECT_EQ(w->grdSetting->isVisibleTo(w), c.grid);
        EXPECT_EQ(w->pnlVersion8->isVisibleTo(w), !c.grid);
        EXPECT_EQ(w->cmbContainment->isVisibleTo(w), c.containment);
        if (c.forced) {
            // The two versions part here: the reported 11 decides which controls appear, while the
            // forced 8 decides the option rows, which leaves the grid with its header only.
            EXPECT_EQ(w->grdSetting->RowCount(), 1) << "the rows follow the connection's version 8";
        }
        if (c.shot)
            screenshot(*w, QString::fromLatin1(c.shot));
        // Put back at the end of each case, since the global would otherwise carry the forced
        // version into later cases and tests.
        ForcedDBVersion = 0;
    }
}

TEST_F(DatabaseWindow, OptionCellsTakeInputByTheirRules)
{
    TfrmObject* owner = connectV13();
    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), QString(), QString(), omDefine);
    const QString chaining = u"複数データベースの組合せ所有権有効"_s;
    EXPECT_TRUE(editableAt(*w, chaining));
    // The name alone locks these options: with "master" typed, chaining and trustworthiness stop
    // taking input although the database is still a new one.
    w->txtName->setText(u"master"_s);
    EXPECT_FALSE(editableAt(*w, chaining));
    EXPECT_FALSE(editableAt(*w, u"信頼可能"_s));
    // The year cutoff opens only once containment is chosen. Until then the cell shows its value,
    // 2049, but takes no input.
    const QString year = u"2桁表記の年の基準になる年"_s;
    EXPECT_FALSE(editableAt(*w, year));
    EXPECT_EQ(w->grdSetting->Cells(1, optionRow(*w, year)), u"2049"_s);
    w->cmbContainment->setCurrentIndex(1);
    EXPECT_TRUE(editableAt(*w, year));
    // The edit style belongs to the column but follows the current row: a plain text field for the
    // year, a pick list for page verification. It therefore has to be read right after the row is
    // selected.
    EXPECT_EQ(w->grdSetting->GetEditStyles(1), geSimple);
    EXPECT_TRUE(editableAt(*w, u"ページ確認"_s));
    EXPECT_EQ(w->grdSetting->GetEditStyles(1), gePickList);
    w->grdSetting->setCurrentCell(0, optionRow(*w, u"ページ確認"_s));
    EXPECT_FALSE(w->grdSetting->Options().testFlag(goEditing)) << "labels never take input";
}

TEST_F(DatabaseWindow, ADatabaseTheServerDoesNotReturnIsTold)
{
    TfrmObject* owner = connectV13();
    {
        // The recorder lives only in this block, so it no longer answers message boxes when the
        // scripted dialogs further down need their own replies.
        MsgBoxRecorder boxes;
        EXPECT_THROW(Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Gone"_s, omDefine), SilentAbort);
        EXPECT_EQ(boxes.texts(), QStringList{u"定義情報を読み込めませんでした。"_s});
    }
    // The window is disposed of through a deferred delete, which waits for the event loop.
    // Delivering those events now makes the count below reliable.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windowCount(), 0) << "no window stays";

    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Sales"_s, omDefine);
    // The reload looks up the name in this field, so typing another one makes it ask for a
    // database the server does not return.
    w->txtName->setText(u"Gone"_s);
    QString told;
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& question) {
        // The second handler is set up inside the first, before Yes is clicked: that click starts
        // the reload, whose failure message opens at once and would otherwise find nobody to
        // answer it.
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
            told = box.message();
            box.button(box.defaultButtonId())->click();
        });
        question.button(IDYES)->click();
    });
    w->actRefresh->trigger();
    EXPECT_EQ(told, u"定義情報を読み込めませんでした。"_s);
    EXPECT_EQ(w->grdFile->Cells(kFileSize, 1), u"1.0703125"_s) << "the contents stay";
    // The user agreed to drop the edits, so the window counts as unmodified even though the reload
    // brought nothing new.
    EXPECT_FALSE(w->Modified());
}

TEST_F(DatabaseWindow, ARevertWhoseFileReadFailsNamesThePartAndKeepsTheWindow)
{
    // The first file read answers; the revert's is refused as a database gone offline is.
    const QString offline = u"Database 'Sales' cannot be opened because it is offline."_s;
    // Opening the window uses up the good answer to the file query, so the window loads normally
    // and only the reload meets error 942.
    TfrmObject* owner = connect(answeringAfterTheFirst(
        logonFixtureWith({kFixtures + u"database-v13.json"_s}), u"db.qryDataFile"_s,
        QJsonObject{{u"error"_s, QJsonObject{{u"number"_s, 942}, {u"state"_s, u"42000"_s}, {u"message"_s, offline}}}}));

    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Sales"_s, omDefine);
    const QString size = w->grdFile->Cells(kFileSize, 1);
    MsgBoxRecorder boxes;
    w->actRefresh->trigger();
    // Exactly one box is expected: an unmodified window reverts without asking, so the failure is
    // the only thing said. It names the part that could not be read and adds the server's own
    // text.
    EXPECT_EQ(boxes.texts(), QStringList{u"データベース Sales のファイル情報を読み込めませんでした。\n"_s + offline})
        << "the window stays open: nothing says it does not";
    EXPECT_EQ(windowCount(), 1);
    EXPECT_EQ(w->grdFile->Cells(kFileSize, 1), size) << "the files shown stay";
    EXPECT_FALSE(w->Modified());
}

TEST_F(DatabaseWindow, OnAzureThePermissionsShowOnlyInTheConnectionsDatabase)
{
    // Azure is recognised from the edition the server reports, so that answer is scripted on top
    // of the fixture.
    const QJsonObject azure = withValue(logonFixtureWith({kFixtures + u"database-azure.json"_s}), EditionSql(), u"SQL Azure"_s);
    TfrmObject* owner = connect(azure, u"x.database.windows.net"_s);
    ASSERT_TRUE(owner->IsAzure());
    Tfrmdb* fresh = Tfrmdb::Create(*owner, QString(), QString(), QString(), omDefine);
    // On Azure a panel with size and edition replaces the usual one with files, and the option and
    // filegroup pages are hidden for a new database.
    EXPECT_TRUE(fresh->pnlAzure->isVisibleTo(fresh));
    EXPECT_FALSE(fresh->pnlAll->isVisibleTo(fresh));
    EXPECT_FALSE(fresh->pagObject->isTabVisible(fresh->pagObject->indexOf(fresh->taboption)));
    EXPECT_FALSE(fresh->pagObject->isTabVisible(fresh->pagObject->indexOf(fresh->tabFileGrp)));
    EXPECT_EQ(fresh->cmbSize->currentText(), u"1GB"_s);
    EXPECT_EQ(fresh->cmbEdition->currentText(), u"Web"_s);
    screenshot(*fresh, u"fdb-azure-general.png"_s);

    ASSERT_EQ(owner->dmSQLServer()->DataBase(), u"Sales"_s);
    // The connection is in Sales, so opening master hides the permission page, while the options
    // of an existing database do show.
    Tfrmdb* other = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"master"_s, omDefine);
    EXPECT_FALSE(other->pagObject->isTabVisible(other->pagObject->indexOf(other->tabGrant)));
    EXPECT_TRUE(other->pagObject->isTabVisible(other->pagObject->indexOf(other->taboption)));
    // Marked as modified first, so the disabled command below comes from the Azure rule and not
    // from there being nothing to run.
    other->SetModified(true);
    other->UpdateActions();
    EXPECT_FALSE(other->actCompile->isEnabled()) << "on Azure only from master, outside the permission page";
    // The name differs from the connection's "Sales" only in case and still counts as the same
    // database, so the permission page appears.
    Tfrmdb* here = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"sales"_s, omDefine);
    EXPECT_TRUE(here->pagObject->isTabVisible(here->pagObject->indexOf(here->tabGrant)));
}

TEST_F(DatabaseWindow, TheGrowthPanelShowsItsCaptionsWhole)
{
    TfrmObject* owner = connectV13();
    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Sales"_s, omDefine);
    // Widths and positions mean something only after the layout has run, so the panel has to be
    // visible before they are measured.
    ASSERT_TRUE(w->pnlAutoExt->isVisible());
    for (QRadioButton* choice : {w->rdoExtPercent, w->rdoExtMB, w->rdoMaxLimit, w->rdoMaxUnlimited}) {
        SCOPED_TRACE(choice->text().toStdString());
        EXPECT_GE(choice->width(), choice->sizeHint().width());
        // A child's geometry is in its parent's coordinates, so it can be compared directly with
        // the parent's own rectangle. This catches a caption that is wide enough but cut off at
        // the panel's edge.
        EXPECT_TRUE(choice->parentWidget()->rect().contains(choice->geometry()));
    }
}

TEST_F(DatabaseWindow, ThePanelFollowsTheRowAndABadSizeStopsTheCompile)
{
    TfrmObject* owner = connectV13();
    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Sales"_s, omDefine);
    EXPECT_TRUE(w->chkAutoExt->isChecked());
    EXPECT_TRUE(w->rdoExtMB->isChecked());
    // The panel shows megabytes where the hidden cell holds pages: 1280 pages are 10 MB.
    EXPECT_EQ(w->txtMbSize->text(), u"10"_s);
    EXPECT_TRUE(w->rdoMaxLimit->isChecked());
    EXPECT_EQ(w->txtMaxsize->text(), u"2097152"_s);
    // Moving to the log's row refills the panel from that row, so unit, value and limit all change
    // together.
    w->grdFile->setCurrentCell(kFileType, 2);
    EXPECT_TRUE(w->rdoExtPercent->isChecked());
    EXPECT_EQ(w->txtPersentSize->text(), u"10"_s);
    EXPECT_TRUE(w->rdoMaxUnlimited->isChecked());
    EXPECT_FALSE(w->txtMaxsize->isEnabled());
    EXPECT_FALSE(w->btnColDelete->isEnabled()) << "the only log file";
    EXPECT_FALSE(w->grdFile->Options().testFlag(goEditing)) << "a loaded file's type cannot change";

    // RowCount includes the header, so the blank row's number is one less. Appending one more row
    // makes the count last + 2.
    const int last = w->grdFile->RowCount() - 1;
    w->grdFile->SetEditText(kFileName, last, u"Extra"_s);
    EXPECT_EQ(w->grdFile->RowCount(), last + 2) << "typing into the last row appends one";
    EXPECT_TRUE(w->Modified());

    w->grdFile->setCurrentCell(0, 1);
    // Focus works only in an active window and on a visible page, so the sub window, the main
    // window and the page are brought forward before setFocus. The assertion afterwards stops the
    // test if the field did not get it.
    main->mdiArea()->setActiveSubWindow(w->subWindow());
    QApplication::setActiveWindow(main.get());
    w->pagObject->setCurrentWidget(w->tabDefine);
    w->txtMbSize->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->txtMbSize);
    // Zero is not a valid growth, and the field still has the focus when the command is triggered.
    // The value is refused there, and the row keeps its 1280 pages.
    w->txtMbSize->setText(u"0"_s);
    MsgBoxRecorder boxes;
    w->actCompile->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u"値を入力してください。"_s}) << "the row check never ran";
    EXPECT_EQ(w->grdFile->Cells(kFileGrowth, 1), u"1280"_s);
}

// A size is a whole number of megabytes. Whatever road the text takes into the cell (Tab,
// Return, a click on another cell, a paste), a text the file cannot take is refused with a
// word and the cell keeps what it held; a whole number is kept as typed.
TEST_F(DatabaseWindow, TheSizeCellTakesWholeMegabytesOnEveryRoad)
{
    TfrmObject* owner = connectV13();
    QPointer<Tfrmdb> w = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Sales"_s, omDefine);
    // The loaded size, 1.0703125, is itself no whole number. A refusal has to bring back exactly
    // this text, so the rule applies to what is typed and not to what the server reported.
    const QString loaded = w->grdFile->Cells(kFileSize, 1);
    const QString refused = u"初期サイズには 1 以上の整数を MB 単位で入力してください。"_s;
    enum class Road { Tab, Return, Click, Paste };
    struct Case {
        const char* why;
        QString typed;
        Road road;
        QString kept;
    };
    const Case cases[] = {
        {"a decimal point is not dropped", u"2.5"_s, Road::Tab, loaded},
        {"a click elsewhere refuses alike", u"0.5"_s, Road::Click, loaded},
        {"letters are not kept", u"abc"_s, Road::Return, loaded},
        {"a pasted decimal is refused alike", u"1.5"_s, Road::Paste, loaded},
        {"a whole number is kept as typed", u"3"_s, Road::Tab, u"3"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The editor is opened anew for each case because leaving the cell closes it; the guarded
        // pointer covers its deletion.
        QPointer<TqvInplaceEditor> editor = openCellEditor(*w->grdFile, kFileSize, 1);
        ASSERT_TRUE(editor);
        MsgBoxRecorder boxes{MsgBoxRecorder::AnswerWithReturn{}};
        if (c.road == Road::Paste) {
            QApplication::clipboard()->setText(c.typed);
            // Selecting the text first makes the paste replace the cell's content instead of
            // adding to it.
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(editor, c.typed);
        }
        // Checked before leaving the cell: if the editor dropped the point from "2.5", the cell
        // would receive 25 and the refusal would not be tested at all.
        ASSERT_EQ(editor->text(), c.typed) << "the keys reach the cell as typed";
        if (c.road == Road::Click) {
            const QModelIndex name = w->grdFile->model()->index(0, kFileName);
            QTest::mouseClick(w->grdFile->viewport(), Qt::LeftButton, {}, w->grdFile->visualRect(name).center());
        } else {
            QTest::keyClick(editor, c.road == Road::Return ? Qt::Key_Return : Qt::Key_Tab);
        }
        ASSERT_TRUE(w);
        EXPECT_EQ(w->grdFile->Cells(kFileSize, 1), c.kept);
        // One refusal gives exactly one message, even where leaving the cell also moves the focus
        // to the box. The accepted number gives none.
        EXPECT_EQ(boxes.texts(), c.kept == loaded ? QStringList{refused} : QStringList());
    }
    EXPECT_TRUE(w->Modified());
    // The mark is cleared first, so the window closes with no edits pending.
    w->SetModified(false);
    w->close();
}

namespace {

class DatabaseCompile : public DatabaseWindow {
protected:
    void SetUp() override
    {
        DatabaseWindow::SetUp();
        SetServices(&road);
    }
    void TearDown() override
    {
        // The services are held by pointer to a member of this fixture, so they are unset before
        // the windows and the fixture go away.
        SetServices(nullptr);
        DatabaseWindow::TearDown();
    }
    RecordingServices road;
};

} // namespace

TEST_F(DatabaseCompile, ANewDatabaseRunsItsCreateScriptAndBecomesExisting)
{
    TfrmObject* owner = connectV13();
    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), QString(), QString(), omDefine);
    {
        MsgBoxRecorder boxes;
        // Without a name the compile stops at its first check, and nothing reaches the services.
        w->actCompile->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{u"名前を入力して下さい。"_s});
        EXPECT_TRUE(road.requests.empty());
    }
    w->txtName->setText(u"Sales"_s);
    // New files start without a size, and the row check refuses a filled row that has none, so
    // both are given one before compiling.
    w->grdFile->setCells(kFileSize, 1, u"10"_s);
    w->grdFile->setCells(kFileSize, 2, u"5"_s);
    // Taken before the compile, because afterwards the window stands for an existing database and
    // no longer for one to be created.
    const QStringList expected = w->CreateScript();
    // A transaction is opened on purpose, so that the check after the run can tell a commit from
    // there having been nothing to commit.
    owner->dmSQLServer()->Connection().startTransaction();
    w->actCompile->trigger();
    ASSERT_EQ(road.requests.size(), 1u);
    EXPECT_EQ(road.requests[0].script, expected);
    EXPECT_EQ(road.requests[0].database, QString()) << "no use line in the preview";
    EXPECT_EQ(road.requests[0].schema, u"sa"_s);
    EXPECT_EQ(road.requests[0].objName, u"Sales"_s);
    EXPECT_FALSE(owner->dmSQLServer()->Connection().inTransaction()) << "committed before the run";
    EXPECT_EQ(w->windowTitle(), u"データベース - sa.Sales @ srv.Sales"_s);
    EXPECT_FALSE(w->IsSourceHidden());
    EXPECT_FALSE(w->Modified());
}

TEST_F(DatabaseCompile, NothingChangedRunsNothingAndTheCommandFollowsThePage)
{
    TfrmObject* owner = connectV13();
    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Sales"_s, omDefine);
    // The command's state is worked out in UpdateActions, so the test calls it itself after each
    // change of page or mark.
    w->UpdateActions();
    EXPECT_FALSE(w->actCompile->isEnabled());
    w->pagObject->setCurrentWidget(w->tabSource);
    w->UpdateActions();
    EXPECT_TRUE(w->actCompile->isEnabled()) << "the source page runs its text";
    w->pagObject->setCurrentWidget(w->tabDefine);

    // Choosing another collation and going back leaves the loaded value, so the comparison with
    // the loaded state finds no difference. The mark set next is what lets the compile get as far
    // as comparing.
    w->cmbSyogo->setCurrentIndex(1);
    w->cmbSyogo->setCurrentIndex(0);
    w->SetModified(true);
    MsgBoxRecorder boxes;
    w->actCompile->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u"変更箇所が見つかりませんでした。"_s});
    EXPECT_TRUE(road.requests.empty());
    EXPECT_FALSE(w->Modified()) << "reloaded";
}

TEST_F(DatabaseCompile, AnOptionChangeLeavesTheFilesAsLoaded)
{
    struct Case {
        const char* why;
        QString fixture;
        QString version;
        QStringList script;
    };
    // The expected script holds the recovery change and nothing about files. The growth of 1000
    // pages shows as 7.8125 MB, and a store that rounded it would add a file statement here.
    const Case cases[] = {
        {"the option grid's servers", u"database-v13.json"_s, u"13.0.4001.0"_s,
         {u"ALTER DATABASE [Sales] SET RECOVERY FULL"_s, u"go"_s}},
        {"version 8", u"database-v8.json"_s, u"8.00.2039"_s, {u"ALTER DATABASE [Sales] SET RECOVERY FULL"_s, u"go"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The recorder outlives the loop's cases, so the previous request is removed before the
        // count of one is checked again.
        road.requests.clear();
        TfrmObject* owner = connect(versioned(withPageExactGrowth(logonFixtureWith({kFixtures + c.fixture})), c.version));
        Tfrmdb* w = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Sales"_s, omDefine);
        EXPECT_EQ(w->txtMbSize->text(), u"7.8125"_s);
        EXPECT_EQ(w->txtMaxsize->text(), u"7812.5"_s);
        w->pagObject->setCurrentWidget(w->taboption);
        // The first entry stands for full recovery, as the expected statement shows. Only this
        // control changes.
        w->cmbBkMode->setCurrentIndex(0);
        w->SetModified(true);
        w->actCompile->trigger();
        ASSERT_EQ(road.requests.size(), 1u);
        EXPECT_EQ(road.requests[0].script, c.script);
        EXPECT_TRUE(script->failures().isEmpty()) << script->failures().join(u'\n').toStdString();
        w->subWindow()->close();
    }
}

TEST_F(DatabaseCompile, TheSessionGoesBackToTheDatabaseItWasIn)
{
    // As the runner does: the script's "USE [master]" leaves the session there.
    struct MovingRoad final : IShellServices {
        DdlOutcome runDdl(TfrmObject& owner, DdlRequest) override
        {
            // Leaves the session in master and reports success, so the window has to bring it back
            // itself.
            owner.ExecuteSQL(u"USE [master]"_s);
            return DdlOutcome::Done;
        }
    } moving;
    TfrmObject* owner = connectV13();
    ASSERT_EQ(script->currentDatabase(), u"Sales"_s);
    // The quote in the name also tests the quoting of the load's statements: a name put in
    // unescaped would end its string early and fail the script.
    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"o'neil"_s, omDefine);
    EXPECT_EQ(script->currentDatabase(), u"Sales"_s) << "after the load, read in o'neil";
    SetServices(&moving);
    w->cmbBkMode->setCurrentIndex(0);
    w->SetModified(true);
    w->actCompile->trigger();
    // The recorder is put back before the local services object goes out of scope, so no pointer
    // to it stays behind.
    SetServices(&road);
    EXPECT_FALSE(w->Modified()) << "ran and reloaded";
    EXPECT_EQ(script->currentDatabase(), u"Sales"_s) << "after the run";
    EXPECT_TRUE(script->failures().isEmpty()) << script->failures().join(u'\n').toStdString();
}

TEST_F(DatabaseCompile, ACancelledOrStoppedRunKeepsTheEdits)
{
    TfrmObject* owner = connectV13();
    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Sales"_s, omDefine);
    w->cmbSyogo->setCurrentIndex(1);
    w->SetModified(true);
    // Opened so that the cancelled run can be seen to leave it alone; a run that goes ahead
    // commits it first, as the create test shows.
    owner->dmSQLServer()->Connection().startTransaction();
    road.outcome = DdlOutcome::NotRun;
    w->actCompile->trigger();
    ASSERT_EQ(road.requests.size(), 1u);
    // A collation change is run from master, so its script starts with a USE line, unlike the
    // recovery change, which stands alone.
    EXPECT_EQ(road.requests[0].script,
              (QStringList{u"USE [master]"_s, u"go"_s, u"ALTER DATABASE [Sales] COLLATE Latin1_General_CI_AS"_s, u"go"_s}));
    EXPECT_TRUE(owner->dmSQLServer()->Connection().inTransaction()) << "a cancelled preview commits nothing";
    EXPECT_TRUE(w->Modified());

    // A run that began and stopped is treated like a cancelled one as far as the edits go: no
    // reload takes place, so the chosen collation stays on screen.
    road.outcome = DdlOutcome::Stopped;
    w->actCompile->trigger();
    EXPECT_TRUE(w->Modified()) << "a stopped run keeps the window's edits";
    EXPECT_EQ(w->cmbSyogo->currentText(), u"Latin1_General_CI_AS"_s);
}

TEST_F(DatabaseCompile, RevertAsksOnlyWhenThereIsSomethingToLose)
{
    TfrmObject* owner = connectV13();
    Tfrmdb* w = Tfrmdb::Create(*owner, QString(), u"sa"_s, u"Sales"_s, omDefine);
    {
        MsgBoxRecorder boxes;
        w->actRefresh->trigger();
        EXPECT_TRUE(boxes.texts().isEmpty()) << "unmodified: reloaded at once";
    }
    w->cmbSyogo->setCurrentIndex(1);
    w->SetModified(true);
    {
        // Set up before the trigger, which blocks while the question is open. Answering No has to
        // return without reading anything from the server.
        whenModal<TqvMsgDialog>([](TqvMsgDialog& box) { box.button(IDNO)->click(); });
        w->actRefresh->trigger();
        EXPECT_EQ(w->cmbSyogo->currentText(), u"Latin1_General_CI_AS"_s) << "No keeps the edits";
    }
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) {
        EXPECT_EQ(box.message(), u"全ての変更を取り消しますか？"_s);
        box.button(IDYES)->click();
    });
    w->actRefresh->trigger();
    // After Yes the collation is back at the value the fixture reports, which shows that the
    // reload replaced the edit and did not merely clear the mark.
    EXPECT_EQ(w->cmbSyogo->currentText(), u"Japanese_CI_AS"_s);
    EXPECT_FALSE(w->Modified());
}

} // namespace fdb_gui_test

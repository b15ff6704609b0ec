// The filegroup and file list as a user opens and works it, over a scripted connection.
#include "admin/fstorage.h"
#include "controls/qvcomctrls.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "objects/common/qvpagectl.h"
#include "objects/schema/schemawindow_test.h"
#include "operations/operations_fakes_test.h"
#include "platform/db/dbconnection.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_print.h"
#include "shell/fobject_print_fakes_test.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

namespace fstorage_gui_test {

using namespace Qt::StringLiterals;

namespace {

// Opens the storage window on a connection that answers from JSON fixtures, works its list, pages
// and actions, and checks both the cells shown and the SQL sent. StorageWindow supplies the
// connection and the helpers that read the list and the call log; StorageScriptRun adds a
// temporary folder and a replaceable script source for the output tests. Stored settings, options
// and a forced version are set before the step that uses them. A connection has to be made before
// script or sent can be used, because connecting is what fills the script pointer.
const QString kFixtures = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/");

// Saves a picture of the window in a folder beside the test program. No expectation depends on the
// image.
void screenshot(QWidget& window, const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
    QDir().mkpath(dir);
    window.grab().save(dir + name);
}

// Sets the English locale for each test, because the expected sizes are written with its
// separators, such as 102,400.0.
class StorageWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English));
    }
    // Undoes SetUp in reverse, the locale first and the base window last.
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        WindowTest::TearDown();
    }
    QJsonObject fixture() const { return logonFixtureWith({kFixtures + u"storage-v13.json"_s}); }
    // FixtureConnection sets script while it is being built, and the object window then takes over
    // the connection. A second call would make script follow the newer connection.
    TfrmObject* connect(const QJsonObject& with)
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<FixtureConnection>(with, script));
    }
    TfrmObject* connect() { return connect(fixture()); }
    // Reads one column from top to bottom by its shown position, not its tag. Position 0 is the
    // item's caption and the others sit one lower in subItems, so column 4 is subItems[3]. A
    // missing cell reads as an empty string.
    static QStringList column(const TfrmStorage& w, int col)
    {
        QStringList out;
        for (int row = 0; row < w.lstObject->count(); ++row)
            out << (col == 0 ? w.lstObject->item(row).caption : w.lstObject->item(row).subItems.value(col - 1));
        return out;
    }
    static QStringList heads(const TfrmStorage& w)
    {
        QStringList out;
        for (const TqvListColumn& c : w.lstObject->columns())
            out << c.caption;
        return out;
    }
    // Counts the storage windows among all MDI children, since the object window may be there as
    // well.
    int windowCount() const
    {
        int n = 0;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            n += qobject_cast<TfrmStorage*>(sub->widget()) ? 1 : 0;
        return n;
    }
    // Returns the full text of each logged statement that contains part, in the order sent. The
    // log covers the connection's whole life, so a test that needs only the latest statements must
    // skip the earlier ones.
    QStringList sent(const QString& part) const
    {
        QStringList out;
        for (const ScriptedCall& call : script->calls())
            if (call.sql.contains(part))
                out << call.sql;
        return out;
    }

    // Null until connect has run. Nothing here deletes it, as the connection is handed to the
    // object window.
    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(StorageWindow, ListsFilegroupsAndFilesInTheChosenUnit)
{
    TfrmObject* owner = connect();
    TfrmStorage* w = TfrmStorage::Create(*owner, u"Sales"_s);
    EXPECT_EQ(w->windowTitle(), u"ファイルグループ情報 - sa @ srv.Sales"_s);
    EXPECT_EQ(w->cmbSize->currentText(), u"KB"_s);
    EXPECT_EQ(w->cmbDatabase->currentText(), u"Sales"_s);
    ASSERT_EQ(w->lstObject->count(), 3);
    EXPECT_EQ(column(*w, 0), (QStringList{u"PRIMARY"_s, u"FG2"_s, u"EMPTY"_s})) << "statement order";
    EXPECT_EQ(column(*w, 2), (QStringList{u"UNLIMITED"_s, u"102,400.0"_s, u"      0.0"_s}));
    EXPECT_EQ(column(*w, 4), (QStringList{u"0.5"_s, u"0.25"_s, u"0"_s}));
    EXPECT_EQ(column(*w, 6), (QStringList{u"*"_s, QString(), QString()}));
    EXPECT_EQ(column(*w, 8), (QStringList{u"1"_s, u"2"_s, u"0"_s}));
    // Checked before the unit is changed, while only the first load has run.
    EXPECT_EQ(sent(u"maxsize from sysfiles"_s).size(), 3) << "one maximum read per filegroup";
    w->subWindow()->resize(1100, 240);
    screenshot(*w, u"fstorage-filegroups.png"_s);

    // FG2 shows 102,400 KB at first, which is 100.0 in MB and 104,857,600 in bytes.
    w->cmbSize->setCurrentIndex(w->cmbSize->findText(u"MB"_s));
    EXPECT_EQ(column(*w, 1).value(1), u"    100.0"_s) << "a unit change reloads";
    w->cmbSize->setCurrentIndex(w->cmbSize->findText(u"B"_s));
    EXPECT_EQ(column(*w, 1).value(1), u"104,857,600"_s);

    // Goes through the page control's own request, as a click on the tab would, so the window
    // changes page and fills the list with files.
    w->pagStorage->requestPage(w->pagStorage->indexOf(w->tabFile));
    ASSERT_EQ(w->page(), StoragePage::File);
    ASSERT_EQ(w->lstObject->count(), 4);
    EXPECT_EQ(column(*w, 2), (QStringList{u"ログ"_s, u"データ"_s, u"データ"_s, u"データ"_s}));
    EXPECT_EQ(column(*w, 9).value(3), u"OFFLINE"_s);
    w->cmbSize->setCurrentIndex(w->cmbSize->findText(u"KB"_s));
    w->subWindow()->resize(1200, 240);
    screenshot(*w, u"fstorage-files.png"_s);

    // Asking for another database makes no difference: the second window is refused because the
    // connection already has one, and the count below shows that nothing was left half open.
    EXPECT_THROW(TfrmStorage::Create(*owner, u"master"_s), SilentAbort) << "one window per connection";
    EXPECT_EQ(windowCount(), 1);
    EXPECT_TRUE(script->failures().isEmpty()) << script->failures().join(u'\n').toStdString();
}

TEST_F(StorageWindow, AStoredVisibilityHidesAColumnAndTheCellsStayUnderTheirCaptions)
{
    // The settings have to be stored before Create, as the window takes its columns from them when
    // it opens. The number in each name is a column tag, so tags 0 and 2 are hidden and tag 1 gets
    // a width.
    ASSERT_TRUE(Registry->OpenKey(RegistryPath(u"GUI\\STORAGE"_s), true));
    Registry->WriteBool(u"TBSVisible0"_s, false);
    Registry->WriteBool(u"TBSVisible2"_s, false);
    Registry->WriteInteger(u"TBSSize1"_s, 123);
    Registry->CloseKey();

    TfrmObject* owner = connect();
    TfrmStorage* w = TfrmStorage::Create(*owner, u"Sales"_s);
    EXPECT_EQ(heads(*w), (QStringList{u"サイズ"_s, u"使用済"_s, u"使用率"_s, u"未使用"_s, u"既定値"_s, u"読取専用"_s,
                                      u"ファイル数"_s}));
    // With tag 0 hidden, tag 1 moves to shown position 0 and brings its stored width along.
    EXPECT_EQ(w->lstObject->columns().value(0).width, 123);
    EXPECT_EQ(column(*w, 0).value(1), u"102,400.0"_s) << "the size under サイズ, not the name";
    // The shown tags are 1, 3, 4, 5, 6, 7 and 8, so position 5 is tag 7.
    EXPECT_EQ(column(*w, 5).value(1), u"*"_s) << "読取専用 of FG2";

    // What the actions do follows the row, not the columns shown.
    w->lstObject->selectOnly(1);
    // Refreshes the actions directly, so the caption can be checked without running the event
    // loop.
    w->UpdateActions();
    EXPECT_EQ(w->actReadOnly->text(), u"読取/書込可能に設定"_s);
    w->lstObject->selectOnly(0);
    w->UpdateActions();
    EXPECT_EQ(w->actReadOnly->text(), u"読取専用に設定"_s);
    EXPECT_FALSE(w->actOffline->isEnabled()) << "the filegroup page";

    // Shown position 1 is tag 3 here, so the new width has to be stored as TBSSize3. Storing it by
    // position would overwrite the width of tag 1.
    w->lstObject->setColumnWidth(1, 77);
    // Closing the window is what writes the settings, so the registry is read only after this.
    w->subWindow()->close();
    ASSERT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(u"GUI\\STORAGE"_s)));
    // The fallback values in these reads differ from the expected ones, so a setting that was
    // never written fails the test. The last read shows that the file page's widths are stored
    // too, although that page was not opened.
    EXPECT_EQ(Registry->GetInteger(u"TBSSize3"_s, 0), 77) << "a width is stored by its tag";
    EXPECT_FALSE(Registry->GetBool(u"TBSVisible0"_s, true));
    EXPECT_EQ(Registry->GetInteger(u"FILESize1"_s, 0), 200);
    Registry->CloseKey();
}

TEST_F(StorageWindow, ReadOnlyFollowsTheRow)
{
    TfrmObject* owner = connect();
    TfrmStorage* w = TfrmStorage::Create(*owner, u"Sales"_s);
    // Row 1 is FG2, which the fixture marks read-only, so the same action has to send read_write.
    w->lstObject->selectOnly(1);
    w->actReadOnlyExecute();
    EXPECT_EQ(sent(u"modify filegroup"_s),
              QStringList{u"use [Sales]\r\nalter database [Sales] modify filegroup [FG2] read_write"_s});
}

TEST_F(StorageWindow, TheSessionGoesBackToTheDatabaseItWasIn)
{
    // Starts the session in master while the window is opened on Sales, so a switch that is not
    // undone would show in currentDatabase.
    TfrmObject* owner = connect(withValue(fixture(), CurrentDatabaseSql(), u"master"_s));
    ASSERT_EQ(script->currentDatabase(), u"master"_s);
    TfrmStorage* w = TfrmStorage::Create(*owner, u"Sales"_s);
    EXPECT_EQ(w->lstObject->count(), 3);
    EXPECT_EQ(script->currentDatabase(), u"master"_s) << "after the list, read in Sales";
    w->lstObject->selectOnly(1);
    // The statement begins with use [Sales], which moves the session, so the window has to switch
    // back after a command as well as after a read.
    w->actReadOnlyExecute();
    EXPECT_EQ(script->currentDatabase(), u"master"_s) << "after a command";
    EXPECT_TRUE(script->failures().isEmpty()) << script->failures().join(u'\n').toStdString();
}

TEST_F(StorageWindow, BelowVersion9ReadOnlyIsReadonlyAndOfflineIsNotOffered)
{
    // Has to be set before connecting, so that the window is built for version 8.
    ForcedDBVersion = 8;
    TfrmObject* owner = connect();
    TfrmStorage* w = TfrmStorage::Create(*owner, u"Sales"_s);
    w->lstObject->selectOnly(0);
    w->actReadOnlyExecute();
    EXPECT_EQ(sent(u"modify filegroup"_s),
              QStringList{u"use [Sales]\r\nalter database [Sales] modify filegroup [PRIMARY] readonly"_s});
    w->pagStorage->requestPage(w->pagStorage->indexOf(w->tabFile));
    w->lstObject->selectOnly(0);
    w->UpdateActions();
    // Shrink being enabled proves that a file is selected on the right page, so the two disabled
    // actions below are off because of the version.
    EXPECT_TRUE(w->actShrink->isEnabled());
    EXPECT_FALSE(w->actOffline->isEnabled()) << "not offered below 9";
    EXPECT_FALSE(w->actOnline->isEnabled());
}

TEST_F(StorageWindow, DeleteOfThreeFilesWithOneFailing)
{
    // Only the statement for the file named Sales is refused; the removals of Sales_log and
    // Sales_2 still succeed.
    const QJsonObject refusing =
        answering(fixture(), u"alter database [Sales] remove file [Sales]"_s,
                  QJsonObject{{u"error"_s, QJsonObject{{u"number"_s, 5020},
                                                       {u"state"_s, u"42000"_s},
                                                       {u"message"_s, u"The primary data file cannot be removed."_s},
                                                       {u"line"_s, 1}}}});
    TfrmObject* owner = connect(refusing);
    // Both passes use one connection and the same fixture, so the second window lists all four
    // files again.
    for (const bool delErr : {true, false}) {
        SCOPED_TRACE(delErr ? "DelErr on" : "DelErr off");
        TfrmStorage* w = TfrmStorage::Create(*owner, u"Sales"_s);
        w->pagStorage->requestPage(w->pagStorage->indexOf(w->tabFile));
        {
            // Keeps the list's selection signals back until the three rows are set. The blocker
            // ends with this block, before the delete runs.
            const QSignalBlocker quiet(w->lstObject);
            for (int row = 0; row < 3; ++row)
                w->lstObject->setSelected(row, true);
        }
        Option.DelErr = delErr;
        AnsweringBoxes boxes;
        // The second pass would otherwise also count the four removals logged by the first.
        const qsizetype before = sent(u"remove file"_s).size();
        w->actDeleteExecute();
        const QStringList removals = sent(u"remove file"_s).mid(before);
        if (delErr) {
            // With DelErr on the batch goes past the failure and comes back to the refused file at
            // the end: three files, four statements. Two of the four rows are then left.
            EXPECT_EQ(removals, (QStringList{u"alter database [Sales] remove file [Sales_log]"_s,
                                             u"alter database [Sales] remove file [Sales]"_s,
                                             u"alter database [Sales] remove file [Sales_2]"_s,
                                             u"alter database [Sales] remove file [Sales]"_s}))
                << "the failing file is retried alone";
            EXPECT_EQ(w->lstObject->count(), 2) << "the removed rows leave the list, which is not read again";
        } else {
            // Sales_log is removed, Sales fails and Sales_2 is never tried, which leaves three of
            // the four rows.
            EXPECT_EQ(removals.size(), 2) << "the first failure stops the batch";
            EXPECT_EQ(w->lstObject->count(), 3);
        }
        // Exactly two boxes appear in either mode, and the second carries the server's message.
        ASSERT_EQ(boxes.texts.size(), 2);
        EXPECT_TRUE(boxes.texts[1].contains(u"cannot be removed"_s)) << "its error, no completion message";
        // A connection allows one storage window, so this one has to be closed and its pending
        // events handled before the next pass calls Create.
        w->subWindow()->close();
        QCoreApplication::processEvents();
    }
}

namespace {

// Stands in for the real script source: it answers with a one-line script naming the object and
// records what was asked for, in order.
class NamedScripts final : public IObjectScriptSource {
public:
    QString OutputScript(TfrmObject&, const ObjectScriptRequest& request) override
    {
        // Written as type number, space, database, dot, name, for example 69 Sales.FG2.
        asked << QString::number(request.ObjectType) + u' ' + request.Database + u'.' + request.ObjectName;
        return u"-- "_s + request.ObjectName + u"\r\n"_s;
    }
    QStringList asked;
};

} // namespace

// Script runs into a temporary folder; the options, the script source and the prompt are
// restored after.
class StorageScriptRun : public StorageWindow {
protected:
    void SetUp() override
    {
        StorageWindow::SetUp();
        // The whole option set is copied before any field is changed, so a test may alter others
        // without restoring them itself.
        m_saved = ScriptOption;
        // Takes the place of the dialog: it fills in the temporary folder with a closing slash,
        // and returning true lets the output go on.
        SetScriptOptionPrompt([this](TfrmObject&, QString& path, QString&) {
            path = out.path() + u'/';
            return true;
        });
        ScriptOption.OneScript = false;
    }
    void TearDown() override
    {
        ScriptOption = m_saved;
        SetObjectScriptSource(nullptr);
        // The prompt holds a pointer to this fixture and its folder, so it must be removed before
        // they are destroyed.
        SetScriptOptionPrompt(nullptr);
        StorageWindow::TearDown();
    }
    // The window on Sales with its first two rows (PRIMARY, FG2) selected.
    TfrmStorage* withTwoRowsSelected()
    {
        TfrmStorage* w = TfrmStorage::Create(*connect(), u"Sales"_s);
        // Selection signals are held back until the function returns, so the window does not react
        // to either row being selected.
        const QSignalBlocker quiet(w->lstObject);
        w->lstObject->setSelected(0, true);
        w->lstObject->setSelected(1, true);
        return w;
    }

    // The folder and its contents are deleted along with the fixture.
    QTemporaryDir out;

private:
    TScriptOption m_saved;
};

TEST_F(StorageScriptRun, ScriptOutputWritesAFilePerRowUnderTheDatabaseAndTypeFolders)
{
    // Held through a shared pointer, so the test can still read the recorded requests after
    // handing the source over.
    auto scripts = std::make_shared<NamedScripts>();
    SetObjectScriptSource(scripts);
    // With Dir on, the path is built from database, type and name, as in Sales/FILEGROUP/FG2.SQL.
    ScriptOption.Dir = true;
    ScriptOption.Drop = false;
    Option.Encoding = 2;

    TfrmStorage* w = withTwoRowsSelected();
    AnsweringBoxes boxes;
    w->actScriptExecute();
    EXPECT_EQ(scripts->asked, (QStringList{u"69 Sales.PRIMARY"_s, u"69 Sales.FG2"_s}));
    QFile fg2(out.path() + u"/Sales/FILEGROUP/FG2.SQL"_s);
    ASSERT_TRUE(fg2.open(QIODevice::ReadOnly));
    // Compared as raw bytes, so an added byte order mark or a changed line ending would fail.
    EXPECT_EQ(fg2.readAll(), QByteArray("-- FG2\r\n"));
    EXPECT_TRUE(QFile::exists(out.path() + u"/Sales/FILEGROUP/PRIMARY.SQL"_s));
    EXPECT_EQ(boxes.texts, QStringList{u"スクリプトが出力されました。"_s});
}

// A filegroup whose script could not be made gets no file and stays selected; the closing
// message names it with the reason.
TEST_F(StorageScriptRun, ScriptOutputNamesEachFilegroupNotWrittenWithItsReason)
{
    auto scripts = std::make_shared<ScriptsWithFailures>();
    // The key is the object's name and the value is the reason expected in the closing message.
    // PRIMARY is not listed, so its script is made.
    scripts->failures.insert(u"FG2"_s, u"The SELECT permission was denied on the object 'filegroups'."_s);
    SetObjectScriptSource(scripts);
    // With Dir off the files go straight into the chosen folder, which is why the listing below
    // looks only there.
    ScriptOption.Dir = false;

    TfrmStorage* w = withTwoRowsSelected();
    MsgBoxRecorder boxes;
    w->actScriptExecute();
    // One box reports both the success and the failure, so a second box for FG2 alone would fail
    // here.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.texts().front(), u"スクリプトが出力されました。\n\n出力できなかったオブジェクト: 1 件\n"
                                     u"FG2: The SELECT permission was denied on the object 'filegroups'."_s);
    EXPECT_EQ(boxes.boxes().front().icon, QMessageBox::Warning);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{u"PRIMARY.SQL"_s});
    // PRIMARY, row 0, is deselected once written, so the rows still selected are those without a
    // file.
    EXPECT_EQ(w->lstObject->selectedRows(), QList<int>{1});
}

} // namespace fstorage_gui_test

// The filegroup and file window as a user opens and edits it, over a scripted connection.
#include "admin/ftbs.h"
#include "admin/fserverpath.h"
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_workspace.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/qvpagectl.h"
#include "objects/schema/schemawindow_test.h"
#include "platform/db/dbconnection.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "support/cellbutton.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QThread>
#include <QMdiSubWindow>
#include <QPushButton>

namespace ftbs_gui_test {

using namespace Qt::StringLiterals;

namespace {

const QString kFixtures = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/");

// The pictures go into a folder beside the test program for a person to look at; no test here
// compares them.
void screenshot(QWidget& window, const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
    QDir().mkpath(dir);
    window.grab().save(dir + name);
}

// The tests here drive the window through its grid, pages and dialogs and then read back cells,
// titles and the calls the scripted connection recorded.
class FileGroupWindow : public WindowTest {
protected:
    TfrmObject* connect()
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<FixtureConnection>(
                                      logonFixtureWith({kFixtures + u"tbs-v13.json"_s}), script));
    }
    int windowCount() const
    {
        int n = 0;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            n += qobject_cast<TfrmTBS*>(sub->widget()) ? 1 : 0;
        return n;
    }
    int callsOf(const QString& idOrSql) const
    {
        int n = 0;
        // A call matches by its query id or by its exact text, so one helper counts both named
        // queries and literal statements.
        for (const ScriptedCall& call : script->calls())
            n += call.queryId == idOrSql || call.sql == idOrSql ? 1 : 0;
        return n;
    }
    // The window decides cell by cell and stores the answer in the grid's goEditing option. The
    // option therefore speaks only for the cell asked about last, and the question must be put
    // again for another cell.
    static bool editable(TfrmTBS& w, int col, int row)
    {
        w.grdFile->setCurrentCell(col, row);
        // Selecting the cell already current signals nothing: the rule is asked again.
        w.grdFileSelectCell(col, row);
        return w.grdFile->Options().testFlag(goEditing);
    }

    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(FileGroupWindow, AFilegroupLoadsItsFilesAndAnEmptyRowThatGrows)
{
    TfrmObject* owner = connect();
    // Three files are on record for FG2, so rows 1 to 3 are loaded and row 4 is the empty one that
    // takes a new file.
    TfrmTBS* w = TfrmTBS::Create(*owner, u"Sales"_s, u"FG2"_s, kTbsFileGroupType, omDefine);
    const TbsColumns& c = w->columns();
    EXPECT_EQ(w->windowTitle(), u"FILEGROUP - Sales.FG2 @ srv.Sales"_s);
    EXPECT_EQ(w->TaskCaption(), u"FG2"_s);
    EXPECT_FALSE(w->pnlName->isEnabled());
    EXPECT_TRUE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabContents)));
    ASSERT_EQ(w->grdFile->ColCount(), 8);
    EXPECT_EQ(w->grdFile->Cells(0, 0), u"データファイル名"_s);
    EXPECT_EQ(w->grdFile->ColWidths(c.C_PATH), 400);
    ASSERT_EQ(w->grdFile->RowCount(), 5) << "header, three files, the empty row";
    // The values are compared as the text shown. The second file has UNLIMITED for its maximum and
    // the third grows in MB, so the rows after this one cover the other forms.
    EXPECT_EQ(w->grdFile->Rows(1).mid(0, 8), (QStringList{u"Sales_2"_s, u"C:\\data\\Sales_2.ndf"_s, u"80"_s, u"10"_s,
                                                          u"%"_s, u"2097152"_s, u"1.00"_s, u"12"_s}));
    EXPECT_EQ(w->grdFile->Cells(c.C_MAX, 2), u"UNLIMITED"_s);
    EXPECT_EQ(w->grdFile->Cells(c.C_PER, 2), u"0"_s);
    EXPECT_EQ(w->grdFile->Cells(c.C_UNINEXT, 3), u"MB"_s);
    EXPECT_TRUE(w->grdFile->Rows(4).join(QString()).isEmpty());
    EXPECT_FALSE(w->Modified());
    w->subWindow()->resize(1260, 300);   // wide enough for the usage bars
    screenshot(*w, u"ftbs-filegroup.png"_s);

    // Within one column the answer depends on the row: the path is locked for a loaded file but
    // open in the empty row, where it names a new one.
    EXPECT_FALSE(editable(*w, c.C_PATH, 2)) << "an existing file keeps its path";
    EXPECT_TRUE(editable(*w, c.C_SIZE, 2));
    EXPECT_TRUE(editable(*w, c.C_PATH, 4));
    // Row 4 is the last one, so typing there adds a row and the count goes from 5 to 6. There is
    // thus still an empty row for the next file.
    w->grdFile->SetEditText(c.C_NAME, 4, u"Sales_5"_s);
    EXPECT_EQ(w->grdFile->RowCount(), 6) << "typing in the last row appends one";
    EXPECT_TRUE(w->Modified());

    // A second request for the same existing filegroup ends in SilentAbort instead of building
    // another window, so the count stays at one.
    EXPECT_THROW(TfrmTBS::Create(*owner, u"Sales"_s, u"FG2"_s, kTbsFileGroupType, omDefine), SilentAbort);
    EXPECT_EQ(windowCount(), 1);
    EXPECT_TRUE(script->failures().isEmpty()) << script->failures().join(u'\n').toStdString();
}

TEST_F(FileGroupWindow, ALogFileInANewFileWindowHasNoFilegroup)
{
    TfrmObject* owner = connect();
    // An empty name means a new file. There is nothing stored to show yet, so the source and
    // contents pages are hidden.
    TfrmTBS* w = TfrmTBS::Create(*owner, u"Sales"_s, QString(), kTbsFileType, omDefine);
    const TbsColumns& c = w->columns();
    EXPECT_EQ(w->windowTitle(), u"FILE - 新規"_s);
    EXPECT_EQ(w->TaskCaption(), u"新規"_s);
    EXPECT_TRUE(w->pnlName->isEnabled());
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabSource)));
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabContents)));
    ASSERT_EQ(w->grdFile->ColCount(), 9);
    EXPECT_EQ(w->grdFile->RowCount(), 2);
    EXPECT_EQ(w->grdFile->GetEditStyles(c.C_TYPE), geDropList);

    EXPECT_TRUE(editable(*w, c.C_TYPE, 1));
    // The type comes first because it governs the filegroup cell: with データ the cell can be edited
    // and offers the database's filegroups.
    w->grdFile->SetEditText(c.C_TYPE, 1, u"データ"_s);
    EXPECT_TRUE(editable(*w, c.C_FG, 1));
    QStringList items;
    w->grdFileGetPickListitems(c.C_FG, 1, items);
    EXPECT_EQ(items, (QStringList{u"PRIMARY"_s, u"FG2"_s}));
    w->grdFile->SetEditText(c.C_FG, 1, u"FG2"_s);
    // The second request must be answered from the names already read, which the call count on the
    // next line proves.
    w->grdFileGetPickListitems(c.C_FG, 1, items);
    EXPECT_EQ(callsOf(u"select groupname from sysfilegroups order by groupid asc"_s), 1) << "read once per window";

    // Changing the type to log clears the filegroup chosen before as well as locking the cell, so
    // no stale FG2 can reach the script.
    w->grdFile->SetEditText(c.C_TYPE, 1, u"ログ"_s);
    EXPECT_EQ(w->grdFile->Cells(c.C_FG, 1), QString());
    EXPECT_FALSE(editable(*w, c.C_FG, 1));
    EXPECT_EQ(w->grdFile->RowCount(), 2) << "a file window keeps its single row";
    w->txtName->setText(u"Sales_9"_s);
    w->grdFile->setCurrentCell(c.C_PATH, 1);
    w->subWindow()->resize(1100, 260);
    screenshot(*w, u"ftbs-new-file.png"_s);

    // New windows have no name to match, so the rule of one window per object does not hold them
    // back.
    TfrmTBS::Create(*owner, u"Sales"_s, QString(), kTbsFileType, omDefine);
    EXPECT_EQ(windowCount(), 2) << "every New opens a window of its own";
}

TEST_F(FileGroupWindow, AnExistingFileKeepsItsPathAndTheButtonNamesTheNewOne)
{
    TfrmObject* owner = connect();
    TfrmTBS* w = TfrmTBS::Create(*owner, u"Sales"_s, u"Sales_log"_s, kTbsFileType, omDefine);
    const TbsColumns& c = w->columns();
    EXPECT_EQ(w->grdFile->Cells(c.C_TYPE, 1), u"ログ"_s);
    EXPECT_EQ(w->grdFile->Cells(c.C_FG, 1), QString());
    EXPECT_EQ(w->grdFile->Cells(c.C_SIZE, 1), u"8"_s);
    // Here the path of an existing file can be edited, unlike in the filegroup window, although
    // the alter script ignores the change.
    EXPECT_TRUE(editable(*w, c.C_PATH, 1)) << "the file window's single row";
    EXPECT_FALSE(editable(*w, c.C_TYPE, 1)) << "the type of an existing file stays";

    // The answer is set up before the click, since the dialog holds up the test until it is
    // closed. It opens with the folder of the current path, C:\data. Only the folder is chosen
    // there, and the file's own name is put behind it: E:\logs and Sales_log.ldf give
    // E:\logs\Sales_log.ldf.
    answerWhenActive<ServerPathDialog>([](ServerPathDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"ファイル作成先を選択して下さい。"_s);
        EXPECT_EQ(d.txtPath->text(), u"C:\\data"_s);
        d.txtPath->setText(u"E:\\logs"_s);
        d.btnOK->click();
    });
    // The button is clicked through the cell's editor, so the editor has to be open first.
    ASSERT_NE(openCellEditor(*w->grdFile, c.C_PATH, 1), nullptr);
    clickCellButton(*w->grdFile);
    EXPECT_EQ(w->grdFile->Cells(c.C_PATH, 1), u"E:\\logs\\Sales_log.ldf"_s);
    EXPECT_EQ(callsOf(u"db.rootDir"_s), 1);

    // The single row remains so that the grid keeps its shape even when the load finds nothing.
    TfrmTBS* gone = TfrmTBS::Create(*owner, u"Sales"_s, u"Gone"_s, kTbsFileType, omDefine);
    EXPECT_EQ(gone->grdFile->RowCount(), 2) << "a file the server does not know loads empty, without a message";
    EXPECT_TRUE(gone->grdFile->Rows(1).join(QString()).isEmpty());
}

// One connection serves the whole session. Reading in another database must therefore switch back
// afterwards, or later statements would run in the wrong one; this is checked after each of the
// three reads.
TEST_F(FileGroupWindow, TheSessionGoesBackToTheDatabaseItWasIn)
{
    TfrmObject* owner = connect();
    ASSERT_EQ(script->currentDatabase(), u"Sales"_s);
    // The window belongs to Archive while the session is in Sales, so a read that forgot to switch
    // would ask the wrong database.
    TfrmTBS* w = TfrmTBS::Create(*owner, u"Archive"_s, u"FG2"_s, kTbsFileGroupType, omDefine);
    EXPECT_EQ(script->currentDatabase(), u"Sales"_s) << "after the load, read in Archive";
    QStringList groups;
    w->grdFileGetPickListitems(w->columns().C_FG, 1, groups);
    EXPECT_EQ(groups, (QStringList{u"PRIMARY"_s, u"FG2"_s}));
    // The recorder notes the database current at each call, which shows that the names were read
    // in Archive and not merely that the session came back.
    for (const ScriptedCall& call : script->calls())
        if (call.sql == u"select groupname from sysfilegroups order by groupid asc"_s)
            EXPECT_EQ(call.database, u"Archive"_s) << "the window's own filegroups";
    EXPECT_EQ(script->currentDatabase(), u"Sales"_s) << "after the filegroup names";
    w->pagObject->setCurrentWidget(w->tabContents);
    EXPECT_EQ(w->lstObject->count(), 4);
    EXPECT_EQ(script->currentDatabase(), u"Sales"_s) << "after the stored objects";
    EXPECT_TRUE(script->failures().isEmpty()) << script->failures().join(u'\n').toStdString();
}

TEST_F(FileGroupWindow, StoredObjectsListAndOpen)
{
    TfrmObject* owner = connect();
    TfrmTBS* w = TfrmTBS::Create(*owner, u"Sales"_s, u"FG2"_s, kTbsFileGroupType, omDefine);
    // Turning to the page is what reads the list; no other call is made for it.
    w->pagObject->setCurrentWidget(w->tabContents);
    ASSERT_EQ(w->lstObject->count(), 4);
    QStringList shown;
    // The second sub-item holds the kind. It is joined to the name because UQ_Orders_No appears
    // twice and the name alone would not tell the entries apart.
    for (int i = 0; i < w->lstObject->count(); ++i)
        shown << w->lstObject->item(i).caption + u'/' + w->lstObject->item(i).subItems.value(1);
    EXPECT_EQ(shown, (QStringList{u"Orders/TABLE"_s, u"TT_OrderList/TYPE_TABLE"_s, u"UQ_Orders_No/INDEX"_s,
                                  u"UQ_Orders_No/CONSTRAINT"_s}))
        << "a unique constraint shows as index and as constraint";
    w->subWindow()->resize(700, 260);
    screenshot(*w, u"ftbs-contents.png"_s);

    // The key is posted and not sent, so it waits in the queue until the listing loop polls for
    // events. Sent directly, it would be handled before the loop began.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // The loop's poll runs events at most every 40 ms: with the last run (the screenshot) further
    // back than that, its first poll sees the key, however slow the machine.
    QThread::msleep(60);
    w->ShowContents();
    EXPECT_EQ(w->lstObject->count(), 0) << "Esc stops the list";
    // The stop must apply to one read only; a flag left standing would empty this list as well.
    w->ShowContents();
    ASSERT_EQ(w->lstObject->count(), 4) << "the next read starts afresh";

    // Opening an object enters it in the recent objects, even where no window is built.
    int index = -1;
    // The search goes by kind, because index and constraint share a name and only the constraint
    // is wanted.
    for (int i = 0; i < w->lstObject->count(); ++i)
        if (w->lstObject->item(i).subItems.value(1) == u"CONSTRAINT"_s)
            index = i;
    ASSERT_GE(index, 0);
    w->lstObject->selectOnly(index);
    // The list is shared beyond this window, so it is emptied first; an entry found afterwards can
    // only come from this opening.
    RecentObjects.clear();
    w->popOpenClick();
    EXPECT_EQ(w->lstObject->Selected(), -1) << "deselected once handled";
    bool recorded = false;
    // The entry must also carry the parent table, since a constraint is found through Orders and
    // not by its name alone.
    for (const QList<TqvRecentObject>& group : RecentObjects)
        for (const TqvRecentObject& object : group)
            recorded = recorded || (object.ObjectName == u"UQ_Orders_No"_s && object.ParentObject == u"Orders"_s);
    EXPECT_TRUE(recorded);
}

TEST_F(FileGroupWindow, APageChangeOfAModifiedWindowAsksAndNoKeepsTheChangeGoing)
{
    TfrmObject* owner = connect();
    TfrmTBS* w = TfrmTBS::Create(*owner, u"Sales"_s, u"FG2"_s, kTbsFileGroupType, omDefine);
    w->grdFile->SetEditText(w->columns().C_SIZE, 1, u"100"_s);
    ASSERT_TRUE(w->Modified());
    // Each handler serves the next box and is set before ChangePage, which waits for the answer.
    // Cancel makes it return false and the page stays.
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) {
        EXPECT_EQ(box.message(), u"情報が変更されています。コンパイルしますか？"_s);
        box.button(IDCANCEL)->click();
    });
    EXPECT_FALSE(w->ChangePage(w->pagObject->indexOf(w->tabContents)));
    EXPECT_EQ(w->pagObject->currentWidget(), w->tabDefine);
    // No lets the change of page go through but gives up the edit: the size goes from 100 back to
    // the loaded 80 and the window is no longer modified.
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) { box.button(IDNO)->click(); });
    EXPECT_TRUE(w->ChangePage(w->pagObject->indexOf(w->tabContents)));
    EXPECT_EQ(w->pagObject->currentWidget(), w->tabContents);
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(w->grdFile->Cells(w->columns().C_SIZE, 1), u"80"_s) << "the page change reloads";
}

TEST_F(FileGroupWindow, TheOpenDispatcherOpensAFilegroup)
{
    TfrmObject* owner = connect();
    // The dispatcher opens windows by type number, so this kind has to be installed before
    // OpenObject is asked for it. The mode omSource then decides that the source page is in front.
    InstallFileGroupWindow();
    QWidget* opened = owner->OpenObject(kTbsFileGroupType, u"Sales"_s, QString(), u"FG2"_s, omSource, false, 0, QString());
    auto* w = qobject_cast<TfrmTBS*>(opened);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->pagObject->currentWidget(), w->tabSource);
    EXPECT_EQ(w->kind(), TbsKind::FileGroup);
}

} // namespace ftbs_gui_test

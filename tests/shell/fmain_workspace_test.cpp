// The recent objects and the workspace pane of the main window, on object list windows over
// the scripted session: what is entered, shown, stored and opened.
#include "controls/qvcomctrls.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/qvsub_workspace.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/fmain.h"
#include "shell/fmain_workspace_model.h"
#include "shell/fmain_workspace_pane.h"
#include "shell/fobject.h"
#include "shell/fobject_drag.h"
#include "shell/fobject_open_model.h"
#include "shell/shell_sql.h"
#include "support/filesizelimit.h"
#include "support/qvtest.h"
#include "fobject_fakes_test.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

namespace fmain_workspace_test {

using namespace Qt::StringLiterals;

namespace {

class RememberedObjects : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Stands in for the windows that would open tables, indexes and views: it records the
        // arguments and returns no window. The recorded order is database, schema, name, open
        // mode, then a record limit for a table or view and the parent table for an index.
        RegisterObjectOpener({45, 46, 47}, [this](TfrmObject&, const QVariantList& args) -> QWidget* {
            opened << args;
            return nullptr;
        });
    }
    void TearDown() override
    {
        // The registered opener captures this fixture, so it has to go before the fixture does.
        ClearObjectOpeners();
        WindowTest::TearDown();
    }

    // Each call creates another object list window on its own scripted connection. The defaults
    // give equal labels; pass another server to get a different one.
    TfrmObject* open(const QJsonObject& fixture = readFixture(u"fobject-v13.json"_s), const QString& sid = u"Sales"_s,
                     const QString& server = u"srv"_s)
    {
        return TfrmObject::Create(*main, sid, u"sa"_s, u"pw"_s, server,
                                  std::make_unique<TracingConnection>(fixture, std::make_shared<SessionTrace>()));
    }
    static QString label(const TfrmObject* w) { return w->GetConnectInfo(QString(), QString(), true); }
    // What the File menu's recent-object submenu shows.
    QStringList recentMenu() const
    {
        // The submenu is filled on request, so it has to be refreshed before its slots are read.
        main->SetRecentObjectMenu();
        QStringList shown;
        // The ten slots always exist; those without an entry are hidden and are left out of the
        // result.
        for (int j = 0; j < 10; ++j) {
            const QAction* slot = main->Item(u"mnuRecentObject"_s + QString::number(j));
            if (slot->isVisible())
                shown << slot->text();
        }
        return shown;
    }
    // Hands the pane the same encoded data a real drag carries, with the window's object list as
    // the source. The entries end up under that window's label.
    void drop(TfrmObject* w, const QList<DraggedObject>& objects)
    {
        QMimeData data;
        data.setData(QString::fromLatin1(kObjectListMimeType), EncodeDraggedObjects(objects));
        main->lstWorkSpaceDragDrop(w->lstObject(), &data);
    }
    // Titles in the order the pane shows them, which differs from the order of storage that
    // storedTitles returns.
    QStringList paneTitles() const
    {
        QStringList titles;
        for (int row = 0; row < pane()->count(); ++row)
            titles << pane()->entry(row).Title;
        return titles;
    }
    TWorkSpaceList* pane() const { return main->lstWorkSpace(); }
    // Every row is set, not just the wanted one, so an earlier selection cannot linger. Passing -1
    // matches no row and clears the selection.
    void selectOnly(int row)
    {
        for (int r = 0; r < pane()->count(); ++r)
            pane()->setSelected(r, r == row);
    }
    // The stored workspace, as the next start reads it.
    QStringList storedTitles()
    {
        // Loading overwrites the shared list in memory. The copy is put back afterwards, so that
        // looking at the stored state does not alter what the test is working on.
        const QList<TqvWorkSpace> memory = WorkSpaces;
        LoadWorkSpace();
        QStringList titles;
        for (const TqvWorkSpace& e : WorkSpaces)
            titles << e.Title;
        WorkSpaces = memory;
        return titles;
    }
    QMdiSubWindow* subOf(QWidget* w) const
    {
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (sub->widget() == w)
                return sub;
        return nullptr;
    }
    void closeWindow(QWidget* w) const
    {
        subOf(w)->close();
        // Deferred deletions otherwise wait for an event loop. Delivering them here lets the
        // window's destruction finish before the caller looks at the pane.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QList<QVariantList> opened;
};

const DraggedObject kTable{45, u"Sales"_s, u"dbo"_s, u"T1"_s, {}};
const DraggedObject kView{47, u"Sales"_s, u"dbo"_s, u"V1"_s, {}};
// The last field is the parent table, which the title of an index includes and its opener
// receives.
const DraggedObject kIndex{46, u"Sales"_s, u"dbo"_s, u"IX1"_s, u"Orders"_s};

} // namespace

TEST_F(RememberedObjects, OpeningFromTheListEntersRecentObjectsAndTheMenuReopensThem)
{
    EXPECT_TRUE(recentMenu().isEmpty());
    EXPECT_FALSE(main->Item(u"mnuRecentObject"_s)->isEnabled()) << "no connection";
    TfrmObject* w = open();
    EXPECT_FALSE(main->Item(u"mnuRecentObject"_s)->isEnabled()) << "nothing opened on it yet";

    TqvListView* list = w->lstObject();
    list->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}, {u"e"_s}, {u"f"_s}});
    // The row holds two possible table names, Orders and Other; the title expected below settles
    // that Orders is the parent.
    list->addItem(TqvListItem{u"IX1"_s, {u"Sales"_s, u"dbo"_s, u"INDEX"_s, u"Orders"_s, u"x"_s, u"Other"_s}, 46});
    // The index is row 0, so T1 to T12 sit in rows 1 to 12 and the row number equals the number in
    // the name.
    for (int n = 1; n <= 12; ++n)
        list->addItem(TqvListItem{u"T%1"_s.arg(n), {u"Sales"_s, u"dbo"_s}, 45});
    TqvTreeView* tree = w->lstTree();
    {
        // The list above is the one under test: no delayed refill from the fixture's server
        // while the open road lets events through.
        const QSignalBlocker quiet(tree);
        // Read from the inside out: the root srv, below it Sales, below that INDEX, which becomes
        // the current node.
        tree->setCurrentItem(tree->addNode(tree->addNode(tree->addNode(nullptr, u"srv"_s), u"Sales"_s), u"INDEX"_s));
    }
    Option.TreeSort = 0;
    list->selectOnly(0);
    w->OpenSelectedObjects();
    w->OpenSelectedObjects();
    EXPECT_EQ(RecentGroup(label(w)).size(), 1) << "the same index twice is one entry";
    EXPECT_EQ(recentMenu(), QStringList{u"IX1 (Sales.dbo.Orders)"_s});
    EXPECT_TRUE(main->Item(u"mnuRecentObject"_s)->isEnabled());

    for (int row = 1; row <= 12; ++row) {
        list->selectOnly(row);
        w->OpenSelectedObjects();
    }
    // Thirteen different objects were opened and eleven are kept, T12 down to T2. The menu shows
    // ten of them and so ends at T3.
    EXPECT_EQ(RecentGroup(label(w)).size(), kRecentObjectsKept);
    const QStringList menu = recentMenu();
    ASSERT_EQ(menu.size(), 10);
    EXPECT_EQ(menu.first(), u"T12 (Sales.dbo)"_s);
    EXPECT_EQ(menu.last(), u"T3 (Sales.dbo)"_s);

    // With nothing selected in the list, the object opened next can come from the recent entry
    // alone.
    list->clearSelection();
    opened.clear();
    Option.OpenMode = omData;
    // Slots count from 0, so slot 3 is the fourth newest: T12, T11, T10, T9.
    main->Item(u"mnuRecentObject3"_s)->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], (QVariantList{u"Sales"_s, u"dbo"_s, u"T9"_s, int(omData), 0}))
        << "the open mode option, no record limit";
    EXPECT_EQ(recentMenu().first(), u"T9 (Sales.dbo)"_s) << "the reopened object moves to the front";
}

TEST_F(RememberedObjects, EqualLabelsShareAGroupAndAzureFindsItsOwn)
{
    TfrmObject* first = open();
    // Recorded while the first window is current and read back below with the second one current,
    // so the group depends on the label and not on the window.
    main->RecentObjectCheck(45, u"Sales"_s, u"dbo"_s, u"T1"_s, QString());
    TfrmObject* second = open();
    ASSERT_EQ(main->CurrentForm(), second);
    EXPECT_EQ(label(first), label(second));
    EXPECT_EQ(recentMenu(), QStringList{u"T1 (Sales.dbo)"_s});

    // On Azure the box shows the login the server reports, the label the login as typed.
    TfrmObject* azure = open(withValue(readFixture(u"fobject-v13.json"_s), EditionSql(), u"SQL Azure"_s), QString(),
                             u"x.database.windows.net"_s);
    ASSERT_EQ(main->CurrentForm(), azure);
    // Guards the test itself: if the box and the label held the same text, the checks below could
    // not tell which of them is used as the key.
    ASSERT_NE(main->cmbDBName()->currentText(), label(azure));
    EXPECT_TRUE(recentMenu().isEmpty());
    main->RecentObjectCheck(47, u"master"_s, u"dbo"_s, u"V&1"_s, QString());
    EXPECT_EQ(recentMenu(), QStringList{u"V&&1 (master.dbo)"_s}) << "an ampersand is shown, not a key";
    EXPECT_TRUE(main->Item(u"mnuRecentObject"_s)->isEnabled());
    main->Item(u"mnuRecentObject0"_s)->trigger();
    ASSERT_EQ(opened.size(), 1);
    // The slot displays a doubled ampersand, yet the object opens under its real name with a
    // single one.
    EXPECT_EQ(opened[0].value(2), u"V&1"_s);
}

TEST_F(RememberedObjects, DroppedObjectsAreAddedOnceStoredAndShownByTitle)
{
    TfrmObject* w = open();
    drop(w, {kTable, kIndex});
    EXPECT_EQ(paneTitles(), (QStringList{u"IX1 (Sales.dbo.Orders)"_s, u"T1 (Sales.dbo)"_s}));
    // The store keeps the order of the drop, table first, whereas the pane above sorts by title.
    EXPECT_EQ(storedTitles(), (QStringList{u"T1 (Sales.dbo)"_s, u"IX1 (Sales.dbo.Orders)"_s}));
    EXPECT_EQ(pane()->entry(1).ParentObject, QString());
    EXPECT_EQ(pane()->entry(0).Connect, label(w));

    // A marker that exists in memory only. Were the list saved by the next drop, which adds
    // nothing new, the marker would appear as a third stored title.
    WorkSpaces.append(TqvWorkSpace{45, u"unsaved"_s, {}, u"X"_s, {}, {}, label(w)});
    drop(w, {kTable});
    EXPECT_EQ(storedTitles().size(), 2) << "nothing added, nothing saved";

    EXPECT_FALSE(main->lstWorkSpaceDragOver(main.get())) << "only an object list is a source";
    EXPECT_FALSE(main->lstWorkSpaceDragOver(pane()->view()));
    // Qt starts drags of an item view from its viewport, so the viewport must be recognised as
    // well as the list itself.
    EXPECT_TRUE(main->lstWorkSpaceDragOver(w->lstObject()->viewport()));
    QMimeData data;
    data.setData(QString::fromLatin1(kObjectListMimeType), EncodeDraggedObjects({kView}));
    // The data is valid and V1 is new, so the unchanged count shows that the source decides: the
    // pane does not accept a drop from its own view.
    main->lstWorkSpaceDragDrop(pane()->view(), &data);
    EXPECT_EQ(storedTitles().size(), 2);
}

TEST_F(RememberedObjects, RenameAndDeleteChangeTheStoredEntries)
{
    TfrmObject* w = open();
    drop(w, {kTable, kView, kIndex});
    ASSERT_EQ(paneTitles(), (QStringList{u"IX1 (Sales.dbo.Orders)"_s, u"T1 (Sales.dbo)"_s, u"V1 (Sales.dbo)"_s}));

    // Ending an edit with the same text must leave the stored title as it is.
    main->lstWorkSpaceEdited(1, u"T1 (Sales.dbo)"_s);
    EXPECT_EQ(storedTitles()[0], u"T1 (Sales.dbo)"_s);
    main->ShowWorkSpace(nullptr);
    // Writing through the model takes the route an in-place editor uses. Row 1 of the pane is T1,
    // which is entry 0 in the store, so the row must not be taken for a position in the list.
    pane()->reportView()->model()->setData(pane()->reportView()->model()->index(1, 0), u"orders table"_s);
    EXPECT_EQ(storedTitles(), (QStringList{u"orders table"_s, u"V1 (Sales.dbo)"_s, u"IX1 (Sales.dbo.Orders)"_s}))
        << "the entry keeps its place";
    EXPECT_EQ(paneTitles()[1], u"orders table"_s);

    selectOnly(0);
    // Rows 0 and 2 are selected with the renamed table between them, so the deletion must handle
    // several rows without touching the one in the middle.
    pane()->setSelected(2, true);
    main->mnuWorkSpaceDeleteClick();
    EXPECT_EQ(storedTitles(), QStringList{u"orders table"_s});
    EXPECT_EQ(paneTitles(), QStringList{u"orders table"_s});

    selectOnly(0);
    // The key has to reach the same result as the menu command, down to an empty store and pane.
    QTest::keyClick(pane()->view(), Qt::Key_Delete);
    EXPECT_TRUE(storedTitles().isEmpty());
    EXPECT_EQ(pane()->count(), 0);
}

TEST_F(RememberedObjects, ThePaneShowsOnlyOpenConnectionsEntries)
{
    TfrmObject* w = open();
    drop(w, {kTable});
    TfrmObject* other = open(readFixture(u"fobject-v13.json"_s), u"Sales"_s, u"srv2"_s);
    drop(other, {kView});
    EXPECT_EQ(paneTitles(), (QStringList{u"T1 (Sales.dbo)"_s, u"V1 (Sales.dbo)"_s}));
    // Closing a connection's last window hides its entries but leaves them in the store, which is
    // why both titles are still counted at the end.
    closeWindow(other);
    EXPECT_EQ(paneTitles(), QStringList{u"T1 (Sales.dbo)"_s});
    closeWindow(w);
    EXPECT_EQ(pane()->count(), 0) << "the last window closed";
    EXPECT_EQ(storedTitles().size(), 2) << "closing forgets nothing";
    (void)open();
    EXPECT_EQ(paneTitles(), QStringList{u"T1 (Sales.dbo)"_s}) << "the same label shows its entries again";
}

TEST_F(RememberedObjects, AFailedSaveIsToldAndLeavesTheStoredFileWhole)
{
    TfrmObject* w = open();
    drop(w, {kTable});
    QFile file(home.configDir() + u"/Tolvaris/QVL3/settings.json"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The exact bytes are kept for two uses: their number sets the size limit, and their content
    // is compared after the failed save.
    const QByteArray before = file.readAll();
    file.close();

    QString told;
    // Registered before the drop, because the message box blocks inside that call until something
    // accepts it.
    whenModal<TqvMsgDialog>([&told](TqvMsgDialog& box) {
        told = box.message();
        box.accept();
    });
    {
        // The limit equals the present size, so the file cannot grow by the extra entry and the
        // save fails. The inner block lifts the limit before the file is read again.
        const FileSizeLimit full(before.size());
        drop(w, {kView});
    }
    EXPECT_TRUE(told.startsWith(u"設定を保存できませんでした。"_s)) << told.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The failed save does not undo the drop: V1 stays in memory and in the pane.
    EXPECT_EQ(paneTitles(), (QStringList{u"T1 (Sales.dbo)"_s, u"V1 (Sales.dbo)"_s})) << "kept for the next save";
}

TEST_F(RememberedObjects, PopupCommandsOpenTheSelectedEntries)
{
    TfrmObject* w = open();
    drop(w, {kView, kIndex});
    ASSERT_EQ(paneTitles(), (QStringList{u"IX1 (Sales.dbo.Orders)"_s, u"V1 (Sales.dbo)"_s}));

    selectOnly(1);
    // The popup handler sets which commands are enabled from the current selection, so it is
    // called again after each change of selection.
    main->popWorkSpacePopup();
    EXPECT_TRUE(main->Item(u"mnuWorkSpaceOpenSource"_s)->isEnabled());
    EXPECT_TRUE(main->Item(u"mnuWorkSpaceOpenData"_s)->isEnabled());
    EXPECT_FALSE(main->Item(u"mnuWorkSpaceExec"_s)->isEnabled());
    main->Item(u"mnuWorkSpaceOpenSource"_s)->trigger();
    ASSERT_EQ(opened.size(), 1);
    // The final 0 means no record limit.
    EXPECT_EQ(opened[0], (QVariantList{u"Sales"_s, u"dbo"_s, u"V1"_s, int(omSource), 0}));
    EXPECT_EQ(recentMenu(), QStringList{u"V1 (Sales.dbo)"_s});

    selectOnly(0);
    main->popWorkSpacePopup();
    EXPECT_FALSE(main->Item(u"mnuWorkSpaceOpenData"_s)->isEnabled()) << "an index has no data";
    opened.clear();
    // Return opens the selected entry without going through the menu.
    QTest::keyClick(pane()->view(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    // For an index the fifth argument is the parent table, in the place where a table or view has
    // its record limit.
    EXPECT_EQ(opened[0].value(4), u"Orders"_s) << "an index opens on its stored table";

    // With no entry selected, every command that works on one must be disabled, even those that
    // apply to all types.
    selectOnly(-1);
    main->popWorkSpacePopup();
    for (const char* item : {"mnuWorkSpaceOpenDefine", "mnuWorkSpaceOpenSource", "mnuWorkSpaceRename",
                             "mnuWorkSpaceDelete", "mnuWorkSpaceOpenData", "mnuWorkSpaceExec"})
        EXPECT_FALSE(main->Item(QString::fromLatin1(item))->isEnabled()) << item;
}

TEST_F(RememberedObjects, DataWithACountAsksPerEntryAndStopsOnCancelOrANonNumber)
{
    TfrmObject* w = open();
    drop(w, {kTable, kView});
    selectOnly(0);
    pane()->setSelected(1, true);
    Option.DefTopRecord = 1000;

    // The command asks once per entry, in pane order: T1, then V1. The handler for the second
    // dialog is registered inside the first, since that dialog appears only after the first has
    // been answered.
    whenModal<QDialog>([](QDialog& dlg) {
        namedChild<QLineEdit>(dlg, u"Value"_s)->setText(u"250"_s);
        // Ticking this box makes the typed number the new default: DefTopRecord goes from 1000 to
        // 250, and the next dialog starts with 250.
        namedChild<QCheckBox>(dlg, u"Check0"_s)->click();
        namedChild<QPushButton>(dlg, u"OK"_s)->click();
        whenModal<QDialog>([](QDialog& next) {
            EXPECT_EQ(namedChild<QLineEdit>(next, u"Value"_s)->text(), u"250"_s) << "the new default";
            namedChild<QPushButton>(next, u"Cancel"_s)->click();
        });
    });
    main->mnuWorkSpaceOpenDataTopRecordClick();
    EXPECT_EQ(Option.DefTopRecord, 250);
    // T1 was opened before V1 was asked about, so cancelling the second dialog does not take the
    // first window back.
    ASSERT_EQ(opened.size(), 1) << "cancel ends the command";
    EXPECT_EQ(opened[0], (QVariantList{u"Sales"_s, u"dbo"_s, u"T1"_s, int(omData), 250}));

    opened.clear();
    QString told;
    whenModal<QDialog>([&told](QDialog& dlg) {
        // An empty field is no number. The command then shows the message and ends, though two
        // entries are still selected, and the default stays at 250.
        namedChild<QLineEdit>(dlg, u"Value"_s)->clear();
        namedChild<QPushButton>(dlg, u"OK"_s)->click();
        whenModal<TqvMsgDialog>([&told](TqvMsgDialog& box) {
            told = box.message();
            box.accept();
        });
    });
    main->mnuWorkSpaceOpenDataTopRecordClick();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(told.contains(u"有効な整数値ではありません"_s)) << told.toStdString();
    EXPECT_EQ(Option.DefTopRecord, 250);
}

TEST_F(RememberedObjects, AlignmentPlacesThePaneBesideTheDocumentArea)
{
    // The widgets compared have different parents, so their positions are mapped to the main
    // window before they are compared.
    const auto rectOf = [this](const QWidget* w) { return QRect(w->mapTo(main.get(), QPoint(0, 0)), w->size()); };
    main->mnuWorkSpaceTopClick();
    // A new alignment shows in the geometry only after the layout has run, hence the event
    // processing after each command.
    QApplication::processEvents();
    const int barsBottom = rectOf(main->toolBars().front()).bottom();
    EXPECT_LE(barsBottom, rectOf(pane()).top());
    // QRect's bottom and right are the last pixels inside, so a strict comparison means that the
    // two areas share no row or column.
    EXPECT_LT(rectOf(pane()).bottom(), rectOf(main->mdiArea()).top());

    main->mnuWorkSpaceBottomClick();
    QApplication::processEvents();
    EXPECT_LT(rectOf(main->mdiArea()).bottom(), rectOf(pane()).top());
    // From top to bottom the order is document area, pane, task bar, status bar: a pane at the
    // bottom goes above the task bar, not below it.
    EXPECT_LE(rectOf(pane()).bottom(), rectOf(main->tolTask()).top());
    EXPECT_LE(rectOf(main->tolTask()).bottom(), rectOf(main->statusBar()).top());

    main->mnuWorkSpaceLeftClick();
    QApplication::processEvents();
    EXPECT_EQ(rectOf(pane()).left(), 0);
    EXPECT_LT(rectOf(pane()).right(), rectOf(main->mdiArea()).left());

    main->mnuWorkSpaceRightClick();
    QApplication::processEvents();
    // The right edge is inclusive, so a pane touching the edge of a window 1000 pixels wide ends
    // at 999.
    EXPECT_EQ(rectOf(pane()).right(), main->width() - 1);
    EXPECT_LT(rectOf(main->mdiArea()).right(), rectOf(pane()).left());

    // This command switches the pane off. The alignment chosen last was right, and the top command
    // that follows must not replace it while the pane is hidden.
    main->Item(u"mnuWorkSpace"_s)->trigger();
    ASSERT_TRUE(pane()->isHidden());
    main->mnuWorkSpaceTopClick();
    EXPECT_EQ(main->workSpaceAlign(), TfrmMain::kAlignRight) << "a hidden pane stays where it was";
    main->popWorkSpacePopup();
    EXPECT_FALSE(main->Item(u"mnuWorkSpaceAlign"_s)->isEnabled());
}

TEST_F(RememberedObjects, IconAndReportStylesShareItemsAndSelection)
{
    TfrmObject* w = open();
    drop(w, {kTable, kIndex});
    // Selected before the style changes, so the same row found selected afterwards shows that the
    // selection carries over between the two views.
    selectOnly(1);
    main->Item(u"mnuWorkSpaceList"_s)->trigger();
    EXPECT_EQ(main->workSpaceStyle(), 3);
    QTreeView* report = pane()->reportView();
    EXPECT_EQ(pane()->view(), report);
    EXPECT_EQ(pane()->selectedRows(), QList<int>{1});
    const QAbstractItemModel* model = report->model();
    QStringList headers;
    QList<int> widths;
    for (int c = 0; c < model->columnCount(); ++c) {
        // Hidden columns are skipped, so the expected lists describe what the user sees and not
        // each column the model has.
        if (report->isColumnHidden(c))
            continue;
        headers << model->headerData(c, Qt::Horizontal).toString();
        widths << report->columnWidth(c);
    }
    EXPECT_EQ(headers, (QStringList{u"タイトル"_s, u"オブジェクト名"_s, u"データベース名"_s, u"所有者"_s}));
    EXPECT_EQ(widths, (QList<int>{200, 160, 160, 160}));
    // Column 1 is the object name, so it shows the bare IX1, without the database, schema and
    // table that the title adds.
    EXPECT_EQ(model->index(0, 1).data().toString(), u"IX1"_s);
    main->popWorkSpacePopup();
    EXPECT_TRUE(main->Item(u"mnuWorkSpaceList"_s)->isChecked());

    main->Item(u"mnuWorkSpaceIcon"_s)->trigger();
    EXPECT_EQ(pane()->view(), pane()->iconView());
    EXPECT_EQ(pane()->iconView()->iconSize(), QSize(32, 32));
    // The check marks are brought up to date when the popup opens, so the handler has to run
    // before they are read.
    main->popWorkSpacePopup();
    EXPECT_TRUE(main->Item(u"mnuWorkSpaceIcon"_s)->isChecked());
    EXPECT_FALSE(main->Item(u"mnuWorkSpaceList"_s)->isChecked());
    EXPECT_FALSE(pane()->statusTip().isEmpty());
    EXPECT_TRUE(pane()->toolTip().isEmpty());
}

} // namespace fmain_workspace_test

// The object tree of a connection window against the scripted session: what it shows per
// server, its tool bar, its popup and the window's stored geometry.
#include "controls/qvcomctrls.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/flogon.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fproject.h"
#include "shell/shell_sql.h"
#include "support/qvtest.h"
#include "fobject_fakes_test.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QApplication>
#include <QTimer>
#include <QElapsedTimer>
#include <QToolButton>

namespace fobject_tree_test {

using namespace Qt::StringLiterals;

namespace {

// Opens connection windows on a scripted connection fed from a JSON fixture and checks the object
// tree they build. A test first prepares the fixture, the global Option and the stored Registry
// values, because the window reads them while it opens; the tree is then flattened into string
// lists and compared whole. Clicks and signals go to the window's own widgets. Selection changes
// take effect only after a delay, so settle() has to run before a refill count means anything.
// Option, Registry and the registered tree commands are shared beyond one window, which is why
// some steps put them back.
const QString kVersion = ProductVersionSql();
// The tree reads its version with its own statement, apart from the product version. version()
// replaces both answers so they agree, while one test lets only this read fail.
const QString kTreeVersion = TreeVersionSql();

// A connection window that counts the list refills and the new-object requests it gets.
class ProbeObject : public TfrmObject {
public:
    // The cast back to ProbeObject relies on Open returning the same window it was given. Each
    // window gets a trace of its own, so nothing recorded for one shows up in another.
    static ProbeObject* open(TfrmMain& main, const QJsonObject& fixture, const QString& sid = u"Sales"_s,
                             const QString& server = u"srv"_s)
    {
        auto* w = new ProbeObject(main, std::make_unique<TracingConnection>(fixture, std::make_shared<SessionTrace>()));
        return static_cast<ProbeObject*>(Open(w, sid, u"sa"_s, u"pw"_s, server));
    }
    // Records the kind number instead of starting an object window; the SYNONYM node is expected
    // to deliver 60.
    void NewObject(int ObjType) override { created << ObjType; }

    // Counts ShowObject calls. It is compared only after settle(), since a pending change would
    // not be counted yet.
    int refills = 0;
    QList<int> created;

protected:
    using TfrmObject::TfrmObject;
    // The base method is not called, so the fixture needs no answers for the list's own queries. A
    // tree selection must never ask for a grep, hence the check on the argument.
    void ShowObject(bool IsGrep) override
    {
        EXPECT_FALSE(IsGrep);
        ++refills;
    }
};

// "caption [image]" per node, two blanks per level, "*" on the current node; nodes deeper
// than maxLevel are left out.
void dump(const QTreeWidgetItem* item, const QTreeWidget& tree, int level, int maxLevel, QStringList& out)
{
    // A node of another class prints image -1 instead of failing on a null pointer.
    auto* node = dynamic_cast<const TqvTreeNode*>(item);
    out << QString(level * 2, u' ') + item->text(0) + u" ["_s + QString::number(node ? node->imageIndex() : -1) + u']'
               + (tree.currentItem() == item ? u"*"_s : QString());
    // With maxLevel 1 the server (level 0) and its direct children are printed; with 2 the
    // grandchildren follow, such as the databases below each kind.
    if (level < maxLevel) {
        for (int i = 0; i < item->childCount(); ++i)
            dump(item->child(i), tree, level + 1, maxLevel, out);
    }
}

// At the default depth the result has one line for the server and one per database, so the six
// databases of the base fixture give 7 lines and login mode gives 2.
QStringList dump(const TfrmObject& w, int maxLevel = 1)
{
    QStringList out;
    const QTreeWidget& tree = *w.lstTree();
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        dump(tree.topLevelItem(i), tree, 0, maxLevel, out);
    return out;
}

// Keeps tree order and looks one level down only, so a comparison checks both which kinds exist
// and their sequence.
QStringList childCaptions(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

// The path joins captions with a slash, as in "Sales/TABLE". An empty path stands for the server
// node.
QTreeWidgetItem* findNode(const TfrmObject& w, const QString& path)
{
    return findTreeNode(*w.lstTree(), path);
}

// Has to run before the window is opened, because the display mode is taken from these values
// while the tree is first built.
void storeTreeSetting(const QString& server, int disp, const QString& chosen = QString())
{
    Registry->OpenKey(RegistryPath(u"OBJECTTREE\\"_s + server), true);
    Registry->WriteInteger(u"Disp"_s, disp);
    // Null and empty differ here: QString() leaves the value unwritten, which is how a test gets a
    // chosen mode whose set was never stored.
    if (!chosen.isNull())
        Registry->WriteString(u"DataBase"_s, chosen);
    // Registry is one shared object with a current key, so the key is closed before the window
    // uses it.
    Registry->CloseKey();
}

// Narrows the global options before each test and removes registered commands after it, so the
// expected trees depend only on the fixture and on what the test itself changes.
class ObjectTree : public WindowTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so nothing it does to the options can undo the values
        // assigned below.
        WindowTest::SetUp();
        // Three kinds keep the expected trees short: TABLE always, SEQUENCE and SYNONYM by version.
        Option.ShowIndex = Option.ShowView = Option.ShowProc = Option.ShowFunc = false;
        Option.ShowTrigger = Option.ShowConst = false;
        Option.UserFirst = false;
        // 0 is the order server, database, kind; 1 puts the kinds above the databases.
        Option.TreeSort = 0;
    }
    void TearDown() override
    {
        // The commands are registered on the class, not on a window, and a test's lambda may hold
        // references to its locals. Clearing them here keeps a later test from calling into a
        // finished one.
        for (const char16_t* name : {u"actUser", u"actSession", u"actDetach"})
            TfrmObject::SetTreeCommand(QString::fromUtf16(name), nullptr);
        WindowTest::TearDown();
    }
    static QJsonObject base() { return readFixture(u"fobject-v13.json"_s); }
    // Changes both version answers together: the product version and the one the tree shows in its
    // server caption.
    static QJsonObject version(const QString& text)
    {
        return withValue(withValue(base(), kVersion, text), kTreeVersion, text);
    }
    // Three answers make the server look like Azure: a 12.0 version, the edition text and the
    // current database. The version alone would be an ordinary server that offers SEQUENCE.
    static QJsonObject azure()
    {
        return withValue(withValue(version(u"12.0.2000.8"_s), EditionSql(), u"SQL Azure"_s), CurrentDatabaseSql(),
                         u"Sales"_s);
    }
    // Waits out the delay after a selection change. An expectation that no refill happened proves
    // nothing without it.
    static void settle() { settleTreeChange(); }
};

} // namespace

// Databases are sorted without regard to case: "Sales" stands between "msdb" and "tempdb", where a
// case-sensitive sort would put it before "master".
TEST_F(ObjectTree, ServerNodeAndDatabasesInBothOrders)
{
    auto* w = ProbeObject::open(*main, base());
    // Image 116 marks the database of the login and 1 the others; the star shows that the login
    // database is also the current node.
    EXPECT_EQ(dump(*w), (QStringList{u"srv(13.0.4001.0) [5]"_s, u"  Archive [1]"_s, u"  master [1]"_s, u"  model [1]"_s,
                                     u"  msdb [1]"_s, u"  Sales [116]*"_s, u"  tempdb [1]"_s}));
    // Lets pending layout work finish before the column width is measured.
    QCoreApplication::processEvents();
    EXPECT_GE(w->lstTree()->columnWidth(0), w->lstTree()->fontMetrics().horizontalAdvance(u"srv(13.0.4001.0)"_s))
        << "captions are never cut";
    // This pointer is good only until the next rebuild, which replaces the nodes. The checks after
    // the button click therefore look everything up again.
    QTreeWidgetItem* sales = findNode(*w, u"Sales"_s);
    EXPECT_TRUE(sales->isExpanded());
    EXPECT_EQ(childCaptions(sales), (QStringList{u"TABLE"_s, u"SEQUENCE"_s, u"SYNONYM"_s}));
    EXPECT_FALSE(findNode(*w, u"Archive"_s)->isExpanded());

    w->btnTree2()->click();
    EXPECT_EQ(Option.TreeSort, 1);
    EXPECT_EQ(w->btnLevel1()->toolTip(), u"オブジェクトタイプ選択時にオブジェクト一覧を表示する"_s);
    // After the switch the server node is current, and the first four lines are enough to show the
    // levels swapped.
    EXPECT_EQ(dump(*w, 2).mid(0, 4), (QStringList{u"srv(13.0.4001.0) [5]*"_s, u"  TABLE [45]"_s, u"    Archive [1]"_s,
                                                  u"    master [1]"_s}));
    EXPECT_EQ(childCaptions(w->lstTree()->topLevelItem(0)), (QStringList{u"TABLE"_s, u"SEQUENCE"_s, u"SYNONYM"_s}));
    // The login database appears once below each of the three kinds, keeps its image and is not
    // current in any place.
    EXPECT_EQ(dump(*w, 2).filter(u"Sales"_s), QStringList(3, u"    Sales [116]"_s));

    w->btnTree1()->click();
    EXPECT_EQ(Option.TreeSort, 0);
    EXPECT_EQ(w->btnLevel1()->toolTip(), u"ユーザー選択時にオブジェクト一覧を表示する"_s);
    EXPECT_EQ(w->lstTree()->currentItem()->text(0), u"Sales"_s);
    // The clicks above moved the current node twice, so a refill they had wrongly started would
    // arrive during this wait.
    settle();
    EXPECT_EQ(w->refills, 0) << "neither the first build nor a rebuild refills the list";
}

TEST_F(ObjectTree, KindsAndImagesPerServer)
{
    // The cases step over the version limits: TABLE alone at 8, SYNONYM from 9, SEQUENCE at 11.
    // Azure has no SEQUENCE although its version is 12, and its login database has an image of its
    // own, 137.
    const struct {
        const char* why;
        QJsonObject fixture;
        QStringList kinds;
        QString own;
    } cases[] = {
        {"version 8", version(u"8.00.2039"_s), {u"TABLE"_s}, u"Sales [116]*"_s},
        {"version 9", version(u"9.00.5000.00"_s), {u"TABLE"_s, u"SYNONYM"_s}, u"Sales [116]*"_s},
        {"version 11", version(u"11.0.2100.60"_s), {u"TABLE"_s, u"SEQUENCE"_s, u"SYNONYM"_s}, u"Sales [116]*"_s},
        {"Azure", azure(), {u"TABLE"_s, u"SYNONYM"_s}, u"Sales [137]*"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto* w = ProbeObject::open(*main, c.fixture);
        EXPECT_TRUE(dump(*w).contains(u"  "_s + c.own));
        EXPECT_EQ(childCaptions(findNode(*w, u"Sales"_s)), c.kinds);
        w->btnTree2()->click();
        EXPECT_EQ(childCaptions(w->lstTree()->topLevelItem(0)), c.kinds) << "the same kinds in the other order";
        // The button also writes Option.TreeSort, which is global. Left at 1, the next case's
        // window would open with the kinds on top and findNode would not find "Sales" below the
        // server.
        w->btnTree1()->click();
    }
}

TEST_F(ObjectTree, StoredDisplayModeAndLoginFirst)
{
    storeTreeSetting(u"srv"_s, kDispLogin);
    auto* login = ProbeObject::open(*main, base());
    EXPECT_EQ(dump(*login), (QStringList{u"srv(13.0.4001.0) [5]"_s, u"  Sales [116]*"_s}));
    EXPECT_EQ(login->cmbTree()->currentIndex(), kDispLogin);

    // No DataBase value has been written for this server so far, and the null argument keeps it
    // that way.
    storeTreeSetting(u"srv"_s, kDispChosen, QString());
    EXPECT_EQ(dump(*ProbeObject::open(*main, base())).size(), 7) << "a chosen set never stored shows every database";

    // The set is stored one name per line with CR LF. "SALES" matches the server's "Sales" in
    // spite of its case, "Dropped" is passed over because the server does not list it, and the
    // stored order is not the order shown.
    storeTreeSetting(u"srv"_s, kDispChosen, u"tempdb\r\nSALES\r\nDropped\r\n"_s);
    Option.UserFirst = true;
    EXPECT_EQ(dump(*ProbeObject::open(*main, base())),
              (QStringList{u"srv(13.0.4001.0) [5]"_s, u"  Sales [116]*"_s, u"  tempdb [1]"_s}));
}

TEST_F(ObjectTree, MissingConnectionDatabaseOrVersion)
{
    // Two faults at once: the connection reports a database missing from the list, and the tree's
    // version read fails, which leaves the brackets of the caption empty.
    auto* w = ProbeObject::open(*main, failing(withValue(base(), CurrentDatabaseSql(), u"Gone"_s), kTreeVersion));
    EXPECT_EQ(w->lstTree()->topLevelItem(0)->text(0), u"srv()"_s) << "a failed version read is not reported";
    EXPECT_EQ(w->lstTree()->currentItem(), nullptr) << "a database the server does not list selects nothing";
    // With no matching database, no node may carry the image of the login database either.
    EXPECT_FALSE(dump(*w).join(u'\n').contains(u"[116]"_s));
}

TEST_F(ObjectTree, SelectionRefillsOnceAfterTheDelayAndLevelButtonsOnlyCopyOptions)
{
    auto* w = ProbeObject::open(*main, base());
    // Drains whatever opening the window left pending, so the counts below start from a known
    // zero.
    settle();
    ASSERT_EQ(w->refills, 0);
    // Both changes fall within one delay, and only the last may lead to a refill.
    w->lstTree()->setCurrentItem(findNode(*w, u"Archive"_s));
    w->lstTree()->setCurrentItem(findNode(*w, u"Sales/TABLE"_s));
    EXPECT_EQ(w->refills, 0) << "the change waits for the delay";
    settle();
    EXPECT_EQ(w->refills, 1) << "moving through two nodes refills once";

    w->lstTree()->setCurrentItem(findNode(*w, u"Archive"_s));
    // The rebuild deletes the Archive node whose change is still waiting. Acting on it afterwards
    // would mean using a removed node.
    w->btnTree1()->click();   // a rebuild while a change is pending
    settle();
    EXPECT_EQ(w->refills, 1) << "a rebuild drops the change of a node it removed";

    // The buttons start pressed, so the first click switches each option off and a second one on
    // level 0 switches it on again.
    w->btnLevel0()->click();
    w->btnLevel1()->click();
    EXPECT_FALSE(Option.ShowLevel0);
    EXPECT_FALSE(Option.ShowLevel1);
    w->btnLevel0()->click();
    EXPECT_TRUE(Option.ShowLevel0);
    settle();
    EXPECT_EQ(w->refills, 1);
}

TEST_F(ObjectTree, DisplayBoxAndTheChosenSet)
{
    auto* w = ProbeObject::open(*main, base());
    // Setting the index from code does not emit activated, which Qt reserves for the user's
    // choice, so the signal is sent by hand after it.
    const auto choose = [w](int index) {
        w->cmbTree()->setCurrentIndex(index);
        emit w->cmbTree()->activated(index);
    };
    choose(kDispLogin);
    EXPECT_EQ(w->Disp, kDispLogin);
    EXPECT_EQ(dump(*w).size(), 2);

    // Taken two levels deep, so that after Cancel the kind nodes are compared too and not just the
    // databases.
    const QStringList before = dump(*w, 2);
    // The handler is set before the choice because the dialog is modal and the call below returns
    // only once it is closed.
    whenModal<TfrmProject>([](TfrmProject& dlg) { dlg.btnCancel()->click(); });
    choose(kDispChosen);
    EXPECT_EQ(w->cmbTree()->currentIndex(), kDispLogin) << "cancel returns the box to the current mode";
    EXPECT_EQ(w->Disp, kDispLogin);
    EXPECT_EQ(dump(*w, 2), before);
    // Passes when the key is missing as well as when only the value is: Cancel must not store a
    // chosen set.
    EXPECT_FALSE(Registry->OpenKeyReadOnly(RegistryPath(u"OBJECTTREE\\srv"_s)) && Registry->ValueExists(u"DataBase"_s));
    Registry->CloseKey();

    whenModal<TfrmProject>([](TfrmProject& dlg) {
        dlg.chkUserList()->item(0)->setCheckState(Qt::Checked);   // Archive
        dlg.chkUserList()->item(3)->setCheckState(Qt::Checked);   // msdb
        dlg.btnOK()->click();
    });
    choose(kDispChosen);
    EXPECT_EQ(w->Disp, kDispChosen);
    // The set leaves out the login database, so Sales is gone and no node is current.
    EXPECT_EQ(dump(*w), (QStringList{u"srv(13.0.4001.0) [5]"_s, u"  Archive [1]"_s, u"  msdb [1]"_s}));
}

TEST_F(ObjectTree, AzureKeepsTheLoginDatabaseOnly)
{
    auto* w = ProbeObject::open(*main, azure());
    // The box has a single entry here, so position 0 has to lead to the login mode and the tree
    // stays as it was.
    EXPECT_EQ(w->cmbTree()->count(), 1);
    emit w->cmbTree()->activated(0);
    EXPECT_EQ(w->Disp, kDispLogin);
    EXPECT_EQ(dump(*w), (QStringList{u"srv(12.0.2000.8) [5]"_s, u"  Sales [137]*"_s}));
}

TEST_F(ObjectTree, PopupItemsFollowTheNodeAndTheRegisteredCommands)
{
    auto* w = ProbeObject::open(*main, base());
    // Makes the node current, lets the window prepare its popup and lists what would be seen. A
    // separator becomes "-", a disabled command gets "(off)"; hidden ones are dropped.
    const auto shownAt = [w](const QString& path) {
        w->lstTree()->setCurrentItem(findNode(*w, path));
        w->popTreePopup();
        QStringList visible;
        for (QAction* a : w->popTree()->actions()) {
            if (a->isVisible())
                visible << (a->isSeparator() ? u"-"_s : a->objectName() + (a->isEnabled() ? QString() : u"(off)"_s));
        }
        return visible;
    };
    EXPECT_EQ(shownAt(u"Archive"_s),
              (QStringList{u"actLogon"_s, u"-"_s, u"actUser(off)"_s, u"actSession(off)"_s, u"actLock(off)"_s,
                           u"actStorage(off)"_s, u"actDatabase(off)"_s, u"actJob(off)"_s, u"-"_s, u"actBackUp(off)"_s,
                           u"actRestore(off)"_s, u"actDetach(off)"_s}))
        << "commands of windows not yet installed stay disabled";
    // The window remembers the node the popup was prepared for, and the commands act on that one.
    EXPECT_EQ(w->FRSelected(), findNode(*w, u"Archive"_s));
    EXPECT_EQ(shownAt(u"Sales/SYNONYM"_s), (QStringList{u"actNew"_s, u"-"_s}));
    // Runs through the overridden NewObject, so the kind is recorded and no editor opens.
    w->TreeAction(u"actNew"_s)->trigger();
    EXPECT_EQ(w->created, QList<int>{60});
    EXPECT_EQ(shownAt(QString()), QStringList{u"-"_s}) << "the server node offers nothing";

    QStringList opened;
    TfrmObject::SetTreeCommand(u"actUser"_s, [&opened, w](TfrmObject& window, const QString& database) {
        EXPECT_EQ(&window, w);
        opened << database;
    });
    TfrmObject::SetTreeCommand(u"actSession"_s, [](TfrmObject&, const QString&) {});
    // The popup has to be prepared again, as the states checked next belong to the commands
    // registered just above. The returned list is not needed.
    shownAt(u"master"_s);
    EXPECT_TRUE(w->TreeAction(u"actUser"_s)->isEnabled());
    EXPECT_TRUE(w->TreeAction(u"actSession"_s)->isEnabled());
    w->TreeAction(u"actUser"_s)->trigger();
    EXPECT_EQ(opened, QStringList{u"master"_s});

    w->btnTree1()->click();
    EXPECT_EQ(w->FRSelected(), nullptr) << "a rebuild forgets the node";
    // With the remembered node gone the command is still triggered, but it must not reach the
    // handler, so the count stays at 1.
    w->TreeAction(u"actUser"_s)->trigger();
    EXPECT_EQ(opened.size(), 1);

    // Both commands are still registered at this point, so a disabled one is the server's doing.
    auto* cloud = ProbeObject::open(*main, azure());
    cloud->lstTree()->setCurrentItem(findNode(*cloud, u"Sales"_s));
    cloud->popTreePopup();
    EXPECT_TRUE(cloud->TreeAction(u"actUser"_s)->isEnabled());
    EXPECT_FALSE(cloud->TreeAction(u"actSession"_s)->isEnabled()) << "Azure has no process list";
}

TEST_F(ObjectTree, ConnectOpensTheLogonWithThisConnection)
{
    auto* w = ProbeObject::open(*main, base(), u"Sales"_s, u"server01"_s);
    // A node other than the login database is chosen on purpose: the logon must offer the
    // connection's Sales and not Archive.
    w->lstTree()->setCurrentItem(findNode(*w, u"Archive"_s));
    w->popTreePopup();
    TLogonValues shown;
    whenModal<TfrmLogon>([&shown](TfrmLogon& dlg) {
        // Copied while the dialog exists, since the checks run after it has closed.
        shown = dlg.values();
        dlg.reject();
    });
    w->TreeAction(u"actLogon"_s)->trigger();
    EXPECT_EQ(shown.UserID, u"sa"_s);
    EXPECT_EQ(shown.Server, u"server01"_s);
    EXPECT_EQ(shown.DataBase, u"Sales"_s);
    // The window was opened with a password, but the logon must not bring it back.
    EXPECT_TRUE(shown.Password.isEmpty());
}

TEST_F(ObjectTree, LayoutRoundTripAndStateOnlyForTheOnlyChild)
{
    auto* w = ProbeObject::open(*main, base());
    QMdiSubWindow* sub = main->mdiArea()->subWindowList().value(0);
    sub->resize(520, 380);
    w->spl1()->setSizes({140, 300});
    sub->close();
    // Closing only schedules the deletion. Delivering it now makes sure the old window is gone
    // before the stored values are read and the next window opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(u"GUI\\OBJECT"_s)));
    EXPECT_EQ(Registry->ReadInteger(u"WindowState"_s), 0);
    EXPECT_EQ(Registry->ReadInteger(u"Width"_s), 520);
    EXPECT_EQ(Registry->ReadInteger(u"Height"_s), 380);
    EXPECT_EQ(Registry->ReadInteger(u"TreeWidth"_s), 140);
    Registry->CloseKey();

    w = ProbeObject::open(*main, base());
    sub = main->mdiArea()->subWindowList().value(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->size(), QSize(520, 380));
    EXPECT_EQ(w->pnlTree()->width(), 140);
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Stores a maximised state and a tree width far too small, to be met by a window that is not
    // alone.
    Registry->OpenKey(RegistryPath(u"GUI\\OBJECT"_s), true);
    Registry->WriteInteger(u"WindowState"_s, 2);
    Registry->WriteInteger(u"TreeWidth"_s, 5);
    Registry->CloseKey();
    auto* other = new BroadcastChild;
    main->mdiArea()->addSubWindow(other)->show();
    ProbeObject::open(*main, base());
    EXPECT_FALSE(main->mdiArea()->subWindowList().value(1)->isMaximized()) << "another window is open";
    // After the first close, index 0 names the other window, so the same line twice closes both.
    main->mdiArea()->subWindowList().value(0)->close();
    main->mdiArea()->subWindowList().value(0)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(main->mdiArea()->subWindowList().isEmpty());

    // Written a second time because the window closed above stored its own layout over these
    // values.
    Registry->OpenKey(RegistryPath(u"GUI\\OBJECT"_s), true);
    Registry->WriteInteger(u"WindowState"_s, 2);
    Registry->WriteInteger(u"TreeWidth"_s, 5);
    Registry->CloseKey();
    w = ProbeObject::open(*main, base());
    EXPECT_TRUE(main->mdiArea()->subWindowList().value(0)->isMaximized()) << "the only window takes the stored state";
    QCoreApplication::processEvents();
    // The stored 5 is raised to 30, the least width the tree panel can take.
    EXPECT_EQ(w->pnlTree()->width(), 30) << "never narrower than the splitter allows";
    main->mdiArea()->subWindowList().value(0)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    Registry->OpenKey(RegistryPath(u"GUI\\OBJECT"_s), true);
    // State 1 is the one stored value that is not taken over, even for the only window.
    Registry->WriteInteger(u"WindowState"_s, 1);
    Registry->CloseKey();
    ProbeObject::open(*main, base());
    EXPECT_FALSE(main->mdiArea()->subWindowList().value(0)->isMinimized()) << "a minimised window opens normal";
}

} // namespace fobject_tree_test

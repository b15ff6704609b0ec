// The object list's menu: where it shows, what it offers for the server and the selection,
// the list's keys, and what a dragged row carries.
#include "controls/qvcomctrls.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_drag.h"
#include "shell/fobject_open_model.h"
#include "support/qvtest.h"
#include "fobject_fakes_test.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>

namespace fobject_menu_test {

using namespace Qt::StringLiterals;

namespace {

class ObjectMenu : public WindowTest {
protected:
    TfrmObject* open()
    {
        trace = std::make_shared<SessionTrace>();
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<TracingConnection>(readFixture(u"fobject-v13.json"_s), trace));
    }
    void TearDown() override
    {
        ClearObjectOpeners();
        for (const QString& name : registered)
            TfrmObject::SetObjectCommand(name, {});
        TfrmObject::SetObjectMenuUpdate({});
        WindowTest::TearDown();
    }
    void command(const QString& name, TfrmObject::ObjectCommand run)
    {
        registered << name;
        TfrmObject::SetObjectCommand(name, std::move(run));
    }
    static void fillList(TfrmObject& w)
    {
        TqvListView* list = w.lstObject();
        list->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}, {u"e"_s}, {u"f"_s}});
        list->addItem(TqvListItem{u"T1"_s, {u"Sales"_s, u"dbo"_s, u"TABLE"_s}, 45});
        list->addItem(TqvListItem{u"IX1"_s, {u"Sales"_s, u"dbo"_s, u"INDEX"_s, u"Orders"_s}, 46});
        list->addItem(TqvListItem{u"PK1"_s, {u"Sales"_s, u"s"_s, u"CONSTRAINT"_s, u"PRIMARY KEY"_s, u"Lines"_s}, 66});
    }

    std::shared_ptr<SessionTrace> trace;
    QStringList registered;
};

bool inMenuBar(QMenuBar* bar, QMenu* menu)
{
    return bar->actions().contains(menu->menuAction());
}

} // namespace

TEST_F(ObjectMenu, ShowsInTheMenuBarBeforeAdministrationWhileItsWindowIsActive)
{
    TfrmObject* w = open();
    ASSERT_NE(w, nullptr);
    QMenuBar* bar = main->menuBar();
    const QList<QAction*> actions = bar->actions();
    const qsizetype at = actions.indexOf(w->mnuObject()->menuAction());
    ASSERT_GE(at, 0);
    EXPECT_EQ(actions.value(at + 1)->text(), u"管理(&A)"_s);
    EXPECT_EQ(w->mnuObject()->title(), u"オブジェクトリスト(&O)"_s);

    auto* other = new BroadcastChild;
    main->mdiArea()->addSubWindow(other)->show();
    main->mdiArea()->setActiveSubWindow(main->mdiArea()->subWindowList().last());
    EXPECT_FALSE(inMenuBar(bar, w->mnuObject())) << "a window without a menu of its own";
    main->mdiArea()->setActiveSubWindow(main->mdiArea()->subWindowList().first());
    EXPECT_TRUE(inMenuBar(bar, w->mnuObject()));
    EXPECT_EQ(bar->actions().size(), actions.size()) << "shown once";
}

TEST_F(ObjectMenu, NewObjectItemsFollowTheServerAndTheRegisteredWindows)
{
    QList<int> opened;
    RegisterObjectOpener({45, 46, 47, 51, 52, 57, 58, 60}, [&](TfrmObject&, const QVariantList& args) -> QWidget* {
        opened << args.size();
        return nullptr;
    });
    const struct {
        int version;
        bool synonym;
        bool sequence;
    } cases[] = {{8, false, false}, {10, true, false}, {13, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ForcedDBVersion = c.version;
        TfrmObject* w = open();
        ASSERT_NE(w, nullptr);
        w->mnuNew1Click();
        QHash<QString, bool> enabled;
        for (QAction* a : w->mnuNew1()->actions())
            enabled.insert(a->text(), a->isEnabled());
        EXPECT_TRUE(enabled.value(u"テーブル(&T)"_s));
        EXPECT_EQ(enabled.value(u"シノニム(&S)"_s), c.synonym);
        EXPECT_EQ(enabled.value(u"シーケンス(&Q)"_s), c.sequence);
        EXPECT_FALSE(enabled.value(u"制約(&N)"_s)) << "no window registered for constraints";
        w->close();
        QApplication::processEvents();
    }
    ForcedDBVersion = 0;
    TfrmObject* w = open();
    w->mnuNew1()->actions().first()->trigger();
    EXPECT_EQ(opened, QList<int>{5}) << "a new table: its window's five arguments";
}

TEST_F(ObjectMenu, CommandsWantTheirHandlerAndASelectionAndTheDeleteKeyDrops)
{
    TfrmObject* w = open();
    fillList(*w);
    QAction* drop = w->ObjectAction(u"actDelete"_s);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->text(), u"削除(&D)"_s);
    w->mnuObjectClick();
    EXPECT_FALSE(drop->isEnabled()) << "nothing drops objects yet";

    QStringList dropped;
    command(u"actDelete"_s, [&](TfrmObject& window) {
        for (int row : window.lstObject()->selectedRows())
            dropped << window.lstObject()->item(row).caption;
    });
    w->lstObject()->clearSelection();
    w->mnuObjectClick();
    EXPECT_FALSE(drop->isEnabled()) << "nothing selected";
    EXPECT_TRUE(w->ObjectAction(u"actOpen"_s)->isEnabled() == false);

    w->lstObject()->setSelected(1, true);
    w->lstObject()->setFocus();
    QTest::keyClick(w->lstObject(), Qt::Key_Delete);
    EXPECT_EQ(dropped, QStringList{u"IX1"_s});
    EXPECT_TRUE(drop->isEnabled());

    command(u"actGrant"_s, [](TfrmObject&) {});
    TfrmObject::SetObjectMenuUpdate([](TfrmObject& window) { window.ObjectAction(u"actGrant"_s)->setEnabled(false); });
    w->mnuObjectClick();
    EXPECT_FALSE(w->ObjectAction(u"actGrant"_s)->isEnabled()) << "the registered update has the last word";
}

TEST_F(ObjectMenu, CopyKeysBelongToTheFindBoxOnlyWhileItHasTheFocus)
{
    TfrmObject* w = open();
    fillList(*w);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    int copies = 0;
    command(u"actCopy"_s, [&](TfrmObject&) { ++copies; });
    w->lstObject()->selectOnly(0);
    w->lstObject()->setFocus();
    QTest::keyClick(w->lstObject(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, 1) << "the list's copy";

    QLineEdit* find = w->cmbFind()->lineEdit();
    find->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w->ObjectAction(u"actCopy"_s)->shortcut().isEmpty());
    EXPECT_TRUE(w->ObjectAction(u"actPaste"_s)->shortcut().isEmpty());
    find->setText(u"Orders"_s);
    find->selectAll();
    QTest::keyClick(find, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Orders"_s);
    EXPECT_EQ(copies, 1);

    main->Action(u"actEditCopy"_s)->setShortcut(QKeySequence(u"Ctrl+Insert"_s));
    w->lstObject()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->ObjectAction(u"actCopy"_s)->shortcut(), QKeySequence(u"Ctrl+Insert"_s))
        << "the list takes the program's copy key back";
    EXPECT_EQ(w->ObjectAction(u"actPaste"_s)->shortcut(), QKeySequence(u"Ctrl+V"_s));
}

TEST_F(ObjectMenu, DraggedRowsCarryTheirObjectsAndParents)
{
    TfrmObject* w = open();
    fillList(*w);
    Option.TreeSort = 0;
    w->lstTree()->setCurrentItem(
        w->lstTree()->addNode(w->lstTree()->addNode(w->lstTree()->addNode(nullptr, u"srv"_s), u"Sales"_s), u"INDEX"_s));
    QAbstractItemModel* model = w->lstObject()->model();
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsDragEnabled);
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(2, 0), model->index(1, 3), model->index(1, 0)}));
    ASSERT_NE(data, nullptr);
    const QList<DraggedObject> objects = DecodeDraggedObjects(data.get());
    EXPECT_EQ(objects, (QList<DraggedObject>{{46, u"Sales"_s, u"dbo"_s, u"IX1"_s, u"Orders"_s},
                                             {66, u"Sales"_s, u"s"_s, u"PK1"_s, u"Lines"_s}}));

    QMimeData damaged;
    damaged.setData(QString::fromLatin1(kObjectListMimeType), "[{\"name\": 3}]");
    EXPECT_TRUE(DecodeDraggedObjects(&damaged).isEmpty());
    damaged.setData(QString::fromLatin1(kObjectListMimeType), "not json");
    EXPECT_TRUE(DecodeDraggedObjects(&damaged).isEmpty());
    EXPECT_TRUE(DecodeDraggedObjects(nullptr).isEmpty());
}

} // namespace fobject_menu_test

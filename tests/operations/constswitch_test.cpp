// The object list's constraint enable and disable: the statements, which kinds switch, and
// runs over a list's selection on a scripted session (a mixed list, a constraint list, one
// failing item, a first item that is no check or foreign key and is named as the reason).
#include "controls/qvcomctrls.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "operations/constswitch.h"
#include "operations/constswitch_build.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "operations_fakes_test.h"

#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>

namespace constswitch_test {

using namespace Qt::StringLiterals;

TEST(ConstraintSwitchBuild, StatementsAndKinds)
{
    const bool saved = Option.UseLowerName;
    Option.UseLowerName = false;
    EXPECT_EQ(ConstraintSwitchSql(u"My DB"_s, u"sales"_s, u"Order]Lines"_s, u"CK qty"_s, true),
              u"use [My DB]\r\nALTER TABLE sales.[Order]]Lines] CHECK CONSTRAINT [CK qty]"_s);
    EXPECT_EQ(ConstraintSwitchSql(u"Sales"_s, u"sales"_s, u"Orders"_s, u"[FK]"_s, false),
              u"use Sales\r\nALTER TABLE sales.Orders NOCHECK CONSTRAINT [[FK]]]"_s);
    Option.UseLowerName = saved;

    const struct {
        QString kind;
        bool switches;
    } kinds[] = {{u"C"_s, true},  {u"F "_s, true},   {u" F"_s, true},   {u"PK"_s, false},
                 {u"UQ"_s, false}, {u"D "_s, false}, {QString(), false}, {u"CF"_s, false}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind.toStdString());
        EXPECT_EQ(ConstraintKindSwitches(k.kind), k.switches);
    }
    const struct {
        QString kind;
        bool enable;
        QString head;
    } refused[] = {
        {u"UQ"_s, false, u"制約 dbo.x は一意制約の為、無効にできません。\n"_s},
        {u"D "_s, true, u"制約 dbo.x は既定値制約の為、有効にできません。\n"_s},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.kind.toStdString());
        EXPECT_TRUE(ConstraintNoSwitchText(r.enable, u"dbo.x"_s, r.kind).startsWith(r.head));
    }
}

namespace {

class ConstraintSwitch : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Option.UseLowerName = true;
        Option.TreeSort = 1;
        list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(listFixtureWith(u"constswitch.json"_s), backEnd));
        ASSERT_NE(list, nullptr);
        list->lstObject()->clear();
        list->lstObject()->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}, {u"e"_s}, {u"f"_s}});
        InstallConstraintSwitch();
    }
    void TearDown() override
    {
        for (const QString& name : {u"actConstEnable"_s, u"actConstDisable"_s})
            TfrmObject::SetObjectCommand(name, {});
        WindowTest::TearDown();
    }
    // The tree's current node at that level (-1: none), without the refill a change starts.
    void listLevel(int level)
    {
        QTreeWidget& tree = *list->lstTree();
        const QSignalBlocker quiet(&tree);
        tree.setCurrentItem(nullptr);
        for (QTreeWidgetItemIterator it(&tree); *it && level >= 0; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
                ++depth;
            if (depth == level) {
                tree.setCurrentItem(*it);
                break;
            }
        }
        ASSERT_EQ(list->listTreeLevel(), level);
    }
    // A row of a list of every kind as the list fills it: the kind's name ("CONSTRAINT" for
    // every kind of constraint) in the type column.
    void addMixed(const QString& name, int type, const QString& xtype)
    {
        const int row = list->lstObject()->addItem(
            TqvListItem{name, {u"Sales"_s, u"dbo"_s, ObjectTypeNameOfXType(xtype), u"2024-01-01"_s}, type});
        list->lstObject()->setSelected(row, true);
    }
    // A row of the constraint list: its kind and its table.
    void addConstraint(const QString& name, const QString& kind)
    {
        const int row =
            list->lstObject()->addItem(TqvListItem{name, {u"Sales"_s, u"dbo"_s, u"PK"_s, kind, u"Orders"_s}, 66});
        list->lstObject()->setSelected(row, true);
    }
    void run(const QString& action)
    {
        list->mnuObjectClick();
        QAction* command = list->ObjectAction(action);
        ASSERT_TRUE(command->isVisible() && command->isEnabled()) << action.toStdString();
        command->trigger();
    }
    QStringList sent() const
    {
        QStringList out;
        for (const ScriptedCall& call : backEnd->calls())
            if (call.sql.contains(u"ALTER TABLE"_s))
                out << call.sql.section(u'\n', -1);
        return out;
    }

    ScriptedBackEnd* backEnd = nullptr;
    TfrmObject* list = nullptr;
};

} // namespace

TEST_F(ConstraintSwitch, InAMixedListOnlyConstraintsGetAStatementWithKindAndTableFromTheCatalog)
{
    listLevel(-1);
    addMixed(u"CK_Qty"_s, 66, u"C "_s);
    addMixed(u"T1"_s, 45, u"U "_s);
    addMixed(u"FK_Cust"_s, 66, u"F "_s);
    AnsweringBoxes boxes;
    run(u"actConstEnable"_s);
    EXPECT_EQ(sent(), (QStringList{u"ALTER TABLE [dbo].[Orders] CHECK CONSTRAINT [CK_Qty]"_s,
                                   u"ALTER TABLE [dbo].[Orders] CHECK CONSTRAINT [FK_Cust]"_s}));
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], u"制約を有効にしますか？"_s);
    EXPECT_EQ(boxes.checks[0], QStringList{u"エラーを無視する"_s});
    EXPECT_EQ(boxes.texts[1], u"制約を有効にしました。"_s);
    EXPECT_TRUE(list->lstObject()->selectedRows().isEmpty());
}

TEST_F(ConstraintSwitch, AConstraintListNamesTheTableItself)
{
    listLevel(1);
    addConstraint(u"FK_Cust"_s, u"F "_s);
    AnsweringBoxes boxes;
    run(u"actConstDisable"_s);
    EXPECT_EQ(sent(), QStringList{u"ALTER TABLE [dbo].[Orders] NOCHECK CONSTRAINT [FK_Cust]"_s});
    EXPECT_EQ(backEnd->calls().back().sql.section(u'\n', -1), u"ALTER TABLE [dbo].[Orders] NOCHECK CONSTRAINT [FK_Cust]"_s)
        << "no catalog read";
    EXPECT_EQ(boxes.texts.value(1), u"制約を無効にしました。"_s);
}

TEST_F(ConstraintSwitch, OneFailingConstraintIsShownWithoutTheClosingMessage)
{
    listLevel(1);
    addConstraint(u"CK_Bad"_s, u"C "_s);
    AnsweringBoxes boxes;
    run(u"actConstEnable"_s);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.checks[0].isEmpty()) << "one item: no ignore box";
    EXPECT_EQ(boxes.texts[1], u"制約 dbo.CK_Bad を有効にできませんでした。\n"
                              u"The ALTER TABLE statement conflicted with the CHECK constraint \"CK_Bad\"."_s)
        << "what was not done, then the server's text";
    EXPECT_EQ(list->lstObject()->selectedRows().size(), 1);
}

// The first constraint's kind and table the catalog would not give: named as that read.
TEST_F(ConstraintSwitch, ARefusedReadOfTheFirstConstraintIsNamed)
{
    listLevel(-1);
    addMixed(u"CK_Hidden"_s, 66, u"C "_s);
    AnsweringBoxes boxes;
    run(u"actConstDisable"_s);
    EXPECT_EQ(boxes.texts, QStringList{u"制約 dbo.CK_Hidden の情報を読み込めませんでした。\n"
                                       u"Database 'Sales' cannot be opened because it is offline."_s});
    EXPECT_TRUE(sent().isEmpty());
}

// The kind comes from the constraint list's column, or from the catalog in a list of every
// kind; either way the message names the constraint and says why nothing ran.
TEST_F(ConstraintSwitch, AFirstConstraintThatIsNoCheckOrForeignKeyEndsBeforeAnythingAndSaysWhy)
{
    for (const int level : {1, -1}) {
        SCOPED_TRACE(level);
        listLevel(level);
        list->lstObject()->clear();
        if (level == 1) {
            addConstraint(u"PK_Orders"_s, u"PK"_s);
            addConstraint(u"CK_Qty"_s, u"C "_s);
        } else {
            addMixed(u"PK_Orders"_s, 66, u"PK"_s);
            addMixed(u"CK_Qty"_s, 66, u"C "_s);
        }
        AnsweringBoxes boxes;
        QList<QMessageBox::Icon> icons;
        boxes.onBox = [&icons](TqvMsgDialog& box) { icons << box.icon(); };
        run(u"actConstEnable"_s);
        EXPECT_EQ(boxes.texts, QStringList{u"制約 dbo.PK_Orders は主キー制約の為、有効にできません。\n"
                                           u"有効・無効を切り替えられるのはチェック制約と外部キー制約だけです。"
                                           u"何も実行していません。"_s});
        EXPECT_EQ(icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
        EXPECT_TRUE(sent().isEmpty());
        EXPECT_EQ(list->lstObject()->selectedRows().size(), 2);
    }
}

// With the ignore box ticked the run goes on past a failure and a constraint that is gone,
// and its closing message names each with why.
TEST_F(ConstraintSwitch, ConstraintsPassedOverAreNamedWithTheirReasons)
{
    listLevel(-1);
    addMixed(u"CK_Qty"_s, 66, u"C "_s);
    addMixed(u"CK_Bad"_s, 66, u"C "_s);
    addMixed(u"CK_Gone"_s, 66, u"C "_s);
    AnsweringBoxes boxes;
    boxes.onBox = [](TqvMsgDialog& box) {
        if (!box.checkBoxes().isEmpty())
            box.checkBoxes()[0]->setChecked(true);
    };
    run(u"actConstEnable"_s);
    EXPECT_EQ(sent(), (QStringList{u"ALTER TABLE [dbo].[Orders] CHECK CONSTRAINT [CK_Qty]"_s,
                                   u"ALTER TABLE [dbo].[Orders] CHECK CONSTRAINT [CK_Bad]"_s}));
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], u"制約を有効にしました。\n\n有効にできなかった制約: 2 件\n"
                              u"CK_Bad: The ALTER TABLE statement conflicted with the CHECK constraint \"CK_Bad\".\n"
                              u"CK_Gone: 制約 dbo.CK_Gone が見つかりません。"_s);
    EXPECT_EQ(SelectedCaptions(*list->lstObject()), (QStringList{u"CK_Bad"_s, u"CK_Gone"_s}));
}

} // namespace constswitch_test

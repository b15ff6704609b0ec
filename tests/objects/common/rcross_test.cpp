// The dependency frame in a small host window on a scripted connection: both trees, opening
// their nodes, and the chosen other databases through the chooser and the registry.
#include "controls/qvcomctrls.h"
#include "core/qvreg.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/fdbselect.h"
#include "objects/common/rcross.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_open_model.h"
#include "shell/qvforms.h"

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rcross_test {

using namespace Qt::StringLiterals;

namespace {

class ScriptedConnection final : public Connection {
public:
    // The back end is handed over as a unique_ptr, so the base class owns it and it lives as long
    // as the connection.
    explicit ScriptedConnection(const QJsonObject& fixture) : Connection(std::make_unique<ScriptedBackEnd>(fixture)) {}
};

// The smallest window that can carry the frame. The object type is set before the frame is built
// and FormCreate runs once the frame is in the layout. The frame is a child of the host, so Qt
// deletes it with the window and the pointer must not outlive it. The window is shown because the
// tests move the keyboard focus between its trees.
class CrossHost final : public TqvForm {
public:
    explicit CrossHost(TfrmObject& owner) : TqvForm(owner)
    {
        SetObjType(45);
        frame = new TfraCross(*this, this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(frame);
        FormCreate();
        resize(800, 400);
        show();
    }
    TfraCross* frame = nullptr;
};

// Each column is declared as sysname, so the scripted rows carry their values as strings, type
// codes included.
QJsonArray columnsOf(const QStringList& names)
{
    QJsonArray columns;
    for (const QString& n : names)
        columns << QJsonObject{{u"name"_s, n}, {u"type"_s, u"sysname"_s}};
    return columns;
}

// Rows as a list, so that a single row is not taken for a copy of the result.
QJsonObject answer(const QString& database, const QString& sql, const QStringList& columns,
                   std::initializer_list<QJsonArray> rows, const QJsonArray& params = {})
{
    // Appending row by row keeps the nesting: one row holding "U " becomes [["U "]], where a
    // braced copy could collapse to ["U "].
    QJsonArray all;
    for (const QJsonArray& row : rows)
        all << row;
    QJsonObject e{{u"database"_s, database}, {u"sql"_s, sql}, {u"columns"_s, columnsOf(columns)}, {u"rows"_s, all}};
    // The key is left out for a statement without parameters, so such an entry differs from one
    // that carries an empty list.
    if (!params.isEmpty())
        e.insert(u"params"_s, params);
    return e;
}

// dbo.Orders of Sales uses dbo.Customers and Archive's dbo.Rates; dbo.vOrders and the view
// "c.v" of the schema "a.b" read it, and Archive's dbo.rptOrders names it.
QJsonObject crossFixture()
{
    // The statement texts are made by the same builders the frame uses, for version 13. A change
    // of wording in a builder therefore reaches the fixture by itself; the arguments, however,
    // must match what the frame passes, down to the parent flags and the chosen databases.
    const ServerKind v13{13, false, 13};
    const QStringList usesColumns{u"s"_s, u"n"_s, u"t"_s, u"d"_s};
    // The empty answers for vOrders and "c.v" end the used-by tree below them. Their parameters
    // hold bracketed names, so "[a.b].[c.v]" keeps the points inside the names apart from the one
    // between them.
    QJsonArray statements{
        answer(u"Sales"_s, crossTypeQuery().sql, {u"xtype"_s}, {QJsonArray{u"U "_s}}, {u"dbo"_s, u"Orders"_s}),
        answer(u"Archive"_s, crossRowTypeSql(u"dbo"_s, u"Rates"_s), {u"xtype"_s}, {QJsonArray{u"U "_s}}),
        answer(u"Sales"_s, crossUsedBySql(v13, u"dbo"_s, u"Orders"_s, false, false), {u"s"_s, u"n"_s, u"t"_s},
               {QJsonArray{u"dbo"_s, u"vOrders"_s, u"V "_s}, QJsonArray{u"a.b"_s, u"c.v"_s, u"V "_s}}),
        answer(u"Sales"_s, crossUsedBySql(v13, u"dbo"_s, u"vOrders"_s, true, true), {u"s"_s, u"n"_s, u"t"_s}, {},
               {u"V "_s, u"[dbo].[vOrders]"_s}),
        answer(u"Sales"_s, crossUsedBySql(v13, u"a.b"_s, u"c.v"_s, true, true), {u"s"_s, u"n"_s, u"t"_s}, {},
               {u"V "_s, u"[a.b].[c.v]"_s}),
        answer(u"Archive"_s, crossReferencesSql(u"Archive"_s, u"Sales"_s),
               {u"object_name"_s, u"schema_name"_s, u"referenced_database_name"_s, u"referenced_schema_name"_s,
                u"referenced_entity_name"_s, u"type"_s},
               {QJsonArray{u"rptOrders"_s, u"dbo"_s, u"Sales"_s, u"dbo"_s, u"Orders"_s, u"P "_s}}),
    };
    // The chosen databases are part of the uses statement's text, so the same two rows are
    // scripted once for no choice and once for Archive. The Rates row has a blank type; its real
    // one, "U ", comes from the row type statement scripted for Archive above.
    for (const QStringList& chosen : {QStringList{}, QStringList{u"Archive"_s}})
        statements << answer(u"Sales"_s,
                             crossUsesSql(v13, {u"Sales"_s, u"Sales"_s, u"dbo"_s, u"Orders"_s, u"U "_s, false, chosen}),
                             usesColumns,
                             {QJsonArray{u"dbo"_s, u"Customers"_s, u"U "_s, u"Sales"_s},
                              QJsonArray{u"dbo"_s, u"Rates"_s, u" "_s, u"Archive"_s}});
    QJsonObject fixture = readFixture(u"defform-v13.json"_s);
    for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
        statements.append(v);
    // Inserting under an existing key replaces its value, so the shared fixture's statements are
    // first copied behind the ones made here; otherwise they would be lost.
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// One request to open an object. The defaulted comparison lets whole vectors of requests be
// compared at once.
struct Opened {
    int type;
    QString database, schema, name;
    bool operator==(const Opened&) const = default;
};

// GoogleTest finds this overload through the argument's namespace and prints readable fields when
// a comparison fails, instead of raw bytes.
void PrintTo(const Opened& o, std::ostream* out)
{
    *out << o.type << ' ' << o.database.toStdString() << ' ' << o.schema.toStdString() << ' ' << o.name.toStdString();
}

class CrossFrameTest : public WindowTest {
protected:
    // The base set-up comes first because the owner is created on the main window. A failed
    // assertion here keeps the test body from running, so the tests can use the owner without
    // checking it.
    void SetUp() override
    {
        WindowTest::SetUp();
        Option.CrossLevel = 1;
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<ScriptedConnection>(crossFixture()));
        ASSERT_NE(owner, nullptr);
    }
    // The openers and the hook are not tied to one window and hold references to vectors local to
    // a test body. They are dropped here so that nothing can call into those vectors once the test
    // has ended.
    void TearDown() override
    {
        ClearObjectOpeners();
        TfraCross::setOnObjectOpened({});
        WindowTest::TearDown();
    }
    // The key is built from the server's name, so the choice is remembered per server. A key that
    // cannot be opened gives a null string, which a comparison shows as an empty choice.
    QString chosenInRegistry() const
    {
        TqvRegistry reg;
        return reg.OpenKey(TfraCross::DbSelectKey(owner->dmSQLServer()->Server()), false)
                   ? reg.GetString(u"DataBase"_s, QString())
                   : QString();
    }
    TfrmObject* owner = nullptr;
};

} // namespace

TEST_F(CrossFrameTest, BothTreesAndOpeningTheirNodes)
{
    CrossHost host(*owner);
    TfraCross& f = *host.frame;
    f.ShowData(u"Sales"_s, u"dbo"_s, u"Orders"_s);
    // Tree text has one tab per level and a line break after each node. A node of another database
    // gets the database in front, as in Archive.dbo.Rates.
    EXPECT_EQ(f.TreeText(f.lstTree1), u"dbo.Orders\r\n\tdbo.Customers\r\n\tArchive.dbo.Rates\r\n"_s);
    EXPECT_EQ(f.TreeText(f.lstTree2), u"dbo.Orders\r\n\tdbo.vOrders\r\n\ta.b.c.v\r\n"_s) << "no database chosen";
    EXPECT_FALSE(f.btnDbSelect->isHidden());
    EXPECT_TRUE(f.btnTree1Sequence->isEnabled());

    std::vector<Opened> opened;
    std::vector<Opened> recent;
    // Each code gets its own opener, which captures the code by value because the loop variable is
    // gone when the opener runs. No window is returned, yet the hook is still expected to report
    // the object.
    for (int code : {45, 47})
        RegisterObjectOpener({code}, [&opened, code](TfrmObject&, const QVariantList& args) -> QWidget* {
            opened.push_back({code, args.value(0).toString(), args.value(1).toString(), args.value(2).toString()});
            return nullptr;
        });
    TfraCross::setOnObjectOpened([&](TfrmObject&, int type, const QString& db, const QString& s, const QString& n) {
        recent.push_back({type, db, s, n});
    });
    struct Case {
        const char* why;
        TqvTreeView* tree;
        QTreeWidgetItem* item;
        std::vector<Opened> expected;
    };
    // The items belong to the trees, so these pointers hold only while the trees are not filled
    // again; ShowData must not be called between here and the end of the cases.
    QTreeWidgetItem* root1 = f.lstTree1->topLevelItem(0);
    QTreeWidgetItem* root2 = f.lstTree2->topLevelItem(0);
    // The type codes lead to the opener: "U " to 45 and "V " to 47. The last case shows why the
    // node's text is not enough: "a.b.c.v" could be split in several places, but the request must
    // carry "a.b" and "c.v".
    const Case cases[] = {
        {"the uses tree's root opens nothing", f.lstTree1, root1, {}},
        {"a node of the own database", f.lstTree1, root1->child(0), {{45, u"Sales"_s, u"dbo"_s, u"Customers"_s}}},
        {"a node of another database", f.lstTree1, root1->child(1), {{45, u"Archive"_s, u"dbo"_s, u"Rates"_s}}},
        {"the used-by tree's root", f.lstTree2, root2, {{45, u"Sales"_s, u"dbo"_s, u"Orders"_s}}},
        {"a user of the own database", f.lstTree2, root2->child(0), {{47, u"Sales"_s, u"dbo"_s, u"vOrders"_s}}},
        {"a user whose schema and name hold points", f.lstTree2, root2->child(1),
         {{47, u"Sales"_s, u"a.b"_s, u"c.v"_s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        opened.clear();
        recent.clear();
        // popOpenClick is told neither tree nor node, so the focus and the current item are set
        // beforehand. After the first used-by case both trees have a current item, and the focus
        // is what differs.
        c.tree->setFocus();
        c.tree->setCurrentItem(c.item);
        f.popOpenClick();
        EXPECT_EQ(opened, c.expected);
        EXPECT_EQ(recent, c.expected);
    }
}

TEST_F(CrossFrameTest, TheChooserRefusesNothingChecked)
{
    Tfrmdbselect all(nullptr, {u"Archive"_s, u"Sales"_s}, {});
    EXPECT_EQ(all.CheckedNames(), (QStringList{u"Archive"_s, u"Sales"_s})) << "nothing remembered: all checked";
    // A remembered name that is not among the offered databases gets no entry: Sales and Gone
    // leave Sales alone checked.
    Tfrmdbselect some(nullptr, {u"Archive"_s, u"Sales"_s}, {u"Sales"_s, u"Gone"_s});
    EXPECT_EQ(some.CheckedNames(), (QStringList{u"Sales"_s}));
    some.btnClearAll->click();
    QString message;
    // The handler is set up before the click because the message box runs its own event loop and
    // btnOkClick does not return until the box is closed.
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        message = box.message();
        box.button(IDOK)->click();
    });
    some.btnOkClick();
    EXPECT_EQ(message, u"参照するデータベースを最低一つは選択して下さい。"_s);
    EXPECT_NE(some.result(), QDialog::Accepted);
    some.btnSelectAll->click();
    EXPECT_EQ(some.CheckedNames(), (QStringList{u"Archive"_s, u"Sales"_s}));
}

TEST_F(CrossFrameTest, TheChosenDatabasesAreSavedAndReadBackWithoutTheGoneOnes)
{
    {
        TqvRegistry reg;
        ASSERT_TRUE(reg.OpenKey(TfraCross::DbSelectKey(owner->dmSQLServer()->Server()), true));
        // The list is stored as one string with a line break between names. Gone is not a database
        // of the scripted server, Archive is.
        reg.WriteString(u"DataBase"_s, u"Gone\r\nArchive"_s);
        reg.CloseKey();
    }
    CrossHost host(*owner);
    host.frame->ShowData(u"Sales"_s, u"dbo"_s, u"Orders"_s);
    // Pruning happens on reading, so the frame asks with Archive alone. That is the second uses
    // statement scripted in the fixture, and the used-by tree gains Archive's rptOrders as its
    // last node.
    EXPECT_EQ(host.frame->DbSelectNames(), (QStringList{u"Archive"_s}));
    EXPECT_EQ(host.frame->TreeText(host.frame->lstTree2),
              u"dbo.Orders\r\n\tdbo.vOrders\r\n\ta.b.c.v\r\n\tArchive.dbo.rptOrders\r\n"_s);
    EXPECT_EQ(chosenInRegistry(), u"Gone\r\nArchive"_s) << "the pruned list is not written back";

    // The chooser: Archive alone stays checked and is saved after OK.
    whenModal<Tfrmdbselect>([](Tfrmdbselect& d) {
        // Entries are picked by their text rather than by position, so the loop does not depend on
        // which databases the server lists or in what order.
        for (int i = 0; i < d.chkUserList->count(); ++i)
            d.chkUserList->item(i)->setCheckState(d.chkUserList->item(i)->text() == u"Archive"_s ? Qt::Checked
                                                                                               : Qt::Unchecked);
        d.btnOk->click();
    });
    host.frame->btnDbSelect->click();
    // The stored value has to lose Gone here. The frame showed Archive alone before the chooser
    // was opened, so the registry is what proves that OK saved the choice.
    EXPECT_EQ(chosenInRegistry(), u"Archive"_s);

    CrossHost again(*owner);
    again.frame->ShowData(u"Sales"_s, u"dbo"_s, u"Orders"_s);
    EXPECT_EQ(again.frame->DbSelectNames(), (QStringList{u"Archive"_s}));
}

} // namespace rcross_test

// Opening objects: the arguments each kind's window gets, the table of an index, and the
// dispatcher's answers for unknown codes, failing windows and windows already open.
#include "controls/qvcomctrls.h"
#include "core/widgets/qvsub_abort.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "support/msgboxrecorder.h"
#include "support/qvtest.h"
#include "fobject_fakes_test.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace fobject_open_test {

using namespace Qt::StringLiterals;

TEST(ObjectOpenArguments, EachKindGetsItsWindowsArgumentsInOrder)
{
    const auto args = [](int code) {
        return ObjectOpenArguments(code, u"DB"_s, u"sch"_s, u"obj"_s, omData, 500, u"T1"_s);
    };
    const int data = int(omData);
    const struct {
        int code;
        QVariantList expected;
    } cases[] = {
        {1, {u"DB"_s, u"sch"_s, u"obj"_s, data}},
        {118, {u"DB"_s, u"sch"_s, u"obj"_s, data}},
        {3, {u"DB"_s, u"obj"_s, data}},
        {126, {u"DB"_s, u"sch"_s, u"obj"_s, data}},
        {45, {u"DB"_s, u"sch"_s, u"obj"_s, data, 500}},
        {46, {u"DB"_s, u"sch"_s, u"obj"_s, data, u"T1"_s}},
        {47, {u"DB"_s, u"sch"_s, u"obj"_s, data, 500}},
        {52, {u"DB"_s, u"sch"_s, u"obj"_s, 52, data}},
        {57, {u"DB"_s, u"sch"_s, u"obj"_s, data, u"T1"_s}},
        {58, {u"DB"_s, u"sch"_s, u"obj"_s, data}},
        {60, {u"DB"_s, u"sch"_s, u"obj"_s, data, QString(), QString(), QString(), QString()}},
        {66, {u"DB"_s, u"sch"_s, u"obj"_s, u"T1"_s}},
        {68, {u"DB"_s, u"sch"_s, u"obj"_s, data}},
        {69, {u"DB"_s, u"obj"_s, 69, data}},
        {97, {u"obj"_s}},
        {117, {u"sch"_s, u"obj"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(args(c.code).has_value());
        EXPECT_EQ(*args(c.code), c.expected);
    }
    EXPECT_FALSE(args(71).has_value()) << "a file has no window";
}

TEST(ObjectOpenArguments, AnIndexTakesItsTableFromTheParentOrTheListedRow)
{
    const QStringList row{u"Sales"_s, u"dbo"_s, u"INDEX"_s, u"Orders"_s, u"0.1"_s, u"Customers"_s};
    EXPECT_EQ(IndexTableName(u"Stored"_s, false, {}, -1, 0), u"Stored"_s) << "no selection: the stored parent";
    EXPECT_EQ(IndexTableName(QString(), false, {}, 2, 0), QString());
    EXPECT_EQ(IndexTableName(u"Given"_s, true, row, 2, 0), u"Given"_s);
    EXPECT_EQ(IndexTableName(QString(), true, row, 2, 0), u"Orders"_s) << "kind under a database";
    EXPECT_EQ(IndexTableName(QString(), true, row, 1, 0), u"Customers"_s) << "everything in a database";
    EXPECT_EQ(IndexTableName(QString(), true, row, 1, 1), u"Orders"_s) << "a kind in every database";
    EXPECT_EQ(IndexTableName(QString(), true, row, 2, 1), u"Orders"_s);
    EXPECT_EQ(IndexTableName(QString(), true, row, 0, 1), u"Customers"_s);
}

namespace {

class OpenDispatch : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        trace = std::make_shared<SessionTrace>();
        w = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                               std::make_unique<TracingConnection>(readFixture(u"fobject-v13.json"_s), trace));
    }
    void TearDown() override
    {
        ClearObjectOpeners();
        WindowTest::TearDown();
    }

    std::shared_ptr<SessionTrace> trace;
    TfrmObject* w = nullptr;
};

} // namespace

TEST_F(OpenDispatch, RegisteredWindowsOpenAndFailuresGiveNothing)
{
    QList<QVariantList> seen;
    RegisterObjectOpener({45}, [&](TfrmObject& owner, const QVariantList& args) -> QWidget* {
        seen << args;
        const QString caption = u"テーブル - "_s + args.value(2).toString();
        if (owner.mainForm().FindWindow(QWidget::staticMetaObject, caption, true))
            throw SilentAbort();
        auto* window = new QWidget;
        window->setWindowTitle(caption);
        owner.mainForm().mdiArea()->addSubWindow(window)->show();
        return window;
    });
    RegisterObjectOpener({47}, [](TfrmObject&, const QVariantList&) -> QWidget* {
        throw DbError::client(u"view not found"_s);
    });

    QWidget* table = w->OpenObject(45, u"Sales"_s, u"dbo"_s, QString(), omDefine, false, 100, QString());
    ASSERT_NE(table, nullptr) << "an empty name opens the window for a new table";
    EXPECT_EQ(seen.last(), (QVariantList{u"Sales"_s, u"dbo"_s, QString(), int(omDefine), 100}));
    EXPECT_EQ(w->OpenObject(45, u"Sales"_s, u"dbo"_s, QString(), omData, false, 0, QString()), nullptr)
        << "the same caption twice: the first window stays";
    EXPECT_EQ(seen.size(), 2);
    {
        const MsgBoxRecorder boxes;
        EXPECT_EQ(w->OpenObject(47, u"Sales"_s, u"dbo"_s, u"v"_s, omDefine, false, 0, QString()), nullptr);
        EXPECT_EQ(boxes.texts(), QStringList{u"ビュー dbo.v を開けませんでした。\nview not found"_s})
            << "a window that fails to build is told, naming what was being opened";
    }
    EXPECT_EQ(w->OpenObject(71, u"Sales"_s, u"dbo"_s, u"f"_s, omDefine, false, 0, QString()), nullptr);
    EXPECT_EQ(w->OpenObject(51, u"Sales"_s, u"dbo"_s, u"p"_s, omDefine, false, 0, QString()), nullptr)
        << "a kind whose window is not registered";

    QVariantList index;
    RegisterObjectOpener({46}, [&](TfrmObject&, const QVariantList& args) -> QWidget* {
        index = args;
        return nullptr;
    });
    w->lstObject()->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}, {u"e"_s}});
    w->lstObject()->addItem(TqvListItem{u"IX1"_s, {u"Sales"_s, u"dbo"_s, u"INDEX"_s, u"Orders"_s}});
    w->lstObject()->selectOnly(0);
    w->lstTree()->setCurrentItem(w->lstTree()->addNode(w->lstTree()->addNode(w->lstTree()->addNode(nullptr, u"srv"_s), u"Sales"_s), u"INDEX"_s));
    Option.TreeSort = 0;
    (void)w->OpenObject(46, u"Sales"_s, u"dbo"_s, u"IX1"_s, omDefine, false, 0, QString());
    EXPECT_EQ(index.value(4).toString(), u"Orders"_s);
}

TEST_F(OpenDispatch, NewObjectsAndOpeningTheSelectedItems)
{
    QList<QVariantList> seen;
    RegisterObjectOpener({45, 47}, [&](TfrmObject&, const QVariantList& args) -> QWidget* {
        seen << args;
        return nullptr;
    });
    Option.OpenMode = omSource;
    Option.DefTopRecord = 200;
    w->NewObject(45);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], (QVariantList{u"Sales"_s, u"dbo"_s, QString(), int(omDefine), 0}))
        << "the session's database and schema, no name, on the definition page whatever the open option says";

    TqvListView* list = w->lstObject();
    list->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}});
    list->addItem(TqvListItem{u"T1"_s, {u"Stock"_s, u"s1"_s}, 45});
    list->addItem(TqvListItem{u"V1"_s, {u"Stock"_s, u"s2"_s}, 47});
    list->addItem(TqvListItem{u"T2"_s, {u"Stock"_s, u"s3"_s}, 45});
    list->setSelected(0, true);
    list->setSelected(1, true);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(seen.size(), 3) << "Enter opens every selected item";
    EXPECT_EQ(seen[1].mid(0, 3), (QVariantList{u"Stock"_s, u"s1"_s, u"T1"_s}));
    EXPECT_EQ(seen[2].mid(0, 3), (QVariantList{u"Stock"_s, u"s2"_s, u"V1"_s}));
}

TEST(OpenFailureText, NamesTheKindAndTheObjectAsTheUserKnowsIt)
{
    struct Case {
        const char* why;
        int type;
        QString schema;
        QString name;
        QString text;
    };
    const Case cases[] = {
        {"a table by schema and name", 45, u"sales"_s, u"customers"_s, u"テーブル sales.customers を開けませんでした。"_s},
        {"a function", 52, u"dbo"_s, u"fn"_s, u"ファンクション dbo.fn を開けませんでした。"_s},
        {"a new object", 47, u"dbo"_s, QString(), u"新しいビューを開けませんでした。"_s},
        {"a user by its name alone", 2, u"dbo"_s, u"alice"_s, u"ユーザー alice を開けませんでした。"_s},
        {"a code without a kind word", 71, u"dbo"_s, u"f1"_s, u"オブジェクト f1 を開けませんでした。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(OpenFailureText(c.type, c.schema, c.name), c.text);
    }
}

} // namespace fobject_open_test

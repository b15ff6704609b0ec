// Printing the scripts of the selected objects of an object list window.
#include "controls/qvcomctrls.h"
#include "controls/qvprinter.h"
#include "shell/fobject.h"
#include "shell/fobject_print.h"
#include "core/widgets/qvsub_cancel.h"
#include "fobject_fakes_test.h"
#include "support/objecttest.h"

#include <QAction>
#include <QCoreApplication>
#include <QJsonArray>
#include <QKeyEvent>

namespace fobject_print_test {

using namespace Qt::StringLiterals;

namespace {
// Scripts named after the object; it can press Esc while it writes one.
class FakeScripts : public IObjectScriptSource {
public:
    QString OutputScript(TfrmObject&, const ObjectScriptRequest& r) override
    {
        // The number goes in by its own arg call, then the three-argument overload fills the rest
        // in one pass, so a percent sign in a name is not taken for a place marker. A table gives
        // "45 Sales.dbo.Orders".
        asked.append(u"%1 %2.%3.%4"_s.arg(r.ObjectType).arg(r.Database, r.Schema, r.ObjectName));
        EXPECT_TRUE(r.NewSchema.isEmpty() && r.NewObjectName.isEmpty() && r.TableName.isEmpty() && !r.AppendDrop);
        // The name was appended above, so the size counts the current request: escAfter = 1 fires
        // during the first script, and the default 0 matches no request.
        if (escAfter == asked.size() && window) {
            // The event queue takes ownership of the posted event. Processing events here delivers
            // Esc while the print run is still inside this object's request.
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            processPendingEvents();
        }
        // There is no line break after "go", so splitting the text gives exactly two lines.
        return u"create x -- "_s + r.ObjectName + u"\r\ngo"_s;
    }
    QStringList asked;
    int escAfter = 0;
    QWidget* window = nullptr;
};

// The constraint test of one index: a row when it backs a constraint.
QJsonObject constraintEntry(const QString& index, bool backs)
{
    QJsonArray rows;
    if (backs)
        rows.append(QJsonArray{index});
    // The text is the version 13 form because these tests run on the v13 fixture. The parameters
    // are the schema and the full three-part name of the index, so each index gets its own answer.
    return QJsonObject{{u"sql"_s, ConstraintIndexSql(13)},
                       {u"database"_s, u"Sales"_s},
                       {u"params"_s, QJsonArray{u"dbo"_s, u"Sales.dbo."_s + index}},
                       {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"nvarchar"_s}}}},
                       {u"rows"_s, rows}};
}

// Opens an object list window on a scripted session, fills its list with four objects and records
// what a print run hands to the sink.
class ObjectPrint : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QJsonObject fixture = readFixture(u"fobject-v13.json"_s);
        QJsonArray statements = fixture.value(u"statements"_s).toArray();
        // toArray returned a copy, so the two lookups reach the session only through the insert
        // below, which must come before the fixture is given to the connection.
        statements.append(constraintEntry(u"PK_Orders"_s, true));
        statements.append(constraintEntry(u"IX_Orders_Date"_s, false));
        fixture.insert(u"statements"_s, statements);
        list = TfrmObject::Create(*main, u"sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<TracingConnection>(fixture, std::make_shared<SessionTrace>()));
        list->lstObject()->setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}, {u"種類"_s}});
        // The order fixes the row numbers the tests use: 0 Orders, 1 PK_Orders, 2 IX_Orders_Date,
        // 3 Notes.
        for (const auto& [name, type] : {std::pair{u"Orders"_s, u"TABLE"_s}, {u"PK_Orders"_s, u"INDEX"_s},
                                         {u"IX_Orders_Date"_s, u"INDEX"_s}, {u"Notes"_s, u"VIEW"_s}})
            list->lstObject()->addItem(TqvListItem{name, {u"Sales"_s, u"dbo"_s, type}});
        scripts.window = list;
    }
    void TearDown() override
    {
        // The installed source may point at the scripts member of this fixture, so it is taken out
        // before that member is destroyed.
        SetObjectScriptSource(nullptr);
        WindowTest::TearDown();
    }
    void selectAll()
    {
        for (int row = 0; row < list->lstObject()->count(); ++row)
            list->lstObject()->setSelected(row, true);
    }

    TfrmObject* list = nullptr;
    FakeScripts scripts;
    QStringList titles;
    QList<QStringList> printed;
    // Both lists grow together, so printed[i] holds the lines of titles[i].
    ObjectPrintSink sink = [this](const QString& title, const QStringList& lines) {
        titles.append(title);
        printed.append(lines);
    };
};
}

TEST_F(ObjectPrint, PrintsEachSelectedScriptUnderItsNameAndSkipsConstraintIndexes)
{
    selectAll();
    int selectionSignals = 0;
    // Connected after selectAll, so only changes made by the print run are counted.
    QObject::connect(list->lstObject()->selectionModel(), &QItemSelectionModel::selectionChanged,
                     [&selectionSignals] { ++selectionSignals; });
    PrintSelectedObjects(*list, scripts, sink);
    EXPECT_EQ(titles, (QStringList{u"Sales.dbo.Orders"_s, u"Sales.dbo.IX_Orders_Date"_s, u"Sales.dbo.Notes"_s}));
    // PK_Orders is missing here too: an index that backs a constraint is dropped before its script
    // is requested.
    EXPECT_EQ(scripts.asked, (QStringList{u"45 Sales.dbo.Orders"_s, u"46 Sales.dbo.IX_Orders_Date"_s,
                                          u"47 Sales.dbo.Notes"_s}));
    EXPECT_EQ(printed.value(0), (QStringList{u"create x -- Orders"_s, u"go"_s}));
    EXPECT_TRUE(list->lstObject()->selectedRows().isEmpty()) << "every visited item is deselected";
    EXPECT_EQ(selectionSignals, 0) << "the list's change event stays quiet";
}

TEST_F(ObjectPrint, EscStopsAfterTheCurrentObject)
{
    selectAll();
    // Esc arrives while Orders is being written. That script is still printed, and rows 1 to 3 are
    // left.
    scripts.escAfter = 1;
    PrintSelectedObjects(*list, scripts, sink);
    EXPECT_EQ(titles, QStringList{u"Sales.dbo.Orders"_s});
    EXPECT_EQ(list->lstObject()->selectedRows(), (QList<int>{1, 2, 3})) << "what was not printed stays selected";
}

TEST_F(ObjectPrint, TheCommandWaitsForAScriptSourceAndRecordsPages)
{
    QAction* print = list->findChild<QAction*>(u"actPrint"_s);
    ASSERT_NE(print, nullptr);
    // With a row selected, an empty selection cannot be the reason the command is disabled.
    list->lstObject()->setSelected(0, true);
    EXPECT_FALSE(print->isEnabled()) << "no script source yet";
    // The empty deleter keeps the shared pointer from deleting scripts, which is a member of the
    // fixture.
    SetObjectScriptSource(std::shared_ptr<IObjectScriptSource>(&scripts, [](IObjectScriptSource*) {}));
    // This changes the selection after the source is set, so the check below sees the state after
    // both.
    list->lstObject()->setSelected(3, true);
    EXPECT_TRUE(print->isEnabled());

    PrintSelectedObjects(*list);
    EXPECT_EQ(scripts.asked, (QStringList{u"45 Sales.dbo.Orders"_s, u"47 Sales.dbo.Notes"_s}));
    // Two objects were printed, so two pages is the least possible; a longer script may take more.
    EXPECT_GE(main->prtData()->PageCount(), 2) << "each script starts a page of its own";
}

TEST(ObjectPrintSql, ConstraintIndexLookupMatchesItsGoldenPerVersion)
{
    // The owner column holds a user id up to version 8 and a schema id from 9 on.
    for (const int version : {8, 9}) {
        SCOPED_TRACE(version);
        EXPECT_TRUE(matchesGolden(ConstraintIndexSql(version), testDataDir() + u"/shell"_s,
                                  u"constraintindex-v"_s + QString::number(version)));
    }
}

} // namespace fobject_print_test

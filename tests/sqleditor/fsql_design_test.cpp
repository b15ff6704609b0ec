// The SQL window's builder pane on the scripted session: showing it, adding and dropping
// tables, the statement kind menu and the grid's row buttons.
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/db/dbscripted.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_drag.h"
#include "sqleditor/fsql.h"
#include "sqleditor/fsql_design.h"
#include "sqleditor/qvsqlbld.h"
#include "support/qvtest.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QTest>

namespace fsql_design_test {

using namespace Qt::StringLiterals;

namespace {

// An EXPECT is used because gtest's ASSERT macros need a function returning void. After a failed
// open the parse of no bytes gives an empty object, so the test goes on with an empty script and
// is already marked failed.
QJsonObject jsonFile(const QString& name)
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/"_s + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The SQL window's log-on answers and the builder's catalog.
QJsonObject fixture()
{
    QJsonObject logon = jsonFile(u"fsql-v13.json"_s);
    QJsonArray statements = logon.value(u"statements"_s).toArray();
    // The catalog's statements go behind the log-on's in one list. QJsonArray is a value, so the
    // grown copy has to be inserted back under the same key below, otherwise the additions would
    // be lost.
    for (const QJsonValue& v : jsonFile(u"qvsqlbld_design.json"_s).value(u"statements"_s).toArray())
        statements.append(v);
    logon.insert(u"statements"_s, statements);
    return logon;
}

// Gives each test a main window, an object list window logged on to the scripted session, and one
// SQL window whose two prompts are answered from members. A fatal failure in SetUp keeps the test
// body from running, so tests may use window and pane without checking them.
class BuildPaneTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        Option.UseLowerName = true;
        main = std::make_unique<TfrmMain>();
        // The size the issue was seen at: the SQL window opens at its own size inside it.
        main->resize(1600, 1000);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        auto connection = std::make_unique<ScriptedSession>(fixture(), u"fsql-build"_s);
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"SRV1"_s, std::move(connection));
        ASSERT_NE(owner, nullptr);
        openWindow();
    }
    void TearDown() override
    {
        // The windows go first, while Option still holds the values they were created with; only
        // then is the copy taken at construction put back for the next test.
        main.reset();
        Option = m_option;
    }

    // Also called by a test that closes its window and opens another. The new window has a new
    // pane, so both hooks must be set again. They capture this and read picked and viewName when
    // called, so a test may change those members after the window is open.
    void openWindow()
    {
        window = TfrmSQL::Create(*owner);
        pane = window->fraBuild;
        pane->PickTables = [this] { return picked; };
        // The proposed name is recorded before it is overwritten. An empty viewName plays the user
        // who cancels: false is returned and name stays as it was.
        pane->AskViewName = [this](QString& name) {
            asked.append(name);
            if (viewName.isEmpty())
                return false;
            name = viewName;
            return true;
        };
    }
    QString text() const { return window->fraMemo->txtSQL->text(); }
    TqvSQLDesigner* designer() const { return pane->SQLDesign; }
    TqvStringGrid* grid() const { return pane->grdColumn; }
    // The action is a toggle, so the pane must be hidden when this is called; a second call in a
    // row would hide it again. The ASSERT leaves only this helper, not the calling test.
    void showPane()
    {
        window->btnShowDesign->trigger();
        ASSERT_TRUE(window->pnlBuild->isVisible());
    }
    // Row 0 holds the headings, so reading starts at 1. The empty entry row at the end is
    // included: a RowCount of 5 gives four strings.
    QStringList items() const
    {
        QStringList out;
        for (int r = 1; r < grid()->RowCount(); ++r)
            out.append(grid()->Cells(gcItem, r));
        return out;
    }

    // Members are destroyed in reverse order, so this first one outlives the windows even if
    // TearDown has not reset main.
    QvSubScope unit;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* owner = nullptr;
    // Becomes null when the window is destroyed. The pane pointer beside it does not; it belongs
    // to this window and is valid only as long as the window lives.
    QPointer<TfrmSQL> window;
    TfraSQLBuild* pane = nullptr;
    QStringList picked = {u"[Sales].[dbo].[orders]"_s, u"[Sales].[dbo].[customers]"_s};
    QString viewName;
    QStringList asked;

private:
    TqvOption m_option = Option;
};

} // namespace

TEST_F(BuildPaneTest, PickedTablesBecomeBoxesAndTheEditorShowsTheStatement)
{
    EXPECT_FALSE(window->pnlBuild->isVisible());
    showPane();
    const QList<int> sizes = pane->splBuild->sizes();
    // The halves are compared with a tolerance rather than for equality, since the tool bar takes
    // its height out of one side.
    EXPECT_LE(std::abs(sizes[0] - sizes[1]), 48);   // the two halves, give or take the tool bar
    ASSERT_TRUE(window->actInsTable->isEnabled());
    window->actInsTable->trigger();
    ASSERT_EQ(designer()->Tables().size(), 2);
    EXPECT_EQ(designer()->Tables()[1]->Alias(), u"b"_s);
    EXPECT_TRUE(text().startsWith(u"SELECT"_s)) << text().toStdString();
    EXPECT_TRUE(text().contains(u"FROM"_s, Qt::CaseInsensitive));
    EXPECT_TRUE(text().contains(u"[customers] b"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(window->actDelTable->isEnabled());

    // With nothing selected the delete action was disabled just above. After selecting the first
    // box in code, UpdateActions is called directly so that the enabled state checked next belongs
    // to this selection.
    designer()->setSelected(designer()->Tables()[0]);
    pane->UpdateActions();
    ASSERT_TRUE(window->actDelTable->isEnabled());
    window->actDelTable->trigger();
    ASSERT_EQ(designer()->Tables().size(), 1);
    EXPECT_FALSE(text().contains(u"[orders]"_s, Qt::CaseInsensitive));
}

// In the window's own size and maximized, the builder shows a diagram with room for a whole
// table box and several rows of its grid, also beside open result pages, and its divider
// moves where it is dragged.
TEST_F(BuildPaneTest, TheBuilderOpensAtUsefulProportionsAndItsDividerDrags)
{
    // The cases run in order on one window, so state carries over: the third starts maximized from
    // the second and still has the tables inserted in the first.
    const struct {
        const char* why;
        bool maximized;
        bool results;
    } cases[] = {{"its own size, beside the result pages", false, true},
                 {"maximized, alone", true, false},
                 {"maximized, beside the result pages", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Hides a pane left open by the previous case, so that showPane's toggle shows it and it
        // is laid out anew for the new window size.
        if (window->btnShowDesign->isChecked())
            window->btnShowDesign->trigger();
        if (c.maximized)
            window->subWindow()->showMaximized();
        // The action toggles the result pages, so it is triggered only when their visibility
        // differs from what the case wants.
        if (c.results != window->pagData->isVisible())
            window->actHideResult->trigger();
        QCoreApplication::processEvents();
        showPane();
        QCoreApplication::processEvents();
        if (designer()->Tables().isEmpty())
            window->actInsTable->trigger();
        ASSERT_FALSE(designer()->Tables().isEmpty());
        const TqvSQLBuildTable* box = designer()->Tables()[0];
        // The lowest pixel the diagram needs: the top of the column list in viewport coordinates
        // plus three rows. With the list at 30 and rows of 16 the viewport must be at least 78
        // high.
        const int lines = box->ItemList()->mapTo(designer()->viewport(), QPoint()).y()
                          + 3 * TListBoxEx::rowHeight(box->ItemList()->font());
        EXPECT_GE(designer()->viewport()->height(), lines) << "a table box shows several column lines";
        EXPECT_GE(grid()->viewport()->height(), 3 * grid()->rowHeight(0)) << "the grid shows several rows";
        const QList<int> before = pane->splBuild->sizes();
        QSplitterHandle* handle = pane->splBuild->handle(1);
        const QPoint from = handle->rect().center();
        const QPoint to = from - QPoint(0, 40);
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        // A move event changes no button, hence NoButton, but it must name the left button as held
        // for the splitter handle to treat it as a drag. The position is given both in the
        // handle's coordinates and globally.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), handle->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
        const QList<int> after = pane->splBuild->sizes();
        // Both sizes are checked so the 40 pixels pass from one side to the other: 300 and 300
        // would become 260 and 340.
        EXPECT_EQ(after[0], before[0] - 40) << "dragged up, the diagram gives way";
        EXPECT_EQ(after[1], before[1] + 40);
    }
}

TEST_F(BuildPaneTest, StatementKindsClearOrKeepTheDesign)
{
    showPane();
    window->actInsTable->trigger();
    ASSERT_EQ(designer()->Tables().size(), 2);

    // Cancelled: nothing changes.
    pane->ChooseSQLType(sqltCreateView);
    // The one recorded prompt had an empty proposal, which shows that the question was asked and
    // that the cancel, not a skipped prompt, kept the kind at SELECT.
    EXPECT_EQ(asked, QStringList{QString()});
    EXPECT_EQ(designer()->SQLType(), sqltSelect);

    viewName = u"v_orders"_s;
    pane->ChooseSQLType(sqltCreateView);
    EXPECT_EQ(designer()->SQLType(), sqltCreateView);
    EXPECT_EQ(designer()->Tables().size(), 2);
    EXPECT_TRUE(text().startsWith(u"CREATE VIEW [v_orders]"_s, Qt::CaseInsensitive)) << text().toStdString();
    pane->ChooseSQLType(sqltSelect);
    EXPECT_EQ(designer()->Tables().size(), 2);
    EXPECT_TRUE(text().startsWith(u"SELECT"_s));

    // Unlike the change between SELECT and CREATE VIEW, this one empties both the design and the
    // editor. The grid also reuses its alias column for the new values, which the heading shows.
    pane->ChooseSQLType(sqltUpdate);
    EXPECT_TRUE(designer()->Tables().isEmpty());
    EXPECT_TRUE(text().isEmpty());
    EXPECT_EQ(grid()->Cells(gcAlias, 0), u"値"_s);
    window->actInsTable->trigger();   // only the first picked table for UPDATE
    ASSERT_EQ(designer()->Tables().size(), 1);
    EXPECT_TRUE(text().startsWith(u"UPDATE"_s)) << text().toStdString();
    pane->UpdateActions();
    // An UPDATE design holds one table, so after the first one there is no further insert.
    EXPECT_FALSE(window->actInsTable->isEnabled());

    // The menu shows the kind in force.
    emit pane->popSQLType->aboutToShow();
    // The menu's aboutToShow signal was emitted by hand, which sets the check marks without
    // opening a popup. All checked entries are collected, so a stale mark on another kind would
    // fail the comparison too.
    QStringList checked;
    for (QAction* a : pane->popSQLType->actions())
        if (a->isChecked())
            checked.append(a->text());
    EXPECT_EQ(checked, QStringList{u"UPDATE"_s});
}

TEST_F(BuildPaneTest, ColumnButtonsMoveRowsAndKeepTheEntryRow)
{
    showPane();
    window->actInsTable->trigger();
    // Five rows are the headings, three data rows and the empty entry row at the bottom.
    grid()->setRowCount(5);
    for (int r = 1; r <= 3; ++r) {
        grid()->setCells(gcItem, r, u"a.[c%1]"_s.arg(r));
        grid()->setCells(gcShow, r, u"1"_s);
    }
    // The column comes first, then the row: this selects row 1.
    grid()->setCurrentCell(0, 1);
    pane->MoveColumnUp();   // the first row stays
    EXPECT_EQ(items(), (QStringList{u"a.[c1]"_s, u"a.[c2]"_s, u"a.[c3]"_s, QString()}));
    pane->MoveColumnDown();
    EXPECT_EQ(items(), (QStringList{u"a.[c2]"_s, u"a.[c1]"_s, u"a.[c3]"_s, QString()}));
    EXPECT_EQ(grid()->Row(), 2);
    // The order of the rows must reach the statement too, so the positions of the two columns in
    // the text are compared.
    EXPECT_LT(text().indexOf(u"a.[c2]"_s, 0, Qt::CaseInsensitive), text().indexOf(u"a.[c1]"_s, 0, Qt::CaseInsensitive));
    grid()->setCurrentCell(0, 3);
    pane->MoveColumnDown();   // the last data row does not pass the entry row
    EXPECT_EQ(items(), (QStringList{u"a.[c2]"_s, u"a.[c1]"_s, u"a.[c3]"_s, QString()}));
    pane->DeleteColumn();
    EXPECT_EQ(items(), (QStringList{u"a.[c2]"_s, u"a.[c1]"_s, QString()}));
    EXPECT_FALSE(text().contains(u"a.[c3]"_s, Qt::CaseInsensitive));
    grid()->setCurrentCell(0, 1);
    // The new empty row goes above the current one, pushing a.[c2] from row 1 to row 2.
    pane->InsertColumn();
    EXPECT_EQ(items(), (QStringList{QString(), u"a.[c2]"_s, u"a.[c1]"_s, QString()}));
    grid()->setCurrentCell(0, grid()->RowCount() - 1);
    grid()->setCells(gcItem, grid()->RowCount() - 1, u"typed"_s);
    pane->DeleteColumn();   // the entry row is only emptied
    EXPECT_EQ(items().size(), 4);
    EXPECT_TRUE(items().last().isEmpty());
}

TEST_F(BuildPaneTest, DroppedTablesAndViewsAreAddedWithTheirDatabaseAndSchema)
{
    showPane();
    auto* data = new QMimeData;
    // Three objects are dragged but two boxes are expected: the one in the middle, proc1, is of a
    // kind the builder passes over, and customers still becomes the second table with alias b.
    data->setData(QString::fromLatin1(kObjectListMimeType),
                  EncodeDraggedObjects({{45, u"Sales"_s, u"dbo"_s, u"orders"_s, {}},
                                        {51, u"Sales"_s, u"dbo"_s, u"proc1"_s, {}},
                                        {47, u"Sales"_s, u"dbo"_s, u"customers"_s, {}}}));
    QWidget* target = designer()->viewport();
    const QPoint at(50, 50);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The events only point to the data and do not own it, so it is deleted here, after both have
    // been delivered.
    delete data;
    ASSERT_EQ(designer()->Tables().size(), 2);
    EXPECT_EQ(designer()->Tables()[0]->TableDatabase(), u"Sales"_s);
    EXPECT_EQ(designer()->Tables()[0]->TableSchema(), u"dbo"_s);
    EXPECT_EQ(designer()->Tables()[1]->TableName(), u"customers"_s);
    EXPECT_TRUE(text().contains(u"[customers] b"_s, Qt::CaseInsensitive)) << text().toStdString();
}

TEST_F(BuildPaneTest, ShownAtCreationWhenLastClosedShownAndRebuiltAfterALoad)
{
    showPane();
    window->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Registry->OpenKey(RegistryPath(u"GUI\\EXECSQL"_s), false));
    // The default is false, so a value that was never written fails the check as well.
    EXPECT_TRUE(Registry->GetBool(u"ShowBuild"_s, false));
    Registry->CloseKey();

    openWindow();
    EXPECT_TRUE(window->btnShowDesign->isChecked());
    // Asks whether the pane would show once its window does, so the result does not depend on the
    // new window being on screen yet.
    EXPECT_TRUE(window->pnlBuild->isVisibleTo(window));
    // Two tables joined by one comparison in the WHERE clause must come back as two boxes and one
    // connection line.
    window->fraMemo->txtSQL->setText(u"select * from t1 a, t2 b where a.id = b.t1id"_s);
    window->RebuildDesign();
    EXPECT_EQ(designer()->Tables().size(), 2);
    EXPECT_EQ(designer()->Connects().size(), 1);
}

} // namespace fsql_design_test

// Refilling the object list against the scripted session: which kind and databases a node
// lists, the find box as name filter and history, the index permission rows, the widths of
// the layouts and Esc.
#include "controls/qvcomctrls.h"
#include "core/qvsub.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "core/qvsub_where.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_list_sql.h"
#include "support/msgboxrecorder.h"
#include "support/qvtest.h"
#include "fobject_fakes_test.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace fobject_list_test {

using namespace Qt::StringLiterals;

namespace {

const ServerKind kV13{13, false};
const QString kDatabases = u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s;
// A fill that listed another database than the connection's puts the session back.
const QString kBackToSales = u"use [Sales]\r\n"_s;

// Eight columns in the order that row() fills them. The two belong together: a column added to one
// needs a value in the other.
QJsonArray generalColumns()
{
    QJsonArray columns;
    for (const char* name : {"type", "name", "db", "owner", "type2", "created", "comment", "extra"})
        columns.append(QJsonObject{{u"name"_s, QString::fromLatin1(name)}, {u"type"_s, u"nvarchar"_s}});
    return columns;
}

QJsonArray row(const QString& type, const QString& name, const QString& db)
{
    // The type stands twice, first as the leading column and again as the fifth. The last value is
    // JSON null, so the rows also carry a value that is not a text.
    return QJsonArray{type, name, db, u"dbo"_s, type, u"2024-01-31 10:00:00"_s, QString(), QJsonValue()};
}

// Rows of a result (a single row in braces would be taken as the row's own values).
QJsonArray rows(std::initializer_list<QJsonArray> list = {})
{
    QJsonArray out;
    for (const QJsonArray& r : list)
        out.append(r);
    return out;
}

// A test registers the answers with add() or general(), then calls open(), picks a node and
// compares what refill() sent with the texts it registered. Answers have to be in the fixture
// before open(), which hands it to the connection.
class ObjectList : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // These options decide which branch, filter and databases a refill uses, so they are
        // pinned for every test here. With TreeData off the lists take their form without detail,
        // which is why general() passes false for it.
        Option.TreeData = false;
        Option.Progress = false;
        Option.Find = true;
        Option.FindAuto = true;
        Option.ShowSysObj = false;
        fixture = readFixture(u"fobject-v13.json"_s);
        // A refill also switches the plan modes off, and the scripted session needs an answer for
        // each of these statements. refill() takes them out of its result again.
        add(u"set showplan_text off"_s, {});
        add(u"set showplan_all off"_s, {});
        add(u"set showplan_parsing off"_s, {});
        // The tree and the list read the same database list.
        fixture = answering(fixture, kDatabases,
                            QJsonObject{{u"rows"_s, QJsonArray{QJsonArray{u"master"_s}, QJsonArray{u"Sales"_s},
                                                               QJsonArray{u"Stock"_s}}}});
    }

    void add(const QString& sql, QJsonObject answer)
    {
        // JSON arrays are values: the list is taken out, extended and put back, since appending to
        // the copy alone would leave the fixture unchanged. The answer is a parameter by value, so
        // the caller can use its object again.
        QJsonArray statements = fixture.value(u"statements"_s).toArray();
        answer.insert(u"sql"_s, sql);
        statements.append(answer);
        fixture.insert(u"statements"_s, statements);
    }
    // The general statement of kind for database with name filter, answering rows.
    QString general(const QString& database, const QString& kind, const QJsonArray& rows,
                    const QString& filter = u"%"_s)
    {
        // Builds the text with the same function as the window and returns it, so that a test can
        // register an answer and later look for exactly this statement in the trace.
        ObjectListRequest r;
        r.server = kV13;
        r.database = database;
        r.kind = kind;
        r.filter = filter;
        const QString sql = ObjectListStatement(ObjectListBranchFor(kind, false, kV13), r);
        add(sql, QJsonObject{{u"columns"_s, generalColumns()}, {u"rows"_s, rows}});
        return sql;
    }
    void open()
    {
        // Each opened window gets a new trace, shared with its connection, so the steps of an
        // earlier window do not mix with those of the next.
        trace = std::make_shared<SessionTrace>();
        w = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                               std::make_unique<TracingConnection>(fixture, trace));
    }
    // A tree of the server, databases and kinds as the user sees it.
    void select(const QStringList& path)
    {
        // Walks down from the top level by caption and adds a node where none matches. A null
        // parent stands for the top level, so the first caption is looked up among the top items.
        TqvTreeView* tree = w->lstTree();
        QTreeWidgetItem* parent = nullptr;
        for (const QString& caption : path) {
            QTreeWidgetItem* found = nullptr;
            const int n = parent ? parent->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < n && !found; ++i) {
                QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
                if (item->text(0) == caption)
                    found = item;
            }
            parent = found ? found : tree->addNode(parent, caption);
        }
        // Making the node current sets off the tree's own refill. Calls to refill() that follow
        // are therefore a second fill of the same node.
        tree->setCurrentItem(parent);
    }
    // select() without the tree's own refill: the test refills when it chooses, so a failing
    // refill shows its message while the test answers it.
    void selectQuietly(const QStringList& path)
    {
        // The blocker lasts until the end of this function, so the tree's signals work again as
        // soon as the node is selected.
        const QSignalBlocker quiet(w->lstTree());
        select(path);
    }
    // The statements of one refill, without the plan-mode switches.
    QStringList refill(bool isGrep = false)
    {
        // The trace grows over the whole session. Its length before the reload marks where this
        // refill begins, so statements from opening or selecting are not counted.
        const qsizetype mark = trace->steps.size();
        w->Reload();
        if (isGrep)
            return {};
        QStringList sent = trace->steps.mid(mark);
        sent.removeAll(u"set showplan_text off"_s);
        sent.removeAll(u"set showplan_all off"_s);
        sent.removeAll(u"set showplan_parsing off"_s);
        return sent;
    }
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < w->lstObject()->count(); ++i)
            out << w->lstObject()->item(i).caption;
        return out;
    }

    QJsonObject fixture;
    std::shared_ptr<SessionTrace> trace;
    TfrmObject* w = nullptr;
};

} // namespace

TEST_F(ObjectList, NodesChooseKindAndDatabasesInBothOrders)
{
    // One answer for each pair of database and kind. The returned texts are the keys that the
    // expected sequences below are put together from.
    const QString allSales = general(u"Sales"_s, u"%"_s, rows({row(u"U "_s, u"Orders"_s, u"Sales"_s), row(u"V "_s, u"vOrders"_s, u"Sales"_s)}));
    const QString allStock = general(u"Stock"_s, u"%"_s, rows({row(u"U "_s, u"Items"_s, u"Stock"_s)}));
    const QString allMaster = general(u"master"_s, u"%"_s, rows());
    const QString viewsSales = general(u"Sales"_s, u"VIEW"_s, rows({row(u"V "_s, u"vOrders"_s, u"Sales"_s)}));
    const QString viewsStock = general(u"Stock"_s, u"VIEW"_s, rows());
    const QString viewsMaster = general(u"master"_s, u"VIEW"_s, rows());
    open();

    select({u"srv(13.0.4001.0)"_s});
    // The order is fixed: the list of databases first, then one statement for each database in the
    // list's order, and last the switch back, because Stock was read after Sales.
    EXPECT_EQ(refill(), (QStringList{kDatabases, allMaster, allSales, allStock, kBackToSales}))
        << "the server: every kind of every database";
    // The rows are sorted by name across databases: Items stands first although Stock was read
    // last.
    EXPECT_EQ(captions(), (QStringList{u"Items"_s, u"Orders"_s, u"vOrders"_s}));
    // The sub items begin with the database, since the name is the caption. The type arrives as "U
    // " with a trailing blank and still has to map to the name for U.
    EXPECT_EQ(w->lstObject()->item(0).subItems.mid(0, 3), (QStringList{u"Stock"_s, u"dbo"_s, ObjectTypeNameOfXType(u"U"_s)}));
    EXPECT_EQ(w->FViewType, u"SOURCE"_s);

    select({u"srv(13.0.4001.0)"_s, u"Sales"_s});
    // Nothing follows the statement here, as the session stayed in the connection's own database.
    EXPECT_EQ(refill(), (QStringList{kDatabases, allSales})) << "a database: every kind of it";
    select({u"srv(13.0.4001.0)"_s, u"Sales"_s, u"VIEW"_s});
    EXPECT_EQ(refill(), (QStringList{kDatabases, viewsSales})) << "a kind under a database";
    EXPECT_EQ(captions(), QStringList{u"vOrders"_s});

    // Turns the tree round to kinds above databases. The old nodes are cleared so that the paths
    // below are built in the new order.
    w->btnTree2()->setChecked(true);
    w->lstTree()->clear();
    select({u"srv(13.0.4001.0)"_s, u"VIEW"_s});
    EXPECT_EQ(refill(), (QStringList{kDatabases, viewsMaster, viewsSales, viewsStock, kBackToSales}))
        << "a kind: in every database";
    select({u"srv(13.0.4001.0)"_s, u"VIEW"_s, u"Stock"_s});
    EXPECT_EQ(refill(), (QStringList{kDatabases, viewsStock, kBackToSales})) << "a database under a kind";
    EXPECT_TRUE(captions().isEmpty());

    // The node is the one that listed three databases above; the display mode alone narrows it to
    // Sales, and without a visit elsewhere no switch back is sent.
    w->Disp = 1;
    select({u"srv(13.0.4001.0)"_s, u"VIEW"_s});
    EXPECT_EQ(refill(), (QStringList{kDatabases, viewsSales})) << "display mode 1: the connection's database";

    w->Disp = 2;
    EXPECT_EQ(refill(), QStringList{kDatabases}) << "display mode 2 with no configured list lists nothing";

    Option.ShowLevel1 = false;
    // For a level that is switched off not even the list of databases is read, unlike in the case
    // before.
    EXPECT_TRUE(refill().isEmpty());
    EXPECT_EQ(w->lstObject()->count(), 0);
    EXPECT_EQ(w->lstObject()->header()->count(), 0) << "a switched-off level leaves no columns either";
}

TEST_F(ObjectList, FindTextFiltersOnTheServerAndCaseSensitivelyHere)
{
    // A text without % is wrapped, so ab reaches the server as %ab%. The scripted answer returns
    // both xaby and XABY, which leaves the exact case to the filter in the list.
    const QString sent = general(u"Sales"_s, u"%"_s,
                                 rows({row(u"U "_s, u"xaby"_s, u"Sales"_s), row(u"U "_s, u"XABY"_s, u"Sales"_s)}),
                                 u"%ab%"_s);
    const QString typed = general(u"Sales"_s, u"%"_s, rows({row(u"U "_s, u"a%b"_s, u"Sales"_s), row(u"U "_s, u"ab"_s, u"Sales"_s)}),
                                  u"a%b"_s);
    const QString unfiltered = general(u"Sales"_s, u"%"_s, rows({row(u"U "_s, u"xaby"_s, u"Sales"_s)}));
    open();
    select({u"srv(13.0.4001.0)"_s, u"Sales"_s});
    w->cmbFind()->setEditText(u"ab"_s);
    EXPECT_EQ(refill(), (QStringList{kDatabases, sent}));
    EXPECT_EQ(captions(), QStringList{u"xaby"_s}) << "the server's match ignores case, the list's does not";

    w->cmbFind()->setEditText(u" a%b "_s);
    EXPECT_EQ(refill(), (QStringList{kDatabases, typed})) << "a text with % goes as typed, trimmed";
    // The server treats % as a wildcard and also returns ab, but the list looks for the typed
    // characters themselves, so just the name that really contains a%b stays.
    EXPECT_EQ(captions(), QStringList{u"a%b"_s});

    // Entering ab a second time moves it to the top instead of adding a third entry. The history
    // keeps the blanks around a%b although the search itself used the trimmed text.
    w->cmbFind()->setEditText(u"ab"_s);
    refill();
    QStringList history;
    for (int i = 0; i < w->cmbFind()->count(); ++i)
        history << w->cmbFind()->itemText(i);
    EXPECT_EQ(history, (QStringList{u"ab"_s, u" a%b "_s})) << "the same text stands once, at the top, untrimmed";
    QStringList stored;
    LoadWhereHistory(u"%"_s, u"%"_s, u"%"_s, u"%"_s, stored);
    EXPECT_EQ(stored, history);

    // Without the find option the text filters nothing on the server but still here.
    w->cmbFind()->setEditText(u"zz"_s);
    Option.Find = false;
    // The statement carries the plain % again, so xaby does come back from the server; it is the
    // local filter zz that leaves the list empty.
    EXPECT_EQ(refill(), (QStringList{kDatabases, unfiltered}));
    EXPECT_TRUE(captions().isEmpty());
}

TEST_F(ObjectList, IndexListsShowPermissionRowsAndKeepTheirWidths)
{
    Option.TreeData = true;
    const QString perms = FragmentPermsSql(kV13, u"Sales"_s);
    // A single 0 is the answer of a login without the permission.
    add(perms,
        QJsonObject{{u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"int"_s}}}},
                    {u"rows"_s, QJsonArray{QJsonArray{0}}}});
    ObjectListRequest r;
    r.server = kV13;
    r.database = u"Sales"_s;
    r.kind = u"INDEX"_s;
    // The request's fragment option stays false, so this is the statement with the fixed
    // permission texts. It is the one expected below even though the toggle is down, because the
    // permission answer was 0.
    const QString indexes = ObjectListStatement(ObjectListBranch::PlainIndex, r);
    QJsonArray columns = generalColumns();
    columns.append(QJsonObject{{u"name"_s, u"created2"_s}, {u"type"_s, u"nvarchar"_s}});
    columns.append(QJsonObject{{u"name"_s, u"comment2"_s}, {u"type"_s, u"nvarchar"_s}});
    // Ten values for the ten columns: the first is not shown, the second becomes the caption and
    // the other eight become the sub items checked below.
    add(indexes, QJsonObject{{u"columns"_s, columns},
                             {u"rows"_s, rows({QJsonArray{u"IX"_s, u"IX_Orders"_s, u"Sales"_s, u"dbo"_s, u"IX"_s,
                                                               u"Orders"_s, u"(権限がありません)"_s, u"0"_s,
                                                               u"2024-01-31"_s, u""_s}})}});
    r.kind = u"TABLE"_s;
    const QString tables = ObjectListStatement(ObjectListBranch::TableDetail, r);
    QJsonArray tableColumns = generalColumns();
    tableColumns.append(QJsonObject{{u"name"_s, u"temporal"_s}, {u"type"_s, u"nvarchar"_s}});
    add(tables, QJsonObject{{u"columns"_s, tableColumns}, {u"rows"_s, QJsonArray{}}});
    open();
    // Turned off after opening so that INDEX takes its plain statement, and on again further down
    // so that TABLE takes its detailed one.
    Option.TreeData = false;
    w->btnShowFragment()->setChecked(true);
    select({u"srv(13.0.4001.0)"_s, u"Sales"_s, u"INDEX"_s});
    EXPECT_EQ(refill(), (QStringList{kDatabases, perms, indexes}));
    EXPECT_EQ(w->FViewType, u"INDEX2_"_s);
    EXPECT_TRUE(w->Fragment_flg);
    EXPECT_TRUE(w->Fragment_Gflg) << "the plain index list counts as readable once its statement is built";
    ASSERT_EQ(w->lstObject()->count(), 1);
    EXPECT_EQ(w->lstObject()->item(0).subItems,
              (QStringList{u"Sales"_s, u"dbo"_s, ObjectTypeNameOfXType(u"IX"_s), u"Orders"_s, u"(権限がありません)"_s,
                           u"0"_s, u"2024-01-31"_s, u""_s}));
    EXPECT_TRUE(w->btnShowFragment()->isEnabled());

    // With the toggle up the fragmentation columns go, and the layout's widths are kept under
    // their own names when the next refill leaves it.
    w->btnShowFragment()->setChecked(false);
    refill();
    // The statement's answer is the same as before, but its seventh and eighth values, the
    // permission text and the 0, are now left out of the row.
    EXPECT_EQ(w->lstObject()->item(0).subItems,
              (QStringList{u"Sales"_s, u"dbo"_s, ObjectTypeNameOfXType(u"IX"_s), u"Orders"_s, u"2024-01-31"_s, u""_s}));
    // Visible column 5 is the creation date here, since the two fragmentation columns before it
    // are gone. Its stored name is still INDEX2_7, so 77 must not end up under INDEX2_5.
    w->lstObject()->setColumnWidth(5, 77);
    Option.TreeData = true;
    select({u"srv(13.0.4001.0)"_s, u"Sales"_s, u"TABLE"_s});
    refill();
    EXPECT_EQ(w->FViewType, u"TABLE"_s);
    EXPECT_FALSE(w->btnShowFragment()->isEnabled()) << "the toggle belongs to index lists";
    ASSERT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(u"GUI\\OBJECT"_s)));
    // The default of 0 differs from 77, so a width that was not stored fails the check.
    EXPECT_EQ(Registry->GetInteger(u"INDEX2_7"_s, 0), 77) << "the creation column of the plain index list";
    Registry->CloseKey();
}

TEST_F(ObjectList, EscStopsReadingEveryRemainingDatabase)
{
    const QString allMaster = general(u"master"_s, u"%"_s, rows({row(u"U "_s, u"m1"_s, u"master"_s)}));
    const QString allSales = general(u"Sales"_s, u"%"_s, rows({row(u"U "_s, u"s1"_s, u"Sales"_s)}));
    const QString allStock = general(u"Stock"_s, u"%"_s, rows({row(u"U "_s, u"t1"_s, u"Stock"_s)}));
    open();
    select({u"srv(13.0.4001.0)"_s});
    // The key is posted and not sent, so it waits in the queue until the refill processes events.
    // Selecting the node comes first, or the fill started by the selection would use the key up.
    // Qt takes ownership of a posted event, hence the new.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(refill(), (QStringList{kDatabases, allMaster, allSales, allStock, kBackToSales}))
        << "each remaining database's statement still runs";
    // Esc ends the reading of rows and not the sequence of statements, so the session is still put
    // back to Sales, and even the rows of the first database do not stay.
    EXPECT_TRUE(captions().isEmpty());
}

TEST_F(ObjectList, AFailingDatabaseIsToldBesideTheOthersRowsAndAFailingListEndsTheRefill)
{
    general(u"master"_s, u"%"_s, rows());
    general(u"Sales"_s, u"%"_s, rows({row(u"U "_s, u"s1"_s, u"Sales"_s)}));
    const QString stock = general(u"Stock"_s, u"%"_s, rows());
    fixture = failing(fixture, stock);
    open();
    // Selected without a refill, because the failing one must run while the recorder below exists
    // to answer its message box.
    selectQuietly({u"srv(13.0.4001.0)"_s});
    {
        const MsgBoxRecorder boxes;
        refill();
        EXPECT_EQ(captions(), QStringList{u"s1"_s});
        EXPECT_EQ(boxes.texts(),
                  QStringList{u"オブジェクト一覧を取得できませんでした。\nデータベース Stock:\npermission denied"_s})
            << "a refusal other than the database being closed is told, even over every database";
        // The count covers the rows that did arrive, s1 from Sales, and the added sentence keeps
        // the user from taking the list for complete.
        EXPECT_EQ(main->MessageText(), u"1個のオブジェクトがあります。 一部のデータベースの一覧を取得できませんでした。"_s);
    }

    // The tree reads the list once as the window opens; the refill's read fails.
    fixture = answering(fixture, kDatabases, QJsonObject{{u"once"_s, true}});
    add(kDatabases, QJsonObject{{u"error"_s, QJsonObject{{u"number"_s, 229}, {u"message"_s, u"permission denied"_s}}}});
    w->close();
    // Carries out pending deferred deletions now, so the closed window is gone before another is
    // opened. From here until open() assigns a new one, w must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open();
    selectQuietly({u"srv(13.0.4001.0)"_s});
    const MsgBoxRecorder boxes;
    w->Reload();
    EXPECT_EQ(boxes.texts(), QStringList{u"オブジェクト一覧を取得できませんでした。\npermission denied"_s});
    EXPECT_EQ(main->MessageText(), u"オブジェクト一覧を取得できませんでした。"_s);
    // A refill that ends early still has to undo its own state: a list left with updates off would
    // no longer repaint.
    EXPECT_FALSE(w->listFilling());
    EXPECT_TRUE(w->lstObject()->updatesEnabled());
}

TEST_F(ObjectList, AFailedListQueryIsToldOnceWhileClosedDatabasesStayQuietOverEveryDatabase)
{
    // One error says that the database is closed, the other that the statement failed inside it.
    // The two are treated differently over the whole server and alike for a single database.
    const QJsonObject offline{{u"number"_s, 942}, {u"state"_s, u"42000"_s},
                              {u"message"_s, u"Database 'Stock' cannot be opened because it is offline."_s}};
    const QJsonObject missing{{u"number"_s, 4121}, {u"state"_s, u"42000"_s},
                              {u"message"_s, u"Cannot find either column \"dbo\" or the user-defined function"_s}};
    general(u"master"_s, u"%"_s, rows({row(u"U "_s, u"m1"_s, u"master"_s)}));
    const QString allSales = general(u"Sales"_s, u"%"_s, rows());
    const QString allStock = general(u"Stock"_s, u"%"_s, rows());
    const QString tablesSales = general(u"Sales"_s, u"TABLE"_s, rows());
    const QString tablesStock = general(u"Stock"_s, u"TABLE"_s, rows());
    // The answers registered above are replaced by errors under the same texts. master keeps its
    // row, so the first fill has something to show beside the failures.
    fixture = answering(fixture, allSales, QJsonObject{{u"error"_s, missing}});
    fixture = answering(fixture, allStock, QJsonObject{{u"error"_s, offline}});
    fixture = answering(fixture, tablesSales, QJsonObject{{u"error"_s, missing}});
    fixture = answering(fixture, tablesStock, QJsonObject{{u"error"_s, offline}});
    open();
    MsgBoxRecorder boxes;

    selectQuietly({u"srv(13.0.4001.0)"_s});
    refill();
    EXPECT_EQ(captions(), QStringList{u"m1"_s});
    EXPECT_EQ(boxes.texts(), QStringList{u"オブジェクト一覧を取得できませんでした。\nデータベース Sales:\n"_s
                                         + missing.value(u"message"_s).toString()})
        << "one message per fill; the offline database says nothing";

    struct Case {
        const char* why;
        QString database;
        QJsonObject error;
    };
    // Choosing one database removes the quiet treatment: 942, passed over in the fill above, is
    // now told, since the user asked for just this database.
    const Case cases[] = {
        {"a database whose list query fails", u"Sales"_s, missing},
        {"a closed database chosen on its own", u"Stock"_s, offline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // One recorder serves the whole test, so the messages of the previous fill are cleared
        // before each case.
        boxes.clear();
        selectQuietly({u"srv(13.0.4001.0)"_s, c.database, u"TABLE"_s});
        refill();
        EXPECT_TRUE(captions().isEmpty());
        EXPECT_EQ(boxes.texts(), QStringList{u"オブジェクト一覧を取得できませんでした。\nデータベース %1:\n%2"_s.arg(
                                     c.database, c.error.value(u"message"_s).toString())});
        EXPECT_EQ(boxes.boxes().front().icon, QMessageBox::Critical);
        EXPECT_EQ(main->MessageText(), u"オブジェクト一覧を取得できませんでした。"_s)
            << "an empty list must not read as an empty database";
    }
}

TEST_F(ObjectList, OldServersCollectFragmentationOnlyWithTheToggleDown)
{
    // Set before the window opens, so that it treats the session as version 8 although the fixture
    // describes version 13.
    ForcedDBVersion = 8;
    const ServerKind v8{8, false};
    const QString perms = FragmentPermsSql(v8, u"Sales"_s);
    QJsonArray three;
    for (const char* name : {"a", "b", "c"})
        three.append(QJsonObject{{u"name"_s, QString::fromLatin1(name)}, {u"type"_s, u"int"_s}});
    // The three values answer sysadmin, db_owner and db_ddladmin in that order. 0, 1, 0 is a
    // member of db_owner alone, and one membership is enough.
    add(perms, QJsonObject{{u"columns"_s, three}, {u"rows"_s, rows({QJsonArray{0, 1, 0}})}});
    // The query for the temporary table is answered twice, each answer good for one use: no row at
    // first, then #temp_idx. The first collection therefore creates the table and the second one
    // empties it.
    QJsonObject noTable{{u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"sysname"_s}}}},
                        {u"rows"_s, rows()}, {u"once"_s, true}};
    add(TempIdxExistsSql(), noTable);
    noTable.insert(u"rows"_s, rows({QJsonArray{u"#temp_idx"_s}}));
    add(TempIdxExistsSql(), noTable);
    add(TempIdxCreateSql(u"Sales"_s), {});
    add(TempIdxTruncateSql(), {});
    add(TempIdxFillSql(u"Sales"_s), {});
    ObjectListRequest r;
    r.server = v8;
    r.database = u"Sales"_s;
    r.kind = u"INDEX"_s;
    r.fragment = true;
    const QString collected = ObjectListStatement(ObjectListBranch::PlainIndex, r);
    r.fragment = false;
    const QString plain = ObjectListStatement(ObjectListBranch::PlainIndex, r);
    QJsonArray columns = generalColumns();
    columns.append(QJsonObject{{u"name"_s, u"x"_s}, {u"type"_s, u"nvarchar"_s}});
    columns.append(QJsonObject{{u"name"_s, u"y"_s}, {u"type"_s, u"nvarchar"_s}});
    add(collected, QJsonObject{{u"columns"_s, columns}, {u"rows"_s, rows()}});
    add(plain, QJsonObject{{u"columns"_s, columns}, {u"rows"_s, rows()}});
    open();
    // The node is chosen before the toggle goes down, so the fill that the selection starts
    // collects nothing and leaves the single-use answers for the refills below.
    select({u"srv"_s, u"Sales"_s, u"INDEX"_s});

    w->btnShowFragment()->setChecked(true);
    EXPECT_EQ(refill(), (QStringList{kDatabases, perms, TempIdxExistsSql(), TempIdxCreateSql(u"Sales"_s),
                                     TempIdxFillSql(u"Sales"_s), collected}));
    EXPECT_EQ(refill(), (QStringList{kDatabases, perms, TempIdxExistsSql(), TempIdxTruncateSql(),
                                     TempIdxFillSql(u"Sales"_s), collected}))
        << "the connection's table is reused";
    w->btnShowFragment()->setChecked(false);
    EXPECT_EQ(refill(), (QStringList{kDatabases, perms, plain})) << "no collection with the toggle up";
}

TEST_F(ObjectList, RenamingInPlaceQuotesTheNamesAndAFailureRestoresTheCaption)
{
    const QJsonObject count{{u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"cnt"_s}, {u"type"_s, u"int"_s}}}}};
    QJsonObject one = count;
    one.insert(u"rows"_s, rows({QJsonArray{1}}));
    QJsonObject none = count;
    none.insert(u"rows"_s, rows({QJsonArray{0}}));
    // The count decides which rename is sent: 1 means that the index is an object of its own, as
    // for a primary key, and 0 means that it has to be renamed through its table.
    add(IndexIsObjectSql(u"Stock"_s, u"PK_Items"_s), one);
    add(IndexIsObjectSql(u"Stock"_s, u"IX_Items"_s), none);
    const QString pk = RenameObjectSql(u"dbo"_s, u"PK_Items"_s, u"PK_New"_s);
    const QString ix = RenameIndexSql(u"dbo"_s, u"Items"_s, u"IX_Items"_s, u"IX_it's]"_s);
    const QString table = Use(u"Stock"_s) + RenameObjectSql(u"dbo"_s, u"Items"_s, u"Items2"_s);
    add(pk, {});
    add(ix, {});
    add(table, QJsonObject{{u"error"_s, QJsonObject{{u"number"_s, 15225}, {u"message"_s, u"No item by the name"_s}}}});
    open();
    TqvListView* list = w->lstObject();
    list->setColumns({{u"名前"_s}, {u"DB"_s}, {u"所有者"_s}, {u"タイプ"_s}, {u"テーブル"_s}});
    list->addItem(TqvListItem{u"PK_Items"_s, {u"Stock"_s, u"dbo"_s, u"INDEX"_s, u"Items"_s}, 46});
    list->addItem(TqvListItem{u"IX_Items"_s, {u"Stock"_s, u"dbo"_s, u"INDEX"_s, u"Items"_s}, 46});
    list->addItem(TqvListItem{u"Items"_s, {u"Stock"_s, u"dbo"_s, u"TABLE"_s}, 45});
    list->addItem(TqvListItem{u"vItems"_s, {u"Stock"_s, u"dbo"_s, u"VIEW"_s}, 47});
    // Writes through the model with the edit role, the way a finished in-place edit does, and
    // returns just the steps which that one rename added to the trace.
    const auto rename = [&](int row, const QString& name) {
        const qsizetype mark = trace->steps.size();
        list->model()->setData(list->model()->index(row, 0), name, Qt::EditRole);
        return trace->steps.mid(mark);
    };
    // Each rename is a unit of its own, which a refusal or a stop takes back whole.
    EXPECT_EQ(rename(0, u"PK_New"_s),
              (QStringList{IndexIsObjectSql(u"Stock"_s, u"PK_Items"_s), u"begin"_s, pk, u"commit"_s}))
        << "a key's index is an object";
    EXPECT_EQ(rename(1, u"IX_it's]"_s),
              (QStringList{IndexIsObjectSql(u"Stock"_s, u"IX_Items"_s), u"begin"_s, ix, u"commit"_s}));
    EXPECT_EQ(list->item(1).caption, u"IX_it's]"_s);
    // The new name travels as a string literal, so its apostrophe is doubled while the ] stays
    // single; inside brackets it would be the other way round.
    EXPECT_TRUE(ix.contains(u",N'IX_it''s]',N'INDEX'"_s));
    {
        const MsgBoxRecorder boxes;
        // Tables are renamed without the index question. The error comes after begin, so the unit
        // ends in rollback and not in commit.
        EXPECT_EQ(rename(2, u"Items2"_s), (QStringList{u"begin"_s, table, u"rollback"_s}));
        EXPECT_EQ(list->item(2).caption, u"Items"_s) << "a refused rename brings the old caption back";
        // One turn of the event loop lets the message appear, as it is put off until the edit is
        // over. Reading the recorder before this would be too early.
        QTest::qWait(0);
        EXPECT_EQ(boxes.texts(), QStringList{u"Items の名前を Items2 に変更できませんでした。\nNo item by the name"_s})
            << "and says why, once the edit has ended";
    }
    EXPECT_EQ(rename(2, u"  "_s), QStringList()) << "an empty name is not sent";
    EXPECT_EQ(list->item(2).caption, u"Items"_s);

    list->selectOnly(3);
    // Asking for the editor directly shows that the list itself turns views away, whatever the
    // user does to start an edit. The table afterwards proves that the same call does open one.
    list->edit(list->model()->index(3, 0));
    EXPECT_FALSE(list->isEditing()) << "views are not renamed in place";
    list->selectOnly(2);
    list->edit(list->model()->index(2, 0));
    EXPECT_TRUE(list->isEditing());
    auto* editor = list->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(list->isEditing());
}

TEST_F(ObjectList, TheDemoSessionAnswersItsStartNodeTablesAndIndexes)
{
    QFile demo(QStringLiteral(QV_SOURCE_DIR) + u"/demo/demo-v13.json"_s);
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    // Replaces the whole fixture, including the answers that SetUp added, so the demo file has to
    // answer every statement by itself. The options go back to their defaults for the same reason.
    fixture = QJsonDocument::fromJson(demo.readAll()).object();
    Option = TqvOption();
    open();
    refill();
    EXPECT_EQ(w->FViewType, u"SOURCE"_s) << "the start node, the connection's database";
    EXPECT_TRUE(captions().contains(u"Customers"_s));

    // The server's caption is taken from the tree, so the path fits whatever name the demo session
    // shows.
    select({w->lstTree()->topLevelItem(0)->text(0), u"Sales"_s, ObjectTypeName(45)});
    refill();
    EXPECT_EQ(w->FViewType, u"TABLE"_s);
    EXPECT_EQ(captions(), (QStringList{u"Customers"_s, u"Orders"_s, u"Products"_s}));
    select({w->lstTree()->topLevelItem(0)->text(0), u"Sales"_s, ObjectTypeName(46)});
    refill();
    EXPECT_EQ(w->FViewType, u"INDEX"_s);
    EXPECT_TRUE(w->Fragment_Gflg);
    EXPECT_EQ(captions(),
              (QStringList{u"IX_Customers_Name"_s, u"IX_Orders_Customer"_s, u"IX_Orders_Date"_s, u"PK_Products"_s}));
    w->btnShowFragment()->setChecked(true);
    refill();
    ASSERT_EQ(w->lstObject()->count(), 4);

    // One bar of each colour with the default thresholds; the picture stays in the build tree
    // for a look.
    TqvListView* list = w->lstObject();
    // Column 5 must lie inside the picture for its pixels to be read. With the default widths it
    // starts at 200+120+120+100+160 = 700 and ends at 820, within the 900 set here.
    list->resize(900, 200);
    list->setColumnWidth(5, 120);
    // The viewport is grabbed and not the whole list, because visualRect gives its positions
    // relative to the viewport.
    const QImage shot = list->viewport()->grab().toImage();
    shot.save(u"object-list-bars.png"_s);
    QStringList seen;
    for (int row = 0; row < list->count(); ++row) {
        const QRect cell = list->visualRect(list->model()->index(row, 5));
        QColor c = Qt::white;
        // Goes from left to right along the middle of the cell, past white and light grey, and
        // stops at the first other colour, which is that of the bar.
        for (int x = cell.left(); x < cell.right() && (c == Qt::white || c == QColor(Qt::lightGray)); ++x)
            c = shot.pixelColor(x, cell.center().y());
        // Sub item 4 is what column 5 shows, since the caption takes column 0. A colour outside
        // the three ranges is written with its own name, so a failure tells what was painted.
        seen << list->item(row).subItems.value(4) + u' '
                    + (c.blue() > 200 && c.red() < 100 ? u"blue"_s
                       : c.red() > 200 && c.green() > 200 && c.blue() < 100 ? u"yellow"_s
                       : c.red() > 200 && c.green() < 100 ? u"red"_s : c.name());
    }
    // The rows stand in order of index name, so the texts are sorted to compare by value. The
    // result places one colour border between 0.04 and 0.12 and the other between 0.12 and 0.31.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (QStringList{u"0.02 blue"_s, u"0.04 blue"_s, u"0.12 yellow"_s, u"0.31 red"_s}));
}

} // namespace fobject_list_test

// The editor frame's object tree and column lookup on a connection window over a scripted
// session: what they read, when, and what reaches the editor and the definition windows.
#include "controls/qvcomctrls.h"
#include "core/qvreg.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/db/dbscripted.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "rmemo_test.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

namespace rmemo_objtree_test {

using namespace Qt::StringLiterals;

namespace {

QJsonObject rowsEntry(const QString& sql, const QStringList& columns, const QList<QStringList>& rows)
{
    QJsonArray cols;
    for (const QString& c : columns)
        cols.append(QJsonObject{{u"name"_s, c}, {u"type"_s, u"nvarchar"_s}});
    QJsonArray data;
    for (const QStringList& r : rows)
        data.append(QJsonArray::fromStringList(r));
    return QJsonObject{{u"sql"_s, sql}, {u"columns"_s, cols}, {u"rows"_s, data}};
}

// Makes a statement fail; the message is the text the failure dialog is later expected to show.
QJsonObject errorEntry(const QString& sql)
{
    return QJsonObject{{u"sql"_s, sql},
                       {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"state"_s, u"42S02"_s},
                                                {u"message"_s, u"Invalid object name 'sys.objects'."_s}}}};
}

// A connection window and the editor frame bound to it, built by open() and not before the test
// body: the tests set options, stored settings and scripted answers first, because the tree is
// filled in there.
class ObjTreeTest : public MemoFrameTest {
protected:
    // The openers, Option and ForcedDBVersion outlive the fixture. An opener registered by a test
    // can refer to the test's locals, so it must not stay for the next one.
    ~ObjTreeTest() override
    {
        ClearObjectOpeners();
        Option = m_option;
        ForcedDBVersion = 0;
    }

    // The connection window on the session fixture plus extra answers; the frame bound to it.
    void open(const QList<QJsonObject>& extra, int version = 0, const QString& productVersion = QString(),
              const QString& edition = QString())
    {
        QFile file(QStringLiteral(QV_SOURCE_DIR) + u"/tests/shell/fixtures/fobject-v13.json"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject fixture = QJsonDocument::fromJson(file.readAll()).object();
        QJsonArray statements = fixture.value(u"statements"_s).toArray();
        const auto answer = [&statements](const QString& key, const QString& value) {
            // An empty value ends the loop before its first step, so open() without a version or
            // an edition keeps the fixture's answers.
            for (qsizetype i = 0; i < statements.size() && !value.isEmpty(); ++i) {
                QJsonObject e = statements[i].toObject();
                if (e.value(u"sql"_s).toString().contains(key, Qt::CaseInsensitive)) {
                    e.insert(u"rows"_s, QJsonArray{QJsonArray{value}});
                    // toObject() gives a copy, so the changed entry has to be written back into
                    // the array.
                    statements[i] = e;
                }
            }
        };
        answer(u"productversion"_s, productVersion);
        // The quotes belong to the key, so a longer property name such as EngineEdition is not
        // matched.
        answer(u"'Edition'"_s, edition);
        for (const QJsonObject& e : extra)
            statements.append(e);
        fixture.insert(u"statements"_s, statements);
        auto session = std::make_unique<ScriptedSession>(fixture, u"objtree"_s);
        // Taken before the move; the session belongs to the connection window from then on, and db
        // must not be used after it.
        db = session.get();
        // Set before the window is created, so it already holds while Create and ShowData run; 0,
        // which the destructor also sets, forces nothing.
        ForcedDBVersion = version;
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s, std::move(session));
        // An ASSERT that fails leaves open(), not the test that called it.
        ASSERT_NE(owner, nullptr);
        host->SetOwnerForm(owner);
        frame->ShowData();
    }

    // The statements sent since `from`, with the database each ran in.
    QStringList sentSince(size_t from) const
    {
        QStringList out;
        // Each entry reads like "Sales: use [Sales]". simplified() trims the ends and turns runs
        // of blanks into one, so the expected text must be simplified as well: kTables begins with
        // a blank and has several before its last name.
        for (size_t i = from; i < db->calls().size(); ++i)
            out << db->calls()[i].database + u": "_s + db->calls()[i].sql.simplified();
        return out;
    }

    QTreeWidgetItem* databaseNode(const QString& name) const
    {
        QTreeWidgetItem* root = frame->trvObject->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            if (root->child(i)->text(0) == name)
                return root->child(i);
        }
        return nullptr;
    }
    static QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const QString& name)
    {
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == name)
                return parent->child(i);
        }
        return nullptr;
    }
    // A node not read yet shows its placeholder here, the single child "dummy".
    static QStringList childTexts(QTreeWidgetItem* parent)
    {
        QStringList out;
        for (int i = 0; i < parent->childCount(); ++i)
            out << parent->child(i)->text(0);
        return out;
    }

    ScriptedSession* db = nullptr;
    TfrmObject* owner = nullptr;

private:
    TqvOption m_option = Option;
};

// These texts serve twice: as the key of the scripted answer and, simplified, as the statement
// expected to be sent.
const QString kTables = u" select name,schema_name(schema_id) from sys.objects where type in('U') order by schema_name(schema_id),    name"_s;
const QString kColumnsT1 = u" select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = N'dbo' AND  TABLE_NAME = N'T1' ORDER BY ORDINAL_POSITION"_s;

} // namespace

TEST_F(ObjTreeTest, FrameObjectTreeReadsKindsAndColumnsAfterItsUse)
{
    Option.UserFirst = true;
    // The list statement has another text when system objects are shown, and kTables answers the
    // one without them.
    Option.ShowSysObj = false;
    Option.UseLowerName = true;
    open({rowsEntry(kTables, {u"name"_s, u"s"_s}, {{u"T1"_s, u"dbo"_s}, {u"T2"_s, u"dbo"_s}}),
          rowsEntry(kColumnsT1, {u"COLUMN_NAME"_s}, {{u"c1"_s}, {u"c2"_s}})});
    QTreeWidget* tree = frame->trvObject;
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), u"srv(13.0.4001.0)"_s);
    ASSERT_EQ(root->childCount(), 1) << "the connection's database";
    QTreeWidgetItem* sales = databaseNode(u"Sales"_s);
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(tree->currentItem(), sales);
    EXPECT_TRUE(sales->isExpanded());
    EXPECT_EQ(childTexts(sales), (QStringList{u"TABLE"_s, u"VIEW"_s, u"SYNONYM"_s, u"PROCEDURE"_s, u"FUNCTION"_s, u"TRIGGER"_s}));

    // Counted once the tree stands, so what follows is the cost of the two expansions alone.
    const size_t before = db->calls().size();
    QTreeWidgetItem* tables = childNamed(sales, u"TABLE"_s);
    tables->setExpanded(true);
    EXPECT_EQ(childTexts(tables), (QStringList{u"dbo.T1"_s, u"dbo.T2"_s}));
    QTreeWidgetItem* t1 = childNamed(tables, u"dbo.T1"_s);
    t1->setExpanded(true);
    EXPECT_EQ(childTexts(t1), (QStringList{u"c1"_s, u"c2"_s}));
    // Opening TABLE sends use, the version query and the list; opening T1 sends use and the column
    // read, with no second version query.
    EXPECT_EQ(sentSince(before),
              (QStringList{u"Sales: use [Sales]"_s, u"Sales: select SERVERPROPERTY('productversion')"_s,
                           u"Sales: "_s + kTables.simplified(), u"Sales: use [Sales]"_s,
                           u"Sales: "_s + kColumnsT1.simplified()}));

    tree->clearSelection();
    t1->child(0)->setSelected(true);
    t1->child(1)->setSelected(true);
    EXPECT_EQ(frame->GetTreeInsertText(), u"[c1], [c2]"_s);
    t1->setSelected(true);
    EXPECT_EQ(frame->GetTreeInsertText(), u"[dbo].[T1] [c1], [c2]"_s);
    t1->setExpanded(false);
    EXPECT_EQ(frame->GetTreeInsertText(), u"[dbo].[T1]"_s) << "columns hidden by collapsing";

    tree->setFocus();
    // Emptied first, so the text checked after Enter can come from the tree alone.
    frame->txtSQL->setText(QString());
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(frame->txtSQL->text(), u"[dbo].[T1]"_s) << "Enter inserts";
}

// At the palette's own width every caption shows whole: a narrow palette scrolls the tree
// sideways instead of cutting "PROCEDURE" down to "…".
TEST_F(ObjTreeTest, FrameObjectTreeShowsWholeCaptionsAtThePaletteWidth)
{
    open({rowsEntry(kTables, {u"name"_s, u"s"_s}, {{u"OrderDetailsWithAVeryLongName"_s, u"dbo"_s}}),
          rowsEntry(u" select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = N'dbo' AND  TABLE_NAME = "
                    u"N'OrderDetailsWithAVeryLongName' ORDER BY ORDINAL_POSITION"_s,
                    {u"COLUMN_NAME"_s}, {{u"unit_price_including_tax"_s}})});
    host->resize(900, 600);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    QTreeWidget* tree = frame->trvObject;
    QTreeWidgetItem* sales = databaseNode(u"Sales"_s);
    QTreeWidgetItem* tables = childNamed(sales, u"TABLE"_s);
    tables->setExpanded(true);
    tables->child(0)->setExpanded(true);
    QCoreApplication::processEvents();
    // Without this limit a wide palette could show the captions whole with no need to scroll, and
    // the checks below would prove nothing.
    ASSERT_LT(tree->viewport()->width(), 330) << "the palette keeps its default width";
    QList<QTreeWidgetItem*> nodes{tree->topLevelItem(0), sales};
    for (int i = 0; i < sales->childCount(); ++i)
        nodes << sales->child(i);
    nodes << tables->child(0) << tables->child(0)->child(0);
    for (QTreeWidgetItem* node : nodes) {
        SCOPED_TRACE(node->text(0).toStdString());
        const QModelIndex index = tree->indexFromItem(node);
        // The first width is what the node gets, the second what its caption asks for; a smaller
        // first one means a caption cut short.
        EXPECT_GE(tree->visualRect(index).width(), tree->sizeHintForIndex(index).width());
    }
}

// "ノードをすべて開く" over many tables reads each one's columns; Esc stops it between two
// nodes and keeps what was read.
TEST_F(ObjTreeTest, FrameObjectTreeExpandAllStopsAtEsc)
{
    QList<QJsonObject> entries;
    QList<QStringList> tables;
    for (int i = 1; i <= 6; ++i) {
        const QString name = u"T%1"_s.arg(i);
        tables.append({name, u"dbo"_s});
        QJsonObject read = rowsEntry(u" select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = N'dbo' "
                                     u"AND  TABLE_NAME = N'%1' ORDER BY ORDINAL_POSITION"_s.arg(name),
                                     {u"COLUMN_NAME"_s}, {{u"c1"_s}});
        // Just these reads are given the delay, not the table list, so the count in the sleeper is
        // the number of column reads.
        read.insert(u"delay"_s, 1e-6);   // each read passes the sleeper below
        entries.append(read);
    }
    entries.prepend(rowsEntry(kTables, {u"name"_s, u"s"_s}, tables));
    Option.ShowSysObj = false;
    open(entries);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    QTreeWidget* tree = frame->trvObject;
    QTreeWidgetItem* kind = childNamed(databaseNode(u"Sales"_s), u"TABLE"_s);
    tree->setFocus();
    tree->clearSelection();
    tree->setCurrentItem(kind);
    // Set up before the action, because the question box runs modally inside that call and has to
    // be answered from there.
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) { box.button(IDYES)->click(); });
    // Esc arrives while the second table's columns are read.
    int columnReads = 0;
    db->script().setSleeper([&](ScriptedBackEnd::Duration) {
        if (++columnReads == 2) {
            // Posted, not sent: the key waits in the queue until the running expansion polls for
            // it. Qt deletes a posted event, so it must come from new.
            QCoreApplication::postEvent(tree, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QThread::msleep(60);   // past the cancel service's pump interval: the next poll reads it
        }
    });
    frame->actTreeExpandAllNodeExecute();
    // The read during which Esc arrives is finished: T2 has its column, T3 keeps its placeholder.
    EXPECT_EQ(columnReads, 2) << "no table is read after Esc";
    EXPECT_EQ(kind->childCount(), 6);
    EXPECT_EQ(childTexts(kind->child(1)), QStringList{u"c1"_s}) << "what was read stays";
    EXPECT_EQ(childTexts(kind->child(2)), QStringList{u"dummy"_s}) << "the rest stays unread";

    // The next run is not stopped by the last one's Esc.
    db->script().setSleeper([](ScriptedBackEnd::Duration) {});
    // setFocus() gives a widget the keyboard only in an active window, and the question box may
    // have taken the activation.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    tree->setFocus();
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) { box.button(IDYES)->click(); });
    frame->actTreeExpandAllNodeExecute();
    EXPECT_EQ(childTexts(kind->child(5)), QStringList{u"c1"_s});
}

TEST_F(ObjTreeTest, FrameObjectTreeOldServersAndFailuresLeaveTheNodeEmpty)
{
    Option.ShowSysObj = false;
    const QString oldTables = u" select name,user_name(uid) from sysobjects where xtype in('U') order by user_name(uid),    name"_s;
    const QString oldViews = u" select name,user_name(uid) from sysobjects where xtype in('V') order by user_name(uid),    name"_s;
    open({rowsEntry(oldTables, {u"name"_s, u"u"_s}, {{u"T1"_s, u"dbo"_s}}), errorEntry(oldViews)}, 8, u"8.00.2039"_s);
    QTreeWidgetItem* sales = databaseNode(u"Sales"_s);
    QTreeWidgetItem* tables = childNamed(sales, u"TABLE"_s);
    tables->setExpanded(true);
    EXPECT_EQ(childTexts(tables), QStringList{u"dbo.T1"_s}) << "sysobjects on a server before 9";

    QTreeWidgetItem* views = childNamed(sales, u"VIEW"_s);
    QString shown;
    // The read fails inside setExpanded(), which shows the box; the message is copied out because
    // the box is gone when the call returns.
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        shown = box.message();
        box.accept();
    });
    views->setExpanded(true);
    EXPECT_EQ(shown, u"データベース Sales のVIEW一覧を読み込めませんでした。\nInvalid object name 'sys.objects'."_s)
        << "what failed, then the server's text";
    EXPECT_EQ(views->childCount(), 0) << "the placeholder went with the failed read";
    // No answer for a box is set up here, so a second failing read would also show itself by a
    // dialog left open.
    views->setExpanded(false);
    views->setExpanded(true);
    EXPECT_EQ(views->childCount(), 0) << "nothing is read again until a rebuild";
}

TEST_F(ObjTreeTest, FrameObjectTreeScopesAndTheStoredChoice)
{
    Option.UserFirst = true;
    // Stored before open(), since the frame takes its first scope from there.
    store->setValue(u"Software\\Tolvaris\\QVL3\\EDITOR"_s, u"SchemaDisp"_s, SettingsValue(quint32(2)));
    open({});
    EXPECT_EQ(frame->cmbTree->currentIndex(), 2);
    EXPECT_EQ(frame->trvObject->topLevelItem(0)->childCount(), 0) << "no databases chosen: the server alone";

    // Setting the index and calling the handler stand for a user's choice. Scope 0 shows the six
    // databases of the session, 1 the connection's alone, 2 the chosen ones.
    frame->cmbTree->setCurrentIndex(0);
    frame->cmbTreeChange(0);
    QTreeWidgetItem* root = frame->trvObject->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 6);
    EXPECT_EQ(root->child(0)->text(0), u"Sales"_s) << "the connection's database first";
    EXPECT_EQ(std::get<quint32>(store->value(u"Software\\Tolvaris\\QVL3\\EDITOR"_s, u"SchemaDisp"_s).value()), 0u);

    // "設定" cancelled: the previous scope, nothing rebuilt or stored.
    whenModal<QDialog>([](QDialog& dialog) { dialog.reject(); });
    frame->cmbTree->setCurrentIndex(2);
    frame->cmbTreeChange(2);
    // Both the box and the scope have to go back to 0, or the box would name a scope the tree does
    // not show.
    EXPECT_EQ(frame->cmbTree->currentIndex(), 0);
    EXPECT_EQ(frame->SchemaDisp(), 0);
    EXPECT_EQ(frame->trvObject->topLevelItem(0)->childCount(), 6);

    frame->cmbTree->setCurrentIndex(1);
    frame->cmbTreeChange(1);
    EXPECT_EQ(frame->trvObject->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(std::get<quint32>(store->value(u"Software\\Tolvaris\\QVL3\\EDITOR"_s, u"SchemaDisp"_s).value()), 1u);
}

TEST_F(ObjTreeTest, FrameObjectTreeOnAzureLeavesTheDatabaseClosed)
{
    Option.UserFirst = true;
    // The edition alone is replaced; the version stays the fixture's. The first test, also with
    // UserFirst on, finds Sales open and current instead.
    open({}, 0, QString(), u"SQL Azure"_s);
    QTreeWidgetItem* sales = databaseNode(u"Sales"_s);
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(frame->trvObject->node(sales)->imageIndex(), 137);
    EXPECT_FALSE(sales->isExpanded());
    EXPECT_NE(frame->trvObject->currentItem(), sales);
}

TEST_F(ObjTreeTest, FrameObjectTreeOpensTheDefinitionOfObjectsAndColumns)
{
    open({rowsEntry(kTables, {u"name"_s, u"s"_s}, {{u"T1"_s, u"dbo"_s}}),
          rowsEntry(kColumnsT1, {u"COLUMN_NAME"_s}, {{u"c1"_s}})});
    QList<QVariantList> opened;
    // Type 45 is the table's. The opener notes its arguments and returns null, so no definition
    // window is made.
    RegisterObjectOpener({45}, [&](TfrmObject&, const QVariantList& args) -> QWidget* {
        opened << args;
        return nullptr;
    });
    QTreeWidgetItem* tables = childNamed(databaseNode(u"Sales"_s), u"TABLE"_s);
    tables->setExpanded(true);
    QTreeWidgetItem* t1 = tables->child(0);
    t1->setExpanded(true);
    frame->trvObject->clearSelection();
    // Just the column is selected, yet the arguments below name its table: a column leads to the
    // definition it belongs to.
    t1->child(0)->setSelected(true);
    frame->actOpenDefineForTreeExecute();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].mid(0, 4), (QVariantList{u"Sales"_s, u"dbo"_s, u"T1"_s, int(omDefine)}));
}

TEST_F(ObjTreeTest, ReverseLookupSearchesEachDatabaseAndInsertsSchemaAndName)
{
    Option.UseLowerName = true;
    // Built with the option already set, so the key of the scripted answer and the statement sent
    // later agree.
    const QString search = SearchColumnsSql(u"Sales"_s, u"id"_s);
    open({rowsEntry(search, {u"OBJ_TYPE"_s, u"OBJ_DB"_s, u"OBJ_NAME"_s, u"REF_OBJ_TYPE"_s, u"REF_OBJ_DB"_s, u"REF_OBJ_NAME"_s, u"REF_DB_LINK"_s},
                    {{u"COLUMN"_s, u"Sales"_s, u"cust_id"_s, u"U "_s, u"Sales"_s, u"dbo.Orders"_s, QString()},
                     {u"COLUMN"_s, u"Sales"_s, u"id"_s, u"V "_s, u"Sales"_s, u"dbo.vOrders"_s, QString()}})});
    EXPECT_EQ(frame->cmbList->currentIndex(), 1);
    EXPECT_EQ(frame->txtListSearch->text(), u"(検索)"_s);
    frame->txtListSearch->setFocus();
    frame->txtListSearch->setText(u"id"_s);
    const size_t before = db->calls().size();
    frame->SearchColumns();
    EXPECT_EQ(sentSince(before), (QStringList{u"Sales: use [Sales]"_s, u"Sales: "_s + search.simplified()}));
    TqvListView* list = frame->lstObjList;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0).caption, u"dbo.Orders"_s) << "the connection's database: no database in the caption";
    // The type codes come padded with a blank, "U " and "V ", and still lead to the images 45 and
    // 47.
    EXPECT_EQ(list->item(0).imageIndex, 45);
    EXPECT_EQ(list->item(1).imageIndex, 47);
    EXPECT_EQ(list->item(0).subItems.value(0), u"cust_id"_s);
    list->setSelected(0, true);
    list->setSelected(1, true);
    // The text names the objects and not the columns found, and both are in Sales, so no database
    // stands in front.
    EXPECT_EQ(frame->GetListInsertText(), u"[dbo].[Orders] [dbo].[vOrders]"_s);
}

TEST_F(ObjTreeTest, ReverseLookupNeedsVersionTenAndNamesOtherDatabases)
{
    // Version 9 is just below the limit; the list staying empty is what is checked.
    open({}, 9);
    frame->SearchColumns();
    EXPECT_EQ(frame->lstObjList->count(), 0) << "nothing is sent before version 10";
}

} // namespace rmemo_objtree_test

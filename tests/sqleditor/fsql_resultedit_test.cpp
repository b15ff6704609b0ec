// Typing into the SQL window's result on FreeTDS against the loopback TDS test server: an
// edited cell is written to the column it shows, never to the column its label names, and a
// result with nothing of its own to write says so at the edit toggle.
#include "controls/qvcomctrls.h"
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_edit.h"
#include "controls/qvdbgrid_h.h"
#include "controls/rdata.h"
#include "controls/rdata_edit.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/db/dbsqltext.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject_list_sql.h"
#include "shell/fobject.h"
#include "sqleditor/fsql.h"
#include "support/describefixture.h"
#include "support/writefixture.h"
#include "support/typekeys.h"
#include "fsql_tds_test.h"
#include "sqleditor_boxes_test.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <utility>

#include <time.h>

namespace fsql_resultedit_test {

using namespace Qt::StringLiterals;

namespace {

const QString kAliased = u"select id, a as b from dbo.t"_s;
const QString kSwapped = u"select a as b, b as a from dbo.t"_s;
const QString kExpression = u"select id, cast(id * 1.25 as decimal(10,2)) as amt from dbo.t"_s;
const QString kJoin = u"select t.id, u.name from dbo.t join dbo.u on u.id = t.id"_s;
const QString kComputed = u"select id, c from dbo.t2"_s;
// Labels shared by two columns; the fourth shows n under the label of the second.
const QString kLabels = u"select 'aa' as x, 'bb' as x, 'pp' as y, 'qq' as y"_s;
const QString kShared = u"select id, b as a, a as b, n as a from dbo.t"_s;
const QString kBinary = u"select id, bin, big from dbo.t3"_s;
// dbo.x (a nvarchar(10) not null, id int primary key) holding (r1, 1) and (r2, 2); a foreign
// key of another table holds row 1.
const QString kHeld = u"select * from dbo.x"_s;
// A batch: its first result is the join's, its second (held on a page of its own) dbo.t's.
// One text the server composed of dbo.t's rows.
const QString kForXml = u"select id, a from dbo.t for xml path('r')"_s;
// dbo.t4 (id int identity primary key, n nvarchar(10), c AS id * 2), described without the
// origin of any column, as some servers answer.
const QString kUnsourced = u"select id, n, c from dbo.t4"_s;
// Sorted in the program: its TOP would pick other rows under an ORDER BY.
const QString kTopTwo = u"select top 2 id, a from dbo.t"_s;
// Three rows of dbo.t, the first two of which are deleted.
const QString kThree = u"select id, a from dbo.t where id < 4"_s;
const QString kBatch = u"select t.id, u.name from dbo.t join dbo.u on u.id = t.id; select id, a as b from dbo.t"_s;


QJsonObject result(const QString& sql, const QJsonArray& columns, const QJsonArray& row)
{
    return QJsonObject{{u"sql"_s, sql}, {u"columns"_s, columns}, {u"rows"_s, QJsonArray{row}}};
}

QJsonObject update(const QString& sql, const QJsonArray& params)
{
    return countedWriteEntry(sql, params);
}

// The row a write reads back (or its OUTPUT), once: nvarchar columns after an int id.
QJsonObject readBack(const QString& sql, const QJsonArray& params, const QStringList& names, const QJsonArray& row)
{
    QJsonArray columns;
    for (const QString& n : names)
        columns.append(tdsColumn(n, n == u"id"_s ? u"int"_s : u"nvarchar"_s));
    return QJsonObject{{u"sql"_s, sql}, {u"params"_s, params}, {u"once"_s, true}, {u"columns"_s, columns},
                       {u"rows"_s, QJsonArray{row}}};
}

// The SQL window's own fixture, with dbo.t (id int primary key, a, b, n nvarchar(10)) holding
// (1, 'A1', 'B1', 'N1') and dbo.t2 (id int identity primary key, c AS id * 2) in Sales.
QJsonObject fixture()
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    const DescribedColumn id{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true};
    const DescribedColumn hiddenId{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true, false, false, true};
    st.append(result(kAliased, {tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"b"_s, u"nvarchar"_s)}, {1, u"A1"_s}));
    st.append(describeResultEntry(kAliased, u"Sales"_s, u"dbo"_s, {id, {u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}}));
    const QString readIdA = u"SELECT [id], [a] FROM [dbo].[t] WHERE [id] = :P1"_s;
    st.append(update(u"UPDATE [dbo].[t] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s, {u"X1"_s, 1, u"A1"_s}));
    st.append(readBack(readIdA, {1}, {u"id"_s, u"a"_s}, {1, u"X1"_s}));
    st.append(result(kSwapped, {tdsColumn(u"b"_s, u"nvarchar"_s), tdsColumn(u"a"_s, u"nvarchar"_s)}, {u"A1"_s, u"B1"_s}));
    st.append(describeResultEntry(kSwapped, u"Sales"_s, u"dbo"_s,
                                  {{u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"b"_s},
                                   hiddenId}));
    st.append(triggersEntry(u"[dbo].[t]"_s));
    st.append(readBack(u"UPDATE [dbo].[t] SET [b] = :P1 OUTPUT inserted.[a], inserted.[b] WHERE [a] = :P2 AND [b] = :P3"_s,
                       {u"Y1"_s, u"A1"_s, u"B1"_s}, {u"a"_s, u"b"_s}, {u"A1"_s, u"Y1"_s}));
    st.append(result(kExpression,
                     {tdsColumn(u"id"_s, u"int"_s),
                      QJsonObject{{u"name"_s, u"amt"_s}, {u"type"_s, u"decimal"_s}, {u"precision"_s, 10}, {u"scale"_s, 2}}},
                     {1, u"1.25"_s}));
    st.append(describeResultEntry(kExpression, u"Sales"_s, u"dbo"_s, {id, {u"amt"_s, u"decimal(10,2)"_s, QString(), QString()}}));
    st.append(result(kJoin, {tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"name"_s, u"nvarchar"_s)}, {1, u"N"_s}));
    st.append(result(kBinary,
                     {tdsColumn(u"id"_s, u"int"_s), QJsonObject{{u"name"_s, u"bin"_s}, {u"type"_s, u"varbinary"_s}, {u"size"_s, 16}},
                      QJsonObject{{u"name"_s, u"big"_s}, {u"type"_s, u"varbinary"_s}, {u"size"_s, u"max"_s}}},
                     {1, u"0x0102"_s, u"0x0304"_s}));
    st.append(describeResultEntry(kBinary, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"t3"_s, u"id"_s, true},
                                   {u"bin"_s, u"varbinary(16)"_s, u"t3"_s, u"bin"_s},
                                   {u"big"_s, u"varbinary(max)"_s, u"t3"_s, u"big"_s}}));
    st.append(QJsonObject{
        {u"sql"_s, kBatch},
        {u"results"_s,
         QJsonArray{QJsonObject{{u"columns"_s, QJsonArray{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"name"_s, u"nvarchar"_s)}},
                                {u"rows"_s, QJsonArray{QJsonArray{1, u"N"_s}}}},
                    QJsonObject{{u"columns"_s, QJsonArray{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"b"_s, u"nvarchar"_s)}},
                                {u"rows"_s, QJsonArray{QJsonArray{1, u"A1"_s}}}}}}});
    st.append(result(kComputed,
                     {QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}, {u"identity"_s, true}}, tdsColumn(u"c"_s, u"int"_s)},
                     {1, 2}));
    st.append(describeResultEntry(kComputed, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"t2"_s, u"id"_s, true, true},
                                   {u"c"_s, u"int"_s, u"t2"_s, u"c"_s, false, false, true}}));
    st.append(result(kLabels,
                     {tdsColumn(u"x"_s, u"varchar"_s), tdsColumn(u"x"_s, u"varchar"_s), tdsColumn(u"y"_s, u"varchar"_s),
                      tdsColumn(u"y"_s, u"varchar"_s)},
                     {u"aa"_s, u"bb"_s, u"pp"_s, u"qq"_s}));
    st.append(result(kShared,
                     {tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"a"_s, u"nvarchar"_s), tdsColumn(u"b"_s, u"nvarchar"_s),
                      tdsColumn(u"a"_s, u"nvarchar"_s)},
                     {1, u"B1"_s, u"A1"_s, u"N1"_s}));
    st.append(describeResultEntry(kShared, u"Sales"_s, u"dbo"_s,
                                  {id, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"b"_s},
                                   {u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"n"_s}}));
    const QString readShared = u"SELECT [id], [b], [a], [n] FROM [dbo].[t] WHERE [id] = :P1"_s;
    st.append(update(u"UPDATE [dbo].[t] SET [n] = :P1 WHERE [id] = :P2 AND [n] = :P3"_s, {u"N9"_s, 1, u"N1"_s}));
    st.append(readBack(readShared, {1}, {u"id"_s, u"b"_s, u"a"_s, u"n"_s}, {1, u"B1"_s, u"A1"_s, u"N9"_s}));
    st.append(update(u"INSERT INTO [dbo].[t] ([id], [n]) VALUES (:P1, :P2)"_s, {2, u"Q"_s}));
    st.append(readBack(readShared, {2}, {u"id"_s, u"b"_s, u"a"_s, u"n"_s}, {2, QJsonValue(), QJsonValue(), u"Q"_s}));
    // After another window moved the session to master: the edit names Sales, and the key
    // of Sales's table is read from Sales's catalog.
    st.append(update(u"UPDATE [Sales].[dbo].[t] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s, {u"X2"_s, 1, u"A1"_s}));
    st.append(readBack(u"SELECT [id], [a] FROM [Sales].[dbo].[t] WHERE [id] = :P1"_s, {1}, {u"id"_s, u"a"_s}, {1, u"X2"_s}));

    st.append(result(kAliased + u"\r\n ORDER BY 1"_s, {tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"b"_s, u"nvarchar"_s)}, {1, u"X2"_s}));
    st.append(describeResultEntry(kAliased + u"\r\n ORDER BY 1"_s, u"Sales"_s, u"dbo"_s,
                                  {id, {u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}}));
    st.append(QJsonObject{{u"sql"_s, keyColumnsSql(u"Sales"_s, 15)},
                          {u"params"_s, QJsonArray{u"[Sales].[dbo].[t]"_s}},
                          {u"columns"_s, QJsonArray{tdsColumn(u"name"_s, u"nvarchar"_s)}},
                          {u"rows"_s, QJsonArray{QJsonArray{u"id"_s}}}});
    // The object list of master, as a click on master in the tree reads it: empty.
    ObjectListRequest masterList;
    masterList.server = ServerKind{15, false};
    masterList.database = u"master"_s;
    QJsonArray listColumns;
    for (const QString& name : {u"type"_s, u"name"_s, u"db"_s, u"owner"_s, u"type2"_s, u"created"_s, u"comment"_s, u"extra"_s})
        listColumns.append(tdsColumn(name, u"nvarchar"_s));
    st.append(QJsonObject{{u"sql"_s, ObjectListStatement(ObjectListBranchFor(u"%"_s, false, masterList.server), masterList)},
                          {u"columns"_s, listColumns}, {u"rows"_s, QJsonArray{}}});
    st.append(QJsonObject{{u"sql"_s, kHeld}, {u"columns"_s, QJsonArray{tdsColumn(u"a"_s, u"nvarchar"_s), tdsColumn(u"id"_s, u"int"_s)}},
                          {u"rows"_s, QJsonArray{QJsonArray{u"r1"_s, 1}, QJsonArray{u"r2"_s, 2}}}});
    st.append(describeResultEntry(kHeld, u"Sales"_s, u"dbo"_s,
                                  {{u"a"_s, u"nvarchar(10)"_s, u"x"_s, u"a"_s}, {u"id"_s, u"int"_s, u"x"_s, u"id"_s, true}}));
    const auto refused = [](int number, const QString& message) {
        return QJsonObject{{u"number"_s, number}, {u"state"_s, u"23000"_s}, {u"message"_s, message}};
    };
    st.append(QJsonObject{{u"sql"_s, countedSql(u"DELETE FROM [dbo].[x] WHERE [id] = :P1"_s)}, {u"params"_s, QJsonArray{1}},
                          {u"error"_s, refused(547, u"The DELETE statement conflicted with the REFERENCE constraint "
                                                  u"\"fk_y_x\". The conflict occurred in database \"Sales\", table "
                                                  u"\"dbo.y\", column 'x'."_s)}});
    st.append(QJsonObject{{u"sql"_s, countedSql(u"UPDATE [dbo].[x] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s)},
                          {u"params"_s, QJsonArray{QJsonValue(), 1, u"r1"_s}},
                          {u"error"_s, refused(515, u"Cannot insert the value NULL into column 'a', table "
                                                  u"'Sales.dbo.x'; column does not allow nulls. UPDATE fails."_s)}});
    st.append(result(kForXml, {tdsColumn(u"XML_F52E2B61-18A1-11d1-B105-00805F49916B"_s, u"ntext"_s)},
                     {u"<r><id>1</id><a>A1</a></r>"_s}));
    st.append(result(kUnsourced, {tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"n"_s, u"nvarchar"_s), tdsColumn(u"c"_s, u"int"_s)},
                     {1, u"N1"_s, 2}));
    st.append(describeResultEntry(kUnsourced, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, QString(), QString(), false, true},
                                   {u"n"_s, u"nvarchar(10)"_s, QString(), QString()},
                                   {u"c"_s, u"int"_s, QString(), QString(), false, false, true}}));
    st.append(QJsonObject{{u"sql"_s, kTopTwo},
                          {u"columns"_s, QJsonArray{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"a"_s, u"nvarchar"_s)}},
                          {u"rows"_s, QJsonArray{QJsonArray{2, u"A2"_s}, QJsonArray{1, u"X2"_s}}}});
    st.append(describeResultEntry(kTopTwo, u"Sales"_s, u"dbo"_s, {id, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}}));
    st.append(QJsonObject{{u"sql"_s, kThree},
                          {u"columns"_s, QJsonArray{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"a"_s, u"nvarchar"_s)}},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"A1"_s}, QJsonArray{2, u"A2"_s}, QJsonArray{3, u"A3"_s}}}});
    st.append(describeResultEntry(kThree, u"Sales"_s, u"dbo"_s, {id, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}}));
    st.append(update(u"DELETE FROM [dbo].[t] WHERE [id] = :P1"_s, {1}));
    st.append(update(u"DELETE FROM [dbo].[t] WHERE [id] = :P1"_s, {2}));
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.t"_s, QJsonArray{u"id"_s}}, {u"dbo.t2"_s, QJsonArray{u"id"_s}},
                                            {u"dbo.t4"_s, QJsonArray{u"id"_s}},
                                            {u"dbo.x"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class ResultEditOnFreeTds : public SqlWindowOnFreeTds {
protected:
    ResultEditOnFreeTds() : SqlWindowOnFreeTds(fixture()) {}
    void setOptions() override { Option.UpdateMode = true; }

    void run(const QString& sql) { runOpening(sql); }
};

TEST_F(ResultEditOnFreeTds, AnAliasedCellIsWrittenToTheColumnItShows)
{
    run(kAliased);
    typeInto(0, 1, u"X1"_s);
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    EXPECT_EQ(updates(), QStringList{countedSql(u"UPDATE [dbo].[t] SET [a] = @P1 WHERE [id] = @P2 AND [a] = @P3"_s)});
    EXPECT_EQ(window->fraData->qryData.cellText(0, 1).toString(), u"X1"_s);

    // Swapped aliases: the cell under "a" shows b, and b is what changes.
    run(kSwapped);
    typeInto(0, 1, u"Y1"_s);
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    EXPECT_EQ(updates().size(), 2);
    EXPECT_EQ(updates().value(1),
              u"UPDATE [dbo].[t] SET [b] = @P1 OUTPUT inserted.[a], inserted.[b] WHERE [a] = @P2 AND [b] = @P3"_s);
}

// The expression's cell is read-only in the grid and in the dataset alike, while the plain
// column beside it stays editable. (What a key typed on it tells is the grid's key handling.)
TEST_F(ResultEditOnFreeTds, AnExpressionIsReadOnlyAndItsNeighbourIsNot)
{
    run(kExpression);
    ASSERT_TRUE(window->fraData->btnUpdate->isChecked());
    Query& q = window->fraData->qryData;
    EXPECT_TRUE(q.canModify());
    EXPECT_TRUE(q.fieldByName(u"amt"_s).readOnly());
    EXPECT_FALSE(grid()->model()->flags(grid()->model()->index(0, 1)) & Qt::ItemIsEditable);
    q.edit();
    EXPECT_THROW(q.fieldByName(u"amt"_s).setAsString(u"7"_s), DbError);
    q.cancel();
    EXPECT_TRUE(updates().isEmpty());
}

// A result with nothing of its own to write opens read-only, whatever the option: the edit
// toggle up, no record to insert or delete, no editor on a typed key, and the status line
// telling why without a box. A click on the toggle says so at once, in a box and on the
// status line, and the toggle goes up again; the click after it works as any click. The
// window's next statement starts with the toggle down again, as the option has it.
TEST_F(ResultEditOnFreeTds, AResultWithNothingToWriteOpensReadOnlyAndTheToggleSaysWhyAtOnce)
{
    const QString joined = u"この結果セットには書き込み出来ません。1つのテーブルを読む SELECT 文の結果ではありません"
                           u"（結合、UNION、集計、プロシージャなど）。"_s;
    const struct {
        const char* why;
        QString sql;
        int page;
        QString reason;
    } cases[] = {
        {"a join", kJoin, 0, joined},
        {"an identity and a computed column", kComputed, 0,
         u"この結果セットには書き込み出来ません。テーブルの列をそのまま示す列がありません。"_s},
        {"a batch's first result", kBatch, 0, joined},
        {"a batch's later result", kBatch, 1,
         u"この結果セットには書き込み出来ません。バッチの2つ目以降の結果セットは、列の元のテーブルが分かりません。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The window manager gives the main window back its focus once a box has closed.
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        run(c.sql);
        auto* frame = window->pagData->widget(c.page)->findChild<TfraData*>();
        ASSERT_NE(frame, nullptr);
        window->pagData->setCurrentIndex(c.page);
        EXPECT_FALSE(frame->btnUpdate->isChecked());
        EXPECT_TRUE(frame->qryData.readOnly());
        for (QAction* a : {frame->btnIns, frame->btnDel, frame->mnuIns, frame->mnuDel})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        if (c.page == 0) {
            EXPECT_TRUE(main->MessageText().endsWith(c.reason)) << main->MessageText().toStdString();
        }

        BoxAnswers answers;
        TqvDBGridV* g = frame->grdData1;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 1)).center());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), u"Z"_s);
        EXPECT_FALSE(g->InplaceEditor() && g->InplaceEditor()->isVisible());
        EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);

        main->SetMessage(QString());
        QTest::mouseClick(frame->tolLeft->widgetForAction(frame->btnUpdate), Qt::LeftButton);
        EXPECT_EQ(answers.texts, QStringList{u"この結果セットには書き込み出来ません。"_s});
        EXPECT_EQ(main->MessageText(), c.reason);
        EXPECT_FALSE(frame->btnUpdate->isChecked());
        EXPECT_TRUE(frame->qryData.readOnly());
        EXPECT_FALSE(frame->btnIns->isEnabled());
        // The next click is the grid switch's own, and no box comes after it.
        const bool rows = frame->GridType();
        QTest::mouseClick(frame->tolLeft->widgetForAction(frame->btnGridType), Qt::LeftButton);
        EXPECT_NE(frame->GridType(), rows);
        QTest::mouseClick(frame->tolLeft->widgetForAction(frame->btnGridType), Qt::LeftButton);
        EXPECT_EQ(frame->GridType(), rows);
        EXPECT_EQ(answers.texts.size(), 1);
    }
    // The window's next statement can be written: its result opens with the toggle down.
    run(kAliased);
    EXPECT_TRUE(window->fraData->btnUpdate->isChecked());
    EXPECT_FALSE(window->fraData->qryData.readOnly());
    EXPECT_TRUE(window->fraData->btnIns->isEnabled());
    EXPECT_TRUE(updates().isEmpty());
}

// A title click sorts and picks no cell, whether the server sorts or the program: the editor
// that was open closes and stays closed, a stray key writes nothing, and a click on a cell
// opens its editor again.
TEST_F(ResultEditOnFreeTds, ATitleClickOpensNoEditor)
{
    for (const QString& sql : {kAliased, kTopTwo}) {
        SCOPED_TRACE(sql.toStdString());
        run(sql);
        TfraData* frame = window->fraData;
        typeInto(0, 1, QString());
        ASSERT_TRUE(grid()->InplaceEditor() && grid()->InplaceEditor()->isVisible());
        BoxAnswers answers;
        clickTitle(frame, 0);
        ASSERT_EQ(frame->Sort(), u"1"_s);
        EXPECT_FALSE(grid()->InplaceEditor()->isVisible());
        QTest::keyClicks(QApplication::focusWidget(), u"Q"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_FALSE(grid()->InplaceEditor()->isVisible());
        EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);
        EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), u"X2"_s);
        typeInto(0, 1, QString());
        EXPECT_TRUE(grid()->InplaceEditor()->isVisible());
        EXPECT_EQ(answers.texts, QStringList());
    }
    EXPECT_TRUE(updates().isEmpty());
}

// A record deleted while its cell was being typed into (Ctrl+Delete in the editor, the delete
// button) takes the typing with it: the keys and clicks after the delete act on the record now
// current, and no box tells the dataset's state.
TEST_F(ResultEditOnFreeTds, AfterADeleteKeysAndClicksTellNoDatasetState)
{
    run(kThree);
    TfraData* frame = window->fraData;
    Query& q = frame->qryData;
    const struct {
        const char* how;
        std::function<void()> remove;
        QString next;
    } cases[] = {
        {"ctrl+delete", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier); },
         u"A2"_s},
        {"the delete button",
         [frame] { QTest::mouseClick(frame->tolLeft->widgetForAction(frame->btnDel), Qt::LeftButton); }, u"A3"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        typeInto(0, 1, u"Z"_s);
        ASSERT_EQ(q.state(), DataSet::State::Edit);
        BoxAnswers answers({IDOK});
        c.remove();
        EXPECT_EQ(answers.texts, QStringList{u"レコードを削除しますか？"_s});
        EXPECT_EQ(q.cellText(0, 1).toString(), c.next);
        answers.texts.clear();
        // The window manager gives the main window back its focus once a box has closed.
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        grid()->setFocus();
        for (const Qt::Key k : {Qt::Key_F2, Qt::Key_Return, Qt::Key_Tab}) {
            // A box would have taken the focus away.
            QApplication::setActiveWindow(main.get());
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : grid(), k);
        }
        QApplication::setActiveWindow(main.get());
        typeInto(0, 0, QString());
        typeInto(0, 1, QString());
        EXPECT_EQ(answers.texts, QStringList());
        EXPECT_EQ(q.state(), DataSet::State::Browse);
        EXPECT_EQ(grid()->InplaceEditor()->text(), c.next);
    }
    EXPECT_EQ(q.loadedCount(), 1);
    EXPECT_TRUE(updates().isEmpty());
}

// FOR XML gives one text the server composed: the result opens read-only with the reason, and
// a key typed on its cell opens no editor and says why.
TEST_F(ResultEditOnFreeTds, ForXmlOpensReadOnlyWithTheReason)
{
    const QString why = u"この結果セットには書き込み出来ません。FOR XML または FOR JSON が組み立てた1つの文字列で、"
                        u"テーブルの列の値ではありません。"_s;
    run(kForXml);
    TfraData* frame = window->fraData;
    EXPECT_FALSE(frame->btnUpdate->isChecked());
    EXPECT_TRUE(frame->qryData.readOnly());
    EXPECT_FALSE(frame->btnIns->isEnabled());
    EXPECT_TRUE(main->MessageText().endsWith(why)) << main->MessageText().toStdString();
    BoxAnswers answers;
    main->SetMessage(QString());
    typeInto(0, 0, u"Z"_s);
    EXPECT_FALSE(grid()->InplaceEditor() && grid()->InplaceEditor()->isVisible());
    EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(main->MessageText(), why);
    key(Qt::Key_Down);
    EXPECT_EQ(answers.texts, QStringList());
    EXPECT_TRUE(updates().isEmpty());
}

// A description that names no column's origin still says which column is an identity and
// which is computed: neither takes a typed key, Delete, paste or Ctrl+0, each told with its
// reason, while the plain column beside them stays writable.
TEST_F(ResultEditOnFreeTds, WhatTheDescriptionCallsIdentityOrComputedIsReadOnlyWithoutSources)
{
    run(kUnsourced);
    TfraData* frame = window->fraData;
    Query& q = frame->qryData;
    ASSERT_TRUE(frame->btnUpdate->isChecked());
    EXPECT_TRUE(q.canModify());
    EXPECT_FALSE(q.field(1).readOnly());
    BoxAnswers answers;
    QApplication::clipboard()->setText(u"9"_s);
    const std::pair<int, QString> columns[] = {{0, u"列 id には書き込み出来ません。IDENTITY 列です。"_s},
                                               {2, u"列 c には書き込み出来ません。計算列です。"_s}};
    for (const auto& [dataCol, why] : columns) {
        SCOPED_TRACE(dataCol);
        const std::pair<const char*, std::function<void()>> writes[] = {
            {"typed", [] { QTest::keyClicks(QApplication::focusWidget(), u"7"_s); }},
            {"delete", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete); }},
            {"paste", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier); }},
            {"null", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier); }},
        };
        for (const auto& [how, write] : writes) {
            SCOPED_TRACE(how);
            typeInto(0, dataCol, QString());
            main->SetMessage(QString());
            write();
            EXPECT_EQ(main->MessageText(), why);
            EXPECT_EQ(q.state(), DataSet::State::Browse);
            EXPECT_EQ(q.cellText(0, dataCol).toString(), dataCol == 0 ? u"1"_s : u"2"_s);
        }
    }
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    EXPECT_TRUE(updates().isEmpty());
}

// Neither a join nor a result whose only columns are an identity and a computed column has a
// column to write: the edit toggle says so and goes up, and the status line tells why.
TEST_F(ResultEditOnFreeTds, AResultWithNothingToWriteSaysSoAtTheToggle)
{
    const std::pair<QString, QString> cases[] = {
        {kJoin, u"この結果セットには書き込み出来ません。1つのテーブルを読む SELECT 文の結果ではありません"
                u"（結合、UNION、集計、プロシージャなど）。"_s},
        {kComputed, u"この結果セットには書き込み出来ません。テーブルの列をそのまま示す列がありません。"_s},
    };
    for (const auto& [sql, why] : cases) {
        SCOPED_TRACE(sql.toStdString());
        window->fraData->btnUpdate->setChecked(false);
        run(sql);
        main->SetMessage(QString());
        BoxAnswers answers;
        window->fraData->btnUpdate->trigger();
        EXPECT_EQ(answers.texts, QStringList{u"この結果セットには書き込み出来ません。"_s});
        EXPECT_EQ(main->MessageText(), why);
        EXPECT_FALSE(window->fraData->btnUpdate->isChecked());
        EXPECT_TRUE(window->fraData->qryData.readOnly());
    }
    EXPECT_TRUE(updates().isEmpty());
}

// A binary value cannot be typed as text: its cell takes no key, Delete, paste or Ctrl+0, in
// either grid, reached by a click or by Tab, on a stored record or a new one; each is told on
// the status line with the column's name, without a box, and the result's other columns stay
// writable.
TEST_F(ResultEditOnFreeTds, ABinaryCellRefusesWritingAndSaysWhy)
{
    run(kBinary);
    TfraData* frame = window->fraData;
    ASSERT_TRUE(frame->btnUpdate->isChecked());
    ASSERT_FALSE(frame->qryData.readOnly());
    EXPECT_TRUE(frame->btnIns->isEnabled());
    BoxAnswers answers;
    QApplication::clipboard()->setText(u"0x0C0D"_s);
    enum class Reach { Click, Tab, NewRecord };
    const struct {
        const char* how;
        bool rows;
        Reach reach;
        int dataCol;
        QString stored;
    } cases[] = {
        {"varbinary, click, rows", true, Reach::Click, 1, u"0x0102"_s},
        {"varbinary, tab, rows", true, Reach::Tab, 1, u"0x0102"_s},
        {"varbinary, click, columns", false, Reach::Click, 1, u"0x0102"_s},
        {"varbinary, tab, columns", false, Reach::Tab, 1, u"0x0102"_s},
        {"varbinary(max), click, rows", true, Reach::Click, 2, u"0x0304"_s},
        {"varbinary(max), click, columns", false, Reach::Click, 2, u"0x0304"_s},
        {"varbinary, new record", true, Reach::NewRecord, 1, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        frame->SetGridType(c.rows);
        TqvDBGridV* g = c.rows ? frame->grdData1 : static_cast<TqvDBGridV*>(frame->grdData2);
        Query& q = frame->qryData;
        const auto cell = [&](int record, int dataCol) {
            return g->visualRect(c.rows ? g->model()->index(record, dataCol) : g->model()->index(dataCol, record)).center();
        };
        int record = 0;
        if (c.reach == Reach::NewRecord) {
            QTest::mouseClick(frame->tolLeft->widgetForAction(frame->btnIns), Qt::LeftButton);
            record = q.insertPosition();
            ASSERT_GE(record, 0);
        }
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell(record, c.reach == Reach::Tab ? c.dataCol - 1 : c.dataCol));
        if (c.reach == Reach::Tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(g->SelectedIndex(), c.dataCol);
        const DataSet::State state = q.state();
        const QString why = u"列 %1 には書き込み出来ません。バイナリの値はグリッドでは入力できません。"_s.arg(
            q.field(c.dataCol).fieldName());
        const std::pair<const char*, std::function<void()>> writes[] = {
            {"typed", [] { QTest::keyClicks(QApplication::focusWidget(), u"0x0A0B"_s); }},
            {"delete", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete); }},
            {"paste", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier); }},
            {"null", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier); }},
        };
        for (const auto& [how, write] : writes) {
            SCOPED_TRACE(how);
            main->SetMessage(QString());
            write();
            EXPECT_EQ(main->MessageText(), why);
            EXPECT_EQ(q.state(), state);
            EXPECT_EQ(q.field(c.dataCol).asString(), c.stored);
            EXPECT_FALSE(q.modified());
            ASSERT_NE(g->InplaceEditor(), nullptr);
            EXPECT_EQ(g->InplaceEditor()->text(), c.stored);
        }
        if (c.reach == Reach::NewRecord)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_EQ(q.state(), DataSet::State::Browse);
    }
    EXPECT_EQ(frame->qryData.loadedCount(), 1);
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    EXPECT_TRUE(updates().isEmpty());
}

// Two columns of one label are two columns: each shows its own values in both grids and in a
// copied record, and what is typed into one is written to the column it shows (the fourth
// column's n, not b, which the second column of its label shows), by an edit and a new record.
TEST_F(ResultEditOnFreeTds, ColumnsOfOneLabelEachShowAndWriteTheirOwn)
{
    run(kLabels);
    TfraData* frame = window->fraData;
    const auto shown = [frame](bool rows) {
        frame->SetGridType(rows);
        TqvDBGridV* g = rows ? frame->grdData1 : static_cast<TqvDBGridV*>(frame->grdData2);
        QStringList out;
        for (int c = 0; c < g->model()->columnCount() && rows; ++c)
            out << g->model()->index(0, c).data().toString();
        for (int c = 0; c < g->model()->rowCount() && !rows; ++c)
            out << g->model()->index(c, 0).data().toString();
        return out;
    };
    const QStringList sent{u"aa"_s, u"bb"_s, u"pp"_s, u"qq"_s};
    EXPECT_EQ(shown(false), sent);
    EXPECT_EQ(shown(true), sent);
    // The record picked at its indicator and copied with the record menu.
    QHeaderView* indicator = grid()->verticalHeader();
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                      QPoint(4, indicator->sectionViewportPosition(0) + indicator->sectionSize(0) / 2));
    frame->mnuCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), u"aa\tbb\tpp\tqq"_s);

    run(kShared);
    EXPECT_EQ(shown(true), (QStringList{u"1"_s, u"B1"_s, u"A1"_s, u"N1"_s}));
    BoxAnswers answers;   // a refused write would be told in a box
    typeInto(0, 3, u"N9"_s);
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    EXPECT_EQ(updates(), QStringList{countedSql(u"UPDATE [dbo].[t] SET [n] = @P1 WHERE [id] = @P2 AND [n] = @P3"_s)});
    EXPECT_EQ(frame->qryData.cellText(0, 3).toString(), u"N9"_s);
    EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), u"B1"_s);

    frame->btnIns->trigger();
    const int inserted = frame->qryData.insertPosition();
    ASSERT_GE(inserted, 0);
    typeInto(inserted, 0, u"2"_s);
    key(Qt::Key_Return);
    typeInto(inserted, 3, u"Q"_s);
    key(Qt::Key_Return);
    key(Qt::Key_Up);
    QStringList inserts;
    for (const QString& st : server->statements())
        if (st.startsWith(u"INSERT"_s))
            inserts << st;
    EXPECT_EQ(inserts, QStringList{countedSql(u"INSERT INTO [dbo].[t] ([id], [n]) VALUES (@P1, @P2)"_s)});
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
}

// The windows of a connection share its session, and a second SQL window run in master leaves
// it there. An edit of the first window's result, read in Sales, names Sales: it is written to
// the table that was read, not to master's table of the same name; a title click reads the
// result again in Sales. A click on master in the object tree lists master and puts the
// session back, so the edit after it runs where it was read without naming it.
TEST_F(ResultEditOnFreeTds, AnEditNamesTheDatabaseItsResultWasReadIn)
{
    const auto sessionDatabase = [this] { return owner->dmSQLServer()->Connection().session().currentDatabase(); };
    const auto editInSales = [this](const QString& value, const QString& sent) {
        window->subWindow()->mdiArea()->setActiveSubWindow(window->subWindow());
        window->subWindow()->showMaximized();
        BoxAnswers answers;
        typeInto(0, 1, value);
        key(Qt::Key_Return);
        key(Qt::Key_Down);
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
        EXPECT_EQ(updates().constLast(), sent);
        EXPECT_EQ(window->fraData->qryData.cellText(0, 1).toString(), value);
    };

    run(kAliased);
    ASSERT_EQ(window->cmbDatabase->currentText(), u"Sales"_s);
    QPointer<TfrmSQL> other = TfrmSQL::Create(*owner);
    other->cmbDatabase->setCurrentIndex(other->cmbDatabase->findText(u"master"_s));
    other->fraMemo->txtSQL->setText(u"select 2 as b"_s);
    {
        BoxAnswers answers;
        other->actExecExecute();
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    ASSERT_EQ(sessionDatabase(), u"master"_s);
    editInSales(u"X2"_s, countedSql(u"UPDATE [Sales].[dbo].[t] SET [a] = @P1 WHERE [id] = @P2 AND [a] = @P3"_s));
    // A title click reads the result again where it was read, not in master.
    const qsizetype sentBefore = server->statements().size();
    clickTitle(window->fraData, 0);
    const QStringList sorted = server->statements().mid(sentBefore);
    ASSERT_FALSE(sorted.isEmpty());
    EXPECT_EQ(sorted.constFirst().trimmed(), u"use [Sales]"_s);
    EXPECT_TRUE(sorted.contains(kAliased + u"\r\n ORDER BY 1"_s)) << sorted.join(u'\n').toStdString();
    EXPECT_EQ(sessionDatabase(), u"Sales"_s);

    run(kAliased);
    ASSERT_EQ(sessionDatabase(), u"Sales"_s);
    // The object list window in front, as the user brings it there to click its tree.
    auto* listWindow = qobject_cast<QMdiSubWindow*>(owner->parentWidget());
    ASSERT_NE(listWindow, nullptr);
    listWindow->mdiArea()->setActiveSubWindow(listWindow);
    listWindow->showMaximized();
    TqvTreeView* tree = owner->lstTree();
    QTreeWidgetItem* master = tree->topLevelItem(0)->child(0);
    ASSERT_EQ(master->text(0), u"master"_s);
    {
        BoxAnswers answers;
        const qsizetype sentBefore = server->statements().size();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(master).center());
        // The list reads master's objects there, and puts the session back where it was.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QStringList sent = server->statements().mid(sentBefore);
            return !sent.isEmpty() && sent.join(u'\n').contains(u"use [master]"_s)
                && sent.constLast().trimmed() == u"use [Sales]"_s;
        })) << server->statements().mid(sentBefore).join(u'\n').toStdString();
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    ASSERT_EQ(sessionDatabase(), u"Sales"_s);
    editInSales(u"X1"_s, countedSql(u"UPDATE [dbo].[t] SET [a] = @P1 WHERE [id] = @P2 AND [a] = @P3"_s));
    EXPECT_EQ(updates().size(), 2);
}

// Ctrl+C over a selected record gathers it, which posts the edit pending on the current one.
// When the server refuses that edit (a NULL in a column that takes none, after a delete it
// refused too), the refusal is told once and the program goes on: nothing is written a second
// time, the clipboard keeps what it held, and the edit stays for the user to mend or take back.
TEST_F(ResultEditOnFreeTds, ACopyWhosePendingEditTheServerRefusesTellsItOnceAndKeepsTheEdit)
{
    run(kHeld);
    Query& q = window->fraData->qryData;
    BoxAnswers answers{{IDOK}};
    QHeaderView* indicator = grid()->verticalHeader();
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                      QPoint(4, indicator->sectionViewportPosition(0) + indicator->sectionSize(0) / 2));
    ASSERT_EQ(grid()->SelectedRows().Count(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(answers.texts.size(), 2) << answers.texts.join(u'\n').toStdString();
    EXPECT_TRUE(answers.texts[1].contains(u"REFERENCE"_s)) << answers.texts[1].toStdString();
    ASSERT_EQ(q.recordCount(), 2);
    ASSERT_EQ(grid()->SelectedRows().Count(), 1);

    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QApplication::clipboard()->setText(u"before"_s);
    grid()->setFocus();
    ASSERT_EQ(grid()->SelectedIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier);
    ASSERT_EQ(q.state(), DataSet::State::Edit);
    key(Qt::Key_Tab);
    ASSERT_EQ(grid()->SelectedIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(answers.texts.size(), 3) << answers.texts.join(u'\n').toStdString();
    EXPECT_TRUE(answers.texts[2].contains(u"Cannot insert the value NULL"_s)) << answers.texts[2].toStdString();
    EXPECT_EQ(updates().size(), 1);
    EXPECT_EQ(q.state(), DataSet::State::Edit);
    EXPECT_TRUE(q.field(0).isNull());
    EXPECT_EQ(QApplication::clipboard()->text(), u"before"_s);

    // A paste of records posts the edit before anything else: the refusal is told once more,
    // no record is inserted, and no transaction is left open for the paste's records.
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    grid()->setFocus();
    QApplication::clipboard()->setText(u"r3\t3\r\nr4\t4\r\n"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(answers.texts.size(), 4) << answers.texts.join(u'\n').toStdString();
    EXPECT_TRUE(answers.texts[3].contains(u"Cannot insert the value NULL"_s)) << answers.texts[3].toStdString();
    EXPECT_EQ(updates().size(), 2);
    EXPECT_FALSE(server->statements().join(u'\n').contains(u"INSERT"_s));
    EXPECT_FALSE(owner->dmSQLServer()->Connection().inTransaction());
    EXPECT_EQ(q.state(), DataSet::State::Edit);
    EXPECT_EQ(q.recordCount(), 2);
}

// ---- dates ----------------------------------------------------------------------------------
// dbo.dd (id int primary key, d datetime2(0) null, t datetime, o datetimeoffset(7)) holding
// (1, NULL, 2024-01-03 10:00, 2024-05-06 12:34:56.1234567 +09:00), and dbo.de (id int primary
// key, e datetime2(7)) holding years 9999, 1 and 2024.
const QString kDates = u"select id, d, t, o from dbo.dd"_s;
// Sorted in the program: its TOP would pick other rows under an ORDER BY.
const QString kYears = u"select top 3 id, e from dbo.de"_s;
const QString kOldDto = u"2024-05-06 12:34:56.1234567 +09:00"_s;
const QString kYearOne = u"0001-01-01 00:00:00.0000010"_s;

QJsonObject dateCol(const QString& name, const QString& type, int scale = -1)
{
    QJsonObject c = tdsColumn(name, type);
    if (scale >= 0)
        c.insert(u"scale"_s, scale);
    return c;
}

// A counted write of one column of a table keyed by id, and the row it reads back after it.
// `castTo` names the type the old value is cast to (datetime's and smalldatetime's).
void appendWrite(QJsonArray& st, const QString& table, const QString& column, const QJsonValue& value, int id,
                 const QJsonValue& old, const QJsonArray& columns, const QJsonArray& row,
                 const QString& castTo = QString())
{
    const QString name = u'[' + column + u']';
    if (old.isNull()) {
        st.append(update(u"UPDATE [dbo].[%1] SET %2 = :P1 WHERE [id] = :P2 AND %2 IS NULL"_s.arg(table, name),
                         {value, id}));
    } else {
        const QString marker = castTo.isEmpty() ? u":P3"_s : u"CAST(:P3 AS %1)"_s.arg(castTo);
        st.append(update(u"UPDATE [dbo].[%1] SET %2 = :P1 WHERE [id] = :P2 AND %2 = %3"_s.arg(table, name, marker),
                         {value, id, old}));
    }
    QStringList names;
    for (const QJsonValue& c : columns)
        names << u'[' + c.toObject().value(u"name"_s).toString() + u']';
    st.append(QJsonObject{{u"sql"_s, u"SELECT %1 FROM [dbo].[%2] WHERE [id] = :P1"_s.arg(names.join(u", "_s), table)},
                          {u"params"_s, QJsonArray{id}}, {u"once"_s, true},
                          {u"columns"_s, columns}, {u"rows"_s, QJsonArray{row}}});
}

QJsonObject dateFixture()
{
    QJsonObject fx = fixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    const QJsonArray ddColumns{tdsColumn(u"id"_s, u"int"_s), dateCol(u"d"_s, u"datetime2"_s, 0), tdsColumn(u"t"_s, u"datetime"_s),
                               dateCol(u"o"_s, u"datetimeoffset"_s, 7)};
    const QJsonArray deColumns{tdsColumn(u"id"_s, u"int"_s), dateCol(u"e"_s, u"datetime2"_s, 7)};
    const QString oldT = u"2024-01-03 10:00:00"_s;
    st.append(QJsonObject{{u"sql"_s, kDates}, {u"columns"_s, ddColumns},
                          {u"rows"_s, QJsonArray{QJsonArray{1, QJsonValue(), oldT, kOldDto}}}});
    st.append(describeResultEntry(kDates, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"dd"_s, u"id"_s, true},
                                   {u"d"_s, u"datetime2(0)"_s, u"dd"_s, u"d"_s},
                                   {u"t"_s, u"datetime"_s, u"dd"_s, u"t"_s},
                                   {u"o"_s, u"datetimeoffset(7)"_s, u"dd"_s, u"o"_s}}));
    st.append(QJsonObject{{u"sql"_s, kYears}, {u"columns"_s, deColumns},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"9999-12-31 00:00:00"_s}, QJsonArray{2, kYearOne},
                                                 QJsonArray{3, u"2024-01-01 00:00:00"_s}}}});
    st.append(describeResultEntry(kYears, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"de"_s, u"id"_s, true},
                                   {u"e"_s, u"datetime2(7)"_s, u"de"_s, u"e"_s}}));
    const QString early = u"1500-06-01 00:00:00"_s;
    appendWrite(st, u"dd"_s, u"d"_s, early, 1, QJsonValue(), ddColumns, {1, early, oldT, kOldDto});
    const QString picked = u"2024-05-15 12:34:56.1234567 +09:00"_s;
    appendWrite(st, u"dd"_s, u"o"_s, picked, 1, kOldDto, ddColumns, {1, QJsonValue(), oldT, picked});
    const QString typed = u"0001-01-02 00:00:00.0000010"_s;
    appendWrite(st, u"de"_s, u"e"_s, typed, 2, kYearOne, deColumns, {2, typed});
    const QString pickedToday = QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u" 00:00:00.0000010"_s;
    appendWrite(st, u"de"_s, u"e"_s, pickedToday, 2, kYearOne, deColumns, {2, pickedToday});
    // Year 1 and 9999 pasted over themselves: the same instants, as the pasted texts give them.
    appendWrite(st, u"de"_s, u"e"_s, u"0001-01-01 00:00:00.000001"_s, 2, kYearOne, deColumns, {2, kYearOne});
    appendWrite(st, u"de"_s, u"e"_s, u"9999-12-31T00:00:00"_s, 1, u"9999-12-31T00:00:00"_s, deColumns,
                {1, u"9999-12-31 00:00:00"_s});
    fx.insert(u"statements"_s, st);
    QJsonObject keys = fx.value(u"primaryKeys"_s).toObject();
    keys.insert(u"dbo.dd"_s, QJsonArray{u"id"_s});
    keys.insert(u"dbo.de"_s, QJsonArray{u"id"_s});
    fx.insert(u"primaryKeys"_s, keys);
    return fx;
}

class DateEditOnFreeTds : public SqlWindowOnFreeTds {
protected:
    DateEditOnFreeTds() : SqlWindowOnFreeTds(dateFixture()) {}
    explicit DateEditOnFreeTds(const QJsonObject& fx) : SqlWindowOnFreeTds(fx) {}
    void setOptions() override { Option.UpdateMode = true; }

    TfraData* frame() const { return window->fraData; }
    void run(const QString& sql) { runOpening(sql); }
    // A double click on the cell, as a user opens its calendar.
    void openCalendar(int record, int column)
    {
        TqvDBGridV* g = grid();
        const QPoint at = g->visualRect(g->model()->index(record, column)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(frame()->dtpInputDate->Dropped());
    }
    // A click on the day of the open calendar's month, as a user picks it.
    void pickDay(int day)
    {
        auto* days = frame()->dtpInputDate->calendarWidget()->findChild<QTableView*>(u"qt_calendar_calendarview"_s);
        ASSERT_NE(days, nullptr);
        // Row 0 holds the weekdays' names; the month's day comes before the next month's.
        QModelIndex at;
        for (int r = 1; r < days->model()->rowCount() && !at.isValid(); ++r)
            for (int c = 0; c < days->model()->columnCount(); ++c)
                if (days->model()->index(r, c).data().toInt() == day && (r > 1 || day < 20)) {
                    at = days->model()->index(r, c);
                    break;
                }
        ASSERT_TRUE(at.isValid());
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(at).center());
    }
    // Return on a cell's text the field refuses: the text of the one box it shows, answered;
    // the edit is then given up (Esc twice).
    QString refusedReturn()
    {
        BoxAnswers answers;
        key(Qt::Key_Return);
        EXPECT_EQ(answers.texts.size(), 1);
        QApplication::setActiveWindow(main.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        return answers.texts.value(0);
    }
    // Each key to whatever has the focus when it is pressed, as a keyboard sends them.
    static void typeKeys(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    // The values bound to the UPDATE that starts with `prefix`: [type, value] of each.
    QList<QStringList> boundTo(const QString& prefix) const
    {
        for (const QJsonObject& rpc : server->requests(u"rpc"_s)) {
            if (!rpc.value(u"sql"_s).toString().startsWith(prefix))
                continue;
            QList<QStringList> out;
            const QJsonArray params = rpc.value(u"params"_s).toArray();
            for (qsizetype i = 2; i < params.size(); ++i) {
                const QJsonObject p = params[i].toObject();
                out << QStringList{p.value(u"type"_s).toString(), p.value(u"value"_s).toVariant().toString()};
            }
            return out;
        }
        return {};
    }
};

// A date before 1752 typed into the calendar of a datetime2 cell (a NULL one) is written whole,
// as text the server reads into the column's type.
TEST_F(DateEditOnFreeTds, ADateBefore1752TypedIntoTheCalendarIsWrittenWhole)
{
    run(kDates);
    BoxAnswers answers;
    openCalendar(0, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    typeKeys(u"1500-06-01 00:00:00"_s);
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    ASSERT_EQ(updates().size(), 1);
    const QList<QStringList> bound = boundTo(u"UPDATE [dbo].[dd] SET [d]"_s);
    ASSERT_FALSE(bound.isEmpty());
    EXPECT_EQ(bound[0], (QStringList{u"nvarchar"_s, u"1500-06-01T00:00:00"_s}));
    EXPECT_EQ(frame()->qryData.cellText(0, 1).toString(), u"1500-06-01 00:00:00"_s);
}

// Typed into the calendar, a date before a datetime column's first day and text that is no
// date are refused with a word: nothing is written, and the cells keep their values.
TEST_F(DateEditOnFreeTds, TypedTextOutsideTheColumnOrNoDateIsRefusedAndNothingIsWritten)
{
    run(kDates);
    const struct {
        const char* why;
        int column;
        QString typed;
        QString word;
    } cases[] = {
        {"datetime before 1753", 2, u"1700-01-03 10:00:00"_s, u"1753/01/01"_s},
        {"no date", 1, u"2024-13-45 xx"_s, u"正しい日付"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        BoxAnswers answers;
        openCalendar(0, c.column);
        typeKeys(c.typed);
        key(Qt::Key_Return);
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].contains(c.word)) << answers.texts[0].toStdString();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        EXPECT_TRUE(updates().isEmpty());
        EXPECT_TRUE(frame()->qryData.field(1).isNull());
        EXPECT_EQ(frame()->qryData.cellText(0, 2).toString(), u"2024-01-03 10:00:00.000"_s);
    }
}

// A day picked in the calendar of a datetimeoffset cell keeps the value's time to 100 ns and
// its offset: the server reads the instant shown, not the same clock time in UTC.
TEST_F(DateEditOnFreeTds, ADayPickedForADatetimeoffsetKeepsItsOffsetAndSevenDigits)
{
    run(kDates);
    BoxAnswers answers;
    openCalendar(0, 3);
    EXPECT_EQ(frame()->dtpInputDate->dateTime(), QDateTime(QDate(2024, 5, 6), QTime(12, 34, 56), Qt::UTC));
    pickDay(15);
    EXPECT_FALSE(frame()->dtpInputDate->isVisible());
    key(Qt::Key_Down);
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    const QList<QStringList> bound = boundTo(u"UPDATE [dbo].[dd] SET [o]"_s);
    ASSERT_EQ(bound.size(), 3);
    EXPECT_EQ(bound[0], (QStringList{u"nvarchar"_s, u"2024-05-15 12:34:56.1234567 +09:00"_s}));
    EXPECT_EQ(bound[2], (QStringList{u"nvarchar"_s, kOldDto}));
}

// Years before 1000 are dates: shown with four digits as the other rows are, sorted before
// them, and an edit of such a row names it by the value the server holds, so it lands.
TEST_F(DateEditOnFreeTds, ARowOfYearOneShowsSortsAndIsWrittenAsADate)
{
    run(kYears);
    BoxAnswers answers;
    Query& q = frame()->qryData;
    EXPECT_EQ(q.cellText(1, 1).toString(), kYearOne);
    // At midnight, as every row at midnight shows: its date alone.
    EXPECT_EQ(grid()->model()->index(1, 1).data().toString(), u"0001/01/01"_s);

    // The program's sort (the header's click), ascending then descending.
    clickTitle(frame(), 1);
    QStringList order;
    for (int r = 0; r < q.recordCount(); ++r)
        order << q.cellText(r, 0).toString();
    EXPECT_EQ(order, (QStringList{u"2"_s, u"3"_s, u"1"_s}));
    clickTitle(frame(), 1);
    order.clear();
    for (int r = 0; r < q.recordCount(); ++r)
        order << q.cellText(r, 0).toString();
    EXPECT_EQ(order, (QStringList{u"1"_s, u"3"_s, u"2"_s}));
    clickTitle(frame(), 1);
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();

    int row = -1;
    for (int r = 0; r < q.recordCount(); ++r)
        if (q.cellText(r, 0) == u"2"_s)
            row = r;
    ASSERT_GE(row, 0);
    TqvDBGridV* g = grid();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 1)).center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    typeKeys(u"0001-01-02 00:00:00.000001"_s);
    key(Qt::Key_Return);
    key(row == 0 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    const QList<QStringList> bound = boundTo(u"UPDATE [dbo].[de] SET [e]"_s);
    ASSERT_EQ(bound.size(), 3);
    EXPECT_EQ(bound[0][1], u"0001-01-02 00:00:00.000001"_s);
    EXPECT_EQ(bound[2][1], kYearOne);
}

// Under the two-digit year format a cell of year 1 or 9999 copied (Ctrl+C) and pasted over
// itself (Ctrl+V) is written as the day it holds, never as 2001 or 1999: the copied text
// carries every digit of the year and the fraction.
TEST_F(DateEditOnFreeTds, ACellCopiedAndPastedUnderATwoDigitYearIsWrittenAsTheDayItHolds)
{
    Option.DateFormat = u"yy/MM/dd"_s;
    setDateTimeFormats(Option.DateFormat, Option.TimeFormat);
    const auto restore = qScopeGuard([] { setDateTimeFormats(QString(), QString()); });
    run(kYears);
    BoxAnswers answers;
    ASSERT_EQ(grid()->model()->index(1, 1).data().toString(), u"01/01/01"_s);
    for (const int row : {1, 0}) {
        SCOPED_TRACE(row);
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        TqvDBGridV* g = grid();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 1)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        key(row == 0 ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    QStringList written;
    for (const QJsonObject& rpc : server->requests(u"rpc"_s))
        if (rpc.value(u"sql"_s).toString().startsWith(u"UPDATE [dbo].[de] SET [e]"_s))
            written << rpc.value(u"params"_s).toArray().at(2).toObject().value(u"value"_s).toString();
    EXPECT_EQ(written, (QStringList{u"0001-01-01 00:00:00.000001"_s, u"9999-12-31T00:00:00"_s}));
}

// ---- days of every year --------------------------------------------------------------------
// dbo.days (id int primary key, d date, d0 datetime2(0), d3 datetime2(3), o datetimeoffset(7)):
// row i holds the i-th of kDays in every column. The user types the next day of the list over
// each cell in turn: the new value goes in the SET, the old one in the WHERE.
const QString kDaysSql = u"select id, d, d0, d3, o from dbo.days"_s;
const QStringList kDays = {u"0001-01-01"_s, u"0001-01-02"_s, u"0100-01-01"_s, u"1000-01-01"_s, u"1582-10-15"_s,
                           u"1599-12-31"_s, u"1600-01-01"_s, u"1600-02-29"_s, u"1600-03-01"_s, u"9999-12-31"_s};
const QStringList kDayColumns = {u"d"_s, u"d0"_s, u"d3"_s, u"o"_s};

// What a cell of column c (0 to 3) holds on `day`, as first read, or as typed over it.
QString heldOn(int c, const QString& day)
{
    static const QStringList held = {QString(), u" 00:00:00"_s, u" 00:00:00.000"_s, u" 00:00:00.0000000 +00:00"_s};
    return day + held[c];
}
QString typedOn(int c, const QString& day)
{
    static const QStringList typed = {QString(), u" 12:34:56"_s, u" 12:34:56.789"_s, u" 12:34:56.1234567 +09:00"_s};
    return day + typed[c];
}

QJsonObject daysFixture()
{
    QJsonObject fx = fixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    const QJsonArray columns{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"d"_s, u"date"_s), dateCol(u"d0"_s, u"datetime2"_s, 0),
                             dateCol(u"d3"_s, u"datetime2"_s, 3), dateCol(u"o"_s, u"datetimeoffset"_s, 7)};
    QJsonArray rows;
    for (qsizetype i = 0; i < kDays.size(); ++i)
        rows.append(QJsonArray{int(i + 1), heldOn(0, kDays[i]), heldOn(1, kDays[i]), heldOn(2, kDays[i]),
                               heldOn(3, kDays[i])});
    st.append(QJsonObject{{u"sql"_s, kDaysSql}, {u"columns"_s, columns}, {u"rows"_s, rows}});
    st.append(describeResultEntry(kDaysSql, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"days"_s, u"id"_s, true},
                                   {u"d"_s, u"date"_s, u"days"_s, u"d"_s},
                                   {u"d0"_s, u"datetime2(0)"_s, u"days"_s, u"d0"_s},
                                   {u"d3"_s, u"datetime2(3)"_s, u"days"_s, u"d3"_s},
                                   {u"o"_s, u"datetimeoffset(7)"_s, u"days"_s, u"o"_s}}));
    // The server writes a row only when it reads the WHERE's old value as the day the row holds;
    // any other value finds no row.
    for (qsizetype i = 0; i < kDays.size(); ++i) {
        const QString next = kDays[(i + 1) % kDays.size()];
        QJsonArray row{int(i + 1), heldOn(0, kDays[i]), heldOn(1, kDays[i]), heldOn(2, kDays[i]), heldOn(3, kDays[i])};
        for (int c = 0; c < 4; ++c) {
            row[c + 1] = typedOn(c, next);
            appendWrite(st, u"days"_s, kDayColumns[c], typedOn(c, next), int(i + 1), heldOn(c, kDays[i]), columns, row);
        }
    }
    for (const QString& column : kDayColumns) {
        QJsonObject none =
            countedWriteEntry(u"UPDATE [dbo].[days] SET [%1] = :P1 WHERE [id] = :P2 AND [%1] = :P3"_s.arg(column), {}, 0);
        none.remove(u"params"_s);
        none.remove(u"once"_s);
        st.append(none);
    }
    fx.insert(u"statements"_s, st);
    QJsonObject keys = fx.value(u"primaryKeys"_s).toObject();
    keys.insert(u"dbo.days"_s, QJsonArray{u"id"_s});
    fx.insert(u"primaryKeys"_s, keys);
    return fx;
}

// The calendar cannot show year 1: it opens on today without text, and today picked there
// (the day it already holds) is written with the cell's time of day and fraction.
TEST_F(DateEditOnFreeTds, ADayPickedOnTheCalendarOfYearOneIsWritten)
{
    run(kYears);
    BoxAnswers answers;
    ASSERT_EQ(frame()->qryData.cellText(1, 1).toString(), kYearOne);
    openCalendar(1, 1);
    EXPECT_TRUE(frame()->dtpInputDate->Blank());
    EXPECT_EQ(frame()->dtpInputDate->date(), QDate::currentDate());
    pickDay(QDate::currentDate().day());
    EXPECT_FALSE(frame()->dtpInputDate->isVisible());
    key(Qt::Key_Up);
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    ASSERT_EQ(updates().size(), 1);
    const QList<QStringList> bound = boundTo(u"UPDATE [dbo].[de] SET [e]"_s);
    ASSERT_EQ(bound.size(), 3);
    EXPECT_EQ(bound[0][1], QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u" 00:00:00.0000010"_s);
    EXPECT_EQ(bound[2][1], kYearOne);
}

// ---- dates in a time zone with daylight saving --------------------------------------------
// dbo.dz (id int primary key, t datetime, s smalldatetime, d datetime2(7), o datetimeoffset(7))
// holding two rows at 2024-03-09 02:30, the day before New York's clocks skip 02:00 to 03:00.
const QString kZoned = u"select id, t, s, d, o from dbo.dz"_s;
const QString kSkipped = u"2024-03-10 02:30:00"_s;

struct ZonedColumn {
    QString name;
    QString type;
    QString held;      // as the server holds the rows' values
    QString typed;     // what a user types for 2024-03-10 02:30
    QString written;   // what the server must receive for it
    QString picked;    // what it must receive for 10 March picked in the calendar
};

const std::vector<ZonedColumn>& zonedColumns()
{
    static const std::vector<ZonedColumn> columns{
        {u"t"_s, u"datetime"_s, u"2024-03-09 02:30:00"_s, kSkipped, kSkipped, kSkipped},
        // The column keeps minutes only: hours and minutes are typed.
        {u"s"_s, u"smalldatetime"_s, u"2024-03-09 02:30:00"_s, u"2024-03-10 02:30"_s, kSkipped, kSkipped},
        {u"d"_s, u"datetime2(7)"_s, u"2024-03-09 02:30:00.0000000"_s, kSkipped, kSkipped,
         u"2024-03-10 02:30:00.0000000"_s},
        // Typed without an offset, the value keeps the one it held.
        {u"o"_s, u"datetimeoffset(7)"_s, u"2024-03-09 02:30:00.0000000 -05:00"_s, kSkipped,
         u"2024-03-10 02:30:00.000 -05:00"_s, u"2024-03-10 02:30:00.0000000 -05:00"_s},
    };
    return columns;
}

// Row 1 takes the typed values column by column, row 2 the picked ones; each write reads its
// row back as the server then holds it.
QJsonObject zonedFixture()
{
    QJsonObject fx = fixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    QJsonArray columns{tdsColumn(u"id"_s, u"int"_s)};
    std::vector<DescribedColumn> described{{u"id"_s, u"int"_s, u"dz"_s, u"id"_s, true}};
    QJsonArray held;
    for (const ZonedColumn& c : zonedColumns()) {
        const qsizetype paren = c.type.indexOf(u'(');
        columns.append(paren < 0 ? tdsColumn(c.name, c.type) : dateCol(c.name, c.type.left(paren), 7));
        described.push_back({c.name, c.type, u"dz"_s, c.name});
        held.append(c.held);
    }
    QJsonArray first{1}, second{2};
    for (const QJsonValue& v : held) {
        first.append(v);
        second.append(v);
    }
    st.append(QJsonObject{{u"sql"_s, kZoned}, {u"columns"_s, columns}, {u"rows"_s, QJsonArray{first, second}}});
    st.append(describeResultEntry(kZoned, u"Sales"_s, u"dbo"_s, described));
    for (const int id : {1, 2}) {
        QJsonArray row = id == 1 ? first : second;
        for (qsizetype i = 0; i < qsizetype(zonedColumns().size()); ++i) {
            const ZonedColumn& c = zonedColumns()[size_t(i)];
            const QString value = id == 1 ? c.written : c.picked;
            row[i + 1] = value;
            // datetime and smalldatetime compare the old value in their own steps (the driver
            // names both datetime; a smalldatetime's column size tells it).
            const bool cast = c.type == u"datetime"_s || c.type == u"smalldatetime"_s;
            appendWrite(st, u"dz"_s, c.name, value, id, c.held, columns, row, cast ? c.type : QString());
        }
    }
    fx.insert(u"statements"_s, st);
    QJsonObject keys = fx.value(u"primaryKeys"_s).toObject();
    keys.insert(u"dbo.dz"_s, QJsonArray{u"id"_s});
    fx.insert(u"primaryKeys"_s, keys);
    return fx;
}

class DaysOfEveryYearOnFreeTds : public DateEditOnFreeTds {
protected:
    DaysOfEveryYearOnFreeTds() : DateEditOnFreeTds(daysFixture()) {}
};

// Every day from year 1 to 9999, on date, datetime2(0), datetime2(3) and datetimeoffset columns,
// typed over a cell holding another such day, lands: the server reads the typed day in the SET
// and the held day in the WHERE as they are (the driver, converting a date itself, moved days
// before 1600-03-01 and found no row), no box is shown, and the grid shows what was typed.
TEST_F(DaysOfEveryYearOnFreeTds, ADayOfAnyYearTypedOverAnotherIsWrittenAndFindsItsRow)
{
    run(kDaysSql);
    BoxAnswers answers;
    Query& q = frame()->qryData;
    ASSERT_EQ(q.recordCount(), kDays.size());
    TqvDBGridV* g = grid();
    for (qsizetype i = 0; i < kDays.size(); ++i) {
        const QString next = kDays[(i + 1) % kDays.size()];
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE((kDays[i] + u" → "_s + typedOn(c, next) + u" in "_s + kDayColumns[c]).toStdString());
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                              g->visualRect(g->model()->index(int(i), c + 1)).center());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), typedOn(c, next));
            key(Qt::Key_Return);
            key(i + 1 < kDays.size() ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
            answers.texts.clear();
            ASSERT_EQ(q.state(), DataSet::State::Browse);
        }
    }
    EXPECT_EQ(updates().size(), 4 * kDays.size());
    for (qsizetype i = 0; i < kDays.size(); ++i) {
        const QString next = kDays[(i + 1) % kDays.size()];
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(q.cellText(int(i), c + 1).toString(), typedOn(c, next));
    }
}

// An offset typed into a datetime2(3) cell is refused with a word naming the column's type:
// the server would drop it and write the clock time as if it were the column's own.
TEST_F(DaysOfEveryYearOnFreeTds, AnOffsetTypedIntoADatetime2IsRefusedAndNothingIsSent)
{
    run(kDaysSql);
    const size_t before = server->requests().size();
    typeInto(0, 3, u"2024-05-15T10:00:00+09:00"_s);
    EXPECT_EQ(refusedReturn(), u"'2024-05-15T10:00:00+09:00' は datetime2(3) 型の値として正しくありません。"
                               "datetime2(3) 型はタイムゾーンのオフセット (+09:00) を持てません。"_s);
    EXPECT_EQ(frame()->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(frame()->qryData.cellText(0, 3).toString(), heldOn(2, kDays[0]));
    EXPECT_TRUE(updates().isEmpty());
    EXPECT_EQ(server->requests().size(), before);
}

// The program run in New York's time zone, set for the test alone.
class DateEditInNewYork : public DateEditOnFreeTds {
protected:
    DateEditInNewYork() : DateEditOnFreeTds(zonedFixture()) {}
    void SetUp() override
    {
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_zone = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        tzset();
        // Proof that the zone took: its clocks skip this half hour.
        ASSERT_FALSE(QDateTime(QDate(2024, 3, 10), QTime(2, 30)).isValid());
        DateEditOnFreeTds::SetUp();
    }
    void TearDown() override
    {
        DateEditOnFreeTds::TearDown();
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    QByteArray m_zone;
};

// A date and time New York's clocks skip is a date and time like any other for SQL Server:
// typed into each kind of date-time cell it is written as typed, never refused nor moved by
// the machine's zone.
TEST_F(DateEditInNewYork, ADayTheClocksSkipIsWrittenAsTyped)
{
    run(kZoned);
    BoxAnswers answers;
    TqvDBGridV* g = grid();
    for (int i = 0; i < int(zonedColumns().size()); ++i) {
        const ZonedColumn& c = zonedColumns()[size_t(i)];
        SCOPED_TRACE(c.type.toStdString());
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, i + 1)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeKeys(c.typed);
        key(Qt::Key_Return);
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
        key(Qt::Key_Down);
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
        EXPECT_EQ(updates().size(), i + 1);
    }
    EXPECT_EQ(updates().size(), zonedColumns().size());
    for (int i = 0; i < int(zonedColumns().size()); ++i)
        EXPECT_TRUE(frame()->qryData.cellText(0, i + 1).toString().startsWith(kSkipped))
            << frame()->qryData.cellText(0, i + 1).toString().toStdString();
}

// Picked in the calendar of a cell holding 2024-03-09 02:30, 10 March is written with the
// cell's own time (and a datetimeoffset's own offset), not the time New York's clocks show.
TEST_F(DateEditInNewYork, ADayTheClocksSkipIsWrittenAsPicked)
{
    run(kZoned);
    BoxAnswers answers;
    for (int i = 0; i < int(zonedColumns().size()); ++i) {
        const ZonedColumn& c = zonedColumns()[size_t(i)];
        SCOPED_TRACE(c.type.toStdString());
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        openCalendar(1, i + 1);
        pickDay(10);
        EXPECT_FALSE(frame()->dtpInputDate->isVisible());
        key(Qt::Key_Up);
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
        EXPECT_EQ(updates().size(), i + 1);
    }
    EXPECT_EQ(updates().size(), zonedColumns().size());
    for (int i = 0; i < int(zonedColumns().size()); ++i)
        EXPECT_TRUE(frame()->qryData.cellText(1, i + 1).toString().startsWith(kSkipped))
            << frame()->qryData.cellText(1, i + 1).toString().toStdString();
}

// The table of dates in the machine's own zone.
class ZonedTableOnFreeTds : public DateEditOnFreeTds {
protected:
    ZonedTableOnFreeTds() : DateEditOnFreeTds(zonedFixture()) {}

    // The two roads a text takes into the current cell.
    static void typeText(const QString& text) { typeIntoFocus(text); }
    static void pasteText(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    }

    // 2024-03-10 02:30 (New York's offset for the datetimeoffset) in texts typed into each
    // date-time cell of the first row and pasted into the second's: each is written as that
    // instant, sent in the form the server reads the same under every language.
    void expectSkippedHalfHourWritten(const QStringList& typedTexts, const QStringList& pastedTexts)
    {
        run(kZoned);
        QList<QStringList> typed;
        ASSERT_NO_FATAL_FAILURE(writeEach(0, typedTexts, typeText, typed));
        EXPECT_EQ(typed, (QList<QStringList>{{u"2024-03-10T02:30:00"_s}, {u"2024-03-10T02:30:00"_s},
                                            {u"2024-03-10T02:30:00"_s}, {u"2024-03-10 02:30:00.000 -05:00"_s}}));
        QList<QStringList> pasted;
        ASSERT_NO_FATAL_FAILURE(writeEach(1, pastedTexts, pasteText, pasted));
        EXPECT_EQ(pasted, (QList<QStringList>{{u"2024-03-10T02:30:00"_s}, {u"2024-03-10T02:30:00"_s},
                                             {u"2024-03-10T02:30:00"_s}, {u"2024-03-10 02:30:00.0000000 -05:00"_s}}));
        EXPECT_EQ(updates().size(), 8);
    }

    // The record's cell of each date-time column in turn gets its text by `write`, and the row
    // is left; `sent` gets what each column's UPDATE of that record sent for the new value.
    void writeEach(int record, const QStringList& texts, const std::function<void(const QString&)>& write,
                   QList<QStringList>& sent)
    {
        BoxAnswers answers;
        TqvDBGridV* g = grid();
        for (int i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(texts[i].toStdString());
            QApplication::setActiveWindow(main.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                              g->visualRect(g->model()->index(record, i + 1)).center());
            write(texts[i]);
            key(Qt::Key_Return);
            ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
            key(record == 0 ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
            const QString column = zonedColumns()[size_t(i)].name;
            QStringList values;   // sp_executesql's statement and declarations come first
            for (const QJsonObject& rpc : server->requests(u"rpc"_s)) {
                const QJsonArray params = rpc.value(u"params"_s).toArray();
                if (rpc.value(u"sql"_s).toString().startsWith(u"UPDATE [dbo].[dz] SET [%1]"_s.arg(column))
                    && params.at(3).toObject().value(u"value"_s).toVariant().toInt() == record + 1)
                    values << params.at(2).toObject().value(u"value"_s).toString();
            }
            sent << values;
        }
    }
};

// ISO 8601 with a "T", as logs, JSON and this program's own statements write a date, typed or
// pasted into each kind of date-time cell, is written as the date and time it names, sent in
// the form the server reads the same under every language.
TEST_F(ZonedTableOnFreeTds, AnIsoDateWithATTypedOrPastedIsWritten)
{
    expectSkippedHalfHourWritten(
        {u"2024-03-10T02:30:00"_s, u"2024-03-10T02:30"_s, u"2024-03-10T02:30:00"_s, u"2024-03-10T02:30:00"_s},
        {u"2024-03-10T02:30:00"_s, u"2024-03-10T02:30:00"_s, u"2024-03-10T02:30:00.0000000"_s,
         u"2024-03-10T02:30:00.0000000-05:00"_s});
}

// The forms people type, typed or pasted into each kind of date-time cell, are the date and
// time they name: a one-digit month, day or hour, "/", "-" or "." between the date's parts,
// no seconds, "yyyy年M月d日", full-width digits and an offset without its colon.
TEST_F(ZonedTableOnFreeTds, TheFormsPeopleTypeAreWrittenAsTheInstantTheyName)
{
    expectSkippedHalfHourWritten(
        {u"2024/3/10 2:30"_s, u"２０２４年３月１０日 ２:３０"_s, u"2024-3-10T2:30:00"_s, u"2024.3.10 2:30 -0500"_s},
        {u"2024年3月10日2:30:00"_s, u"2024-3-10 2:30"_s, u"２０２４／０３／１０　０２：３０"_s,
         u"2024-03-10 02:30:00.0000000-0500"_s});
}

// A smalldatetime cell, which the driver names datetime, takes its own dates only: a day a
// datetime holds but it does not is refused with a word naming its range, before anything is
// sent, and the cell keeps its value.
TEST_F(ZonedTableOnFreeTds, ASmalldatetimeOutsideItsOwnRangeIsRefusedBeforeAnythingIsSent)
{
    run(kZoned);
    const size_t before = server->requests().size();
    for (const QString& typed : {u"2079-06-07"_s, u"1899-12-31 23:59"_s, u"2079-06-06T23:59:30"_s}) {
        SCOPED_TRACE(typed.toStdString());
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        BoxAnswers answers;
        typeInto(0, 2, typed);
        key(Qt::Key_Return);
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].contains(u"smalldatetime"_s) && answers.texts[0].contains(u"2079/06/06"_s))
            << answers.texts[0].toStdString();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        EXPECT_EQ(frame()->qryData.state(), DataSet::State::Browse);
        EXPECT_EQ(frame()->qryData.cellText(0, 2).toString(), u"2024-03-09 02:30:00"_s);
    }
    EXPECT_TRUE(updates().isEmpty());
    EXPECT_EQ(server->requests().size(), before);
}

// A date its column would hold only as another instant is refused with a word naming the
// column's type and its rule, typed or pasted, in either grid: nothing is sent and the cell
// keeps its value. The server would write .999 on 31 December as the next year, 23:59:30 in a
// smalldatetime as the next day, drop an offset from a datetime2 and refuse text after a date
// only once the statement has run.
TEST_F(ZonedTableOnFreeTds, ADateTheColumnWouldRoundOrStripIsRefusedInBothGridsAndNothingIsSent)
{
    run(kZoned);
    const size_t before = server->requests().size();
    expectRefusedInBothGrids({
        {1, u"2024-12-31 23:59:59.999"_s,
         u"'2024-12-31 23:59:59.999' は datetime 型の値として正しくありません。datetime 型の秒の端数は .000、.003、.007"_s},
        {2, u"2024-12-31 23:59:30"_s, u"smalldatetime 型は分単位の値のため、秒は 00 です。"_s},
        {3, u"2024-05-15T10:00:00+09:00"_s, u"datetime2(7) 型はタイムゾーンのオフセット (+09:00) を持てません。"_s},
        {3, u"2024-08-02 10:11:00-02-16"_s, u"日付と時刻のあとの '-02-16' は読めません。"_s},
        // text after a fraction goes with the text, never with the fraction alone
        {1, u"2024-05-06 07:08:09.123 UTC"_s, u"日付と時刻のあとの ' UTC' は読めません。"_s},
        {1, u"2024-05-06 07:08:09.5 +0900"_s, u"datetime 型はタイムゾーンのオフセット (+09:00) を持てません。"_s},
        {3, u"2024-05-06 07:08:09.123 abc"_s, u"日付と時刻のあとの ' abc' は読めません。"_s},
        {4, u"2024-05-06 17:08:17.670319bad"_s, u"日付と時刻のあとの 'bad' は読めません。"_s},
    });
    EXPECT_TRUE(updates().isEmpty());
    EXPECT_EQ(server->requests().size(), before);
}

// The calendar's typed seconds meet the same rule: a smalldatetime holds whole minutes, and
// 23:59:30 would be written as the next day.
TEST_F(ZonedTableOnFreeTds, SecondsTypedIntoTheCalendarOfASmalldatetimeAreRefused)
{
    run(kZoned);
    openCalendar(0, 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    typeKeys(u"2024-12-31 23:59:30"_s);
    const QString said = refusedReturn();
    EXPECT_TRUE(said.contains(u"smalldatetime 型は分単位の値のため、秒は 00 です。"_s)) << said.toStdString();
    EXPECT_EQ(frame()->qryData.cellText(0, 2).toString(), u"2024-03-09 02:30:00"_s);
    EXPECT_TRUE(updates().isEmpty());
}

} // namespace

} // namespace fsql_resultedit_test

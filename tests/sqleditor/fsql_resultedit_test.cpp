// Typing into the SQL window's result on FreeTDS against the loopback TDS test server: an
// edited cell is written to the column it shows, never to the column its label names, and a
// result with nothing of its own to write says so at the edit toggle.
#include "controls/qvcomctrls.h"
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_h.h"
#include "controls/rdata.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/db/dbsqltext.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject_list_sql.h"
#include "shell/fobject.h"
#include "sqleditor/fsql.h"
#include "support/describefixture.h"
#include "fsql_tds_test.h"
#include "sqleditor_boxes_test.h"

#include <QAction>
#include <QApplication>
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
#include <QTest>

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

QJsonObject col(const QString& name, const QString& type)
{
    return QJsonObject{{u"name"_s, name}, {u"type"_s, type}};
}

QJsonObject result(const QString& sql, const QJsonArray& columns, const QJsonArray& row)
{
    return QJsonObject{{u"sql"_s, sql}, {u"columns"_s, columns}, {u"rows"_s, QJsonArray{row}}};
}

QJsonObject update(const QString& sql, const QJsonArray& params)
{
    return QJsonObject{{u"sql"_s, sql}, {u"params"_s, params}, {u"once"_s, true}, {u"rowsAffected"_s, 1}};
}

// The row a write reads back (or its OUTPUT), once: nvarchar columns after an int id.
QJsonObject readBack(const QString& sql, const QJsonArray& params, const QStringList& names, const QJsonArray& row)
{
    QJsonArray columns;
    for (const QString& n : names)
        columns.append(col(n, n == u"id"_s ? u"int"_s : u"nvarchar"_s));
    return QJsonObject{{u"sql"_s, sql}, {u"params"_s, params}, {u"once"_s, true}, {u"columns"_s, columns},
                       {u"rows"_s, QJsonArray{row}}};
}

// The SQL window's own fixture, with dbo.t (id int primary key, a, b, n nvarchar(10)) holding
// (1, 'A1', 'B1', 'N1') and dbo.t2 (id int identity primary key, c AS id * 2) in Sales.
QJsonObject fixture()
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fsql-tds.json"_s);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject fx = QJsonDocument::fromJson(f.readAll()).object();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    const DescribedColumn id{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true};
    const DescribedColumn hiddenId{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true, false, false, true};
    st.append(result(kAliased, {col(u"id"_s, u"int"_s), col(u"b"_s, u"nvarchar"_s)}, {1, u"A1"_s}));
    st.append(describeResultEntry(kAliased, u"Sales"_s, u"dbo"_s, {id, {u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}}));
    const QString readIdA = u"SELECT [id], [a] FROM [dbo].[t] WHERE [id] = :P1"_s;
    st.append(update(u"UPDATE [dbo].[t] SET [a] = :P1 WHERE [id] = :P2"_s, {u"X1"_s, 1}));
    st.append(readBack(readIdA, {1}, {u"id"_s, u"a"_s}, {1, u"X1"_s}));
    st.append(result(kSwapped, {col(u"b"_s, u"nvarchar"_s), col(u"a"_s, u"nvarchar"_s)}, {u"A1"_s, u"B1"_s}));
    st.append(describeResultEntry(kSwapped, u"Sales"_s, u"dbo"_s,
                                  {{u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"b"_s},
                                   hiddenId}));
    st.append(readBack(u"UPDATE [dbo].[t] SET [b] = :P1 OUTPUT inserted.[a], inserted.[b] WHERE [a] = :P2 AND [b] = :P3"_s,
                       {u"Y1"_s, u"A1"_s, u"B1"_s}, {u"a"_s, u"b"_s}, {u"A1"_s, u"Y1"_s}));
    st.append(result(kExpression,
                     {col(u"id"_s, u"int"_s),
                      QJsonObject{{u"name"_s, u"amt"_s}, {u"type"_s, u"decimal"_s}, {u"precision"_s, 10}, {u"scale"_s, 2}}},
                     {1, u"1.25"_s}));
    st.append(describeResultEntry(kExpression, u"Sales"_s, u"dbo"_s, {id, {u"amt"_s, u"decimal(10,2)"_s, QString(), QString()}}));
    st.append(result(kJoin, {col(u"id"_s, u"int"_s), col(u"name"_s, u"nvarchar"_s)}, {1, u"N"_s}));
    st.append(result(kComputed,
                     {QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}, {u"identity"_s, true}}, col(u"c"_s, u"int"_s)},
                     {1, 2}));
    st.append(describeResultEntry(kComputed, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"t2"_s, u"id"_s, true, true},
                                   {u"c"_s, u"int"_s, u"t2"_s, u"c"_s, false, false, true}}));
    st.append(result(kLabels,
                     {col(u"x"_s, u"varchar"_s), col(u"x"_s, u"varchar"_s), col(u"y"_s, u"varchar"_s),
                      col(u"y"_s, u"varchar"_s)},
                     {u"aa"_s, u"bb"_s, u"pp"_s, u"qq"_s}));
    st.append(result(kShared,
                     {col(u"id"_s, u"int"_s), col(u"a"_s, u"nvarchar"_s), col(u"b"_s, u"nvarchar"_s),
                      col(u"a"_s, u"nvarchar"_s)},
                     {1, u"B1"_s, u"A1"_s, u"N1"_s}));
    st.append(describeResultEntry(kShared, u"Sales"_s, u"dbo"_s,
                                  {id, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"b"_s},
                                   {u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"n"_s}}));
    const QString readShared = u"SELECT [id], [b], [a], [n] FROM [dbo].[t] WHERE [id] = :P1"_s;
    st.append(update(u"UPDATE [dbo].[t] SET [n] = :P1 WHERE [id] = :P2"_s, {u"N9"_s, 1}));
    st.append(readBack(readShared, {1}, {u"id"_s, u"b"_s, u"a"_s, u"n"_s}, {1, u"B1"_s, u"A1"_s, u"N9"_s}));
    st.append(update(u"INSERT INTO [dbo].[t] ([id], [n]) VALUES (:P1, :P2)"_s, {2, u"Q"_s}));
    st.append(readBack(readShared, {2}, {u"id"_s, u"b"_s, u"a"_s, u"n"_s}, {2, QJsonValue(), QJsonValue(), u"Q"_s}));
    // After another window moved the session to master: the edit names Sales, and the key
    // of Sales's table is read from Sales's catalog.
    st.append(update(u"UPDATE [Sales].[dbo].[t] SET [a] = :P1 WHERE [id] = :P2"_s, {u"X2"_s, 1}));
    st.append(readBack(u"SELECT [id], [a] FROM [Sales].[dbo].[t] WHERE [id] = :P1"_s, {1}, {u"id"_s, u"a"_s}, {1, u"X2"_s}));

    st.append(result(kAliased + u"\r\n ORDER BY 1"_s, {col(u"id"_s, u"int"_s), col(u"b"_s, u"nvarchar"_s)}, {1, u"X2"_s}));
    st.append(describeResultEntry(kAliased + u"\r\n ORDER BY 1"_s, u"Sales"_s, u"dbo"_s,
                                  {id, {u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}}));
    st.append(QJsonObject{{u"sql"_s, keyColumnsSql(u"Sales"_s, 15)},
                          {u"params"_s, QJsonArray{u"[Sales].[dbo].[t]"_s}},
                          {u"columns"_s, QJsonArray{col(u"name"_s, u"nvarchar"_s)}},
                          {u"rows"_s, QJsonArray{QJsonArray{u"id"_s}}}});
    // The object list of master, as a click on master in the tree reads it: empty.
    ObjectListRequest masterList;
    masterList.server = ServerKind{15, false};
    masterList.database = u"master"_s;
    QJsonArray listColumns;
    for (const QString& name : {u"type"_s, u"name"_s, u"db"_s, u"owner"_s, u"type2"_s, u"created"_s, u"comment"_s, u"extra"_s})
        listColumns.append(col(name, u"nvarchar"_s));
    st.append(QJsonObject{{u"sql"_s, ObjectListStatement(ObjectListBranchFor(u"%"_s, false, masterList.server), masterList)},
                          {u"columns"_s, listColumns}, {u"rows"_s, QJsonArray{}}});
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.t"_s, QJsonArray{u"id"_s}}, {u"dbo.t2"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class ResultEditOnFreeTds : public SqlWindowOnFreeTds {
protected:
    ResultEditOnFreeTds() : SqlWindowOnFreeTds(fixture()) {}
    void setOptions() override { Option.UpdateMode = true; }

    void run(const QString& sql)
    {
        window->fraMemo->txtSQL->setText(sql);
        BoxAnswers answers;
        window->actExecExecute();
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
        ASSERT_TRUE(window->fraData->qryData.isOpen());
    }
};

TEST_F(ResultEditOnFreeTds, AnAliasedCellIsWrittenToTheColumnItShows)
{
    run(kAliased);
    typeInto(0, 1, u"X1"_s);
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    EXPECT_EQ(updates(), QStringList{u"UPDATE [dbo].[t] SET [a] = @P1 WHERE [id] = @P2"_s});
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
    EXPECT_EQ(updates(), QStringList{u"UPDATE [dbo].[t] SET [n] = @P1 WHERE [id] = @P2"_s});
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
    EXPECT_EQ(inserts, QStringList{u"INSERT INTO [dbo].[t] ([id], [n]) VALUES (@P1, @P2)"_s});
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
    editInSales(u"X2"_s, u"UPDATE [Sales].[dbo].[t] SET [a] = @P1 WHERE [id] = @P2"_s);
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
    editInSales(u"X1"_s, u"UPDATE [dbo].[t] SET [a] = @P1 WHERE [id] = @P2"_s);
    EXPECT_EQ(updates().size(), 2);
}

} // namespace

} // namespace fsql_resultedit_test

// Typing into the SQL window's result on FreeTDS against the loopback TDS test server: an
// edited cell is written to the column it shows, never to the column its label names, and a
// result with nothing of its own to write says so at the edit toggle.
#include "support/describefixture.h"
#include "fsql_tds_test.h"
#include "sqleditor_boxes_test.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

// The SQL window's own fixture, with dbo.t (id int primary key, a, b nvarchar(10)) holding
// (1, 'A1', 'B1') and dbo.t2 (id int identity primary key, c AS id * 2) in Sales.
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
    st.append(update(u"UPDATE [dbo].[t] SET [a] = :P1 WHERE [id] = :P2"_s, {u"X1"_s, 1}));
    st.append(result(kSwapped, {col(u"b"_s, u"nvarchar"_s), col(u"a"_s, u"nvarchar"_s)}, {u"A1"_s, u"B1"_s}));
    st.append(describeResultEntry(kSwapped, u"Sales"_s, u"dbo"_s,
                                  {{u"b"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"b"_s},
                                   hiddenId}));
    st.append(update(u"UPDATE [dbo].[t] SET [b] = :P1 WHERE [a] = :P2 AND [b] = :P3"_s, {u"Y1"_s, u"A1"_s, u"B1"_s}));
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
    EXPECT_EQ(updates().value(1), u"UPDATE [dbo].[t] SET [b] = @P1 WHERE [a] = @P2 AND [b] = @P3"_s);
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
// column to write: the edit toggle says so and goes up.
TEST_F(ResultEditOnFreeTds, AResultWithNothingToWriteSaysSoAtTheToggle)
{
    for (const QString& sql : {kJoin, kComputed}) {
        SCOPED_TRACE(sql.toStdString());
        window->fraData->btnUpdate->setChecked(false);
        run(sql);
        BoxAnswers answers;
        window->fraData->btnUpdate->trigger();
        EXPECT_EQ(answers.texts, QStringList{u"この結果セットには書き込み出来ません。"_s});
        EXPECT_FALSE(window->fraData->btnUpdate->isChecked());
        EXPECT_TRUE(window->fraData->qryData.readOnly());
    }
    EXPECT_TRUE(updates().isEmpty());
}

} // namespace

} // namespace fsql_resultedit_test

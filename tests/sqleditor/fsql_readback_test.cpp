// A row of the SQL window's result after an insert or an update is the row the server stored,
// read back on FreeTDS from the loopback TDS test server, which answers as SQL Server does
// (a default, an identity, a trigger's change): the next edit or delete of it names that row
// and no other, or is refused with the reason while the row could not be read back.
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_edit.h"
#include "controls/rdata.h"
#include "support/describefixture.h"
#include "support/writefixture.h"
#include "fsql_tds_test.h"
#include "sqleditor_boxes_test.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace fsql_readback_test {

using namespace Qt::StringLiterals;

namespace {

// dbo.h (a nvarchar(10), n int default 5), no key, holding (z, NULL) and (y, 1).
const QString kKeyless = u"select * from dbo.h"_s;
// dbo.g (a nvarchar(10), changed int), no key, with an AFTER UPDATE trigger that sets
// changed = changed + 1; holding (r1, 1).
const QString kTriggered = u"select * from dbo.g"_s;
// dbo.k (id int identity primary key, a nvarchar(10), n int default 5) holding (1, a1, NULL),
// with an AFTER INSERT trigger that returns a result ("select 1 as seen").
const QString kIdentity = u"select * from dbo.k"_s;
// dbo.d (id int primary key, dt datetime2(7), tm time(7), dto datetimeoffset(7),
// amt decimal(38,10)) holding one row of zeros.
const QString kPrecise = u"select * from dbo.d"_s;

// A value typed into a column of dbo.d, as the server receives it and stores it.
struct TypedValue {
    const char* why;
    int column;
    QString typed;
    QString sent;
    QString stored;   // as the server sends it back
    QString edited;   // what the cell's editor offers afterwards
};

const TypedValue kTypedValues[] = {
    {"datetime2(7)", 1, u"2023-05-06 10:11:12.1234567"_s, u"2023-05-06 10:11:12.1234567"_s,
     u"2023-05-06 10:11:12.1234567"_s, u"2023/05/06 10:11:12.1234567"_s},
    {"datetime2(7) in the shown format", 1, u"2023/05/07 10:11:12.7654321"_s, u"2023-05-07 10:11:12.7654321"_s,
     u"2023-05-07 10:11:12.7654321"_s, u"2023/05/07 10:11:12.7654321"_s},
    {"time(7)", 2, u"10:11:12.1234567"_s, u"10:11:12.1234567"_s, u"10:11:12.1234567"_s, u"10:11:12.1234567"_s},
    // Typed without its offset, it keeps the one the cell held.
    {"datetimeoffset(7) without its offset", 3, u"2023-05-06 10:11:12.1234567"_s, u"2023-05-06 10:11:12.1234567 +00:00"_s,
     u"2023-05-06 10:11:12.1234567 +00:00"_s, u"2023-05-06 10:11:12.1234567 +00:00"_s},
    {"decimal(38,10)", 4, u"1234567890123456789012345678.0123456789"_s, u"1234567890123456789012345678.0123456789"_s,
     u"1234567890123456789012345678.0123456789"_s, u"1234567890123456789012345678.0123456789"_s},
};

QJsonArray preciseColumns()
{
    return QJsonArray{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                      QJsonObject{{u"name"_s, u"dt"_s}, {u"type"_s, u"datetime2"_s}},
                      QJsonObject{{u"name"_s, u"tm"_s}, {u"type"_s, u"time"_s}},
                      QJsonObject{{u"name"_s, u"dto"_s}, {u"type"_s, u"datetimeoffset"_s}},
                      QJsonObject{{u"name"_s, u"amt"_s}, {u"type"_s, u"decimal"_s}, {u"precision"_s, 38}, {u"scale"_s, 10}}};
}

QJsonArray preciseRow()
{
    return QJsonArray{1, u"2000-01-01 00:00:00.0000000"_s, u"00:00:00.0000000"_s, u"2000-01-01 00:00:00.0000000 +00:00"_s,
                      u"0.0000000000"_s};
}
// dbo.w (a nvarchar(10), n int), no key, holding (x, 1) twice.
const QString kTwins = u"select * from dbo.w"_s;


// An entry sent once with these values, answered with one `row` of `columns`, or a count.
QJsonObject once(const QString& sql, const QJsonArray& params, const QJsonArray& columns = {},
                 const QJsonArray& row = {})
{
    QJsonObject o{{u"sql"_s, sql}, {u"params"_s, params}, {u"once"_s, true}};
    if (columns.isEmpty()) {
        o.insert(u"rowsAffected"_s, 1);
    } else {
        o.insert(u"columns"_s, columns);
        o.insert(u"rows"_s, QJsonArray{row});
    }
    return o;
}

const QString kInsertK = countedSql(u"INSERT INTO [dbo].[k] ([a]) VALUES (:P1)"_s)
                             .replace(u"[written]"_s, u"[written], SCOPE_IDENTITY() AS [scope_identity]"_s);

QJsonObject fixture()
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    const QJsonArray an{tdsColumn(u"a"_s, u"nvarchar"_s), tdsColumn(u"n"_s, u"int"_s)};
    st.append(QJsonObject{{u"sql"_s, kKeyless}, {u"columns"_s, an},
                          {u"rows"_s, QJsonArray{QJsonArray{u"z"_s, QJsonValue()}, QJsonArray{u"y"_s, 1}}}});
    st.append(describeResultEntry(kKeyless, u"Sales"_s, u"dbo"_s,
                                  {{u"a"_s, u"nvarchar(10)"_s, u"h"_s, u"a"_s}, {u"n"_s, u"int"_s, u"h"_s, u"n"_s}}));
    // The server fills n with its default and says so in the OUTPUT row.
    st.append(once(u"INSERT INTO [dbo].[h] ([a]) OUTPUT inserted.[a], inserted.[n] VALUES (:P1)"_s, {u"z"_s}, an,
                   QJsonArray{u"z"_s, 5}));
    st.append(triggersEntry(u"[dbo].[h]"_s));
    st.append(countedWriteEntry(u"DELETE FROM [dbo].[h] WHERE [a] = :P1 AND [n] = :P2"_s, {u"z"_s, 5}));

    const QJsonArray ac{tdsColumn(u"a"_s, u"nvarchar"_s), tdsColumn(u"changed"_s, u"int"_s)};
    st.append(QJsonObject{{u"sql"_s, kTriggered}, {u"columns"_s, ac}, {u"rows"_s, QJsonArray{QJsonArray{u"r1"_s, 1}}}});
    st.append(describeResultEntry(kTriggered, u"Sales"_s, u"dbo"_s,
                                  {{u"a"_s, u"nvarchar(10)"_s, u"g"_s, u"a"_s},
                                   {u"changed"_s, u"int"_s, u"g"_s, u"changed"_s}}));
    // The catalog does not tell the update trigger (it came after the result was read, say):
    // SQL Server refuses OUTPUT without INTO on a table with an enabled trigger for the action.
    st.append(triggersEntry(u"[dbo].[g]"_s));
    st.append(QJsonObject{
        {u"sql"_s, u"UPDATE [dbo].[g] SET [a] = :P1 OUTPUT inserted.[a], inserted.[changed] WHERE [a] = :P2 AND [changed] = :P3"_s},
        {u"params"_s, QJsonArray{u"r3"_s, u"r1"_s, 1}}, {u"once"_s, true},
        {u"error"_s, QJsonObject{{u"number"_s, 334}, {u"state"_s, u"42000"_s},
                                  {u"message"_s, u"The target table 'dbo.g' of the DML statement cannot have any enabled "
                                                 u"triggers if the statement contains an OUTPUT clause without INTO clause."_s}}}});
    st.append(countedWriteEntry(u"UPDATE [dbo].[g] SET [a] = :P1 WHERE [a] = :P2 AND [changed] = :P3"_s, {u"r3"_s, u"r1"_s, 1}));
    // No insert trigger: the new row comes back as stored.
    st.append(once(u"INSERT INTO [dbo].[g] ([a], [changed]) OUTPUT inserted.[a], inserted.[changed] VALUES (:P1, :P2)"_s,
                   {u"r3"_s, 1}, ac, QJsonArray{u"r3"_s, 1}));

    const QJsonArray ian{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}, {u"identity"_s, true}},
                         tdsColumn(u"a"_s, u"nvarchar"_s), tdsColumn(u"n"_s, u"int"_s)};
    st.append(QJsonObject{{u"sql"_s, kIdentity}, {u"columns"_s, ian},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"a1"_s, QJsonValue()}}}});
    st.append(describeResultEntry(kIdentity, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"k"_s, u"id"_s, true, true},
                                   {u"a"_s, u"nvarchar(10)"_s, u"k"_s, u"a"_s},
                                   {u"n"_s, u"int"_s, u"k"_s, u"n"_s}}));
    st.append(QJsonObject{
        {u"sql"_s, kInsertK}, {u"params"_s, QJsonArray{u"b"_s}}, {u"once"_s, true},
        {u"triggerResults"_s, QJsonArray{QJsonObject{{u"columns"_s, QJsonArray{tdsColumn(u"seen"_s, u"int"_s)}},
                                                     {u"rows"_s, QJsonArray{QJsonArray{1}}}}}},
        {u"results"_s, QJsonArray{QJsonObject{{u"rowsAffected"_s, 1}},
                                  QJsonObject{{u"columns"_s, QJsonArray{tdsColumn(u"written"_s, u"int"_s),
                                                                        QJsonObject{{u"name"_s, u"scope_identity"_s},
                                                                                    {u"type"_s, u"numeric"_s},
                                                                                    {u"precision"_s, 38}, {u"scale"_s, 0}}}},
                                              {u"rows"_s, QJsonArray{QJsonArray{1, 2}}}}}}});
    const QString readK = u"SELECT [id], [a], [n] FROM [dbo].[k] WHERE [id] = :P1"_s;
    st.append(once(readK, {2}, ian, QJsonArray{2, u"b"_s, 5}));
    st.append(countedWriteEntry(u"UPDATE [dbo].[k] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s, {u"c"_s, 2, u"b"_s}));
    st.append(once(readK, {2}, ian, QJsonArray{2, u"c"_s, 5}));
    st.append(countedWriteEntry(u"DELETE FROM [dbo].[k] WHERE [id] = :P1"_s, {2}));
    // Another session set row 1's a to "other" after the result was read.
    st.append(countedWriteEntry(u"UPDATE [dbo].[k] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s, {u"mine"_s, 1, u"a1"_s}, 0));

    st.append(QJsonObject{{u"sql"_s, kTwins}, {u"columns"_s, an},
                          {u"rows"_s, QJsonArray{QJsonArray{u"x"_s, 1}, QJsonArray{u"x"_s, 1}}}});
    st.append(describeResultEntry(kTwins, u"Sales"_s, u"dbo"_s,
                                  {{u"a"_s, u"nvarchar(10)"_s, u"w"_s, u"a"_s}, {u"n"_s, u"int"_s, u"w"_s, u"n"_s}}));
    st.append(countedWriteEntry(u"DELETE FROM [dbo].[w] WHERE [a] = :P1 AND [n] = :P2"_s, {u"x"_s, 1}, 2));


    st.append(QJsonObject{{u"sql"_s, kPrecise}, {u"columns"_s, preciseColumns()}, {u"rows"_s, QJsonArray{preciseRow()}}});
    st.append(describeResultEntry(kPrecise, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"d"_s, u"id"_s, true},
                                   {u"dt"_s, u"datetime2(7)"_s, u"d"_s, u"dt"_s},
                                   {u"tm"_s, u"time(7)"_s, u"d"_s, u"tm"_s},
                                   {u"dto"_s, u"datetimeoffset(7)"_s, u"d"_s, u"dto"_s},
                                   {u"amt"_s, u"decimal(38,10)"_s, u"d"_s, u"amt"_s}}));
    const QStringList preciseNames{u"id"_s, u"dt"_s, u"tm"_s, u"dto"_s, u"amt"_s};
    QJsonArray before = preciseRow();
    for (const TypedValue& c : kTypedValues) {
        // Only the value as typed is answered: one cut to milliseconds fails the test.
        st.append(countedWriteEntry(u"UPDATE [dbo].[d] SET [%1] = :P1 WHERE [id] = :P2 AND [%1] = :P3"_s.arg(preciseNames[c.column]),
                                    {c.sent, 1, before[c.column]}));
        QJsonArray stored = preciseRow();
        stored[c.column] = c.stored;
        before = stored;
        st.append(once(u"SELECT [id], [dt], [tm], [dto], [amt] FROM [dbo].[d] WHERE [id] = :P1"_s, {1},
                       preciseColumns(), stored));
    }
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.k"_s, QJsonArray{u"id"_s}}, {u"dbo.d"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class ReadBackOnFreeTds : public SqlWindowOnFreeTds {
protected:
    ReadBackOnFreeTds() : SqlWindowOnFreeTds(fixture()) {}
    void setOptions() override { Option.UpdateMode = true; }

    void run(const QString& sql) { runOpening(sql); }
    Query& q() const { return window->fraData->qryData; }
    QStringList row(int record) const
    {
        QStringList out;
        for (int c = 0; c < q().fieldCount(); ++c)
            out << (q().cellIsNull(record, c) ? u"NULL"_s : q().cellText(record, c).toString());
        return out;
    }
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < q().recordCount(); ++r)
            out << row(r).join(u',');
        return out;
    }
    // Statements sent since `from` that write (INSERT, UPDATE, DELETE).
    QStringList writesSince(qsizetype from) const
    {
        QStringList out;
        for (const QString& s : server->statements().mid(from))
            if (s.startsWith(u"INSERT"_s) || s.startsWith(u"UPDATE"_s) || s.startsWith(u"DELETE"_s))
                out << s;
        return out;
    }
    // A new record by the Insert key on the first record, the texts typed into its cells from
    // the first, and the record left.
    void insertTyping(const QStringList& texts)
    {
        typeInto(0, 0, QString());
        key(Qt::Key_Escape);
        key(Qt::Key_Insert);
        ASSERT_EQ(q().insertPosition(), 0);
        for (int c = 0; c < texts.size(); ++c) {
            if (texts[c].isEmpty())
                continue;
            typeInto(0, c, texts[c]);
            key(Qt::Key_Return);
        }
        key(Qt::Key_Down);
    }
    void deleteRecord(int record)
    {
        typeInto(record, 0, QString());
        key(Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    }
};

// Without a key the new row is read as the server wrote it, its default included: deleting it
// deletes that row, not the untouched (z, NULL) that the row as typed would have named.
TEST_F(ReadBackOnFreeTds, AKeylessInsertShowsTheStoredRowAndItsDeleteTakesOnlyThatRow)
{
    run(kKeyless);
    BoxAnswers answers{{IDOK}};
    insertTyping({u"z"_s});
    EXPECT_EQ(rows(), (QStringList{u"z,5"_s, u"z,NULL"_s, u"y,1"_s}));
    EXPECT_EQ(grid()->model()->index(0, 1).data().toString(), u"5"_s);
    const qsizetype sent = server->statements().size();
    deleteRecord(0);
    EXPECT_EQ(writesSince(sent), QStringList{countedSql(u"DELETE FROM [dbo].[h] WHERE [a] = @P1 AND [n] = @P2"_s)});
    EXPECT_EQ(rows(), (QStringList{u"z,NULL"_s, u"y,1"_s}));
    EXPECT_EQ(answers.texts, QStringList{u"レコードを削除しますか？"_s});
}

// A trigger changes the row after an update that has no key to find it again by: the row is
// not written again from the values typed, and the user hears why, while a row that came back
// as stored stays editable; the row inserted with the same values is never touched.
TEST_F(ReadBackOnFreeTds, ARowATriggerMayHaveChangedIsRefusedWithTheReason)
{
    run(kTriggered);
    BoxAnswers answers;
    typeInto(0, 0, u"r3"_s);
    key(Qt::Key_Down);
    ASSERT_EQ(q().recordCount(), 1);
    EXPECT_EQ(writesSince(0).constLast(), countedSql(u"UPDATE [dbo].[g] SET [a] = @P1 WHERE [a] = @P2 AND [changed] = @P3"_s));
    const QString why = q().recordRefusal(0);
    EXPECT_TRUE(why.contains(u"トリガー"_s)) << why.toStdString();
    EXPECT_EQ(main->MessageText(), why);   // told as the edit is written, not only at the next try

    insertTyping({u"r3"_s, u"1"_s});
    ASSERT_EQ(q().recordCount(), 2);
    EXPECT_TRUE(q().recordRefusal(0).isEmpty());
    const qsizetype sent = server->statements().size();
    main->SetMessage(QString());
    typeInto(1, 0, u"orig"_s);
    key(Qt::Key_Down);
    EXPECT_TRUE(writesSince(sent).isEmpty()) << writesSince(sent).join(u'\n').toStdString();
    EXPECT_EQ(main->MessageText(), why);
    EXPECT_EQ(rows(), (QStringList{u"r3,1"_s, u"r3,1"_s}));

    // Its delete says the same and deletes nothing.
    deleteRecord(1);
    EXPECT_TRUE(writesSince(sent).isEmpty()) << writesSince(sent).join(u'\n').toStdString();
    ASSERT_FALSE(answers.texts.isEmpty());
    EXPECT_TRUE(answers.texts.constLast().contains(why)) << answers.texts.constLast().toStdString();
    EXPECT_EQ(q().recordCount(), 2);
}

// A new row of a table with an identity key shows the identity and the default the server
// gave it, though the table's trigger returns a result before the insert's own; its edit and
// its delete name it by that key.
TEST_F(ReadBackOnFreeTds, AnIdentityRowIsFoundByTheKeyTheServerGaveIt)
{
    run(kIdentity);
    BoxAnswers answers{{IDOK}};
    insertTyping({QString(), u"b"_s});
    EXPECT_EQ(row(0), (QStringList{u"2"_s, u"b"_s, u"5"_s}));
    typeInto(0, 1, u"c"_s);
    key(Qt::Key_Down);
    EXPECT_EQ(row(0), (QStringList{u"2"_s, u"c"_s, u"5"_s}));
    deleteRecord(0);
    EXPECT_EQ(writesSince(0), (QStringList{QString(kInsertK).replace(u":P1"_s, u"@P1"_s),
                                           countedSql(u"UPDATE [dbo].[k] SET [a] = @P1 WHERE [id] = @P2 AND [a] = @P3"_s),
                                           countedSql(u"DELETE FROM [dbo].[k] WHERE [id] = @P1"_s)}));
    EXPECT_EQ(rows(), QStringList{u"1,a1,NULL"_s});
    EXPECT_EQ(answers.texts, QStringList{u"レコードを削除しますか？"_s});
}

// A date, time or exact number typed into the result reaches the server with every digit its
// column holds (datetime2, time and datetimeoffset to 100 ns, decimal to its scale); the cell
// then holds the value the server stored, and its editor shows all of it.
TEST_F(ReadBackOnFreeTds, AValueTypedReachesTheServerWithItsColumnsPrecision)
{
    run(kPrecise);
    BoxAnswers answers;
    for (const TypedValue& c : kTypedValues) {
        SCOPED_TRACE(c.why);
        typeInto(0, c.column, c.typed);
        key(Qt::Key_Return);
        key(Qt::Key_Up);   // the record is left, though there is none above it
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
        answers.texts.clear();
        ASSERT_EQ(q().state(), DataSet::State::Browse);
        EXPECT_EQ(q().cellText(0, c.column).toString(), c.stored);
        typeInto(0, c.column, QString());
        ASSERT_NE(grid()->InplaceEditor(), nullptr);
        EXPECT_EQ(grid()->InplaceEditor()->text(), c.edited);
        key(Qt::Key_Escape);
    }
}

// Another session changed row 1 after the result was read: the update finds no row as it was
// read, is refused with the reason, and the value typed stays in the edit for the user.
TEST_F(ReadBackOnFreeTds, ARowChangedSinceItWasReadIsRefusedNotOverwritten)
{
    run(kIdentity);
    BoxAnswers answers;
    typeInto(0, 1, u"mine"_s);
    key(Qt::Key_Down);
    EXPECT_EQ(writesSince(0),
              QStringList{countedSql(u"UPDATE [dbo].[k] SET [a] = @P1 WHERE [id] = @P2 AND [a] = @P3"_s)});
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].contains(u"対象のレコードが見つかりません。"_s)) << answers.texts[0].toStdString();
    EXPECT_TRUE(answers.texts[0].contains(u"結果を読み直してください。"_s)) << answers.texts[0].toStdString();
    EXPECT_EQ(q().state(), DataSet::State::Edit);
    EXPECT_EQ(q().fieldByName(u"a"_s).asString(), u"mine"_s);
}

// Under NOCOUNT, which the session keeps once a statement of the window set it, deleting one
// of two identical rows of a table without a key is refused: the count the delete's batch
// selects says two, and both rows stay.
TEST_F(ReadBackOnFreeTds, UnderNocountADeleteOfOneOfTwoIdenticalRowsIsRefused)
{
    window->fraMemo->txtSQL->setText(u"set nocount on"_s);
    {
        BoxAnswers done{{IDOK}};
        window->actExecExecute();
        ASSERT_EQ(done.texts.size(), 1);
        ASSERT_EQ(done.texts[0].trimmed(), u"SQLを実行しました。"_s);
    }
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    run(kTwins);
    BoxAnswers answers{{IDOK}};
    deleteRecord(0);
    EXPECT_EQ(writesSince(0), QStringList{countedSql(u"DELETE FROM [dbo].[w] WHERE [a] = @P1 AND [n] = @P2"_s)});
    ASSERT_EQ(answers.texts.size(), 2);
    EXPECT_TRUE(answers.texts[1].contains(u"2 件のレコードが対象になったため更新を取り消しました。"_s))
        << answers.texts[1].toStdString();
    EXPECT_EQ(rows(), (QStringList{u"x,1"_s, u"x,1"_s}));
}

} // namespace

} // namespace fsql_readback_test

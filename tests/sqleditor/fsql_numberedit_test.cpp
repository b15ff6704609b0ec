// Numbers typed or pasted into the SQL window's result on FreeTDS against the loopback TDS test
// server: a digit past the column's scale is refused naming it, never left to the server to
// round, a paste stopped by a refused value writes nothing of the line that held it, and a
// float copied and pasted is written as the number it holds.
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_h.h"
#include "controls/rdata.h"
#include "support/describefixture.h"
#include "support/typekeys.h"
#include "support/writefixture.h"
#include "fsql_tds_test.h"
#include "sqleditor_boxes_test.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <cstdlib>

namespace fsql_numberedit_test {

using namespace Qt::StringLiterals;

namespace {

// dbo.n (id int primary key, d decimal(18,2), m money, s smallmoney) holding (1, 1.25, 2.5, 3).
const QString kNumbers = u"select id, d, m, s from dbo.n"_s;

QJsonObject exactColumn(const QString& name, const QString& type, int precision, int scale)
{
    return QJsonObject{{u"name"_s, name}, {u"type"_s, type}, {u"precision"_s, precision}, {u"scale"_s, scale}};
}

QJsonArray numberColumns()
{
    return {tdsColumn(u"id"_s, u"int"_s), exactColumn(u"d"_s, u"decimal"_s, 18, 2), tdsColumn(u"m"_s, u"money"_s),
            tdsColumn(u"s"_s, u"smallmoney"_s)};
}

// An INSERT of the whole row a pasted line fills, and the row it reads back.
void appendInsert(QJsonArray& st, const QJsonArray& row)
{
    st.append(countedWriteEntry(u"INSERT INTO [dbo].[n] ([id], [d], [m], [s]) VALUES (:P1, :P2, :P3, :P4)"_s, row));
    st.append(QJsonObject{{u"sql"_s, u"SELECT [id], [d], [m], [s] FROM [dbo].[n] WHERE [id] = :P1"_s},
                          {u"params"_s, QJsonArray{row[0]}}, {u"once"_s, true}, {u"columns"_s, numberColumns()},
                          {u"rows"_s, QJsonArray{row}}});
}

// dbo.r (id int primary key, d decimal(18,2), m money, f float) holding (1, 1.25, 2.5, 1.5) and
// (2, 0.5, 1, 2), and the UPDATEs of the values typed in the forms people type.
const QString kForms = u"select id, d, m, f from dbo.r"_s;

void appendForms(QJsonArray& st)
{
    const QJsonArray columns{tdsColumn(u"id"_s, u"int"_s), exactColumn(u"d"_s, u"decimal"_s, 18, 2),
                             tdsColumn(u"m"_s, u"money"_s), tdsColumn(u"f"_s, u"float"_s)};
    st.append(QJsonObject{{u"sql"_s, kForms}, {u"columns"_s, columns},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"1.25"_s, u"2.5000"_s, 1.5},
                                                 QJsonArray{2, u"0.50"_s, u"1.0000"_s, 2.0}}}});
    st.append(describeResultEntry(kForms, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"r"_s, u"id"_s, true},
                                   {u"d"_s, u"decimal(18,2)"_s, u"r"_s, u"d"_s},
                                   {u"m"_s, u"money"_s, u"r"_s, u"m"_s},
                                   {u"f"_s, u"float"_s, u"r"_s, u"f"_s}}));
    st.append(triggersEntry(u"[dbo].[r]"_s));
    const auto write = [&](const QString& column, const QJsonArray& params, const QJsonArray& row) {
        // A float's row is found by its key alone, an exact number's by its old value too.
        const QString old = params.size() > 2 ? u" AND [%1] = :P3"_s.arg(column) : QString();
        st.append(countedWriteEntry(u"UPDATE [dbo].[r] SET [%1] = :P1 WHERE [id] = :P2"_s.arg(column) + old, params));
        st.append(QJsonObject{{u"sql"_s, u"SELECT [id], [d], [m], [f] FROM [dbo].[r] WHERE [id] = :P1"_s},
                              {u"params"_s, QJsonArray{row[0]}}, {u"once"_s, true}, {u"columns"_s, columns},
                              {u"rows"_s, QJsonArray{row}}});
    };
    write(u"d"_s, {u"1234.5"_s, 1, u"1.25"_s}, {1, u"1234.50"_s, u"2.5000"_s, 1.5});
    write(u"f"_s, {-2500.0, 2}, {2, u"0.50"_s, u"1.0000"_s, -2500.0});
    write(u"m"_s, {u"123.45"_s, 1, u"2.5000"_s}, {1, u"1234.50"_s, u"123.4500"_s, 1.5});
}

// dbo.fl (id int primary key, f float, r real) holding (1, 123456789.12345679, 1.2345678) and
// (2, 0, 0); the grid shows the first row as 123456789.123457 and 1.234568.
const QString kFloats = u"select id, f, r from dbo.fl"_s;

QJsonArray floatColumns()
{
    return {tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"f"_s, u"float"_s), tdsColumn(u"r"_s, u"real"_s)};
}

// A write of one column of dbo.fl's row id, and the row it reads back; the server answers
// only the value given.
void appendFloatWrite(QJsonArray& st, const QString& column, const QString& value, const QJsonArray& row)
{
    st.append(countedWriteEntry(u"UPDATE [dbo].[fl] SET [%1] = :P1 WHERE [id] = :P2"_s.arg(column),
                                {value, row[0]}));
    st.append(QJsonObject{{u"sql"_s, u"SELECT [id], [f], [r] FROM [dbo].[fl] WHERE [id] = :P1"_s},
                          {u"params"_s, QJsonArray{row[0]}}, {u"once"_s, true}, {u"columns"_s, floatColumns()},
                          {u"rows"_s, QJsonArray{row}}});
}

QJsonObject numberFixture()
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    st.append(QJsonObject{{u"sql"_s, kNumbers}, {u"columns"_s, numberColumns()},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"1.25"_s, u"2.5000"_s, u"3.0000"_s}}}});
    st.append(describeResultEntry(kNumbers, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"n"_s, u"id"_s, true},
                                   {u"d"_s, u"decimal(18,2)"_s, u"n"_s, u"d"_s},
                                   {u"m"_s, u"money"_s, u"n"_s, u"m"_s},
                                   {u"s"_s, u"smallmoney"_s, u"n"_s, u"s"_s}}));
    st.append(triggersEntry(u"[dbo].[n]"_s));
    appendInsert(st, {2, u"1.5"_s, u"2.25"_s, u"-3"_s});
    appendInsert(st, {4, u"-7.10"_s, u"0.0001"_s, u"214748.3647"_s});
    appendForms(st);
    st.append(QJsonObject{{u"sql"_s, kFloats}, {u"columns"_s, floatColumns()},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"123456789.12345679"_s, u"1.2345678"_s},
                                                 QJsonArray{2, 0, 0}}}});
    st.append(describeResultEntry(kFloats, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"fl"_s, u"id"_s, true},
                                   {u"f"_s, u"float"_s, u"fl"_s, u"f"_s},
                                   {u"r"_s, u"real"_s, u"fl"_s, u"r"_s}}));
    st.append(triggersEntry(u"[dbo].[fl]"_s));
    // A float or real goes as the text the dataset holds, which the server reads exactly.
    appendFloatWrite(st, u"f"_s, u"1.2345678912345679E8"_s, {2, u"123456789.12345679"_s, 0});
    appendFloatWrite(st, u"r"_s, u"1.2345678"_s, {2, u"123456789.12345679"_s, u"1.2345678"_s});
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.n"_s, QJsonArray{u"id"_s}}, {u"dbo.r"_s, QJsonArray{u"id"_s}},
                                             {u"dbo.fl"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class NumberEditOnFreeTds : public SqlWindowOnFreeTds {
protected:
    NumberEditOnFreeTds() : SqlWindowOnFreeTds(numberFixture()) {}
    void setOptions() override { Option.UpdateMode = true; }

    void activate()
    {
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    QStringList inserts() const
    {
        QStringList out;
        for (const QString& s : server->statements())
            if (s.startsWith(u"INSERT"_s))
                out << s;
        return out;
    }
};

} // namespace

// A number its column would hold only rounded, or not at all, is refused with a word naming the
// type and its rule, typed or pasted, in either grid: nothing is sent and the cell keeps its
// value. The server would store 1.235 in a decimal(18,2) as 1.24 without a word.
TEST_F(NumberEditOnFreeTds, ANumberPastItsColumnsScaleIsRefusedInBothGridsAndNothingIsSent)
{
    runOpening(kNumbers);
    const size_t before = server->requests().size();
    expectRefusedInBothGrids({
        {1, u"1.235"_s, u"'1.235' は decimal(18,2) 型の値として正しくありません。小数点以下は 2 桁までです。"_s},
        {1, u"12345678901234567"_s, u"decimal(18,2) 型の値として正しくありません。整数部は 16 桁までです。"_s},
        {2, u"2.12345"_s, u"'2.12345' は money 型の値として正しくありません。小数点以下は 4 桁までです。"_s},
        {3, u"214748.3648"_s, u"smallmoney 型の値は -214,748.3648 から 214,748.3647 までです。"_s},
    });
    EXPECT_TRUE(updates().isEmpty());
    EXPECT_EQ(server->requests().size(), before);
}

// Pasted lines become rows one by one; a value the field refuses stops the paste. The rows of
// the lines before it are written (and wait for commit), the box names the line it stopped at,
// and nothing of that line is written: the row it began is dropped, so leaving it sends no
// INSERT of its first values. Whether the value is no number at all or a digit past the scale.
TEST_F(NumberEditOnFreeTds, APasteStoppedByARefusedValueWritesNothingOfItsLine)
{
    runOpening(kNumbers);
    TfraData* f = window->fraData;
    Query& q = f->qryData;
    const struct {
        QString text;
        QString word;
        int id;   // the line written before the refused one
    } pastes[] = {
        {u"2\t1.5\t2.25\t-3\r\n3\t0.5\tabc\t1\r\n9\t1\t1\t1\r\n"_s, u"'abc' はフィールド 'm' の値として正しくありません。"_s, 2},
        {u"4\t-7.10\t0.0001\t214748.3647\r\n5\t1.235\t1\t1\r\n"_s,
         u"'1.235' は decimal(18,2) 型の値として正しくありません。小数点以下は 2 桁までです。"_s, 4},
    };
    int records = q.recordCount();
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.text.toStdString());
        BoxAnswers answers;
        activate();
        TqvDBGridV* g = grid();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 1)).center());
        QApplication::clipboard()->setText(p.text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].contains(p.word)) << answers.texts[0].toStdString();
        EXPECT_TRUE(answers.texts[0].contains(u"2 行目で貼り付けを中止しました。この行は書き込んでいません。"_s))
            << answers.texts[0].toStdString();
        ++records;
        EXPECT_EQ(q.state(), DataSet::State::Browse);
        EXPECT_EQ(q.recordCount(), records);
        QStringList ids;
        for (int r = 0; r < q.recordCount(); ++r)
            ids << q.cellText(r, 0).toString();
        EXPECT_TRUE(ids.contains(QString::number(p.id))) << ids.join(u' ').toStdString();
        // The user leaves the row and the grid; nothing more is written.
        activate();
        key(Qt::Key_Up);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 1)).center());
        g->ExitControl();
        EXPECT_EQ(answers.texts.size(), 1) << answers.texts.join(u'\n').toStdString();
        EXPECT_EQ(q.recordCount(), records);
    }
    EXPECT_EQ(inserts().size(), 2) << inserts().join(u'\n').toStdString();
    EXPECT_TRUE(owner->dmSQLServer()->Connection().inTransaction()) << "the written rows wait for commit";
}

// A number is read as people type it, or refused with a word naming why, in both grids: digits,
// sign and point typed full-width by an input method are their ASCII forms, commas grouping the
// digits by three are read away, and a comma elsewhere, a character that is no digit or a float
// past its range is refused naming it, with nothing sent. The old grids refused 「１２３．４５」 and
// 「1,234.5」 and said of every refusal only that the text was no value of the field.
TEST_F(NumberEditOnFreeTds, TheFormsPeopleTypeAreReadOrRefusedNamingWhyInBothGrids)
{
    runOpening(kForms);
    const size_t before = server->requests().size();
    expectRefusedInBothGrids({
        {1, u"1,23"_s,
         u"'1,23' はフィールド 'd' の値として正しくありません。桁区切りのカンマは、小数点より前に 3 桁ごとにだけ置けます。"_s},
        {2, u"12x"_s, u"'12x' はフィールド 'm' の値として正しくありません。'x' は数字ではありません。"_s},
        {3, u"1e309"_s,
         u"'1e309' はフィールド 'f' の値として正しくありません。float 型の値は -1.7976931348623157E+308 から "
         u"1.7976931348623157E+308 までです。"_s},
    });
    EXPECT_TRUE(updates().isEmpty());
    EXPECT_EQ(server->requests().size(), before);

    TfraData* f = window->fraData;
    Query& q = f->qryData;
    BoxAnswers answers;
    const struct {
        bool rows;
        int record;
        int column;
        QString typed;
        Qt::Key leave;
        QString shown;
    } writes[] = {
        {true, 0, 1, u"1,234.5"_s, Qt::Key_Down, u"1234.50"_s},
        {true, 1, 3, u"－２．５ｅ３"_s, Qt::Key_Up, u"-2500"_s},
        {false, 0, 2, u"１２３．４５"_s, Qt::Key_Right, u"123.4500"_s},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.typed.toStdString());
        f->SetGridType(w.rows);
        TqvDBGridV* g = w.rows ? f->grdData1 : static_cast<TqvDBGridV*>(f->grdData2);
        activate();
        const QModelIndex at = w.rows ? g->model()->index(w.record, w.column) : g->model()->index(w.column, w.record);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
        typeIntoFocus(w.typed);
        key(Qt::Key_Return);
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
        key(w.leave);
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
        EXPECT_EQ(q.state(), DataSet::State::Browse);
        EXPECT_EQ(q.cellText(w.record, w.column).toString(), w.shown);
    }
    EXPECT_EQ(updates().size(), 3) << updates().join(u'\n').toStdString();
}

// A float or real cell copied (Ctrl+C) and pasted (Ctrl+V) into another row's cell writes the
// number it holds, not the 15 (a real: 7) digits the grid shows: the server is sent
// 123456789.12345679 and the real 1.2345678, each once. It was sent 123456789.123457.
TEST_F(NumberEditOnFreeTds, AFloatOrRealCopiedAndPastedIntoAnotherRowWritesTheNumberItHolds)
{
    runOpening(kFloats);
    BoxAnswers answers;
    TqvDBGridV* g = grid();
    ASSERT_EQ(g->model()->index(0, 1).data().toString(), u"123456789.123457"_s);
    ASSERT_EQ(g->model()->index(0, 2).data().toString(), u"1.234568"_s);
    const auto click = [g](int record, int column) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(record, column)).center());
    };
    for (const int column : {1, 2}) {
        activate();
        click(0, column);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        click(1, column);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        key(Qt::Key_Up);
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    QList<double> written;
    for (const QJsonObject& rpc : server->requests(u"rpc"_s))
        if (rpc.value(u"sql"_s).toString().startsWith(u"UPDATE [dbo].[fl]"_s))
            // After sp_executesql's statement and declarations, @P1.
            written << std::strtod(rpc.value(u"params"_s).toArray().at(2).toObject().value(u"value"_s).toString()
                                       .toLatin1().constData(), nullptr);
    ASSERT_EQ(written.size(), 2) << updates().join(u'\n').toStdString();
    EXPECT_EQ(written[0], 123456789.12345679);
    EXPECT_EQ(float(written[1]), 1.2345678f);
    Query& q = window->fraData->qryData;
    EXPECT_EQ(q.cellText(1, 1).toString(), q.cellText(0, 1).toString());
    EXPECT_EQ(q.cellText(1, 2).toString(), q.cellText(0, 2).toString());
}

} // namespace fsql_numberedit_test

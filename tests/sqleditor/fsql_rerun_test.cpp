// Clicks on the SQL window's results on FreeTDS against the loopback TDS test server: a title
// click, the edit toggle, the grid switch and an export's re-read never run the user's
// statements again unless the result's statement is one SELECT that reads, a title click
// sorts every result, and a re-read that fails keeps the rows; an edit typed into a result
// is written before the results close, and never later by another run.
#include "controls/qvdbgrid_h.h"
#include "controls/rdata_export.h"
#include "support/describefixture.h"
#include "support/writefixture.h"
#include "fsql_tds_test.h"
#include "sqleditor_boxes_test.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

namespace fsql_rerun_test {

using namespace Qt::StringLiterals;

namespace {

const QString kInsertThenSelect = u"insert into dbo.t (v) values (N'x'); select id, v from dbo.t"_s;
const QString kSummary = u"exec dbo.usp_shop_summary"_s;
const QString kSelect = u"select id, v from dbo.t"_s;
const QString kTwoSelects = u"select 1 as x; select id, v from dbo.t"_s;
const QString kOther = u"select 1 as z"_s;
// Statements after which the server refuses an appended ORDER BY.
const QString kOrdered = u"select id, v from dbo.t order by id"_s;
const QString kOption = u"select id, v from dbo.t option (maxdop 1)"_s;
// Read; the table is gone by the time each is read again: sorted, or as written.
const QString kDropped = u"select id, v from dbo.t where id > 0"_s;
const QString kDroppedToggled = u"select id, v from dbo.t where id >= 1"_s;
const QString kDroppedExported = u"select id, v from dbo.t where id <> 0"_s;
const QString kGone = u"Invalid object name 'dbo.t'."_s;
// The server would pick other rows under an appended ORDER BY, or refuse one after the
// comment that follows the semicolon.
const QString kTop = u"select top 3 v, id from dbo.p"_s;
const QString kEndComment = u"select v, id from dbo.p;\n-- the list"_s;
const QString kEndBlock = u"select v, id from dbo.p; /* note */\r\n"_s;
const QString kPSorted = u"select v, id from dbo.p\r\n ORDER BY 1"_s;
// Takes the sequence's next value at every run.
const QString kNextValue = u"SELECT NEXT VALUE FOR s"_s;


// A braced list of rows: one braced array alone would be copied, not wrapped as one row.
QJsonObject rows(const QJsonArray& columns, std::initializer_list<QJsonArray> values)
{
    QJsonArray all;
    for (const QJsonArray& row : values)
        all.append(row);
    return QJsonObject{{u"columns"_s, columns}, {u"rows"_s, all}};
}

QJsonObject answer(const QString& sql, const QJsonObject& result)
{
    QJsonObject entry = result;
    entry.insert(u"sql"_s, sql);
    return entry;
}

// The update of v from `old` to `value`.
QJsonObject update(const QString& value, const QString& old)
{
    return countedWriteEntry(u"UPDATE [dbo].[t] SET [v] = :P1 WHERE [id] = :P2 AND [v] = :P3"_s, {value, 1, old});
}

// The row the update of `value` reads back.
QJsonObject updated(const QString& value)
{
    QJsonObject entry = rows({tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"v"_s, u"nvarchar"_s)}, {QJsonArray{1, value}});
    entry.insert(u"sql"_s, u"SELECT [id], [v] FROM [dbo].[t] WHERE [id] = :P1"_s);
    entry.insert(u"params"_s, QJsonArray{1});
    entry.insert(u"once"_s, true);
    return entry;
}

// dbo.w (id int primary key, v sql_variant): each row's value before and after the edit, as
// the base type the server tells of it and as the grid shows it, and the text typed.
struct VariantEdit {
    int id;
    QJsonObject before;   // {"type", "value"} as the server sends it
    QString shown;
    QJsonArray properties;   // BaseType, Precision, Scale, MaxLength
    QString typed;
    QString set;             // the SET's value and the WHERE's comparison of the old one
    QString compared;        // empty: not compared (a float)
    QJsonObject after;
    QString shownAfter;
    QJsonArray params;       // of the UPDATE
};

QJsonObject held(const QString& type, const QJsonValue& value)
{
    return QJsonObject{{u"type"_s, type}, {u"value"_s, value}};
}

const QString kVariants = u"select id, v from dbo.w"_s;

std::vector<VariantEdit> variantEdits()
{
    return {
        {1, held(u"int"_s, 5), u"5"_s, {u"int"_s, 10, 0, 4}, u"6"_s, u"CAST(:P1 AS int)"_s, u"CAST(:P3 AS int)"_s,
         held(u"int"_s, 6), u"6"_s, {6, 1, 5}},
        {2, held(u"datetime"_s, u"2024-05-16 12:34:56.123"_s), u"2024-05-16 12:34:56.123"_s, {u"datetime"_s, 23, 3, 8},
         u"2024-05-17 01:02:03.457"_s, u"CAST(:P1 AS datetime)"_s, u"CAST(:P3 AS datetime)"_s,
         held(u"datetime"_s, u"2024-05-17 01:02:03.457"_s), u"2024-05-17 01:02:03.457"_s,
         {u"2024-05-17 01:02:03.457"_s, 2, u"2024-05-16 12:34:56.123"_s}},
        {3, held(u"float"_s, 100.0), u"1E2"_s, {u"float"_s, 53, 0, 8}, u"2.5E-1"_s, u"CAST(:P1 AS float)"_s, QString(),
         held(u"float"_s, 0.25), u"2.5E-1"_s, {0.25, 3}},
        {4, held(u"varbinary"_s, u"0x0103"_s), u"0x0103"_s, {u"varbinary"_s, 0, 0, 2}, u"0x0A0B"_s,
         u"CAST(:P1 AS varbinary(2))"_s, u"CAST(:P3 AS varbinary(2))"_s, held(u"varbinary"_s, u"0x0A0B"_s), u"0x0A0B"_s,
         {u"0x0A0B"_s, 4, u"0x0103"_s}},
        {5, held(u"nvarchar"_s, u"日本語"_s), u"日本語"_s, {u"nvarchar"_s, 0, 0, 8000}, u"6"_s, u":P1"_s, u":P3"_s,
         held(u"nvarchar"_s, u"6"_s), u"6"_s, {u"6"_s, 5, u"日本語"_s}},
    };
}

QString variantProbe(const QString& table, const QString& where)
{
    return u"SELECT [v], CAST(SQL_VARIANT_PROPERTY([v], 'BaseType') AS sysname), "
           u"CAST(SQL_VARIANT_PROPERTY([v], 'Precision') AS int), CAST(SQL_VARIANT_PROPERTY([v], 'Scale') AS int), "
           u"CAST(SQL_VARIANT_PROPERTY([v], 'MaxLength') AS int) FROM "_s
        + table + where;
}

QJsonArray variantProbeColumns(const QString& v)
{
    return QJsonArray{QJsonObject{{u"name"_s, u"v"_s}, {u"type"_s, v}}, QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"sysname"_s}},
                      QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"int"_s}},
                      QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"int"_s}},
                      QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"int"_s}}};
}

// The probe of each row's value and its base type, the UPDATE that keeps the type and the row
// read back, each answered once.
void appendVariantEdits(QJsonArray& st)
{
    const QJsonArray columns{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"v"_s, u"sql_variant"_s)};
    QJsonArray all;
    for (const VariantEdit& e : variantEdits())
        all << QJsonArray{e.id, e.before};
    st.append(answer(kVariants, QJsonObject{{u"columns"_s, columns}, {u"rows"_s, all}}));
    st.append(describeResultEntry(kVariants, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"w"_s, u"id"_s, true}, {u"v"_s, u"sql_variant"_s, u"w"_s, u"v"_s}}));
    for (const VariantEdit& e : variantEdits()) {
        QJsonArray probeRow{e.before};
        for (const QJsonValue& p : e.properties)
            probeRow << p;
        st.append(QJsonObject{{u"sql"_s, variantProbe(u"[dbo].[w]"_s, u" WHERE [id] = :P1"_s)},
                              {u"params"_s, QJsonArray{e.id}},
                              {u"columns"_s, variantProbeColumns(u"sql_variant"_s)},
                              {u"rows"_s, QJsonArray{probeRow}}});
        const QString where = e.compared.isEmpty() ? QString() : u" AND [v] = "_s + e.compared;
        st.append(countedWriteEntry(u"UPDATE [dbo].[w] SET [v] = %1 WHERE [id] = :P2%2"_s.arg(e.set, where), e.params));
        QJsonObject readBack{{u"sql"_s, u"SELECT [id], [v] FROM [dbo].[w] WHERE [id] = :P1"_s},
                             {u"params"_s, QJsonArray{e.id}}, {u"once"_s, true}, {u"columns"_s, columns},
                             {u"rows"_s, QJsonArray{QJsonArray{e.id, e.after}}}};
        st.append(readBack);
    }
}

// Rows as a TOP fetched them and the order SQL Server's ORDER BY gives them, per column.
QJsonObject serverOrder()
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/serverorder.json"_s);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The SQL window's own fixture with dbo.t (id int identity primary key, v nvarchar(10))
// holding (1, 'x'), and a procedure that returns two results.
QJsonObject fixture()
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    const QJsonArray tColumns{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"v"_s, u"nvarchar"_s)};
    const QJsonObject t = rows(tColumns, {QJsonArray{1, u"x"_s}});
    st.append(QJsonObject{{u"sql"_s, kInsertThenSelect},
                          {u"results"_s, QJsonArray{QJsonObject{{u"rowsAffected"_s, 1}}, t}}});
    st.append(QJsonObject{
        {u"sql"_s, kSummary},
        {u"results"_s,
         QJsonArray{rows({tdsColumn(u"shop"_s, u"nvarchar"_s), tdsColumn(u"n"_s, u"int"_s)},
                         {QJsonArray{u"b"_s, 2}, QJsonArray{u"c"_s, 3}, QJsonArray{u"a"_s, 1}}),
                    rows({tdsColumn(u"month"_s, u"int"_s), tdsColumn(u"total"_s, u"int"_s)},
                         {QJsonArray{5, 50}, QJsonArray{4, 40}, QJsonArray{6, 60}})}}});
    st.append(answer(kSelect, t));
    st.append(answer(kSelect + u"\r\n ORDER BY 2"_s, t));
    st.append(describeResultEntry(kSelect, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true, true},
                                   {u"v"_s, u"nvarchar(10)"_s, u"t"_s, u"v"_s}}));
    st.append(QJsonObject{{u"sql"_s, kTwoSelects},
                          {u"results"_s, QJsonArray{rows({tdsColumn(u"x"_s, u"int"_s)}, {QJsonArray{1}}), t}}});
    st.append(answer(kOther, rows({tdsColumn(u"z"_s, u"int"_s)}, {QJsonArray{1}})));
    // Each value is typed over the one before it, the first over x.
    for (const auto& [value, old] : {std::pair{u"2"_s, u"x"_s}, std::pair{u"3"_s, u"2"_s}, std::pair{u"4"_s, u"3"_s}}) {
        st.append(update(value, old));
        st.append(updated(value));
    }
    const QJsonObject three =
        rows(tColumns, {QJsonArray{1, u"b"_s}, QJsonArray{2, u"c"_s}, QJsonArray{3, u"a"_s}});
    for (const QString& sql : {kOrdered, kOption, kDropped}) {
        if (sql != kDropped)
            st.append(answer(sql, three));
        st.append(describeResultEntry(sql, u"Sales"_s, u"dbo"_s,
                                      {{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true, true},
                                       {u"v"_s, u"nvarchar(10)"_s, u"t"_s, u"v"_s}}));
    }
    const QJsonObject gone{{u"error"_s, QJsonObject{{u"number"_s, 208}, {u"state"_s, u"42S02"_s},
                                                    {u"message"_s, kGone}, {u"line"_s, 1}}}};
    st.append(answer(kDropped, three));
    st.append(answer(kDropped + u"\r\n ORDER BY 1"_s, gone));
    for (const QString& sql : {kDroppedToggled, kDroppedExported}) {
        QJsonObject readOnce = answer(sql, three);
        readOnce.insert(u"once"_s, true);
        st.append(readOnce);
        st.append(answer(sql, gone));
    }
    const QJsonArray pColumns{tdsColumn(u"v"_s, u"nvarchar"_s), tdsColumn(u"id"_s, u"int"_s)};
    st.append(answer(kTop, rows(pColumns, {QJsonArray{u"grape"_s, 3}, QJsonArray{u"cherry"_s, 2},
                                           QJsonArray{u"apple"_s, 1}})));
    const QJsonObject p = rows(pColumns, {QJsonArray{u"cherry"_s, 2}, QJsonArray{u"grape"_s, 3}});
    st.append(answer(kEndComment, p));
    st.append(answer(kEndBlock, p));
    st.append(answer(kPSorted, rows(pColumns, {QJsonArray{u"cherry"_s, 2}, QJsonArray{u"grape"_s, 3}})));
    QJsonObject next = answer(kNextValue, rows({tdsColumn(u"n"_s, u"bigint"_s)}, {QJsonArray{41}}));
    next.insert(u"once"_s, true);
    st.append(next);
    const QJsonObject order = serverOrder();
    st.append(answer(order.value(u"fetched"_s).toObject().value(u"sql"_s).toString(),
                     QJsonObject{{u"columns"_s, order.value(u"columns"_s)},
                                 {u"rows"_s, order.value(u"fetched"_s).toObject().value(u"rows"_s)}}));
    appendVariantEdits(st);
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.t"_s, QJsonArray{u"id"_s}}, {u"dbo.w"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class ResultClicksOnFreeTds : public SqlWindowOnFreeTds {
protected:
    ResultClicksOnFreeTds() : SqlWindowOnFreeTds(fixture()) {}
    // Results open read-only.
    void setOptions() override { Option.UpdateMode = false; }
    void TearDown() override
    {
        SetExportPrompts({});
        SqlWindowOnFreeTds::TearDown();
    }

    void run(const QString& sql)
    {
        window->fraMemo->txtSQL->setText(sql);
        BoxAnswers answers;
        window->actExecExecute();
        ASSERT_TRUE(window->fraData->qryData.isOpen());
    }
    TfraData* page(int index) const
    {
        return window->pagData->widget(index)->findChild<TfraData*>();
    }
    static void clickButton(QToolBar* bar, QAction* action)
    {
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << action->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QStringList column(const TfraData* frame, int col)
    {
        QStringList out;
        for (int r = 0; r < frame->qryData.loadedCount(); ++r)
            out << frame->qryData.cellText(r, col).toString();
        return out;
    }
    QStringList sentSince(qsizetype from) const { return server->statements().mid(from); }
    // An export reads its result again first, into the file returned, asked no questions.
    QString exportReReading()
    {
        Option.ExcelDialog = true;
        Option.ExcelRefresh = true;
        Option.ExcelDir = home.path() + u"/"_s;
        const QString saved = home.path() + u"/out.xlsx"_s;
        SetExportPrompts({[saved](QWidget*, const QString&) -> std::optional<QString> { return saved; }, {}});
        return saved;
    }
    // A field's values as the frame's visible grid shows them, record by record.
    static QStringList shown(const TfraData* frame, int field)
    {
        const QAbstractItemModel* m = frame->GridType() ? frame->grdData1->model() : frame->grdData2->model();
        QStringList out;
        const int records = frame->GridType() ? m->rowCount() : m->columnCount();
        for (int r = 0; r < records; ++r)
            out << (frame->GridType() ? m->index(r, field) : m->index(field, r)).data().toString();
        return out;
    }
};

} // namespace

// The batch's INSERT ran once: sorting, switching editing and the grid send nothing again.
TEST_F(ResultClicksOnFreeTds, ClicksOnABatchResultRunNothingAgain)
{
    run(kInsertThenSelect);
    TfraData* frame = window->fraData;
    const qsizetype sent = server->statements().size();
    ASSERT_FALSE(frame->btnUpdate->isChecked());
    BoxAnswers answers;
    clickTitle(frame, 0);
    clickTitle(frame, 0);
    EXPECT_EQ(frame->Sort(), u"1"_s);
    EXPECT_TRUE(frame->Desc());
    for (int i = 0; i < 2; ++i)
        clickButton(frame->tolLeft, frame->btnUpdate);
    for (int i = 0; i < 2; ++i)
        clickButton(frame->tolLeft, frame->btnGridType);
    // Whatever editing may ask the server about the result, the user's batch is not sent again.
    EXPECT_EQ(sentSince(sent).filter(u"insert"_s, Qt::CaseInsensitive), QStringList());
    EXPECT_EQ(frame->qryData.loadedCount(), 1);
    EXPECT_EQ(column(frame, 1), QStringList{u"x"_s});
    EXPECT_FALSE(frame->btnUpdate->isChecked());
}

// A procedure's two results are ordered in the program on each page, the second click
// descending; a plain SELECT is still sorted by the server. Neither leaves a busy status line.
TEST_F(ResultClicksOnFreeTds, EachPageOfAProcedureSortsItsOwnRows)
{
    run(kSummary);
    ASSERT_EQ(window->pagData->count(), 2);
    const qsizetype sent = server->statements().size();
    BoxAnswers answers;
    const struct {
        int page;
        int section;
        QStringList ascending, descending;
    } cases[] = {
        {0, 1, {u"1"_s, u"2"_s, u"3"_s}, {u"3"_s, u"2"_s, u"1"_s}},
        {1, 0, {u"4"_s, u"5"_s, u"6"_s}, {u"6"_s, u"5"_s, u"4"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        window->pagData->setCurrentIndex(c.page);
        TfraData* frame = page(c.page);
        clickTitle(frame, c.section);
        EXPECT_EQ(column(frame, c.section), c.ascending);
        clickTitle(frame, c.section);
        EXPECT_EQ(column(frame, c.section), c.descending);
        EXPECT_FALSE(main->MessageText().contains(u"処理中"_s)) << main->MessageText().toStdString();
    }
    EXPECT_EQ(sentSince(sent), QStringList());
    EXPECT_EQ(answers.texts, QStringList());

    run(kSelect);
    const qsizetype before = server->statements().size();
    clickTitle(window->fraData, 1);
    EXPECT_EQ(sentSince(before), QStringList{kSelect + u"\r\n ORDER BY 2"_s});
    EXPECT_FALSE(main->MessageText().contains(u"処理中"_s)) << main->MessageText().toStdString();
}

// 結果2 of a batch is exported as it is shown, and the user is told so; a plain SELECT's result
// is read again by its own statement only.
TEST_F(ResultClicksOnFreeTds, AnExportReReadsOnlyASelectThatReads)
{
    const QString saved = exportReReading();
    run(kTwoSelects);
    ASSERT_EQ(window->pagData->count(), 2);
    qsizetype sent = server->statements().size();
    {
        BoxAnswers answers;
        page(1)->btnExcelClick();
        EXPECT_EQ(answers.texts,
                  QStringList{u"ファイルに出力しました。\nこの結果は読み直せないため、表示中のデータを出力しました。"_s});
    }
    EXPECT_EQ(sentSince(sent), QStringList());
    EXPECT_TRUE(QFile::exists(saved));

    run(kSelect);
    QFile::remove(saved);
    sent = server->statements().size();
    {
        BoxAnswers answers;
        window->fraData->btnExcelClick();
        EXPECT_EQ(answers.texts, QStringList{u"ファイルに出力しました。"_s});
    }
    EXPECT_EQ(sentSince(sent), QStringList{kSelect});
    EXPECT_TRUE(QFile::exists(saved));
}

// A new record opens with an empty editor; an edit typed and not yet posted is written when
// the results close, and a later run sends no edit of its own.
TEST_F(ResultClicksOnFreeTds, AnEditIsWrittenBeforeTheResultsCloseAndNeverLater)
{
    run(kSelect);
    TfraData* frame = window->fraData;
    clickButton(frame->tolLeft, frame->btnUpdate);
    ASSERT_TRUE(frame->btnUpdate->isChecked());
    typeInto(0, 1, u"2"_s);
    clickButton(frame->tolLeft, frame->btnIns);
    EXPECT_EQ(updates().size(), 1);
    QTest::keyClicks(QApplication::focusWidget(), u"9"_s);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), u"9"_s);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(frame->qryData.loadedCount(), 1);

    typeInto(0, 1, u"3"_s);
    clickButton(window->tolOption, window->actHideResult);
    EXPECT_FALSE(window->pagData->isVisible());
    EXPECT_EQ(updates(), (QStringList{countedSql(u"UPDATE [dbo].[t] SET [v] = @P1 WHERE [id] = @P2 AND [v] = @P3"_s),
                                      countedSql(u"UPDATE [dbo].[t] SET [v] = @P1 WHERE [id] = @P2 AND [v] = @P3"_s)}));
    run(kOther);
    EXPECT_EQ(updates().size(), 2);
}

// The server refuses an ORDER BY after the statement's own and after OPTION: a title click
// orders the rows in the program, the second click descending, and sends nothing. The edit
// toggle reads the statement again, and the rows come back in the user's order.
TEST_F(ResultClicksOnFreeTds, AStatementThatCannotTakeAnOrderByIsSortedInTheProgram)
{
    for (const QString& sql : {kOrdered, kOption}) {
        SCOPED_TRACE(sql.toStdString());
        run(sql);
        TfraData* frame = window->fraData;
        const qsizetype sent = server->statements().size();
        BoxAnswers answers;
        clickTitle(frame, 1);
        EXPECT_EQ(shown(frame, 1), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        EXPECT_EQ(shown(frame, 0), (QStringList{u"3"_s, u"1"_s, u"2"_s}));
        clickTitle(frame, 1);
        EXPECT_EQ(shown(frame, 1), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
        EXPECT_EQ(sentSince(sent), QStringList());

        const bool editing = frame->btnUpdate->isChecked();
        clickButton(frame->tolLeft, frame->btnUpdate);
        EXPECT_NE(frame->btnUpdate->isChecked(), editing);
        EXPECT_EQ(sentSince(sent).value(0), sql) << "read again as written";
        EXPECT_EQ(shown(frame, 1), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
        EXPECT_EQ(frame->Sort(), u"2"_s);
        EXPECT_TRUE(frame->Desc());
        EXPECT_EQ(answers.texts, QStringList());
    }
}

// A title click on a TOP's result orders the rows shown, in either direction, and asks the
// server for nothing: under an appended ORDER BY its TOP would pick other rows.
TEST_F(ResultClicksOnFreeTds, ATopsTitleClickSortsTheRowsShown)
{
    run(kTop);
    TfraData* frame = window->fraData;
    const qsizetype sent = server->statements().size();
    BoxAnswers answers;
    clickTitle(frame, 0);
    EXPECT_EQ(shown(frame, 0), (QStringList{u"apple"_s, u"cherry"_s, u"grape"_s}));
    EXPECT_EQ(shown(frame, 1), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    clickTitle(frame, 1);
    clickTitle(frame, 1);
    EXPECT_EQ(shown(frame, 0), (QStringList{u"grape"_s, u"cherry"_s, u"apple"_s}));
    EXPECT_EQ(sentSince(sent), QStringList());
    EXPECT_EQ(answers.texts, QStringList());
}

// The clause goes where the statement ends: the semicolon and what follows it (a comment, a
// blank line) are left out.
TEST_F(ResultClicksOnFreeTds, TheClauseEndsTheStatement)
{
    for (const QString& sql : {kEndComment, kEndBlock}) {
        SCOPED_TRACE(sql.toStdString());
        run(sql);
        const qsizetype sent = server->statements().size();
        BoxAnswers answers;
        clickTitle(window->fraData, 0);
        EXPECT_EQ(sentSince(sent), QStringList{kPSorted});
        EXPECT_EQ(shown(window->fraData, 0), (QStringList{u"cherry"_s, u"grape"_s}));
        EXPECT_EQ(answers.texts, QStringList());
    }
}

// Where the program sorts, each column comes in the order SQL Server's ORDER BY gives the same
// rows (the fixture's): Japanese text by reading with case and width ignored, datetimeoffset
// by its instant, decimal(38) exactly with NULL first, uniqueidentifier in the server's byte
// order, sql_variant by its base type's family (binary shown and ordered as binary, a float
// above an int of greater value); descending is that order turned round.
TEST_F(ResultClicksOnFreeTds, TheProgramsOrderIsTheServers)
{
    const QJsonObject order = serverOrder();
    run(order.value(u"fetched"_s).toObject().value(u"sql"_s).toString());
    TfraData* frame = window->fraData;
    const QJsonArray columns = order.value(u"columns"_s).toArray();
    const QJsonObject expected = order.value(u"serverOrder"_s).toObject();
    BoxAnswers answers;
    for (int c = 0; c < columns.size(); ++c) {
        const QString name = columns[c].toObject().value(u"name"_s).toString();
        SCOPED_TRACE(name.toStdString());
        // The driver may write a uniqueidentifier in either case.
        QStringList want;
        for (const QJsonValue& v : expected.value(name).toArray())
            want << (v.isNull() ? u"(NULL)"_s : v.toString().toUpper());
        const auto values = [&] {
            QStringList out;
            for (int r = 0; r < frame->qryData.loadedCount(); ++r)
                out << (frame->qryData.cellIsNull(r, c) ? u"(NULL)"_s : frame->qryData.cellText(r, c).toString().toUpper());
            return out;
        };
        clickTitle(frame, c);
        EXPECT_EQ(values(), want);
        clickTitle(frame, c);
        std::reverse(want.begin(), want.end());
        EXPECT_EQ(values(), want);
    }
    EXPECT_EQ(answers.texts, QStringList());
}

// A sequence's next value is taken at every run: a title click orders the row held and the
// edit toggle switches without a run, so the statement goes to the server once.
TEST_F(ResultClicksOnFreeTds, ASequencesNextValueIsNotTakenAgainByAClick)
{
    run(kNextValue);
    TfraData* frame = window->fraData;
    const qsizetype sent = server->statements().size();
    BoxAnswers answers;
    clickTitle(frame, 0);
    clickButton(frame->tolLeft, frame->btnUpdate);
    clickButton(frame->tolLeft, frame->btnUpdate);
    EXPECT_EQ(sentSince(sent).filter(u"NEXT VALUE"_s, Qt::CaseInsensitive), QStringList());
    EXPECT_EQ(column(frame, 0), QStringList{u"41"_s});
    EXPECT_TRUE(frame->qryData.isOpen());
}

// A re-read that fails (a title click on either grid, the edit toggle, an export's re-read)
// leaves the rows, the columns and the current record shown and the sort and toggle as they
// were, and the box gives the server's text. Rows kept while editing is on stay writable.
TEST_F(ResultClicksOnFreeTds, AReReadThatFailsKeepsTheRowsAndTellsWhy)
{
    const QString saved = exportReReading();
    const struct {
        const char* why;
        bool rowGrid;
        bool editing;
        QAction* TfraData::*button;   // nullptr: the first title
        QString sql;
        QStringList sent;
    } cases[] = {
        {"a title of the record-per-row grid", true, false, nullptr, kDropped, {kDropped + u"\r\n ORDER BY 1"_s}},
        {"a title of the record-per-column grid", false, false, nullptr, kDropped, {kDropped + u"\r\n ORDER BY 1"_s}},
        {"the edit toggle", true, false, &TfraData::btnUpdate, kDroppedToggled, {kDroppedToggled}},
        {"an export's re-read", true, false, &TfraData::btnExcel, kDroppedExported, {kDroppedExported}},
        // Last: the window's next result would open writable too.
        {"a title while editing is on", true, true, nullptr, kDropped,
         {kDropped + u"\r\n ORDER BY 1"_s, describeResultSql().replace(u":TSQL"_s, u"@P1"_s)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        run(c.sql);
        TfraData* frame = window->fraData;
        if (!frame->GridType())
            clickButton(frame->tolLeft, frame->btnGridType);
        if (c.editing)
            clickButton(frame->tolLeft, frame->btnUpdate);
        ASSERT_EQ(frame->btnUpdate->isChecked(), c.editing);
        const QModelIndex second = grid()->model()->index(1, 0);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(second).center());
        ASSERT_EQ(frame->qryData.recNo(), 2);
        if (!c.rowGrid)
            clickButton(frame->tolLeft, frame->btnGridType);
        ASSERT_EQ(frame->GridType(), c.rowGrid);
        const qsizetype sent = server->statements().size();
        BoxAnswers answers;
        if (c.button)
            clickButton(frame->tolLeft, frame->*c.button);
        else
            clickTitle(frame, 0);
        EXPECT_EQ(answers.texts, QStringList{kGone});
        EXPECT_EQ(sentSince(sent), c.sent);
        EXPECT_TRUE(frame->qryData.isOpen());
        EXPECT_EQ(shown(frame, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        EXPECT_EQ(shown(frame, 1), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
        EXPECT_EQ(frame->qryData.recNo(), 2);
        EXPECT_EQ(frame->Sort(), QString());
        EXPECT_EQ(frame->btnUpdate->isChecked(), c.editing);
        EXPECT_EQ(frame->qryData.canModify(), c.editing);
        EXPECT_TRUE(frame->btnExcel->isEnabled()) << "the commands over the rows stay";
    }
    EXPECT_FALSE(QFile::exists(saved));
}

// A one-record result: Tab past the last cell posts the edit and appends a blank record, which
// Esc takes back. The next edit of the first record is posted when it is left, by Tab or Down,
// once each, with nothing else sent, and the indicator marks the record being edited only
// while it is.
TEST_F(ResultClicksOnFreeTds, AnEditAfterABlankRecordWasTakenBackIsPostedOnLeavingItsRecord)
{
    run(kSelect);
    TfraData* frame = window->fraData;
    clickButton(frame->tolLeft, frame->btnUpdate);
    ASSERT_TRUE(frame->btnUpdate->isChecked());
    Query& q = frame->qryData;
    BoxAnswers answers;
    typeInto(0, 1, u"2"_s);
    key(Qt::Key_Tab);
    ASSERT_EQ(updates().size(), 1);
    ASSERT_EQ(q.insertPosition(), 1);
    const struct {
        const char* how;
        Qt::Key leave;
        QString value;
    } cases[] = {{"tab", Qt::Key_Tab, u"3"_s}, {"down", Qt::Key_Down, u"4"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        key(Qt::Key_Escape);
        EXPECT_EQ(q.state(), DataSet::State::Browse);
        EXPECT_EQ(grid()->model()->rowCount(), 1);
        EXPECT_EQ(grid()->IndicatorIndex(0), 0);
        typeInto(0, 1, c.value);
        EXPECT_EQ(grid()->IndicatorIndex(0), 1);
        const qsizetype sent = server->statements().size();
        key(c.leave);
        EXPECT_EQ(sentSince(sent), (QStringList{countedSql(u"UPDATE [dbo].[t] SET [v] = @P1 WHERE [id] = @P2 AND [v] = @P3"_s),
                                                u"SELECT [id], [v] FROM [dbo].[t] WHERE [id] = @P1"_s}));
        EXPECT_EQ(q.cellText(0, 1).toString(), c.value);
        // The record left shows no edit mark; the blank record after it is the one inserted.
        EXPECT_EQ(grid()->IndicatorIndex(0), -1);
        EXPECT_EQ(q.insertPosition(), 1);
        EXPECT_EQ(grid()->IndicatorIndex(1), 2);
    }
    key(Qt::Key_Escape);
    EXPECT_EQ(q.loadedCount(), 1);
    EXPECT_EQ(updates().size(), 3);
    EXPECT_EQ(answers.texts, QStringList());
}

// Each value typed over a sql_variant's keeps the base type of the value it replaces: the
// UPDATE converts it to that type, with its length, and finds the row by the old value in
// its own type (a float by the key alone); a string stays a string. SQL Server stores what the
// CAST makes, so the server's rows read back hold the same types. A text that is no value of
// the base type is refused with a word naming it, nothing written and the edit kept typed.
TEST_F(ResultClicksOnFreeTds, AValueTypedOverASqlVariantKeepsItsBaseType)
{
    run(kVariants);
    TfraData* frame = window->fraData;
    clickButton(frame->tolLeft, frame->btnUpdate);
    ASSERT_TRUE(frame->btnUpdate->isChecked());
    Query& q = frame->qryData;
    const std::vector<VariantEdit> edits = variantEdits();
    for (size_t i = 0; i < edits.size(); ++i)
        ASSERT_EQ(q.cellText(int(i), 1).toString(), edits[i].shown);
    {
        BoxAnswers answers;
        typeInto(0, 1, u"abc"_s);
        key(Qt::Key_Down);
        EXPECT_EQ(answers.texts.join(u'\n'), u"'abc' は int 型の値として正しくありません。'a' は数字ではありません。"_s);
        EXPECT_EQ(updates(), QStringList());
        EXPECT_EQ(q.state(), DataSet::State::Edit) << "the edit stays typed";
        QApplication::setActiveWindow(main.get());
        grid()->setFocus();
        for (int press = 0; press < 2 && q.state() != DataSet::State::Browse; ++press)
            key(Qt::Key_Escape);
        ASSERT_EQ(q.state(), DataSet::State::Browse);
    }
    BoxAnswers answers;
    for (size_t i = 0; i < edits.size(); ++i) {
        const VariantEdit& e = edits[i];
        SCOPED_TRACE(e.typed.toStdString());
        typeInto(int(i), 1, e.typed);
        key(i == 0 ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(answers.texts, QStringList());
        EXPECT_EQ(q.cellText(int(i), 1).toString(), e.shownAfter);
    }
    std::vector<QJsonObject> writes;
    for (const QJsonObject& r : server->requests())
        if (r.value(u"sql"_s).toString().startsWith(u"UPDATE"_s))
            writes.push_back(r);
    ASSERT_EQ(writes.size(), edits.size());
    // The values cross in a type of their own: the number, the bytes; the date as ISO 8601 text,
    // which the server reads the same under every language; the string as nvarchar.
    const QStringList types = {u"bigint 6"_s, u"nvarchar 2024-05-17T01:02:03.457"_s, u"float 0.25"_s,
                               u"varbinary 0x0A0B"_s, u"nvarchar 6"_s};
    for (size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(edits[i].typed.toStdString());
        // sp_executesql's statement and declarations come first.
        const QJsonArray params = writes[i].value(u"params"_s).toArray();
        ASSERT_GT(params.size(), 2);
        const QJsonObject p1 = params[2].toObject();
        EXPECT_EQ(p1.value(u"type"_s).toString() + u' ' + p1.value(u"value"_s).toVariant().toString(), types[qsizetype(i)]);
    }
}

} // namespace fsql_rerun_test

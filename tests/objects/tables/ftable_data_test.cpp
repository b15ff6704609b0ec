// The table window's data page on a scripted connection: the rows shown, conditions that
// follow their columns across loads, the limit check, the free-condition history, the
// clipboard, the history row and the Azure clustered-index warning.
#include "controls/qvdbgrid.h"
#include "controls/qvgrid.h"
#include "controls/qvstatusline.h"
#include "controls/qvstdctl.h"
#include "controls/rdata.h"
#include "core/qvsub_options.h"
#include "core/qvsub_where.h"
#include "core/widgets/qvsub_wait.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/qvpagectl.h"
#include "objects/tables/ftable.h"
#include "objects/tables/ftable_data.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/shell_sql.h"
#include "sqleditor/fsql.h"
#include "objects/common/rstorage_sql.h"
#include "objects/tables/ftable_load.h"
#include "shell/dsqlserver.h"
#include "sqleditor/sqleditor_boxes_test.h"
#include "support/describefixture.h"
#include "support/msgboxrecorder.h"
#include "support/tdsserver/tdstestserver.h"
#include "support/writefixture.h"
#include "support/typekeys.h"
#include "support/fixturejson.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

namespace ftable_data_test {

using namespace Qt::StringLiterals;

namespace {

const QStringList kColumnFields = {u"COLUMN_NAME"_s, u"DATA_TYPE"_s, u"CHARACTER_OCTET_LENGTH"_s,
                                   u"NUMERIC_PRECISION"_s, u"NUMERIC_SCALE"_s, u"CHARACTER_MAXIMUM_LENGTH"_s,
                                   u"IS_NULLABLE"_s, u"COLUMN_DEFAULT"_s, u"comment"_s, u"isIdentity"_s,
                                   u"isPrimary"_s, u"scale"_s, u"collation"_s, u"masking_function"_s};

// A column row of the column query: name and type, nullable, nothing else; a fractional-second
// scale where one is given (else the server's answer for a type that has none).
QJsonArray column(const QString& name, const QString& type, const QJsonValue& secondScale = QJsonValue())
{
    const QJsonValue null;
    return QJsonArray{name, type, null, null, null, null, u"Y"_s, null, null, 0, u"N"_s, secondScale, null, null};
}

QJsonObject once(QJsonObject entry)
{
    entry.insert(u"once"_s, true);
    return entry;
}

// A statement answered by its text with these rows (a braced list: one braced array would be
// copied, not wrapped as one row).
QJsonObject rowsOf(const QString& sql, const QStringList& columns, std::initializer_list<QJsonArray> rows = {})
{
    QJsonArray all;
    for (const QJsonArray& row : rows)
        all.append(row);
    return QJsonObject{{u"sql"_s, sql}, {u"columns"_s, fixtureColumns(columns)}, {u"rows"_s, all}};
}

// The column row with the computed flag and definition that `fields` adds after the others.
QJsonArray computedColumn(const QString& name, const QString& type, bool computed)
{
    QJsonArray row = column(name, type);
    row << int(computed) << (computed ? QJsonValue(u"([id]*(2))"_s) : QJsonValue());
    return row;
}

// dbo.T (object id 7) read with `columnSets` in turn (each but the last answers once) and
// the temporal type given.
QJsonArray tableT(const QList<QJsonArray>& columnSets, int temporalType = 0, const QStringList& fields = kColumnFields)
{
    const QJsonArray owner{u"dbo"_s, u"T"_s};
    const QJsonValue null;
    QJsonArray s;
    s << fixtureEntry(u"table.qryTable"_s, owner, {u"id"_s, u"comment"_s, u"seed"_s, u"inc"_s},
                      {QJsonArray{7, null, 1, 1}});
    s << fixtureEntry(u"storage.qryDataSpace"_s, owner, {u"type"_s}, {QJsonArray{u"FG"_s}});
    s << fixtureEntry(u"storage.qryFileGroup"_s, owner, {u""_s}, {QJsonArray{u"PRIMARY"_s}});
    s << fixtureEntry(u"table.qryTemporal"_s, {7},
                      {u"temporal_type"_s, u"schema_name"_s, u"history_table_Name"_s, u"start_time"_s,
                       u"start_time_desc"_s, u"start_time_hidden"_s, u"end_time"_s, u"end_time_desc"_s,
                       u"end_time_hidden"_s},
                      {QJsonArray{temporalType, null, null, null, null, 0, null, null, 0}});
    for (int i = 0; i < columnSets.size(); ++i) {
        const QJsonObject entry = fixtureEntryRows(u"table.qryColumn"_s, {7}, fields, columnSets[i]);
        s << (i + 1 < columnSets.size() ? once(entry) : entry);
    }
    s << fixtureEntry(u"table.sp_pkeys"_s, owner,
                      {u"TABLE_QUALIFIER"_s, u"TABLE_OWNER"_s, u"TABLE_NAME"_s, u"COLUMN_NAME"_s, u"KEY_SEQ"_s,
                       u"PK_NAME"_s},
                      {});
    s << fixtureEntry(u"table.qryConst1"_s, owner, {u"s"_s, u"name"_s, u"type"_s, u"disabled"_s, u"ntype"_s}, {});
    s << fixtureEntry(u"table.qryConst2"_s, owner, {u"s"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s}, {});
    s << fixtureEntry(u"table.qryConst3"_s, owner,
                      {u"s"_s, u"name"_s, u"d"_s, u"i"_s, u"u"_s, u"del"_s, u"instead"_s, u"after"_s}, {});
    return s;
}

QJsonArray joined(QJsonArray first, const QJsonArray& second)
{
    for (const QJsonValue& v : second)
        first << v;
    return first;
}

// Keeps what the window tells the status line while it lives.
class StatusRecorder final : public IStatusLine {
public:
    StatusRecorder() : m_before(StatusLine()) { SetStatusLine(this); }
    ~StatusRecorder() override { SetStatusLine(m_before); }
    void SetLoopMessage(int, int) override {}
    void SetDefMessage() override { messages << u"default"_s; }
    void SetMessage(const QString& text) override { messages << text; }
    QStringList messages;

private:
    IStatusLine* m_before;
};

void clickTitle(TfraData* frame, int column)
{
    QHeaderView* titles = frame->grdData1->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                             titles->height() / 2));
}

QStringList column0(TfraData* frame)
{
    QStringList out;
    for (int r = 0; r < frame->qryData.loadedCount(); ++r)
        out << frame->qryData.cellText(r, 0).toString();
    return out;
}

// Types `text` over the first row's cell of `column` in the window's grid and leaves the row
// with Down, which posts the edit.
void typeOverFirstRow(TfrmTable* w, int column, const QString& text)
{
    QApplication::setActiveWindow(w->subWindow()->window());
    w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
    TqvDBGridV* grid = w->DataPage->fraData->grdData1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, column)).center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
}

// How the page reads a sql_variant column of the v13 server.
QString variantRead(const QString& column)
{
    return DataSelectVariantRead(column, ServerKind{13, false, 13});
}

// v as the server describes the page's read of it: the CASE gives nvarchar(max), so that a long
// varchar comes whole.
QJsonObject variantColumn()
{
    return QJsonObject{{u"name"_s, u"v"_s}, {u"type"_s, u"nvarchar"_s}, {u"size"_s, u"max"_s}};
}

// What a write asks of dbo.T before it converts or compares a sql_variant: v as the page reads
// it and its base type, in the row found by `where` (the key, or the other columns).
QString variantProbeSql(const QString& where)
{
    return u"SELECT %1 AS [v], CAST(SQL_VARIANT_PROPERTY([v], 'BaseType') AS sysname), "
           u"CAST(SQL_VARIANT_PROPERTY([v], 'Precision') AS int), CAST(SQL_VARIANT_PROPERTY([v], 'Scale') AS int), "
           u"CAST(SQL_VARIANT_PROPERTY([v], 'MaxLength') AS int) FROM [Sales].[dbo].[T] WHERE %2"_s
        .arg(variantRead(u"[v]"_s), where);
}

// The server's answer to it: the row with v's shown text and its base type's properties.
QJsonObject variantProbe(const QJsonArray& params, const QJsonArray& row, const QString& where = u"[id] = :P1"_s)
{
    const auto col = [](const QString& type) { return QJsonObject{{u"name"_s, u""_s}, {u"type"_s, type}}; };
    return QJsonObject{{u"sql"_s, variantProbeSql(where)},
                       {u"params"_s, params},
                       {u"columns"_s, QJsonArray{variantColumn(), col(u"sysname"_s),
                                                 col(u"int"_s), col(u"int"_s), col(u"int"_s)}},
                       {u"rows"_s, QJsonArray{row}}};
}

class TableDataPageTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Option.DefTopRecord = 1000;
        Option.ShowWhereGrid = true;
        Option.WhereAutoQuote = true;
    }
    TfrmObject* connect(const QJsonArray& extra, bool azure = false, const QJsonObject& primaryKeys = {})
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(fixtureWith(extra, azure, primaryKeys), script));
    }
    static QJsonObject fixtureWith(const QJsonArray& extra, bool azure = false, const QJsonObject& primaryKeys = {})
    {
        QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
        if (!primaryKeys.isEmpty())
            fixture.insert(u"primaryKeys"_s, primaryKeys);
        ForcedDBVersion = azure ? 12 : 0;
        const ServerKind kind{azure ? 12 : 13, azure, azure ? 12 : 13};
        QJsonArray statements = extra;
        const QJsonObject edition{{u"sql"_s, u"select serverproperty('Edition')"_s},
                                  {u"columns"_s, fixtureColumns({u""_s})},
                                  {u"rows"_s, QJsonArray{QJsonArray{azure ? u"SQL Azure"_s : u"Developer"_s}}}};
        statements << edition;
        statements << rowsOf(UserListSql(kind, u"Sales"_s, false), {u""_s}, {QJsonArray{u"dbo"_s}});
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            statements << v;
        fixture.insert(u"statements"_s, statements);
        return fixture;
    }
    TfrmTable* openData(TfrmObject* owner)
    {
        TfrmTable* w = TfrmTable::Create(*owner, u"Sales"_s, u"dbo"_s, u"T"_s, omData);
        w->subWindow()->resize(900, 700);
        return w;
    }
    // dbo.T (id key, n, c computed as n * 2) holding (1, 1, 2), open on its data page; n set
    // from 1 to 3 is written once by the key and read back with c computed anew.
    TfrmTable* openComputedTable()
    {
        Option.UpdateMode = true;
        const QString select = u"select top 1000 [id], [n], [c] from [Sales].[dbo].[T]"_s;
        const QStringList fields = kColumnFields + QStringList{u"is_computed"_s, u"computed_definition"_s};
        const QJsonObject update =
            countedWriteEntry(u"UPDATE [Sales].[dbo].[T] SET [n] = :P1 WHERE [id] = :P2 AND [n] = :P3"_s, {3, 1, 1});
        QJsonObject readBack = rowsOf(u"SELECT [id], [n], [c] FROM [Sales].[dbo].[T] WHERE [id] = :P1"_s,
                                      {u"id"_s, u"n"_s, u"c"_s}, {QJsonArray{1, 3, 6}});
        readBack.insert(u"params"_s, QJsonArray{1});
        TfrmObject* owner = connect(
            joined(tableT({{computedColumn(u"id"_s, u"int"_s, false), computedColumn(u"n"_s, u"int"_s, false),
                            computedColumn(u"c"_s, u"int"_s, true)}},
                          0, fields),
                   {rowsOf(select, {u"id"_s, u"n"_s, u"c"_s}, {QJsonArray{1, 1, 2}}), once(update), once(readBack)}),
            false, QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
        return openData(owner);
    }
    // The statements sent as text (no query id) since `from`.
    QStringList sentSince(size_t from) const
    {
        QStringList out;
        const auto calls = script->calls();
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].queryId.isEmpty())
                out << calls[i].sql;
        return out;
    }
    static QStringList whereRow(TTableDataPage* page, int row) { return page->grdWhere->Rows(row); }

    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(TableDataPageTest, ShowsRowsAndConditionsFollowTheirColumnsByName)
{
    const QString first = u"select top 1000 [id], [名前], [memo] from [Sales].[dbo].[T]"_s;
    const QString second = u"select top 1000 [id], [memo] from [Sales].[dbo].[T] where [MEMO] like '%abc%' AND "
                           u"([id] <> 5 OR [id] IS NULL)   order by [id]"_s;
    TfrmObject* owner = connect(joined(
        tableT({{column(u"id"_s, u"int"_s), column(u"名前"_s, u"nvarchar"_s), column(u"memo"_s, u"text"_s)},
                {column(u"MEMO"_s, u"text"_s), column(u"id"_s, u"int"_s)}}),
        {rowsOf(first, {u"id"_s, u"名前"_s, u"memo"_s},
                {QJsonArray{1, u"山田"_s, u"a"_s}, QJsonArray{2, u"佐藤"_s, u"b"_s}}),
         rowsOf(second, {u"id"_s, u"memo"_s}, {QJsonArray{1, u"abc"_s}})}));
    TfrmTable* w = openData(owner);
    TTableDataPage* page = w->DataPage;
    ASSERT_EQ(w->pagObject->currentWidget(), w->tabData);
    EXPECT_TRUE(page->fraData->qryData.isOpen());
    EXPECT_EQ(page->fraData->qryData.loadedCount(), 2);
    EXPECT_EQ(page->fraData->TableName(), u"dbo.T"_s);
    EXPECT_EQ(page->fraData->DBName(), u"srv.Sales"_s);
    EXPECT_EQ(page->txtRecord->text(), u"1000"_s);
    EXPECT_TRUE(page->btnWhere->isChecked());
    EXPECT_FALSE(page->pnlWhereTmp->isVisibleTo(page)) << "not system-versioned";
    ASSERT_EQ(page->grdWhere->RowCount(), 4);
    EXPECT_EQ(page->grdWhere->Header(), (QStringList{u"項目名"_s, u"＝(一致)"_s, u"＜＞(不一致)"_s, u"≦(下限値)"_s,
                                                     u"≧(上限値)"_s, u"LIKE(部分一致)"_s, u"ソート順序"_s}));
    EXPECT_EQ(page->grdWhere->Row(), 1);
    EXPECT_EQ(page->grdWhere->Col(), 1);

    page->grdWhere->setCells(2, 1, u"5"_s);   // id <>
    page->grdWhere->setCells(6, 1, u"1"_s);
    page->grdWhere->setCells(1, 2, u"x"_s);   // 名前 =, unquoted
    page->grdWhere->setCells(5, 3, u"abc"_s); // memo LIKE

    // The clipboard gets the cells as typed: quoting waits for the next load.
    QString told;
    answer(IDOK, &told);
    page->btnExecSQL->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              first + u" where ([id] <> 5 OR [id] IS NULL)  AND [名前] = x AND [memo] like abc  order by [id]"_s);
    EXPECT_EQ(told, u"指定した条件のSELECT文を、\nクリップボードに出力しました。"_s);

    // The next load drops 名前 and reorders: the others keep their cells by name.
    const size_t calls = script->calls().size();
    page->btnExec->click();
    EXPECT_EQ(sentSince(calls), QStringList{second});
    EXPECT_EQ(whereRow(page, 1), (QStringList{u"MEMO"_s, {}, {}, {}, {}, u"'%abc%'"_s, {}}));
    EXPECT_EQ(whereRow(page, 2), (QStringList{u"id"_s, {}, u"5"_s, {}, {}, {}, u"1"_s}));
    EXPECT_EQ(w->FShowFld, (QStringList{u"id"_s, u"memo"_s}));
    EXPECT_EQ(page->fraData->qryData.loadedCount(), 1);
    EXPECT_FALSE(w->Modified());
}

TEST_F(TableDataPageTest, ALimitThatIsNoWholeNumberIsToldAndNothingIsFetched)
{
    const QString select = u"select top 10 [id] from [Sales].[dbo].[T] order by [id]"_s;
    TfrmObject* owner = connect(joined(tableT({{column(u"id"_s, u"int"_s)}}),
                                       {rowsOf(u"select top 1000 [id] from [Sales].[dbo].[T]"_s, {u"id"_s}, {}),
                                        rowsOf(select, {u"id"_s}, {})}));
    TfrmTable* w = openData(owner);
    TTableDataPage* page = w->DataPage;
    page->grdWhere->setCells(6, 1, u"7"_s);
    page->cmbWhere->setEditText(u"id > 1"_s);
    // The box takes digits only; other texts are the builder's test.
    page->txtRecord->setText(u"0"_s);
    {
        const size_t calls = script->calls().size();
        QString told;
        answer(IDOK, &told);
        page->btnExec->click();
        EXPECT_EQ(told, u"表示件数には1以上の整数を入力して下さい。"_s);
        EXPECT_TRUE(sentSince(calls).isEmpty());
        EXPECT_EQ(page->grdWhere->Cells(6, 1), u"7"_s);
        EXPECT_EQ(page->cmbWhere->count(), 0) << "the history is untouched";
        EXPECT_EQ(page->focusWidget(), page->txtRecord);
    }
    page->cmbWhere->setEditText(QString());
    page->txtRecord->setText(u"10"_s);
    // Enter in the limit box shows the data again.
    const size_t calls = script->calls().size();
    QTest::keyClick(page->txtRecord, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(sentSince(calls), QStringList{select});
    EXPECT_EQ(page->grdWhere->Cells(6, 1), u"1"_s);
}

TEST_F(TableDataPageTest, TheFreeConditionIsListedOnceAtTheTopAndStored)
{
    const QString head = u"select top 1000 [id] from [Sales].[dbo].[T] where "_s;
    QJsonArray selects;
    for (const QString& c : {u"id > 1"_s, u"ID > 1"_s, u"new"_s})
        selects << rowsOf(head + c, {u"id"_s}, {});
    selects << rowsOf(u"select top 1000 [id] from [Sales].[dbo].[T]"_s, {u"id"_s}, {});
    TfrmObject* owner = connect(joined(tableT({{column(u"id"_s, u"int"_s)}}), selects));
    QStringList stored;
    for (int i = 0; i < kWhereHistoryMax; ++i)
        stored << u"c%1"_s.arg(i);
    SaveWhereHistory(u"srv"_s, u"Sales"_s, u"dbo"_s, u"T"_s, stored);

    TfrmTable* w = openData(owner);
    TTableDataPage* page = w->DataPage;
    ASSERT_EQ(page->cmbWhere->count(), kWhereHistoryMax) << "read when the page is first shown";
    for (const QString& c : {u"id > 1"_s, u"ID > 1"_s}) {
        page->cmbWhere->setEditText(c);
        page->btnExec->click();
    }
    EXPECT_EQ(page->cmbWhere->itemText(0), u"ID > 1"_s);
    EXPECT_EQ(page->cmbWhere->itemText(1), u"c0"_s) << "listed once";
    page->cmbWhere->setEditText(u"new"_s);
    QTest::keyClick(page->cmbWhere->lineEdit(), Qt::Key_Return);
    QTest::qWait(20);
    QStringList reread;
    LoadWhereHistory(u"srv"_s, u"Sales"_s, u"dbo"_s, u"T"_s, reread);
    ASSERT_EQ(reread.size(), kWhereHistoryMax);
    EXPECT_EQ(reread.mid(0, 3), (QStringList{u"new"_s, u"ID > 1"_s, u"c0"_s}));
    EXPECT_FALSE(reread.contains(u"c18"_s)) << "the oldest fall off";
}

TEST_F(TableDataPageTest, TheHistoryRowOfASystemVersionedTableAndTheClearButton)
{
    const QString current = u"select top 1000 [id] from [Sales].[dbo].[T]"_s;
    TfrmObject* owner = connect(joined(tableT({{column(u"id"_s, u"int"_s)}}, 2), {rowsOf(current, {u"id"_s}, {})}));
    TfrmTable* w = openData(owner);
    TTableDataPage* page = w->DataPage;
    EXPECT_TRUE(page->pnlWhereTmp->isVisibleTo(page));
    EXPECT_TRUE(page->rdoCurrent->isChecked());
    EXPECT_EQ(page->cmbHistoryDispMode->currentText(), u"AS OF"_s);
    EXPECT_EQ(page->cmbHistoryStartTime->time(), QTime(0, 0));
    EXPECT_FALSE(page->cmbHistoryDispMode->isEnabled());
    EXPECT_FALSE(page->cmbHistoryStartDate->isEnabled());

    struct Step {
        int mode;
        bool start, end;
    };
    page->rdoHistory->click();
    EXPECT_TRUE(page->cmbHistoryDispMode->isEnabled());
    for (const Step& s : {Step{0, true, false}, Step{1, true, true}, Step{3, true, true}, Step{4, false, false}}) {
        SCOPED_TRACE(s.mode);
        page->cmbHistoryDispMode->setCurrentIndex(s.mode);
        EXPECT_EQ(page->cmbHistoryStartDate->isEnabled(), s.start);
        EXPECT_EQ(page->cmbHistoryEndTime->isEnabled(), s.end);
    }
    page->cmbHistoryDispMode->setCurrentIndex(0);
    page->cmbHistoryStartDate->setDate(QDate(2024, 1, 31));
    page->cmbHistoryStartTime->setTime(QTime(8, 5, 9));
    page->grdWhere->setCells(1, 1, u"3"_s);
    page->chkIncNull->setChecked(true);
    EXPECT_EQ(page->GetDataSQL(), current + u" FOR SYSTEM_TIME AS OF '2024-01-31T08:05:09' where [id] = 3 "_s);

    answer(IDNO);
    page->btnGrdWhereClear->click();
    EXPECT_EQ(page->grdWhere->Cells(1, 1), u"3"_s) << "no: kept";
    answer(IDYES);
    page->btnGrdWhereClear->click();
    EXPECT_EQ(page->grdWhere->Rows(1), (QStringList{u"id"_s, {}, {}, {}, {}, {}, {}}));
    EXPECT_FALSE(page->chkIncNull->isChecked());
    EXPECT_TRUE(page->rdoCurrent->isChecked());
    EXPECT_EQ(page->cmbHistoryStartDate->date(), QDate::currentDate());
    EXPECT_EQ(page->cmbHistoryStartTime->time(), QTime(0, 0));
    EXPECT_FALSE(page->cmbHistoryDispMode->isEnabled());

    page->btnWhere->click();
    EXPECT_FALSE(page->grdWhere->isVisibleTo(page));
    EXPECT_FALSE(page->btnGrdWhereClear->isVisibleTo(page));
    page->btnWhere->click();
    EXPECT_TRUE(page->grdWhere->isVisibleTo(page));
}

TEST_F(TableDataPageTest, AnAzureTableWithoutAClusteredIndexIsWarnedAboutAndStillShown)
{
    const QString select = u"select top 1000 [id] from [Sales].[dbo].[T]"_s;
    TfrmObject* owner =
        connect(joined(tableT({{column(u"id"_s, u"int"_s)}}),
                       {fixtureEntry(u"table.clusteredIndex"_s, {}, {u"type"_s}, {QJsonArray{0}, QJsonArray{2}}),
                        rowsOf(select, {u"id"_s}, {QJsonArray{1}})}),
                true);
    ASSERT_TRUE(owner->IsAzure());
    QString told;
    answer(IDOK, &told);
    TfrmTable* w = openData(owner);
    EXPECT_EQ(told, u"クラスタインデックスが存在しない為、\nデータを作成することができません。"_s);
    EXPECT_EQ(w->DataPage->fraData->qryData.loadedCount(), 1);
}

// A close that does not happen leaves the rows shown and bound, whether the window's own
// compile question or another window's refusal at exit stopped it; the window's real close
// lets the result go (writing the column widths).
TEST_F(TableDataPageTest, ACancelledCloseKeepsTheRowsAndOnlyTheRealCloseLetsThemGo)
{
    const QString select = u"select top 1000 [id] from [Sales].[dbo].[T]"_s;
    TfrmObject* owner =
        connect(joined(tableT({{column(u"id"_s, u"int"_s)}}), {rowsOf(select, {u"id"_s}, {QJsonArray{1}})}));
    TfrmTable* w = openData(owner);
    TTableDataPage* page = w->DataPage;
    const auto stillShown = [page] {
        EXPECT_TRUE(page->fraData->qryData.isOpen());
        EXPECT_EQ(page->fraData->grdData1->dataSet(), &page->fraData->qryData);
        EXPECT_EQ(page->fraData->grdData1->model()->rowCount(), 1);
    };
    w->SetModified(true);
    answer(IDCANCEL);   // the compile question: the user stays
    EXPECT_FALSE(w->CloseQuery());
    stillShown();

    // ファイル→終了, refused by a window asked after the table window.
    w->SetModified(false);
    auto* refusing = new BroadcastChild;
    refusing->mayClose = false;
    main->mdiArea()->addSubWindow(refusing)->show();
    main->close();
    EXPECT_EQ(refusing->asked, 1);
    EXPECT_TRUE(main->isVisible());
    stillShown();
    const size_t calls = script->calls().size();
    page->btnExec->click();
    EXPECT_EQ(sentSince(calls), QStringList{select});
    stillShown();

    w->subWindow()->close();
    EXPECT_FALSE(page->fraData->qryData.isOpen());
    EXPECT_EQ(page->fraData->grdData1->dataSet(), nullptr);
}

// The server computes c and numbers id: the page's editable result refuses typing, NULL,
// Delete and paste on them as a SQL window's result does (also where the driver does not say
// which column is the identity), with the grid's word in the status line, and writes nothing;
// n beside them stays writable.
TEST_F(TableDataPageTest, AComputedColumnAndAnIdentityTakeNoTyping)
{
    Option.UpdateMode = true;
    const QString select = u"select top 1000 [id], [n], [c] from [Sales].[dbo].[T]"_s;
    const QStringList fields = kColumnFields + QStringList{u"is_computed"_s, u"computed_definition"_s};
    QJsonArray id = computedColumn(u"id"_s, u"int"_s, false);
    id[9] = 1;
    TfrmObject* owner = connect(joined(
        tableT({{id, computedColumn(u"n"_s, u"int"_s, false), computedColumn(u"c"_s, u"int"_s, true)}}, 0, fields),
        {rowsOf(select, {u"id"_s, u"n"_s, u"c"_s}, {QJsonArray{1, 3, 2}})}));
    TfrmTable* w = openData(owner);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_TRUE(frame->btnUpdate->isChecked());
    ASSERT_TRUE(frame->qryData.canModify());
    TqvDBGridV* grid = frame->grdData1;
    for (const int col : {0, 2}) {
        SCOPED_TRACE(col);
        const QString stored = frame->qryData.cellText(0, col).toString();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, col)).center());
        QTest::keyClicks(QApplication::focusWidget(), u"7"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QGuiApplication::clipboard()->setText(u"5"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);
        EXPECT_EQ(frame->qryData.cellText(0, col).toString(), stored);
        EXPECT_EQ(main->MessageText(), u"列 %1 には書き込み出来ません。"_s.arg(frame->qryData.field(col).fieldName()));
        EXPECT_TRUE(frame->qryData.field(col).readOnly());
    }
    EXPECT_FALSE(frame->qryData.field(1).readOnly());
}


// An edit on the page shows the row the server stored, the computed column as the server
// computed it from the new value, read again by the table's key.
TEST_F(TableDataPageTest, AnEditShowsTheRowTheServerStored)
{
    TfrmTable* w = openComputedTable();
    TfraData* frame = w->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    TqvDBGridV* grid = frame->grdData1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::keyClicks(QApplication::focusWidget(), u"3"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), u"3"_s);
    EXPECT_EQ(frame->qryData.cellText(0, 2).toString(), u"6"_s);
    EXPECT_TRUE(script->unusedOnceEntries().isEmpty()) << script->unusedOnceEntries().join(u'\n').toStdString();
}

// Closing the table window with an edit being typed on its data page asks first and names the
// edit: Cancel keeps the window and the edit and sends nothing; はい writes it, then the window
// goes.
TEST_F(TableDataPageTest, ClosingWithAnEditBeingTypedAsksFirstAndWritesItOnlyWhenAnswered)
{
    QPointer<TfrmTable> w = openComputedTable();
    TfraData* frame = w->DataPage->fraData;
    TqvDBGridV* grid = frame->grdData1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::keyClicks(QApplication::focusWidget(), u"3"_s);
    ASSERT_EQ(frame->qryData.state(), DataSet::State::Edit);
    const size_t before = script->calls().size();
    QString asked;
    answer(IDCANCEL, &asked);
    w->subWindow()->close();
    EXPECT_TRUE(asked.contains(u"1 行目の変更"_s)) << asked.toStdString();
    ASSERT_TRUE(w);
    EXPECT_EQ(sentSince(before), QStringList()) << "nothing sent";
    EXPECT_EQ(frame->qryData.state(), DataSet::State::Edit) << "the edit stays typed";
    EXPECT_TRUE(frame->qryData.isOpen());

    answer(IDYES);
    w->subWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(sentSince(before).filter(u"UPDATE "_s).size(), 1);
    EXPECT_TRUE(script->unusedOnceEntries().isEmpty()) << script->unusedOnceEntries().join(u'\n').toStdString();
}

// The window holds definition changes not compiled and its data page a typed row that the
// cells refuse: 24:00:00 in a time cell, or `mustkeep` in a and then `zzzz` in the int key of
// the same row. The window's close button, exit and log-off each stop at the refusal, before
// any question, and tell it: the window stays with its changes and the whole typed row, and
// nothing is sent. Once the row holds what the cells take, the close asks the compile question.
TEST_F(TableDataPageTest, ACloseMeetingARefusedCellTextStopsAndKeepsTheChangesAndTheTypedRow)
{
    Option.UpdateMode = true;
    const QString select = u"select top 1000 [id], [a], cast([t] as VarChar(18)) as [t] from [Sales].[dbo].[T]"_s;
    const QString heldT = u"10:00:00.0000000"_s;
    QJsonObject rows = rowsOf(select, {u"id"_s, u"a"_s, u"t"_s}, {QJsonArray{1, u"x"_s, heldT}});
    QJsonArray columns = fixtureColumns({u"id"_s, u"a"_s, u"t"_s}, u"varchar"_s);
    columns[0] = QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}};
    rows.insert(u"columns"_s, columns);
    TfrmObject* owner = connect(
        joined(tableT({{column(u"id"_s, u"int"_s), column(u"a"_s, u"nvarchar"_s), column(u"t"_s, u"time"_s)}}), {rows}),
        false, QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    QPointer<TfrmTable> w = openData(owner);
    const QPointer<TfrmObject> connection(owner);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    TqvDBGridV* grid = frame->grdData1;
    const auto typeInto = [&](int col, const QString& text) {
        QApplication::setActiveWindow(main.get());
        w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, col)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    const struct {
        const char* why;
        std::function<void()> close;
    } roads[] = {
        {"the window's close button", [&] { w->subWindow()->close(); }},
        {"exit", [&] { main->close(); }},
        {"log-off", [&] { qobject_cast<QMdiSubWindow*>(connection->parentWidget())->close(); }},
    };
    const struct {
        const char* why;
        QList<std::pair<int, QString>> typed;
        QString refused;
    } refusals[] = {
        {"a time cell", {{2, u"24:00:00"_s}}, u"'24:00:00' は正しい日付または時刻ではありません。"_s},
        {"the key after another cell", {{1, u"mustkeep"_s}, {0, u"zzzz"_s}}, u"'zzzz'"_s},
    };
    w->SetModified(true);
    for (const auto& refusal : refusals) {
        // Typed once: each road meets the row as the last one left it.
        for (const auto& [col, text] : refusal.typed)
            typeInto(col, text);
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(refusal.why) + ", " + road.why);
            ASSERT_EQ(frame->qryData.state(), DataSet::State::Edit);
            const size_t before = script->calls().size();
            MsgBoxRecorder told;
            road.close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(w && connection) << "every window stays";
            EXPECT_TRUE(main->isVisible());
            ASSERT_EQ(told.texts().size(), 1) << "no question before the refusal: " << told.texts().join(u"\n--\n"_s).toStdString();
            EXPECT_TRUE(told.texts()[0].contains(refusal.refused)) << told.texts()[0].toStdString();
            EXPECT_TRUE(told.texts()[0].contains(u"中止しました"_s)) << told.texts()[0].toStdString();
            EXPECT_TRUE(w->Modified()) << "the definition changes stay";
            EXPECT_EQ(sentSince(before), QStringList()) << "nothing sent";
            EXPECT_EQ(frame->qryData.state(), DataSet::State::Edit) << "the row stays typed";
            if (refusal.typed.size() > 1)
                EXPECT_EQ(frame->qryData.field(1).asString(), u"mustkeep"_s) << "the whole row";
            EXPECT_EQ(grid->dataSet(), &frame->qryData) << "the grid stays bound";
        }
        // The user drops the row (Esc leaves the editor, Esc drops the edit).
        QApplication::setActiveWindow(main.get());
        grid->setFocus();
        MsgBoxRecorder dropped;
        for (int press = 0; press < 2 && frame->qryData.state() != DataSet::State::Browse; ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_EQ(frame->qryData.state(), DataSet::State::Browse);
        EXPECT_EQ(frame->qryData.cellText(0, 2).toString(), heldT);
    }
    QString asked;
    answer(IDCANCEL, &asked);
    w->subWindow()->close();
    EXPECT_EQ(asked, u"情報が変更されています。コンパイルしますか？"_s);
    EXPECT_TRUE(w);
}

// AutoTran on; a SQL window shows rows of the table and the data page holds an edit being
// typed (its editor open) when a third window's ROLLBACK ends the transaction: nothing of the
// page's edit is written, it stays typed, the SQL window's grid reads again and the page does
// not, and the box names the edit and its window. Once the user leaves the row the edit is
// written.
TEST_F(TableDataPageTest, AnEditBeingTypedStaysTypedWhileAnotherWindowsGridReadsAgain)
{
    Option.UpdateMode = true;
    Option.AutoTran = true;
    const QString select = u"select top 1000 [id], [n], [c] from [Sales].[dbo].[T]"_s;
    const QString shown = u"select id, n from dbo.T"_s;
    const QStringList fields = kColumnFields + QStringList{u"is_computed"_s, u"computed_definition"_s};
    const QJsonObject update = countedWriteEntry(u"UPDATE [Sales].[dbo].[T] SET [n] = :P1 WHERE [id] = :P2 AND [n] = :P3"_s, {3, 1, 1});
    QJsonObject readBack = rowsOf(u"SELECT [id], [n], [c] FROM [Sales].[dbo].[T] WHERE [id] = :P1"_s,
                                  {u"id"_s, u"n"_s, u"c"_s}, {QJsonArray{1, 3, 6}});
    readBack.insert(u"params"_s, QJsonArray{1});
    TfrmObject* owner = connect(
        joined(tableT({{computedColumn(u"id"_s, u"int"_s, false), computedColumn(u"n"_s, u"int"_s, false),
                        computedColumn(u"c"_s, u"int"_s, true)}},
                      0, fields),
               {rowsOf(select, {u"id"_s, u"n"_s, u"c"_s}, {QJsonArray{1, 1, 2}}), once(update), once(readBack),
                rowsOf(shown, {u"id"_s, u"n"_s}, {QJsonArray{1, 1}}),
                QJsonObject{{u"sql"_s, u"rollback"_s}, {u"trancount"_s, 0}}}),
        false, QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    const auto run = [](TfrmSQL* w, const QString& sql) {
        w->fraMemo->txtSQL->setText(sql);
        MsgBoxRecorder completion;
        w->actExecExecute();
    };
    // The SQL window's rows are shown first: its grid is the older one.
    Option.UpdateMode = false;
    TfrmSQL* rows = TfrmSQL::Create(*owner);
    run(rows, shown);
    ASSERT_TRUE(rows->fraData->qryData.isOpen());
    Option.UpdateMode = true;
    TfrmTable* w = openData(owner);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
    TqvDBGridV* grid = frame->grdData1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::keyClicks(QApplication::focusWidget(), u"3"_s);
    ASSERT_EQ(frame->qryData.state(), DataSet::State::Edit);
    const size_t before = script->calls().size();
    run(TfrmSQL::Create(*owner), u"rollback"_s);
    MsgBoxRecorder told;
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     [&loop] { loop.quit(); });
    loop.exec();
    const QStringList sent = sentSince(before);
    EXPECT_TRUE(sent.filter(u"UPDATE "_s).isEmpty()) << sent.join(u'\n').toStdString();
    EXPECT_TRUE(sent.contains(shown)) << sent.join(u'\n').toStdString();
    EXPECT_FALSE(sent.contains(select)) << "the page holding the edit is not read again";
    EXPECT_EQ(frame->qryData.state(), DataSet::State::Edit);
    const QStringList named = told.texts().filter(u"1 行目の変更"_s);
    ASSERT_EQ(named.size(), 1) << told.texts().join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(named[0].contains(w->subWindow()->windowTitle())) << named[0].toStdString();
    EXPECT_TRUE(named[0].contains(u"書き込んでいません"_s)) << named[0].toStdString();

    const size_t leaving = script->calls().size();
    QApplication::setActiveWindow(main.get());
    w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
    grid->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    loop.exec();
    loop.exec();
    const QStringList after = sentSince(leaving);
    const auto written = std::ranges::find_if(after, [](const QString& sql) { return sql.startsWith(u"UPDATE "_s); });
    EXPECT_NE(written, after.end()) << after.join(u'\n').toStdString();
}

// The main window's rollback while the data page shows: the window reads its rows again and
// the user stays on the record and column they were on, not back on the first row.
TEST_F(TableDataPageTest, TheRollbackButtonKeepsTheCurrentRecordOfTheDataPage)
{
    Option.UpdateMode = true;
    Option.AutoTran = true;
    const QString select = u"select top 1000 [id], [n], [c] from [Sales].[dbo].[T]"_s;
    const QStringList fields = kColumnFields + QStringList{u"is_computed"_s, u"computed_definition"_s};
    TfrmObject* owner = connect(
        joined(tableT({{computedColumn(u"id"_s, u"int"_s, false), computedColumn(u"n"_s, u"int"_s, false),
                        computedColumn(u"c"_s, u"int"_s, true)}},
                      0, fields),
               {rowsOf(select, {u"id"_s, u"n"_s, u"c"_s}, {QJsonArray{1, 1, 2}, QJsonArray{2, 5, 10}, QJsonArray{3, 7, 14}})}),
        false, QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    TfrmTable* w = openData(owner);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_EQ(frame->qryData.loadedCount(), 3);
    w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
    TqvDBGridV* grid = frame->grdData1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
    ASSERT_EQ(frame->qryData.recNo(), 2);
    const size_t before = script->calls().size();
    main->Action(u"actDBRollback"_s)->trigger();
    EXPECT_TRUE(sentSince(before).contains(select)) << "the page read its rows again";
    EXPECT_EQ(frame->qryData.recNo(), 2);
    EXPECT_EQ(grid->SelectedIndex(), 1);
}

// The page reads a datetimeoffset column as varchar text; a title click orders it as the
// column's own type, by the instant, which the texts' order is not. A sort stopped with Esc
// leaves the rows and their sort as they were.
TEST_F(TableDataPageTest, ATitleClickOrdersAColumnReadAsTextByItsOwnType)
{
    const QString select = u"select top 1000 [id], cast([o] as VarChar(40)) as [o], cast([t] as VarChar(18)) as [t] "
                           u"from [Sales].[dbo].[T]"_s;
    QJsonObject rows = rowsOf(select, {u"id"_s, u"o"_s, u"t"_s},
                              {QJsonArray{1, u"2024-01-01 20:00:00.0000000 -14:00"_s, u"10:00:00.0000000"_s},
                               QJsonArray{2, u"2024-01-02 05:00:00.0000000 +14:00"_s, u"09:30:00.0000000"_s},
                               QJsonArray{3, u"2024-01-01 02:00:00.0000000 +00:00"_s, u"23:00:00.0000000"_s},
                               QJsonArray{4, u"2024-01-01 10:00:00.0000000 +09:00"_s, u"00:00:00.0000000"_s}});
    QJsonArray columns = fixtureColumns({u"id"_s, u"o"_s, u"t"_s}, u"varchar"_s);
    columns[0] = QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}};
    rows.insert(u"columns"_s, columns);
    TfrmObject* owner = connect(joined(tableT({{column(u"id"_s, u"int"_s), column(u"o"_s, u"datetimeoffset"_s),
                                                column(u"t"_s, u"time"_s)}}),
                                       {rows}));
    TfrmTable* w = openData(owner);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_EQ(frame->qryData.loadedCount(), 4);
    const size_t calls = script->calls().size();

    clickTitle(frame, 1);
    EXPECT_EQ(column0(frame), (QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s})) << "by the instant, not the text";
    clickTitle(frame, 1);
    EXPECT_EQ(column0(frame), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    clickTitle(frame, 2);
    EXPECT_EQ(column0(frame), (QStringList{u"4"_s, u"2"_s, u"1"_s, u"3"_s}));
    EXPECT_EQ(sentSince(calls), QStringList()) << "the rows held are ordered, the text is not asked for again";

    // Esc in the middle of a sort that has run long enough to say so: the rows and the sort
    // shown stay.
    StatusRecorder status;
    frame->SetSortNoticeAfter(std::chrono::milliseconds(0));
    int polls = 0;
    frame->SetSortCancelPoll([&] {
        ++polls;
        return true;
    });
    clickTitle(frame, 1);
    EXPECT_GT(polls, 0);
    EXPECT_EQ(column0(frame), (QStringList{u"4"_s, u"2"_s, u"1"_s, u"3"_s}));
    EXPECT_EQ(frame->Sort(), u"3"_s);
    EXPECT_FALSE(frame->Desc());
    EXPECT_EQ(status.messages,
              (QStringList{u"並び替えています。[ESC]キーを押すと処理を中断します。"_s, u"並び替えを中断しました。"_s}));
    frame->SetSortCancelPoll({});
}

// ---- through FreeTDS ---------------------------------------------------------------------------

namespace {

// The table's catalog queries, which the scripted session answers by their ids, given their text
// for the loopback TDS server.
QJsonArray withCatalogText(const QJsonArray& statements)
{
    const ServerKind server{13, false, 13};
    QHash<QString, QString> texts;
    for (const CatalogQuery& q : {tableQuery(server, u"T"_s), storageDataSpaceQuery(45), storageFileGroupQuery(45, server),
                                  tableTemporalQuery(), tableColumnQuery(server), tablePrimaryKeyQuery(),
                                  tableConstraintQuery(server), tableIndexQuery(server), tableTriggerQuery(server)})
        texts.insert(q.id, q.sql);
    QJsonArray out;
    for (const QJsonValue& v : statements) {
        QJsonObject e = v.toObject();
        if (!e.contains(u"sql"_s) && texts.contains(e.value(u"id"_s).toString()))
            e.insert(u"sql"_s, texts.value(e.value(u"id"_s).toString()));
        out << e;
    }
    return out;
}

class TableDataPageOnFreeTds : public TableDataPageTest {
protected:
    TfrmObject* connectTds(const QJsonArray& extra, const QJsonObject& primaryKeys)
    {
        QJsonObject fx = fixtureWith(extra, false, primaryKeys);
        fx.insert(u"statements"_s, withCatalogText(fx.value(u"statements"_s).toArray()));
        file = std::make_unique<FixtureFile>(fx);
        server = std::make_unique<TdsTestServer>(file->path());
        if (!server->running())
            return nullptr;
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"secret"_s, server->serverName(), server->connection());
        return owner;
    }
    // dbo.T (n int, v sql_variant) without a key, open on its data page, the rows read by
    // `statements`; nullptr when the server did not start.
    TfrmTable* openKeylessVariantTable(const QJsonArray& statements)
    {
        TfrmObject* o = connectTds(
            joined(tableT({{column(u"n"_s, u"int"_s), column(u"v"_s, u"sql_variant"_s)}}), statements), QJsonObject{});
        return o ? openData(o) : nullptr;
    }
    // dbo.T keyed by id with the columns `columnRows`, open on its data page with `statements`
    // answering; the page's frame, nullptr when the server did not start.
    TfraData* openKeyedT(const QJsonArray& columnRows, const QJsonArray& statements)
    {
        TfrmObject* o = connectTds(joined(tableT(QList<QJsonArray>{columnRows}), statements),
                                   QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
        return o ? openData(o)->DataPage->fraData : nullptr;
    }
    // The columns of dbo.T (id int key, a nvarchar(10)) as the server describes a read of them.
    static QJsonArray idAndAColumns()
    {
        return QJsonArray{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                          QJsonObject{{u"name"_s, u"a"_s}, {u"type"_s, u"nvarchar"_s}, {u"size"_s, 10}}};
    }
    // The writes to dbo.T named `table` (as the page or a SQL window names it): d over a in the
    // row of id 1, read back once; z over b in the row of id 2, refused by the table's trigger,
    // whose rollback ends the transaction.
    static QJsonArray dWrittenAndZRefused(const QString& table)
    {
        const QString update = u"UPDATE %1 SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s.arg(table);
        return QJsonArray{
            countedWriteEntry(update, {u"d"_s, 1, u"a"_s}),
            QJsonObject{{u"sql"_s, u"SELECT [id], [a] FROM %1 WHERE [id] = :P1"_s.arg(table)},
                        {u"params"_s, QJsonArray{1}}, {u"once"_s, true}, {u"columns"_s, idAndAColumns()},
                        {u"rows"_s, QJsonArray{QJsonArray{1, u"d"_s}}}},
            // d's row read again once the trigger's rollback ended its transaction: a, as first read.
            QJsonObject{{u"sql"_s, rowProbeSql(u"SELECT [id], [a] FROM %1 WHERE [id] = :P1"_s.arg(table))},
                        {u"params"_s, QJsonArray{1}}, {u"columns"_s, idAndAColumns()},
                        {u"rows"_s, QJsonArray{QJsonArray{1, u"a"_s}}}},
            QJsonObject{{u"sql"_s, countedSql(update)}, {u"params"_s, QJsonArray{u"z"_s, 2, u"b"_s}},
                        {u"error"_s, QJsonObject{{u"number"_s, 3609}, {u"state"_s, u"25000"_s},
                                                 {u"message"_s, u"The transaction ended in the trigger."_s},
                                                 {u"endsTransaction"_s, true}}}}};
    }
    // A click on the second cell of the frame's row in its window brought to the front, the cell's
    // text selected and `text` typed over it; the window's title.
    QString typeOver(TfraData* frame, int row, const QString& text)
    {
        QApplication::setActiveWindow(main.get());
        QMdiSubWindow* sub = nullptr;
        for (QWidget* p = frame; p && !sub; p = p->parentWidget())
            sub = qobject_cast<QMdiSubWindow*>(p);
        sub->mdiArea()->setActiveSubWindow(sub);
        TqvDBGridV* grid = frame->grdData1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        return sub->windowTitle();
    }
    void TearDown() override
    {
        if (owner)
            owner->dmSQLServer()->Connection().close();   // before the server goes
        TableDataPageTest::TearDown();
        if (server) {
            EXPECT_EQ(server->takeUnexpected(), QStringList());
        }
        server.reset();
    }

    std::unique_ptr<FixtureFile> file;
    std::unique_ptr<TdsTestServer> server;
    TfrmObject* owner = nullptr;
};

} // namespace

// On the data page, a day of any year typed over a date cell holding another such day lands: the
// server reads the typed day in the SET and the held one in the WHERE as they are (given a date
// to convert, the driver moved days before 1600-03-01 and the WHERE found no row). The page reads
// datetime2 and datetimeoffset columns as text, which is written back as the text typed.
TEST_F(TableDataPageOnFreeTds, ADayOfAnyYearTypedOverAnotherIsWrittenAndFindsItsRow)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    Option.UpdateMode = true;
    const QStringList days = {u"0001-01-01"_s, u"0001-01-02"_s, u"0100-01-01"_s, u"1000-01-01"_s, u"1582-10-15"_s,
                              u"1599-12-31"_s, u"1600-01-01"_s, u"1600-02-29"_s, u"1600-03-01"_s, u"9999-12-31"_s};
    const QStringList names = {u"d"_s, u"d0"_s, u"d3"_s, u"o"_s};
    // What a cell of column c holds on a day, as first read, or as typed over it.
    const auto held = [](int c, const QString& day) {
        static const QStringList time = {QString(), u" 00:00:00"_s, u" 00:00:00.000"_s, u" 00:00:00.0000000 +00:00"_s};
        return day + time[c];
    };
    const auto typed = [](int c, const QString& day) {
        static const QStringList time = {QString(), u" 12:34:56"_s, u" 12:34:56.789"_s, u" 12:34:56.1234567 +09:00"_s};
        return day + time[c];
    };
    const QString select = u"select top 1000 [id], [d], cast([d0] as VarChar(30)) as [d0], cast([d3] as VarChar(30)) "
                           u"as [d3], cast([o] as VarChar(40)) as [o] from [Sales].[dbo].[T]"_s;
    const QJsonArray columns{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                             QJsonObject{{u"name"_s, u"d"_s}, {u"type"_s, u"date"_s}},
                             QJsonObject{{u"name"_s, u"d0"_s}, {u"type"_s, u"varchar"_s}, {u"size"_s, 30}},
                             QJsonObject{{u"name"_s, u"d3"_s}, {u"type"_s, u"varchar"_s}, {u"size"_s, 30}},
                             QJsonObject{{u"name"_s, u"o"_s}, {u"type"_s, u"varchar"_s}, {u"size"_s, 40}}};
    QJsonArray rows;
    QJsonArray writes;
    for (qsizetype i = 0; i < days.size(); ++i) {
        QJsonArray row{int(i + 1)};
        for (int c = 0; c < 4; ++c)
            row << held(c, days[i]);
        rows << row;
        const QString next = days[(i + 1) % days.size()];
        for (int c = 0; c < 4; ++c) {
            writes << countedWriteEntry(u"UPDATE [Sales].[dbo].[T] SET [%1] = :P1 WHERE [id] = :P2 AND [%1] = :P3"_s
                                            .arg(names[c]),
                                        {typed(c, next), int(i + 1), held(c, days[i])});
            row[c + 1] = typed(c, next);
            writes << QJsonObject{{u"sql"_s, u"SELECT [id], [d], [d0], [d3], [o] FROM [Sales].[dbo].[T] WHERE [id] = :P1"_s},
                                  {u"params"_s, QJsonArray{int(i + 1)}}, {u"once"_s, true},
                                  {u"columns"_s, columns}, {u"rows"_s, QJsonArray{row}}};
        }
    }
    // Any other value finds no row.
    for (const QString& name : names) {
        QJsonObject none = countedWriteEntry(
            u"UPDATE [Sales].[dbo].[T] SET [%1] = :P1 WHERE [id] = :P2 AND [%1] = :P3"_s.arg(name), {}, 0);
        none.remove(u"params"_s);
        none.remove(u"once"_s);
        writes << none;
    }
    const QJsonObject data{{u"sql"_s, select}, {u"columns"_s, columns}, {u"rows"_s, rows}};
    TfraData* frame = openKeyedT({column(u"id"_s, u"int"_s), column(u"d"_s, u"date"_s), column(u"d0"_s, u"datetime2"_s),
                                  column(u"d3"_s, u"datetime2"_s), column(u"o"_s, u"datetimeoffset"_s)},
                                 joined({data}, writes));
    ASSERT_NE(frame, nullptr) << server->error().toStdString();
    ASSERT_TRUE(frame->qryData.canModify());
    ASSERT_EQ(frame->qryData.recordCount(), days.size());
    TqvDBGridV* grid = frame->grdData1;
    MsgBoxRecorder told;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QString next = days[(i + 1) % days.size()];
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE((days[i] + u" → "_s + typed(c, next) + u" in "_s + names[c]).toStdString());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(int(i), c + 1)).center());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), typed(c, next));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), i + 1 < days.size() ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_TRUE(told.texts().isEmpty()) << told.texts().join(u'\n').toStdString();
            told.clear();
            ASSERT_EQ(frame->qryData.state(), DataSet::State::Browse);
        }
    }
    for (qsizetype i = 0; i < days.size(); ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(frame->qryData.cellText(int(i), c + 1).toString(), typed(c, days[(i + 1) % days.size()]));
}

// On the data page a smalldatetime column, which the driver names datetime, takes its own
// dates only, typed in any form a date is typed in, ISO 8601 with a "T" among them: a day
// a datetime holds but it does not is refused naming its range, and nothing is sent.
TEST_F(TableDataPageOnFreeTds, ASmalldatetimeTypedInIsoOutsideItsRangeIsRefusedBeforeAnythingIsSent)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    Option.UpdateMode = true;
    const QString held = u"2024-03-09 02:30:00"_s;
    const QJsonObject data{{u"sql"_s, u"select top 1000 [id], [s] from [Sales].[dbo].[T]"_s},
                           {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                                                    QJsonObject{{u"name"_s, u"s"_s}, {u"type"_s, u"smalldatetime"_s}}}},
                           {u"rows"_s, QJsonArray{QJsonArray{1, held}}}};
    TfrmObject* o = connectTds(joined(tableT({{column(u"id"_s, u"int"_s), column(u"s"_s, u"smalldatetime"_s)}}), {data}),
                               QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    ASSERT_NE(o, nullptr) << server->error().toStdString();
    TfrmTable* w = openData(o);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    TqvDBGridV* grid = frame->grdData1;
    const size_t before = server->requests().size();
    for (const QString& typed : {u"2079-06-07T00:00:00"_s, u"1899-12-31T23:59:00"_s, u"2079-06-06T23:59:30"_s}) {
        SCOPED_TRACE(typed.toStdString());
        QApplication::setActiveWindow(main.get());
        MsgBoxRecorder told;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(told.texts().size(), 1);
        EXPECT_TRUE(told.texts()[0].contains(u"smalldatetime"_s) && told.texts()[0].contains(u"2079/06/06"_s))
            << told.texts()[0].toStdString();
        frame->qryData.cancel();
        EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), held);
    }
    EXPECT_EQ(server->requests().size(), before) << "nothing sent";
}

// On the data page, which reads time, datetime2 and datetimeoffset columns as varchar, a time
// cell takes the whole text typed (its varchar(18) cut it, and the box quoted what was left),
// the forms people type are written as the instant they name, an offset typed as written, and
// text after a fraction is refused with the text, never written without the fraction.
TEST_F(TableDataPageOnFreeTds, TheFormsPeopleTypeAreReadWholeIntoColumnsReadAsText)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    Option.UpdateMode = true;
    const QString select = u"select top 1000 [id], cast([t] as VarChar(18)) as [t], cast([d] as VarChar(30)) as [d], "
                           u"cast([o] as VarChar(40)) as [o] from [Sales].[dbo].[T]"_s;
    const QJsonArray columns{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                             QJsonObject{{u"name"_s, u"t"_s}, {u"type"_s, u"varchar"_s}, {u"size"_s, 18}},
                             QJsonObject{{u"name"_s, u"d"_s}, {u"type"_s, u"varchar"_s}, {u"size"_s, 30}},
                             QJsonObject{{u"name"_s, u"o"_s}, {u"type"_s, u"varchar"_s}, {u"size"_s, 40}}};
    QJsonArray row{1, u"10:00:00.0000000"_s, u"2024-01-01 10:00:00.000000"_s, u"2024-01-01 10:00:00.000000 +09:00"_s};
    const QJsonObject data{{u"sql"_s, select}, {u"columns"_s, columns}, {u"rows"_s, QJsonArray{row}}};
    const struct {
        int column;
        QString typed;
        QString sent;   // what the UPDATE sends; empty: refused, the box saying `told`
        QString told;
    } cases[] = {
        {1, u"2024-05-06 07:08:09"_s, {},
         u"'2024-05-06 07:08:09' は time(7) 型の値として正しくありません。time 型は日付を持てません。"_s},
        {1, u"７：０８：０９．１２３４５６７"_s, u"07:08:09.1234567"_s, {}},
        {1, u"7:08"_s, u"07:08:00.000"_s, {}},
        {2, u"2024-05-06 17:08:17.670319bad"_s, {}, u"日付と時刻のあとの 'bad' は読めません。"_s},
        {2, u"2024-05-06 17:08:17.670319.5"_s, {}, u"日付と時刻のあとの '.5' は読めません。"_s},
        {2, u"2024/5/6"_s, u"2024-05-06 00:00:00.000"_s, {}},
        {2, u"2024年5月6日 17:08:17.670319"_s, u"2024-05-06 17:08:17.670319"_s, {}},
        {3, u"2024-05-06 17:08:17.670319 x"_s, {}, u"日付と時刻のあとの ' x' は読めません。"_s},
        {3, u"2024/5/6 7:08:09.123 -0500"_s, u"2024-05-06 07:08:09.123 -05:00"_s, {}},
    };
    const QStringList names{u"id"_s, u"t"_s, u"d"_s, u"o"_s};
    QJsonArray writes;
    for (const auto& c : cases) {
        if (c.sent.isEmpty())
            continue;
        writes << countedWriteEntry(u"UPDATE [Sales].[dbo].[T] SET [%1] = :P1 WHERE [id] = :P2 AND [%1] = :P3"_s
                                        .arg(names[c.column]),
                                    {c.sent, 1, row[c.column]});
        row[c.column] = c.sent;
        writes << QJsonObject{{u"sql"_s, u"SELECT [id], [t], [d], [o] FROM [Sales].[dbo].[T] WHERE [id] = :P1"_s},
                              {u"params"_s, QJsonArray{1}}, {u"once"_s, true},
                              {u"columns"_s, columns}, {u"rows"_s, QJsonArray{row}}};
    }
    TfraData* frame = openKeyedT({column(u"id"_s, u"int"_s), column(u"t"_s, u"time"_s, 7),
                                  column(u"d"_s, u"datetime2"_s, 6), column(u"o"_s, u"datetimeoffset"_s, 6)},
                                 joined({data}, writes));
    ASSERT_NE(frame, nullptr) << server->error().toStdString();
    ASSERT_TRUE(frame->qryData.canModify());
    TqvDBGridV* grid = frame->grdData1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QApplication::setActiveWindow(main.get());
        MsgBoxRecorder told;
        const QString held = frame->qryData.cellText(0, c.column).toString();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, c.column)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (c.sent.isEmpty()) {
            ASSERT_EQ(told.texts().size(), 1);
            EXPECT_TRUE(told.texts()[0].contains(c.told)) << told.texts()[0].toStdString();
            frame->qryData.cancel();
            EXPECT_EQ(frame->qryData.cellText(0, c.column).toString(), held);
            continue;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);   // leaves the row: it is written
        EXPECT_TRUE(told.texts().isEmpty()) << told.texts().join(u'\n').toStdString();
        ASSERT_EQ(frame->qryData.state(), DataSet::State::Browse);
        EXPECT_EQ(frame->qryData.cellText(0, c.column).toString(), c.sent);
    }
}

namespace {

// A second logon with the first's login, server and database (one label, two connections).
class TwoLogonsOfOneLabelOnFreeTds : public TableDataPageOnFreeTds {
protected:
    TfrmObject* connectSecond()
    {
        second =
            TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"secret"_s, server->serverName(), server->connection());
        return second;
    }
    void TearDown() override
    {
        if (second)
            second->dmSQLServer()->Connection().close();   // before the server goes
        TableDataPageOnFreeTds::TearDown();
    }

    QPointer<TfrmObject> second;
};

} // namespace

// The same table opened from each logon's object list window is two windows, each read over
// its own logon's connection; the second's caption carries the number of its connection's
// entry, the first's is as ever. Opening it again from either brings that logon's window
// forward.
TEST_F(TwoLogonsOfOneLabelOnFreeTds, EachLogonOpensTheTableInAWindowOfItsOwn)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    InstallTableWindow();
    TfrmObject* first = connectTds(tableT({{column(u"id"_s, u"int"_s)}}), {});
    ASSERT_NE(first, nullptr) << server->error().toStdString();
    ASSERT_NE(connectSecond(), nullptr);
    ASSERT_EQ(second->GetConnectInfo(QString(), QString(), true), first->GetConnectInfo(QString(), QString(), true));
    const auto open = [](TfrmObject* from) {
        return from->OpenObject(45, u"Sales"_s, u"dbo"_s, u"T"_s, omDefine, false, 0, QString());
    };

    size_t mark = server->requests().size();
    auto* one = qobject_cast<TfrmTable*>(open(first));
    ASSERT_NE(one, nullptr);
    const QSet<int> firstSessions = server->sessionsSince(mark);
    mark = server->requests().size();
    auto* two = qobject_cast<TfrmTable*>(open(second));
    ASSERT_NE(two, nullptr) << "the first logon's window came forward instead";
    const QSet<int> secondSessions = server->sessionsSince(mark);

    EXPECT_NE(two, one);
    EXPECT_EQ(two->OwnerForm(), second.data());
    EXPECT_EQ(one->windowTitle(), u"TABLE - Sales."_s + first->GetConnectInfo(u"dbo"_s, u"T"_s, true));
    EXPECT_EQ(two->windowTitle(), one->windowTitle() + u" (2)"_s);
    EXPECT_EQ(firstSessions.size(), 1);
    EXPECT_EQ(secondSessions.size(), 1) << "the second window read over one connection";
    EXPECT_FALSE(secondSessions.intersects(firstSessions)) << "and not the first logon's";

    mark = server->requests().size();
    EXPECT_EQ(open(first), nullptr);
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), one->subWindow());
    EXPECT_EQ(open(second), nullptr);
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), two->subWindow());
    EXPECT_EQ(server->sessionsSince(mark), QSet<int>()) << "nothing read again";
}

// AutoTran on. A value typed into a datetime2 cell (read as text) is refused by the server,
// whose trigger's rollback ends the transaction; the box is answered with Return and the user
// clicks the column's title, which asks whether to drop the edit. OK: the edit goes, the grid
// reads the server's rows once and shows them in the title's order. Cancel: the edit stays
// typed and nothing is read until the user drops it with Esc; then the grid reads once. Either
// way the program runs on and the next edit is written.
class TitleClickAfterARefusedWriteOnFreeTds : public TableDataPageOnFreeTds, public testing::WithParamInterface<bool> {};

TEST_P(TitleClickAfterARefusedWriteOnFreeTds, ReadsTheGridOnceAndTheNextEditWorks)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const bool dropAtTheQuestion = GetParam();
    Option.UpdateMode = true;
    Option.AutoTran = true;
    const QString select = u"select top 1000 [id], cast([d] as VarChar(30)) as [d] from [Sales].[dbo].[T]"_s;
    const QString update = u"UPDATE [Sales].[dbo].[T] SET [d] = :P1 WHERE [id] = :P2 AND [d] = :P3"_s;
    const QString held1 = u"2024-01-02 10:00:00.0000000"_s;
    const QString held2 = u"2024-01-01 10:00:00.0000000"_s;
    const QString refused = u"2024-05-06 07:08:09"_s;
    const QString next = u"2024-07-08 09:10:11"_s;
    const QString triggerText = u"The transaction ended in the trigger. The batch has been aborted."_s;
    const QJsonArray columns{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                             QJsonObject{{u"name"_s, u"d"_s}, {u"type"_s, u"varchar"_s}, {u"size"_s, 30}}};
    const QJsonObject data{{u"sql"_s, select}, {u"columns"_s, columns},
                           {u"rows"_s, QJsonArray{QJsonArray{1, held1}, QJsonArray{2, held2}}}};
    // The next edit is written; any other write is refused by the table's trigger, whose
    // rollback ends the transaction.
    const QJsonObject written = countedWriteEntry(update, {next, 1, held1});
    const QJsonObject readBack{{u"sql"_s, u"SELECT [id], [d] FROM [Sales].[dbo].[T] WHERE [id] = :P1"_s},
                               {u"params"_s, QJsonArray{1}}, {u"once"_s, true}, {u"columns"_s, columns},
                               {u"rows"_s, QJsonArray{QJsonArray{1, next}}}};
    const QJsonObject refusal{{u"sql"_s, countedSql(update)},
                              {u"error"_s, QJsonObject{{u"number"_s, 3609}, {u"state"_s, u"25000"_s},
                                                       {u"message"_s, triggerText}, {u"endsTransaction"_s, true}}}};
    TfrmObject* o = connectTds(joined(tableT({{column(u"id"_s, u"int"_s), column(u"d"_s, u"datetime2"_s)}}),
                                      {data, written, readBack, refusal}),
                               QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    ASSERT_NE(o, nullptr) << server->error().toStdString();
    TfrmTable* w = openData(o);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    ASSERT_EQ(frame->qryData.recordCount(), 2);
    TqvDBGridV* grid = frame->grdData1;
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     [&loop] { loop.quit(); });
    const auto waitForInput = [&loop] {
        for (int pass = 0; pass < 3; ++pass)
            loop.exec();
    };
    const auto typeIntoRowOf = [&](int id, const QString& text) {
        QApplication::setActiveWindow(main.get());
        w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
        const int row = int(column0(frame).indexOf(QString::number(id)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        // Down from the last row would begin a new one.
        QTest::keyClick(QApplication::focusWidget(), row + 1 < frame->qryData.loadedCount() ? Qt::Key_Down : Qt::Key_Up);
    };
    const auto reads = [&](qsizetype from) { return server->statements().mid(from).count(select); };
    const auto shownD = [&] {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 1).data().toString();
        return out;
    };

    {
        MsgBoxRecorder told(MsgBoxRecorder::AnswerWithReturn{});
        typeIntoRowOf(1, refused);
        waitForInput();
        ASSERT_EQ(told.texts().size(), 1) << told.texts().join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(told.texts()[0].contains(triggerText)) << told.texts()[0].toStdString();
    }
    ASSERT_EQ(frame->qryData.state(), DataSet::State::Edit);
    const qsizetype before = server->statements().size();
    {
        std::unique_ptr<MsgBoxRecorder> asked = dropAtTheQuestion
            ? std::make_unique<MsgBoxRecorder>(MsgBoxRecorder::AnswerWithReturn{})
            : std::make_unique<MsgBoxRecorder>();
        clickTitle(frame, 1);
        waitForInput();
        ASSERT_EQ(asked->texts().size(), 1) << asked->texts().join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(asked->texts()[0].contains(u"変更を破棄して続けますか？"_s)) << asked->texts()[0].toStdString();
    }
    if (!dropAtTheQuestion) {
        EXPECT_EQ(frame->qryData.state(), DataSet::State::Edit) << "the edit stays typed";
        EXPECT_EQ(reads(before), 0) << server->statements().mid(before).join(u'\n').toStdString();
        MsgBoxRecorder told;
        QApplication::setActiveWindow(main.get());
        grid->setFocus();
        // Esc leaves the cell editor where it is open, Esc drops the record's edit.
        for (int press = 0; press < 2 && frame->qryData.state() != DataSet::State::Browse; ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        waitForInput();
        EXPECT_EQ(told.texts(), QStringList());
    }
    EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(reads(before), 1) << server->statements().mid(before).join(u'\n').toStdString();
    EXPECT_EQ(shownD(), dropAtTheQuestion ? (QStringList{held2, held1}) : (QStringList{held1, held2}))
        << "the server's rows, in the title's order after OK";

    MsgBoxRecorder told;
    typeIntoRowOf(1, next);
    waitForInput();
    EXPECT_EQ(told.texts(), QStringList());
    EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(frame->qryData.cellText(int(column0(frame).indexOf(u"1"_s)), 1).toString(), next);
    QList<int> trancounts;
    for (const QJsonObject& r : server->requests())
        if (r.value(u"sql"_s).toString().startsWith(u"UPDATE"_s))
            trancounts << r.value(u"trancount"_s).toInt();
    ASSERT_FALSE(trancounts.isEmpty());
    EXPECT_EQ(trancounts.constLast(), 1) << "in AutoTran's next transaction";
}

INSTANTIATE_TEST_SUITE_P(AnsweredOkOrCancel, TitleClickAfterARefusedWriteOnFreeTds, testing::Bool());

// AutoTran on. The data page of dbo.T and a SQL window showing the same table each hold an
// edit being typed: d in the row of id 1 in the window opened first, z in the row of id 2 in
// the other, refused by the table's trigger, whose rollback ends the transaction. Exit はい
// writes d, then meets the refusal: the program runs on, nothing is committed, d is typed again
// in its grid over the server's rows, z stays typed, and the box names both.
class ExitRefusedWithTheDataPageOnFreeTds : public TableDataPageOnFreeTds, public testing::WithParamInterface<bool> {};

TEST_P(ExitRefusedWithTheDataPageOnFreeTds, TypesTheWrittenEditAgainAndNamesIt)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const bool pageFirst = GetParam();
    Option.UpdateMode = true;
    Option.AutoTran = true;
    const QString page = u"select top 1000 [id], [a] from [Sales].[dbo].[T]"_s;
    const QString shown = u"select * from dbo.T"_s;
    const QJsonArray columns = idAndAColumns();
    const QJsonArray rows{QJsonArray{1, u"a"_s}, QJsonArray{2, u"b"_s}};
    QJsonArray entries{QJsonObject{{u"sql"_s, page}, {u"columns"_s, columns}, {u"rows"_s, rows}},
                       QJsonObject{{u"sql"_s, shown}, {u"columns"_s, columns}, {u"rows"_s, rows}},
                       describeResultEntry(shown, u"Sales"_s, u"dbo"_s,
                                           {{u"id"_s, u"int"_s, u"T"_s, u"id"_s, true},
                                            {u"a"_s, u"nvarchar(10)"_s, u"T"_s, u"a"_s}})};
    for (const QString& table : {u"[Sales].[dbo].[T]"_s, u"[dbo].[T]"_s})
        for (const QJsonValue& e : dWrittenAndZRefused(table))
            entries << e;
    TfrmObject* o = connectTds(joined(tableT({{column(u"id"_s, u"int"_s), column(u"a"_s, u"nvarchar"_s)}}), entries),
                               QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    ASSERT_NE(o, nullptr) << server->error().toStdString();
    TfrmTable* table = nullptr;
    TfrmSQL* sql = nullptr;
    const auto openPage = [&] { table = openData(o); };
    const auto openSql = [&] {
        sql = TfrmSQL::Create(*o);
        sql->fraMemo->txtSQL->setText(shown);
        MsgBoxRecorder completion;
        sql->actExecExecute();
    };
    if (pageFirst) {
        openPage();
        openSql();
    } else {
        openSql();
        openPage();
    }
    TfraData* pageFrame = table->DataPage->fraData;
    TfraData* written = pageFirst ? pageFrame : sql->fraData;
    TfraData* refused = pageFirst ? sql->fraData : pageFrame;
    ASSERT_TRUE(written->qryData.canModify() && refused->qryData.canModify());
    const QString writtenWhere = typeOver(written, 0, u"d"_s);
    const QString refusedWhere = typeOver(refused, 1, u"z"_s);
    ASSERT_EQ(written->qryData.state(), DataSet::State::Edit);
    ASSERT_EQ(refused->qryData.state(), DataSet::State::Edit);
    const qsizetype events = server->transactionEvents().size();
    QStringList told;
    {
        BoxAnswers answers{{IDYES}};
        main->Action(u"actFileExit"_s)->trigger();
        QEventLoop loop;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                         [&loop] { loop.quit(); });
        for (int pass = 0; pass < 2; ++pass)
            loop.exec();
        told = answers.texts;
    }
    ASSERT_TRUE(main->isVisible());
    EXPECT_FALSE(server->transactionEvents().mid(events).contains(u"commit"_s)) << "nothing committed";
    for (TfraData* frame : {written, refused}) {
        SCOPED_TRACE(frame == pageFrame ? "the data page" : "the SQL window");
        EXPECT_EQ(frame->qryData.state(), DataSet::State::Edit) << "typed";
        EXPECT_EQ(frame->qryData.field(1).asString(), frame == written ? u"d"_s : u"z"_s);
        EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), u"a"_s) << "the rows show what the server holds";
    }
    ASSERT_EQ(told.size(), 2) << told.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(told[1].contains(u"書き込めなかった変更 (入力したまま残っています):\n・"_s + refusedWhere))
        << told[1].toStdString();
    EXPECT_TRUE(told[1].contains(u"入力したままの状態に戻しました):\n・"_s + writtenWhere)) << told[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(PageFirst, ExitRefusedWithTheDataPageOnFreeTds, testing::Bool());

// AutoTran on. On the data page of dbo.T, d is written into the row of id 1 by leaving it, then
// z typed into the row of id 2 is refused by the table's trigger, whose rollback ends the
// transaction, d with it: by leaving the row, or by the window's close answered はい. The page
// holds z, so d is named as lost with the values seen and typed, and the page reads the rows
// again under z: the row of id 1 shows a, as the server holds it, and z stays typed.
class LostEditOnTheDataPageOnFreeTds : public TableDataPageOnFreeTds, public testing::WithParamInterface<bool> {};

TEST_P(LostEditOnTheDataPageOnFreeTds, ThePageShowsTheServersValueUnderTheRefusedEdit)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const bool byClose = GetParam();
    Option.UpdateMode = true;
    Option.AutoTran = true;
    QJsonArray entries = dWrittenAndZRefused(u"[Sales].[dbo].[T]"_s);
    entries << QJsonObject{{u"sql"_s, u"select top 1000 [id], [a] from [Sales].[dbo].[T]"_s}, {u"columns"_s, idAndAColumns()},
                           {u"rows"_s, QJsonArray{QJsonArray{1, u"a"_s}, QJsonArray{2, u"b"_s}}}};
    TfrmObject* o = connectTds(joined(tableT({{column(u"id"_s, u"int"_s), column(u"a"_s, u"nvarchar"_s)}}), entries),
                               QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    ASSERT_NE(o, nullptr) << server->error().toStdString();
    QPointer<TfrmTable> table = openData(o);
    TfraData* frame = table->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    const auto waitForInput = [] {
        QEventLoop loop;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                         [&loop] { loop.quit(); });
        for (int pass = 0; pass < 2; ++pass)
            loop.exec();
    };
    {
        BoxAnswers answers;
        typeOver(frame, 0, u"d"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        waitForInput();
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u"\n--\n"_s).toStdString();
    }
    ASSERT_EQ(frame->qryData.cellText(0, 1).toString(), u"d"_s);
    const QString where = typeOver(frame, 1, u"z"_s);
    ASSERT_EQ(frame->qryData.state(), DataSet::State::Edit);
    QStringList told;
    {
        BoxAnswers answers{{IDYES}};
        if (byClose)
            table->subWindow()->close();
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        waitForInput();
        told = answers.texts;
    }
    ASSERT_TRUE(table) << "the refusal keeps the window";
    const QString lost = u"・"_s + where + u": [Sales].[dbo].[T] の1 行目の変更\n　その結果では別の変更を入力中のため、"
                                           u"入力し直せませんでした。\n　変更前の値: id = 1, a = a\n　入力した値: a = d"_s;
    ASSERT_EQ(told.filter(lost).size(), 1) << told.join(u"\n--\n"_s).toStdString();
    EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), u"a"_s) << "the row the server holds";
    EXPECT_EQ(frame->qryData.state(), DataSet::State::Edit) << "z stays typed";
    EXPECT_EQ(frame->qryData.currentRow(), 1);
    EXPECT_EQ(frame->qryData.field(1).asString(), u"z"_s);
}

INSTANTIATE_TEST_SUITE_P(ByClose, LostEditOnTheDataPageOnFreeTds, testing::Bool());

// The page reads a table's time, datetime2 and datetimeoffset columns as varchar text; what is
// typed into them is still a value of the column's type. 24:00 and text that is no such value
// are refused with a word and nothing is sent; a time without seconds is written, in the form
// the server reads the same under every language.
TEST_F(TableDataPageTest, TextTypedIntoADateOrTimeReadAsTextIsCheckedAsOne)
{
    Option.UpdateMode = true;
    const QString select = u"select top 1000 [id], cast([t] as VarChar(18)) as [t], cast([d] as VarChar(30)) as [d], "
                           u"cast([o] as VarChar(40)) as [o] from [Sales].[dbo].[T]"_s;
    const QString oldT = u"10:00:00.0000000"_s;
    const QJsonArray held{1, oldT, u"2024-01-01 10:00:00.0000000"_s, u"2024-01-01 10:00:00.0000000 +09:00"_s};
    QJsonObject rows = rowsOf(select, {u"id"_s, u"t"_s, u"d"_s, u"o"_s}, {held});
    QJsonArray columns = fixtureColumns({u"id"_s, u"t"_s, u"d"_s, u"o"_s}, u"varchar"_s);
    columns[0] = QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}};
    rows.insert(u"columns"_s, columns);
    const QJsonObject update = countedWriteEntry(u"UPDATE [Sales].[dbo].[T] SET [t] = :P1 WHERE [id] = :P2 AND [t] = :P3"_s,
                                                 {u"10:11:00.000"_s, 1, oldT});
    QJsonArray stored = held;
    stored[1] = u"10:11:00.0000000"_s;
    QJsonObject readBack = rowsOf(u"SELECT [id], [t], [d], [o] FROM [Sales].[dbo].[T] WHERE [id] = :P1"_s,
                                  {u"id"_s, u"t"_s, u"d"_s, u"o"_s}, {stored});
    readBack.insert(u"params"_s, QJsonArray{1});
    TfrmObject* owner = connect(joined(tableT({{column(u"id"_s, u"int"_s), column(u"t"_s, u"time"_s),
                                                column(u"d"_s, u"datetime2"_s), column(u"o"_s, u"datetimeoffset"_s)}}),
                                       {rows, once(update), once(readBack)}),
                                false, QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    TfrmTable* w = openData(owner);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
    TqvDBGridV* grid = frame->grdData1;
    const size_t before = script->calls().size();
    const struct {
        int column;
        QString typed;
    } refused[] = {
        {1, u"24:00:00"_s},
        {1, u"24:00"_s},
        {1, u"10:61"_s},
        {2, u"2024-03-10 24:00:00"_s},
        {2, u"2024-02-30 10:00:00"_s},
        {3, u"2024-03-10 24:00:00 +09:00"_s},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed.toStdString());
        QApplication::setActiveWindow(main.get());
        MsgBoxRecorder told;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, c.column)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(told.texts(), QStringList{u"'%1' は正しい日付または時刻ではありません。"_s.arg(c.typed)});
        frame->qryData.cancel();
        EXPECT_EQ(frame->qryData.cellText(0, c.column).toString(), held[c.column].toString());
    }
    EXPECT_EQ(sentSince(before), QStringList());

    QApplication::setActiveWindow(main.get());
    MsgBoxRecorder told;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"10:11"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(told.texts(), QStringList());
    EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), u"10:11:00.0000000"_s);
    EXPECT_TRUE(script->unusedOnceEntries().isEmpty()) << script->unusedOnceEntries().join(u'\n').toStdString();
}

// A NULL in a datetime2, time or datetimeoffset column the page reads as varchar shows no
// digits of its own: what is typed into it fits the scale the table defines, or is refused
// naming it, and nothing is sent (the server would round the fraction to its scale).
TEST_F(TableDataPageTest, AFractionTypedIntoANullCellReadAsTextFitsTheColumnsScale)
{
    Option.UpdateMode = true;
    const QString select = u"select top 1000 [id], cast([d] as VarChar(30)) as [d], cast([t] as VarChar(18)) as [t], "
                           u"cast([o] as VarChar(40)) as [o] from [Sales].[dbo].[T]"_s;
    QJsonObject rows = rowsOf(select, {u"id"_s, u"d"_s, u"t"_s, u"o"_s}, {QJsonArray{1, QJsonValue(), QJsonValue(), QJsonValue()}});
    QJsonArray columns = fixtureColumns({u"id"_s, u"d"_s, u"t"_s, u"o"_s}, u"varchar"_s);
    columns[0] = QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}};
    rows.insert(u"columns"_s, columns);
    TfrmObject* owner = connect(joined(tableT({{column(u"id"_s, u"int"_s), column(u"d"_s, u"datetime2"_s, 3),
                                                column(u"t"_s, u"time"_s, 0), column(u"o"_s, u"datetimeoffset"_s, 2)}}),
                                       {rows}),
                                false, QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    TfrmTable* w = openData(owner);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
    TqvDBGridV* grid = frame->grdData1;
    const size_t before = script->calls().size();
    const struct {
        int column;
        QString typed;
        QString type;
    } refused[] = {
        {1, u"2024-05-15 10:00:00.1234"_s, u"datetime2(3)"_s},
        {2, u"10:00:00.5"_s, u"time(0)"_s},
        {3, u"2024-05-15 10:00:00.123 +09:00"_s, u"datetimeoffset(2)"_s},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed.toStdString());
        QApplication::setActiveWindow(main.get());
        MsgBoxRecorder told;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, c.column)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(told.texts().size(), 1);
        EXPECT_TRUE(told.texts()[0].contains(c.type) && told.texts()[0].contains(c.typed)) << told.texts()[0].toStdString();
        frame->qryData.cancel();
        EXPECT_TRUE(frame->qryData.cellIsNull(0, c.column));
    }
    EXPECT_EQ(sentSince(before), QStringList());
}

// A sql_variant column is read in a text that keeps its base type's family and digits, and a
// title click orders it as the server does: binary below the strings, an int below a float
// of a smaller value, a datetime above them all; descending is that order turned round. An
// edit of a string in it is written by the table's key and the text it had, as before.
TEST_F(TableDataPageTest, ATitleClickOrdersASqlVariantColumnByItsBaseTypesFamily)
{
    Option.UpdateMode = true;
    const QString read = variantRead(u"[v]"_s);
    const QString select = u"select top 1000 [id], %1 as [v] from [Sales].[dbo].[T]"_s.arg(read);
    QJsonObject rows = rowsOf(select, {u"id"_s, u"v"_s},
                              {QJsonArray{1, u"0x0102"_s}, QJsonArray{2, u"abc"_s}, QJsonArray{3, u"5"_s},
                               QJsonArray{4, u"1.5000000000000000E+0"_s}, QJsonArray{5, u"2020-01-01 10:00:00.000"_s},
                               QJsonArray{6, u"0xFF"_s}});
    QJsonArray columns = fixtureColumns({u"id"_s, u"v"_s}, u"nvarchar"_s);
    columns[0] = QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}};
    rows.insert(u"columns"_s, columns);
    const QJsonObject update =
        countedWriteEntry(u"UPDATE [Sales].[dbo].[T] SET [v] = :P1 WHERE [id] = :P2 AND [v] = :P3"_s, {u"xyz"_s, 2, u"abc"_s});
    QJsonObject readBack = rowsOf(u"SELECT [id], %1 AS [v] FROM [Sales].[dbo].[T] WHERE [id] = :P1"_s.arg(read),
                                  {u"id"_s, u"v"_s}, {QJsonArray{2, u"xyz"_s}});
    readBack.insert(u"params"_s, QJsonArray{2});
    TfrmObject* owner = connect(joined(tableT({{column(u"id"_s, u"int"_s), column(u"v"_s, u"sql_variant"_s)}}),
                                       {rows, once(variantProbe({2}, {u"abc"_s, u"nvarchar"_s, 0, 0, 8000})), once(update),
                                        once(readBack)}),
                                false, QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    TfrmTable* w = openData(owner);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_EQ(frame->qryData.loadedCount(), 6);
    ASSERT_TRUE(frame->qryData.canModify());
    const size_t calls = script->calls().size();

    clickTitle(frame, 1);
    EXPECT_EQ(column0(frame), (QStringList{u"1"_s, u"6"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    clickTitle(frame, 1);
    EXPECT_EQ(column0(frame), (QStringList{u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"6"_s, u"1"_s}));
    EXPECT_EQ(sentSince(calls), QStringList()) << "the rows held are ordered";

    TqvDBGridV* grid = frame->grdData1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 1)).center());
    QTest::keyClicks(QApplication::focusWidget(), u"xyz"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(frame->qryData.cellText(3, 1).toString(), u"xyz"_s);
    EXPECT_TRUE(script->unusedOnceEntries().isEmpty()) << script->unusedOnceEntries().join(u'\n').toStdString();
}

// SQL Server 2000 has no nvarchar(max): the page shows a varchar of more than 4,000 bytes in a
// sql_variant as its first 3,999 characters and "…". Typing over it is refused with a word and
// nothing is written; an edit of another column of its row finds the row without it (its cut
// text would find none), by the shown text the write's read compares.
TEST_F(TableDataPageTest, OnSqlServer2000ALongVariantStringIsShownCutAndNeverWrittenBack)
{
    Option.UpdateMode = true;
    const ServerKind v8{8, false, 8};
    const QString read = DataSelectVariantRead(u"[v]"_s, v8);
    const QString cut = QString(u"0123456789"_s).repeated(400).left(3999) + QChar(0x2026);
    QJsonObject rows = rowsOf(u"select top 1000 [n], %1 as [v] from [Sales].[dbo].[T]"_s.arg(read), {u"n"_s, u"v"_s},
                              {QJsonArray{1, cut}, QJsonArray{1, u"abc"_s}});
    QJsonArray columns = fixtureColumns({u"n"_s, u"v"_s}, u"nvarchar"_s);
    columns[0] = QJsonObject{{u"name"_s, u"n"_s}, {u"type"_s, u"int"_s}};
    rows.insert(u"columns"_s, columns);
    QJsonObject probe = rowsOf(
        u"SELECT %1 AS [v], CAST(SQL_VARIANT_PROPERTY([v], 'BaseType') AS sysname), "
        u"CAST(SQL_VARIANT_PROPERTY([v], 'Precision') AS int), CAST(SQL_VARIANT_PROPERTY([v], 'Scale') AS int), "
        u"CAST(SQL_VARIANT_PROPERTY([v], 'MaxLength') AS int) FROM [Sales].[dbo].[T] WHERE [n] = :P1"_s.arg(read),
        {u"v"_s, u"b"_s, u"p"_s, u"s"_s, u"m"_s},
        {QJsonArray{cut, u"varchar"_s, 0, 0, 6000}, QJsonArray{u"abc"_s, u"varchar"_s, 0, 0, 6000}});
    probe.insert(u"params"_s, QJsonArray{1});
    const QJsonObject update = countedWriteEntry(u"UPDATE [Sales].[dbo].[T] SET [n] = :P1 WHERE [n] = :P2"_s, {7, 1});
    QJsonObject fixture = fixtureWith(joined(tableT({{column(u"n"_s, u"int"_s), column(u"v"_s, u"sql_variant"_s)}}),
                                             {rows, rowsOf(ProductVersionSql(), {u""_s}, {QJsonArray{u"8.00.2039"_s}}),
                                              rowsOf(UserListSql(v8, u"Sales"_s, false), {u""_s},
                                                           {QJsonArray{u"dbo"_s}}),
                                              probe, triggersEntry(u"[Sales].[dbo].[T]"_s, 0, 0, true), once(update)}));
    fixture.insert(u"server"_s, QJsonObject{{u"version"_s, u"8.00.2039"_s}, {u"driver"_s, u"scripted"_s}});
    TfrmObject* owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                           std::make_unique<ScriptedConnection>(fixture, script));
    TfrmTable* w = openData(owner);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_EQ(frame->qryData.loadedCount(), 2);
    ASSERT_TRUE(frame->qryData.canModify());
    EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), cut);
    {
        MsgBoxRecorder told;
        typeOverFirstRow(w, 1, u"xyz"_s);
        EXPECT_EQ(told.texts(), QStringList{u"フィールド 'v' の値は長いため一部だけを表示しています（末尾の「…」）。この値は書き換えられません。"_s});
        EXPECT_EQ(frame->qryData.state(), DataSet::State::Edit) << "the edit stays typed";
        frame->qryData.cancel();
    }
    MsgBoxRecorder told;
    typeOverFirstRow(w, 0, u"7"_s);
    EXPECT_TRUE(told.texts().isEmpty()) << told.texts().join(u'\n').toStdString();
    EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(frame->qryData.cellText(0, 0).toString(), u"7"_s);
    EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), cut);
    EXPECT_TRUE(script->unusedOnceEntries().isEmpty()) << script->unusedOnceEntries().join(u'\n').toStdString();
}

// ---- sql_variant edits through FreeTDS -----------------------------------------------------------

namespace {

// A row of dbo.T (id int primary key, v sql_variant) as the page shows it, the base type the
// server tells of v, the text typed over it and what the UPDATE sends: the SET keeps the base
// type, the WHERE compares the old value as one of it (a float and a cut binary by the key
// alone), a string stays a string.
struct PageVariantEdit {
    int id;
    QString shown;
    QJsonArray properties;
    QString typed;
    QString set;
    QString compared;
    QJsonArray params;
    QString shownAfter;
};

std::vector<PageVariantEdit> pageVariantEdits()
{
    const QString cut = u"0x"_s + QString(u"01"_s).repeated(1998) + QChar(0x2026);
    return {
        {1, u"5"_s, {u"int"_s, 10, 0, 4}, u"6"_s, u"CAST(:P1 AS int)"_s, u"CAST(:P3 AS int)"_s, {6, 1, 5}, u"6"_s},
        {2, u"2024-05-16 12:34:56.123"_s, {u"datetime"_s, 23, 3, 8}, u"2024-05-17 01:02:03.457"_s,
         u"CAST(:P1 AS datetime)"_s, u"CAST(:P3 AS datetime)"_s,
         {u"2024-05-17 01:02:03.457"_s, 2, u"2024-05-16 12:34:56.123"_s}, u"2024-05-17 01:02:03.457"_s},
        {3, u"1.0000000000000000e+002"_s, {u"float"_s, 53, 0, 8}, u"0.25"_s, u"CAST(:P1 AS float)"_s, QString(),
         {0.25, 3}, u"2.5000000000000000e-001"_s},
        {4, u"0x0103"_s, {u"varbinary"_s, 0, 0, 2}, u"0x0A0B"_s, u"CAST(:P1 AS varbinary(2))"_s,
         u"CAST(:P3 AS varbinary(2))"_s, {u"0x0A0B"_s, 4, u"0x0103"_s}, u"0x0A0B"_s},
        {5, u"日本語😀"_s, {u"nvarchar"_s, 0, 0, 8000}, u"abc"_s, u":P1"_s, u":P3"_s, {u"abc"_s, 5, u"日本語😀"_s},
         u"abc"_s},
        {6, cut, {u"varbinary"_s, 0, 0, 2100}, u"0x0A"_s, u"CAST(:P1 AS varbinary(2100))"_s, QString(), {u"0x0A"_s, 6},
         u"0x0A"_s},
        // typed as people type it, with an offset of its own
        {7, u"2024-05-16 12:34:56.1234567 +09:00"_s, {u"datetimeoffset"_s, 34, 7, 10}, u"2024/5/17 1:02:03.4567 -0500"_s,
         u"CAST(:P1 AS datetimeoffset(7))"_s, u"CAST(:P3 AS datetimeoffset(7))"_s,
         {u"2024-05-17 01:02:03.4567 -05:00"_s, 7, u"2024-05-16 12:34:56.1234567 +09:00"_s},
         u"2024-05-17 01:02:03.4567000 -05:00"_s},
        {8, u"1.25"_s, {u"decimal"_s, 18, 2, 9}, u"1.5"_s, u"CAST(:P1 AS decimal(18, 2))"_s,
         u"CAST(:P3 AS decimal(18, 2))"_s, {u"1.5"_s, 8, u"1.25"_s}, u"1.50"_s},
    };
}

} // namespace

// On the data page each value typed over a sql_variant keeps the base type it replaces, and
// the row is found by the old value in its own type: read as text and compared as text, an
// int, a datetime, a float or a binary never equalled its text and every such edit was
// refused. The row is read back through the page's own CASE (a float keeps its form), a
// unicode string keeps every character, and a binary longer than the text holds shows cut.
// A text that is no value of the base type is refused naming it, and nothing is written.
TEST_F(TableDataPageOnFreeTds, AValueTypedOverASqlVariantKeepsItsBaseTypeAndFindsItsRow)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    Option.UpdateMode = true;
    const QString read = variantRead(u"[v]"_s);
    const QString select = u"select top 1000 [id], %1 as [v] from [Sales].[dbo].[T]"_s.arg(read);
    const QJsonArray columns{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                             variantColumn()};
    QJsonArray rows;
    QJsonArray writes;
    for (const PageVariantEdit& e : pageVariantEdits()) {
        rows << QJsonArray{e.id, e.shown};
        QJsonArray probeRow{e.shown};
        for (const QJsonValue& p : e.properties)
            probeRow << p;
        writes << variantProbe({e.id}, probeRow);
        const QString where = e.compared.isEmpty() ? QString() : u" AND [v] = "_s + e.compared;
        writes << countedWriteEntry(u"UPDATE [Sales].[dbo].[T] SET [v] = %1 WHERE [id] = :P2%2"_s.arg(e.set, where), e.params);
        writes << QJsonObject{{u"sql"_s, u"SELECT [id], %1 AS [v] FROM [Sales].[dbo].[T] WHERE [id] = :P1"_s.arg(read)},
                              {u"params"_s, QJsonArray{e.id}}, {u"once"_s, true}, {u"columns"_s, columns},
                              {u"rows"_s, QJsonArray{QJsonArray{e.id, e.shownAfter}}}};
    }
    const QJsonObject data{{u"sql"_s, select}, {u"columns"_s, columns}, {u"rows"_s, rows}};
    TfrmObject* o = connectTds(joined(tableT({{column(u"id"_s, u"int"_s), column(u"v"_s, u"sql_variant"_s)}}),
                                      joined({data}, writes)),
                               QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    ASSERT_NE(o, nullptr) << server->error().toStdString();
    TfrmTable* w = openData(o);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    const std::vector<PageVariantEdit> edits = pageVariantEdits();
    ASSERT_EQ(frame->qryData.recordCount(), int(edits.size()));
    TqvDBGridV* grid = frame->grdData1;
    const auto typeOver = [&](int row, const QString& text) {
        QApplication::setActiveWindow(main.get());
        w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), row == 0 ? Qt::Key_Down : Qt::Key_Up);
    };
    {
        MsgBoxRecorder told;
        typeOver(3, u"0x010203"_s);
        EXPECT_EQ(told.texts(), QStringList{u"'0x010203' は varbinary(2) 型の値として正しくありません。"_s});
        EXPECT_EQ(frame->qryData.state(), DataSet::State::Edit) << "the edit stays typed";
        frame->qryData.cancel();
        // A decimal digit past the base type's scale, which the server would round away.
        told.clear();
        typeOver(7, u"1.235"_s);
        EXPECT_EQ(told.texts(), QStringList{u"'1.235' は decimal(18, 2) 型の値として正しくありません。小数点以下は 2 桁までです。"_s});
        EXPECT_EQ(frame->qryData.state(), DataSet::State::Edit) << "the edit stays typed";
        frame->qryData.cancel();
    }
    MsgBoxRecorder told;
    for (size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(edits[i].typed.toStdString());
        typeOver(int(i), edits[i].typed);
        EXPECT_TRUE(told.texts().isEmpty()) << told.texts().join(u'\n').toStdString();
        told.clear();
        ASSERT_EQ(frame->qryData.state(), DataSet::State::Browse);
        EXPECT_EQ(frame->qryData.cellText(int(i), 1).toString(), edits[i].shownAfter);
    }
    // The value typed crosses in a type of its own (a number, bytes; a date as ISO 8601 text,
    // read the same under every language), which the CAST makes the base type; a string as
    // nvarchar. sp_executesql's statement and declarations come before it.
    QStringList sent;
    for (const QJsonObject& r : server->requests(u"rpc"_s)) {
        if (!r.value(u"sql"_s).toString().startsWith(u"UPDATE"_s))
            continue;
        const QJsonObject p1 = r.value(u"params"_s).toArray().at(2).toObject();
        sent << p1.value(u"type"_s).toString() + u' ' + p1.value(u"value"_s).toVariant().toString();
    }
    EXPECT_EQ(sent, (QStringList{u"bigint 6"_s, u"nvarchar 2024-05-17T01:02:03.457"_s, u"float 0.25"_s,
                                 u"varbinary 0x0A0B"_s, u"nvarchar abc"_s, u"varbinary 0x0A"_s,
                                 u"nvarchar 2024-05-17 01:02:03.4567 -05:00"_s, u"nvarchar 1.5"_s}));
}

// A table without a key finds a row by every comparable column, a sql_variant among them
// compared in its own base type: an int 5 and a datetime are found again, where their text
// never equalled them and no such row could be updated or deleted. The page reads the column
// as nvarchar(max), a type no WHERE compares, yet it stays among the columns that find the row
// (it was left out: "WHERE [n] = :P2"). The row written comes back through OUTPUT read as the
// page reads it.
TEST_F(TableDataPageOnFreeTds, AKeylessTableFindsARowByItsSqlVariantInItsOwnType)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    Option.UpdateMode = true;
    const QString select = u"select top 1000 [n], %1 as [v] from [Sales].[dbo].[T]"_s.arg(variantRead(u"[v]"_s));
    const QJsonArray columns{QJsonObject{{u"name"_s, u"n"_s}, {u"type"_s, u"int"_s}},
                             variantColumn()};
    const QString at = u"2024-05-16 12:34:56.123"_s;
    const QJsonObject data{{u"sql"_s, select}, {u"columns"_s, columns},
                           {u"rows"_s, QJsonArray{QJsonArray{1, u"5"_s}, QJsonArray{2, at}}}};
    const QString output = variantRead(u"inserted.[v]"_s);
    QJsonObject update{
        {u"sql"_s, u"UPDATE [Sales].[dbo].[T] SET [n] = :P1 OUTPUT inserted.[n], %1 AS [v] "
                   u"WHERE [n] = :P2 AND [v] = CAST(:P3 AS int)"_s.arg(output)},
        {u"params"_s, QJsonArray{7, 1, 5}}, {u"once"_s, true}, {u"columns"_s, columns},
        {u"rows"_s, QJsonArray{QJsonArray{7, u"5"_s}}}};
    const QJsonObject remove = countedWriteEntry(
        u"DELETE FROM [Sales].[dbo].[T] WHERE [n] = :P1 AND [v] = CAST(:P2 AS datetime)"_s, {2, at});
    TfrmTable* w = openKeylessVariantTable(
        {data, triggersEntry(u"[Sales].[dbo].[T]"_s), once(variantProbe({1}, {u"5"_s, u"int"_s, 10, 0, 4}, u"[n] = :P1"_s)),
         update, once(variantProbe({2}, {at, u"datetime"_s, 23, 3, 8}, u"[n] = :P1"_s)), remove});
    ASSERT_NE(w, nullptr) << server->error().toStdString();
    TfraData* frame = w->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    ASSERT_EQ(frame->qryData.recordCount(), 2);
    TqvDBGridV* grid = frame->grdData1;
    MsgBoxRecorder told(MsgBoxRecorder::AnswerWithReturn{});
    typeOverFirstRow(w, 0, u"7"_s);
    EXPECT_TRUE(told.texts().isEmpty()) << told.texts().join(u'\n').toStdString();
    ASSERT_EQ(frame->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(frame->qryData.cellText(0, 0).toString(), u"7"_s);
    EXPECT_EQ(frame->qryData.recordRefusal(0), QString());
    told.clear();
    QApplication::setActiveWindow(main.get());
    w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    QWidget* del = frame->tolLeft->widgetForAction(frame->btnDel);
    ASSERT_NE(del, nullptr);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(frame->qryData.recordCount(), 1);
    EXPECT_EQ(told.texts().size(), 1) << "the question, answered OK: " << told.texts().join(u'\n').toStdString();
}

// A varchar of 5,000 characters in a sql_variant is shown whole, where nvarchar(4000) cut it
// to its first 4,000 with no mark. Two rows of a table without a key that differ only past
// that point are told apart: an edit of another column finds its row by the whole value,
// compared as varchar (nvarchar(max), which a text that long would cross as, is never
// converted to sql_variant), and the row written comes back whole.
TEST_F(TableDataPageOnFreeTds, ALongVarcharInASqlVariantIsShownWholeAndFindsItsRow)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    Option.UpdateMode = true;
    const QString stem = QString(u"0123456789"_s).repeated(499) + u"abcdefghi"_s;   // 4,999
    const QString first = stem + u'x';
    const QString second = stem + u'y';
    const QString select = u"select top 1000 [n], %1 as [v] from [Sales].[dbo].[T]"_s.arg(variantRead(u"[v]"_s));
    const QJsonArray columns{QJsonObject{{u"name"_s, u"n"_s}, {u"type"_s, u"int"_s}}, variantColumn()};
    const QJsonObject data{{u"sql"_s, select}, {u"columns"_s, columns},
                           {u"rows"_s, QJsonArray{QJsonArray{1, first}, QJsonArray{1, second}}}};
    QJsonObject probe = variantProbe({1}, {first, u"varchar"_s, 0, 0, 8000}, u"[n] = :P1"_s);
    probe.insert(u"rows"_s, QJsonArray{QJsonArray{first, u"varchar"_s, 0, 0, 8000},
                                        QJsonArray{second, u"varchar"_s, 0, 0, 8000}});
    const QJsonObject update{
        {u"sql"_s, u"UPDATE [Sales].[dbo].[T] SET [n] = :P1 OUTPUT inserted.[n], %1 AS [v] "
                   u"WHERE [n] = :P2 AND [v] = CAST(:P3 AS varchar(5000))"_s.arg(variantRead(u"inserted.[v]"_s))},
        {u"params"_s, QJsonArray{7, 1, first}}, {u"once"_s, true}, {u"columns"_s, columns},
        {u"rows"_s, QJsonArray{QJsonArray{7, first}}}};
    TfrmTable* w = openKeylessVariantTable({data, triggersEntry(u"[Sales].[dbo].[T]"_s), once(probe), update});
    ASSERT_NE(w, nullptr) << server->error().toStdString();
    TfraData* frame = w->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    ASSERT_EQ(frame->qryData.recordCount(), 2);
    EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), first);
    EXPECT_EQ(frame->qryData.cellText(1, 1).toString(), second);

    MsgBoxRecorder told;
    typeOverFirstRow(w, 0, u"7"_s);
    EXPECT_TRUE(told.texts().isEmpty()) << told.texts().join(u'\n').toStdString();
    ASSERT_EQ(frame->qryData.state(), DataSet::State::Browse);
    EXPECT_EQ(frame->qryData.cellText(0, 0).toString(), u"7"_s);
    EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), first);
    EXPECT_EQ(frame->qryData.recordRefusal(0), QString());
}

// On the data page a number with more fraction digits than its column's scale is refused naming
// the scale, typed or pasted, a comma out of place naming the commas, and nothing is sent: the
// server would store 628736805617900.35607 in a decimal(17,2) as …900.36 without a word. A value the column holds
// is written as typed, in plain digits, past the digits a double keeps.
TEST_F(TableDataPageOnFreeTds, ANumberPastItsColumnsScaleIsRefusedNamingItAndOneWithinIsWritten)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    Option.UpdateMode = true;
    const QString held = u"628736805617900.35"_s;
    const QString typed = u"628736805617900.3"_s;
    const QJsonArray columns{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                             QJsonObject{{u"name"_s, u"v"_s}, {u"type"_s, u"decimal"_s}, {u"precision"_s, 17},
                                         {u"scale"_s, 2}}};
    const QJsonObject data{{u"sql"_s, u"select top 1000 [id], [v] from [Sales].[dbo].[T]"_s}, {u"columns"_s, columns},
                           {u"rows"_s, QJsonArray{QJsonArray{1, held}}}};
    const QJsonArray write{
        countedWriteEntry(u"UPDATE [Sales].[dbo].[T] SET [v] = :P1 WHERE [id] = :P2 AND [v] = :P3"_s, {typed, 1, held}),
        QJsonObject{{u"sql"_s, u"SELECT [id], [v] FROM [Sales].[dbo].[T] WHERE [id] = :P1"_s}, {u"params"_s, QJsonArray{1}},
                    {u"once"_s, true}, {u"columns"_s, columns}, {u"rows"_s, QJsonArray{QJsonArray{1, u"628736805617900.30"_s}}}}};
    TfrmObject* o = connectTds(joined(tableT({{column(u"id"_s, u"int"_s), column(u"v"_s, u"decimal"_s)}}),
                                      joined({data}, write)),
                               QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    ASSERT_NE(o, nullptr) << server->error().toStdString();
    TfrmTable* w = openData(o);
    TfraData* frame = w->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    TqvDBGridV* grid = frame->grdData1;
    const size_t before = server->requests().size();
    // A comma that groups no three digits is refused naming the commas, as in every grid.
    const std::pair<QString, QString> refusals[] = {
        {u"628736805617900.35607"_s,
         u"'628736805617900.35607' は decimal(17,2) 型の値として正しくありません。小数点以下は 2 桁までです。"_s},
        {u"6,28"_s, u"'6,28' はフィールド 'v' の値として正しくありません。桁区切りのカンマは、小数点より前に 3 桁ごとにだけ置けます。"_s},
    };
    for (const auto& [refused, word] : refusals) {
        for (const bool pasted : {false, true}) {
            SCOPED_TRACE((refused + (pasted ? u" pasted"_s : u" typed"_s)).toStdString());
            QApplication::setActiveWindow(main.get());
            MsgBoxRecorder told;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            if (pasted) {
                QApplication::clipboard()->setText(refused);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(QApplication::focusWidget(), refused);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            ASSERT_EQ(told.texts().size(), 1);
            EXPECT_EQ(told.texts()[0], word);
            frame->qryData.cancel();
            EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), held);
        }
    }
    EXPECT_EQ(server->requests().size(), before) << "nothing sent";

    MsgBoxRecorder told;
    typeOverFirstRow(w, 1, typed);
    EXPECT_TRUE(told.texts().isEmpty()) << told.texts().join(u'\n').toStdString();
    // The row the server stored, read back after the UPDATE.
    EXPECT_EQ(frame->qryData.cellText(0, 1).toString(), u"628736805617900.30"_s);
}

// AutoTran on: a write on the data page that the server holds, and whose stop it never
// answers, given up at the question that names the connection. The box says once that the
// connection is lost, names it, and says the edit stays typed and was not written; leaving the
// row again says the same without reaching the server.
TEST_F(TableDataPageOnFreeTds, AWriteGivenUpSaysTheConnectionIsLostAndTheEditStaysTyped)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    Option.UpdateMode = true;
    Option.AutoTran = true;
    QJsonObject held = countedWriteEntry(u"UPDATE [Sales].[dbo].[T] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s,
                                         {u"d"_s, 1, u"a"_s});
    held.insert(u"delay"_s, 5);
    held.insert(u"ignoreAttention"_s, true);
    const QJsonArray entries{held, QJsonObject{{u"sql"_s, u"select top 1000 [id], [a] from [Sales].[dbo].[T]"_s},
                                               {u"columns"_s, idAndAColumns()},
                                               {u"rows"_s, QJsonArray{QJsonArray{1, u"a"_s}, QJsonArray{2, u"b"_s}}}}};
    TfrmObject* o = connectTds(joined(tableT({{column(u"id"_s, u"int"_s), column(u"a"_s, u"nvarchar"_s)}}), entries),
                               QJsonObject{{u"dbo.T"_s, QJsonArray{u"id"_s}}});
    ASSERT_NE(o, nullptr) << server->error().toStdString();
    TfraData* frame = openData(o)->DataPage->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    // The server never answers: the question cannot come before an answer.
    const int noticeMs = ServerWaitNoticeMs();
    const int giveUpMs = ServerGiveUpOfferMs();
    SetServerWaitNoticeMs(0);
    SetServerGiveUpOfferMs(0);
    const auto restore = qScopeGuard([=] {
        SetServerWaitNoticeMs(noticeMs);
        SetServerGiveUpOfferMs(giveUpMs);
    });
    StatusRecorder status;
    bool escaped = false;
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, [&] {
        if (escaped || !status.messages.contains(ServerWaitText()))
            return;
        escaped = true;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : main.get(), Qt::Key_Escape);
    });
    esc.start(10);
    const QString connection = o->ConnectionCaption();
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "leaving the row again" : "the write given up");
        const size_t sent = server->statements().size();
        QString question;
        BoxAnswers answers;
        answers.choose = [&](const QString& text) {
            if (!text.contains(u"接続を切断しますか？"_s))
                return 0;
            question = text;
            return IDYES;
        };
        if (!again) {
            typeOver(frame, 0, u"d"_s);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        } else {
            QApplication::setActiveWindow(main.get());
            frame->grdData1->setFocus();
            QTest::keyClick(frame->grdData1, Qt::Key_Down);
        }
        QEventLoop loop;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                         [&loop] { loop.quit(); });
        loop.exec();
        QStringList boxes = answers.texts;
        boxes.removeAll(question);
        if (!again)
            EXPECT_TRUE(question.startsWith(connection + u" のサーバーが中断に応答しません。"_s)) << question.toStdString();
        else
            EXPECT_EQ(server->statements().size(), sent);
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(boxes[0].startsWith(connection + u" への接続が失われています。\n"_s)) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(u"この変更は書き込まず、入力したまま残しています。"_s)) << boxes[0].toStdString();
        EXPECT_EQ(boxes[0].count(u"サーバーの応答を待たずに接続を切断しました。"_s), 1) << boxes[0].toStdString();
        EXPECT_EQ(frame->qryData.state(), DataSet::State::Edit);
        EXPECT_EQ(frame->qryData.field(1).asString(), u"d"_s);
    }
}

} // namespace ftable_data_test

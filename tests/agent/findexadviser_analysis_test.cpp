// The index adviser's analysis over the scripted session: what it sends and in which order,
// the existing-index tree it fills, its messages, the history entry, and the capture
// window's hand-over.
#include "agent/findexadviser.h"

#include "agent/indexadviser_opener.h"
#include "agentwindow_test.h"
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace findexadviser_analysis_test {

using namespace Qt::StringLiterals;

namespace {

// Builds one scripted exchange: the SQL expected and what the server answers. An entry with `once`
// set is meant for a single use, and the tests check through unusedOnceEntries() that none is left
// over. With `once` false it may serve any number of calls and is not part of that check.
QJsonObject answer(const QString& sql, const QStringList& params, const QStringList& columns, const QJsonArray& rows,
                   bool once = true)
{
    QJsonObject e{{u"sql"_s, sql}, {u"once"_s, once}};
    // The key is left out when no parameters are given, so an entry such as the one for kColumnSql
    // can be written without values although its SQL has three parameters.
    if (!params.isEmpty())
        e.insert(u"params"_s, QJsonArray::fromStringList(params));
    QJsonArray cols;
    for (const QString& c : columns)
        cols.append(QJsonObject{{u"name"_s, c}, {u"type"_s, c == u"IsUnique"_s ? u"int"_s : u"sysname"_s}});
    // No columns means a statement without a result set, and rows passed with it are dropped.
    // Columns with no rows are something else: a result set that is empty, as for a table without
    // indexes.
    if (!columns.isEmpty()) {
        e.insert(u"columns"_s, cols);
        e.insert(u"rows"_s, rows);
    }
    return e;
}

// A result of one row of one value (QJsonArray{QJsonArray{x}} would copy the inner array).
QJsonArray oneRow(const QString& value)
{
    QJsonArray rows;
    rows.append(QJsonArray{value});
    return rows;
}

// An entry for a statement that returns no result set, such as switching the plan mode.
QJsonObject plain(const QString& sql, bool once = true)
{
    return answer(sql, {}, {}, {}, once);
}

// A SHOWPLAN_ALL answer: the statement row, then one row per (PhysicalOp, Argument).
QJsonObject planAnswer(const QString& sql, const QList<std::pair<QString, QString>>& ops, bool once = true)
{
    // The order matters: the loops below address the columns by position, 4 for PhysicalOp, 6 for
    // Argument and 12 for TotalSubtreeCost. A name inserted in the middle shifts them.
    const QStringList names{u"StmtText"_s, u"StmtId"_s, u"NodeId"_s, u"Parent"_s, u"PhysicalOp"_s, u"LogicalOp"_s,
                            u"Argument"_s, u"DefinedValues"_s, u"EstimateRows"_s, u"EstimateIO"_s,
                            u"EstimateCPU"_s, u"AvgRowSize"_s, u"TotalSubtreeCost"_s, u"OutputList"_s,
                            u"Warnings"_s, u"Type"_s, u"Parallel"_s};
    QJsonArray columns;
    for (const QString& n : names)
        columns.append(QJsonObject{{u"name"_s, n}, {u"type"_s, n == u"TotalSubtreeCost"_s ? u"float"_s : u"nvarchar"_s}});
    QJsonArray rows;
    // The statement row carries only its text and a cost of 0.5, all else being null. It is added
    // even when `ops` is empty, so such an answer is still a plan, just one without operators.
    QJsonArray head;
    for (int i = 0; i < names.size(); ++i)
        head.append(i == 0 ? QJsonValue(sql) : i == 12 ? QJsonValue(0.5) : QJsonValue());
    rows.append(head);
    // Operator rows fill only the operator and its argument; the other fifteen values, the
    // statement text among them, stay null.
    for (const auto& [op, argument] : ops) {
        QJsonArray row;
        for (int i = 0; i < names.size(); ++i)
            row.append(i == 4 ? QJsonValue(op) : i == 6 ? QJsonValue(argument) : QJsonValue());
        rows.append(row);
    }
    // Put together here and not through answer(), because that function gives its columns other
    // types than the nvarchar and float of a plan.
    QJsonObject e{{u"sql"_s, sql}, {u"once"_s, once}, {u"columns"_s, columns}, {u"rows"_s, rows}};
    return e;
}

// The probe that confirms the plan mode, answered as a server in that mode does (any number
// of times).
QJsonObject planProbe()
{
    return planAnswer(u"select 1"_s, {{u"Constant Scan"_s, QString()}}, false);
}

// Tells tables from views. The xtype column is two characters wide, so the answers below hold "U "
// and "V " with a trailing blank. Parameters are listed in the order owner, name.
const QString kTypeSql =
    u"select xtype from sysobjects where schema_name(uid) = :OWNER collate database_default and name = :NAME"_s;
// The name filter drops the statistics that SQL Server creates by itself, which sysindexes lists
// next to the real indexes.
const QString kIndexSql =
    u"select schema_name(b.uid), a.name, indexproperty(a.id, a.name, N'IsUnique'), indexproperty(a.id, a.name, "
    u"N'IsDisabled') from sysindexes as a inner join sysobjects as b on b.id = a.id where a.id = "
    u"object_id(quotename(:OWNER) + N'.' + quotename(:TABLENAME)) and a.name not like N'_WA_Sys%'"_s;

// Key and included columns are read by the same query, which differs only in the
// is_included_column value. The two-argument arg() fills both places in one pass. The leading
// `use` also moves the session to that database, and it stays there afterwards.
QString columnSql(const QString& database, bool included)
{
    return u"use [%1]\r\n select b.name from sys.index_columns a ,sys.columns b , sys.indexes c where a.object_id = "
           u"b.object_id and b.object_id = c.object_id and a.column_id = b.column_id and a.index_id = c.index_id and "
           u"a.is_included_column = %2 and a.object_id = object_id(quotename(:OWNER) + N'.' + "
           u"quotename(:TABLENAME)) and c.name = :IDXNAME"_s.arg(database, included ? u"1"_s : u"0"_s);
}

// The key and included columns of one index.
QJsonArray indexColumns(const QString& schema, const QString& table, const QString& index, const QStringList& keys,
                        const QStringList& included, const QString& database = u"Sales"_s)
{
    // Makes the two reads of one index, keys first and included columns second. Both entries are
    // single-use, so an index listed in a fixture must have both reads made or the leftover check
    // fails. Empty lists give empty result sets, not missing ones.
    QJsonArray k;
    for (const QString& c : keys)
        k.append(QJsonArray{c});
    QJsonArray i;
    for (const QString& c : included)
        i.append(QJsonArray{c});
    return {answer(columnSql(database, false), {schema, table, index}, {u"name"_s}, k),
            answer(columnSql(database, true), {schema, table, index}, {u"name"_s}, i)};
}

// Each node as "text | sub-items", parents before their children.
QStringList treeText(TqvTreeView* tree)
{
    // Only two levels are walked, tables and their indexes. A child without sub-items still gets
    // the separator, so the placeholder for a table without indexes ends in " | ".
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        auto* top = tree->node(tree->topLevelItem(i));
        out << top->text(0);
        for (int c = 0; c < top->childCount(); ++c) {
            auto* child = tree->node(top->child(c));
            out << u"  "_s + QStringList{child->text(0)}.join(QString()) + u" | "_s + child->SubItems().join(u" | "_s);
        }
    }
    return out;
}

// Adds to the window fixture the saving of the global options and history index that these tests
// change, and helpers that open an adviser on a scripted session and run it.
class IndexAnalysisRun : public AgentWindowTest {
protected:
    void SetUp() override
    {
        AgentWindowTest::SetUp();
        savedHistory = SQLLogIndex;
        savedBuf = Option.SQLBuf;
        savedPartial = Option.UsePartial;
        savedLower = Option.UseLowerName;
        // Set to a fixed value so that the expected tree texts do not depend on what was set
        // before the test.
        Option.UseLowerName = false;
    }
    void TearDown() override
    {
        // Some tests install an opener for this test's main window. It is global, so it is removed
        // before the base class tears down, or it would outlast the window it was installed for.
        SetIndexAdviserOpener(nullptr);
        SQLLogIndex = savedHistory;
        Option.SQLBuf = savedBuf;
        Option.UsePartial = savedPartial;
        Option.UseLowerName = savedLower;
        AgentWindowTest::TearDown();
    }

    TfrmIndexAdviser* open(const QJsonArray& extra)
    {
        // The session must be connected first, because opening an adviser already queries the
        // server for the database list.
        connectAnswering(extra);
        return TfrmIndexAdviser::Create(*owner);
    }

    // An adviser on the fixture that analyses sql and shows no box; `before` is where the
    // run's calls start.
    TfrmIndexAdviser* analyseQuietly(const QJsonArray& fixture, const QString& sql, size_t& before)
    {
        TfrmIndexAdviser* w = open(fixture);
        w->SetStatement(sql);
        // Taken after the window is open, so that the queries of the opening are not counted as
        // part of the run.
        before = script->calls().size();
        // The recorder has to exist before the run, so that a message box is recorded and can be
        // checked afterwards. The check is an EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        MsgBoxRecorder boxes;
        w->actExecExecute();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" | "_s).toStdString();
        return w;
    }

    // What was sent since `from`, trimmed and with blanks made single.
    QStringList sentSince(size_t from) const
    {
        QStringList sent;
        // Making blanks single turns a batch of several lines into one, which lets the tests
        // compare it with a plain one-line text.
        for (size_t i = from; i < script->calls().size(); ++i)
            sent << script->calls()[i].sql.simplified();
        return sent;
    }

    QStringList savedHistory;
    int savedBuf = 0;
    bool savedPartial = true;
    bool savedLower = false;
};

// A statement on a view only: the capture and the type lookups of the analysis and the
// proposals.
QJsonArray viewRun(const QString& sql, bool once = true)
{
    // The plan has no operators. The type lookup is repeatable whatever `once` says, since one run
    // asks it twice. Passing false makes the whole sequence repeatable, for tests that run the
    // analysis more than once.
    return {plain(u"set showplan_all on"_s, once), planProbe(), planAnswer(sql, {}, once),
            plain(u"set showplan_all off"_s, once),
            answer(kTypeSql, {u"dbo"_s, u"vw"_s}, {u"xtype"_s}, oneRow(u"V "_s), false)};
}

// The database is named on a line of its own, so a test can cut that line off and keep the query.
const QString kColumnSql = u"use [Sales]\r\nselect name from syscolumns where id = object_id(quotename(:OWNER) + "
                           u"N'.' + quotename(:NAME)) and name = :COLUMN_NAME"_s;

} // namespace

// Two tables are analysed from plan to proposals. Each ends up with two claimed columns, so two
// indexes are proposed for it, one for each order: T gets "id, a" and "a, id".
TEST_F(IndexAnalysisRun, ListsTheIndexesOfTheFromTablesWithTheirUse)
{
    // The second join's table V stands among the condition tokens: it is never looked up.
    const QString sql = u"select * from dbo.T join [Order s] o on T.id = o.tid join V on o.x = V.x where T.a = 1"_s;
    QJsonArray fixture{
        plain(u"set showplan_all on"_s),
        planProbe(),
        planAnswer(sql, {{u"Index Seek"_s, u"OBJECT:([Sales].[dbo].[T].[IX_T_A]), SEEK:([a]=(1))"_s},
                         {u"Index Scan"_s, u"OBJECT:([Sales].[dbo].[Other].[IX_Shared]) AS [x]"_s},
                         {u"Index Scan"_s, u"OBJECT:([Sales].[dbo].[T].[ix_t_b])"_s},
                         {u"Table Scan"_s, u"OBJECT:([Sales].[dbo].[T].[IX_Inc])"_s}}),   // no index operator
        plain(u"set showplan_all off"_s),
        answer(u"use [Sales]\r\n"_s + kTypeSql, {u"dbo"_s, u"T"_s}, {u"xtype"_s}, oneRow(u"U "_s)),
        answer(kIndexSql, {u"dbo"_s, u"T"_s}, {u"schema"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s},
               {QJsonArray{u"dbo"_s, u"IX_T_A"_s, 1, 0}, QJsonArray{u"dbo"_s, u"IX_Shared"_s, 0, 0},
                QJsonArray{u"dbo"_s, u"IX_T_B"_s, 0, 0}, QJsonArray{u"dbo"_s, u"IX_Inc"_s, 0, 0},
                QJsonArray{u"dbo"_s, u"IX_Empty"_s, 0, 0}}),
    };
    // The five indexes cover the forms of the column text: a name with a blank is put in brackets,
    // included columns stand in parentheses after the keys, and an index with only included
    // columns shows just "(a, b)". IX_Empty has no columns at all and gets no node.
    for (const QJsonArray& part : {indexColumns(u"dbo"_s, u"T"_s, u"IX_T_A"_s, {u"a"_s, u"b c"_s}, {}),
                                   indexColumns(u"dbo"_s, u"T"_s, u"IX_Shared"_s, {u"id"_s}, {u"x"_s}),
                                   indexColumns(u"dbo"_s, u"T"_s, u"IX_T_B"_s, {u"b"_s}, {}),
                                   indexColumns(u"dbo"_s, u"T"_s, u"IX_Inc"_s, {}, {u"a"_s, u"b"_s}),
                                   indexColumns(u"dbo"_s, u"T"_s, u"IX_Empty"_s, {}, {})})
        for (const QJsonValue& v : part)
            fixture.append(v);
    fixture.append(answer(u"use [Sales]\r\n"_s + kTypeSql, {u"dbo"_s, u"Order s"_s}, {u"xtype"_s}, oneRow(u"U "_s)));
    // The table exists but its index list is empty, which gives the placeholder node in the tree.
    fixture.append(answer(kIndexSql, {u"dbo"_s, u"Order s"_s}, {u"schema"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s}, {}));
    // The proposals: both tables again (with their use line), no bare token is a column.
    fixture.append(answer(u"use [Sales]\r\n"_s + kTypeSql, {u"dbo"_s, u"T"_s}, {u"xtype"_s}, oneRow(u"U "_s)));
    // These repeat the lookups above on purpose. Every entry serves once, so a proposal step that
    // stopped asking would leave them unused.
    fixture.append(answer(u"use [Sales]\r\n"_s + kTypeSql, {u"dbo"_s, u"Order s"_s}, {u"xtype"_s}, oneRow(u"U "_s)));
    // Answers each column question with no row, so no bare token is taken for a column of either
    // table.
    fixture.append(answer(kColumnSql, {}, {u"name"_s}, {}, false));
    size_t before = 0;
    TfrmIndexAdviser* w = analyseQuietly(fixture, sql, before);
    const QStringList sent = sentSince(before);
    // The exact order is compared next: choose the database, switch the plan mode on, probe it,
    // send the statement, switch the mode off, and only then look up the tables.
    ASSERT_GE(sent.size(), 6);
    EXPECT_EQ(sent.mid(0, 6), (QStringList{u"use Sales"_s, u"set showplan_all on"_s, u"select 1"_s, sql,
                                           u"set showplan_all off"_s, u"use Sales "_s + kTypeSql}));
    EXPECT_EQ(script->unusedOnceEntries(), QStringList()) << "every lookup made";
    // Use is decided by the index name in an index operator. IX_Shared counts as used although the
    // plan names it on another table. IX_T_B does not, because the plan spells it ix_t_b and case
    // matters. IX_Inc appears only under a Table Scan, so it is unused too.
    EXPECT_EQ(treeText(w->lstIndex),
              (QStringList{u"dbo.T"_s,
                           u"  IX_T_A | UNIQUE INDEX | a, [b c] | 使用 | Sales | dbo | T"_s,
                           u"  IX_Shared | NONUNIQUE INDEX | id(x) | 使用 | Sales | dbo | T"_s,
                           u"  IX_T_B | NONUNIQUE INDEX | b | 未使用 | Sales | dbo | T"_s,
                           u"  IX_Inc | NONUNIQUE INDEX | (a, b) | 未使用 | Sales | dbo | T"_s,
                           u"Order s"_s,
                           u"  (インデックスがありません) | "_s}));
    // Stops here if the tree is empty, because the next line reads its first node.
    ASSERT_GT(w->lstIndex->topLevelItemCount(), 0);
    EXPECT_TRUE(w->lstIndex->topLevelItem(0)->isExpanded());
    // The tokens from the first ON on, the second join among them.
    const QList<WhereItem>& items = w->capture().WhereItemList;
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first(), (WhereItem{u"T"_s, 0, u"id"_s, true}));
    // Qualified tokens claimed by name (T) and by alias (o); V's are nobody's.
    EXPECT_EQ(treeText(w->lstNewIndex),
              (QStringList{u"dbo.T"_s,
                           u"  idx_T | NONUNIQUE INDEX | id, a | 未作成 | Sales | dbo | T"_s,
                           u"  idx_T2 | NONUNIQUE INDEX | a, id | 未作成 | Sales | dbo | T"_s,
                           u"Order s"_s,
                           u"  idx_Order s | NONUNIQUE INDEX | tid, x | 未作成 | Sales | dbo | Order s"_s,
                           u"  idx_Order s2 | NONUNIQUE INDEX | x, tid | 未作成 | Sales | dbo | Order s"_s}));
    // Shows why V is never looked up: standing after the first ON, it was captured as a condition
    // token and not as a table, so the FROM list holds only T and [Order s].
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const WhereItem& i) { return i.columnName == u"V"_s; }));
    EXPECT_EQ(w->capture().FromList.size(), 2);
}

TEST_F(IndexAnalysisRun, ATableOfAnotherDatabaseAndABareTableAreEachLookedUpInTheirOwn)
{
    // The key-column reads of Other.dbo.A leave the session in Other; B still belongs to Sales.
    const QString sql = u"select * from Other.dbo.A a join B on a.id = B.aid"_s;
    // Ties an entry to the database the session must be in. The entry is taken by value, so the
    // caller's object is not changed.
    const auto in = [](const QString& database, QJsonObject e) {
        e.insert(u"database"_s, database);
        return e;
    };
    const QStringList indexColumnsNames{u"schema"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s};
    const auto oneIndex = [](const QString& name) {
        QJsonArray rows;
        rows.append(QJsonArray{u"dbo"_s, name, 0, 0});
        return rows;
    };
    QJsonArray fixture{
        plain(u"set showplan_all on"_s),
        planProbe(),
        planAnswer(sql, {{u"Index Seek"_s, u"OBJECT:([Other].[dbo].[A].[IX_A])"_s}}),
        plain(u"set showplan_all off"_s),
        in(u"Other"_s, answer(kTypeSql, {u"dbo"_s, u"A"_s}, {u"xtype"_s}, oneRow(u"U "_s))),
        in(u"Other"_s, answer(kIndexSql, {u"dbo"_s, u"A"_s}, indexColumnsNames, oneIndex(u"IX_A"_s))),
        in(u"Sales"_s, answer(kTypeSql, {u"dbo"_s, u"B"_s}, {u"xtype"_s}, oneRow(u"U "_s))),
        in(u"Sales"_s, answer(kIndexSql, {u"dbo"_s, u"B"_s}, indexColumnsNames, oneIndex(u"IX_B"_s))),
    };
    // These entries need no database key, as the query names its database itself. Reading IX_A's
    // columns is what moves the session to Other, and B's lookups must bring it back to Sales.
    for (const QJsonArray& part : {indexColumns(u"dbo"_s, u"A"_s, u"IX_A"_s, {u"id"_s}, {}, u"Other"_s),
                                   indexColumns(u"dbo"_s, u"B"_s, u"IX_B"_s, {u"aid"_s}, {})})
        for (const QJsonValue& v : part)
            fixture.append(v);
    // The proposals ask again, each table in its database; no token is a bare column.
    for (const QString& table : {u"A"_s, u"B"_s})
        fixture.append(in(table == u"A"_s ? u"Other"_s : u"Sales"_s,
                          answer(kTypeSql, {u"dbo"_s, table}, {u"xtype"_s}, oneRow(u"U "_s), false)));
    // Cuts off the first line, `use [Sales]`, so that the text is tied to neither of the two
    // databases.
    fixture.append(answer(kColumnSql.section(u'\n', 1), {}, {u"name"_s}, {}, false));
    size_t before = 0;
    TfrmIndexAdviser* w = analyseQuietly(fixture, sql, before);
    EXPECT_EQ(script->unusedOnceEntries(), QStringList()) << "every lookup made in its database";
    QStringList typeLookups;
    // Notes the database and table name of each type lookup; parameter 1 is the name, after the
    // owner. Only the first two are compared, since the proposals ask the same again later.
    for (size_t i = before; i < script->calls().size(); ++i) {
        const ScriptedCall& call = script->calls()[i];
        if (call.sql.contains(u"select xtype from sysobjects"_s))
            typeLookups << call.database + u':' + call.params.at(1).toString();
    }
    EXPECT_EQ(typeLookups.mid(0, 2), (QStringList{u"Other:A"_s, u"Sales:B"_s}));
    // A table's node shows the name as the statement writes it, "Other.dbo.A" or just "B", while
    // the sub-items hold the resolved database and schema.
    EXPECT_EQ(treeText(w->lstIndex), (QStringList{u"Other.dbo.A"_s,
                                                  u"  IX_A | NONUNIQUE INDEX | id | 使用 | Other | dbo | A"_s,
                                                  u"B"_s,
                                                  u"  IX_B | NONUNIQUE INDEX | aid | 未使用 | Sales | dbo | B"_s}));
}

TEST_F(IndexAnalysisRun, OnlyViewsLeaveBothTreesEmptyWithTheMessage)
{
    const QString sql = u"select * from vw where a = 1"_s;
    TfrmIndexAdviser* w = open(viewRun(sql));
    // Nodes are planted in both trees to show that a run which gets past the plan and the parse
    // clears them even when it finds no table.
    w->lstIndex->addNode(nullptr, u"left from before"_s);
    w->lstNewIndex->addNode(nullptr, u"left from before"_s);
    w->SetStatement(sql);
    MsgBoxRecorder boxes;
    w->actExecExecute();
    ASSERT_EQ(boxes.texts(), QStringList{u"対象のテーブルが見つかりません。"_s});
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(w->lstIndex->topLevelItemCount(), 0);
    EXPECT_EQ(w->lstNewIndex->topLevelItemCount(), 0);
    EXPECT_EQ(script->unusedOnceEntries(), QStringList());
}

// Three refusals in turn: a missing column limit, a statement the server rejects, and a statement
// that gets a plan but cannot be parsed. The node planted below must survive all of them.
TEST_F(IndexAnalysisRun, RefusalsBeforeTheTreesKeepThem)
{
    const QString bad = u"select * from Nowhere"_s;
    QJsonObject failing = plain(bad);
    failing.insert(u"error"_s, QJsonObject{{u"number"_s, 208}, {u"message"_s, u"Invalid object name 'Nowhere'."_s}});
    const QString insert = u"insert into T values (1)"_s;
    // The plan mode is switched on and off twice, not three times, because the first refusal comes
    // before anything is sent.
    TfrmIndexAdviser* w = open({planProbe(), plain(u"set showplan_all on"_s), failing, plain(u"set showplan_all off"_s),
                                plain(u"set showplan_all on"_s), planAnswer(insert, {}), plain(u"set showplan_all off"_s)});
    w->lstIndex->addNode(nullptr, u"kept"_s);
    MsgBoxRecorder boxes;

    w->SetStatement(bad);
    w->txtColCount->setText(QString());
    const size_t before = script->calls().size();
    w->actExecExecute();
    EXPECT_EQ(boxes.texts(), QStringList{u"作成するインデックス列の上限数は1以上の整数で入力して下さい。"_s});
    EXPECT_EQ(script->calls().size(), before) << "an empty column limit sends nothing";

    boxes.clear();
    w->txtColCount->setText(u"2"_s);
    w->actExecExecute();
    EXPECT_EQ(boxes.texts(), QStringList{u"実行計画を取得できませんでした。\nInvalid object name 'Nowhere'."_s});
    // A session left in plan mode would answer later statements with plans and not run them, so
    // switching it off has to follow a failed statement too.
    EXPECT_EQ(sentSince(before).last(), u"set showplan_all off"_s) << "switched off after the failure";

    boxes.clear();
    w->SetStatement(insert);
    w->actExecExecute();
    EXPECT_EQ(boxes.texts(), QStringList{u"この SQL を解析することが出来ません。"_s});
    // Checked after the last refusal, so it covers all three: the tree is cleared only once the
    // plan and the parse have succeeded.
    EXPECT_EQ(treeText(w->lstIndex), QStringList{u"kept"_s});
    EXPECT_EQ(script->unusedOnceEntries(), QStringList());
}

TEST_F(IndexAnalysisRun, AnAnswerThatIsNoPlanIsToldAndProposesNothing)
{
    // An UPDATE is used for the first case because sending it outside plan mode would change data.
    // The probe must stop the run before that.
    const QString update = u"update T set a = 2 where b = 1"_s;
    const QString select = u"select * from T where b = 1"_s;
    // What a server in normal mode returns for the probe: one row with the value 1 and none of the
    // plan columns.
    const QJsonObject ownRow = answer(u"select 1"_s, {}, {u"x"_s}, oneRow(u"1"_s));
    const struct {
        const char* why;
        QString sql;
        QJsonArray fixture;
        QString told;
    } cases[] = {
        {"the plan mode did not take: the probe comes back as its own row, the UPDATE is never sent", update,
         QJsonArray{plain(u"set showplan_all on"_s), ownRow, plain(u"set showplan_all off"_s)},
         u"SET SHOWPLAN_ALL ON が有効にならなかったため、実行計画を取得できません。\nSQL文は実行していません。"_s},
        {"the statement's own rows are no plan", select,
         QJsonArray{plain(u"set showplan_all on"_s), planAnswer(u"select 1"_s, {}),
                    answer(select, {}, {u"a"_s, u"b"_s}, oneRow(u"1"_s)),
                    plain(u"set showplan_all off"_s)},
         u"サーバーの応答が実行計画ではないため、実行計画を取得できません。"_s},
    };
    // One session answers the cases in turn.
    QJsonArray fixture;
    // The cases share one list, so their order counts. Both hold a single-use answer to `select
    // 1`: the first case must take the plain row and leave the plan for the second.
    for (const auto& c : cases)
        for (const QJsonValue& e : c.fixture)
            fixture.append(e);
    TfrmIndexAdviser* w = open(fixture);
    w->lstNewIndex->addNode(nullptr, u"kept"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        w->SetStatement(c.sql);
        const size_t before = script->calls().size();
        MsgBoxRecorder boxes;
        w->actExecExecute();
        EXPECT_EQ(boxes.texts(), QStringList{c.told});
        EXPECT_EQ(treeText(w->lstNewIndex), QStringList{u"kept"_s}) << "no proposal";
        const QStringList sent = sentSince(before);
        // The UPDATE must not appear at all, while the SELECT is sent once, as its probe was
        // answered with a plan.
        EXPECT_EQ(sent.count(c.sql), c.sql == update ? 0 : 1);
        // Uses value() because it gives an empty string when nothing was sent, where last() would
        // fail on an empty list.
        EXPECT_EQ(sent.value(sent.size() - 1), u"set showplan_all off"_s);
    }
    EXPECT_EQ(script->unusedOnceEntries(), QStringList());
}

TEST_F(IndexAnalysisRun, ADatabaseNamedLikeAStatementDoesNotChangeTheParse)
{
    const QString sql = u"select * from vw where a = 1"_s;
    TfrmIndexAdviser* w = open(viewRun(sql));
    // The name begins with a statement keyword. If the database name took part in the parse, the
    // run would end with the message for SQL that cannot be analysed, not with the one for no
    // tables.
    w->cmbDatabase->addItem(u"InsertQueue"_s);
    w->cmbDatabase->setCurrentIndex(w->cmbDatabase->count() - 1);
    w->SetStatement(sql);
    MsgBoxRecorder boxes;
    w->actExecExecute();
    EXPECT_EQ(boxes.texts(), QStringList{u"対象のテーブルが見つかりません。"_s}) << "read as the SELECT it is";
    EXPECT_EQ(script->unusedOnceEntries(), QStringList());
}

TEST_F(IndexAnalysisRun, TheUnchangedTextTwiceWritesOneHistoryEntry)
{
    Option.SQLBuf = 5;
    // Starting from an empty index makes the expected file name SQLLOG1.SQL.
    SQLLogIndex.clear();
    const QString sql = u"select * from vw where a = 1"_s;
    // The script is repeatable because the analysis runs twice.
    TfrmIndexAdviser* w = open(viewRun(sql, false));
    w->txtSQL->insert(sql);   // typed: the editor is modified
    ASSERT_TRUE(w->txtSQL->isModified());
    MsgBoxRecorder boxes;
    w->actExecExecute();
    w->actExecExecute();
    // Two runs leave a single entry. The first one also clears the editor's modified flag, which
    // is checked below, and the second finds the text unchanged.
    EXPECT_EQ(SQLLogIndex, QStringList{u"SQLLOG1.SQL"_s});
    EXPECT_EQ(w->historyPosition(), 0);
    EXPECT_FALSE(w->txtSQL->isModified());
    EXPECT_TRUE(QFile::exists(Option.TempDir + u"SQLLOG1.SQL"_s));
}

TEST_F(IndexAnalysisRun, WithoutPartialRunsThePlanTakesAllTheParseTheSelection)
{
    Option.UsePartial = false;
    const QString whole = u"select * from T where a = 1\r\nunion all select * from vw where b = 2"_s;
    // The plan entry holds the whole text, and there is no type lookup for T. So the plan must
    // come from everything in the editor and the tables from the selection only.
    TfrmIndexAdviser* w = open({plain(u"set showplan_all on"_s), planProbe(), planAnswer(whole, {}),
                                plain(u"set showplan_all off"_s),
                                answer(kTypeSql, {u"dbo"_s, u"vw"_s}, {u"xtype"_s}, oneRow(u"V "_s), false)});
    w->SetStatement(whole);
    // Lines and columns count from 0. "union all " is ten characters long, so column 10 of the
    // second line is where its select begins.
    w->txtSQL->setSelection(1, 10, 1, 40);   // "select * from vw where b = 2"
    MsgBoxRecorder boxes;
    w->actExecExecute();
    EXPECT_EQ(script->unusedOnceEntries(), QStringList()) << "T, outside the selection, is never looked up";
    EXPECT_EQ(boxes.texts(), QStringList{u"対象のテーブルが見つかりません。"_s});
}

TEST_F(IndexAnalysisRun, TheCaptureWindowsHandOverOpensAnAdviserAndAnalyses)
{
    const QString sql = u"select * from vw where a = 1"_s;
    // Called to connect the scripted session; the adviser it opens is not the one under test, so
    // the window count is taken after it.
    open(viewRun(sql));
    InstallIndexAdviser(*main);
    ASSERT_TRUE(HasIndexAdviserOpener());
    MsgBoxRecorder boxes;
    const int windowsBefore = int(main->mdiArea()->subWindowList().size());
    ASSERT_TRUE(OpenIndexAdviser(*owner, sql));
    EXPECT_EQ(int(main->mdiArea()->subWindowList().size()), windowsBefore + 1) << "a new adviser";
    // The new adviser must be the active window, which is how the test gets hold of it.
    auto* adviser = qobject_cast<TfrmIndexAdviser*>(main->mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(adviser, nullptr);
    EXPECT_EQ(adviser->txtSQL->text(), sql);
    // The box is already there when OpenIndexAdviser returns, so the analysis runs within that
    // call.
    EXPECT_EQ(boxes.texts(), QStringList{u"対象のテーブルが見つかりません。"_s}) << "the analysis ran";
    EXPECT_EQ(script->unusedOnceEntries(), QStringList());
}

// The capture window's hand-over analyses in the adviser it opened: a table's indexes the
// server will not read are named as that read, not under the adviser's caption.
TEST_F(IndexAnalysisRun, ARefusedIndexReadOfTheHandOverNamesTheTable)
{
    const QString sql = u"select * from T where a = 1"_s;
    // The index query fails with a server error. The type lookup before it succeeds, so the table
    // is known by name when the read is refused.
    QJsonObject refused = answer(kIndexSql, {u"dbo"_s, u"T"_s}, {}, {});
    refused.insert(u"error"_s, QJsonObject{{u"number"_s, 208}, {u"message"_s, u"Invalid object name 'sysindexes'."_s}});
    open({plain(u"set showplan_all on"_s), planProbe(), planAnswer(sql, {}), plain(u"set showplan_all off"_s),
          answer(u"use [Sales]\r\n"_s + kTypeSql, {u"dbo"_s, u"T"_s}, {u"xtype"_s}, oneRow(u"U "_s)), refused});
    InstallIndexAdviser(*main);
    MsgBoxRecorder boxes;
    ASSERT_TRUE(OpenIndexAdviser(*owner, sql));
    // Comparing the whole list also shows that the refusal is told once, with no second message
    // about missing tables.
    EXPECT_EQ(boxes.texts(), QStringList{u"テーブル T のインデックスを読み込めませんでした。\nInvalid object name 'sysindexes'."_s});
    EXPECT_EQ(script->unusedOnceEntries(), QStringList());
}

TEST_F(IndexAnalysisRun, ARefusedDatabaseListIsToldAndNothingIsAnalysed)
{
    const QString sql = u"select * from vw where a = 1"_s;
    open(viewRun(sql));
    InstallIndexAdviser(*main);
    const int windowsBefore = int(main->mdiArea()->subWindowList().size());
    // Set only now, as the connection and the first adviser need a working server. From here on
    // statements fail until the fault is lifted.
    script->setFault(ScriptedBackEnd::Fault::ServerError,
                     DbError::Info{942, u"42000"_s, u"Database 'Stock' cannot be opened because it is offline."_s, 1, true});
    const int sentBefore = script->faultedStatements();
    MsgBoxRecorder boxes;
    // The capture window's hand-over: no adviser, so no analysis on a database nobody chose.
    ASSERT_TRUE(OpenIndexAdviser(*owner, sql));
    script->setFault(ScriptedBackEnd::Fault::None);
    // OpenIndexAdviser returned true although no adviser stayed open, so its result does not tell
    // whether one exists.
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u" | "_s).toStdString();
    EXPECT_EQ(boxes.texts()[0], u"データベース一覧を読み込めませんでした。\n"
                                u"Database 'Stock' cannot be opened because it is offline."_s);
    // One more failed statement means that nothing followed the refused database list, not even
    // the switch to plan mode.
    EXPECT_EQ(script->faultedStatements(), sentBefore + 1) << "only the list was asked";
    EXPECT_EQ(int(main->mdiArea()->subWindowList().size()), windowsBefore) << "no adviser stays open";
}

} // namespace findexadviser_analysis_test

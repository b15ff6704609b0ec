// The table window on scripted connections: pages per server, the column grid's rules, the
// temporal page, opening through the object list and a new table's compile.
#include "controls/fmemo.h"
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/rcross.h"
#include "objects/common/rgrant.h"
#include "objects/common/rstorage.h"
#include "objects/tables/ftable.h"
#include "objects/tables/ftable_compile_fakes_test.h"
#include "platform/db/dbscripted.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_open_model.h"
#include "shell/shell_sql.h"
#include "sqleditor/fsql.h"
#include "support/cellbutton.h"
#include "support/fixturejson.h"
#include "support/msgboxrecorder.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

namespace ftable_test {

using namespace Qt::StringLiterals;

namespace {

// The kinds of server the tests imitate. kindOf turns each into the ServerKind that the SQL
// builders take, and connect makes the scripted server report itself to match, so a new value
// needs a case in kindOf and a look at connect's edition and version lines.
enum class Server { V13, V10, Azure };

// A statement answered by its text, with one-column rows.
QJsonObject sqlEntry(const QString& sql, std::initializer_list<QJsonArray> rows = {})
{
    QJsonObject e{{u"sql"_s, sql}};
    // Without rows the entry holds just the statement's text and has neither a columns nor a rows
    // key. ddlEntries relies on this for batches that return no result set, while a query that
    // should return an empty set has to be described another way, as fixtureEntry does with its
    // column list and an empty row list.
    if (rows.size() > 0) {
        QJsonArray all;
        for (const QJsonArray& row : rows)
            all.append(row);
        // The single column has an empty name, so every row given to this helper must be an array
        // of exactly one value, such as {"dbo"}.
        e.insert(u"columns"_s, fixtureColumns({u""_s}));
        e.insert(u"rows"_s, all);
    }
    return e;
}

// Maps a test's server to the version and Azure flag used to build expected SQL. V13 leaves the
// switch by break and is answered by the last return, which also gives the function a value on
// every path. Azure is version 12 here, so tests that compare features see it as older than 13 as
// well as Azure.
ServerKind kindOf(Server server)
{
    switch (server) {
    case Server::V10:
        return {10, false, 10};
    case Server::Azure:
        return {12, true, 12};
    case Server::V13:
        break;
    }
    return {13, false, 13};
}

// The batches of a section of the CREATE scripts' golden file, as the log sends them.
QStringList goldenBatches(const QString& section)
{
    // A section starts at the line "-- " plus its name and runs to the next line that starts with
    // "-- " or to the end of the file. Inside it, each line "go" closes a batch. An unknown
    // section, or a file that does not open, gives an empty list, which is why the callers assert
    // on the list's size before using it.
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/golden/table-create.sql"_s);
    f.open(QIODevice::ReadOnly);
    // The split is on CRLF and the batches are joined with CRLF again, so the golden file has to
    // keep its Windows line ends. With bare LF the whole file would be one line and no section
    // would be found.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u"\r\n"_s);
    QStringList batches;
    QStringList batch;
    bool inside = false;
    for (const QString& line : lines) {
        // Any line beginning with "-- " counts as a header, even in the middle of a script, so a
        // batch in the golden file cannot hold such a comment line without ending its section
        // early.
        if (line.startsWith(u"-- "_s)) {
            if (inside)
                break;
            inside = line == u"-- "_s + section;
            continue;
        }
        if (!inside)
            continue;
        // A batch is stored when its "go" is met, and the comparison is exact and in lower case.
        // Lines after the last "go" of a section are dropped, so the final batch needs its own
        // "go" too.
        if (line == u"go"_s) {
            batches << batch.join(u"\r\n"_s);
            batch.clear();
        } else {
            batch << line;
        }
    }
    return batches;
}

// The result columns of table.qryColumn, in the order in which the tests write their rows. The
// rows are plain arrays matched by position, so each needs 14 values: in the row for 名前, 40 is the
// octet length, the two nulls are precision and scale, and 20 is the character length. Adding or
// moving a name here means changing every column row in the document.
QJsonArray tableColumnNames()
{
    QJsonArray out;
    for (const QString& n : {u"COLUMN_NAME"_s, u"DATA_TYPE"_s, u"CHARACTER_OCTET_LENGTH"_s, u"NUMERIC_PRECISION"_s,
                             u"NUMERIC_SCALE"_s, u"CHARACTER_MAXIMUM_LENGTH"_s, u"IS_NULLABLE"_s, u"COLUMN_DEFAULT"_s,
                             u"comment"_s, u"isIdentity"_s, u"isPrimary"_s, u"scale"_s, u"collation"_s,
                             u"masking_function"_s})
        out.append(n);
    return out;
}

QStringList names(const QJsonArray& a)
{
    QStringList out;
    for (const QJsonValue& v : a)
        out << v.toString();
    return out;
}

// An existing table `name` with object id `id`: the rows of its columns, no constraints.
QJsonArray tableAnswers(const QString& name, int id, const QJsonArray& columnRows, const QJsonArray& temporal)
{
    // Some of the queries are looked up by schema and name, others by the object id that
    // table.qryTable returns. The id passed in therefore has to be used in both places, or the
    // temporal and column reads would find no answer for this table.
    const QJsonArray owner{u"dbo"_s, name};
    QJsonArray s;
    // The seed and increment of 1 and 1 answered here are what an identity column shows as
    // IDENTITY(1, 1) in the grid. They are the same for every table built by this helper and have
    // no effect when no column row has isIdentity set.
    s << fixtureEntry(u"table.qryTable"_s, owner, {u"id"_s, u"comment"_s, u"seed"_s, u"inc"_s},
                      {QJsonArray{id, u"注文"_s, 1, 1}});
    s << fixtureEntry(u"storage.qryDataSpace"_s, owner, {u"type"_s}, {QJsonArray{u"FG"_s}});
    s << fixtureEntry(u"storage.qryFileGroup"_s, owner, {u""_s}, {QJsonArray{u"PRIMARY"_s}});
    // The caller's nine temporal values are matched to these names by position. A plain table
    // passes 0 as the type and nulls for the names, while dbo.Orders passes 2 with its history
    // table and both period columns.
    s << fixtureEntry(u"table.qryTemporal"_s, {id},
                      {u"temporal_type"_s, u"schema_name"_s, u"history_table_Name"_s, u"start_time"_s,
                       u"start_time_desc"_s, u"start_time_hidden"_s, u"end_time"_s, u"end_time_desc"_s,
                       u"end_time_hidden"_s},
                      {temporal});
    s << fixtureEntryRows(u"table.qryColumn"_s, {id}, names(tableColumnNames()), columnRows);
    s << fixtureEntry(u"table.sp_pkeys"_s, owner,
                      {u"TABLE_QUALIFIER"_s, u"TABLE_OWNER"_s, u"TABLE_NAME"_s, u"COLUMN_NAME"_s, u"KEY_SEQ"_s,
                       u"PK_NAME"_s},
                      {});
    // The three constraint lists are answered as empty. A test that wants constraints puts its own
    // entries for the same queries in front, since an earlier entry is used before a later one
    // with the same key.
    s << fixtureEntry(u"table.qryConst1"_s, owner, {u"s"_s, u"name"_s, u"type"_s, u"disabled"_s, u"ntype"_s}, {});
    s << fixtureEntry(u"table.qryConst2"_s, owner, {u"s"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s}, {});
    s << fixtureEntry(u"table.qryConst3"_s, owner,
                      {u"s"_s, u"name"_s, u"d"_s, u"i"_s, u"u"_s, u"del"_s, u"instead"_s, u"after"_s}, {});
    return s;
}

// dbo.Orders: a key, a Japanese column name, two period columns, system-versioned, with a
// key, an index and a trigger in the constraint list.
QJsonArray ordersAnswers()
{
    // A default-constructed QJsonValue is JSON null, which stands for SQL NULL in the rows below.
    const QJsonValue null;
    // Each row exercises a different part of the load. id is key and identity, and its precision
    // of 10 must not appear as a length. 名前 has a length, collation, mask and comment. The two
    // datetime2 columns are not nullable, as period columns have to be, and are named again in the
    // temporal row below.
    const QJsonArray columns{
        QJsonArray{u"id"_s, u"int"_s, null, 10, 0, null, u"N"_s, null, null, 1, u"Y"_s, 0, null, null},
        QJsonArray{u"名前"_s, u"nvarchar"_s, 40, null, null, 20, u"Y"_s, null, u"氏名"_s, 0, u"N"_s, 0,
                   u"Japanese_CI_AS"_s, u"partial(1, \"XX\", 0)"_s},
        QJsonArray{u"ValidFrom"_s, u"datetime2"_s, null, 27, 7, null, u"N"_s, null, null, 0, u"N"_s, 7, null, null},
        QJsonArray{u"ValidTo"_s, u"datetime2"_s, null, 27, 7, null, u"N"_s, null, null, 0, u"N"_s, 7, null, null},
    };
    QJsonArray s = tableAnswers(u"Orders"_s, 101, columns,
                                {2, u"hist"_s, u"OrdersHistory"_s, u"ValidFrom"_s, u"AS_ROW_START"_s, 0, u"ValidTo"_s,
                                 u"AS_ROW_END"_s, 0});
    const QJsonArray owner{u"dbo"_s, u"Orders"_s};
    // The lists' own answers go first.
    QJsonArray lists;
    lists << fixtureEntry(u"table.qryConst1"_s, owner, {u"s"_s, u"name"_s, u"type"_s, u"disabled"_s, u"ntype"_s},
                          {QJsonArray{u"dbo"_s, u"PK_Orders"_s, u"PK"_s, 0, u"0"_s}});
    // The parameters of this query are the constraint's name and then its schema, the reverse of
    // the schema-first order used by the other entries here.
    lists << fixtureEntry(u"table.keyColumns"_s, {u"PK_Orders"_s, u"dbo"_s}, {u"COLUMN_NAME"_s},
                          {QJsonArray{u"id"_s}});
    // The server lists the key's own index beside the ordinary one. PK_Orders is included so that
    // the tests can check that it is shown as a constraint and not a second time under the
    // indexes; for that reason just IX_名前 has its column queries answered below.
    lists << fixtureEntry(u"table.qryConst2"_s, owner, {u"s"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s},
                          {QJsonArray{u"dbo"_s, u"PK_Orders"_s, 1, 0}, QJsonArray{u"dbo"_s, u"IX_名前"_s, 0, 0}});
    lists << fixtureEntry(u"table.indexColumns"_s, {u"dbo"_s, u"Orders"_s, u"IX_名前"_s}, {u"name"_s},
                          {QJsonArray{u"名前"_s}});
    lists << fixtureEntry(u"table.includedColumns"_s, {u"dbo"_s, u"Orders"_s, u"IX_名前"_s}, {u"name"_s}, {});
    lists << fixtureEntry(u"table.qryConst3"_s, owner,
                          {u"s"_s, u"name"_s, u"d"_s, u"i"_s, u"u"_s, u"del"_s, u"instead"_s, u"after"_s},
                          {QJsonArray{u"dbo"_s, u"TR_Orders"_s, 0, 1, 1, 0, 0, 1}});
    // A table that does not exist: the query succeeds but returns no row.
    // OpeningThroughTheObjectList uses it to see how a missing object is reported.
    lists << fixtureEntry(u"table.qryTable"_s, {u"dbo"_s, u"gone"_s}, {u"id"_s}, {});
    // The general answers follow the specific ones. With the order reversed, the empty constraint
    // lists of tableAnswers would be found first and the tree would stay empty.
    for (const QJsonValue& v : s)
        lists << v;
    return lists;
}

// Common ground for the table window tests. connect builds an object list window on a scripted
// server, openTable opens a table window from it, and the tests then compare the window's controls
// and the statements recorded in script. WindowTest supplies the main window that everything is
// placed in.
class TableWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The openers are registered globally, outside the fixture object. Clearing them first and
        // then installing the table window's gives each test the same starting state whatever ran
        // before it, and TearDown clears them again so that the next suite does not inherit this
        // one.
        ClearObjectOpeners();
        InstallTableWindow();
    }
    void TearDown() override
    {
        ClearObjectOpeners();
        WindowTest::TearDown();
    }
    // An object list window on a server of the kind, answering `extra` before the rest.
    TfrmObject* connect(Server server, const QJsonArray& extra = {})
    {
        QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
        const ServerKind kind = kindOf(server);
        // The version the fixture's server reports is 13; older servers are forced.
        ForcedDBVersion = server == Server::V13 ? 0 : kind.version;
        // The order decides which answer is found: the test's own entries, then the common ones
        // for edition, users and types, then those of the shared JSON file. A test can therefore
        // replace any standard answer by passing an entry with the same key, for example a failing
        // type list.
        QJsonArray statements = extra;
        statements << sqlEntry(u"select serverproperty('Edition')"_s,
                               {QJsonArray{server == Server::Azure ? u"SQL Azure"_s : u"Developer Edition"_s}});
        // The key is made by the same function that the program uses for the user list, with the
        // same server kind, so the text matches what will be sent without being copied here. The
        // last argument is false here; the permission tests add a separate entry for the variant
        // with true.
        statements << sqlEntry(UserListSql(kind, u"Sales"_s, false), {QJsonArray{u"dbo"_s}, QJsonArray{u"hist"_s}});
        statements << sqlEntry(u"select name from systypes order by name"_s,
                               {QJsonArray{u"datetime2"_s}, QJsonArray{u"int"_s}, QJsonArray{u"nvarchar"_s}});
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            statements << v;
        fixture.insert(u"statements"_s, statements);
        // The connection goes to the window, and its constructor also sets script to the back end
        // that records the calls. A later connect therefore points script at the newest
        // connection, and call positions noted before it no longer apply.
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(fixture, script));
    }
    TfrmTable* openTable(TfrmObject* owner, const QString& name)
    {
        // An empty name opens the window for a new table, any other name loads that table of
        // Sales.dbo from the scripted answers.
        return TfrmTable::Create(*owner, u"Sales"_s, u"dbo"_s, name, omDefine);
    }
    bool tabShown(TfrmTable* w, QWidget* tab) const { return w->pagObject->isTabVisible(w->pagObject->indexOf(tab)); }
    // Types a row of the grid as the user's edits do.
    static void typeRow(TfrmTable* w, int row, const QStringList& cells)
    {
        // The list's positions are the grid's columns: key, name, type, length, NOT NULL, default,
        // collation, mask, comment. Empty texts are skipped, so they neither clear a cell nor
        // count as an edit. A ticked box is written as "1". Typing in the last row appends a new
        // entry row, which lets a test fill rows 1, 2 and 3 one after the other.
        for (int c = 0; c < cells.size(); ++c) {
            if (!cells[c].isEmpty())
                w->grdColumn->SetEditText(c, row, cells[c]);
        }
    }
    // The statements without a query id (the DDL) sent since `from`.
    QStringList plainStatementsSince(size_t from) const
    {
        // from is the number of calls noted just before the action under test. Everything without
        // a query id is returned, including use statements and lists read by their text, so tests
        // whose action also reloads the table compare just the leading part of the result with the
        // expected batches.
        QStringList out;
        const auto calls = script->calls();
        for (size_t i = from; i < calls.size(); ++i) {
            if (calls[i].queryId.isEmpty())
                out << calls[i].sql;
        }
        return out;
    }

    // Null until connect has run, then the recording back end of the connection made last. It is a
    // plain pointer that this class does not delete.
    ScriptedBackEnd* script = nullptr;
};

// Scripts an empty answer for each batch. Tests use the same list again as the expectation, so a
// batch that differs in one character has no answer of its own and also fails the comparison.
QJsonArray ddlEntries(const QStringList& batches)
{
    QJsonArray out;
    for (const QString& b : batches)
        out << sqlEntry(b);
    return out;
}

// Keeps the order of both lists, and the entries of first are found before those of second.
// Overrides therefore go in the first argument.
QJsonArray joined(QJsonArray first, const QJsonArray& second)
{
    for (const QJsonValue& v : second)
        first << v;
    return first;
}

} // namespace

// Opens an empty window against each server and checks what is offered before anything is typed.
// Pages that need an existing object stay hidden on all three, while the storage and temporal
// pages, the mask column and the database and comment fields depend on the server.
TEST_F(TableWindowTest, ANewTableShowsThePagesOfItsServer)
{
    struct Case {
        Server server;
        bool storage, temporal, maskColumn, azure;
    };
    const Case cases[] = {
        {Server::V13, true, true, true, false},
        {Server::V10, true, false, false, false},
        {Server::Azure, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.server));
        TfrmObject* owner = connect(c.server);
        // Checks that the forced version and the edition text reached the object list window. If
        // they had not, the page checks below would compare against the wrong server.
        ASSERT_EQ(owner->DBVer(), kindOf(c.server).version);
        ASSERT_EQ(owner->IsAzure(), c.azure);
        TfrmTable* w = openTable(owner, QString());
        EXPECT_EQ(w->windowTitle(), u"TABLE - 新規"_s);
        EXPECT_EQ(w->TaskCaption(), u"新規"_s);
        EXPECT_TRUE(w->IsNew());
        EXPECT_EQ(w->focusWidget(), w->txtName);
        EXPECT_TRUE(w->pnlName->isEnabled());
        EXPECT_EQ(w->pagObject->currentWidget(), w->tabDefine);
        EXPECT_TRUE(tabShown(w, w->tabDefine));
        for (QWidget* existingOnly : {w->tabSource, w->tabData, w->tabGrant, w->tabCross})
            EXPECT_FALSE(tabShown(w, existingOnly));
        EXPECT_EQ(tabShown(w, w->tabStorage), c.storage);
        EXPECT_EQ(tabShown(w, w->tabTemporal), c.temporal);
        EXPECT_EQ(!w->grdColumn->isColumnHidden(tgMask), c.maskColumn);
        EXPECT_EQ(w->cmbDatabase->isEnabled(), !c.azure);
        EXPECT_EQ(w->txtComment->isEnabled(), !c.azure);
        // The header's order is also the order of the tg column constants and of the cells that
        // typeRow takes.
        EXPECT_EQ(w->grdColumn->Header(), (QStringList{u"主キー"_s, u"項目名"_s, u"型"_s, u"長さ"_s, u"必須"_s,
                                                         u"省略時値"_s, u"照合順序"_s, u"動的データマスク"_s,
                                                         u"コメント"_s}));
        // The tree keeps its three top entries for constraints, indexes and triggers even when
        // there is nothing below them.
        EXPECT_EQ(w->lstConst->topLevelItemCount(), 3);
        EXPECT_FALSE(w->chkCreateTmpTbl->isChecked());
        EXPECT_FALSE(w->cmbTmpHistSchema->isEnabled());
        EXPECT_FALSE(w->chkTmpConsistency->isEnabled());
        EXPECT_FALSE(w->Modified());
        w->close();
    }
}

// Loads dbo.Orders and follows the scripted rows into the grid, the constraint tree and the
// temporal page. Loading fills many controls, so the test also checks that none of this counts as
// a change by the user.
TEST_F(TableWindowTest, AnExistingTableFillsGridTreeAndTemporalPage)
{
    TfrmObject* owner = connect(Server::V13, ordersAnswers());
    TfrmTable* w = openTable(owner, u"Orders"_s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u"TABLE - Sales.dbo.Orders @ srv.Sales"_s);
    // isHidden reads the label's own flag, so the result does not depend on whether the page or
    // window around it is on screen at this moment.
    EXPECT_TRUE(w->lblLoadNote->isHidden()) << "every part was read";
    EXPECT_FALSE(w->pnlName->isEnabled());
    EXPECT_EQ(w->txtComment->text(), u"注文"_s);
    ASSERT_EQ(w->grdColumn->RowCount(), 6) << "header, four columns, the entry row";
    // Traced from the scripted row: isPrimary Y becomes the first "1", IS_NULLABLE N becomes the
    // "1" for NOT NULL, and isIdentity 1 with seed 1 and increment 1 becomes IDENTITY(1, 1). The
    // int's precision of 10 leaves the length empty.
    EXPECT_EQ(w->grdColumn->Rows(1), (QStringList{u"1"_s, u"id"_s, u"int"_s, QString(), u"1"_s, u"IDENTITY(1, 1)"_s,
                                                   QString(), QString(), QString()}));
    // The length shown is the 20 characters, not the 40 octets that nvarchar needs for them.
    EXPECT_EQ(w->grdColumn->Rows(2), (QStringList{QString(), u"名前"_s, u"nvarchar"_s, u"20"_s, QString(), QString(),
                                                   u"Japanese_CI_AS"_s, u"partial(1, \"XX\", 0)"_s, u"氏名"_s}));
    // The name cell carries the column's position at load time, counted from 1. Rows the user adds
    // carry 0, which tells new columns from loaded ones even after rows have been moved.
    EXPECT_EQ(w->grdColumn->Objects(tgName, 4).toInt(), 4) << "the loaded position";
    EXPECT_EQ(w->grdColumn->Rows(5), QStringList(tgColumnCount, QString()));
    EXPECT_EQ(w->grdColumn->Col(), tgName);
    EXPECT_EQ(w->grdColumn->Row(), 1);
    EXPECT_TRUE(w->grdColumn->updatesEnabled() && w->lstConst->updatesEnabled()) << "painting is back after the load";

    ASSERT_EQ(w->lstConst->topLevelItemCount(), 3);
    auto* constraints = w->lstConst->node(w->lstConst->topLevelItem(0));
    EXPECT_TRUE(constraints->isExpanded());
    ASSERT_EQ(constraints->childCount(), 1);
    EXPECT_EQ(constraints->child(0)->SubItems().value(0), u"PRIMARY KEY"_s);
    // The query returned two rows, PK_Orders and IX_名前, and the one under the constraints accounts
    // for the first.
    EXPECT_EQ(w->lstConst->topLevelItem(1)->childCount(), 1) << "the key's index is listed as its constraint";
    EXPECT_EQ(w->lstConst->topLevelItem(2)->childCount(), 1);

    EXPECT_TRUE(tabShown(w, w->tabTemporal));
    EXPECT_TRUE(w->chkCreateTmpTbl->isChecked());
    EXPECT_TRUE(w->cmbTmpHistSchema->isEnabled());
    EXPECT_EQ(w->cmbTmpHistSchema->currentText(), u"hist"_s);
    EXPECT_EQ(w->txtTmpHistTblName->text(), u"OrdersHistory"_s);
    EXPECT_EQ(w->cmbTmpHistStartCol->currentText(), u"ValidFrom"_s);
    // For a table that is already versioned the box shows as ticked but cannot be changed, whereas
    // a new table enables it once both history names are given.
    EXPECT_TRUE(w->chkTmpConsistency->isChecked());
    EXPECT_FALSE(w->chkTmpConsistency->isEnabled());
    EXPECT_TRUE(w->bBeforechkCreateTmpTbl);
    EXPECT_FALSE(w->Modified());
    EXPECT_FALSE(w->actCompile->isEnabled()) << "nothing changed yet";
    EXPECT_TRUE(w->actDelete->isEnabled());
}

TEST_F(TableWindowTest, AKeyListTheServerRefusesLeavesTheWindowOpenAndItsStatusLineSaysSo)
{
    // The first answer of the key read is the server's refusal; the rest of the load goes on.
    QJsonArray refused{QJsonObject{
        {u"id"_s, u"table.sp_pkeys"_s},
        {u"params"_s, QJsonArray{u"dbo"_s, u"Orders"_s}},
        {u"error"_s, QJsonObject{{u"number"_s, 229},
                                 {u"message"_s, u"The EXECUTE permission was denied on the object 'sp_pkeys'."_s}}}}};
    // The refusal stands before the normal answer to the same query in ordersAnswers, so it is the
    // one the load meets.
    TfrmObject* owner = connect(Server::V13, joined(refused, ordersAnswers()));
    TfrmTable* w = openTable(owner, u"Orders"_s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LoadNote(),
              u"一部の情報を読み込めませんでした: The EXECUTE permission was denied on the object 'sp_pkeys'."_s);
    EXPECT_FALSE(w->lblLoadNote->isHidden());
    EXPECT_EQ(w->grdColumn->RowCount(), 6) << "the rest of the table is shown";
}

// A constraint the server will not describe is missing from the shown script: the script
// says so where it would have stood, and the status line names it with the server's text.
TEST_F(TableWindowTest, TheSourceNamesAConstraintItCouldNotRead)
{
    const QJsonValue null;
    const QJsonArray owner{u"dbo"_s, u"Checked"_s};
    const QString denied = u"The SELECT permission was denied on the object 'check_constraints', database "
                           u"'mssqlsystemresource', schema 'sys'."_s;
    // Eleven columns matched by position, so the row for CK_Checked_id below has eleven values:
    // table, type and condition, six nulls, the status "0" and a null update rule.
    const QStringList constColumns{u"TABLE_NAME"_s, u"CONSTRAINT_TYPE"_s, u"SEARCH_CONDITION"_s, u"R_OWNER"_s,
                                   u"R_CONSTRAINT_NAME"_s, u"DELETE_RULE"_s, u"R_TABLE_NAME"_s, u"DEF_COLUMN_NAME"_s,
                                   u"DEF_VALUE"_s, u"STATUS"_s, u"UPDATE_RULE"_s};
    QJsonArray answers;
    // The constraint that will be refused is listed first. This makes its note in the script come
    // before the statement for CK_Checked_id, which the order check at the end depends on.
    answers << fixtureEntry(u"table.qryConst1"_s, owner, {u"s"_s, u"name"_s, u"type"_s, u"disabled"_s, u"ntype"_s},
                            {QJsonArray{u"dbo"_s, u"CK_Checked_qty"_s, u"C"_s, 0, u"0"_s},
                             QJsonArray{u"dbo"_s, u"CK_Checked_id"_s, u"C"_s, 0, u"0"_s}});
    // The list's own read of the check clause succeeds for both constraints. Just the separate
    // const.qryConst read, which the script is built from, fails for CK_Checked_qty, so the
    // constraint is known by name although it cannot be scripted.
    for (const QString& name : {u"CK_Checked_qty"_s, u"CK_Checked_id"_s})
        answers << fixtureEntry(u"table.checkClause"_s, {name, u"dbo"_s}, {u"CHECK_CLAUSE"_s}, {QJsonArray{u"(1=1)"_s}});
    answers << QJsonObject{{u"id"_s, u"const.qryConst"_s},
                           {u"params"_s, QJsonArray{u"dbo"_s, u"CK_Checked_qty"_s}},
                           {u"error"_s, QJsonObject{{u"number"_s, 229}, {u"state"_s, u"42000"_s}, {u"message"_s, denied}}}};
    answers << fixtureEntry(u"const.qryConst"_s, {u"dbo"_s, u"CK_Checked_id"_s}, constColumns,
                            {QJsonArray{u"Checked"_s, u"C "_s, u"([id]>(0))"_s, null, null, null, null, null, null,
                                        u"0"_s, null}});
    const QJsonArray columns{
        QJsonArray{u"id"_s, u"int"_s, null, 10, 0, null, u"N"_s, null, null, 0, u"N"_s, 0, null, null},
        QJsonArray{u"qty"_s, u"int"_s, null, 10, 0, null, u"Y"_s, null, null, 0, u"N"_s, 0, null, null},
    };
    TfrmObject* connection =
        connect(Server::V13, joined(answers, tableAnswers(u"Checked"_s, 301, columns,
                                                          {0, null, null, null, null, 0, null, null, 0})));
    // omSource opens the window with the script already made, so the failure shows up in LoadNote
    // without changing pages.
    TfrmTable* w = TfrmTable::Create(*connection, u"Sales"_s, u"dbo"_s, u"Checked"_s, omSource);
    ASSERT_NE(w, nullptr);
    const QString leftOut = u"制約 CK_Checked_qty のスクリプトを作成できませんでした: "_s + denied;
    EXPECT_EQ(w->LoadNote(), leftOut);
    const QStringList lines = w->fraMemo->txtSQL->text().split(u"\r\n"_s);
    // The same sentence is expected in two places: bare in the status line, and behind "-- " as an
    // SQL comment in the script, so the script can still be run. indexOf gives -1 when the line is
    // absent, hence the check for 0 or more before the two positions are compared.
    const qsizetype note = lines.indexOf(u"-- "_s + leftOut);
    const qsizetype written = lines.indexOf(u"ALTER TABLE [dbo].[Checked] ADD CONSTRAINT [CK_Checked_id]"_s);
    ASSERT_GE(note, 0) << lines.join(u'\n').toStdString();
    EXPECT_GT(written, note) << "in the constraints' order: " << lines.join(u'\n').toStdString();
    EXPECT_FALSE(w->Modified());
}

// Opens the permission page of a loaded table. The user list names alice, bob and Readers, and the
// page is expected to show the two that hold a right and leave out bob.
TEST_F(TableWindowTest, ThePermissionPageShowsTheTablesGrantees)
{
    QJsonArray grants = readDefFormFixture(u"grant.json"_s).value(u"statements"_s).toArray();
    // The permission page asks for its users with a different statement from the one scripted in
    // connect, as the last argument true shows, so it needs an answer of its own.
    grants << sqlEntry(UserListSql(kindOf(Server::V13), u"Sales"_s, true),
                       {QJsonArray{u"alice"_s}, QJsonArray{u"bob"_s}, QJsonArray{u"Readers"_s}});
    TfrmObject* owner = connect(Server::V13, joined(ordersAnswers(), grants));
    TfrmTable* w = openTable(owner, u"Orders"_s);
    ASSERT_NE(w, nullptr);
    w->resize(900, 600);
    // The page reads its data when it is first shown. The event loop is run afterwards so that the
    // layout and any queued work are finished before the list is examined.
    w->pagObject->setCurrentWidget(w->tabGrant);
    QCoreApplication::processEvents();

    const TqvListView& list = *w->fraGrant->lstGrant;
    QStringList grantees;
    for (int i = 0; i < list.count(); ++i)
        grantees << list.item(i).caption;
    EXPECT_EQ(grantees, (QStringList{u"alice"_s, u"Readers"_s})) << "bob holds nothing on the table";
    EXPECT_EQ(w->fraGrant->grdGrant->Cells(0, 1), u"ALTER"_s);
    EXPECT_FALSE(w->Modified());
    // Writes a picture of the page beside the test program for viewing by eye. The result of save
    // is not checked, so a directory that cannot be written does not fail the test.
    w->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"table-grant-page.png"_s));
}

// Another window (a SQL window, a click in the object tree) left the shared session in another
// database: the comments and the permissions of Sales's table are still written in Sales.
TEST_F(TableWindowTest, CommentsAndPermissionsAreWrittenInTheTablesDatabase)
{
    QJsonArray grants = readDefFormFixture(u"grant.json"_s).value(u"statements"_s).toArray();
    grants << sqlEntry(UserListSql(kindOf(Server::V13), u"Sales"_s, true),
                       {QJsonArray{u"alice"_s}, QJsonArray{u"bob"_s}, QJsonArray{u"Readers"_s}});
    const QJsonValue null;
    // dbo.Orders as a plain table of one column.
    QJsonArray columns;
    // The row is appended because braces around a single QJsonArray may be taken as a copy of that
    // array, which would lose the outer list of rows.
    columns.append(QJsonArray{u"id"_s, u"int"_s, null, 10, 0, null, u"N"_s, null, null, 0, u"N"_s, 0, null, null});
    const QJsonArray plain = tableAnswers(u"Orders"_s, 101, columns, {0, null, null, null, null, 0, null, null, 0});
    TfrmObject* owner = connect(Server::V13, joined(plain, grants));
    TfrmTable* w = openTable(owner, u"Orders"_s);
    ASSERT_NE(w, nullptr);
    w->resize(900, 600);
    // What ran where, of the statements that hold `part`.
    const auto ranWhere = [this](std::size_t from, const QString& part) {
        QStringList out;
        for (std::size_t i = from; i < script->calls().size(); ++i) {
            if (script->calls()[i].sql.contains(part))
                out << script->calls()[i].database;
        }
        return out;
    };
    // The server answers the statements written without a result.
    script->setAnswerUnknown(true);

    MsgBoxRecorder boxes;
    QStringList log;
    // Moves the shared session away from Sales just before the compile. Without it the session
    // could already be in Sales and the test would pass even if the window did not select the
    // database itself.
    owner->ExecuteSQL(u"use [benchdb]"_s);
    w->txtComment->setText(u"受注"_s);
    w->grdColumn->SetEditText(tgComment, 1, u"番号"_s);
    std::size_t from = script->calls().size();
    // Has to be set up before the trigger, because the compile and its log window run inside that
    // call and the test regains control after both are over.
    closeDdlLogWhenEnded(&log);
    w->actCompile->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_FALSE(log.join(u"\n"_s).contains(u"《エラー》"_s)) << log.join(u"\n"_s).toStdString();
    EXPECT_EQ(ranWhere(from, u"extendedproperty N'MS_Description'"_s), (QStringList{u"Sales"_s, u"Sales"_s}))
        << "the table's and the column's comment";

    w->pagObject->setCurrentWidget(w->tabGrant);
    QCoreApplication::processEvents();
    TfraGrant& f = *w->fraGrant;
    int alice = -1;
    for (int i = 0; i < f.lstGrant->count(); ++i) {
        if (f.lstGrant->item(i).caption == u"alice"_s)
            alice = i;
    }
    ASSERT_GE(alice, 0);
    // The rights grid refers to the selected grantee, so alice has to be selected before a cell is
    // clicked.
    f.lstGrant->setSelected(alice, true);
    int insert = -1;
    for (std::size_t r = 0; r < f.model().rights.size(); ++r) {
        // The rights list counts from 0 and the grid's row 0 is its header, so right r stands in
        // grid row r + 1. A result of -1 means that INSERT was not found, which the assertion
        // below catches.
        if (f.model().rights[r].name == u"INSERT"_s)
            insert = int(r) + 1;
    }
    ASSERT_GT(insert, 0);
    TqvStringGrid& g = *f.grdGrant;
    // Grid coordinates include the fixed header rows and columns while the model's do not, so the
    // fixed counts are subtracted. With one fixed row, grid row 5 is model row 4.
    const QModelIndex ix = g.model()->index(insert - g.FixedRows(), 1 - g.FixedCols());
    // The cell is scrolled into view first, since a click at a position outside the viewport would
    // not reach it.
    g.scrollTo(ix);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(ix).center());
    w->UpdateActions();   // the window's idle tick, which enables 作成 after a frame's change
    ASSERT_TRUE(w->actCompile->isEnabled());
    // The first compile has already taken the session back to Sales, so it is moved away once more
    // for the permission statement.
    owner->ExecuteSQL(u"use [benchdb]"_s);
    from = script->calls().size();
    closeDdlLogWhenEnded(&log);
    w->actCompile->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" / "_s).toStdString();
    EXPECT_EQ(ranWhere(from, u"GRANT INSERT ON [dbo].[Orders] TO [alice]"_s), QStringList{u"Sales"_s});
    // Ends the lenient mode, so that later statements again need an entry in the script.
    script->setAnswerUnknown(false);
}

TEST_F(TableWindowTest, TheDependencyPageShowsBothTrees)
{
    Option.CrossLevel = 1;
    const ServerKind v13 = kindOf(Server::V13);
    // One row each: a list of rows, so that it is not taken for a copy of the row.
    const auto rows = [](const QStringList& columns, std::initializer_list<QJsonArray> values, const QString& sql) {
        QJsonArray all;
        for (const QJsonArray& row : values)
            all << row;
        return QJsonObject{{u"sql"_s, sql}, {u"columns"_s, fixtureColumns(columns)}, {u"rows"_s, all}};
    };
    // The answers follow the page's questions: the table's type, what the table uses, what uses
    // the table, and what uses vOrders. The last has no rows, which ends that branch. The keys
    // come from the program's own SQL builders, so their arguments have to equal those the page
    // passes.
    const QJsonArray cross{
        rows({u"xtype"_s}, {QJsonArray{u"U "_s}}, crossTypeQuery().sql),
        rows({u"s"_s, u"n"_s, u"t"_s, u"d"_s}, {QJsonArray{u"dbo"_s, u"Customers"_s, u"U "_s, u"Sales"_s}},
             crossUsesSql(v13, {u"Sales"_s, u"Sales"_s, u"dbo"_s, u"Orders"_s, u"U "_s, false, {}})),
        rows({u"s"_s, u"n"_s, u"t"_s}, {QJsonArray{u"dbo"_s, u"vOrders"_s, u"V "_s}},
             crossUsedBySql(v13, u"dbo"_s, u"Orders"_s, false, false)),
        rows({u"s"_s, u"n"_s, u"t"_s}, {}, crossUsedBySql(v13, u"dbo"_s, u"vOrders"_s, true, true)),
    };
    TfrmObject* owner = connect(Server::V13, joined(ordersAnswers(), cross));
    TfrmTable* w = openTable(owner, u"Orders"_s);
    ASSERT_NE(w, nullptr);
    w->resize(900, 600);
    w->pagObject->setCurrentWidget(w->tabCross);
    QCoreApplication::processEvents();

    // TreeText writes one line per node, ended by CRLF, with a tab for each level below the root.
    EXPECT_EQ(w->fraCross->TreeText(w->fraCross->lstTree1), u"dbo.Orders\r\n\tdbo.Customers\r\n"_s);
    EXPECT_EQ(w->fraCross->TreeText(w->fraCross->lstTree2), u"dbo.Orders\r\n\tdbo.vOrders\r\n"_s);
    EXPECT_FALSE(w->Modified());
    w->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"table-cross-page.png"_s));
}

// The user's BEGIN TRAN (and AutoTran's transaction around it), then the dependency page: the
// catalog read fails on a server without sysdepends, which ends the transaction on that error
// as SQL Server does under SET XACT_ABORT ON. The user hears at once, with the server's text,
// that the uncommitted work is gone; the commands follow the server, and AutoTran's next
// transaction is open.
TEST_F(TableWindowTest, ACatalogReadThatEndsTheTransactionIsToldAtOnce)
{
    const QString userBatch = u"begin tran\ninsert into dbo.t values (2, N'b')"_s;
    const QString missing = u"Invalid object name 'sysdepends'."_s;
    const ServerKind v13 = kindOf(Server::V13);
    // Runs the event loop until the dispatcher is about to wait for new input. By then the events
    // already queued, and those they queued in turn, have been handled, so a message raised from a
    // queued call has been seen by the recorder.
    const auto waitForInput = [] {
        QEventLoop loop;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                         [&loop] { loop.quit(); });
        loop.exec();
    };
    // Each pass makes its own connection and windows, because the transaction state belongs to the
    // connection. The first pass has just the user's transaction, the second has AutoTran's around
    // it.
    for (const bool autoTran : {false, true}) {
        SCOPED_TRACE(autoTran ? "AutoTran" : "no AutoTran");
        Option.AutoTran = autoTran;
        Option.CrossLevel = 1;
        // The scripted transaction count after the user's batch is 1 without AutoTran, from the
        // batch's own BEGIN TRAN, and 2 with it, as AutoTran's transaction is already open. The
        // last entry's endsTransaction makes the failing catalog read end them all.
        const QJsonArray answers{
            QJsonObject{{u"sql"_s, userBatch}, {u"rowsAffected"_s, 1}, {u"trancount"_s, autoTran ? 2 : 1}},
            QJsonObject{{u"sql"_s, crossTypeQuery().sql},
                        {u"columns"_s, fixtureColumns({u"xtype"_s})},
                        {u"rows"_s, QJsonArray{QJsonArray{u"U "_s}}}},
            QJsonObject{{u"sql"_s, crossUsesSql(v13, {u"Sales"_s, u"Sales"_s, u"dbo"_s, u"Orders"_s, u"U "_s, false, {}})},
                        {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"state"_s, u"42S02"_s}, {u"message"_s, missing},
                                                 {u"endsTransaction"_s, true}}}},
        };
        TfrmObject* owner = connect(Server::V13, joined(answers, ordersAnswers()));
        ASSERT_NE(owner, nullptr);
        Connection& connection = owner->dmSQLServer()->Connection();
        TfrmSQL* sql = TfrmSQL::Create(*owner);
        ASSERT_NE(sql, nullptr);
        sql->fraMemo->txtSQL->setText(userBatch);
        {
            // Takes the message boxes of the user's batch in a recorder of its own, which ends
            // with this block. The recorder made later then holds just what the dependency page
            // caused.
            MsgBoxRecorder completion;
            sql->actExecExecute();
        }
        ASSERT_EQ(connection.serverTransaction().count, autoTran ? 2 : 1);
        TfrmTable* w = openTable(owner, u"Orders"_s);
        ASSERT_NE(w, nullptr);
        MsgBoxRecorder boxes;
        w->pagObject->setCurrentWidget(w->tabCross);
        waitForInput();
        const QStringList told = boxes.texts().filter(u"サーバー側で終了"_s);
        ASSERT_EQ(told.size(), 1) << boxes.texts().join(u'\n').toStdString();
        EXPECT_TRUE(told[0].contains(missing)) << told[0].toStdString();
        // With AutoTran the count goes from 2 to 0 with the error and then to 1 for the newly
        // opened transaction. Without it the count goes from 1 to 0 and stays there, so there is
        // nothing left to commit.
        EXPECT_EQ(connection.ownsTransaction(), autoTran) << "AutoTran opens the next transaction";
        EXPECT_EQ(connection.serverTransaction().count, autoTran ? 1 : 0);
        // The commands are refreshed by hand, so that the check on the commit action does not
        // depend on when the main window would next update them.
        main->UpdateTransactionActions();
        EXPECT_EQ(main->Action(u"actDBCommit"_s)->isEnabled(), autoTran);
        w->close();
        sql->close();
        owner->close();
    }
}

// The grid has one editing switch for all its cells, and the window sets it each time a cell is
// selected, from the column and from the name and type in that row. The test checks this decision
// and also the kind of editor offered for the default value.
TEST_F(TableWindowTest, WhichCellsTakeText)
{
    TfrmObject* owner = connect(Server::V13);
    TfrmTable* w = openTable(owner, QString());
    struct Case {
        const char* why;
        QString name, type;
        int col;
        bool editable;
    };
    // The name " " in the first case shows that blanks do not count as a name. The types are given
    // as INT, int, nvarchar and NVARCHAR because the rules for length and collation apply whatever
    // the case.
    const Case cases[] = {
        {"type waits for a name", u" "_s, QString(), tgType, false},
        {"type once named", u"a"_s, QString(), tgType, true},
        {"INT has no length", u"a"_s, u"INT"_s, tgLength, false},
        {"nvarchar takes a length", u"a"_s, u"nvarchar"_s, tgLength, true},
        {"NVARCHAR takes a collation", u"a"_s, u"NVARCHAR"_s, tgCollation, true},
        {"int takes no collation", u"a"_s, u"int"_s, tgCollation, false},
        {"the key box is no text", u"a"_s, u"int"_s, tgPrimary, false},
        {"NOT NULL is no text", u"a"_s, u"int"_s, tgNotNull, false},
        {"comment", u"a"_s, u"int"_s, tgComment, true},
    };
    // The window decides as the current cell moves.
    w->grdColumn->setCurrentCell(tgType, 1);
    EXPECT_FALSE(w->grdColumn->Options() & goEditing) << "no name yet";
    w->grdColumn->setCurrentCell(tgName, 1);
    EXPECT_TRUE(w->grdColumn->Options() & goEditing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        w->grdColumn->setCells(tgName, 1, c.name);
        w->grdColumn->setCells(tgType, 1, c.type);
        // Calls the selection handler directly. The current cell may already be the one wanted,
        // and then moving to it would not bring a new decision.
        w->grdColumnSelectCell(c.col, 1);
        EXPECT_EQ(bool(w->grdColumn->Options() & goEditing), c.editable);
    }
    w->grdColumn->setCells(tgType, 1, u"int"_s);
    w->grdColumnSelectCell(tgDefault, 1);
    // int can be an identity column, so its default cell offers a list, while nvarchar takes plain
    // text.
    EXPECT_EQ(w->grdColumn->GetEditStyles(tgDefault), gePickList);
    w->grdColumn->setCells(tgType, 1, u"nvarchar"_s);
    w->grdColumnSelectCell(tgDefault, 1);
    EXPECT_EQ(w->grdColumn->GetEditStyles(tgDefault), geSimple);
}

// Checks how an edit in one cell changes others in the same row: the key and IDENTITY switch on
// NOT NULL, and picking a type clears the collation or mask that the new type cannot have.
TEST_F(TableWindowTest, ChangesAdjustTheirRow)
{
    TfrmObject* owner = connect(Server::V13);
    TfrmTable* w = openTable(owner, QString());
    TTableColumnGrid* g = w->grdColumn;
    typeRow(w, 1, {QString(), u"a"_s, u"int"_s});
    g->SetEditText(tgPrimary, 1, u"1"_s);
    EXPECT_EQ(g->Cells(tgNotNull, 1), u"1"_s) << "a key column is NOT NULL";
    g->SetEditText(tgPrimary, 1, QString());
    EXPECT_EQ(g->Cells(tgNotNull, 1), u"1"_s) << "clearing the key leaves NOT NULL";

    typeRow(w, 2, {QString(), u"b"_s, u"int"_s});
    g->SetEditText(tgDefault, 2, u"IDENTITY(1, 1)"_s);
    EXPECT_EQ(g->Cells(tgNotNull, 2), u"1"_s);

    struct Pick {
        QString type;
        QString collationAfter, maskAfter;
    };
    // Expected cells after picking each type over a row with both values set. int loses both,
    // varchar keeps both, and sysname and a type the window does not know lose the collation but
    // keep the mask.
    const Pick picks[] = {
        {u"int"_s, QString(), QString()},
        {u"varchar"_s, u"Japanese_CI_AS"_s, u"email()"_s},
        {u"sysname"_s, QString(), u"email()"_s},
        {u"mytype"_s, QString(), u"email()"_s},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.type.toStdString());
        // Both cells are filled again for every type, since the pick before may have cleared them.
        g->setCells(tgCollation, 1, u"Japanese_CI_AS"_s);
        g->setCells(tgMask, 1, u"email()"_s);
        w->grdColumnSelectListItems(tgType, 1, p.type);
        EXPECT_EQ(g->Cells(tgCollation, 1), p.collationAfter);
        EXPECT_EQ(g->Cells(tgMask, 1), p.maskAfter);
    }
}

// The last grid row is an empty entry row that does not belong to the table. The test checks that
// it cannot be moved or deleted, that filling it creates the next one, and that the loaded
// positions stay with their columns when rows move.
TEST_F(TableWindowTest, TheEntryRowAndTheRowCommands)
{
    TfrmObject* owner = connect(Server::V13, ordersAnswers());
    TfrmTable* w = openTable(owner, u"Orders"_s);
    TTableColumnGrid* g = w->grdColumn;
    ASSERT_EQ(g->RowCount(), 6);

    g->SetEditText(tgName, 2, u"名前"_s);
    EXPECT_FALSE(w->Modified()) << "a value typed back to its loaded text";

    g->SetEditText(tgComment, 5, QString());
    EXPECT_EQ(g->RowCount(), 6) << "clearing a cell of the entry row adds none";
    g->setCurrentCell(tgName, 5);
    w->btnColDeleteClick();
    EXPECT_EQ(g->RowCount(), 6);
    EXPECT_FALSE(w->Modified()) << "delete on the entry row only empties it";

    EXPECT_FALSE(w->actColUp->isEnabled()) << "entry row";
    EXPECT_TRUE(w->actColDown->isEnabled() == false);
    g->setCurrentCell(tgName, 1);
    EXPECT_FALSE(w->actColUp->isEnabled()) << "first row";
    EXPECT_TRUE(w->actColDown->isEnabled());
    g->setCurrentCell(tgName, 4);
    EXPECT_TRUE(w->actColUp->isEnabled());
    EXPECT_FALSE(w->actColDown->isEnabled()) << "last column row";

    // Row 4, ValidTo, changes places with row 3, and the current row follows it. Its stored
    // position stays 4, so the column can still be recognised as the fourth one loaded.
    w->actColUpExecute();
    EXPECT_EQ(g->Cells(tgName, 3), u"ValidTo"_s);
    EXPECT_EQ(g->Objects(tgName, 3).toInt(), 4) << "the loaded position moves with the row";
    EXPECT_EQ(g->Row(), 3);
    EXPECT_TRUE(w->Modified());
    // Resets the flag so that the check after the next edit proves that edit's own effect.
    w->SetModified(false);

    // Row 5 is the entry row at this point. Ticking it turns it into a real column and takes the
    // count from 6 to 7, and typing in the new row 6 then takes it to 8.
    g->SetChecked(tgNotNull, 5, true);
    EXPECT_EQ(g->RowCount(), 7) << "a tick in the entry row adds a row";
    EXPECT_EQ(g->Objects(tgName, 5).toInt(), 0);
    EXPECT_TRUE(w->Modified());
    g->SetEditText(tgName, 6, u"x"_s);
    EXPECT_EQ(g->RowCount(), 8) << "typing in the entry row adds a row";
    EXPECT_EQ(g->Rows(7), QStringList(tgColumnCount, QString()));

    g->setCurrentCell(tgName, 2);
    // The new row goes in at the current position and pushes the rest down: 名前 moves from row 2 to
    // row 3, and the empty row 2 carries position 0 because it was not loaded.
    w->btnColInsertClick();
    EXPECT_EQ(g->RowCount(), 9);
    EXPECT_EQ(g->Cells(tgName, 2), QString());
    EXPECT_EQ(g->Cells(tgName, 3), u"名前"_s);
    EXPECT_EQ(g->Objects(tgName, 2).toInt(), 0);
}

// Three candidate columns leave one in the period lists: "picked" qualifies, "typed" is left out
// because DATETIME2 is not spelled as the server's type list has it, and "nullable" because NOT
// NULL is not ticked.
TEST_F(TableWindowTest, PeriodColumnsAreNotNullDatetime2AsTheTypeListSpellsIt)
{
    TfrmObject* owner = connect(Server::V13);
    TfrmTable* w = openTable(owner, QString());
    typeRow(w, 1, {QString(), u"picked"_s, u"datetime2"_s, QString(), u"1"_s});
    typeRow(w, 2, {QString(), u"typed"_s, u"DATETIME2"_s, QString(), u"1"_s});
    typeRow(w, 3, {QString(), u"nullable"_s, u"datetime2"_s});
    // The choices are collected from the grid when the list is dropped down, so the test calls
    // that handler after typing the rows.
    w->cmbTmpHistColDropDown(w->cmbTmpHistStartCol);
    ASSERT_EQ(w->cmbTmpHistStartCol->count(), 1);
    EXPECT_EQ(w->cmbTmpHistStartCol->itemText(0), u"picked"_s);
}

TEST_F(TableWindowTest, TypeNamesAreFetchedOnceAndAgainAfterAFailure)
{
    const QJsonObject error{{u"number"_s, 229}, {u"state"_s, u"42000"_s}, {u"message"_s, u"denied"_s}};
    QJsonObject failingOnce = sqlEntry(u"select name from systypes order by name"_s);
    failingOnce.insert(u"error"_s, error);
    // The entry answers a single request and is then passed over, so the second request finds the
    // normal type list that connect has added behind it.
    failingOnce.insert(u"once"_s, true);
    TfrmObject* owner = connect(Server::V13, {failingOnce});
    TfrmTable* w = openTable(owner, QString());
    QStringList items;
    {
        MsgBoxRecorder boxes;
        // The failure is both shown to the user and thrown to the caller. The list must not be
        // remembered as read in this case, or the next drop-down would stay empty.
        EXPECT_ANY_THROW(w->grdColumnGetPickListitems(tgType, 1, items));
        EXPECT_EQ(boxes.texts(), QStringList{u"権限が不足している為、情報を表示する事が出来ません。\ndenied"_s});
    }
    const size_t before = script->calls().size();
    w->grdColumnGetPickListitems(tgType, 1, items);
    EXPECT_EQ(items, (QStringList{u"datetime2"_s, u"int"_s, u"nvarchar"_s}));
    w->grdColumnGetPickListitems(tgType, 1, items);
    // Two requests after the failure add one call: the first reads the list and the second is
    // answered from what was kept.
    EXPECT_EQ(script->calls().size(), before + 1) << "read once after the failure";

    w->grdColumn->setCells(tgType, 1, u"int"_s);
    w->grdColumnGetPickListitems(tgDefault, 1, items);
    // items still held the type names, so the exact match also shows that the handler replaces the
    // list and does not append to it.
    EXPECT_EQ(items, QStringList{u"IDENTITY(1, 1)"_s});
    w->grdColumnGetPickListitems(tgMask, 1, items);
    EXPECT_EQ(items, (QStringList{u"default()"_s, u"random(1, 100)"_s}));
}

// The user's keys on the column grid of a new table with columns id int and email
// nvarchar and the empty entry row.
class TableColumnKeysTest : public TableWindowTest {
protected:
    TfrmTable* open(const QJsonArray& extra = {})
    {
        TfrmTable* w = openTable(connect(Server::V13, extra), QString());
        typeRow(w, 1, {QString(), u"id"_s, u"int"_s});
        typeRow(w, 2, {QString(), u"email"_s, u"nvarchar"_s, u"100"_s});
        // Header, id, email and the entry row make 4. This is an EXPECT because Google Test's
        // ASSERT macros return without a value and cannot be used in a function that returns one.
        EXPECT_EQ(w->grdColumn->RowCount(), 4);
        w->activateWindow();
        // Key events go to the focused widget of the active window, so the window has to be active
        // before the grid takes the focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w->window()));
        w->grdColumn->setFocus();
        return w;
    }
    // Reads the type column from row 1 to the last row, entry row included, so the expected lists
    // end with an empty text.
    QStringList types(TfrmTable* w) const
    {
        QStringList out;
        for (int r = 1; r < w->grdColumn->RowCount(); ++r)
            out << w->grdColumn->Cells(tgType, r);
        return out;
    }
};

TEST_F(TableColumnKeysTest, LettersTypedOnTheEntryRowsTypeCellChangeNoRow)
{
    TfrmTable* w = open();
    TqvStringGrid* g = w->grdColumn;
    const QModelIndex entry = g->model()->index(3 - g->FixedRows(), tgType - g->FixedCols());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(entry).center());
    ASSERT_EQ(g->Row(), 3);
    // The keys go to whichever widget has the focus after the click, be it the grid or an editor
    // opened in the cell. "in" is the start of "int" in row 1, so a search by typed letters would
    // show itself by moving the current row away from 3.
    QTest::keyClicks(QApplication::focusWidget(), u"in"_s);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->Col(), tgType);
    EXPECT_EQ(types(w), (QStringList{u"int"_s, u"nvarchar"_s, QString()}));
}

TEST_F(TableColumnKeysTest, AltDownThenReturnKeepsTheType)
{
    TfrmTable* w = open();
    TqvInplaceEditor* editor = openCellEditor(*w->grdColumn, tgType, 2);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor->isDroppedDown());
    // While the list is open, the keys belong to the completer's popup and not to the editor, so
    // the first Return is sent there and the second to the editor. nvarchar has to survive both,
    // although it is not the first name in the list.
    QTest::keyClick(editor->findChild<QCompleter*>()->popup(), Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Return);   // on to the next column, storing the cell
    EXPECT_EQ(types(w), (QStringList{u"int"_s, u"nvarchar"_s, QString()}));
}

// A type list the server does not give: told as the list that was not read, with the
// server's text, and the cell keeps its type; missing rights are named only for a
// permission error.
TEST_F(TableColumnKeysTest, ATypeListNotReadIsToldByNameAndLeavesTheCell)
{
    const QString denied = u"The SELECT permission was denied on the object 'systypes'."_s;
    const QString missing = u"Invalid object name 'systypes'."_s;
    const struct {
        const char* why;
        int number;
        QString server;
        QString told;
    } cases[] = {
        {"an error", 208, missing, u"型の一覧を読み込めませんでした。\n"_s + missing},
        {"a permission error", 229, denied, u"権限が不足している為、情報を表示する事が出来ません。\n"_s + denied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The entry has no "once" mark and stands before the normal list, so every attempt to read
        // the types in this window fails.
        QJsonObject failing = sqlEntry(u"select name from systypes order by name"_s);
        failing.insert(u"error"_s,
                       QJsonObject{{u"number"_s, c.number}, {u"state"_s, u"42000"_s}, {u"message"_s, c.server}});
        TfrmTable* w = open({failing});
        TqvInplaceEditor* editor = openCellEditor(*w->grdColumn, tgType, 2);
        ASSERT_NE(editor, nullptr);
        MsgBoxRecorder boxes;
        QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
        QCoreApplication::processEvents();
        // The comparison is with a list of one text, so a second box for the same failure would
        // also fail the test.
        EXPECT_EQ(boxes.texts(), QStringList{c.told});
        EXPECT_EQ(types(w), (QStringList{u"int"_s, u"nvarchar"_s, QString()}));
        // The rows typed by open count as changes. The flag is cleared so that closing the window
        // raises no question about saving.
        w->SetModified(false);
        w->close();
    }
}

// Types a new table, compiles it and compares the statements sent with the golden script.
// Afterwards the window must have turned into that of an existing table, with its contents read
// back from the server.
TEST_F(TableWindowTest, CompilingANewTableSendsItsCreateScriptAllOrNothing)
{
    Option.CloseDDL = true;
    const QStringList batches = goldenBatches(u"new table"_s);
    ASSERT_EQ(batches.size(), 4);
    // The batches are answered first, and dbo.Orders then serves the reload. Its contents differ
    // from what is typed below on purpose: column 2 is typed as "name" and comes back as 名前, which
    // shows that the grid was really read again.
    TfrmObject* owner = connect(Server::V13, joined(ddlEntries(batches), ordersAnswers()));
    TfrmTable* w = openTable(owner, QString());
    w->txtName->setText(u"Orders"_s);
    typeRow(w, 1, {u"1"_s, u"id"_s, u"int"_s, QString(), QString(), u"IDENTITY(1, 1)"_s});
    typeRow(w, 2, {QString(), u"name"_s, u"nvarchar"_s, u"50"_s, u"1"_s, u"'x'"_s});
    typeRow(w, 3, {QString(), u"備考"_s, u"nvarchar"_s, u"max"_s});
    w->grdColumn->SetEditText(tgComment, 3, u"メモ"_s);
    w->fraStorage->cmbFileGroup->setEditText(u"PRIMARY"_s);
    ASSERT_TRUE(w->actCompile->isEnabled());

    const size_t calls = script->calls().size();
    const qsizetype events = script->events().size();
    w->actCompile->trigger();
    QStringList sent = plainStatementsSince(calls);
    // The reload after the compile sends further statements without a query id, so just the first
    // four are compared.
    EXPECT_EQ(sent.mid(0, batches.size()), batches);
    EXPECT_EQ(script->events().mid(events).value(0), u"begin"_s) << "one transaction for the whole script";
    EXPECT_FALSE(w->IsNew());
    EXPECT_EQ(w->windowTitle(), u"TABLE - Sales.dbo.Orders @ srv.Sales"_s);
    EXPECT_EQ(w->grdColumn->Cells(tgName, 2), u"名前"_s) << "reloaded from the server";
    EXPECT_FALSE(w->Modified());
}

// Each case breaks one rule of a new table and expects one message, the page and control that the
// user is taken to, and no statement sent. The typed rows have to remain, so the window is still
// modified afterwards.
TEST_F(TableWindowTest, CompileChecksOfANewTable)
{
    TfrmObject* owner = connect(Server::V13);
    struct Case {
        const char* why;
        QList<QStringList> rows;
        bool temporal;
        QString message;
        QString page;         // the page shown afterwards
        QString focus;        // the focused control's name
        // With -1 the grid position is not checked, and an empty focus likewise leaves the focused
        // control unchecked.
        int row = -1, col = -1;
    };
    const QStringList key{u"1"_s, u"id"_s, u"int"_s};
    const QStringList start{QString(), u"s"_s, u"datetime2"_s, QString(), u"1"_s};
    const QStringList end{QString(), u"e"_s, u"datetime2"_s, QString(), u"1"_s};
    QStringList maskedStart = start;
    // start has five cells, up to NOT NULL. Two empty ones for default and collation bring the
    // next text to position 7, the mask column.
    maskedStart << QString() << QString() << u"default()"_s;
    const Case cases[] = {
        {"a type without a name", {key, {QString(), QString(), u"int"_s}}, false, u"列の名前を指定して下さい。"_s,
         u"tabDefine"_s, u"grdColumn"_s, 2, tgName},
        {"a name without a type", {key, {QString(), u"b"_s}}, false, u"列の型を指定して下さい。"_s, u"tabDefine"_s,
         u"grdColumn"_s, 2, tgType},
        {"no column", {}, false, u"項目列を１つ以上指定して下さい。"_s, u"tabDefine"_s, u"grdColumn"_s},
        {"a masked period column", {key, maskedStart, end}, true,
         u"テンポラルテーブルとして作成する場合は、期間開始列に動的データマスクを設定した項目を指定できません。"_s,
         u"tabTemporal"_s, u"cmbTmpHistStartCol"_s},
        {"no key", {start, end}, true, u"テンポラルテーブルとして作成する場合は、主キーを設定して下さい。"_s,
         u"tabDefine"_s, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrmTable* w = openTable(owner, QString());
        w->txtName->setText(u"T"_s);
        for (int r = 0; r < c.rows.size(); ++r)
            typeRow(w, r + 1, c.rows[r]);
        if (c.temporal) {
            w->chkCreateTmpTbl->setChecked(true);
            w->cmbTmpHistStartCol->setEditText(u"s"_s);
            w->cmbTmpHistEndCol->setEditText(u"e"_s);
        }
        const size_t calls = script->calls().size();
        QString text;
        // The reply is prepared before Compile, because the message box is modal and Compile does
        // not go on until it has been answered.
        answer(IDOK, &text);
        EXPECT_THROW(w->Compile(w), SilentAbort);
        EXPECT_EQ(text, c.message);
        EXPECT_EQ(w->pagObject->currentWidget()->objectName(), c.page);
        if (!c.focus.isEmpty()) {
            EXPECT_EQ(w->focusWidget() ? w->focusWidget()->objectName() : QString(), c.focus);
        }
        if (c.row >= 0) {
            EXPECT_EQ(w->grdColumn->Row(), c.row);
            EXPECT_EQ(w->grdColumn->Col(), c.col);
        }
        EXPECT_TRUE(w->Modified());
        EXPECT_EQ(script->calls().size(), calls) << "nothing sent";
        // Without this, closing the changed window would ask about the unsaved table.
        w->SetModified(false);
        w->close();
        // Carries out the window's deferred deletion now, so that the next case does not start
        // with the old window still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The user types T1 and picks a global temporary table. After the compile the window must show the
// server's name ##T1 in tempdb, and its reload must have read from there and not from Sales.
TEST_F(TableWindowTest, AGlobalTemporaryTableReloadsFromTempdbUnderItsName)
{
    Option.CloseDDL = true;
    const QStringList batches = goldenBatches(u"global temporary"_s);
    ASSERT_FALSE(batches.isEmpty());
    const QJsonValue null;
    const QJsonArray answers =
        joined(ddlEntries(batches),
               tableAnswers(u"##T1"_s, 202,
                            {QJsonArray{u"id"_s, u"int"_s, null, 10, 0, null, u"N"_s, null, null, 1, u"Y"_s, 0, null, null}},
                            {0, null, null, null, null, null, null, null, null}));
    TfrmObject* owner = connect(Server::V13, answers);
    TfrmTable* w = openTable(owner, QString());
    w->txtName->setText(u"T1"_s);
    typeRow(w, 1, {u"1"_s, u"id"_s, u"int"_s, QString(), QString(), u"IDENTITY(1, 1)"_s});
    typeRow(w, 2, {QString(), u"name"_s, u"nvarchar"_s, u"50"_s, u"1"_s, u"'x'"_s});
    typeRow(w, 3, {QString(), u"備考"_s, u"nvarchar"_s, u"max"_s});
    w->fraStorage->cmbStorageType->setCurrentText(u"一時表"_s);
    w->fraStorage->rdoGlobal->setChecked(true);
    const size_t calls = script->calls().size();
    w->actCompile->trigger();
    EXPECT_EQ(plainStatementsSince(calls).mid(0, batches.size()), batches);
    EXPECT_EQ(w->cmbDatabase->currentText(), u"tempdb"_s);
    EXPECT_EQ(w->txtName->text(), u"##T1"_s);
    EXPECT_FALSE(w->IsNew());
    bool readFromTempdb = false;
    const auto all = script->calls();
    // Looks for at least one table read that ran in tempdb after the compile began. Other calls
    // may run elsewhere, so they are not compared.
    for (size_t i = calls; i < all.size(); ++i)
        readFromTempdb = readFromTempdb || (all[i].queryId == u"table.qryTable"_s && all[i].database == u"tempdb"_s);
    EXPECT_TRUE(readFromTempdb);
}

// Opening the same table twice gives one window: the second request returns null and brings the
// first to the front. A table that is not found also returns null, after a message, and leaves no
// window behind.
TEST_F(TableWindowTest, OpeningThroughTheObjectList)
{
    TfrmObject* owner = connect(Server::V13, ordersAnswers());
    QWidget* first = owner->OpenObject(45, u"Sales"_s, u"dbo"_s, u"Orders"_s, omDefine, false, 0, QString());
    ASSERT_NE(qobject_cast<TfrmTable*>(first), nullptr);
    const int children = int(main->mdiArea()->subWindowList().size());
    EXPECT_EQ(owner->OpenObject(45, u"Sales"_s, u"dbo"_s, u"Orders"_s, omDefine, false, 0, QString()), nullptr);
    EXPECT_EQ(int(main->mdiArea()->subWindowList().size()), children);
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), first) << "the open one came forward";

    QString text;
    answer(IDOK, &text);
    EXPECT_EQ(owner->OpenObject(45, u"Sales"_s, u"dbo"_s, u"gone"_s, omDefine, false, 0, QString()), nullptr);
    EXPECT_EQ(text, u"オブジェクトが見つからないか、参照できませんでした。"_s);
    // The window made for the failed load is removed by deferred deletion, which has to be carried
    // out before the windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(int(main->mdiArea()->subWindowList().size()), children);
}

// The history table's schema is asked for before its name, each with its own message, and nothing
// is opened until both are given. The consistency box follows the same rule and becomes available
// with the second of the two.
TEST_F(TableWindowTest, OpeningTheHistoryTableNeedsItsNames)
{
    TfrmObject* owner = connect(Server::V13);
    TfrmTable* w = openTable(owner, QString());
    w->chkCreateTmpTbl->setChecked(true);
    QString text;
    answer(IDOK, &text);
    EXPECT_THROW(w->btnTmpHistTblOpenClick(), SilentAbort);
    EXPECT_EQ(text, u"所有者を入力してください。"_s);
    w->cmbTmpHistSchema->setCurrentText(u"hist"_s);
    EXPECT_FALSE(w->chkTmpConsistency->isEnabled()) << "both history names first";
    answer(IDOK, &text);
    EXPECT_THROW(w->btnTmpHistTblOpenClick(), SilentAbort);
    EXPECT_EQ(text, u"テーブル名を入力してください。"_s);
    w->txtTmpHistTblName->setText(u"H"_s);
    EXPECT_TRUE(w->chkTmpConsistency->isEnabled());
}

// dbo.Orders is system-versioned: the server drops it only with versioning off, and its
// history table goes too when the user says so.
TEST_F(TableWindowTest, PagesInOrderAndDeleteDropsTheTable)
{
    const QString exists = u"IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'%1'))\r\n"_s;
    // The order matters to the server: a versioned table cannot be dropped until versioning is
    // off, and the history table becomes an ordinary table that can be dropped by the same step.
    const QStringList batches{u"use [Sales]"_s,
                              exists.arg(u"[dbo].[Orders]"_s) + u"ALTER TABLE [dbo].[Orders] SET (SYSTEM_VERSIONING = OFF)"_s,
                              exists.arg(u"[dbo].[Orders]"_s) + u"DROP TABLE [dbo].[Orders]"_s,
                              exists.arg(u"[hist].[OrdersHistory]"_s) + u"DROP TABLE [hist].[OrdersHistory]"_s};
    TfrmObject* owner = connect(Server::V13, joined(ddlEntries(batches), ordersAnswers()));
    // A QPointer turns null when the window is deleted, which the last check uses. A plain pointer
    // would be left dangling.
    QPointer<TfrmTable> w = openTable(owner, u"Orders"_s);
    QStringList captions;
    for (int i = 0; i < w->pagObject->count(); ++i)
        captions << w->pagObject->tabText(i);
    EXPECT_EQ(captions, (QStringList{u"定義情報"_s, u"ソース"_s, u"データ"_s, u"領域情報"_s, u"権限"_s,
                                     u"依存関係"_s, u"テンポラル"_s}));

    QString history;
    // The handlers are nested because each dialog opens during the click that answers the one
    // before. The reply to the second question is therefore prepared before Yes is clicked in the
    // first.
    whenModal<TqvMsgDialog>([&history](TqvMsgDialog& question) {
        whenModal<TqvMsgDialog>([&history](TqvMsgDialog& historyQuestion) {
            answer(IDOK);   // the message that the table was dropped
            history = historyQuestion.message();
            historyQuestion.button(IDYES)->click();
        });
        question.button(IDYES)->click();
    });
    const size_t calls = script->calls().size();
    w->actDelete->trigger();
    EXPECT_EQ(history, u"履歴テーブル [hist].[OrdersHistory] も削除しますか？"_s);
    // Here the whole list is compared, so a reload or any other statement after the drop would be
    // noticed.
    EXPECT_EQ(plainStatementsSince(calls), batches);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "closed after the drop";
}

TEST_F(TableWindowTest, TheConstraintPanelKeepsItsHeight)
{
    TfrmObject* owner = connect(Server::V13, ordersAnswers());
    TfrmTable* w = openTable(owner, u"Orders"_s);
    w->subWindow()->resize(900, 700);
    // Gives the window system time to apply the new size, so that the splitter's height is the
    // final one when it is read.
    QTest::qWait(50);
    const int total = w->spl1->height();
    w->spl1->setSizes({total - 150, 150});
    // The height is read back and not assumed to be 150, since the splitter may adjust the sizes
    // it is given.
    const int saved = w->pnlConst->height();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TfrmTable* again = openTable(owner, u"Orders"_s);
    // The second window gets the same size as the first, otherwise the two panel heights could not
    // be compared.
    again->subWindow()->resize(900, 700);
    QTest::qWait(50);
    EXPECT_EQ(again->pnlConst->height(), saved);
}

// The comment cell's "…" opens the text dialog, modal: it takes the focus from the cell,
// closing the cell's editor while the button's click is being handled.
TEST_F(TableWindowTest, TheCommentEditorReplacesTheCellAndItsOpenEditor)
{
    TfrmObject* owner = connect(Server::V13, ordersAnswers());
    // Held by QPointer so that the check after the dialog can tell whether the window survived a
    // modal dialog opened from within one of its own cells.
    QPointer<TfrmTable> w = openTable(owner, u"Orders"_s);
    main->mdiArea()->setActiveSubWindow(w->subWindow());
    EXPECT_EQ(cancelThenConfirmMemoCell(w, *w->grdColumn, tgComment, 2, u"氏名\r\n(漢字)"_s), u"氏名"_s);
    ASSERT_TRUE(w);
    // Leaving the cell commits the open editor: it must not put the old text back.
    w->grdColumn->setCurrentCell(tgName, 2);
    EXPECT_EQ(w->grdColumn->Cells(tgComment, 2), u"氏名\r\n(漢字)"_s);
}

} // namespace ftable_test

// The query builder control as a host window drives it: adding tables from the scripted
// catalog, the grid, joins, moving boxes and what is drawn.
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "core/qvsub_options.h"
#include "platform/db/dbscripted.h"
#include "sqleditor/qvsqlbld.h"
#include "support/qvtest.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace qvsqlbld_test {

using namespace Qt::StringLiterals;

namespace {

// Runs the query builder control on one host widget together with the grid and memo it reads and
// writes, while a scripted session answers its catalog queries. SetUp wires the grid, the memo and
// the connection in before a test adds boxes. The tests then call the designer directly or send it
// mouse events, and read the outcome from the grid cells, the session's call log and a counter of
// requested text rewrites. Counts are compared as differences or running totals, so an extra
// rewrite fails a test just as a lost one does.
const QString kColumnSql = u"select name from syscolumns where id = object_id(:OWNER + '.' + :NAME) ORDER BY colid"_s;
const QString kSynonymSql =
    u"select base_object_name from sys.synonyms where object_id = object_id(:OWNER + '.' + :NAME)"_s;
const QString kVersionSql = u"select SERVERPROPERTY('productversion')"_s;
const QString kDefSchemaSql = u"select default_schema_name from sys.database_principals where name = user_name()"_s;

// Counts the rewrites of the text a change asks for.
class CountingDesigner : public TqvSQLDesigner {
public:
    using TqvSQLDesigner::TqvSQLDesigner;
    int writes = 0;
    // The count goes up before the base class runs and is skipped while SQLDesign() is true, so
    // rewrites asked for while the host holds the design do not count. It measures requests, not
    // whether the text came out different.
    void DesignToSQL() override
    {
        if (!SQLDesign())
            ++writes;
        TqvSQLDesigner::DesignToSQL();
    }
};

class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Option is global, so it gets a fixed value here and TearDown puts back the copy taken
        // when the fixture was built.
        Option.UseLowerName = false;
        db = std::make_unique<ScriptedSession>(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/qvsqlbld.json"_s);
        db->setParam(u"Database"_s, u"Sales"_s);
        db->setParam(u"User_Name"_s, u"sa"_s);
        host.resize(900, 700);
        designer = new CountingDesigner(&host);
        // The width of 640 is part of the tests: the placement test works out from it which box
        // has to start a new row.
        designer->setGeometry(0, 0, 640, 400);
        grid = new TqvStringGrid(&host);
        grid->setGeometry(0, 400, 900, 200);
        memo = new TqvMemo(&host);
        memo->setGeometry(0, 600, 900, 100);
        designer->setGrid(grid);
        // The number of captions sets what ColCount() is checked against, and row 0 holds them. A
        // change of statement kind rewrites some, such as the alias caption.
        grid->setHeader({u"項目名/式"_s, u"別名"_s, u"表示"_s, u"ソート"_s, u"ソート順序"_s, u"グルーピング"_s,
                         u"抽出条件"_s});
        grid->SetEditStyles(gcItem, gePickList);
        grid->SetEditStyles(gcShow, geCheckBox);
        grid->SetEditStyles(gcSort, geDropList);
        grid->SetEditStyles(gcGroup, geDropList);
        designer->setSQLText(memo);
        // The designer gets a bare pointer and the fixture keeps ownership. One test destroys the
        // session first and expects Connection() to turn null.
        designer->setConnection(db.get());
        host.show();
    }
    void TearDown() override
    {
        Option = m_saved;
    }

    // Takes the number of calls logged before a step and returns the statements sent since then,
    // in order. Nothing sent gives an empty list.
    QStringList sentSince(size_t from) const
    {
        QStringList out;
        for (size_t i = from; i < db->calls().size(); ++i)
            out.append(db->calls()[i].sql);
        return out;
    }
    // Starts at row 1 because row 0 holds the captions. The blank row kept at the bottom is
    // included, so full expected lists end with an empty string.
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 1; r < grid->RowCount(); ++r)
            out.append(grid->Cells(col, r));
        return out;
    }
    // Collects the texts of the items flagged under kKeyRole in list order, so expected keys must
    // follow the order of the columns and not that of the key query.
    static QStringList keys(const TqvSQLBuildTable* box)
    {
        QStringList out;
        for (int i = 0; i < box->ItemList()->count(); ++i) {
            if (box->ItemList()->item(i)->data(TListBoxEx::kKeyRole).toBool())
                out.append(box->ItemList()->item(i)->text());
        }
        return out;
    }
    // Replaces the selection instead of adding to it. Each name must be in the box: a missing one
    // makes value(0) a null item, which is then dereferenced.
    static void selectColumns(TqvSQLBuildTable* box, const QStringList& names)
    {
        box->ItemList()->clearSelection();
        for (const QString& n : names)
            box->ItemList()->findItems(n, Qt::MatchExactly).value(0)->setSelected(true);
    }
    // Rows typed into the grid as a user or the statement reader leaves them.
    void setRows(const QList<QStringList>& rows)
    {
        // Two more than the data: the caption row and the blank row at the bottom. Three rows of
        // data make a grid of five. Inner lists may be short, and the cells they leave out are not
        // written.
        grid->setRowCount(int(rows.size()) + 2);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c)
                grid->setCells(c, r + 1, rows[r][c]);
        }
    }

    // Initialised while the fixture is constructed, which is before SetUp changes the option.
    TqvOption m_saved = Option;
    std::unique_ptr<ScriptedSession> db;
    // Declared after db, so it is destroyed first and takes its child widgets with it while the
    // session still exists. The three widget pointers below do not own anything.
    QWidget host;
    CountingDesigner* designer = nullptr;
    TqvStringGrid* grid = nullptr;
    TqvMemo* memo = nullptr;
};

using BuilderAdd = BuilderTest;
using BuilderGrid = BuilderTest;
using BuilderJoin = BuilderTest;
using BuilderBoxes = BuilderTest;

TEST_F(BuilderAdd, SplitsNamesAndListsColumnsWithKeys)
{
    // Brackets are stripped from both parts, the blank inside the table name survives, and the
    // missing database part is filled from the session's Database parameter.
    TqvSQLBuildTable* details = designer->AddTable(u"[dbo].[Order Details]"_s);
    EXPECT_EQ(details->TableDatabase(), u"Sales"_s);
    EXPECT_EQ(details->TableSchema(), u"dbo"_s);
    EXPECT_EQ(details->TableName(), u"Order Details"_s);
    EXPECT_EQ(details->Header()->text(), u"Sales.dbo.Order Details"_s);
    EXPECT_EQ(details->Alias(), u"a"_s);
    EXPECT_EQ(details->ItemList()->columns(), QStringList({u"*"_s, u"OrderID"_s, u"ProductID"_s, u"Quantity"_s}));
    // The key set is matched without regard to case.
    EXPECT_EQ(keys(details), QStringList({u"OrderID"_s, u"ProductID"_s}));

    // Marks the end of the first table's queries, so that the list compared below belongs to
    // db1.dbo.t alone.
    const size_t before = db->calls().size();
    TqvSQLBuildTable* other = designer->AddTable(u"db1.dbo.t"_s);
    EXPECT_EQ(other->Header()->text(), u"db1.dbo.t"_s);
    EXPECT_EQ(other->ItemList()->columns(), QStringList({u"*"_s, u"x"_s, u"y"_s}));
    // Pins the order as well as the wording: server version, synonym lookup, primary key, then
    // columns. The three catalog queries carry a Use prefix for the named database, while the
    // version query does not. Joining with newlines turns the comparison into one of two strings.
    EXPECT_EQ(sentSince(before).join(u'\n'),
              QStringList({kVersionSql, u"Use [db1] "_s + kSynonymSql,
                           u"Use [db1] select b.COLUMN_NAME  from sysobjects a              inner join "
                           "INFORMATION_SCHEMA.KEY_COLUMN_USAGE b     on a.name = b.CONSTRAINT_NAME                        "
                           "inner join sysindexes c                              on b.CONSTRAINT_NAME  = c.name         "
                           "              where a.xtype = N'PK' and TABLE_SCHEMA = :OWNER and TABLE_NAME = :TABLE "_s,
                           u"Use [db1] "_s + kColumnSql})
                  .join(u'\n'));
    // The last call is the column query, so its values are the schema for :OWNER and then the
    // table for :NAME.
    EXPECT_EQ(db->calls().back().params, std::vector<QVariant>({u"dbo"_s, u"t"_s}));

    // One part: the session user's default schema.
    TqvSQLBuildTable* plain = designer->AddTable(u"t"_s);
    EXPECT_EQ(plain->TableSchema(), u"app"_s);
    EXPECT_EQ(plain->TableDatabase(), u"Sales"_s);
    EXPECT_EQ(plain->ItemList()->columns(), QStringList({u"*"_s, u"c1"_s}));
    // Aliases follow the order in which boxes are added, across databases and schemas: a, b and
    // now c.
    EXPECT_EQ(plain->Alias(), u"c"_s);
    EXPECT_TRUE(db->script().failures().isEmpty());
}

// The box keeps the synonym's name S, but the column query, which is the last call, is bound to
// the base table T. Its key and columns are therefore those of T.
TEST_F(BuilderAdd, SynonymListsItsBaseColumnsUnderItsOwnName)
{
    TqvSQLBuildTable* s = designer->AddTable(u"dbo.S"_s);
    EXPECT_EQ(s->TableName(), u"S"_s);
    EXPECT_EQ(s->ItemList()->columns(), QStringList({u"*"_s, u"id"_s, u"name"_s}));
    EXPECT_EQ(keys(s), QStringList({u"id"_s}));
    EXPECT_EQ(db->calls().back().params, std::vector<QVariant>({u"dbo"_s, u"T"_s}));
}

TEST_F(BuilderAdd, AzureAndOtherDatabases)
{
    // The Azure setting must not cost the box its key marks: id is still flagged as the key of
    // dbo.T.
    designer->setIsAzure(true);
    const TqvSQLBuildTable* t = designer->AddTable(u"dbo.T"_s);
    EXPECT_EQ(keys(t), QStringList({u"id"_s}));

    designer->setIsAzure(false);
    // Typed names lose every bracket; the connection's database is taken as it is.
    db->setParam(u"Database"_s, u"a]b"_s);
    const TqvSQLBuildTable* quoted = designer->AddTable(u"dbo.t"_s);
    EXPECT_EQ(quoted->TableDatabase(), u"a]b"_s);
    EXPECT_EQ(quoted->ItemList()->columns(), QStringList({u"*"_s, u"z"_s}));
    // Inside a bracketed name a closing bracket is doubled, so a]b is sent as [a]]b]. The box
    // itself and the call's database keep the plain a]b.
    EXPECT_EQ(db->calls().back().sql, u"Use [a]]b] "_s + kColumnSql);
    EXPECT_EQ(db->calls().back().database, u"a]b"_s);
}

// The box is added before its columns are read, so the exception leaves it behind with its name,
// its alias and the star. A caller that catches DbError has to expect that box in Tables().
TEST_F(BuilderAdd, ErrorsOfNamedTablesReachTheCaller)
{
    EXPECT_THROW(designer->AddTable(u"dbo.Broken"_s), DbError);
    ASSERT_EQ(designer->Tables().size(), 1);
    const TqvSQLBuildTable* box = designer->Tables().first();
    EXPECT_EQ(box->TableName(), u"Broken"_s);
    EXPECT_EQ(box->Alias(), u"a"_s);
    EXPECT_EQ(box->ItemList()->columns(), QStringList({u"*"_s}));
}

TEST_F(BuilderAdd, DerivedTablesAndNoConnection)
{
    // The blank in front and the line break behind are trimmed, the parentheses stay, and the
    // columns come from the derived query itself.
    const TqvSQLBuildTable* derived = designer->AddTable(u" (select 1 as x, 2 as y from big)\r\n"_s);
    EXPECT_EQ(derived->TableName(), u"(select 1 as x, 2 as y from big)"_s);
    EXPECT_EQ(derived->ItemList()->columns(), QStringList({u"*"_s, u"x"_s, u"y"_s}));
    // Unlike a named table, a derived table whose query fails does not throw: the box simply stays
    // with the star.
    const TqvSQLBuildTable* failing = designer->AddTable(u"(select nope)"_s);
    EXPECT_EQ(failing->ItemList()->columns(), QStringList({u"*"_s}));

    // Without a connection the alias is still given out, but the name and the list stay empty,
    // without even the star.
    designer->setConnection(nullptr);
    const TqvSQLBuildTable* bare = designer->AddTable(u"dbo.T"_s);
    EXPECT_EQ(bare->Alias(), u"c"_s);
    EXPECT_TRUE(bare->TableName().isEmpty());
    EXPECT_EQ(bare->ItemList()->count(), 0);

    // The same call under an UPDATE leaves the alias edit empty, where the boxes before it were
    // lettered.
    designer->setSQLType(sqltUpdate);
    EXPECT_TRUE(designer->AddTable(u"dbo.T"_s)->AliasEdit()->text().isEmpty());
}

TEST_F(BuilderAdd, BoxesArePlacedWithoutOverlap)
{
    designer->setConnection(nullptr);
    const TqvSQLBuildTable* first = designer->AddTable(u"t"_s);
    const TqvSQLBuildTable* second = designer->AddTable(u"t"_s);
    EXPECT_EQ(first->pos(), QPoint(16, 16));
    EXPECT_EQ(first->width(), 120);
    // The second box starts at 166, which is 16 plus the width of 120 plus a gap of 30, so left
    // edges advance by 150.
    EXPECT_EQ(second->pos(), QPoint(166, 16));
    for (int i = 0; i < 4; ++i)
        designer->AddTable(u"t"_s);
    // 16 .. 616 fit the 640-pixel designer; the next left edge (766) does not.
    const TqvSQLBuildTable* wrapped = designer->Tables().last();
    // Six boxes were added. The fifth starts at 616 and reaches to 736, beyond the width of 640,
    // so a row is ended by a box's left edge and not by its right one. The sixth goes back to x
    // 16, 176 lower.
    EXPECT_EQ(wrapped->pos(), QPoint(16, 16 + 176));
    for (const TqvSQLBuildTable* a : designer->Tables()) {
        for (const TqvSQLBuildTable* b : designer->Tables())
            EXPECT_TRUE(a == b || !a->geometry().intersects(b->geometry()));
    }
}

// Three cases against the session's defaults Sales and app: another database needs both parts, the
// default schema needs none, and another schema in the same database needs the schema alone.
TEST_F(BuilderAdd, NamePrefixesOnlyOutsideTheSessionDefaults)
{
    const TqvSQLBuildTable* other = designer->AddTable(u"db1.dbo.t"_s);
    EXPECT_EQ(other->GetDatabase() + other->GetSchema(), u"db1.dbo."_s);
    const TqvSQLBuildTable* own = designer->AddTable(u"t"_s);
    EXPECT_EQ(own->GetDatabase() + own->GetSchema(), QString());
    const TqvSQLBuildTable* dbo = designer->AddTable(u"dbo.T"_s);
    EXPECT_EQ(dbo->GetDatabase() + dbo->GetSchema(), u"dbo."_s);
}

TEST_F(BuilderGrid, ColumnsEnterWithOneEmptyRowLeft)
{
    EXPECT_EQ(grid->ColCount(), 7);
    EXPECT_EQ(grid->RowCount(), 2);
    TqvSQLBuildTable* t = designer->AddTable(u"dbo.T"_s);
    // Selected in the order name, star, yet the rows below come out as star, name: the grid
    // follows the list and not the order of selection.
    selectColumns(t, {u"name"_s, u"*"_s});
    designer->ColumnsToGrid(t);
    EXPECT_EQ(column(gcItem), QStringList({u"a.*"_s, u"a.name"_s, QString()}));
    EXPECT_EQ(column(gcShow), QStringList({u"1"_s, u"1"_s, QString()}));
    // Two columns entered together ask for a single rewrite.
    EXPECT_EQ(designer->writes, 1);

    // Typing into the last row opens a new one and shows the column.
    grid->SetEditText(gcItem, 3, u"a.id"_s);
    EXPECT_EQ(column(gcItem), QStringList({u"a.*"_s, u"a.name"_s, u"a.id"_s, QString()}));
    EXPECT_TRUE(grid->GetChecked(gcShow, 3));
    EXPECT_EQ(designer->writes, 2);

    // Direction and position of a sort go together.
    grid->setCells(gcSort, 2, u"昇順"_s);
    grid->setCells(gcSortOrder, 2, u"1"_s);
    // Clearing the direction empties the position, and further down clearing the position empties
    // the direction. These two edits are what take the count from 2 to 4.
    grid->SetEditText(gcSort, 2, QString());
    EXPECT_TRUE(grid->Cells(gcSortOrder, 2).isEmpty());
    grid->setCells(gcSort, 2, u"降順"_s);
    grid->setCells(gcSortOrder, 2, u"1"_s);
    grid->SetEditText(gcSortOrder, 2, QString());
    EXPECT_TRUE(grid->Cells(gcSort, 2).isEmpty());
    // The caption row, three columns and the blank row. Clearing sort cells neither adds nor
    // removes a row.
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(designer->writes, 4);

    // Nothing changed since the last snapshot: no rewrite.
    grid->SetEditText(gcSort, 2, QString());
    EXPECT_EQ(designer->writes, 4);

    QStringList picks;
    emit grid->OnGetPickListitems(gcItem, 1, picks);
    EXPECT_EQ(picks, QStringList({u"a.*"_s, u"a.id"_s, u"a.name"_s}));
    // The same list is passed again without being cleared and comes back with the sort choices
    // alone, so the handler replaces its contents. The empty first entry is how a user takes a
    // sort away.
    emit grid->OnGetPickListitems(gcSort, 1, picks);
    EXPECT_EQ(picks, QStringList({QString(), u"昇順"_s, u"降順"_s}));
}

TEST_F(BuilderGrid, EditingFollowsTheStatementKind)
{
    designer->setSQLType(sqltDelete);
    for (int col = 0; col < gcCount; ++col) {
        // The cell is made current first because goEditing is read for the current column. In a
        // DELETE just the item and the condition can be typed into.
        grid->setCurrentCell(col, 1);
        EXPECT_EQ(bool(grid->Options() & goEditing), col == gcItem || col == gcCondition) << col;
    }
}

TEST_F(BuilderGrid, AliasRenameRewritesItsReferences)
{
    TqvSQLBuildTable* t = designer->AddTable(u"dbo.T"_s);
    // The rows mix the cases a rename must tell apart: a reference in the item or in the
    // condition, the alias in the other letter case, and aa, which merely ends with the same
    // letter and has to stay.
    setRows({{u"a.[id]"_s, QString(), u"1"_s, {}, {}, {}, u"= A.[id]"_s},
             {u"A.[id]"_s},
             {u"aa.[id]"_s, {}, {}, {}, {}, {}, u"= a.name"_s}});
    const int before = designer->writes;
    t->AliasEdit()->setFocus();
    QApplication::processEvents();
    t->AliasEdit()->setText(u"x"_s);
    EXPECT_EQ(column(gcItem).mid(0, 3), QStringList({u"x.[id]"_s, u"x.[id]"_s, u"aa.[id]"_s}));
    EXPECT_EQ(column(gcCondition).mid(0, 3), QStringList({u"= x.[id]"_s, QString(), u"= x.name"_s}));
    // Five references in three rows changed, yet one rewrite was asked for.
    EXPECT_EQ(designer->writes, before + 1);

    // Emptied, the alias reads as the table name: references follow it.
    t->AliasEdit()->clear();
    // Starting from x.[id], which the rename before it left in the cell, so clearing the edit is a
    // rename from x to T.
    EXPECT_EQ(grid->Cells(gcItem, 1), u"T.[id]"_s);
}

TEST_F(BuilderGrid, RemovingABoxTakesItsJoinsAndRows)
{
    TqvSQLBuildTable* a = designer->AddTable(u"dbo.T"_s);
    TqvSQLBuildTable* b = designer->AddTable(u"dbo.T"_s);
    // One join leaves the box and one enters it, so the removal has to look at both ends.
    designer->AddConnect(a, b, u"id"_s, u"id"_s);
    designer->AddConnect(b, a, u"name"_s, u"name"_s);
    // A row goes when its item belongs to the removed alias. So a.id and a.name go, b.id with its
    // leading blank stays as typed, ab.x is not mistaken for a, and x stays although its condition
    // mentions a.id.
    setRows({{u"a.id"_s}, {u" b.id"_s}, {u"a.name"_s}, {u"ab.x"_s}, {u"x"_s, {}, {}, {}, {}, {}, u"a.id = 1"_s}});
    designer->setSelected(a);
    const int before = designer->writes;
    designer->RemoveTable(a);
    EXPECT_EQ(designer->Tables(), QList<TqvSQLBuildTable*>({b}));
    EXPECT_TRUE(designer->Connects().isEmpty());
    EXPECT_EQ(designer->Selected(), nullptr);
    EXPECT_EQ(column(gcItem), QStringList({u" b.id"_s, u"ab.x"_s, u"x"_s, QString()}));
    // Two joins and two rows disappeared, but the removal asks for one rewrite.
    EXPECT_EQ(designer->writes, before + 1);
}

TEST_F(BuilderGrid, KindChangeEmptiesTheDesign)
{
    TqvSQLBuildTable* t = designer->AddTable(u"dbo.T"_s);
    selectColumns(t, {u"id"_s});
    designer->ColumnsToGrid(t);
    // Text and saved text are both filled so that the checks below prove the change of kind
    // empties them, not that they were empty to begin with.
    memo->setText(u"select a.id from T a"_s);
    designer->setSaveSQL(memo->text());

    designer->setSQLType(sqltUpdate);
    EXPECT_TRUE(designer->Tables().isEmpty());
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_TRUE(grid->Rows(1).join(QString()).isEmpty());
    EXPECT_TRUE(memo->text().isEmpty());
    EXPECT_TRUE(designer->SaveSQL().isEmpty());
    // In an UPDATE the alias column holds the value to set, and the check boxes of the show column
    // switch to geViewCheckBox.
    EXPECT_EQ(grid->Cells(gcAlias, 0), u"値"_s);
    EXPECT_EQ(grid->GetEditStyles(gcShow), geViewCheckBox);

    // Held by the host, a kind change keeps the design.
    designer->setConnection(nullptr);
    designer->AddTable(u"t"_s);
    // While this flag is set, a change of kind keeps the boxes, but the captions and edit styles
    // still follow the new kind.
    designer->setSQLDesign(true);
    designer->setSQLType(sqltCreateView);
    designer->setSQLDesign(false);
    EXPECT_EQ(designer->Tables().size(), 1);
    EXPECT_EQ(grid->Cells(gcAlias, 0), u"別名"_s);
    EXPECT_EQ(grid->GetEditStyles(gcShow), geCheckBox);
}

TEST_F(BuilderJoin, DropsMakeEqualInnerJoins)
{
    TqvSQLBuildTable* a = designer->AddTable(u"dbo.T"_s);
    TqvSQLBuildTable* b = designer->AddTable(u"db1.dbo.t"_s);
    TListBoxEx* from = a->ItemList();
    TListBoxEx* to = b->ItemList();
    struct Case {
        const char* why;
        const TListBoxEx* target;
        QString dragged;
        int row;
        bool ok;
    };
    // Rows count from the star at 0, so in the target 1 is x and 2 is y, and 9 lies past the end.
    // The dragged column is whatever item is current in the source list, which is why the loop
    // sets it before asking.
    const Case cases[] = {
        {"column onto column", to, u"id"_s, 1, true},
        {"the star is never dragged", to, u"*"_s, 1, false},
        {"nor dropped on", to, u"id"_s, 0, false},
        {"below the last row", to, u"id"_s, 9, false},
        {"onto its own box", from, u"id"_s, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        from->setCurrentItem(from->findItems(c.dragged, Qt::MatchExactly).value(0));
        EXPECT_EQ(designer->CanConnect(from, c.target, c.row), c.ok);
    }
    // Row 2 is name in the source list and y in the target list, so the two ends of the join show
    // that each row is looked up in its own list.
    from->setCurrentRow(2);
    const int before = designer->writes;
    // A refused drop returns null and leaves no join behind: one join exists after the accepted
    // drop.
    EXPECT_EQ(designer->ConnectDrop(from, from, 1), nullptr);
    const TqvSQLBuildConnect* c = designer->ConnectDrop(from, to, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(designer->Connects().size(), 1);
    EXPECT_EQ(c->FromTable(), a);
    EXPECT_EQ(c->ToTable(), b);
    EXPECT_EQ(c->FromColumn(), u"name"_s);
    EXPECT_EQ(c->ToColumn(), u"y"_s);
    EXPECT_EQ(c->ConnectType(), ctEQ);
    EXPECT_EQ(c->JoinType(), jtInner);
    EXPECT_EQ(designer->writes, before + 1);
}

TEST_F(BuilderJoin, LineIsHitByTheMouse)
{
    TqvSQLBuildTable* a = designer->AddTable(u"dbo.T"_s);
    TqvSQLBuildTable* b = designer->AddTable(u"dbo.T"_s);
    TqvSQLBuildConnect* c = designer->AddConnect(a, b, u"id"_s, u"id"_s);
    // Works the line out from the boxes as they stand now, before its points are read.
    c->CalcLines();
    const TqvConnectLines& l = c->Lines();
    // Written as left plus width because QRect::right() is one pixel less. The line runs from the
    // right edge of the first box to the left edge of the second.
    EXPECT_EQ(l[0].x(), a->geometry().left() + a->width());
    EXPECT_EQ(l[3].x(), b->geometry().left());
    // Halfway along the middle segment. Taking y from one end is enough because both boxes show
    // the same table side by side and the join links the same column, so the segment is level.
    const QPoint onLine((l[1].x() + l[2].x()) / 2, l[1].y());
    QWidget* vp = designer->viewport();
    const auto hover = [vp](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::NoButton, {});
        // sendEvent delivers at once, so the cursor shape can be read on the next line. No button
        // is pressed, which makes the event a plain hover.
        QApplication::sendEvent(vp, &move);
    };
    hover(onLine);
    EXPECT_EQ(vp->cursor().shape(), Qt::PointingHandCursor);
    hover(onLine + QPoint(0, 40));
    EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);

    QSignalSpy spy(designer, &TqvSQLDesigner::OnConnectDblClick);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, onLine + QPoint(0, 40));
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, onLine);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).value<TqvSQLBuildConnect*>(), c);
}

TEST_F(BuilderBoxes, PressSelectsAndMovesWithinTheCanvas)
{
    designer->setConnection(nullptr);
    TqvSQLBuildTable* a = designer->AddTable(u"t"_s);
    TqvSQLBuildTable* b = designer->AddTable(u"t"_s);
    // The header's position within its box, because the press is sent to the box and not to the
    // header.
    const QPoint onHeader = a->Header()->geometry().center();
    QTest::mousePress(a, Qt::LeftButton, {}, onHeader);
    EXPECT_EQ(designer->State(), dsMoving);
    EXPECT_EQ(designer->Selected(), a);
    EXPECT_EQ(a->Header()->palette().color(QPalette::Window), designer->palette().color(QPalette::Highlight));
    EXPECT_EQ(b->Header()->palette().color(QPalette::Window), designer->palette().color(QPalette::Button));

    const QPoint start = a->mapToGlobal(onHeader);
    designer->MoveTo(start + QPoint(30, 20));
    // MoveTo takes a global position, and the box shifts by its distance from the press: 16 + 30
    // and 16 + 20. The second move would lead to -84 and is held at 0.
    EXPECT_EQ(a->pos(), QPoint(46, 36));
    designer->MoveTo(start + QPoint(-100, -100));
    EXPECT_EQ(a->pos(), QPoint(0, 0));
    QTest::mouseRelease(a, Qt::LeftButton, {}, onHeader);
    EXPECT_EQ(designer->State(), dsNormal);

    // A press on the column list selects its box without moving it.
    QTest::mousePress(b->ItemList()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(designer->Selected(), b);
    EXPECT_EQ(designer->State(), dsNormal);
}

TEST_F(BuilderBoxes, BoxesWaitWhileTheTextIsUnread)
{
    const TqvSQLBuildTable* a = designer->AddTable(u"t"_s);
    EXPECT_TRUE(a->isEnabled());
    memo->setText(u"select * from t"_s);
    EXPECT_FALSE(a->isEnabled());
    // Reading the text builds the boxes again, usable now.
    designer->SQLToDesign();
    EXPECT_EQ(designer->SaveSQL(), u"select * from t"_s);
    ASSERT_EQ(designer->Tables().size(), 1);
    EXPECT_TRUE(designer->Tables()[0]->isEnabled());
}

TEST_F(BuilderBoxes, PropertiesLetGoOfWhatGoesAway)
{
    // Both are children of host. Qt takes a deleted child out of its parent, so host does not
    // delete them a second time.
    delete grid;
    delete memo;
    EXPECT_EQ(designer->Grid(), nullptr);
    EXPECT_EQ(designer->SQLText(), nullptr);
    db.reset();
    EXPECT_EQ(designer->Connection(), nullptr);
    // Still usable: a box with its alias only.
    EXPECT_EQ(designer->AddTable(u"t"_s)->Alias(), u"a"_s);
}

// The canvas of two joined boxes, kept as an image when QV_SCREENSHOT_DIR names a folder.
TEST_F(BuilderBoxes, ScreenshotShowsTheJoinLineAndItsLabel)
{
    TqvSQLBuildTable* a = designer->AddTable(u"dbo.T"_s);
    TqvSQLBuildTable* b = designer->AddTable(u"db1.dbo.t"_s);
    // Puts a gap between the boxes wide enough for both stubs and for a middle segment on which
    // the label can be looked for.
    b->move(260, 16);
    TqvSQLBuildConnect* c = designer->AddConnect(a, b, u"id"_s, u"x"_s);
    QTest::qWait(20);
    const QImage shot = designer->grab().toImage();
    if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty())
        shot.save(QDir(dir).filePath(u"builder-join.png"_s));

    // The image covers the whole designer, while the line's points are relative to its viewport,
    // so this offset has to be added before a pixel is read.
    const QPoint offset = designer->viewport()->mapTo(designer, QPoint());
    const TqvConnectLines& l = c->Lines();
    const auto dark = [&](QPoint p) { return qGray(shot.pixel(p + offset)) < 96; };
    EXPECT_TRUE(dark(QPoint(l[0].x() + 8, l[0].y()))) << "the stub leaving the first box";
    EXPECT_TRUE(dark(QPoint(l[3].x() - 8, l[3].y()))) << "the stub entering the second box";

    const QFontMetrics fm(designer->font());
    const QString label = ConnectLabel(ctEQ, jtInner, false);
    const QSize size(fm.horizontalAdvance(label), fm.height());
    const QRect box(LabelPos(l, size) + offset, size);
    int offLine = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            // The height of the line at this x, in whole pixels. From (150, 60) to (250, 80), x
            // 200 gives 60 + 20 * 50 / 100 = 70. The two ends must differ in x, or the division is
            // by zero.
            const int lineY = l[1].y() + (l[2].y() - l[1].y()) * (x - offset.x() - l[1].x()) / (l[2].x() - l[1].x());
            // Dark pixels on the line itself are left out, so what is counted has to come from the
            // label.
            if (y - offset.y() != lineY && qGray(shot.pixel(x, y)) < 96)
                ++offLine;
        }
    }
    EXPECT_GT(offLine, 2) << "the \"=\" drawn across the line";
}

} // namespace

} // namespace qvsqlbld_test

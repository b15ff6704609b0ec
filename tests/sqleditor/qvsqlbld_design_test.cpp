// The builder writing its design into the editor and reading the editor back, on the
// scripted catalog, and the join dialog that edits one of its joins.
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "core/qvsub_format.h"
#include "core/qvsub_options.h"
#include "platform/db/dbscripted.h"
#include "sqleditor/fsqlbldc.h"
#include "sqleditor/qvsqlbld.h"
#include "support/qvtest.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace qvsqlbld_design_test {

using namespace Qt::StringLiterals;

namespace {

// The exact text the designer hands to OnRefused for a statement it can't show; the refusal test
// compares it character for character.
const QString kRefusal = u"この SQL は、SQLビルダ上に表示する事は出来ません。"_s;

// Wires a designer, its grid and its memo to a scripted session under one host widget. The three
// widgets are children of host, so the raw pointers are never deleted here. Members are destroyed
// in reverse order, so host and its children go before db, and the session outlives the designer
// that was given its raw pointer. Keep db declared above host.
class DesignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Option is global state shared by other tests. m_saved copies it when the fixture is
        // constructed, before this change, and TearDown puts the copy back.
        Option.UseLowerName = true;
        db = std::make_unique<ScriptedSession>(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/qvsqlbld_design.json"_s);
        db->setParam(u"Database"_s, u"Sales"_s);
        db->setParam(u"User_Name"_s, u"sa"_s);
        host.resize(900, 700);
        designer = new TqvSQLDesigner(&host);
        designer->setGeometry(0, 0, 640, 400);
        grid = new TqvStringGrid(&host);
        grid->setGeometry(0, 400, 900, 200);
        memo = new TqvMemo(&host);
        memo->setGeometry(0, 600, 900, 100);
        designer->setGrid(grid);
        designer->setSQLText(memo);
        designer->setConnection(db.get());
        // Refusals are collected in order, so a test can check both the message and how often it
        // was raised.
        designer->OnRefused = [this](const QString& message) { refusals.append(message); };
    }
    void TearDown() override { Option = m_saved; }

    // Writes cells from column 0 on and leaves columns beyond the list untouched. The grid only
    // grows, and keeps at least one row below the written one: writing row 2 into a 3-row grid
    // makes it 4 rows.
    void setRow(int row, const QStringList& cells)
    {
        if (grid->RowCount() <= row + 1)
            grid->setRowCount(row + 2);
        for (int c = 0; c < cells.size(); ++c)
            grid->setCells(c, row, cells[c]);
    }
    // Cut to gcCount cells so that a comparison covers just the builder's own columns.
    QStringList gridRow(int row) const { return grid->Rows(row).mid(0, gcCount); }

    TqvOption m_saved = Option;
    std::unique_ptr<ScriptedSession> db;
    QWidget host;
    TqvSQLDesigner* designer = nullptr;
    TqvStringGrid* grid = nullptr;
    TqvMemo* memo = nullptr;
    QStringList refusals;
};

} // namespace

TEST_F(DesignTest, WritesTheFormattedStatementAndRenumbersSorts)
{
    TqvSQLBuildTable* a = designer->AddTable(u"orders"_s);
    TqvSQLBuildTable* b = designer->AddTable(u"customers"_s);
    designer->AddConnect(a, b, u"cust_id"_s, u"id"_s);
    // The two rows carry sort orders 2 and 1, against their grid order, and this row names no
    // direction. The write must therefore sort by cname first and supply a direction for a.[qty].
    setRow(1, {u"a.[qty]"_s, {}, u"1"_s, {}, u"2"_s});
    setRow(2, {u"b.[name]"_s, u"cname"_s, u"1"_s, u"降順"_s, u"1"_s, {}, u"like 'A%'"_s});
    memo->setText(u"old text"_s);
    designer->DesignToSQL();

    const QString text = memo->text();
    // The expected text goes through FormatSQL too, so the test fixes the statement and not the
    // formatter's layout. The join comes first in WHERE, then the grid condition. ORDER BY uses
    // the alias where the row has one (cname) and the column reference where it has none
    // (a.[qty]).
    EXPECT_EQ(text, FormatSQL(u"SELECT\r\n  a.[qty],\r\n  b.[name] cname\r\nFROM\r\n  [orders] a,\r\n  [customers] b\r\n"
                              u"WHERE\r\n  a.[cust_id] = b.[id] AND \r\n  b.[name] like 'A%'\r\n"
                              u"ORDER BY cname DESC,a.[qty]"_s));
    EXPECT_EQ(grid->Cells(gcSortOrder, 1), u"2"_s);
    EXPECT_EQ(grid->Cells(gcSortOrder, 2), u"1"_s);
    // The empty direction was filled in as ascending in the grid, although the statement writes no
    // keyword for it.
    EXPECT_EQ(grid->Cells(gcSort, 1), u"昇順"_s);
    EXPECT_TRUE(memo->isModified());
    EXPECT_EQ(designer->SaveSQL(), text);
    EXPECT_FALSE(designer->SQLDesign());
    EXPECT_FALSE(grid->IsChanged());
}

TEST_F(DesignTest, ReadsTablesAndJoinsPlainOrBracketed)
{
    // Both spellings run on the same designer, so the counts of two tables and one join in the
    // second pass also show that a read replaces the earlier design instead of adding to it.
    for (const QString& text : {u"select * from t1 a, t2 b where a.id = b.id"_s,
                                u"select * from [t1] a, [t2] b where a.[id] = b.[id]"_s}) {
        SCOPED_TRACE(text.toStdString());
        memo->setText(text);
        designer->SQLToDesign();
        // ASSERT, because the next lines index the list and would go out of range if the read had
        // failed.
        ASSERT_EQ(designer->Tables().size(), 2);
        EXPECT_EQ(designer->Tables()[0]->TableName(), u"t1"_s);
        EXPECT_EQ(designer->Tables()[1]->Alias(), u"b"_s);
        ASSERT_EQ(designer->Connects().size(), 1);
        EXPECT_EQ(designer->Connects()[0]->FromTable(), designer->Tables()[0]);
        EXPECT_EQ(designer->Connects()[0]->ToColumn(), u"id"_s);
        EXPECT_EQ(gridRow(1), (QStringList{u"*"_s, {}, u"1"_s, {}, {}, {}, {}}));
        EXPECT_EQ(grid->RowCount(), 3);   // header, the item, the empty entry row
        EXPECT_EQ(memo->text(), text);    // reading never changes the text
    }
    EXPECT_TRUE(refusals.isEmpty());
}

TEST_F(DesignTest, RefusedStatementWarnsOnceUntilTheTextChanges)
{
    // This table is placed first so that the empty list after the refusal proves that the old
    // design was cleared.
    designer->AddTable(u"t1"_s);
    memo->setText(u"select id from t1 union select id from t2"_s);
    designer->SQLToDesign();
    EXPECT_EQ(refusals, QStringList{kRefusal});
    EXPECT_TRUE(designer->Tables().isEmpty());
    EXPECT_FALSE(designer->SQLDesign());
    // The text is the same as at the refusal, so no second message may be raised. The changed text
    // below is read normally.
    designer->SQLToDesign();
    EXPECT_EQ(refusals.size(), 1);
    memo->setText(u"select * from t1"_s);
    designer->SQLToDesign();
    EXPECT_EQ(refusals.size(), 1);
    EXPECT_EQ(designer->Tables().size(), 1);
}

// A statement read back and written again keeps its meaning.
TEST_F(DesignTest, ReadThenWriteKeepsTheStatement)
{
    memo->setText(u"select a.name n from t1 a, t2 b where a.id = b.t1id and a.name like 'x%' order by n desc"_s);
    designer->SQLToDesign();
    designer->DesignToSQL();
    const QString first = memo->text();
    // The added space makes the text differ from the one just written, so the second read starts
    // from a changed text. Getting the first result back exactly shows that the space is dropped
    // and that a further round trip alters nothing.
    memo->setText(first + u" "_s);
    designer->SQLToDesign();
    designer->DesignToSQL();
    EXPECT_EQ(memo->text(), first);
    EXPECT_TRUE(first.contains(u"a.[id] = b.[t1id]"_s, Qt::CaseInsensitive)) << first.toStdString();
    EXPECT_TRUE(first.contains(u"'x%'"_s));
}

TEST_F(DesignTest, JoinDialogEditsOrDeletesTheJoin)
{
    TqvSQLBuildTable* a = designer->AddTable(u"orders"_s);
    TqvSQLBuildTable* b = designer->AddTable(u"customers"_s);
    TqvSQLBuildConnect* join = designer->AddConnect(a, b, u"cust_id"_s, u"id"_s);
    // Starts as an outer join so that the check after OK can see the join type change to inner
    // along with the operator.
    join->setJoinType(jtLeftOuter);
    {
        TfrmSQLBldConnect dialog(join, &host);
        EXPECT_EQ(dialog.windowTitle(), u"結合"_s);
        EXPECT_EQ(dialog.grpTable1->title(), u" orders の列選択 "_s);
        QStringList columns;
        for (int i = 0; i < dialog.cmbColumn1->count(); ++i)
            columns.append(dialog.cmbColumn1->itemText(i));
        // The list keeps this column order and isn't sorted by name.
        EXPECT_EQ(columns, (QStringList{u"id"_s, u"cust_id"_s, u"qty"_s}));
        EXPECT_EQ(dialog.cmbColumn1->currentText(), u"cust_id"_s);
        EXPECT_EQ(dialog.cmbColumn2->currentText(), u"id"_s);
        EXPECT_EQ(dialog.rdoConnectTypeGroup->checkedId(), int(ctEQ));
        // The button ids match the connect type values: ctEQ is checked at first, and button 1
        // yields ctGT.
        dialog.rdoConnectTypeGroup->button(1)->click();   // "＞"
        EXPECT_EQ(dialog.rdoConnectTypeGroup->button(1)->text(), u"＞"_s);
        dialog.cmbColumn1->setCurrentText(u"qty"_s);
        dialog.btnOk->click();
        EXPECT_TRUE(dialog.Finish());
    }
    EXPECT_EQ(join->ConnectType(), ctGT);
    EXPECT_EQ(join->JoinType(), jtInner);
    EXPECT_EQ(join->FromColumn(), u"qty"_s);
    {
        // Cancel must leave the join as the first dialog set it; the statement written next still
        // has a.[qty] > b.[id].
        TfrmSQLBldConnect dialog(join, &host);
        dialog.btnCancel->click();
        EXPECT_FALSE(dialog.Finish());
    }
    designer->DesignToSQL();
    EXPECT_TRUE(memo->text().contains(u"a.[qty] > b.[id]"_s, Qt::CaseInsensitive)) << memo->text().toStdString();
    {
        // Delete also counts as finished, but it takes the join out of the designer, so the join
        // pointer must not be used after this block.
        TfrmSQLBldConnect dialog(join, &host);
        dialog.btnDelete->click();
        EXPECT_TRUE(dialog.Finish());
    }
    EXPECT_TRUE(designer->Connects().isEmpty());
    designer->DesignToSQL();
    // With no join and no grid condition left, the whole WHERE clause is dropped, not just its
    // content.
    EXPECT_FALSE(memo->text().contains(u"WHERE"_s)) << memo->text().toStdString();
}

} // namespace qvsqlbld_design_test

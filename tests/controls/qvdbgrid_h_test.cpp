// The record-per-column grid: layout, widths, glyphs, the data font and editing, over an
// editable SQLite result through the real ODBC layer.
#include "support/qvtest.h"

#include "controls/qvdbgrid_edit.h"
#include "controls/qvdbgrid_h.h"
#include "controls/qvdbgrid_testdata.h"
#include "core/qvsub_options.h"
#include "platform/db/dbconnection.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTest>

namespace qvdbgrid_h_test {

using namespace Qt::StringLiterals;

namespace {

// The tests open the query themselves, since some change the data or the statement first. SetUp
// does no more than size the grid after the base call, which needs no database, so it has no check
// for a skipped test.
class GridH : public SqliteGridTable<TqvDBGridH> {
protected:
    GridH() : SqliteGridTable(AllRowsSelected, 4) {}
    void SetUp() override
    {
        SqliteGridTable::SetUp();
        grid.resize(600, 300);
    }
};

TEST_F(GridH, RecordsRunAcrossAndFieldsDown)
{
    reopen();
    EXPECT_EQ(grid.model()->columnCount(), 4);   // records
    EXPECT_EQ(grid.model()->rowCount(), 5);      // fields
    EXPECT_EQ(grid.Rows().Count(), 5);
    EXPECT_EQ(grid.Rows()[1]->Title()->Caption(), u"a"_s);
    // The raw counts include the fixed cells: five fields and the indicator row, four records and
    // the title column. A data index is thus one less than its raw index, as in raw row 3 for
    // field 2.
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.TitleOffset(), 1);
    EXPECT_EQ(grid.IndicatorOffset(), 1);
    EXPECT_EQ(grid.RawToDataRow(3), 2);
    EXPECT_EQ(grid.DataRowToRaw(2), 3);
    EXPECT_EQ(grid.DefaultColWidth(), 64);
    EXPECT_EQ(grid.GetColWidth(1), 64);
    EXPECT_EQ(grid.columnWidth(3), 64);
    EXPECT_EQ(grid.verticalHeader()->width(), 64);   // every caption is narrower than 60 pixels
    EXPECT_EQ(grid.GetColWidth(0), 64);

    // Record numbers count from 1. Record 3 is model column 2, and the title column makes it raw
    // column 3 again.
    q.setRecNo(3);
    grid.SetSelectedIndex(2);
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.SelectedField()->fieldName(), u"b"_s);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(2, 2));
}

TEST_F(GridH, SizingOneRecordColumnSizesThemAll)
{
    reopen();
    showActive();
    const int titleWidth = grid.verticalHeader()->width();
    // The header resizes just this section. The grid has to take the new width over as its default
    // and give it to the other records, leaving the title column alone.
    grid.horizontalHeader()->resizeSection(1, 100);
    EXPECT_EQ(grid.DefaultColWidth(), 100);
    for (int record = 0; record < 4; ++record)
        EXPECT_EQ(grid.columnWidth(record), 100) << record;
    EXPECT_EQ(grid.GetColWidth(2), 100);
    EXPECT_EQ(grid.verticalHeader()->width(), titleWidth);
    // A layout rebuild keeps the width.
    grid.SetOptions(grid.Options() & ~dgRowLines);
    EXPECT_EQ(grid.columnWidth(2), 100);
}

TEST_F(GridH, AWideCaptionWidensTheTitleColumn)
{
    reopen(u"select id, a as \"a caption wider than sixty pixels\" from t"_s);
    const QString caption = u"a caption wider than sixty pixels"_s;
    const int wide = QFontMetrics(grid.TitleFont()).horizontalAdvance(caption) + 4;
    // Guards the test itself: a caption that fitted the usual 64 pixels would prove nothing about
    // widening.
    ASSERT_GT(wide, 64);
    EXPECT_EQ(grid.verticalHeader()->width(), wide);
    EXPECT_EQ(grid.GetColWidth(0), wide);
}

TEST_F(GridH, WithoutTitlesOrIndicator)
{
    reopen();
    grid.SetOptions(grid.Options() & ~dgTitles);
    EXPECT_EQ(grid.TitleOffset(), 0);
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
    // With the title column gone, raw column 0 is the first record, so this is the width of a
    // record column.
    EXPECT_EQ(grid.GetColWidth(0), 64);
    EXPECT_EQ(grid.ColCount(), 4);

    // Doubling the title font makes the title clearly taller than a data row, so the two heights
    // compared at the end cannot be equal by chance.
    QFont big = grid.font();
    big.setPointSize(big.pointSize() * 2);
    grid.SetTitleFont(big);
    grid.SetOptions((grid.Options() | dgTitles) & ~dgIndicator);
    EXPECT_EQ(grid.IndicatorOffset(), 0);
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    EXPECT_EQ(grid.RawToDataRow(0), 0);
    // The title height goes to the first field row.
    EXPECT_EQ(grid.rowHeight(0), grid.titleHeight());
    EXPECT_LT(grid.rowHeight(1), grid.titleHeight());
}

TEST_F(GridH, TheDataFontSetsTheRecordColumnWidth)
{
    reopen();
    const int saved = Option.DataColWidthH;
    // Option is shared by the whole program. The value is needed just while ApplyOptionFont reads
    // it, and is put back at once so that later tests find the old one.
    Option.DataColWidthH = 20;
    ApplyOptionFont(&grid);
    Option.DataColWidthH = saved;
    const int twenty = QFontMetrics(grid.font(), &grid).horizontalAdvance(QString(20, u'A'));
    EXPECT_EQ(grid.DefaultColWidth(), twenty);
    EXPECT_EQ(grid.columnWidth(1), twenty);
}

TEST_F(GridH, IndicatorGlyphsPointDown)
{
    const QImage& arrow = IndicatorGlyphH(0);
    ASSERT_EQ(arrow.size(), QSize(11, 6));
    EXPECT_EQ(arrow.pixelColor(0, 0), QColor(Qt::black));
    // In an image 11 pixels wide, column 5 is the middle. A black top corner, a black middle at
    // the bottom and a transparent bottom corner make a shape that narrows downwards.
    EXPECT_EQ(arrow.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(arrow.pixelColor(0, 5).alpha(), 0);
    EXPECT_EQ(IndicatorGlyphH(1).pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(IndicatorGlyphH(1).pixelColor(5, 0).alpha(), 0);
}

TEST_F(GridH, AHostRecoloursARowCellAndDrawsItAgain)
{
    reopen();
    showActive();
    QStringList seen;
    grid.OnDrawRowCell = [&](TqvDBGridH* g, QPainter* canvas, const QRect& rect, int dataRow, TRow* row,
                             TGridDrawState state) {
        seen << u"%1:%2"_s.arg(dataRow).arg(row->FieldName());
        canvas->setBrush(Qt::yellow);
        // The handler changes the brush of the painter it was given and passes the same painter
        // back, so the default drawing fills the cell with that brush.
        g->DefaultDrawRowCell(canvas, rect, dataRow, row, state);
    };
    const QImage shot = grid.grab().toImage();
    EXPECT_TRUE(seen.contains(u"2:b"_s));
    const QRect cell = grid.GetCellRect(2, 3);   // record 1, field b
    EXPECT_EQ(shot.pixelColor(cell.left() + 1, cell.bottom() - 2), QColor(Qt::yellow));
}

TEST_F(GridH, ANullFieldOpensTheEditorEmpty)
{
    // The row is changed before the query is opened, so that the grid fetches the null.
    exec(u"update t set b = null where id = 2"_s);
    reopen();
    showActive();
    q.setRecNo(2);
    grid.SetSelectedIndex(2);
    grid.SetEditorMode(true);
    ASSERT_TRUE(grid.EditorMode());
    EXPECT_EQ(grid.InplaceEditor()->text(), QString());
    // Typing puts the record into edit state, and the indicator says so at once.
    QTest::keyClicks(grid.InplaceEditor(), u"x"_s);
    EXPECT_EQ(q.state(), DataSet::State::Edit);
    // Record 1 is the current one, and 1 is the glyph index expected for a record being edited.
    EXPECT_EQ(grid.IndicatorIndex(1), 1);
}

}   // namespace

} // namespace qvdbgrid_h_test

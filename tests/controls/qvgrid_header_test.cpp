// A string grid with two fixed rows and columns: the headers stack them as bands, sized by
// their rows and columns, and paint each fixed cell through the draw-cell hook.
#include "controls/qvgrid.h"
#include "controls/qvgrid_header.h"

#include <QHeaderView>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace qvgrid_header_test {

using namespace Qt::StringLiterals;

namespace {

TEST(StringGridTwoFixed, BandsCarryTheFixedCellsAndTheirSizes)
{
    TqvStringGrid grid;
    grid.setColCount(5);
    grid.setRowCount(6);
    grid.setFixedRows(2);
    grid.setFixedCols(2);
    EXPECT_EQ(grid.FixedRows(), 2);
    EXPECT_EQ(grid.FixedCols(), 2);
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.model()->columnCount(), 3);
    ASSERT_NE(qobject_cast<TqvGridBandHeader*>(grid.horizontalHeader()), nullptr);
    ASSERT_NE(qobject_cast<TqvGridBandHeader*>(grid.verticalHeader()), nullptr);

    grid.setDefaultCellSize(18, 18);
    grid.setRowHeights(0, 40);
    grid.setRowHeights(1, 30);
    grid.setColWidths(0, 100);
    grid.setColWidths(1, 50);
    EXPECT_EQ(grid.horizontalHeader()->height(), 70);
    EXPECT_EQ(grid.verticalHeader()->width(), 150);
    EXPECT_EQ(grid.RowHeights(2), 18);
    EXPECT_EQ(grid.ColWidths(2), 18);

    grid.setCells(3, 1, u"name"_s);
    grid.setCells(0, 4, u"row"_s);
    EXPECT_EQ(grid.Cells(3, 1), u"name"_s);

    QSet<QString> painted;
    grid.setOnDrawCell([&painted](QPainter*, int col, int row, const QStyleOptionViewItem&) {
        painted.insert(u"%1,%2"_s.arg(col).arg(row));
    });
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.grab();
    // Both bands of a data column, and both of a data row.
    for (const QString& cell : {u"3,0"_s, u"3,1"_s, u"0,4"_s, u"1,4"_s})
        EXPECT_TRUE(painted.contains(cell)) << cell.toStdString();
}

TEST(StringGridTwoFixed, OneFixedRowKeepsThePlainHeader)
{
    TqvStringGrid grid;
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(qobject_cast<TqvGridBandHeader*>(grid.horizontalHeader()), nullptr);
    grid.setFixedRows(3);
    EXPECT_EQ(grid.FixedRows(), 2);
}

} // namespace
} // namespace qvgrid_header_test

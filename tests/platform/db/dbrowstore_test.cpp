// Fetched rows kept compactly: texts, NULLs and taken-back rows across blocks and slabs.
#include "support/qvtest.h"

#include "platform/db/dbrowstore.h"

#include <iterator>

namespace dbrowstore_test {

using namespace Qt::StringLiterals;

namespace {

QString cellFor(int row, int col)
{
    // Lengths that vary from empty to a few thousand characters, so the text of a block
    // moves to a new slab in the middle of a row more than once.
    const int len = (row * 7 + col * 13) % 23 == 0 ? 3000 + row % 50 : (row + col) % 9;
    return QString(len, QChar(u'a' + (row + col) % 26));
}

TEST(RowStore, KeepsEveryCellAcrossBlocksAndSlabs)
{
    RowStore s;
    s.reset(3);
    const int rows = RowStore::kBlockRows * 5 + 17;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            if ((r + c) % 11 == 0)
                s.appendNull();
            else
                s.appendCell(QStringView(cellFor(r, c)));
        }
        if (r % 100 == 50) {
            // a row given up half way leaves nothing behind
            s.endRow();
            s.appendCell(u"half"_s);
            s.appendNull();
            s.dropOpenRow();
            continue;
        }
        s.endRow();
    }
    ASSERT_EQ(s.rowCount(), rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(r * 10 + c);
            const bool null = (r + c) % 11 == 0;
            ASSERT_EQ(s.isNull(r, c), null);
            ASSERT_EQ(s.text(r, c).toString(), null ? QString() : cellFor(r, c));
        }
    }
    EXPECT_GT(s.memoryBytes(), 0u);
    s.reset(1);
    EXPECT_EQ(s.rowCount(), 0);
    s.appendCell(u""_s);
    s.endRow();
    EXPECT_FALSE(s.isNull(0, 0));   // empty text is not NULL
    EXPECT_TRUE(s.text(0, 0).isEmpty());
}

// Reading row by row empties the same store for every row and keeps its memory: what was
// there before (texts, NULL marks, a slab the text moved to) must not show through.
TEST(RowStore, RefillsAfterResetWithNothingLeftOver)
{
    const auto nullAt = [](int pass, int r, int c) { return (r + c + pass) % 5 == 0; };
    const auto textAt = [](int pass, int r, int c) { return cellFor(r + pass * 3, c) + QString::number(pass); };
    RowStore s;
    // A single row, rows over several blocks, a row after them, and a row longer than the
    // memory kept.
    const int rowsOf[] = {1, RowStore::kBlockRows * 2 + 3, 1, 0, 2, 1};
    for (int pass = 0; pass < int(std::size(rowsOf)); ++pass) {
        SCOPED_TRACE(pass);
        s.reset(3);
        const int rows = rowsOf[pass];
        const bool huge = pass == 4;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (huge && c == 1)
                    s.appendCell(QStringView(QString(100'000, QChar(u'x'))));
                else if (nullAt(pass, r, c))
                    s.appendNull();
                else
                    s.appendCell(QStringView(textAt(pass, r, c)));
            }
            s.endRow();
        }
        ASSERT_EQ(s.rowCount(), rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 3; ++c) {
                SCOPED_TRACE(r * 10 + c);
                if (huge && c == 1) {
                    ASSERT_EQ(s.text(r, c).size(), 100'000);
                    continue;
                }
                ASSERT_EQ(s.isNull(r, c), nullAt(pass, r, c));
                ASSERT_EQ(s.text(r, c).toString(), nullAt(pass, r, c) ? QString() : textAt(pass, r, c));
            }
        }
    }
}

} // namespace

// Whole rows copied from another store, across the blocks and slabs of both, read back as
// the cells were written; the store emptied for every row (reading row by row) as well.
TEST(RowStore, AppendsWholeRowsOfAnotherStore)
{
    RowStore from;
    from.reset(3);
    const int rows = RowStore::kBlockRows * 2 + 9;
    const auto nullAt = [](int r, int c) { return (r + c) % 7 == 0; };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (nullAt(r, c))
                from.appendNull();
            else
                from.appendCell(QStringView(cellFor(r, c)));
        }
        from.endRow();
    }
    RowStore all, one;
    all.reset(3);
    all.appendCell(u"first"_s);   // the copies start in the middle of a block
    all.appendNull();
    all.appendCell(u""_s);
    all.endRow();
    for (int r = 0; r < rows; ++r) {
        all.appendRow(from, r);
        one.reset(3);
        one.appendRow(from, r);
        ASSERT_EQ(one.rowCount(), 1);
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(r * 10 + c);
            ASSERT_EQ(one.isNull(0, c), nullAt(r, c));
            ASSERT_EQ(one.text(0, c).toString(), nullAt(r, c) ? QString() : cellFor(r, c));
        }
    }
    ASSERT_EQ(all.rowCount(), rows + 1);
    EXPECT_TRUE(all.isNull(0, 1));
    EXPECT_FALSE(all.isNull(0, 2));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(r * 10 + c);
            ASSERT_EQ(all.isNull(r + 1, c), nullAt(r, c));
            ASSERT_EQ(all.text(r + 1, c).toString(), nullAt(r, c) ? QString() : cellFor(r, c));
        }
    }
}

} // namespace dbrowstore_test

// The fragmentation bars' colours, widths and texts, and which list texts read as numbers.
#include "controls/qvcomctrls.h"
#include "shell/fobject_draw.h"
#include "support/painttextrecorder.h"
#include "support/qvtest.h"

#include <algorithm>

namespace fobject_draw_test {

using namespace Qt::StringLiterals;

TEST(IndexBars, ColourWidthAndTextFollowTheThresholds)
{
    // Both thresholds are inclusive: 5% is already yellow and 31% already red. Width and text are
    // derived separately. For 0.29 the product with 100 lies just below 29, so the width is cut to
    // 28 while the text is rounded to 29%.
    const struct {
        double ratio;
        IndexBarLook::Colour colour;
        int width;
        QString text;
    } cases[] = {
        {0.04, IndexBarLook::Blue, 4, u"4%"_s},
        {0.05, IndexBarLook::Yellow, 5, u"5%"_s},     // at the reorganise threshold
        {0.29, IndexBarLook::Yellow, 28, u"29%"_s},   // a hundredth that binary cannot hold exactly
        {0.30, IndexBarLook::Yellow, 30, u"30%"_s},
        {0.31, IndexBarLook::Red, 31, u"31%"_s},      // at the rebuild threshold
        {0.0, IndexBarLook::Blue, 0, u"0%"_s},
        {1.0, IndexBarLook::Red, 100, u"100%"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        // The ratio is a fraction of 1, the next argument is the full width available to the bar,
        // and the two thresholds are in percent.
        const IndexBarLook look = IndexBarLookFor(c.ratio, 100, 5, 31);
        EXPECT_EQ(look.colour, c.colour);
        EXPECT_EQ(look.barWidth, c.width);
        EXPECT_EQ(look.text, c.text);
    }
    EXPECT_EQ(IndexBarLookFor(0.2, 100, 10, 20).colour, IndexBarLook::Red) << "the options move the thresholds";
    EXPECT_EQ(ListNumber(u"0.31"_s), 0.31);
    // A text that is no number, like an empty one, gives no value instead of 0, so it cannot pass
    // for an index without fragmentation.
    EXPECT_EQ(ListNumber(u"(権限がありません)"_s), std::nullopt);
    EXPECT_EQ(ListNumber(QString()), std::nullopt);
}

TEST(IndexBars, TheDelegateDrawsBarsOnlyForIndexRowsWithReadableFragmentation)
{
    TqvListView list;
    list.setColumns({{u"名前"_s, 80}, {u"DB"_s, 40}, {u"所有者"_s, 40}, {u"タイプ"_s, 60}, {u"テーブル"_s, 60},
                     {u"断片化"_s, 100}, {u"ページ"_s, 60}});
    list.addItem(TqvListItem{u"IX1"_s, {u"db"_s, u"dbo"_s, u"INDEX"_s, u"T"_s, u"0.31"_s, u"2.5"_s}});
    list.addItem(TqvListItem{u"IX2"_s, {u"db"_s, u"dbo"_s, u"INDEX"_s, u"T"_s, u"(権限がありません)"_s, u"0"_s}});
    ObjectListDrawState state;
    state.ownDrawing = true;
    state.fragmentShown = true;
    // The delegate asks for the state through the callback, so changing the local variable later
    // is enough to change the drawing. The list is passed as parent because setItemDelegate() does
    // not take ownership.
    list.setItemDelegate(new ObjectListDelegate([&] { return state; }, &list));
    list.resize(500, 200);
    list.show();
    const auto redIn = [&](int row) {
        const QRect cell = list.visualRect(list.model()->index(row, 5));
        const QImage shot = list.viewport()->grab().toImage();
        // The sample lies 10 pixels into a cell about 100 wide. A bar for 0.31 covers roughly the
        // first 31, so the point falls inside it.
        const QColor c = shot.pixelColor(cell.left() + 10, cell.center().y());
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    EXPECT_TRUE(redIn(0)) << "0.31 with the default thresholds";
    EXPECT_FALSE(redIn(1)) << "a text that is no number is drawn as text";
    state.fragmentShown = false;
    EXPECT_FALSE(redIn(0)) << "no bars while fragmentation is not shown";
}

TEST(IndexBars, NumbersTooWideForTheirCellShowThatTheyAreCut)
{
    TqvListView list;
    list.setColumns({{u"名前"_s, 80}, {u"DB"_s, 40}, {u"所有者"_s, 40}, {u"タイプ"_s, 60}, {u"テーブル"_s, 60},
                     {u"断片化"_s, 22}, {u"ページ"_s, 32}, {u"x"_s, 40}});
    list.addItem(TqvListItem{u"IX1"_s, {u"db"_s, u"dbo"_s, u"INDEX"_s, u"T"_s, u"0.31"_s, u"123456.5"_s}});
    ObjectListDrawState state;
    state.ownDrawing = true;
    state.fragmentShown = true;
    list.setItemDelegate(new ObjectListDelegate([&] { return state; }, &list));
    list.resize(500, 200);
    list.show();
    // The list is rendered into a recorder that keeps the drawn texts, so the test can read what
    // was painted instead of comparing pixels.
    PaintTextRecorder painted(list.viewport()->size());
    list.viewport()->render(&painted);
    // Both values are drawn times 100: 0.31 becomes 31% and 123456.5 becomes 12345650, far too
    // wide for cells of 22 and 32 pixels.
    for (const QString& whole : {u"31%"_s, u"12345650"_s}) {
        SCOPED_TRACE(whole.toStdString());
        const bool markedCut = std::any_of(painted.texts.cbegin(), painted.texts.cend(), [&whole](const QString& t) {
            // At least one character must remain before the ellipsis, and what remains must be the
            // start of the full number. "12…" would pass for 12345650, but a lone "…" or digits
            // cut without a mark would not.
            return t.size() > 1 && t.endsWith(u'…') && whole.startsWith(t.chopped(1));
        });
        EXPECT_TRUE(markedCut) << painted.texts.join(u" | "_s).toStdString();
    }
}

} // namespace fobject_draw_test

/*
 * Checks a shared picture list for its contents, its bounds and the way lists are copied. Pictures
 * are compared as pixels in one common format, and the picture at an index no window uses stands
 * for "nothing of its own here". The copying test builds two more lists, of 16 and 20 pixels, and
 * appends one to the other to tell drawings, which are redone at the new size, from bitmaps, which
 * keep their pixels.
 */
#include "controls/qvimagelist.h"
#include "core/qvsub_objtype.h"
#include "support/qvtest.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace qvimagelist_test {

using namespace Qt::StringLiterals;

namespace {
// An index that no window uses, so it shows the neutral picture.
constexpr int kUnusedIndex = 75;

// QImage compares unequal when two formats differ, so both sides are brought to one format and the
// pixels decide.
QImage comparable(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect paintedArea(const QImage& image)
{
    // A default QRect is empty, and uniting with it gives the other rectangle, so the first
    // painted pixel sets the area. A wholly transparent image returns an empty rectangle.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                area |= QRect(x, y, 1, 1);
    return area;
}
}

TEST(ObjectImages, EveryObjectKindHasAPictureOfItsOwn)
{
    const TqvImageList& images = ObjectImages();
    ASSERT_EQ(images.count(), kObjectImageCount);
    EXPECT_EQ(images.size(), QSize(16, 16));

    std::vector<int> codes;
    for (int code = 0; code < kObjectImageCount; ++code) {
        if (!ObjectTypeName(code).isEmpty())
            codes.push_back(code);
    }
    // Without this floor, a lookup that found no names would leave the loops below nothing to
    // compare, and the test would pass.
    ASSERT_GE(codes.size(), 40u);
    const QImage neutral = comparable(images.image(kUnusedIndex));
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const QImage a = comparable(images.image(codes[i]));
        EXPECT_NE(a, neutral) << "code " << codes[i] << " shows the neutral picture";
        // Starting at i + 1 compares a pair once and never a picture with itself.
        for (std::size_t j = i + 1; j < codes.size(); ++j)
            EXPECT_NE(a, comparable(images.image(codes[j])))
                << "codes " << codes[i] << " and " << codes[j] << " look the same";
    }
}

TEST(ObjectImages, CommandAndWindowIndexesHavePicturesAndTheRestAreNeutral)
{
    const TqvImageList& images = ObjectImages();
    const QImage neutral = comparable(images.image(kUnusedIndex));
    EXPECT_FALSE(paintedArea(neutral).isEmpty()) << "an unused index still shows something";
    const int used[] = {0,  1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,  16,  21,
                        28, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,  42,  44,  86,  87,  88,
                        89, 91, 93, 94, 97, 98, 99, 100, 101, 108, 109, 110, 112, 116, 127, 128, 129, 130,
                        137, 144, 166};
    for (const int index : used) {
        SCOPED_TRACE(index);
        EXPECT_NE(comparable(images.image(index)), neutral);
    }
    // Differing from the neutral picture does not prove that two pictures differ from each other,
    // so those easily mistaken for one another are compared directly.
    struct Pair { const char* why; int a; int b; };
    const Pair pairs[] = {
        {"previous and next page", 32, 33},
        {"zoom in and zoom out", 100, 101},
        {"record up and down", 35, 36},
        {"insert and delete a record", 39, 40},
        {"commit and rollback", 15, 16},
        {"job succeeded and failed", 128, 130},
        {"window icon and current database", 0, 1},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.why);
        EXPECT_NE(comparable(images.image(p.a)), comparable(images.image(p.b)));
    }
    // The list holds 16 by 16 pictures; a 32 by 32 entry is what a screen of double density can
    // show without enlarging.
    EXPECT_TRUE(images.icon(kObjTable).availableSizes().contains(QSize(32, 32)))
        << "drawn pictures come sharp on high-density screens";
}

TEST(ImageList, AnIndexOutsideTheListGivesNothingAndNeverFails)
{
    const TqvImageList& images = ObjectImages();
    TqvImageList empty;
    // One below the first index, one past the last, and one far beyond.
    for (const int index : {-1, kObjectImageCount, 100000}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(images.image(index).isNull());
        EXPECT_TRUE(images.pixmap(index).isNull());
        EXPECT_TRUE(images.icon(index).isNull());
    }
    EXPECT_TRUE(empty.icon(0).isNull());
    // The last valid index still gives an icon, so the bound is exact.
    EXPECT_FALSE(images.icon(kObjectImageCount - 1).isNull());
}

TEST(ImageList, CopiesAreDrawnAgainAtTheirOwnSizeAndBitmapsKeepTheirPixels)
{
    TqvImageList small(QSize(16, 16));
    QImage red(16, 16, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QImage large(32, 32, QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::blue);
    EXPECT_EQ(small.add(red), 0);
    EXPECT_EQ(small.add([](QPainter& p) { p.fillRect(QRectF(1, 1, 14, 14), Qt::green); }), 1);
    EXPECT_EQ(small.add(large), 2);
    EXPECT_EQ(small.image(2).size(), QSize(16, 16)) << "a larger bitmap is fitted into the list";
    EXPECT_EQ(small.image(2).pixelColor(8, 8), QColor(Qt::blue));

    TqvImageList buttons(QSize(20, 20));
    buttons.addImages(ObjectImages());
    buttons.addImages(small);
    ASSERT_EQ(buttons.count(), kObjectImageCount + 3);
    for (int index = 0; index < buttons.count(); ++index)
        ASSERT_EQ(buttons.image(index).size(), QSize(20, 20)) << index;

    // The first entry of small lands right after the object pictures. Centring 16 pixels in 20
    // leaves (20 - 16) / 2 = 2 on a side, so (2, 2) is the first red pixel and (1, 1) stays
    // transparent.
    const QImage bitmap = buttons.image(kObjectImageCount);
    EXPECT_EQ(bitmap.pixelColor(2, 2), QColor(Qt::red)) << "a bitmap is centred, not stretched";
    EXPECT_EQ(bitmap.pixelColor(1, 1).alpha(), 0);
    // The drawing spans 1 to 15 of 16. Scaled by 20 / 16 it spans 1.25 to 18.75, which touches
    // pixels 1 to 18.
    EXPECT_EQ(paintedArea(buttons.image(kObjectImageCount + 1)), QRect(1, 1, 18, 18))
        << "a drawing fills the larger square";
    EXPECT_GT(paintedArea(buttons.image(kObjTable)).width(), paintedArea(ObjectImages().image(kObjTable)).width());

    // Source and target are the same list, so it grows while it is read. The copy has to stop at
    // the count it started with.
    buttons.addImages(buttons);
    EXPECT_EQ(buttons.count(), 2 * (kObjectImageCount + 3)) << "a list copies itself once";
}

} // namespace qvimagelist_test

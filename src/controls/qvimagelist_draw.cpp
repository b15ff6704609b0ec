// The program's picture set. Every picture is drawn in a 16 x 16 square of logical units
// from a few shapes (database cylinder, person, table grid, page, folder, key, lens, ...)
// in one palette, so that kinds of objects keep a colour: databases blue, security
// objects green and orange, code objects warm colours, commands on tiles of their own.
#include "controls/qvimagelist.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
using Drawing = TqvImageList::Drawing;

// The palette.
const QColor kBlue(0x2F, 0x6F, 0xD0);
const QColor kSky(0x3A, 0xA0, 0xE0);
const QColor kNavy(0x1F, 0x3A, 0x68);
const QColor kTeal(0x17, 0x8A, 0x8A);
const QColor kGreen(0x2E, 0x9E, 0x44);
const QColor kOrange(0xE0, 0x7B, 0x1A);
const QColor kRed(0xD0, 0x3B, 0x3B);
const QColor kPurple(0x7B, 0x4F, 0xC0);
const QColor kBrown(0x8A, 0x5A, 0x2B);
const QColor kGold(0xD9, 0xA5, 0x21);
const QColor kGrey(0x6E, 0x76, 0x81);
const QColor kOlive(0x7A, 0x8A, 0x2E);
const QColor kMagenta(0xB0, 0x40, 0x9A);
const QColor kYellow(0xF2, 0xC2, 0x30);
// Also the colour of holes, such as those in the key and the gear: they are painted over the
// shape, not cut out, so they stay opaque on any background.
const QColor kPaper(0xFA, 0xFA, 0xF5);

// The edge is the fill at about 59 percent of its brightness (100 / 170), so a shape needs only
// one colour. A pen of width 1 reaches half a unit to each side of the path, which is why most
// shapes sit on .5 coordinates: an edge at 1.5 then covers exactly the pixels from 1 to 2 at 16 x
// 16.
QPen outline(const QColor& fill, qreal width = 1.0)
{
    QPen pen(fill.darker(170), width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void letters(QPainter& p, const QString& text, const QColor& color, const QRectF& box = QRectF(1, 1, 14, 14))
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    // The size shrinks with the length so that the text fits the box: "J" gets 11, "JC" gets 8,
    // three or more characters get 6. These are units of the painter's current scale, so the
    // letters grow with the picture in a larger list.
    font.setPixelSize(text.size() <= 1 ? 11 : text.size() == 2 ? 8 : 6);
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

void tile(QPainter& p, const QColor& fill, const QString& text = QString())
{
    p.setPen(outline(fill));
    p.setBrush(fill);
    // With its outline the tile covers 1 to 15 in both directions, the same area as the default
    // box of letters, so a caption is centred on it.
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    if (!text.isEmpty())
        letters(p, text, Qt::white);
}

void cylinder(QPainter& p, const QColor& fill)
{
    QPainterPath body;
    body.moveTo(2.5, 4);
    body.lineTo(2.5, 12.5);
    // The arc's box is centred on y 12.5, where the left side ends. Starting at 180 degrees and
    // sweeping 180 counter-clockwise leads through the bottom at y 14.5 to the right side, so the
    // path stays joined up.
    body.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
    body.lineTo(13.5, 4);
    body.closeSubpath();
    p.setPen(outline(fill));
    p.setBrush(fill);
    p.drawPath(body);
    // The lid comes last because closing the body draws a straight line across at y 4, the middle
    // of the lid, which has to be hidden.
    p.setBrush(fill.lighter(140));
    p.drawEllipse(QRectF(2.5, 2, 11, 4));
}

void person(QPainter& p, const QColor& fill, qreal dx = 0, qreal scale = 1)
{
    p.save();
    p.translate(dx, 0);
    // Scaling is done around the point (8, 15) at the feet, so smaller persons still stand on the
    // same ground line. With a scale of 0.8 and a shift of 3, the centre of the head moves from
    // (8, 5.5) to (11, 7.4).
    p.translate(8, 15);
    p.scale(scale, scale);
    p.translate(-8, -15);
    p.setPen(outline(fill));
    p.setBrush(fill);
    QPainterPath body;
    body.moveTo(2.5, 14.5);
    // The curve does not reach its control points at y 9: the shoulders peak at about y 10.4,
    // which leaves a small gap below the head, whose lower edge is at 8.7.
    body.cubicTo(2.5, 9, 13.5, 9, 13.5, 14.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(fill.lighter(150));
    p.drawEllipse(QPointF(8, 5.5), 3.2, 3.2);
    p.restore();
}

void grid(QPainter& p, const QColor& header, bool markedColumn = false)
{
    const QRectF frame(1.5, 2.5, 13, 11);
    p.setPen(outline(header));
    p.setBrush(kPaper);
    p.drawRect(frame);
    p.setBrush(header);
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    // The marked column is filled before the grid lines are drawn; the other way round it would
    // cover the lines at its own edges.
    if (markedColumn) {
        p.setPen(Qt::NoPen);
        p.setBrush(header.lighter(160));
        p.drawRect(QRectF(6, 5.5, 4.3, 8));
    }
    p.setPen(QPen(header.darker(130), 0.7));
    p.drawLine(QPointF(1.5, 8.5), QPointF(14.5, 8.5));
    p.drawLine(QPointF(1.5, 11), QPointF(14.5, 11));
    // The lines at x 6 and 10.3, with those at y 8.5 and 11, divide the body into three columns
    // and three rows. Pictures that place marks in the cells rely on these positions.
    p.drawLine(QPointF(6, 5.5), QPointF(6, 13.5));
    p.drawLine(QPointF(10.3, 5.5), QPointF(10.3, 13.5));
}

void page(QPainter& p, const QColor& ink, const QColor& paper = kPaper, int lines = 4)
{
    QPolygonF sheet({{3, 1.5}, {10, 1.5}, {13, 4.5}, {13, 14.5}, {3, 14.5}});
    p.setPen(outline(kGrey));
    p.setBrush(paper);
    p.drawPolygon(sheet);
    // The fold reuses the cut corner's two end points, so it must change together with the sheet's
    // outline.
    p.drawPolyline(QPolygonF({{10, 1.5}, {10, 4.5}, {13, 4.5}}));
    p.setPen(QPen(ink, 1.0));
    // Lines start at y 6.5 and are 2 apart, with every second one shorter to look like text. Four
    // end at 12.5; a fifth would fall on the sheet's lower edge at 14.5. Zero leaves the page
    // blank.
    for (int i = 0; i < lines; ++i)
        p.drawLine(QPointF(5, 6.5 + i * 2), QPointF(i % 2 ? 9.5 : 11, 6.5 + i * 2));
}

void folder(QPainter& p, const QColor& fill)
{
    p.setPen(outline(fill));
    // The back with its tab is a shade darker than the front, which is laid over it from y 6.5
    // down, so a strip of the back stays visible as depth.
    p.setBrush(fill.darker(115));
    p.drawPolygon(QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}}));
    p.setBrush(fill);
    p.drawRect(QRectF(1.5, 6.5, 13, 7));
}

void key(QPainter& p, const QColor& fill)
{
    p.setPen(outline(fill));
    p.setBrush(fill);
    QPainterPath shaft;
    shaft.addRect(QRectF(6.5, 7, 8, 2));
    shaft.addRect(QRectF(11, 9, 1.6, 2.5));
    shaft.addRect(QRectF(13, 9, 1.5, 2));
    // Merging the shaft and the two teeth into one outline keeps the pen from drawing lines where
    // they touch.
    p.drawPath(shaft.simplified());
    // The round end is drawn after the shaft and reaches x 7.8, which hides the shaft's start at
    // 6.5.
    p.drawEllipse(QPointF(4.5, 8), 3.3, 3.3);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(3.8, 8), 1.1, 1.1);
}

void lens(QPainter& p, const QColor& rim = kNavy)
{
    p.setPen(QPen(rim, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The handle begins just inside the rim, whose edge on the diagonal is at about 9.7, and the
    // glass drawn afterwards covers that end, so no gap shows.
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    p.setPen(outline(rim, 1.3));
    p.setBrush(QColor(0xDD, 0xEE, 0xFF));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
}

void padlock(QPainter& p, const QColor& fill)
{
    p.setPen(QPen(kGrey, 1.6));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so this is a half turn. It ends at y 5.5,
    // the middle of its box, which is where the two straight legs take over.
    p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
    p.setPen(outline(fill));
    p.setBrush(fill);
    // The body starts at y 7 and is painted after the legs, which run on to 7.5, so their ends
    // disappear behind it.
    p.drawRoundedRect(QRectF(2.5, 7, 11, 7.5), 1.5, 1.5);
    p.setBrush(fill.darker(170));
    p.drawEllipse(QPointF(8, 10.5), 1.2, 1.2);
}

void gear(QPainter& p, const QColor& fill)
{
    p.save();
    p.translate(8, 8);
    p.setPen(outline(fill));
    p.setBrush(fill);
    // Eight teeth turned by 45 degrees each make the full circle. They reach inwards to 4 units
    // from the centre, and the hub of radius 4.8 drawn afterwards covers their roots.
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.3, -7, 2.6, 3));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 4.8, 4.8);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(0, 0), 1.8, 1.8);
    // The origin was moved to the middle for the turning, so without this a badge drawn next would
    // land in the wrong place.
    p.restore();
}

void clock(QPainter& p, const QColor& fill)
{
    p.setPen(outline(fill, 1.2));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(8, 8), 6.3, 6.3);
    p.setPen(QPen(fill.darker(140), 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

// A thick arrow along a straight line, head at to.
void arrow(QPainter& p, const QColor& color, QPointF from, QPointF to, qreal width = 2.2)
{
    // This line starts at the tip and runs back along the shaft, cut to 3.6 units, so the head has
    // the same length however long the arrow is.
    QLineF back(to, from);
    back.setLength(3.6);
    const QLineF left = QLineF(to, back.p2()).normalVector();
    QPointF side = left.p2() - left.p1();
    // Brings the perpendicular to 3.2 units, making the head 6.4 wide; the lower bound prevents a
    // division by zero when both ends coincide. For an arrow from (1.5, 8) to (13, 8), the head's
    // base is at x 9.4 and its corners are at y 4.8 and 11.2.
    side *= 3.2 / std::max<qreal>(left.length(), 0.001);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    // The shaft stops at the head's base with a flat end, since a thick line drawn up to the tip
    // would stick out beside the point.
    p.drawLine(QLineF(from, back.p2()));
    p.setPen(QPen(color.darker(130), 0.6));
    p.setBrush(color);
    p.drawPolygon(QPolygonF({to, back.p2() + side, back.p2() - side}));
}

// A curved arrow: counter-clockwise for undo and rollback, clockwise for redo.
void turnArrow(QPainter& p, const QColor& color, bool backwards)
{
    p.save();
    if (!backwards) {
        // Mirrors the picture about x 8, as each x becomes 16 - x, so both directions share one
        // set of coordinates.
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath curve;
    curve.moveTo(12.5, 13);
    curve.cubicTo(14.5, 6, 9, 3, 4.5, 6.5);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setPen(QPen(color.darker(130), 0.6));
    p.setBrush(color);
    p.drawPolygon(QPolygonF({{1.5, 8.5}, {6.5, 3.5}, {7, 9.5}}));
    p.restore();
}

void play(QPainter& p, const QColor& color, const QRectF& box = QRectF(3, 2, 11, 12))
{
    p.setPen(outline(color));
    p.setBrush(color);
    // QRectF's right is x plus width, so the default box puts the tip at (14, 8).
    p.drawPolygon(QPolygonF({box.topLeft(), QPointF(box.right(), box.center().y()), box.bottomLeft()}));
}

void window(QPainter& p, const QRectF& r, const QColor& title)
{
    p.setPen(outline(kGrey));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(title);
    // The bar is inset by half a unit and has no outline, which leaves the window's frame visible
    // around it. It ends 3 units below the top, and contents should start beneath that.
    p.drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2.5));
}

void disc(QPainter& p, const QColor& fill)
{
    p.setPen(outline(fill));
    p.setBrush(fill);
    p.drawEllipse(QPointF(8, 8), 6.3, 6.3);
}

void check(QPainter& p, const QColor& color, const QRectF& box = QRectF(2.5, 3, 11, 10), qreal width = 2.4)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The short stroke meets the long one 38 percent along the bottom. In the default box the
    // points are (2.5, 8), about (6.7, 13) and (13.5, 3).
    p.drawPolyline(QPolygonF({{box.left(), box.center().y()},
                              {box.left() + box.width() * 0.38, box.bottom()},
                              {box.right(), box.top()}}));
}

void cross(QPainter& p, const QColor& color, const QRectF& box = QRectF(3.5, 3.5, 9, 9), qreal width = 2.4)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

void funnel(QPainter& p)
{
    p.setPen(outline(kTeal));
    p.setBrush(kTeal);
    // The spout ends at x 8.5, so a badge in the lower right corner hides hardly any of it.
    p.drawPolygon(QPolygonF({{1.5, 2.5}, {12.5, 2.5}, {8.5, 8}, {8.5, 13.5}, {5.5, 12}, {5.5, 8}}));
}

// Small marks in the lower right corner that turn a base picture into a command.
enum class Badge { Plus, Minus, Cross, Down, Up, Play, Back, Swap, Gear, Record };

void badge(QPainter& p, Badge kind)
{
    const QPointF c(12, 12);
    // Red marks the removing kinds and recording, grey the gear, and the remaining kinds fall
    // through to green, as would a newly added one.
    const QColor fill = kind == Badge::Cross || kind == Badge::Minus || kind == Badge::Record ? kRed
                        : kind == Badge::Gear                                                ? kGrey
                                                                                             : kGreen;
    // The thin white ring separates the badge from whatever colour lies beneath it.
    p.setPen(QPen(Qt::white, 0.8));
    p.setBrush(fill);
    p.drawEllipse(c, 3.8, 3.8);
    const QPen mark(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    // The white fill serves the solid marks, which switch the pen off so that their shapes do not
    // grow by its width.
    p.setBrush(Qt::white);
    // There is no default branch: a new kind without a case here would show as a bare disc.
    switch (kind) {
    case Badge::Plus:
        p.drawLine(QPointF(10, 12), QPointF(14, 12));
        p.drawLine(QPointF(12, 10), QPointF(12, 14));
        break;
    case Badge::Minus:
        p.drawLine(QPointF(10, 12), QPointF(14, 12));
        break;
    case Badge::Cross:
        p.drawLine(QPointF(10.5, 10.5), QPointF(13.5, 13.5));
        p.drawLine(QPointF(13.5, 10.5), QPointF(10.5, 13.5));
        break;
    case Badge::Down:
        p.drawPolyline(QPolygonF({{10.3, 11}, {12, 13}, {13.7, 11}}));
        break;
    case Badge::Up:
        p.drawPolyline(QPolygonF({{10.3, 13}, {12, 11}, {13.7, 13}}));
        break;
    case Badge::Play:
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({{10.8, 10}, {14, 12}, {10.8, 14}}));
        break;
    case Badge::Back:
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({{13.2, 10}, {10, 12}, {13.2, 14}}));
        break;
    case Badge::Swap:
        p.drawLine(QPointF(10, 11), QPointF(14, 11));
        p.drawLine(QPointF(10, 13), QPointF(14, 13));
        break;
    case Badge::Gear:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 1.5, 1.5);
        break;
    case Badge::Record:
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 1.6, 1.6);
        break;
    }
}

Drawing withBadge(Drawing base, Badge kind)
{
    // The base is owned by the returned drawing, which is run long after this call. It must hand
    // the painter back with its transform restored, because the badge's fixed coordinates rely on
    // the plain 16 x 16 square.
    return [base = std::move(base), kind](QPainter& p) {
        base(p);
        badge(p, kind);
    };
}

// The window icon: the program's monogram on a dark tile with a database band.
void programIcon(QPainter& p)
{
    p.setPen(outline(kNavy));
    p.setBrush(kNavy);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);
    p.setPen(QPen(kGold, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(7.5, 7.3), 4.2, 4.2);
    // The tail starts inside the ring, about 3.2 from its centre against a radius of 4.2, and so
    // crosses the stroke instead of merely touching it.
    p.drawLine(QPointF(9.5, 9.8), QPointF(13, 13.3));
}

// Indexes without a picture of their own: a pale, plain square, valid but quiet.
void placeholder(QPainter& p)
{
    p.setPen(QPen(QColor(0xB0, 0xB4, 0xBA), 1, Qt::DotLine));
    p.setBrush(QColor(0xEC, 0xEE, 0xF0));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
}

Drawing tileOf(const QColor& fill, const QString& text)
{
    // The colour and text are captured by value because the list keeps the drawing after the
    // arguments are gone.
    return [fill, text](QPainter& p) { tile(p, fill, text); };
}

Drawing cylinderOf(const QColor& fill)
{
    return [fill](QPainter& p) { cylinder(p, fill); };
}

Drawing arrowOf(const QColor& color, QPointF from, QPointF to)
{
    // This uses arrow's default width; pictures that need a thinner shaft call arrow themselves.
    return [color, from, to](QPainter& p) { arrow(p, color, from, to); };
}

// Navigation arrows: a head, twice for "all", with a bar for "to the end".
Drawing chevrons(const QColor& color, bool left, bool twice)
{
    return [color, left, twice](QPainter& p) {
        p.save();
        if (left) {
            p.translate(16, 0);
            p.scale(-1, 1);
        }
        p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // One head spans x 5.5 to 10.5 and two span 3 to 13. Both are centred on 8, so mirroring
        // for the left direction does not shift them.
        const qreal x = twice ? 3 : 5.5;
        p.drawPolyline(QPolygonF({{x, 3}, {x + 5, 8}, {x, 13}}));
        if (twice)
            p.drawPolyline(QPolygonF({{x + 5, 3}, {x + 10, 8}, {x + 5, 13}}));
        p.restore();
    };
}

Drawing upDown(const QColor& color, bool up, bool toEnd)
{
    return [color, up, toEnd](QPainter& p) {
        p.save();
        if (!up) {
            // The arrow is defined pointing up; for down each y becomes 16 - y, which also moves
            // the end bar to the bottom.
            p.translate(0, 16);
            p.scale(1, -1);
        }
        p.setPen(outline(color));
        p.setBrush(color);
        // With an end bar the tip drops from 2.5 to 4.5, making room for the bar between 1.5 and
        // 3.3.
        p.drawPolygon(QPolygonF({{8, toEnd ? 4.5 : 2.5}, {14, 10.5}, {2, 10.5}}));
        p.drawRect(QRectF(5.5, 10.5, 5, 3.5));
        if (toEnd) {
            p.setBrush(color.darker(130));
            p.drawRect(QRectF(2, 1.5, 12, 1.8));
        }
        p.restore();
    };
}

Drawing statusOf(const QColor& fill, int mark)
{
    return [fill, mark](QPainter& p) {
        disc(p, fill);
        // Marks are plain numbers: 0 a check, 1 a cross, 2 a curved arrow. Any other value gets a
        // horizontal bar, so the disc is never left without a mark.
        if (mark == 0)
            check(p, Qt::white, QRectF(4.5, 5, 7.5, 6), 2);
        else if (mark == 1)
            cross(p, Qt::white, QRectF(5.3, 5.3, 5.4, 5.4), 2);
        else if (mark == 2)
            turnArrow(p, Qt::white, false);
        else {
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
        }
    };
}

// Text lines whose middle lines move right (indent) or left (unindent).
Drawing textLines(bool indent)
{
    return [indent](QPainter& p) {
        p.setPen(QPen(kGrey, 1.2));
        for (int i = 0; i < 4; ++i) {
            const bool middle = i == 1 || i == 2;
            // Comparing the two flags covers both pictures: when indenting, the middle lines start
            // at 5.5 and the outer ones at 1.5; when unindenting, it is the reverse.
            const qreal x = middle == indent ? 5.5 : 1.5;
            p.drawLine(QPointF(x, 2.5 + i * 3), QPointF(x + 8, 2.5 + i * 3));
        }
        badge(p, indent ? Badge::Play : Badge::Back);
    };
}

// Wide or narrow letters for the full-width and half-width conversions.
Drawing stretchedLetter(const QColor& fill, qreal widthScale)
{
    return [fill, widthScale](QPainter& p) {
        tile(p, fill);
        p.save();
        // Only the letter is stretched, as the tile is already drawn. Moving the origin to the
        // middle first keeps it centred; a bare scale of 0.55 would pull its centre from x 8 to
        // 4.4.
        p.translate(8, 8);
        p.scale(widthScale, 1);
        p.translate(-8, -8);
        letters(p, u"A"_s, Qt::white);
        p.restore();
    };
}

// Objects of the server and of a database, by object type code, with the server itself
// and a column.
// A tree of two levels: the upper node's picture at the top left, a branch down to the
// lower node's picture at the bottom right, each at half size (the tree-order buttons).
Drawing treeOf(void (*upper)(QPainter&), void (*lower)(QPainter&))
{
    return [upper, lower](QPainter& p) {
        p.setPen(QPen(kGrey, 1));
        // The branch goes first so that the node pictures cover its ends.
        p.drawPolyline(QPolygonF({{4, 8}, {4, 12}, {8, 12}}));
        // At a scale of 0.53 a picture takes about 8.5 units, so the lower one, placed at 7.5,
        // ends just inside the square and the two overlap by about one unit.
        for (const auto& [draw, at] : {std::pair{upper, QPointF(0, 0)}, std::pair{lower, QPointF(7.5, 7.5)}}) {
            p.save();
            p.translate(at);
            p.scale(0.53, 0.53);
            draw(p);
            p.restore();
        }
    };
}

// A plain function with the colour built in, because treeOf takes function pointers that receive
// nothing but the painter.
void databaseNode(QPainter& p)
{
    cylinder(p, kBlue);
}

void kindNode(QPainter& p)
{
    grid(p, kOrange);
}

Drawing objectPicture(int index)
{
    // An index with no case returns an empty drawing, which tells definedDrawing to ask the next
    // group. The palette constants are globals, so the small lambdas below need no captures.
    switch (index) {
    case 1: return cylinderOf(kBlue);
    case 2: return [](QPainter& p) { person(p, kGreen); };
    case 3: return [](QPainter& p) { person(p, kTeal); };
    case 4: return [](QPainter& p) { folder(p, kPurple); };
    case 5:
        return [](QPainter& p) {
            p.setPen(outline(kGrey));
            p.setBrush(kGrey);
            p.drawRoundedRect(QRectF(3.5, 1.5, 9, 13), 1.5, 1.5);
            p.setPen(QPen(kPaper, 1));
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(5.5, 4 + i * 2.5), QPointF(10.5, 4 + i * 2.5));
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen.lighter(140));
            p.drawEllipse(QPointF(8, 12), 1.1, 1.1);
        };
    case 45: return [](QPainter& p) { grid(p, kBlue); };
    case 46: return [](QPainter& p) { key(p, kGold); };
    case 47:
        return [](QPainter& p) {
            // The grid is drawn whole and the eye laid over its lower right part. The eye's paper
            // fill blanks the lines behind it, and its right end at x 14.3 stays within the grid's
            // frame.
            grid(p, kTeal);
            p.setPen(outline(kTeal, 1.2));
            p.setBrush(kPaper);
            p.drawEllipse(QPointF(11, 11), 3.3, 2.3);
            p.setBrush(kTeal);
            p.drawEllipse(QPointF(11, 11), 1.1, 1.1);
        };
    // Letter tiles tell kinds apart by colour first and caption second: the brown ones belong
    // together, as do the olive ones further down.
    case 48: return tileOf(kBrown, u"J"_s);
    case 49: return tileOf(kBrown, u"JC"_s);
    case 50: return tileOf(kBrown, u"JR"_s);
    case 51: return tileOf(kOrange, u"P"_s);
    case 52: return tileOf(kMagenta, u"f"_s);
    case 53: return tileOf(kOlive, u"PK"_s);
    case 54: return tileOf(kOlive, u"PB"_s);
    case 55: return tileOf(kOlive, u"TY"_s);
    case 56: return tileOf(kOlive, u"TB"_s);
    case 57:
        return [](QPainter& p) {
            p.setPen(outline(kOrange));
            p.setBrush(kYellow);
            p.drawPolygon(QPolygonF({{9.5, 1}, {3, 9}, {7.5, 9}, {5.5, 15}, {13, 6.5}, {8.5, 6.5}}));
        };
    case 58: return tileOf(kTeal, u"#"_s);
    case 59: return tileOf(kOlive, u"CL"_s);
    case 60:
        return [](QPainter& p) {
            p.setPen(QPen(kPurple, 1.8));
            // Without a fill the two links can overlap between x 6.5 and 9.5 and both remain
            // visible, which makes them read as a chain.
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(1.5, 5, 8, 6), 3, 3);
            p.setPen(QPen(kBlue, 1.8));
            p.drawRoundedRect(QRectF(6.5, 5, 8, 6), 3, 3);
        };
    case 61: return tileOf(kOlive, u"MV"_s);
    case 62: return tileOf(kOlive, u"ML"_s);
    case 63: return tileOf(kOlive, u"RG"_s);
    case 64: return tileOf(kOlive, u"DL"_s);
    case 65: return tileOf(kOlive, u"LB"_s);
    case 66: return tileOf(kRed, u"C"_s);
    case 67: return tileOf(kOlive, u"PF"_s);
    case 68:
        return [](QPainter& p) {
            // The lighter, smaller person is painted first and stands behind; the front one then
            // covers part of it.
            person(p, kOrange.lighter(120), 3, 0.8);
            person(p, kOrange, -2.5, 0.9);
        };
    case 69:
        return [](QPainter& p) {
            // Counting down paints the lowest disc first. They sit at y 9.5, 6 and 2.5, and at 4.5
            // high each overlaps the one below by one unit. Index 0 is the top one and alone gets
            // the lighter colour.
            for (int i = 2; i >= 0; --i) {
                p.setPen(outline(kSky));
                p.setBrush(i == 0 ? kSky.lighter(130) : kSky);
                p.drawEllipse(QRectF(2, 2.5 + i * 3.5, 12, 4.5));
            }
        };
    case 70: return tileOf(kOlive, u"RS"_s);
    case 71: return [](QPainter& p) { page(p, kGrey, kPaper, 0); };
    case 72: return [](QPainter& p) { folder(p, kGold); };
    case 73: return tileOf(kBlue, u"TP"_s);
    case 74: return tileOf(kGold, u"IP"_s);
    case 97: return [](QPainter& p) { gear(p, kSky.darker(120)); };
    case 116: return cylinderOf(kGrey);
    case 117:
        return [](QPainter& p) {
            p.setPen(outline(kRed));
            p.setBrush(kPaper);
            p.drawRect(QRectF(1.5, 2.5, 13, 12));
            p.setBrush(kRed);
            p.drawRect(QRectF(1.5, 2.5, 13, 3.5));
            p.setPen(Qt::NoPen);
            p.setBrush(kGrey);
            // Two rows of three day cells, with left edges at x 3.5, 7.2 and 10.9. The last cell
            // ends at about (12.9, 13), inside the frame.
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c)
                    p.drawRect(QRectF(3.5 + c * 3.7, 7.8 + r * 3.2, 2, 2));
        };
    case 118: return cylinderOf(kTeal);
    case 119: return withBadge([](QPainter& p) { person(p, kGrey); }, Badge::Swap);
    case 120: return [](QPainter& p) { person(p, kOrange); };
    // This and the next picture repeat the purple folder of index 4 in a lighter and a darker
    // shade, so the three need to stay distinguishable when the palette changes.
    case 125: return [](QPainter& p) { folder(p, kPurple.lighter(135)); };
    case 126: return [](QPainter& p) { folder(p, kPurple.darker(130)); };
    case 137: return cylinderOf(kSky);
    case 144:
        return [](QPainter& p) {
            p.setPen(outline(kBlue));
            p.setBrush(kPaper);
            p.drawRect(QRectF(5.5, 1.5, 5, 13));
            p.setBrush(kBlue);
            p.drawRect(QRectF(5.5, 1.5, 5, 3));
        };
    default: return {};
    }
}

// Editing commands: clipboard, undo, search and replace, text conversions, macros.
Drawing editPicture(int index)
{
    switch (index) {
    case 15: return [](QPainter& p) { check(p, kGreen); };
    // Indexes 16 and 19 share a shape and differ only in colour, while 143 is the blue one
    // mirrored. A change to turnArrow affects all three, and the status disc with the curved arrow
    // as well.
    case 16: return [](QPainter& p) { turnArrow(p, kRed, true); };
    case 17:
        return [](QPainter& p) {
            folder(p, kGold);
            p.setPen(outline(kGold));
            p.setBrush(kGold.lighter(130));
            // The slanted front flap ends at y 13.5, level with the folder's lower edge, and
            // covers its flat front so that the folder looks open.
            p.drawPolygon(QPolygonF({{3.5, 8}, {15, 8}, {13, 13.5}, {1.5, 13.5}}));
        };
    case 18: return withBadge([](QPainter& p) { page(p, kBlue); }, Badge::Down);
    case 19: return [](QPainter& p) { turnArrow(p, kBlue, true); };
    case 20:
        return [](QPainter& p) {
            p.setPen(QPen(kGrey, 1.4));
            p.drawLine(QPointF(4.5, 1.5), QPointF(10.5, 10.5));
            p.drawLine(QPointF(11.5, 1.5), QPointF(5.5, 10.5));
            p.setPen(outline(kRed, 1.3));
            p.setBrush(Qt::NoBrush);
            // The blades end at y 10.5, while the rings reach up to 9.9, so the two parts join
            // without a gap.
            p.drawEllipse(QPointF(4.5, 12.2), 2.3, 2.3);
            p.drawEllipse(QPointF(11.5, 12.2), 2.3, 2.3);
        };
    case 21:
        return [](QPainter& p) {
            p.setPen(outline(kGrey));
            // The rear sheet is slightly darker, because two sheets of the same paper colour would
            // hardly stand apart at this size.
            p.setBrush(kPaper.darker(110));
            p.drawRect(QRectF(1.5, 1.5, 8, 10));
            p.setBrush(kPaper);
            p.drawRect(QRectF(6.5, 4.5, 8, 10));
            p.setPen(QPen(kBlue, 1));
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(8.5, 7.5 + i * 2), QPointF(12.5, 7.5 + i * 2));
        };
    case 22:
        return [](QPainter& p) {
            p.setPen(outline(kBrown));
            p.setBrush(kBrown);
            p.drawRoundedRect(QRectF(2.5, 2.5, 11, 12), 1.5, 1.5);
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 4.5, 7, 8.5));
            p.setBrush(kGrey);
            p.drawRect(QRectF(5.5, 1.5, 5, 2.5));
        };
    case 23: return [](QPainter& p) { lens(p); };
    case 24:
        return [](QPainter& p) {
            page(p, kGrey, kPaper, 3);
            p.save();
            // Moves and shrinks the lens so that it spans about 4.6 to 14.2, over the lower right
            // of the page, leaving the upper text lines readable.
            p.translate(3, 3);
            p.scale(0.8, 0.8);
            lens(p);
            p.restore();
        };
    case 41: return [](QPainter& p) { cross(p, kRed); };
    // In the four lens commands from here on, the badge covers nearly all of the handle, so the
    // glass and the mark have to tell them apart.
    case 139: return withBadge([](QPainter& p) { lens(p); }, Badge::Swap);
    case 140: return withBadge([](QPainter& p) { lens(p); }, Badge::Down);
    case 141: return withBadge([](QPainter& p) { lens(p); }, Badge::Up);
    case 142: return withBadge([](QPainter& p) { lens(p); }, Badge::Cross);
    case 143: return [](QPainter& p) { turnArrow(p, kBlue, false); };
    case 145:
        return [](QPainter& p) {
            p.setPen(QPen(kBlue, 1.4));
            // One left edge for each of the five lines, giving the stepped look of indented code.
            // The array length must match the loop's count.
            const qreal indents[] = {1.5, 4.5, 4.5, 7.5, 1.5};
            for (int i = 0; i < 5; ++i)
                p.drawLine(QPointF(indents[i], 2.5 + i * 2.8), QPointF(14.5, 2.5 + i * 2.8));
        };
    case 147: return tileOf(kGreen.darker(120), u"--"_s);
    case 148: return withBadge([](QPainter& p) { page(p, kBlue); }, Badge::Gear);
    case 149:
        return [](QPainter& p) {
            p.setPen(QPen(kBlue, 1, Qt::DashLine));
            p.setBrush(kSky.lighter(170));
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.setPen(QPen(kGrey, 1.2));
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(4, 5 + i * 3), QPointF(12, 5 + i * 3));
        };
    case 150:
        return [](QPainter& p) {
            p.setPen(QPen(kGrey, 1.2));
            for (int i = 0; i < 4; ++i)
                p.drawLine(QPointF(1.5, 2.5 + i * 3.5), QPointF(14.5, 2.5 + i * 3.5));
            p.setPen(QPen(kBlue, 1, Qt::DashLine));
            // The fourth value is the alpha, 0x50 of 0xFF or roughly a third, which lets the text
            // lines drawn before show through the selected block.
            p.setBrush(QColor(0x2F, 0x6F, 0xD0, 0x50));
            p.drawRect(QRectF(5, 1.5, 6, 10));
        };
    case 151: return textLines(true);
    case 152: return textLines(false);
    case 153: return withBadge(tileOf(kPurple, u"M"_s), Badge::Play);
    case 154: return withBadge(tileOf(kPurple, u"M"_s), Badge::Record);
    case 155:
        return [](QPainter& p) {
            tile(p, kPurple, u"M"_s);
            p.setPen(QPen(Qt::white, 0.8));
            p.setBrush(kRed);
            // The red square is drawn by hand because no Badge kind provides one.
            p.drawRect(QRectF(9, 9, 6, 6));
        };
    case 156: return [](QPainter& p) { gear(p, kGrey); };
    case 157:
        return [](QPainter& p) {
            p.setPen(QPen(kGrey, 1.2));
            for (int i = 0; i < 4; ++i)
                p.drawLine(QPointF(7, 2.5 + i * 3.5), QPointF(14.5, 2.5 + i * 3.5));
            // The arrow lies at y 9.5, the height of the third line, and its tip stops half a unit
            // before the lines begin at x 7.
            arrow(p, kOrange, QPointF(0.5, 9.5), QPointF(6.5, 9.5), 1.8);
        };
    case 158: return withBadge([](QPainter& p) { grid(p, kBlue); }, Badge::Play);
    // The factor narrows the letter here and widens it to 1.5 for index 162; the differing tile
    // colours help to tell the pair apart.
    case 159: return stretchedLetter(kTeal, 0.55);
    case 160: return tileOf(kNavy, u"a"_s);
    case 161: return tileOf(kNavy, u"A"_s);
    case 162: return stretchedLetter(kOrange, 1.5);
    case 163:
        return [](QPainter& p) {
            p.setPen(outline(kRed));
            p.setBrush(kRed);
            p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1, 1);
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 12, 9, 2.5));
            // The letter's box ends at y 12, exactly where the strip of page edges starts, so the
            // mark is centred on the cover alone.
            letters(p, u"?"_s, Qt::white, QRectF(3, 1, 10, 11));
        };
    case 164: return withBadge(tileOf(kPurple, u"M"_s), Badge::Down);
    case 165: return withBadge(tileOf(kPurple, u"M"_s), Badge::Up);
    default: return {};
    }
}

// The window icon, connection, transaction, navigation and window commands.
Drawing commandPicture(int index)
{
    switch (index) {
    // A function with this signature converts to a Drawing directly and needs no lambda.
    case 0: return programIcon;
    case 6: return [](QPainter& p) { padlock(p, kOrange); };
    case 7: return withBadge(cylinderOf(kBlue), Badge::Down);
    case 8: return withBadge(cylinderOf(kGreen), Badge::Up);
    case 9:
        return [](QPainter& p) {
            // The heads reach 3.2 to each side of lines only 6 apart, but they lie at opposite
            // ends and so do not collide.
            arrow(p, kOrange, QPointF(1.5, 5), QPointF(14.5, 5));
            arrow(p, kBlue, QPointF(14.5, 11), QPointF(1.5, 11));
        };
    case 10: return [](QPainter& p) { page(p, kBlue); };
    case 11: return withBadge([](QPainter& p) { page(p, kGrey); }, Badge::Play);
    case 12: return [](QPainter& p) { grid(p, kBlue, true); };
    case 13:
    case 14:
        return [index](QPainter& p) {
            const QColor fill = index == 13 ? kGreen : kRed;
            // One formula serves both states while the outer ends stay at 1.5 and 14.5. Without a
            // gap the pins run from 7.5 to 9.5 and touch the right half. With 2.5 they end at 8.25
            // and the right half starts at 10.75, leaving exactly that gap.
            const qreal gap = index == 13 ? 0 : 2.5;
            p.setPen(outline(fill));
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(1.5, 5, 6 - gap / 2, 6), 1.5, 1.5);
            p.drawRect(QRectF(7.5 - gap / 2, 6, 2, 1.2));
            p.drawRect(QRectF(7.5 - gap / 2, 8.8, 2, 1.2));
            p.drawRoundedRect(QRectF(9.5 + gap / 2, 5, 5 - gap / 2, 6), 1.5, 1.5);
        };
    case 25:
        return [](QPainter& p) {
            // The windows are painted back to front, each 2 to the right of and 3 below the last,
            // so that each title bar stays visible.
            window(p, QRectF(1.5, 1.5, 9, 7), kBlue);
            window(p, QRectF(3.5, 4.5, 9, 7), kBlue);
            window(p, QRectF(5.5, 7.5, 9, 7), kBlue);
        };
    case 26:
        return [](QPainter& p) {
            window(p, QRectF(1.5, 1.5, 13, 6), kBlue);
            window(p, QRectF(1.5, 8.5, 13, 6), kBlue);
        };
    case 27:
        return [](QPainter& p) {
            window(p, QRectF(1.5, 1.5, 6, 13), kBlue);
            window(p, QRectF(8.5, 1.5, 6, 13), kBlue);
        };
    case 28: return [](QPainter& p) { play(p, kGreen); };
    case 29: return chevrons(kBlue, true, false);
    case 30: return chevrons(kBlue, false, false);
    // The four green arrows run from far left to far right: double left, left, right, double
    // right.
    case 31: return chevrons(kGreen, true, true);
    case 32: return chevrons(kGreen, true, false);
    case 33: return chevrons(kGreen, false, false);
    case 34: return chevrons(kGreen, false, true);
    case 35: return upDown(kBlue, true, false);
    case 36: return upDown(kBlue, false, false);
    case 37: return upDown(kBlue, true, true);
    case 38: return upDown(kBlue, false, true);
    case 39: return withBadge([](QPainter& p) { grid(p, kGrey); }, Badge::Plus);
    case 40: return withBadge([](QPainter& p) { grid(p, kGrey); }, Badge::Minus);
    case 42:
        return [](QPainter& p) {
            p.setPen(outline(kBrown));
            p.setBrush(kBrown);
            p.drawRect(QRectF(2.5, 1.5, 8, 13));
            p.setBrush(kYellow);
            p.drawEllipse(QPointF(8.5, 8), 0.9, 0.9);
            // The arrow is painted last so that it crosses the door's edge at x 10.5 and reads as
            // going out.
            arrow(p, kRed, QPointF(9, 11.5), QPointF(15, 11.5), 1.8);
        };
    case 43: return tileOf(kOlive, u"T"_s);
    case 44: return withBadge([](QPainter& p) { grid(p, kGreen); }, Badge::Down);
    default: return {};
    }
}

// Tool windows and their commands, parameter directions and the run states of jobs.
Drawing toolPicture(int index)
{
    switch (index) {
    case 79: return tileOf(kMagenta, u"="_s);
    case 80: return arrowOf(kGreen, QPointF(1.5, 8), QPointF(13, 8));
    case 81: return arrowOf(kOrange, QPointF(13, 8), QPointF(1.5, 8));
    case 86: return withBadge([](QPainter& p) { clock(p, kBlue); }, Badge::Swap);
    case 87:
        return [](QPainter& p) {
            arrow(p, kBlue, QPointF(2, 3), QPointF(14, 3), 1.8);
            arrow(p, kOrange, QPointF(3, 3), QPointF(3, 15), 1.8);
            p.setPen(QPen(kGrey, 1));
            p.drawRect(QRectF(6.5, 6.5, 7, 7));
        };
    case 88:
        return [](QPainter& p) {
            p.save();
            // The pencil is described upright around the origin with its point at (0, 7). Turning
            // it by 45 degrees, clockwise on the screen, brings the point to about (3, 13) at the
            // lower left.
            p.translate(8, 8);
            p.rotate(45);
            p.setPen(outline(kGold));
            p.setBrush(kGold);
            p.drawRect(QRectF(-2, -7, 4, 10));
            p.setBrush(kRed);
            p.drawRect(QRectF(-2, -7.5, 4, 2));
            p.setBrush(kPaper);
            p.drawPolygon(QPolygonF({{-2, 3}, {2, 3}, {0, 7}}));
            p.restore();
        };
    case 91:
        return [](QPainter& p) {
            p.setPen(outline(kGreen));
            p.setBrush(kGreen);
            QPainterPath shield;
            shield.moveTo(8, 1.5);
            shield.lineTo(14, 3.5);
            shield.cubicTo(14, 10, 11, 13, 8, 14.5);
            // This is the previous curve mirrored about x 8 and run upwards, so a change to one
            // half has to be made in the other too.
            shield.cubicTo(5, 13, 2, 10, 2, 3.5);
            shield.closeSubpath();
            p.drawPath(shield);
            check(p, Qt::white, QRectF(5, 5, 6, 5), 1.6);
        };
    case 92:
        return [](QPainter& p) {
            p.setPen(QPen(kGrey, 1.2));
            // The connecting line goes first; both boxes then cover its ends.
            p.drawLine(QPointF(5, 5), QPointF(11, 11));
            p.setPen(outline(kBlue));
            p.setBrush(kBlue);
            p.drawRect(QRectF(1.5, 1.5, 6, 5));
            p.setBrush(kOrange);
            p.drawRect(QRectF(8.5, 9.5, 6, 5));
        };
    case 93: return [](QPainter& p) { page(p, kBrown, QColor(0xFF, 0xF6, 0xC8)); };
    case 94:
        return [](QPainter& p) {
            p.setPen(QPen(kGrey, 1));
            p.drawPolyline(QPolygonF({{4, 4}, {4, 12}, {8, 12}}));
            p.drawLine(QPointF(4, 8), QPointF(8, 8));
            p.setPen(outline(kBlue));
            p.setBrush(kBlue);
            p.drawRect(QRectF(1.5, 1.5, 5, 4));
            p.setBrush(kGreen);
            p.drawRect(QRectF(8.5, 6, 6, 4));
            p.drawRect(QRectF(8.5, 10.5, 6, 4));
        };
    case 89:
    case 112:
        // An execution plan: operators joined into a tree; the trace's plan command adds a lens.
        return [index](QPainter& p) {
            p.setPen(QPen(kGrey, 1.2));
            p.drawPolyline(QPolygonF({{4.5, 4}, {4.5, 12}, {9, 12}}));
            p.drawLine(QPointF(4.5, 7.5), QPointF(9, 7.5));
            p.setPen(outline(kOrange));
            p.setBrush(kOrange);
            p.drawEllipse(QRectF(1.5, 1.5, 6, 5));
            p.setPen(outline(kBlue));
            p.setBrush(kBlue);
            p.drawRect(QRectF(9.5, 5.5, 5, 4));
            p.drawRect(QRectF(9.5, 10.5, 5, 4));
            if (index == 89)
                badge(p, Badge::Play);
        };
    case 96: return [](QPainter& p) { funnel(p); };
    case 98:
        return [](QPainter& p) {
            p.setPen(outline(kGrey));
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(kGrey);
            p.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1.5, 1.5);
            p.setBrush(kPaper);
            // The printed sheet comes last and overlaps the body from y 10, whereas the blank one
            // at the top went first and is tucked behind it.
            p.drawRect(QRectF(4.5, 10, 7, 4.5));
        };
    case 99:
        return [](QPainter& p) {
            page(p, kGrey, kPaper, 2);
            p.save();
            // The same approach as for index 24 with other numbers: at 0.75 and shifted by 4, the
            // lens spans 5.5 to 14.5. The page has only two lines, so the glass does not sit on
            // text.
            p.translate(4, 4);
            p.scale(0.75, 0.75);
            lens(p, kBlue);
            p.restore();
        };
    case 100: return withBadge([](QPainter& p) { lens(p); }, Badge::Plus);
    case 101: return withBadge([](QPainter& p) { lens(p); }, Badge::Minus);
    case 103: return [](QPainter& p) { window(p, QRectF(1.5, 2.5, 13, 11), kTeal); };
    case 105:
        return [](QPainter& p) {
            p.setPen(outline(kNavy, 1.2));
            p.setBrush(kPaper);
            QPainterPath eye;
            eye.moveTo(1, 8);
            // A quadratic curve gets only halfway to its control point, so the eye's upper edge is
            // at y 4.5 and its lower one at 11.5, not at 1 and 15.
            eye.quadTo(8, 1, 15, 8);
            eye.quadTo(8, 15, 1, 8);
            p.drawPath(eye);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
        };
    case 106:
        return [](QPainter& p) {
            grid(p, kOrange);
            p.setPen(Qt::NoPen);
            p.setBrush(kOrange.darker(120));
            // The three dots sit in the cell centres of grid, one in each row and each in a
            // different column. They must follow if the grid lines move.
            p.drawEllipse(QPointF(8.1, 7), 1.1, 1.1);
            p.drawEllipse(QPointF(12.4, 9.8), 1.1, 1.1);
            p.drawEllipse(QPointF(3.8, 12.2), 1.1, 1.1);
        };
    case 108: return [](QPainter& p) { disc(p, kRed); };
    case 109:
        return [](QPainter& p) {
            p.setPen(outline(kNavy));
            p.setBrush(kNavy);
            p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.5, 1.5);
        };
    case 110:
        // The SQL builder: two tables joined by a line.
        return [](QPainter& p) {
            p.setPen(QPen(kOrange, 1.4));
            // Drawn before the tables, so that only the short piece between them remains visible.
            p.drawLine(QPointF(5, 8), QPointF(11, 10));
            p.save();
            p.scale(0.55, 0.6);
            grid(p, kBlue);
            p.restore();
            p.save();
            p.translate(7, 6);
            p.scale(0.55, 0.6);
            grid(p, kGreen);
            p.restore();
        };
    case 114:
        return [](QPainter& p) {
            padlock(p, kRed);
            // The cross is placed over the keyhole, whose centre is at (8, 10.5), and stays within
            // the lock's body.
            cross(p, Qt::white, QRectF(6, 8.8, 4, 4), 1.5);
        };
    case 121: return treeOf(databaseNode, kindNode);
    case 122: return treeOf(kindNode, databaseNode);
    case 123:
        // The server's objects listed when the server itself is chosen.
        return [](QPainter& p) {
            p.setPen(outline(kGrey));
            p.setBrush(kGrey);
            p.drawRoundedRect(QRectF(1.5, 1.5, 5, 13), 1, 1);
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen.lighter(140));
            p.drawEllipse(QPointF(4, 12), 0.9, 0.9);
            p.setPen(outline(kBlue));
            p.setBrush(kPaper);
            p.drawRect(QRectF(8.5, 2.5, 6, 11));
            p.setPen(QPen(kBlue, 1));
            for (int i = 0; i < 4; ++i)
                p.drawLine(QPointF(10, 4.5 + i * 2.5), QPointF(13, 4.5 + i * 2.5));
        };
    case 124:
        return [](QPainter& p) {
            window(p, QRectF(1.5, 2.5, 13, 11), kNavy);
            p.setPen(QPen(kGreen, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({{3, 10}, {6, 10}, {7.5, 6.5}, {9, 12}, {10.5, 8.5}, {13, 8.5}}));
        };
    // The second argument selects the mark in statusOf: 2 is the curved arrow, 0 the check and 1
    // the cross, while 3 matches none of these and gives the bar.
    case 127: return statusOf(kGold, 2);
    case 128: return statusOf(kGreen, 0);
    case 129: return statusOf(kGrey, 3);
    case 130: return statusOf(kRed, 1);
    case 131:
        return [](QPainter& p) {
            p.save();
            // Only the cylinder is shrunk, to about x 1.8 to 9.5. The arrow is drawn in full units
            // after the restore and overlaps it from x 6.
            p.scale(0.7, 0.7);
            cylinder(p, kBlue);
            p.restore();
            arrow(p, kOrange, QPointF(6, 12), QPointF(15, 12), 1.8);
        };
    case 132:
        return [](QPainter& p) {
            window(p, QRectF(1.5, 1.5, 13, 12), kNavy);
            p.save();
            p.translate(4, 5);
            // At half size and shifted, the cylinder fills y 6 to about 12.3, clear of the title
            // bar ending at 4.5 and the window's lower edge at 13.5.
            p.scale(0.5, 0.5);
            cylinder(p, kBlue);
            p.restore();
        };
    case 133:
        return [](QPainter& p) {
            window(p, QRectF(1.5, 1.5, 13, 12), kMagenta);
            p.setPen(QPen(kMagenta, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({{3, 11}, {5.5, 7}, {8, 10}, {10.5, 5.5}, {13, 8}}));
        };
    case 134:
        return [](QPainter& p) {
            p.setPen(outline(kGold));
            p.setBrush(kYellow);
            p.drawEllipse(QPointF(8, 6.5), 5, 5);
            p.setBrush(kGrey);
            // The socket starts at y 11 and is drawn second, hiding the lowest part of the bulb,
            // which reaches 11.5.
            p.drawRect(QRectF(5.5, 11, 5, 3.5));
        };
    case 135:
        return [](QPainter& p) {
            p.setPen(outline(kGrey));
            p.setBrush(kPaper);
            p.drawRect(QRectF(1.5, 1.5, 6, 13));
            p.drawRect(QRectF(8.5, 1.5, 6, 13));
            p.setPen(QPen(kBlue, 1));
            // The blue lines stand at the same height on both sheets, while the red and the green
            // one each have no counterpart on the other side.
            p.drawLine(QPointF(3, 5), QPointF(6, 5));
            p.drawLine(QPointF(10, 5), QPointF(13, 5));
            p.setPen(QPen(kRed, 1));
            p.drawLine(QPointF(3, 8), QPointF(6, 8));
            p.setPen(QPen(kGreen, 1));
            p.drawLine(QPointF(10, 10), QPointF(13, 10));
        };
    case 136: return withBadge([](QPainter& p) { funnel(p); }, Badge::Cross);
    case 138:
        return [](QPainter& p) {
            p.setPen(Qt::NoPen);
            const std::array<QColor, 3> fills{kBlue, kSky, kGrey};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    // The formula gives each colour once per row and once per column: the rows
                    // come out as blue, grey, sky, then sky, blue, grey, then grey, sky, blue.
                    p.setBrush(fills[std::size_t((r + c * 2) % 3)]);
                    p.drawRect(QRectF(1.5 + c * 4.6, 1.5 + r * 4.6, 3.6, 3.6));
                }
        };
    case 166:
        return [](QPainter& p) {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                const qreal radius = i % 2 ? 3 : 7.2;
                // Ten points 36 degrees apart alternate between the outer and inner radius, which
                // gives five tips. Subtracting 90 puts the first tip straight up, at (8, 1.3).
                const qreal angle = (i * 36 - 90) * std::numbers::pi / 180;
                star << QPointF(8 + radius * std::cos(angle), 8.5 + radius * std::sin(angle));
            }
            p.setPen(outline(kOrange));
            p.setBrush(kYellow);
            p.drawPolygon(star);
        };
    default: return {};
    }
}

// Each group is a table of pictures by index, kept apart by topic.
Drawing definedDrawing(int index)
{
    // The first group that knows the index wins, so an index given a case in two groups would show
    // only the earlier one's picture.
    for (Drawing (*group)(int) : {objectPicture, editPicture, commandPicture, toolPicture}) {
        if (Drawing drawing = group(index))
            return drawing;
    }
    return {};
}
}

const TqvImageList& ObjectImages()
{
    // A local static is built once, on the first call, even if several threads arrive together.
    // That delay matters because drawing letters needs the GUI application.
    static const TqvImageList images = [] {
        TqvImageList list(QSize(16, 16));
        // Each index adds exactly one picture, so position in the list equals the index; skipping
        // one would shift all later pictures. A new case beyond the last index also needs a higher
        // kObjectImageCount, or it is never asked for.
        for (int index = 0; index < kObjectImageCount; ++index) {
            Drawing drawing = definedDrawing(index);
            // An empty drawing would be added as a fully transparent picture, so the placeholder
            // takes its place.
            list.add(drawing ? std::move(drawing) : Drawing(placeholder));
        }
        return list;
    }();
    return images;
}

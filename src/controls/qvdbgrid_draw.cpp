/*
 * Draws the text of grid cells, supplies the indicator images and holds a few small helpers for
 * the grids. DrawCellText fills the cell, shortens the text to its room, then places and clips it,
 * taking font and brush from the painter. The indicator images are built from character tables on
 * first use and then shared by later calls.
 */
#include "controls/qvdbgrid_draw.h"

#include "controls/qvdbgrid_types.h"
#include "platform/db/dbdataset.h"

#include <QFontMetrics>
#include <QPainter>

#include <array>

using namespace Qt::StringLiterals;

void DrawCellText(QPainter* canvas, const QRect& rect, int dx, int dy, const QString& text,
                  Qt::Alignment alignment, bool rightToLeft)
{
    canvas->fillRect(rect, canvas->brush());
    if (text.isEmpty() || rect.width() <= 0)
        return;
    // No glyph is narrower than a pixel: more characters than the cell has pixels never show.
    const qsizetype limit = qsizetype(rect.width()) + 1;
    // Cutting first keeps the measuring below cheap for very long values: a cell 50 pixels wide
    // measures at most 51 characters.
    const QString fitted = text.size() > limit ? text.left(limit) : text;
    Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    // On a right-to-left painter, left and right swap unless the caller asks for right-to-left
    // text; centred text is unaffected.
    if (canvas->layoutDirection() == Qt::RightToLeft && !rightToLeft) {
        if (h & Qt::AlignLeft)
            h = Qt::AlignRight;
        else if (h & Qt::AlignRight)
            h = Qt::AlignLeft;
    }
    const QFontMetrics fm(canvas->font());
    // A text wider than its room is cut: what stays shows its start and ends in an
    // elision mark, so that a cut number never reads as a different, shorter one.
    int room = rect.width() - dx;
    // Right-aligned text keeps 3 pixels free at the edge and centred text may use the full width.
    // For a width of 100 and dx of 2, the room is 98 on the left, 95 on the right and 100 centred.
    if (h & Qt::AlignRight)
        room -= 3;
    else if (h & Qt::AlignHCenter)
        room = rect.width();
    QString shown = fitted;
    if (text.size() > limit || fm.horizontalAdvance(shown) > room) {
        shown = fm.elidedText(shown, Qt::ElideRight, std::max(room, 0));
        if (shown.isEmpty())
            shown = u"…"_s;
    }
    // The cell's right edge is one past its last pixel.
    const int edge = rect.x() + rect.width();
    // With left 10, width 100 and text 40 wide, right alignment starts at 110 - 40 - 3 = 67 and
    // centring at 10 + 50 - 20 = 40.
    int x = rect.left() + dx;
    if (h & Qt::AlignRight)
        x = edge - fm.horizontalAdvance(shown) - 3;
    else if (h & Qt::AlignHCenter)
        x = rect.left() + rect.width() / 2 - fm.horizontalAdvance(shown) / 2;
    // The clip cuts an elision mark wider than the cell; save and restore give the caller its own
    // clip back. drawText takes the baseline, hence the ascent.
    canvas->save();
    canvas->setClipRect(rect, Qt::IntersectClip);
    canvas->drawText(QPoint(x, rect.top() + dy + fm.ascent()), shown);
    canvas->restore();
}

// Writes the UTF-16 code units as hex in the machine's byte order, so "A" gives 4100 on a
// little-endian one. A byteCount of 0 or more cuts the bytes or pads them with zeros: 3 turns "AB"
// into 410042. A negative one keeps them all.
QString TextToHex(const QString& text, int byteCount)
{
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (byteCount >= 0)
        bytes.resize(byteCount, '\0');
    return QString::fromLatin1(bytes.toHex().toUpper());
}

void RaiseInvalidGridOperation(const QString& message)
{
    throw EInvalidGridOperation(message);
}

bool IsFieldReadOnly(const Field* field)
{
    return field && field->readOnly();
}

namespace {

// Pixel art, one string per row, '#' for ink.
using Glyph = std::array<const char*, 11>;
// Each glyph needs all 11 strings: an omitted one would be a null pointer, which glyphImage
// dereferences.
const Glyph kGlyphs[kIndicatorGlyphCount] = {
    {"      ", "#     ", "##    ", "###   ", "####  ", "##### ", "####  ", "###   ", "##    ", "#     ", "      "},
    {"      ", "## ## ", "  #   ", "  #   ", "  #   ", "  #   ", "  #   ", "  #   ", "  #   ", "## ## ", "      "},
    {"      ", "      ", "  #   ", "# # # ", " ###  ", "##### ", " ###  ", "# # # ", "  #   ", "      ", "      "},
    {"      ", "      ", "      ", " ###  ", "##### ", "##### ", "##### ", " ###  ", "      ", "      ", "      "},
    {"      ", "#     ", "##    ", " ##   ", "  ##  ", "   ## ", "  ##  ", " ##   ", "##    ", "#     ", "      "},
};

// The indicator row's glyphs, 'X' for ink.
using GlyphH = std::array<const char*, 6>;
const GlyphH kGlyphsH[kIndicatorGlyphCount] = {
    {"XXXXXXXXXXX", ".XXXXXXXXX.", "..XXXXXXX..", "...XXXXX...", "....XXX....", ".....X....."},
    {"X.........X", "X.........X", ".XXXXXXXXX.", ".XXXXXXXXX.", "X.........X", "X.........X"},
    {".....X.....", "...X.X.X...", "....XXX....", "....XXX....", "...X.X.X...", ".....X....."},
    {"...........", "....XXX....", "...XXXXX...", "...XXXXX...", "....XXX....", "..........."},
    {"XX..XXX..XX", ".XX.XXX.XX.", "..XX...XX..", "...XX.XX...", "....XXX....", ".....X....."},
};

template <size_t Rows>
QImage glyphImage(const std::array<const char*, Rows>& rows, int width, char ink)
{
    // A new QImage has undefined pixels, so it is filled before the ink is set. A row shorter than
    // `width` ends at its terminator and stays transparent from there.
    QImage img(width, int(Rows), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < int(Rows); ++y)
        for (int x = 0; x < width && rows[size_t(y)][x]; ++x)
            if (rows[size_t(y)][x] == ink)
                img.setPixelColor(x, y, Qt::black);
    return img;
}

}   // namespace

const QImage& IndicatorGlyph(int index)
{
    // Built once, on the first call, so the returned reference stays valid while the program runs.
    // An index out of range, negative included, makes at() throw.
    static const std::array<QImage, kIndicatorGlyphCount> glyphs = [] {
        std::array<QImage, kIndicatorGlyphCount> out;
        for (int i = 0; i < kIndicatorGlyphCount; ++i)
            out[size_t(i)] = glyphImage(kGlyphs[i], 6, '#');
        return out;
    }();
    return glyphs.at(size_t(index));
}

const QImage& IndicatorGlyphH(int index)
{
    static const std::array<QImage, kIndicatorGlyphCount> glyphs = [] {
        std::array<QImage, kIndicatorGlyphCount> out;
        for (int i = 0; i < kIndicatorGlyphCount; ++i)
            out[size_t(i)] = glyphImage(kGlyphsH[i], 11, 'X');
        return out;
    }();
    return glyphs.at(size_t(index));
}

#pragma once
// What both data grids and their hosts' own cell drawing share: the cell text routine, the
// indicator glyphs, the hexadecimal text of a value, the grid error and the read-only test.
#include <QImage>
#include <QString>

class Field;
class QPainter;
class QRect;

// The states a cell is drawn in, as a host's drawing event receives them.
enum TGridDrawStateFlag {
    gdSelected = 0x1,   // the current cell (the current row with row select)
    gdFocused = 0x2,    // ... while the grid has the focus
    gdFixed = 0x4,      // a title or indicator cell
};
using TGridDrawState = unsigned;

// Writes one cell's text with the painter's brush (filling rect first), pen and font:
// left alignment starts at rect.left + dx, right alignment ends 3 pixels before the cell's
// right edge, centred text sits at the integer halves of both widths; the top is rect.top +
// dy. Text wider than the cell keeps its start and ends in an elision mark ("…"), whatever
// the alignment; it is cut before it is measured, so a value of megabytes costs no more
// than a short one. The painter's right-to-left direction mirrors the alignment unless
// rightToLeft says the text itself reads that way.
void DrawCellText(QPainter* canvas, const QRect& rect, int dx, int dy, const QString& text,
                  Qt::Alignment alignment, bool rightToLeft = false);

// The UTF-16LE bytes of text as upper-case hex digits, no separators; a byteCount of 0 or
// more first cuts the bytes to that many (or extends them with zero bytes).
[[nodiscard]] QString TextToHex(const QString& text, int byteCount = -1);

// Raises EInvalidGridOperation with the text.
[[noreturn]] void RaiseInvalidGridOperation(const QString& message);

// Our results have no lookup fields, so this is the field's own flag.
[[nodiscard]] bool IsFieldReadOnly(const Field* field);

// The indicator column's glyphs, 6 x 11, black on transparent: 0 the current record, 1
// editing, 2 inserting, 3 a selected record, 4 the current record when it is selected.
inline constexpr int kIndicatorGlyphCount = 5;
inline constexpr int kIndicatorWidth = 11;
[[nodiscard]] const QImage& IndicatorGlyph(int index);
// The same glyphs for the indicator row of the record-per-column grid, 11 x 6, pointing down.
[[nodiscard]] const QImage& IndicatorGlyphH(int index);

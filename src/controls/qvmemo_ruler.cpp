/*
 * Paints a column ruler as a child widget lying over the editor. Height, colours and gauge are
 * read from the editor's settings each time, and scroll offset and caret column from Scintilla at
 * each paint, so the widget keeps no copy and must be repainted when they change. place must run
 * again after a change of size or settings.
 */
#include "controls/qvmemo_ruler.h"

#include "controls/qvmemo.h"

#include <QPainter>

namespace {

using Sci = QsciScintillaBase;

QColor rulerColourOr(TColor c, const QColor& otherwise)
{
    const QColor q = QColorFromTColor(c);
    return q.isValid() ? q : otherwise;
}

}   // namespace

TqvMemoRulerBar::TqvMemoRulerBar(TqvMemo* memo) : QWidget(memo), m_memo(memo)
{
    // Mouse events pass through to the editor underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int TqvMemoRulerBar::barHeight() const
{
    if (!m_memo->Prop().Ruler.Visible)
        return 0;
    QFont small = font();
    // Three quarters of the editor's font size, but at least 6 points: 12 gives 9, 7 gives 6.
    // paintEvent repeats this formula, and both must agree for the numbers to fit.
    small.setPointSizeF(std::max(6.0, m_memo->font().pointSizeF() * 0.75));
    return QFontMetrics(small).height() + 6;
}

void TqvMemoRulerBar::place()
{
    const QRect area = m_memo->contentsRect();
    const int height = barHeight();
    setVisible(height > 0);
    setGeometry(area.left(), area.top(), area.width(), height);
    raise();
}

void TqvMemoRulerBar::paintEvent(QPaintEvent*)
{
    const TqvMemoProp& prop = m_memo->Prop();
    QPainter p(this);
    p.fillRect(rect(), rulerColourOr(prop.Ruler.BkColor, palette().color(QPalette::Window)));
    const QColor ink = rulerColourOr(prop.Ruler.Color, Qt::black);
    auto send = [this](unsigned msg, unsigned long w = 0, long l = 0) { return m_memo->SendScintilla(msg, w, l); };
    int textLeft = int(send(Sci::SCI_GETMARGINLEFT));
    for (int m = 0; m < 5; ++m)
        textLeft += int(send(Sci::SCI_GETMARGINWIDTHN, m));
    // At least 1, since it is a divisor and the loop's step; with 0 the loop would never reach the
    // right edge.
    const int charWidth = std::max(1, int(m_memo->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, "0")));
    const int xOffset = int(send(Sci::SCI_GETXOFFSET));
    const int gauge = prop.Ruler.GaugeRange > 0 ? prop.Ruler.GaugeRange : 10;
    const int pos = int(send(Sci::SCI_GETCURRENTPOS));
    // Virtual space counts the columns by which the caret stands past the line end.
    const int caretColumn = int(send(Sci::SCI_GETCOLUMN, pos)) + int(send(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0));
    QFont small = font();
    small.setPointSizeF(std::max(6.0, m_memo->font().pointSizeF() * 0.75));
    p.setFont(small);
    const int h = height();
    // With an offset of 25 and a width of 10, column 2 lands 5 pixels left of the text and is
    // skipped; column 3 is drawn 5 pixels inside.
    const int firstColumn = std::max(0, xOffset / charWidth);
    for (int col = firstColumn;; ++col) {
        const int x = textLeft + col * charWidth - xOffset;
        if (x > width())
            break;
        if (x < textLeft)
            continue;
        if (col == caretColumn)
            p.fillRect(x, 1, charWidth, h - 2, rulerColourOr(prop.Ruler.MarkColor, Qt::darkMagenta));
        p.setPen(ink);
        // With a gauge of 10, column 20 gets a long tick, 25 a middle one and 21 a short one. An
        // odd gauge has no middle tick.
        const bool major = col % gauge == 0;
        const bool half = gauge % 2 == 0 && col % gauge == gauge / 2;
        p.drawLine(x, h - 1, x, h - (major ? h / 2 : half ? h / 3 : h / 5));
        if (major && col > 0)
            p.drawText(x + 2, h - h / 2 - 1, QString::number(col));
    }
    p.drawLine(0, h - 1, width(), h - 1);
}

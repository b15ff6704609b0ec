#include "controls/fprint.h"

#include "controls/qvmemo_prop.h"
#include "controls/qvprinter.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub_options.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPicture>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Set by BeginPrint while nothing has been output on the document's first page.
bool FirstPagePending = false;

// One source line laid out at the body's width, with the running height of its rows, so a
// page break is found by a binary search instead of measuring the page again.
struct Paragraph {
    // A long line is laid out in pieces, each starting where a row starts, so Qt's layout
    // never works on more than a piece at a time.
    std::vector<std::unique_ptr<QTextLayout>> pieces;
    std::vector<std::pair<int, int>> rowAt;   // piece and row within it; none for an empty line
    std::vector<double> bottoms;              // bottoms[i]: height of rows 0..i

    [[nodiscard]] int rows() const { return int(bottoms.size()); }
    [[nodiscard]] double heightOf(int from, int to) const
    {
        return (to > 0 ? bottoms[size_t(to - 1)] : 0.0) - (from > 0 ? bottoms[size_t(from - 1)] : 0.0);
    }
    // How many rows from `from` on fit in `room`.
    [[nodiscard]] int rowsFitting(int from, double room) const
    {
        const double limit = (from > 0 ? bottoms[size_t(from - 1)] : 0.0) + room;
        const auto end = std::upper_bound(bottoms.begin() + from, bottoms.end(), limit);
        return int(end - (bottoms.begin() + from));
    }
};

struct Slice {
    std::shared_ptr<const Paragraph> paragraph;
    int from;
    int to;
};

// Lays lines out on pages of the recorder: a page takes whole rows until the next would reach
// the body's bottom; a line longer than the room left goes on at the next page, split where
// its row ends (mid-word when a word is wider than the body).
class SourcePager {
public:
    SourcePager(TqvPrintdata& recorder, const QString& title, int pageBase, QSizeF body, const QFont& font,
                double tabDistance)
        : m_recorder(recorder), m_title(title), m_pageBase(pageBase), m_body(body), m_font(font)
    {
        m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_option.setTabStopDistance(tabDistance);
    }

    void addLine(const QString& line)
    {
        // A page never starts with an empty line.
        if (m_slices.empty() && line.isEmpty())
            return;
        const auto paragraph = layOut(line);
        int from = 0;
        const int rows = paragraph->rows();
        while (from < rows) {
            const double rest = paragraph->heightOf(from, rows);
            if (m_height + rest < m_body.height()) {
                m_slices.push_back({paragraph, from, rows});
                m_height += rest;
                return;
            }
            int fit = paragraph->rowsFitting(from, m_body.height() - m_height);
            if (fit == 0 && m_slices.empty())
                fit = 1;   // a row taller than the body still gets its page
            if (fit > 0)
                m_slices.push_back({paragraph, from, from + fit});
            outputPage();
            from += fit;
        }
    }

    void finish()
    {
        if (!m_slices.empty())
            outputPage();
    }

private:
    std::shared_ptr<const Paragraph> layOut(const QString& line) const
    {
        // Rows of a piece are those of the whole line except the last, which the piece's end
        // may have cut short: the next piece starts at that row.
        constexpr qsizetype kPiece = 4096;
        auto p = std::make_shared<Paragraph>();
        double y = 0;
        qsizetype start = 0;
        qsizetype pieceSize = kPiece;
        do {
            const bool lastPiece = line.size() - start <= pieceSize;
            auto layout = std::make_unique<QTextLayout>(line.mid(start, pieceSize), m_font);
            layout->setTextOption(m_option);
            layout->setCacheEnabled(true);
            layout->beginLayout();
            for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
                row.setLeadingIncluded(true);
                row.setLineWidth(m_body.width());
            }
            layout->endLayout();
            const int kept = lastPiece ? layout->lineCount() : layout->lineCount() - 1;
            if (kept <= 0 && !lastPiece) {
                pieceSize *= 2;   // one row wider than a piece: try a larger piece
                continue;
            }
            const int piece = int(p->pieces.size());
            for (int i = 0; i < kept; ++i) {
                y += layout->lineAt(i).height();
                p->bottoms.push_back(y);
                p->rowAt.emplace_back(piece, i);
            }
            start = lastPiece ? line.size() : start + layout->lineAt(kept).textStart();
            pieceSize = kPiece;
            p->pieces.push_back(std::move(layout));
        } while (start < line.size());
        if (p->bottoms.empty())
            p->bottoms.push_back(QFontMetricsF(m_font).lineSpacing());
        return p;
    }

    void outputPage()
    {
        if (FirstPagePending)
            FirstPagePending = false;
        else
            m_recorder.NewPage();
        QPainter& canvas = *m_recorder.Canvas();
        canvas.setFont(m_font);
        const double h = canvas.fontMetrics().height();
        const double width = m_body.width();
        const int flags = Qt::AlignCenter | Qt::TextSingleLine;
        canvas.drawText(QRectF(0, -h * 2, width, h * 2), flags, m_title);
        canvas.drawText(QRectF(0, m_body.height(), width, h * 2), flags,
                        QString::number(m_recorder.PageCount() - m_pageBase));
        double y = 0;
        for (const Slice& s : m_slices) {
            double rowTop = y;
            for (int i = s.from; i < s.to && i < int(s.paragraph->rowAt.size()); ++i) {
                const auto [piece, index] = s.paragraph->rowAt[size_t(i)];
                const QTextLine row = s.paragraph->pieces[size_t(piece)]->lineAt(index);
                row.draw(&canvas, QPointF(0, rowTop - row.y()));
                rowTop += row.height();
            }
            y += s.paragraph->heightOf(s.from, s.to);
        }
        m_slices.clear();
        m_height = 0;
    }

    TqvPrintdata& m_recorder;
    QString m_title;
    int m_pageBase;
    QSizeF m_body;
    QFont m_font;
    QTextOption m_option;
    std::vector<Slice> m_slices;
    double m_height = 0;
};

}   // namespace

void TfrmPrint::BeginPrint()
{
    PrintRecorder().BeginDoc();
    FirstPagePending = true;
}

void TfrmPrint::EndPrint()
{
    PrintRecorder().EndDoc();
}

void TfrmPrint::PrintSource(const QString& Title, const QStringList& Source, bool ResetPageNumber)
{
    TqvPrintdata& recorder = PrintRecorder();
    QPainter& canvas = *recorder.Canvas();   // refuses before BeginPrint, even for no lines
    const int pageBase = ResetPageNumber && !FirstPagePending ? recorder.PageCount() : 0;
    const QSizeF body(PrinterInfo.GetPrintableWidth(PrintOption.MMLeftMargin, PrintOption.MMRightMargin),
                      PrinterInfo.GetPrintableHeight(PrintOption.MMTopMargin, PrintOption.MMBottomMargin));
    QFont font(ResolveFontFamily(PrintOption.FontName));
    font.setPointSize(qMax(1, PrintOption.FontSize));
    canvas.setFont(font);
    // Laid out with the canvas's resolution, so rows measure what the printer prints.
    const QFont resolved(font, canvas.device());
    // A tab is so many widths of "x", the usual average width of a font. Qt's layout takes
    // tab distances at the default resolution and scales them to the font's.
    const double toLayoutUnits = double(QPicture().logicalDpiY()) / canvas.device()->logicalDpiY();
    const double tabDistance = qMax(1, SharedEditorProp().Caret.TabSpaceCount) *
                               QFontMetricsF(resolved).horizontalAdvance(u'x') * toLayoutUnits;
    SourcePager pager(recorder, Title, pageBase, body, resolved, tabDistance);
    for (const QString& line : Source)
        pager.addLine(line);
    pager.finish();
}

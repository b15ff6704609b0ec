// The window menu's arrangements of the child windows, and the about box.
#include "shell/fmain_window.h"

#include "shell/fmain.h"
#include "shell/foption.h"
#include "shell/fsupport.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// The edges of part i of n equal parts of a length: consecutive parts meet exactly.
int edge(int start, int length, int i, int n)
{
    // The product is taken in 64 bits, as length times i can exceed an int, and multiplying before
    // dividing keeps the rounding from adding up. A length of 100 in 3 parts gives the offsets 0,
    // 33, 66 and 100, so the last part absorbs the odd pixel.
    return start + int(qint64(length) * i / n);
}
}

QList<QRect> TileRects(const QRect& area, int count, Qt::Orientation orientation)
{
    QList<QRect> out;
    if (count <= 0 || area.isEmpty())
        return out;
    // Lines of windows: one line up to three windows, then about a square grid, the later
    // lines taking the windows that do not divide evenly.
    const int lines = count < 4 ? 1 : int(std::sqrt(double(count)));
    // Across is the direction in which the lines follow one another, along the direction of the
    // windows within a line. Horizontal makes each line a column, so across runs over the width.
    const bool columns = orientation == Qt::Horizontal;
    const int across = columns ? area.width() : area.height();
    const int along = columns ? area.height() : area.width();
    int placed = 0;
    for (int line = 0; line < lines; ++line) {
        // The remainder goes to the last lines, one window each. Five windows make 2 lines of 2
        // and 3; eleven make 3 lines of 3, 4 and 4.
        const int inLine = count / lines + (line >= lines - count % lines ? 1 : 0);
        const int a0 = edge(columns ? area.left() : area.top(), across, line, lines);
        const int a1 = edge(columns ? area.left() : area.top(), across, line + 1, lines);
        for (int k = 0; k < inLine; ++k, ++placed) {
            const int b0 = edge(columns ? area.top() : area.left(), along, k, inLine);
            const int b1 = edge(columns ? area.top() : area.left(), along, k + 1, inLine);
            // A QRect built from two points includes its bottom right corner, so 1 is taken off
            // each end edge; otherwise neighbours would share a row or column of pixels.
            out.append(columns ? QRect(QPoint(a0, b0), QPoint(a1 - 1, b1 - 1))
                               : QRect(QPoint(b0, a0), QPoint(b1 - 1, a1 - 1)));
        }
    }
    return out;
}

QList<QRect> IconRects(const QRect& area, const QList<QSize>& sizes)
{
    QList<QRect> out;
    int x = area.left();
    // One past the last pixel of the current row. Icons of different heights in a row all stand on
    // this line.
    int bottom = area.bottom() + 1;
    int rowHeight = 0;
    for (const QSize& size : sizes) {
        // The first icon of a row is placed even when it is wider than the area, since wrapping
        // there would only start another empty row. In a width of 300, two icons of 160 by 30 need
        // 320, so the second starts a row 30 higher.
        if (x > area.left() && x + size.width() > area.right() + 1) {
            x = area.left();
            bottom -= rowHeight;
            rowHeight = 0;
        }
        out.append(QRect(QPoint(x, bottom - size.height()), size));
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
    return out;
}

void TfrmMain::connectWindowCommands()
{
    connect(Action(u"actWindowTileH"_s), &QAction::triggered, this, [this] { TileWindows(Qt::Horizontal); });
    connect(Action(u"actWindowTileV"_s), &QAction::triggered, this, [this] { TileWindows(Qt::Vertical); });
    connect(Action(u"actWindowMinimizeAll"_s), &QAction::triggered, this, &TfrmMain::MinimizeAllWindows);
    connect(Action(u"actWindowArrange"_s), &QAction::triggered, this, &TfrmMain::ArrangeIcons);
    SetWindowOpener(u"actHelpAbout"_s, [this](QWidget*) { actHelpAboutExecute(); });
    SetWindowOpener(u"actHelpSupport"_s, [this](QWidget*) { (void)TfrmSupport::ShowWindow(*this); });
    SetWindowOpener(u"actToolOption"_s, [this](QWidget*) { (void)TfrmOption::ShowWindow(*this); });
}

void TfrmMain::TileWindows(Qt::Orientation orientation)
{
    // The active window takes the first place, the others follow from the front backwards;
    // minimised windows stay icons and keep their row at the bottom.
    QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
    // StackingOrder puts the topmost window last, so the reversed list begins with the front one.
    std::reverse(windows.begin(), windows.end());
    // Hidden and minimised windows must go before the count is taken, or TileRects would leave
    // holes for them.
    windows.removeIf([](const QMdiSubWindow* w) { return !w->isVisible() || w->isMinimized(); });
    for (QMdiSubWindow* w : windows) {
        // A maximised window goes back to the normal state first, so that the place set below is
        // given to a normal window.
        if (w->isMaximized())
            w->showNormal();
    }
    const QList<QMdiSubWindow*> icons = minimizedWindows();
    // The tiles give up a strip at the bottom as high as the first icon.
    QRect area = m_mdi->viewport()->rect();
    if (!icons.isEmpty())
        area.setBottom(area.bottom() - icons.first()->height());
    const QList<QRect> places = TileRects(area, int(windows.size()), orientation);
    // TileRects answers no places when the area is empty, so the second bound is needed; the
    // windows then keep their geometry.
    for (qsizetype i = 0; i < windows.size() && i < places.size(); ++i)
        windows[i]->setGeometry(places[i]);
    ArrangeIcons();
}

void TfrmMain::MinimizeAllWindows()
{
    // The loop walks its own copy of the list, so windows changing state meanwhile cannot upset
    // the iterators.
    const std::vector<QMdiSubWindow*> windows = childWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->showMinimized();
}

QList<QMdiSubWindow*> TfrmMain::minimizedWindows() const
{
    QList<QMdiSubWindow*> icons;
    for (QMdiSubWindow* w : childWindows()) {
        if (w->isVisible() && w->isMinimized())
            icons.append(w);
    }
    return icons;
}

void TfrmMain::ArrangeIcons()
{
    const QList<QMdiSubWindow*> icons = minimizedWindows();
    QList<QSize> sizes;
    for (const QMdiSubWindow* w : icons)
        sizes.append(w->size());
    // IconRects answers one place for each size in the same order, so the index needs no further
    // check. Only the position changes; the icons keep their size.
    const QList<QRect> places = IconRects(m_mdi->viewport()->rect(), sizes);
    for (qsizetype i = 0; i < icons.size(); ++i)
        icons[i]->move(places[i].topLeft());
}

void TfrmMain::actHelpAboutExecute()
{
    QMessageBox box(QMessageBox::Information, u"バージョン情報"_s,
                    u"Quarvel for SQL Server\nバージョン %1"_s.arg(QString::fromUtf16(kProgramVersion)), QMessageBox::Ok, this);
    box.setObjectName(u"frmAbout"_s);
    // exec returns only when the box is closed, so the box can live on the stack.
    box.exec();
}

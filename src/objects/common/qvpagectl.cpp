/*
 * User input on the tab bar is turned into a target index and handed to
 * TqvPageControl::requestPage, which passes it to the window's request or, with none set, switches
 * at once. Clicks and the arrow, Home and End keys are caught in PageTabBar, Ctrl+Tab in the page
 * control itself. nextTab picks the target for both sets of keys.
 */
#include "objects/common/qvpagectl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWheelEvent>

namespace {

// The next visible and enabled tab from index in steps of step, or -1.
int nextTab(const QTabBar& bar, int index, int step)
{
    // Starting one step away lets callers pass -1 or count() to search from either end.
    for (int i = index + step; i >= 0 && i < bar.count(); i += step) {
        if (bar.isTabVisible(i) && bar.isTabEnabled(i))
            return i;
    }
    return -1;
}

class PageTabBar final : public QTabBar {
public:
    explicit PageTabBar(TqvPageControl* pages) : QTabBar(pages), m_pages(pages) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        const int index = tabAt(event->position().toPoint());
        // The press stops here, because the base class would select the tab itself; a press on the
        // current tab or with another button still reaches it.
        if (event->button() == Qt::LeftButton && index >= 0 && index != currentIndex()) {
            m_pages->requestPage(index);
            return;
        }
        QTabBar::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        int index = -1;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            index = nextTab(*this, currentIndex(), -1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            index = nextTab(*this, currentIndex(), 1);
            break;
        case Qt::Key_Home:
            index = nextTab(*this, -1, 1);
            break;
        case Qt::Key_End:
            index = nextTab(*this, count(), -1);
            break;
        default:
            QTabBar::keyPressEvent(event);
            return;
        }
        if (index >= 0)
            m_pages->requestPage(index);
    }
    // The wheel would switch pages without asking.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    TqvPageControl* m_pages;
};

} // namespace

TqvPageControl::TqvPageControl(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new PageTabBar(this));
}

void TqvPageControl::requestPage(int index)
{
    if (index == currentIndex())
        return;
    if (m_request)
        m_request(index);
    else
        setCurrentIndex(index);
}

void TqvPageControl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        if (event->modifiers().testFlag(Qt::ControlModifier)) {
            const bool back = event->key() == Qt::Key_Backtab || event->modifiers().testFlag(Qt::ShiftModifier);
            int index = nextTab(*tabBar(), currentIndex(), back ? -1 : 1);
            // Past the last tab the search wraps round: with three usable tabs and index 2
            // current, the first call gives -1 and this one, from -1, gives 0.
            if (index < 0)
                index = nextTab(*tabBar(), back ? count() : -1, back ? -1 : 1);
            if (index >= 0)
                requestPage(index);
            return;
        }
    }
    QTabWidget::keyPressEvent(event);
}

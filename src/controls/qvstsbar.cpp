/*
 * Builds a status bar from label panels kept in one list, whose positions are the indexes callers
 * use to read or set a text. A label elides its text only while painting, so the stored text stays
 * whole. The bar also filters its parent widget's events and moves that filter along when it is
 * reparented.
 */
#include "controls/qvstsbar.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

QString TqvPanelLabel::shownText() const
{
    // With a contents width of 100 and a margin of 3, 94 pixels remain for the text.
    const int room = contentsRect().width() - 2 * std::max(margin(), 0);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

void TqvPanelLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, Qt::AlignLeft | (alignment() & Qt::AlignVertical_Mask), palette(),
                          isEnabled(), shown, foregroundRole());
}

TqvStatusBar::TqvStatusBar(QWidget* parent) : QStatusBar(parent)
{
    watchWindow();
}

int TqvStatusBar::addPanel(int width)
{
    auto* label = new TqvPanelLabel(this);
    label->setTextFormat(Qt::PlainText);
    // Fixed panels go to the bar's permanent right-hand side and stretching ones to the left, so
    // index order can differ from the order on screen.
    if (width >= 0) {
        label->setFixedWidth(width);
        addPermanentWidget(label);
    } else {
        addWidget(label, 1);
    }
    m_panels.append(label);
    return int(m_panels.size()) - 1;
}

QString TqvStatusBar::panelText(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels[index]->text() : QString();
}

void TqvStatusBar::setPanelText(int index, const QString& text)
{
    if (index >= 0 && index < m_panels.size())
        m_panels[index]->setText(text);
}

// A main window shows the status tips that reach it in its status bar; they are
// swallowed at the window the bar sits in.
void TqvStatusBar::watchWindow()
{
    QWidget* window = parentWidget();
    if (window == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = window;
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool TqvStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && event->type() == QEvent::StatusTip)
        return true;
    return QStatusBar::eventFilter(watched, event);
}

bool TqvStatusBar::event(QEvent* event)
{
    // By the time ParentChange arrives parentWidget() returns the new parent, so the filter can
    // move at once.
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return QStatusBar::event(event);
}

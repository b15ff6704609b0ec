/*
 * Turns actions into tool buttons and lays them out in a flow that can wrap onto further rows. The
 * bar passes its items to the layout, where one placement routine both measures the wrapped height
 * and moves the widgets, so the two agree. Adding an item or changing the button width, the
 * wrapping or the bar's width then refits the bar's fixed height. The bar also keeps a list of its
 * buttons beside the layout's items, in the same order. A separate helper builds an ordinary
 * QToolBar from a table of commands.
 */
#include "controls/qvcmdbar.h"

#include "controls/qvimagelist.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

void SetDropDownMenu(QToolButton* button, QMenu* menu)
{
    QAction* action = button->defaultAction();
    // The default action must be set before this call; addAction does so first.
    Q_ASSERT(action);
    // The menu shows the button's arrow and still opens when it is pressed and held.
    button->setMenu(menu);
    button->setPopupMode(QToolButton::DelayedPopup);
    // The menu is the connection's context, so the connection ends with it; the button may go
    // earlier, hence the QPointer.
    QObject::connect(action, &QAction::triggered, menu, [button = QPointer<QToolButton>(button), menu] {
        // Triggered from elsewhere (a menu item, a test) with the button out of sight: at the
        // mouse pointer, as a context menu would be.
        if (button && button->isVisible())
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        else
            menu->popup(QCursor::pos());
    });
}

TqvFlowLayout::TqvFlowLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TqvFlowLayout::~TqvFlowLayout()
{
    // A layout owns its items but not their widgets, which belong to the parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TqvFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* TqvFlowLayout::takeAt(int index)
{
    // Null past the end is what stops the loops that empty the layout.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int TqvFlowLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

QSize TqvFlowLayout::minimumSize() const
{
    // Room for the widest single item, not the row, so the bar can become narrower than its
    // buttons together.
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TqvFlowLayout::sizeHint() const
{
    // One row of everything: the width the bar asks for before it has to wrap.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        width += item->sizeHint().width() + spacing();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TqvFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

void TqvFlowLayout::setWrap(bool on)
{
    m_wrap = on;
    // The wrap flag also changes hasHeightForWidth, so cached sizes must go.
    invalidate();
}

int TqvFlowLayout::place(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        const QSize size = item->sizeHint();
        // The first item of a row never wraps, so one wider than the area doesn't leave an empty
        // row. QRect::right() is x + width - 1, hence the + 1: at width 100, items of 40, 40 and
        // 20 share a row, while a third of 40 would reach 120 and wraps.
        if (m_wrap && x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing();
        rowHeight = std::max(rowHeight, size.height());
    }
    // y already includes the top margin. Three 40x30 items at width 100 without margins or spacing
    // make two rows: 30 + 30 = 60.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

TqvCommandBar::TqvCommandBar(QWidget* parent) : QWidget(parent), m_layout(new TqvFlowLayout(this))
{
    setWrapable(false);
}

QToolButton* TqvCommandBar::addAction(QAction* action, QMenu* menu)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // Replaces the first three characters of the action's name: "actCopy" would give "btnCopy".
    button->setObjectName(u"btn"_s + action->objectName().mid(3));
    if (menu)
        SetDropDownMenu(button, menu);
    if (m_buttonWidth > 0)
        button->setFixedWidth(m_buttonWidth);
    m_layout->addWidget(button);
    m_buttons.append(button);
    fitHeight();
    return button;
}

void TqvCommandBar::addWidget(QWidget* widget)
{
    widget->setParent(this);
    m_layout->addWidget(widget);
    fitHeight();
}

QWidget* TqvCommandBar::addSeparator()
{
    auto* line = new QFrame(this);
    line->setObjectName(u"btnSep"_s);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(8);
    addWidget(line);
    return line;
}

void TqvCommandBar::reorder(const QList<QWidget*>& first)
{
    QList<QLayoutItem*> items;
    while (QLayoutItem* item = m_layout->takeAt(0))
        items.append(item);
    // Unlisted items share the rank first.size(), and the stable sort keeps their order: A B C D
    // with first = {C, A} becomes C A B D.
    const auto rank = [&](const QLayoutItem* item) {
        const qsizetype at = first.indexOf(item->widget());
        return at < 0 ? first.size() : at;
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const QLayoutItem* a, const QLayoutItem* b) { return rank(a) < rank(b); });
    // The old list tells the bar's own buttons from tool buttons added through addWidget, which
    // stay out of buttons().
    const QList<QToolButton*> buttons = std::exchange(m_buttons, {});
    for (QLayoutItem* item : items) {
        m_layout->addItem(item);
        if (auto* button = qobject_cast<QToolButton*>(item->widget()); button && buttons.contains(button))
            m_buttons.append(button);
    }
    m_layout->invalidate();
}

void TqvCommandBar::setButtonWidth(int width)
{
    m_buttonWidth = width;
    for (QToolButton* button : m_buttons)
        button->setFixedWidth(width);
    fitHeight();
}

void TqvCommandBar::setWrapable(bool on)
{
    m_wrapable = on;
    m_layout->setWrap(on);
    // Ignored lets the window be narrower than the row of buttons; the height comes from
    // fitHeight.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    fitHeight();
}

void TqvCommandBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

void TqvCommandBar::fitHeight()
{
    const int height = m_wrapable ? m_layout->heightForWidth(width()) : m_layout->sizeHint().height();
    // setFixedHeight can cause another resizeEvent, which calls back here; the comparison ends
    // that cycle once the height is right.
    if (height != minimumHeight() || height != maximumHeight())
        setFixedHeight(height);
}

QToolBar* CreateToolCommands(QWidget* owner, std::initializer_list<TqvToolCommand> commands, int buttonWidth)
{
    auto* bar = new QToolBar(owner);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    for (const TqvToolCommand& c : commands) {
        auto* action = new QAction(ObjectImages().icon(c.image), QString::fromUtf16(c.caption), owner);
        action->setObjectName(QString::fromUtf16(c.name));
        action->setToolTip(QString::fromUtf16(c.hint));
        action->setStatusTip(QString::fromUtf16(c.hint));
        bar->addAction(action);
        // The bar creates the button in addAction, so it can be looked up only afterwards.
        bar->widgetForAction(action)->setFixedWidth(buttonWidth);
        *c.action = action;
    }
    return bar;
}

/*
 * Steps the number of a TqvNumEdit with two arrow buttons; the box holds the only copy of the
 * number, and the range is applied on reading and writing.
 */
#include "controls/qvupdown.h"

#include "controls/qvstdctl.h"

#include <QToolButton>
#include <QVBoxLayout>

TqvUpDown::TqvUpDown(TqvNumEdit* associate, QWidget* parent) : QWidget(parent), m_associate(associate)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const bool up : {true, false}) {
        auto* button = new QToolButton(this);
        button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->setFixedWidth(16);
        connect(button, &QToolButton::clicked, this, [this, up] { stepBy(up ? 1 : -1); });
        column->addWidget(button);
        (up ? m_up : m_down) = button;
    }
}

void TqvUpDown::setRange(int min, int max)
{
    m_min = min;
    // qBound needs min no greater than max, so setRange(5, 3) gives 5 to 5.
    m_max = qMax(min, max);
}

int TqvUpDown::Position() const
{
    return qBound(m_min, m_associate->ValueInt(), m_max);
}

void TqvUpDown::setPosition(int position)
{
    m_associate->setValueInt(qBound(m_min, position, m_max));
}

void TqvUpDown::stepBy(int steps)
{
    // Clamped before the step too: in 0 to 100, 250 stepped down becomes 99.
    setPosition(Position() + steps);
}

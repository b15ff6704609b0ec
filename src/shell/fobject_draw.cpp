/*
 * Paints the object list's cells. For each cell, paint asks the state callback how the list is
 * shown now, hands the caption column and lists without own drawing to the base class, and
 * otherwise fills the background and draws the text itself. In index rows with a numeric ratio,
 * column 5 becomes a bar, whose colour, width and text IndexBarLookFor works out, and column 6 a
 * whole number.
 */
#include "shell/fobject_draw.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMargin = 5;

QColor colourOf(IndexBarLook::Colour c)
{
    switch (c) {
    case IndexBarLook::Blue:
        return Qt::blue;
    case IndexBarLook::Yellow:
        return Qt::yellow;
    case IndexBarLook::Red:
        break;
    }
    return Qt::red;
}

// A number too wide for its cell keeps its start and ends in an elision mark: cut on the
// left it would read as a different number.
void drawNumber(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, const QString& text)
{
    painter->drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, std::max(rect.width(), 0)));
}

} // namespace

IndexBarLook IndexBarLookFor(double ratio, int cellWidth, int reorganize, int rebuild)
{
    IndexBarLook look;
    // A ratio equal to a limit belongs to the higher band: with limits 5 and 31, 0.05 is already
    // yellow and 0.31 already red.
    if (ratio < reorganize / 100.0)
        look.colour = IndexBarLook::Blue;
    else if (ratio < rebuild / 100.0)
        look.colour = IndexBarLook::Yellow;
    else
        look.colour = IndexBarLook::Red;
    // Cut, not rounded: a ratio of 0.256 in a cell 100 wide gives a bar of 25.
    look.barWidth = int(std::trunc(cellWidth * ratio));
    // Rounded to a hundredth first: 0.29 * 100 is 28.999... in binary and would read 28%.
    look.text = QString::number(qint64(std::trunc(std::round(ratio * 10000.0) / 100.0))) + u'%';
    return look;
}

std::optional<double> ListNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

ObjectListDelegate::ObjectListDelegate(std::function<ObjectListDrawState()> state, QObject* parent)
    : QStyledItemDelegate(parent), m_state(std::move(state))
{
}

void ObjectListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Without a callback the default state applies; its ownDrawing is false, so the base class
    // paints.
    const ObjectListDrawState s = m_state ? m_state() : ObjectListDrawState{};
    if (index.column() == 0 || !s.ownDrawing) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool selected = (option.state & QStyle::State_Selected) && s.rowSelect;
    const QPalette& pal = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    const QColor textColour = selected ? pal.highlightedText().color() : pal.text().color();
    const QString text = index.data(Qt::DisplayRole).toString();
    const int column = index.column();
    const QAbstractItemModel* model = index.model();
    const bool indexRow =
        model->index(index.row(), 3).data(Qt::DisplayRole).toString() == u"INDEX"_s;   // sub-item 2: the type name
    // Read from column 5 of the row whichever cell is being painted, because column 6 depends on
    // it too. A text that is no number, such as a missing-permission note, gives no ratio, and the
    // cell is then drawn as plain text.
    const std::optional<double> ratio =
        s.fragmentShown ? ListNumber(model->index(index.row(), 5).data(Qt::DisplayRole).toString()) : std::nullopt;
    const QRect inner = option.rect.adjusted(kMargin, 0, -kMargin, 0);
    if (ratio && indexRow && column == 5) {
        const IndexBarLook look = IndexBarLookFor(*ratio, option.rect.width(), s.reorganize, s.rebuild);
        const QRect cell = option.rect.adjusted(0, 2, 0, -2);
        painter->fillRect(cell, QColor(192, 192, 192));
        painter->fillRect(QRect(cell.left(), cell.top() + 2, look.barWidth, std::max(cell.height() - 4, 0)),
                          colourOf(look.colour));
        painter->setPen(textColour);
        drawNumber(painter, option, option.rect, look.text);
    } else if (ratio && indexRow && column == 6 && ListNumber(text)) {
        // Rounded to the nearest whole number, unlike the bar's text: 0.756 shows as 76 here but
        // as 75% in column 5.
        painter->setPen(textColour);
        drawNumber(painter, option, inner, QString::number(qint64(std::llround(*ListNumber(text) * 100.0))));
    } else {
        const std::optional<double> number = column == 8 ? ListNumber(text) : std::nullopt;
        // Only a positive whole number in column 8 turns red: 3 does, while 0, 2.5 and other texts
        // keep the normal colour.
        const bool red = number && *number > 0 && *number == std::floor(*number);
        painter->setPen(red ? QColor(Qt::red) : textColour);
        // Only the horizontal part of the model's alignment is kept; when it sets none, the result
        // is zero and the text goes left.
        const Qt::Alignment align =
            Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        painter->drawText(inner, (align ? align : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, inner.width()));
    }
    painter->restore();
}

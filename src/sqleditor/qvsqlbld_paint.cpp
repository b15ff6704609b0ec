/*
 * Draws the join lines between the boxes and tells whether a point lies on one. Line points are
 * kept in scrolled content coordinates, while boxes and mouse positions are in view coordinates,
 * so ScrollPos is applied on the way in and out. Painting recomputes the points, and HitTest reads
 * those last computed.
 */
#include "sqleditor/qvsqlbld.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

TqvLineEnd lineEnd(const TqvSQLBuildTable* box, const QString& column)
{
    TqvLineEnd end;
    end.box = box->geometry();
    end.listTop = box->listTop();
    end.listHeight = box->ItemList()->viewport()->height();
    // A column that is not listed leaves row unset, and CalcLinePoints then keeps that end's
    // former height.
    if (const std::optional<QRect> row = box->ItemList()->columnRect(column))
        end.row = std::pair(row->top(), row->top() + row->height());
    return end;
}

} // namespace

TqvSQLBuildConnect::TqvSQLBuildConnect(TqvSQLDesigner* owner, TqvSQLBuildTable* table1, TqvSQLBuildTable* table2,
                                       const QString& column1, const QString& column2)
    : FOwner(owner), FFromTable(table1), FToTable(table2), FFromColumn(column1), FToColumn(column2)
{
}

void TqvSQLBuildConnect::CalcLines()
{
    CalcLinePoints(FLines, FOwner->ScrollPos(), lineEnd(FFromTable, FFromColumn), lineEnd(FToTable, FToColumn));
}

bool TqvSQLBuildConnect::HitTest(QPoint p) const
{
    return HitLinePoints(FLines, p + FOwner->ScrollPos());
}

void TqvSQLDesigner::PaintConnects(QPainter& painter)
{
    // Filled before the painter is shifted, so the visible area is covered whatever the scroll
    // position.
    painter.fillRect(FBackGround->rect(), palette().color(QPalette::Button));
    const QPoint scroll = ScrollPos();
    painter.save();
    painter.translate(-scroll);
    painter.setPen(QPen(Qt::black, 1));
    painter.setFont(font());
    const QFontMetrics metrics(font());
    for (const auto& c : FConnects) {
        // Computed on each paint, because boxes and their lists may have moved or scrolled since
        // the last one.
        c->CalcLines();
        const TqvConnectLines& l = c->Lines();
        painter.drawPolyline(l.data(), 4);
        const bool runsLeft = LineRunsLeft(c->FromTable()->geometry(), c->ToTable()->geometry());
        const QString label = ConnectLabel(c->ConnectType(), c->JoinType(), runsLeft);
        const QSize size(metrics.horizontalAdvance(label), metrics.height());
        const QRect box(LabelPos(l, size), size);
        // The label interrupts the line so that "=" stays readable on it.
        painter.fillRect(box, palette().color(QPalette::Button));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label);
    }
    painter.restore();
}

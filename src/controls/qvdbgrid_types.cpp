/*
 * Gives grids that override neither colours nor font the application's current palette and default
 * font.
 */
#include "controls/qvdbgrid_types.h"

#include <QApplication>
#include <QPalette>

QColor IDBGrid::Color() const
{
    return QApplication::palette().color(QPalette::Base);
}

QColor IDBGrid::FixedColor() const
{
    return QApplication::palette().color(QPalette::Button);
}

QFont IDBGrid::Font() const
{
    return QApplication::font();
}

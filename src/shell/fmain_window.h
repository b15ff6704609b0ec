#pragma once
// Where the window commands put the child windows of the document area.
#include <QList>
#include <QRect>
#include <QSize>

// Places for count windows tiled in area without overlap, filling it. Horizontal puts the
// windows one above the other, in columns when there are four or more; vertical puts them
// side by side, in rows when there are four or more. Empty for no window.
[[nodiscard]] QList<QRect> TileRects(const QRect& area, int count, Qt::Orientation orientation);

// Places for minimised windows of the given sizes along the bottom of area, from the left,
// starting a row above when one is full.
[[nodiscard]] QList<QRect> IconRects(const QRect& area, const QList<QSize>& sizes);

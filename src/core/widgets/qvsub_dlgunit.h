#pragma once
// Dialog units: the measure that lays out the dialogs built in code, so they grow with the
// dialog font.
#include <QPoint>

class QFontMetrics;

// X: the average width of a Latin letter of the font, Y: the height of one of its lines.
[[nodiscard]] QPoint AverageCharSize(const QFontMetrics& fm);

// n horizontal dialog units (a quarter of X) and n vertical ones (an eighth of Y) in pixels,
// rounded to the nearest pixel.
[[nodiscard]] int dialogUnitsX(int n, QPoint average);
[[nodiscard]] int dialogUnitsY(int n, QPoint average);

class QString;

// Asks for one line of text: caption, prompt and value shown in a modal box (object name
// "InputQuery", so tests can answer it); true with the typed text in value on OK, false with
// value unchanged on Cancel.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

#pragma once
// A command of an administration window: its caption, the main window's button image and
// the hint shown as tool tip and status text.
#include <QString>

class QAction;
class TqvForm;

[[nodiscard]] QAction* AdminAction(TqvForm& window, const QString& name, const QString& caption, int image,
                                   const QString& hint);

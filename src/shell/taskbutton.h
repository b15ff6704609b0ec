#pragma once
// The button of a window on the main window's task bar: pressed while its window is the
// active one, showing the window when clicked, freed with the window.
#include <QPointer>

class QAction;
class QToolButton;
class QWidget;
class TfrmMain;

// Adds a pressed, grouped check button for window at the far right of the task bar, with
// the image of the object type and the window's caption as its hint. holder receives the
// bar's action for it: deleting that removes and frees the button. Set the caption with
// TaskButtonCaption (shell_sql.h).
QToolButton* CreateTaskButton(TfrmMain& main, QWidget* window, int image, QPointer<QAction>& holder);

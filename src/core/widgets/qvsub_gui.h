#pragma once
// Small helpers of the windows' keyboard focus.
#include <initializer_list>

class QWidget;

// Finishes the edit of the control that has the focus, so a value still being typed reaches
// its data before an action reads it. The first of the focus widget and its parents that
// offers a Q_INVOKABLE ExitControl() runs it (the data grids commit their cell editor
// there); an item view commits its open editor; a plain line edit reports editingFinished.
// Nothing happens when no control has the focus.
void ExitActiveControl();

// Makes Tab visit these widgets in this order (Shift+Tab the reverse), for a window whose
// widgets were not created in the order the user reads them. Null entries are skipped.
void SetTabChain(std::initializer_list<QWidget*> widgets);

#pragma once
// The object list's "制約を有効にする" and "制約を無効にする" over the selected constraints.
class TfrmObject;

// When the first selected constraint is a check or foreign-key constraint: asks, then runs
// CHECK (enable) or NOCHECK CONSTRAINT for every selected constraint at once, without the
// preview; other items are only deselected. The closing message follows, also after Esc. A
// failure that ends the walk reaches the caller, without the closing message. A first
// constraint of another kind ends the command with a message that names it and its kind.
void ConstraintSwitchExecute(TfrmObject& list, bool enable);

// Registers the two commands with the object list windows.
void InstallConstraintSwitch();

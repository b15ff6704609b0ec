#pragma once
// How a window brings one of its controls into line with the options (ApplyOptionFont),
// the fonts that takes, and the colour dialog whose custom colours the settings keep.
#include "controls/qvmemo_prop.h"

#include <QFont>

class QMenu;
class QWidget;
class TqvMacroList;

// What ApplyOptionFont sets on an SQL editor; the editor control implements it.
class IMemoOptions {
public:
    virtual ~IMemoOptions() = default;
    // Every property of the set, copied to the editor.
    virtual void AssignProp(const TqvMemoProp& prop) = 0;
    virtual void SetEditorPopupMenu(QMenu* menu) = 0;
    virtual void SetMacroList(TqvMacroList* list) = 0;
    virtual void SetWriteBOM(bool writeBOM) = 0;
    [[nodiscard]] virtual bool CaretFreeCaret() const = 0;
    virtual void SetDefaultCaretFreeCaret(bool freeCaret) = 0;
    virtual void SetCodeAssist(bool callOfDot, bool delayShow, int delayTime) = 0;
    virtual void SetKeyDownAltKey(bool down) = 0;
};

// What ApplyOptionFont sets on a data grid; both data grids implement it.
class IDataFontGrid {
public:
    virtual ~IDataFontGrid() = default;
    virtual void SetDataFont(const QFont& font) = 0;
    // The record-per-column grid sizes columns without a stored width by this.
    [[nodiscard]] virtual bool HasDefaultColWidth() const { return false; }
    virtual void SetDefaultColWidth(int pixels) { Q_UNUSED(pixels); }
};

// The family a stored font name stands for here: the name itself when installed; the
// Japanese system font of the settings' defaults as an installed monospace CJK font, a
// Japanese proportional system font as an installed proportional one; any other missing
// name as the system's fixed font.
[[nodiscard]] QString ResolveFontFamily(const QString& storedName);
// The name to store when a font list that showed storedName as ResolveFontFamily's family
// ends at picked: the stored name while the family that stood in for it is kept, so the
// setting still names its font on a machine that has it.
[[nodiscard]] QString PickedFontName(const QString& storedName, const QString& picked);
// Fixed-pitch fonts of the editors and of the data grids, with resolved families.
[[nodiscard]] QFont EditorFont(const TqvMemoProp& prop);
[[nodiscard]] QFont DataFont();

// The main window's popup menu of the SQL editors, given to each editor it applies the
// options to; none until the main window sets one.
void SetEditorPopupMenu(QMenu* menu);
[[nodiscard]] QMenu* EditorPopupMenu();

// First match wins: a plain text editor takes the editor font; an SQL editor the shared
// set, popup menu, macro list and code-assist switches; a TqvStringGrid the always-shown
// cell editor; a data grid (or another string grid) the data font. Others are left alone.
void ApplyOptionFont(QWidget* control);

// Makes LoadOptions and SaveOptions load and save the shortcut keys, the reserved words and
// the shared editor settings.
void InstallEditorOptionSteps();

// The colour dialog with the 16 custom colours of the settings (key COLORS), written back
// whatever the user does. True, with color set, when the user confirms a colour.
bool ColorDialogExecute(QWidget* owner, TColor& color);

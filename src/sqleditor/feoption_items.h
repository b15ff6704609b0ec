#pragma once
// The rules of the editor options dialog that need no widget: the colour classes of the
// "フォントスタイル" page and what each shows and sets on the property set, the font list,
// the ruler gauge choice and the reserved-word memo's checks and clean-up.
#include "controls/qvmemo_prop.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The classes of the colour list, in list order.
enum TEditorColorItem {
    eciBase,
    eciComment,
    eciHit,
    eciInt,
    eciReserve,
    eciSelect,
    eciStr,
    eciSymbol,
    eciEofMark,
    eciRetMark,
    eciSemiSpaceMark,
    eciSpaceMark,
    eciTabMark,
    eciUnderline,
    eciRuler,
    eciRulerMark,
    kEditorColorItems
};
[[nodiscard]] const QStringList& EditorColorItemNames();

// The controls of the colour group for one class: which are shown and what they hold.
struct TEditorColorState {
    bool showFore = false;
    bool showBack = false;
    bool showSameFore = false;    // "未指定" beside the text colour
    bool showSameBack = false;    // "未指定" beside the background
    bool showEnable = false;      // "表示する"
    bool showStyle = false;       // "太字" and "下線"
    TColor fore = 0;              // the panels' colours
    TColor back = 0;
    bool sameFore = false;
    bool sameBack = false;
    bool enable = false;
    bool bold = false;
    bool underline = false;
    bool operator==(const TEditorColorState&) const = default;
};

// What the group shows for item: a colour that is none checks its "未指定" and leaves the
// panel at buttonFace, so unticking the box starts from a colour the user can see.
[[nodiscard]] TEditorColorState ShowEditorColorItem(const TqvMemoProp& prop, TEditorColorItem item,
                                                    TColor buttonFace);
// Puts the group's state on prop for item. "未指定" is no colour, except for the hit class,
// whose text is then black on yellow. Classes with a style take exactly bold and underline;
// the ruler's colours go to the line-number bar too, and the comment's always to the
// block-comment pair.
void ApplyEditorColorItem(TqvMemoProp& prop, TEditorColorItem item, const TEditorColorState& state);
// The block-comment pair takes the comment class's colours.
void ApplyCommentBracket(TqvMemoProp& prop);

inline constexpr TColor kHitDefaultFore = 0x000000;   // black
inline constexpr TColor kHitDefaultBack = 0x00FFFF;   // yellow (0x00BBGGRR)

// 8 stays 8; every other stored gauge is shown, and stored back, as 10.
[[nodiscard]] int EditorRulerGauge(int stored);

// The fonts offered: families not starting with "@" that are fixed-pitch, in the order
// given, then "MS UI Gothic".
[[nodiscard]] QStringList EditorFontList(const QStringList& families,
                                         const std::function<bool(const QString&)>& fixedPitch);
inline const QString kEditorUIFont = QStringLiteral("MS UI Gothic");
// The entry of list to select for a stored font name: the name itself, else the installed
// family it stands for (resolved); -1 when neither is listed, and the first entry is taken.
[[nodiscard]] int EditorFontIndex(const QStringList& list, const QString& stored, const QString& resolved);

inline constexpr int kCodeAssistDelayMin = 200;
inline constexpr int kCodeAssistDelayMax = 5000;
[[nodiscard]] bool CodeAssistDelayValid(int ms);

// The first memo line that still holds a half-width blank once trimmed, trimmed.
[[nodiscard]] std::optional<QString> ReserveWordWithBlank(const QStringList& lines);
// The memo's lines as they are stored: each trimmed, leading blank lines removed, and every
// two line breaks in a row made one in a single left-to-right pass (two blank lines between
// words become one). A final line break adds no empty word.
[[nodiscard]] QStringList NormalizeReserveWords(const QStringList& lines);
// The built-in keyword list, sorted without regard to case.
[[nodiscard]] QStringList DefaultReserveWords();

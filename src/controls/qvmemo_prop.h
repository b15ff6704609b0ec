#pragma once
// The settings every SQL editor takes: one property set shared by all editors (the main
// window's prpEditor), assigned to each editor as a whole. Colours are kept as the settings
// store them (0x00BBGGRR, kColorNone for none) and converted where they are drawn.
#include "core/qvsub_options.h"   // kDefaultFontName

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <climits>
#include <functional>
#include <span>
#include <variant>
#include <vector>

using TColor = int;
// No colour: the class keeps the editor's normal colour.
inline constexpr TColor kColorNone = 0x1FFFFFFF;

// An invalid QColor for kColorNone.
[[nodiscard]] QColor QColorFromTColor(TColor color);
// kColorNone for an invalid QColor.
[[nodiscard]] TColor TColorFromQColor(const QColor& color);

struct TqvMemoFont {
    QString Name = kDefaultFontName;   // as stored; resolved to an installed font when applied
    int Size = 10;                     // points
    TColor Color = 0;
    bool FixedPitch = true;
    bool operator==(const TqvMemoFont&) const = default;
};

struct TqvMemoMargin {
    int Top = 2;
    int Left = 2;
    int Character = 1;   // pixels between characters
    int Line = 0;        // pixels between lines
    bool operator==(const TqvMemoMargin&) const = default;
};

// The line-number bar.
struct TqvMemoLeftbar {
    bool Visible = true;
    bool ZeroBase = false;
    bool ZeroLead = false;
    TColor Color = 0;
    TColor BkColor = 0xE6E6E6;
    bool NumberLines = true;   // numbers lines, not wrapped rows
    int LeftMargin = 2;
    int RightMargin = 4;
    int Column = 4;            // digit columns
    bool operator==(const TqvMemoLeftbar&) const = default;
};

// The bar of row marks left of the line numbers.
struct TqvMemoImagebar {
    bool Visible = false;
    int LeftMargin = 0;
    int DigitWidth = 0;
    int MarkWidth = 0;
    int RightMargin = 0;
    bool operator==(const TqvMemoImagebar&) const = default;
};

struct TqvMemoRuler {
    bool Visible = true;
    TColor Color = 0;
    TColor BkColor = 0xE6E6E6;
    TColor MarkColor = 0x800080;
    int GaugeRange = 10;
    bool operator==(const TqvMemoRuler&) const = default;
};

struct TqvMemoCaret {
    bool AutoIndent = true;
    bool BackSpaceUnIndent = true;
    bool FreeCaret = false;
    bool InTab = false;
    bool NextLine = true;
    bool TabIndent = false;
    bool SoftTab = true;
    int TabSpaceCount = 4;
    bool SelMove = true;
    bool AutoCursor = true;
    bool LockScroll = false;
    bool KeepCaret = true;
    bool operator==(const TqvMemoCaret&) const = default;
};

struct TqvMemoMark {
    TColor Color;
    bool Visible;
    bool operator==(const TqvMemoMark&) const = default;
};

struct TqvMemoMarks {
    TqvMemoMark EofMark{0x808000, true};
    TqvMemoMark RetMark{0x808000, true};
    TqvMemoMark Underline{0x800080, true};   // under the caret's row
    TqvMemoMark TabMark{0xC0C0C0, true};
    TqvMemoMark SemiSpaceMark{kColorNone, false};
    TqvMemoMark SpaceMark{0xC0C0C0, true};
    bool operator==(const TqvMemoMarks&) const = default;
};

// One colour class of the syntax colouring.
struct TqvMemoColorClass {
    bool Visible = true;
    TColor Color = 0;
    TColor BkColor = kColorNone;
    bool Bold = false;
    bool Underline = false;
    bool operator==(const TqvMemoColorClass&) const = default;
};

enum TqvMemoColorKind { ccComment, ccStr, ccSymbol, ccInt, ccReserve, ccHit, ccSelect, kMemoColorKinds };

// A pair of texts between which everything takes the pair's colours (block comments).
struct TqvMemoBracket {
    QString LeftBracket;
    QString RightBracket;
    TColor ItemColor = kColorNone;
    TColor ItemBkColor = kColorNone;
    bool operator==(const TqvMemoBracket&) const = default;
};

struct TqvMemoView {
    std::array<TqvMemoColorClass, kMemoColorKinds> Colors{{
        {true, 0x008000, kColorNone, false, false},   // Comment
        {true, 0x0000FF, kColorNone, false, false},   // Str
        {true, 0x0063C6, kColorNone, false, false},   // Symbol
        {true, 0xFF0000, kColorNone, false, false},   // Int
        {true, 0x800000, kColorNone, true, false},    // Reserve
        {true, 0x000000, 0x00FFFF, false, false},     // Hit
        {true, 0xFFFFFF, 0x800000, false, false},     // Select
    }};
    QString Commenter = QStringLiteral("--");   // starts a line comment
    QChar Quotation = u'\'';
    QChar DoubleQuotation = u'\'';
    std::vector<TqvMemoBracket> Brackets{{QStringLiteral("/*"), QStringLiteral("*/"), 0x008000, kColorNone}};
    bool operator==(const TqvMemoView&) const = default;
};

class TqvMemoProp {
public:
    TqvMemoFont Font;
    TColor Color = 0xFFFFFF;   // background
    TqvMemoMargin Margin;
    TqvMemoLeftbar Leftbar;
    TqvMemoImagebar Imagebar;
    TqvMemoRuler Ruler;
    TqvMemoCaret Caret;
    TqvMemoMarks Marks;
    TqvMemoView View;
    bool WordWrap = false;
    int WrapByte = 200;           // WrapOption.WrapByte: the wrap width in half-width characters
    bool HorzScrollBar = true;
    bool VertScrollBar = true;
    QStringList ReserveWordList;   // coloured with the Reserve class

    bool operator==(const TqvMemoProp&) const = default;
};

// The one property set of all SQL editors; the main window shows it as prpEditor.
[[nodiscard]] TqvMemoProp& SharedEditorProp();

// The settings that every load puts on the set without storing them: fixed pitch, the
// bars' layout, scroll bars, caret behaviour, the comment and quote characters, and the
// "/*" "*/" pair in the Comment class's colours.
void ApplyUnstoredEditorSettings(TqvMemoProp& prop);

// The stored form of the set (key EDITOR): one row per stored value, so that load, save
// and their tests walk the same list.
struct TqvMemoPropField {
    using Member = std::variant<std::function<bool&(TqvMemoProp&)>, std::function<int&(TqvMemoProp&)>,
                                std::function<QString&(TqvMemoProp&)>>;
    QString value;
    Member member;
    int min = INT_MIN;   // numbers outside min..max read as the default
    int max = INT_MAX;
};
[[nodiscard]] std::span<const TqvMemoPropField> memoPropFields();

// The EDITOR steps of LoadOptions and SaveOptions: the set (with ReserveWordList) and
// EditorOption. A key of an older layout, without "CodeAssistCallOfDot", is deleted with
// its sub-keys first, so every value starts from its default.
void LoadEditorOptions(TqvMemoProp& prop);
void SaveEditorOptions(const TqvMemoProp& prop);

class TqvMemo;
// Puts every property of the set on the editor: fonts and colour classes on its colouring,
// bars, caret behaviour, marks, wrapping, selection and hit colours. What the editor
// component cannot show is kept in the set and left inert: the end-of-file and line-end
// marks, the wrap width (text wraps at the window's edge), the caret-row underline, the
// character spacing, the caret inside tabs, the caret's stop at line ends and the
// dragging of the selection (the component always drags).
void MapMemoProp(const TqvMemoProp& prop, TqvMemo& memo);

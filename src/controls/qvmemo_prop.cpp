/*
 * Loads and saves the property set shared by the SQL editors, and converts its colours to and from
 * QColor. A single table, built once by buildFields, pairs each stored name with an accessor into
 * TqvMemoProp; readFields and writeFields both walk it, so a row added there is loaded and saved
 * alike. LoadEditorOptions reads the table first and then calls ApplyUnstoredEditorSettings, which
 * depends on the colours just read. Both directions work on the key that is currently open in the
 * global Registry, so it must be opened before and closed after them.
 */
#include "controls/qvmemo_prop.h"

#include "core/qvsub.h"

using namespace Qt::StringLiterals;

namespace {

using P = TqvMemoProp;

// Ranges of the values an editor cannot work with outside them; a stored value beyond
// them reads as its default.
constexpr int kFontSizeMin = 1, kFontSizeMax = 200;
constexpr int kTabSizeMin = 1, kTabSizeMax = 64;
constexpr int kWrapByteMin = 20, kWrapByteMax = 2000;

// One stored value: its name, the property it sets and, for numbers, the accepted range.
#define QV_MEMO_FIELD(T, name, expr, ...) \
    TqvMemoPropField { u"" name ""_s, std::function<T&(P&)>([](P& p) -> T& { return expr; }) __VA_OPT__(,) __VA_ARGS__ }

// The stored names of the colour classes, in the order of TqvMemoColorKind.
const char16_t* const kColorClassNames[kMemoColorKinds] = {u"Comment", u"Str",     u"Symbol", u"Int",
                                                           u"Reserve", u"Hit", u"Select"};

// The names are the keys of values already stored, so renaming one makes its old value read as the
// default. A property without a row here is neither loaded nor saved by the table.
std::vector<TqvMemoPropField> buildFields()
{
    std::vector<TqvMemoPropField> f = {
        QV_MEMO_FIELD(QString, "FontName", p.Font.Name),
        QV_MEMO_FIELD(int, "FontSize", p.Font.Size, kFontSizeMin, kFontSizeMax),
        QV_MEMO_FIELD(int, "FontColor", p.Font.Color),
        QV_MEMO_FIELD(int, "MarginTop", p.Margin.Top),
        QV_MEMO_FIELD(int, "MarginLeft", p.Margin.Left),
        QV_MEMO_FIELD(int, "MarginChar", p.Margin.Character),
        QV_MEMO_FIELD(int, "MarginLine", p.Margin.Line),
        QV_MEMO_FIELD(int, "Color", p.Color),
        QV_MEMO_FIELD(bool, "LBarVisible", p.Leftbar.Visible),
        QV_MEMO_FIELD(bool, "LBarZeroBase", p.Leftbar.ZeroBase),
        QV_MEMO_FIELD(bool, "LBarZeroLead", p.Leftbar.ZeroLead),
        QV_MEMO_FIELD(int, "LBarColor", p.Leftbar.Color),
        QV_MEMO_FIELD(int, "LBarBkColor", p.Leftbar.BkColor),
        QV_MEMO_FIELD(bool, "RulerVisible", p.Ruler.Visible),
        QV_MEMO_FIELD(int, "RulerColor", p.Ruler.Color),
        QV_MEMO_FIELD(int, "RulerBkColor", p.Ruler.BkColor),
        QV_MEMO_FIELD(int, "RulerMarkColor", p.Ruler.MarkColor),
        QV_MEMO_FIELD(int, "RulerSize", p.Ruler.GaugeRange),
        QV_MEMO_FIELD(bool, "AutoIndent", p.Caret.AutoIndent),
        QV_MEMO_FIELD(bool, "BackSpaceUnIndent", p.Caret.BackSpaceUnIndent),
        QV_MEMO_FIELD(bool, "FreeCaret", p.Caret.FreeCaret),
        QV_MEMO_FIELD(bool, "InTab", p.Caret.InTab),
        QV_MEMO_FIELD(bool, "NextLine", p.Caret.NextLine),
        QV_MEMO_FIELD(bool, "TabIndent", p.Caret.TabIndent),
        QV_MEMO_FIELD(bool, "SoftTab", p.Caret.SoftTab),
        QV_MEMO_FIELD(int, "TabSize", p.Caret.TabSpaceCount, kTabSizeMin, kTabSizeMax),
        QV_MEMO_FIELD(bool, "SelMove", p.Caret.SelMove),
        QV_MEMO_FIELD(int, "EOFColor", p.Marks.EofMark.Color),
        QV_MEMO_FIELD(bool, "EOFVisible", p.Marks.EofMark.Visible),
        QV_MEMO_FIELD(int, "CRColor", p.Marks.RetMark.Color),
        QV_MEMO_FIELD(bool, "CRVisible", p.Marks.RetMark.Visible),
        QV_MEMO_FIELD(int, "ULColor", p.Marks.Underline.Color),
        QV_MEMO_FIELD(bool, "ULVisible", p.Marks.Underline.Visible),
        QV_MEMO_FIELD(int, "TABColor", p.Marks.TabMark.Color),
        QV_MEMO_FIELD(bool, "TABVisible", p.Marks.TabMark.Visible),
        QV_MEMO_FIELD(int, "SemiSpaceColor", p.Marks.SemiSpaceMark.Color),
        QV_MEMO_FIELD(bool, "SemiSpaceVisible", p.Marks.SemiSpaceMark.Visible),
        QV_MEMO_FIELD(int, "SpaceColor", p.Marks.SpaceMark.Color),
        QV_MEMO_FIELD(bool, "SpaceVisible", p.Marks.SpaceMark.Visible),
        QV_MEMO_FIELD(bool, "WordWrap", p.WordWrap),
        QV_MEMO_FIELD(int, "WrapByte", p.WrapByte, kWrapByteMin, kWrapByteMax),
    };
    // Adds five rows for each colour class, such as "CommentVisible" to "CommentULine" for k = 0.
    // The name and the colour slot share the index k, so kColorClassNames has to keep the order of
    // TqvMemoColorKind.
    for (int k = 0; k < kMemoColorKinds; ++k) {
        const QString name = QString::fromUtf16(kColorClassNames[k]);
        // k and cls are captured by value because the accessors outlive this loop. The return
        // types are spelled out as references; without them the lambda would hand back a copy and
        // not the member of the set.
        const auto cls = [k](P& p) -> TqvMemoColorClass& { return p.View.Colors[k]; };
        f.push_back({name + u"Visible"_s, std::function<bool&(P&)>([cls](P& p) -> bool& { return cls(p).Visible; })});
        f.push_back({name + u"Color"_s, std::function<int&(P&)>([cls](P& p) -> int& { return cls(p).Color; })});
        f.push_back({name + u"BkColor"_s, std::function<int&(P&)>([cls](P& p) -> int& { return cls(p).BkColor; })});
        f.push_back({name + u"Bold"_s, std::function<bool&(P&)>([cls](P& p) -> bool& { return cls(p).Bold; })});
        f.push_back({name + u"ULine"_s, std::function<bool&(P&)>([cls](P& p) -> bool& { return cls(p).Underline; })});
    }
    return f;
}

#undef QV_MEMO_FIELD

void readFields(const TqvRegistry& reg, TqvMemoProp& prop)
{
    // Defaults come from a freshly built set and not from prop, so a missing value resets whatever
    // prop held before the load.
    TqvMemoProp def;
    for (const TqvMemoPropField& f : memoPropFields()) {
        // The type the accessor returns picks the registry call, so a row needs no type tag of its
        // own.
        std::visit(
            [&](const auto& member) {
                using T = std::remove_cvref_t<decltype(member(prop))>;
                if constexpr (std::is_same_v<T, bool>) {
                    member(prop) = reg.GetBool(f.value, member(def));
                } else if constexpr (std::is_same_v<T, QString>) {
                    member(prop) = reg.GetString(f.value, member(def));
                } else {
                    const int v = reg.GetInteger(f.value, member(def));
                    // Both limits are accepted values: a TabSize of 64 stays, while 65 reads as
                    // the default 4. Rows without a range span the whole of int, so nothing is
                    // turned away for them.
                    member(prop) = v < f.min || v > f.max ? member(def) : v;
                }
            },
            f.member);
    }
}

// Takes the set by value because the accessors need a non-const reference, while SaveEditorOptions
// holds a const one. Numbers are written without a range check; the limits apply on reading.
void writeFields(TqvRegistry& reg, TqvMemoProp prop)
{
    for (const TqvMemoPropField& f : memoPropFields()) {
        std::visit(
            [&](const auto& member) {
                using T = std::remove_cvref_t<decltype(member(prop))>;
                if constexpr (std::is_same_v<T, bool>)
                    reg.WriteBool(f.value, member(prop));
                else if constexpr (std::is_same_v<T, QString>)
                    reg.WriteString(f.value, member(prop));
                else
                    reg.WriteInteger(f.value, member(prop));
            },
            f.member);
    }
}

} // namespace

QColor QColorFromTColor(TColor color)
{
    // Tested before the bytes are split, as kColorNone would otherwise come out as white: its low
    // three bytes are all 0xFF.
    if (color == kColorNone)
        return QColor();
    const auto c = static_cast<quint32>(color);
    // Red sits in the lowest byte: 0x0063C6 becomes red 198, green 99, blue 0.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor TColorFromQColor(const QColor& color)
{
    if (!color.isValid())
        return kColorNone;
    // Packs the bytes in the same order, so red 198, green 99, blue 0 gives 0x0063C6 again. Alpha
    // is not kept.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

TqvMemoProp& SharedEditorProp()
{
    // Built on the first call and kept for the rest of the program, so the reference may be held.
    static TqvMemoProp prop;
    return prop;
}

void ApplyUnstoredEditorSettings(TqvMemoProp& prop)
{
    const TqvMemoProp design;
    prop.Font.FixedPitch = true;
    prop.Imagebar = design.Imagebar;
    // The whole bar is reset and its five stored values are put back from this copy. A field added
    // to TqvMemoLeftbar therefore takes its default on each load unless it is restored here as
    // well.
    const TqvMemoLeftbar bar = prop.Leftbar;
    prop.Leftbar = design.Leftbar;
    prop.Leftbar.Visible = bar.Visible;
    prop.Leftbar.ZeroBase = bar.ZeroBase;
    prop.Leftbar.ZeroLead = bar.ZeroLead;
    prop.Leftbar.Color = bar.Color;
    prop.Leftbar.BkColor = bar.BkColor;
    prop.HorzScrollBar = prop.VertScrollBar = true;
    prop.Caret.AutoCursor = true;
    prop.Caret.LockScroll = false;
    prop.Caret.KeepCaret = true;
    prop.View.Commenter = design.View.Commenter;
    prop.View.Quotation = design.View.Quotation;
    prop.View.DoubleQuotation = design.View.DoubleQuotation;
    // Copies the colours the Comment class has at this moment. A later change of that class does
    // not reach the bracket pair until this function runs again.
    const TqvMemoColorClass& comment = prop.View.Colors[ccComment];
    prop.View.Brackets = {{u"/*"_s, u"*/"_s, comment.Color, comment.BkColor}};
}

std::span<const TqvMemoPropField> memoPropFields()
{
    // The table is static, so the span returned stays valid after the call.
    static const std::vector<TqvMemoPropField> fields = buildFields();
    return fields;
}

void LoadEditorOptions(TqvMemoProp& prop)
{
    Registry->OpenKey(RegistryPath(u"EDITOR"_s), true);
    // A key that has no values yet fails this test too and takes the same path.
    if (!Registry->ValueExists(u"CodeAssistCallOfDot"_s)) {
        // Written by an older layout: its values, conversion rules and histories no
        // longer mean what they did.
        Registry->OpenKey(RegistryPath(), true);
        // The key is deleted by name from the one above it, then opened again, because the reads
        // below use the open key.
        Registry->DeleteKey(u"EDITOR"_s);
        Registry->OpenKey(RegistryPath(u"EDITOR"_s), true);
    }
    // The word list has no row in the table; it is copied from the global list on each load.
    prop.ReserveWordList = ReserveWordList;
    readFields(*Registry, prop);
    ApplyUnstoredEditorSettings(prop);
    ReadEditorOption(*Registry);
    Registry->CloseKey();
}

void SaveEditorOptions(const TqvMemoProp& prop)
{
    Registry->OpenKey(RegistryPath(u"EDITOR"_s), true);
    // Only values with a row are written here, so the settings of ApplyUnstoredEditorSettings stay
    // out of the store. WriteEditorOption then writes to the same open key.
    writeFields(*Registry, prop);
    WriteEditorOption(*Registry);
    Registry->CloseKey();
}

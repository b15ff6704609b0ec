/*
 * Carries colour settings between a TqvMemoProp and the plain state of the dialog's colour group,
 * and holds the list rules for fonts, the code-assist delay and reserved words. A colour class is
 * first given a kind by kindOf; ShowEditorColorItem and ApplyEditorColorItem switch on that kind
 * and reach the fields through fountainOf or markOf, so the two have to agree on which fields a
 * kind owns. The functions work on their arguments and keep no settings between calls.
 */
#include "sqleditor/feoption_items.h"

#include "core/qvsub_keywords.h"
#include "core/qvsub_reserve.h"

using namespace Qt::StringLiterals;

namespace {
enum class ItemKind { Base, Fountain, Mark, Ruler, RulerMark };

ItemKind kindOf(TEditorColorItem item)
{
    switch (item) {
    case eciBase:
        return ItemKind::Base;
    case eciEofMark:
    case eciRetMark:
    case eciSemiSpaceMark:
    case eciSpaceMark:
    case eciTabMark:
    case eciUnderline:
        return ItemKind::Mark;
    case eciRuler:
        return ItemKind::Ruler;
    case eciRulerMark:
        return ItemKind::RulerMark;
    // Any value without a case counts as Fountain, and the show and apply functions then
    // dereference fountainOf's result unchecked. A new class therefore needs a case in fountainOf,
    // or one here and, for a mark, one in markOf.
    default:
        return ItemKind::Fountain;
    }
}

// Prop is TqvMemoProp or const TqvMemoProp.
template <class Prop>
auto fountainOf(Prop& prop, TEditorColorItem item) -> decltype(&prop.View.Colors[0])
{
    switch (item) {
    case eciComment:
        return &prop.View.Colors[ccComment];
    case eciHit:
        return &prop.View.Colors[ccHit];
    case eciInt:
        return &prop.View.Colors[ccInt];
    case eciReserve:
        return &prop.View.Colors[ccReserve];
    case eciSelect:
        return &prop.View.Colors[ccSelect];
    case eciStr:
        return &prop.View.Colors[ccStr];
    case eciSymbol:
        return &prop.View.Colors[ccSymbol];
    default:
        return nullptr;
    }
}

// The return type follows Prop: a const property set gives a pointer to const, so
// ShowEditorColorItem can read through it but not write.
template <class Prop>
auto markOf(Prop& prop, TEditorColorItem item) -> decltype(&prop.Marks.EofMark)
{
    switch (item) {
    case eciEofMark:
        return &prop.Marks.EofMark;
    case eciRetMark:
        return &prop.Marks.RetMark;
    case eciSemiSpaceMark:
        return &prop.Marks.SemiSpaceMark;
    case eciSpaceMark:
        return &prop.Marks.SpaceMark;
    case eciTabMark:
        return &prop.Marks.TabMark;
    case eciUnderline:
        return &prop.Marks.Underline;
    default:
        return nullptr;
    }
}

// The hit and selection classes are Fountain kinds too, but their Bold and Underline are neither
// offered nor written.
bool hasStyle(TEditorColorItem item)
{
    return item != eciHit && item != eciSelect && kindOf(item) == ItemKind::Fountain;
}

// A panel shows the colour, or the button face with "未指定" ticked when there is none.
void showColor(TColor color, TColor buttonFace, TColor& panel, bool& same)
{
    same = color == kColorNone;
    panel = same ? buttonFace : color;
}
} // namespace

const QStringList& EditorColorItemNames()
{
    // The order must match TEditorColorItem, since a name's position stands for its class: entry 2
    // is eciHit, and the 16 names match kEditorColorItems.
    static const QStringList names{
        u"基本色"_s,       u"コメント"_s,       u"検索一致文字"_s,     u"数値"_s,
        u"予約語"_s,       u"選択色"_s,         u"文字列"_s,           u"記号"_s,
        u"EOF記号"_s,      u"改行記号"_s,       u"半角スペース記号"_s, u"全角スペース記号"_s,
        u"TAB文字記号"_s,  u"カーソル行の下線"_s, u"ルーラー"_s,        u"ルーラーマーカー"_s,
    };
    return names;
}

TEditorColorState ShowEditorColorItem(const TqvMemoProp& prop, TEditorColorItem item, TColor buttonFace)
{
    TEditorColorState s;
    switch (kindOf(item)) {
    case ItemKind::Base:
        // The base colours have no "未指定" box, so sameFore and sameBack stay false and the colours
        // are passed on as they are.
        s.showFore = s.showBack = true;
        s.fore = prop.Font.Color;
        s.back = prop.Color;
        break;
    case ItemKind::Fountain: {
        const TqvMemoColorClass& c = *fountainOf(prop, item);
        s.showFore = s.showBack = s.showSameFore = s.showSameBack = true;
        s.showStyle = hasStyle(item);
        showColor(c.Color, buttonFace, s.fore, s.sameFore);
        showColor(c.BkColor, buttonFace, s.back, s.sameBack);
        s.bold = c.Bold;
        s.underline = c.Underline;
        break;
    }
    case ItemKind::Mark: {
        const TqvMemoMark& m = *markOf(prop, item);
        s.showFore = s.showSameFore = s.showEnable = true;
        showColor(m.Color, buttonFace, s.fore, s.sameFore);
        s.enable = m.Visible;
        break;
    }
    case ItemKind::Ruler:
        s.showFore = s.showBack = s.showSameFore = s.showSameBack = true;
        showColor(prop.Ruler.Color, buttonFace, s.fore, s.sameFore);
        showColor(prop.Ruler.BkColor, buttonFace, s.back, s.sameBack);
        break;
    case ItemKind::RulerMark:
        s.showFore = s.showSameFore = true;
        showColor(prop.Ruler.MarkColor, buttonFace, s.fore, s.sameFore);
        break;
    }
    return s;
}

void ApplyEditorColorItem(TqvMemoProp& prop, TEditorColorItem item, const TEditorColorState& state)
{
    const TColor fore = state.sameFore ? kColorNone : state.fore;
    const TColor back = state.sameBack ? kColorNone : state.back;
    switch (kindOf(item)) {
    case ItemKind::Base:
        prop.Font.Color = state.fore;
        prop.Color = state.back;
        break;
    case ItemKind::Fountain: {
        TqvMemoColorClass& c = *fountainOf(prop, item);
        if (item == eciHit) {
            c.Color = state.sameFore ? kHitDefaultFore : state.fore;
            c.BkColor = state.sameBack ? kHitDefaultBack : state.back;
        } else {
            c.Color = fore;
            c.BkColor = back;
        }
        if (hasStyle(item)) {
            c.Bold = state.bold;
            c.Underline = state.underline;
        }
        break;
    }
    case ItemKind::Mark: {
        TqvMemoMark& m = *markOf(prop, item);
        m.Visible = state.enable;
        // A hidden mark keeps its stored colour: with enable false, a changed state.fore is
        // dropped and the old colour is there when the mark is shown again.
        if (state.enable)
            m.Color = fore;
        break;
    }
    case ItemKind::Ruler:
        // ShowEditorColorItem reads the ruler's colours alone, so applying this class overwrites
        // any different colours the line-number bar had.
        prop.Ruler.Color = prop.Leftbar.Color = fore;
        prop.Ruler.BkColor = prop.Leftbar.BkColor = back;
        break;
    case ItemKind::RulerMark:
        prop.Ruler.MarkColor = fore;
        break;
    }
    // Runs after every class, not just the comment, so the bracket pair is brought into step even
    // when, say, the ruler was edited.
    ApplyCommentBracket(prop);
}

void ApplyCommentBracket(TqvMemoProp& prop)
{
    // front() on an empty vector is undefined. Where there are pairs, the first is taken as the
    // block comment and the rest stay untouched.
    if (prop.View.Brackets.empty())
        return;
    prop.View.Brackets.front().ItemColor = prop.View.Colors[ccComment].Color;
    prop.View.Brackets.front().ItemBkColor = prop.View.Colors[ccComment].BkColor;
}

int EditorRulerGauge(int stored)
{
    return stored == 8 ? 8 : 10;
}

QStringList EditorFontList(const QStringList& families, const std::function<bool(const QString&)>& fixedPitch)
{
    QStringList out;
    for (const QString& family : families) {
        if (!family.startsWith(u'@') && fixedPitch(family))
            out << family;
    }
    // Added without asking fixedPitch, so the list is never empty. If the family also passed the
    // filter it appears twice, and EditorFontIndex finds the first of the two.
    out << kEditorUIFont;
    return out;
}

int EditorFontIndex(const QStringList& list, const QString& stored, const QString& resolved)
{
    const int own = int(list.indexOf(stored));
    return own >= 0 ? own : int(list.indexOf(resolved));
}

bool CodeAssistDelayValid(int ms)
{
    return ms >= kCodeAssistDelayMin && ms <= kCodeAssistDelayMax;
}

std::optional<QString> ReserveWordWithBlank(const QStringList& lines)
{
    for (const QString& line : lines) {
        // Trimming comes first so that blanks at the ends are no error: "SELECT " passes, while "
        // GROUP BY " is returned as "GROUP BY". The test is for the half-width blank; a tab inside
        // a word is not reported.
        const QString word = line.trimmed();
        if (word.contains(u' '))
            return word;
    }
    return std::nullopt;
}

QStringList NormalizeReserveWords(const QStringList& lines)
{
    QStringList trimmed;
    trimmed.reserve(lines.size());
    for (const QString& line : lines)
        trimmed << line.trimmed();
    // Joining turns blank lines into adjacent line breaks, which the steps below can cut. As each
    // line is already trimmed, the white space skipped at the start can only be such breaks.
    QString text = trimmed.join(u"\r\n"_s);
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    text.remove(0, start);
    // The pass does not look again at what it has replaced: A, blank, B has two breaks and becomes
    // A, B; A, blank, blank, B has three and becomes A, blank, B.
    text.replace(u"\r\n\r\n"_s, u"\r\n"_s);
    // Splitting an empty text would give a list with one empty word instead of an empty list.
    if (text.isEmpty())
        return {};
    QStringList out = text.split(u"\r\n"_s);
    // A, blank leaves "A" and a break, which splits into "A" and ""; the empty tail is dropped
    // here.
    if (out.size() > 1 && out.last().isEmpty())
        out.removeLast();
    return out;
}

QStringList DefaultReserveWords()
{
    QStringList words;
    AddSQLKeywords(words);
    SortReserveWords(words);
    return words;
}

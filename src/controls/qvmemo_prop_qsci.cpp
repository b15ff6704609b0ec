/*
 * Pushes one block of editor settings into a Scintilla-based editor. MapMemoProp is the only entry
 * point. It first fills the editor's lexer with fonts, colours, reserved words and comment rules,
 * then attaches that lexer again so the styles take effect. Selection, caret, indicators, margins,
 * whitespace and scroll bars follow. Nothing is remembered between calls, so a changed setting
 * reaches the editor by running the whole mapping again.
 */
#include "controls/qvmemo.h"
#include "controls/qvmemo_lexer.h"
#include "controls/qvmemo_prop.h"
#include "controls/qvsub_editor.h"

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;
using L = TqvMemoLexer;

// A colour that converts to an invalid QColor yields otherwise, so each caller names the default
// that suits its own spot.
QColor colourOr(TColor c, const QColor& otherwise)
{
    const QColor q = QColorFromTColor(c);
    return q.isValid() ? q : otherwise;
}

void mapColouring(const TqvMemoProp& prop, TqvMemoLexer& lexer)
{
    const QFont font = EditorFont(prop);
    const QColor fore = colourOr(prop.Font.Color, Qt::black);
    const QColor paper = colourOr(prop.Color, Qt::white);
    lexer.setDefaultFont(font);
    lexer.setDefaultColor(fore);
    lexer.setDefaultPaper(paper);
    // Only the first bracket pair gives the bracket style and rules; an empty list acts as one
    // pair of C comment marks.
    const TqvMemoBracket bracket = prop.View.Brackets.empty() ? TqvMemoBracket{u"/*"_s, u"*/"_s} : prop.View.Brackets.front();
    const TqvMemoColorClass& comment = prop.View.Colors[ccComment];
    // The default style's class is not visible, so it takes the plain text and paper colours. The
    // bracket style mixes two sources: its colours come from the bracket pair, its visibility,
    // bold and underline from the comment class.
    const std::pair<int, TqvMemoColorClass> styles[] = {
        {L::stDefault, {false}},
        {L::stComment, comment},
        {L::stStr, prop.View.Colors[ccStr]},
        {L::stSymbol, prop.View.Colors[ccSymbol]},
        {L::stInt, prop.View.Colors[ccInt]},
        {L::stReserve, prop.View.Colors[ccReserve]},
        {L::stBracket, {comment.Visible, bracket.ItemColor, bracket.ItemBkColor, comment.Bold, comment.Underline}},
    };
    for (const auto& [style, cls] : styles) {
        QFont f = font;
        // A class that is not visible is still lexed, but looks like ordinary text: no bold, no
        // underline, default colours.
        f.setBold(cls.Visible && cls.Bold);
        f.setUnderline(cls.Visible && cls.Underline);
        lexer.setFont(f, style);
        lexer.setColor(cls.Visible ? colourOr(cls.Color, fore) : fore, style);
        lexer.setPaper(cls.Visible ? colourOr(cls.BkColor, paper) : paper, style);
        lexer.setEolFill(false, style);
    }
    lexer.setReserveWords(prop.ReserveWordList);
    lexer.setRules(prop.View.Commenter, prop.View.Quotation, prop.View.DoubleQuotation,
                   bracket.LeftBracket.isEmpty() ? u"/*"_s : bracket.LeftBracket,
                   bracket.RightBracket.isEmpty() ? u"*/"_s : bracket.RightBracket);
}

void mapIndicators(const TqvMemoProp& prop, TqvMemo& memo)
{
    const TqvMemoColorClass& hit = prop.View.Colors[ccHit];
    memo.SendScintilla(Sci::SCI_INDICSETSTYLE, TqvMemo::kHitBackIndicator, Sci::INDIC_STRAIGHTBOX);
    memo.SendScintilla(Sci::SCI_INDICSETUNDER, TqvMemo::kHitBackIndicator, 1);
    // Without a background colour both alphas are 0, so the box draws nothing; otherwise it is
    // opaque and lies under the text.
    memo.SendScintilla(Sci::SCI_INDICSETALPHA, TqvMemo::kHitBackIndicator, hit.BkColor == kColorNone ? 0 : 255);
    memo.SendScintilla(Sci::SCI_INDICSETOUTLINEALPHA, TqvMemo::kHitBackIndicator, hit.BkColor == kColorNone ? 0 : 255);
    memo.setIndicatorForegroundColor(colourOr(hit.BkColor, Qt::transparent), TqvMemo::kHitBackIndicator);
    // Hiding the indicator leaves hit text in its lexer colour.
    memo.SendScintilla(Sci::SCI_INDICSETSTYLE, TqvMemo::kHitForeIndicator,
                       hit.Color == kColorNone ? Sci::INDIC_HIDDEN : Sci::INDIC_TEXTFORE);
    memo.setIndicatorForegroundColor(colourOr(hit.Color, Qt::black), TqvMemo::kHitForeIndicator);
    const TqvMemoMark& semi = prop.Marks.SemiSpaceMark;
    memo.SendScintilla(Sci::SCI_INDICSETSTYLE, TqvMemo::kSemiSpaceIndicator, Sci::INDIC_BOX);
    memo.setIndicatorForegroundColor(colourOr(semi.Color, Qt::gray), TqvMemo::kSemiSpaceIndicator);
}

void mapBarsAndCaret(const TqvMemoProp& prop, TqvMemo& memo)
{
    const TqvMemoLeftbar& bar = prop.Leftbar;
    memo.setMarginsForegroundColor(colourOr(bar.Color, Qt::black));
    memo.setMarginsBackgroundColor(colourOr(bar.BkColor, Qt::lightGray));
    memo.setMarginsFont(EditorFont(prop));
    // Scintilla's own line numbers start at 1 and have no leading zeros, so either option needs a
    // margin filled with text instead.
    memo.setMarginType(0, bar.ZeroBase || bar.ZeroLead ? QsciScintilla::TextMarginRightJustified
                                                       : QsciScintilla::NumberMargin);
    memo.SendScintilla(Sci::SCI_SETMARGINLEFT, 0, std::max(0, prop.Margin.Left));
    memo.SendScintilla(Sci::SCI_SETEXTRADESCENT, std::max(0, prop.Margin.Line));

    const TqvMemoCaret& caret = prop.Caret;
    memo.setAutoIndent(caret.AutoIndent);
    memo.setBackspaceUnindents(caret.BackSpaceUnIndent);
    memo.setTabIndents(caret.TabIndent);
    memo.setIndentationsUseTabs(!caret.SoftTab);
    memo.setTabWidth(std::max(1, caret.TabSpaceCount));
    // Zero makes Scintilla indent by the tab width set just above.
    memo.setIndentationWidth(0);
    // Rectangular selections may pass the line end in either case; FreeCaret lets the caret go
    // there too.
    memo.SendScintilla(Sci::SCI_SETVIRTUALSPACEOPTIONS,
                       Sci::SCVS_RECTANGULARSELECTION | (caret.FreeCaret ? Sci::SCVS_USERACCESSIBLE : 0));

    const TqvMemoMarks& marks = prop.Marks;
    // Scintilla has one switch and one colour for blanks, so either mark turns it on, and the
    // space mark's colour wins when both are visible.
    const bool blanks = marks.SpaceMark.Visible || marks.TabMark.Visible;
    memo.setWhitespaceVisibility(blanks ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
    memo.setWhitespaceForegroundColor(
        colourOr(marks.SpaceMark.Visible ? marks.SpaceMark.Color : marks.TabMark.Color, Qt::lightGray));
    memo.SendScintilla(Sci::SCI_SETTABDRAWMODE, Sci::SCTD_LONGARROW);

    memo.setWrapMode(prop.WordWrap ? QsciScintilla::WrapCharacter : QsciScintilla::WrapNone);
    memo.SendScintilla(Sci::SCI_SETHSCROLLBAR, prop.HorzScrollBar);
    memo.SendScintilla(Sci::SCI_SETVSCROLLBAR, prop.VertScrollBar);
}

}   // namespace

void MapMemoProp(const TqvMemoProp& prop, TqvMemo& memo)
{
    // The memo must have its lexer before this is called.
    TqvMemoLexer& lexer = *memo.Lexer();
    mapColouring(prop, lexer);
    // Attaching again puts every style on the editor and restyles what is shown.
    memo.setLexer(nullptr);
    memo.setLexer(&lexer);
    const TqvMemoColorClass& sel = prop.View.Colors[ccSelect];
    if (sel.Visible) {
        memo.setSelectionForegroundColor(colourOr(sel.Color, Qt::white));
        memo.setSelectionBackgroundColor(colourOr(sel.BkColor, Qt::darkBlue));
    } else {
        // Resetting removes colours that an earlier call may have set.
        memo.resetSelectionForegroundColor();
        memo.resetSelectionBackgroundColor();
    }
    memo.setCaretForegroundColor(colourOr(prop.Font.Color, Qt::black));
    mapIndicators(prop, memo);
    // Runs after the lexer is attached, because the margins' colours and font live in a Scintilla
    // style, and attaching rewrites styles.
    mapBarsAndCaret(prop, memo);
}

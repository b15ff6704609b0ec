// The comment check's rules: which script lines are listed, the numbers the source page
// shows for them, the coloured runs of a row, and the rows of a program.
#include "operations/fcomment_model.h"
#include "support/qvtest.h"

namespace fcomment_model_test {

using namespace Qt::StringLiterals;

namespace {

// Reduces the scan result to its line indexes in the order returned, so a comparison with a plain
// vector checks which lines are listed and also their order.
std::vector<int> listedIndexes(const QStringList& lines)
{
    std::vector<int> out;
    for (const CommentLine& line : scanComments(lines))
        out.push_back(line.index);
    return out;
}

} // namespace

TEST(CommentScan, ListsTheLinesHoldingComments)
{
    struct Case {
        const char* why;
        QStringList lines;
        std::vector<int> listed;
    };
    const Case cases[] = {
        {"a -- inside a string is no comment", {u"select 'a--b'"_s}, {}},
        {"a -- inside a quoted name is no comment", {u"select 1 as \"x--y\""_s}, {}},
        {"code then -- on one line", {u"select 1 -- one"_s, u"select 2"_s}, {0}},
        {"Japanese text before --", {u"select N'値' 日本語-- コメント"_s}, {0}},
        {"a block over lines 5 to 8 lists each of them",
         {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"x /* open"_s, u"inside"_s, u""_s, u"end */ y"_s, u"z"_s},
         {4, 5, 6, 7}},
        {"-- inside a block opens nothing after it closes",
         {u"/* a -- b */"_s, u"select 1"_s}, {0}},
        {"a string over two lines hides -- on the second", {u"select 'one"_s, u"two -- not'"_s, u"x"_s}, {}},
        {"a line comment ends with its line", {u"-- a 'quote"_s, u"select 1"_s}, {0}},
        {"a closing */ alone in normal state is no mark", {u"select 2 */ 1"_s}, {}},
        {"the second character of a mark is not read again", {u"/*/ still open"_s, u"x"_s}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(listedIndexes(c.lines), c.listed);
    }
}

// A line comment's state is dropped only when the next line is read, and the start state is
// recorded before that. So the line after "x -- a" reports Line, not Normal.
TEST(CommentScan, StartStateIsTheOneBeforeTheLineCommentReset)
{
    // The fourth line opens a string and holds no comment, so it is left out: five lines give four
    // entries, and the last entry has index 4. It starts in Single, and its -- counts because the
    // quote closes first.
    const std::vector<CommentLine> lines =
        scanComments({u"x -- a"_s, u"/* b"_s, u"c */"_s, u"'s"_s, u"t' -- d"_s});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].startState, CommentState::Normal);
    EXPECT_EQ(lines[1].startState, CommentState::Line);
    EXPECT_EQ(lines[2].startState, CommentState::Block);
    EXPECT_EQ(lines[3].index, 4);
    EXPECT_EQ(lines[3].startState, CommentState::Single);
}

TEST(CommentScan, ScriptLinesEndAtAnyLineBreakAndAtZero)
{
    // CR LF counts as one break, a lone LF or CR as one each, and the break at the very end adds
    // no empty line.
    EXPECT_EQ(commentScriptLines(u"a\r\nb\nc\rd\r\n"), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(commentScriptLines(u"a\r\n\r\nb"), (QStringList{u"a"_s, u""_s, u"b"_s}));
    // The length of 7 puts the zero character and the text after it inside the view, so it is the
    // function that has to cut there.
    EXPECT_EQ(commentScriptLines(QStringView(u"a\nb\0c\nd", 7)), (QStringList{u"a"_s, u"b"_s}));
}

// The head is a use line directly followed by a go line, in upper or lower case, with blanks
// allowed after go. A use line without go is not enough.
TEST(CommentNumbering, FollowsTheSourcePageHead)
{
    EXPECT_FALSE(hasUseHead({u"create procedure p as"_s, u"go"_s}));
    EXPECT_TRUE(hasUseHead({u"use [Sales]"_s, u"go"_s, u"create procedure p as"_s}));
    EXPECT_TRUE(hasUseHead({u"USE Sales"_s, u"GO  "_s}));
    EXPECT_FALSE(hasUseHead({u"use [Sales]"_s, u"create procedure p as"_s}));
    struct Case {
        bool head;
        bool zeroBase;
        int number;
    };
    // All cases number index 4. Without a head in the script the page adds two lines above it, so
    // the number is 4 + 2 + 1 = 7. A script that brings its own head gives 4 + 1 = 5. Counting
    // from 0 takes one off either result.
    const Case cases[] = {{false, false, 7}, {false, true, 6}, {true, false, 5}, {true, true, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(commentLineNumber(4, c.head, c.zeroBase), c.number) << c.head << c.zeroBase;
}

// Runs of one colour are joined, and a comment's run includes its marks. A start state of Line
// paints as Normal does, since that comment ended with its own line. Text behind a line break is
// in no run. The notices get their colour from their text alone, as the call passes nothing else
// that could tell them from code.
TEST(CommentPaint, ColoursCommentsAndHidesMarksInStrings)
{
    using C = CommentColour;
    struct Case {
        const char* why;
        QString line;
        CommentState start;
        std::vector<PaintSegment> runs;
    };
    const Case cases[] = {
        {"code then a line comment", u"select 1 -- one"_s, CommentState::Normal,
         {{u"select 1 "_s, C::Text}, {u"-- one"_s, C::Comment}}},
        {"a block in the middle", u"a /* b */ c"_s, CommentState::Normal,
         {{u"a "_s, C::Text}, {u"/* b */"_s, C::Comment}, {u" c"_s, C::Text}}},
        {"a row starting in a block is green up to */", u"end */ y -- z"_s, CommentState::Block,
         {{u"end */"_s, C::Comment}, {u" y "_s, C::Text}, {u"-- z"_s, C::Comment}}},
        {"a row inside a block is green from its first character", u"inside"_s, CommentState::Block,
         {{u"inside"_s, C::Comment}}},
        {"quotes hide the marks", u"'a--b' \"c/*\" -- d"_s, CommentState::Normal,
         {{u"'a--b' \"c/*\" "_s, C::Text}, {u"-- d"_s, C::Comment}}},
        {"a string carried in from the line before", u"x -- y' -- z"_s, CommentState::Single,
         {{u"x -- y' "_s, C::Text}, {u"-- z"_s, C::Comment}}},
        {"a line comment's row starts normal", u"a -- b"_s, CommentState::Line,
         {{u"a "_s, C::Text}, {u"-- b"_s, C::Comment}}},
        {"CR and LF end the line", u"a -- b\r\nc"_s, CommentState::Normal,
         {{u"a "_s, C::Text}, {u"-- b"_s, C::Comment}}},
        {"the notice is one red run", noCommentsText(), CommentState::Normal, {{noCommentsText(), C::Message}}},
        {"the script failure notice too", noScriptText(), CommentState::Normal, {{noScriptText(), C::Message}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(paintSegments(c.line, c.start, 4), c.runs);
    }
}

// A tab becomes blanks up to the next multiple of the tab size, and at least one. With size 4,
// "ab" leaves two blanks, while "abcd" already stands on a stop and gets four more to reach column
// 8.
TEST(CommentPaint, TabsStopAtTheTabSizeCountingWideCharactersTwice)
{
    using C = CommentColour;
    struct Case {
        QString line;
        int tabSize;
        QString shown;
    };
    const Case cases[] = {
        {u"\tx"_s, 4, u"    x"_s},
        {u"ab\tx"_s, 4, u"ab  x"_s},
        {u"abcd\tx"_s, 4, u"abcd    x"_s},
        {u"日\tx"_s, 4, u"日  x"_s},          // 日 takes columns 0 and 1
        {u"日本\tx"_s, 4, u"日本    x"_s},    // four columns: the next stop is 8
        {u"ｱ\tx"_s, 4, u"ｱ   x"_s},           // half-width katakana is one column
        {u"a\tb"_s, 8, u"a       b"_s},
    };
    for (const Case& c : cases) {
        const std::vector<PaintSegment> runs = paintSegments(c.line, CommentState::Normal, c.tabSize);
        ASSERT_EQ(runs.size(), 1u) << c.line.toStdString();
        EXPECT_EQ(runs[0], (PaintSegment{c.shown, C::Text})) << c.line.toStdString();
    }
    // The column count runs on across the change of colour: two wide characters take four columns
    // and the dashes two, so the tab fills columns 6 and 7. Its blanks belong to the comment run.
    const std::vector<PaintSegment> green = paintSegments(u"日本--\tx"_s, CommentState::Normal, 4);
    EXPECT_EQ(green, (std::vector<PaintSegment>{{u"日本"_s, C::Text}, {u"--  x"_s, C::Comment}}));
}

TEST(CommentRows, ProgramOnItsFirstRowAndANoticeWithoutComments)
{
    const CommentProgram program{u"p"_s, 51, u"Sales"_s, u"dbo"_s, u"プロシージャ"_s};
    // The script has no use head, so the comments at indexes 1, 2 and 3 are numbered 4, 5 and 6.
    // The name and type stand only on the first row; programIndex, here 3 as passed in, still ties
    // the later rows to their program.
    const std::vector<CommentRow> rows = commentRows(
        program, 3, {true, u"create procedure p as\r\n-- one\r\nselect 1 /* two\r\n*/\r\n"_s, {}}, false);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].program, u"p"_s);
    EXPECT_EQ(rows[0].typeName, u"プロシージャ"_s);
    EXPECT_EQ(rows[0].lineNumber, u"4"_s);
    EXPECT_EQ(rows[0].text, u"-- one"_s);
    EXPECT_TRUE(rows[1].program.isEmpty());
    EXPECT_TRUE(rows[1].typeName.isEmpty());
    EXPECT_EQ(rows[2].lineNumber, u"6"_s);
    EXPECT_EQ(rows[2].startState, CommentState::Block);
    EXPECT_EQ(rows[2].programIndex, 3);

    // A program without comments still gets one row, with a dash for the number, so it does not
    // vanish from the list.
    const std::vector<CommentRow> none = commentRows(program, 0, {true, u"select 1\r\n"_s, {}}, false);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].program, u"p"_s);
    EXPECT_EQ(none[0].lineNumber, u"-"_s);
    EXPECT_EQ(none[0].text, noCommentsText());
    EXPECT_TRUE(none[0].toolTip.isEmpty());

    // A failed script gives a single row as well, but with its own notice and with the error text
    // as the tool tip.
    const std::vector<CommentRow> failed = commentRows(program, 0, {false, {}, u"権限がありません"_s}, false);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].program, u"p"_s);
    EXPECT_EQ(failed[0].lineNumber, u"-"_s);
    EXPECT_EQ(failed[0].text, noScriptText());
    EXPECT_EQ(failed[0].toolTip, u"権限がありません"_s);
}

} // namespace fcomment_model_test

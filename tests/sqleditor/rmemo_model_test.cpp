// The editor frame's widget-free rules: editor columns, save-as names, palette width, drops.
#include "sqleditor/rmemo_model.h"

#include "support/qvtest.h"

namespace rmemo_model_test {

using namespace Qt::StringLiterals;

TEST(TfraMemoModel, StrByteLengthCountsEditorColumns)
{
    struct Case {
        const char* why;
        QString text;
        int tabWidth;
        int columns;
    };
    // The columns are neither characters nor bytes: "ab\tc" at tab width 8 gives 1 + 1 + 8 + 1 =
    // 11, where a tab stop would give 9, and "𠀋x" gives 2 for the whole surrogate pair and 1 for
    // x.
    const Case cases[] = {
        {"ASCII letter", u"A"_s, 4, 1},
        {"hiragana", u"あ"_s, 4, 2},
        {"half-width katakana is one byte in CP932 only", u"ｱ"_s, 4, 2},
        {"tab counts the tab width", u"\t"_s, 4, 4},
        {"tab counts the full width wherever it stands", u"ab\tc"_s, 8, 11},
        {"Latin-1 letter is two bytes in UTF-8", u"é"_s, 4, 2},
        {"a character outside the BMP counts once", u"𠀋x"_s, 4, 3},
        {"empty", QString(), 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(StrByteLength(c.text, c.tabWidth), c.columns);
    }
}

TEST(TfraMemoModel, ColToCharFindsTheCharacterAtAColumn)
{
    const QString line = u"aあ\tb"_s;   // columns: a 0, あ 1-2, tab 3-6, b 7
    // The line is 1 + 2 + 4 + 1 = 8 columns wide. Column 2 is the second half of あ and still gives
    // index 1, column 6 is the tab's last and gives 2; from column 8 on the answer stays at the
    // line's length, 4.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {6, 2}, {7, 3}, {8, 4}, {40, 4}};
    for (const auto& [col, index] : cases) {
        SCOPED_TRACE(col);
        EXPECT_EQ(ColToChar(line, col, 4), index);
    }
}

TEST(TfraMemoModel, DefaultFileNameFollowsTheHostWindow)
{
    struct Case {
        const char* why;
        int objType;
        QString schema, name, file;
    };
    // The type decides before the names do: a user loses its schema, while the SQL window and the
    // login get Script.sql although they have a name. The slash is dropped, not replaced, so a/b
    // becomes ab.
    const Case cases[] = {
        {"table window", 45, u"dbo"_s, u"T1"_s, u"dbo.T1.sql"_s},
        {"new table, empty name", 45, u"dbo"_s, QString(), u"Script.sql"_s},
        {"procedure without schema", 51, QString(), u"P"_s, u"P.sql"_s},
        {"constraint", 66, u"s"_s, u"CK_A"_s, u"s.CK_A.sql"_s},
        {"user has no schema part", 3, u"dbo"_s, u"u1"_s, u"u1.sql"_s},
        {"file group", 69, QString(), u"PRIMARY"_s, u"PRIMARY.sql"_s},
        {"SQL window", 0, u"dbo"_s, u"x"_s, u"Script.sql"_s},
        {"login", 2, QString(), u"sa"_s, u"Script.sql"_s},
        {"a slash in a name never makes a folder", 47, u"dbo"_s, u"a/b"_s, u"dbo.ab.sql"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(MemoDefaultFileName(c.objType, c.schema, c.name), c.file);
    }
}

TEST(TfraMemoModel, SaveNameGetsTheFilterExtensionUnlessItHasAKnownOne)
{
    struct Case {
        QString chosen;
        int filter;
        QString saved;
    };
    // An extension is added, not exchanged: report.xyz becomes report.xyz.sql. A known one wins
    // over the filter and is matched without regard to case, so .TXT stays under filter 0.
    const Case cases[] = {
        {u"/d/report"_s, 1, u"/d/report.txt"_s},      {u"/d/report"_s, 0, u"/d/report.sql"_s},
        {u"/d/report"_s, 2, u"/d/report.sql"_s},      {u"/d/report.sql"_s, 1, u"/d/report.sql"_s},
        {u"/d/report.xyz"_s, 0, u"/d/report.xyz.sql"_s}, {u"/d/report.TXT"_s, 0, u"/d/report.TXT"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString() + " filter " + std::to_string(c.filter));
        EXPECT_EQ(MemoSaveFileName(c.chosen, c.filter), c.saved);
    }
    // The filter numbers above are positions in this list: 0 and 2 add .sql, 1 adds .txt.
    EXPECT_EQ(MemoSaveFilters(),
              (QStringList{u"SQLファイル(*.sql)"_s, u"テキストファイル(*.txt)"_s, u"すべてのファイル(*.*)"_s}));
}

TEST(TfraMemoModel, PaletteOpensAtItsLastWidthWhileThatFits)
{
    // The first number is the last width, the second the frame's. The fallback is 300 even in a
    // frame of 250, so the result can exceed the frame.
    EXPECT_EQ(PaletteShowWidth(320, 250), 300) << "wider than the frame";
    EXPECT_EQ(PaletteShowWidth(320, 800), 320);
    EXPECT_EQ(PaletteShowWidth(250, 250), 250);
    EXPECT_EQ(PaletteShowWidth(99, 800), 300) << "too narrow to use";
    EXPECT_EQ(PaletteShowWidth(100, 800), 100);
    EXPECT_EQ(PaletteShowWidth(0, 800), 300) << "never shown before";
}

TEST(TfraMemoModel, DropReplacesOnlyStrictlyInsideTheSelection)
{
    const MemoSpan oneRow{2, 3, 2, 6};
    // Start row and position, then end row and position. On row 2, between the ends, any position
    // is inside; on row 1 it has to lie after 4 and on row 3 before 2.
    const MemoSpan rows{1, 4, 3, 2};
    struct Case {
        const char* why;
        const MemoSpan& span;
        int row, pos;
        bool inside;
    };
    const Case cases[] = {
        {"on the start", oneRow, 2, 3, false}, {"inside", oneRow, 2, 4, true},
        {"on the end", oneRow, 2, 6, false},   {"other row", oneRow, 1, 4, false},
        {"first row on the start", rows, 1, 4, false}, {"first row after the start", rows, 1, 9, true},
        {"middle row at its start", rows, 2, 0, true},  {"last row before the end", rows, 3, 1, true},
        {"last row on the end", rows, 3, 2, false},     {"after the last row", rows, 4, 0, false},
        {"first row before the start", rows, 1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DropInSelection(c.span, c.row, c.pos), c.inside);
    }
}

TEST(TfraMemoModel, DropPadsShortLinesAndInsertsAtTheColumnOtherwise)
{
    struct Case {
        const char* why;
        QString line;
        int col;
        QString result;
        int charPos;
    };
    // charPos is the index of X in the result, not its column. For "\t" and column 6 the line is 4
    // columns wide, so two blanks are added and X stands at 1 + 2 = 3; column 1 falls within あ, so
    // X goes in front of it, at 0.
    const Case cases[] = {
        {"right of a short line: padded to the column", u"ab"_s, 5, u"ab   X"_s, 5},
        {"just at the end", u"ab"_s, 2, u"abX"_s, 2},
        {"inside", u"abcd"_s, 2, u"abXcd"_s, 2},
        {"a wide character counts two columns", u"あb"_s, 2, u"あXb"_s, 1},
        {"inside a wide character: before it", u"あb"_s, 1, u"Xあb"_s, 0},
        {"after a tab", u"\tb"_s, 4, u"\tXb"_s, 1},
        {"past a line with a tab", u"\t"_s, 6, u"\t  X"_s, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DropIntoLine(c.line, c.col, u"X"_s, 4), c.result);
        EXPECT_EQ(DropCharPos(c.line, c.col, 4), c.charPos);
    }
}

} // namespace rmemo_model_test

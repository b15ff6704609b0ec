/*
 * Drives the SQL editor widget, its lexer and its search and replace dialogs as a user or calling
 * code would, then reads the result back, often through raw Scintilla messages. Positions in those
 * messages are UTF-8 byte offsets, not characters. Modal dialogs block their caller, so a test
 * arms whenModal with a handler first and only then makes the call that opens the dialog. Text
 * change signals may arrive after the edit, so tests run processEvents before they count them.
 * Colouring is done on demand, by an explicit request or by painting with grab().
 */
#include "controls/qvmemo.h"

#include "controls/hreplfm.h"
#include "controls/hschfm.h"
#include "controls/qvmemo_lexer.h"
#include "core/qvsub_keywords.h"
#include "core/qvsub_reserve.h"
#include "core/qvsub_settings_test.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <string>

namespace qvmemo_test {

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;
using L = TqvMemoLexer;

// Both from and the expected match count UTF-8 bytes; the match is a start and a length, and {}
// means nothing was found.
struct FindCase {
    const char* why;
    std::string text;
    qsizetype from;
    QString value;
    TSearchOptions options;
    TextMatch expected;
};

TEST(FindText, FindsByTheDialogOptions)
{
    // Searching down, a match must start at or after from; searching up, it must end at or before
    // it. With "xx abc abc" and from 9 the second abc ends at 10, so the first one at 3 is the
    // answer. Skipped breaks and blanks count in the length: "se", CR LF, two blanks and "lect"
    // make 10. In the Japanese text the first four characters take 12 bytes and the blank one
    // more, which puts the second name at 13 with a length of 6.
    const FindCase cases[] = {
        {"down from the start", "xx abc abc", 0, u"abc"_s, sfrDown, {3, 3}},
        {"down continues after from", "xx abc abc", 4, u"abc"_s, sfrDown, {7, 3}},
        {"up ends at or before from", "xx abc abc", 9, u"abc"_s, 0, {3, 3}},
        {"up from the end", "xx abc abc", 10, u"abc"_s, 0, {7, 3}},
        {"letter case ignored", "SELECT x", 0, u"select"_s, sfrDown, {0, 6}},
        {"letter case kept", "SELECT select", 0, u"select"_s, sfrDown | sfrMatchCase, {7, 6}},
        {"whole word skips parts", "abcd abc", 0, u"abc"_s, sfrDown | sfrWholeWord, {5, 3}},
        {"whole word: underscore is a word letter", "a_abc abc_ abc", 0, u"abc"_s, sfrDown | sfrWholeWord, {11, 3}},
        {"line breaks and blanks skipped", "se\r\n  lect", 0, u"select"_s, sfrDown | sfrIncludeCRLF | sfrIncludeSpace,
         {0, 10}},
        {"the value's own blanks are ignored too", "ab", 0, u"a b"_s, sfrDown | sfrIncludeCRLF | sfrIncludeSpace,
         {0, 2}},
        {"without the option a break does not match", "se\nlect", 0, u"select"_s, sfrDown, {}},
        {"multi-byte text, byte offsets", "表の名前 名前", 12, u"名前"_s, sfrDown, {13, 6}},
        {"full-width letters fold", "ＡＢＣ", 0, u"ａｂｃ"_s, sfrDown, {0, 9}},
        {"empty value finds nothing", "abc", 0, QString(), sfrDown, {}},
        {"nothing after from", "abc", 1, u"abc"_s, sfrDown, {}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FindText(c.text, c.from, c.value, c.options), c.expected);
    }
}

class MemoTest : public SettingsUnitTest {
protected:
    void SetUp() override
    {
        SettingsUnitTest::SetUp();
        memo = std::make_unique<TqvMemo>();
        memo->resize(600, 400);
    }
    void TearDown() override
    {
        // The editor goes before the base fixture is taken down, the reverse of the order in
        // SetUp.
        memo.reset();
        SettingsUnitTest::TearDown();
    }
    void setText(const QString& text) { memo->setText(text); }
    int styleAt(int line, int index)
    {
        // The index is added to the line's start in bytes, so a full-width character before the
        // wanted place counts as three.
        return int(memo->SendScintilla(Sci::SCI_GETSTYLEAT, memo->SendScintilla(Sci::SCI_POSITIONFROMLINE, line) + index));
    }
    // An end of -1 means the end of the document. A widget that is not painted would otherwise
    // keep its text unstyled.
    void colourAll() { memo->SendScintilla(Sci::SCI_COLOURISE, 0, -1); }
    // The caret at character col of row, nothing selected.
    void caretAt(int row, int col) { memo->SetSelIndex(row, col); }
    int caretLine()
    {
        int line = 0, index = 0;
        memo->getCursorPosition(&line, &index);
        return line;
    }

    std::unique_ptr<TqvMemo> memo;
};

// Answers the next message box and keeps its text.
void answerMessage(QString& text)
{
    // This only arms the answer. It must be called before the code that opens the box, and the
    // string passed in must still exist when the box appears, because the handler holds a
    // reference to it.
    whenModal<TqvMsgDialog>([&text](TqvMsgDialog& box) {
        text = box.message();
        box.reject();
    });
}

TEST_F(MemoTest, ColoursWordsCommentsStringsNumbersAndSymbols)
{
    TqvMemoProp prop;
    prop.ReserveWordList = {u"FROM"_s, u"select"_s};
    memo->AssignProp(prop);
    // The first quote is at 10 and the doubled pair at 13 and 14, so index 14 tests a quote that
    // must not end the string. The comment mark follows at 18. The block opened at 7 in the second
    // line closes at 4 and 5 in the third, which leaves the word at 7 and the number at 13 to be
    // styled normally.
    setText(u"Select a, 'it''s' -- note\nfrom t /* one\ntwo */ where 12"_s);
    colourAll();
    EXPECT_EQ(styleAt(0, 0), L::stReserve) << "compared without letter case";
    EXPECT_EQ(styleAt(0, 7), L::stDefault);
    EXPECT_EQ(styleAt(0, 8), L::stSymbol);
    EXPECT_EQ(styleAt(0, 10), L::stStr);
    EXPECT_EQ(styleAt(0, 14), L::stStr) << "a doubled quote stays inside the string";
    EXPECT_EQ(styleAt(0, 18), L::stComment);
    EXPECT_EQ(styleAt(1, 0), L::stReserve);
    EXPECT_EQ(styleAt(1, 7), L::stBracket);
    EXPECT_EQ(styleAt(2, 0), L::stBracket) << "the block goes on over the line break";
    EXPECT_EQ(styleAt(2, 7), L::stDefault) << "where: not in the list";
    EXPECT_EQ(styleAt(2, 13), L::stInt);

    setText(u"x　from"_s);   // a full-width blank separates words too
    colourAll();
    // The x is byte 0 and the full-width blank takes bytes 1 to 3, so the word starts at 4.
    EXPECT_EQ(styleAt(0, 4), L::stReserve);
}

TEST_F(MemoTest, AListMarkedQvltsTestsTheExtendedToken)
{
    // The two numbers are the start and end of the plain word, here STATS at 6 to 11. The token
    // grows left over "dbo." and right over " (1)-a" until the comma stops it.
    EXPECT_EQ(TqvMemoLexer::extendedToken("x dbo.STATS (1)-a, y", 6, 11), QByteArray("dbo.STATS (1)-a"));
    EXPECT_EQ(TqvMemoLexer::extendedToken("COUNT0", 0, 5), QByteArray("COUNT")) << "0 is not taken";
    TqvMemoProp prop;
    // The QVLTS prefix on the first entry switches the lexer to extended tokens. The prefix is not
    // part of what is compared: "QVLTSstats(1)" matches stats(1) in the text.
    prop.ReserveWordList = {u"QVLTSstats(1)"_s, u"QVLTSselect"_s};
    memo->AssignProp(prop);
    EXPECT_TRUE(memo->Lexer()->extendedTokens());
    // A blank followed by a letter continues the extended text, so "select" below is
    // tested as "select stats(1)" up to the comma.
    setText(u"stats(1), stats(2), select stats(1), select"_s);
    colourAll();
    // The commas separate four tokens, at 0, 10, 20 and 37. The second has another number and the
    // third is joined with what follows it, so only the first and last are in the list.
    EXPECT_EQ(styleAt(0, 0), L::stReserve);
    EXPECT_EQ(styleAt(0, 10), L::stDefault);
    EXPECT_EQ(styleAt(0, 20), L::stDefault);
    EXPECT_EQ(styleAt(0, 37), L::stReserve);

    prop.ReserveWordList = {u"select"_s, u"QVLTSstats(1)"_s};
    memo->AssignProp(prop);
    EXPECT_FALSE(memo->Lexer()->extendedTokens()) << "only the first entry switches";
}

TEST_F(MemoTest, AJumpFarAheadStylesWhatIsShownAndKnowsTheOpenComment)
{
    TqvMemoProp prop;
    prop.ReserveWordList = {u"select"_s};
    memo->AssignProp(prop);
    // Row 0 opens the block, rows 1 to 5000 lie inside it, row 5001 closes it and rows 5002 to
    // 10001 are ordinary code again. The last line end adds an empty row, which makes 10003 rows.
    QString text = u"/* open\n"_s;
    for (int i = 0; i < 5000; ++i)
        text += u"select 1\n"_s;
    text += u"*/\n"_s;
    for (int i = 0; i < 5000; ++i)
        text += u"select 2\n"_s;
    memo->show();
    setText(text);
    // Scrolling alone does not style anything; grab() paints the widget, and painting asks for the
    // styles of the rows on screen.
    const auto showAt = [this](int line) {
        memo->setFirstVisibleLine(line);
        memo->grab();
    };
    // Jumps from the top to the end without painting what lies between. The lexer still has to
    // find that the comment closed at row 5001, or the words here would be styled as a comment.
    showAt(memo->lines() - 5);
    EXPECT_EQ(styleAt(memo->lines() - 3, 0), L::stReserve);
    EXPECT_EQ(styleAt(7000, 0), L::stDefault) << "lines passed over are not styled";
    // Goes back into the part that was skipped. The state at its start must come from the rows
    // above, not from the code already styled further down.
    showAt(2000);
    EXPECT_EQ(styleAt(2010, 0), L::stBracket) << "a gap shown later starts inside the comment";
    showAt(4995);
    EXPECT_EQ(styleAt(5001, 0), L::stBracket) << "the closing line";
    EXPECT_EQ(styleAt(5010, 0), L::stReserve);
}

struct PassedOverCase {
    const char* why;
    QString commenter;
    QString passed;   // the line far above the screen
    int shownStyle;   // of a line after it, shown after a jump
};

TEST_F(MemoTest, LinesPassedOverLeaveTheStateTheyWouldWhenStyled)
{
    const PassedOverCase cases[] = {
        {"a block in a line comment", u"--"_s, u"x -- /* no"_s, L::stReserve},
        {"a block mark in a string", u"--"_s, u"x = 'it''s /* text' -- '"_s, L::stReserve},
        {"an open string", u"--"_s, u"x = 'open"_s, L::stStr},
        {"a comment right after a word", u"--"_s, u"a--b /*"_s, L::stReserve},
        {"a block after a number and a closed block", u"--"_s, u"1.5/*x*/ 'a' /* open"_s, L::stBracket},
        {"a comment mark that is a word letter is no comment inside a word", u"#"_s, u"a#b /* open"_s, L::stBracket},
        {"a comment mark that is a word letter starts one at a word", u"#"_s, u"#x /* no"_s, L::stReserve},
    };
    for (const PassedOverCase& c : cases) {
        SCOPED_TRACE(c.why);
        TqvMemoProp prop;
        prop.ReserveWordList = {u"select"_s};
        prop.View.Commenter = c.commenter;
        memo->AssignProp(prop);
        // The tested row is row 0 and the 3000 rows after it are alike, so what is shown near the
        // end depends on that first row alone.
        QString text = c.passed + u"\n"_s;
        for (int i = 0; i < 3000; ++i)
            text += u"select 1\n"_s;
        memo->show();
        setText(text);
        memo->setFirstVisibleLine(memo->lines() - 5);
        memo->grab();
        EXPECT_EQ(styleAt(memo->lines() - 3, 0), c.shownStyle);
        EXPECT_EQ(styleAt(1500, 0), L::stDefault) << "passed over, not styled";
    }
}

struct LoadCase {
    const char* why;
    QString around;   // its second character ends a slice
    int lineEnds;     // in around
};

TEST_F(MemoTest, ALargeTextLoadsWholeAcrossItsSlices)
{
    const qsizetype slice = TqvMemo::kLoadSlice;
    const LoadCase cases[] = {
        {"a CR LF", u"x\r\ny"_s, 1},
        {"a lone CR", u"x\ry"_s, 1},
        {"a character of two halves", u"x\U0001F600y"_s, 0},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Three-byte characters throughout, and the case across the end of the first slice
        // and of the second, which begins one character later than the first one would end.
        const QString filler = u"受注"_s.repeated(slice);
        // Puts x at index slice - 2 and the second character of the case at slice - 1, the last
        // place in the first slice. A cut there would part CR from LF, or one half of a surrogate
        // pair from the other.
        QString text = filler.left(slice - 2) + c.around;
        // Fills up to 2 * slice - 1 characters before the case is added, so its second character
        // lands at index 2 * slice. That is the last place of a second slice that starts at slice
        // + 1.
        text += filler.left(2 * slice - 1 - text.size()) + c.around + u"\n"_s + filler.left(slice / 2);
        // Delivers what is still pending from the round before, so that the counter sees this load
        // only.
        QCoreApplication::processEvents();
        int changes = 0;
        const auto counter = QObject::connect(memo.get(), &QsciScintilla::textChanged, [&changes] { ++changes; });
        memo->setText(text);
        QCoreApplication::processEvents();
        // The slot refers to a counter that belongs to this round; left connected, it would write
        // to a dead variable on the next load.
        QObject::disconnect(counter);
        EXPECT_EQ(changes, 1) << "one announcement for the whole load";
        EXPECT_EQ(memo->text(), text);
        EXPECT_EQ(memo->SendScintilla(Sci::SCI_GETLENGTH), text.toUtf8().size());
        // The case occurs twice, one more line end follows the second, and the last row has none:
        // CR LF gives 2 * 1 + 2 = 4 rows, the surrogate pair 2.
        EXPECT_EQ(memo->lines(), 2 * c.lineEnds + 2);
        EXPECT_EQ(memo->text(memo->lines() - 1), filler.left(slice / 2));
        EXPECT_FALSE(memo->isModified());
        EXPECT_FALSE(memo->isUndoAvailable());
    }
    memo->setText(u"short"_s);
    EXPECT_EQ(memo->text(), u"short"_s) << "a smaller text after a large one";
    EXPECT_EQ(memo->lines(), 1);
}

TEST_F(MemoTest, ATextOfAboutTheSameSizeReplacesTheOldOneWhole)
{
    TqvMemoProp prop;
    prop.ReserveWordList = {u"select"_s};
    memo->AssignProp(prop);
    memo->show();
    // Old and new text are both long and of similar size, so that a load which reuses what is
    // already there would show leftovers. Styles, marks, highlights, selection and scroll position
    // are set up on the old text for that purpose.
    QString before;
    for (int i = 0; i < 8000; ++i)
        before += u"where x = 'a' -- %1\r\n"_s.arg(i);
    setText(before);
    // Marks, a highlighted word, a box selection and a scroll on the old text.
    caretAt(7000, 0);
    memo->SetRowMark();
    caretAt(10, 0);
    memo->SetRowMark();
    memo->SetHitText(u"where"_s);
    memo->setFirstVisibleLine(6990);
    memo->grab();
    // A box over eleven rows is a multiple selection in Scintilla, which the single caret expected
    // after the load has to replace.
    memo->SetSelectionMode(smBox);
    memo->setSelection(6995, 2, 7005, 6);

    QString after;
    for (int i = 0; i < 7000; ++i)
        after += u"select %1 /* x */\n"_s.arg(i);
    after += u"select\r"_s;   // a lone CR last, where the old text ended with CR LF
    QCoreApplication::processEvents();
    int changes = 0;
    QObject::connect(memo.get(), &QsciScintilla::textChanged, [&changes] { ++changes; });
    setText(after);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(memo->text(), after);
    // The 7000 numbered rows are followed by the one that ends in a lone CR and by the empty row
    // after it.
    EXPECT_EQ(memo->lines(), 7002);
    // The mask -1 asks for a marker of any number from row 0 on, and -1 as the answer means there
    // is none.
    EXPECT_EQ(memo->SendScintilla(Sci::SCI_MARKERNEXT, 0, -1L), -1) << "no row mark is left";
    const auto length = memo->SendScintilla(Sci::SCI_GETLENGTH);
    // The result is a bit set of the indicators at a position, so 0 means no highlight. Start,
    // middle and last byte are probed.
    for (const long at : {0L, long(length / 2), long(length - 1)})
        EXPECT_EQ(memo->SendScintilla(Sci::SCI_INDICATORALLONFOR, static_cast<unsigned long>(at)), 0) << at;
    EXPECT_EQ(memo->SendScintilla(Sci::SCI_GETSELECTIONS), 1);
    EXPECT_EQ(memo->SendScintilla(Sci::SCI_GETCURRENTPOS), 0);
    EXPECT_EQ(memo->SendScintilla(Sci::SCI_GETANCHOR), 0);
    EXPECT_EQ(memo->firstVisibleLine(), 0);
    EXPECT_FALSE(memo->isModified());
    EXPECT_FALSE(memo->isUndoAvailable());
    // The styles are read only after painting; before it the new text need not have been styled
    // yet.
    memo->grab();
    EXPECT_EQ(styleAt(0, 0), L::stReserve) << "coloured anew";
    EXPECT_EQ(styleAt(0, 9), L::stBracket);
}

TEST_F(MemoTest, EditsAreAnnouncedOnceAfterTheirEventAndKeepUndoAndTheModifiedFlag)
{
    setText(u"select 1"_s);
    EXPECT_FALSE(memo->isModified());
    EXPECT_FALSE(memo->isUndoAvailable()) << "a loaded text is not undone";
    // Clears announcements of the load, so that the counters start with the first key.
    QCoreApplication::processEvents();
    int changes = 0, lineChanges = 0;
    QObject::connect(memo.get(), &QsciScintilla::textChanged, [&changes] { ++changes; });
    QObject::connect(memo.get(), &QsciScintilla::linesChanged, [&lineChanges] { ++lineChanges; });

    // Puts the caret after the 1, the end of the row, so the typed x and the line break are
    // appended. The break goes in as CR LF.
    caretAt(0, 8);
    QTest::keyClick(memo.get(), Qt::Key_X);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lineChanges, 0);
    QTest::keyClick(memo.get(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(lineChanges, 1);
    EXPECT_EQ(memo->text(), u"select 1x\r\n"_s);
    EXPECT_TRUE(memo->isModified());
    EXPECT_TRUE(memo->isUndoAvailable());

    // Several edits in one turn of the event loop are one announcement.
    memo->undo();
    memo->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 3);
    // Undoing the x and the line break is announced as one change of the text and one of the row
    // count, although two undo steps were made.
    EXPECT_EQ(lineChanges, 2);
    EXPECT_EQ(memo->text(), u"select 1"_s);
    EXPECT_FALSE(memo->isModified());

    // A new text read in is announced before setText returns, once, and leaves nothing to
    // undo: a caller that loads and then marks itself unchanged must not hear of it later.
    memo->setText(u"a\nb"_s);
    // Checked before processEvents on purpose: the announcement must already have been made when
    // setText returns. The check after it shows that no second one was queued.
    EXPECT_EQ(changes, 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(lineChanges, 3);
    EXPECT_FALSE(memo->isModified());
    EXPECT_FALSE(memo->isUndoAvailable());
    memo->setReadOnly(true);
    memo->setText(u"c"_s);
    EXPECT_EQ(memo->text(), u"c"_s) << "a read-only editor still loads";
    EXPECT_TRUE(memo->isReadOnly());
}

TEST_F(MemoTest, WithoutAssistiveTechnologyTheAccessibleLeavesTheTextAlone)
{
    // The component's own accessible would count characters from the start of the text at
    // every caret move.
    ASSERT_FALSE(QAccessible::isActive());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    // The widget still reports itself as editable text, but offers no text interface through which
    // its contents could be counted.
    EXPECT_EQ(accessible->textInterface(), nullptr);
}

// Every command that asks for the selection (run, plan, adviser, search, comment, format)
// reads it here: what the editor holds at that moment, however the selection came and went.
TEST_F(MemoTest, TheSelectionIsWhatTheEditorHoldsNow)
{
    memo->show();
    memo->activateWindow();
    // Key events reach the editor as a user's would only once its window is active, so the test
    // waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(memo.get()));
    setText(u"select 1 as a\nselect 2 as b"_s);
    caretAt(0, 0);
    // The word in brackets keeps "nothing selected" apart from a selection that is an empty
    // string.
    const auto selected = [&] { return memo->hasSelectedText() ? memo->selectedText() : u"(none)"_s; };

    QTest::keyClick(memo.get(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(selected(), u"select 1 as a"_s) << "selected with the keys";
    QTest::keyClicks(memo.get(), u"select 3"_s);
    EXPECT_EQ(selected(), u"(none)"_s) << "typed over";
    memo->setSelection(1, 0, 1, 8);
    EXPECT_EQ(selected(), u"select 2"_s) << "selected by a command";
    QTest::keyClick(memo.get(), Qt::Key_Delete);
    EXPECT_EQ(selected(), u"(none)"_s) << "deleted";
    QTest::keyClick(memo.get(), Qt::Key_A, Qt::ControlModifier);
    // The first row was typed over with "select 3" and the second lost its first eight characters,
    // which leaves the blank in front of "as b".
    EXPECT_EQ(selected(), u"select 3\n as b"_s) << "all selected";
    QTest::keyClick(memo.get(), Qt::Key_Backspace);
    EXPECT_EQ(selected(), u"(none)"_s) << "taken away by a key";
    EXPECT_TRUE(memo->text().isEmpty());
}

TEST_F(MemoTest, SearchDialogTakesTheSelectionAndCancelRestoresTheText)
{
    setText(u"abc abc xyz"_s);
    memo->SearchValue = u"old"_s;
    // Selects the first "abc". The dialog must offer it instead of the stored "old", and
    // cancelling must bring "old" back.
    memo->SendScintilla(Sci::SCI_SETSEL, 0, 3);
    QString shown;
    whenModal<TfrmEditSearch>([&shown](TfrmEditSearch& dlg) {
        shown = dlg.cmbSearch->currentText();
        dlg.btnCancel->click();
    });
    memo->ShowSearchDialog();
    EXPECT_EQ(shown, u"abc"_s);
    EXPECT_EQ(memo->SearchValue, u"old"_s);

    // Nothing selected: cancelling empties the text, and F3 then finds and says nothing.
    caretAt(0, 0);
    memo->NotFindMsg = true;
    whenModal<TfrmEditSearch>([](TfrmEditSearch& dlg) { dlg.btnCancel->click(); });
    memo->ShowSearchDialog();
    EXPECT_EQ(memo->SearchValue, QString());
    // 7 is the result when nothing was found. NotFindMsg is on, so without the check for an empty
    // text a message box would open here and wait for an answer.
    EXPECT_EQ(memo->NextSearch(), 7);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MemoTest, SearchDialogFindsAndHighlightsOnlyWithoutCaseAndWord)
{
    setText(u"x ABC abc"_s);
    caretAt(0, 0);
    whenModal<TfrmEditSearch>([](TfrmEditSearch& dlg) {
        dlg.cmbSearch->setEditText(u"abc"_s);
        dlg.btnFindNext->click();
    });
    memo->ShowSearchDialog();
    EXPECT_EQ(memo->selectedText(), u"ABC"_s);
    EXPECT_EQ(memo->HitText(), u"abc"_s);
    // The highlight ignores letter case, so both ABC and abc are marked. Once a search asks for
    // matching case, the highlight is cleared, since it could mark words the search does not find.
    EXPECT_EQ(memo->ShownHits().size(), 2);
    EXPECT_TRUE(memo->SearchOptions & sfrDown);

    whenModal<TfrmEditSearch>([](TfrmEditSearch& dlg) {
        dlg.chkMatchCase->setChecked(true);
        dlg.btnFindNext->click();
    });
    memo->ShowSearchDialog();
    EXPECT_EQ(memo->HitText(), QString());
    EXPECT_TRUE(memo->SearchOptions & sfrMatchCase);
}

TEST_F(MemoTest, NextAndPreviousWrapOrSayNotFound)
{
    setText(u"abc 1 abc 2 abc"_s);
    memo->SearchValue = u"abc"_s;
    memo->Research = true;
    // The last abc starts at 12, so a search down from 13 has nothing ahead of it and must wrap.
    // The search up then starts at the first match and wraps the other way.
    caretAt(0, 13);   // inside the last one
    EXPECT_EQ(memo->NextSearch(), 6);
    EXPECT_EQ(memo->SendScintilla(Sci::SCI_GETSELECTIONSTART), 0) << "wrapped to the first";
    EXPECT_EQ(memo->PrevSearch(), 6);
    EXPECT_EQ(memo->SendScintilla(Sci::SCI_GETSELECTIONSTART), 12) << "wrapped to the last";

    // With Research off the search stops at the end of the text. From the match at 12 nothing
    // follows, so the message appears and the selection is left where it was.
    memo->Research = false;
    memo->NotFindMsg = true;
    QString message;
    answerMessage(message);
    EXPECT_EQ(memo->NextSearch(), 7);
    EXPECT_EQ(message, u"検索文字列  「abc」\nは見つかりませんでした。"_s) << "the box shows CR LF as one break";
    EXPECT_EQ(memo->SendScintilla(Sci::SCI_GETSELECTIONSTART), 12) << "the editor stays";
}

TEST_F(MemoTest, ReplaceAllContinuesAfterEachReplacementAndIsOneUndoStep)
{
    setText(u"a a"_s);
    QCoreApplication::processEvents();
    int changes = 0, lineChanges = 0;
    QObject::connect(memo.get(), &QsciScintilla::textChanged, [&changes] { ++changes; });
    QObject::connect(memo.get(), &QsciScintilla::linesChanged, [&lineChanges] { ++lineChanges; });
    // The replacement contains the search text. The search must go on behind what was just
    // inserted; starting inside it would find the new "aa" again and never finish.
    whenModal<TfrmEditReplace>([](TfrmEditReplace& dlg) {
        dlg.cmbSearch->setEditText(u"a"_s);
        dlg.cmbReplace->setEditText(u"aa"_s);
        dlg.btnAllReplace->click();
    });
    memo->ShowReplaceDialog();
    QCoreApplication::processEvents();
    EXPECT_EQ(memo->text(), u"aa aa"_s);
    EXPECT_EQ(changes, 1) << "the change is announced once, after the last hit";
    EXPECT_EQ(lineChanges, 0);
    // One undo has to take back both replacements.
    memo->undo();
    EXPECT_EQ(memo->text(), u"a a"_s);
    // Edits after it are announced again.
    changes = 0;
    memo->insert(u"x\ny"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lineChanges, 1);
    // Brings back "a a", which the last check of the test relies on.
    memo->undo();

    memo->NotFindMsg = true;
    int messages = 0;
    whenModal<TfrmEditReplace>([&messages](TfrmEditReplace& dlg) {
        dlg.cmbSearch->setEditText(u"zz"_s);
        dlg.chkNotFindMsg->setChecked(true);
        // The message box opens while the replace dialog is still handling its click, so its
        // handler is armed in here, just before that click.
        whenModal<TqvMsgDialog>([&messages](TqvMsgDialog& box) {
            ++messages;
            box.reject();
        });
        dlg.btnAllReplace->click();
    });
    memo->ShowReplaceDialog();
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(memo->text(), u"a a"_s);
}

TEST_F(MemoTest, ReplaceDialogTabsFromTheSearchTextToTheReplacement)
{
    // As a user fills the dialog: the search text, Tab, the replacement, すべて置換.
    setText(u"a b a"_s);
    QStringList path;
    whenModal<TfrmEditReplace>([&path](TfrmEditReplace& dlg) {
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        // The keys go to whatever widget has the focus when the dialog opens, so the test also
        // checks that typing starts in the search box.
        QWidget* start = QApplication::focusWidget();
        ASSERT_NE(start, nullptr);
        QTest::keyClicks(start, u"a"_s);
        QTest::keyClick(start, Qt::Key_Tab);
        // Collects the focused widget and its parents up to the dialog. It is used only in the
        // failure text, to show where Tab led.
        for (QWidget* w = QApplication::focusWidget(); w && w != &dlg; w = w->parentWidget())
            path << w->objectName() + u":"_s + QString::fromLatin1(w->metaObject()->className());
        // The text is typed into the widget Tab reached, without naming it; the result is right
        // only if that is the replacement box.
        QTest::keyClicks(QApplication::focusWidget(), u"x"_s);
        QTest::mouseClick(dlg.btnAllReplace, Qt::LeftButton);
    });
    memo->ShowReplaceDialog();
    EXPECT_EQ(memo->text(), u"x b x"_s) << "Tab reached: " << path.join(u" < "_s).toStdString();
}

TEST_F(MemoTest, ReplaceStepReplacesMatchesOnlyAndSelectsTheNext)
{
    setText(u"foo a a"_s);
    memo->SendScintilla(Sci::SCI_SETSEL, 0, 3);   // "foo", then the dialog's text becomes "a"
    int passes = 0;
    // Held in a std::function so that the handler can pass itself on: after a replacement the
    // dialog comes up again and needs a second answer.
    std::function<void(TfrmEditReplace&)> step = [&](TfrmEditReplace& dlg) {
        ++passes;
        if (passes == 1) {
            dlg.cmbSearch->setEditText(u"a"_s);
            dlg.cmbReplace->setEditText(u"b"_s);
        }
        // Armed before the click, because the click leads to the next dialog. The second pass does
        // not arm again and cancels, which ends the loop.
        if (passes <= 1)
            whenModal<TfrmEditReplace>(step);
        if (passes == 1)
            dlg.btnReplace->click();
        else
            dlg.btnCancel->click();
    };
    whenModal<TfrmEditReplace>(step);
    memo->ShowReplaceDialog();
    EXPECT_EQ(memo->text(), u"foo b a"_s) << "the selected foo was no match and stays";
    EXPECT_EQ(memo->selectedText(), u"a"_s) << "the next match waits, selected";
}

TEST_F(MemoTest, RowMarksUseTheLowestFreeNumber)
{
    setText(u"r0\nr1\nr2\nr3"_s);
    caretAt(0, 0);
    memo->SetRowMark();
    caretAt(1, 0);
    memo->SetRowMark();
    // RowMarks returns a bit set: mark number 0 is 1u and number 1 is 2u.
    EXPECT_EQ(memo->RowMarks(0), 1u);
    EXPECT_EQ(memo->RowMarks(1), 2u);
    caretAt(0, 0);
    memo->SetRowMark();   // frees 0
    EXPECT_EQ(memo->RowMarks(0), 0u);
    caretAt(3, 0);
    memo->SetRowMark();
    EXPECT_EQ(memo->RowMarks(3), 1u) << "0 is reused";
    EXPECT_TRUE(memo->UsingRowMark());

    // Marks are now on rows 1 and 3. Moving forward stays on row 3 after the last mark, and moving
    // back from there goes to row 1.
    caretAt(0, 1);
    memo->NextRowMark();
    EXPECT_EQ(caretLine(), 1);
    memo->NextRowMark();
    EXPECT_EQ(caretLine(), 3);
    memo->NextRowMark();
    EXPECT_EQ(caretLine(), 3) << "no wrap after the last mark";
    memo->PrevRowMark();
    EXPECT_EQ(caretLine(), 1);
}

TEST_F(MemoTest, JumpClampsAndHonoursAZeroBasedBar)
{
    QString text;
    for (int i = 0; i < 50; ++i)
        text += u"line %1\n"_s.arg(i);
    setText(text);
    memo->Jump(1);
    EXPECT_EQ(caretLine(), 0);
    memo->Jump(-7);
    EXPECT_EQ(caretLine(), 0);
    memo->Jump(999);
    EXPECT_EQ(caretLine(), memo->lines() - 1);
    // Jump takes the number as the left bar shows it. Counting from one, 20 is row 19; with
    // ZeroBase set, the same 20 is row 20.
    memo->Jump(20);
    EXPECT_EQ(caretLine(), 19);
    TqvMemoProp prop;
    prop.Leftbar.ZeroBase = true;
    memo->AssignProp(prop);
    memo->Jump(20);
    EXPECT_EQ(caretLine(), 20);
}

TEST_F(MemoTest, WordSelectionStopsAtSqlDelimiters)
{
    setText(u"select dbo.orders(x)"_s);
    // "orders" covers 11 to 16, and 17 is the place right behind it, so the word to the left is
    // taken and the dot at 10 ends it. At 18 the character to the left is the bracket, and at 0
    // there is none, so nothing is selected.
    EXPECT_TRUE(memo->SelectWordFromPos(0, 17));
    EXPECT_EQ(memo->selectedText(), u"orders"_s);
    EXPECT_FALSE(memo->SelectWordFromPos(0, 18)) << "right after (";
    EXPECT_FALSE(memo->SelectWordFromPos(0, 0));
    caretAt(0, 14);
    EXPECT_TRUE(memo->SelectWordFromCaret());
    EXPECT_EQ(memo->selectedText(), u"orders"_s);
}

TEST_F(MemoTest, TabOverSeveralRowsIndentsEach)
{
    setText(u"a\nb\nc\nd"_s);
    // Ends one character into row 2, so rows 0 to 2 are indented and row 3 is not.
    memo->SendScintilla(Sci::SCI_SETSEL, 0, memo->SendScintilla(Sci::SCI_POSITIONFROMLINE, 2) + 1);
    // The events are sent straight to the widget, which needs neither a shown window nor the
    // focus.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, u"\t"_s);
    QApplication::sendEvent(memo.get(), &tab);
    EXPECT_EQ(memo->text(), u"    a\n    b\n    c\nd"_s);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(memo.get(), &back);
    EXPECT_EQ(memo->text(), u"a\nb\nc\nd"_s);
}

TEST_F(MemoTest, CommentToggleAddsToAllOrRemovesTheFirstMarker)
{
    setText(u"select 1\n  -- x -- y\nz"_s);
    // A selection ending at the start of row 2 covers rows 0 and 1.
    memo->SendScintilla(Sci::SCI_SETSEL, 0, memo->SendScintilla(Sci::SCI_POSITIONFROMLINE, 2));
    // Row 1 already has a marker but row 0 does not, so both rows get another one at the very
    // start. Markers are taken away only when the rows all have one.
    memo->SelCommentOut();
    EXPECT_EQ(memo->text(), u"--select 1\n--  -- x -- y\nz"_s);
    memo->undo();
    EXPECT_EQ(memo->text(), u"select 1\n  -- x -- y\nz"_s) << "one undo step";

    setText(u"  --a\n\t-- b"_s);
    memo->SendScintilla(Sci::SCI_SETSEL, 0, memo->SendScintilla(Sci::SCI_GETLENGTH));
    memo->SelCommentOut();
    // Both rows begin with a marker after their indentation. That marker goes and the blanks or
    // tab around it stay.
    EXPECT_EQ(memo->text(), u"  a\n\t b"_s);

    setText(u"x\ny"_s);
    caretAt(1, 1);
    memo->SelCommentOut();
    EXPECT_EQ(memo->text(), u"x\n--y"_s) << "without a selection: the caret's row";
}

TEST_F(MemoTest, UndoMessageOneRedoes)
{
    setText(u"a"_s);
    // Leaves the insertion below as the only step to undo.
    memo->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    caretAt(0, 1);
    memo->insert(u"b"_s);
    memo->UndoMessage(0);
    EXPECT_EQ(memo->text(), u"a"_s);
    memo->UndoMessage(1);
    EXPECT_EQ(memo->text(), u"ab"_s);
    memo->setReadOnly(true);
    // 0 asks for an undo, which a read-only editor must ignore although there is a step to take
    // back.
    memo->UndoMessage(0);
    EXPECT_EQ(memo->text(), u"ab"_s);
}

TEST_F(MemoTest, TheSetMapsToTheEditor)
{
    TqvMemoProp prop;
    prop.Caret.TabSpaceCount = 8;
    // Without soft tabs the indentation uses real tab characters, which is what the editor's flag
    // below reports.
    prop.Caret.SoftTab = false;
    prop.View.Colors[ccReserve].Color = 0x0000FF;   // red
    prop.View.Colors[ccStr].Visible = false;
    prop.Leftbar.Visible = false;
    prop.WordWrap = true;
    ApplyOptionFont(memo.get());
    memo->AssignProp(prop);
    EXPECT_EQ(memo->tabWidth(), 8);
    EXPECT_TRUE(memo->indentationsUseTabs());
    EXPECT_EQ(memo->Lexer()->color(L::stReserve), QColor(Qt::red));
    // Nothing above sets this; bold is the default for reserved words and must survive the change
    // of their colour.
    EXPECT_TRUE(memo->Lexer()->font(L::stReserve).bold());
    EXPECT_EQ(memo->Lexer()->color(L::stStr), memo->Lexer()->color(L::stDefault)) << "a hidden class is not coloured";
    EXPECT_EQ(memo->marginWidth(0), 0);
    EXPECT_EQ(memo->wrapMode(), QsciScintilla::WrapCharacter);
}

class SearchDialogTest : public SettingsUnitTest {
protected:
    QStringList history()
    {
        Registry->OpenKey(TfrmEditSearchBase::EditorKey(u"QVL3"_s, u"SEARCH\\SearchItems"_s), true);
        QStringList lines = Registry->GetString(u"Text"_s, QString()).split(u"\r\n"_s);
        Registry->CloseKey();
        // Splitting an empty text gives one empty entry; removing it makes a missing history an
        // empty list.
        lines.removeAll(QString());
        return lines;
    }
    // Runs the search dialog once with text typed and the Next button pressed.
    bool search(const QString& typed, QString& text)
    {
        TSearchOptions options = 0;
        bool notFind = false, research = false;
        whenModal<TfrmEditSearch>([typed](TfrmEditSearch& dlg) {
            dlg.cmbSearch->setEditText(typed);
            dlg.btnFindNext->click();
        });
        // Returns once the handler has closed the dialog. The text is both the caller's proposal
        // and the place for the result.
        return TfrmEditSearch::Execute(text, options, notFind, research);
    }
};

TEST_F(SearchDialogTest, HistoryPutsTheLastTextFirstAndKeeps32)
{
    QString text;
    for (const QString& t : {u"abc"_s, u"xyz"_s, u"abc"_s, u"ABC"_s})
        ASSERT_TRUE(search(t, text));
    // The second "abc" moves the existing entry to the front instead of adding another, so four
    // searches leave three entries.
    EXPECT_EQ(history(), (QStringList{u"ABC"_s, u"abc"_s, u"xyz"_s})) << "letter case makes another entry";
    // Adds t0 to t32. With a limit of 32 the three earlier entries and t0 drop off the end, which
    // leaves t32 first and t1 last.
    for (int i = 0; i < 33; ++i)
        ASSERT_TRUE(search(u"t%1"_s.arg(i), text));
    const QStringList h = history();
    EXPECT_EQ(h.size(), 32);
    EXPECT_EQ(h.first(), u"t32"_s);
    EXPECT_EQ(h.last(), u"t1"_s);

    text = u"given"_s;
    EXPECT_TRUE(search(QString(), text)) << "an empty box searches the caller's text";
    EXPECT_EQ(text, u"given"_s);
    text.clear();
    EXPECT_FALSE(search(QString(), text));
}

TEST_F(SearchDialogTest, CancelSavesOnlyThePositionAndOffScreenIsPulledBack)
{
    const QString key = TfrmEditSearchBase::EditorKey(u"QVL3"_s, u"SEARCH"_s);
    Registry->OpenKey(key, true);
    // Far to the right of a usual screen, so the dialog has to correct the position before it is
    // shown.
    Registry->WriteString(u"Left"_s, u"100000"_s);
    Registry->WriteString(u"Top"_s, u"x"_s);   // not a number: 0
    Registry->CloseKey();
    QPoint shownAt;
    QRect desktop;
    QSize size;
    whenModal<TfrmEditSearch>([&](TfrmEditSearch& dlg) {
        // Position, size and screen are read while the dialog is open, since it is gone when
        // Execute returns.
        shownAt = dlg.pos();
        size = dlg.size();
        desktop = dlg.screen()->availableVirtualGeometry();
        dlg.cmbSearch->setEditText(u"typed"_s);
        dlg.chkMatchCase->setChecked(true);
        dlg.btnCancel->click();
    });
    QString text = u"abc"_s;
    TSearchOptions options = 0;
    bool notFind = false, research = false;
    EXPECT_FALSE(TfrmEditSearch::Execute(text, options, notFind, research));
    EXPECT_EQ(text, u"abc"_s);
    // The dialog is moved to 32 pixels from the right edge: on a desktop 1920 wide, a dialog 400
    // wide would be placed at 1488.
    EXPECT_EQ(shownAt.x(), desktop.width() - size.width() - 32);
    EXPECT_EQ(history(), QStringList());
    Registry->OpenKey(key, true);
    // Cancelling stores the corrected position, while the ticked option and the typed text are not
    // kept.
    EXPECT_EQ(Registry->GetString(u"Left"_s, QString()), QString::number(shownAt.x()));
    EXPECT_FALSE(Registry->KeyExists(u"Options"_s));
    Registry->CloseKey();
}

TEST_F(SearchDialogTest, ReplaceButtonsSetTheirBitsAndAlwaysConfirm)
{
    struct Case {
        const char* why;
        // A pointer to the dialog's button member, so that one loop can press a different button
        // for each case.
        QPushButton* TfrmEditReplace::*button;
        TSearchOptions in, out;
    };
    // A button clears the bits that belong to the others and leaves the direction alone unless it
    // sets one. Replace all turns sfrReplace into sfrReplaceAll and searches down; Previous
    // removes both sfrDown and sfrReplace, so only the confirm bit is left.
    const Case cases[] = {
        {"all", &TfrmEditReplace::btnAllReplace, sfrReplace, sfrReplaceAll | sfrDown | sfrReplaceConfirm},
        {"replace keeps the direction", &TfrmEditReplace::btnReplace, sfrReplaceAll, sfrReplace | sfrReplaceConfirm},
        {"up", &TfrmEditReplace::btnFindPrev, sfrDown | sfrReplace, sfrReplaceConfirm},
        {"down", &TfrmEditReplace::btnFindNext, sfrReplaceAll, sfrDown | sfrReplaceConfirm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QString text = u"a"_s, replacement;
        TSearchOptions options = c.in;
        bool notFind = false, research = false;
        whenModal<TfrmEditReplace>([&c](TfrmEditReplace& dlg) { (dlg.*c.button)->click(); });
        ASSERT_TRUE(TfrmEditReplace::Execute(text, replacement, options, notFind, research));
        EXPECT_EQ(options, c.out);
    }
    EXPECT_EQ(TfrmEditSearchBase::ProductPart(u"/opt/q/qvl3r"_s), u"QVL3R"_s);
    EXPECT_EQ(TfrmEditSearchBase::ProductPart(u"/opt/q/QVL3R"_s), u"QVL3"_s) << "compared with letter case";
}

}   // namespace

namespace {

// The colours that end up on screen; under a real X server (QV_EDITOR_SHOT=<file.png>)
// the picture is also saved for a look.
TEST_F(MemoTest, KeywordsAndCommentsShowInTheirColours)
{
    TqvMemoProp prop;
    prop.ReserveWordList = SqlKeywordList();
    // The lexer test gives its words unsorted, but the full keyword list is put in order here
    // before it is handed over.
    SortReserveWords(prop.ReserveWordList);
    ApplyOptionFont(memo.get());
    memo->AssignProp(prop);
    memo->resize(720, 300);
    memo->setText(uR"(-- 受注の合計
SELECT o.order_id, SUM(l.qty * l.price) AS total   /* 明細 */
  FROM dbo.orders o
  JOIN dbo.order_lines l ON l.order_id = o.order_id
 WHERE o.note <> 'キャンセル'　AND o.customer_id = 42
 GROUP BY o.order_id
go
)"_s);
    memo->show();
    memo->SearchValue = u"order_id"_s;
    memo->SetHitText(u"order_id"_s);
    const QImage shot = memo->grab().toImage();
    // Without the variable no file is written and the test only counts pixels.
    if (const QString file = qEnvironmentVariable("QV_EDITOR_SHOT"); !file.isEmpty())
        shot.save(file);
    int reserve = 0, comment = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // Cuts off the alpha byte, so that the colour can be compared as plain RRGGBB.
            const QRgb c = shot.pixel(x, y) & 0xFFFFFF;
            reserve += c == 0x000080;   // 0x800000 stored as BBGGRR: navy
            comment += c == 0x008000;
        }
    }
    // Smoothed letter edges have blended colours and are not counted, so the limit is low: it only
    // asks that some strokes show the pure colour.
    EXPECT_GT(reserve, 20);
    EXPECT_GT(comment, 20);
}

}   // namespace

} // namespace qvmemo_test

// Code assist in the editor: the name before the caret, the filter, the word an accepted
// name replaces, the popup's place, the keys that ask, the wait after "." and the popup.
#include "controls/qvmemo.h"
#include "controls/qvmemo_assist.h"
#include "controls/qvmemo_assist_model.h"
#include "core/qvsub_settings_test.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <vector>

namespace qvmemo_assist_test {

using namespace Qt::StringLiterals;

namespace {


// One line of text with the token expected from it. The caret counts the characters to its left,
// so 3 in " t." stands right after the dot.
struct TokenCase {
    const char* why;
    QString line;
    int caret;
    QString token;
};

// The token runs back from the caret to the nearest delimiter, and dots and brackets belong to it.
// A line that contains csv, in either case shown, has one exception: a dot right after another dot
// or an opening bracket stands alone. So " db.." gives "db.." while " csv.." gives ".". A caret
// outside the line gives an empty token, not a failure.
TEST(CodeAssistToken, TakesTheDottedNameBeforeTheCaret)
{
    const TokenCase cases[] = {
        {"name and dot", u" t."_s, 3, u"t."_s},
        {"bracketed parts stay one token", u" [dbo].[Or"_s, 10, u"[dbo].[Or"_s},
        {"after a blank: nothing", u" "_s, 1, QString()},
        {"a dot after a blank", u" ."_s, 2, u"."_s},
        {"a dot at the line's start", u"."_s, 1, u"."_s},
        {"a dot after a dot", u" db.."_s, 5, u"db.."_s},
        {"csv on the line: a dot after a dot is a dot", u" csv.."_s, 6, u"."_s},
        {"csv on the line: a dot after a bracket", u"x.CSV [."_s, 8, u"."_s},
        {"csv: a name before the dot still counts", u"csv t."_s, 6, u"t."_s},
        {"a parenthesis ends the name", u"count(o.na"_s, 10, u"o.na"_s},
        {"caret inside a word", u"from orders"_s, 7, u"or"_s},
        {"after a delimiter other than a dot", u"a,"_s, 2, QString()},
        {"caret at the line's start", u"abc"_s, 0, QString()},
        {"caret past the line's end", u"abc"_s, 5, QString()},
        {"empty line", QString(), 0, QString()},
        {"non-ASCII names are words", u"表.列"_s, 3, u"表.列"_s},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CodeAssistTokenOf(c.line, c.caret), c.token);
    }
}

// The captions are handed to CodeAssistMatches already raised to upper case, while the filter text
// is passed just as it was typed.
QStringList upper(const QStringList& captions)
{
    QStringList out;
    for (const QString& c : captions)
        out << CodeAssistUpper(c);
    return out;
}

TEST(CodeAssistMatches, PrefixInAnyCaseOnlyAndBlanksListEverything)
{
    const QStringList captions = upper({u"Orders"_s, u"color"_s, u"ORIGIN"_s, u"xor"_s, u"or"_s, u"ｏｒｄｅｒ"_s});
    // The results are indexes into captions, in list order. Here color and xor contain the letters
    // but do not start with them, and the full-width word at index 5 counts as different text.
    EXPECT_EQ(CodeAssistMatches(captions, u"or"_s), (std::vector<int>{0, 2, 4}));
    // Blanks around the filter are dropped, which is also why a filter of blanks alone matches the
    // whole list.
    EXPECT_EQ(CodeAssistMatches(captions, u" OR "_s), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(CodeAssistMatches(captions, u"ｏｒ"_s), (std::vector<int>{5}));
    EXPECT_EQ(CodeAssistMatches(captions, u"   "_s), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(CodeAssistMatches(captions, u"orz"_s).empty());
}

// The expected word is a pair of lengths, the characters of it to the left and to the right of the
// caret. With the caret at 8 in "from abcde x", abc lies before it and de after it, hence {3, 2}.
struct WordCase {
    const char* why;
    QString line;
    int caret;
    CodeAssistWord word;
};

// These lengths say what an accepted name overwrites, so a dot ends the word here although it
// belongs to the token. A caret past the line's end is drawn back to the end: 9 in "ab" gives {2,
// 0}, where the token would be empty.
TEST(CodeAssistWordAround, ReachesToTheDelimitersButKeepsBrackets)
{
    const WordCase cases[] = {
        {"inside a word", u"from abcde x"_s, 8, {3, 2}},
        {"brackets belong to the word", u"dbo.[Or] x"_s, 7, {3, 1}},
        {"the dot ends the word on the left", u"dbo.ord"_s, 7, {3, 0}},
        {"right after a dot", u"dbo."_s, 4, {0, 0}},
        {"past the line's end", u"ab"_s, 9, {2, 0}},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CodeAssistWordAround(c.line, c.caret), c.word);
    }
}

TEST(CodeAssistInsertText, BracketsNamesButNotWordsOrQuotedOnes)
{
    // The words are compared with their case, so SELECT goes in bare while select is taken for an
    // object's name and bracketed.
    const QStringList words = {u"SELECT"_s, u"FROM"_s};
    struct Case {
        const char* why;
        QString caption;
        bool useBQuote;
        QString inserted;
    };
    const Case cases[] = {
        {"a name", u"Orders"_s, true, u"[Orders]"_s},
        {"a reserved word exactly", u"SELECT"_s, true, u"SELECT"_s},
        {"a reserved word in another case is a name", u"select"_s, true, u"[select]"_s},
        {"already bracketed", u"[Orders]"_s, true, u"[Orders]"_s},
        {"an inner bracket is doubled", u"a]b"_s, true, u"[a]]b]"_s},
        {"every column, not a column named *", u"*"_s, true, u"*"_s},
        {"option off", u"Orders"_s, false, u"Orders"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CodeAssistInsertText(c.caption, words, c.useBQuote), c.inserted);
    }
}

TEST(CodeAssistPopupRect, BelowTheCaretWithinTheEditor)
{
    struct Case {
        const char* why;
        QSize remembered;
        int x;
        int editorWidth;
        QRect rect;
    };
    // Editor at (5, 30) in the popup's parent, caret row at y 20, font size 10.
    const Case cases[] = {
        {"the remembered size below the caret", {400, 200}, 10, 800, {15, 100, 400, 200}},
        {"never smaller than 200 x 100", {50, 40}, 10, 800, {15, 100, 200, 100}},
        {"pushed left and 150 high at the right edge", {400, 200}, 600, 800, {5 + 370, 100, 400, 150}},
        {"no wider than the editor", {400, 200}, 10, 300, {5 - 30, 100, 300, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // In the last two rows the popup would pass the editor's right edge, so its x becomes
        // editor width - popup width - 30: 800 - 400 - 30 = 370 and 300 - 300 - 30 = -30. The
        // editor's own offset of 5 is then added. Being pushed left also cuts the height from 200
        // to 150.
        EXPECT_EQ(CodeAssistPopupRect(c.remembered, c.x, 20, QPoint(5, 30), c.editorWidth, 10), c.rect);
    }
}

// A clock the test moves: fires once the started wait has passed.
struct FakeClock {
    int started = -1;   // the wait asked for, -1 when none runs
    // Counts from the latest Start, which sets it back to 0.
    int elapsed = 0;
    std::function<void()> fire;

    void advance(int ms)
    {
        elapsed += ms;
        if (started >= 0 && elapsed >= started) {
            // Cleared before the call, so the wait fires once, and a new wait begun inside fire is
            // not wiped out afterwards.
            started = -1;
            fire();
        }
    }
};

// The editor takes ownership of its timer, yet the test has to move the time. The timer therefore
// holds just a reference to a clock kept in the fixture, which must outlive the editor.
class FakeTimer final : public ICodeAssistTimer {
public:
    explicit FakeTimer(FakeClock& clock) : m_clock(clock) {}
    void Start(int ms, std::function<void()> fire) override
    {
        // A Start during a running wait replaces it and counts from zero again.
        m_clock.started = ms;
        m_clock.elapsed = 0;
        m_clock.fire = std::move(fire);
    }
    // The stored callback stays where it is; advance does not call it while started is -1.
    void Stop() override { m_clock.started = -1; }

private:
    FakeClock& m_clock;
};

// Stands in for the window around an editor. It notes where a popup was asked for and opens none,
// so the tests can count the requests and open popups themselves.
class AssistOwner final : public QWidget, public ICodeAssistOwner {
public:
    AssistOwner()
    {
        resize(700, 400);
        // The parent owns the editor, so it is destroyed with this widget and needs no delete. The
        // tests give the editor no other link to its owner.
        memo = new TqvMemo(this);
        memo->setGeometry(0, 30, 700, 370);
    }
    void WMCodeAssist(int x, int y) override { requests.emplace_back(x, y); }

    TqvMemo* memo = nullptr;
    std::vector<QPoint> requests;
};

class MemoAssistTest : public SettingsUnitTest {
protected:
    void SetUp() override
    {
        SettingsUnitTest::SetUp();
        owner = std::make_unique<AssistOwner>();
        memo = owner->memo;
        memo->SetCodeAssistTimer(std::make_unique<FakeTimer>(clock));
        // The first flag switches the assist on, the second makes a dot wait, and the number is
        // that wait in milliseconds. With the second flag false a dot asks at once.
        memo->SetCodeAssist(true, true, 800);
    }
    void TearDown() override
    {
        // The editor goes with its owner before the base class tears down, the reverse of the
        // order in SetUp.
        owner.reset();
        SettingsUnitTest::TearDown();
    }

    // The text with the caret at character col of row.
    void setText(const QString& text, int row, int col)
    {
        memo->setText(text);
        memo->SetSelIndex(row, col);
    }
    // A row's text can carry its line ending, which is removed so that the tests compare the
    // visible characters.
    QString line(int row) const { return memo->text(row).remove(u'\r').remove(u'\n'); }
    [[nodiscard]] size_t requests() const { return owner->requests.size(); }

    // A popup of the editor holding captions, listed for buffer.
    TqvCodeAssist& popup(const QStringList& captions, const QString& buffer = {}, const QStringList& words = {})
    {
        // The cast reaches the popup's own methods, which the tests call. The editor disposes of
        // the popup, so the reference must not be used once closing has led to its deletion.
        auto& p = static_cast<TqvCodeAssist&>(memo->CreateCodeAssist(owner.get(), 10, 10, words, true));
        p.SetColumns(u"オブジェクト名"_s, u"タイプ"_s);
        for (const QString& c : captions)
            p.AddCandidate({c, u"TABLE"_s, 45});
        p.SetBuffer(buffer);
        p.ShowItems();
        p.ShowList();
        return p;
    }

    // Declared before owner, so it is destroyed after it; the timer inside the editor refers to
    // this clock.
    FakeClock clock;
    std::unique_ptr<AssistOwner> owner;
    TqvMemo* memo = nullptr;
};

TEST_F(MemoAssistTest, DotWaitsTheDelayAndTypingCancels)
{
    setText(u"select * from dbo"_s, 0, 17);
    QTest::keyClick(memo, '.');
    EXPECT_EQ(line(0), u"select * from dbo."_s);
    EXPECT_EQ(clock.started, 800);
    // One millisecond short of the delay nothing is asked, and the next one reaches it exactly.
    clock.advance(799);
    EXPECT_EQ(requests(), 0u);
    clock.advance(1);
    EXPECT_EQ(requests(), 1u);
    clock.advance(5000);
    EXPECT_EQ(requests(), 1u) << "asked once";

    QTest::keyClick(memo, '.');
    // This second wait has 300 of its 800 milliseconds left when x is typed. The 1000 that follow
    // would be enough to fire it if it were still running.
    clock.advance(500);
    QTest::keyClick(memo, 'x');
    clock.advance(1000);
    EXPECT_EQ(requests(), 1u) << "typing within the delay cancels";
    EXPECT_FALSE(memo->CodeAssistWaiting());
}

TEST_F(MemoAssistTest, ALongDelayIsCutToTenSecondsAndNoDelayAsksAtOnce)
{
    memo->SetCodeAssist(true, true, 20000);
    QTest::keyClick(memo, '.');
    EXPECT_EQ(clock.started, 10000);
    clock.advance(10000);
    EXPECT_EQ(requests(), 1u);

    memo->SetCodeAssist(true, false, 800);
    QTest::keyClick(memo, '.');
    EXPECT_EQ(requests(), 2u);

    memo->SetCodeAssist(false, false, 800);
    QTest::keyClick(memo, '.');
    memo->setReadOnly(true);
    memo->SetCodeAssist(true, false, 800);
    QTest::keyClick(memo, '.');
    EXPECT_EQ(requests(), 2u) << "switched off, and read-only";
    // Three dots for four key presses: switching the assist off does not stop typing, while the
    // read-only editor refused the last one.
    EXPECT_EQ(line(0), u"..."_s);
}

TEST_F(MemoAssistTest, CtrlSpaceAsksWithoutABlankAndF6AlsoReadOnly)
{
    setText(u"ab\nselect x"_s, 1, 8);
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_EQ(requests(), 1u);
    EXPECT_EQ(line(1), u"select x"_s);
    // The caret's place: further down and right than at the text's start.
    const QPoint caret = owner->requests.back();
    EXPECT_EQ(caret, memo->CodeAssistCaretPoint());
    // Row 0, column 0 serves as the reference: the earlier caret on row 1, column 8 must lie below
    // it and to its right.
    memo->SetSelIndex(0, 0);
    const QPoint start = memo->CodeAssistCaretPoint();
    EXPECT_GT(caret.x(), start.x());
    EXPECT_GT(caret.y(), start.y());

    memo->setReadOnly(true);
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    // A read-only editor ignores Ctrl+Space, while F6 still asks.
    EXPECT_EQ(requests(), 1u);
    QTest::keyClick(memo, Qt::Key_F6);
    EXPECT_EQ(requests(), 2u);
}

TEST_F(MemoAssistTest, TheTokenIsReadAtTheCaret)
{
    setText(u"select *\nfrom [dbo].[Or"_s, 1, 14);
    EXPECT_EQ(memo->GetCodeAssistToken(), u"[dbo].[Or"_s);
    // The caret now stands after a blank, so the token is empty although a name follows on its
    // right.
    memo->SetSelIndex(1, 5);
    EXPECT_EQ(memo->GetCodeAssistToken(), QString());
}

// The numbers are padded to three digits, so row 249 of the list carries the caption T249.
QStringList numbered(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << u"T%1"_s.arg(i, 3, 10, QChar(u'0'));
    return out;
}

TEST_F(MemoAssistTest, ListsAHundredRowsAndMoreOnDemand)
{
    TqvCodeAssist& p = popup(numbered(250));
    // Of the 250 matches the first 100 are listed, and moving the selection brings in the rest:
    // one row for Down, eight more for PageDown at this popup's size, and all of them for End.
    // FilteredCount counts the matches, whether listed or not.
    EXPECT_EQ(p.VisibleCount(), 100);
    EXPECT_EQ(p.FilteredCount(), 250);
    QTest::keyClick(&p, Qt::Key_Down);
    EXPECT_EQ(p.VisibleCount(), 101);
    QTest::keyClick(&p, Qt::Key_PageDown);
    EXPECT_EQ(p.VisibleCount(), 109);
    QTest::keyClick(&p, Qt::Key_End);
    EXPECT_EQ(p.VisibleCount(), 250);
    EXPECT_EQ(p.ListedCaption(249), u"T249"_s);
}

TEST_F(MemoAssistTest, TypingFiltersAndReachesTheEditorToo)
{
    setText(u"from "_s, 0, 5);
    TqvCodeAssist& p = popup({u"Orders"_s, u"color"_s, u"ORIGIN"_s, u"xor"_s});
    // The keys go to the popup, which adds them to its buffer and passes them on to the editor.
    // Both texts have to stay in step, and Backspace below shortens both.
    QTest::keyClicks(&p, u"or"_s);
    EXPECT_EQ(p.Buffer(), u"or"_s);
    EXPECT_EQ(p.VisibleCount(), 2);
    EXPECT_EQ(p.ListedCaption(0), u"Orders"_s);
    EXPECT_EQ(p.ListedCaption(1), u"ORIGIN"_s);
    EXPECT_EQ(line(0), u"from or"_s);

    QTest::keyClick(&p, Qt::Key_Backspace);
    EXPECT_EQ(p.Buffer(), u"o"_s);
    EXPECT_EQ(line(0), u"from o"_s);
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(memo->HasCodeAssist());
    EXPECT_EQ(line(0), u"from o"_s) << "closing leaves the text typed";
}

TEST_F(MemoAssistTest, AcceptingReplacesTheWordAroundTheCaret)
{
    struct Case {
        const char* why;
        QString caption;
        int key;
        QString line;
        QString after;
    };
    const Case cases[] = {
        {"a name in brackets", u"Orders"_s, Qt::Key_Return, u"select * from abcde"_s, u"select * from [Orders]"_s},
        {"a reserved word bare", u"SELECT"_s, Qt::Key_Space, u"select * from abcde"_s, u"select * from SELECT "_s},
        {"the accepting character follows", u"Orders"_s, Qt::Key_Comma, u"select * from abcde"_s,
         u"select * from [Orders],"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        setText(c.line, 0, 17);   // three characters before the caret, two after
        TqvCodeAssist& p = popup({c.caption}, {}, {u"SELECT"_s});
        // The popup closes on any of these keys. Return adds nothing after the name, while a space
        // or comma is typed behind it.
        QTest::keyClick(&p, Qt::Key(c.key));
        EXPECT_FALSE(memo->HasCodeAssist());
        EXPECT_EQ(line(0), c.after);
    }
}

TEST_F(MemoAssistTest, AcceptingWithADotTypesItAndMayAskAgain)
{
    memo->SetCodeAssist(true, false, 800);
    setText(u"from d"_s, 0, 6);
    TqvCodeAssist& p = popup({u"dbo"_s, u"db2"_s}, u"d"_s);
    // The buffer d fits both candidates, and the first listed one is taken. The dot then goes into
    // the editor like a typed one, and with the delay switched off it asks for the next list at
    // once.
    QTest::keyClick(&p, '.');
    EXPECT_EQ(line(0), u"from [dbo]."_s);
    EXPECT_EQ(requests(), 1u);
}

TEST_F(MemoAssistTest, SingleCandidateIsTakenAtOnceAndBackspaceAtTheStartCloses)
{
    setText(u"x ab"_s, 0, 4);
    TqvCodeAssist& one = popup({u"abc"_s}, u"ab"_s);
    ASSERT_EQ(one.VisibleCount(), 1);
    one.AcceptSelected();
    EXPECT_EQ(line(0), u"x [abc]"_s);
    EXPECT_FALSE(memo->HasCodeAssist());

    setText(u"t."_s, 0, 2);
    TqvCodeAssist& p = popup({u"a"_s, u"b"_s});
    // The buffer is empty, so there is nothing left to shorten and the popup closes. The key still
    // reaches the editor and removes the dot.
    QTest::keyClick(&p, Qt::Key_Backspace);
    EXPECT_FALSE(memo->HasCodeAssist());
    EXPECT_EQ(line(0), u"t"_s);
}

TEST_F(MemoAssistTest, ClosingKeepsSizeAndWidthsAndFreesThePopup)
{
    TqvCodeAssist& p = popup({u"a"_s, u"b"_s});
    EXPECT_EQ(p.width(), 400);
    EXPECT_EQ(p.header()->sectionSize(0), 250);
    p.resize(320, 180);
    p.header()->resizeSection(0, 150);
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching freed memory.
    const QPointer<TqvCodeAssist> alive(&p);
    memo->CloseCodeAssist();
    EXPECT_FALSE(memo->HasCodeAssist());
    // CASize is a point used as a size, with the width in x and the height in y.
    EXPECT_EQ(memo->CASize, QPoint(320, 180));
    EXPECT_EQ(memo->CAColWidths.value(0), 150);
    // No event loop runs in this test, so a deferred deletion has to be delivered by hand before
    // the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());

    TqvCodeAssist& next = popup({u"a"_s});
    EXPECT_EQ(next.size(), QSize(320, 180));
}

} // namespace

} // namespace qvmemo_assist_test

/*
 * Checks how names are quoted for SQL scripts, with square brackets or double quotes, how typed
 * brackets are taken off again, and how options steer blank lines and the text encoding. The
 * functions read the globals Option and ScriptOption, so most tests set the field they depend on
 * before calling, and a shared fixture restores both afterwards. The tables hold an input and its
 * exact output, with a stress on names that could end early and let the rest run as another
 * statement.
 */
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "platform/text/textcodec.h"
#include "support/qvtest.h"

namespace qvsub_text_quote_test {

using namespace Qt::StringLiterals;

namespace {

// Tests change the global options; each gets them back as they were.
class OptionTest : public ::testing::Test {
protected:
    // Runs after the test body even when an assertion failed, so changed options do not leak into
    // the next test.
    void TearDown() override
    {
        Option = m_option;
        ScriptOption = m_script;
    }

private:
    // Copied when the fixture object is built, which happens anew for each test and before its
    // body can change anything.
    TqvOption m_option = Option;
    TScriptOption m_script = ScriptOption;
};

struct NameCase {
    const char* why;
    QString in;
    QString out;
};

} // namespace

using BracketNameTest = OptionTest;

TEST_F(BracketNameTest, AddsBracketsOnlyWhereNeededWithTheOptionOff)
{
    // Set explicitly, because when it is true each plain name is bracketed and the rows that
    // expect bare names would fail.
    Option.UseLowerName = false;
    // An input counts as already bracketed when it is made of whole bracketed parts, blanks around
    // it included. "[x] drop table y --" starts with such a part but goes on, so the whole text is
    // taken as one name: its ] is doubled and new brackets go around it, which gives [[x]] drop
    // table y --]. Reserved words match in any case but as the whole name, so Order is bracketed
    // and OrderNo is not.
    const NameCase cases[] = {
        {"plain name", u"Orders"_s, u"Orders"_s},
        {"Japanese name", u"受注明細"_s, u"受注明細"_s},
        {"empty", u""_s, u""_s},
        {"full stop", u"a.b"_s, u"[a.b]"_s},
        {"each listed character", u"a$b"_s, u"[a$b]"_s},
        {"inner ] doubled", u"a]b"_s, u"[a]]b]"_s},
        {"blank could start another statement", u"t delete u"_s, u"[t delete u]"_s},
        {"hyphen could start a comment", u"t--x"_s, u"[t--x]"_s},
        {"quote could start a literal", u"O'Neil"_s, u"[O'Neil]"_s},
        {"leading digit", u"1st"_s, u"[1st]"_s},
        {"already bracketed", u"[Order Details]"_s, u"[Order Details]"_s},
        {"already bracketed with blanks", u"  [x] "_s, u"  [x] "_s},
        {"already bracketed parts", u"[dbo].[Orders]"_s, u"[dbo].[Orders]"_s},
        {"already bracketed with doubled ]", u"[a]]b]"_s, u"[a]]b]"_s},
        {"bracket then more text is one name", u"[x] drop table y --"_s, u"[[x]] drop table y --]"_s},
        {"unclosed bracket", u"[abc"_s, u"[[abc]"_s},
        {"reserved word in any case", u"Order"_s, u"[Order]"_s},
        {"reserved word inside a longer name", u"OrderNo"_s, u"OrderNo"_s},
        {"reserved word user", u"user"_s, u"[user]"_s},
        {"function name is no reserved word", u"Count1"_s, u"Count1"_s},
        {"built-in function name stays bare", u"getdate"_s, u"getdate"_s},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(BracketName(c.in), c.out);
    }
}

TEST_F(BracketNameTest, ForceOrOptionAlwaysBrackets)
{
    Option.UseLowerName = false;
    EXPECT_EQ(BracketName(u"Orders"_s, true), u"[Orders]"_s);
    // Outer blanks belong to the name and end up inside the brackets; they are not trimmed.
    EXPECT_EQ(BracketName(u" a]b "_s, true), u"[ a]]b ]"_s);
    EXPECT_EQ(BracketName(u"[Orders]"_s, true), u"[Orders]"_s);
    Option.UseLowerName = true;
    EXPECT_EQ(BracketName(u"Orders"_s), u"[Orders]"_s);
    // Even with the option on, a name that is already bracketed is returned unchanged, together
    // with its leading blank.
    EXPECT_EQ(BracketName(u" [x]"_s), u" [x]"_s);
}

TEST_F(BracketNameTest, RawNamesAreNeverTakenAsQuoted)
{
    Option.UseLowerName = false;
    // These names come as the catalog stores them, so a bracket is a character of the name.
    // [Orders] gets an outer pair and its own ] doubled, which ends the result in three closing
    // brackets.
    const NameCase cases[] = {
        {"plain name", u"Orders"_s, u"Orders"_s},
        {"reserved word", u"select"_s, u"[select]"_s},
        {"catalog name starting with [", u"[Orders]"_s, u"[[Orders]]]"_s},
        {"catalog name of bracketed parts", u"[dbo].[x]"_s, u"[[dbo]].[x]]]"_s},
        {"blank before [", u" [x]"_s, u"[ [x]]]"_s},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(BracketRawName(c.in), c.out);
    }
    EXPECT_EQ(BracketRawName(u"Orders"_s, true), u"[Orders]"_s);
    // The rule given here makes Use treat the name as raw. Without it, a bracketed name is written
    // as it stands, as the [Sales DB] row of UseTest shows.
    EXPECT_EQ(Use(u"[Sales]"_s, BracketRule{false, true}), u"use [[Sales]]]\r\n"_s);
}

TEST(UnbracketName, StoresATypedBracketedNameRaw)
{
    // Brackets come off when the text is a single, properly closed name. In "[a]]" the two closing
    // brackets read as one escaped ], so nothing closes the name; in "[a] b]" the first ] closes
    // it too early. Both are returned as typed, and so are their blanks.
    const NameCase cases[] = {
        {"bracketed name", u"[My Table]"_s, u"My Table"_s},
        {"outer blanks around it", u"  [My Table] "_s, u"My Table"_s},
        {"doubled ] read as one", u"[a]]b]"_s, u"a]b"_s},
        {"inner blanks kept", u"[ x ]"_s, u" x "_s},
        {"no brackets: as typed", u" Orders"_s, u" Orders"_s},
        {"two parts: as typed", u"[dbo].[x]"_s, u"[dbo].[x]"_s},
        {"closed early: as typed", u"[a] b]"_s, u"[a] b]"_s},
        {"unclosed: as typed", u"[a]]"_s, u"[a]]"_s},
        {"no opening bracket", u"a]"_s, u"a]"_s},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(UnbracketName(c.in), c.out);
    }
}

using UseTest = OptionTest;

TEST_F(UseTest, WritesTheUseLineBracketingOnlyWhereNeeded)
{
    Option.UseLowerName = false;
    // An empty name gives no line at all, so a script never holds a use without a database.
    // Otherwise the line ends in CR and LF.
    const NameCase cases[] = {
        {"empty name: no line", u""_s, u""_s},
        {"plain name stays bare", u"Sales"_s, u"use Sales\r\n"_s},
        {"name with a dot", u"a.b"_s, u"use [a.b]\r\n"_s},
        {"inner ] doubled", u"a]b"_s, u"use [a]]b]\r\n"_s},
        {"already bracketed", u"[Sales DB]"_s, u"use [Sales DB]\r\n"_s},
        {"reserved word", u"Order"_s, u"use [Order]\r\n"_s},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Use(c.in), c.out);
    }
    Option.UseLowerName = true;
    EXPECT_EQ(Use(u"Sales"_s), u"use [Sales]\r\n"_s);
}

using QuoteNameTest = OptionTest;

TEST_F(QuoteNameTest, QuotesWhatUpperCaseWordsCannotHold)
{
    Option.UseLowerName = false;
    // A name stays bare if it consists of upper-case letters, digits and the listed signs. Quoted
    // input is kept for "Orders", but with a parenthesis or more text after the quote it is
    // treated as a raw name: each inner quote is doubled and a new pair goes around it, so "T(1)"
    // begins and ends with three quotes.
    const NameCase cases[] = {
        {"upper-case letters and digits", u"ORDERS1"_s, u"ORDERS1"_s},
        {"upper-case with @ # $ _", u"#T_1$"_s, u"#T_1$"_s},
        {"lower-case letter", u"Orders"_s, u"\"Orders\""_s},
        {"parenthesis", u"T(1)"_s, u"\"T(1)\""_s},
        {"full-width parenthesis", u"T（1）"_s, u"\"T（1）\""_s},
        {"hyphen", u"A-B"_s, u"\"A-B\""_s},
        {"outer blank", u" A"_s, u"\" A\""_s},
        {"inner quote doubled", u"a\"b"_s, u"\"a\"\"b\""_s},
        {"upper-case with a blank", u"T DROP"_s, u"\"T DROP\""_s},
        {"already quoted", u"\"Orders\""_s, u"\"Orders\""_s},
        {"already quoted with parenthesis", u"\"T(1)\""_s, u"\"\"\"T(1)\"\"\""_s},
        {"quote then more text", u"\"x\" drop"_s, u"\"\"\"x\"\" drop\""_s},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(QuoteName(c.in), c.out);
    }
    Option.UseLowerName = true;
    EXPECT_EQ(QuoteName(u"ORDERS"_s), u"\"ORDERS\""_s);
}

using RemoveBlankLinesTest = OptionTest;

TEST_F(RemoveBlankLinesTest, DeletesEmptyLinesOnlyWithTheOption)
{
    // Holds two empty lines, one of them last, and a line of two blanks. The blank one has to
    // survive, because a line counts as empty just when its length is zero.
    const QStringList script{u"CREATE TABLE t"_s, u""_s, u"  "_s, u"go"_s, u""_s};
    QStringList lines = script;
    ScriptOption.NullLine = false;
    // The list is changed in place, so this first call must leave it equal to script for the
    // second call to start from the full text.
    RemoveBlankLines(lines);
    EXPECT_EQ(lines, script);
    ScriptOption.NullLine = true;
    RemoveBlankLines(lines);
    EXPECT_EQ(lines, (QStringList{u"CREATE TABLE t"_s, u"  "_s, u"go"_s}));
}

using OptionEncodingTest = OptionTest;

TEST_F(OptionEncodingTest, FollowsTheOptionCode)
{
    // The index is the option code. Code 5 has no encoding of its own here and gives the same as
    // code 0.
    const TextEncoding expected[] = {TextEncoding::Ansi, TextEncoding::Utf7, TextEncoding::Utf8,
                                     TextEncoding::Utf16LE, TextEncoding::Utf16BE, TextEncoding::Ansi};
    for (int code = 0; code < 6; ++code) {
        Option.Encoding = code;
        EXPECT_EQ(OptionEncoding().encoding(), expected[code]) << code;
    }
    // Option.Encoding is still 5 after the loop. Comparing addresses shows that the shared codec
    // object itself is returned, not a copy.
    EXPECT_EQ(&OptionEncoding(), &TextCodec::of(TextEncoding::Ansi));
}

} // namespace qvsub_text_quote_test

// The source search's matching: case rules, full-width and Japanese text, comments.
#include "operations/fgrep_model.h"
#include "support/qvtest.h"

namespace fgrep_model_test {

using namespace Qt::StringLiterals;

// Checks each case twice: against the hit written in the table, and against the plain upper-casing
// rule worked out on the spot. The table pins the expected answers, and the second check ties the
// matcher to the rule.
TEST(SearchMatcher, MatchesAsTheUpperCasedComparisonDoes)
{
    struct Case {
        QString word;
        bool caseSensitive;
        QString text;
        bool hit;
    };
    // Upper-casing can change a text's length: "straße" becomes "STRASSE", so a comparison letter
    // by letter would miss it. Full-width and ordinary letters stay different, so "select" does
    // not find its full-width form.
    const Case cases[] = {
        {u"select"_s, false, u"CREATE VIEW v AS SELECT 1"_s, true},
        {u"select"_s, true, u"CREATE VIEW v AS SELECT 1"_s, false},
        {u"SELECT"_s, true, u"CREATE VIEW v AS SELECT 1"_s, true},
        {u"Orders"_s, false, u"create table dbo.orders (id int)"_s, true},
        // Full-width letters upper-case to full-width capitals.
        {u"ｓｅｌｅｃｔ"_s, false, u"-- ＳＥＬＥＣＴ in full width"_s, true},
        {u"ｓｅｌｅｃｔ"_s, true, u"-- ＳＥＬＥＣＴ in full width"_s, false},
        {u"select"_s, false, u"-- ＳＥＬＥＣＴ in full width"_s, false},
        // A word only in a comment is still in the script.
        {u"todo"_s, false, u"CREATE PROCEDURE p AS\r\n-- TODO: tidy up\r\nRETURN 0"_s, true},
        {u"受注"_s, false, u"SELECT * FROM 受注明細 -- 受注の明細"_s, true},
        {u"受注"_s, true, u"SELECT * FROM 売上"_s, false},
        {u"straße"_s, false, u"-- STRASSE"_s, true},
        {u"x"_s, false, QString(), false},
    };
    for (const Case& c : cases) {
        const SearchMatcher m(c.word, c.caseSensitive);
        EXPECT_EQ(m.matches(c.text), c.hit) << c.word.toStdString() << " in " << c.text.toStdString();
        // The rule the search stands for: both sides upper-cased unless case counts.
        const bool reference = c.caseSensitive ? c.text.contains(c.word) : c.text.toUpper().contains(c.word.toUpper());
        EXPECT_EQ(m.matches(c.text), reference) << c.word.toStdString();
    }
}

// A finished search always has a first line to show, while an interrupted one has a text only if
// some object failed.
TEST(GrepCompletionMessage, NamesEachObjectWithoutAScriptAndWhy)
{
    GrepRun run;
    EXPECT_EQ(GrepCompletionMessage(run), u"検索を完了しました。"_s);
    EXPECT_TRUE(GrepInterruptedMessage(run).isEmpty()) << "Esc alone says nothing";
    // The first reason contains a line break. It has to come out as one space, so that each object
    // takes up a single line of the message.
    run.unscripted = {{u"dbo.v1"_s, u"The SELECT permission was denied.\r\nLine 1"_s},
                      {u"clerk"_s, u"オブジェクトが見つかりません。"_s}};
    EXPECT_EQ(GrepCompletionMessage(run), u"検索を完了しました。\nスクリプトを作成できなかったオブジェクト: 2 件\n"
                                          u"dbo.v1: The SELECT permission was denied. Line 1\n"
                                          u"clerk: オブジェクトが見つかりません。"_s);
    run.unscripted.removeFirst();
    // Objects searched only in part get their own heading and count after those without a script.
    // With "clerk" left in one list and "dbo.T" in the other, both counts are 1.
    run.partial = {{u"dbo.T"_s, u"IX_T_gone: Invalid object name."_s}};
    EXPECT_EQ(GrepInterruptedMessage(run),
              u"検索を中断しました。\nスクリプトを作成できなかったオブジェクト: 1 件\nclerk: オブジェクトが見つかりません。\n"
              u"スクリプトの一部を検索できなかったオブジェクト: 1 件\ndbo.T: IX_T_gone: Invalid object name."_s);
}

} // namespace fgrep_model_test

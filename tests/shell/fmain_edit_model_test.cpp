// The editing commands' decisions without widgets: the enabling rules over the kinds of
// focus, the line-jump input, the conversions and what a selection names.
#include "core/qvsub_options.h"
#include "shell/fmain_edit_model.h"
#include "support/qvtest.h"

namespace fmain_edit_model_test {

using namespace Qt::StringLiterals;

TEST(EditRules, EachRuleOverTheKindsOfFocus)
{
    // editor, readOnly, boxMode, hasSelection, blankText
    const EditFocus other{};
    const EditFocus plain{true, false, false, false, false};
    const EditFocus selected{true, false, false, true, false};
    const EditFocus readOnlySelected{true, true, false, true, false};
    const EditFocus boxNoSelection{true, false, true, false, false};
    const EditFocus boxSelected{true, false, true, true, false};
    // Differs from selected in blankText alone, so the two expected strings show what a blank text
    // changes: "ABCDEW" becomes "ABCD-W", and just E is lost.
    const EditFocus blank{true, false, false, true, true};
    struct Case {
        const char* why;
        EditFocus focus;
        const char* allowed;   // rules allowed, in the order A B C D E W
    };
    // Read down a column to see a rule. B needs an editor but accepts a read-only one. C needs a
    // selection inside an editor, yet holds when the focus is elsewhere. D is refused in box mode
    // until something is selected, and E is refused in box mode either way.
    const Case cases[] = {
        {"another control: only rules without an editor", other, "A-C---"},
        {"an editor without a selection", plain, "AB-DEW"},
        {"an editor with a selection", selected, "ABCDEW"},
        {"a read-only editor", readOnlySelected, "-B----"},
        {"box mode without a selection", boxNoSelection, "AB---W"},
        {"box mode with a selection", boxSelected, "ABCD-W"},
        {"a blank text", blank, "ABCD-W"},
    };
    // Has to keep the order of the letters in allowed, since the result is compared as one string.
    // For plain the loop builds "AB-DEW".
    const std::pair<EditRule, char> rules[] = {{EditRule::A, 'A'}, {EditRule::B, 'B'}, {EditRule::C, 'C'},
                                               {EditRule::D, 'D'}, {EditRule::E, 'E'}, {EditRule::Writable, 'W'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string got;
        for (const auto& [rule, letter] : rules)
            got += EditRuleAllows(rule, c.focus) ? letter : '-';
        EXPECT_EQ(got, c.allowed);
        // Checked apart from the string because this rule must hold for each focus in the table,
        // including another control.
        EXPECT_TRUE(EditRuleAllows(EditRule::Always, c.focus));
    }
}

TEST(EditRules, CommandsTakeTheirRules)
{
    // Copy and select all stay available wherever the focus is, while undo and paste follow A and
    // so are refused in a read-only editor. actViewSQL, which is no editing command, gets Always.
    const std::pair<const char16_t*, EditRule> cases[] = {
        {u"actEditUndo", EditRule::A},         {u"actEditPaste", EditRule::A},
        {u"actEditCopy", EditRule::Always},    {u"actEditSelectAll", EditRule::Always},
        {u"actEditSelectMode", EditRule::B},   {u"actEditJump", EditRule::B},
        {u"actEditReplace", EditRule::Writable}, {u"actEditUpperCase", EditRule::C},
        {u"actEditJumpDefine", EditRule::C},   {u"actEditComment", EditRule::D},
        {u"actEditFormat", EditRule::E},       {u"actEditGetSQL", EditRule::E},
        {u"actViewSQL", EditRule::Always},
    };
    for (const auto& [name, rule] : cases) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        EXPECT_EQ(EditRuleOf(QString::fromUtf16(name)), rule);
    }
}

TEST(LineJump, AcceptsWholeNumbersWithinTheLines)
{
    struct Case {
        QString input;
        bool zeroBase;
        std::optional<int> line;
    };
    // With ten lines, 10 is the last one accepted and 11 gives no value. Zero is refused when
    // counting from one but accepted with zeroBase, and it comes back as typed, without a shift to
    // the other base. Blanks around the number are ignored.
    const Case cases[] = {
        {u" 3 "_s, false, 3},  {u"1"_s, false, 1},          {u"10"_s, false, 10},
        {u"11"_s, false, {}},  {u"0"_s, false, {}},         {u"0"_s, true, 0},
        {u"abc"_s, false, {}}, {QString(), false, {}},      {u"-1"_s, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(LineJumpTarget(c.input, c.zeroBase, 10), c.line);
    }
    EXPECT_EQ(LineNotFoundText(u" abc "_s), u"指定行 abc は見つかりませんでした。"_s);
}

// Changing the case keeps the width of a letter. Changing the width can alter the length: a
// half-width kana and its voiced mark are two characters that join into one, so the 11 characters
// of the third input become 8, and the last check splits them again.
TEST(TextConversions, CaseAndWidthWithKatakanaAndVoicedMarks)
{
    EXPECT_EQ(ConvertText(TextConversion::Upper, u"select ｘ from t"_s), u"SELECT Ｘ FROM T"_s);
    EXPECT_EQ(ConvertText(TextConversion::Lower, u"SELECT Ａ"_s), u"select ａ"_s);
    EXPECT_EQ(ConvertText(TextConversion::FullWidth, u"ｶﾞｷﾞ ﾊﾟ abc"_s), u"ガギ　パ　ａｂｃ"_s);
    EXPECT_EQ(ConvertText(TextConversion::HalfWidth, u"ガギ　パ　ａｂｃ"_s), u"ｶﾞｷﾞ ﾊﾟ abc"_s);
}

TEST(JumpDefinition, TheDatabaseComesOnlyFromAThreePartName)
{
    struct Case {
        const char* why;
        QString selection;
        DefinitionTarget expected;
    };
    // The database comes back without its brackets and with a doubled bracket reduced to one,
    // while the name keeps them as selected and loses just the outer blanks. With fewer than three
    // parts the current database, "cur" here, is used.
    const Case cases[] = {
        {"three parts", u"db1.dbo.T1"_s, {u"db1"_s, u"db1.dbo.T1"_s}},
        {"bracketed database", u" [my db].dbo.T1 "_s, {u"my db"_s, u"[my db].dbo.T1"_s}},
        {"doubled bracket inside", u"[a]]b].dbo.T1"_s, {u"a]b"_s, u"[a]]b].dbo.T1"_s}},
        {"schema and name", u"dbo.T1"_s, {u"cur"_s, u"dbo.T1"_s}},
        {"name alone", u"T1"_s, {u"cur"_s, u"T1"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const DefinitionTarget t = JumpDefinitionTarget(c.selection, u"cur"_s);
        EXPECT_EQ(t.database, c.expected.database);
        EXPECT_EQ(t.name, c.expected.name);
    }
}

TEST(JumpDefinition, TheBatchQuotesTheDatabaseAndTheName)
{
    // Option is global, so it is saved here and put back at the end. The checks between are EXPECT
    // and not ASSERT, because an early return would leave the changed setting to later tests.
    const TqvOption saved = Option;
    Option.UseLowerName = false;
    EXPECT_EQ(JumpDefinitionSql(JumpDefinitionTarget(u"db1.dbo.T1"_s, u"cur"_s), u"schema_name(uid)"_s),
              u"use db1\r\nselect schema_name(uid), xtype, name, object_name(parent_obj) parentname from sysobjects "
              u"where id = object_id('db1.dbo.T1')"_s);
    // The database part is "x] drop table t --". Its bracket is doubled within [ ], and the quote
    // in the name is doubled within the string literal, so both stay inside their delimiters.
    EXPECT_EQ(JumpDefinitionSql(JumpDefinitionTarget(u"x] drop table t --.a'.b"_s, u"cur"_s), u"user_name(uid)"_s),
              u"use [x]] drop table t --]\r\nselect user_name(uid), xtype, name, object_name(parent_obj) parentname "
              u"from sysobjects where id = object_id('x] drop table t --.a''.b')"_s);
    Option = saved;
}

TEST(FieldTarget, SelectionPartsWithoutBrackets)
{
    struct Case {
        QString selection;
        QString database, schema, table;
    };
    // Unlike the jump target, a missing database stays empty instead of becoming the current one.
    // A trailing dot adds no part, so "dbo.T1." still names T1. Of four parts the first three
    // count, which makes c the table and drops d.
    const Case cases[] = {
        {QString(), {}, {}, {}},
        {u"T1"_s, {}, {}, u"T1"_s},
        {u"dbo.T1."_s, {}, u"dbo"_s, u"T1"_s},
        {u"[Sales].[dbo].[Order Lines]"_s, u"Sales"_s, u"dbo"_s, u"Order Lines"_s},
        {u"a.b.c.d"_s, u"a"_s, u"b"_s, u"c"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection.toStdString());
        const FieldTarget t = FieldTargetOfSelection(c.selection);
        EXPECT_EQ(t.database, c.database);
        EXPECT_EQ(t.schema, c.schema);
        EXPECT_EQ(t.table, c.table);
    }
}

TEST(TransactionText, NamesTheConnectionAndTheEnd)
{
    // The flag chooses the word: true reports COMMIT, false ROLLBACK. The connection text is
    // inserted unchanged.
    EXPECT_EQ(TransactionEndedText(u"sa @ srv.Sales"_s, true),
              u"現行データベース [ sa @ srv.Sales ] のトランザクションを COMMIT しました。"_s);
    EXPECT_EQ(TransactionEndedText(u"sa @ srv.Sales"_s, false),
              u"現行データベース [ sa @ srv.Sales ] のトランザクションを ROLLBACK しました。"_s);
}

TEST(MacroActions, EnabledByTheFocusAndTheMacro)
{
    const EditFocus other{};
    const EditFocus writable{true, false, false, false, false};
    const EditFocus readOnly{true, true, false, false, false};
    struct Case {
        const char* why;
        EditFocus focus;
        TqvMacroStatus status;
        int keys;
        bool record, exec, load;
        int image;
    };
    // Recording and loading need a writable editor. Running also needs the waiting status and at
    // least one key, so a waiting macro with 0 keys cannot run. While recording, the stop picture
    // 155 appears just for a writable focus; a read-only one shows the start picture 154 with the
    // actions disabled.
    const Case cases[] = {
        {"not an editor", other, msWaiting, 2, false, false, false, 154},
        {"read-only editor", readOnly, msWaiting, 2, false, false, false, 154},
        {"nothing recorded", writable, msNone, 0, true, false, true, 154},
        {"a macro ready", writable, msWaiting, 2, true, true, true, 154},
        {"emptied by a failed load", writable, msWaiting, 0, true, false, true, 154},
        {"recording", writable, msRecording, 2, true, false, true, 155},
        {"recording, read-only focus", readOnly, msRecording, 2, false, false, false, 154},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const MacroActionState s = MacroActionsFor(c.focus, c.status, c.keys);
        EXPECT_EQ(s.record, c.record);
        EXPECT_EQ(s.exec, c.exec);
        EXPECT_EQ(s.load, c.load);
        EXPECT_EQ(s.recordImage, c.image);
        // Caption and hint are derived from the expected picture, so the three must change
        // together: 155 goes with the texts for ending a recording and 154 with those for starting
        // one.
        EXPECT_EQ(s.recordCaption, c.image == 155 ? u"マクロ記録終了"_s : u"マクロ記録開始"_s);
        EXPECT_EQ(s.recordHint, c.image == 155 ? u"マクロ記録終了|キーボードマクロの記録を終了します。"_s
                                               : u"マクロ記録開始|キーボードマクロの記録を開始します。"_s);
    }
}

} // namespace fmain_edit_model_test

// Conversion rules without the frame: the built-in rules, both conversions, the widening of a
// selection to whole lines and the settings of the user rules.
#include "sqleditor/rmemo_rules_model.h"

#include "core/qvreg.h"
#include "platform/settings/settingsstore.h"
#include "support/qvtest.h"

namespace rmemo_rules_model_test {

using namespace Qt::StringLiterals;

namespace {

// Builds the input of both conversions. The flag decides whether the last converted line is
// followed by a line break, so tests that pass false can expect a result without a trailing \r\n.
ConvertLines text(QStringList lines, bool endsWithBreak = true)
{
    return {std::move(lines), endsWithBreak};
}

} // namespace

// Each line becomes row start, delimiter, escaped line, delimiter, row end. The blank behind the
// opening quote comes from the rule's leading-blank option, which keeps words of neighbouring
// lines apart once the program joins the strings.
TEST(ConversionRules, JavaWrapsEachLineAndEscapesQuoteAndBackslash)
{
    const TRuleDetails java = BuiltInRule(rtJAVA);
    EXPECT_EQ(ConvertToSource(text({u"select * from T where a = 1"_s}), java),
              u"sql = sql + \" select * from T where a = 1\";\r\n"_s);
    EXPECT_EQ(ConvertToSource(text({u"where p = 'C:\\' and n = \"x\""_s}, false), java),
              u"sql = sql + \" where p = 'C:\\\\' and n = \\\"x\\\"\";"_s);
}

// The quotes of 'a' are doubled to ''a''. The closing delimiter follows directly, which gives the
// three apostrophes in front of the semicolon.
TEST(ConversionRules, DelphiDoublesApostrophes)
{
    EXPECT_EQ(ConvertToSource(text({u"select 'a'"_s}, false), BuiltInRule(rtDELPHI)),
              u"sql := sql + ' select ''a''';"_s);
}

TEST(ConversionRules, BuiltInTableIsExact)
{
    struct Row {
        TRuleType type;
        QString name, rowSt, rowEd, strChar;
        bool blank;
    };
    // The direct-assignment rules ask for the leading blank and the StringBuilder or TString ones
    // do not. An empty row end means that nothing follows the closing delimiter.
    const Row rows[] = {
        {rtJAVA, u"Java、C++"_s, u"sql = sql + "_s, u";"_s, u"\""_s, true},
        {rtJAVA_BUILDER, u"Java（StringBuilder）"_s, u"sb.Append("_s, u");"_s, u"\""_s, false},
        {rtVB, u"VB.net"_s, u"sql = sql & "_s, QString(), u"\""_s, true},
        {rtVB_BUILDER, u"VB.net（StringBuilder）"_s, u"sb.Append("_s, u")"_s, u"\""_s, false},
        {rtC, u"C#"_s, u"sql = sql + "_s, u";"_s, u"\""_s, true},
        {rtC_BUILDER, u"C#（StringBuilder）"_s, u"sb.Append("_s, u");"_s, u"\""_s, false},
        {rtDELPHI, u"Delphi、Pascal"_s, u"sql := sql + "_s, u";"_s, u"'"_s, true},
        {rtDELPHI_BUILDER, u"Delphi（TString）"_s, u"sb.Add("_s, u");"_s, u"'"_s, false},
        {rtRUBY, u"Ruby"_s, u"sql = sql + "_s, QString(), u"\""_s, true},
        {rtPERL, u"Perl"_s, u"$sql = $sql . "_s, u";"_s, u"\""_s, true},
        {rtPHP, u"PHP"_s, u"$sql = $sql . "_s, u";"_s, u"\""_s, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name.toStdString());
        const TRuleDetails d = BuiltInRule(r.type);
        EXPECT_EQ(d.sRuleNm, r.name);
        EXPECT_EQ(d.sRowSt, r.rowSt);
        EXPECT_EQ(d.sRowEd, r.rowEd);
        EXPECT_EQ(d.sStrChar, r.strChar);
        EXPECT_EQ(d.bHdSpaceOn, r.blank);
        // The escape pairs depend only on the language family, so they are derived here and not
        // repeated in each row: VB doubles the quote, the apostrophe languages double the
        // apostrophe, and the others use backslashes.
        const bool vb = r.type == rtVB || r.type == rtVB_BUILDER;
        const bool pascal = r.strChar == u"'"_s;
        EXPECT_EQ(d.sBefore1, vb ? u"\""_s : pascal ? u"'"_s : u"\\"_s);
        EXPECT_EQ(d.sAfter1, vb ? u"\"\""_s : pascal ? u"''"_s : u"\\\\"_s);
        // Only the backslash languages need a second pair, for the quote itself. Doubling the
        // delimiter takes a single pair, so the second one stays empty for VB and Pascal.
        EXPECT_EQ(d.sBefore2, vb || pascal ? QString() : u"\""_s);
        EXPECT_EQ(d.sAfter2, vb || pascal ? QString() : u"\\\""_s);
        EXPECT_TRUE(d.sBefore3.isEmpty() && d.sAfter3.isEmpty());
    }
}

// The blank is decided once for the whole text: if one line lacks it, every line gets one, even a
// line that already starts with a blank. That is why " a" comes out with two blanks when the line
// after it is empty or starts with "b".
TEST(ConversionRules, LeadingBlankOnlyWhenSomeLineDoesNotStartWithOne)
{
    // Ruby has an empty row end, so each expected row stops at its closing quote.
    TRuleDetails rule = BuiltInRule(rtRUBY);
    struct Case {
        const char* why;
        QStringList lines;
        bool check;
        QString firstLine;
    };
    const Case cases[] = {
        {"every line starts with a blank", {u" a"_s, u"  b"_s}, true, u"sql = sql + \" a\""_s},
        {"an empty line decides", {u" a"_s, QString()}, true, u"sql = sql + \"  a\""_s},
        {"a later line decides", {u" a"_s, u"b"_s}, true, u"sql = sql + \"  a\""_s},
        {"check off", {u"a"_s}, false, u"sql = sql + \"a\""_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        rule.bHdSpaceOn = c.check;
        // Only the first output row is compared, because it shows whether the other lines
        // influenced the decision.
        EXPECT_EQ(ConvertToSource(text(c.lines, false), rule).section(u"\r\n"_s, 0, 0), c.firstLine);
    }
}

// Going to source and back must return the same lines for every built-in rule, apart from the
// added leading blank, which the way back does not remove.
TEST(ConversionRules, EveryBuiltInOutputConvertsBack)
{
    // The lines put escapes where they meet the delimiters: a line of quotes only, an empty line,
    // a backslash directly before the closing delimiter, and a backslash followed by a quote,
    // which becomes \\\" in the backslash languages.
    const QStringList sql = {
        u"select 'a''b', \"q\" as [x]"_s,
        u"  from T where p like 'C:\\dir\\%'"_s,
        QString(),
        u"\"\""_s,
        u"-- a comment that ends in a backslash \\"_s,
        u"select \"a\\\" from T"_s,
    };
    for (int type = 0; type < kRuleTypeCount; ++type) {
        const TRuleDetails rule = BuiltInRule(TRuleType(type));
        SCOPED_TRACE(rule.sRuleNm.toStdString());
        QStringList expected;
        // Most of these lines do not start with a blank, so a rule with the option on adds one to
        // all of them, including the line that is already indented.
        for (const QString& line : sql)
            expected.append((rule.bHdSpaceOn ? u" "_s : QString()) + line);
        const QString source = ConvertToSource(text(sql), rule);
        // The source ends with a break, so splitting it yields one empty entry too many. Cutting
        // to the original count keeps that entry from being converted as a further line.
        const QString back = ConvertToSQL(text(source.split(u"\r\n"_s).mid(0, sql.size())), rule);
        EXPECT_EQ(back, expected.join(u"\r\n"_s) + u"\r\n"_s);
    }
}

TEST(ConversionRules, ConvertBackCutsBetweenFirstAndLastDelimiterOnly)
{
    TRuleDetails rule = BuiltInRule(rtVB);
    // The cut runs from the first quote to the last one, so the quotes and the & between them stay
    // in the result. A line without a delimiter passes through unchanged.
    EXPECT_EQ(ConvertToSQL(text({u"x = \"a\" & \"b\""_s, u"no delimiter"_s}, false), rule),
              u"a\" & \"b\r\nno delimiter"_s);
    rule.sStrChar.clear();
    EXPECT_EQ(ConvertToSQL(text({u"sql & \"\"a\"\""_s}, false), rule), u"sql & \"a\""_s)
        << "no delimiter: nothing is cut, the escapes are still undone";
}

// Going out, "aba" becomes "aabaa", since each "a" is doubled once. Coming back, "aa" shrinks to
// "a" and "zz" to nothing, so "aabaazz" gives "aba" again.
TEST(ConversionRules, EscapesAreReplacedOnceFromTheLeftAndEmptyRowsChangeNothing)
{
    // A default rule has no row texts and adds no blank, so the results show the delimiter and the
    // escapes alone.
    TRuleDetails rule;
    rule.sStrChar = u"|"_s;
    rule.sBefore1 = u"a"_s;
    rule.sAfter1 = u"aa"_s;   // its own output is not scanned again
    rule.sAfter2 = u"zz"_s;   // nothing to replace: no change going out
    EXPECT_EQ(ConvertToSource(text({u"aba"_s}, false), rule), u"|aabaa|"_s);
    EXPECT_EQ(ConvertToSQL(text({u"|aabaazz|"_s}, false), rule), u"aba"_s) << "back, \"zz\" is removed";
}

TEST(ConversionRules, EmptyEditorGivesEmptyText)
{
    // An editor without lines must not report a final break, or the conversions would produce a
    // lone break or an empty row instead of empty text.
    const ConvertLines none = WholeTextLines({});
    EXPECT_FALSE(none.endsWithBreak);
    EXPECT_EQ(ConvertToSource(none, BuiltInRule(rtJAVA)), QString());
    EXPECT_EQ(ConvertToSQL(none, BuiltInRule(rtJAVA)), QString());
    EXPECT_TRUE(WholeTextLines({u"a"_s}).endsWithBreak) << "every line of the editor ends with a break";
}

// The start moves to the beginning of its line. An end inside a line moves to that line's length
// and takes no break, while an end at column 0 stays there, leaves its line out and keeps the
// break before it.
TEST(ConversionRules, SelectionWidensToWholeLines)
{
    const QStringList lines = {u"abc"_s, u"defg"_s, u"hi"_s};
    struct Case {
        const char* why;
        int sr, sp, er, ep;
        int endRow, endPos;
        QStringList text;
        bool endsWithBreak;
    };
    // The numbers are start row and position, end row and position, then the expected end. In the
    // third case (1,2)-(2,1) ends at (2,2), because "hi" has two characters.
    const Case cases[] = {
        {"inside one line", 0, 1, 0, 2, 0, 3, {u"abc"_s}, false},
        {"ending at the start of a line keeps the break", 0, 1, 1, 0, 1, 0, {u"abc"_s}, true},
        {"across lines, ending inside one", 1, 2, 2, 1, 2, 2, {u"defg"_s, u"hi"_s}, false},
        {"only a line break", 0, 3, 1, 0, 1, 0, {u"abc"_s}, true},
        {"the last line", 2, 0, 2, 2, 2, 2, {u"hi"_s}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const WidenedSelection w = WidenToLines(lines, c.sr, c.sp, c.er, c.ep);
        EXPECT_EQ(w.startRow, c.sr);
        EXPECT_EQ(w.endRow, c.endRow);
        EXPECT_EQ(w.endPos, c.endPos);
        EXPECT_EQ(w.text.lines, c.text);
        EXPECT_EQ(w.text.endsWithBreak, c.endsWithBreak);
    }
}

TEST(ConversionRules, SettingsHoldThirtySlotsWithTheBlankAsNumber)
{
    const auto store = SettingsStore::inMemory();
    TqvRegistry reg(store);
    const QString editor = u"Software\\Tolvaris\\QVL3\\EDITOR"_s;

    TRuleInf info;
    LoadRules(reg, info);
    // Loading from an empty store also writes the slots, so all keys exist before anything is
    // saved.
    EXPECT_EQ(store->keyNames(editor).size(), kUserRuleCount) << "every slot's key exists after a load";
    EXPECT_TRUE(store->keyExists(editor + u"\\USER_RULE29"_s));
    EXPECT_EQ(LoadRuleIndex(reg), 0);

    info.wRuleDtl[3] = BuiltInRule(rtDELPHI);
    info.wRuleDtl[3].sRuleNm = u"mine"_s;
    SaveRules(reg, info);
    SaveRuleIndex(reg, 12);
    EXPECT_EQ(store->value(editor + u"\\USER_RULE3"_s, u"HdSpaceOn"_s), SettingsValue(quint32(1)));
    // Slots without a rule are saved as well, with an empty name and the blank option as 0. The
    // empty name is what marks a slot as free.
    EXPECT_EQ(store->value(editor + u"\\USER_RULE0"_s, u"HdSpaceOn"_s), SettingsValue(quint32(0)));
    EXPECT_EQ(store->value(editor + u"\\USER_RULE0"_s, u"RuleNm"_s), SettingsValue(QString()));

    TRuleInf again;
    LoadRules(reg, again);
    EXPECT_EQ(again.wRuleDtl[3], info.wRuleDtl[3]);
    EXPECT_EQ(LoadRuleIndex(reg), 12);
    // The box lists the built-in rules first and then only the named slots, so one named slot out
    // of thirty adds a single entry.
    EXPECT_EQ(RuleBoxEntries(again).size(), kRuleTypeCount + 1);
    EXPECT_EQ(RuleBoxEntries(again).last(), u"mine"_s);
}

TEST(ConversionRules, NewNamesAreCheckedUpToOuterBlanks)
{
    TRuleInf info;
    info.wRuleDtl[1].sRuleNm = u"Mine"_s;
    // A name is trimmed before it is judged, so blanks alone count as no name and " Mine "
    // collides with "Mine".
    EXPECT_EQ(CheckNewRuleName(info, u"  "_s), RuleNameCheck::Blank);
    EXPECT_EQ(CheckNewRuleName(info, u" Mine "_s), RuleNameCheck::Duplicate);
    EXPECT_EQ(CheckNewRuleName(info, u"mine"_s), RuleNameCheck::Ok) << "names compare with their case";
    EXPECT_EQ(CheckNewRuleName(info, u"Java、C++"_s), RuleNameCheck::Ok) << "built-in names are not compared";
    // Slot 0 is free although slot 1 is taken: the search returns the lowest unnamed slot, not the
    // one behind the last rule.
    EXPECT_EQ(FirstFreeRuleSlot(info), 0);
    EXPECT_EQ(FindRuleSlot(info, u"Mine "_s), 1);
}

} // namespace rmemo_rules_model_test

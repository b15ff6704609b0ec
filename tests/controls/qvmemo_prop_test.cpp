/*
 * Checks how the editor's settings travel between the settings store and the shared record that
 * SharedEditorProp() returns. A test puts values into the store or the record, runs LoadOptions or
 * SaveOptions, and compares the outcome with a default-built record or with a table of stored
 * values. The record outlives a single test, so the fixture resets it on both sides. Reserved
 * words and some other members are not stored but set at load, and the comparisons have to allow
 * for that.
 */
#include "controls/qvmemo_prop.h"

#include "controls/qvsub_editor.h"
#include "core/qvsub_settings_test.h"

namespace qvmemo_prop_test {

using namespace Qt::StringLiterals;

namespace {

// Every value of the EDITOR key with its default, as a fresh profile stores it.
struct Stored { const char16_t* name; SettingsValue value; };
SettingsValue dw(quint32 v) { return SettingsValue(v); }
// Has 80 rows: the 76 that memoPropFields() lists and, at the end, the four of EditorOption. The
// first test compares the values and the complete list of names, so a value added to or dropped
// from the save needs its row changed here. Colours are written BBGGRR, so 0x0000FF is red.
const Stored kEditorDefaults[] = {
    {u"FontName", u"ＭＳ ゴシック"_s}, {u"FontSize", dw(10)}, {u"FontColor", dw(0)},
    {u"MarginTop", dw(2)}, {u"MarginLeft", dw(2)}, {u"MarginChar", dw(1)}, {u"MarginLine", dw(0)},
    {u"Color", dw(0xFFFFFF)}, {u"LBarVisible", dw(1)}, {u"LBarZeroBase", dw(0)}, {u"LBarZeroLead", dw(0)},
    {u"LBarColor", dw(0)}, {u"LBarBkColor", dw(0xE6E6E6)}, {u"RulerVisible", dw(1)}, {u"RulerColor", dw(0)},
    {u"RulerBkColor", dw(0xE6E6E6)}, {u"RulerMarkColor", dw(0x800080)}, {u"RulerSize", dw(10)},
    {u"AutoIndent", dw(1)}, {u"BackSpaceUnIndent", dw(1)}, {u"FreeCaret", dw(0)}, {u"InTab", dw(0)},
    {u"NextLine", dw(1)}, {u"TabIndent", dw(0)}, {u"SoftTab", dw(1)}, {u"TabSize", dw(4)}, {u"SelMove", dw(1)},
    {u"EOFColor", dw(0x808000)}, {u"EOFVisible", dw(1)}, {u"CRColor", dw(0x808000)}, {u"CRVisible", dw(1)},
    {u"ULColor", dw(0x800080)}, {u"ULVisible", dw(1)}, {u"TABColor", dw(0xC0C0C0)}, {u"TABVisible", dw(1)},
    {u"SemiSpaceColor", dw(0x1FFFFFFF)}, {u"SemiSpaceVisible", dw(0)}, {u"SpaceColor", dw(0xC0C0C0)},
    {u"SpaceVisible", dw(1)}, {u"WordWrap", dw(0)}, {u"WrapByte", dw(200)},
    {u"CommentVisible", dw(1)}, {u"CommentColor", dw(0x008000)}, {u"CommentBkColor", dw(0x1FFFFFFF)},
    {u"CommentBold", dw(0)}, {u"CommentULine", dw(0)},
    {u"StrVisible", dw(1)}, {u"StrColor", dw(0x0000FF)}, {u"StrBkColor", dw(0x1FFFFFFF)},
    {u"StrBold", dw(0)}, {u"StrULine", dw(0)},
    {u"SymbolVisible", dw(1)}, {u"SymbolColor", dw(0x0063C6)}, {u"SymbolBkColor", dw(0x1FFFFFFF)},
    {u"SymbolBold", dw(0)}, {u"SymbolULine", dw(0)},
    {u"IntVisible", dw(1)}, {u"IntColor", dw(0xFF0000)}, {u"IntBkColor", dw(0x1FFFFFFF)},
    {u"IntBold", dw(0)}, {u"IntULine", dw(0)},
    {u"ReserveVisible", dw(1)}, {u"ReserveColor", dw(0x800000)}, {u"ReserveBkColor", dw(0x1FFFFFFF)},
    {u"ReserveBold", dw(1)}, {u"ReserveULine", dw(0)},
    {u"HitVisible", dw(1)}, {u"HitColor", dw(0x000000)}, {u"HitBkColor", dw(0x00FFFF)},
    {u"HitBold", dw(0)}, {u"HitULine", dw(0)},
    {u"SelectVisible", dw(1)}, {u"SelectColor", dw(0xFFFFFF)}, {u"SelectBkColor", dw(0x800000)},
    {u"SelectBold", dw(0)}, {u"SelectULine", dw(0)},
    {u"CodeAssistCallOfDot", dw(1)}, {u"CodeAssistDelayShow", dw(1)}, {u"CodeAssistDelayTime", dw(800)},
    {u"ShowToolPalette", dw(1)},
};

class EditorStepTest : public SettingsUnitTest {
protected:
    void SetUp() override
    {
        SettingsUnitTest::SetUp();
        InstallEditorOptionSteps();
        // The set lives outside the fixture, so without this a test would start from what the
        // previous one left in it.
        SharedEditorProp() = {};
    }
    void TearDown() override
    {
        SharedEditorProp() = {};
        SettingsUnitTest::TearDown();
    }
    // The set as loaded, without the reserved words it was given.
    static TqvMemoProp loaded()
    {
        // Works on a copy, so the shared set keeps its words. The load fills the list, and a
        // default-built record has none, so the two could not be equal otherwise.
        TqvMemoProp p = SharedEditorProp();
        p.ReserveWordList.clear();
        return p;
    }
    // Initialised when the fixture is constructed, before SetUp runs, so key() must not depend on
    // anything SetUp prepares.
    const QString editorKey = key(u"EDITOR"_s);
};

TEST_F(EditorStepTest, AFreshProfileStoresEveryValueWithItsDefault)
{
    LoadOptions();
    EXPECT_EQ(loaded(), TqvMemoProp{}) << "the defaults of a fresh profile are the record's";
    SaveOptions();
    QStringList expectedNames;
    for (const Stored& s : kEditorDefaults) {
        const QString name = QString::fromUtf16(s.name);
        expectedNames << name;
        EXPECT_EQ(store().value(editorKey, name), std::optional(s.value)) << name.toStdString();
    }
    // The loop above would miss a value that is saved but has no row in the table; comparing the
    // complete lists finds it. Both are sorted because the table is ordered by topic.
    QStringList names = store().valueNames(editorKey);
    names.sort();
    expectedNames.sort();
    EXPECT_EQ(names, expectedNames);
    EXPECT_TRUE(store().keyExists(key(u"RESERVE"_s)));
}

// Changes what one field holds to a value its load accepts and that differs from the default.
void changeField(const TqvMemoPropField& f, TqvMemoProp& p, int salt)
{
    std::visit(
        [&](const auto& member) {
            using T = std::remove_cvref_t<decltype(member(p))>;
            // A flag flips and a text becomes "Font 1" for salt 1. A number whose maximum is
            // INT_MAX moves by 3 + salt, so two fields that both default to 0 end up different
            // (salt 5 gives 8, salt 6 gives 9) and a mix-up between them shows. A bounded number
            // moves by one, or from its maximum back to its minimum, to stay within what the load
            // accepts.
            if constexpr (std::is_same_v<T, bool>)
                member(p) = !member(p);
            else if constexpr (std::is_same_v<T, QString>)
                member(p) = u"Font %1"_s.arg(salt);
            else
                member(p) = f.max == INT_MAX ? member(p) + 3 + salt : (member(p) + 1 <= f.max ? member(p) + 1 : f.min);
        },
        f.member);
}

TEST_F(EditorStepTest, EveryValueSurvivesSaveAndLoad)
{
    LoadOptions();
    TqvMemoProp changed = SharedEditorProp();
    int salt = 0;
    for (const TqvMemoPropField& f : memoPropFields())
        changeField(f, changed, ++salt);
    // Some unstored members are derived from stored ones, such as the bracket colours from the
    // comment colours. They must be worked out again after the changes, or the expected record
    // would not match what the load builds.
    ApplyUnstoredEditorSettings(changed);
    // A new field makes this fail on purpose: raise the number and add the field's row to
    // kEditorDefaults.
    ASSERT_EQ(memoPropFields().size(), 76u);
    SharedEditorProp() = changed;
    EditorOption = {false, false, 1234, false};
    SaveOptions();
    restart();
    LoadOptions();
    // The words are not among the stored fields; the load hands the global list to the record, so
    // the expected record takes it from there.
    changed.ReserveWordList = ReserveWordList;
    EXPECT_EQ(SharedEditorProp(), changed);
    EXPECT_EQ(EditorOption, (TEditorOption{false, false, 1234, false}));
}

TEST_F(EditorStepTest, SelectBoldMakesOnlyTheSelectionBold)
{
    // The load takes a key without this value for an older layout and deletes it, as the next test
    // shows. It has to be present for the two values below to be read at all.
    store().setValue(editorKey, u"CodeAssistCallOfDot"_s, dw(1));
    store().setValue(editorKey, u"SelectBold"_s, dw(1));
    store().setValue(editorKey, u"ReserveBold"_s, dw(0));
    LoadOptions();
    for (int k = 0; k < kMemoColorKinds; ++k)
        EXPECT_EQ(SharedEditorProp().View.Colors[k].Bold, k == ccSelect) << k;
}

TEST_F(EditorStepTest, AnOlderLayoutIsDeletedWithItsSubKeys)
{
    store().setValue(editorKey, u"FontSize"_s, dw(14));
    // Another value of the same family does not make the layout current. Its 5 must not reach
    // EditorOption either, so the deletion has to come before the options are read.
    store().setValue(editorKey, u"CodeAssistDelayTime"_s, dw(5));
    store().setValue(editorKey + u"\\SEARCH"_s, u"Options"_s, u"3"_s);
    LoadOptions();
    EXPECT_FALSE(store().keyExists(editorKey + u"\\SEARCH"_s));
    EXPECT_FALSE(store().value(editorKey, u"FontSize"_s));
    EXPECT_EQ(loaded(), TqvMemoProp{});
    EXPECT_EQ(EditorOption, TEditorOption{});
}

TEST_F(EditorStepTest, DamagedValuesReadAsDefaults)
{
    struct Case { const char* name; SettingsValue value; };
    // Covers numbers outside their range (quint32(-3) is stored as 0xFFFFFFFD), a number where a
    // text belongs, texts where a flag or colour belongs, and an empty font name.
    const Case cases[] = {
        {"FontSize", dw(0)},         {"FontSize", dw(quint32(-3))}, {"FontSize", dw(10000)},
        {"TabSize", dw(0)},          {"TabSize", dw(quint32(-4))},  {"WrapByte", dw(10000)},
        {"WrapByte", dw(0)},         {"FontName", dw(7)},           {"LBarVisible", u"yes"_s},
        {"ReserveColor", u"red"_s},  {"FontName", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().setValue(editorKey, u"CodeAssistCallOfDot"_s, dw(1));
        store().setValue(editorKey, QString::fromLatin1(c.name), c.value);
        LoadOptions();
        EXPECT_EQ(loaded(), TqvMemoProp{});
        // Removes the damaged value, so that a round has one bad value and a failure points to the
        // name in the trace.
        store().deleteValue(editorKey, QString::fromLatin1(c.name));
    }
}

TEST_F(EditorStepTest, UnstoredSettingsAreSetAtEveryLoad)
{
    TqvMemoProp& prop = SharedEditorProp();
    // These four members get values no load would give them. They have no stored value, so only a
    // load that sets them itself can put them right.
    prop.View.Commenter = u"#"_s;
    prop.View.Brackets.clear();
    prop.Font.FixedPitch = false;
    prop.Leftbar.RightMargin = 9;
    store().setValue(editorKey, u"CodeAssistCallOfDot"_s, dw(1));
    store().setValue(editorKey, u"CommentColor"_s, dw(0x123456));
    store().setValue(editorKey, u"CommentBkColor"_s, dw(0x654321));
    LoadOptions();
    EXPECT_EQ(prop.View.Commenter, u"--"_s);
    EXPECT_EQ(prop.View.Quotation, u'\'');
    EXPECT_EQ(prop.View.DoubleQuotation, u'\'');
    ASSERT_EQ(prop.View.Brackets.size(), 1u);
    // The block comment mark has no colours of its own in the store; it takes the two comment
    // colours written above.
    EXPECT_EQ(prop.View.Brackets[0], (TqvMemoBracket{u"/*"_s, u"*/"_s, 0x123456, 0x654321}));
    EXPECT_TRUE(prop.Font.FixedPitch);
    EXPECT_EQ(prop.Leftbar.RightMargin, 4);
    EXPECT_EQ(prop.ReserveWordList, ReserveWordList);
    EXPECT_FALSE(prop.ReserveWordList.isEmpty());
}

TEST(TColor, ConvertsAtTheEdge)
{
    // Red is the lowest byte: 0x0080FF splits into blue 00, green 80 and red FF. An invalid QColor
    // and kColorNone stand for each other in both directions.
    EXPECT_EQ(QColorFromTColor(0x0080FF), QColor(0xFF, 0x80, 0x00));
    EXPECT_FALSE(QColorFromTColor(kColorNone).isValid());
    EXPECT_EQ(TColorFromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(TColorFromQColor(QColor()), kColorNone);
}

} // namespace

} // namespace qvmemo_prop_test

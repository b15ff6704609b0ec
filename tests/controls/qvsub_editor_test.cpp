/*
 * Checks how ApplyOptionFont sets up a widget according to its kind, how ResolveFontFamily maps
 * font names to installed families, and how ColorDialogExecute carries custom colours between the
 * settings store and QColorDialog. The fakes implement the grid and memo interfaces and record
 * what they are given, so a test reads the outcome from their fields. The input is mostly shared
 * global state, which a test sets before the call and the fixture's TearDown partly resets. The
 * colour tests register their answer with whenModal first, because the modal call does not return
 * until the dialog closes.
 */
#include "controls/qvsub_editor.h"

#include "controls/qvgrid.h"
#include "core/qvsub_settings_test.h"
#include "core/widgets/qvmsgdlg_test.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

namespace qvsub_editor_test {

using namespace Qt::StringLiterals;

namespace {

// A data grid as the grid library builds one; recordPerColumn as the record-per-column grid.
class FakeDataGrid : public QWidget, public IDataFontGrid {
public:
    explicit FakeDataGrid(bool recordPerColumn) : m_recordPerColumn(recordPerColumn) {}
    void SetDataFont(const QFont& f) override { setFont(f); }
    bool HasDefaultColWidth() const override { return m_recordPerColumn; }
    void SetDefaultColWidth(int pixels) override { colWidth = pixels; }
    // -1 means that no width was ever set, which is how the record-per-row grid is shown to be
    // left alone.
    int colWidth = -1;

private:
    bool m_recordPerColumn;
};

class FakeMemo : public QWidget, public IMemoOptions {
public:
    void AssignProp(const TqvMemoProp& p) override { prop = p; }
    void SetEditorPopupMenu(QMenu* m) override { popup = m; }
    void SetMacroList(TqvMacroList* l) override { macros = l; }
    void SetWriteBOM(bool b) override { writeBOM = b; }
    // Answers from prop, so it reports the shared caret setting only once AssignProp has run.
    bool CaretFreeCaret() const override { return prop.Caret.FreeCaret; }
    void SetDefaultCaretFreeCaret(bool f) override { defaultFreeCaret = f; }
    // The call carries three values; the fourth is fixed to true, so a recorded call differs from
    // the initial value, whose fourth is false.
    void SetCodeAssist(bool dot, bool delay, int ms) override { codeAssist = {dot, delay, ms, true}; }
    void SetKeyDownAltKey(bool d) override { altDown = d; }

    TqvMemoProp prop;
    QMenu* popup = nullptr;
    TqvMacroList* macros = nullptr;
    // Starts as the opposite of what the test expects, as altDown does, so a setter that was not
    // called makes the test fail.
    bool writeBOM = true;
    bool defaultFreeCaret = false;
    TEditorOption codeAssist{false, false, 0, false};
    bool altDown = true;
};

class ApplyOptionFontTest : public SettingsUnitTest {
protected:
    // The popup menu and the macro list may point at locals of the test that has just ended, so
    // both globals are cleared before another test can use them.
    void TearDown() override
    {
        SharedEditorProp() = {};
        SetEditorPopupMenu(nullptr);
        MacroList = nullptr;
        SettingsUnitTest::TearDown();
    }
};

TEST_F(ApplyOptionFontTest, TheDefaultJapaneseFontResolvesToAnInstalledCjkMonospace)
{
    const QString family = ResolveFontFamily(u"ＭＳ ゴシック"_s);
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
    EXPECT_TRUE(family == u"Noto Sans Mono CJK JP"_s || family == u"IPAGothic"_s) << family.toStdString();
    // An unknown name falls back to the system's fixed-pitch family, and a name already resolved
    // must resolve to itself.
    EXPECT_EQ(ResolveFontFamily(u"No Such Font 123"_s), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(ResolveFontFamily(family), family);
    // A Japanese proportional font stands in for a Japanese proportional name.
    for (const QString& proportional : {u"ＭＳ Ｐゴシック"_s, u"Meiryo"_s}) {
        SCOPED_TRACE(proportional.toStdString());
        const QString standIn = ResolveFontFamily(proportional);
        EXPECT_TRUE(standIn == u"Noto Sans CJK JP"_s || standIn == u"IPAPGothic"_s) << standIn.toStdString();
    }
}

TEST_F(ApplyOptionFontTest, DataGridsTakeTheDataFont)
{
    Option.DataFontName = u"ＭＳ ゴシック"_s;
    Option.DataFontSize = 12;
    Option.DataColWidthH = 20;
    // The two grids differ only in HasDefaultColWidth, which decides whether DataColWidthH is
    // applied.
    FakeDataGrid perColumn(true), perRow(false);
    ApplyOptionFont(&perColumn);
    ApplyOptionFont(&perRow);
    EXPECT_EQ(Option.DataFontName, u"ＭＳ ゴシック"_s) << "the stored name stays";
    for (FakeDataGrid* g : {&perColumn, &perRow}) {
        EXPECT_EQ(g->font().family(), ResolveFontFamily(u"ＭＳ ゴシック"_s));
        EXPECT_EQ(g->font().pointSize(), 12);
        EXPECT_TRUE(g->font().fixedPitch());
    }
    EXPECT_EQ(perColumn.colWidth, QFontMetrics(perColumn.font(), &perColumn).horizontalAdvance(QString(20, u'A')));
    // Twenty letters must be wider than nineteen; if the font measured zero, the equality above
    // would hold for any letter count.
    EXPECT_GT(perColumn.colWidth, QFontMetrics(perColumn.font(), &perColumn).horizontalAdvance(QString(19, u'A')));
    EXPECT_EQ(perRow.colWidth, -1);
}

TEST_F(ApplyOptionFontTest, StringGridsGetTheAlwaysShownEditor)
{
    TqvStringGrid grid;
    // Starts in another mode, so that the switch to geAccess can be seen.
    grid.setGridMode(geNormal);
    const QFont before = grid.font();
    ApplyOptionFont(&grid);
    EXPECT_EQ(grid.GridMode(), geAccess);
    EXPECT_EQ(grid.font(), before);
}

TEST_F(ApplyOptionFontTest, SqlEditorsTakeTheSharedSet)
{
    TqvMemoProp& prop = SharedEditorProp();
    prop.Caret.FreeCaret = true;
    prop.Font.Size = 15;
    EditorOption = {false, true, 321, true};
    char token = 0;   // a macro list stands in by address: only its identity is compared
    auto* macros = reinterpret_cast<TqvMacroList*>(&token);
    MacroList = macros;
    FakeMemo memo;
    ApplyOptionFont(&memo);
    EXPECT_EQ(memo.prop, prop);
    EXPECT_EQ(memo.popup, nullptr) << "no popup menu until the main window gives one";
    EXPECT_EQ(memo.macros, macros);
    EXPECT_FALSE(memo.writeBOM);
    EXPECT_TRUE(memo.defaultFreeCaret);
    EXPECT_EQ(memo.codeAssist, (TEditorOption{false, true, 321, true}));
    EXPECT_FALSE(memo.altDown);

    QMenu popup;
    SetEditorPopupMenu(&popup);
    ApplyOptionFont(&memo);
    EXPECT_EQ(memo.popup, &popup);
}

TEST_F(ApplyOptionFontTest, PlainEditorsTakeTheEditorFontAndOthersAreLeftAlone)
{
    SharedEditorProp().Font.Size = 13;
    // A TColor keeps red in its lowest byte, so 0x0000FF is red and not blue.
    SharedEditorProp().Font.Color = 0x0000FF;
    QPlainTextEdit edit;
    ApplyOptionFont(&edit);
    EXPECT_EQ(edit.font().family(), ResolveFontFamily(kDefaultFontName));
    EXPECT_EQ(edit.font().pointSize(), 13);
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::red));

    QLabel label;
    const QFont before = label.font();
    ApplyOptionFont(&label);
    // A null widget must be accepted and do nothing.
    ApplyOptionFont(nullptr);
    EXPECT_EQ(label.font(), before);
}

class ColorDialogTest : public SettingsUnitTest {
protected:
    // Reads back one custom colour entry; a missing key gives a marker text instead of an empty
    // string, so a failure shows which case it was.
    QString stored(QChar letter) const
    {
        const auto v = store().value(key(u"COLORS"_s), u"Color_"_s + letter);
        return v ? std::get<QString>(*v) : u"<missing>"_s;
    }
};

TEST_F(ColorDialogTest, CustomColoursComeFromTheSettingsAndGoBackAfterCancel)
{
    // The stored value repeats a name before the hex digits, which run blue, green, red: 0080FF is
    // blue 00, green 80, red FF, seen by Qt as QColor(0xFF, 0x80, 0x00).
    store().setValue(key(u"COLORS"_s), u"Color_B"_s, u"ColorB=0080FF"_s);
    // A value that cannot be read becomes black and is written back as 000000.
    store().setValue(key(u"COLORS"_s), u"Color_C"_s, u"not a colour"_s);
    QColor seenB, seenC;
    // Runs while the dialog is open, so the stored colours must already be loaded. Slot 1 belongs
    // to letter B, 2 to C and 3 to D.
    whenModal<QColorDialog>([&](QColorDialog& dlg) {
        seenB = QColorDialog::customColor(1);
        seenC = QColorDialog::customColor(2);
        QColorDialog::setCustomColor(3, QColor(0x12, 0x34, 0x56));
        dlg.reject();
    });
    // An arbitrary start value that a cancelled dialog must leave as it is.
    TColor color = 0x111111;
    EXPECT_FALSE(ColorDialogExecute(nullptr, color));
    EXPECT_EQ(color, 0x111111);
    EXPECT_EQ(seenB, QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(seenC, QColor(Qt::black));
    EXPECT_EQ(stored(u'A'), u"ColorA=000000"_s);
    EXPECT_EQ(stored(u'B'), u"ColorB=0080FF"_s);
    EXPECT_EQ(stored(u'C'), u"ColorC=000000"_s);
    // Slot 3 was set to red 12, green 34, blue 56 and is stored in reverse order, although the
    // dialog was rejected.
    EXPECT_EQ(stored(u'D'), u"ColorD=563412"_s);
    // P is the last of Qt's sixteen slots; it is written even though nothing had been stored for
    // it.
    EXPECT_EQ(stored(u'P'), u"ColorP=000000"_s);
}

TEST_F(ColorDialogTest, OkGivesTheChosenColour)
{
    whenModal<QColorDialog>([](QColorDialog& dlg) {
        dlg.setCurrentColor(QColor(0x12, 0x34, 0x56));
        dlg.accept();
    });
    TColor color = 0;
    EXPECT_TRUE(ColorDialogExecute(nullptr, color));
    EXPECT_EQ(color, 0x563412);
    // The custom colours are written back after OK too.
    EXPECT_EQ(stored(u'A'), u"ColorA=000000"_s);
}

} // namespace

} // namespace qvsub_editor_test
